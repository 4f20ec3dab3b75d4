/*
 * Closes a fiscal year in memory by taking the closing balance of each register, emptying the
 * register and reopening it with that balance. The cost distribution is brought up to date first,
 * because the owners' balances depend on it. Balances are read before the entries behind them are
 * cleared, an order each step has to keep. Apart from that, two functions fill snapshots of
 * opening and closing balances by ID, and the comparisons tell whether a closed year still agrees
 * with what was carried over. Closing balances must be taken while the year's entries are still in
 * the registers.
 */
#include "Unit_VoorlopigeAfsluiting.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_OverdrachtData.h"
#include "Unit_RekeningList.h"
#include "Unit_VerkoopDetails.h"

namespace {

// A carry-over line: journal "DVO", dated on the first day of the next year.
std::unique_ptr<TBetalingsInfo> OverdrachtLijn(TModelContext& AContext, TDate AOVR2, Currency ABedrag,
                                               const QString& AOmschrijving, const QString& AMededeling,
                                               const QString& AInfo) {
    // The caller owns the new line and passes it on to an owner, a supplier or a ledger account.
    // Number and tick-off start at 0, as the line stands for a balance and not for a document.
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(AContext.Dagboeken().FindDagBoek(4, QStringLiteral("DVO")));
    line->SetDatum(AOVR2);
    line->SetBedrag(ABedrag);
    line->SetOmschrijving(AOmschrijving);
    line->SetMededeling(AMededeling);
    line->SetInfo(AInfo);
    line->SetAfpunting(0);
    line->SetDocNr(0);
    line->SetTypeVerrichting(tOverdracht);
    return line;
}

void TransformEigenaars(TModelContext& AContext, const TNieuwePeriode& P) {
    TEigenaars& owners = AContext.Eigenaars();
    const QString afs1 = DatumToStr(P.AFS1);
    for (int i = 0; i < owners.Count(); ++i) {
        TEigenaar& owner = *owners.Eigenaar(i);
        // Taken before the payment overview is cleared and the settlement reset at the end of this
        // pass; both the opening line and a former owner's call are built from it.
        const Currency saldo = SaldoBijAfsluiting(owner);
        const bool ex = owner.IsExEigenaar();
        std::unique_ptr<TBetalingsInfo> line;
        if (ex) {
            line = OverdrachtLijn(AContext, P.OVR2, saldo, QStringLiteral("Ex-Eigenaar"),
                                  QStringLiteral("Balans eindafrekening na verkoop"),
                                  saldo.IsZero() ? QStringLiteral("Afrekening voldaan")
                                                 : QStringLiteral("Afrekening nog te voldoen"));
        } else {
            line = OverdrachtLijn(AContext, P.OVR2, saldo, QStringLiteral("Overdracht vorig boekjaar"),
                                  QStringLiteral("Stand bijdrage zichtrekening op ") + afs1,
                                  QStringLiteral("Saldo bij opening boekjaar"));
        }
        owner.SetOverdrachtVorigBoekjaar(std::move(line));

        // The owner's single call for funds is reused, so each of its fields is set again below;
        // one left out would keep its value from the closed year.
        TOpvraging& call = owner.Opvraging();
        if (ex) {
            call.SetOpvraging(saldo);
            call.SetInfo(saldo.IsZero() ? QString()
                                        : QStringLiteral("Bedrag nog te vereffenen n.a.v. verkoop"));
        } else {
            // What his settlement asked, to the cent; the opening line keeps the books' saldo.
            const Currency balans = owner.Afrekening().AskedBalans();
            call.SetOpvraging(balans);
            // A negative balance is money the owner still has to pay in, any other is worded as
            // money to pay back. At exactly 0 nothing is open, and the call is marked as paid
            // below.
            call.SetInfo(balans < Currency()
                             ? QStringLiteral("Opvraging werkkapitaal bij opening boekjaar")
                             : QStringLiteral("Terug te storten werkkapitaal bij opening boekjaar"));
        }
        call.SetVoldaan(call.Opvraging().IsZero());
        call.SetBetaalDatum(0);
        call.SetReferentie(QString());
        call.SetDocNr(0);

        // Only now may these be emptied, as the saldo and the asked balance above came from the
        // closing year's state.
        owner.BetalingsOverzicht().Clear();
        owner.Afrekening().Initialize();
    }
}

void TransformFacturen(TFacturen& AFacturen, const TNieuwePeriode& P) {
    // Invoices carried from earlier years stay only as long as their period reaches into the new
    // year. The loop runs backwards so that a deletion does not shift the entries still to be
    // checked.
    TBaseStringList<TFactuur>& carried = AFacturen.OverdrachtFacturen();
    for (int i = carried.Count() - 1; i >= 0; --i) {
        if (!IsFactuurInPeriode(*carried.Objects(i), P.OVR2, P.AFS2)) {
            carried.Delete(i);
        }
    }
    // Carried in the year's own order, below those carried from earlier years.
    for (int i = 0; i < AFacturen.Count(); ++i) {
        const TFactuur& invoice = *AFacturen.Factuur(i);
        if (IsFactuurInPeriode(invoice, P.OVR2, P.AFS2)) {
            // A copy is carried because the original is deleted from the year's own list below.
            // With a new year from 1/1/2024 to 31/12/2024, an invoice for 1/12/2023 to 29/2/2024
            // is carried and one that ends on 31/12/2023 is not.
            std::unique_ptr<TFactuur> copy = invoice.Copy();
            copy->SetOverdrachtFactuur(true);
            carried.AddObject(AFacturen.Strings(i), std::move(copy));
        }
    }
    for (int i = AFacturen.Count() - 1; i >= 0; --i) {
        const QString id = AFacturen.Strings(i);
        // Walking from the last invoice keeps each one the last of its journal, so its
        // counter steps back; an invoice the list refuses still leaves the new year.
        if (AFacturen.DeleteFactuur(id) < 0 && i < AFacturen.Count()) {
            AFacturen.Delete(i);
        }
    }
}

// Sale records, sale costs and invoice lines are emptied together, so that no line stays behind
// for a sale that is gone. The lots themselves stay.
void TransformVerkoop(TModelContext& AContext) {
    TKavels& lots = AContext.Kavels();
    for (int i = 0; i < lots.Count(); ++i) {
        TKavel& lot = *lots.KavelIndex(i);
        lot.VerkoopList().clear();
        lot.VerkoopKostList().Clear();
    }
    AContext.VerkoopDetails().Clear();
}

void TransformRekening(TRekeningList& ARekening, TDate AOVR2, TDateTime ANu) {
    // The closing balance must be held before the opening entry is overwritten and the entries are
    // cleared. Both bank accounts pass through here, each with its own balance.
    const Currency balans = ARekening.Balans();
    TVerrichting& opening = ARekening.OverdrachtVorigBoekjaar();
    opening.SetValutaDatum(AOVR2);
    opening.SetBoekDatum(AOVR2);
    opening.SetBedrag(balans);
    ARekening.SetLaatstBijgewerkt(ANu);
    ARekening.Clear();
}

void TransformLeveranciers(TModelContext& AContext, const TNieuwePeriode& P) {
    TLeveranciers& suppliers = AContext.Leveranciers();
    for (int i = 0; i < suppliers.Count(); ++i) {
        TBetalingsOverzicht* overview = suppliers.Leverancier(i)->BetalingsOverzicht();
        if (!overview) {
            continue;
        }
        // Read before the overview is emptied. A supplier whose balance is 0 starts the new year
        // with an empty overview, and the snapshots leave such a supplier out as well.
        const Currency balans = overview->Balans();
        overview->Clear();
        if (!balans.IsZero()) {
            overview->Add(OverdrachtLijn(AContext, P.OVR2, balans,
                                         LeverancierOverdrachtOmschrijving(P.OVR1, P.AFS1),
                                         LeverancierOverdrachtMededeling(P.AFS1), QString()));
        }
    }
}

void TransformGrootBoek(TModelContext& AContext, const TNieuwePeriode& P) {
    TGrootBoekList& ledger = AContext.GrootBoekList();
    const QString period = DatumToStr(P.OVR1) + QLatin1Char('-') + DatumToStr(P.AFS1);
    // The index moves on only past an account that is kept. After a deletion the next account has
    // taken the same position: with balances 0 and 50, deleting the first puts the second at index
    // 0, where the next pass finds it.
    int i = 0;
    while (i < ledger.Count()) {
        TGrootBoekRekening* account = ledger.BetalingsInfo(i);
        // An entry without an account counts as balance 0 and is removed, so past the test below
        // the pointer is not null.
        const Currency balans = account ? account->Balans() : Currency();
        if (balans.IsZero()) {
            ledger.Delete(i);
            continue;
        }
        account->BetalingsOverzicht().Clear();
        account->BetalingsOverzicht().Add(OverdrachtLijn(
            AContext, P.OVR2, balans, QStringLiteral("Stand Rekening einde boekjaar ") + period,
            QStringLiteral("Balans Grootboek Rekening op ") + DatumToStr(P.AFS1), QString()));
        ++i;
    }
}

// A register without an opening line counts as opening with 0.
Currency OpeningBedrag(const TBetalingsInfo* ALine) {
    return ALine ? ALine->Bedrag() : Currency();
}

bool SameSaldi(const TOverdrachtData::TSaldoMap& A, const TOverdrachtData::TSaldoMap& B) {
    // With equal sizes, finding every key of A in B also proves that B has no key of its own. A
    // key held by one side only is a difference, even when its amount is 0.
    if (A.size() != B.size()) {
        return false;
    }
    for (auto it = A.cbegin(); it != A.cend(); ++it) {
        const auto other = B.constFind(it.key());
        if (other == B.cend() || other.value() != it.value()) {
            return false;
        }
    }
    return true;
}

} // namespace

QString LeverancierOverdrachtOmschrijving(TDate AOVR1, TDate AAFS1) {
    return QStringLiteral("Openstaand bedrag boekjaar ") + DatumToStr(AOVR1) + QLatin1Char('-') +
           DatumToStr(AAFS1);
}

QString LeverancierOverdrachtMededeling(TDate AAFS1) {
    return QStringLiteral("Balans leverancier op ") + DatumToStr(AAFS1);
}

bool IsFactuurInPeriode(const TFactuur& AFactuur, TDate AVan, TDate ATot) {
    // Without this test, two dates of 0 would be compared as if they were real days.
    if (AFactuur.BeginDatum() == 0 && AFactuur.EindDatum() == 0) {
        return false;
    }
    return CompareDatum(AFactuur.BeginDatum(), ATot) <= 0 && CompareDatum(AFactuur.EindDatum(), AVan) >= 0;
}

// Former owners are passed over, so they do not hold up the answer; a settlement number of 0 or
// less means that the settlement has not been made yet.
bool AfrekeningenAangemaakt(const TEigenaars& AEigenaars) {
    if (AEigenaars.Count() == 0) {
        return false;
    }
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        const TEigenaar& owner = *AEigenaars.Eigenaar(i);
        if (!owner.IsExEigenaar() && owner.Afrekening().VolgNr() <= 0) {
            return false;
        }
    }
    return true;
}

TDate DefaultNieuwAFS(TDate AAFS1) {
    // From 29/2/2024 this gives 28/2/2025, and from 28/2/2023 it gives 28/2/2024, which is then
    // not the last day of the month.
    return DateOf(IncMonth(AAFS1, 12));
}

TDate EenJaarVanaf(TDate AOVR) {
    // A year that starts on 1/1/2024 ends on 31/12/2024: twelve months on is 1/1/2025, less one
    // day.
    return DateOf(IncMonth(AOVR, 12)) - 1;
}

void TransformRegistersToNewYear(TModelContext& AContext, const TNieuwePeriode& APeriode, TDateTime ANu) {
    // These two calls must come before any transformation: SaldoBijAfsluiting needs current costs,
    // and the steps below remove the invoices and sales of the closing year.
    AContext.Kavels().CalculateKavelKosten();
    AContext.Eigenaars().CreateInvoiceList();
    TransformEigenaars(AContext, APeriode);
    TransformFacturen(AContext.Facturen(), APeriode);
    TransformVerkoop(AContext);
    TransformRekening(AContext.ZichtRekening(), APeriode.OVR2, ANu);
    TransformRekening(AContext.SpaarRekening(), APeriode.OVR2, ANu);
    TransformLeveranciers(AContext, APeriode);
    TransformGrootBoek(AContext, APeriode);
}

void FillOverdrachtData(TModelContext& AContext, TOverdrachtData& AData) {
    AData.EigenaarsSaldo().clear();
    AData.LeveranciersSaldo().clear();
    AData.GrootBoekSaldo().clear();
    // The ID map is optional; without one the balances are still filled in, but the link between
    // the two IDs of a former owner is not recorded.
    if (AData.EigenaarIDs()) {
        AData.EigenaarIDs()->clear();
    }
    const TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const TEigenaar& owner = *owners.Eigenaar(i);
        // A former owner found in the sale history is stored under the ID found there, and the map
        // leads from that ID back to his present one. Other owners keep their own ID as key.
        QString key = owner.ID();
        QString exID;
        if (owner.IsExEigenaar() && AContext.EigenaarInVerkoopHistoriek(owner.ID(), exID) &&
            !exID.isEmpty()) {
            key = exID;
            if (AData.EigenaarIDs()) {
                AData.EigenaarIDs()->insert(exID, owner.ID());
            }
        }
        // Owners are stored at 0 too, unlike the suppliers and ledger accounts below, so that an
        // owner with nothing to carry over is still found by his key.
        AData.EigenaarsSaldo().insert(key, OpeningBedrag(owner.OverdrachtVorigBoekjaar()));
    }
    const TLeveranciers& suppliers = AContext.Leveranciers();
    for (int i = 0; i < suppliers.Count(); ++i) {
        const TLeverancier& supplier = *suppliers.Leverancier(i);
        const Currency amount =
            supplier.BetalingsOverzicht() ? OpeningBedrag(supplier.OverdrachtVorigBoekjaar()) : Currency();
        if (!amount.IsZero()) {
            AData.LeveranciersSaldo().insert(supplier.ID(), amount);
        }
    }
    const TGrootBoekList& ledger = AContext.GrootBoekList();
    for (int i = 0; i < ledger.Count(); ++i) {
        const TGrootBoekRekening* account = ledger.BetalingsInfo(i);
        const Currency amount = account ? OpeningBedrag(account->OverdrachtVorigBoekjaar()) : Currency();
        if (!amount.IsZero()) {
            AData.GrootBoekSaldo().insert(ledger.Strings(i), amount);
        }
    }
    AData.SetSaldoZichtrekening(AContext.ZichtRekening().Balans());
    AData.SetSaldoSpaarRekening(AContext.SpaarRekening().Balans());
}

Currency SaldoBijAfsluiting(const TEigenaar& AEigenaar) {
    // 1200.00 paid against 1350.50 in costs gives -150.50, an amount still owed; a positive result
    // is in the owner's favour.
    return AEigenaar.ActualSaldo() - AEigenaar.ActualCost();
}

void CalculateOverdrachtData(TModelContext& AContext, TOverdrachtData& AData) {
    // Recomputed as in TransformRegistersToNewYear, so that both work from the same owners'
    // balances.
    AContext.Kavels().CalculateKavelKosten();
    AContext.Eigenaars().CreateInvoiceList();
    AData.EigenaarsSaldo().clear();
    AData.LeveranciersSaldo().clear();
    AData.GrootBoekSaldo().clear();
    const TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const TEigenaar& owner = *owners.Eigenaar(i);
        AData.EigenaarsSaldo().insert(owner.ID(), SaldoBijAfsluiting(owner));
    }
    const TLeveranciers& suppliers = AContext.Leveranciers();
    for (int i = 0; i < suppliers.Count(); ++i) {
        const TLeverancier& supplier = *suppliers.Leverancier(i);
        // Leaves out suppliers with a balance of 0, as FillOverdrachtData does; SameSaldi would
        // otherwise see an extra key as a change.
        if (supplier.BetalingsOverzicht() && !supplier.BetalingsOverzicht()->IsEmpty() &&
            !supplier.Balans().IsZero()) {
            AData.LeveranciersSaldo().insert(supplier.ID(), supplier.Balans());
        }
    }
    const TGrootBoekList& ledger = AContext.GrootBoekList();
    for (int i = 0; i < ledger.Count(); ++i) {
        const TGrootBoekRekening* account = ledger.BetalingsInfo(i);
        AData.GrootBoekSaldo().insert(ledger.Strings(i), account ? account->Balans() : Currency());
    }
    AData.SetSaldoZichtrekening(AContext.ZichtRekening().Balans());
    AData.SetSaldoSpaarRekening(AContext.SpaarRekening().Balans());
}

// Walks the owners of AData1 only; an owner found just in ADataLastBKJ is not looked at. The walk
// stops at the first difference, so an unknown owner later in the order raises nothing then.
bool OverdrachtEigenaarsChanged(const TOverdrachtData& AData1, const TOverdrachtData& ADataLastBKJ) {
    const TOverdrachtData::TSaldoMap& old = ADataLastBKJ.EigenaarsSaldo();
    for (auto it = AData1.EigenaarsSaldo().cbegin(); it != AData1.EigenaarsSaldo().cend(); ++it) {
        const auto found = old.constFind(it.key());
        if (found == old.cend()) {
            // An unknown owner with nothing to carry over does not affect the next year.
            if (it.value().IsZero()) {
                continue;
            }
            throw EMervaloError(QStringLiteral("Error 610: ") + it.key() +
                                QStringLiteral(" no longer exists! - DVO = ") + BedragToCurrStr(it.value()));
        }
        if (found.value() != it.value()) {
            return true;
        }
    }
    return false;
}

bool CompareOverdrachtLeveranciers(const TOverdrachtData& AData1, const TOverdrachtData& ADataLastBKJ) {
    return SameSaldi(AData1.LeveranciersSaldo(), ADataLastBKJ.LeveranciersSaldo());
}

bool CompareOverdrachtGrootboek(const TOverdrachtData& AData1, const TOverdrachtData& ADataLastBKJ) {
    return SameSaldi(AData1.GrootBoekSaldo(), ADataLastBKJ.GrootBoekSaldo());
}
