#pragma once
// The lots register: lots, their cost lines and their sales.
#include "Unit_BaseStringList.h"
#include "Unit_Currency.h"
#include "Unit_DateTime.h"
#include "Unit_LineStore.h"
#include "Unit_Property.h"

#include <optional>
#include <vector>

// One cost line of a lot: the lot's part of one invoice in one class. It holds its IDs as
// shared handles (see Unit_LineStore.h).
class TFactuur;

class TKavelKost {
public:
    const QString& FactuurID() const { return FFactuurID.Value(); }
    void SetFactuurID(const QString& AID) { FFactuurID = TLineText(AID); }
    const QString& KavelID() const { return FKavelID.Value(); }
    void SetKavelID(const QString& AID) { FKavelID = TLineText(AID); }
    uint8_t KostIndex() const { return FKostIndex; }
    void SetKostIndex(uint8_t AIndex) { FKostIndex = AIndex; }
    // The class's calculated total of shares.
    uint32_t Quotiteit() const;
    // The lot's share in the class.
    uint32_t KostSleutel() const;
    // The lot's part of the invoice's amount in the class; 0 when the class has no total
    // of shares.
    Currency KavelKost() const;
    // For a seller's line: the owner who held the lot on the invoice date.
    const QString& BearerID() const { return FBearerID.Value(); }
    void SetBearerID(const QString& AID) { FBearerID = TLineText(AID); }

    // The handles themselves, for the recalculation that writes and merges lines.
    TLineText FactuurText() const { return FFactuurID; }
    TLineText KavelText() const { return FKavelID; }
    TLineText BearerText() const { return FBearerID; }
    void Set(TLineText AFactuurID, TLineText AKavelID, TLineText ABearerID, uint8_t AKostIndex) {
        FFactuurID = AFactuurID;
        FKavelID = AKavelID;
        FBearerID = ABearerID;
        FKostIndex = AKostIndex;
    }

private:
    TLineText FFactuurID;
    TLineText FKavelID;
    TLineText FBearerID;
    uint8_t FKostIndex = 0;
};

// A lot's cost lines in the order they were made, each keyed by its invoice's ID. The
// lines are held side by side: a recalculation makes one per lot, invoice and class, a
// few million in a large association, and a record allocated per line with its key copied
// beside it cost more than working out the distribution. A line's address holds until the
// list changes.
class TKavelKostList {
public:
    using TLines = std::vector<TKavelKost, TLineAllocator<TKavelKost>>;

    int Count() const { return static_cast<int>(FLines.size()); }
    bool IsEmpty() const { return FLines.empty(); }
    // The invoice ID of the line at AIndex.
    const QString& Strings(int AIndex) const { return FLines[Checked(AIndex)].FactuurID(); }
    TKavelKost* Objects(int AIndex) { return &FLines[Checked(AIndex)]; }
    const TKavelKost* Objects(int AIndex) const { return &FLines[Checked(AIndex)]; }
    void Clear() { FLines.clear(); }
    // The lines themselves, for the recalculation that rebuilds them.
    TLines& Lines() { return FLines; }
    const TLines& Lines() const { return FLines; }

private:
    size_t Checked(int AIndex) const {
        if (AIndex < 0 || AIndex >= Count()) {
            throw EListError(ListIndexErrorText(AIndex));
        }
        return static_cast<size_t>(AIndex);
    }

    TLines FLines;
};

// One sale record of a lot. The last three fields live in memory only.
class TVerkoopData {
    MV_PROPERTY(int32_t, FLotNr, LotNr)
    MV_PROPERTY(QString, FVorigeEigenaarID, VerkoperID)
    MV_PROPERTY(QString, FExID, ExID)
    MV_PROPERTY(TDate, FVerkoopDatum, VerkoopDatum)
    MV_PROPERTY(bool, FEindAfrekening, Eindafrekening)
    MV_PROPERTY(TDate, FDatumEindafrekening, DatumEindafrekening)
    MV_PROPERTY(QString, FExtraInfo, ExtraInfo)
    // The reserve fund the sale moved from the seller to the buyer, the same on every
    // record of the sale; unknown for a sale read from a table of an earlier year that
    // lacks the column.
    MV_PROPERTY(std::optional<Currency>, FGarantieFonds, GarantieFonds)
    MV_PROPERTY(QString, FKavelID, KavelID)
    MV_PROPERTY(int32_t, FVerdeelSleutel, VerdeelSleutel)
    MV_PROPERTY(QString, FNieuweEigenaarID, NieuweEigenaarID)
};

// One lot with its owner, its share per cost class, its cost lines and sale history.
class TKavel {
    MV_PROPERTY(QString, FKavelID, KavelID)
    MV_PROPERTY(QString, FRubriek, Rubriek)
    MV_PROPERTY(QString, FEigenaarID, EigenaarID)
public:
    explicit TKavel(const QString& AKavelID);

    std::vector<uint32_t>& KostSleutels() { return FKostsleutels; }
    const std::vector<uint32_t>& KostSleutels() const { return FKostsleutels; }
    // Raises EArgumentOutOfRange for an index the lot has no share for.
    uint32_t KostSleutel(int AIndex) const;
    // The share in class AKostIndex; "Privé" is never a share of a lot.
    uint32_t GetVerdeelSleutel(uint8_t AKostIndex) const;

    TKavelKostList& KostList() { return FKostList; }
    const TKavelKostList& KostList() const { return FKostList; }
    // The lines of the seller of the last sale.
    TKavelKostList& VerkoopKostList() { return FVerkoopKostList; }
    const TKavelKostList& VerkoopKostList() const { return FVerkoopKostList; }
    // The lines of invoices from before the last two sales: each borne by the earlier
    // seller who held the lot on the invoice date (its BearerID), when that seller's
    // record is still kept, as an owner or a former owner.
    TKavelKostList& EarlierSellerKostList() { return FEarlierSellerKostList; }
    const TKavelKostList& EarlierSellerKostList() const { return FEarlierSellerKostList; }
    // Oldest first; the last is the current owner's purchase.
    std::vector<std::unique_ptr<TVerkoopData>>& VerkoopList() { return FVerkoopList; }
    const std::vector<std::unique_ptr<TVerkoopData>>& VerkoopList() const { return FVerkoopList; }

    // The date of the last sale, 0 without sales.
    TDate AankoopDatum() const;
    // The exact sum of the current owner's lines.
    Currency ActualCost() const;
    // The lot's share of one invoice over all classes, each term rounded once.
    Currency CalculateAandeel(const TFactuur& AFactuur) const;

private:
    std::vector<uint32_t> FKostsleutels;
    TKavelKostList FKostList;
    TKavelKostList FVerkoopKostList;
    TKavelKostList FEarlierSellerKostList;
    std::vector<std::unique_ptr<TVerkoopData>> FVerkoopList;
};

// The lots keyed by lot ID.
class TKavels : public TBaseStringList<TKavel> {
public:
    QStringList& VarKostKlasse() { return FVarKostKlasse; }
    const QStringList& VarKostKlasse() const { return FVarKostKlasse; }
    TKavel* KavelIndex(int AIndex) const { return Objects(AIndex); }
    // Case ignored; nullptr when absent.
    TKavel* Kavel(const QString& AID) const;
    // A list kept sorted sorts by key; otherwise the lots go in natural order of their IDs.
    void Sort() override;
    // False for an empty ID; raises "Error 17" for an unknown one.
    bool DeleteKavel(const QString& AKavelID);
    // True when every lot's owner is an owner of the year; otherwise AKavel is the first
    // lot whose owner is not.
    bool CheckAllekavelsToegekend(TKavel*& AKavel) const;
    bool AlleKavelsToegekend() const;
    // Rebuilds every lot's cost lines from the current-year invoices: the current owner
    // bears an invoice dated on or after his purchase, otherwise the one who held the lot
    // on the invoice date (the seller of the first sale after it).
    void CalculateKavelKosten();

private:
    QStringList FVarKostKlasse;
};

// An owner's lots of one lot type: their IDs joined with ", " and the sum of their
// general shares.
class TEigenaarKavelInfo {
    MV_PROPERTY(QString, FKavelList, KavelList)
    MV_PROPERTY(uint32_t, FVerdeelsleutel, VerdeelSleutel)
};

// Lot type to TEigenaarKavelInfo, in order of first occurrence.
using TKavelListPerRubriek = TBaseStringList<TEigenaarKavelInfo>;

// Groups AKavelList per lot type in order of first occurrence; an entry's IDs are sorted
// as text without regard to case ("1, 10, 2").
std::unique_ptr<TKavelListPerRubriek> GenerateKavelListPerRubriek(const std::vector<TKavel*>& AKavelList);
