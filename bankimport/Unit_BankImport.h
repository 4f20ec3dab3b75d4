#pragma once
// The import of one statement file: its layout found, its lines read and handed over.
#include "Unit_DateTime.h"
#include "Unit_ExcelInterface.h"
#include "Unit_MVDLLResources.h"
#include "Unit_PlugInAPI.h"

#include <QString>
#include <cstdint>

// The import of one statement file: open it read-only in the caller's
// spreadsheet application, check its layout, hand every valid row to the program
// and report progress and one log line per problem.

// The three callback slots of the library; an empty slot is never called.
struct TImportCallBacks {
    TDateInBoekjaarCallBack DateInBoekjaar = nullptr;
    TProgressCallBack Progress = nullptr;
    TValidVerrichtingFoundCallBack ValidVerrichtingFound = nullptr;
};

// Imports AFileName for ABank (the empty entry for an unknown bank) and writes
// the counts it reached into AResult on every exit. Never throws.
void ImportStatementFile(const TBankData& ABank, IExcelApplication* AExcel, const QString& AFileName,
                         const QString& AVMEAccount, const TImportCallBacks& ACallBacks,
                         TImportResult& AResult);

// A cell's value as text, written with AppLocale(): numbers with its decimal
// separator, dates in its short date format; empty for an empty cell.
QString CellText(const TExcelValue& AValue);

// Without leading and trailing blanks and control characters.
QString TrimText(const QString& AText);

// AText read as a date in AppLocale()'s short date order and separator; a time
// of day after the date is allowed and dropped. False when it is no date.
bool TryTextToDate(const QString& AText, TDate& ADate);

// ADate in AppLocale()'s short date format (with the time of day when it has one).
QString DateToText(TDateTime ADate);

// AText read as an amount in AppLocale()'s number format, to whole cents with
// ties to even. False when it is no amount.
bool TryTextToCents(const QString& AText, int64_t& ACents);
