/*
 * Round-trips a workbook through EncryptPackage and has a separate office process judge the
 * result. A Python script writes the plain file, the test encrypts its bytes and saves them in the
 * temporary folder. One script run then tries two passwords, and its two output lines are compared
 * with the expected answers.
 */
#include "GTestQt.h"
#include "Processes.h"
#include "Unit_ExcelErrors.h"
#include "Unit_OfficeCrypto.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// LibreOffice, an independent reader of agile encryption, opens a workbook the
// engine encrypted with the password and refuses it with a wrong one. The plain
// workbook comes from openpyxl.
TEST(OfficeCryptoInterop, LibreOfficeOpensWhatWeEncrypt) {
    if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plainPath = dir.filePath("plain.xlsx");
    ASSERT_TRUE(PeerSucceeded(RunPythonScript("import openpyxl,sys\n"
                                              "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Kavels'\n"
                                              "ws['A1']='Zoë'; ws['B1']=12.5; wb.save(sys.argv[1])\n",
                                              {plainPath}, {.TimeoutMs = 60000})));
    QFile plainFile(plainPath);
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    const QByteArray plain = plainFile.readAll();

    const QString password = QStringLiteral("qorvt_K584!");
    const QByteArray encrypted = officecrypto::EncryptPackage(plain, password);
    // Decrypting here first separates a fault in the engine itself from a disagreement with
    // LibreOffice.
    ASSERT_EQ(officecrypto::DecryptPackage(encrypted, password), plain);
    const QString encryptedPath = dir.filePath("encrypted.xlsx");
    QFile out(encryptedPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(encrypted);
    // Closing flushes the data, so the other process finds a complete file.
    out.close();

    const QString script = QDir(qEnvironmentVariable("MERVALO_SOURCE_DIR", QDir::currentPath() + "/../.."))
                               .filePath("tests/platform_excel/data/crypto/lo_open.py");
    // Each input line is a path, a tab and a password. The second password differs only in the
    // case of its first letter.
    const TProcessResult office = RunPeer(
        QStringLiteral("LibreOffice (lo_open.py)"), SystemPython(), {script},
        {.Input = (encryptedPath + "\t" + password + "\n" + encryptedPath + "\tQorvt_K584!\n").toUtf8(),
         .TimeoutMs = 180000});
    ASSERT_TRUE(PeerSucceeded(office));
    const QStringList answers = QString::fromUtf8(office.Out).split('\n', Qt::SkipEmptyParts);
    // Both answers are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(answers.size(), 2) << office.Err.toStdString();
    EXPECT_EQ(answers[0], QStringLiteral("OPENED Kavels Zoë 12.5"));
    EXPECT_EQ(answers[1], QStringLiteral("REFUSED"));
}
