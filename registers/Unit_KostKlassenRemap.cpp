/*
 * Renumbers the variable cost classes in the class, lot and invoice registers in one go. Each
 * lot's keys and each invoice's amounts hold one entry for "Algemeen" at index 0 and one per
 * variable class after it; "Privé" has none. Apply first checks these lengths and the plan, then
 * builds new keys, amounts, classes and names aside, and only then swaps them in.
 * KostKlasseHasBookings changes nothing and tells whether a class still carries amounts.
 */
#include "Unit_KostKlassenRemap.h"

#include "UnitConstants.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"

#include <memory>

TRemapErrors KavelsFormRemapErrors() {
    const QString invoices =
        QStringLiteral("Error 162: aantal kostverdelingen en variabele kostklassen not identical");
    return {QStringLiteral("Error 163: aantal kostsleutels en variabele kostklassen not identical"), invoices,
            invoices, true};
}

TRemapErrors KostKlassenFormRemapErrors() {
    return {
        QStringLiteral("Error 061: Number of variable Kostklassen and Kavel-Kostsleutels are not identical"),
        QStringLiteral("Error 062: aantal kostverdelingen en variabele kostklassen not identical"),
        QStringLiteral("Error 063: aantal kostverdelingen en variabele kostklassen not identical"), false};
}

namespace {
// Every invoice that carries class amounts: carried over first, then the current year.
std::vector<TFactuur*> AllInvoices(TFacturen& AFacturen) {
    std::vector<TFactuur*> all;
    all.reserve(size_t(AFacturen.OverdrachtCount() + AFacturen.Count()));
    for (int i = 0; i < AFacturen.OverdrachtCount(); ++i) {
        all.push_back(AFacturen.OverdrachtFacturen().Objects(i));
    }
    for (int i = 0; i < AFacturen.Count(); ++i) {
        all.push_back(AFacturen.Factuur(i));
    }
    return all;
}

// Stops at the first wrong count, so the order decides which error is shown when several registers
// are off: current invoices, carried over, lots, or else lots, carried over, current invoices.
void CheckCounts(TModelContext& AContext, const TRemapErrors& AErrors, size_t AExpected) {
    const TFacturen& facturen = AContext.Facturen();
    auto lots = [&] {
        for (int i = 0; i < AContext.Kavels().Count(); ++i) {
            if (AContext.Kavels().KavelIndex(i)->KostSleutels().size() != AExpected) {
                throw EMervaloError(AErrors.Kavels);
            }
        }
    };
    auto invoices = [&](const TBaseStringList<TFactuur>& AList, const QString& AError) {
        for (int i = 0; i < AList.Count(); ++i) {
            if (AList.Objects(i)->KostVerdeling().size() != AExpected) {
                throw EMervaloError(AError);
            }
        }
    };
    if (AErrors.InvoicesFirst) {
        invoices(facturen, AErrors.Facturen);
        invoices(facturen.OverdrachtFacturen(), AErrors.OverdrachtFacturen);
        lots();
    } else {
        lots();
        invoices(facturen.OverdrachtFacturen(), AErrors.OverdrachtFacturen);
        invoices(facturen, AErrors.Facturen);
    }
}

// A source counts variable classes from 0, so with three old classes 0 to 2 are valid, and -1
// marks a new class. The list of seen names starts with the fixed ones and grows with each class,
// so a name may not repeat a fixed name or an earlier one, whatever its case.
void CheckPlan(const TKostKlassenPlan& APlan, int AOldCount) {
    QStringList seen = {cKostKlasseAlgemeen, cKostKlassePrive};
    for (const TKlasseRemap& k : APlan.Klassen) {
        if (k.Naam.trimmed().isEmpty()) {
            throw EMervaloError(QStringLiteral("Error: VerdeelSleutel zonder naam"));
        }
        for (const QString& s : seen) {
            if (SameText(s, k.Naam)) {
                throw EMervaloError(QLatin1Char('"') + k.Naam + QStringLiteral("\" bestaat reeds."));
            }
        }
        if (k.Bron < -1 || k.Bron >= AOldCount) {
            throw EMervaloError(QStringLiteral("Error: VerdeelSleutel ") + k.Naam +
                                QStringLiteral(" verwijst naar een onbekende kostklasse"));
        }
        seen << k.Naam;
    }
}

// Index 0 ("Algemeen") as it was, then one value per new class from its source.
template <typename T> std::vector<T> Remapped(const std::vector<T>& AOld, const TKostKlassenPlan& APlan) {
    // Old values 10, 20, 30 with sources 1, -1, 0 give 10, 30, 0, 20: a source is one lower than
    // its index here, because index 0 is "Algemeen".
    std::vector<T> result;
    result.reserve(APlan.Klassen.size() + 1);
    result.push_back(AOld.at(0));
    for (const TKlasseRemap& k : APlan.Klassen) {
        result.push_back(k.Bron < 0 ? T() : AOld.at(size_t(k.Bron) + 1));
    }
    return result;
}
} // namespace

void TKostKlassenRemap::Apply(const TKostKlassenPlan& APlan, const TRemapErrors& AErrors,
                              const TKavelSleutels& AShownKeys) {
    TKostKlassen& klassen = FContext.KostKlassen();
    TKavels& kavels = FContext.Kavels();
    TFacturen& facturen = FContext.Facturen();
    if (klassen.Count() < 2) {
        throw EMervaloError(QStringLiteral("DEBUG: niet alle fixed kostklassen zijn toegevoegd"));
    }
    // The variable classes are those between the two fixed ones: with 5 classes v is 3, and every
    // lot and invoice must hold 4 values.
    const int v = klassen.Count() - 2;
    CheckCounts(FContext, AErrors, size_t(v) + 1);
    CheckPlan(APlan, v);

    // Everything new is worked out aside first.
    std::vector<std::vector<uint32_t>> keys;
    keys.reserve(size_t(kavels.Count()));
    for (int i = 0; i < kavels.Count(); ++i) {
        const TKavel* kavel = kavels.KavelIndex(i);
        // This is a copy, so laying the shown keys over it leaves the lot itself untouched until
        // the swap.
        std::vector<uint32_t> old = kavel->KostSleutels();
        const auto shown = AShownKeys.constFind(kavel);
        if (shown != AShownKeys.cend()) {
            // The copy below writes as many keys as are shown, so a different length would run
            // past the end or leave old keys standing.
            if (shown->size() != old.size()) {
                throw EMervaloError(AErrors.Kavels);
            }
            // The general key stays the stored one; the class keys are the ones shown.
            std::copy(shown->begin() + 1, shown->end(), old.begin() + 1);
        }
        keys.push_back(Remapped(old, APlan));
        if (OnRecordDone) {
            OnRecordDone();
        }
    }
    // New amounts are matched to invoices by position, so this same list serves both the
    // calculation and the swap.
    const std::vector<TFactuur*> invoices = AllInvoices(facturen);
    std::vector<std::vector<Currency>> amounts;
    amounts.reserve(invoices.size());
    for (const TFactuur* f : invoices) {
        amounts.push_back(Remapped(f->KostVerdeling(), APlan));
        if (OnRecordDone) {
            OnRecordDone();
        }
    }
    QStringList names;
    std::vector<std::unique_ptr<TKostKlasse>> newClasses;
    for (const TKlasseRemap& k : APlan.Klassen) {
        names << k.Naam;
        newClasses.push_back(std::make_unique<TKostKlasse>(k.Naam, k.Quotiteit, false));
    }
    QStringList invoiceNames;
    // The invoices' own names for the two fixed classes are kept when present. A list with a
    // single name has only the first, so the last falls back to the standard name.
    invoiceNames << (facturen.KostKlasse().isEmpty() ? cKostKlasseAlgemeen : facturen.KostKlasse().first())
                 << names
                 << (facturen.KostKlasse().size() < 2 ? cKostKlassePrive : facturen.KostKlasse().last());

    // Every check passed: the new state replaces the old one.
    for (int i = 0; i < kavels.Count(); ++i) {
        // After the swap keys holds the old values, which are freed when Apply returns.
        kavels.KavelIndex(i)->KostSleutels().swap(keys[size_t(i)]);
    }
    for (size_t i = 0; i < invoices.size(); ++i) {
        invoices[i]->KostVerdeling().swap(amounts[i]);
    }
    klassen.KostKlasse(0)->SetQuotiteit(APlan.AlgemeenQuotiteit);
    // Deleting at index 1 until two classes remain removes the variable ones and keeps "Algemeen"
    // in front and "Privé" behind.
    while (klassen.Count() > 2) {
        klassen.Delete(1);
    }
    for (auto& k : newClasses) {
        // The name is copied first because the next call hands k over, and the order in which a
        // call's arguments are evaluated is not fixed.
        const QString naam = k->Naam();
        // Inserting just before the last class keeps "Privé" at the end and the new classes in
        // plan order: the first lands at index 1, the second at 2.
        klassen.InsertObject(klassen.Count() - 1, naam, std::move(k));
    }
    kavels.VarKostKlasse().swap(names);
    facturen.KostKlasse().swap(invoiceNames);
    // This comes last, once the new classes and the lots' new keys are both in place.
    klassen.CalculateQuotiteiten();
}

bool KostKlasseHasBookings(const TFacturen& AFacturen, int AIndex) {
    (void)AFacturen.KostKlasseTotal(AIndex); // checks the names and the index
    // TFacturen is itself the list of current invoices; the cast gives both pointers the same
    // type, so one loop covers both lists.
    for (const TBaseStringList<TFactuur>* list :
         {static_cast<const TBaseStringList<TFactuur>*>(&AFacturen), &AFacturen.OverdrachtFacturen()}) {
        for (int i = 0; i < list->Count(); ++i) {
            // Each amount is tested on its own: 50.00 on one invoice and -50.00 on another total
            // 0, yet the class counts as booked.
            if (!list->Objects(i)->GetBedrag(AIndex).IsZero()) {
                return true;
            }
        }
    }
    return false;
}
