/*
 * Keeps the transactions of one bank account under their references, with the balance carried over
 * from the previous year held apart from the list. Duplicates are found in two ways that share
 * SameVerrichting: TRekeningList walks the list at each question, while TVerrichtingLookup keeps
 * an index that it extends as the list grows. Document numbers and the workbook write of the last
 * update go through ModelContext(), so those calls need a current context.
 */
#include "Unit_RekeningList.h"

#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

TRekeningList::TRekeningList(TTypeRekening ATypeRekening)
    : FTypeRekening(ATypeRekening), FOverdrachtVorigBoekjaar(std::make_unique<TVerrichting>(0)) {
    FOverdrachtVorigBoekjaar->SetReferentie(QStringLiteral("NA"));
    FOverdrachtVorigBoekjaar->SetBeschrijving(QStringLiteral("Overdracht vorig boekjaar"));
    FOverdrachtVorigBoekjaar->SetMunt(QStringLiteral("EUR"));
    FOverdrachtVorigBoekjaar->SetTypeVerrichting(tOverdracht);
}

TVerrichting* TRekeningList::AddVerrichting(std::unique_ptr<TVerrichting> AVerrichting) {
    TVerrichting* added = AVerrichting.get();
    // Copied before the move, as the record then belongs to the list.
    const QString key = added->Referentie();
    AddObject(key, std::move(AVerrichting));
    return added;
}

TVerrichting* TRekeningList::FindVerrichting(const QString& AReferentie, int ADocNr) const {
    // Searching from the end makes the last entry in list order win when several share the
    // reference and document number.
    for (int i = Count() - 1; i >= 0; --i) {
        TVerrichting* v = Objects(i);
        if (v->Referentie() == AReferentie && v->DocNr() == ADocNr) {
            return v;
        }
    }
    return nullptr;
}

// The reference is not compared here; callers narrow the candidates by it first.
bool TRekeningList::SameVerrichting(const TVerrichting& AExisting, const TVerrichting& AVerrichting) {
    return SameText(AExisting.Mededeling(), AVerrichting.Mededeling()) &&
           SameText(AExisting.Beschrijving(), AVerrichting.Beschrijving()) &&
           AExisting.Bedrag() == AVerrichting.Bedrag() &&
           CompareDatum(AExisting.BoekDatum(), AVerrichting.BoekDatum()) == 0;
}

bool TRekeningList::VerrichtingExists(const TVerrichting& AVerrichting, int& AIndex) const {
    const int first = FindIndex(AVerrichting.Referentie());
    if (first < 0) {
        return false;
    }
    for (int i = first; i < Count(); ++i) {
        const TVerrichting& v = *Objects(i);
        if (i > first && !SameText(v.Referentie(), AVerrichting.Referentie())) {
            continue;
        }
        if (SameVerrichting(v, AVerrichting)) {
            AIndex = i;
            return true;
        }
    }
    return false;
}

namespace {
TVerrichtingLookup::TKey LookupKey(const TVerrichting& AVerrichting) {
    // Case and time of day are taken out of the key: "Ab12" at 45292.75 gives "ab12" and day
    // 45292. The texts are not in it, so entries with equal keys still need SameVerrichting.
    QString folded = AVerrichting.Referentie();
    for (QChar& c : folded) {
        c = c.toCaseFolded();
    }
    return {folded, AVerrichting.Bedrag().Units(),
            static_cast<int64_t>(std::trunc(AVerrichting.BoekDatum()))};
}
} // namespace

size_t qHash(const TVerrichtingLookup::TKey& AKey, size_t ASeed) {
    return qHashMulti(ASeed, AKey.Referentie, AKey.Bedrag, AKey.Dag);
}

bool TVerrichtingLookup::VerrichtingExists(const TVerrichting& AVerrichting, int& AIndex) {
    // Indexes just the entries added since the last call. Positions are stored in rising order and
    // not revised, so indexed entries must keep their place and contents while the lookup is in
    // use.
    for (; FIndexed < FList.Count(); ++FIndexed) {
        FByKey[LookupKey(*FList.Verrichting(FIndexed))].push_back(FIndexed);
    }
    // The entry found by its key counts whatever its reference has become since.
    const int first = FList.FindIndex(AVerrichting.Referentie());
    if (first < 0) {
        return false;
    }
    if (TRekeningList::SameVerrichting(*FList.Verrichting(first), AVerrichting)) {
        AIndex = first;
        return true;
    }
    const auto same = FByKey.constFind(LookupKey(AVerrichting));
    if (same == FByKey.cend()) {
        return false;
    }
    // Continues after the entry already compared: with positions 2, 5 and 9 and first at 5, only 9
    // is left. This needs the rising order of the positions.
    for (auto i = std::upper_bound(same->begin(), same->end(), first); i != same->end(); ++i) {
        if (TRekeningList::SameVerrichting(*FList.Verrichting(*i), AVerrichting)) {
            AIndex = *i;
            return true;
        }
    }
    return false;
}

void TRekeningList::SortOnDate() {
    SortByObjects(CompareVerrichtingenInList);
}

int TRekeningList::NewDocNr(const QString& ADagBoek) const {
    QString code = ADagBoek.trimmed();
    if (code.isEmpty()) {
        // The account's own type is used only when no code was passed. A type other than these two
        // leaves the code empty, which CreateNewDocNr rejects with an exception.
        code = FTypeRekening == tZichtRekening   ? QStringLiteral("ZICHT")
               : FTypeRekening == tSpaarRekening ? QStringLiteral("SPAAR")
                                                 : QString();
    }
    return ModelContext().CreateNewDocNr(3, code);
}

Currency TRekeningList::Balans() const {
    // The carry-over is not a list entry and must be counted separately: 100 carried over with
    // bookings of 50 and -30 gives 120.
    Currency sum = FOverdrachtVorigBoekjaar->Bedrag();
    for (int i = 0; i < Count(); ++i) {
        sum += Objects(i)->Bedrag();
    }
    return sum;
}

void TRekeningList::SetLaatstBijgewerkt(TDate ADate) {
    // The date only moves forward; the same or an earlier day causes no workbook write.
    if (CompareDatum(ADate, FLaatstBijgewerkt) <= 0) {
        return;
    }
    FLaatstBijgewerkt = ADate;
    ModelContext().WorkbookWrites().WriteLaatstBijgewerkt(FTypeRekening, ADate);
}
