#include "Unit_ModelContext.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_MAR.h"
#include "Unit_OverdrachtData.h"
#include "Unit_VME.h"
#include "Unit_VerkoopDetails.h"

namespace {
TModelContext*& CurrentContext() {
    static TModelContext* current = nullptr;
    return current;
}

// Calls AVisit on every sale record of every lot, lots in list order, until it answers true.
template <typename F>
bool AnySale(const TKavels& AKavels, F AVisit) {
    for (int i = 0; i < AKavels.Count(); ++i) {
        for (const auto& verkoop : AKavels.KavelIndex(i)->VerkoopList()) {
            if (AVisit(*verkoop)) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

TModelContext::TModelContext()
    : FRubrieken(std::make_unique<TRubrieken>()), FKostKlassen(std::make_unique<TKostKlassen>()),
      FKavels(std::make_unique<TKavels>()), FDagboeken(std::make_unique<TDagboeken>()),
      FFacturen(std::make_unique<TFacturen>()),
      FEigenaars(std::make_unique<TEigenaars>()), FGrootBoekList(std::make_unique<TGrootBoekList>()),
      FMARList(std::make_unique<TMARList>()), FVerkoopDetails(std::make_unique<TVerkoopDetails>()),
      FVMEList(std::make_unique<TVMEList>()) {
    if (!CurrentContext()) {
        CurrentContext() = this;
    }
}

TModelContext::~TModelContext() {
    // Registers refer to the journals and the associations: release them first.
    ClearRegisters();
    if (CurrentContext() == this) {
        CurrentContext() = nullptr;
    }
}

void TModelContext::ClearRegisters() {
    FVerkoopDetails->Clear();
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

TBoekjaar* TModelContext::ActiveBoekjaar() const { return FActiveVME ? FActiveVME->ActiveBoekjaar() : nullptr; }

void TModelContext::SetOverdrachtBalans(std::unique_ptr<TOverdrachtData> AData) { FOverdrachtBalans = std::move(AData); }

TWorkbookWrites& TModelContext::WorkbookWrites() const {
    if (!FWorkbookWrites) {
        throw EMervaloError(QStringLiteral("No workbook store attached"));
    }
    return *FWorkbookWrites;
}

bool TModelContext::EigenaarIDChanged() const {
    if (!FActiveVME || FActiveVME->AantalBoekjaren() != 1 || FActiveVME->Boekjaar(0)->VoorlopigeAfsluiting()) {
        return false;
    }
    for (int i = 0; i < FEigenaars->Count(); ++i) {
        const TEigenaar* e = FEigenaars->Eigenaar(i);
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

bool HasModelContext() { return CurrentContext() != nullptr; }
