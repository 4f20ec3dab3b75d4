/*
 * Moves the MAR and Dagboeken tables between a workbook and the in-memory lists. Both loaders
 * check the sheet and its headers, build a private list row by row and hand it to ReplaceEntries
 * at the end, so a raise halfway leaves the caller's list alone. Only the MAR list is written
 * back, as one block, after which the workbook is passed to AHooks as changed.
 */
#include "Unit_MainDataMARDB.h"

#include "Unit_Dagboeken.h"
#include "Unit_MAR.h"

namespace {

const QString cMAR = QStringLiteral("MAR");
const QString cDagboeken = QStringLiteral("Dagboeken");

} // namespace

void LoadMARFromDB(TMARList& AMARList, const Workbook& AWorkBook) {
    const auto sheet = CheckedSheet(AWorkBook, cMAR);
    if (!sheet) {
        return;
    }
    CheckTableHeaders(*sheet, QStringLiteral("tbl_MAR"), {"Referentie", "Omschrijving Nederlands", "Type"});
    const TSheetValues values(*sheet, QStringLiteral("tbl_MAR"));
    ReportUnkeyedRows(*sheet, QStringLiteral("tbl_MAR"), QStringLiteral("Referentie"));
    TMARList read;
    // Row 2 holds the headers, as the save's WriteTableBlock call also assumes, so data starts at
    // row 3. A row with a blank first column is skipped because that column is the key.
    for (int row = 3; row <= values.RowCount(); ++row) {
        if (values.IsBlank(row, 1)) {
            continue;
        }
        auto mar = std::make_unique<TMAR>(values.Text(row, 1), values.Text(row, 2));
        mar->SetRekeningType(static_cast<uint8_t>(values.Integer(row, 3)));
        // The key is copied out first, because AddObject takes over mar and the order in which
        // call arguments are evaluated is not fixed.
        const QString key = mar->Rekening();
        read.AddObject(key, std::move(mar));
    }
    read.Sort();
    ReplaceEntries(AMARList, read);
}

bool SaveMARToWorkBook(const TMARList& AMARList, const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const auto write = BeginTableWrite(AWorkBook, cMAR, QStringLiteral("tbl_MAR"), AHooks, QString(), {1});
    if (!write) {
        return false;
    }
    // Block cells count from 1 and list indexes from 0, so entry 0 fills block row 1.
    VariantArray block(AMARList.Count(), 3);
    for (int i = 0; i < AMARList.Count(); ++i) {
        const TMAR& mar = *AMARList.MARIndex(i);
        block(i + 1, 1) = Variant(mar.Rekening());
        block(i + 1, 2) = Variant(mar.Omschrijving());
        block(i + 1, 3) = Variant(int(mar.RekeningType()));
    }
    WriteTableBlock(write->Sheet, write->Table, 2, WithRowsBelow(block, write->Unkeyed));
    AHooks.ProgressStep();
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}

void LoadDagboekenFromDB(TDagboeken& ADagboeken, const Workbook& AWorkBook) {
    const auto sheet = CheckedSheet(AWorkBook, cDagboeken);
    if (!sheet) {
        return;
    }
    // Without this table the load ends before anything is read, so ADagboeken keeps its entries.
    if (!CheckedTable(*sheet, QStringLiteral("tbl_Dagboeken"),
                      QStringLiteral("Tabel <tbl_dagboeken> not defined in Excel File ") + cMainDataFileName +
                          QStringLiteral("!?"))) {
        return;
    }
    CheckTableHeaders(*sheet, QStringLiteral("tbl_Dagboeken"),
                      {"ID", "Rubriek", "Dagboek", "Omschrijving", "MarRekening", "BankID", "Fixed"});
    const TSheetValues values(*sheet, QStringLiteral("tbl_Dagboeken"));
    TDagboeken read;
    for (int row = 3; row <= values.RowCount(); ++row) {
        if (values.IsBlank(row, 1)) {
            continue;
        }
        auto dagboek = std::make_unique<TDagboek>();
        dagboek->SetID(static_cast<uint8_t>(values.Integer(row, 1)));
        dagboek->SetRubriek(values.Text(row, 2));
        dagboek->SetDagboek(values.Text(row, 3));
        dagboek->SetOmschrijving(values.Text(row, 4));
        dagboek->SetMARRekening(values.Text(row, 5));
        dagboek->SetBankID(values.Text(row, 6));
        dagboek->SetFixed(values.Boolean(row, 7));
        const QString code = dagboek->Dagboek();
        read.AddObject(code, std::move(dagboek));
    }
    ReplaceEntries(ADagboeken, read);
}
