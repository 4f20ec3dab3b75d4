#pragma once
// The split of an amount over the owners, without the dialog.
#include "UnitConstants.h"

#include <QString>
#include <QStringList>
#include <vector>

class TEigenaar;
class TEigenaars;
class TKostKlassen;

// What each owner's row starts with: the share of the amount by the general key, the
// owner's call for funds, the owner's reserve-fund amount, or nothing.
enum TVerdelingsType { vtQuotiteit, vtOpvraging, vtWaarborgfonds, vtZero };

// One amount split over the current owners, every row in cents as it will be booked. A
// key is a cost class: each owner's share K of the class's total Q gives his part of
// K x amount / Q; the last key, "Evenredige Verdeling", gives every row its part of
// amount / rows; the parts follow the program's one cents rule (SplitInCents), so that a
// key's rows add up to the amount. Lots outside the rows (a former owner's) keep their
// part out of the rows, which then shows as the rest. The split can only be confirmed
// when the rest is 0.
class TVerdelingModel {
public:
    struct TKey {
        QString Naam;
        uint32_t Quotiteit = 0; // Q: the class's total of shares
    };
    struct TRow {
        QString EigenaarID;
        QString Eigenaar;
        std::vector<uint32_t> Shares; // K per key
        Currency Opvraging;
        Currency Waarborgfonds;
        const TEigenaar* Owner = nullptr;
        // The share by the key last applied to every row; -1 after ClearAll.
        Currency VerdeelSleutel;
        Currency ActualBedrag;
    };

    // The class keys, before "Evenredige Verdeling".
    void SetKeys(std::vector<TKey> AKeys) { FKeys = std::move(AKeys); }
    // Former owners (IDs starting with "{") are left out.
    void AddOwner(TRow ARow);
    // The keys of the cost classes: "Algemeen", then the classes that are not fixed; the
    // current owners in list order with their shares, call and reserve fund.
    void LoadFromContext(const TEigenaars& AEigenaars, const TKostKlassen& AKlassen);

    // The amount to split, taken to the cent.
    void SetBedrag(Currency ABedrag);
    Currency Bedrag() const { return FBedrag; }
    // Zero rows when there are no current owners.
    int Count() const { return static_cast<int>(FRows.size()); }
    TRow& Row(int AIndex) { return FRows[static_cast<size_t>(AIndex)]; }
    const TRow& Row(int AIndex) const { return FRows[static_cast<size_t>(AIndex)]; }

    // The class names and, last, "Evenredige Verdeling".
    QStringList KeyNames() const;
    int KeyCount() const { return static_cast<int>(FKeys.size()) + 1; }
    bool IsEqualSplitKey(int AKey) const { return AKey == static_cast<int>(FKeys.size()); }
    // -1 when no key is chosen (after ClearAll).
    int SelectedKey() const { return FSelectedKey; }

    // The first key selected; every row's key share by it and its amount by AType.
    void Fill(TVerdelingsType AType);
    // Every row's key share and amount by key AKey.
    void SelectKey(int AKey);
    // The chosen key again, after the amount changed; nothing when none is chosen.
    void ReapplyKey();
    // No key, every amount 0 and no row holding its key share.
    void ClearAll();
    // Every row amount / rows; the key shares stay.
    void EqualSplit();
    // The chosen key on one row, when the row no longer holds its key share.
    void ApplyKeyToRow(int ARow);
    // A typed amount, taken to the cent as it is shown.
    void SetTypedAmount(int ARow, Currency ATyped);
    // The row's cell as it reads while it is typed in, read as the cell is read when it is
    // left: taken when it is an amount so far ("12," is 12), the row left as it was while it
    // is none ("1,2,"), so that the totals follow each key without a word. False when it was
    // not taken.
    bool SetTypingText(int ARow, const QString& AText);

    // The row still holds its key share.
    bool IsQuotiteit(int ARow) const;
    // The sum of the rows, as they are shown.
    Currency Total() const;
    // The amount less the rows.
    Currency Rest() const;
    bool CanConfirm() const { return Rest().IsZero(); }

    // The part key AKey gives row ARow; a class without shares gives 0.
    Currency KeyValue(int ARow, int AKey) const;
    // The parts key AKey gives every row.
    std::vector<Currency> KeyParts(int AKey) const;

private:
    Currency FBedrag;
    int FSelectedKey = 0;
    std::vector<TKey> FKeys;
    std::vector<TRow> FRows;
};

// To the cent, ties to even.
Currency RoundToCentEven(Currency AValue);
