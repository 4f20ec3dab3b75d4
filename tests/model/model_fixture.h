/*
 * Builds the small model the model tests work on and records what the tested code asks to have
 * saved. SetUp adds the association and its year, makes both active, then adds journals and cost
 * classes; the helpers hang owners, lots and sales onto that. Ownership passes into the model each
 * time, while tests keep plain pointers. Workbook writes end up as text in one vector, in the
 * order of the calls.
 */
#pragma once
// The fixture of the model tests: a recording context with one association, year and classes.
#include "GTestQt.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

#include <vector>

// A model context without a store: it records the save options and the workbook writes.
struct TRecordingContext : TModelContext, TWorkbookWrites {
    TSaveOptions Saved;
    std::vector<QString> Writes;

    // Registers the object as its own receiver of workbook writes, so that the model's writes
    // reach the overrides below.
    TRecordingContext() { SetWorkbookWrites(this); }
    // Options accumulate: a later call cannot withdraw an earlier one, so a test interested only
    // in later changes has to reset Saved first.
    void SetSaveOptions(TSaveOptions AOptions) override { Saved |= AOptions; }
    TSaveOptions SaveOptions() const override { return Saved; }
    void UpdateLeveranciersBoekingenDB(const QString& AID, const QString& ABoekingen) override {
        Writes.push_back(QStringLiteral("boekingen ") + AID + QLatin1Char(' ') + ABoekingen);
    }
    void WriteLaatstBijgewerkt(TTypeRekening ARekening, TDate ADate) override {
        // The account type is logged as its enum number, so renumbering the enum changes the text.
        Writes.push_back(QStringLiteral("laatst %1 %2").arg(int(ARekening)).arg(ADate));
    }
    void UpdateDBBoekjaar(TVME*, TBoekjaar& ABoekjaar, int AKind) override {
        // The association is left out of the text: year 1 with kind 2 gives "update 1 kind 2".
        Writes.push_back(QStringLiteral("update %1 kind %2").arg(ABoekjaar.BoekjaarID()).arg(AKind));
    }
    void DBBoekjaarAdd(TVME&, TBoekjaar& ABoekjaar) override {
        Writes.push_back(QStringLiteral("add %1").arg(ABoekjaar.BoekjaarID()));
    }
    void MoveBoekjaarSlot(int AFrom, int ATo) override {
        Writes.push_back(QStringLiteral("move %1>%2").arg(AFrom).arg(ATo));
    }
    void CloseBoekjaarSlot(int ASlot) override { Writes.push_back(QStringLiteral("close %1").arg(ASlot)); }
};

inline std::unique_ptr<TDagboek> MakeDagboek(uint8_t AID, const QString& ACode) {
    auto d = std::make_unique<TDagboek>();
    d->SetID(AID);
    d->SetDagboek(ACode);
    return d;
}

// One association with the year 2025 active, the usual journals and the classes
// "Algemeen", "Lift", "Privé".
class ModelFixture : public ::testing::Test {
protected:
    TRecordingContext Context;
    // VME and Year point at objects the model owns; never delete them.
    TVME* VME = nullptr;
    TBoekjaar* Year = nullptr;

    // A derived fixture that overrides this must call it first: until then both pointers are null
    // and the registers lack their journals and classes.
    void SetUp() override {
        VME = Context.VMEList().Add(std::make_unique<TVME>(1));
        auto year = std::make_unique<TBoekjaar>();
        year->SetBoekjaarID(1);
        year->SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Year = VME->AddBoekjaar(std::move(year));
        Context.SetActiveVME(VME);
        VME->SetActiveBoekjaar(Year);
        // IDs repeat (DVO and DV share 4), so the code, also the list key, tells journals apart.
        // Only the first element names std::pair; the other braces take their type from it.
        for (auto [id, code] :
             {std::pair{4, "DVO"}, {4, "DV"}, {3, "ZICHT"}, {3, "SPAAR"}, {2, "FA"}, {2, "KA"}}) {
            Context.Dagboeken().AddObject(QString::fromLatin1(code),
                                          MakeDagboek(id, QString::fromLatin1(code)));
        }
        TKostKlassen& k = Context.KostKlassen();
        k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlasseAlgemeen, 1000, true));
        k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlassePrive, 0, true));
        k.AddKostKlasse(std::make_unique<TKostKlasse>(QStringLiteral("Lift"), 0, false));
    }

    TEigenaar* AddOwner(const QString& AID) {
        TEigenaars& e = Context.Eigenaars();
        return e.Eigenaar(e.AddEigenaar(std::make_unique<TEigenaar>(AID)));
    }

    // A lot with shares {Algemeen, Lift}.
    TKavel* AddLot(const QString& AID, const QString& AOwner, uint32_t AAlgemeen, uint32_t ALift = 0,
                   const QString& ARubriek = QStringLiteral("Kavel")) {
        auto lot = std::make_unique<TKavel>(AID);
        lot->SetEigenaarID(AOwner);
        lot->SetRubriek(ARubriek);
        lot->KostSleutels() = {AAlgemeen, ALift};
        // The lot is fetched back through the index AddObject returns, because the local pointer
        // is empty after the move.
        return Context.Kavels().KavelIndex(Context.Kavels().AddObject(AID, std::move(lot)));
    }

    // ALot must not be null. Its list holds unique_ptrs, so the returned pointer survives further
    // sales being added to the same lot.
    static TVerkoopData* AddSale(TKavel* ALot, int ALotNr, const QString& ASeller, const QString& AExID) {
        auto sale = std::make_unique<TVerkoopData>();
        sale->SetLotNr(ALotNr);
        sale->SetVerkoperID(ASeller);
        sale->SetExID(AExID);
        ALot->VerkoopList().push_back(std::move(sale));
        return ALot->VerkoopList().back().get();
    }
};
