#include "Unit_IndividueleAfrekening.h"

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

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

namespace {
QString Money(Currency AValue) {
    return BedragToCurrStr(AValue);
}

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

void FillKostList(const TModelContext& AContext, TKostList& AKostList, const QString& AEigenaarID) {
    const TEigenaar* Owner = AContext.Eigenaars().Owner(AEigenaarID);
    if (!Owner) return;
    for (const auto& Line : Owner->KostList()) {
        const TFactuur* Invoice = AContext.Facturen().Invoice(Line->FactuurID());
        const QString MAR = Invoice ? Invoice->MAR() : QString();
        const QString Key = QString::number(Line->KostIndex()) + QLatin1Char('_') + MAR;
        auto At = std::lower_bound(
            AKostList.begin(), AKostList.end(), Key,
            [](const auto& AEntry, const QString& AKey) { return CompareText(AEntry.first, AKey) < 0; });
        if (At != AKostList.end() && SameText(At->first, Key)) {
            TIndividualKostInfo& Info = At->second;
            if (Info.MAR != MAR) throw Error("Error 425: invalid argument");
            if (Info.KostIndex != Line->KostIndex()) throw Error("Error 426: invalid argument");
            Info.RubriekKost += Line->RubriekKost();
            Info.IndividualKost += Line->IndividualKost();
            continue;
        }
        TIndividualKostInfo Info;
        Info.MAR = MAR;
        Info.KostIndex = Line->KostIndex();
        Info.KavelStr = Line->KavelStr();
        Info.VerdeelSleutel = !Line->PrivateKost().IsZero()
                                  ? QStringLiteral("/")
                                  : QString::number(Line->VerdeelSleutel()) + QLatin1Char('/') +
                                        QString::number(Line->Quotiteit());
        Info.RubriekKost = Line->RubriekKost();
        Info.IndividualKost = Line->IndividualKost();
        AKostList.insert(At, {Key, Info});
    }
}

QString FileNameIndividueleAfrekening(const QString& AYearFolder, const TBoekjaar& ABoekjaar,
                                      const TEigenaar& AEigenaar) {
    return AYearFolder + QStringLiteral("/Afrekeningen/Afrekening_") +
           SafeFileNamePart(ABoekjaar.BoekJaarAsString(0)) + QLatin1Char('_') +
           SafeFileNamePart(AEigenaar.Titel());
}

namespace {
struct TSettlement {
    uint32_t V = 0;
    Currency CostTotal, PaymentsTotal, Reserve;
};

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
    T1.CellAt(AFirstRow, 2).SetText(AOwner.Briefhoofd().trimmed().isEmpty() ? AOwner.Titel() : AOwner.Briefhoofd());
    QString Street = AOwner.Straat() + QLatin1Char(' ') + AOwner.Nr();
    if (!AOwner.Bus().trimmed().isEmpty()) Street += QStringLiteral(" bus ") + AOwner.Bus();
    T1.CellAt(AFirstRow + 1, 2).SetText(Street);
    T1.CellAt(AFirstRow + 2, 2).SetText(AOwner.PostCode() + QLatin1Char(' ') + AOwner.Woonplaats());
    T1.CellAt(AFirstRow + 3, 2).SetText(AOwner.TelNummer(1));
    T1.CellAt(AFirstRow + 4, 2).SetText(AOwner.MailAddress(1));
}

void WriteOwnerHeader(const TModelContext& AContext, Document& ADoc, const TEigenaar& AOwner,
                      TSettlement& AOut) {
    Table T1 = ADoc.Tables(1);
    T1.CellAt(4, 2).SetText(AContext.ActiveBoekjaar()->BoekJaarAsString(1));
    WriteAddress(T1, 7, AOwner);
    WriteLotTypes(T1, 8, *AOwner.KavelList(), AOut.V);
    if (AOut.V != AOwner.VerdeelSleutel(0)) throw Error("Error 816: Verdeelsleutel (quotiteit) Discrepancy");
}

// The cost table: its lines, then the table at the bookmark formatted from the model.
void WriteCostTable(TDocumentRun& ARun, Document& ADoc, const TEigenaar& AOwner, const TKostList& AKostList,
                    TSettlement& AOut) {
    const TModelContext& Ctx = ARun.Context;
    const Table Model = ADoc.Tables(4);
    QStringList Lines;
    std::vector<int> TitleRows, TotalRows;
    AddTableLine(Lines, {Trimmed(Model, 1, 1)});
    Currency AllCost, AllShare;
    const TKostKlassen& Klassen = Ctx.KostKlassen();
    for (int K = 0; K < Klassen.Count(); ++K) {
        Currency ClassCost, ClassShare;
        bool First = true;
        for (const auto& [Key, Info] : AKostList) {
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
                                 Money(Info.RubriekKost), Money(Info.IndividualKost)});
            ClassCost += Info.RubriekKost;
            ClassShare += Info.IndividualKost;
        }
        if (First) continue;
        AddTableLine(Lines,
                     {QString(), QString(), QString(),
                      QStringLiteral("Totaal Rubriek ") + Klassen.KostKlasse(K)->Naam() + QLatin1Char(':'),
                      Money(ClassCost), Money(ClassShare)});
        TotalRows.push_back(int(Lines.size()));
        AddTableLine(Lines, {});
        AllCost += ClassCost;
        AllShare += ClassShare;
    }
    AOut.CostTotal = CeilToCent(AllShare);
    if (AOut.CostTotal != AOwner.ActualCost()) throw Error("Error 516: Total Cost Discrepancy");
    AddTableLine(Lines, {QString(), QString(), QString(), QStringLiteral("Totaal Individuele afrekening: "),
                         Money(AllCost), Money(AOut.CostTotal)});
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

// AFinal: the lines in stored order, none hidden, without the costs booked at the sale
// (they go once the final settlement exists).
void WritePayments(Document& ADoc, TEigenaar& AOwner, TSettlement& AOut, bool AFinal = false) {
    std::vector<QStringList> Lines;
    auto Line = [](const TBetalingsInfo& A) {
        return QStringList{DatumToStr(A.Datum()), A.Omschrijving(), Money(A.Bedrag()), A.Mededeling()};
    };
    if (const TBetalingsInfo* Opening = AOwner.OverdrachtVorigBoekjaar()) {
        Lines.push_back(Line(*Opening));
        AOut.PaymentsTotal += Opening->Bedrag();
    }
    if (!AFinal) AOwner.BetalingsOverzicht().Sort();
    Currency SaleCosts;
    bool Any = false;
    for (const auto& Payment : AOwner.BetalingsOverzicht()) {
        if (AFinal && Payment->TypeVerrichting() == tKostVerkoop) {
            SaleCosts += Payment->Bedrag();
            continue;
        }
        Any = true;
        AOut.PaymentsTotal += Payment->Bedrag();
        if (AFinal || Payment->TypeVerrichting() != tManueel_Blind) Lines.push_back(Line(*Payment));
    }
    if (!AOwner.OverdrachtVorigBoekjaar() && !Any)
        Lines.push_back({QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")});
    Table T5 = ADoc.Tables(5);
    const int After = FillRows(T5, 4, Lines);
    T5.CellAt(After + 1, 3).SetText(Money(AOut.PaymentsTotal));
    if (AOut.PaymentsTotal != AOwner.ActualSaldo() - SaleCosts)
        throw Error("Error 517: Financial Saldo Discrepancy");
}

// AFinal: no reserve call, and the seller's credit waits for both parties' approval.
void WriteSummary(const TModelContext& AContext, Document& ADoc, const TEigenaar& AOwner, TSettlement& AOut,
                  bool AFinal = false) {
    // Without a reserve fund per owner there is no reserve call: the owner's key total
    // is no amount of money.
    const bool PerOwner = !AFinal && AContext.Eigenaars().GarantieFondsDefinedInDB();
    AOut.Reserve = PerOwner ? AOwner.GarantieFonds() : Currency();
    Table T2 = ADoc.Tables(2);
    T2.CellAt(2, 1).SetText(Money(AOut.CostTotal));
    T2.CellAt(2, 2).SetText(Money(AOut.PaymentsTotal));
    T2.CellAt(2, 3).SetText(Money(AOut.PaymentsTotal - AOut.CostTotal));
    if (!AFinal) T2.CellAt(2, 4).SetText(PerOwner ? Money(AOut.Reserve) : QString());
    const Currency Due = CeilToCent(AOut.Reserve + AOut.CostTotal - AOut.PaymentsTotal);
    T2.CellAt(2, 5).SetText(Money(Due < Currency() ? -Due : Due));
    if (Due < Currency()) {
        T2.CellAt(2, 5).Format({.FontColor = wdColorGreen});
        T2.CellAt(1, 5).SetText(QStringLiteral("Tegoed"));
        T2.CellAt(4, 1).SetText((AFinal ? QStringLiteral("Het bedrag in uw voordeel wordt na goedkeuring door de "
                                                         "betrokken partijen overgemaakt op uw rekening: ")
                                        : QStringLiteral("Het bedrag in uw voordeel wordt na goedkeuring door de "
                                                         "algemene vergadering overgemaakt op uw rekening: ")) +
                                FormatIBAN(AOwner.RekeningNummer(1)) + QLatin1Char('.'));
    } else if (Due > Currency()) {
        T2.CellAt(2, 5).Format({.FontColor = wdColorRed});
        T2.CellAt(4, 1).SetText(QStringLiteral("Gelieve het bedrag van ") + Money(Due) +
                                QStringLiteral(" over te maken op de zichtrekening van de VME: ") +
                                FormatIBAN(AContext.ActiveVME()->IBANZicht()) + QLatin1Char('.'));
    } else {
        T2.Rows(4).Delete();
    }
}

void WriteSavings(TDocumentRun& ARun, Document& ADoc, const TSettlement& ASettlement) {
    TRekeningList& Savings = ARun.Context.SpaarRekening();
    std::vector<QStringList> Lines;
    auto Line = [](const TVerrichting& A) {
        return QStringList{DatumToStr(A.ValutaDatum()), A.Beschrijving(), Money(A.Bedrag()), A.Mededeling()};
    };
    Lines.push_back(Line(Savings.OverdrachtVorigBoekjaar()));
    Savings.SortOnDate();
    for (int I = 0; I < Savings.Count(); ++I)
        Lines.push_back(Line(*Savings.Verrichting(I)));
    const TBoekjaar* Year = ARun.Context.ActiveBoekjaar();
    std::unique_ptr<TRekeningList> Next;
    if (Year->VoorlopigeAfsluiting() && !Year->DefinitieveAfsluiting()) Next = ARun.Sources.NextYearSavings();
    if (Next)
        for (int I = 0; I < Next->Count(); ++I)
            Lines.push_back(Line(*Next->Verrichting(I)));
    const TRekeningList& Shown = Next ? *Next : Savings;
    Table T6 = ADoc.Tables(6);
    const int After = FillRows(T6, 4, Lines);
    // An account never brought up to date has no date to name.
    const QString On = DatumToStr(Shown.LaatstBijgewerkt());
    T6.CellAt(After + 1, 2)
        .SetText(On.isEmpty() ? QStringLiteral("Stand Spaarrekening:")
                              : QStringLiteral("Stand Spaarrekening op ") + On + QLatin1Char(':'));
    T6.CellAt(After + 1, 3).SetText(Money(Shown.Balans()));
    // An association without an expected general key total has no basis for a share.
    const uint32_t Quotiteit = ARun.Context.KostKlassen().KostKlasse(0)->Quotiteit();
    const Currency Share =
        Quotiteit ? RoundToCentEven(MulDivCurrency(Shown.Balans(), ASettlement.V, Quotiteit)) : Currency();
    T6.CellAt(After + 2, 3).SetText(Money(Share));
}
} // namespace

void WriteIndividualKostFile2(TDocumentRun& ARun, const QString& ATemplate, const QString& ADestination,
                              TEigenaar& AEigenaar) {
    TModelContext& Ctx = ARun.Context;
    TDocumentHooks& Hooks = ARun.Hooks;
    TKostList KostList;
    FillKostList(Ctx, KostList, AEigenaar.ID());
    Document Doc = ARun.Word.Open(ATemplate);
    ReplaceHeaderPlaceholders(Doc, *Ctx.ActiveVME(), ARun.Sources.Agent());
    ReplaceFooterDate(Doc, Today());
    Hooks.ProgressStep();
    TSettlement Settlement;
    WriteOwnerHeader(Ctx, Doc, AEigenaar, Settlement);
    Hooks.ProgressStep();
    WriteCostTable(ARun, Doc, AEigenaar, KostList, Settlement);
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
    TDocumentFiles Files(ADestination);
    SaveDocumentAndPdf(ARun, Doc, Files, 5);
    Files.Commit(true);
    Hooks.ProgressStep();

    // Recorded only now that the documents stand at their names.
    TAfrekening& Record = AEigenaar.Afrekening();
    Record.SetVolgNr(Record.VolgNr() + 1);
    Record.SetDatum(Today());
    Record.SetBijdrage(Settlement.PaymentsTotal);
    Record.SetKost(Settlement.CostTotal);
    Record.SetOpvraging(Settlement.Reserve);
    Record.SetInfo(QString());
    Record.SetPDFFile(QFileInfo(Files.PdfName()).fileName());
    if (ARun.Sources.UpdateAfrekening(AEigenaar) != 1) Ctx.SetSaveOptions(TSaveOptions{soAfrekening});
}

namespace {
void WriteForOwner(TDocumentRun& ARun, const QString& AEigenaarID) {
    TModelContext& Ctx = ARun.Context;
    TEigenaar* Owner = Ctx.Eigenaars().Owner(AEigenaarID);
    if (!Owner) throw EMervaloError(QStringLiteral("Eigenaar %1 niet gevonden").arg(AEigenaarID));
    const QString Base =
        FileNameIndividueleAfrekening(ARun.Sources.YearFolder(), *Ctx.ActiveBoekjaar(), *Owner);
    ARun.Hooks.ShowStatus(0, QStringLiteral("Aanmaken Individueel Kostoverzicht voor Eigenaar ") +
                                 Owner->Titel() + QStringLiteral("..."));
    WriteIndividualKostFile2(ARun, ARun.Sources.TemplateFile(cIndividueleAfrekeningTemplate), Base, *Owner);
    ARun.Hooks.ShowStatus(0, QString());
}

void RecalculateCosts(TModelContext& AContext) {
    AContext.Kavels().CalculateKavelKosten();
    AContext.Eigenaars().CreateInvoiceList();
}
} // namespace

void GenerateIndividueleAfrekening(TDocumentRun& ARun, const QString& AEigenaarID) {
    RecalculateCosts(ARun.Context);
    WriteForOwner(ARun, AEigenaarID);
}

void GenerateIndividueleAfrekeningen(TDocumentRun& ARun, const QStringList& AEigenaarIDs) {
    RecalculateCosts(ARun.Context);
    for (const QString& ID : AEigenaarIDs)
        WriteForOwner(ARun, ID);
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
    const auto Key = [](const TKavel* ALot) { return ALot->KostSleutels().empty() ? 0u : ALot->KostSleutel(0); };
    std::stable_sort(Lots.begin(), Lots.end(), [&](const TKavel* A, const TKavel* B) {
        if (Key(A) != Key(B)) return Key(A) > Key(B);
        return A->KavelID() < B->KavelID();
    });
    return Lots;
}

void WriteSellerSavings(TDocumentRun& ARun, Document& ADoc, const TSettlement& ASettlement) {
    const TRekeningList& Savings = ARun.Context.SpaarRekening();
    std::vector<QStringList> Lines;
    auto Line = [](const TVerrichting& A) {
        return QStringList{DatumToStr(A.ValutaDatum()), A.Beschrijving(), Money(A.Bedrag()), A.Mededeling()};
    };
    Lines.push_back(Line(Savings.OverdrachtVorigBoekjaar()));
    for (int I = 0; I < Savings.Count(); ++I)
        Lines.push_back(Line(*Savings.Verrichting(I)));
    Table T6 = ADoc.Tables(6);
    const int After = FillRows(T6, 4, Lines);
    T6.CellAt(After + 1, 3).SetText(Money(Savings.Balans()));
    const uint32_t Quotiteit = ARun.Context.KostKlassen().KostKlasse(0)->Quotiteit();
    const Currency Share =
        Quotiteit ? RoundToCentEven(MulDivCurrency(Savings.Balans(), ASettlement.V, Quotiteit)) : Currency();
    T6.CellAt(After + 1, 4).SetText(QStringLiteral("(Privatief aandeel: ") + Money(Share) + QLatin1Char(')'));
}

void WriteSaleSplit(const TModelContext& AContext, Document& ADoc, int ALotNr, TDate AVerkoopDatum) {
    Table T7 = ADoc.Tables(7);
    T7.CellAt(3, 1).SetText(QStringLiteral("Overgang genot: ") + DatumToStr(AVerkoopDatum));
    const TVerkoopDetails& Details = AContext.VerkoopDetails();
    std::vector<QStringList> Lines;
    Currency Total;
    for (int I = 0; I < Details.Count(); ++I) {
        const TVerkoopDetail& D = *Details.Objects(I);
        if (D.LotNr() != ALotNr) continue;
        const bool Factuur = D.IsFactuurLine();
        const Currency Share = Factuur ? D.TeVerdelen() : -D.TeVerdelen();
        const int KoperDagen = D.DagenTotaal() - D.DagenVerkoper();
        Lines.push_back({QString::number(I + 1), D.Omschrijving(), Factuur ? D.Referentie() : QStringLiteral("Provisie"),
                         Money(D.AandeelLot().IsZero() ? D.Bedrag() : D.AandeelLot()), DatumToStr(D.DateVan()),
                         DatumToStr(D.DateTEM()), KoperDagen ? QString::number(KoperDagen) : QString(), Money(Share)});
        Total += Share;
    }
    const int After = FillRows(T7, 5, Lines);
    T7.CellAt(After + 1, 2).SetText(Money(Total));
}
} // namespace

void WriteEindAfrekening(TDocumentRun& ARun, const QString& ATemplate, const QString& ADestination,
                         TEigenaar& AVerkoper, int ALotNr) {
    TModelContext& Ctx = ARun.Context;
    TDocumentHooks& Hooks = ARun.Hooks;
    const std::vector<TKavel*> Lots = SoldLots(Ctx, ALotNr);
    // Lots sold again since leave no lot of this sale to take its date from.
    if (Lots.empty()) throw EMervaloError(QStringLiteral("Geen kavels gevonden voor verkoop %1.").arg(ALotNr));
    const TDate VerkoopDatum = Lots.front()->AankoopDatum();
    TKostList KostList;
    FillKostList(Ctx, KostList, AVerkoper.ID());
    Document Doc = ARun.Word.Open(ATemplate);
    ReplaceHeaderPlaceholders(Doc, *Ctx.ActiveVME(), ARun.Sources.Agent(), true);
    ReplaceFooterDate(Doc, Today());
    Hooks.ProgressStep();

    TSettlement Settlement;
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
    WriteCostTable(ARun, Doc, AVerkoper, KostList, Settlement);
    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Financieel overzicht..."));
    WritePayments(Doc, AVerkoper, Settlement, true);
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
    TDocumentFiles Files(ADestination);
    SaveDocumentAndPdf(ARun, Doc, Files, 5);
    Files.Commit(false);
    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Aanmaken PDF..."));
    Hooks.ProgressStep();

    // Recorded only now that the documents stand at their names.
    TAfrekening& Record = AVerkoper.Afrekening();
    Record.SetVolgNr(Record.VolgNr() + 1);
    Record.SetDatum(Today());
    Record.SetBijdrage(Settlement.PaymentsTotal);
    Record.SetKost(Settlement.CostTotal);
    Record.SetOpvraging(Currency());
    Record.SetInfo(QStringLiteral("Eindafrekening [LotNr: %1]").arg(ALotNr));
    Record.SetPDFFile(QFileInfo(Files.PdfName()).fileName());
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
    WriteGlobalKostFile2(
        ARun, ARun.Sources.TemplateFile(cGlobaalKostoverzichtTemplate),
        FileNameFacturenLijstVerkoop(ARun.Sources.YearFolder(), ALotNr, *Ctx.ActiveBoekjaar(), *Seller));
    WriteEindAfrekening(ARun, ARun.Sources.TemplateFile(cEindafrekeningTemplate),
                        FileNameEindAfrekening(ARun.Sources.YearFolder(), ALotNr, *Ctx.ActiveBoekjaar(), *Seller),
                        *Seller, ALotNr);
    ARun.Hooks.ShowStatus(0, QString());
}
