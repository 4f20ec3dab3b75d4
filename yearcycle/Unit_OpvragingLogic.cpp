#include "Unit_OpvragingLogic.h"

#include "Unit_CentShares.h"

#include "Unit_Helpers.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_ModelContext.h"

#include <algorithm>
#include <tuple>

QString VoldaanText(const TOpvraging& AOpvraging) {
    if (AOpvraging.Opvraging().IsZero()) {
        return QStringLiteral("/");
    }
    return AOpvraging.Voldaan() ? QStringLiteral("Ok") : QStringLiteral("FALSE");
}

QStringList OpvragingRow(const TEigenaars& AEigenaars, int AIndex) {
    const TEigenaar& e = *AEigenaars.Eigenaar(AIndex);
    const TOpvraging& o = e.Opvraging();
    QStringList row;
    row << QString::number(AIndex) << e.ID() << e.Titel() << BedragToCurrStr(o.Opvraging()) << VoldaanText(o)
        << o.Info();
    // Payment data only for a call that was paid; an open call shows none, and neither does a
    // call of 0 (after "Clear All" it keeps the old payment date, which no longer belongs to it).
    if (!o.Voldaan() || o.Opvraging().IsZero()) {
        row << QString() << QString() << QString() << QString() << QString();
        return row;
    }
    const TBetalingsInfo* payment = e.FindBetalingsInfo(QStringLiteral("ZICHT"), o.DocNr());
    row << DatumToStr(o.BetaalDatum()) << (payment ? payment->Omschrijving() : QString())
        << (payment ? payment->Mededeling() : QString()) << o.Referentie()
        << (o.Referentie().isEmpty() ? QString() : QString::number(o.DocNr()));
    return row;
}

bool ToggleVoldaan(TModelContext& AContext, TEigenaar& AEigenaar) {
    const TOpvraging& o = AEigenaar.Opvraging();
    if (o.Opvraging().IsZero()) {
        return false;
    }
    SetOpvragingVoldaan(AContext, AEigenaar, !o.Voldaan());
    return true;
}

TOpvragingProposal ProposeNewOpvraging(const TEigenaars& AEigenaars) {
    TOpvragingProposal proposal;
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        const TOpvraging& o = AEigenaars.Eigenaar(i)->Opvraging();
        proposal.Total -= o.Opvraging();
        if (proposal.Info.isEmpty()) {
            proposal.Info = o.Info();
        }
    }
    return proposal;
}

std::vector<TOpvragingShare> SharesInCents(const std::vector<TOpvragingShare>& AShares) {
    // The owner pays in cents and a bank payment settles a call when it is its opposite in
    // cents: the calls are kept in cents, adding up to their total taken to the cent, by the
    // program's one cents rule.
    std::vector<Currency> amounts;
    Currency total;
    for (const TOpvragingShare& share : AShares) {
        amounts.push_back(share.Bedrag);
        total += share.Bedrag;
    }
    amounts = ::SharesInCents(RoundCurrencyHalfAway(total, 2), amounts);
    std::vector<TOpvragingShare> out = AShares;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].Bedrag = amounts[i];
    }
    return out;
}

namespace {
// What a call holds that a save writes.
auto CallFields(const TOpvraging& A) {
    return std::make_tuple(A.Opvraging(), A.Voldaan(), A.BetaalDatum(), A.Referentie(), A.DocNr(),
                           A.Mededeling(), A.Info());
}
} // namespace

bool ApplyNewOpvraging(TModelContext& AContext, const std::vector<TOpvragingShare>& AShares,
                       const QString& AInfo) {
    bool changed = false;
    for (const TOpvragingShare& share : SharesInCents(AShares)) {
        TEigenaar* e = AContext.Eigenaars().Owner(share.ID);
        if (!e) {
            continue;
        }
        const auto before = CallFields(e->Opvraging());
        // The call overwritten forgets its payment, as "Clear All" makes it: the payment
        // keeps its mark, or it would settle the new call too.
        MarkOpvragingPayment(AContext, *e);
        TOpvraging& o = e->Opvraging();
        o.SetOpvraging(-share.Bedrag);
        // A call that asks nothing is settled, as the closing makes it: nothing could ever
        // settle it otherwise, and the next call would be refused for good.
        o.SetVoldaan(share.Bedrag.IsZero());
        o.SetBetaalDatum(0);
        o.SetReferentie(QString());
        o.SetDocNr(0);
        o.SetFreedDocNr(0);
        o.SetInfo(AInfo);
        changed = changed || CallFields(o) != before;
    }
    return changed;
}

bool ClearAllOpvragingen(TModelContext& AContext) {
    const TEigenaars& eigenaars = AContext.Eigenaars();
    bool changed = false;
    for (int i = 0; i < eigenaars.Count(); ++i) {
        TOpvraging& call = eigenaars.Eigenaar(i)->Opvraging();
        const auto before = CallFields(call);
        // The call forgets its payment here; the payment's mark keeps it from the next call.
        MarkOpvragingPayment(AContext, *eigenaars.Eigenaar(i));
        call.Initialize();
        changed = changed || CallFields(call) != before;
    }
    return changed;
}

QString OpvragingUpdatesMessage(int ACount) {
    if (ACount < 1) {
        return {};
    }
    if (ACount == 1) {
        return QStringLiteral("Er werden 1 opvragingen bijgewerkt");
    }
    return QStringLiteral("Er werden ") + QString::number(ACount) + QStringLiteral(" opvragingen bijgewerkt");
}

void ApplyOpvragingEdit(TModelContext& AContext, TEigenaar& AEigenaar, bool AVoldaan, const QString& AInfo) {
    SetOpvragingVoldaan(AContext, AEigenaar, AVoldaan);
    AEigenaar.Opvraging().SetInfo(AInfo.trimmed());
}
