/*
 * Turns invoice lines into text rows for two grids and puts a grid's rows back in order after a
 * move. The first cell of a row, the invoice ID, decides: blank drops the row, otherwise it is the
 * sort key.
 */
#include "Unit_FactuurSelectieLogic.h"

#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"

#include <algorithm>

QStringList FactuurSelectieRow(const TVerkoopDetail& ADetail, const TLeveranciers& ALeveranciers) {
    const TLeverancier* supplier = ALeveranciers.Supplier(ADetail.ID());
    return {ADetail.Referentie(),          supplier ? supplier->Naam() : QString(),
            ADetail.Omschrijving(),        BedragToStr(ADetail.Bedrag()),
            DatumToStr(ADetail.DateVan()), DatumToStr(ADetail.DateTEM())};
}

std::vector<const TVerkoopDetail*> UnchosenCandidates(const std::vector<TVerkoopDetail*>& ACandidates,
                                                      const QStringList& AChosenIDs) {
    std::vector<const TVerkoopDetail*> shown;
    for (const TVerkoopDetail* detail : ACandidates) {
        if (!AChosenIDs.contains(detail->Referentie())) {
            shown.push_back(detail);
        }
    }
    return shown;
}

bool IsBlankSelectieRow(const QStringList& ARow) {
    // value(0) is an empty string for a row without cells, so such a row counts as blank too.
    return ARow.value(0).trimmed().isEmpty();
}

std::vector<QStringList> SortedSelectieRows(const std::vector<QStringList>& ARows) {
    std::vector<QStringList> rows;
    for (const QStringList& row : ARows) {
        if (!IsBlankSelectieRow(row)) {
            rows.push_back(row);
        }
    }
    // Blank rows are gone by now, so A[0] and B[0] exist in each comparison.
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList& A, const QStringList& B) {
        return CompareNatural(A[0], B[0]) < 0;
    });
    return rows;
}
