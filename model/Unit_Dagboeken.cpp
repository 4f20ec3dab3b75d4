/*
 * Looks journals up by code; the second form also requires the kind to match.
 */
#include "Unit_Dagboeken.h"

TDagboek* TDagboeken::FindDagBoek(const QString& ADB) const {
    const int i = FindIndex(ADB);
    return i < 0 ? nullptr : Objects(i);
}

TDagboek* TDagboeken::FindDagBoek(uint8_t AID, const QString& ADB) const {
    TDagboek* d = FindDagBoek(ADB);
    return d && d->ID() == AID ? d : nullptr;
}
