#include "Unit_IndividueleAfrekening.h"

#include "Unit_AfrekeningCijfers.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_GlobaleKostenRekening.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_KostScreens.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"
#include "Unit_VerkoopDetails.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>

namespace {
// Whole cents, ties to the even cent.
Currency RoundToCentEven(Currency AValue) {
    const int64_t Units = AValue.Units();
    int64_t Cents = Units / 100;
    const int64_t Rest = Units % 100;
    if (std::llabs(Rest) > 50 || (std::llabs(Rest) == 50 && (Cents % 2) != 0)) Cents += Units < 0 ? -1 : 1;
    return Currency::FromCents(Cents);
}

EMervaloError Error(const char* AText) {
    return EMervaloError(QString::fromLatin1(AText));
}

// Writes ALines into a fill table from its data row ADataRow, a row inserted before each
// line but the last, and answers the row after the last line (the spacer row; the
// total goes in the row below it). With no lines the template's rows stay as they are.
int FillRows(Table& ATable, int ADataRow, const std::vector<QStringList>& ALines) {
    int Row = ADataRow;
    for (size_t I = 0; I < ALines.size(); ++I, ++Row) {
        if (I + 1 < ALines.size()) ATable.AddRow(Row);
        for (qsizetype C = 0; C < ALines[I].size(); ++C)
            ATable.CellAt(Row, int(C) + 1).SetText(ALines[I][C]);
    }
    return std::max(Row, ADataRow + 1);
}

QString Trimmed(const Table& ATable, int ARow, int ACell) {
    return ATable.CellAt(ARow, ACell).Text().trimmed();
}
} // namespace

namespace {
// Adds one cost line's amounts under its key; the first line of a key sets the entry.
void AddKostEntry(TKostList& AKostList, const QString& AMAR, const TEigenaarKost& ALine, Currency AShare,
                  const QString& AKavelStr, const QString& AVerdeelSleutel) {
    const QString Key = QString::number(ALine.KostIndex()) + QLatin1Char('_') + AMAR;
    auto At = std::lower_bound(
        AKostList.begin(), AKostList.end(), Key,
        [](const auto& AEntry, const QString& AKey) { return CompareText(AEntry.first, AKey) < 0; });
    if (At != AKostList.end() && SameText(At->first, Key)) {
        TIndividualKostInfo& Info = At->second;
        if (Info.MAR != AMAR) throw Error("Error 425: invalid argument");
        if (Info.KostIndex != ALine.KostIndex()) throw Error("Error 426: invalid argument");
        Info.RubriekKost += ALine.RubriekKost();
        Info.IndividualKost += AShare;
        return;
    }
    TIndividualKostInfo Info;
    Info.MAR = AMAR;
    Info.KostIndex = ALine.KostIndex();
    Info.KavelStr = AKavelStr;
    Info.VerdeelSleutel = AVerdeelSleutel;
    Info.RubriekKost = ALine.RubriekKost();
    Info.IndividualKost = AShare;
    AKostList.insert(At, {Key, Info});
}

QString MARof(const TModelContext& AContext, const TEigenaarKost& ALine) {
    const TFactuur* Invoice = AContext.Facturen().Invoice(ALine.FactuurID());
    return Invoice ? Invoice->MAR() : QString();
}
} // namespace

void FillKostList(const TModelContext& AContext, TKostList& AKostList, const QString& AEigenaarID) {
    const TEigenaar* Owner = AContext.Eigenaars().Owner(AEigenaarID);
    if (!Owner) return;
    for (const auto& Line : Owner->KostList())
        AddKostEntry(AKostList, MARof(AContext, *Line), *Line, Line->IndividualKost(), Line->KavelStr(),
                     !Line->PrivateKost().IsZero()
                         ? QStringLiteral("/")
                         : QString::number(Line->VerdeelSleutel()) + QLatin1Char('/') +
                               QString::number(Line->Quotiteit()));
}

TVerkoopKosten FillKostListVoorVerkoop(const TModelContext& AContext, TKostList& AKostList,
                                       const TEigenaar& AVerkoper, int ALotNr) {
    const TKavels& Kavels = AContext.Kavels();
    // The seller's sale of every lot he sold: his last sale record of it.
    QHash<QString, int> SaleOf;
    int LastSale = ALotNr;
    for (int I = 0; I < Kavels.Count(); ++I) {
        const TKavel* Lot = Kavels.KavelIndex(I);
        for (const auto& Verkoop : Lot->VerkoopList())
            if (Verkoop->VerkoperID() == AVerkoper.ID()) {
                SaleOf[Lot->KavelID()] = Verkoop->LotNr();
                LastSale = std::max(LastSale, Verkoop->LotNr());
            }
    }
    TVerkoopKosten Out;
    Out.LastSale = ALotNr == LastSale;
    Currency UpTo, Before; // the shares of the sales up to this one, and before it
    for (const auto& Line : AVerkoper.KostList()) {
        const QString MAR = MARof(AContext, *Line);
        if (Line->KavelList().isEmpty()) {
            // No lot to follow: the seller's private costs go with his last sale.
            if (!Out.LastSale) continue;
            UpTo += Line->IndividualKost();
            AddKostEntry(AKostList, MAR, *Line, Line->IndividualKost(), Line->KavelStr(),
                         QStringLiteral("/"));
            continue;
        }
        uint32_t KeysUpTo = 0, KeysBefore = 0, KeysOwn = 0;
        QStringList Own;
        for (const QString& ID : Line->KavelList()) {
            const TKavel* Lot = Kavels.Kavel(ID);
            const uint32_t Key = Lot && Line->KostIndex() < Lot->KostSleutels().size()
                                     ? Lot->KostSleutels()[Line->KostIndex()]
                                     : 0;
            const int Sale = SaleOf.value(ID, LastSale);
            if (Sale <= ALotNr) KeysUpTo += Key;
            if (Sale < ALotNr) KeysBefore += Key;
            if (Sale == ALotNr) {
                KeysOwn += Key;
                Own << ID;
            }
        }
        const Currency Amount = Line->RubriekKost();
        const uint32_t Total = Line->Quotiteit();
        const Currency ShareUpTo = Total ? MulDivCurrency(Amount, KeysUpTo, Total) : Currency();
        const Currency ShareBefore = Total ? MulDivCurrency(Amount, KeysBefore, Total) : Currency();
        UpTo += ShareUpTo;
        Before += ShareBefore;
        if (Own.isEmpty()) continue;
        // The difference of the running shares: the sales' parts add up to the line's
        // share exactly, whatever the rounding of each.
        AddKostEntry(AKostList, MAR, *Line, ShareUpTo - ShareBefore, Own.join(QStringLiteral(", ")),
                     QString::number(KeysOwn) + QLatin1Char('/') + QString::number(Total));
    }
    // Rounded up to the cent as running totals too, so that the final settlements of
    // one seller together bill exactly what his costs round up to.
    Out.CostTotal = CeilToCent(UpTo) - CeilToCent(Before);
    Out.AllSalesCost = CeilToCent(UpTo);
    return Out;
}

TPrintedKosten PrintedKosten(const TKostList& AKostList, int AClassCount, Currency AShareTotal) {
    TPrintedKosten P;
    std::vector<Currency> ClassShare(size_t(std::max(AClassCount, 0))), ClassCost(ClassShare.size());
    Currency AllCost;
    for (const auto& [Key, Info] : AKostList) {
        if (Info.KostIndex >= ClassShare.size()) continue;
        ClassShare[Info.KostIndex] += Info.IndividualKost;
        ClassCost[Info.KostIndex] += Info.RubriekKost;
        AllCost += Info.RubriekKost;
    }
    P.ShareTotal = AShareTotal;
    P.CostTotal = RoundCurrencyHalfAway(AllCost, 2);
    P.ClassShare = ApportionToCents(ClassShare, P.ShareTotal);
    P.ClassCost = ApportionToCents(ClassCost, P.CostTotal);
    P.Share.resize(AKostList.size());
    P.Cost.resize(AKostList.size());
    for (size_t K = 0; K < ClassShare.size(); ++K) {
        std::vector<size_t> At;
        std::vector<Currency> Shares, Costs;
        for (size_t I = 0; I < AKostList.size(); ++I)
            if (AKostList[I].second.KostIndex == K) {
                At.push_back(I);
                Shares.push_back(AKostList[I].second.IndividualKost);
                Costs.push_back(AKostList[I].second.RubriekKost);
            }
        Shares = ApportionToCents(Shares, P.ClassShare[K]);
        Costs = ApportionToCents(Costs, P.ClassCost[K]);
        for (size_t J = 0; J < At.size(); ++J) {
            P.Share[At[J]] = Shares[J];
            P.Cost[At[J]] = Costs[J];
        }
    }
    return P;
}

QString FileNameIndividueleAfrekening(const QString& AYearFolder, const TBoekjaar& ABoekjaar,
                                      const TEigenaars& AEigenaars, const TEigenaar& AEigenaar) {
    return AYearFolder + QStringLiteral("/Afrekeningen/Afrekening_") +
           SafeFileNamePart(ABoekjaar.BoekJaarAsString(0)) + QLatin1Char('_') +
           OwnerFileNamePart(AEigenaars, AEigenaar);
}

namespace {
// The figures of the settlement sheet being written for one owner.
struct TAfrekeningSheet {
    uint32_t V = 0;
    Currency CostTotal, PaymentsTotal, Reserve; // as recorded
    Currency Due;                               // as recorded and asked
    Currency PrintedPayments, PrintedReserve;   // adding up to Due with CostTotal
};

// A new settlement on the owner's record. It has not reached him yet, whatever went out
// before it: the mailing offers it as not sent and the overview shows it so.
void RecordNewAfrekening(TAfrekening& ARecord, const TAfrekeningSheet& ASettlement, Currency AReserve,
                         const QString& AInfo, const QString& APdf) {
    ARecord.SetVolgNr(ARecord.VolgNr() + 1);
    ARecord.SetDatum(Today());
    ARecord.SetBijdrage(ASettlement.PaymentsTotal);
    ARecord.SetKost(ASettlement.CostTotal);
    ARecord.SetOpvraging(AReserve);
    ARecord.SetInfo(AInfo);
    ARecord.SetPDFFile(QFileInfo(APdf).fileName());
    ARecord.SetMailNr(0);
    ARecord.SetMailDate(0);
}

// The lot types with their lots and key sums in columns 4 and 5 from row AFirstRow (rows
// appended past three types), and the "Totaal:" row for more than one type.
void WriteLotTypes(Table& T1, int AFirstRow, const TKavelListPerRubriek& ATypes, uint32_t& AV) {
    for (int I = 3; I < ATypes.Count(); ++I)
        T1.AddRow();
    for (int I = 0; I < ATypes.Count(); ++I) {
        const TEigenaarKavelInfo* Info = ATypes.Objects(I);
        T1.CellAt(AFirstRow + I, 4).SetText(ATypes.Strings(I) + QStringLiteral(": ") + Info->KavelList());
        T1.CellAt(AFirstRow + I, 5).SetText(QString::number(Info->VerdeelSleutel()));
        AV += Info->VerdeelSleutel();
    }
    if (ATypes.Count() > 1) {
        const int R = AFirstRow + ATypes.Count();
        T1.CellAt(R, 4).SetText(QStringLiteral("Totaal:"));
        T1.CellAt(R, 4).Format({.Bold = true, .Alignment = wdAlignParagraphRight});
        T1.CellAt(R, 5).SetText(QString::number(AV));
        T1.CellAt(R, 5).Format({.Bold = true});
    }
}

// The owner's address from row AFirstRow of column 2.
void WriteAddress(Table& T1, int AFirstRow, const TEigenaar& AOwner) {
    T1.CellAt(AFirstRow, 2)
        .SetText(AOwner.Briefhoofd().trimmed().isEmpty() ? AOwner.Titel() : AOwner.Briefhoofd());
    QString Street = AOwner.Straat() + QLatin1Char(' ') + AOwner.Nr();
    if (!AOwner.Bus().trimmed().isEmpty()) Street += QStringLiteral(" bus ") + AOwner.Bus();
    T1.CellAt(AFirstRow + 1, 2).SetText(Street);
    T1.CellAt(AFirstRow + 2, 2).SetText(AOwner.PostCode() + QLatin1Char(' ') + AOwner.Woonplaats());
    T1.CellAt(AFirstRow + 3, 2).SetText(AOwner.TelNummer(1));
    T1.CellAt(AFirstRow + 4, 2).SetText(AOwner.MailAddress(1));
}

void WriteOwnerHeader(const TModelContext& AContext, Document& ADoc, const TEigenaar& AOwner,
                      TAfrekeningSheet& AOut) {
    Table T1 = ADoc.Tables(1);
    T1.CellAt(4, 2).SetText(AContext.ActiveBoekjaar()->BoekJaarAsString(1));
    WriteAddress(T1, 7, AOwner);
    WriteLotTypes(T1, 8, *AOwner.KavelList(), AOut.V);
    if (AOut.V != AOwner.VerdeelSleutel(0)) throw Error("Error 816: Verdeelsleutel (quotiteit) Discrepancy");
}

// The cost table: its lines, then the table at the bookmark formatted from the model.
// ACostTotal: the owner's cost total the table ends with.
void WriteCostTable(TDocumentRun& ARun, Document& ADoc, const TKostList& AKostList, Currency ACostTotal,
                    TAfrekeningSheet& AOut) {
    const TModelContext& Ctx = ARun.Context;
    const Table Model = ADoc.Tables(4);
    QStringList Lines;
    std::vector<int> TitleRows, TotalRows;
    AddTableLine(Lines, {Trimmed(Model, 1, 1)});
    AOut.CostTotal = ACostTotal;
    const TKostKlassen& Klassen = Ctx.KostKlassen();
    const TPrintedKosten Printed = PrintedKosten(AKostList, Klassen.Count(), AOut.CostTotal);
    for (int K = 0; K < Klassen.Count(); ++K) {
        bool First = true;
        for (size_t I = 0; I < AKostList.size(); ++I) {
            const TIndividualKostInfo& Info = AKostList[I].second;
            if (Info.KostIndex != K) continue;
            if (First) {
                AddTableLine(Lines, {Klassen.KostKlasse(K)->Naam(), QString(), Trimmed(Model, 2, 2),
                                     Info.KavelStr, Trimmed(Model, 2, 4), Info.VerdeelSleutel});
                TitleRows.push_back(int(Lines.size()));
                AddTableLine(Lines, {QString(), Trimmed(Model, 3, 2), Trimmed(Model, 3, 3), QString(),
                                     Trimmed(Model, 3, 4), Trimmed(Model, 3, 5)});
                First = false;
            }
            AddTableLine(Lines, {QString(), Info.MAR, Ctx.MARList().FindOmschrijving(Info.MAR), QString(),
                                 BedragToCurrStr(Printed.Cost[I]), BedragToCurrStr(Printed.Share[I])});
        }
        if (First) continue;
        AddTableLine(Lines,
                     {QString(), QString(), QString(),
                      QStringLiteral("Totaal Rubriek ") + Klassen.KostKlasse(K)->Naam() + QLatin1Char(':'),
                      BedragToCurrStr(Printed.ClassCost[size_t(K)]),
                      BedragToCurrStr(Printed.ClassShare[size_t(K)])});
        TotalRows.push_back(int(Lines.size()));
        AddTableLine(Lines, {});
    }
    AddTableLine(Lines, {QString(), QString(), QString(), QStringLiteral("Totaal Individuele afrekening: "),
                         BedragToCurrStr(Printed.CostTotal), BedragToCurrStr(AOut.CostTotal)});
    const int GrandTotal = int(Lines.size());
    ARun.Hooks.ProgressStep();

    const QStringList Marks = ADoc.Bookmarks();
    if (Marks.isEmpty())
        throw EWordError(QStringLiteral("%1: the template has no bookmark").arg(ADoc.FullName()));
    Table T = ADoc.InsertTableAtBookmark(Marks.first(), Lines);
    const Table M = ADoc.Tables(5);
    for (int C = 1; C <= 6; ++C)
        T.SetColumnWidth(C, std::round(M.CellAt(6, C).Width()));
    for (int R = 1; R <= T.RowsCount(); ++R)
        for (int C : {5, 6})
            T.CellAt(R, C).Format({.Alignment = wdAlignParagraphRight});
    T.Rows(1).SetHeight(M.Rows(1).Height());
    T.CellAt(1, 1).Merge(3);
    T.CellAt(1, 1).Format({.Bold = true,
                           .FontName = QStringLiteral("Arial"),
                           .FontSize = 11,
                           .Alignment = wdAlignParagraphLeft,
                           .VerticalCenter = true});
    auto IsTitle = [&](int R) { return std::find(TitleRows.begin(), TitleRows.end(), R) != TitleRows.end(); };
    // The grand total row is merged like every other line, also when it is row 2 (no
    // costs), so its share stands in the same cell as the class totals'.
    for (int R = 2; R <= GrandTotal; ++R)
        if ((R >= 3 || R == GrandTotal) && !IsTitle(R)) T.CellAt(R, 3).Merge(1);
    ARun.Hooks.ProgressStep();
    for (int R : TitleRows) {
        T.Rows(R).Format({.Bold = false,
                          .Underline = wdUnderlineNone,
                          .Alignment = wdAlignParagraphLeft,
                          .Shading = wdColorBand,
                          .Box = true});
        T.CellAt(R, 1).Merge(1);
        T.CellAt(R, 1).Format({.Bold = true});
        T.CellAt(R, 4).Format({.Alignment = wdAlignParagraphRight});
        T.Rows(R + 1).Format({.Bold = false, .Underline = wdUnderlineSingle});
    }
    for (int R : TotalRows) {
        T.CellAt(R, 3).Format({.Alignment = wdAlignParagraphRight});
        T.CellAt(R, 5).Format({.Bold = true, .Box = true});
    }
    T.Rows(GrandTotal).Format({.Shading = wdColorBand});
    T.CellAt(GrandTotal, 3).Format({.Bold = true, .Alignment = wdAlignParagraphRight});
    T.CellAt(GrandTotal, 5).Format({.Bold = true, .Box = true});
    ADoc.Tables(5).Delete();
    ARun.Hooks.ProgressStep();
}

// Without a reserve fund per owner there is no reserve call: the owner's key total is
// no amount of money. A final settlement calls none either.
Currency ReserveOf(const TModelContext& AContext, const TEigenaar& AOwner, bool AFinal) {
    return !AFinal && AContext.Eigenaars().GarantieFondsDefinedInDB() ? AOwner.GarantieFonds() : Currency();
}

// The payments printed as the books hold them, taken to the cent like on every screen, and
// the amount due computed from them, so that an owner who checks his sheet by hand finds
// the sum. The printed reserve call is what is left of the amount due: the reserve itself
// when it is in cents, taken up to the cent when an old one is not (a figure the program
// computes, never money the owner paid).
void SettleAmounts(TAfrekeningSheet& AOut) {
    const TAfrekeningCijfers Figures = AfrekeningCijfers(AOut.Reserve, AOut.CostTotal, AOut.PaymentsTotal);
    AOut.PrintedPayments = Figures.Payments;
    AOut.Due = Figures.Due;
    AOut.PrintedReserve = Figures.Reserve;
}

// The payments one final settlement of a seller bills: its own sale's split booking, and,
// on the settlement of his last sale, every other line of his (his opening balance
// among them), so that his final settlements together bill each line once.
struct TFinalPayments {
    int LotNr = 0;
    bool LastSale = false;
};

// The split booking of another sale than AFinal's.
bool OtherSaleSplit(const TBetalingsInfo& ALine, const TFinalPayments& AFinal) {
    static const QString Prefix = QStringLiteral("Lot Nr: ");
    return ALine.TypeVerrichting() == tVerdelingVerkoop && ALine.Referentie().startsWith(Prefix) &&
           ALine.Referentie().mid(Prefix.size()).trimmed() != QString::number(AFinal.LotNr);
}

// AFinal: the lines in stored order, none hidden, without the costs booked at the sale
// (they go once the final settlement exists), as far as this sale bills them. Needs the
// cost total and the reserve.
void WritePayments(Document& ADoc, TEigenaar& AOwner, TAfrekeningSheet& AOut,
                   const std::optional<TFinalPayments>& AFinal = std::nullopt) {
    struct TLine {
        QStringList Cells;
        Currency Amount;
        bool Shown;
    };
    std::vector<TLine> Lines;
    auto Line = [](const TBetalingsInfo& A, bool AShown) {
        return TLine{
            {DatumToStr(A.Datum()), A.Omschrijving(), QString(), A.Mededeling()}, A.Bedrag(), AShown};
    };
    // What the owner's balance holds that this sheet does not bill.
    Currency Unbilled;
    const TBetalingsInfo* Opening = AOwner.OverdrachtVorigBoekjaar();
    if (Opening && AFinal && !AFinal->LastSale)
        Unbilled += Opening->Bedrag();
    else if (Opening)
        Lines.push_back(Line(*Opening, true));
    if (!AFinal) AOwner.BetalingsOverzicht().Sort();
    for (const auto& Payment : AOwner.BetalingsOverzicht()) {
        if (AFinal && (Payment->TypeVerrichting() == tKostVerkoop || OtherSaleSplit(*Payment, *AFinal) ||
                       (!AFinal->LastSale && Payment->TypeVerrichting() != tVerdelingVerkoop))) {
            Unbilled += Payment->Bedrag();
            continue;
        }
        Lines.push_back(Line(*Payment, AFinal || Payment->TypeVerrichting() != tManueel_Blind));
    }
    for (const TLine& L : Lines)
        AOut.PaymentsTotal += L.Amount;
    if (AOut.PaymentsTotal != AOwner.ActualSaldo() - Unbilled)
        throw Error("Error 517: Financial Saldo Discrepancy");
    SettleAmounts(AOut);
    std::vector<QStringList> Printed;
    for (const TLine& L : Lines) {
        if (!L.Shown) continue;
        Printed.push_back(L.Cells);
        Printed.back()[2] = BedragToCurrStr(L.Amount);
    }
    if (Lines.empty())
        Printed.push_back(
            {QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")});
    Table T5 = ADoc.Tables(5);
    const int After = FillRows(T5, 4, Printed);
    T5.CellAt(After + 1, 3).SetText(BedragToCurrStr(AOut.PrintedPayments));
}

// AFinal: no reserve column, and the seller's credit waits for both parties' approval.
void WriteSummary(const TModelContext& AContext, Document& ADoc, const TEigenaar& AOwner,
                  const TAfrekeningSheet& AIn, bool AFinal = false) {
    Table T2 = ADoc.Tables(2);
    T2.CellAt(2, 1).SetText(BedragToCurrStr(AIn.CostTotal));
    T2.CellAt(2, 2).SetText(BedragToCurrStr(AIn.PrintedPayments));
    T2.CellAt(2, 3).SetText(BedragToCurrStr(AIn.PrintedPayments - AIn.CostTotal));
    if (!AFinal)
        T2.CellAt(2, 4).SetText(AContext.Eigenaars().GarantieFondsDefinedInDB()
                                    ? BedragToCurrStr(AIn.PrintedReserve)
                                    : QString());
    const Currency Due = AIn.Due;
    T2.CellAt(2, 5).SetText(BedragToCurrStr(Due < Currency() ? -Due : Due));
    if (Due < Currency()) {
        T2.CellAt(2, 5).Format({.FontColor = wdColorGreen});
        T2.CellAt(1, 5).SetText(QStringLiteral("Tegoed"));
        T2.CellAt(4, 1).SetText(
            (AFinal ? QStringLiteral("Het bedrag in uw voordeel wordt na goedkeuring door de "
                                     "betrokken partijen overgemaakt op uw rekening: ")
                    : QStringLiteral("Het bedrag in uw voordeel wordt na goedkeuring door de "
                                     "algemene vergadering overgemaakt op uw rekening: ")) +
            FormatIBAN(AOwner.RekeningNummer(1)) + QLatin1Char('.'));
    } else if (Due > Currency()) {
        T2.CellAt(2, 5).Format({.FontColor = wdColorRed});
        T2.CellAt(4, 1).SetText(QStringLiteral("Gelieve het bedrag van ") + BedragToCurrStr(Due) +
                                QStringLiteral(" over te maken op de zichtrekening van de VME: ") +
                                FormatIBAN(AContext.ActiveVME()->IBANZicht()) + QLatin1Char('.'));
    } else {
        T2.Rows(4).Delete();
    }
}

// A line of the savings account's table: value date, description, amount, message.
QStringList SavingsLine(const TVerrichting& A) {
    return QStringList{DatumToStr(A.ValutaDatum()), A.Beschrijving(), BedragToCurrStr(A.Bedrag()),
                       A.Mededeling()};
}

void WriteSavings(TDocumentRun& ARun, Document& ADoc, const TAfrekeningSheet& ASettlement) {
    TRekeningList& Savings = ARun.Context.SpaarRekening();
    std::vector<QStringList> Lines;
    Lines.push_back(SavingsLine(Savings.OverdrachtVorigBoekjaar()));
    Savings.SortOnDate();
    for (int I = 0; I < Savings.Count(); ++I)
        Lines.push_back(SavingsLine(*Savings.Verrichting(I)));
    const TBoekjaar* Year = ARun.Context.ActiveBoekjaar();
    std::unique_ptr<TRekeningList> Next;
    if (Year->VoorlopigeAfsluiting() && !Year->DefinitieveAfsluiting()) Next = ARun.Sources.NextYearSavings();
    if (Next)
        for (int I = 0; I < Next->Count(); ++I)
            Lines.push_back(SavingsLine(*Next->Verrichting(I)));
    const TRekeningList& Shown = Next ? *Next : Savings;
    Table T6 = ADoc.Tables(6);
    const int After = FillRows(T6, 4, Lines);
    // An account never brought up to date has no date to name. A statement of the year read in
    // after it ended is dated the day it was read, while the balance is the year's own: its
    // date is then the year's last day.
    TDate Stand = Shown.LaatstBijgewerkt();
    if (!Next && Stand != 0 && CompareDatum(Stand, Year->AFSDate()) > 0) Stand = Year->AFSDate();
    const QString On = DatumToStr(Stand);
    T6.CellAt(After + 1, 2)
        .SetText(On.isEmpty() ? QStringLiteral("Stand Spaarrekening:")
                              : QStringLiteral("Stand Spaarrekening op ") + On + QLatin1Char(':'));
    T6.CellAt(After + 1, 3).SetText(BedragToCurrStr(Shown.Balans()));
    // An association without an expected general key total has no basis for a share.
    const uint32_t Quotiteit = ARun.Context.KostKlassen().KostKlasse(0)->Quotiteit();
    const Currency Share =
        Quotiteit ? RoundToCentEven(MulDivCurrency(Shown.Balans(), ASettlement.V, Quotiteit)) : Currency();
    T6.CellAt(After + 2, 3).SetText(BedragToCurrStr(Share));
}
} // namespace

namespace {
// One owner's settlement between its making and its files: the document is with the
// office for its PDF while the run makes the next one.
struct TPendingAfrekening {
    TEigenaar* Owner = nullptr;
    Document Doc;
    std::unique_ptr<TDocumentFiles> Files;
    TAfrekeningSheet Settlement;
};

TPendingAfrekening StartIndividualKostFile(TDocumentRun& ARun, const QString& ATemplate,
                                           const QString& ADestination, TEigenaar& AEigenaar) {
    TModelContext& Ctx = ARun.Context;
    TDocumentHooks& Hooks = ARun.Hooks;
    TKostList KostList;
    FillKostList(Ctx, KostList, AEigenaar.ID());
    TPendingAfrekening P{&AEigenaar, OpenTemplate(ARun, ATemplate), nullptr, {}};
    Document& Doc = P.Doc;
    TAfrekeningSheet& Settlement = P.Settlement;
    ReplaceHeaderPlaceholders(Doc, *Ctx.ActiveVME(), ARun.Sources.Agent());
    ReplaceFooterDate(Doc, Today());
    Hooks.ProgressStep();
    WriteOwnerHeader(Ctx, Doc, AEigenaar, Settlement);
    Hooks.ProgressStep();
    Currency AllShare;
    for (const auto& [Key, Info] : KostList)
        AllShare += Info.IndividualKost;
    if (CeilToCent(AllShare) != AEigenaar.ActualCost()) throw Error("Error 516: Total Cost Discrepancy");
    WriteCostTable(ARun, Doc, KostList, CeilToCent(AllShare), Settlement);
    Settlement.Reserve = ReserveOf(Ctx, AEigenaar, false);
    WritePayments(Doc, AEigenaar, Settlement);
    Hooks.ProgressStep();
    WriteSummary(Ctx, Doc, AEigenaar, Settlement);
    Hooks.ProgressStep();
    WriteSavings(ARun, Doc, Settlement);
    Hooks.ProgressStep();

    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Aanmaken PDF..."));
    Hooks.ProgressStep();
    Hooks.GaugeInfo(QStringLiteral("Converteren naar PDF..."));
    P.Files = NewDocumentFiles(ARun, ADestination);
    return P;
}

// The layout decides the page rule, so the PDF comes first and the .docx takes the same
// page break.
void ExportIndividualKostFile(TDocumentRun& ARun, TPendingAfrekening& APending) {
    WriteDocumentFiles(*APending.Files, DocumentOwner(*APending.Owner),
                       [&] { ARun.Word.StartExport(APending.Doc, APending.Files->TempPdf(), 5); });
}

void FinishIndividualKostFile(TDocumentRun& ARun, TPendingAfrekening& APending) {
    WriteDocumentFiles(*APending.Files, DocumentOwner(*APending.Owner), [&] {
        ARun.Word.WaitExport(APending.Doc);
        APending.Doc.SaveAs(APending.Files->TempDocx());
    });
    TEigenaar& Owner = *APending.Owner;
    // Recorded only once the whole document is written; with a staged run it goes into
    // place after the record is saved, else now, before the record.
    const QString Pdf = APending.Files->PdfName();
    if (ARun.Staged)
        ARun.Staged->Add(Owner.ID(), std::move(APending.Files), true, Owner.Afrekening().VolgNr() + 1);
    else
        APending.Files->Commit(true);
    ARun.Hooks.ProgressStep();

    const TAfrekeningSheet& Settlement = APending.Settlement;
    RecordNewAfrekening(Owner.Afrekening(), Settlement, Settlement.Reserve, QString(), Pdf);
    if (ARun.Sources.UpdateAfrekening(Owner) != 1) ARun.Context.SetSaveOptions(TSaveOptions{soAfrekening});
}

TPendingAfrekening StartForOwner(TDocumentRun& ARun, const QString& AEigenaarID) {
    TModelContext& Ctx = ARun.Context;
    TEigenaar* Owner = Ctx.Eigenaars().Owner(AEigenaarID);
    if (!Owner) throw EMervaloError(QStringLiteral("Eigenaar %1 niet gevonden").arg(AEigenaarID));
    const QString Base = FileNameIndividueleAfrekening(ARun.Sources.YearFolder(), *Ctx.ActiveBoekjaar(),
                                                       Ctx.Eigenaars(), *Owner);
    ARun.Hooks.ShowStatus(0, QStringLiteral("Aanmaken Individueel Kostoverzicht voor Eigenaar ") +
                                 Owner->Titel() + QStringLiteral("..."));
    return StartIndividualKostFile(ARun, ARun.Sources.TemplateFile(cIndividueleAfrekeningTemplate), Base,
                                   *Owner);
}

void FinishForOwner(TDocumentRun& ARun, TPendingAfrekening& APending) {
    FinishIndividualKostFile(ARun, APending);
    ARun.Hooks.ShowStatus(0, QString());
}

void RecalculateCosts(TModelContext& AContext) {
    AContext.Kavels().CalculateKavelKosten();
    AContext.Eigenaars().CreateInvoiceList();
}
} // namespace

void GenerateIndividueleAfrekening(TDocumentRun& ARun, const QString& AEigenaarID) {
    RecalculateCosts(ARun.Context);
    TPendingAfrekening Pending = StartForOwner(ARun, AEigenaarID);
    ExportIndividualKostFile(ARun, Pending);
    FinishForOwner(ARun, Pending);
}

void GenerateIndividueleAfrekeningen(TDocumentRun& ARun, const QStringList& AEigenaarIDs,
                                     TAfrekeningRunEvents& AEvents) {
    // The offices come up while the costs are recalculated and the first documents made;
    // a long run converts on two side by side where the machine has the cores.
    ARun.Word.Prepare(WordApplication::OfficesFor(int(AEigenaarIDs.size()), QThread::idealThreadCount()));
    RecalculateCosts(ARun.Context);
    // Documents handed to the offices and not yet answered. Two each keep them busy:
    // while an office converts one, the next waits in its queue and the run makes the
    // one after.
    const size_t Queued = 2 * size_t(ARun.Word.Offices());
    std::deque<TPendingAfrekening> Pending;
    auto FinishOldest = [&] {
        TPendingAfrekening Oldest = std::move(Pending.front());
        Pending.pop_front();
        const QString ID = Oldest.Owner->ID();
        try {
            FinishForOwner(ARun, Oldest);
        } catch (const std::exception& AError) {
            AEvents.Failed(ID, ReasonOf(AError));
            return;
        }
        AEvents.Made(ID);
    };
    // Should the run end by an exception, nobody collects the office's answers for the
    // documents still queued: they go with the office.
    struct TDropQueued {
        WordApplication& Word;
        ~TDropQueued() {
            if (Word.PendingExports() > 0) Word.Quit();
        }
    } DropQueued{ARun.Word};
    for (const QString& ID : AEigenaarIDs) {
        if (!AEvents.Starting(ID)) break;
        try {
            TPendingAfrekening Next = StartForOwner(ARun, ID);
            ExportIndividualKostFile(ARun, Next);
            Pending.push_back(std::move(Next));
        } catch (const std::exception& AError) {
            AEvents.Failed(ID, ReasonOf(AError));
        }
        while (Pending.size() > Queued)
            FinishOldest();
    }
    while (!Pending.empty())
        FinishOldest();
}

// ---------------------------------------------------------------------------------------
// The final settlement of a seller for one sale.

namespace {
// The lots whose last sale record carries the sale number: general key descending,
// equal keys by lot ID.
std::vector<TKavel*> SoldLots(const TModelContext& AContext, int ALotNr) {
    std::vector<TKavel*> Lots;
    const TKavels& Kavels = AContext.Kavels();
    for (int I = 0; I < Kavels.Count(); ++I) {
        TKavel* Lot = Kavels.KavelIndex(I);
        if (!Lot->VerkoopList().empty() && Lot->VerkoopList().back()->LotNr() == ALotNr) Lots.push_back(Lot);
    }
    const auto Key = [](const TKavel* ALot) {
        return ALot->KostSleutels().empty() ? 0u : ALot->KostSleutel(0);
    };
    std::stable_sort(Lots.begin(), Lots.end(), [&](const TKavel* A, const TKavel* B) {
        if (Key(A) != Key(B)) return Key(A) > Key(B);
        return A->KavelID() < B->KavelID();
    });
    return Lots;
}

void WriteSellerSavings(TDocumentRun& ARun, Document& ADoc, const TAfrekeningSheet& ASettlement) {
    const TRekeningList& Savings = ARun.Context.SpaarRekening();
    std::vector<QStringList> Lines;
    Lines.push_back(SavingsLine(Savings.OverdrachtVorigBoekjaar()));
    for (int I = 0; I < Savings.Count(); ++I)
        Lines.push_back(SavingsLine(*Savings.Verrichting(I)));
    Table T6 = ADoc.Tables(6);
    const int After = FillRows(T6, 4, Lines);
    T6.CellAt(After + 1, 3).SetText(BedragToCurrStr(Savings.Balans()));
    const uint32_t Quotiteit = ARun.Context.KostKlassen().KostKlasse(0)->Quotiteit();
    const Currency Share =
        Quotiteit ? RoundToCentEven(MulDivCurrency(Savings.Balans(), ASettlement.V, Quotiteit)) : Currency();
    T6.CellAt(After + 1, 4)
        .SetText(QStringLiteral("(Privatief aandeel: ") + BedragToCurrStr(Share) + QLatin1Char(')'));
}

void WriteSaleSplit(const TModelContext& AContext, Document& ADoc, int ALotNr, TDate AVerkoopDatum) {
    Table T7 = ADoc.Tables(7);
    T7.CellAt(3, 1).SetText(QStringLiteral("Overgang genot: ") + DatumToStr(AVerkoopDatum));
    const TVerkoopDetails& Details = AContext.VerkoopDetails();
    std::vector<QStringList> Lines;
    std::vector<Currency> Shares;
    Currency Total;
    for (int I = 0; I < Details.Count(); ++I) {
        const TVerkoopDetail& D = *Details.Objects(I);
        if (D.LotNr() != ALotNr) continue;
        const bool Factuur = D.IsFactuurLine();
        const Currency Share = Factuur ? D.TeVerdelen() : -D.TeVerdelen();
        const int KoperDagen = D.DagenTotaal() - D.DagenVerkoper();
        Lines.push_back(
            {QString::number(I + 1), D.Omschrijving(), Factuur ? D.Referentie() : QStringLiteral("Provisie"),
             BedragToCurrStr(D.AandeelLot().IsZero() ? D.Bedrag() : D.AandeelLot()), DatumToStr(D.DateVan()),
             DatumToStr(D.DateTEM()), KoperDagen ? QString::number(KoperDagen) : QString(), QString()});
        Shares.push_back(Share);
        Total += Share;
    }
    // The shares of days are fractions of a cent: printed one by one they would miss the
    // total, which is the sale's booking, by a cent.
    const std::vector<Currency> Printed = ApportionToCents(Shares, Total);
    for (size_t I = 0; I < Lines.size(); ++I)
        Lines[I][7] = BedragToCurrStr(Printed[I]);
    const int After = FillRows(T7, 5, Lines);
    // Cell 2 of the total row stands under the shares, its label spanning the columns before.
    T7.CellAt(After + 1, 2).SetText(BedragToCurrStr(Total));
}
} // namespace

void WriteEindAfrekening(TDocumentRun& ARun, const QString& ATemplate, const QString& ADestination,
                         TEigenaar& AVerkoper, int ALotNr, std::unique_ptr<TDocumentFiles> AWithList) {
    TModelContext& Ctx = ARun.Context;
    TDocumentHooks& Hooks = ARun.Hooks;
    const std::vector<TKavel*> Lots = SoldLots(Ctx, ALotNr);
    // Lots sold again since leave no lot of this sale to take its date from.
    if (Lots.empty())
        throw EMervaloError(QStringLiteral("Geen kavels gevonden voor verkoop %1.").arg(ALotNr));
    const TDate VerkoopDatum = Lots.front()->AankoopDatum();
    TKostList KostList;
    const TVerkoopKosten Kosten = FillKostListVoorVerkoop(Ctx, KostList, AVerkoper, ALotNr);
    Document Doc = OpenTemplate(ARun, ATemplate);
    ReplaceHeaderPlaceholders(Doc, *Ctx.ActiveVME(), ARun.Sources.Agent(), true);
    ReplaceFooterDate(Doc, Today());
    Hooks.ProgressStep();

    TAfrekeningSheet Settlement;
    Table T1 = Doc.Tables(1);
    T1.CellAt(4, 2).SetText(Ctx.ActiveBoekjaar()->BoekJaarAsString(1));
    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Aanmaken eindafrekening..."));
    WriteAddress(T1, 8, AVerkoper);
    T1.CellAt(6, 2).SetText(DocumentDate(VerkoopDatum));
    WriteLotTypes(T1, 9, *GenerateKavelListPerRubriek(Lots), Settlement.V);
    Hooks.ProgressStep();

    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Aanmaken kostenrekening..."));
    // His last sale closes his year: by then the sales together bill all his costs.
    if (Kosten.LastSale && Kosten.AllSalesCost != AVerkoper.ActualCost())
        throw Error("Error 516: Total Cost Discrepancy");
    WriteCostTable(ARun, Doc, KostList, Kosten.CostTotal, Settlement);
    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Financieel overzicht..."));
    WritePayments(Doc, AVerkoper, Settlement, TFinalPayments{ALotNr, Kosten.LastSale});
    Hooks.ProgressStep();
    WriteSummary(Ctx, Doc, AVerkoper, Settlement, true);
    Hooks.ProgressStep();
    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Overzicht spaarrekening..."));
    WriteSellerSavings(ARun, Doc, Settlement);
    Hooks.ProgressStep();
    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Verdeling nav verkoop..."));
    WriteSaleSplit(Ctx, Doc, ALotNr, VerkoopDatum);
    Hooks.ProgressStep();

    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Wegschrijven gegevens naar bestand..."));
    auto Files = NewDocumentFiles(ARun, ADestination);
    SaveDocumentAndPdf(ARun, Doc, *Files, 5, DocumentOwner(AVerkoper));
    const QString Pdf = Files->PdfName();
    // The sale's cost list goes into place with its settlement, both only once the whole
    // settlement is written (and, staged, once its record is saved).
    if (ARun.Staged) {
        const int VolgNr = AVerkoper.Afrekening().VolgNr() + 1;
        if (AWithList) ARun.Staged->Add(AVerkoper.ID(), std::move(AWithList), false, VolgNr);
        ARun.Staged->Add(AVerkoper.ID(), std::move(Files), false, VolgNr);
    } else {
        if (AWithList) AWithList->Commit(false);
        Files->Commit(false);
    }
    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Aanmaken PDF..."));
    Hooks.ProgressStep();

    RecordNewAfrekening(AVerkoper.Afrekening(), Settlement, Currency(),
                        QStringLiteral("Eindafrekening [LotNr: %1]").arg(ALotNr), Pdf);
    Ctx.SetSaveOptions(TSaveOptions{soAfrekening});
    ARun.Sources.UpdateAfrekening(AVerkoper);
}

void GenerateEindAfrekening(TDocumentRun& ARun, const QString& AEigenaarID, int ALotNr) {
    TModelContext& Ctx = ARun.Context;
    Ctx.KostKlassen().CalculateGlobalKost();
    RecalculateCosts(Ctx);
    TEigenaar* Seller = Ctx.Eigenaars().Owner(AEigenaarID);
    if (!Seller) throw EMervaloError(QStringLiteral("Eigenaar %1 niet gevonden").arg(AEigenaarID));
    ARun.Hooks.ShowStatus(0, QStringLiteral("Aanmaken EindAfrekening voor Ex-Eigenaar ") + Seller->Titel() +
                                 QStringLiteral("..."));
    // A sale folder made for this run goes again when the run fails, once the temporary
    // files in it are gone (the guard outlives the files).
    struct TNewSaleFolder {
        QString Folder;
        bool Made = false, Done = false;
        ~TNewSaleFolder() {
            if (Made && !Done) QDir().rmdir(Folder);
        }
    } SaleFolder{DirNameEindAfrekeningVerkoop(ARun.Sources.YearFolder(), ALotNr, Ctx.Eigenaars(), *Seller)};
    SaleFolder.Made = !QDir(SaleFolder.Folder).exists();
    const QString ListTemplate = ARun.Sources.TemplateFile(cGlobaalKostoverzichtTemplate);
    const QString SettlementTemplate = ARun.Sources.TemplateFile(cEindafrekeningTemplate);
    try {
        std::unique_ptr<TDocumentFiles> List = WriteGlobalKostFileUncommitted(
            ARun, ListTemplate,
            FileNameFacturenLijstVerkoop(ARun.Sources.YearFolder(), ALotNr, *Ctx.ActiveBoekjaar(),
                                         Ctx.Eigenaars(), *Seller));
        WriteEindAfrekening(ARun, SettlementTemplate,
                            FileNameEindAfrekening(ARun.Sources.YearFolder(), ALotNr, *Ctx.ActiveBoekjaar(),
                                                   Ctx.Eigenaars(), *Seller),
                            *Seller, ALotNr, std::move(List));
    } catch (const EReportedError&) {
        throw;
    } catch (const std::exception& AError) {
        // The user is told whose settlement of which sale did not come, and a missing
        // template by its name: that is what he can put right.
        QString What = QStringLiteral("De eindafrekening van ") + DocumentOwner(*Seller) +
                       QStringLiteral(" voor verkoop %1 kon niet worden aangemaakt").arg(ALotNr);
        QString Reason = ReasonOf(AError);
        if (const auto* Missing = dynamic_cast<const ETemplateMissing*>(&AError)) {
            What +=
                QStringLiteral(": het sjabloon \"") + Missing->Template() + QStringLiteral("\" ontbreekt");
            Reason = Missing->EngineReason();
        }
        throw EMervaloError(FailureText(What + QLatin1Char('.'), Reason));
    }
    SaleFolder.Done = true;
    ARun.Hooks.ShowStatus(0, QString());
}
