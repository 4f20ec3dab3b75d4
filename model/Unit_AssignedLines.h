#pragma once
// Which current-account transactions a payment overview holds, through one index.
#include <QString>
#include <cstdint>
#include <vector>

class TBetalingsInfo;
class TDagboek;
class TEigenaar;
class TLeverancier;
class TModelContext;
class TVerrichting;

// The lines of every owner's and supplier's payment overview in the current account's
// journal, by document number: the assignment walk and the summary's count ask for each
// transaction whether a payment overview holds it, and scanning every overview each time
// would make a long account take quadratic time. Owners' lines are found before
// suppliers', each in register and overview order.
//
// The summary builds it at every refresh, after each booking, over every line of the
// year: so it lives in two flat arrays (the lines in the order added, each chained to the
// next of its document number, and an open table from document number to its chain),
// built in one pass without an allocation per line or per number, and a probe touches a
// line only when its document number is the one asked.
class TAssignedLines {
public:
    TAssignedLines() = default;
    explicit TAssignedLines(const TModelContext& AContext) { Build(AContext); }

    void Build(const TModelContext& AContext);
    void Add(const TBetalingsInfo* ALine, TEigenaar* AEigenaar, TLeverancier* ALeverancier);
    // As TModelContext::VerrichtingInBetalingsOverzicht, over the lines added.
    bool Find(const TVerrichting& AVerrichting, TEigenaar*& AEigenaar, TLeverancier*& ALeverancier) const;
    bool Holds(const TVerrichting& AVerrichting) const;

private:
    struct TEntry {
        const TBetalingsInfo* Line;
        TEigenaar* Eigenaar;
        TLeverancier* Leverancier;
        int32_t Next; // the next entry of the same document number, -1 at the chain's end
    };
    // One document number's chain; Head -1 for a free slot.
    struct TSlot {
        int32_t DocNr;
        int32_t Head;
        int32_t Tail;
    };
    void Append(const TBetalingsInfo* ALine, TEigenaar* AEigenaar, TLeverancier* ALeverancier);
    void Reserve(size_t ALines);
    size_t SlotOf(int32_t ADocNr) const;
    const TSlot* Chain(int32_t ADocNr) const;

    std::vector<TEntry> FEntries;
    std::vector<TSlot> FSlots; // a power of two long, at most half used
    size_t FUsed = 0;
    int FShift = 64; // 64 less the table's bits
};
