// The writer of an association's fiscal-years workbook "DB_Boekjaren.xlsx": sheet
// "Boekjaren", table "tbl_Boekjaren", one row per year in list order, columns ID, begin,
// end, provisionally closed and its date, definitively closed and its date.
#include "Unit_WorkBooks.h"

#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"

namespace {

const QString cBoekjarenSheet = QStringLiteral("Boekjaren");
const QString cBoekjarenTable = QStringLiteral("tbl_Boekjaren");

// While the flag is off the date cell gets empty text, whatever date the year object still holds,
// so flag and date in the sheet agree.
Variant ClosingDate(bool AClosed, TDate ADate) {
    return AClosed ? DateValue(ADate) : Variant(QString());
}

// Builds the seven cells in one array and writes them in one go. The column order must stay the
// one BoekjarenFromArray reads, because the cells are found by position and not by header.
void AppendYearRow(const ListObject& ATable, const TBoekjaar& AYear) {
    VariantArray row(1, 7);
    row(1, 1) = Variant(int(AYear.BoekjaarID()));
    row(1, 2) = DateValue(AYear.OVRDate());
    row(1, 3) = DateValue(AYear.AFSDate());
    row(1, 4) = Variant(AYear.VoorlopigeAfsluiting());
    row(1, 5) = ClosingDate(AYear.VoorlopigeAfsluiting(), AYear.DateVoorlopigeAfsluiting());
    row(1, 6) = Variant(AYear.DefinitieveAfsluiting());
    row(1, 7) = ClosingDate(AYear.DefinitieveAfsluiting(), AYear.DateDefinitieveAfsluiting());
    AppendTableRow(ATable).Resize(1, 7).SetValues(row);
}

// The ID cell of data row ARow reads as the integer ARow.
bool RowHoldsYear(const ListObject& ATable, int ARow) {
    // A table without data rows, or with fewer than ARow, is a mismatch; the test comes before the
    // cell is read so that no cell below the table is taken for an ID.
    if (!ATable.HasDataBody() || ATable.DataBodyRange().RowCount() < ARow) return false;
    const Variant id = ATable.DataBodyRange().Cells(ARow, 1).Value();
    try {
        return !id.IsEmpty() && id.ToInteger() == ARow;
    } catch (const EConvertError&) {
        // Text that is no number in the ID cell counts as another year's row and not as a failure
        // of its own.
        return false;
    }
}

// Writes two neighbouring cells of one row and leaves the rest alone. The callers pass the first
// column of a pair: 2 for the period, 4 for the provisional closing, 6 for the definitive one.
void WritePair(const ListObject& ATable, int ARow, int AColumn, const Variant& AFirst,
               const Variant& ASecond) {
    const Range body = ATable.DataBodyRange();
    body.Cells(ARow, AColumn).SetValue(AFirst);
    body.Cells(ARow, AColumn + 1).SetValue(ASecond);
}

} // namespace

// Appends the year as a new row and saves the workbook. A missing tab ends in an error box and a
// normal return, while other failures reach the caller as exceptions after the workbook is closed.
void TWorkBookSlots::DBBoekjaarAdd(TVME& AVME, TBoekjaar& ABoekjaar) {
    const QString path = FFolders.GetFullDBPath(dbBoekjaren, &AVME);
    Workbook workbook = OpenData(path);
    try {
        // The second test compares the name exactly, so a tab that differs only in upper or lower
        // case is refused too.
        if (!workbook.Worksheets().Exists(cBoekjarenSheet) ||
            workbook.Worksheets(cBoekjarenSheet).Name() != cBoekjarenSheet) {
            ShowErrorBox(QStringLiteral("Tab \"Boekjaren\" bestaat niet in ") + path);
            CloseWorkBook(workbook);
            return;
        }
        AppendYearRow(workbook.Worksheets(cBoekjarenSheet).ListObjects().Item(cBoekjarenTable), ABoekjaar);
        SaveWBToCloudFolder(workbook, path);
    } catch (...) {
        // The table is read again from its file at the next load, so a failed write is
        // closed rather than left open with a row that was never saved.
        CloseWorkBook(workbook);
        throw;
    }
}

// Writes one aspect of a year that is already in AVME's list: AKind 0 appends the whole row, 1
// rewrites the period, 2 the provisional closing and 3 the definitive closing. A null AVME and a
// year outside the list both raise Error 367, before the workbook is opened.
void TWorkBookSlots::UpdateDBBoekjaar(TVME* AVME, TBoekjaar& ABoekjaar, int AKind) {
    const int position = AVME ? AVME->IndexOfBoekjaar(&ABoekjaar) : -1;
    if (position < 0) throw EMervaloError(QStringLiteral("Error 367: Boekjaar non existant!"));
    const QString path = FFolders.GetFullDBPath(dbBoekjaren, AVME);
    Workbook workbook = OpenData(path);
    try {
        const ListObject table = workbook.Worksheets(cBoekjarenSheet).ListObjects().Item(cBoekjarenTable);
        if (AKind == 0) {
            AppendYearRow(table, ABoekjaar);
        } else {
            // List positions count from 0 and table rows from 1, so the year at position 2 belongs
            // in row 3, and that row must hold ID 3. Otherwise Error 368 stops the update before a
            // cell is overwritten. This relies on list and table having the same order.
            const int row = position + 1;
            if (!RowHoldsYear(table, row))
                throw EMervaloError(QStringLiteral("Error 368: Boekjaar Number mismatch!"));
            switch (AKind) {
            case 1:
                WritePair(table, row, 2, DateValue(ABoekjaar.OVRDate()), DateValue(ABoekjaar.AFSDate()));
                break;
            case 2:
                WritePair(
                    table, row, 4, Variant(ABoekjaar.VoorlopigeAfsluiting()),
                    ClosingDate(ABoekjaar.VoorlopigeAfsluiting(), ABoekjaar.DateVoorlopigeAfsluiting()));
                break;
            case 3:
                WritePair(
                    table, row, 6, Variant(ABoekjaar.DefinitieveAfsluiting()),
                    ClosingDate(ABoekjaar.DefinitieveAfsluiting(), ABoekjaar.DateDefinitieveAfsluiting()));
                break;
            default:
                break;
            }
        }
        SaveWBToCloudFolder(workbook, path);
    } catch (...) {
        // Error 368 passes through here as well, so the workbook is closed before the caller sees
        // it.
        CloseWorkBook(workbook);
        throw;
    }
}
