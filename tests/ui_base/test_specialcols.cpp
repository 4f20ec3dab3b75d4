/*
 * Checks the column rules of a grid without showing any grid. Rows are handed to the row check
 * through a TGridCells, whose Cell function reads from a list of texts, and the rules come from a
 * TSpecialCols filled in each test. The other tests cover how rules are registered and looked up,
 * and the functions that format, accept or shorten texts. The expected number texts depend on the
 * application locale, which has to be set before they are compared.
 */
#include "Unit_AppLocale.h"
#include "Unit_Errors.h"
#include "Unit_SpecialCols.h"

#include "GTestQt.h"

namespace {
// Rows of texts as a grid holds them; AFixedRows title rows on top, column 0 numbers.
TGridCells Cells(const QList<QStringList>& ARows, int AFixedRows = 1) {
    TGridCells cells;
    cells.RowCount = ARows.size();
    // The first row decides the column count; a list without rows gives a grid of 0 by 0.
    cells.ColCount = ARows.isEmpty() ? 0 : ARows.first().size();
    cells.FixedRows = AFixedRows;
    cells.FixedCols = 1;
    // The list is captured by value, so the result stays usable after the argument is gone.
    // QList::value returns an empty text for a cell outside the list instead of failing.
    cells.Cell = [ARows](int c, int r) { return ARows.value(r).value(c); };
    return cells;
}
} // namespace

TEST(SpecialCols, RowChecksTable) {
    TSpecialCols rules;
    rules.AddUniqueCol(1);
    rules.AddMandatoryCol(2);
    // The cases also fix the order of the checks. In the first, the mandatory column 2 is blank,
    // yet the whole row counts as blank and no column is reported; its number in column 0 does not
    // make it filled. In the second, " a " repeats "A", so blanks around the text and case are
    // ignored.
    const struct {
        QList<QStringList> Rows;
        int FixedRows, Row;
        TRCC Result;
        int ErrCol;
    } cases[] = {
        {{{"", "Code", "Naam"}, {"1", "A", "x"}, {"2", "  ", " "}}, 1, 2, RCC_BlancoLineError, -1},
        {{{"", "Code", "Naam"}, {"1", "A", "x"}, {"2", " a ", "y"}}, 1, 2, RCC_DuplicateFieldError, 1},
        {{{"", "Code", "Naam"}, {"1", "A", "x"}, {"2", "B", "  "}}, 1, 2, RCC_BlancoFieldError, 2},
        {{{"", "Code", "Naam"}, {"1", "A", "x"}, {"2", "B", "y"}}, 1, 2, RCC_Ok, -1},
        // Only data rows count as repeats, never a title row of a two-title grid.
        {{{"", "Som", ""}, {"", "Code", "Naam"}, {"1", "Code", "x"}}, 2, 2, RCC_Ok, -1},
        {{{"", "Som", ""}, {"", "Code", "Naam"}, {"1", "K", "x"}, {"2", "k", "y"}},
         2,
         3,
         RCC_DuplicateFieldError,
         1},
    };
    for (const auto& c : cases) {
        // Starting at -1 lets the cases without a faulty column expect -1, whether or not the
        // check writes to it.
        int errCol = -1;
        EXPECT_EQ(RowIsValid(Cells(c.Rows, c.FixedRows), rules, c.Row, errCol), c.Result);
        EXPECT_EQ(errCol, c.ErrCol);
    }
    EXPECT_EQ(RCCErrMessage(RCC_DuplicateFieldError, "a", "Code"), "Error: \"a\" bestaat reeds in Code!");
    EXPECT_EQ(RCCErrMessage(RCC_BlancoFieldError, "", "Naam"), "Error: Naam is niet ingevuld!");
    EXPECT_EQ(RCCErrMessage(RCC_InvalidRow, "", ""), "Error: Invalid Row Selected");
    EXPECT_TRUE(RCCErrMessage(RCC_BlancoLineError, "", "").isEmpty());
}

TEST(SpecialCols, KeyedRulesOnceListRulesRepeat) {
    TSpecialCols rules;
    rules.AddNumCol(3, c_Currency);
    EXPECT_THROW(rules.AddNumCol(3, c_Float), EMervaloError);
    rules.AddReadOnlyCol(4, false);
    // The column alone is the key: a second rule for column 4 throws even though its flag differs.
    EXPECT_THROW(rules.AddReadOnlyCol(4, true), EMervaloError);
    rules.AddUniqueCol(1);
    rules.AddUniqueCol(1);
    EXPECT_EQ(rules.UniqueCols().size(), 2);
    TNumType type = c_Integer;
    EXPECT_TRUE(rules.IsNumCol(3, type));
    EXPECT_EQ(type, c_Currency);
    EXPECT_FALSE(rules.SetReadOnlyCellGray(4));
    EXPECT_TRUE(rules.SetReadOnlyCellGray(5)); // not read-only
    rules.Clear();
    EXPECT_FALSE(rules.IsNumCol(3));
    EXPECT_TRUE(rules.UniqueCols().isEmpty());
}

TEST(SpecialCols, NumericTextsTitlesAndTypingRules) {
    // A default locale makes the comma the decimal sign and the dot the grouping sign, as the
    // texts below expect.
    SetAppLocale(TAppLocale());
    EXPECT_EQ(NumericDisplayText("12,5", c_Currency, false), "12,50");
    EXPECT_EQ(NumericDisplayText("1234,5", c_Currency, false), "1.234,50");
    // The last argument decides whether a zero is shown as nothing or as "0,00".
    EXPECT_EQ(NumericDisplayText("0", c_Currency, true), "");
    EXPECT_EQ(NumericDisplayText("0", c_Currency, false), "0,00");
    EXPECT_EQ(NumericDisplayText("007", c_Integer, false), "7");
    EXPECT_EQ(NumericEditText("1.234,50", c_Currency), "1234,50");
    EXPECT_TRUE(PasteAllowedInNumCol("12", c_Integer));
    EXPECT_FALSE(PasteAllowedInNumCol("1,5", c_Integer));
    EXPECT_TRUE(PasteAllowedInNumCol("1,5", c_Currency));
    EXPECT_FALSE(PasteAllowedInNumCol("abc", c_Float));

    TSpecialCols rules;
    TCharset refused;
    refused.set('/');
    rules.AddRestrictedCol(2, refused);
    rules.AddMaxLengthCol(2, 5);
    // The maximum length is inclusive: five characters pass and six do not. Column 3 has no rules,
    // so it accepts the slash and the longer text.
    EXPECT_TRUE(TextPassesCellRules(rules, 2, "abcde"));
    EXPECT_FALSE(TextPassesCellRules(rules, 2, "abcdef"));
    EXPECT_FALSE(TextPassesCellRules(rules, 2, "a/b"));
    EXPECT_TRUE(TextPassesCellRules(rules, 3, "a/b and more"));

    const struct {
        QString Title, Singular;
    } titles[] = {{"Eigenaars", "Eigenaar"}, {"Kavelen", "Kavel"}, {"Boekjaar", "Boekjaar"}};
    for (const auto& t : titles) {
        EXPECT_EQ(SingularTitle(t.Title), t.Singular);
    }
}
