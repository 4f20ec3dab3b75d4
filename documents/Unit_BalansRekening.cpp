/*
 * Builds the year's balance sheet in memory and writes it out as a document with its PDF.
 * BuildBalans reads the registers of the context and books their totals into a TBalansList, one
 * entry per account, ending with a balancing entry. WriteBalansRekening combines two views of that
 * list: PrintedBalans for the figures in whole cents, BalansRows for the rows and their group
 * titles. Both refer to the list's own entries by pointer, so the list must stay alive and
 * unchanged while they are in use.
 */
#include "Unit_BalansRekening.h"

#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString cD = QStringLiteral("D");
const QString cC = QStringLiteral("C");

// Spaces and case do not count, so "BE12 3456" and "be123456" are one account; two empty numbers
// are equal too.
bool SameRekening(const QString& A, const QString& B) {
    return RemoveSpaces(A).compare(RemoveSpaces(B), Qt::CaseInsensitive) == 0;
}

// Banked side: credit for a positive amount, debit otherwise.
void AddBySign(TBalansList& AList, Currency AValue, const QString& ARek) {
    AList.AddValue(AValue, ARek, AValue > Currency() ? cC : cD);
}

// The background and font colours of the sheet's title rows.
constexpr int cTitleShading = 13868584;
constexpr int cWhite = 16777215;
} // namespace

// ACol alone picks the side and the sign is dropped: -50 with "C" credits 50. Callers with a
// signed total choose the side first or use AddSigned. The zero check comes before the lookup, so
// a zero amount makes no entry.
void TBalansList::AddValue(Currency AValue, const QString& ARek, const QString& ACol) {
    if (AValue.IsZero()) return;
    int Index = FindIndex(ARek);
    if (Index < 0) {
        auto Entry = std::make_unique<TBalans>();
        Entry->Rekening = ARek;
        Index = AddObject(ARek, std::move(Entry));
    }
    TBalans& Entry = *Objects(Index);
    const Currency Abs = AValue < Currency() ? -AValue : AValue;
    if (ACol == cD)
        Entry.Debet = Entry.Debet + Abs;
    else
        Entry.Credit = Entry.Credit + Abs;
}

// A negative amount changes sides: -50 meant for "C" ends up as 50 debit, since AddValue takes the
// absolute value.
void TBalansList::AddSigned(Currency AValue, const QString& ARek, const QString& ACol) {
    if (AValue < Currency())
        AddValue(AValue, ARek, ACol == cD ? cC : cD);
    else
        AddValue(AValue, ARek, ACol);
}

// DS and CS sum the balance of each account, not the difference of the totals: debit 100 and
// credit 30 on one account add 70 to DS and nothing to CS. DS - CS still equals D - C.
void TBalansList::GetTotals(Currency& D, Currency& C, Currency& DS, Currency& CS) const {
    D = C = DS = CS = Currency();
    for (int I = 0; I < Count(); ++I) {
        const TBalans& B = *Objects(I);
        D = D + B.Debet;
        C = C + B.Credit;
        DS = DS + B.DebetSaldo();
        CS = CS + B.CreditSaldo();
    }
}

// Adds to whatever AList already holds, so a fresh sheet needs an empty list.
void BuildBalans(const TModelContext& AContext, TBalansList& AList) {
    const TRekeningList& Zicht = AContext.ZichtRekening();
    const TRekeningList& Spaar = AContext.SpaarRekening();
    AddBySign(AList, Spaar.OverdrachtVorigBoekjaar().Bedrag(), QStringLiteral("135000"));

    Currency T, O, I, K;
    for (int N = 0; N < Spaar.Count(); ++N) {
        const TVerrichting& V = *Spaar.Verrichting(N);
        if (SameRekening(V.RekeningNr(), Zicht.RekeningNummer()))
            T = T + V.Bedrag();
        else if (!SameRekening(V.RekeningNr(), Spaar.RekeningNummer()))
            O = O + V.Bedrag();
        else if (V.Bedrag() > Currency())
            I = I + V.Bedrag();
        else
            K = K + V.Bedrag();
    }

    // What the current account booked towards the savings account, on the association's
    // own supplier record.
    Currency W;
    const TLeveranciers& Leveranciers = AContext.Leveranciers();
    int Own = -1;
    if (AContext.ActiveVME() && Leveranciers.FindShortName(AContext.ActiveVME()->Shortref(), Own) &&
        Own >= 0) {
        const TLeverancier& VME = *Leveranciers.Leverancier(Own);
        for (int N = 0; VME.BetalingsInfo(N); ++N)
            if (SameRekening(VME.BetalingsInfo(N)->RekeningNr(), Spaar.RekeningNummer()))
                W = W + VME.BetalingsInfo(N)->Bedrag();
    }
    // The two sides carry opposite signs: 500 moved to savings is +500 in T and -500 in W, so they
    // agree when T equals -W. A difference is reported and the sheet is still built, with T as the
    // amount booked.
    if (T != -W)
        MessageDlg(
            QStringLiteral("Discrepentie gevonden ivm verrichtingen tussen Zicht-en SpaarRekening: bedragen "
                           "komen niet overeen!\rZicht- naar SpaarRekening : ") +
                BedragToCurrStr(-W) + QStringLiteral("\rSpaar- naar ZichtRekening : ") + BedragToCurrStr(T),
            mtWarning, Buttons(mbOK));

    const TEigenaars& Eigenaars = AContext.Eigenaars();
    AddBySign(AList, T, QStringLiteral("4100"));
    AList.AddSigned(I, QStringLiteral("7514200"), cC);
    // K is zero or negative, so it is negated to land on the debit side: -12.50 becomes 12.50
    // debit.
    AList.AddSigned(-K, QStringLiteral("6501"), cD);
    AddBySign(AList, O, QStringLiteral("481000"));
    // Both owner totals go to the same account, on opposite sides when positive, so its balance is
    // their difference.
    AList.AddSigned(Eigenaars.GlobalSaldo(), QStringLiteral("400000"), cC);
    AList.AddSigned(Eigenaars.Cost(), QStringLiteral("400000"), cD);
    const Currency Suppliers = Leveranciers.Balans();
    AList.AddValue(Suppliers, QStringLiteral("440000"), Suppliers < Currency() ? cD : cC);
    const Currency P = Zicht.OverdrachtVorigBoekjaar().Bedrag() + Eigenaars.Stortingen();
    const Currency Q = -Leveranciers.Kosten();
    AList.AddSigned(P, QStringLiteral("5510"), cD);
    AList.AddSigned(Q, QStringLiteral("5510"), cC);
    // P is the opening balance plus the owners' deposits, Q the costs with their sign turned. With
    // P 6000 and Q 4000 the account's own balance has to be 2000, or the user is warned.
    if (P - Q != Zicht.Balans())
        MessageDlg(QStringLiteral("Stand zichtRekenening komt niet overeen met de gemaakte kosten!"),
                   mtWarning, Buttons(mbOK));
    AList.AddSigned(Spaar.Balans(), QStringLiteral("5500"), cD);

    const TGrootBoekList& GrootBoek = AContext.GrootBoekList();
    for (int N = 0; N < GrootBoek.Count(); ++N)
        AddBySign(AList, GrootBoek.BetalingsInfo(N)->Balans(), GrootBoek.Strings(N));

    // The closing entry has to come last, as it levels everything booked before it. With debit
    // balances of 900 and credit balances of 750, Diff is 150 and is credited; a negative Diff is
    // debited.
    Currency D, C, DS, CS;
    AList.GetTotals(D, C, DS, CS);
    const Currency Diff = DS - CS;
    AList.AddValue(Diff, QStringLiteral("491100"), Diff < Currency() ? cD : cC);
}

std::vector<TBalansRow> BalansRows(const TBalansList& AList, const TMARList& AMAR, bool AWithTitles) {
    std::vector<TBalansRow> Rows;
    int LastTitel = -1;
    for (int N = 0; N < AList.Count(); ++N) {
        const TBalans& B = *AList.Balans(N);
        // Tests the two totals, not the balance: an account with 80 debit and 80 credit still gets
        // its row.
        if (B.Debet.IsZero() && B.Credit.IsZero()) continue;
        if (AWithTitles) {
            const int Titel = AMAR.FindTitelIndex(B.Rekening);
            QString Rekening;
            // An account without a title in the MAR list serves as its own title. Otherwise a
            // title row comes when the title index changes, and Rekening stays empty for further
            // accounts of the same group.
            if (Titel < 0) {
                Rekening = B.Rekening;
            } else if (Titel != LastTitel) {
                const QString TitelRekening = AMAR.MARIndex(Titel)->Rekening();
                // The title's number is used when it starts with the same character as the
                // account, else the account's own number stands in the title row.
                Rekening = TitelRekening.left(1) == B.Rekening.left(1) ? TitelRekening : B.Rekening;
                LastTitel = Titel;
            }
            if (!Rekening.isEmpty())
                Rows.push_back({true, Rekening, AMAR.FindOmschrijving(Rekening), nullptr});
        }
        Rows.push_back({false, B.Rekening, AMAR.FindOmschrijving(B.Rekening), &B});
    }
    return Rows;
}

TPrintedBalans PrintedBalans(const TBalansList& AList) {
    TPrintedBalans P;
    for (int Column = 0; Column < 4; ++Column) {
        std::vector<Currency> Exact;
        Currency Sum;
        for (int I = 0; I < AList.Count(); ++I) {
            const TBalans& B = *AList.Balans(I);
            const Currency Value = Column == 0   ? B.Debet
                                   : Column == 1 ? B.Credit
                                   : Column == 2 ? B.DebetSaldo()
                                                 : B.CreditSaldo();
            Exact.push_back(Value);
            Sum += Value;
        }
        // The exact sum is rounded first and the entries are then fitted to it. Two entries of
        // 0.3350 total 0.67 and print as 0.34 and 0.33; rounded one by one they would show 0.34
        // twice, a cent more than the total.
        P.Total[size_t(Column)] = RoundCurrencyHalfAway(Sum, 2);
        const std::vector<Currency> Printed = ApportionToCents(Exact, P.Total[size_t(Column)]);
        for (int I = 0; I < AList.Count(); ++I)
            P.Entry[AList.Balans(I)][size_t(Column)] = Printed[size_t(I)];
    }
    return P;
}

QString GetBalansFileName(const QString& AOutputFolder, const TModelContext& AContext) {
    // Without an active year the name ends after the underscore.
    const TBoekjaar* Boekjaar = AContext.ActiveBoekjaar();
    // Named by the year's whole period, as its folder is: two fiscal years within one calendar
    // year each keep their own balance sheet.
    return QDir(AOutputFolder)
        .filePath(QStringLiteral("BalansRekening_") + (Boekjaar ? Boekjaar->FolderName() : QString()));
}

// Needs an active year and an active VME in the context, as both are dereferenced without a check.
QString WriteBalansRekening(TDocumentRun& ARun, const TBalansList& AList, const QString& ATemplate,
                            const QString& ADestination, const QString& AVersie) {
    TDocumentHooks& Hooks = ARun.Hooks;
    const TModelContext& Context = ARun.Context;
    const TBoekjaar& Boekjaar = *Context.ActiveBoekjaar();
    Document Doc = OpenTemplate(ARun, ATemplate);
    Hooks.ProgressStep();
    const TDate Vandaag = Today();
    ReplaceHeaderPlaceholders(Doc, *Context.ActiveVME(), ARun.Sources.Agent());
    Doc.ReplaceAll(QStringLiteral("<Periode>"), Boekjaar.BoekJaarAsString(1));
    Doc.ReplaceAll(QStringLiteral("<Datum>"), DocumentDate(Vandaag));
    ReplaceFooterDate(Doc, Vandaag);
    Doc.ReplaceAll(QStringLiteral("<Versie>"), AVersie, TStory::PageFooters);
    Doc.Tables(1).CellAt(5, 2).SetText(Boekjaar.BoekJaarAsString(0));
    Hooks.ProgressStep();

    Table T2 = Doc.Tables(2);
    int R = 3;
    // Captures R by reference, so it writes to the row the loop has reached. A zero amount leaves
    // the cell as it is.
    const auto SetAmount = [&](int ACell, Currency AValue) {
        if (!AValue.IsZero()) T2.CellAt(R, ACell).SetText(BedragToCurrStr(AValue));
    };
    const TPrintedBalans Printed = PrintedBalans(AList);
    for (const TBalansRow& Row : BalansRows(AList, Context.MARList(), true)) {
        T2.CellAt(R, 1).SetText(Row.Rekening);
        T2.CellAt(R, 2).SetText(Row.Omschrijving);
        TCellFormat Format;
        if (Row.Header) {
            Format.Shading = cTitleShading;
            Format.FontColor = cWhite;
            Format.Bold = true;
        } else {
            // Columns 0 to 3 go to cells 3 to 6. The lookup works because Row.Balans and the keys
            // of Printed.Entry are pointers into the same AList; at() throws for an unknown entry.
            for (int Column = 0; Column < 4; ++Column)
                SetAmount(3 + Column, Printed.Entry.at(Row.Balans)[size_t(Column)]);
            Format.Shading = cWhite;
            Format.FontColor = 0;
            Format.Bold = false;
        }
        T2.Rows(R).Format(Format);
        ++R;
        // Makes the next row ahead of the total row. With two rows written at 3 and 4, R is 5
        // after the loop and the total goes to row 6.
        T2.AddRow(R);
        Hooks.ProgressStep();
    }
    // The last inserted row stays empty; the template's total row follows it.
    ++R;
    T2.CellAt(R, 2).SetText(QStringLiteral("TOTALEN:"));
    for (int Column = 0; Column < 4; ++Column)
        SetAmount(3 + Column, Printed.Total[size_t(Column)]);
    TCellFormat Total;
    Total.Bold = true;
    Total.Shading = wdColorBand;
    Total.Box = true;
    T2.Rows(R).Format(Total);
    TCellFormat Label;
    Label.Bold = true;
    Label.Alignment = wdAlignParagraphRight;
    T2.CellAt(R, 2).Format(Label);

    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Aanmaken PDF..."));
    // Holds temporary names beside the destination. If saving raises, its destructor removes them
    // and the existing documents are untouched.
    TDocumentFiles Files(ADestination);
    Hooks.ProgressStep();
    SaveDocumentAndPdf(ARun, Doc, Files);
    // Moves both files to their final names, replacing an earlier pair without keeping it as a
    // version.
    Files.Commit(false);
    return Files.PdfName();
}
