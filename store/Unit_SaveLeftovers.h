#pragma once
// What a save cut off by a crash leaves behind, found and removed at the next start.
#include "Unit_Excel.h"

#include <QString>
#include <QStringList>

// A save first writes the workbook's whole encrypted copy into the user's temporary folder
// ("Mervalo_Temp*.xlsx") and then into a hidden staging file beside the workbook
// (".<workbook>.xlsx.XXXXXX") that is renamed over it. A crash between these steps leaves
// either copy behind; the workbook itself is then still the old one or already the new.
// The staging file's name is recorded in the folder's record of staged copies before the
// file is made, and taken off it after its rename: the record is the only proof the start
// takes that a file beside a workbook is the program's, for a user's copy of the workbook
// ("cp -p", a backup) decrypts and reads just like one.
extern const QString cSaveStagingRecord;
// Records AName as about to be made in AFolder; 0, or the system's error number.
int RecordSaveStaging(const QString& AFolder, const QString& AName);
// AName renamed into place or removed: off the record, and the record gone once it holds none.
void ForgetSaveStaging(const QString& AFolder, const QString& AName);
// The names AFolder's record holds that were not taken off it.
QStringList RecordedSaveStagings(const QString& AFolder);
struct TSaveLeftovers {
    QStringList Removed;
    // Left where they are: a staging copy whose workbook does not read whole may be the
    // only good copy, and temporary copies while another copy of the program is saving.
    QStringList Kept;
    // The program's own lock files a kill inside a write left beside its workbooks.
    QStringList Locks;
};

// The program's share of the temporary folder: every copy of the program holds it shared
// from its first save to its end, so that a copy starting beside it never takes a
// temporary copy that is being written for one of its leftovers.
void HoldTempFolderInUse(const QString& APrivateTempFolder);

// Removes this program's leftovers of an interrupted save, each only where the program can
// tell it its own: a staging copy in a folder it saves workbooks in (the data folder, each
// association's folder the association list names, each of its year folders; not below
// them) that the folder's record names, named after a workbook it saves there, a plain file
// of this user's that decrypts with APassword into a workbook of the same kind as the one
// beside it, which reads whole;
// a links file a period change staged under the name its marker records; and the temporary
// copies in the user's folder under ATempRoot when no other copy of the program uses it.
// Anything else stays, links to files included, and never a workbook itself.
TSaveLeftovers RemoveSaveLeftovers(const QString& ADataFolder, const QString& ATempRoot,
                                   const QString& APassword);

// The staging copies beside AWorkbook that decrypt with APassword, which the start left as
// the workbook did not read whole, named for the box that says it is damaged ("" for none).
QString KeptSaveCopiesNote(const QString& AWorkbook, const QString& APassword);
// A data workbook opened read-only; one that is damaged raises with that note after its text.
Workbook OpenNamingKeptCopies(ExcelApplication& AExcel, const QString& APath, const QString& APassword);
