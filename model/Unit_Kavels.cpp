/*
 * Answers what share a lot has in a cost class, finds and sorts lots, checks that each has an
 * owner, and groups them per lot type. A cost line stores IDs and a class index only and asks
 * ModelContext() for its shares on each call, so it follows later changes to the lot or class.
 */
#include "Unit_Kavels.h"

#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"

uint32_t TKavelKost::Quotiteit() const {
    return ModelContext().KostKlassen().KostKlasse(FKostIndex)->CalculatedQuotiteit();
}

uint32_t TKavelKost::KostSleutel() const {
    const TKavel* kavel = ModelContext().Kavels().Kavel(KavelID());
    // A line whose lot is not in the register has share 0; an index the lot has no share for still
    // raises.
    return kavel ? kavel->KostSleutel(FKostIndex) : 0;
}

TKavel::TKavel(const QString& AKavelID) : FKavelID(AKavelID), FRubriek(QStringLiteral("Kavel")) {}

uint32_t TKavel::KostSleutel(int AIndex) const {
    if (AIndex < 0 || AIndex >= static_cast<int>(FKostsleutels.size())) {
        throw EArgumentOutOfRange();
    }
    return FKostsleutels[AIndex];
}

uint32_t TKavel::GetVerdeelSleutel(uint8_t AKostIndex) const {
    // Tested first, so a private class gets its own error and never a share that happens to stand
    // at that index.
    if (ModelContext().KostKlassen().IsPriveIndex(AKostIndex)) {
        throw EMervaloError(QStringLiteral("ERROR ZQK-012: A Kavel does not have a private kost"));
    }
    return KostSleutel(AKostIndex);
}

TDate TKavel::AankoopDatum() const {
    // Relies on the sales being kept oldest first.
    return FVerkoopList.empty() ? 0 : FVerkoopList.back()->VerkoopDatum();
}

TKavel* TKavels::Kavel(const QString& AID) const {
    const int i = FindIndex(AID);
    return i < 0 ? nullptr : Objects(i);
}

void TKavels::Sort() {
    if (Sorted()) {
        TBaseStringList<TKavel>::Sort();
        return;
    }
    // In natural order lot "2" comes before "10".
    SortEntries(CompareNatural);
}

bool TKavels::DeleteKavel(const QString& AKavelID) {
    return DeleteKey(AKavelID, QStringLiteral("Error 17: Kavel "));
}

bool TKavels::CheckAllekavelsToegekend(TKavel*& AKavel) const {
    const TEigenaars& eigenaars = ModelContext().Eigenaars();
    for (int i = 0; i < Count(); ++i) {
        // AKavel is written only when a lot fails; an empty register counts as fully assigned.
        if (!eigenaars.IsEigenaar(Objects(i)->EigenaarID())) {
            AKavel = Objects(i);
            return false;
        }
    }
    return true;
}

bool TKavels::AlleKavelsToegekend() const {
    TKavel* ignored = nullptr;
    return CheckAllekavelsToegekend(ignored);
}

std::unique_ptr<TKavelListPerRubriek> GenerateKavelListPerRubriek(const std::vector<TKavel*>& AKavelList) {
    auto result = std::make_unique<TKavelListPerRubriek>();
    for (const TKavel* kavel : AKavelList) {
        int i = result->FindIndex(kavel->Rubriek());
        if (i < 0) {
            i = result->AddObject(kavel->Rubriek(), std::make_unique<TEigenaarKavelInfo>());
        }
        TEigenaarKavelInfo* info = result->Objects(i);
        info->SetKavelList(info->KavelList().isEmpty()
                               ? kavel->KavelID()
                               : info->KavelList() + QStringLiteral(", ") + kavel->KavelID());
        // A lot without shares adds 0, because KostSleutel(0) would raise for it.
        info->SetVerdeelSleutel(info->VerdeelSleutel() +
                                (kavel->KostSleutels().empty() ? 0 : kavel->KostSleutel(0)));
    }
    for (int i = 0; i < result->Count(); ++i) {
        TEigenaarKavelInfo* info = result->Objects(i);
        // A single ID needs no sorting.
        if (info->KavelList().contains(QLatin1Char(','))) {
            // A separate string, since SortDelimitedText clears its result before it reads the
            // text.
            QString sorted;
            SortDelimitedText(info->KavelList(), QLatin1Char(','), sorted);
            info->SetKavelList(sorted);
        }
    }
    return result;
}
