/*
 * Works out, for a sold lot, which invoices straddle the transfer date and how much of the
 * seller's share falls to the buyer. CreateFactuurDetailsList passes the invoices one by one to
 * AddLine, which appends a line or silently skips the invoice, so the result can be empty. AddLine
 * counts the days and SplitShare turns them into a rounded amount.
 */
#include "Unit_VerkoopSplit.h"

#include "Unit_Facturen.h"
#include "Unit_Kavels.h"
#include "Unit_ModelContext.h"

#include <cmath>

namespace {
int Days(TDate AFrom, TDate ATo) {
    return static_cast<int>(DateOf(ATo) - DateOf(AFrom));
}

void AddLine(const TModelContext& AContext, const TFactuur& AFactuur, int ALotNr, TDate AVerkoopDatum,
             const QString& AVerkoperID, const QStringList& AKavelList,
             std::vector<std::unique_ptr<TVerkoopDetail>>& ALines) {
    if (!AFactuur.Periode()) return;
    const TDate Van = DateOf(AFactuur.BeginDatum()), Tem = DateOf(AFactuur.EindDatum()),
                Overgang = DateOf(AVerkoopDatum);
    // A transfer on the first day leaves the seller no days, and one after the last day leaves the
    // buyer none, so neither needs a split. On the last day itself the buyer has one day.
    if (!(Van < Overgang && Overgang <= Tem)) return;
    // A seller without a private amount starts from the map's default value; lot IDs that are not
    // found add nothing.
    Currency Share = AFactuur.PrivateKostverdeling().value(AVerkoperID);
    for (const QString& KavelID : AKavelList)
        if (const TKavel* Kavel = AContext.Kavels().Kavel(KavelID))
            Share = Share + Kavel->CalculateAandeel(AFactuur);
    if (Share.IsZero()) return;
    // Both end days count, hence the + 1. For 1 January to 31 December 2025 with transfer on 1
    // July: 365 days, 184 for the buyer and 181 for the seller.
    const int Totaal = Days(Van, Tem) + 1;
    const int Koper = Days(Overgang, Tem) + 1;
    auto Line = std::make_unique<TVerkoopDetail>();
    Line->SetLotNr(ALotNr);
    Line->SetProvType(QStringLiteral("F"));
    Line->SetReferentie(AFactuur.FactuurID());
    Line->SetID(AFactuur.LeverancierID());
    Line->SetOmschrijving(AFactuur.Omschrijving());
    Line->SetBedrag(AFactuur.FactuurBedrag());
    Line->SetAandeelLot(Share);
    Line->SetDateVan(Van);
    Line->SetDateTEM(Tem);
    Line->SetDagenTotaal(Totaal);
    Line->SetDagenVerkoper(Totaal - Koper);
    Line->SetTeVerdelen(SplitShare(Share, Totaal, Koper));
    ALines.push_back(std::move(Line));
}
} // namespace

// A share of 100.00 over 365 days with 184 for the buyer gives 504110 units, then 5041 cents:
// 50.41. The two roundings can differ from a single one: 51.496 cents becomes 5150 units and then
// 52 cents, not 51.
Currency SplitShare(Currency AShare, int ADagenTotaal, int ABuyerDays) {
    if (ADagenTotaal <= 0) return Currency();
    // nearbyint rounds ties to even in the default rounding mode.
    const auto Units = static_cast<int64_t>(
        std::nearbyint(static_cast<long double>(AShare.Units()) / ADagenTotaal * ABuyerDays));
    const auto Cents = static_cast<int64_t>(std::nearbyint(static_cast<long double>(Units) / 100));
    return Currency::FromCents(Cents);
}

std::vector<std::unique_ptr<TVerkoopDetail>> CreateFactuurDetailsList(const TModelContext& AContext,
                                                                      int ALotNr, TDate AVerkoopDatum,
                                                                      const QString& AVerkoperID,
                                                                      const QStringList& AKavelList) {
    std::vector<std::unique_ptr<TVerkoopDetail>> Lines;
    const TFacturen& Facturen = AContext.Facturen();
    for (int I = 0; I < Facturen.OverdrachtCount(); ++I)
        AddLine(AContext, *Facturen.OverdrachtFacturen().Objects(I), ALotNr, AVerkoopDatum, AVerkoperID,
                AKavelList, Lines);
    for (int I = 0; I < Facturen.Count(); ++I)
        AddLine(AContext, *Facturen.Factuur(I), ALotNr, AVerkoopDatum, AVerkoperID, AKavelList, Lines);
    return Lines;
}
