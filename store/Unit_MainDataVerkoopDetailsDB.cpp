/*
 * Reads the tbl_VerkoopDetails rows into the context's list and writes such a list back. Loading
 * filters rows by type and by whether the context knows the lot number, collects the survivors in
 * a private list and swaps them in with ReplaceEntries last. Saving empties the table and writes
 * the whole list as one block, so the list passed in decides what the table holds afterwards.
 */
#include "Unit_MainDataVerkoopDetailsDB.h"

#include "Unit_ModelContext.h"
#include "Unit_VerkoopDetails.h"

namespace {

const QString cVerkoopDetails = QStringLiteral("VerkoopDetails");

} // namespace

void LoadVerkoopDetailsFromDB(TModelContext& AContext, const Workbook& AWorkBook) {
    const Worksheet sheet = AWorkBook.Worksheets(cVerkoopDetails);
    CheckTableHeaders(sheet, QStringLiteral("tbl_VerkoopDetails"),
                      {"LotNr", "Type", "Referentie", "ID", "Omschrijving", "Bedrag", "AandeelLot", "Rubriek",
                       "Van", "TEM", "DagenTotaal", "DagenVerkoper", "TeVerdelen", "Info"});
    const TSheetValues values(sheet, QStringLiteral("tbl_VerkoopDetails"));
    TVerkoopDetails read;
    for (int row = 3; row <= values.RowCount(); ++row) {
        // The normalised copy serves the filter only: " p " passes as "P", while an empty or other
        // type drops the row, which also skips blank rows.
        const QString type = values.Text(row, 2).toUpper().trimmed();
        if (type != QLatin1String("P") && type != QLatin1String("F")) {
            continue;
        }
        const int lotNr = values.Integer(row, 1);
        // Rows of an unknown lot number do not reach the list, so the next save of that list
        // leaves them out of the table too.
        if (!AContext.VerkoopLotNrExists(lotNr)) {
            continue;
        }
        auto detail = std::make_unique<TVerkoopDetail>();
        detail->SetLotNr(lotNr);
        detail->SetProvType(values.Text(row, 2));
        detail->SetReferentie(values.Text(row, 3));
        detail->SetID(values.Text(row, 4));
        detail->SetOmschrijving(values.Text(row, 5));
        detail->SetBedrag(values.Amount(row, 6));
        detail->SetAandeelLot(values.Amount(row, 7));
        detail->SetRubriek(values.Text(row, 8));
        detail->SetDateVan(values.Date(row, 9));
        detail->SetDateTEM(values.Date(row, 10));
        detail->SetDagenTotaal(values.Integer(row, 11));
        detail->SetDagenVerkoper(values.Integer(row, 12));
        detail->SetTeVerdelen(values.Amount(row, 13));
        detail->SetExtraInfo(values.Text(row, 14));
        read.AddDetail(std::move(detail));
    }
    ReplaceEntries(AContext.VerkoopDetails(), read);
}

bool SaveVerkoopDetailsToWorkBook(const TVerkoopDetails& ADetails, const Workbook& AWorkBook,
                                  TTableDBHooks& AHooks) {
    const Worksheet sheet = AWorkBook.Worksheets(cVerkoopDetails);
    const auto table = CheckedTable(sheet, QStringLiteral("tbl_VerkoopDetails"),
                                    MissingTableText(QStringLiteral("tbl_VerkoopDetails")));
    if (!table) {
        return false;
    }
    // Clearing comes after the table check, so a failed check changes nothing, and before the
    // write, so a list shorter than the old table leaves no old rows behind.
    DeleteDataBody(*table);
    AHooks.ProgressStep();
    VariantArray block(ADetails.Count(), 14);
    for (int i = 0; i < ADetails.Count(); ++i) {
        const TVerkoopDetail& d = *ADetails.Objects(i);
        const int r = i + 1;
        // The column numbers must match those read in LoadVerkoopDetailsFromDB, for example Bedrag
        // in 6 and Rubriek in 8.
        block(r, 1) = Variant(d.LotNr());
        block(r, 2) = Variant(d.ProvType());
        block(r, 3) = Variant(d.Referentie());
        block(r, 4) = Variant(d.ID());
        block(r, 5) = Variant(d.Omschrijving());
        block(r, 6) = Variant(d.Bedrag());
        block(r, 7) = Variant(d.AandeelLot());
        block(r, 8) = Variant(d.Rubriek());
        block(r, 9) = DateValue(d.DateVan());
        block(r, 10) = DateValue(d.DateTEM());
        block(r, 11) = Variant(d.DagenTotaal());
        block(r, 12) = Variant(d.DagenVerkoper());
        block(r, 13) = Variant(d.TeVerdelen());
        block(r, 14) = Variant(d.ExtraInfo());
    }
    WriteTableBlock(sheet, *table, 2, block);
    AHooks.ProgressStep();
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}
