#pragma once
// The associations and their fiscal years.
#include "Unit_DateTime.h"
#include "Unit_Property.h"

#include <QString>
#include <memory>
#include <vector>

// The folder name of a fiscal year: yyyymmdd-yyyymmdd of its first and last day.
QString BoekjaarFolderName(TDate ABeginDate, TDate AEndDate);

// One fiscal year of an association.
class TBoekjaar {
    MV_PROPERTY(int32_t, FID, BoekjaarID)
    MV_PROPERTY(TDate, FOVRDate, OVRDate)
    MV_PROPERTY(TDate, FAFSDate, AFSDate)
    MV_PROPERTY(bool, FVoorlopigeAfsluiting, VoorlopigeAfsluiting)
    MV_PROPERTY(TDate, FDateVoorlopigeAfsluiting, DateVoorlopigeAfsluiting)
    MV_PROPERTY(bool, FDefinitieveAfsluiting, DefinitieveAfsluiting)
    MV_PROPERTY(TDate, FDateDefinitieveAfsluiting, DateDefinitieveAfsluiting)
public:
    QString FolderName() const { return BoekjaarFolderName(FOVRDate, FAFSDate); }
    int OVRJaar() const;
    int AFSJaar() const;
    void SetPeriod(TDate AOVR, TDate AAFS);
    // 0: "2025-2026" (calendar years of both dates); 1: both dates as dd/mm/yyyy joined
    // by "-"; any other format: empty.
    QString BoekJaarAsString(uint8_t AFormat) const;
    // First and last day included, by calendar day.
    bool DateInBoekjaar(TDate ADate) const;
    // Set the closing state and write it into the fiscal-years table of the active
    // association at once.
    void SetVoorlopigeAfsluiting(bool AValue, TDate ADate);
    void SetDefinitieveAfsluiting(bool AValue, TDate ADate);
};

// Both periods equal: 0; otherwise -1.
int CompareBoekjaar(const TBoekjaar& A, const TBoekjaar& B);

enum TPeriodiekeBetaling : uint8_t {
    pbBestendigeOpdracht = 0,
    pbMaandelijk,
    pbTrimester,
    pbSemester,
    pbAdHoc
};

// One co-ownership association with its fiscal years (oldest first, owned).
class TVME {
    MV_PROPERTY(int32_t, FID, ID)
    MV_PROPERTY(QString, FNaam, Naam)
    MV_PROPERTY(QString, FStatuut, Statuut)
    MV_PROPERTY(QString, FStraat, Straat)
    MV_PROPERTY(QString, FNr, Nr)
    MV_PROPERTY(QString, FBus, Bus)
    MV_PROPERTY(QString, FPostCode, PostCode)
    MV_PROPERTY(QString, FWoonplaats, Woonplaats)
    MV_PROPERTY(QString, FLandID, LandID)
    MV_PROPERTY(QString, FLand, Land)
    MV_PROPERTY(QString, FKBO, KBO)
    MV_PROPERTY(QString, FBank, Bank)
    MV_PROPERTY(QString, FIBANZicht, IBANZicht)
    MV_PROPERTY(QString, FNaamZicht, NaamZichtRekening)
    MV_PROPERTY(QString, FIBANSpaar, IBANSpaar)
    MV_PROPERTY(QString, FNaamSpaar, NaamSpaarRekening)
    MV_PROPERTY(bool, FStartKapitaal, StartKapitaal)
    MV_PROPERTY(TPeriodiekeBetaling, FPeriodiekeBetaling, PeriodiekeBetaling)
    MV_PROPERTY(bool, FNewBoekjaarOk, NewBoekjaarOK)
    MV_PROPERTY(bool, FMirrorRekeningen, MirrorRekeningen)
    MV_PROPERTY(QString, FMirrorRekFolder, MirrorRekFolder)
    MV_PROPERTY(bool, FMirrorFacturen, MirrorFacturen)
    MV_PROPERTY(QString, FMirrorFacturenFolder, MirrorFacturenFolder)
    MV_PROPERTY(QString, FDefaultInvoiceFolder, DefaultInvoiceFolder)
public:
    explicit TVME(int AID);
    TVME(const TVME&) = delete;
    TVME& operator=(const TVME&) = delete;

    void SetShortref(const QString& AValue) { FShortRef = AValue; }
    QString Shortref() const;

    std::vector<std::unique_ptr<TBoekjaar>>& BoekjaarList() { return FBoekjaarList; }
    const std::vector<std::unique_ptr<TBoekjaar>>& BoekjaarList() const { return FBoekjaarList; }
    TBoekjaar* Boekjaar(int AIndex) const;
    int IndexOfBoekjaar(const TBoekjaar* ABoekjaar) const;
    TBoekjaar* AddBoekjaar(std::unique_ptr<TBoekjaar> ABoekjaar);

    TBoekjaar* ActiveBoekjaar() const { return FActiveBoekJaar; }
    // Also selects the year in the fiscal-year choice of the main window.
    void SetActiveBoekjaar(TBoekjaar* ABoekjaar);
    // nullptr without years.
    TBoekjaar* LastBoekjaar() const;
    uint8_t AantalBoekjaren() const { return static_cast<uint8_t>(FBoekjaarList.size()); }
    bool ActiveBoekjaarIsLastBoekJaar() const;
    int DBIndex() const { return GetBoekjaarDBIndex(FActiveBoekJaar); }

    // 0 for the newest year, 1 for the one before, 2 for every older one; -1 for nullptr or a
    // year not in the list.
    int GetBoekjaarDBIndex(const TBoekjaar* ABoekjaar) const;
    // The index of a year with the same period; APos >= 0 compares only the year there.
    int BoekjaarInList(const TBoekjaar& ABoekjaar, int APos) const;
    // Appends the next year after shifting the workbook slots, and its table row.
    TBoekjaar* AddNieuwBoekjaar(TDate AOVRDate, TDate AAFSDate);
    // The same without the table row, for a closing that writes the row once everything
    // else has succeeded; RemoveLastBoekjaar takes such a year out again.
    TBoekjaar* AppendNieuwBoekjaar(TDate AOVRDate, TDate AAFSDate);
    void RemoveLastBoekjaar();

private:
    QString FShortRef;
    TBoekjaar* FActiveBoekJaar = nullptr;
    std::vector<std::unique_ptr<TBoekjaar>> FBoekjaarList;
};

// All associations, in workbook order, owned.
class TVMEList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TVME* VME(int AIndex) const;
    TVME* Add(std::unique_ptr<TVME> AVME);
    // nullptr when no association has that ID.
    TVME* FindVME(int AID) const;
    // The ID of the last association + 1, 1 for an empty list.
    int NewRef() const { return FItems.empty() ? 1 : FItems.back()->ID() + 1; }
    void Clear() { FItems.clear(); }
    // Takes the association at AIndex out of the list; nullptr for an index outside it.
    std::unique_ptr<TVME> Remove(int AIndex);

private:
    std::vector<std::unique_ptr<TVME>> FItems;
};
