/*
 * Tests a document's link, name and date in that order and returns the first refusal with its
 * field, or an empty one.
 */
#include "Unit_AVLogic.h"

#include "Unit_Helpers.h"
#include "Unit_VerslagenAV.h"

TAVRefusal AVEntryRefusal(const QString& ALink, const QString& ANaam, const QString& ADatum) {
    const QString link = ALink.trimmed();
    const QString date = ADatum.trimmed();
    if (link.isEmpty()) {
        return {TAVField::Link, QStringLiteral("Geen document geselecteerd!")};
    }
    // Comes after the empty test so that an unpicked file gets its own text.
    if (ExistingDocFile(link).isEmpty()) {
        return {TAVField::Link, QStringLiteral("Geen geldig bestand geselecteerd")};
    }
    if (ANaam.trimmed().isEmpty()) {
        return {TAVField::Naam, QStringLiteral("Geen naam voor document!")};
    }
    if (!date.isEmpty() && !IsValidDatum(date)) {
        return {TAVField::Datum, QStringLiteral("Ongeldige Datum!")};
    }
    return {};
}
