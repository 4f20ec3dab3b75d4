/*
 * Keeps suppliers with their recent ledger accounts and payment lines, and the list that finds
 * them by ID or short reference. Invoices and transactions enter through a supplier, which turns
 * them into lines of the payment overview it owns; the list then searches those lines, takes them
 * out or totals them over its suppliers. Pointers to suppliers and lines are borrowed from these
 * owners, except for a line taken out of an overview, which passes to the caller. A new supplier's
 * number depends on both the current and the obsolete list in the shared model context.
 */
#include "Unit_Leveranciers.h"

#include "Unit_Dagboeken.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"

#include <algorithm>

// The ID is computed from the lists as they stand and is not reserved. Two suppliers constructed
// before either is added to the list would get the same ID, so add one before constructing the
// next.
TLeverancier::TLeverancier(const QString& AShortRef) : TContactSlots(soLeveranciers), FShortRef(AShortRef) {
    TModelContext& context = ModelContext();
    FID = context.Leveranciers().GetNewleverancierID(context.ObsoleteLeveranciers());
}

// Copying by constructor or assignment is deleted, so a field added to the class is carried over
// only when it gets its own line here.
void TLeverancier::Assign(const TLeverancier& A) {
    FID = A.FID;
    FNaam = A.FNaam;
    FShortRef = A.FShortRef;
    FZaakvoerder = A.FZaakvoerder;
    FStraat = A.FStraat;
    FNr = A.FNr;
    FBus = A.FBus;
    FPostCode = A.FPostCode;
    FWoonplaats = A.FWoonplaats;
    FLandID = A.FLandID;
    FLand = A.FLand;
    FURL = A.FURL;
    AssignSlots(A);
    FExtraInfo = A.FExtraInfo;
    FSupplierUsed = A.FSupplierUsed;
    FVMEID = A.FVMEID;
    FFirstUsed = A.FFirstUsed;
    FTarvoRef = A.FTarvoRef;
    FRemoved = A.FRemoved;
    FDateRemoved = A.FDateRemoved;
}

void TLeverancier::SetBoekingen(const QString& AValue) {
    FBoekingen.clear();
    const QString text = AValue.trimmed();
    // Splitting an empty text would give one empty entry, so blank input has to stop here to leave
    // the list empty. Empty parts between semicolons are kept: "610; ;612" becomes three entries,
    // the middle one empty.
    if (text.isEmpty()) {
        return;
    }
    for (const QString& part : text.split(QLatin1Char(';'))) {
        FBoekingen << part.trimmed();
    }
}

// Valid indexes run from 0 to NumBoekingen() - 1; anything else raises EListError instead of
// returning an empty text.
QString TLeverancier::Boeking(int AIndex) const {
    if (AIndex < 0 || AIndex >= FBoekingen.size()) {
        throw EListError(ListIndexErrorText(AIndex));
    }
    return FBoekingen[AIndex].trimmed();
}

void TLeverancier::AddStandaardBoeking(const QString& AMAR) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < FBoekingen.size() && at < 0; ++i) {
        if (SameText(FBoekingen[i], AMAR)) {
            at = i;
        }
    }
    // An account already in front changes nothing, so the workbook is not written either.
    if (at == 0) {
        return;
    }
    if (at > 0) {
        FBoekingen.swapItemsAt(0, at);
    } else {
        FBoekingen.prepend(AMAR);
        // A loop rather than a single removal, because SetBoekingen sets no limit and may have
        // left more than five entries. Adding F to A;B;C;D;E gives F;A;B;C;D.
        while (FBoekingen.size() > 5) {
            FBoekingen.removeLast();
        }
    }
    TModelContext& context = ModelContext();
    if (!context.SaveOptions().Contains(soLeveranciers)) {
        context.WorkbookWrites().UpdateLeveranciersBoekingenDB(FID, Boekingen());
    }
}

TBetalingsInfo* TLeverancier::BetalingsInfo(int AIndex) const {
    return FBetalingsOverzicht ? FBetalingsOverzicht->BetalingsInfo(AIndex) : nullptr;
}

Currency TLeverancier::Balans() const {
    return FBetalingsOverzicht ? FBetalingsOverzicht->Balans() : Currency();
}

TBetalingsInfo* TLeverancier::OverdrachtVorigBoekjaar() const {
    if (FBetalingsOverzicht) {
        for (const auto& line : *FBetalingsOverzicht) {
            if (line->TypeVerrichting() == tOverdracht) {
                return line.get();
            }
        }
    }
    return nullptr;
}

TBetalingsInfo* TLeverancier::AddVerrichtingToBetalingsOverzicht(const QString& ADagboek,
                                                                 const TVerrichting& AVerrichting,
                                                                 const QString& AInfo, bool AAssignRekNr) {
    auto line = std::make_unique<TBetalingsInfo>();
    line->UpdateVerrichting(AVerrichting);
    line->SetDagboek(ModelContext().Dagboeken().FindDagBoek(3, ADagboek));
    line->SetInfo(AInfo);
    // Ownership moves to the overview here and line is empty afterwards, so the result has to come
    // from Add.
    TBetalingsInfo* added = FBetalingsOverzicht->Add(std::move(line));
    if (AAssignRekNr) {
        SetMainRekeningNummer(AVerrichting.RekeningNr());
    }
    return added;
}

TBetalingsInfo* TLeverancier::AddFactuurToBetalingsOverzicht(const TFactuur& AInvoice, bool ACreateNew) {
    // Checked before anything is touched, so an invoice of another supplier leaves the overview
    // unchanged. The comparison is case-sensitive.
    if (FID != AInvoice.LeverancierID()) {
        throw EMervaloError(QStringLiteral("Error 616: Invalid supplier reference"));
    }
    // Without a match the index is -1, and this relies on BetalingsInfo answering nullptr for it,
    // which leads to a new line below.
    TBetalingsInfo* line =
        ACreateNew ? nullptr : BetalingsInfo(BetalingsOverzichtIndexOfReference(AInvoice.FactuurID()));
    if (!line) {
        line = FBetalingsOverzicht->Add(std::make_unique<TBetalingsInfo>());
    }
    line->SetDagboek(AInvoice.Dagboek());
    line->SetDatum(AInvoice.InvoerDatum());
    line->SetBedrag(AInvoice.FactuurBedrag());
    line->SetOmschrijving(AInvoice.Omschrijving());
    line->SetReferentie(AInvoice.FactuurID());
    line->SetNaam(FNaam);
    // A reused line may still hold an account number and message, so both are cleared along with
    // the overwriting of the other fields.
    line->SetRekeningNr(QString());
    line->SetMededeling(QString());
    line->SetInfo(AInvoice.Info());
    line->SetAfpunting(AInvoice.Afpunting());
    line->SetDocNr(AInvoice.DocNr());
    line->SetTypeVerrichting(tInvoice);
    return line;
}

int TLeverancier::BetalingsOverzichtIndexOfReference(const QString& AID) const {
    if (FBetalingsOverzicht) {
        for (int i = 0; i < FBetalingsOverzicht->Count(); ++i) {
            if (FBetalingsOverzicht->BetalingsInfo(i)->Referentie() == AID) {
                return i;
            }
        }
    }
    return -1;
}

// Goes through the whole overview, since several lines can carry the same number; 0 marks them as
// unmatched again.
void TLeverancier::RemoveAfpunting(int AValue) {
    if (FBetalingsOverzicht) {
        for (const auto& line : *FBetalingsOverzicht) {
            if (line->Afpunting() == AValue) {
                line->SetAfpunting(0);
            }
        }
    }
}

int TLeveranciers::AddLeverancier(std::unique_ptr<TLeverancier> ALeverancier) {
    // The ID is read before the move, because the order in which call arguments are evaluated is
    // not fixed and the pointer could already be empty.
    const QString id = ALeverancier->ID();
    return AddObject(id, std::move(ALeverancier));
}

TLeverancier* TLeveranciers::Supplier(const QString& AID) const {
    const int i = FindIndex(AID);
    return i < 0 ? nullptr : Objects(i);
}

// The index passed in is a hint that saves the search when it still fits; callers without one pass
// -1. On failure it keeps its old value, so use it only after a true result.
bool TLeveranciers::FindShortName(const QString& AShortRef, int& AIndex) const {
    if (AIndex >= 0 && AIndex < Count() && SameText(Objects(AIndex)->ShortRef(), AShortRef)) {
        return true;
    }
    for (int i = 0; i < Count(); ++i) {
        if (SameText(Objects(i)->ShortRef(), AShortRef)) {
            AIndex = i;
            return true;
        }
    }
    return false;
}

QString TLeveranciers::GetID(const QString& AShortRef) const {
    int i = -1;
    return FindShortName(AShortRef, i) ? Objects(i)->ID() : QString();
}

QString TLeveranciers::GetShortName(const QString& AID) const {
    const TLeverancier* l = Supplier(AID);
    return l ? l->ShortRef() : QString();
}

bool TLeveranciers::IsLeverancier(const QString& AReference) const {
    int i = -1;
    return FindShortName(AReference, i);
}

void TLeveranciers::SortOnReference() {
    QStringList sorted;
    for (int i = 0; i < Count(); ++i) {
        sorted << Objects(i)->ShortRef();
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return CompareCollatedText(a, b) < 0; });
    int p = 0;
    while (p < Count()) {
        const QString ref = Objects(p)->ShortRef();
        const auto found =
            std::find_if(sorted.cbegin(), sorted.cend(), [&](const QString& s) { return SameText(s, ref); });
        if (found == sorted.cend()) {
            throw EMervaloError(QStringLiteral("Error 018: Sort Suppliers failed"));
        }
        const int q = static_cast<int>(found - sorted.cbegin());
        if (q == p) {
            ++p;
            continue;
        }
        // p stays where it is, because the supplier swapped in must be placed too. With distinct
        // references each exchange puts one supplier in its final place: C, A, B becomes B, A, C
        // and then A, B, C.
        Exchange(p, q);
        if (q < p) {
            throw EMervaloError(QStringLiteral("Error 019: Sort Suppliers error"));
        }
    }
}

bool TLeveranciers::DeleteLeverancier(const QString& AID) {
    return DeleteKey(AID, QStringLiteral("Error 1: Leverancier "));
}

QStringList TLeveranciers::FindLeveranciersOprekeningNr(const QString& ARekNr) const {
    return IDsOwningRekNr(*this, ARekNr);
}

QString TLeveranciers::GetNewleverancierID(const TLeveranciers& AObsolete) const {
    int64_t highest = 0;
    // Obsolete suppliers count as well, so the number of a removed one is not handed out again.
    // With "0", "7" and "-3" here and "12" among the obsolete, the result is "13".
    for (const TLeveranciers* list : {this, &AObsolete}) {
        for (int i = 0; i < list->Count(); ++i) {
            const QString id = list->Objects(i)->ID();
            // Strict decimal: digits only, so "-3", "$1A" and " 7" are not numbers here.
            if (IsAllDigits(id) && !id.isEmpty()) {
                bool ok = false;
                const int64_t n = id.toLongLong(&ok);
                // Digits too long for 64 bits fail the conversion and are passed over.
                if (ok && n + 1 > highest) {
                    highest = n + 1;
                }
            }
        }
    }
    // Without any numeric ID, numbering starts at 1.
    return QString::number(std::max<int64_t>(highest, 1));
}

std::unique_ptr<TBetalingsInfo>
TLeveranciers::RemoveFactuurFromBetalingsOverzicht(const QString& ALeverancierID, const QString& AFactuurID) {
    TLeverancier* l = Supplier(ALeverancierID);
    // An unknown supplier and one without an overview give the same nullptr.
    if (!l || !l->BetalingsOverzicht()) {
        return nullptr;
    }
    return l->BetalingsOverzicht()->Extract(
        l->BetalingsInfo(l->BetalingsOverzichtIndexOfReference(AFactuurID)));
}

// The first match in list order wins. Both outputs are set on either outcome: to the supplier and
// its line, or both to nullptr.
bool TLeveranciers::FindVerrichting(const QString& ADagBoek, const TVerrichting& AVerrichting,
                                    TLeverancier*& ALeverancier, TBetalingsInfo*& ABetalingsInfo) const {
    ABetalingsInfo = nullptr;
    for (int i = 0; i < Count(); ++i) {
        const TBetalingsOverzicht* overzicht = Objects(i)->BetalingsOverzicht();
        if (overzicht &&
            (ABetalingsInfo = overzicht->FindVerrichting(ADagBoek, AVerrichting, cVerrichtingAlwaysAmount))) {
            ALeverancier = Objects(i);
            return true;
        }
    }
    ALeverancier = nullptr;
    return false;
}

Currency TLeveranciers::Balans() const {
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        sum += Objects(i)->Balans();
    }
    return sum;
}

Currency TLeveranciers::Overdracht() const {
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        // Only the first line is examined, whereas OverdrachtVorigBoekjaar searches the whole
        // overview.
        const TBetalingsInfo* first = Objects(i)->BetalingsInfo(0);
        if (first && first->TypeVerrichting() == tOverdracht) {
            sum += first->Bedrag();
        }
    }
    return sum;
}

Currency TLeveranciers::Kosten() const {
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        // Suppliers without an overview add nothing; for the others only the lines of this one
        // journal count.
        if (const TBetalingsOverzicht* o = Objects(i)->BetalingsOverzicht()) {
            sum += o->SumInJournal(QStringLiteral("ZICHT"));
        }
    }
    return sum;
}
