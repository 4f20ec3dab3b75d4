// The settlement mail's body: placeholders and conditional blocks.
#include "GTestQt.h"

#include <QFile>
#include <QTemporaryDir>

#include "Unit_AppLocale.h"
#include "Unit_MailBody.h"

namespace {

// Balances are given in ten-thousandths, so 1255000 stands for 125,5. The owner's account is
// entered without blanks on purpose: the bodies below expect it in groups of four.
TMailBodyValues Values(int64_t ABalansUnits, const QString& ASynNaam = QStringLiteral("Els Lambrechts")) {
    TMailBodyValues v;
    v.BoekjaarPeriode = QStringLiteral("2025-2026");
    v.Balans = Currency::FromUnits(ABalansUnits);
    v.VMERekening = QStringLiteral("BE68 5390 0754 7034");
    v.EigenaarRekening = QStringLiteral("BE71096123456769");
    v.SynNaam = ASynNaam;
    return v;
}

// Directives and placeholders appear in mixed case because matching must ignore it. The lines are
// joined with a newline between them, so the empty last entry is what makes each expected body end
// in one.
const QStringList kBlocks = {QStringLiteral("Saldo <Bedrag_Saldo>"),
                             QStringLiteral("{$IFNEG <Bedrag_Saldo>}"),
                             QStringLiteral("betaal <Bedrag_AbsSaldo> op <VME_Rekening>"),
                             QStringLiteral("{$ENDIF}"),
                             QStringLiteral("{$ifpos <bedrag_saldo>}"),
                             QStringLiteral("terug <Bedrag_AbsSaldo> op <Eigenaar_Rekening>"),
                             QStringLiteral("{$endif}"),
                             QStringLiteral("{$IFZERO <Bedrag_Saldo>}"),
                             QStringLiteral("niets"),
                             QStringLiteral("{$ENDIF}"),
                             QStringLiteral("Groet"),
                             QStringLiteral("")};

} // namespace

// Trailing zeros and thousands separators are left out, while all four decimals survive: 1234
// units become 0,1234 and 120000 become plain 12.
TEST(MailBody, AmountsInTheLocalesGeneralFormat) {
    const std::pair<int64_t, const char*> cases[] = {
        {-1255000, "-125,5"}, {1255000, "125,5"},           {0, "0"}, {120000, "12"}, {1234, "0,1234"},
        {-1, "-0,0001"},      {123456789000, "12345678,9"},
    };
    for (const auto& [units, text] : cases)
        EXPECT_EQ(MailAmountText(Currency::FromUnits(units)), text) << units;
}

// The three blocks test the same balance, so one survives per sign. The debt of -125,5 keeps its
// minus in the Saldo line but is shown as 125,5 in the payment line, which uses the absolute
// amount.
TEST(MailBody, TheBalanceSignChoosesTheBlock) {
    const std::pair<int64_t, const char*> cases[] = {
        {-1255000, "Saldo -125,5\nbetaal 125,5 op BE68 5390 0754 7034\nGroet\n"},
        {1255000, "Saldo 125,5\nterug 125,5 op BE71 0961 2345 6769\nGroet\n"},
        {0, "Saldo 0\nniets\nGroet\n"},
    };
    for (const auto& [units, body] : cases)
        EXPECT_EQ(BuildMailBody(kBlocks, Values(units)), body) << units;
}

// The first part keeps its blank, so "Jan Van Damme" gives "Jan " and "Van Damme". A name without
// a blank, or with one only at the start, is not split and fills both parts whole.
TEST(MailBody, ManagerNameIsSplitAtTheFirstBlank) {
    const QStringList lines = {QStringLiteral("[<Syn_Naam>|<SYN_NAAM_1>|<syn_naam_2>]")};
    const std::pair<const char*, const char*> cases[] = {
        {"Els Lambrechts", "[Els Lambrechts|Els |Lambrechts]"},
        {"Jan Van Damme", "[Jan Van Damme|Jan |Van Damme]"},
        {"Lambrechts", "[Lambrechts|Lambrechts|Lambrechts]"},
        {" Lambrechts", "[ Lambrechts| Lambrechts| Lambrechts]"},
    };
    for (const auto& [name, body] : cases)
        EXPECT_EQ(BuildMailBody(lines, Values(0, QString::fromUtf8(name))), body) << name;
}

// The number ends at the first closing brace, so "12}x}" reads as 12 and text behind the brace is
// ignored. A missing brace, an unreadable number or an unknown directive gives false. With a
// decimal comma, "1.5" is not a number either.
TEST(MailBody, DirectivesReadTheirNumberWithTheLocale) {
    const std::pair<const char*, bool> cases[] = {
        {"{$IFNEG -125,5}", true}, {"{$ifneg   -0,0001 } tail", true},
        {"{$IFNEG 0}", false},     {"{$IFPOS 3}", true},
        {"{$IFPOS -3}", false},    {"{$IFZERO 0}", true},
        {"{$IFZERO 0,0}", true},   {"{$IFZERO 1}", false},
        {"{$IFPOS 1.5}", false},   {"{$IFPOS 12}x}", true},
        {"{$IFPOS 12", false},     {"{$IFPOS abc}", false},
        {"{$IFPOS }", false},      {"{$IFDEF 1}", false},
        {"{$IF 1}", false},
    };
    for (const auto& [line, result] : cases)
        EXPECT_EQ(EvalIfDirective(QString::fromUtf8(line)), result) << line;

    TAppLocale dot = AppLocale();
    // The locale is shared by the whole program, so the copy is taken before the separator changes
    // and put back at the end. The checks between are EXPECTs, which let a failing test still
    // reach that restore.
    const TAppLocale saved = dot;
    dot.DecimalSeparator = QLatin1Char('.');
    SetAppLocale(dot);
    EXPECT_TRUE(EvalIfDirective(QStringLiteral("{$IFPOS 1.5}")));
    EXPECT_EQ(MailAmountText(Currency::FromUnits(-1255000)), "-125.5");
    SetAppLocale(saved);
}

TEST(MailBody, UnknownAndUnclosedDirectives) {
    // An unknown "{$IF" drops its whole block; a directive without "{$ENDIF" below only
    // its own line; a second directive cannot reuse an "{$ENDIF" already taken.
    EXPECT_EQ(BuildMailBody({"a", "{$IFDEF X}", "b", "{$ENDIF}", "c"}, Values(0)), "a\nc");
    EXPECT_EQ(BuildMailBody({"a", "{$IFZERO 0}", "b"}, Values(0)), "a\nb");
    // The true IFPOS takes the only ENDIF, although that stands below the second directive. IFZERO
    // then finds none left and loses just its own line, so x and y both remain.
    EXPECT_EQ(BuildMailBody({"{$IFPOS 1}", "x", "{$IFZERO 0}", "y", "{$ENDIF}"}, Values(0)), "x\ny");
}

// The same two lines must come back from each encoding, without a byte order mark, carriage
// returns or an extra empty line for the final line break. The ANSI bytes do not form valid UTF-8,
// which lets the reader tell the two unmarked files apart.
TEST(MailBody, TemplateFileEncodings) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("Geachte,\r\nbedrag € 5 – café\r\n");
    QByteArray ansi = "Geachte,\r\nbedrag \x80 5 \x96 caf\xe9\r\n";
    const std::pair<const char*, QByteArray> cases[] = {
        {"utf8-bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf8", text.toUtf8()},
        {"utf16le-bom",
         QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
        {"ansi", ansi},
    };
    for (const auto& [name, bytes] : cases) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes the buffered bytes to disk before the reader opens the file by name.
        f.close();
        EXPECT_EQ(ReadMailTemplate(f.fileName()),
                  QStringList({QStringLiteral("Geachte,"), QStringLiteral("bedrag € 5 – café")}))
            << name;
    }
    EXPECT_ANY_THROW(ReadMailTemplate(dir.filePath("missing.txt")));
}

TEST(MailBody, TheProjectTemplateFillsEveryPlaceholder) {
    const QString file = qEnvironmentVariable("MERVALO_BIN_DIR") + "/Templates/" + cMailBodyTemplate;
    const QStringList lines = ReadMailTemplate(file);
    // One balance per sign makes each kind of conditional block pass through the real template, so
    // a misspelt placeholder inside any of them would leave its bracket behind.
    for (int64_t units : {-1255000LL, 1255000LL, 0LL}) {
        const QString body = BuildMailBody(lines, Values(units));
        EXPECT_FALSE(body.contains('<')) << body.toStdString();
        EXPECT_FALSE(body.contains("{$")) << body.toStdString();
        EXPECT_TRUE(body.contains("2025-2026"));
    }
    // The negative balance must appear as a debt without its minus sign. The next check expects
    // the owner's account when money goes back to him.
    EXPECT_TRUE(BuildMailBody(lines, Values(-1255000)).contains(QStringLiteral("€ 125,5 verschuldigd")));
    EXPECT_TRUE(BuildMailBody(lines, Values(1255000)).contains(QStringLiteral("BE71 0961 2345 6769")));
}
