/*
 * Keeps payment lines per ledger account and orders, sums and looks them up. A line comes in as a
 * unique_ptr through AddBoeking, which files it under its account number, and goes out the same
 * way through DeleteBoeking, so ownership travels with it and the raw pointers handed out
 * meanwhile are only borrowed. Sort takes its order from CompareBetalingsInfo, which puts opening
 * lines in front. InitOverdrachtVorigBoekjaar makes such an opening line from the model context
 * and hands it to the caller without booking it.
 */
#include "Unit_GrootBoek.h"

#include "Unit_Dagboeken.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

#include <algorithm>

namespace {
// Only a to z are shifted, so 'b' (98) becomes 'B' (66) while an accented letter stays as it is.
// The result does not depend on the locale.
QChar UpperAscii(QChar c) {
    return (c >= 'a' && c <= 'z') ? QChar(c.unicode() - 32) : c;
}

int CompareAsciiText(const QString& A, const QString& B) {
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar a = UpperAscii(A[i]);
        const QChar b = UpperAscii(B[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    // Over the shared length the texts are equal, so the shorter one goes first: "ab" against
    // "ABC" gives -1.
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}
} // namespace

int CompareBetalingsInfo(const TBetalingsInfo* A, const TBetalingsInfo* B) {
    const bool openA = A->TypeVerrichting() == tOverdracht;
    const bool openB = B->TypeVerrichting() == tOverdracht;
    if (openA != openB) {
        return openA ? -1 : 1;
    }
    // Both are opening lines here. Date, reference and amount are left out of it, so the stable
    // sort keeps them in the order they were added.
    if (openA) {
        return 0;
    }
    // 0 means the same calendar day and falls through to the next key; the time of day never
    // decides.
    if (int r = CompareDatum(A->Datum(), B->Datum())) {
        return r;
    }
    if (int r = CompareAsciiText(A->Referentie(), B->Referentie())) {
        return r;
    }
    if (A->Bedrag() != B->Bedrag()) {
        return A->Bedrag() < B->Bedrag() ? -1 : 1;
    }
    return 0;
}

TBetalingsInfo* TBetalingsOverzicht::BetalingsInfo(int AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? FLines[AIndex].get() : nullptr;
}

TBetalingsInfo* TBetalingsOverzicht::Add(std::unique_ptr<TBetalingsInfo> ALine) {
    // Growing the vector moves the unique_ptrs, not the lines they point to, so a pointer returned
    // here stays good through later additions and sorts, until its line is destroyed.
    FLines.push_back(std::move(ALine));
    return FLines.back().get();
}

int TBetalingsOverzicht::IndexOf(const TBetalingsInfo* ALine) const {
    for (int i = 0; i < Count(); ++i) {
        // Compares addresses, so another line with the same contents is not found.
        if (FLines[i].get() == ALine) {
            return i;
        }
    }
    return -1;
}

std::unique_ptr<TBetalingsInfo> TBetalingsOverzicht::Extract(const TBetalingsInfo* ALine) {
    const int i = ALine ? IndexOf(ALine) : -1;
    if (i < 0) {
        return nullptr;
    }
    // Moved out before the erase, which would otherwise destroy the line.
    std::unique_ptr<TBetalingsInfo> line = std::move(FLines[i]);
    FLines.erase(FLines.begin() + i);
    return line;
}

void TBetalingsOverzicht::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count()) {
        // A bad index raises here, while BetalingsInfo answers nullptr for it.
        throw EListError(ListIndexErrorText(AIndex));
    }
    FLines.erase(FLines.begin() + AIndex);
}

void TBetalingsOverzicht::Sort() {
    std::stable_sort(FLines.begin(), FLines.end(),
                     [](const auto& A, const auto& B) { return CompareBetalingsInfo(A.get(), B.get()) < 0; });
}

Currency TBetalingsOverzicht::Balans() const {
    Currency sum;
    for (const auto& line : FLines) {
        sum += line->Bedrag();
    }
    return sum;
}

bool InJournal(const TBetalingsInfo& ALine, const QString& ADagBoek) {
    return ALine.Dagboek() && ALine.Dagboek()->Dagboek() == ADagBoek;
}

Currency TBetalingsOverzicht::SumInJournal(const QString& ADagBoek) const {
    Currency sum;
    for (const auto& line : FLines) {
        if (InJournal(*line, ADagBoek)) {
            sum += line->Bedrag();
        }
    }
    return sum;
}

TBetalingsInfo* TBetalingsOverzicht::FindVerrichting(const QString& ADagBoek,
                                                     const TVerrichting& AVerrichting,
                                                     bool AAlwaysAmount) const {
    for (const auto& line : FLines) {
        // The number first: the summary asks this for every transaction of the account.
        if (HoldsVerrichting(*line, AVerrichting, AAlwaysAmount) && line->Dagboek() &&
            SameText(line->Dagboek()->Dagboek(), ADagBoek)) {
            return line.get();
        }
    }
    return nullptr;
}

bool TBetalingsOverzicht::HoldsVerrichting(const TBetalingsInfo& ALine, const TVerrichting& AVerrichting,
                                           bool AAlwaysAmount) {
    // With AAlwaysAmount false, a line with document number 12 matches on number and reference
    // whatever its amount. With number 0 the amount must be equal too, since 0 does not tell
    // transactions apart.
    return ALine.DocNr() == AVerrichting.DocNr() && SameText(ALine.Referentie(), AVerrichting.Referentie()) &&
           ((!AAlwaysAmount && ALine.DocNr() != 0) || ALine.Bedrag() == AVerrichting.Bedrag());
}

TBetalingsInfo* TGrootBoekRekening::OverdrachtVorigBoekjaar() const {
    for (const auto& line : FBetalingsOverzicht) {
        if (line->TypeVerrichting() == tOverdracht) {
            return line.get();
        }
    }
    return nullptr;
}

TBetalingsInfo* TGrootBoekList::AddBoeking(const QString& ARekening, std::unique_ptr<TBetalingsInfo> ALine) {
    int i = FindIndex(ARekening);
    if (i < 0) {
        i = AddObject(ARekening, std::make_unique<TGrootBoekRekening>());
    }
    return Objects(i)->BetalingsOverzicht().Add(std::move(ALine));
}

std::unique_ptr<TBetalingsInfo> TGrootBoekList::DeleteBoeking(int AIndex, const TBetalingsInfo* ALine) {
    TGrootBoekRekening* rekening = Objects(AIndex);
    if (!rekening) {
        return nullptr;
    }
    std::unique_ptr<TBetalingsInfo> line = rekening->BetalingsOverzicht().Extract(ALine);
    // The account goes only when this call took its last line; a line that was not found leaves
    // the entry alone. After Delete, rekening may no longer be used.
    if (line && rekening->BetalingsOverzicht().IsEmpty()) {
        Delete(AIndex);
    }
    return line;
}

std::unique_ptr<TBetalingsInfo> TGrootBoekList::DeleteBoeking(const QString& ARekening,
                                                              const TBetalingsInfo* ALine) {
    // An unknown account gives a negative index and so ends in the list-index error, not in
    // nullptr.
    return DeleteBoeking(FindIndex(ARekening), ALine);
}

std::unique_ptr<TBetalingsInfo> InitOverdrachtVorigBoekjaar() {
    TModelContext& context = ModelContext();
    const TBoekjaar* year = context.ActiveBoekjaar();
    if (!year) {
        throw EMervaloError(QStringLiteral("No active fiscal year for the opening line"));
    }
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(context.Dagboeken().FindDagBoek(4, QStringLiteral("DVO")));
    line->SetDatum(year->OVRDate());
    line->SetOmschrijving(QStringLiteral("Saldo werkkapitaal bij opening boekjaar"));
    line->SetReferentie(QStringLiteral("NA"));
    line->SetMededeling(QStringLiteral("Overdracht vorig boekjaar"));
    // This type is what makes CompareBetalingsInfo put the line first and OverdrachtVorigBoekjaar
    // find it.
    line->SetTypeVerrichting(tOverdracht);
    return line;
}
