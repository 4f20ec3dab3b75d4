/*
 * Checks how an association's fiscal years are kept as rows of the tbl_Boekjaren table in its own
 * workbook. The fixture makes that workbook from a template, the tests change years in memory and
 * store them through Slots, and a second application then reads the file back from disk. A year
 * must be in the association's list before it can be stored, because its list position decides its
 * row. The tests also cover refused updates, a missing sheet, and whether the program's own Excel
 * is left with no workbook open.
 */
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_WorkBooks.h"
#include "workbook_fixture.h"

#include <QJsonArray>

namespace {

class BoekjarenTest : public WorkbookFixture {
protected:
    BoekjarenTest() : Vme(ActiveAssociation()) {
        Path = Slots.Folders().GetFullDBPath(dbBoekjaren, &Vme);
        MakeTableWorkbook(Path, "DB_Boekjaren_TEMPLATE.xlsx");
    }
    // The ID is the list length plus one, taken before the year joins the list: with one year
    // present the new one gets 2. The association owns the year and the caller holds a reference
    // to it. No row exists until DBBoekjaarAdd is called.
    TBoekjaar& AddYear(int AYear) {
        auto year = std::make_unique<TBoekjaar>();
        year->SetBoekjaarID(Vme.AantalBoekjaren() + 1);
        year->SetPeriod(D(AYear, 1, 1), D(AYear, 12, 31));
        return *Vme.AddBoekjaar(std::move(year));
    }
    // The stored rows of tbl_Boekjaren, read by a second application.
    VariantArray StoredRows() {
        ExcelApplication reader;
        Workbook book = reader.Workbooks().Open(Path, Config->DataWorkbookPassword(), true);
        const ListObject table = book.Worksheets("Boekjaren").ListObjects().Item("tbl_Boekjaren");
        VariantArray rows = table.DataBodyRange().Values();
        book.Close();
        return rows;
    }

    TVME& Vme;
    QString Path;
};

} // namespace

TEST_F(BoekjarenTest, EachYearGetsTheRowOfItsListPosition) {
    Slots.DBBoekjaarAdd(Vme, *Vme.Boekjaar(0));
    TBoekjaar& second = AddYear(2026);
    // The year is in the list but has no row, so the setter throws. The flag must then still be
    // false, or memory would claim a closing that was not stored.
    EXPECT_THROW(second.SetVoorlopigeAfsluiting(true, D(2027, 2, 1)), EMervaloError) << "no row yet";
    EXPECT_FALSE(second.VoorlopigeAfsluiting());
    Slots.DBBoekjaarAdd(Vme, second);
    EXPECT_EQ(Excel.Workbooks().Count(), 0) << "saved at once and not opened again";

    // VariantArray counts rows and columns from 1, so rows(2, 1) is the ID of the year at list
    // index 1.
    const VariantArray rows = StoredRows();
    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows(1, 1).ToInteger(), 1);
    EXPECT_EQ(rows(1, 2).ToDate(), D(2025, 1, 1));
    EXPECT_EQ(rows(2, 1).ToInteger(), 2);
    EXPECT_EQ(rows(2, 3).ToDate(), D(2026, 12, 31));
    EXPECT_FALSE(rows(2, 4).ToBool());
    EXPECT_EQ(rows(2, 5).ToString(), "");

    // The fraction 0.75 stands for 18:00, and the stored date must lose it. This setter stores its
    // own change, while the new period of the first year is stored by the explicit update below.
    second.SetVoorlopigeAfsluiting(true, D(2027, 2, 1) + 0.75);
    Vme.Boekjaar(0)->SetPeriod(D(2025, 2, 1), D(2025, 12, 31));
    Slots.UpdateDBBoekjaar(&Vme, *Vme.Boekjaar(0), 1);
    const VariantArray after = StoredRows();
    EXPECT_TRUE(after(2, 4).ToBool());
    EXPECT_EQ(after(2, 5).ToDate(), D(2027, 2, 1)) << "cut to the whole day";
    EXPECT_EQ(after(1, 2).ToDate(), D(2025, 2, 1));
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
}

TEST_F(BoekjarenTest, ARowOfAnotherYearIsRefusedAndNothingIsWritten) {
    Slots.DBBoekjaarAdd(Vme, *Vme.Boekjaar(0));
    TBoekjaar& second = AddYear(2026);
    Slots.DBBoekjaarAdd(Vme, second);
    TBoekjaar& third = AddYear(2027);
    Slots.DBBoekjaarAdd(Vme, third);
    {
        Workbook book = Excel.Workbooks().Open(Path, Config->DataWorkbookPassword());
        // Cells counts within the data body, without the header, so (3, 1) is the ID of the third
        // year. It becomes 7 where the year itself has 3, which the update has to notice.
        book.Worksheets("Boekjaren")
            .ListObjects()
            .Item("tbl_Boekjaren")
            .DataBodyRange()
            .Cells(3, 1)
            .SetValue(Variant(7));
        Slots.SaveWBToCloudFolder(book, Path);
    }
    // Comparing the raw bytes shows that the file was not saved again, which a comparison of cell
    // values could miss.
    const QByteArray before = ReadFile(Path);
    third.SetPeriod(D(2027, 1, 1), D(2027, 6, 30));
    try {
        Slots.UpdateDBBoekjaar(&Vme, third, 1);
        ADD_FAILURE() << "no error";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), "Error 368: Boekjaar Number mismatch!");
    }
    EXPECT_EQ(ReadFile(Path), before);
    EXPECT_EQ(Excel.Workbooks().Count(), 0) << "closed after the refusal";

    // This year was never added to the association, so it has no list position and fails with a
    // different error than a row whose ID differs.
    TBoekjaar stranger;
    try {
        Slots.UpdateDBBoekjaar(&Vme, stranger, 2);
        ADD_FAILURE() << "no error";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), "Error 367: Boekjaar non existant!");
    }
}

TEST_F(BoekjarenTest, AMissingSheetIsReportedAndTheWorkbookClosed) {
    {
        Workbook book = Excel.Workbooks().Open(Path, Config->DataWorkbookPassword());
        book.Worksheets("Boekjaren").SetName("Jaren");
        // The renamed sheet is written over the workbook's own file, and the workbook is closed
        // before the store opens that path.
        book.SaveCopyAs(Path);
        book.Close();
    }
    Slots.DBBoekjaarAdd(Vme, *Vme.Boekjaar(0));
    // A missing sheet gives a message and no exception. The assertion stops the test here if the
    // list is empty, before the index below is used.
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, "Tab \"Boekjaren\" bestaat niet in " + Path);
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
}

TEST_F(BoekjarenTest, AnIndependentReaderSeesTheYearRows) {
    Slots.DBBoekjaarAdd(Vme, *Vme.Boekjaar(0));
    const QJsonObject table = ReadTablesWithPeer(Path).value("tbl_Boekjaren").toObject();
    // A1:G2 is the header and one data row over seven columns. The JSON arrays count from 0,
    // unlike VariantArray.
    EXPECT_EQ(table.value("ref").toString(), "A1:G2");
    const QJsonArray row = table.value("rows").toArray().at(0).toArray();
    EXPECT_EQ(row.at(0).toInt(), 1);
    EXPECT_EQ(row.at(1).toString(), "2025-01-01");
    EXPECT_EQ(row.at(2).toString(), "2025-12-31");
    EXPECT_EQ(row.at(3).toBool(), false);
}
