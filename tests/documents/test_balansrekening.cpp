/*
 * Follows the balance sheet from its entry list to the finished document. The small tests fill a
 * TBalansList by hand and check sorting, sides, netting and cent rounding. The fixture tests
 * generate an association, let BuildBalans fill the list, and hold the result against the owners,
 * the suppliers, the savings account and the ledger. BalansRows then turns list and chart of
 * accounts into printable rows, and WriteBalansRekening puts those rows in a template and makes a
 * PDF. The list has to be built before rows, totals or a document are asked of it.
 */
#include "DocumentsFixture.h"
#include "Money.h"
#include "Processes.h"
#include "Unit_BalansRekening.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_MessageService.h"

#include <QFile>

namespace {
// GetTotals hands back four figures: the gross debit and credit, then the two sides after netting
// per account. Netting takes the same amount off both sides of an account: 3 debit against 5
// credit becomes 0 against 2, and the difference stays 2. Both pairs must therefore agree on a
// sheet that balances.
void ExpectBalanced(const TBalansList& AList) {
    Currency D, C, DS, CS;
    AList.GetTotals(D, C, DS, CS);
    EXPECT_EQ(DS, CS);
    EXPECT_EQ(D, C);
}
} // namespace

TEST(BalansList, TextOrderAbsoluteValuesAndSignedSides) {
    TBalansList L;
    L.AddValue(Currency(), QStringLiteral("999"), QStringLiteral("D"));
    EXPECT_EQ(L.Count(), 0) << "a zero amount makes no entry";
    // The accounts go in as the exact reverse of the expected order, so the list itself must do
    // the sorting. It compares text, not numbers: 4100 comes after 400000 because its second
    // character is higher, where a numeric sort would put it first.
    for (const char* R :
         {"7514200", "6501", "5510", "5500", "491100", "481000", "440000", "4100", "400000", "135000"})
        L.AddValue(Euros(1), QString::fromLatin1(R), QStringLiteral("C"));
    QStringList Order;
    for (int I = 0; I < L.Count(); ++I)
        Order << L.Strings(I);
    EXPECT_EQ(Order.join(QLatin1Char(' ')),
              QStringLiteral("135000 400000 4100 440000 481000 491100 5500 5510 6501 7514200"));

    // Amounts land as absolute values; a signed fixed-side amount changes side when negative.
    struct Case {
        Currency Value;
        // "D" means debit. The "X" case shows that another letter lands on the credit side.
        const char* Col;
        // Chooses AddSigned over AddValue. With -5 on "C", AddValue gives 5 credit, while
        // AddSigned gives 5 debit.
        bool Signed;
        Currency Debet, Credit;
    } Cases[] = {
        {Euros(-5), "D", false, Euros(5), Currency()}, {Euros(-5), "C", false, Currency(), Euros(5)},
        {Euros(5), "X", false, Currency(), Euros(5)},  {Euros(-5), "C", true, Euros(5), Currency()},
        {Euros(-5), "D", true, Currency(), Euros(5)},  {Euros(5), "D", true, Euros(5), Currency()},
    };
    for (const Case& C : Cases) {
        // A fresh list for each case keeps amounts from adding up on the shared account 400000, so
        // entry 0 holds this case alone.
        TBalansList One;
        if (C.Signed)
            One.AddSigned(C.Value, QStringLiteral("400000"), QString::fromLatin1(C.Col));
        else
            One.AddValue(C.Value, QStringLiteral("400000"), QString::fromLatin1(C.Col));
        ASSERT_EQ(One.Count(), 1);
        EXPECT_EQ(One.Balans(0)->Debet, C.Debet) << C.Col << C.Signed;
        EXPECT_EQ(One.Balans(0)->Credit, C.Credit) << C.Col << C.Signed;
    }
    // A balance stands on one side only: 3 debit and 5 credit give a credit balance of 2 and a
    // debit balance of zero, not -2.
    TBalans B;
    B.Debet = Euros(3);
    B.Credit = Euros(5);
    EXPECT_EQ(B.DebetSaldo(), Currency());
    EXPECT_EQ(B.CreditSaldo(), Euros(2));
}

class BalanceSheet : public DocumentsFixture {
protected:
    TScriptedMessageService Messages;
    TBalansList List;

    // Null means the account has no entry at all, which a caller may need to tell from an entry
    // whose sides cancel out. Net treats both as zero.
    const TBalans* Entry(const QString& ARek) const {
        const int I = List.FindIndex(ARek);
        return I < 0 ? nullptr : List.Balans(I);
    }
    // An absent account counts as zero because AddValue makes no entry for a zero amount. A
    // register that stands at zero can so be compared without a separate case.
    Currency Net(const QString& ARek) const { // credit minus debit
        const TBalans* B = Entry(ARek);
        return B ? B->Credit - B->Debet : Currency();
    }
};

TEST_F(BalanceSheet, TheDemoAssociationBalancesAndAgreesWithItsRegisters) {
    Generate(TYearSize{8, 6, 4, 12, 30});
    BuildBalans(Context, List);
    ExpectBalanced(List);
    EXPECT_EQ(Net(QStringLiteral("400000")), Context.Eigenaars().GlobalSaldo() - Context.Eigenaars().Cost());
    EXPECT_EQ(Net(QStringLiteral("440000")), Context.Leveranciers().Balans());
    // The savings account stands on the debit side of the sheet, so its credit-minus-debit figure
    // is negated before it is compared with the account's own balance.
    EXPECT_EQ(-Net(QStringLiteral("5500")), Context.SpaarRekening().Balans());
    const TGrootBoekList& Ledger = Context.GrootBoekList();
    ASSERT_GT(Ledger.Count(), 0);
    for (int I = 0; I < Ledger.Count(); ++I) {
        // Owners and suppliers were compared with their own registers above, so the ledger's
        // figures for these two accounts are left out here.
        if (Ledger.Strings(I) == QLatin1String("400000") || Ledger.Strings(I) == QLatin1String("440000"))
            continue;
        const TBalans* B = Entry(Ledger.Strings(I));
        const Currency Balans = Ledger.BetalingsInfo(I)->Balans();
        // An account that nets to zero need not have an entry. Without this line the assertion
        // below would fail on such an account.
        if (Balans.IsZero()) continue;
        ASSERT_TRUE(B) << Ledger.Strings(I).toStdString();
        EXPECT_EQ(B->Credit - B->Debet, Balans) << Ledger.Strings(I).toStdString();
    }
}

TEST_F(BalanceSheet, NegativeOwnersTotalStaysOnItsSideAndTheSheetStillBalances) {
    Generate(TYearSize{});
    // The owners have paid less than nothing: a refund larger than their payments.
    TEigenaar& O = *Context.Eigenaars().Eigenaar(0);
    auto Refund = std::make_unique<TBetalingsInfo>();
    // The refund takes back everything paid plus 1000. With a total of 2500 the amount is -3500,
    // which leaves the owners at -1000 whatever the generator produced.
    Refund->SetBedrag(-(Context.Eigenaars().GlobalSaldo() + Euros(1000)));
    O.BetalingsOverzicht().Add(std::move(Refund));
    ASSERT_LT(Context.Eigenaars().GlobalSaldo(), Currency());
    BuildBalans(Context, List);
    EXPECT_EQ(Net(QStringLiteral("400000")), Context.Eigenaars().GlobalSaldo() - Context.Eigenaars().Cost());
    ExpectBalanced(List);
}

TEST_F(BalanceSheet, TitleRowsFollowTheChartOfAccounts) {
    TMARList& MAR = Context.MARList();
    // Type 1 makes a title row and type 0 an ordinary account. The chart takes ownership of the
    // new item, so its type is set before the move.
    const auto Add = [&](const char* ARek, const char* AText, uint8_t AType) {
        auto M = std::make_unique<TMAR>(QString::fromLatin1(ARek), QString::fromLatin1(AText));
        M->SetRekeningType(AType);
        MAR.AddObject(QString::fromLatin1(ARek), std::move(M));
    };
    // The generated or default chart must go first, as the expected text below depends on exactly
    // these five items.
    MAR.Clear();
    Add("40", "Vorderingen", 1);
    Add("400000", "Eigenaars", 0);
    Add("440000", "Leveranciers", 0);
    Add("55", "Liquide middelen", 1);
    Add("5500", "Spaarrekening", 0);
    List.AddValue(Euros(1), QStringLiteral("400000"), QStringLiteral("C"));
    List.AddValue(Euros(1), QStringLiteral("440000"), QStringLiteral("C"));
    List.AddValue(Euros(1), QStringLiteral("5500"), QStringLiteral("D"));
    // This number is not in the chart. It must still be shown, under a heading made of its own
    // number and an empty description, hence the space before the bracket in "[999999 ]".
    List.AddValue(Euros(1), QStringLiteral("999999"), QStringLiteral("D"));
    // AddValue ignores a zero amount, so an entry with two empty sides can only be had by adding 1
    // and clearing it afterwards.
    List.AddValue(Euros(1), QStringLiteral("5510"), QStringLiteral("D"));
    List.Balans(List.FindIndex(QStringLiteral("5510")))->Debet = Currency(); // both sides 0: not shown
    QStringList Shown;
    for (const TBalansRow& R : BalansRows(List, MAR, true))
        Shown << (R.Header ? QStringLiteral("[") + R.Rekening + QStringLiteral(" ") + R.Omschrijving +
                                 QStringLiteral("]")
                           : R.Rekening);
    EXPECT_EQ(Shown.join(QLatin1Char(' ')),
              QStringLiteral("[40 Vorderingen] 400000 440000 [55 Liquide middelen] 5500 [999999 ] 999999"));
    // Without titles the accounts remain: 400000, 440000, 5500 and 999999. The emptied 5510 stays
    // out here too.
    EXPECT_EQ(BalansRows(List, MAR, false).size(), 4u);
}

TEST_F(BalanceSheet, TheDocumentCarriesEveryRowAndItsTotals) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{8, 6, 4, 12, 30});
    BuildBalans(Context, List);
    // The name has no extension. The writer adds .docx and .pdf to it and returns the PDF's name.
    const QString Base = GetBalansFileName(Dir.filePath(QStringLiteral("OUTPUT")), Context);
    const QString Pdf = WriteBalansRekening(Run, List, Sources.TemplateFile(cBalansrekeningTemplate), Base,
                                            QStringLiteral("1.0 (16/12/2026)"));
    EXPECT_EQ(Pdf, Base + QStringLiteral(".pdf"));
    ASSERT_TRUE(QFile::exists(Pdf));
    const QJsonArray Rows2 = Rows(Dump(Base + QStringLiteral(".docx")), 2);
    const std::vector<TBalansRow> Expected = BalansRows(List, Context.MARList(), true);
    // Two headings, the rows, the empty inserted row, the total row.
    ASSERT_EQ(Rows2.size(), static_cast<qsizetype>(Expected.size()) + 4);
    // CellText counts rows from 1, so the first account row is row 3, after the two headings. Ten
    // rows would fill 3 to 12, leave 13 empty and put the totals in 14, the last row.
    for (size_t I = 0; I < Expected.size(); ++I)
        EXPECT_EQ(CellText(Rows2, 3 + I, 1), Expected[I].Rekening);
    const int Total = Rows2.size();
    EXPECT_EQ(CellText(Rows2, Total, 2), QStringLiteral("TOTALEN:"));
    Currency D, C, DS, CS;
    List.GetTotals(D, C, DS, CS);
    EXPECT_EQ(CellText(Rows2, Total, 5), BedragToCurrStr(DS));
    EXPECT_EQ(CellText(Rows2, Total, 6), BedragToCurrStr(CS));
    EXPECT_EQ(CellText(Rows2, Total, 5), CellText(Rows2, Total, 6));
    // Setting the variable, to whatever value, also renders the PDF to PNG images at 60 dpi so
    // that a person can look at the pages.
    if (qEnvironmentVariableIsSet("MERVALO_KEEP_DOCUMENTS")) {
        EXPECT_TRUE(PeerSucceeded(RunProgram(
            QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         Pdf, Dir.filePath(QStringLiteral("balans"))})));
    }

    // A template that cannot be filled leaves no sheet at the name.
    QFile::remove(Pdf);
    // The output of the successful run has to go first, otherwise the last check would find that
    // PDF and fail.
    QFile::remove(Base + QStringLiteral(".docx"));
    Document Broken = Document::Open(Sources.TemplateFile(cBalansrekeningTemplate));
    // Table 2 is the one that receives the account rows, so a template without it opens normally
    // but cannot be filled.
    Broken.Tables(2).Delete();
    const QString BrokenTemplate = Dir.filePath(QStringLiteral("broken.docx"));
    Broken.SaveAs(BrokenTemplate);
    EXPECT_THROW(WriteBalansRekening(Run, List, BrokenTemplate, Base, QString()), EMervaloError);
    EXPECT_FALSE(QFile::exists(Pdf));
}

// Amounts with fractions of a cent, each rounded on its own, would print three times
// 5,56 under a total of 16,67: the largest remainders get the missing cents instead.
TEST(PrintedFigures, PartsAreRoundedToAddUpToTheirTotal) {
    // In the first case 55567 units are 555,67 cents. Three whole parts of 555 make 1665, two
    // short of 1667, so two parts get an extra cent. Their remainders are equal, and the earlier
    // parts win. In the fifth case nothing is left over, yet the total asks for a fourth cent,
    // which goes to the first part. An empty list gives an empty result.
    const struct {
        std::vector<int64_t> exact; // units of 1/10000
        int64_t total;              // cents
        std::vector<int64_t> cents;
    } cases[] = {{{55567, 55567, 55567}, 1667, {556, 556, 555}},
                 {{1106900, 47660, 1002500}, 21571, {11069, 477, 10025}},
                 {{-47660, 1002466}, 9548, {-477, 10025}},
                 {{12345, 0, 0}, 123, {123, 0, 0}},
                 {{100, 100, 100}, 4, {2, 1, 1}},
                 {{}, 0, {}}};
    for (const auto& c : cases) {
        std::vector<Currency> exact;
        for (const int64_t u : c.exact)
            exact.push_back(Currency::FromUnits(u));
        const std::vector<Currency> printed = ApportionToCents(exact, Currency::FromCents(c.total));
        std::vector<int64_t> cents;
        for (const Currency p : printed)
            cents.push_back(p.Units() / 100);
        EXPECT_EQ(cents, c.cents) << c.total;
    }
    // The balance sheet's columns: each total the sum of its printed entries.
    TBalansList L;
    // Three debits of 55567 units equal the one credit of 166701 exactly, so the list balances
    // before rounding. Only the printing in cents can bring the sides out of step.
    for (const char* Rek : {"600100", "600200", "600300"})
        L.AddValue(Currency::FromUnits(55567), QString::fromLatin1(Rek), "D");
    L.AddValue(Currency::FromUnits(166701), QStringLiteral("491100"), QStringLiteral("C"));
    const TPrintedBalans P = PrintedBalans(L);
    // The entries are looked up by their address in L, so the printed figures belong to this list
    // as it stands now. Column 0 is the debit column, whose 16,6701 must print as 16,67.
    for (size_t Column = 0; Column < 4; ++Column) {
        Currency Sum;
        for (int I = 0; I < L.Count(); ++I)
            Sum += P.Entry.at(L.Balans(I))[Column];
        EXPECT_EQ(Sum, P.Total[Column]) << Column;
    }
    EXPECT_EQ(P.Total[0], Currency::FromCents(1667));
}

// Two fiscal years within one calendar year (a period shortened, then the rest of the year)
// write two balance sheets, each named by its own period.
TEST(BalanceSheetFile, EachFiscalYearHasItsOwn) {
    TProgramContext Context;
    TBoekjaar& Year = *AddActiveAssociation(Context, QStringLiteral("VME Test"));
    // Both periods lie in 2025, so a name built from the year alone would let the second sheet
    // overwrite the first. Start and end date together keep the names apart.
    Year.SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 6, 30));
    const QString First = GetBalansFileName(QStringLiteral("/uit"), Context);
    Year.SetPeriod(EncodeDate(2025, 7, 1), EncodeDate(2025, 12, 31));
    const QString Second = GetBalansFileName(QStringLiteral("/uit"), Context);
    EXPECT_EQ(First, QStringLiteral("/uit/BalansRekening_20250101-20250630"));
    EXPECT_EQ(Second, QStringLiteral("/uit/BalansRekening_20250701-20251231"));
}
