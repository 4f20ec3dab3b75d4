/*
 * Checks the helpers that read, show and compare dates, amounts and texts, and the one that
 * deletes old files. Most tests run a table of inputs against expected results under the default
 * locale. Where other settings are needed, a LocaleScope swaps the application-wide locale and
 * restores it when the test ends, so tests don't influence one another. The amount test also
 * counts the messages shown to the user, which a scripted message service records.
 */
#include "GTestQt.h"
#include "Unit_AppLocale.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_MessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/time.h>
#include <utime.h>

namespace {
// Must be a named local: a temporary would restore the old locale at the end of its own statement.
// The destructor also runs when a test leaves early.
class LocaleScope {
public:
    // FSaved is initialised before the body runs, so it holds the settings from before the change.
    explicit LocaleScope(const TAppLocale& ALocale) : FSaved(AppLocale()) { SetAppLocale(ALocale); }
    ~LocaleScope() { SetAppLocale(FSaved); }

private:
    TAppLocale FSaved;
};
} // namespace

TEST(Dates, ReadShowAndValidate) {
    // Zero stands for no date in both directions: blank text reads as 0 and 0 shows as empty text.
    EXPECT_EQ(StrToDatum("  "), 0);
    EXPECT_EQ(DatumToStr(0), "");
    EXPECT_EQ(StrToDatum("5/3/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDatum(" 05/03/2024 "), EncodeDate(2024, 3, 5));
    EXPECT_EQ(DatumToStr(EncodeDate(2024, 3, 5)), "5/3/2024");
    EXPECT_THROW(StrToDatum("31/02/2024"), EConvertError);
    EXPECT_THROW(StrToDatum("5-3-2024"), EConvertError);
    // The day doesn't fit in a 32-bit int and must give a conversion error like other bad input.
    EXPECT_THROW(StrToDatum("99999999999999999/1/1"), EConvertError);

    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"1/1/2024", true},
                 {"31/02/2024", false},
                 {"29/2/2024", true},
                 {"29/2/2023", false},
                 {"x1/1/2024", false},
                 {"1/1/2024x", false},
                 {"1/13/2024", false},
                 {"", false},
                 {"1/1/24", true},
                 {"1/1/0", false},
                 {"1/1/2024/5", false},
                 // Spaces around the parts, as StrToDatum reads them.
                 {" 05/03/2024 ", true},
                 {"1/1/2024 ", true}};
    // Unlike StrToDatum, which reads blank text as 0, IsValidDatum refuses an empty text. A
    // two-digit year passes and year 0 doesn't.
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidDatum(QString::fromUtf8(c.text)), c.valid) << c.text;
    }
}

TEST(Dates, OneSeparatorWhateverTheLocaleShows) {
    TAppLocale nl;
    nl.ShortDateFormat = "dd-MM-yyyy";
    nl.DateSeparator = '-';
    LocaleScope scope(nl);
    TDate d = EncodeDate(2024, 3, 5);
    // The locale decides the leading zeros, but the separator stays a slash, so the text can be
    // read back under the same locale.
    EXPECT_EQ(DatumToStr(d), "05/03/2024");
    EXPECT_EQ(StrToDatum(DatumToStr(d)), d);
    EXPECT_TRUE(IsValidDatum(DatumToStr(d)));
}

TEST(Dates, CompareAndSpans) {
    // Only the whole days count: 45000.9 and 45000.1 are the same day, while 44999.9 is a day
    // earlier than 45000.1 although just 0.2 apart.
    EXPECT_EQ(CompareDatum(45000.9, 45000.1), 0);
    EXPECT_EQ(CompareDatum(44999.9, 45000.1), -1);
    int y, m, d;
    // The return value is the number of days: 366 for 2024 plus 69 in 2025 makes 435. The 69 days
    // hold two months, and the 10 days run from 1/3/2025.
    EXPECT_EQ(YearsMonthsDaysBetween(y, m, d, EncodeDate(2024, 1, 1), EncodeDate(2025, 3, 11)), 435);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 10);
    // One year of 365 days: 0 years, 11 months and 31 days by the 365.25 and 30.4375 rule.
    YearsMonthsDaysBetween(y, m, d, EncodeDate(2023, 1, 1), EncodeDate(2024, 1, 1));
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m, 11);
    // The days run from 1/12/2023, eleven months after the start, which is why they can reach 31.
    EXPECT_EQ(d, 31);
    // An overdue deadline: the mirrored span, negated.
    EXPECT_EQ(YearsMonthsDaysBetween(y, m, d, EncodeDate(2025, 3, 11), EncodeDate(2024, 1, 1)), -435);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(m, -2);
    EXPECT_EQ(d, -10);
    EXPECT_EQ(GetTimeStamp().size(), 14);
}

TEST(Amounts, StrToBedrag) {
    // It is not passed to StrToBedrag; it receives the messages simply by existing, so it must
    // live as long as the loop.
    TScriptedMessageService messages;
    struct Case {
        const char* text;
        int64_t units;
        bool message;
    } cases[] = {
        {"€ 1.234,56", 12345600, false},
        {"-", 0, false},
        {"", 0, false},
        {"abc", 0, true},
        {"12,50", 125000, false},
        {"12.50", 12500000, false},
        {"- 5", -50000, false},
        {"1e5", 0, true},
        {"(12,00)", 0, true},
        {"0,00005", 0, false},
        {"x", 0, false},
    };
    // The dot is a thousands separator wherever it stands, so 12.50 reads as 1250. Exponents and,
    // in this locale, brackets are refused. Half a unit, as in 0,00005, rounds to 0 without a
    // message.
    for (const Case& c : cases) {
        messages.Clear();
        EXPECT_EQ(StrToBedrag(QString::fromUtf8(c.text)).Units(), c.units) << c.text;
        EXPECT_EQ(messages.Requests().size(), c.message ? 1 : 0) << c.text;
        if (c.message) {
            EXPECT_EQ(messages.Requests()[0].Text,
                      "Conversion error for Currency " + QString::fromUtf8(c.text));
        }
        // The quiet reading reads the same and tells instead of showing.
        messages.Clear();
        // Starts at 7 to show that a failed reading sets the result to 0 instead of leaving it
        // alone.
        Currency quiet = Currency::FromInt(7);
        EXPECT_EQ(TryStrToBedrag(QString::fromUtf8(c.text), quiet), !c.message) << c.text;
        EXPECT_EQ(quiet.Units(), c.units) << c.text;
        EXPECT_TRUE(messages.Requests().empty()) << c.text;
    }
    TAppLocale paren;
    paren.NegCurrFormat = 14;
    // Opened after the loop, which needs brackets to be refused. Here they mean a negative amount:
    // (12,00) gives -120000 units.
    LocaleScope scope(paren);
    EXPECT_EQ(StrToBedrag("(12,00)").Units(), -120000);
    EXPECT_EQ(StrToBedrag("€ (1.000,5)").Units(), -10005000);
}

TEST(Amounts, ChecksAndFormatting) {
    EXPECT_TRUE(HasCurrencySymbol("12 €"));
    // Outer spaces, a minus and repeated commas pass; a minus without digits or a dot doesn't.
    EXPECT_TRUE(IsValidFloatStr(" -12,5,3 "));
    EXPECT_FALSE(IsValidFloatStr("-"));
    EXPECT_FALSE(IsValidFloatStr("12.5"));
    EXPECT_EQ(BedragToStr(Currency::FromUnits(-12345600)), "-1.234,56");
    EXPECT_EQ(BedragToCurrStr(Currency::FromUnits(12345600)), "€ 1.234,56");
    EXPECT_EQ(BedragToStr(Currency::FromInt(1000000)), "1.000.000,00");
}

TEST(Texts, AccountNumbersAndWords) {
    EXPECT_EQ(FormatIBAN("  BE68 5390 0754 7034"), "BE68 5390 0754 7034");
    EXPECT_EQ(FormatIBAN("BE68539"), "BE68539");
    // After three groups of four the rest stays together, so these 18 characters end in a group of
    // six.
    EXPECT_EQ(FormatIBAN("NL91ABNA0417164300"), "NL91 ABNA 0417 164300");
    // One zero is kept when nothing or a comma would follow.
    EXPECT_EQ(StripLeadingZeros("000"), "0");
    EXPECT_EQ(StripLeadingZeros("0"), "0");
    EXPECT_EQ(StripLeadingZeros("0120"), "120");
    EXPECT_EQ(StripLeadingZeros("00,5"), "0,5");
    EXPECT_EQ(StripLeadingZeros(""), "");
    EXPECT_TRUE(IsAllDigits(" "));
    EXPECT_FALSE(IsAllDigits(" 12 "));
    // Each mark becomes one space and the ends are trimmed, so the bracket and semicolon leave two
    // spaces before c.
    EXPECT_EQ(PunctuationToSpaces("(a-b);c,"), "a b  c");
    // Blank text gives no list at all, not an empty one.
    EXPECT_FALSE(SplitWords("  ", 1, false).has_value());
    EXPECT_EQ(*SplitWords("a  bb ccc", 2, false), QStringList({"bb", "ccc"}));
    EXPECT_EQ(*SplitWords("(huur)-garage", 1, true), QStringList({"huur", "garage"}));

    struct Match {
        const char* words;
        const char* text;
        bool all;
        bool expected;
    } matches[] = {{"", "anything", true, true},
                   {"huur garage", "HUUR garage 12", true, true},
                   {"huur box", "huur garage", true, false},
                   {"huur box", "huur garage", false, true},
                   {"huur", "  ", false, false}};
    // No words match any text. Otherwise case is ignored, and the flag chooses between needing
    // every word and needing one.
    for (const Match& m : matches) {
        EXPECT_EQ(MatchWords(m.words, m.text, m.all), m.expected) << m.words << " / " << m.text;
    }
    QString sorted;
    // Sorting ignores case and drops a as a duplicate of A.
    SortDelimitedText("b;A;a;c", ';', sorted);
    EXPECT_EQ(sorted, "A, b, c");
    // sorted still holds the previous result, so blank input must clear it.
    SortDelimitedText("  ", ';', sorted);
    EXPECT_EQ(sorted, "");
}

TEST(Texts, ColumnsPathsAndMail) {
    // The letters count from 1 to 26 without a zero: 52 is 1 * 26 + 26, thus AZ, and XFD is 24 *
    // 676 + 6 * 26 + 4 = 16384.
    for (auto [n, letters] : std::initializer_list<std::pair<int, const char*>>{
             {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {11, "K"}, {46, "AT"}, {16384, "XFD"}}) {
        EXPECT_EQ(ColumnNumberToLetters(n), letters);
    }
    EXPECT_EQ(ColumnNumberToLetters(0), "");
    EXPECT_EQ(FileNameFromPath("C:\\a/b\\c.pdf"), "c.pdf");
    EXPECT_EQ(FileNameFromPath("plain"), "plain");

    struct Mail {
        const char* text;
        bool valid;
    } mails[] = {{"jan@voorbeeld.be", true},      {" jan@voorbeeld.be ", true},
                 {"@voorbeeld.be", false},        {"jan@.be", false},
                 {"jan@voorbeeld.", false},       {"", false},
                 {"jan@voor\r\nbeeld.be", false}, {"jan doe@voorbeeld.be", false},
                 {"jan@voorbeeld", false}};
    // Outer spaces are allowed, inner spaces and line breaks aren't. The domain needs a dot with
    // text on both sides.
    for (const Mail& m : mails) {
        EXPECT_EQ(IsValidMailAddress(QString::fromUtf8(m.text)), m.valid) << m.text;
    }
}

TEST(Comparisons, NaturalDateAndTransactions) {
    EXPECT_LT(CompareNatural(" Kavel 2", "Kavel 10 "), 0);
    // The dates before the bar decide: January 2024 is later than January 2023, although its day
    // number is lower.
    EXPECT_GT(CompareOnDate("2/1/2024|b", "10/1/2023|a"), 0);
    TVerrichting a, b;
    a.SetBoekDatum(45000.2);
    b.SetBoekDatum(45000.7);
    a.SetReferentie("ref");
    b.SetReferentie("REF");
    a.SetBedrag(Currency::FromInt(1));
    b.SetBedrag(Currency::FromInt(2));
    // Same day and same reference apart from case, so the amount decides.
    EXPECT_LT(CompareVerrichtingen(a, b), 0);
    b.SetBedrag(Currency::FromInt(1));
    EXPECT_EQ(CompareVerrichtingenInList(&a, &b), 0);
}

TEST(Files, DeleteOldFilesKeepsRecentAndFiltered) {
    QTemporaryDir dir;
    auto make = [&](const QString& name, int daysOld) {
        QString path = dir.filePath(name);
        QFile f(path);
        // A failed assertion leaves just this lambda, not the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        struct utimbuf times;
        // The age comes from the modification time, set after closing so that nothing touches the
        // file afterwards.
        times.actime = times.modtime = time(nullptr) - daysOld * 86400L;
        utime(path.toLocal8Bit().constData(), &times);
    };
    make("ImportLog1.rtf", 200);
    make("ImportLog2.RTF", 200);
    make("ImportLog3.rtf", 10);
    make("Other.rtf", 200);
    make("ImportLog4.txt", 200);
    // A file goes when it is old enough, has the extension in any case and has Log in its name.
    // Each remaining file fails one of these conditions.
    DeleteOldFiles(dir.path(), 3, ".rtf", "Log");
    QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, QStringList({"ImportLog3.rtf", "ImportLog4.txt", "Other.rtf"}));
}
