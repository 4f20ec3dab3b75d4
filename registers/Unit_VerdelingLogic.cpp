/*
 * Divides one amount over owner rows and keeps two figures per row: the share by the key and the
 * amount actually assigned. Keys, rows and the amount have to be set before Fill or SelectKey,
 * since a later change of amount reaches the rows only through another call such as ReapplyKey.
 * The methods that apply a key get their figures from KeyParts, and Rest measures the assigned
 * amounts against the total.
 */
#include "Unit_VerdelingLogic.h"

#include "Unit_CentShares.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"

Currency RoundToCentEven(Currency AValue) {
    // Dividing by 100 pushes the digits behind the cent out of the four decimals a Currency keeps,
    // and that is where the rounding happens: 0.125 becomes 0.0012 and then 0.12.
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
        // Class 0 is kept even when it is fixed. The positions kept here are used again for the
        // shares below, so that Shares[n] belongs to key n.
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

std::vector<Currency> TVerdelingModel::KeyParts(int AKey) const {
    std::vector<uint64_t> weights;
    weights.reserve(FRows.size() + 1);
    if (IsEqualSplitKey(AKey)) {
        weights.assign(FRows.size(), 1);
    } else if (AKey >= 0 && AKey < static_cast<int>(FKeys.size())) {
        uint64_t rows = 0;
        for (const TRow& r : FRows) {
            const uint32_t k =
                static_cast<size_t>(AKey) < r.Shares.size() ? r.Shares[static_cast<size_t>(AKey)] : 0;
            weights.push_back(k);
            rows += k;
        }
        // A class in which no lot has a share divides nothing; the lots outside the rows
        // take their part of the amount with them.
        const uint64_t q = FKeys[static_cast<size_t>(AKey)].Quotiteit;
        if (q == 0) {
            return std::vector<Currency>(FRows.size());
        }
        // The shares outside the rows form one extra weight. With 100.00 to split, Q 1000 and rows
        // of 600 and 300, the weights are 600, 300 and 100; the parts are 60.00, 30.00 and 10.00,
        // and the resize below drops the last, which then shows up in Rest.
        weights.push_back(q > rows ? q - rows : 0);
    } else {
        return std::vector<Currency>(FRows.size());
    }
    std::vector<Currency> parts = SplitInCents(FBedrag, weights);
    parts.resize(FRows.size());
    return parts;
}

Currency TVerdelingModel::KeyValue(int ARow, int AKey) const {
    if (ARow < 0 || ARow >= Count()) {
        return Currency();
    }
    // The whole split is worked out for one row, because the cents of a part depend on the other
    // rows.
    return KeyParts(AKey)[static_cast<size_t>(ARow)];
}

void TVerdelingModel::Fill(TVerdelingsType AType) {
    FSelectedKey = 0;
    const std::vector<Currency> parts = KeyParts(0);
    for (int i = 0; i < Count(); ++i) {
        TRow& r = Row(i);
        r.VerdeelSleutel = parts[static_cast<size_t>(i)];
        switch (AType) {
        case vtQuotiteit:
            r.ActualBedrag = r.VerdeelSleutel;
            break;
        case vtOpvraging:
            r.ActualBedrag = RoundCurrencyHalfAway(r.Opvraging, 2);
            break;
        case vtWaarborgfonds:
            r.ActualBedrag = RoundCurrencyHalfAway(r.Waarborgfonds, 2);
            break;
        case vtZero:
            r.ActualBedrag = Currency();
            break;
        }
    }
}

void TVerdelingModel::SelectKey(int AKey) {
    FSelectedKey = AKey;
    const std::vector<Currency> parts = KeyParts(AKey);
    for (int i = 0; i < Count(); ++i) {
        // Both figures are overwritten, so amounts typed by hand are lost here and through
        // ReapplyKey.
        Row(i).VerdeelSleutel = parts[static_cast<size_t>(i)];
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
        // The -1 differs from the zero amount, so IsQuotiteit answers false for each row after
        // this.
        r.VerdeelSleutel = Currency::FromInt(-1);
        r.ActualBedrag = Currency();
    }
}

void TVerdelingModel::EqualSplit() {
    // The equal split is the last key, one past the class keys. FSelectedKey is left alone, so
    // ReapplyKey still returns to the key chosen earlier.
    const std::vector<Currency> parts = KeyParts(KeyCount() - 1);
    for (int i = 0; i < Count(); ++i) {
        Row(i).ActualBedrag = parts[static_cast<size_t>(i)];
    }
}

void TVerdelingModel::ApplyKeyToRow(int ARow) {
    if (FSelectedKey < 0 || ARow < 0 || ARow >= Count() || IsQuotiteit(ARow)) {
        return;
    }
    Row(ARow).ActualBedrag = KeyValue(ARow, FSelectedKey);
}

void TVerdelingModel::SetBedrag(Currency ABedrag) {
    FBedrag = RoundCurrencyHalfAway(ABedrag, 2);
}

void TVerdelingModel::SetTypedAmount(int ARow, Currency ATyped) {
    Row(ARow).ActualBedrag = RoundCurrencyHalfAway(ATyped, 2);
}

bool TVerdelingModel::SetTypingText(int ARow, const QString& AText) {
    Currency typed;
    if (!TryStrToBedrag(AText, typed)) {
        return false;
    }
    SetTypedAmount(ARow, typed);
    return true;
}

bool TVerdelingModel::IsQuotiteit(int ARow) const {
    return Row(ARow).ActualBedrag == Row(ARow).VerdeelSleutel;
}

Currency TVerdelingModel::Total() const {
    Currency sum;
    for (const TRow& r : FRows) {
        sum += r.ActualBedrag;
    }
    return sum;
}

Currency TVerdelingModel::Rest() const {
    // Negative when the rows hold more than the amount: 100.00 against rows of 60.00 and 45.00
    // gives -5.00.
    return FBedrag - Total();
}
