/*
 * Checks the functions that turn data into the main window's texts and colours, and those that
 * carry data between records, folders and rows. They need no window: each test hands in plain
 * values or a small TVME or TBoekjaar and compares the result. The copying between an association
 * and its supplier runs in both directions on the same pair of objects, so the order of the steps
 * in that test matters.
 */
#include "GTestQt.h"
#include "Unit_BoekjaarFolders.h"
#include "Unit_MainTexts.h"
#include "Unit_VME.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
// Numbers of fewer than three characters count as missing: "12" and the empty string give the
// notice, "123" gets the prefix.
TEST(MainTexts, CompanyNumber) {
    EXPECT_EQ(KBOText(QStringLiteral("12")), QStringLiteral("Geen KBO nr"));
    EXPECT_EQ(KBOText(QString()), QStringLiteral("Geen KBO nr"));
    EXPECT_EQ(KBOText(QStringLiteral("123")), QStringLiteral("KBO. 123"));
}

// The two texts are shown next to each other, so the second brings its own comma when the first is
// not empty: 1 and 2 give "1 verstreken reminder" and ", 2 active reminders". A count of zero
// gives an empty text, and one takes the singular.
TEST(MainTexts, Reminders) {
    struct TCase {
        int Overdue, Active;
        const char* First;
        const char* Second;
    };
    const TCase cases[] = {
        {1, 2, "1 verstreken reminder", ", 2 active reminders"},
        {0, 1, "", "1 active reminder"},
        {3, 0, "3 verstreken reminders", ""},
        {0, 0, "", ""},
    };
    for (const TCase& c : cases) {
        const TReminderTexts texts = ReminderTexts(c.Overdue, c.Active);
        EXPECT_EQ(texts.Overdue, QString::fromUtf8(c.First)) << c.Overdue << "/" << c.Active;
        EXPECT_EQ(texts.Active, QString::fromUtf8(c.Second)) << c.Overdue << "/" << c.Active;
    }
}

// The names come out in the order of the flags, not in the order given, and each is followed by
// three blanks, the last one too. soVerkoopDetails adds no name of its own, so together with
// soVerkoop it gives "Verkoop" once.
TEST(MainTexts, PendingTablesInFlagOrder) {
    EXPECT_EQ(SaveOptionsText({}), QString());
    EXPECT_EQ(SaveOptionsText({soVerkoopDetails, soVerkoop}), QStringLiteral("Verkoop   "));
    EXPECT_EQ(SaveOptionsText({soOpvraging, soRubrieken, soZichtRekening, soBetalingsOverzicht}),
              QStringLiteral("Rubrieken   Zicht   Balansen   Opvraging   "));
}

// Green means updated today. An older date is red while the year still runs, but keeps the normal
// colour when the year's end lies before today, as 31/12/2025 does on 21/5/2026.
TEST(MainTexts, CurrentAccountDateColour) {
    const TDate today = EncodeDate(2026, 5, 21);
    const TDate yearEnd = EncodeDate(2026, 12, 31);
    EXPECT_EQ(ZichtDatumColor(today, today, yearEnd), TDateColor::Green);
    EXPECT_EQ(ZichtDatumColor(today - 1, today, yearEnd), TDateColor::Red);
    // A closed year updated after its end.
    EXPECT_EQ(ZichtDatumColor(today - 1, today, EncodeDate(2025, 12, 31)), TDateColor::Normal);
}

// Without an association the caption is the bare program name; with one the name is put in
// capitals, accented letters included.
TEST(MainTexts, CaptionAndYearState) {
    EXPECT_EQ(MainCaption(nullptr), QStringLiteral("Mervalo"));
    TVME vme(4);
    vme.SetNaam(QStringLiteral("Résidence Bel-Air"));
    EXPECT_EQ(MainCaption(&vme), QStringLiteral("Mervalo    -    VME RÉSIDENCE BEL-AIR"));
    TBoekjaar year;
    EXPECT_EQ(BoekjaarStateText(year).Color, cColorActief);
    EXPECT_TRUE(BoekjaarInfoText(year).isEmpty());
    year.SetVoorlopigeAfsluiting(true);
    EXPECT_EQ(BoekjaarStateText(year).Text, QStringLiteral("(voorlopig afgesloten)"));
    // Both flags are set now, and the definitive closing wins in the state as well as in the
    // notice.
    year.SetDefinitieveAfsluiting(true);
    EXPECT_EQ(BoekjaarStateText(year).Color, cColorAfgesloten);
    EXPECT_EQ(BoekjaarInfoText(year), QStringLiteral("(Boekjaar definitief afgesloten)"));
}

// Derives from nothing: the two update functions accept it for its accessor names, so these must
// stay equal to the ones they call.
struct TFakeSupplier {
    QString FStraat, FNr, FBus, FPostCode, FWoonplaats, FLandID, FLand, FRek[6];
    const QString& Straat() const { return FStraat; }
    void SetStraat(const QString& A) { FStraat = A; }
    const QString& Nr() const { return FNr; }
    void SetNr(const QString& A) { FNr = A; }
    const QString& Bus() const { return FBus; }
    void SetBus(const QString& A) { FBus = A; }
    const QString& PostCode() const { return FPostCode; }
    void SetPostCode(const QString& A) { FPostCode = A; }
    const QString& Woonplaats() const { return FWoonplaats; }
    void SetWoonplaats(const QString& A) { FWoonplaats = A; }
    const QString& LandID() const { return FLandID; }
    void SetLandID(const QString& A) { FLandID = A; }
    const QString& Land() const { return FLand; }
    void SetLand(const QString& A) { FLand = A; }
    // The index is used as it comes and must lie within 0 to 5. The test uses 1 for the current
    // account and 2 for the savings account.
    QString RekeningNummer(int I) const { return FRek[I]; }
    // Stores the number without blanks, while the association keeps them, so the two spellings of
    // one account differ as text.
    void SetRekeningNummer(int I, const QString& A) { FRek[I] = QString(A).remove(QLatin1Char(' ')); }
};

// The nine are street, number, box, postcode, town, country code, country and two accounts. The
// return value tells whether anything had to be copied, so a second call with the same data gives
// false.
TEST(MainTexts, AssociationAndItsOwnSupplierShareNineFields) {
    TVME vme(3);
    vme.SetStraat(QStringLiteral("Kerkstraat"));
    vme.SetNr(QStringLiteral("12"));
    vme.SetPostCode(QStringLiteral("9000"));
    vme.SetWoonplaats(QStringLiteral("Gent"));
    vme.SetLandID(QStringLiteral("BE"));
    vme.SetLand(QStringLiteral("België"));
    vme.SetIBANZicht(QStringLiteral("BE68 5390 0754 7034"));
    TFakeSupplier supplier;
    EXPECT_TRUE(UpdateLeverancierInfo(supplier, vme));
    EXPECT_EQ(supplier.FWoonplaats, QStringLiteral("Gent"));
    EXPECT_EQ(supplier.FRek[1], QStringLiteral("BE68539007547034"));
    // Nothing differs any more, also not the account written in groups of four.
    EXPECT_FALSE(UpdateLeverancierInfo(supplier, vme));

    supplier.FBus = QStringLiteral("b2");
    supplier.FRek[2] = QStringLiteral("BE71096123456769");
    EXPECT_TRUE(UpdateVMEInfo(vme, supplier));
    EXPECT_EQ(vme.Bus(), QStringLiteral("b2"));
    EXPECT_EQ(vme.IBANSpaar(), QStringLiteral("BE71096123456769"));
    // The supplier has this number without blanks, but it is the same account, so the
    // association's own spelling in groups of four is left alone.
    EXPECT_EQ(vme.IBANZicht(), QStringLiteral("BE68 5390 0754 7034"));
    EXPECT_FALSE(UpdateVMEInfo(vme, supplier));
}

// Two of the six folders count. The others have month 13, a different kind of name, a period that
// is no year of this association, or a digit too few.
TEST(BoekjaarFolders, OnlyFoldersOfTheFormWithARealPeriodOfAYearCount) {
    QTemporaryDir temp;
    const QString root = temp.path();
    for (const char* name : {"20250101-20251231", "20260101-20261231", "20251301-20261231", "Afrekeningen",
                             "20270101-20271231", "2026010-20261231"}) {
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(name));
    }
    TVME vme(1);
    for (int year : {2025, 2026}) {
        auto boekjaar = std::make_unique<TBoekjaar>();
        boekjaar->SetPeriod(EncodeDate(year, 1, 1), EncodeDate(year, 12, 31));
        vme.AddBoekjaar(std::move(boekjaar));
    }
    // The matches are returned as readable periods, not as folder names.
    EXPECT_EQ(MatchBoekjaarFolders(root, vme),
              QStringList({"01/01/2025-31/12/2025", "01/01/2026-31/12/2026"}));
    // The name check looks at the form alone, so month 13 passes; the conversion to dates is what
    // turns it down.
    EXPECT_TRUE(IsBoekjaarFolderName(QStringLiteral("20251301-20261231")));
    TDate begin = 0, end = 0;
    EXPECT_FALSE(BoekjaarFolderPeriod(QStringLiteral("20251301-20261231"), begin, end));
}
} // namespace

#include "GTestQt.h"
#include "Unit_BoekjarenRows.h"
#include "Unit_Variant.h"

namespace {
// Cells are numbered from 1. The columns hold the ID, begin, end, provisional flag and its date,
// definitive flag and its date.
TEST(BoekjarenRows, BlankRowsSkippedDatesCutAndClosingDatesOnlyWithTheirFlag) {
    VariantArray body(3, 7);
    body(1, 1) = 1;
    // Three quarters of a day is 18:00. The part behind the day is cut off, so the year begins on
    // 1/1/2025 exactly.
    body(1, 2) = Variant::FromDate(EncodeDate(2025, 1, 1) + 0.75);
    body(1, 3) = Variant::FromDate(EncodeDate(2025, 12, 31));
    body(1, 4) = false;
    body(1, 5) = Variant::FromDate(EncodeDate(2026, 2, 1));
    body(1, 6) = true;
    body(1, 7) = Variant::FromDate(EncodeDate(2026, 3, 1));
    // A blank ID makes the row count as empty, and reading goes on below it: three rows give two
    // years.
    body(2, 1) = QStringLiteral(" ");
    body(3, 1) = 2;
    body(3, 2) = Variant::FromDate(EncodeDate(2026, 1, 1));
    body(3, 3) = Variant::FromDate(EncodeDate(2026, 12, 31));
    TVME vme(1);
    BoekjarenFromArray(body, vme);
    ASSERT_EQ(vme.AantalBoekjaren(), 2);
    const TBoekjaar& first = *vme.Boekjaar(0);
    EXPECT_EQ(first.OVRDate(), EncodeDate(2025, 1, 1));
    // Column 5 holds a date, but the flag before it is false, so the date is dropped and stays 0.
    EXPECT_EQ(first.DateVoorlopigeAfsluiting(), 0);
    EXPECT_TRUE(first.DefinitieveAfsluiting());
    EXPECT_EQ(first.DateDefinitieveAfsluiting(), EncodeDate(2026, 3, 1));
    EXPECT_EQ(vme.Boekjaar(1)->BoekjaarID(), 2);
    // The flag cells of the third row were not filled, and an empty cell reads as false.
    EXPECT_FALSE(vme.Boekjaar(1)->VoorlopigeAfsluiting());
}
} // namespace
