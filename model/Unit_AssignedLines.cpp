/*
 * Indexes the payment lines of owners and suppliers that stand in the assigned journal, so that a
 * bank transaction can be traced to whoever it was assigned to. Build fills the index from the
 * model and Add puts in one more line; both store through Append. FEntries holds the lines, and
 * FSlots is a hash table from document number to the first and last entry of a chain linked by
 * index. Find walks the chain of the transaction's number, and Holds only asks whether that
 * succeeds.
 */
#include "Unit_AssignedLines.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"

#include <algorithm>

namespace {
const QString cAssignedJournal = QStringLiteral("ZICHT");

bool InAssignedJournal(const TDagboek* AJournal) {
    return AJournal && SameText(AJournal->Dagboek(), cAssignedJournal);
}
} // namespace

void TAssignedLines::Build(const TModelContext& AContext) {
    const TEigenaars& owners = AContext.Eigenaars();
    const TLeveranciers& suppliers = AContext.Leveranciers();
    // The lines are counted first so that Reserve can size the table once; lines of other journals
    // count too, which makes this an upper limit.
    size_t lines = 0;
    for (int i = 0; i < owners.Count(); ++i) {
        lines += size_t(owners.Eigenaar(i)->BetalingsOverzicht().Count());
    }
    for (int i = 0; i < suppliers.Count(); ++i) {
        if (const TBetalingsOverzicht* overview = suppliers.Leverancier(i)->BetalingsOverzicht()) {
            lines += size_t(overview->Count());
        }
    }
    FEntries.clear();
    // An empty slot table forces Reserve to build a fresh one, so no chain of an earlier Build
    // survives. FUsed has to be reset with it.
    FSlots.clear();
    FUsed = 0;
    Reserve(lines);
    // The lines share a handful of journals: each journal's name is compared once.
    const TDagboek* lastJournal = nullptr;
    // Matches the null start value of lastJournal: a line without a journal is not assigned, and
    // needs no name compare.
    bool lastAssigned = false;
    auto add = [&](const TBetalingsInfo* ALine, TEigenaar* AEigenaar, TLeverancier* ALeverancier) {
        const TDagboek* journal = ALine->Dagboek();
        if (journal != lastJournal) {
            lastJournal = journal;
            lastAssigned = InAssignedJournal(journal);
        }
        if (journal && lastAssigned) {
            Append(ALine, AEigenaar, ALeverancier);
        }
    };
    for (int i = 0; i < owners.Count(); ++i) {
        for (const auto& line : owners.Eigenaar(i)->BetalingsOverzicht()) {
            add(line.get(), owners.Eigenaar(i), nullptr);
        }
    }
    for (int i = 0; i < suppliers.Count(); ++i) {
        if (const TBetalingsOverzicht* overview = suppliers.Leverancier(i)->BetalingsOverzicht()) {
            for (const auto& line : *overview) {
                add(line.get(), nullptr, suppliers.Leverancier(i));
            }
        }
    }
}

// Lines in another journal are silently passed over. The index keeps the bare pointers, so line,
// owner and supplier must stay alive while it is searched.
void TAssignedLines::Add(const TBetalingsInfo* ALine, TEigenaar* AEigenaar, TLeverancier* ALeverancier) {
    if (ALine && InAssignedJournal(ALine->Dagboek())) {
        Append(ALine, AEigenaar, ALeverancier);
    }
}

// Room for ALines lines, each of a number of its own, without a rehash.
void TAssignedLines::Reserve(size_t ALines) {
    FEntries.reserve(ALines);
    // The size is a power of two and at least twice the number of lines: 20 lines give 64 slots.
    // SlotOf needs both, the first for its mask and the second for free slots that end its probe.
    size_t size = 16;
    while (size < 2 * ALines) {
        size *= 2;
    }
    if (size > FSlots.size()) {
        std::vector<TSlot> old(size, TSlot{0, -1, -1});
        old.swap(FSlots);
        // Ends at 64 minus the base-2 logarithm of the size: 64 slots give 58, which leaves the
        // top 6 bits of the hash as slot number.
        FShift = 64;
        for (size_t n = size; n > 1; n /= 2) {
            --FShift;
        }
        // Slots depend on FShift, so each number is placed anew. The chains stay valid because
        // they hold positions in FEntries, not addresses.
        for (const TSlot& slot : old) {
            if (slot.Head >= 0) {
                FSlots[SlotOf(slot.DocNr)] = slot;
            }
        }
    }
}

size_t TAssignedLines::SlotOf(int32_t ADocNr) const {
    // The top bits of a multiplicative hash: numbers that run on, or step by a power of
    // two, spread over the whole table; then a linear probe.
    const size_t mask = FSlots.size() - 1;
    size_t i = size_t((uint64_t(uint32_t(ADocNr)) * 0x9E3779B97F4A7C15ull) >> FShift);
    // Stops at the number's own slot or at the free slot where it belongs. The table must have a
    // free slot, or a search for an absent number would not end.
    while (FSlots[i].Head >= 0 && FSlots[i].DocNr != ADocNr) {
        i = (i + 1) & mask;
    }
    return i;
}

// The result points into FSlots and is valid only until the table is rebuilt.
const TAssignedLines::TSlot* TAssignedLines::Chain(int32_t ADocNr) const {
    if (FSlots.empty()) {
        return nullptr;
    }
    const TSlot& slot = FSlots[SlotOf(ADocNr)];
    return slot.Head >= 0 ? &slot : nullptr;
}

void TAssignedLines::Append(const TBetalingsInfo* ALine, TEigenaar* AEigenaar, TLeverancier* ALeverancier) {
    // Keeps at least half of the slots free: with 16 slots the ninth number asks for room for 16,
    // which gives 32. This must come before the slot is looked up, since a rebuild would leave the
    // reference dangling.
    if (2 * (FUsed + 1) > FSlots.size()) {
        Reserve(std::max<size_t>(FUsed + 1, FSlots.size()));
    }
    const int32_t index = int32_t(FEntries.size());
    FEntries.push_back({ALine, AEigenaar, ALeverancier, -1});
    TSlot& slot = FSlots[SlotOf(ALine->DocNr())];
    if (slot.Head < 0) {
        slot = {ALine->DocNr(), index, index};
        ++FUsed;
    } else {
        // Adding at the tail keeps a chain in the order of adding, so among equal candidates Find
        // returns the earliest.
        FEntries[size_t(slot.Tail)].Next = index;
        slot.Tail = index;
    }
}

bool TAssignedLines::Find(const TVerrichting& AVerrichting, TEigenaar*& AEigenaar,
                          TLeverancier*& ALeverancier) const {
    AEigenaar = nullptr;
    ALeverancier = nullptr;
    const TSlot* chain = Chain(AVerrichting.DocNr());
    if (!chain) {
        return false;
    }
    // The rule of the owners' and suppliers' own searches: for an owner's line with a
    // document number the reference settles it, a supplier's line must carry the amount too.
    auto matches = [&](const TEntry& AEntry) {
        return TBetalingsOverzicht::HoldsVerrichting(*AEntry.Line, AVerrichting,
                                                     AEntry.Leverancier != nullptr &&
                                                         TLeveranciers::cVerrichtingAlwaysAmount);
    };
    // Two passes over the same chain put owners before suppliers, even when a supplier's line was
    // added earlier by Add.
    for (bool owners : {true, false}) {
        for (int32_t i = chain->Head; i >= 0; i = FEntries[size_t(i)].Next) {
            const TEntry& entry = FEntries[size_t(i)];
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
