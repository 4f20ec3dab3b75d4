#pragma once
// The suppliers register, shared by all associations.
#include "UnitConstants.h"
#include "Unit_BaseStringList.h"
#include "Unit_GrootBoek.h"
#include "Unit_RekeningSlots.h"

#include <QStringList>
#include <memory>

class TFactuur;

// One supplier of the managing agent, shared by all associations. "0" is the managing
// agent, "-" + an association's ID the association itself.
class TLeverancier : public TContactSlots {
    MV_PROPERTY(QString, FID, ID)
    MV_PROPERTY(QString, FShortRef, ShortRef)
    MV_PROPERTY(QString, FNaam, Naam)
    MV_PROPERTY(QString, FZaakvoerder, Zaakvoerder)
    MV_PROPERTY(QString, FStraat, Straat)
    MV_PROPERTY(QString, FNr, Nr)
    MV_PROPERTY(QString, FBus, Bus)
    MV_PROPERTY(QString, FPostCode, PostCode)
    MV_PROPERTY(QString, FWoonplaats, Woonplaats)
    MV_PROPERTY(QString, FLandID, LandID)
    MV_PROPERTY(QString, FLand, Land)
    MV_PROPERTY(QString, FURL, URL)
    MV_PROPERTY(QString, FExtraInfo, ExtraInfo)
    MV_PROPERTY(bool, FSupplierUsed, SupplierUsed)
    MV_PROPERTY(int32_t, FVMEID, VMEID)
    MV_PROPERTY(QString, FFirstUsed, FirstUsed)
    MV_PROPERTY(QString, FTarvoRef, TarvoRef)
    MV_PROPERTY(bool, FRemoved, Removed)
    MV_PROPERTY(TDate, FDateRemoved, DateRemoved)
public:
    TLeverancier() : TContactSlots(soLeveranciers) {}
    TLeverancier(const QString& AID, const QString& AShortRef)
        : TContactSlots(soLeveranciers), FID(AID), FShortRef(AShortRef) {}
    // A new supplier with the next free ID of the program's suppliers.
    explicit TLeverancier(const QString& AShortRef);
    TLeverancier(const TLeverancier&) = delete;
    TLeverancier& operator=(const TLeverancier&) = delete;
    // Copies identity, contact slots and marks; not the recent ledger accounts nor the
    // payment overview.
    void Assign(const TLeverancier& ALeverancier);

    // The ledger accounts of the latest invoices, latest first, at most five.
    QString Boekingen() const { return FBoekingen.join(QLatin1Char(';')); }
    void SetBoekingen(const QString& AValue);
    QString Boeking(int AIndex) const;
    int NumBoekingen() const { return FBoekingen.size(); }
    // Brings AMAR to the front of the recent accounts; a change is written into the
    // suppliers workbook at once unless the suppliers are to be saved anyway.
    void AddStandaardBoeking(const QString& AMAR);

    // nullptr for a removed supplier's copy.
    TBetalingsOverzicht* BetalingsOverzicht() const { return FBetalingsOverzicht.get(); }
    void SetBetalingsOverzicht(std::unique_ptr<TBetalingsOverzicht> AOverzicht) {
        FBetalingsOverzicht = std::move(AOverzicht);
    }
    TBetalingsInfo* BetalingsInfo(int AIndex) const;
    Currency Balans() const;
    TBetalingsInfo* OverdrachtVorigBoekjaar() const;
    bool IsVME() const { return FID.startsWith(QLatin1Char('-')); }

    TBetalingsInfo* AddVerrichtingToBetalingsOverzicht(const QString& ADagboek,
                                                       const TVerrichting& AVerrichting, const QString& AInfo,
                                                       bool AAssignRekNr);
    // Books the invoice as a line (a new one, or the line of the same reference).
    TBetalingsInfo* AddFactuurToBetalingsOverzicht(const TFactuur& AInvoice, bool ACreateNew);
    // -1 when no line has that reference (exact case).
    int BetalingsOverzichtIndexOfReference(const QString& AID) const;
    void RemoveAfpunting(int AValue);

private:
    QStringList FBoekingen;
    std::unique_ptr<TBetalingsOverzicht> FBetalingsOverzicht = std::make_unique<TBetalingsOverzicht>();
};

// Suppliers keyed by ID (case ignored), in the order of their short references.
class TLeveranciers : public TBaseStringList<TLeverancier> {
public:
    TLeverancier* Leverancier(int AIndex) const { return Objects(AIndex); }
    int AddLeverancier(std::unique_ptr<TLeverancier> ALeverancier);
    TLeverancier* Supplier(const QString& AID) const;
    TLeverancier* FindLeverancier(const QString& AID) const { return Supplier(AID); }
    // AIndex is tried first; otherwise the first supplier with that short reference.
    bool FindShortName(const QString& AShortRef, int& AIndex) const;
    QString GetID(const QString& AShortRef) const;
    QString GetShortName(const QString& AID) const;
    bool IsLeverancier(const QString& AReference) const;
    // Raises "Error 019" for a short reference held twice, "Error 018" when one is lost.
    void SortOnReference();
    bool DeleteLeverancier(const QString& AID);
    QStringList FindLeveranciersOprekeningNr(const QString& ARekNr) const;
    // One more than the largest whole-number ID among these and AObsolete.
    QString GetNewleverancierID(const TLeveranciers& AObsolete) const;
    // Takes the invoice's line out of the supplier's overview and hands it back.
    std::unique_ptr<TBetalingsInfo> RemoveFactuurFromBetalingsOverzicht(const QString& ALeverancierID,
                                                                        const QString& AFactuurID);
    // A supplier's line holds a transaction only with the same amount as well, also when
    // it has a document number. The assignment run uses the same rule, so that what the
    // summary counts as open is what the run books or asks about.
    static constexpr bool cVerrichtingAlwaysAmount = true;
    // The first line of a supplier in journal ADagBoek with the transaction's reference
    // (case ignored), document number and amount.
    bool FindVerrichting(const QString& ADagBoek, const TVerrichting& AVerrichting,
                         TLeverancier*& ALeverancier, TBetalingsInfo*& ABetalingsInfo) const;

    Currency Balans() const;
    Currency Overdracht() const;
    Currency Kosten() const;

    // Set while the list is being read from its workbook and left set when the read
    // stopped half-way: such a list is not the table's content and is never written
    // back over it.
    bool ReadIncomplete() const { return FReadIncomplete; }
    void SetReadIncomplete(bool AValue) { FReadIncomplete = AValue; }

private:
    bool FReadIncomplete = false;
};
