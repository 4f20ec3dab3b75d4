/*
 * Turns the cost classes into editable grid rows and back again. KostKlassenRows fills the rows,
 * KostKlassenPlanFromRows reads the edited rows into a plan, and ApplyKostKlassenRows runs that
 * plan on the model and then links the rows to the resulting classes. HasKlasse and Index form
 * that link: they let a renamed row still lead to its old class, so editing a name must leave them
 * untouched.
 */
#include "Unit_KostKlassenRows.h"

#include "UnitConstants.h"
#include "Unit_Facturen.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"

std::vector<TKostKlasseRow> KostKlassenRows(const TKostKlassen& AKlassen) {
    std::vector<TKostKlasseRow> rows;
    for (int r = 0; r < AKlassen.Count(); ++r) {
        const int index = AKlassen.ArrangeIndex(r);
        const TKostKlasse& k = *AKlassen.KostKlasse(index);
        TKostKlasseRow row;
        row.Naam = k.Naam();
        if (k.IsPrive()) {
            row.Quotiteit = QStringLiteral("/");
        } else if (k.Quotiteit() != 0) {
            row.Quotiteit = QString::number(k.Quotiteit());
        }
        row.HasKlasse = true;
        // Both fixed classes get 0 whatever their place in the list, which is how the delete check
        // recognises them.
        row.Index = k.Fixed() ? 0 : index;
        row.KlasseNaam = k.Naam();
        rows.push_back(row);
    }
    return rows;
}

namespace {
// An empty cell, "/", a negative number and one too large for 32 bits all read as 0.
uint32_t QuotiteitOf(const QString& AText) {
    bool ok = false;
    const uint32_t value = AText.trimmed().toUInt(&ok);
    return ok ? value : 0;
}
bool IsFixedRow(const TKostKlasseRow& ARow) {
    const QString naam = ARow.Naam.trimmed();
    return SameText(naam, cKostKlasseAlgemeen) || SameText(naam, cKostKlassePrive);
}
} // namespace

TKostKlassenPlan KostKlassenPlanFromRows(const std::vector<TKostKlasseRow>& ARows) {
    TKostKlassenPlan plan;
    for (const TKostKlasseRow& row : ARows) {
        const QString naam = row.Naam.trimmed();
        if (SameText(naam, cKostKlasseAlgemeen)) {
            plan.AlgemeenQuotiteit = QuotiteitOf(row.Quotiteit);
        } else if (!naam.isEmpty() && !IsFixedRow(row)) {
            // A row with Index 3 carries on class 2 of the plan's numbering; -1 means that it
            // carries on none, which is also what Index 0 gives.
            plan.Klassen.push_back({naam, QuotiteitOf(row.Quotiteit), row.HasKlasse ? row.Index - 1 : -1});
        }
    }
    return plan;
}

bool KostKlassenRowsUnchanged(const TKostKlassen& AKlassen, const std::vector<TKostKlasseRow>& ARows) {
    const std::vector<TKostKlasseRow> held = KostKlassenRows(AKlassen);
    if (held.size() != ARows.size()) return false;
    for (size_t i = 0; i < held.size(); ++i) {
        const TKostKlasseRow& a = held[i];
        const TKostKlasseRow& b = ARows[i];
        // Two variable classes that swapped places differ in Index. Names compare with case,
        // quotities as numbers, so an empty cell equals "0".
        if (!b.HasKlasse || a.Index != b.Index || a.Naam != b.Naam.trimmed() ||
            QuotiteitOf(a.Quotiteit) != QuotiteitOf(b.Quotiteit))
            return false;
    }
    return true;
}

void ApplyKostKlassenRows(TModelContext& AContext, std::vector<TKostKlasseRow>& ARows) {
    TKostKlassenRemap(AContext).Apply(KostKlassenPlanFromRows(ARows), KostKlassenFormRemapErrors());
    const TKostKlassen& klassen = AContext.KostKlassen();
    for (TKostKlasseRow& row : ARows) {
        // Linked again by name, because the indexes from before Apply may not fit the new list.
        const QString naam = row.Naam.trimmed();
        const int index = naam.isEmpty() ? -1 : klassen.FindIndex(naam);
        row.HasKlasse = index >= 0;
        row.Index = index >= 0 && !klassen.KostKlasse(index)->Fixed() ? index : 0;
        row.KlasseNaam = index >= 0 ? klassen.Strings(index) : QString();
    }
}

QString KostKlasseDeleteRefusal(const TModelContext& AContext, const TKostKlasseRow& ARow) {
    if (!ARow.HasKlasse) {
        return {};
    }
    // Index 0 is one of the fixed classes, which never go.
    if (ARow.Index == 0 || KostKlasseHasBookings(AContext.Facturen(), ARow.Index)) {
        // Names the row by its present cell text, which can differ from KlasseNaam after typing.
        return QStringLiteral("VerdeelSleutel <") + ARow.Naam +
               QStringLiteral("> kan niet worden verwijderd.") + QLatin1Char('\r') +
               QStringLiteral("Op deze Kostklasse zijn reeds facturen geboekt.");
    }
    return {};
}
