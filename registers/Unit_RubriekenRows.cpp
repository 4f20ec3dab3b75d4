/*
 * Keeps the lot type rules apart from the form: which type is protected, how a rename reaches the
 * lots and how grid names refill the register.
 */
#include "Unit_RubriekenRows.h"

#include "Unit_Dagboeken.h"
#include "Unit_Kavels.h"
#include "Unit_StrCompare.h"

bool IsProtectedRubriek(const QString& AName) {
    // Spaces around the name are ignored but case counts, so " Kavel " is protected and "kavel" is
    // not.
    return AName.trimmed() == QStringLiteral("Kavel");
}

QString RubriekDeleteRefusal(const QString& AName) {
    if (!IsProtectedRubriek(AName)) {
        return {};
    }
    return QStringLiteral("KavelType \"") + AName.trimmed() +
           QStringLiteral("\" kan niet verwijderd worden: elke nieuwe kavel krijgt dit type.");
}

int UpdateRubriekenInKavels(TKavels& AKavels, const QString& AOldVal, const QString& ANewVal) {
    if (AOldVal == ANewVal) {
        return 0;
    }
    int changed = 0;
    for (int i = 0; i < AKavels.Count(); ++i) {
        TKavel* kavel = AKavels.KavelIndex(i);
        // Ignoring case here lets a rename from "garage" to "Garage" also reach a lot that holds
        // "GARAGE".
        if (SameText(kavel->Rubriek(), AOldVal)) {
            kavel->SetRubriek(ANewVal);
            ++changed;
        }
    }
    return changed;
}

void RubriekenFromRows(TRubrieken& ARubrieken, const QStringList& ANames) {
    ARubrieken.Clear();
    for (const QString& name : ANames) {
        if (!name.trimmed().isEmpty()) {
            ARubrieken.Add(name.trimmed());
        }
    }
}
