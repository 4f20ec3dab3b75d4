#include "Unit_OfficeCrypto.h"

#include "Unit_ExcelErrors.h"

// Placeholder until the cipher lands: encrypted workbooks are refused plainly.
namespace officecrypto {

bool IsCompoundFile(const QByteArray& AData) {
    static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    return AData.size() >= 8 && AData.left(8) == QByteArray(magic, 8);
}

QByteArray DecryptPackage(const QByteArray&, const QString&) {
    throw EExcelDamagedFile(QStringLiteral("damaged file: encrypted workbooks are not supported yet"));
}

QByteArray EncryptPackage(const QByteArray&, const QString&) {
    throw EExcelError(QStringLiteral("encrypted workbooks are not supported yet"));
}

} // namespace officecrypto
