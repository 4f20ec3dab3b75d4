/*
 * Reads an association's fiscal years from their workbook into its year list.
 * ReadBoekjarenWorkbook checks the sheet and the table and then hands the table body to
 * BoekjarenFromArray, which replaces the list. Because the checks come first, a return of -2 or -3
 * leaves the years already in memory untouched.
 */
#include "Unit_BoekjarenRows.h"

#include "Unit_DataFolders.h"
#include "Unit_ExcelConnection.h"
#include "Unit_SaveLeftovers.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"

#include <cmath>

void BoekjarenFromArray(const VariantArray& ABody, TVME& AVME) {
    // The active year is dropped before the list is emptied, so that it cannot go on pointing at a
    // year that is gone.
    AVME.SetActiveBoekjaar(nullptr);
    AVME.BoekjaarList().clear();
    // The floor removes a time of day, so 45000.75 becomes 45000; an empty cell gives 0.
    auto day = [](const Variant& AValue) { return AValue.IsEmpty() ? 0.0 : std::floor(AValue.ToDate()); };
    auto flag = [](const Variant& AValue) { return !AValue.IsEmpty() && AValue.ToBool(); };
    // A body with fewer than seven columns yields no years at all, which keeps the fixed column
    // numbers below within the array.
    for (int row = 1; row <= ABody.RowCount() && ABody.ColumnCount() >= 7; ++row) {
        if (ABody(row, 1).ToString().trimmed().isEmpty()) {
            continue;
        }
        auto year = std::make_unique<TBoekjaar>();
        year->SetBoekjaarID(ABody(row, 1).ToInteger());
        year->SetOVRDate(day(ABody(row, 2)));
        year->SetAFSDate(day(ABody(row, 3)));
        year->SetVoorlopigeAfsluiting(flag(ABody(row, 4)));
        if (year->VoorlopigeAfsluiting()) {
            year->SetDateVoorlopigeAfsluiting(day(ABody(row, 5)));
        }
        year->SetDefinitieveAfsluiting(flag(ABody(row, 6)));
        if (year->DefinitieveAfsluiting()) {
            year->SetDateDefinitieveAfsluiting(day(ABody(row, 7)));
        }
        AVME.AddBoekjaar(std::move(year));
    }
}

int ReadBoekjarenWorkbook(ExcelApplication& AExcel, const QString& APath, const QString& APassword,
                          TVME& AVME) {
    Workbook workbook = OpenNamingKeptCopies(AExcel, APath, APassword);
    const TWorkbookCloseGuard closer(workbook);
    const Worksheet sheet = workbook.Worksheets(QStringLiteral("Boekjaren"));
    if (sheet.Name() != QStringLiteral("Boekjaren")) {
        ShowErrorBox(QStringLiteral("Tab \"Boekjaren\" bestaat niet in ") + workbook.FullName());
        return -2;
    }
    if (!sheet.ListObjects().Exists(QStringLiteral("tbl_Boekjaren"))) {
        ShowErrorBox(QStringLiteral("Tabel <tbl_Boekjaren> not defined in Excel File ") +
                     workbook.FullName() + QStringLiteral("!?\n"));
        return -3;
    }
    const ListObject table = sheet.ListObjects().Item(QStringLiteral("tbl_Boekjaren"));
    // A table without data rows is no error: the empty array still clears the list, and the result
    // is 0.
    BoekjarenFromArray(table.HasDataBody() ? table.DataBodyRange().Values() : VariantArray(), AVME);
    return 0;
}
