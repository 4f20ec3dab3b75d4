/*
 * Owns the registers of the open year and answers questions that span several of them: the next
 * document or reconciliation number, who holds a bank account, which transactions are unassigned,
 * the first or last date. A context constructed while none is current becomes the one
 * ModelContext() returns, until it is destroyed. Sale look-ups go through AnySale and scans of
 * payment lines through AllOverzichten, which fix the order in which records are met. New numbers
 * are worked out from the stored records at each call and not reserved, so a caller must store one
 * before asking for the next.
 */
#include "Unit_ModelContext.h"

#include "Unit_AssignedLines.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_OverdrachtData.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"
#include "Unit_VerkoopDetails.h"

#include <algorithm>

namespace {
// Returned by reference so that the constructor and destructor can set it. The pointer does not
// own the context and has no lock around it.
TModelContext*& CurrentContext() {
    static TModelContext* current = nullptr;
    return current;
}

// Calls AVisit on every sale record of every lot, lots in list order, until it answers true.
template <typename F> bool AnySale(const TKavels& AKavels, F AVisit) {
    for (int i = 0; i < AKavels.Count(); ++i) {
        for (const auto& verkoop : AKavels.KavelIndex(i)->VerkoopList()) {
            // Stopping at the first true answer means that a visitor which keeps values in
            // captured variables ends with those of the first match in lot order.
            if (AVisit(*verkoop)) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

// The registers made here live as long as the context, so their accessors dereference without a
// test. The active association, the opening-balance snapshot and the workbook writer start unset
// and can be null.
TModelContext::TModelContext()
    : FRubrieken(std::make_unique<TRubrieken>()), FKostKlassen(std::make_unique<TKostKlassen>()),
      FKavels(std::make_unique<TKavels>()), FDagboeken(std::make_unique<TDagboeken>()),
      FFacturen(std::make_unique<TFacturen>()), FEigenaars(std::make_unique<TEigenaars>()),
      FGrootBoekList(std::make_unique<TGrootBoekList>()), FMARList(std::make_unique<TMARList>()),
      FVerkoopDetails(std::make_unique<TVerkoopDetails>()), FVMEList(std::make_unique<TVMEList>()),
      FLeveranciers(std::make_unique<TLeveranciers>()),
      FObsoleteLeveranciers(std::make_unique<TLeveranciers>()),
      FZichtRekening(std::make_unique<TRekeningList>(tZichtRekening)),
      FSpaarRekening(std::make_unique<TRekeningList>(tSpaarRekening)) {
    if (!CurrentContext()) {
        CurrentContext() = this;
    }
}

TModelContext::~TModelContext() {
    // Registers refer to the journals and the associations: release them first.
    ClearRegisters();
    // Only the current context resets the pointer. A second context that was alive beside it does
    // not take its place: ModelContext() then raises until another one is constructed.
    if (CurrentContext() == this) {
        CurrentContext() = nullptr;
    }
}

// Empties the records but keeps the register objects, so references to the registers stay valid
// while pointers to their records do not. The association list, the active association and the
// opening-balance snapshot are left alone. The journals go last because payment lines and invoices
// point at them.
void TModelContext::ClearRegisters() {
    FVerkoopDetails->Clear();
    FZichtRekening->Clear();
    FSpaarRekening->Clear();
    // Both supplier lists keep their suppliers; just the payment overviews are emptied, since the
    // lines in them belong to the year being closed off.
    for (TLeveranciers* list : {FLeveranciers.get(), FObsoleteLeveranciers.get()}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (TBetalingsOverzicht* overzicht = list->Leverancier(i)->BetalingsOverzicht()) {
                overzicht->Clear();
            }
        }
    }
    FGrootBoekList->Clear();
    FFacturen->Clear();
    FFacturen->KostKlasse().clear();
    FEigenaars->ObsoleteEigenaars().Clear();
    FEigenaars->Clear();
    FKavels->Clear();
    FKavels->VarKostKlasse().clear();
    FKostKlassen->Clear();
    FRubrieken->Clear();
    FMARList->Clear();
    FDagboeken->Clear();
}

TBoekjaar* TModelContext::ActiveBoekjaar() const {
    return FActiveVME ? FActiveVME->ActiveBoekjaar() : nullptr;
}

void TModelContext::SetOverdrachtBalans(std::unique_ptr<TOverdrachtData> AData) {
    FOverdrachtBalans = std::move(AData);
}

TWorkbookWrites& TModelContext::WorkbookWrites() const {
    if (!FWorkbookWrites) {
        throw EMervaloError(QStringLiteral("No workbook store attached"));
    }
    return *FWorkbookWrites;
}

bool TModelContext::EigenaarIDChanged() const {
    // A rename counts only while the association has exactly one year and that year is not
    // provisionally closed. The count is tested before Boekjaar(0) is read, so an association
    // without years never gets that far.
    if (!FActiveVME || FActiveVME->AantalBoekjaren() != 1 ||
        FActiveVME->Boekjaar(0)->VoorlopigeAfsluiting()) {
        return false;
    }
    for (int i = 0; i < FEigenaars->Count(); ++i) {
        const TEigenaar* e = FEigenaars->Eigenaar(i);
        // A blank OldID means there is no earlier ID to compare with. The comparison itself is
        // exact, so a change from "A1" to "a1" counts as a rename.
        if (!e->OldID().trimmed().isEmpty() && e->OldID() != e->ID()) {
            return true;
        }
    }
    return false;
}

bool TModelContext::IDIsExEigenaarID(const QString& AID) const {
    return AnySale(*FKavels, [&](const TVerkoopData& v) { return v.ExID() == AID; });
}

bool TModelContext::EigenaarInVerkoopHistoriek(const QString& AID, QString& AExID) const {
    // Cleared first, so that an ID without sales leaves no value from an earlier call. With
    // several sales by the same seller, the first in lot order supplies AExID.
    AExID.clear();
    return AnySale(*FKavels, [&](const TVerkoopData& v) {
        if (v.VerkoperID() != AID) {
            return false;
        }
        AExID = v.ExID();
        return true;
    });
}

int TModelContext::FindVerkoopLotNr(const TEigenaar& AExEigenaar) const {
    // Stays -1 when the owner appears as seller in no sale; otherwise the first matching sale in
    // lot order gives the number.
    int lotNr = -1;
    AnySale(*FKavels, [&](const TVerkoopData& v) {
        if (v.VerkoperID() != AExEigenaar.ID()) {
            return false;
        }
        lotNr = v.LotNr();
        return true;
    });
    return lotNr;
}

bool TModelContext::VerkoopLotNrExists(int ALotNr) const {
    return AnySale(*FKavels, [&](const TVerkoopData& v) { return v.LotNr() == ALotNr; });
}

TModelContext& ModelContext() {
    if (!CurrentContext()) {
        throw EMervaloError(QStringLiteral("No program context"));
    }
    return *CurrentContext();
}

bool HasModelContext() {
    return CurrentContext() != nullptr;
}

namespace {
// Every payment overview in search order: the owners, the suppliers, the ledger accounts.
struct TOverzichtRef {
    // Borrowed from the owner, supplier or ledger account, so it is usable only while that record
    // stays in its register.
    TBetalingsOverzicht* Overzicht;
    int GrootBoekIndex; // the entry in the ledger list, -1 for owners and suppliers
};

// The three flags choose the groups, and suppliers or ledger entries that have no overview are
// left out. The obsolete suppliers are not part of the search.
std::vector<TOverzichtRef> AllOverzichten(const TModelContext& AContext, bool AOwners, bool ASuppliers,
                                          bool ALedger) {
    std::vector<TOverzichtRef> result;
    if (AOwners) {
        for (int i = 0; i < AContext.Eigenaars().Count(); ++i) {
            result.push_back({&AContext.Eigenaars().Eigenaar(i)->BetalingsOverzicht(), -1});
        }
    }
    if (ASuppliers) {
        for (int i = 0; i < AContext.Leveranciers().Count(); ++i) {
            if (TBetalingsOverzicht* o = AContext.Leveranciers().Leverancier(i)->BetalingsOverzicht()) {
                result.push_back({o, -1});
            }
        }
    }
    if (ALedger) {
        for (int i = 0; i < AContext.GrootBoekList().Count(); ++i) {
            if (TGrootBoekRekening* r = AContext.GrootBoekList().BetalingsInfo(i)) {
                result.push_back({&r->BetalingsOverzicht(), i});
            }
        }
    }
    return result;
}

// A line without a journal answers -1, which matches none of the journal kinds 1 to 4 and keeps
// such a line out of their numbering.
int KindOf(const TBetalingsInfo& ALine) {
    return ALine.Dagboek() ? ALine.Dagboek()->ID() : -1;
}
} // namespace

int TModelContext::CreateNewAfpunting() const {
    // Starting from 0 makes the first number of an empty year 1. Gaps are not filled: with 3 and 7
    // on payment lines and 5 on an invoice, the answer is 8.
    int m = 0;
    for (const TOverzichtRef& ref : AllOverzichten(*this, true, true, true)) {
        for (const auto& line : *ref.Overzicht) {
            m = std::max(m, line->Afpunting());
        }
    }
    for (int i = 0; i < FFacturen->Count(); ++i) {
        m = std::max(m, FFacturen->Factuur(i)->Afpunting());
    }
    return m + 1;
}

// Each kind has its own source: kind 1 reads the owners' payment lines, kind 4 those of owners,
// suppliers and ledger accounts, kind 2 the invoices, and kind 3 the size of a bank account's
// list. Any other kind answers 1 without looking at the records.
int TModelContext::CreateNewDocNr(int ADagboekID, const QString& ADagBoekStr) const {
    int m = 0;
    auto scan = [&](const TBetalingsOverzicht& AOverzicht) {
        for (const auto& line : AOverzicht) {
            if (KindOf(*line) == ADagboekID && line->DocNr() >= m) {
                m = line->DocNr();
            }
        }
    };
    switch (ADagboekID) {
    case 1:
    case 4:
        for (const TOverzichtRef& ref : AllOverzichten(*this, true, ADagboekID == 4, ADagboekID == 4)) {
            scan(*ref.Overzicht);
        }
        break;
    case 2:
        for (int i = 0; i < FFacturen->Count(); ++i) {
            const TFactuur* f = FFacturen->Factuur(i);
            if (f->Dagboek() && f->Dagboek()->ID() == 2 && f->DocNr() >= m) {
                m = f->DocNr();
            }
        }
        break;
    case 3:
        if (ADagBoekStr == QLatin1String("ZICHT")) {
            // The number follows from how many transactions the account holds, not from their own
            // DocNr: 12 transactions give 13.
            m = FZichtRekening->Count();
        } else if (ADagBoekStr == QLatin1String("SPAAR")) {
            m = FSpaarRekening->Count();
        } else {
            throw EMervaloError(QStringLiteral("Error 154: Dagboek Data Invalid"));
        }
        break;
    default:
        return 1;
    }
    return m + 1;
}

// Invoices are booked one at a time, so an exception on a missing supplier leaves those before it
// booked. Suppliers are looked up in the current list alone, not among the obsolete ones.
void TModelContext::AddFacturenToBetalingsOverzicht(const TFacturen& AFacturen) {
    for (int i = 0; i < AFacturen.Count(); ++i) {
        const TFactuur* f = AFacturen.Factuur(i);
        if (!f) {
            throw EMervaloError(QStringLiteral("Error 261: Invoice not found"));
        }
        TLeverancier* l = FLeveranciers->Supplier(f->LeverancierID());
        if (!l) {
            throw EMervaloError(QStringLiteral("Error 262: Supplier \"") + f->LeverancierID() +
                                QStringLiteral("\" assigned in invoices does not exist"));
        }
        l->AddFactuurToBetalingsOverzicht(*f, true);
    }
}

bool TModelContext::VerrichtingInBetalingsOverzicht(const TVerrichting& AVerrichting, TEigenaar*& AEigenaar,
                                                    TLeverancier*& ALeverancier) const {
    // Both results are reset before the search. Owners go first, and when one of them holds the
    // transaction the suppliers are not searched, so ALeverancier stays nullptr.
    AEigenaar = nullptr;
    ALeverancier = nullptr;
    TBetalingsInfo* line = nullptr;
    if (FEigenaars->FindVerrichting(QStringLiteral("ZICHT"), AVerrichting, AEigenaar, line)) {
        return true;
    }
    return FLeveranciers->FindVerrichting(QStringLiteral("ZICHT"), AVerrichting, ALeverancier, line);
}

bool TModelContext::RekeningNummerIngebruik(const QString& ARekNr, TEigenaar*& AEigenaar,
                                            TLeverancier*& ALeverancier, uint8_t ASearchFilter) const {
    AEigenaar = nullptr;
    ALeverancier = nullptr;
    // Each loop stops at its first holder. With filter 3 the supplier search runs even after an
    // owner was found, so both results can be set at once; a filter other than 0, 1 or 3 searches
    // nothing and answers false.
    if (ASearchFilter == 0 || ASearchFilter == 3) {
        for (int i = 0; i < FEigenaars->Count() && !AEigenaar; ++i) {
            if (FEigenaars->Eigenaar(i)->OwnsRekNr(ARekNr)) {
                AEigenaar = FEigenaars->Eigenaar(i);
            }
        }
    }
    if (ASearchFilter == 1 || ASearchFilter == 3) {
        for (int i = 0; i < FLeveranciers->Count() && !ALeverancier; ++i) {
            if (FLeveranciers->Leverancier(i)->OwnsRekNr(ARekNr)) {
                ALeverancier = FLeveranciers->Leverancier(i);
            }
        }
    }
    return AEigenaar || ALeverancier;
}

bool TModelContext::AlleVerrichtingenToegewezen() const {
    return CountOnbekendeVerrichtingen() == 0;
}

// The summary asks this after every booking: one pass over the payment lines and one over
// the account, instead of every overview searched for every transaction.
int TModelContext::CountOnbekendeVerrichtingen() const {
    if (FZichtRekening->IsEmpty()) {
        return 0;
    }
    // Built anew for each count, so bookings made since the last call are seen, and only after the
    // empty test, so an empty account costs no pass over the payment lines.
    const TAssignedLines assigned(*this);
    int n = 0;
    for (int i = 0; i < FZichtRekening->Count(); ++i) {
        n += assigned.Holds(*FZichtRekening->Verrichting(i)) ? 0 : 1;
    }
    return n;
}

TDate TModelContext::GetDataDate(uint8_t AFlag) const {
    if (FFacturen->IsEmpty()) {
        return 0;
    }
    // The first invoice date is the starting bound, which is why a year without invoices answers 0
    // even when its bank accounts hold transactions.
    TDate result = FFacturen->Factuur(0)->InvoerDatum();
    auto take = [&](TDate ADate) {
        const int c = CompareDatum(ADate, result);
        // With a bound of 45000 and a candidate of 45010, AFlag 1 moves the bound to 45010 and any
        // other flag keeps 45000. An equal date changes nothing.
        if ((AFlag == 1 && c > 0) || (AFlag != 1 && c < 0)) {
            result = ADate;
        }
    };
    for (int i = 1; i < FFacturen->Count(); ++i) {
        take(FFacturen->Factuur(i)->InvoerDatum());
    }
    for (const TRekeningList* rekening : {FZichtRekening.get(), FSpaarRekening.get()}) {
        for (int i = 0; i < rekening->Count(); ++i) {
            take(rekening->Verrichting(i)->BoekDatum());
        }
    }
    for (const TOverzichtRef& ref : AllOverzichten(*this, true, true, true)) {
        for (const auto& line : *ref.Overzicht) {
            take(line->Datum());
        }
    }
    // Lots without sales have purchase date 0, which would be no bound for the earliest date.
    if (AFlag == 1) {
        for (int i = 0; i < FKavels->Count(); ++i) {
            take(FKavels->KavelIndex(i)->AankoopDatum());
        }
    }
    return result;
}
