#include "Unit_VerdelingLogic.h"

#include "Unit_Helpers.h"

void TVerdelingModel::AddOwner(const QString& AID, const QString& ANaam, uint32_t AShare) {
    if (AID.startsWith(QLatin1Char('{'))) {
        return;
    }
    FRows.push_back({AID, ANaam, AShare, Currency()});
}

Currency TVerdelingModel::KeyShare(int ARow) const {
    int64_t q = 0;
    for (const TRow& r : FRows) {
        q += r.VerdeelSleutel;
    }
    if (q == 0) {
        return Currency();
    }
    return MulDivCurrency(FBedrag, FRows[static_cast<size_t>(ARow)].VerdeelSleutel, q);
}

void TVerdelingModel::ApplyKey() {
    for (int i = 0; i < Count(); ++i) {
        ApplyKey(i);
    }
}

void TVerdelingModel::ApplyKey(int ARow) {
    FRows[static_cast<size_t>(ARow)].ActualBedrag = KeyShare(ARow);
}

void TVerdelingModel::ClearAll() {
    for (TRow& r : FRows) {
        r.ActualBedrag = Currency();
    }
}

void TVerdelingModel::SetTypedAmount(int ARow, const QString& AText) {
    TRow& r = FRows[static_cast<size_t>(ARow)];
    if (AText == BedragToStr(r.ActualBedrag)) {
        return;
    }
    r.ActualBedrag = IsValidFloatStr(AText) ? StrToBedrag(AText) : Currency();
}

bool TVerdelingModel::IsQuotiteit(int ARow) const {
    return BedragToStr(FRows[static_cast<size_t>(ARow)].ActualBedrag) == BedragToStr(KeyShare(ARow));
}

Currency TVerdelingModel::Total() const {
    Currency sum;
    for (const TRow& r : FRows) {
        sum += r.ActualBedrag;
    }
    return sum;
}

bool TVerdelingModel::CanConfirm() const {
    return RoundCurrencyHalfAway(FBedrag - Total(), 2).IsZero();
}
