#pragma once
// The spreadsheet and file helpers the workbook store uses everywhere.
#include "Unit_Excel.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The small spreadsheet and file helpers the workbook store uses everywhere: the one
// application object, lock tests, temporary copies, a text grid exported to a new
// workbook, sheet and workbook look-ups, and renaming files in a folder.

// The part of a path after its last "/" or "\".
QString FileNamePart(const QString& APath);

// True when the file cannot be opened for reading and writing, or another program holds
// the spreadsheet engine's lock on it (a missing file counts as locked).
bool FileIsLocked(const QString& AFileName);

// "Mervalo_Temp" (kind 0), "GridData_Temp" (kind 1), "TempFile" (any other kind).
QString TempFileBaseName(uint8_t AKind);
using TLockTest = std::function<bool(const QString&)>;
// The name a temporary copy of kind AKind takes in ATempDir: the plain name, else the
// names numbered 1 to 99, skipping each that exists and is locked; an existing unlocked
// file of the chosen name is deleted. "" when every name is taken and locked (or the
// old file cannot be deleted).
QString ChooseTempFileName(const QString& ATempDir, uint8_t AKind, const TLockTest& AIsLocked = FileIsLocked);

// Renames every file directly in AFolder whose name contains AOld (letter case counts)
// to the name with every AOld replaced by ANew. A file of the new name is replaced by
// the rename itself, in one step, so no moment exists without one of both. Stops at the
// first failure and shows "Rename <old> to <new> failed with error <code>: <reason>" in
// an error box; answers whether every rename succeeded.
bool RenameFilesInFolder(const QString& AFolder, const QString& AOld, const QString& ANew);

// The program's one spreadsheet application with the settings the store relies on:
// invisible, no alerts, no link questions, no screen updates, macros disabled
// (automation security 3), no events, no install on demand, no auto-recovery.
std::unique_ptr<ExcelApplication> CreateExcelApplication();
void ApplyExcelSettings(ExcelApplication& AExcel);

// Saves a copy of AWorkBook into the user's private folder (PrivateTempFolder) under the
// temporary folder ATempDir (the system's when empty), under the name ChooseTempFileName
// gives and readable by this user only, without changing the open workbook. AFileName is
// the copy's full name, "" when no name was free (nothing saved). Raises when the copy
// cannot be written.
void SaveCopyToTempFile(const Workbook& AWorkBook, uint8_t AKind, QString& AFileName,
                        const QString& ATempDir = QString());

// A grid of texts, row by row (fixed rows and columns included).
using TTextGrid = std::vector<QStringList>;
// Copies every cell into a new workbook, in one array assignment: a text with the
// locale's currency symbol becomes an amount, else a valid date a whole-day date, else it
// stays text; the columns are fitted, a kind-1 temporary copy is saved and the new
// workbook closed. AFileName is cleared first and holds the copy's name on success.
void ExportGridToExcel(ExcelApplication& AExcel, const TTextGrid& AGrid, QString& AFileName,
                       const QString& ATempDir = QString());

// Both handles refer to the same open workbook object.
bool SameDispatch(const Workbook& A, const Workbook& B);
// Some sheet has that name (letter case ignored).
bool WorkSheetExists(const Workbook& AWorkBook, const QString& AName);
// 1-based position of the first sheet of that name (letter case ignored); -1 when none.
int GetSheetIndex(const Workbook& AWorkBook, const QString& AName);
// Where an owner's sheet named AName goes: the position of the first sheet, other than
// "Index", "Template", "Leveranciers" and "Onbekend", whose name sorts after AName by
// code unit (letter case counts); the sheet count - 1 when none does.
int GetSheetInsertIndex(const Workbook& AWorkBook, const QString& AName);

// The row a new record of ATable goes into: the table's last row when it is empty (a
// table fresh from its template holds one empty row, and the first record belongs there),
// otherwise a row added at the end.
Range AppendTableRow(const ListObject& ATable);

// Some open workbook has the file name of AFileName (letter case ignored); AIndex is its
// 1-based position, -1 when workbooks are open but none matches, untouched when none is open.
bool WorkBookIsOpenByName(ExcelApplication& AExcel, const QString& AFileName, int& AIndex);
// False for an empty handle or a closed workbook, never raises.
bool WorkBookIsOpen(ExcelApplication& AExcel, const Workbook& AWorkBook);
// Closes, without saving, every workbook of this program that has the file name of
// AFileName. Another program's hold on the file is never broken: when the file is still
// locked afterwards, a warning says so. Answers whether the file is free now.
bool CloseWorkBookInAllExcelInstances(ExcelApplication& AExcel, const QString& AFileName);
