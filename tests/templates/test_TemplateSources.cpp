// Every JSON source must be a workbook that mvxl can build and a spreadsheet
// program accepts: valid references, tables whose header cells are their
// columns, formulas that name existing tables and columns, links that land on
// an existing sheet.

#include "TemplateJson.h"

#include "GTestQt.h"

#include <QRegularExpression>
#include <QSet>

using namespace templates_test;

namespace {

// Adds the countries source, which has no entry in cTemplateNames, so the general rules are
// applied to it as well.
QStringList AllSources() {
    return cTemplateNames + QStringList{cCountriesName};
}

// Loads the source named by the parameter while the fixture is constructed, so each test starts
// with its own fresh workbook. Load problems are asserted only in IsWellFormed; the other tests
// work on whatever was loaded.
class TemplateSource : public ::testing::TestWithParam<QString> {
protected:
    Workbook Book = LoadTemplateSource(GetParam());
};

} // namespace

TEST_P(TemplateSource, IsWellFormed) {
    EXPECT_TRUE(Book.Problems.isEmpty()) << Book.Problems.join("\n").toStdString();
    ASSERT_FALSE(Book.Sheets.empty());
    QSet<QString> names;
    for (const Sheet& sheet : Book.Sheets) {
        // Compared in lower case because spreadsheet programs treat "Index" and "index" as the
        // same sheet name.
        EXPECT_FALSE(names.contains(sheet.Name.toLower())) << sheet.Name.toStdString();
        names.insert(sheet.Name.toLower());
        EXPECT_LE(sheet.Name.size(), 31) << "sheet names are at most 31 characters";
    }
    bool anyVisible = false;
    for (const Sheet& sheet : Book.Sheets)
        anyVisible |= sheet.Visible;
    EXPECT_TRUE(anyVisible) << "a workbook needs one visible sheet";
}

TEST_P(TemplateSource, TablesMatchTheirHeaderCells) {
    // Declared outside the sheet loop, so a name used again on another sheet is found too.
    QSet<QString> tableNames;
    for (const Sheet& sheet : Book.Sheets) {
        for (const Table& table : sheet.Tables) {
            SCOPED_TRACE((sheet.Name + " / " + table.Name).toStdString());
            EXPECT_FALSE(tableNames.contains(table.Name.toLower())) << "table names are per workbook";
            tableNames.insert(table.Name.toLower());

            // Tables are named after their sheet; the sale history is the one
            // the program names otherwise.
            const QString expected =
                sheet.Name == "Verkoop" ? QStringLiteral("tbl_VerkoopHistoriek") : "tbl_" + sheet.Name;
            EXPECT_EQ(table.Name, expected);

            const auto range = ParseRange(table.Ref);
            ASSERT_TRUE(range.has_value()) << table.Ref.toStdString();
            EXPECT_EQ(range->First.Col, 1) << "tables start in column A";
            EXPECT_GT(range->Last.Row, range->First.Row) << "a table needs a body row";
            // Must stop the test on a mismatch, since the loop below derives header cells from the
            // column list. "A4:L5" spans 12 - 1 + 1 = 12 columns.
            ASSERT_EQ(range->Last.Col - range->First.Col + 1, table.Columns.size());

            QSet<QString> seen;
            for (int i = 0; i < table.Columns.size(); ++i) {
                const QString& column = table.Columns[i];
                EXPECT_FALSE(column.trimmed().isEmpty());
                // Titles are compared without regard to case, as two that differ only in case
                // would clash within one table.
                EXPECT_FALSE(seen.contains(column.toLower())) << column.toStdString();
                seen.insert(column.toLower());
                // Turns the zero-based index into a cell in the header row: index 0 with a header
                // in row 4 gives A4. Adding 1 relies on the table starting in column A, which is
                // checked above.
                const QString headerRef = ColumnLetters(1 + i) + QString::number(range->First.Row);
                EXPECT_EQ(sheet.Text(headerRef), column) << headerRef.toStdString();
            }
        }
    }
}

TEST_P(TemplateSource, FormulasNameExistingTablesAndColumns) {
    for (const Sheet& sheet : Book.Sheets) {
        for (const QString& ref : sheet.CellOrder) {
            const QString formula = sheet.Formula(ref);
            if (formula.isEmpty()) continue;
            SCOPED_TRACE((sheet.Name + "!" + ref + ": " + formula).toStdString());
            EXPECT_FALSE(formula.contains("[@")) << "row references are stored as [#This Row]";
            for (const StructuredRef& sr : StructuredRefs(formula)) {
                // The table is searched in the whole workbook, because a formula may name a table
                // on another sheet, as the owner lookups do.
                const auto [tableSheet, table] = Book.FindTable(sr.Table);
                ASSERT_NE(table, nullptr) << "unknown table " << sr.Table.toStdString();
                ASSERT_FALSE(sr.Columns.isEmpty());
                for (const QString& column : sr.Columns)
                    EXPECT_TRUE(table->Columns.contains(column))
                        << sr.Table.toStdString() << " has no column " << column.toStdString();
            }
        }
    }
}

TEST_P(TemplateSource, LinksLandOnExistingSheets) {
    // Accepts a quoted or an unquoted sheet name followed by one cell. For 'My Sheet'!A1 the name
    // is in the first capture, for Index!B2 in the second; the unused capture stays empty. A range
    // or an address without a sheet does not match.
    static const QRegularExpression target(QStringLiteral("^(?:'([^']+)'|([^'!]+))!([A-Z]+[0-9]+)$"));
    for (const Sheet& sheet : Book.Sheets) {
        for (const Link& link : sheet.Links) {
            SCOPED_TRACE((sheet.Name + "!" + link.Ref + " -> " + link.SubAddress).toStdString());
            EXPECT_TRUE(ParseCellRef(link.Ref).has_value());
            EXPECT_EQ(sheet.Text(link.Ref), link.Text) << "the link cell shows the link text";
            EXPECT_TRUE(link.Address.isEmpty()) << "templates link only within the workbook";
            const auto m = target.match(link.SubAddress);
            ASSERT_TRUE(m.hasMatch());
            const QString targetSheet = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            EXPECT_NE(Book.FindSheet(targetSheet), nullptr) << targetSheet.toStdString();
        }
    }
}

TEST_P(TemplateSource, MergesAreDisjointRanges) {
    for (const Sheet& sheet : Book.Sheets) {
        std::vector<CellRange> ranges;
        for (const QString& merge : sheet.Merges) {
            const auto r = ParseRange(merge);
            ASSERT_TRUE(r.has_value()) << merge.toStdString();
            for (const CellRange& other : ranges) {
                // Two ranges are disjoint as soon as they are separated along rows or along
                // columns. K1:M1 and N1:P1 pass because 13 < 14; K1:M1 and M1:N1 share column M
                // and fail.
                const bool apart = r->Last.Row < other.First.Row || other.Last.Row < r->First.Row ||
                                   r->Last.Col < other.First.Col || other.Last.Col < r->First.Col;
                EXPECT_TRUE(apart) << sheet.Name.toStdString() << " " << merge.toStdString();
            }
            // Added after the comparison, so a range is never compared with itself and each pair
            // is tested once.
            ranges.push_back(*r);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllSources, TemplateSource, ::testing::ValuesIn(AllSources()), ParamName);
