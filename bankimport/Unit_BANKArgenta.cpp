/*
 * Describes how Argenta statements are laid out and offers that to the registry as fill routines,
 * which the import picks by file extension and runs on a fresh layout record.
 */
#include "Unit_BANKArgenta.h"

// The header list must already exist, as the assignment goes through *Header; the import creates
// it before calling. Each QPoint holds the title's row, then its column, both counted from 1.
void FillArgentaXlsxID(TBankFileID& ABankFileID) {
    ABankFileID.NumHeaderLines = 1;
    ABankFileID.NumCols = 11;
    // The booking date of an Argenta line is its operation date; "Boekdatum" is
    // only checked as a title.
    ABankFileID.RefDate = bfVerrichtingsDatum;
    *ABankFileID.Header = {
        {QStringLiteral("Rekening"), QPoint(1, 1), bfRekNrVME},
        {QStringLiteral("Boekdatum"), QPoint(1, 2), bfBoekdatum},
        {QStringLiteral("Valutadatum"), QPoint(1, 3), bfValutaDatum},
        {QStringLiteral("Referentie"), QPoint(1, 4), bfReferentie},
        {QStringLiteral("Beschrijving"), QPoint(1, 5), bfBeschrijving},
        {QStringLiteral("Bedrag"), QPoint(1, 6), bfBedrag},
        {QStringLiteral("Munt"), QPoint(1, 7), bfMunt},
        {QStringLiteral("Verrichtingsdatum"), QPoint(1, 8), bfVerrichtingsDatum},
        {QStringLiteral("Rekening tegenpartij"), QPoint(1, 9), bfRekNrTegenpartij},
        {QStringLiteral("Naam tegenpartij"), QPoint(1, 10), bfNaamtegenpartij},
        {QStringLiteral("Mededeling"), QPoint(1, 11), bfMededeling},
    };
}

void FillArgentaCsvID(TBankFileID& ABankFileID) {
    ABankFileID.NumHeaderLines = 0;
    // With no width and no header entries, the import uses the sheet's own width to find the last
    // row.
    ABankFileID.NumCols = 0;
    ABankFileID.RefDate = bfBoekdatum;
}

void RegisterArgentaLayouts(TBankRegistry& ARegistry) {
    TBankData bank;
    bank.BankName = QStringLiteral("Argenta");
    bank.BankRoutines = {{QStringLiteral(".xlsx"), FillArgentaXlsxID},
                         {QStringLiteral(".csv"), FillArgentaCsvID}};
    ARegistry.AddBank(bank);
}
