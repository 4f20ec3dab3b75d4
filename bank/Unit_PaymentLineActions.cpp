#include "Unit_PaymentLineActions.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"

#include <functional>

namespace {
QString PartyName(const TModelContext& AContext, const TLineParty& AParty) {
    if (AParty.Kind == tpEigenaar) {
        const TEigenaar* owner = AContext.Eigenaars().Owner(AParty.ID);
        return owner ? owner->Titel() : AParty.ID;
    }
    if (AParty.Kind == tpLeverancier) {
        const TLeverancier* supplier = AContext.Leveranciers().Supplier(AParty.ID);
        return supplier ? supplier->Naam() : AParty.ID;
    }
    return AParty.ID;
}

int KindOf(const TBetalingsInfo& ALine) {
    return ALine.Dagboek() ? ALine.Dagboek()->ID() : -1;
}

using TMatch = std::function<bool(const TBetalingsInfo&)>;

// The first line of the list that matches; nil when none.
const TBetalingsInfo* FirstIn(const TBetalingsOverzicht& AList, const TMatch& AMatch) {
    for (const auto& line : AList)
        if (AMatch(*line)) return line.get();
    return nullptr;
}

// Removes the first matching line of every owner (AEveryOwner) or of the first owner
// that has one; answers whether one went.
bool RemoveFromOwners(TModelContext& AContext, const TMatch& AMatch, bool AEveryOwner) {
    bool removed = false;
    for (int i = 0; i < AContext.Eigenaars().Count(); ++i) {
        TBetalingsOverzicht& list = AContext.Eigenaars().Eigenaar(i)->BetalingsOverzicht();
        if (const TBetalingsInfo* line = FirstIn(list, AMatch)) {
            list.Extract(line);
            removed = true;
            if (!AEveryOwner) return true;
        }
    }
    return removed;
}

bool RemoveFromSuppliers(TModelContext& AContext, const TMatch& AMatch) {
    for (int i = 0; i < AContext.Leveranciers().Count(); ++i) {
        TBetalingsOverzicht* list = AContext.Leveranciers().Leverancier(i)->BetalingsOverzicht();
        if (const TBetalingsInfo* line = list ? FirstIn(*list, AMatch) : nullptr) {
            list->Extract(line);
            return true;
        }
    }
    return false;
}

bool RemoveFromLedger(TModelContext& AContext, const TMatch& AMatch) {
    TGrootBoekList& ledger = AContext.GrootBoekList();
    for (int i = 0; i < ledger.Count(); ++i) {
        if (const TBetalingsInfo* line = FirstIn(ledger.BetalingsInfo(i)->BetalingsOverzicht(), AMatch)) {
            ledger.DeleteBoeking(i, line);
            return true;
        }
    }
    return false;
}
} // namespace

TBetalingsOverzicht* PartyOverzicht(const TModelContext& AContext, const TLineParty& AParty) {
    switch (AParty.Kind) {
    case tpEigenaar: {
        TEigenaar* owner = AContext.Eigenaars().Owner(AParty.ID);
        return owner ? &owner->BetalingsOverzicht() : nullptr;
    }
    case tpLeverancier: {
        TLeverancier* supplier = AContext.Leveranciers().Supplier(AParty.ID);
        return supplier ? supplier->BetalingsOverzicht() : nullptr;
    }
    case tpGrootBoekRekening: {
        const int index = AContext.GrootBoekList().FindIndex(AParty.ID);
        return index >= 0 ? &AContext.GrootBoekList().BetalingsInfo(index)->BetalingsOverzicht() : nullptr;
    }
    default:
        return nullptr;
    }
}

QString DeleteMismatchText(const TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo& ALine) {
    return QStringLiteral("Mismatch: Transactie werd toegewezen aan ") + ALine.Naam() + QLatin1Char('\r') +
           QStringLiteral(" maar ") + PartyName(AContext, AParty) + QStringLiteral(" is geselecteerd!");
}

QString DeleteQuestion(const TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo& ALine) {
    const QString name = PartyName(AContext, AParty);
    switch (ALine.TypeVerrichting()) {
    case tVerdeling:
        return name + QStringLiteral(" - Verdeling ongedaan maken?");
    case tVerdelingVerkoop:
        return name + QStringLiteral(" - Verdeling n.a.v. verkoop verwijderen?");
    case TInterneOverboeking:
        return name + QStringLiteral(" - Interne overboeking van ") + BedragToStr(ALine.Bedrag()) +
               QStringLiteral(" ongedaan maken?");
    default:
        return name + QStringLiteral(" - Dagboek ") + (ALine.Dagboek() ? ALine.Dagboek()->Dagboek() : QString()) +
               QStringLiteral(", Bedrag ") + BedragToStr(ALine.Bedrag()) + QStringLiteral(" verwijderen?");
    }
}

bool DeletePaymentLine(TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo* ALine) {
    TBetalingsOverzicht* list = ALine ? PartyOverzicht(AContext, AParty) : nullptr;
    if (!list || list->IndexOf(ALine) < 0) {
        return false;
    }
    const TTypeVerrichting type = ALine->TypeVerrichting();
    const int kind = KindOf(*ALine);
    const int docNr = ALine->DocNr();
    const Currency bedrag = ALine->Bedrag();
    const QString referentie = ALine->Referentie();
    if (AParty.Kind == tpGrootBoekRekening) {
        AContext.GrootBoekList().DeleteBoeking(AParty.ID, ALine);
    } else {
        list->Extract(ALine);
    }
    auto same = [=](const TBetalingsInfo& L) {
        return L.TypeVerrichting() == type && KindOf(L) == kind && L.DocNr() == docNr;
    };
    if (type == tVerdeling) {
        RemoveFromOwners(AContext, same, true);
        RemoveFromSuppliers(AContext, same);
        // Only lines of this split: another split of the same amount shares the
        // reference, and taking its owner lines would leave its supplier line alone.
        RemoveFromOwners(AContext, [=](const TBetalingsInfo& L) {
            return L.TypeVerrichting() == type && L.DocNr() == docNr && L.Referentie() == referentie;
        }, true);
    } else if (type == tVerdelingVerkoop) {
        RemoveFromOwners(AContext, [=](const TBetalingsInfo& L) {
            return same(L) && L.Referentie() == referentie && L.Bedrag() == -bedrag;
        }, false);
    } else if (type == TInterneOverboeking) {
        const TMatch counter = [=](const TBetalingsInfo& L) { return same(L) && L.Bedrag() == -bedrag; };
        RemoveFromOwners(AContext, counter, false) || RemoveFromSuppliers(AContext, counter) ||
            RemoveFromLedger(AContext, counter);
    }
    AContext.SetSaveOptions({soBetalingsOverzicht});
    return true;
}
