#pragma once
// The one load of a fiscal year's tables from its workbooks: the order and the reader of
// each table, used by the program, the tools, the tests and the benchmarks alike.
#include "Unit_Excel.h"

#include <QString>
#include <array>

class TModelContext;

// The tables of a fiscal year.
enum class TYearTable {
    Rubrieken,
    Kavels,
    Dagboeken,
    Eigenaars,
    AlgemeenRekeningstelsel,
    Betalingsoverzicht,
    Facturen,
    Verkoopgegevens,
    Zichtrekening,
    Spaarrekening
};
QString YearTableName(TYearTable ATable);

// Every table in reading order: a table is read after those whose records it names
// (owners after lots, payment lines after owners and journals, invoices after the
// payment lines they are booked on).
const std::array<TYearTable, 10>& YearTables();

// The year's three workbooks.
struct TYearWorkbooks {
    Workbook MainData;
    Workbook BetalingsOverzicht;
    Workbook RekeningOverzicht;
};

// Reads one table into the context's registers; the accounts belong to the context's
// active association and year.
void LoadYearTable(TModelContext& AContext, TYearTable ATable, const TYearWorkbooks& AWorkbooks);

// Every table of the year, in reading order.
void LoadYear(TModelContext& AContext, const TYearWorkbooks& AWorkbooks);
