/*
 * Keeps the working state for dividing a booking's amount over cost classes and owners, along with
 * the row marking of its lists. The model copies the amounts out of the booking into two row
 * lists, which Take, SendBack and EqualSplit edit, and the booking itself changes only when Apply
 * writes them back. TRowMarks tracks which rows are marked and which one is current under clicks,
 * keys, dragging and the wheel. StepAmountRow treats the two lists as one column, classes above
 * owners.
 */
#include "Unit_FactuurVerdelingModel.h"

#include "Unit_CentShares.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_StrCompare.h"

#include <algorithm>
#include <cstdlib>

TFactuurVerdelingModel::TFactuurVerdelingModel(const TFactuur& AFactuur, const QStringList& AKlassen,
                                               const std::vector<std::pair<QString, QString>>& AEigenaars)
    : FBedrag(AFactuur.FactuurBedrag()), FAlleKlassen(AKlassen), FAlleEigenaars(AEigenaars) {
    const std::vector<Currency>& kost = AFactuur.KostVerdeling();
    // The booking may hold fewer amounts than there are classes; a missing one counts as zero.
    // Classes at zero get no row and so remain available in PickList.
    for (int i = 0; i < AKlassen.size(); ++i) {
        const Currency c = static_cast<size_t>(i) < kost.size() ? kost[static_cast<size_t>(i)] : Currency();
        if (!c.IsZero()) {
            FKlassen.push_back({AKlassen[i], QString(), c});
        }
    }
    // Owner entries get a row even at zero, and an owner who is not in the list keeps a row with
    // an empty name.
    for (auto it = AFactuur.PrivateKostverdeling().cbegin(); it != AFactuur.PrivateKostverdeling().cend();
         ++it) {
        QString naam;
        for (const auto& e : AEigenaars) {
            if (SameText(e.first, it.key())) {
                naam = e.second;
            }
        }
        FPrivaat.push_back({it.key(), naam, it.value()});
    }
}

// Derived from the rows at each call, so an ID leaves the list once taken and returns to its
// original place once sent back.
QStringList TFactuurVerdelingModel::PickList(bool AEigenaars) const {
    const std::vector<TRow>& rows = AEigenaars ? FPrivaat : FKlassen;
    auto used = [&](const QString& AID) {
        return std::any_of(rows.begin(), rows.end(), [&](const TRow& r) { return SameText(r.ID, AID); });
    };
    QStringList out;
    if (AEigenaars) {
        for (const auto& e : FAlleEigenaars) {
            if (!used(e.first)) {
                out << e.first;
            }
        }
    } else {
        for (const QString& k : FAlleKlassen) {
            if (!used(k)) {
                out << k;
            }
        }
    }
    return out;
}

void TFactuurVerdelingModel::Take(const QStringList& AIDs, bool AEigenaars) {
    std::vector<TRow>& rows = AEigenaars ? FPrivaat : FKlassen;
    const QStringList free = PickList(AEigenaars);
    for (const QString& id : AIDs) {
        // IDs that already have a row, or that are not in the full list, are passed over silently.
        if (!free.contains(id)) {
            continue;
        }
        QString naam;
        for (const auto& e : FAlleEigenaars) {
            if (AEigenaars && e.first == id) {
                naam = e.second;
            }
        }
        // A new row starts at zero, which means the total does not change by taking it.
        rows.push_back({id, naam, Currency()});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRow& A, const TRow& B) { return CompareNatural(A.ID, B.ID) < 0; });
}

// The amount goes with the row; taking the same ID again starts from zero.
void TFactuurVerdelingModel::SendBack(const QStringList& AIDs, bool AEigenaars) {
    std::vector<TRow>& rows = AEigenaars ? FPrivaat : FKlassen;
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const TRow& r) { return AIDs.contains(r.ID); }),
               rows.end());
}

void TFactuurVerdelingModel::EqualSplit() {
    // The rows in the classes' order, whatever order the picks left them in: with equal
    // weights every rest is equal, and the order decides who gets the odd cents.
    std::vector<size_t> order(FKlassen.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const auto place = [this](size_t ARow) {
        const qsizetype at = FAlleKlassen.indexOf(FKlassen[ARow].ID);
        // A class missing from the full list sorts behind the known ones.
        return at < 0 ? FAlleKlassen.size() : at;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) { return place(A) < place(B); });
    // The whole booking amount is spread over the class rows alone. For 100.00 over three rows,
    // 33.33 each leaves one odd cent to hand out.
    const std::vector<Currency> parts = SplitInCents(FBedrag, std::vector<uint64_t>(order.size(), 1));
    for (size_t i = 0; i < order.size(); ++i) {
        // Writes through the index list, so the rows themselves keep their place on screen.
        FKlassen[order[i]].Bedrag = parts[i];
    }
}

Currency TFactuurVerdelingModel::TotaalVerdeling() const {
    Currency sum;
    for (const TRow& r : FKlassen) {
        sum += r.Bedrag;
    }
    for (const TRow& r : FPrivaat) {
        sum += r.Bedrag;
    }
    return sum;
}

// With a booking amount of zero the text is NA, whatever AValue holds.
QString TFactuurVerdelingModel::TotalText(Currency AValue) const {
    return FBedrag.IsZero() ? QStringLiteral("NA") : BedragToStr(AValue);
}

void TFactuurVerdelingModel::Apply(TFactuur& AFactuur) const {
    std::vector<Currency>& kost = AFactuur.KostVerdeling();
    // Resets every class first, so one whose row was sent back ends at zero.
    kost.assign(static_cast<size_t>(FAlleKlassen.size()), Currency());
    for (const TRow& r : FKlassen) {
        const int i = FAlleKlassen.indexOf(r.ID);
        if (i >= 0) {
            kost[static_cast<size_t>(i)] = r.Bedrag;
        }
    }
    AFactuur.PrivateKostverdeling().clear();
    for (const TRow& r : FPrivaat) {
        // Zero rows are left out because KeepsSplit counts each owner entry: one class plus an
        // owner at zero would pass for a split of two.
        if (!r.Bedrag.IsZero()) {
            AFactuur.PrivateKostverdeling().insert(r.ID, r.Bedrag);
        }
    }
}

void TRowMarks::Reset(int ACount, int ACurrent) {
    FMarks.assign(static_cast<size_t>(std::max(0, ACount)), false);
    // Reset(3, 7) makes row 2 current. The inner max keeps the upper bound at 0 for an empty list,
    // as std::clamp is undefined when the upper bound lies below the lower.
    FCurrent = std::clamp(ACurrent, 0, std::max(0, ACount - 1));
    if (ACount > 0) {
        FMarks[static_cast<size_t>(FCurrent)] = true;
    }
}

std::vector<int> TRowMarks::MarkedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < Count(); ++i) {
        if (Marked(i)) {
            rows.push_back(i);
        }
    }
    return rows;
}

void TRowMarks::Clear() {
    std::fill(FMarks.begin(), FMarks.end(), false);
}

void TRowMarks::Click(int ARow) {
    if (ARow < 0 || ARow >= Count()) {
        return;
    }
    Clear();
    FCurrent = ARow;
    FMarks[static_cast<size_t>(ARow)] = true;
}

// Toggles one row but never removes the last mark. The result is the row that is current
// afterwards.
int TRowMarks::CtrlClick(int ARow) {
    if (ARow < 0 || ARow >= Count()) {
        return FCurrent;
    }
    if (!Marked(ARow)) {
        FMarks[static_cast<size_t>(ARow)] = true;
        FCurrent = ARow;
    } else if (MarkedRows().size() > 1) {
        FMarks[static_cast<size_t>(ARow)] = false;
        // The current row must be a marked one, so it moves to the first that remains: with 1, 3
        // and 4 marked, unmarking 3 makes 1 current.
        FCurrent = MarkedRows().front();
    } else {
        FCurrent = ARow;
    }
    return FCurrent;
}

// Adds to the existing marks and leaves FCurrent as the anchor: from row 2, a click on 5 and then
// on 0 leaves 0 to 5 marked.
void TRowMarks::ShiftClick(int ARow) {
    if (ARow < 0 || ARow >= Count()) {
        return;
    }
    for (int i = std::min(FCurrent, ARow); i <= std::max(FCurrent, ARow); ++i) {
        FMarks[static_cast<size_t>(i)] = true;
    }
}

void TRowMarks::MarkAll() {
    std::fill(FMarks.begin(), FMarks.end(), true);
}

// Moves through Click, so several marks collapse into one. At either end nothing changes and the
// answer is false.
bool TRowMarks::Step(int ADelta) {
    const int target = FCurrent + ADelta;
    if (target < 0 || target >= Count()) {
        return false;
    }
    Click(target);
    return true;
}

bool TRowMarks::CtrlStep(int ADelta) {
    const int target = FCurrent + ADelta;
    if (target < 0 || target >= Count()) {
        return false;
    }
    // Stepping back onto a marked row shrinks the selection: with 2 to 4 marked and 4 current, a
    // step of -1 unmarks 4 and makes 3 current.
    if (Marked(target)) {
        FMarks[static_cast<size_t>(FCurrent)] = false;
    }
    FMarks[static_cast<size_t>(target)] = true;
    FCurrent = target;
    return true;
}

void TRowMarks::BeginDrag(int ARow) {
    if (ARow < 0 || ARow >= Count()) {
        return;
    }
    // The marks from before the drag, from which DragTo starts again at each move.
    FDragBase = FMarks;
    FDragFrom = ARow;
}

void TRowMarks::DragTo(int ARow) {
    if (!Dragging() || ARow < 0 || ARow >= Count()) {
        return;
    }
    // Starting over from the saved marks releases rows the pointer has left: dragging from 2 to 5
    // and back to 3 leaves 2 and 3 marked besides the earlier marks. Back on the starting row only
    // the earlier marks remain.
    FMarks = FDragBase;
    if (ARow == FDragFrom) {
        return;
    }
    for (int i = std::min(FDragFrom, ARow); i <= std::max(FDragFrom, ARow); ++i) {
        FMarks[static_cast<size_t>(i)] = true;
    }
}

// If ARow is out of range, the marks stay as the last valid DragTo left them.
void TRowMarks::EndDrag(int ARow) {
    DragTo(ARow);
    FDragFrom = -1;
    FDragBase.clear();
}

// Answers false unless exactly one row is marked, and drops any partial notch collected so far.
bool TRowMarks::Wheel(int AAngleDelta) {
    if (MarkedRows().size() != 1) {
        FWheelRest = 0;
        return false;
    }
    // A fine-grained wheel sends parts of a notch; they add up to one row.
    FWheelRest += AAngleDelta;
    // Qt reports 120 for one notch of a common wheel. Three events of 50 add up to 150: one step
    // up, with 30 left for the next event. Division truncates toward zero, so downward parts
    // collect the same way.
    const int notches = FWheelRest / 120;
    FWheelRest -= notches * 120;
    for (int i = 0; i < std::abs(notches); ++i) {
        Step(notches > 0 ? -1 : 1);
    }
    return true;
}

// With three classes and two owners, going down from class row 2 leads to owner row 0, and going
// up from there leads back to class row 2. An empty list is not entered, and past the outer ends
// there is no result.
std::optional<TAmountRow> StepAmountRow(TAmountRow AFrom, int ADelta, int AKlassen, int APrivaat) {
    const int count = AFrom.Privaat ? APrivaat : AKlassen;
    const int target = AFrom.Row + ADelta;
    if (target >= 0 && target < count) {
        return TAmountRow{AFrom.Privaat, target};
    }
    if (!AFrom.Privaat && ADelta > 0 && APrivaat > 0) {
        return TAmountRow{true, 0};
    }
    if (AFrom.Privaat && ADelta < 0 && AKlassen > 0) {
        return TAmountRow{false, AKlassen - 1};
    }
    return std::nullopt;
}
