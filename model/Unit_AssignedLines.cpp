#include "Unit_AssignedLines.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"

namespace {
const QString cAssignedJournal = QStringLiteral("ZICHT");
}

void TAssignedLines::Build(const TModelContext& AContext) {
    FByDocNr.clear();
    const TEigenaars& owners = AContext.Eigenaars();
    const TLeveranciers& suppliers = AContext.Leveranciers();
    // Room for every line at once: the index is built again at each count.
    size_t lines = 0;
    for (int i = 0; i < owners.Count(); ++i) {
        lines += size_t(owners.Eigenaar(i)->BetalingsOverzicht().Count());
    }
    for (int i = 0; i < suppliers.Count(); ++i) {
        if (const TBetalingsOverzicht* overview = suppliers.Leverancier(i)->BetalingsOverzicht()) {
            lines += size_t(overview->Count());
        }
    }
    FByDocNr.reserve(lines);
    for (int i = 0; i < owners.Count(); ++i) {
        for (const auto& line : owners.Eigenaar(i)->BetalingsOverzicht()) {
            Add(line.get(), owners.Eigenaar(i), nullptr);
        }
    }
    for (int i = 0; i < suppliers.Count(); ++i) {
        if (const TBetalingsOverzicht* overview = suppliers.Leverancier(i)->BetalingsOverzicht()) {
            for (const auto& line : *overview) {
                Add(line.get(), nullptr, suppliers.Leverancier(i));
            }
        }
    }
}

void TAssignedLines::Add(const TBetalingsInfo* ALine, TEigenaar* AEigenaar, TLeverancier* ALeverancier) {
    if (ALine && ALine->Dagboek() && SameText(ALine->Dagboek()->Dagboek(), cAssignedJournal)) {
        FByDocNr[ALine->DocNr()].push_back({ALine, AEigenaar, ALeverancier});
    }
}

bool TAssignedLines::Find(const TVerrichting& AVerrichting, TEigenaar*& AEigenaar,
                          TLeverancier*& ALeverancier) const {
    AEigenaar = nullptr;
    ALeverancier = nullptr;
    const auto bucket = FByDocNr.find(AVerrichting.DocNr());
    if (bucket == FByDocNr.end()) {
        return false;
    }
    // The rule of the owners' and suppliers' own searches: for an owner's line with a
    // document number the reference settles it, a supplier's line must carry the amount too.
    auto matches = [&](const TEntry& AEntry) {
        return TBetalingsOverzicht::HoldsVerrichting(*AEntry.Line, AVerrichting,
                                                     AEntry.Leverancier != nullptr &&
                                                         TLeveranciers::cVerrichtingAlwaysAmount);
    };
    for (bool owners : {true, false}) {
        for (const TEntry& entry : bucket->second) {
            if ((entry.Eigenaar != nullptr) == owners && matches(entry)) {
                AEigenaar = entry.Eigenaar;
                ALeverancier = entry.Leverancier;
                return true;
            }
        }
    }
    return false;
}

bool TAssignedLines::Holds(const TVerrichting& AVerrichting) const {
    TEigenaar* eigenaar = nullptr;
    TLeverancier* leverancier = nullptr;
    return Find(AVerrichting, eigenaar, leverancier);
}
