#include "Unit_CsvReader.h"

#include "Unit_ExcelErrors.h"

// Placeholder until the statement reader lands.
TCsvSheet ReadCsvFile(const QString& APath) {
    throw EExcelDamagedFile(QStringLiteral("damaged file: %1: comma-separated files are not supported yet").arg(APath));
}
