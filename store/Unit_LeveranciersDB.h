#pragma once
// The shared suppliers workbook, read and written.
#include "Unit_TableDB.h"
#include "Unit_WorkBooks.h"

class TBoekjaar;
class TLeveranciers;

// The shared suppliers workbook "DB_Leveranciers.xlsx": sheet "Leveranciers", table
// "tbl_Leveranciers" with its header on sheet row 2 and 45 columns read and written by
// position, one row per supplier (the current ones first, then those removed earlier).

inline const QString cLeveranciersSheet = QStringLiteral("Leveranciers");
inline const QString cLeveranciersTable = QStringLiteral("tbl_Leveranciers");
constexpr int cLeveranciersColumns = 45;
// The table's header, column by column.
QStringList LeveranciersHeaders();

// Fills ALeveranciers and AObsolete from the table. A missing sheet is reported and a
// table without rows read as nothing: both lists keep their content, and so they do when
// a row cannot be read, but then ALeveranciers is marked as read incomplete. A supplier
// removed within AActiveBoekjaar stays current; one removed earlier is obsolete. Without
// an active year (at start-up) a removed supplier stays current, so that no year's
// bookings lose their supplier, unless a current supplier holds its reference: then it
// is obsolete. Sorted on reference.
void LoadLeveranciersFromDB(TLeveranciers& ALeveranciers, TLeveranciers& AObsolete, const Workbook& AWorkBook,
                            const TBoekjaar* AActiveBoekjaar);

// Writes the context's current and obsolete suppliers into the table of AWorkBook. A
// supplier booked for the first time gets its first-use marks (the active association and
// year) in memory as well. ASave: saved at once and opened again into the suppliers slot;
// otherwise marked modified through AHooks. False when the sheet or table is missing or
// the current suppliers were read incomplete (reported, nothing written).
bool SaveLeveranciersToDB(TWorkBookSlots& AWorkBooks, Workbook& AWorkBook, bool ASave, TTableDBHooks& AHooks);
