/*
 * Checks the country list and the picker dialog built on it, from one small set of made-up rows.
 * The rows are turned into a sheet-shaped array, which is parsed directly, or first written to a
 * real workbook and loaded back. The picker tests share a fixture that parses the same rows and
 * hands the picker a pointer to the list. Expected row numbers and search results therefore follow
 * from the sorted list, not from the order in which the rows are written down.
 */
#include "Form_Countries.h"
#include "GTestQt.h"
#include "Unit_Excel.h"
#include "Unit_MessageService.h"
#include "Unit_StringGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Code, name; the rest of the columns follow from the code.
const char* const cRows[][2] = {{"NL", "Nederland"}, {"be", "België"},    {"", "Nergensland"},
                                {"NP", "Nepal"},     {"FR", "Frankrijk"}, {"NZ", "Nieuw-Zeeland"},
                                {"DE", "Duitsland"}, {"NE", "Niger"}};

VariantArray CountryRows() {
    // Indexes start at 1 and row 1 is the header, so the eight countries fill rows 2 to 9. Columns
    // 4 to 9 are left unset.
    VariantArray values(1 + std::size(cRows), 10);
    values(1, 1) = QStringLiteral("ISO2");
    int row = 2;
    for (const auto& r : cRows) {
        values(row, 1) = QString::fromUtf8(r[0]);
        values(row, 2) = QString::fromUtf8(r[0]) + QStringLiteral("X");
        values(row, 3) = QString::fromUtf8(r[1]);
        values(row, 10) = QStringLiteral(".") + QString::fromUtf8(r[0]).toLower();
        ++row;
    }
    return values;
}

// Keeps the list's order and the spelling of each code, so one comparison checks sorting, skipping
// and case together.
QStringList Codes(const TCountryList& AList) {
    QStringList codes;
    for (const auto& c : AList) {
        codes << c->ISO2();
    }
    return codes;
}

TEST(Countries, BlankCodesSkippedAndSortedByCodeIgnoringCase) {
    const TCountryList list = CountriesFromArray(CountryRows());
    // Eight rows give seven countries, as "Nergensland" has no code. A case-sensitive sort would
    // put "be" last, after "NZ".
    EXPECT_EQ(Codes(list), QStringList({"be", "DE", "FR", "NE", "NL", "NP", "NZ"}));
    EXPECT_EQ(list[0]->Land(), QStringLiteral("België"));
    EXPECT_EQ(list[0]->Domein(), QStringLiteral(".be"));
    // Compares addresses: the result points at the list's own entry, so it is valid only as long
    // as the list is.
    EXPECT_EQ(FindCountry(list, QStringLiteral("BE")), list[0].get());
    EXPECT_EQ(FindCountry(list, QStringLiteral("XX")), nullptr);
}

TEST(Countries, TheWorkbookIsReadOnlyFromItsCountriesSheet) {
    QTemporaryDir temp;
    ExcelApplication excel;
    const QString good = temp.filePath(QStringLiteral("DB_Countries.xlsx"));
    const QString bad = temp.filePath(QStringLiteral("Other.xlsx"));
    {
        Workbook wb = excel.Workbooks().Add();
        Worksheet sheet = wb.Worksheets(1);
        sheet.SetName(QStringLiteral("Countries"));
        const VariantArray rows = CountryRows();
        sheet.Range(1, 1, rows.RowCount(), rows.ColumnCount()).SetValues(rows);
        wb.SaveCopyAs(good);
        // The first copy is already written, so the rename reaches only the second one: same rows,
        // other tab name.
        sheet.SetName(QStringLiteral("Landen"));
        wb.SaveCopyAs(bad);
        // Closed before loading, so that the counts of 0 below show that LoadCountries leaves no
        // workbook open, whether it succeeds or fails.
        wb.Close();
    }
    TScriptedMessageService messages;
    auto list = LoadCountries(excel, good, QString());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 7u);
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_EQ(excel.Workbooks().Count(), 0);

    EXPECT_EQ(LoadCountries(excel, bad, QString()), nullptr);
    ASSERT_EQ(messages.Requests().size(), 1);
    // The text names DB_Countries.xlsx although the path given was Other.xlsx: the file name in it
    // does not follow the path.
    EXPECT_EQ(messages.Requests()[0].Text,
              QStringLiteral("Tab \"Countries\" bestaat niet in DB_Countries.xlsx."));
    EXPECT_EQ(excel.Workbooks().Count(), 0);
}

class CountriesPicker : public ::testing::Test {
protected:
    void SetUp() override {
        // "AT" is not among the rows, so tests that keep it reach the fallback to Belgium.
        Picker.SetUserCountry(QStringLiteral("AT"));
        Picker.SetCountries(&List);
    }
    // Declared before Picker, which holds its address: members are destroyed in reverse order, so
    // the list outlives the picker.
    TCountryList List = CountriesFromArray(CountryRows());
    TFormCountries Picker;
};

TEST_F(CountriesPicker, CodesAreFoundIgnoringCaseAndUnknownOnesFallBackToBelgium) {
    Picker.SetCountryID(QStringLiteral("nl"));
    // The code comes back as it was passed in, not as the "NL" of the list.
    EXPECT_EQ(Picker.CountryID(), QStringLiteral("nl"));
    EXPECT_EQ(Picker.CountryName(), QStringLiteral("Nederland"));
    // Below the header in row 0 come be, DE, FR, NE and then NL, in row 5.
    EXPECT_EQ(Picker.Grid()->Row(), 5);
    // NL's quick-pick button shows pressed, the others flat.
    for (QPushButton* button : Picker.QuickPickButtons()) {
        EXPECT_EQ(button->isChecked(), button->text() == QStringLiteral("NL"))
            << button->text().toStdString();
    }
    // An empty code stands for the user's country, which the list lacks here.
    Picker.SetCountryID(QString());
    EXPECT_EQ(Picker.CountryID(), QStringLiteral("BE"));
    EXPECT_EQ(Picker.CountryName(), QStringLiteral("België"));
    Picker.SetUserCountry(QStringLiteral("FR"));
    Picker.SetCountryID(QString());
    EXPECT_EQ(Picker.CountryName(), QStringLiteral("Frankrijk"));
}

TEST_F(CountriesPicker, SearchWalksTheMatchingNamesAndWraps) {
    Picker.SetCountryID(QStringLiteral("BE"));
    QStringList found;
    for (int i = 0; i < 5; ++i) {
        Picker.Search(QStringLiteral("ne"));
        found << Picker.CountryName();
    }
    // From Belgium in row 1 the search goes to row 5, then 6, then round to 5 again. "Niger" and
    // "Nieuw-Zeeland" do not match "ne", and "Nergensland" would, had it not been skipped for its
    // blank code.
    EXPECT_EQ(found, QStringList({"Nederland", "Nepal", "Nederland", "Nepal", "Nederland"}));
}

// With a locale naming no country the picker opens on Belgium, not on the first row.
TEST_F(CountriesPicker, NoUserCountryOpensOnBelgium) {
    Picker.SetUserCountry(QString());
    Picker.SetCountryID(QString());
    EXPECT_EQ(Picker.CountryID(), QStringLiteral("BE"));
    EXPECT_EQ(Picker.CountryName(), QStringLiteral("België"));
    // The blank code has no row of its own to be found.
    EXPECT_EQ(FindRowNumber(Picker.Grid(), QString(), 0, 1), -1);
}

// On screen: the columns take their share of the grid, and Enter in the search box walks
// the matching names without pressing a quick pick or closing the picker.
TEST_F(CountriesPicker, OnScreenTheColumnsFitAndEnterSearches) {
    Picker.SetCountryID(QStringLiteral("BE"));
    Picker.show();
    // Lets the pending show and layout events run before the widths are measured.
    QApplication::processEvents();
    for (int col = 0; col < Picker.Grid()->ColCount(); ++col) {
        EXPECT_GT(Picker.Grid()->ColWidths(col), 40) << col;
    }
    auto* search = Picker.findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("Ne"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(Picker.CountryName(), QStringLiteral("Nederland"));
    EXPECT_TRUE(Picker.isVisible());
    search->setFocus();
    // Key_Enter is the keypad's key and Key_Return the main one; both have to search.
    QTest::keyClick(search, Qt::Key_Enter);
    EXPECT_EQ(Picker.CountryName(), QStringLiteral("Nepal"));
    EXPECT_TRUE(Picker.isVisible());
    // A result of 0 means that neither Enter has accepted the dialog.
    EXPECT_EQ(Picker.result(), 0);
    // Enter in the grid chooses.
    QTest::keyClick(Picker.Grid(), Qt::Key_Return);
    EXPECT_EQ(Picker.result(), QDialog::Accepted);
    EXPECT_EQ(Picker.CountryID(), QStringLiteral("NP"));
}

TEST_F(CountriesPicker, ADoubleClickChoosesOutsideTheCodeColumnOnly) {
    Picker.SetCountryID(QStringLiteral("DE"));
    // The arguments are column, then row: row 2 is DE, and column 0 holds the codes.
    Picker.DoubleClickCell(0, 2);
    EXPECT_EQ(Picker.result(), QDialog::Rejected);
    Picker.DoubleClickCell(1, 2);
    EXPECT_EQ(Picker.result(), QDialog::Accepted);
    EXPECT_EQ(Picker.CountryID(), QStringLiteral("DE"));
    EXPECT_EQ(Picker.CountryName(), QStringLiteral("Duitsland"));
}

TEST_F(CountriesPicker, SortingOnANameKeepsTheChoice) {
    Picker.SetCountryID(QStringLiteral("NP"));
    Picker.SortOnColumn(1);
    EXPECT_EQ(Picker.Grid()->Cells(1, 1), QStringLiteral("België"));
    EXPECT_EQ(Picker.Grid()->Cells(1, 2), QStringLiteral("Duitsland"));
    // By name Nepal moves from row 6 to row 5, so the selection has to follow the country and not
    // stay on its row number.
    EXPECT_EQ(Picker.Grid()->Cells(0, Picker.Grid()->Row()), QStringLiteral("NP"));
}
TEST(Countries, NoListOpensNoPicker) {
    QString code = QStringLiteral("NL");
    QString name;
    // Returns false without a list, and the caller's code keeps its value.
    EXPECT_FALSE(ChooseCountry(nullptr, nullptr, code, name));
    EXPECT_EQ(code, QStringLiteral("NL"));
}
} // namespace
