/*
 * Checks the helpers between the store and Excel: starting the application, finding sheets,
 * comparing object handles, exporting a grid, making temporary copies and detecting locked files.
 * Most tests work in the fixture's Excel and use a second ExcelApplication, either to read a
 * result from disk or to play another program that holds a file. Temporary files go to the private
 * folder below TempDir, where age and locks decide which name is used.
 */
#include "Unit_AppLocale.h"
#include "Unit_ExcelConnection.h"
#include "Unit_PrivateFile.h"
#include "workbook_fixture.h"

#include <QDateTime>

namespace {

class ExcelConnectionTest : public WorkbookFixture {
protected:
    // The list needs at least one name, because a new workbook already has a sheet and that one is
    // renamed. Position 0 adds each further sheet at the end, so the sheets stand in the order of
    // the list.
    Workbook WithSheets(const QStringList& ANames) {
        Workbook book = Excel.Workbooks().Add();
        book.Worksheets(1).SetName(ANames.first());
        for (int i = 1; i < ANames.size(); ++i)
            book.Worksheets().Add(0, ANames[i]);
        return book;
    }
};

} // namespace

TEST(ExcelApplicationStart, SettingsTheStoreReliesOn) {
    // An invisible application has no one to answer a question, so a prompt left on could make a
    // call wait without end.
    const auto excel = CreateExcelApplication();
    EXPECT_FALSE(excel->Visible);
    EXPECT_FALSE(excel->DisplayAlerts);
    EXPECT_FALSE(excel->AskToUpdateLinks);
    EXPECT_FALSE(excel->ScreenUpdating);
    EXPECT_EQ(excel->AutomationSecurity, 3);
    EXPECT_FALSE(excel->EnableEvents);
    EXPECT_EQ(excel->FeatureInstall, 0);
    EXPECT_FALSE(excel->AutoRecoverEnabled);
}

TEST_F(ExcelConnectionTest, SheetLookUpsIgnoreCaseAndInsertBeforeTheNextOwner) {
    const Workbook book = WithSheets({"Index", "A1", "B2", "Template", "Onbekend"});
    // Sheet positions count from 1 and -1 means not found. The insert index is that of the first
    // owner sheet that sorts after the new name: B1 goes before B2 at 3, and "0" goes before A1 at
    // 2, behind the index sheet. Z9 finds no such owner and gets 5 - 1 = 4, just before Template.
    EXPECT_EQ(GetSheetIndex(book, "b2"), 3);
    EXPECT_EQ(GetSheetIndex(book, "C3"), -1);
    EXPECT_TRUE(WorkSheetExists(book, "TEMPLATE"));
    EXPECT_EQ(GetSheetInsertIndex(book, "B1"), 3);
    EXPECT_EQ(GetSheetInsertIndex(book, "0"), 2);
    EXPECT_EQ(GetSheetInsertIndex(book, "Z9"), 4) << "after every owner: the sheet count - 1";
    EXPECT_EQ(GetSheetInsertIndex(book, "a0"), 4) << "ordinal order: lower case sorts after upper case";
}

TEST_F(ExcelConnectionTest, SameDispatchComparesTheObjectNotItsName) {
    const Workbook a = Excel.Workbooks().Add();
    const Workbook b = Excel.Workbooks().Add();
    // A second handle to the first workbook, fetched by position, must compare equal to it. Two
    // empty handles refer to no object and do not count as the same.
    const Workbook a2 = Excel.Workbooks().Item(1);
    EXPECT_TRUE(SameDispatch(a, a2));
    EXPECT_FALSE(SameDispatch(a, b));
    EXPECT_FALSE(SameDispatch(Workbook(), Workbook()));
}

TEST_F(ExcelConnectionTest, GridExportTypesEachCell) {
    // The default locale: d/m/yyyy dates, "€" amounts with "," decimals.
    const TTextGrid grid = {{"Datum", "Bedrag", "Tekst"}, {"15/03/2025", "€ 1.234,56", "0032"}};
    // The old value shows that the export sets the name itself and does not keep what the caller
    // passed.
    QString file = "stale";
    ExportGridToExcel(Excel, grid, file, TempDir());
    EXPECT_EQ(file, PrivateTempFolder(TempDir()) + "/GridData_Temp.xlsx");
    EXPECT_EQ(Excel.Workbooks().Count(), 0) << "the new workbook is closed";
    ExcelApplication reader;
    const Workbook book = reader.Workbooks().Open(file, QString(), true);
    const VariantArray values = book.Worksheets(1).UsedRange().Values();
    EXPECT_EQ(values(1, 1).ToString(), "Datum");
    EXPECT_EQ(values(2, 1).Kind(), Variant::vkDate);
    EXPECT_EQ(values(2, 1).ToDate(), EncodeDate(2025, 3, 15));
    EXPECT_TRUE(values(2, 2).IsNumeric());
    // Currency counts in ten-thousandths, so 1234.56 is 12345600 units. The text "0032" must stay
    // a string, or its leading zeros would be lost.
    EXPECT_EQ(values(2, 2).ToCurrency(), Currency::FromUnits(12345600));
    EXPECT_EQ(values(2, 3).Kind(), Variant::vkString);
    EXPECT_EQ(values(2, 3).ToString(), "0032");
}

TEST_F(ExcelConnectionTest, TemporaryCopyLeavesTheWorkbookAsItWas) {
    const QString path = DBFolder() + "/DB_VME.xlsx";
    MakeWorkbook(path, "list");
    const Workbook book = Excel.Workbooks().Open(path, Config->DataWorkbookPassword());
    // The change exists in memory and is not saved. The copy must contain it, while the file on
    // disk keeps "list" and the open workbook keeps its own path, so a later save still goes to
    // the original.
    book.Worksheets(1).Cells(1, 1).SetValue(Variant("changed"));
    QString copy;
    SaveCopyToTempFile(book, 0, copy, TempDir());
    EXPECT_EQ(copy, PrivateTempFolder(TempDir()) + "/Mervalo_Temp.xlsx");
    EXPECT_EQ(StoredA1(copy), "changed");
    EXPECT_EQ(StoredA1(path), "list");
    EXPECT_EQ(book.FullName(), path);
}

TEST_F(ExcelConnectionTest, AFileHeldOpenForWritingIsLocked) {
    const QString path = DBFolder() + "/DB_Leveranciers.xlsx";
    EXPECT_TRUE(FileIsLocked(path)) << "a missing file counts as locked";
    MakeWorkbook(path, "x");
    EXPECT_FALSE(FileIsLocked(path));
    ExcelApplication other;
    Workbook held = other.Workbooks().Open(path, Config->DataWorkbookPassword());
    EXPECT_TRUE(FileIsLocked(path));
    // The helper closes workbooks of the application it is given. A file held by another one gives
    // a warning and false, and that holder keeps its workbook open.
    EXPECT_FALSE(CloseWorkBookInAllExcelInstances(Excel, path)) << "another holder is never closed";
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Kind, mtWarning);
    EXPECT_TRUE(held.IsOpen());
    held.Close();

    Workbook own = Excel.Workbooks().Open(path, Config->DataWorkbookPassword());
    EXPECT_TRUE(CloseWorkBookInAllExcelInstances(Excel, path));
    EXPECT_FALSE(WorkBookIsOpen(Excel, own));
    EXPECT_FALSE(FileIsLocked(path));
}

TEST_F(ExcelConnectionTest, TemporaryCopiesSkipNamesAnotherProgramHolds) {
    const QString plain = PrivateTempFolder(TempDir()) + "/Mervalo_Temp.xlsx";
    const QString one = PrivateTempFolder(TempDir()) + "/Mervalo_Temp1.xlsx";
    MakeWorkbook(plain, "held");
    MakeWorkbook(one, "held");
    ExcelApplication other;
    // Both names are now held by the other application, so the copy moves on to number 2.
    other.Workbooks().Open(plain, Config->DataWorkbookPassword());
    other.Workbooks().Open(one, Config->DataWorkbookPassword());
    const Workbook book = Excel.Workbooks().Add();
    QString copy;
    SaveCopyToTempFile(book, 0, copy, TempDir());
    EXPECT_EQ(copy, PrivateTempFolder(TempDir()) + "/Mervalo_Temp2.xlsx");
    other.Workbooks().CloseAll();
    {
        // Closing the workbooks frees both names, but a recent file is still passed over. Setting
        // the plain one back by an hour makes it old enough to be replaced, and it is tried before
        // the numbered names.
        QFile old(plain);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    SaveCopyToTempFile(book, 0, copy, TempDir());
    EXPECT_EQ(copy, plain) << "a free old copy is replaced";
}
