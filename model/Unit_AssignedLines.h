#pragma once
// Which current-account transactions a payment overview holds, through one index.
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TBetalingsInfo;
class TEigenaar;
class TLeverancier;
class TModelContext;
class TVerrichting;

// The lines of every owner's and supplier's payment overview in the current account's
// journal, by document number: the assignment walk and the summary's count ask for each
// transaction whether a payment overview holds it, and scanning every overview each time
// would make a long account take quadratic time. Owners' lines are found before
// suppliers', each in register and overview order.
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
    };
    std::unordered_map<int32_t, std::vector<TEntry>> FByDocNr;
};
