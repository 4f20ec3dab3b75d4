/*
 * Moves the associations between the workbook's table and the TVMEList in memory. Reading goes
 * from a read-only open through the sheet and table checks to an array whose row numbers are sheet
 * rows, and from there into TVME records; writing turns the whole list into one block that
 * replaces the table's body. The two sides are tied by ASlots.VMEListFile(), which remembers what
 * the file held when it was read: a save consults it first, so it must be brought up to date after
 * each successful read.
 */
#include "Unit_VMEListDB.h"

#include "Unit_ChangedOnDisk.h"
#include "Unit_DataFolders.h"
#include "Unit_ExcelConnection.h"
#include "Unit_OfficeLock.h"
#include "Unit_StrCompare.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"
#include "Unit_WorkBooks.h"

#include <QSet>
#include <algorithm>

namespace {
// Counts as a row of the value array as well as of the sheet, since the values are read from A1.
constexpr int cVmeListFirstRow = 4;
constexpr int cVmeListColumns = 23;
const QString cSheetName = QStringLiteral("VME");
const QString cTableName = QStringLiteral("tbl_VME");

// The sheet and table checks both the reader and the writer make; false after the box.
bool CheckSheetAndTable(const Worksheet& ASheet) {
    // Callers pass the first sheet of the workbook, so the tab must be in first position and not
    // merely present.
    if (ASheet.Name() != cSheetName) {
        ShowErrorBox(QStringLiteral("Tab \"VME\" bestaat niet in DB_VME.xlsx."));
        return false;
    }
    if (!ASheet.ListObjects().Exists(cTableName)) {
        ShowErrorBox(QStringLiteral("Tabel <tbl_VME> not defined in Excel File DB_VME.xlsx!?"));
        return false;
    }
    return true;
}

bool CellBool(const Variant& AValue) {
    // A blank cell counts as false and is never converted.
    return AValue.IsEmpty() ? false : AValue.ToBool();
}
} // namespace

namespace {
// The ID of sheet row ARow.
int RowID(const VariantArray& AValues, int ARow) {
    const Variant& id = AValues(ARow, 1);
    // An ID typed as text is accepted, so " 12 " gives 12; text that is no whole number gives 0.
    return id.IsNumeric() ? id.ToInteger() : id.ToString().trimmed().toInt();
}

bool RowHasID(const VariantArray& AValues, int ARow) {
    // The column count is tested first, so that column 1 is not addressed in an array without
    // columns. A cell with only spaces counts as blank.
    return AValues.ColumnCount() >= 1 && !AValues(ARow, 1).ToString().trimmed().isEmpty();
}

// The list's columns of sheet row ARow into AVME; its years and its ID stay.
void ReadVMERow(const VariantArray& AValues, int ARow, TVME& AVME) {
    auto cell = [&](int AColumn) -> const Variant& {
        // Static because the lambda returns a reference, which must outlive the call. A column
        // beyond the table's last one thus reads as an empty cell.
        static const Variant empty;
        return AColumn <= AValues.ColumnCount() ? AValues(ARow, AColumn) : empty;
    };
    auto text = [&](int AColumn) { return cell(AColumn).ToString(); };
    AVME.SetNaam(text(2));
    // Column 3 is not read, so a row loaded with another legal form there is written back as
    // "VME".
    AVME.SetStatuut(QStringLiteral("VME"));
    AVME.SetStraat(text(4));
    AVME.SetNr(text(5));
    AVME.SetBus(text(6));
    AVME.SetPostCode(text(7));
    AVME.SetWoonplaats(text(8));
    AVME.SetLandID(text(9));
    AVME.SetLand(text(10));
    AVME.SetKBO(text(11));
    AVME.SetBank(text(12));
    AVME.SetIBANZicht(text(13));
    AVME.SetNaamZichtRekening(text(14));
    AVME.SetIBANSpaar(text(15));
    AVME.SetNaamSpaarRekening(text(16));
    AVME.SetNewBoekjaarOK(CellBool(cell(17)));
    AVME.SetMirrorRekeningen(CellBool(cell(19)));
    AVME.SetMirrorRekFolder(text(20));
    AVME.SetMirrorFacturen(CellBool(cell(21)));
    AVME.SetMirrorFacturenFolder(text(22));
    AVME.SetDefaultInvoiceFolder(AValues.ColumnCount() >= cVmeListColumns ? text(23) : QString());
}

// The table's rows read from the open workbook; false after the sheet or table box.
bool ReadVMETable(const Workbook& AWorkbook, VariantArray& AValues) {
    const Worksheet sheet = AWorkbook.Worksheets(1);
    if (!CheckSheetAndTable(sheet)) {
        return false;
    }
    // Up to the table's last row and column: a note below or beside it is no association.
    const Range area = sheet.ListObjects().Item(cTableName).Range();
    // Starts at A1 rather than at the table's own corner, which keeps array row 4 equal to sheet
    // row 4.
    AValues = sheet.Range(1, 1, area.LastRow(), area.LastColumn()).Values();
    return true;
}

} // namespace

void VMEListFromArray(const VariantArray& AValues, TVMEList& AList) {
    // Starts over with new records, so whatever was read into the former ones is not carried
    // along; ReadVMEListAgain is the way to keep them. Two rows with the same ID become two
    // associations here.
    AList.Clear();
    for (int row = cVmeListFirstRow; row <= AValues.RowCount(); ++row) {
        if (!RowHasID(AValues, row)) {
            continue;
        }
        auto vme = std::make_unique<TVME>(RowID(AValues, row));
        ReadVMERow(AValues, row, *vme);
        AList.Add(std::move(vme));
    }
}

VariantArray VMEListToArray(const TVMEList& AList) {
    VariantArray values(AList.Count(), cVmeListColumns);
    for (int i = 0; i < AList.Count(); ++i) {
        const TVME& v = *AList.VME(i);
        // The list counts from 0 and the array from 1: the association at position 0 fills array
        // row 1, which lands on sheet row 4.
        const int r = i + 1;
        values(r, 1) = v.ID();
        values(r, 2) = v.Naam();
        values(r, 3) = v.Statuut();
        values(r, 4) = v.Straat();
        values(r, 5) = v.Nr();
        values(r, 6) = v.Bus();
        values(r, 7) = v.PostCode();
        values(r, 8) = v.Woonplaats();
        values(r, 9) = v.LandID();
        values(r, 10) = v.Land();
        values(r, 11) = v.KBO();
        values(r, 12) = v.Bank();
        values(r, 13) = v.IBANZicht();
        values(r, 14) = v.NaamZichtRekening();
        values(r, 15) = v.IBANSpaar();
        values(r, 16) = v.NaamSpaarRekening();
        values(r, 17) = v.NewBoekjaarOK();
        values(r, 19) = v.MirrorRekeningen();
        values(r, 20) = v.MirrorRekFolder();
        values(r, 21) = v.MirrorFacturen();
        values(r, 22) = v.MirrorFacturenFolder();
        values(r, 23) = v.DefaultInvoiceFolder();
    }
    return values;
}

bool LoadVMEListFromDB(TVMEList& AList, ExcelApplication& AExcel, const QString& AFileName,
                       const QString& APassword, TFileAsRead* AFile) {
    Workbook workbook = AExcel.Workbooks().Open(AFileName, APassword, true);
    const TWorkbookCloseGuard closer(workbook);
    VariantArray values;
    if (!ReadVMETable(workbook, values)) {
        return false;
    }
    // The list is touched only after the table was read, so a failed check leaves it whole.
    VMEListFromArray(values, AList);
    // Taken while the workbook is still open; the guard closes it on return.
    if (AFile) AFile->Read(AFileName, ReadFingerprintOf(workbook));
    return true;
}

void ReadVMEListAgain(TVMEList& AList, TWorkBookSlots& ASlots) {
    TFileAsRead& file = ASlots.VMEListFile();
    // No path means the list was not read from a file, so there is nothing to read again.
    if (file.Path().isEmpty()) {
        return;
    }
    // The open association is recognised by its record, not its ID, and survives even when the
    // file no longer has it.
    const TVME* keep = ASlots.Context().ActiveVME();
    Workbook workbook = ASlots.Excel().Workbooks().Open(file.Path(), ASlots.Password(), true);
    const TWorkbookCloseGuard closer(workbook);
    VariantArray values;
    if (!ReadVMETable(workbook, values)) {
        return;
    }
    QSet<int> inFile;
    for (int row = cVmeListFirstRow; row <= values.RowCount(); ++row) {
        if (!RowHasID(values, row)) continue;
        const int id = RowID(values, row);
        // Found records are refilled in place, so pointers to them stay valid. When an ID occurs
        // twice in the file, the later row overwrites the earlier one.
        TVME* vme = AList.FindVME(id);
        if (!vme) vme = AList.Add(std::make_unique<TVME>(id));
        ReadVMERow(values, row, *vme);
        inFile.insert(id);
    }
    // Runs backwards so that a removal does not shift positions still to be visited. With 1, 2 and
    // 3 in the list, 2 open, and 1 and 4 in the file, 3 is removed and 1, 2 and 4 remain.
    for (int i = AList.Count() - 1; i >= 0; --i) {
        if (!inFile.contains(AList.VME(i)->ID()) && AList.VME(i) != keep) AList.Remove(i);
    }
    // Without this the next save would compare with the older contents and ask about the same
    // change again.
    file.Read(file.Path(), ReadFingerprintOf(workbook));
}

bool VMEListMayBeWritten(TVMEList& AList, TWorkBookSlots& ASlots, const QString& AFileName) {
    TFileAsRead& file = ASlots.VMEListFile();
    // Another file than the one the list came from has no earlier contents to compare with.
    if (!file.Names(AFileName)) {
        return true;
    }
    switch (AnswerBeforeWrite(file, {QStringLiteral("verenigingen")})) {
    case TChangedOnDiskAnswer::Replace:
        return true;
    case TChangedOnDiskAnswer::Reload:
        // The list now holds the file's values instead of the pending edits, so the write that
        // asked must not go on.
        ReadVMEListAgain(AList, ASlots);
        return false;
    case TChangedOnDiskAnswer::Cancel:
        break;
    }
    return false;
}

bool SaveVMEListToDB(TVMEList& AList, TWorkBookSlots& ASlots, const QString& AFileName, bool ASave) {
    if (!VMEListMayBeWritten(AList, ASlots, AFileName)) {
        return false;
    }
    TOpenOptions options;
    options.FileName = AFileName;
    options.Password = ASlots.Password();
    options.IgnoreReadOnlyRecommended = true;
    Workbook workbook = ASlots.Excel().Workbooks().Open(options);
    const Worksheet sheet = workbook.Worksheets(1);
    if (!CheckSheetAndTable(sheet)) {
        // A workbook in the modified list still waits for its central save; closing it here would
        // lose those changes.
        if (!ASlots.IsInWorkBookList(workbook)) {
            workbook.Close();
        }
        return false;
    }
    const ListObject table = sheet.ListObjects().Item(cTableName);
    // The old rows go first, so that a list shrunk from 10 to 7 associations leaves no three stale
    // rows behind.
    DeleteDataBody(table);
    // The row passed is 3, the header's, one above the first association.
    WriteTableBlock(sheet, table, cVmeListFirstRow - 1, VMEListToArray(AList));
    if (ASave) {
        // Writes the file, closes the workbook and refreshes the remembered file contents; a
        // failure or a cancelled question leaves as an exception.
        ASlots.SaveWBToCloudFolder(workbook, AFileName);
    } else {
        ASlots.AddToWorkBookList(workbook);
    }
    return true;
}

int FindVMEIndex(const TVMEList& AList, int AID) {
    for (int i = 0; i < AList.Count(); ++i) {
        if (AList.VME(i)->ID() == AID) {
            return i;
        }
    }
    return -1;
}

int FindVMEName(const TVMEList& AList, const QString& AVMEName) {
    for (int i = 0; i < AList.Count(); ++i) {
        // Only letter case is ignored: surrounding spaces are not trimmed here.
        if (SameText(AList.VME(i)->Naam(), AVMEName)) {
            return i;
        }
    }
    return -1;
}

int NewVMERef(const TVMEList& AList) {
    int last = 0;
    for (int i = 0; i < AList.Count(); ++i) {
        // IDs 1, 7 and 3 give 8. Once 7 is removed the next is 4, so the number of a removed
        // association can be given out again.
        last = std::max(last, AList.VME(i)->ID());
    }
    return last + 1;
}
