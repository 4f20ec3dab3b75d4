#pragma once
// The question a save asks when a workbook was changed on disk by another program, and what each answer does.
#include "UnitConstants.h"
#include "Unit_OfficeLock.h"

#include <QString>
#include <QStringList>

// A workbook whose file another program saved while this program held it: before a save
// replaces it, the user chooses in one box.
enum class TChangedOnDiskAnswer {
    Reload,  // keep the file on disk and read it again; the program's changes of it are lost
    Replace, // write the program's version over it
    Cancel   // write nothing
};

// What the program has not yet saved of the workbook with ID AWorkBookID (see
// TWorkBookSlots), by the pending save flags: the tables in Dutch, in writing order.
QStringList UnsavedTablesOf(int AWorkBookID, TSaveOptions AOptions);

// The question about APath, naming the workbook (or other file) and the changes ALost
// (none known: the program's unsaved changes of it in general). Yes reloads, No replaces,
// Cancel and a closed box write nothing.
TChangedOnDiskAnswer AskChangedOnDisk(const QString& APath, const QStringList& ALost);

// A file the program reads whole, keeps in memory and later writes whole again from what
// it holds (the association list, the reminders, the document links), closed in between:
// what the file held when read, so that a write does not replace unasked what another
// program saved there meanwhile. A held workbook keeps its own fingerprint.
class TFileAsRead {
public:
    // APath as it was read: ABytes, or no file at all when AExists is false.
    void Read(const QString& APath, const QByteArray& ABytes, bool AExists = true);
    // APath as a workbook read it.
    void Read(const QString& APath, const TFileFingerprint& AFingerprint);
    // Whether APath still holds what was read (is still missing when it was missing);
    // true when nothing was read.
    bool StillAsRead();
    const QString& Path() const { return FPath; }
    bool Names(const QString& APath) const;

private:
    QString FPath;
    TFileFingerprint FRead;
    bool FExisted = false;
};

// Before AFile is written over: Replace without a question while it is as read, otherwise
// the user's answer to AskChangedOnDisk. After No the file as it is now is taken for the
// one read, so that the write that follows does not ask again.
TChangedOnDiskAnswer AnswerBeforeWrite(TFileAsRead& AFile, const QStringList& ALost);
