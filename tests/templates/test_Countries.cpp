// The countries workbook: the ten columns in their order, Dutch names, one
// row per country with a unique code.

#include "TemplateJson.h"

#include "GTestQt.h"

#include <QRegularExpression>
#include <QSet>

using namespace templates_test;

namespace {

// The order matters: the position of a header here is the index of its value in CountryRow::Cells,
// so 0 is ISO2, 6 TelefoonCode and 9 Domein. Moving a column means changing the indexes in the
// tests too.
const QStringList cHeaders = {"ISO2",     "ISO3",         "Land",      "Hoofdstad", "MuntID",
                              "MuntNaam", "TelefoonCode", "Continent", "Regio",     "Domein"};

struct CountryRow {
    QString Cells[10];
};

// Collects the data rows below the header in row 1, up to the highest row any cell uses. A blank
// row in between is kept as ten empty strings, so the code patterns in the row test fail on it.
// With a header alone the result is empty. Every reference must parse, since its row is read
// without a check.
std::vector<CountryRow> Rows(const Sheet& ASheet) {
    int last = 1;
    for (const QString& ref : ASheet.CellOrder)
        last = std::max(last, ParseCellRef(ref)->Row);
    std::vector<CountryRow> rows;
    for (int row = 2; row <= last; ++row) {
        CountryRow r;
        for (int c = 0; c < 10; ++c)
            r.Cells[c] = ASheet.Text(ColumnLetters(c + 1) + QString::number(row));
        rows.push_back(r);
    }
    return rows;
}

} // namespace

TEST(CountriesWorkbook, HeaderAndShape) {
    const Workbook book = LoadTemplateSource(cCountriesName);
    ASSERT_TRUE(book.Problems.isEmpty()) << book.Problems.join("\n").toStdString();
    ASSERT_FALSE(book.Sheets.empty());
    const Sheet& sheet = book.Sheets.front();
    EXPECT_EQ(sheet.Name, "Countries") << "the reader takes the first sheet by this name";
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(sheet.Text(ColumnLetters(c + 1) + "1"), cHeaders[c]);
    // Catches an eleventh column, which the header loop would not look at.
    EXPECT_EQ(sheet.UsedColumns(), 10);
    // Numbers would break the other tests, because Text returns nothing for them; a phone code
    // such as "+32" has to be stored as text.
    for (const QString& ref : sheet.CellOrder)
        EXPECT_EQ(sheet.Cell(ref)->value("t").toString(), "s") << ref.toStdString() << " is text";
}

TEST(CountriesWorkbook, EveryRowIsACountryWithUniqueCodes) {
    const Workbook book = LoadTemplateSource(cCountriesName);
    ASSERT_FALSE(book.Sheets.empty());
    const auto rows = Rows(book.Sheets.front());
    // A lower bound rather than an exact count, so that adding a country does not break the test.
    EXPECT_GE(rows.size(), 240u);
    static const QRegularExpression iso2("^[A-Z]{2}$"), iso3("^[A-Z]{3}$");
    QSet<QString> codes;
    QString previous;
    for (const CountryRow& r : rows) {
        SCOPED_TRACE(r.Cells[0].toStdString());
        EXPECT_TRUE(iso2.match(r.Cells[0]).hasMatch());
        EXPECT_TRUE(iso3.match(r.Cells[1]).hasMatch());
        EXPECT_FALSE(r.Cells[2].trimmed().isEmpty()) << "every country has a name";
        EXPECT_FALSE(r.Cells[7].isEmpty()) << "every country has a continent";
        // The order check compares neighbours only; the set also finds a repeated code further
        // apart when the order is broken.
        EXPECT_FALSE(codes.contains(r.Cells[0]));
        codes.insert(r.Cells[0]);
        // The first row is compared with an empty string, which sorts before any code. The
        // comparison is strict, so two equal neighbours fail as well.
        EXPECT_LT(previous, r.Cells[0]) << "sorted by code";
        previous = r.Cells[0];
        // Phone code and domain may be blank, and their form is checked only when filled in.
        if (!r.Cells[6].isEmpty()) {
            EXPECT_TRUE(QRegularExpression("^\\+[0-9]{1,7}$").match(r.Cells[6]).hasMatch());
        }
        if (!r.Cells[9].isEmpty()) {
            EXPECT_TRUE(r.Cells[9].startsWith('.'));
        }
    }
}

TEST(CountriesWorkbook, KnownCountriesInDutch) {
    const Workbook book = LoadTemplateSource(cCountriesName);
    ASSERT_FALSE(book.Sheets.empty());
    const auto rows = Rows(book.Sheets.front());
    struct Expected {
        const char *ISO2, *ISO3, *Land, *MuntID, *Telefoon, *Continent, *Domein;
    };
    // A sample of rows checked against literal values. The capital and currency name are not
    // listed here; below they only have to be filled in.
    const Expected expected[] = {
        {"BE", "BEL", "België", "EUR", "+32", "Europa", ".be"},
        {"NL", "NLD", "Nederland", "EUR", "+31", "Europa", ".nl"},
        {"FR", "FRA", "Frankrijk", "EUR", "+33", "Europa", ".fr"},
        {"DE", "DEU", "Duitsland", "EUR", "+49", "Europa", ".de"},
        {"LU", "LUX", "Luxemburg", "EUR", "+352", "Europa", ".lu"},
        {"GB", "GBR", "Verenigd Koninkrijk", "GBP", "+44", "Europa", ".uk"},
        {"US", "USA", "Verenigde Staten", "USD", "+1", "Amerika", ".us"},
        {"CD", "COD", "Congo, Democratische Republiek", "CDF", "+243", "Afrika", ".cd"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.ISO2);
        const auto it =
            std::find_if(rows.begin(), rows.end(), [&](const CountryRow& r) { return r.Cells[0] == e.ISO2; });
        // Fatal, since the checks below read through the iterator; a missing country ends the
        // whole test.
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->Cells[1], e.ISO3);
        // QString reads the literal as UTF-8 here, so "België" matches only while this source is
        // saved in that encoding.
        EXPECT_EQ(it->Cells[2], e.Land);
        EXPECT_FALSE(it->Cells[3].isEmpty()) << "capital";
        EXPECT_EQ(it->Cells[4], e.MuntID);
        EXPECT_FALSE(it->Cells[5].isEmpty()) << "currency name";
        EXPECT_EQ(it->Cells[6], e.Telefoon);
        EXPECT_EQ(it->Cells[7], e.Continent);
        EXPECT_EQ(it->Cells[9], e.Domein);
    }
}
