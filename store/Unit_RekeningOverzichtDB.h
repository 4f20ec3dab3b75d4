#pragma once
// The account-overview workbook of a fiscal year, read and written.
#include "Unit_TableDB.h"
#include "Unit_WorkBooks.h"

#include <memory>

class TBoekjaar;
class TRekeningList;
class TVME;

// A fiscal year's account-overview workbook: sheets "ZichtRekening" and "SpaarRekening"
// with header cells B1 (bank), C1 (file extension of the last import), B2 (account number
// without spaces), E2 (last updated, "/" when never), and tables "tbl_" + sheet name with
// their header on row 4, the opening entry on row 5 and the transactions below, twelve
// columns: value date, reference, description, amount, currency, booking date,
// counterparty account, name, message, document number, outside document number, origin.

inline const QString cRekeningOverzichtFileName = QStringLiteral("DB_RekeningOverzicht.xlsx");
// The day before 1 January of year 1: the list's "never updated".
constexpr TDate cEmptyDate = -693594;

QString RekeningSheetName(TTypeRekening AType);

// Fills AList from the sheet of AType: header values, the opening entry (reference "NA",
// fixed description and message, the association as counterparty) and every row with a
// reference. A missing sheet is reported and the list kept; a row whose document number
// is no whole number raises, and the list is then kept as it was.
void LoadRekeningFromDB(TRekeningList& AList, TTypeRekening AType, const Workbook& AWorkBook,
                        const TVME& AVME, const TBoekjaar& AActiveBoekjaar);

// Writes the header cells and the table of one account (the context's list, sorted on
// date) into the account workbook of ABoekjaar's slot. ASaveNow: saved at once, opened
// again, and the public copy made when the association asks for one; otherwise marked
// modified through AHooks. False when the sheet or table is missing (reported). Carrying
// the balance into the next year is the year cycle's, after this.
bool SaveRekeningToDB(TWorkBookSlots& AWorkBooks, const TBoekjaar& ABoekjaar, TTypeRekening AType,
                      bool ASaveNow, TTableDBHooks& AHooks);

// Writes only B1, C1 and B2 of one account sheet, with the same saving. While the active
// year is provisionally (not definitively) closed and ABoekjaar is not the last year, the
// last year's sheet gets the same header once.
void UpDateRekeningHeaderinDB(TWorkBookSlots& AWorkBooks, const TBoekjaar& ABoekjaar, TTypeRekening AType,
                              bool ASave, TTableDBHooks& AHooks);

// The savings account of the next fiscal year while the active one is provisionally
// closed and the last year follows it directly; nullptr otherwise or when its sheet is missing.
std::unique_ptr<TRekeningList> LoadSpaarRekeningLaatsteBoekjaar(TWorkBookSlots& AWorkBooks);
