/*
 * Checks the bank registry, the column layouts and the conversions between cell values and text,
 * without opening any file. The registry tests build a fresh registry and follow it from bank name
 * to extension to the routine that fills in a layout. The conversion tests go both ways, from cell
 * value to text and from text to a date or to cents. They depend on the application's locale,
 * which is global: most expect the one in force to use a decimal comma, and the test that replaces
 * it puts it back.
 */
#include "FakeExcel.h"
#include "GTestQt.h"
#include "Unit_AppLocale.h"
#include "Unit_BANKArgenta.h"
#include "Unit_BANKFortis.h"
#include "Unit_BankImport.h"

#include <set>

namespace {

// The order of registration is the order in which GetBanks lists the banks.
TBankRegistry Registered() {
    TBankRegistry registry;
    RegisterArgentaLayouts(registry);
    RegisterFortisLayouts(registry);
    return registry;
}

// Header gets an empty list before AFill runs. A routine that adds no columns therefore leaves an
// empty list, not an absent one, and the tests can read Header without checking for it.
TBankFileID Layout(TFillIDProc AFill) {
    TBankFileID layout;
    layout.Header.emplace();
    AFill(layout);
    return layout;
}

TEST(BankRegistry, FindsBanksByTheirExactName) {
    const TBankRegistry registry = Registered();
    EXPECT_EQ(registry.GetBanks(), "Argenta;Fortis");
    const TBankData fortis = registry.FindBank("Fortis");
    ASSERT_EQ(fortis.BankRoutines.size(), 1u);
    EXPECT_EQ(fortis.BankRoutines[0].Extension, ".csv");
    EXPECT_EQ(fortis.FindRoutine(".csv"), &FillFortisCsvID);
    // Extensions are matched exactly, so a caller has to bring ".CSV" to lower case before asking.
    EXPECT_EQ(fortis.FindRoutine(".CSV"), nullptr);
    // An unknown name gives an empty record and empty texts instead of an error. Case and a
    // trailing space both count as differences.
    for (const char* name : {"FORTIS", "argenta", "", "Fortis "}) {
        const TBankData unknown = registry.FindBank(name);
        EXPECT_TRUE(unknown.BankName.isEmpty() && unknown.BankRoutines.empty()) << name;
        EXPECT_FALSE(registry.BankExists(name)) << name;
        EXPECT_EQ(registry.GetBankFileExtensions(name), "") << name;
    }
    EXPECT_EQ(registry.GetBankFileExtensions("Argenta"), ".xlsx;.csv");
    EXPECT_EQ(registry.GetBankFileExtensions("Fortis"), ".csv");

    TBankData entry = fortis;
    ClearBankData(entry);
    EXPECT_TRUE(entry.BankName.isEmpty() && entry.BankRoutines.empty());
    TBankRegistry cleared = Registered();
    cleared.Clear();
    EXPECT_EQ(cleared.GetBanks(), "");
}

TEST(BankRegistry, EveryLayoutWithColumnsHasDistinctFieldsAndTheMandatoryOnes) {
    for (const char* bankName : {"Argenta", "Fortis"}) {
        for (const TBankRoutine& routine : Registered().FindBank(bankName).BankRoutines) {
            SCOPED_TRACE(QString("%1 %2").arg(bankName, routine.Extension).toStdString());
            const TBankFileID layout = Layout(routine.Fill);
            // Only the Argenta .csv layout may come without columns; its reference date then
            // cannot be found either, and the column checks do not apply.
            if (layout.Header->empty()) {
                EXPECT_EQ(QString(bankName) + routine.Extension, "Argenta.csv");
                EXPECT_EQ(IndexOfHeaderID(layout, layout.RefDate), -1);
                continue;
            }
            std::set<int> ids;
            for (const TNamePosRec& entry : *layout.Header) {
                // Inserting an ID that is already in the set gives false, which exposes a field
                // listed twice.
                EXPECT_TRUE(ids.insert(entry.ID).second) << "field twice: " << int(entry.ID);
                // In Pos, x is the row and y the column: all titles stand on row 1, and no column
                // lies beyond NumCols.
                EXPECT_EQ(entry.Pos.x(), 1);
                EXPECT_LE(entry.Pos.y(), layout.NumCols);
                EXPECT_FALSE(entry.Title.isEmpty());
            }
            // Four fields are mandatory in every layout with columns; the fifth is whichever date
            // field the layout names in RefDate.
            for (TBankHeaderID id :
                 {bfRekNrVME, bfReferentie, bfBedrag, bfRekNrTegenpartij, layout.RefDate}) {
                EXPECT_GE(IndexOfHeaderID(layout, id), 0) << int(id);
            }
        }
    }
    const TBankFileID fortis = Layout(FillFortisCsvID);
    EXPECT_EQ(IndexOfHeaderID(fortis, bfNaamtegenpartij), -1);
    EXPECT_EQ((*fortis.Header)[IndexOfHeaderID(fortis, bfReferentie)].Title, "Omzetnummer");
    // A layout with no Header at all is also accepted and gives -1.
    EXPECT_EQ(IndexOfHeaderID(TBankFileID(), bfReferentie), -1);
}

TEST(CellText, WritesValuesAsTheRegionalSettingsDo) {
    // Numbers get a decimal comma but no thousands separator. The binary sum 0.1 + 0.2 is slightly
    // above 0.3 and must be rounded to "0,3". A date shows its time only when it has a fraction:
    // adding 0.5 is noon, written 12:00:00.
    const std::pair<TExcelValue, const char*> cases[] = {
        {fake::Empty(), ""},
        {fake::Number(-12.5), "-12,5"},
        {fake::Number(1234.565), "1234,565"},
        {fake::Number(0.1 + 0.2), "0,3"},
        {fake::Number(20260001), "20260001"},
        {fake::Number(1.5e20), "1,5E20"},
        {fake::Number(1.5e-7), "1,5E-7"},
        {fake::Date(2026, 1, 5), "5/1/2026"},
        {{TExcelValue::evDate, EncodeDate(2026, 1, 5) + 0.5, {}}, "5/1/2026 12:00:00"},
        {{TExcelValue::evBool, 1, {}}, "True"},
        {{TExcelValue::evError, 0, "#N/A"}, "#N/A"},
        {fake::Text(" as is "), " as is "},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(CellText(value), QString::fromUtf8(text));
    }
}

TEST(CellText, ReadsDatesByTheShortDateOrder) {
    const TAppLocale saved = AppLocale();
    struct {
        const char* Format;
        const char* Text;
        double Date; // 0: not a date
    } cases[] = {
        {"d/m/yyyy", "5/1/2026", EncodeDate(2026, 1, 5)},
        {"d/m/yyyy", " 05/01/2026 ", EncodeDate(2026, 1, 5)},
        {"d/m/yyyy", "5/1/2026 13:45:00", EncodeDate(2026, 1, 5)},
        {"d/m/yyyy", "29/2/2024", EncodeDate(2024, 2, 29)},
        {"d/m/yyyy", "5/1/26", EncodeDate(2026, 1, 5)},
        {"d/m/yyyy", "5/1/99", EncodeDate(1999, 1, 5)},
        {"d/m/yyyy", "29/2/2025", 0},
        {"d/m/yyyy", "2026-01-05", 0},
        {"d/m/yyyy", "5/1", 0},
        {"d/m/yyyy", "", 0},
        {"d/m/yyyy", "a/1/2026", 0},
        {"m/d/yyyy", "1/5/2026", EncodeDate(2026, 1, 5)},
        {"yyyy/mm/dd", "2026/01/05", EncodeDate(2026, 1, 5)},
    };
    // The format sets both order and separator, so "2026-01-05" is refused under d/m/yyyy. A time
    // after the date is dropped. Two-digit years land in either century: 26 is 2026 and 99 is
    // 1999.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Format) + " " + c.Text);
        TAppLocale locale;
        locale.ShortDateFormat = c.Format;
        SetAppLocale(locale);
        TDate date = -1;
        EXPECT_EQ(TryTextToDate(c.Text, date), c.Date != 0);
        if (c.Date != 0) {
            EXPECT_EQ(date, c.Date);
            // What DateToText writes must be readable under the same format and give the same day.
            EXPECT_TRUE(TryTextToDate(DateToText(c.Date), date));
            EXPECT_EQ(date, c.Date);
        }
    }
    // The checks above do not end the test when they fail, so this line is still reached and later
    // tests get the old locale.
    SetAppLocale(saved);
}

TEST(CellText, ReadsAmountsToCentsWithTiesToEven) {
    // Halves go to the even cent: 0,005 is 0.5 cent and gives 0, 0,015 is 1.5 and gives 2, -0,025
    // is -2.5 and gives -2. Just above a half, 0,0051 rounds up to 1. The longest amount still
    // fits in 64 bits once multiplied by 100.
    const std::pair<const char*, int64_t> valid[] = {
        {"-12,5", -1250}, {" 12,50 ", 1250},    {"+3", 300},
        {"0,005", 0},     {"0,015", 2},         {"-0,025", -2},
        {"0,0051", 1},    {"1234,565", 123456}, {"922337203685477", 92233720368547700},
    };
    for (const auto& [text, cents] : valid) {
        int64_t result = -1;
        EXPECT_TRUE(TryTextToCents(text, result)) << text;
        EXPECT_EQ(result, cents) << text;
    }
    // A point is refused both as decimal and as thousands separator, and so is an exponent. The
    // last number is too large for 64-bit cents and must fail instead of wrapping round.
    for (const char* text : {"twaalf", "12.50", "1.234,56", "1,5E3", "", "-", "9999999999999999999"}) {
        int64_t result = 0;
        EXPECT_FALSE(TryTextToCents(text, result)) << text;
    }
    // Control characters such as \x01 are trimmed along with spaces, while the space inside the
    // text stays.
    EXPECT_EQ(TrimText(QString("\t\r\n x y \x01")), "x y");
}

} // namespace
