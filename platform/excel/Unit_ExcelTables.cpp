#include "Unit_XlsxModel.h"

ListObjects::ListObjects(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet)
    : FWorkbook(std::move(AWorkbook)), FSheet(std::move(ASheet)) {}

ListObject ListObjects::Add(const Range&, const QString&) const {
    throw EExcelError(QStringLiteral("tables are not supported yet"));
}
