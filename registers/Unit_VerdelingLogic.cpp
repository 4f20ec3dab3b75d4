#include "Unit_VerdelingLogic.h"

#include "Unit_Eigenaars.h"
#include "Unit_KostKlassen.h"

Currency RoundToCentEven(Currency AValue) {
    return MulDivCurrency(AValue, 1, 100) * 100;
}

void TVerdelingModel::AddOwner(TRow ARow) {
    if (ARow.EigenaarID.startsWith(QLatin1Char('{'))) {
        return;
    }
    FRows.push_back(std::move(ARow));
}

void TVerdelingModel::LoadFromContext(const TEigenaars& AEigenaars, const TKostKlassen& AKlassen) {
    std::vector<int> classes;
    std::vector<TKey> keys;
    for (int i = 0; i < AKlassen.Count(); ++i) {
        const TKostKlasse* k = AKlassen.KostKlasse(i);
        if (i == 0 || !k->Fixed()) {
            classes.push_back(i);
            keys.push_back({k->Naam().trimmed(), k->CalculatedQuotiteit()});
        }
    }
    SetKeys(std::move(keys));
    FRows.clear();
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        const TEigenaar* e = AEigenaars.Eigenaar(i);
        TRow row;
        row.EigenaarID = AEigenaars.Strings(i);
        row.Eigenaar = e->Titel();
        row.Owner = e;
        for (int c : classes) {
            row.Shares.push_back(e->VerdeelSleutel(c));
        }
        row.Opvraging = e->Opvraging().Opvraging();
        row.Waarborgfonds = e->GarantieFonds();
        AddOwner(std::move(row));
    }
}

QStringList TVerdelingModel::KeyNames() const {
    QStringList names;
    for (const TKey& k : FKeys) {
        names << k.Naam;
    }
    names << QStringLiteral("Evenredige Verdeling");
    return names;
}

Currency TVerdelingModel::KeyValue(int ARow, int AKey) const {
    if (IsEqualSplitKey(AKey)) {
        return Count() == 0 ? Currency() : MulDivCurrency(FBedrag, 1, Count());
    }
    if (AKey < 0 || AKey >= static_cast<int>(FKeys.size())) {
        return Currency();
    }
    const uint32_t q = FKeys[static_cast<size_t>(AKey)].Quotiteit;
    const std::vector<uint32_t>& shares = Row(ARow).Shares;
    const uint32_t k = static_cast<size_t>(AKey) < shares.size() ? shares[static_cast<size_t>(AKey)] : 0;
    // A class in which no lot has a share divides nothing.
    return q == 0 ? Currency() : MulDivCurrency(FBedrag, k, q);
}

void TVerdelingModel::Fill(TVerdelingsType AType) {
    FSelectedKey = 0;
    for (int i = 0; i < Count(); ++i) {
        TRow& r = Row(i);
        r.VerdeelSleutel = KeyValue(i, 0);
        switch (AType) {
        case vtQuotiteit:
            r.ActualBedrag = r.VerdeelSleutel;
            break;
        case vtOpvraging:
            r.ActualBedrag = r.Opvraging;
            break;
        case vtWaarborgfonds:
            r.ActualBedrag = r.Waarborgfonds;
            break;
        case vtZero:
            r.ActualBedrag = Currency();
            break;
        }
    }
}

void TVerdelingModel::SelectKey(int AKey) {
    FSelectedKey = AKey;
    for (int i = 0; i < Count(); ++i) {
        Row(i).VerdeelSleutel = KeyValue(i, AKey);
        Row(i).ActualBedrag = Row(i).VerdeelSleutel;
    }
}

void TVerdelingModel::ReapplyKey() {
    if (FSelectedKey >= 0) {
        SelectKey(FSelectedKey);
    }
}

void TVerdelingModel::ClearAll() {
    FSelectedKey = -1;
    for (TRow& r : FRows) {
        r.VerdeelSleutel = Currency::FromInt(-1);
        r.ActualBedrag = Currency();
    }
}

void TVerdelingModel::EqualSplit() {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        Row(i).ActualBedrag = MulDivCurrency(FBedrag, 1, n);
    }
}

void TVerdelingModel::ApplyKeyToRow(int ARow) {
    if (FSelectedKey < 0 || ARow < 0 || ARow >= Count() || IsQuotiteit(ARow)) {
        return;
    }
    Row(ARow).ActualBedrag = KeyValue(ARow, FSelectedKey);
}

void TVerdelingModel::SetTypedAmount(int ARow, Currency ATyped) {
    TRow& r = Row(ARow);
    if (RoundToCentEven(r.ActualBedrag) != ATyped) {
        r.ActualBedrag = ATyped;
    }
}

bool TVerdelingModel::IsQuotiteit(int ARow) const {
    return RoundToCentEven(Row(ARow).ActualBedrag - Row(ARow).VerdeelSleutel).IsZero();
}

Currency TVerdelingModel::Total() const {
    Currency sum;
    for (const TRow& r : FRows) {
        sum += r.ActualBedrag;
    }
    return sum;
}

Currency TVerdelingModel::Rest() const {
    return RoundToCentEven(FBedrag - Total());
}
