/*
 * Finds, replaces and removes accounts by number: each method first turns the number into a list
 * position, and an unknown number leaves the list unchanged.
 */
#include "Unit_MAR.h"

TMAR* TMARList::MAR(const QString& AID) const {
    const int i = FindIndex(AID);
    return i < 0 ? nullptr : Objects(i);
}

void TMARList::SetMAR(const QString& AID, std::unique_ptr<TMAR> AMAR) {
    const int i = FindIndex(AID);
    if (i >= 0) {
        SetObject(i, std::move(AMAR));
    }
}

QString TMARList::FindOmschrijving(const QString& ARekening) const {
    const TMAR* m = MAR(ARekening);
    return m ? m->Omschrijving() : QString();
}

int TMARList::FindTitelIndex(const QString& AName) const {
    // The search starts just above the account itself; a position of 0 or below zero skips the
    // loop.
    for (int i = FindIndex(AName) - 1; i >= 0; --i) {
        const TMAR* m = Objects(i);
        if (m && m->RekeningType() != 0) {
            return i;
        }
    }
    return -1;
}

void TMARList::DeleteMAR(const QString& ARekening) {
    const int i = FindIndex(ARekening);
    if (i >= 0) {
        Delete(i);
    }
}
