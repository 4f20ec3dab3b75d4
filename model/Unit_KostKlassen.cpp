/*
 * Computes a share of an amount and fills the cost class list in a fixed order. AddKostKlasse
 * enforces that order, on which ArrangeIndex and IsPriveIndex rely when they take the last place
 * as Privé.
 */
#include "Unit_KostKlassen.h"

#include "UnitConstants.h"

bool ShareOfAmount(Currency AAmount, uint32_t AShare, uint32_t ATotal, Currency& AResult) {
    if (ATotal == 0) {
        AResult = Currency();
        return false;
    }
    AResult = MulDivCurrency(AAmount, AShare, ATotal);
    return true;
}

TKostKlasse::TKostKlasse(const QString& AKostKlasse, uint32_t AQuotiteit, bool AFixed)
    : FNaam(AKostKlasse), FQuotiteit(AQuotiteit), FFixed(AFixed) {
    FKostList.SetSorted(true);
}

bool TKostKlasse::IsFixedName() const {
    return SameText(FNaam, cKostKlasseAlgemeen) || SameText(FNaam, cKostKlassePrive);
}

void TKostKlassen::AddKostKlasse(std::unique_ptr<TKostKlasse> AKostKlasse) {
    const QString naam = AKostKlasse->Naam();
    if (!AKostKlasse->IsFixedName()) {
        if (Count() < FFixedKlassen) {
            throw EMervaloError(QStringLiteral("DEBUG: niet alle fixed kostklassen zijn toegevoegd"));
        }
        // With two classes this inserts at 1, so Privé moves from 1 to 2 and stays last.
        InsertObject(Count() - 1, naam, std::move(AKostKlasse));
        return;
    }
    if (!AKostKlasse->Fixed()) {
        throw EMervaloError(QStringLiteral("ERROR 361: Kostklasse ") + naam +
                            QStringLiteral(" is not fixed"));
    }
    if (SameText(naam, cKostKlasseAlgemeen) && Count() != 0) {
        throw EMervaloError(
            QStringLiteral("DEBUG: Kostklasse Algemeen dient als eerste te worden toegevoegd"));
    }
    // The exact count also refuses a second Privé, since the list then holds at least two.
    if (SameText(naam, cKostKlassePrive) && Count() != 1) {
        throw EMervaloError(QStringLiteral("DEBUG: Kostklasse Privé dient als tweede te worden toegevoegd"));
    }
    AddObject(naam, std::move(AKostKlasse));
}

// With five classes, position 1 gives 4, 2 gives 1 and 4 gives 3.
int TKostKlassen::ArrangeIndex(int i) const {
    if (i == 0) {
        return 0;
    }
    return i == 1 ? Count() - 1 : i - 1;
}

bool TKostKlassen::IsPriveIndex(int AIndex) const {
    // PriveIndex() is -1 for an empty list, which an AIndex of -1 would otherwise match.
    return AIndex >= 0 && AIndex == PriveIndex();
}
