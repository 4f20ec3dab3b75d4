#pragma once
// The association's own text files beside its workbooks (reminders, document links).
#include "Unit_ChangedOnDisk.h"
#include "Unit_DateTime.h"

#include <QString>

// The association's own text files beside its workbooks ("Reminders.txt",
// "DocLinks.txt"). Their dates are written in one fixed form, day/month/year with "/"
// and a four-digit year, so that a file written on one machine reads on any other.

// The text of APath: UTF-8, or the Windows code page 1252 of files written on Windows.
// AExists is false (and the text empty) when there is no file; raises EMervaloError
// when the file is there but cannot be read. AFile takes what the file held.
QString ReadAffairsFile(const QString& APath, bool& AExists, TFileAsRead& AFile);
// Replaces APath with AText (UTF-8) in one step: the new text is written beside it and
// renamed over it, so a failed write leaves the old file whole. The previous file is kept
// as APath + ".bak" unless ACopyAside is false (a step that keeps it itself for its
// undo). AFile is what the text was made from as it was read: a file another program
// changed since is written only when the user chooses to replace it (AnswerBeforeWrite,
// ALost naming what the program would lose). The answer is returned, Replace when
// written, and AFile then takes the new text. An AFile not read from APath (a text the
// caller made on its own) writes without a question. Raises EMervaloError when the file
// cannot be written.
TChangedOnDiskAnswer WriteAffairsFile(const QString& APath, const QString& AText, const QString& ALost,
                                      TFileAsRead& AFile, bool ACopyAside = true);

// "d/m/yyyy".
QString FileDateToStr(TDate ADate);
// A date "d/m/yyyy" (one or two digits for day and month); false for anything else.
bool FileStrToDate(const QString& AText, TDate& ADate);
// The date, a blank and the time "h:mm:ss"; the time is left out at exactly midnight.
QString FileDateTimeToStr(TDateTime AValue);
// A date with an optional time "h:mm" or "h:mm:ss"; false for anything else.
bool FileStrToDateTime(const QString& AText, TDateTime& AValue);
