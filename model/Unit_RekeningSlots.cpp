/*
 * Keeps the five-slot contact data of a party and decides how a bank account number enters, moves
 * between or is found in its slots. TContactSlots hands the account work to TRekeningSlots and
 * adds its save option to the model context only when SetMain or Add reports a change.
 * TRekeningSlots strips spaces first and reaches its strings through TSlots, which turns indexes 1
 * to 5 into array positions.
 */
#include "Unit_RekeningSlots.h"

#include "Unit_BaseStringList.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"

size_t TSlots::Slot(int AIndex) {
    if (AIndex < 1 || AIndex > 5) {
        throw EListError(ListIndexErrorText(AIndex));
    }
    return static_cast<size_t>(AIndex - 1);
}

void TRekeningSlots::Set(int AIndex, const QString& AValue) {
    FSlots[AIndex] = RemoveSpaces(AValue);
}

// Ignores case but does not strip spaces from ANumber, so callers pass a number already through
// RemoveSpaces.
int TRekeningSlots::Find(const QString& ANumber) const {
    for (int i = 1; i <= 5; ++i) {
        if (SameText(FSlots[i], ANumber)) {
            return i;
        }
    }
    return -1;
}

// Runs from slot 5 down to 2, so that a slot is copied before it is overwritten; upwards, slot 1
// would fill them all. Slot 1 keeps its old number until the caller overwrites it.
void TRekeningSlots::PushDown() {
    for (int i = 5; i > 1; --i) {
        FSlots[i] = FSlots[i - 1];
    }
}

bool TRekeningSlots::SetMain(const QString& V) {
    const QString number = RemoveSpaces(V);
    if (number.isEmpty() || SameText(number, FSlots[1])) {
        return false;
    }
    // A number held in another slot moves to slot 1 (also when slot 1 is blank): one
    // number never stands in two slots.
    const int held = Find(number);
    if (held > 1) {
        // With A, B, C held, making C the main number gives C, B, A; a new D gives D, A, B, C.
        FSlots[held] = FSlots[1];
    } else if (!FSlots[1].isEmpty()) {
        PushDown();
    }
    FSlots[1] = number;
    return true;
}

bool TRekeningSlots::Add(const QString& ARekNr) {
    const QString number = RemoveSpaces(ARekNr);
    if (number.isEmpty() || Find(number) > 0) {
        return false;
    }
    if (!FSlots[1].isEmpty()) {
        PushDown();
    }
    FSlots[1] = number;
    return true;
}

bool TRekeningSlots::Owns(const QString& ARekNr) const {
    const QString number = RemoveSpaces(ARekNr);
    for (int i = 1; i <= 5; ++i) {
        if (FSlots[i] == number) {
            return true;
        }
    }
    return false;
}

int TRekeningSlots::Count() const {
    int n = 0;
    for (int i = 1; i <= 5; ++i) {
        n += FSlots[i].trimmed().isEmpty() ? 0 : 1;
    }
    return n;
}

void TContactSlots::SetMainRekeningNummer(const QString& V) {
    if (FRekeningNummer.SetMain(V)) {
        ModelContext().SetSaveOptions({FSaveOption});
    }
}

void TContactSlots::AddRekeningNr(const QString& ARekNr) {
    if (FRekeningNummer.Add(ARekNr)) {
        ModelContext().SetSaveOptions({FSaveOption});
    }
}

bool TContactSlots::HasRekeningen(int& ANr) const {
    ANr = FRekeningNummer.Count();
    return ANr > 0;
}

// FSaveOption is left out: the target keeps reporting changes under its own option.
void TContactSlots::AssignSlots(const TContactSlots& ASlots) {
    FTelInfo = ASlots.FTelInfo;
    FTelNummer = ASlots.FTelNummer;
    FMailInfo = ASlots.FMailInfo;
    FMailAddress = ASlots.FMailAddress;
    FRekeningNummer = ASlots.FRekeningNummer;
}
