#include "Unit_OpvragingLogic.h"

#include "Unit_Helpers.h"

#include <algorithm>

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

bool ToggleVoldaan(TEigenaar& AEigenaar) {
    TOpvraging& o = AEigenaar.Opvraging();
    if (o.Opvraging().IsZero()) {
        return false;
    }
    o.SetVoldaan(!o.Voldaan());
    return true;
}

TOpvragingProposal ProposeNewOpvraging(const TEigenaars& AEigenaars) {
    TOpvragingProposal proposal;
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        const TOpvraging& o = AEigenaars.Eigenaar(i)->Opvraging();
        proposal.Total += o.Opvraging();
        if (proposal.Info.isEmpty()) {
            proposal.Info = o.Info();
        }
    }
    return proposal;
}

std::vector<TOpvragingShare> SharesInCents(const std::vector<TOpvragingShare>& AShares) {
    // The owner pays in cents and a bank payment settles a call only when it is exactly its
    // opposite: every share is rounded to the cent, and the cents the rounding gained or lost
    // go to the shares that rounding moved most, so that the calls still add up to the total.
    constexpr int64_t cent = Currency::Scale / 100;
    std::vector<TOpvragingShare> out = AShares;
    int64_t total = 0;
    int64_t rounded = 0;
    for (TOpvragingShare& share : out) {
        total += share.Bedrag.Units();
        share.Bedrag = RoundCurrencyHalfAway(share.Bedrag, 2);
        rounded += share.Bedrag.Units();
    }
    const int64_t target = RoundCurrencyHalfAway(Currency::FromUnits(total), 2).Units();
    const int64_t step = target > rounded ? cent : -cent;
    std::vector<size_t> order(out.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // How far each share moved against the direction the total has to go.
    const auto moved = [&](size_t AIndex) {
        return (AShares[AIndex].Bedrag.Units() - out[AIndex].Bedrag.Units()) * (step > 0 ? 1 : -1);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) { return moved(A) > moved(B); });
    for (size_t k = 0; rounded != target && !order.empty(); k = (k + 1) % order.size()) {
        out[order[k]].Bedrag = Currency::FromUnits(out[order[k]].Bedrag.Units() + step);
        rounded += step;
    }
    return out;
}

void ApplyNewOpvraging(TEigenaars& AEigenaars, const std::vector<TOpvragingShare>& AShares,
                       const QString& AInfo) {
    for (const TOpvragingShare& share : SharesInCents(AShares)) {
        TEigenaar* e = AEigenaars.Owner(share.ID);
        if (!e) {
            continue;
        }
        TOpvraging& o = e->Opvraging();
        o.SetOpvraging(share.Bedrag);
        o.SetVoldaan(false);
        o.SetBetaalDatum(0);
        o.SetReferentie(QString());
        o.SetDocNr(0);
        o.SetInfo(AInfo);
    }
}

void ClearAllOpvragingen(TEigenaars& AEigenaars) {
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        AEigenaars.Eigenaar(i)->Opvraging().Initialize();
    }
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

void ApplyOpvragingEdit(TEigenaar& AEigenaar, bool AVoldaan, const QString& AInfo) {
    AEigenaar.Opvraging().SetVoldaan(AVoldaan);
    AEigenaar.Opvraging().SetInfo(AInfo.trimmed());
}
