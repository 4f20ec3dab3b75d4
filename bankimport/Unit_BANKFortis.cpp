/*
 * Describes how a Fortis .csv statement is laid out and hands it to the registry as a fill routine
 * that the import runs before it checks the file.
 */
#include "Unit_BANKFortis.h"

void FillFortisCsvID(TBankFileID& ABankFileID) {
    ABankFileID.NumHeaderLines = 1;
    // Ten columns though only nine entries follow: the width check counts the unread column 2 too,
    // as the message sits in column 10. A narrower sheet is refused.
    ABankFileID.NumCols = 10;
    ABankFileID.RefDate = bfBoekdatum;
    // Column 2 is neither checked nor read; a Fortis line has no counterparty name.
    *ABankFileID.Header = {
        {QStringLiteral("Rekeningnummer"), QPoint(1, 1), bfRekNrVME},
        {QStringLiteral("Rekening tegenpartij"), QPoint(1, 3), bfRekNrTegenpartij},
        {QStringLiteral("Omzetnummer"), QPoint(1, 4), bfReferentie},
        {QStringLiteral("Boekingsdatum"), QPoint(1, 5), bfBoekdatum},
        {QStringLiteral("Valutadatum"), QPoint(1, 6), bfValutaDatum},
        {QStringLiteral("Bedrag"), QPoint(1, 7), bfBedrag},
        {QStringLiteral("Munteenheid"), QPoint(1, 8), bfMunt},
        {QStringLiteral("Omschrijving"), QPoint(1, 9), bfBeschrijving},
        {QStringLiteral("Detail van de omzet"), QPoint(1, 10), bfMededeling},
    };
}

void RegisterFortisLayouts(TBankRegistry& ARegistry) {
    TBankData bank;
    bank.BankName = QStringLiteral("Fortis");
    bank.BankRoutines = {{QStringLiteral(".csv"), FillFortisCsvID}};
    ARegistry.AddBank(bank);
}
