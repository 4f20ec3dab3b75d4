#pragma once
// The folders behind adding, renaming and removing an association.
#include <QDateTime>
#include <QString>

class TVMEList;

// The folder work behind adding, renaming and removing an association. Every path is
// made from the association's name through the checked folder-name rule, so a name such
// as "." or ".." or one with a separator never reaches the file system; no folder that
// may hold data is ever deleted.

// "20260521-14h05m09s[123]_Residentie": the removal time and the name.
QString RemovedVMEFolderName(const QDateTime& AWhen, const QString& ANaam);

// Makes the folder of a new association and its fiscal-years workbook from the template.
// Refused (false, after its error box) when the name is no valid folder name, when the
// folder exists already (whether or not an association uses it), or when the template
// cannot be copied. A failure to create the folder raises "Error: Cannot create dir ...!".
bool CreateVMEFolder(const QString& ADBFolder, const QString& ANaam, const QString& ABoekjarenTemplate);

// Renames the association's folder when the trimmed name changed, also when only its
// letter case changed (file names are case-sensitive here). False after the error box
// when the old folder is missing, the new one exists or the move fails; the caller then
// keeps the old name.
bool RenameVMEFolder(const QString& ADBFolder, const QString& AOldNaam, const QString& ANewNaam);

// Moves the association's folder, when it exists, into ARemovedDir under
// RemovedVMEFolderName. False after the error box when the move fails.
bool MoveVMEFolderToRemoved(const QString& ADBFolder, const QString& ARemovedDir, const QString& ANaam,
                            const QDateTime& AWhen);

// Moves a folder that MoveVMEFolderToRemoved moved at AWhen back to its place, when the
// removal cannot be completed. False when it is not there or the move fails.
bool RestoreVMEFolderFromRemoved(const QString& ADBFolder, const QString& ARemovedDir, const QString& ANaam,
                                 const QDateTime& AWhen);
