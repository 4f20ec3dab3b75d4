#pragma once
// The journals and the lot types of the active year.
#include "UnitConstants.h"
#include "Unit_BaseStringList.h"

// Lot types, keys only; the reader always holds "Kavel".
class TRubrieken : public TBaseStringList<TKeyOnly> {};

// Journals keyed by their code, in sheet order.
class TDagboeken : public TBaseStringList<TDagboek> {
public:
    TDagboek* Dagboek(int AIndex) const { return Objects(AIndex); }
    void SetDagboek(int AIndex, std::unique_ptr<TDagboek> ADagboek) {
        SetObject(AIndex, std::move(ADagboek));
    }
    // The journal with code ADB (case ignored), nullptr when absent.
    TDagboek* FindDagBoek(const QString& ADB) const;
    // The same, only when the journal is of kind AID.
    TDagboek* FindDagBoek(uint8_t AID, const QString& ADB) const;
};
