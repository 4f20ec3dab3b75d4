/*
 * Answers questions about the owners by combining their own payment lines with the lots, cost
 * classes and invoices of the current model context. An owner does not store its lots: they are
 * found by comparing the owner ID in each lot, and the keys, the lot list and the sorted lots are
 * derived from that at each call. The list of owners sums balances over its members and recognises
 * a payer from an account number and message. Because other tables refer to an owner by ID,
 * renaming must go through ChangeEigenaarID, which updates them together.
 */
#include "Unit_Eigenaars.h"

#include "Unit_Dagboeken.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"

#include <algorithm>

namespace {} // namespace

// "/" stands for a cost without lots; otherwise the IDs are joined, as in "A1, A2".
QString TEigenaarKost::KavelStr() const {
    return KavelList().isEmpty() ? QStringLiteral("/") : KavelList().join(QStringLiteral(", "));
}

// Adds the keys that the listed lots have for this cost's class: lots with keys 120 and 30 give
// 150. A private class has no shared key and gives 0. An unknown lot raises an error, since
// skipping it would silently make the share too small.
uint32_t TEigenaarKost::VerdeelSleutel() const {
    TModelContext& context = ModelContext();
    if (context.KostKlassen().IsPriveIndex(FKostIndex)) {
        return 0;
    }
    uint32_t sum = 0;
    for (const QString& id : KavelList()) {
        const TKavel* kavel = context.Kavels().Kavel(id);
        if (!kavel) {
            throw EMervaloError(QStringLiteral("Error 512: Index not found"));
        }
        sum += kavel->KostSleutel(FKostIndex);
    }
    return sum;
}

// The class is used without a null test, so FKostIndex must belong to an existing cost class.
uint32_t TEigenaarKost::Quotiteit() const {
    return ModelContext().KostKlassen().KostKlasse(FKostIndex)->CalculatedQuotiteit();
}

void TAfrekening::Initialize() {
    FVolgNr = 0;
    FBijdrage = FKost = FOpvraging = Currency();
    FInfo.clear();
    FPDFFile.clear();
    FMailNr = 0;
    FMailDate = 0;
}

void TOpvraging::Initialize() {
    FOpvraging = Currency();
    // Starts as true so that an owner from whom nothing was requested does not make
    // OpvragingenVoldaan answer false.
    FVoldaan = true;
    FReferentie.clear();
    FMededeling.clear();
    FInfo.clear();
    FDocNr = 0;
    FFreedDocNr = 0;
}

TEigenaar::TEigenaar(const QString& AID)
    : TContactSlots(soEigenaars), FID(AID), FOverdrachtVorigBoekjaar(InitOverdrachtVorigBoekjaar()) {}

// Appends a line built from AVerrichting to the payment overview, which owns it; the returned
// pointer is for further changes by the caller. With AAssignrekNr the account number of the
// transaction also becomes the owner's main one.
TBetalingsInfo* TEigenaar::AddVerrichtingToBetalingsOverzicht(const QString& ADagBoek,
                                                              const TVerrichting& AVerrichting,
                                                              const QString& AInfo, bool AAssignrekNr) {
    auto line = std::make_unique<TBetalingsInfo>();
    line->UpdateVerrichting(AVerrichting);
    // Only a journal of kind 3 is accepted; for another kind or an unknown code the line gets
    // nullptr as its journal.
    line->SetDagboek(ModelContext().Dagboeken().FindDagBoek(3, ADagBoek));
    line->SetInfo(AInfo);
    // Set after the copy, so the line starts at 0, the same value RemoveAfpunting puts back.
    line->SetAfpunting(0);
    TBetalingsInfo* added = FBetalingsOverzicht.Add(std::move(line));
    if (AAssignrekNr) {
        SetMainRekeningNummer(AVerrichting.RekeningNr());
    }
    return added;
}

// Both the cost class and the invoice must match; the invoice ID is compared without regard to
// letter case.
const TEigenaarKost* TEigenaar::FindKost(const QString& AFactuurID, uint8_t AKostIndex) const {
    for (const TEigenaarKost* kost : FKostList) {
        if (kost->KostIndex() == AKostIndex && SameText(kost->FactuurID(), AFactuurID)) {
            return kost;
        }
    }
    return nullptr;
}

TBetalingsInfo* TEigenaar::FindBetalingsInfo(const QString& ADagBoek, int ADocNr) const {
    for (const auto& line : FBetalingsOverzicht) {
        if (InJournal(*line, ADagBoek) && line->DocNr() == ADocNr) {
            return line.get();
        }
    }
    return nullptr;
}

TBetalingsInfo* TEigenaar::FindBetalingsInfo(const QString& ADagBoek,
                                             TTypeVerrichting ATypeVerrichting) const {
    for (const auto& line : FBetalingsOverzicht) {
        if (InJournal(*line, ADagBoek) && line->TypeVerrichting() == ATypeVerrichting) {
            return line.get();
        }
    }
    return nullptr;
}

// Takes the amount of the first tKostVerkoop line. Without one ACost is set to zero, so the result
// must be read to tell this from a line with amount zero.
bool TEigenaar::KostIsOvergedragenNaarBetalingsOverzicht(Currency& ACost) const {
    for (const auto& line : FBetalingsOverzicht) {
        if (line->TypeVerrichting() == tKostVerkoop) {
            ACost = line->Bedrag();
            return true;
        }
    }
    ACost = Currency();
    return false;
}

void TEigenaar::RemoveAfpunting(int AValue) {
    for (const auto& line : FBetalingsOverzicht) {
        if (line->Afpunting() == AValue) {
            line->SetAfpunting(0);
        }
    }
}

// Scans the whole lot register and keeps its order. The pointers still belong to the register, and
// the ID comparison is case-sensitive, like the keys of TEigenaars.
std::vector<TKavel*> TEigenaar::OwnKavels() const {
    const TKavels& kavels = ModelContext().Kavels();
    std::vector<TKavel*> result;
    for (int i = 0; i < kavels.Count(); ++i) {
        if (kavels.KavelIndex(i)->EigenaarID() == FID) {
            result.push_back(kavels.KavelIndex(i));
        }
    }
    return result;
}

// Counts the lots owned now, unlike TEigenaarKost::VerdeelSleutel, which counts the lots listed in
// the cost.
uint32_t TEigenaar::VerdeelSleutel(int AIndex) const {
    uint32_t sum = 0;
    for (const TKavel* kavel : OwnKavels()) {
        sum += kavel->KostSleutel(AIndex);
    }
    return sum;
}

bool TEigenaar::OwnsKavels(QString& AKavels) const {
    QStringList ids;
    for (const TKavel* kavel : OwnKavels()) {
        ids << kavel->KavelID();
    }
    AKavels = ids.join(QStringLiteral(", "));
    return !ids.isEmpty();
}

std::vector<TKavel*> TEigenaar::GetSortedKavels() const {
    std::vector<TKavel*> result = OwnKavels();
    // A lot without keys counts as 0, which also avoids reading an entry that is not there.
    auto general = [](const TKavel* k) { return k->KostSleutels().empty() ? 0u : k->KostSleutel(0); };
    std::stable_sort(result.begin(), result.end(), [&](const TKavel* a, const TKavel* b) {
        // Largest first key first, then by lot ID: A1 with 50, B1 with 80 and C1 with 50 come out
        // as B1, A1, C1.
        if (general(a) != general(b)) {
            return general(a) > general(b);
        }
        return CompareStr(a->KavelID(), b->KavelID()) < 0;
    });
    return result;
}

std::unique_ptr<TKavelListPerRubriek> TEigenaar::KavelList() const {
    return GenerateKavelListPerRubriek(GetSortedKavels());
}

// The carry-over from the previous year is kept outside the payment overview, so it is added
// separately; without one it counts as zero.
Currency TEigenaar::ActualSaldo() const {
    Currency sum = FOverdrachtVorigBoekjaar ? FOverdrachtVorigBoekjaar->Bedrag() : Currency();
    return sum + FBetalingsOverzicht.Balans();
}

TEigenaars::TEigenaars() {
    // Owner IDs that differ only in letter case are different owners.
    SetCaseSensitive(true);
    FObsoleteEigenaars.SetSorted(true);
}

int TEigenaars::AddEigenaar(std::unique_ptr<TEigenaar> AEigenaar) {
    // Copied before the move, because the order in which arguments are evaluated is not fixed and
    // the owner pointer could already be empty.
    const QString id = AEigenaar->ID();
    return AddObject(id, std::move(AEigenaar));
}

TEigenaar* TEigenaars::Owner(const QString& AID) const {
    const int i = FindIndex(AID);
    return i < 0 ? nullptr : Objects(i);
}

QString TEigenaars::FindEigenaar(const QString& AID) const {
    const TEigenaar* e = Owner(AID);
    return e ? e->Titel() : QString();
}

bool TEigenaars::DeleteEigenaar(const QString& AID) {
    return DeleteKey(AID, QStringLiteral("Error 1: Eigenaar "));
}

QStringList TEigenaars::FindEigenaarsOprekeningNr(const QString& ARekNr) const {
    return IDsOwningRekNr(*this, ARekNr);
}

// Finds the one owner meant by a payment. Suppose an account is shared by P without words and Q
// with the word "garage": a message that matches gives Q, any other gives P. An owner whose words
// do not match is dropped, even when it is the only one with that account.
bool TEigenaars::FindUniqueID(const QString& ARekNr, const QString& AMededeling, QString& AID) const {
    AID.clear();
    QStringList remaining;
    QStringList matched;
    for (const QString& id : FindEigenaarsOprekeningNr(RemoveSpaces(ARekNr))) {
        const QString words = Owner(id)->Mededeling().trimmed();
        if (words.isEmpty()) {
            remaining << id;
        } else if (MatchWords(words, AMededeling, true)) {
            remaining << id;
            matched << id;
        }
    }
    // A word match outranks owners without words. Two or more matches are ambiguous and leave AID
    // empty, with no fallback to the remaining owners.
    if (!matched.isEmpty()) {
        if (matched.size() == 1) {
            AID = matched.first();
        }
    } else if (remaining.size() == 1) {
        AID = remaining.first();
    }
    return !AID.isEmpty();
}

void TEigenaars::SortEigenaars() {
    if (IsEmpty()) {
        return;
    }
    SortEntries(CompareCollatedStr);
    // Moves the IDs that start with "{" from the front to the end, keeping their order: "{1}",
    // "{2}", "A", "B" becomes "A", "B", "{1}", "{2}". The count of moves ends the loop when all
    // IDs start with "{".
    for (int moved = 0; moved < Count() && Strings(0).startsWith(QLatin1Char('{')); ++moved) {
        Move(0, Count() - 1);
    }
}

Currency TEigenaars::GlobalSaldo() const {
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        sum += Objects(i)->ActualSaldo();
    }
    return sum;
}

// The first owner with a matching line wins; when none has one, both output pointers are nullptr.
bool TEigenaars::FindVerrichting(const QString& ADagBoek, const TVerrichting& AVerrichting,
                                 TEigenaar*& AEigenaar, TBetalingsInfo*& ABetalingsInfo) const {
    ABetalingsInfo = nullptr;
    for (int i = 0; i < Count(); ++i) {
        if ((ABetalingsInfo =
                 Objects(i)->BetalingsOverzicht().FindVerrichting(ADagBoek, AVerrichting, false))) {
            AEigenaar = Objects(i);
            return true;
        }
    }
    AEigenaar = nullptr;
    return false;
}

// True for an empty list as well.
bool TEigenaars::OpvragingenVoldaan() const {
    for (int i = 0; i < Count(); ++i) {
        if (!Objects(i)->Opvraging().Voldaan()) {
            return false;
        }
    }
    return true;
}

Currency TEigenaars::Stortingen() const {
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        sum += Objects(i)->BetalingsOverzicht().SumInJournal(QStringLiteral("ZICHT"));
    }
    return sum;
}

Currency TEigenaars::Overdracht() const {
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        // An owner may have no carry-over line and then adds nothing.
        if (const TBetalingsInfo* line = Objects(i)->OverdrachtVorigBoekjaar()) {
            sum += line->Bedrag();
        }
    }
    return sum;
}

int TEigenaars::NumExEigenaars() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        n += Objects(i)->IsExEigenaar() ? 1 : 0;
    }
    return n;
}

// Renames an owner everywhere its ID serves as a reference: lots, sales, private cost shares and
// the owner list. Changing only the owner itself would cut it off from its lots, which are found
// by ID.
void ChangeEigenaarID(TEigenaar& AEigenaar, const QString& ANewID) {
    TModelContext& context = ModelContext();
    // A copy is needed, since the old ID is still compared after other records have been changed.
    const QString oldID = AEigenaar.ID();
    // A new ID starting with "{" is not kept as ExID; the sale then keeps the old one. Renaming
    // "JAN" to "{7}" stores "JAN", while renaming it to "PIET" stores "PIET".
    const QString exID = ANewID.startsWith(QLatin1Char('{')) ? oldID : ANewID;
    TKavels& kavels = context.Kavels();
    for (int i = 0; i < kavels.Count(); ++i) {
        TKavel* kavel = kavels.KavelIndex(i);
        if (kavel->EigenaarID() == oldID) {
            kavel->SetEigenaarID(ANewID);
        }
        for (const auto& verkoop : kavel->VerkoopList()) {
            if (verkoop->VerkoperID() == oldID) {
                verkoop->SetVerkoperID(ANewID);
                verkoop->SetExID(exID);
            }
        }
    }
    TFacturen& facturen = context.Facturen();
    for (int i = 0; i < facturen.Count(); ++i) {
        TPrivateKostVerdeling& prive = facturen.Factuur(i)->PrivateKostverdeling();
        // Without this test, take would return an empty share and the insert would add it to
        // invoices that never named the owner.
        if (prive.contains(oldID)) {
            prive.insert(ANewID, prive.take(oldID));
        }
    }
    TEigenaars& eigenaars = context.Eigenaars();
    // Searched by object and not by ID; an owner outside this list gives a negative index and only
    // has its own ID changed.
    const int at = eigenaars.IndexOfObject(&AEigenaar);
    if (at >= 0) {
        eigenaars.SetStrings(at, ANewID);
    }
    AEigenaar.SetID(ANewID);
    context.SetSaveOptions(
        {soEigenaars, soAfrekening, soOpvraging, soBetalingsOverzicht, soKavels, soFacturen});
}
