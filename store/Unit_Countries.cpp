/*
 * Loads the reference list of countries from its workbook and finds a country in it by code.
 * LoadCountries checks the first sheet's name and passes the cells to CountriesFromArray, which
 * builds the sorted list that FindCountry searches. UserCountryCode stands apart: it asks the
 * locale and does not check that the list holds the code.
 */
#include "Unit_Countries.h"

#include "Unit_DataFolders.h"
#include "Unit_Excel.h"
#include "Unit_SaveLeftovers.h"
#include "Unit_StrCompare.h"
#include "Unit_TableDB.h"

#include <QLocale>
#include <algorithm>

TCountryList CountriesFromArray(const VariantArray& AValues) {
    TCountryList list;
    for (int row = 2; row <= AValues.RowCount(); ++row) {
        auto cell = [&](int AColumn) {
            // The used range may be narrower than ten columns. With eight, Regio and Domein become
            // empty text instead of being read outside the array.
            return AColumn <= AValues.ColumnCount() ? AValues(row, AColumn).ToString() : QString();
        };
        const QString code = cell(1).trimmed();
        if (code.isEmpty()) {
            continue;
        }
        auto country = std::make_unique<TCountry>(code);
        country->SetISO3(cell(2));
        country->SetLand(cell(3));
        country->SetHoofdstad(cell(4));
        country->SetMuntID(cell(5));
        country->SetMuntNaam(cell(6));
        country->SetTelefoonCode(cell(7));
        country->SetContinent(cell(8));
        country->SetRegio(cell(9));
        country->SetDomein(cell(10));
        list.push_back(std::move(country));
    }
    // The sort is stable, so rows with the same code keep their sheet order and FindCountry
    // returns the upper one.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& A, const auto& B) { return CompareText(A->ISO2(), B->ISO2()) < 0; });
    return list;
}

std::unique_ptr<TCountryList> LoadCountries(ExcelApplication& AExcel, const QString& AFileName,
                                            const QString& APassword) {
    Workbook workbook = OpenNamingKeptCopies(AExcel, AFileName, APassword);
    const TWorkbookCloseGuard closer(workbook);
    const Worksheet sheet = workbook.Worksheets(1);
    if (sheet.Name() != QStringLiteral("Countries")) {
        ShowErrorBox(QStringLiteral("Tab \"Countries\" bestaat niet in DB_Countries.xlsx."));
        return nullptr;
    }
    // The list is built from a copy of the values, and its countries stay usable after the
    // workbook is closed.
    return std::make_unique<TCountryList>(CountriesFromArray(sheet.UsedRangeFromA1().Values()));
}

// The list keeps ownership of the country returned; the pointer is valid only as long as the list
// holds it. The search goes through the list from the start and does not depend on the sorting.
TCountry* FindCountry(const TCountryList& AList, const QString& AID) {
    for (const auto& country : AList) {
        if (SameText(country->ISO2(), AID)) {
            return country.get();
        }
    }
    return nullptr;
}

QString UserCountryCode() {
    // The real two-letter code of the territory, not the first letters of a three-letter
    // abbreviation (which would make AUT Australia and SWE no country at all).
    const QLocale::Territory territory = QLocale().territory();
    return territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
}
