#pragma once
// The lines that split a sold lot's costs between seller and buyer.
#include "Unit_BaseStringList.h"
#include "Unit_Currency.h"
#include "Unit_DateTime.h"
#include "Unit_Property.h"

// One line of a lot sale's cost split: "F" an invoice already paid (the buyer pays the
// seller his part), "P" a provision (the seller pays the buyer his part).
class TVerkoopDetail {
    MV_PROPERTY(int32_t, FLotNr, LotNr)
    MV_PROPERTY(QString, FProvType, ProvType)
    MV_PROPERTY(QString, FReferentie, Referentie)
    MV_PROPERTY(QString, FID, ID)
    MV_PROPERTY(QString, FOmschrijving, Omschrijving)
    MV_PROPERTY(Currency, FBedrag, Bedrag)
    MV_PROPERTY(Currency, FAandeelLot, AandeelLot)
    MV_PROPERTY(QString, FRubriek, Rubriek)
    MV_PROPERTY(TDate, FDateVan, DateVan)
    MV_PROPERTY(TDate, FDateTEM, DateTEM)
    MV_PROPERTY(int32_t, FDagenTotaal, DagenTotaal)
    MV_PROPERTY(int32_t, FDagenVerkoper, DagenVerkoper)
    MV_PROPERTY(Currency, FTeVerdelen, TeVerdelen)
    MV_PROPERTY(QString, FExtraInfo, ExtraInfo)
public:
    bool IsFactuurLine() const { return FProvType == QLatin1String("F"); }
};

// The sale-detail lines keyed by their sale number in decimal; one key per line, so keys
// repeat.
class TVerkoopDetails : public TBaseStringList<TVerkoopDetail> {
public:
    int AddDetail(std::unique_ptr<TVerkoopDetail> ADetail) {
        const QString key = QString::number(ADetail->LotNr());
        return AddObject(key, std::move(ADetail));
    }
};
