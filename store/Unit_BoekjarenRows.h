#pragma once
// The rows of an association's fiscal-years table.
#include <QString>

class ExcelApplication;
class TVME;
class VariantArray;

// The fiscal years of an association's fiscal-years table body (columns ID, begin, end,
// provisionally closed and its date, definitively closed and its date), top to bottom,
// into AVME's year list, which is emptied first. Rows with a blank ID are skipped;
// dates are cut to whole days; a closing date is read only when its flag is set.
void BoekjarenFromArray(const VariantArray& ABody, TVME& AVME);

// Reads "DB_Boekjaren.xlsx" read-only: 0 read, -2 the sheet is not "Boekjaren", -3 the
// table "tbl_Boekjaren" is missing (each after its error box).
int ReadBoekjarenWorkbook(ExcelApplication& AExcel, const QString& APath, const QString& APassword,
                          TVME& AVME);
