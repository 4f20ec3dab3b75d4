#pragma once
// The owners register: owners, their residents, cost lines, settlement and call for funds.
#include "UnitConstants.h"
#include "Unit_AfrekeningCijfers.h"
#include "Unit_BaseStringList.h"
#include "Unit_GrootBoek.h"
#include "Unit_Kavels.h"
#include "Unit_RekeningSlots.h"

#include <QStringList>
#include <memory>
#include <vector>

// A resident or tenant of an owner's unit.
class TBewoner {
    MV_PROPERTY(QString, FNaam, Naam)
    MV_PROPERTY(QString, FHoedanigheid, Hoedanigheid)
    MV_PROPERTY(QString, FTelefoon, Telefoon)
    MV_PROPERTY(QString, FMobiel, Mobiel)
    MV_PROPERTY(QString, FMail, Mail)
};

// An owner's part of one invoice in one cost class. It holds its invoice ID and lot IDs as
// shared handles (see Unit_LineStore.h).
class TEigenaarKost {
    MV_PROPERTY(Currency, FPrivateKost, PrivateKost)
public:
    const QString& FactuurID() const { return FFactuurID.Value(); }
    void SetFactuurID(const QString& AID) { FFactuurID = TLineText(AID); }
    uint8_t KostIndex() const { return FKostIndex; }
    void SetKostIndex(uint8_t AIndex) { FKostIndex = AIndex; }
    const QStringList& KavelList() const { return FKavelList.Value(); }
    void SetKavelList(const QStringList& AKavelIDs) { FKavelList = TLineLots(AKavelIDs); }
    // The lot IDs joined with ", "; "/" for a line without lots (a private line).
    QString KavelStr() const;
    // The sum of the listed lots' shares in the class; 0 for "Privé".
    uint32_t VerdeelSleutel() const;
    // The class's calculated total of shares.
    uint32_t Quotiteit() const;
    // The invoice's amount in the class, or the private amount for "Privé".
    Currency RubriekKost() const;
    // The owner's part: the private amount, or the class amount by the summed shares of
    // the line's lots, rounded once; 0 when the class has no total of shares.
    Currency IndividualKost() const;

    // The handles themselves, for the recalculation that writes and merges lines.
    TLineText FactuurText() const { return FFactuurID; }
    void SetFactuurText(TLineText AID) { FFactuurID = AID; }
    TLineLots KavelLots() const { return FKavelList; }
    void SetKavelLots(TLineLots AKavelIDs) { FKavelList = AKavelIDs; }

private:
    TLineText FFactuurID;
    TLineLots FKavelList;
    uint8_t FKostIndex = 0;
};

// An owner's cost lines, held side by side as a lot's are. A line is reached through its
// address, as a list of records would give it (KostList()[i]->FactuurID(), and so in a
// range-for); the address holds until the list changes.
class TEigenaarKostList {
public:
    using TLines = std::vector<TEigenaarKost, TLineAllocator<TEigenaarKost>>;

    template <typename L> class TIterator {
    public:
        explicit TIterator(L* ALine) : FLine(ALine) {}
        L* operator*() const { return FLine; }
        TIterator& operator++() {
            ++FLine;
            return *this;
        }
        bool operator!=(const TIterator& AOther) const { return FLine != AOther.FLine; }

    private:
        L* FLine;
    };

    size_t size() const { return FLines.size(); }
    bool empty() const { return FLines.empty(); }
    void clear() { FLines.clear(); }
    TEigenaarKost* operator[](size_t AIndex) { return &FLines[AIndex]; }
    const TEigenaarKost* operator[](size_t AIndex) const { return &FLines[AIndex]; }
    TIterator<TEigenaarKost> begin() { return TIterator<TEigenaarKost>(FLines.data()); }
    TIterator<TEigenaarKost> end() { return TIterator<TEigenaarKost>(FLines.data() + FLines.size()); }
    TIterator<const TEigenaarKost> begin() const { return TIterator<const TEigenaarKost>(FLines.data()); }
    TIterator<const TEigenaarKost> end() const {
        return TIterator<const TEigenaarKost>(FLines.data() + FLines.size());
    }
    // The lines themselves, for the recalculation that rebuilds them.
    TLines& Lines() { return FLines; }

private:
    TLines FLines;
};

// The owner's settlement of the year.
class TAfrekening {
    MV_PROPERTY(int32_t, FVolgNr, VolgNr)
    MV_PROPERTY(TDate, FDatum, Datum)
    MV_PROPERTY(Currency, FBijdrage, Bijdrage)
    MV_PROPERTY(Currency, FKost, Kost)
    MV_PROPERTY(Currency, FOpvraging, Opvraging)
    MV_PROPERTY(QString, FInfo, Info)
    MV_PROPERTY(QString, FPDFFile, PDFFile)
    MV_PROPERTY(int32_t, FMailNr, MailNr)
    MV_PROPERTY(TDateTime, FMailDate, MailDate)
public:
    TAfrekening() { Initialize(); }
    // Everything back to nothing, except the date.
    void Initialize();
    Currency Saldo() const { return FBijdrage - FKost; }
    Currency Balans() const { return FBijdrage - FKost - FOpvraging; }
    // The balance as the owner's sheet and mail ask it, to the cent: the books keep Balans
    // with the fractions of a cent a partial sale leaves in a reserve share, but the next
    // year's call for funds must ask what the settlement told him.
    Currency AskedBalans() const { return -AfrekeningDue(FOpvraging, FKost, FBijdrage); }
};

// The owner's call for funds; negative when the owner has to pay.
class TOpvraging {
    MV_PROPERTY(Currency, FOpvraging, Opvraging)
    MV_PROPERTY(bool, FVoldaan, Voldaan)
    MV_PROPERTY(TDate, FBetaalDatum, BetaalDatum)
    MV_PROPERTY(QString, FReferentie, Referentie)
    MV_PROPERTY(int32_t, FDocNr, DocNr)
    MV_PROPERTY(QString, FMededeling, Mededeling)
    MV_PROPERTY(QString, FInfo, Info)
    // The payment this call let go when it was taken back to open (0: none), so that marking
    // it paid again takes that payment back instead of leaving it free for the next call.
    // Kept in memory only: after a reopen a call marked paid again is paid by hand.
    MV_PROPERTY(int32_t, FFreedDocNr, FreedDocNr)
public:
    TOpvraging() { Initialize(); }
    // No call, counted as paid; the payment date stays.
    void Initialize();
};

// One owner of lots in the association.
class TEigenaar : public TContactSlots {
    MV_PROPERTY(QString, FID, ID)
    MV_PROPERTY(QString, FOldID, OldID)
    MV_PROPERTY(QString, FTitel, Titel)
    MV_PROPERTY(QString, FNrBus, NrBus)
    MV_PROPERTY(QString, FLasthebber, Lasthebber)
    MV_PROPERTY(QString, FStraat, Straat)
    MV_PROPERTY(QString, FNr, Nr)
    MV_PROPERTY(QString, FBus, Bus)
    MV_PROPERTY(QString, FPostCode, PostCode)
    MV_PROPERTY(QString, FWoonplaats, Woonplaats)
    MV_PROPERTY(QString, FLandID, LandID)
    MV_PROPERTY(QString, FLand, Land)
    MV_PROPERTY(QString, FBriefhoofd, Briefhoofd)
    MV_PROPERTY(QString, FMededeling, Mededeling)
    MV_PROPERTY(QString, FUitnodigingAV, UitnodigingAV)
    MV_PROPERTY(QString, FCommunicatie, Communicatie)
    MV_PROPERTY(QString, FExtraInfo, ExtraInfo)
    MV_PROPERTY(QString, FTarvoRef, TarvoRef)
    MV_PROPERTY(TDate, FEigenaarVan, EigenaarVan)
    MV_PROPERTY(TDate, FEigenaarTot, EigenaarTot)
    MV_PROPERTY(bool, FObsolete, IsObsolete)
    MV_PROPERTY(Currency, FGarantieFonds, GarantieFonds)
public:
    // Needs an active fiscal year: the opening line is dated on its first day.
    explicit TEigenaar(const QString& AID);
    TEigenaar(const TEigenaar&) = delete;
    TEigenaar& operator=(const TEigenaar&) = delete;

    std::vector<std::unique_ptr<TBewoner>>& Bewoners() { return FBewoners; }
    const std::vector<std::unique_ptr<TBewoner>>& Bewoners() const { return FBewoners; }
    TBetalingsOverzicht& BetalingsOverzicht() { return FBetalingsOverzicht; }
    const TBetalingsOverzicht& BetalingsOverzicht() const { return FBetalingsOverzicht; }
    // nullptr for an index outside the overview.
    TBetalingsInfo* BetalingsInfo(int AIndex) const { return FBetalingsOverzicht.BetalingsInfo(AIndex); }
    TBetalingsInfo* OverdrachtVorigBoekjaar() const { return FOverdrachtVorigBoekjaar.get(); }
    void SetOverdrachtVorigBoekjaar(std::unique_ptr<TBetalingsInfo> ALine) {
        FOverdrachtVorigBoekjaar = std::move(ALine);
    }
    TEigenaarKostList& KostList() { return FKostList; }
    const TEigenaarKostList& KostList() const { return FKostList; }
    TAfrekening& Afrekening() { return FAfrekening; }
    const TAfrekening& Afrekening() const { return FAfrekening; }
    TOpvraging& Opvraging() { return FOpvraging; }
    const TOpvraging& Opvraging() const { return FOpvraging; }

    // Appends a line made from the transaction, in financial journal ADagBoek (none when
    // it is not one); with AAssignrekNr a non-blank counterparty account becomes the main
    // account.
    TBetalingsInfo* AddVerrichtingToBetalingsOverzicht(const QString& ADagBoek,
                                                       const TVerrichting& AVerrichting, const QString& AInfo,
                                                       bool AAssignrekNr);
    // The first cost line of that invoice (case ignored) and class, nullptr when none.
    const TEigenaarKost* FindKost(const QString& AFactuurID, uint8_t AKostIndex) const;
    // The first line in journal ADagBoek (exact case) with that document number or type;
    // a line without journal never matches.
    TBetalingsInfo* FindBetalingsInfo(const QString& ADagBoek, int ADocNr) const;
    TBetalingsInfo* FindBetalingsInfo(const QString& ADagBoek, TTypeVerrichting ATypeVerrichting) const;
    bool KostIsOvergedragenNaarBetalingsOverzicht(Currency& ACost) const;
    void RemoveAfpunting(int AValue);

    // The sum of the shares in class AIndex of the lots this owner holds.
    uint32_t VerdeelSleutel(int AIndex) const;
    // The IDs of the owner's lots, in lot-list order, joined with ", ".
    bool OwnsKavels(QString& AKavels) const;
    // The owner's lots by general share (high first), then lot ID.
    std::vector<TKavel*> GetSortedKavels() const;
    std::unique_ptr<TKavelListPerRubriek> KavelList() const;

    // The opening amount plus every line, exact.
    Currency ActualSaldo() const;
    // The year's cost rounded up to the cent; 0 for a former owner whose costs were
    // booked into the overview.
    Currency ActualCost() const;
    bool IsExEigenaar() const { return FID.startsWith(QLatin1Char('{')); }

private:
    // The lots whose owner ID equals this ID exactly, in lot-list order.
    std::vector<TKavel*> OwnKavels() const;

    std::vector<std::unique_ptr<TBewoner>> FBewoners;
    TBetalingsOverzicht FBetalingsOverzicht;
    std::unique_ptr<TBetalingsInfo> FOverdrachtVorigBoekjaar;
    TEigenaarKostList FKostList;
    TAfrekening FAfrekening;
    TOpvraging FOpvraging;
};

// The owners of the open year keyed by ID, with letter case counting.
class TEigenaars : public TBaseStringList<TEigenaar> {
public:
    TEigenaars();

    // Owners removed from the list but kept for the history: sorted, case ignored,
    // duplicates refused.
    TBaseStringList<TEigenaar>& ObsoleteEigenaars() { return FObsoleteEigenaars; }
    const TBaseStringList<TEigenaar>& ObsoleteEigenaars() const { return FObsoleteEigenaars; }
    bool GarantieFondsDefinedInDB() const { return FGarantieFondsDefinedInDB; }
    void SetGarantieFondsDefinedInDB(bool AValue) { FGarantieFondsDefinedInDB = AValue; }

    TEigenaar* Eigenaar(int AIndex) const { return Objects(AIndex); }
    void SetEigenaar(int AIndex, std::unique_ptr<TEigenaar> AEigenaar) {
        SetObject(AIndex, std::move(AEigenaar));
    }
    int AddEigenaar(std::unique_ptr<TEigenaar> AEigenaar);
    // nullptr when absent.
    TEigenaar* Owner(const QString& AID) const;
    bool IsEigenaar(const QString& AID) const { return FindIndex(AID) >= 0; }
    // The owner's Titel, empty when absent.
    QString FindEigenaar(const QString& AID) const;
    // False for an empty ID; raises "Error 1" for an unknown one.
    bool DeleteEigenaar(const QString& AID);

    // The owners that hold account ARekNr, in list order.
    QStringList FindEigenaarsOprekeningNr(const QString& ARekNr) const;
    // The one owner an incoming payment on ARekNr with message AMededeling belongs to.
    bool FindUniqueID(const QString& ARekNr, const QString& AMededeling, QString& AID) const;
    // By ID with case counting, former owners ("{...") last.
    void SortEigenaars();

    // Rebuilds every owner's cost lines from the lots' lines and the private amounts.
    void CreateInvoiceList();
    // Every owner's ActualCost, in list order.
    std::vector<Currency> ActualCosts() const;
    Currency Balans() const;
    Currency Cost() const;
    Currency GlobalSaldo() const;
    // The first line of an owner in journal ADagBoek with the transaction's reference
    // (both case ignored) and document number; a line without document number must also
    // carry the amount.
    bool FindVerrichting(const QString& ADagBoek, const TVerrichting& AVerrichting, TEigenaar*& AEigenaar,
                         TBetalingsInfo*& ABetalingsInfo) const;
    // Every owner's call for funds is paid (true for no owners).
    bool OpvragingenVoldaan() const;
    // The lines booked in journal "ZICHT" (exact case).
    Currency Stortingen() const;
    Currency Overdracht() const;
    int NumExEigenaars() const;

private:
    TBaseStringList<TEigenaar> FObsoleteEigenaars;
    bool FGarantieFondsDefinedInDB = false;
};

// Gives the owner ANewID in the lots, the sale history and the owners list. Owner IDs
// compare with letter case everywhere, so an owner whose ID differs only in case keeps
// his lots and sales.
void ChangeEigenaarID(TEigenaar& AEigenaar, const QString& ANewID);
