#pragma once
#include "UnitConstants.h"

#include <QString>
#include <vector>

// One amount split over the current owners by a key: each owner's share K of the key's
// total Q gives K x amount / Q, rounded to four decimals; no owner takes a remainder.
class TVerdelingModel {
public:
    struct TRow {
        QString EigenaarID;
        QString Eigenaar;
        uint32_t VerdeelSleutel = 0;
        Currency ActualBedrag;
    };
    // Former owners (IDs starting with "{") are left out.
    void AddOwner(const QString& AID, const QString& ANaam, uint32_t AShare);
    void SetBedrag(Currency ABedrag) { FBedrag = ABedrag; }
    Currency Bedrag() const { return FBedrag; }
    // Zero rows when there are no current owners.
    int Count() const { return static_cast<int>(FRows.size()); }
    TRow& Row(int AIndex) { return FRows[static_cast<size_t>(AIndex)]; }

    // Every row by its share; a key whose shares add up to 0 gives 0.
    void ApplyKey();
    void ApplyKey(int ARow);
    void ClearAll();
    // A typed amount; one that shows the same at two decimals as the row's key share
    // keeps the key share with its four decimals.
    void SetTypedAmount(int ARow, const QString& AText);
    // The row still holds its key share (compared at two decimals).
    bool IsQuotiteit(int ARow) const;
    Currency Total() const;
    // "Bekrachtigen" is offered when what is left rounds to 0,00.
    bool CanConfirm() const;

private:
    Currency KeyShare(int ARow) const;
    Currency FBedrag;
    std::vector<TRow> FRows;
};
