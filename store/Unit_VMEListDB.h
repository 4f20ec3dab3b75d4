#pragma once
// The association list workbook, read and written.
#include <QString>

class ExcelApplication;
class TFileAsRead;
class TVMEList;
class TWorkBookSlots;
class VariantArray;

// The association list workbook "DB_VME.xlsx": sheet "VME", table "tbl_VME" with its
// header in row 3 and one association a row from row 4, 23 columns addressed by
// position (column 3 the legal form is written, never read; column 18 is unused).

// The associations of the sheet's used range read from A1 (array rows are sheet rows).
// Rows with a blank ID are skipped; column 23 is read only when there are 23 columns.
void VMEListFromArray(const VariantArray& AValues, TVMEList& AList);
// The list as one block of rows x 23 cells for rows 4 on.
VariantArray VMEListToArray(const TVMEList& AList);

// Replaces AList with the workbook's associations (read-only open), and takes into AFile
// (when given) what the file held. A wrong first sheet or a missing table shows its error
// box and leaves the list as it was; false then.
bool LoadVMEListFromDB(TVMEList& AList, ExcelApplication& AExcel, const QString& AFileName,
                       const QString& APassword, TFileAsRead* AFile = nullptr);
// The list as the file it was read from holds it now, in place: an association keeps
// its record (and the years read into it) and takes the file's columns, one the file
// lacks leaves the list unless it is the open one, one only the file has is added.
void ReadVMEListAgain(TVMEList& AList, TWorkBookSlots& ASlots);
// Whether the list may be written over AFileName: it may while the file holds what the
// list was read from (ASlots.VMEListFile()), or another program changed it and the user
// chose to replace it. Otherwise false and nothing written: the user kept the file, whose
// associations the list then takes again (an association keeps its record, the open one
// its place), or cancelled, the list as it was.
bool VMEListMayBeWritten(TVMEList& AList, TWorkBookSlots& ASlots, const QString& AFileName);
// Writes the whole list into the workbook; ASave saves it at once through a temporary
// copy, otherwise it stays open in the modified-workbook list until the central save.
// False (nothing written) after the sheet or table error box, or when VMEListMayBeWritten
// answers false.
bool SaveVMEListToDB(TVMEList& AList, TWorkBookSlots& ASlots, const QString& AFileName, bool ASave);

// The position of the first association with that ID; -1 when none.
int FindVMEIndex(const TVMEList& AList, int AID);
// The position of the first association of that name ignoring case; -1 when none.
int FindVMEName(const TVMEList& AList, const QString& AVMEName);

// The largest ID + 1 (1 for an empty list): unlike "the last ID + 1" it never repeats
// the ID of an association still in a reordered or hand-edited list.
int NewVMERef(const TVMEList& AList);
