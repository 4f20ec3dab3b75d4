#pragma once
// The country list, read from the countries workbook.
#include "Unit_Property.h"

#include <QString>
#include <memory>
#include <vector>

class ExcelApplication;
class VariantArray;

// One country of the reference list, keyed by its two-letter code.
class TCountry {
    MV_PROPERTY(QString, FISO2, ISO2)
    MV_PROPERTY(QString, FISO3, ISO3)
    MV_PROPERTY(QString, FLandNL, Land)
    MV_PROPERTY(QString, FHoofdstad, Hoofdstad)
    MV_PROPERTY(QString, FMuntID, MuntID)
    MV_PROPERTY(QString, FMuntNaam, MuntNaam)
    MV_PROPERTY(QString, FTelefoonCode, TelefoonCode)
    MV_PROPERTY(QString, FContinent, Continent)
    MV_PROPERTY(QString, FRegio, Regio)
    MV_PROPERTY(QString, FDomein, Domein)
public:
    explicit TCountry(const QString& AISO2) : FISO2(AISO2) {}
};

using TCountryList = std::vector<std::unique_ptr<TCountry>>;

inline const QString cCountriesFileName = QStringLiteral("DB_Countries.xlsx");

// The countries of the used range of sheet "Countries" (row 1 the headers; columns 1 to
// 10 ISO2, ISO3, Land, Hoofdstad, MuntID, MuntNaam, TelefoonCode, Continent, Regio,
// Domein). Rows with a blank code are skipped; the list is sorted by code ignoring case.
TCountryList CountriesFromArray(const VariantArray& AValues);

// Reads the countries workbook read-only. Nullptr after the error box when its first
// sheet is not "Countries".
std::unique_ptr<TCountryList> LoadCountries(ExcelApplication& AExcel, const QString& AFileName,
                                            const QString& APassword);

// The country of that code ignoring case; nullptr when none.
TCountry* FindCountry(const TCountryList& AList, const QString& AID);

// The two-letter code of the user's own country, as the program's locale names it
// ("BE" for a Belgian locale); "" when the locale names none.
QString UserCountryCode();
