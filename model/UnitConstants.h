#pragma once
// The program's shared vocabulary: the kinds, codes and fixed names every folder uses.
#include "Unit_Currency.h"
#include "Unit_DateTime.h"
#include "Unit_Property.h"

#include <QString>
#include <QStringList>
#include <bitset>
#include <cstdint>

// The program's shared vocabulary. The ordinals are stored in the workbooks and
// the names of TExcelDB_Tabs and TRekeningDB_Tabs are sheet names: never reorder.

inline const QString cProgramName = QStringLiteral("Mervalo");
inline const QString cFontName = QStringLiteral("Segoe UI");
constexpr int cDesignPPI = 192;

enum TExcelDB_Tabs : uint8_t {
    Kavels = 0,
    Rubrieken,
    Eigenaars,
    Leveranciers,
    MAR,
    Facturen,
    Algemeen,
    KostKlassen,
    Dagboeken,
    Verkoop,
    VerkoopDetails,
    Afrekening,
    Opvraging,
    GrootBoek
};

enum TRekeningDB_Tabs : uint8_t { ZichtRekening = 0, SpaarRekening = 1 };
QString RekeningDB_TabName(TRekeningDB_Tabs ATab);

enum TSortOrder : uint8_t { soNotSorted = 0, soDescending = 1, soAscending = 2 };
enum TFormType : uint8_t { tRegularForm = 0, tSelectForm = 1, tInputForm = 2, tShowForm = 3 };
enum TTypeRekening : uint8_t { tZichtRekening = 0, tSpaarRekening = 1, tUndefinedRekening = 2 };
enum TCharacter : uint8_t { tpEigenaar = 0, tpLeverancier = 1, tpGrootBoekRekening = 2, tpOnbekend = 3 };

enum TTypeVerrichting : uint8_t {
    tUndefined = 0,
    tManueel = 1,
    tBankImport = 2,
    tInvoice = 3,
    tOverdracht = 4,
    tVerdeling = 5,
    tVerdelingVerkoop = 6,
    tKostVerkoop = 7,
    tManueel_Blind = 8,
    TInterneOverboeking = 9
};
// The stored byte read back; values outside the enumeration give tUndefined.
TTypeVerrichting TypeVerrichtingFromInt(int AValue);

enum TSaveOption : uint8_t {
    soRubrieken = 0,
    soKavels,
    soEigenaars,
    soLeveranciers,
    soMAR,
    soFacturen,
    soZichtRekening,
    soSpaarrekening,
    soBetalingsOverzicht,
    soVerkoop,
    soVerkoopDetails,
    soAfrekening,
    soOpvraging
};
constexpr int cSaveOptionCount = 13;
QString SaveOptionName(TSaveOption AOption);

// Set of TSaveOption held in 16 bits, bit n = member with ordinal n.
class TSaveOptions {
public:
    constexpr TSaveOptions() = default;
    constexpr TSaveOptions(std::initializer_list<TSaveOption> AOptions) {
        for (TSaveOption o : AOptions) {
            FBits = static_cast<uint16_t>(FBits | (1u << o));
        }
    }
    static constexpr TSaveOptions FromBits(uint16_t ABits) {
        TSaveOptions s;
        s.FBits = static_cast<uint16_t>(ABits & ((1u << cSaveOptionCount) - 1));
        return s;
    }
    constexpr uint16_t Bits() const { return FBits; }
    constexpr bool Contains(TSaveOption AOption) const { return (FBits >> AOption) & 1u; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    void Include(TSaveOption AOption) { FBits = static_cast<uint16_t>(FBits | (1u << AOption)); }
    void Exclude(TSaveOption AOption) { FBits = static_cast<uint16_t>(FBits & ~(1u << AOption)); }
    constexpr TSaveOptions operator|(TSaveOptions A) const { return FromBits(FBits | A.FBits); }
    constexpr TSaveOptions operator&(TSaveOptions A) const { return FromBits(FBits & A.FBits); }
    constexpr TSaveOptions operator-(TSaveOptions A) const { return FromBits(FBits & ~A.FBits); }
    TSaveOptions& operator|=(TSaveOptions A) {
        FBits = static_cast<uint16_t>(FBits | A.FBits);
        return *this;
    }
    constexpr bool operator==(const TSaveOptions&) const = default;

private:
    uint16_t FBits = 0;
};

enum TDataBaseFile : uint8_t {
    dbVMEs = 0,
    dbLeveranciers,
    dbBoekjaren,
    dbBetalingsOverzicht,
    dbRekeningOverzicht,
    dbMaindata
};
enum TNumType : uint8_t { c_Integer = 0, c_Float = 1, c_pFloat = 2, c_Currency = 3 };
enum TRCC : uint8_t {
    RCC_Ok = 0,
    RCC_InvalidRow,
    RCC_BlancoLineError,
    RCC_DuplicateFieldError,
    RCC_BlancoFieldError
};
// The two fixed cost classes; a class is fixed when its name equals one of these.
enum TFixedKostKlasse : uint8_t { fkAlgemeen = 0, fkPrive = 1 };
inline const QString cKostKlasseAlgemeen = QStringLiteral("Algemeen");
inline const QString cKostKlassePrive = QStringLiteral("Privé");

enum TKeyValue : uint8_t { kvDownloadFolder = 0 };
QString KeyValueName(TKeyValue AKey);

// Set of 8-bit characters: the characters a grid column refuses.
using TCharset = std::bitset<256>;

class TDagboek;

// One transaction on a bank account of the association.
class TVerrichting {
    MV_PROPERTY(TDate, FValutaDatum, ValutaDatum)
    MV_PROPERTY(QString, FReferentie, Referentie)
    MV_PROPERTY(QString, FBeschrijving, Beschrijving)
    MV_PROPERTY(Currency, FBedrag, Bedrag)
    MV_PROPERTY(QString, FMunt, Munt)
    MV_PROPERTY(TDate, FBoekDatum, BoekDatum)
    MV_PROPERTY(QString, FRekeningNr, RekeningNr)
    MV_PROPERTY(QString, FNaam, Naam)
    MV_PROPERTY(QString, FMededeling, Mededeling)
    MV_PROPERTY(int32_t, FDocNr, DocNr)
    MV_PROPERTY(int32_t, FTarvoDocNr, TarvoDocNumber)
    MV_PROPERTY(TTypeVerrichting, FType, TypeVerrichting)
public:
    TVerrichting() = default;
    explicit TVerrichting(int32_t ADocNr);
    void Clone(const TVerrichting& AVerrichting);
};

// One journal; shared by the lines and invoices that refer to it.
class TDagboek {
    MV_PROPERTY(uint8_t, FID, ID)
    MV_PROPERTY(QString, FRubriek, Rubriek)
    MV_PROPERTY(QString, FDagboek, Dagboek)
    MV_PROPERTY(QString, FOmschrijving, Omschrijving)
    MV_PROPERTY(QString, FMarRekening, MARRekening)
    MV_PROPERTY(QString, FBankID, BankID)
    MV_PROPERTY(bool, FFixed, Fixed)
};

// One line of the payment overview of an owner, a supplier or a ledger account.
class TBetalingsInfo {
public:
    TDagboek* Dagboek() const { return FDagboek; }
    void SetDagboek(TDagboek* ADagboek) { FDagboek = ADagboek; }

private:
    TDagboek* FDagboek = nullptr; // shared, not owned
    MV_PROPERTY(TDate, FDatum, Datum)
    MV_PROPERTY(Currency, FBedrag, Bedrag)
    MV_PROPERTY(QString, FOmschrijving, Omschrijving)
    MV_PROPERTY(QString, FReferentie, Referentie)
    MV_PROPERTY(QString, FNaam, Naam)
    MV_PROPERTY(QString, FRekeningNr, RekeningNr)
    MV_PROPERTY(QString, FMededeling, Mededeling)
    MV_PROPERTY(QString, FInfo, Info)
    MV_PROPERTY(int32_t, FAfpunting, Afpunting)
    MV_PROPERTY(int32_t, FDocNr, DocNr)
    MV_PROPERTY(TTypeVerrichting, FType, TypeVerrichting)
    MV_PROPERTY(QString, FMAR, MAR)
public:
    // Fills the line from a transaction; journal, remark, reconciliation and ledger
    // account stay as they are.
    void UpdateVerrichting(const TVerrichting& AVerrichting);
};

// The file extensions accepted for a bank's statement files (each with its dot).
class TExtList {
public:
    explicit TExtList(const QString& AList = QString());

    const QStringList& Items() const { return FItems; }
    int Count() const { return FItems.size(); }
    int FilterIndex() const { return FFilterIndex; }

    // "All files (*.*)|*.*" followed by the Excel, text and delimited-text entries
    // for the extensions in the list, in that fixed order.
    QString Filter() const;
    // The same entries as Qt name filters ("Excel files (*.xlsx)").
    QStringList NameFilters() const;
    // The 1-based entry of Filter() that shows AExt; 1 (all files) for an extension in
    // the list without an entry of its own; FilterIndex when AExt is not in the list.
    int getFilterIndex(const QString& AExt) const;
    bool IsValid(const QString& AExt) const;

private:
    int IndexOf(const QString& AExt) const;
    QStringList FItems;
    int32_t FFilterIndex = 1;
};
