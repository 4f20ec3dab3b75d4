/*
 * Turns the owners, suppliers and ledger accounts of the model into plain rows for two grids, and
 * keeps the marks of the line grid. PartyRows fills the party grid, PartyRowToSelect finds the row
 * to stand on after such a fill, and OverzichtLines takes the ID from that row to fetch the lines.
 * Those lines are borrowed pointers into the model's own overviews, which are sorted on the way.
 * TMarking knows rows by number alone and holds a copy of each amount, so marks do not follow a
 * line that moves to another row or changes its amount.
 */
#include "Unit_BetalingsOverzicht.h"

#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"

#include <algorithm>

std::vector<TPartyRow> PartyRows(const TModelContext& AContext, TOverzichtKind AKind,
                                 bool AAlleLeveranciers) {
    std::vector<TPartyRow> rows;
    switch (AKind) {
    case TOverzichtKind::Eigenaars:
        for (int i = 0; i < AContext.Eigenaars().Count(); ++i) {
            const TEigenaar* e = AContext.Eigenaars().Eigenaar(i);
            rows.push_back({e->ID(), e->Titel(), e->ActualSaldo()});
        }
        break;
    case TOverzichtKind::Leveranciers:
        for (int i = 0; i < AContext.Leveranciers().Count(); ++i) {
            const TLeverancier* l = AContext.Leveranciers().Leverancier(i);
            // A supplier may have no overview at all, so the pointer is tested before Count; such
            // a supplier counts as one without lines.
            const bool hasLines = l->BetalingsOverzicht() && l->BetalingsOverzicht()->Count() > 0;
            if (hasLines || AAlleLeveranciers) {
                rows.push_back({l->ShortRef(), l->Naam(), l->Balans()});
            }
        }
        break;
    case TOverzichtKind::GrootBoekRekening:
        for (int i = 0; i < AContext.GrootBoekList().Count(); ++i) {
            const QString account = AContext.GrootBoekList().Strings(i);
            rows.push_back({account, AContext.MARList().FindOmschrijving(account),
                            AContext.GrootBoekList().BetalingsInfo(i)->Balans()});
        }
        break;
    }
    return rows;
}

int PartyRowToSelect(const std::vector<TPartyRow>& ARows, const QString& AID, int ARow) {
    if (!AID.isEmpty()) {
        for (size_t i = 0; i < ARows.size(); ++i) {
            if (ARows[i].ID == AID) {
                return int(i) + 1;
            }
        }
    }
    // With three rows and no match, ARow 7 gives 3 and ARow 0 gives 1. The inner max keeps the
    // upper bound at 1 for an empty list, since clamp needs a lower bound that does not exceed the
    // upper one.
    return std::clamp(ARow, 1, std::max<int>(1, ARows.size()));
}

namespace {
std::vector<TBetalingsInfo*> SortedLines(TBetalingsOverzicht& AOverzicht) {
    // Sorting comes first, because the pointers are gathered in the order the overview has at that
    // moment. The overview keeps ownership of the lines.
    AOverzicht.Sort();
    std::vector<TBetalingsInfo*> lines;
    for (const auto& line : AOverzicht) {
        lines.push_back(line.get());
    }
    return lines;
}
} // namespace

std::vector<TBetalingsInfo*> OverzichtLines(const TModelContext& AContext, TOverzichtKind AKind,
                                            const QString& AID, TBetalingsInfo*& AOpening) {
    AOpening = nullptr;
    switch (AKind) {
    case TOverzichtKind::Eigenaars: {
        TEigenaar* e = AContext.Eigenaars().Owner(AID);
        if (!e) {
            throw EMervaloError(QStringLiteral("Error 711: Eigenaar ID ") + AID +
                                QStringLiteral(" does not exist"));
        }
        AOpening = e->OverdrachtVorigBoekjaar();
        return SortedLines(e->BetalingsOverzicht());
    }
    case TOverzichtKind::Leveranciers: {
        int index = -1;
        // AID is the short reference here, the same value PartyRows puts in a supplier's row, and
        // not the supplier's ID.
        if (!AContext.Leveranciers().FindShortName(AID, index) ||
            !AContext.Leveranciers().Leverancier(index)->BetalingsOverzicht()) {
            throw EMervaloError(QStringLiteral("Error: Leverancier Ref. ") + AID +
                                QStringLiteral(" does not exist"));
        }
        return SortedLines(*AContext.Leveranciers().Leverancier(index)->BetalingsOverzicht());
    }
    case TOverzichtKind::GrootBoekRekening: {
        const int index = AContext.GrootBoekList().FindIndex(AID);
        if (index < 0) {
            throw EMervaloError(QStringLiteral("Error 721: RekeningNummer ") + AID +
                                QStringLiteral(" does not exist"));
        }
        return SortedLines(AContext.GrootBoekList().BetalingsInfo(index)->BetalingsOverzicht());
    }
    }
    return {};
}

void TMarking::Toggle(int ARow, Currency AAmount) {
    if (IsMarked(ARow)) {
        Unmark(ARow);
    } else {
        Mark(ARow, AAmount);
    }
}

Currency TMarking::Sum() const {
    Currency sum;
    for (const auto& [row, amount] : FRows) {
        sum += amount;
    }
    return sum;
}

Currency TMarking::Mean() const {
    if (FRows.empty()) {
        return Currency();
    }
    // Integer division cuts towards zero, so half the count is added away from zero first: 5 units
    // over 2 rows give (5 + 1) / 2 = 3, and -5 units give (-5 - 1) / 2 = -3.
    const int64_t units = Sum().Units();
    const int64_t n = Count();
    // Half away from zero, in whole units of the amount.
    const int64_t q = (units >= 0 ? units + n / 2 : units - n / 2) / n;
    return Currency::FromUnits(q);
}

int TMarking::ToggleClick(int ARow, Currency AAmount) {
    Toggle(ARow, AAmount);
    if (IsMarked(ARow) || FRows.empty()) {
        return 0;
    }
    // The map is ordered by row, so its first key is the topmost mark: with 2, 5 and 8 marked, a
    // click on 5 returns 2.
    return FRows.begin()->first;
}

void TMarking::Step(int AFrom, int ATo, Currency AToAmount) {
    // At the edge of the grid the row may not move; without this test a marked row would then lose
    // its own mark.
    if (AFrom == ATo) {
        return;
    }
    if (IsMarked(ATo)) {
        Unmark(AFrom);
    } else {
        Mark(ATo, AToAmount);
    }
}

TLineRowStyle LineRowStyle(bool AOwnerView, int ARow, bool AMarked, bool ACurrent, TTypeVerrichting AType) {
    const bool opening = AOwnerView && ARow == 1;
    // A mark outranks the other styles, so a marked blind line is drawn like any marked line.
    // ACurrent matters for the unmarked opening line alone.
    if (AMarked) {
        return opening ? TLineRowStyle::GradientYellow : TLineRowStyle::Gradient;
    }
    if (opening) {
        return ACurrent ? TLineRowStyle::GradientYellow : TLineRowStyle::Info;
    }
    return AType == tManueel_Blind ? TLineRowStyle::Blind : TLineRowStyle::Grid;
}
