/*
 * Turns an owner's costs into rows of display text for the cost screens and works out the folder
 * and file names of his settlement documents. The per-class rows pass through FillKostList and
 * PrintedKosten, so the rounding is done once for the whole list, while the per-line rows read the
 * cost lines stored on the owner. The naming functions build on one another: both sale file names
 * start from the sale folder, and GetAfrekeningPDFFileName first finds the sale number before it
 * asks for a final settlement's name.
 */
#include "Unit_KostScreens.h"

#include "Unit_DocumentToolkit.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_IndividueleAfrekening.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

std::vector<TKostOwnerRow> KostOwnerRows(const TModelContext& AContext, bool AIndividueel) {
    std::vector<TKostOwnerRow> Rows;
    const TEigenaars& Eigenaars = AContext.Eigenaars();
    for (int I = 0; I < Eigenaars.Count(); ++I) {
        const TEigenaar& E = *Eigenaars.Eigenaar(I);
        // The && binds tighter than the ?:, so the second case needs both flags: an owner who is
        // obsolete but no ex-owner is missing from the first list and kept in the second.
        const bool LeftOut = AIndividueel ? E.IsObsolete() : E.IsObsolete() && E.IsExEigenaar();
        if (LeftOut) continue;
        Rows.push_back({E.ID(), E.Titel(), E.ActualSaldo(), E.ActualCost(), E.IsExEigenaar()});
    }
    return Rows;
}

std::vector<TKostDetailRow> IndividueleKostRows(const TModelContext& AContext, const QString& AEigenaarID) {
    std::vector<TKostDetailRow> Rows;
    // A blank ID gives no rows at all, whereas an owner with an empty cost list still gets the
    // empty row and the total row.
    if (AEigenaarID.trimmed().isEmpty()) return Rows;
    TKostList List;
    FillKostList(AContext, List, AEigenaarID);
    const TKostKlassen& Klassen = AContext.KostKlassen();
    Currency Total;
    // The shares are summed with their fractions of a cent and rounded up once: 10.004 twice gives
    // 20.008 and so 20.01, where rounding each share up first would give 20.02.
    for (const auto& [Key, Info] : List)
        Total += Info.IndividualKost;
    // The figures add up as the owner's settlement prints them.
    const TPrintedKosten Printed = PrintedKosten(List, Klassen.Count(), CeilToCent(Total));
    for (int K = 0; K < Klassen.Count(); ++K) {
        bool Header = false;
        for (size_t I = 0; I < List.size(); ++I) {
            const TIndividualKostInfo& Info = List[I].second;
            if (Info.KostIndex != K) continue;
            if (!Header) {
                // The class row is written when the first entry of the class turns up, so a class
                // without entries shows nothing. Its lots and key text are those of that first
                // entry, its amounts the totals of the class.
                Header = true;
                Rows.push_back({TKostDetailRow::Klasse,
                                {Klassen.KostKlasse(K)->Naam(), Info.KavelStr, QString(), QString(),
                                 BedragToCurrStr(Printed.ClassCost[size_t(K)]), Info.VerdeelSleutel,
                                 BedragToCurrStr(Printed.ClassShare[size_t(K)])}});
            }
            Rows.push_back(
                {TKostDetailRow::Rekening,
                 {QString(), QString(), Info.MAR, AContext.MARList().FindOmschrijving(Info.MAR),
                  BedragToCurrStr(Printed.Cost[I]), QString(), BedragToCurrStr(Printed.Share[I])}});
        }
    }
    Rows.push_back({TKostDetailRow::Leeg, QStringList(7, QString())});
    QStringList Cells(7, QString());
    Cells[5] = QStringLiteral("Totaal:");
    Cells[6] = BedragToCurrStr(Printed.ShareTotal);
    Rows.push_back({TKostDetailRow::Totaal, Cells});
    return Rows;
}

std::vector<QStringList> EigenaarKostRows(const TModelContext& AContext, const QString& AEigenaarID) {
    std::vector<QStringList> Rows;
    const TEigenaars& Eigenaars = AContext.Eigenaars();
    const int Index = Eigenaars.FindIndex(AEigenaarID);
    if (Index < 0) return Rows;
    const TKostKlassen& Klassen = AContext.KostKlassen();
    for (const auto& Line : Eigenaars.Eigenaar(Index)->KostList()) {
        // A cost line whose invoice is not found still gets its row: the cells read from the
        // invoice stay empty, the others come from the line itself.
        const TFactuur* F = AContext.Facturen().Invoice(Line->FactuurID());
        const TLeverancier* L = F ? AContext.Leveranciers().Supplier(F->LeverancierID()) : nullptr;
        const QString Klasse =
            Line->KostIndex() < Klassen.Count() ? Klassen.KostKlasse(Line->KostIndex())->Naam() : QString();
        // A private cost shows a bare slash instead of a ratio; any other line joins its two
        // numbers, 50 and 1000 giving "50/1000".
        const bool Prive = Klasse.compare(cKostKlassePrive, Qt::CaseInsensitive) == 0;
        Rows.push_back({Line->FactuurID(), F ? DatumToStr(F->InvoerDatum()) : QString(),
                        F ? BedragToCurrStr(F->FactuurBedrag()) : QString(), L ? L->ShortRef() : QString(),
                        F ? F->Omschrijving() : QString(), Line->KavelStr(), Klasse,
                        F ? BedragToCurrStr(F->GetBedrag(Line->KostIndex())) : QString(),
                        Prive ? QStringLiteral("/")
                              : QStringLiteral("%1/%2").arg(Line->VerdeelSleutel()).arg(Line->Quotiteit()),
                        BedragToCurrStr(Line->IndividualKost())});
    }
    return Rows;
}

QString DirNameEindAfrekeningVerkoop(const QString& AYearFolder, int AVerkoopLot,
                                     const TEigenaars& AEigenaars, const TEigenaar& AEigenaar) {
    return AYearFolder + QStringLiteral("/Afrekeningen/") +
           SafeFileNamePart(QStringLiteral("Verkoop Lot %1 ").arg(AVerkoopLot) +
                            OwnerFileNamePart(AEigenaars, AEigenaar));
}

QString FileNameEindAfrekening(const QString& AYearFolder, int AVerkoopLot, const TBoekjaar& ABoekjaar,
                               const TEigenaars& AEigenaars, const TEigenaar& AEigenaar) {
    // The owner's name part stands in the folder name and again in the file name, so a change to
    // OwnerFileNamePart moves both.
    return DirNameEindAfrekeningVerkoop(AYearFolder, AVerkoopLot, AEigenaars, AEigenaar) +
           QStringLiteral("/Eindafrekening_") + SafeFileNamePart(ABoekjaar.BoekJaarAsString(0)) +
           QLatin1Char('_') + OwnerFileNamePart(AEigenaars, AEigenaar);
}

QString FileNameFacturenLijstVerkoop(const QString& AYearFolder, int AVerkoopLot, const TBoekjaar& ABoekjaar,
                                     const TEigenaars& AEigenaars, const TEigenaar& AEigenaar) {
    return DirNameEindAfrekeningVerkoop(AYearFolder, AVerkoopLot, AEigenaars, AEigenaar) +
           QStringLiteral("/FacturenLijst_") + SafeFileNamePart(ABoekjaar.BoekJaarAsString(0));
}

int InfoVerkoopLot(const TEigenaar& AEigenaar) {
    QString Info = AEigenaar.Afrekening().Info();
    const qsizetype At = Info.indexOf(QStringLiteral("[LotNr:"));
    if (At < 0) return -1;
    // 7 is the length of "[LotNr:", so "Eindafrekening [LotNr: 12]" leaves " 12]", then " 12" and
    // the number 12. The tag is matched case-sensitively, and without a closing bracket the whole
    // rest must read as a number.
    Info = Info.mid(At + 7);
    const qsizetype End = Info.indexOf(QLatin1Char(']'));
    if (End >= 0) Info = Info.left(End);
    bool Ok = false;
    const int LotNr = Info.trimmed().toInt(&Ok);
    return Ok ? LotNr : -1;
}

int AfrekeningVerkoopLot(const TModelContext& AContext, const TEigenaar& AEigenaar) {
    const int LotNr = InfoVerkoopLot(AEigenaar);
    // The record goes first because it names the sale that was settled; 0 counts as a valid sale
    // number, only a negative one leads to the search.
    return LotNr >= 0 ? LotNr : AContext.FindVerkoopLotNr(AEigenaar);
}

QString GetAfrekeningPDFFileName(const TModelContext& AContext, const QString& AYearFolder,
                                 const TEigenaar& AEigenaar) {
    const TBoekjaar* Boekjaar = AContext.ActiveBoekjaar();
    // An empty name means there is nothing to point to: no active year here, or no sale found for
    // an ex-owner below. A name that is returned is only composed, without a check here that the
    // file exists.
    if (!Boekjaar) return QString();
    if (!AEigenaar.IsExEigenaar())
        return FileNameIndividueleAfrekening(AYearFolder, *Boekjaar, AContext.Eigenaars(), AEigenaar) +
               QStringLiteral(".pdf");
    const int LotNr = AfrekeningVerkoopLot(AContext, AEigenaar);
    if (LotNr < 0) return QString();
    return FileNameEindAfrekening(AYearFolder, LotNr, *Boekjaar, AContext.Eigenaars(), AEigenaar) +
           QStringLiteral(".pdf");
}
