#include "GTestQt.h"
#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace {
// A data folder on a small disk of its own (a tmpfs, which needs the rights to mount one).
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Temp.isValid());
        Disk = Temp.filePath(QStringLiteral("disk"));
        QDir().mkpath(Disk);
        if (::mount("tmpfs", QFile::encodeName(Disk).constData(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "no tmpfs can be mounted here";
        }
        Mounted = true;
        QDir().mkpath(Disk + QStringLiteral("/Database/VME Test"));
    }
    void TearDown() override {
        if (Mounted) {
            ::umount(QFile::encodeName(Disk).constData());
        }
    }
    // Leaves AFree bytes on the disk.
    void Fill(qint64 AFree) {
        QFile filler(Disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(64 * 1024 - AFree, 'x'));
        filler.close();
    }
    QTemporaryDir Temp;
    QString Disk;
    bool Mounted = false;
};
} // namespace

// The disk fills up after the folder and one workbook were made: nothing of the year is left
// behind (a later closing would be refused on it), and the reason reads as what it is.
TEST_F(FullDisk, AYearFolderThatDoesNotFitLeavesNothingAndSaysTheDiskIsFull) {
    const TDataFolders folders(Disk + QStringLiteral("/Database"),
                               qEnvironmentVariable("MERVALO_BIN_DIR") + QStringLiteral("/Templates"));
    const TDate ovr = EncodeDate(2026, 1, 1);
    const TDate afs = EncodeDate(2026, 12, 31);
    const QString year = Disk + QStringLiteral("/Database/VME Test/20260101-20261231");
    Fill(20 * 1024);
    QString reason;
    try {
        folders.CreateNewBoekjaarFolder(QStringLiteral("VME Test"), ovr, afs);
        ADD_FAILURE() << "the disk did not fill up";
    } catch (const EMervaloError& error) {
        reason = error.Message();
    }
    EXPECT_TRUE(reason.startsWith(QStringLiteral("De schijf is vol: "))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("DB_RekeningOverzicht_TEMPLATE"))) << "the second copy";
    EXPECT_FALSE(QFileInfo::exists(year));
    EXPECT_EQ(
        QDir(Disk + QStringLiteral("/Database/VME Test")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList());

    // With room again the same year is made whole.
    ASSERT_TRUE(QFile::remove(Disk + QStringLiteral("/filler")));
    ASSERT_TRUE(folders.CreateNewBoekjaarFolder(QStringLiteral("VME Test"), ovr, afs));
    EXPECT_EQ(
        QDir(year).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name),
        (QStringList{"Afrekeningen", "DB_BetalingsOverzicht_2026010120261231.xlsx",
                     "DB_MainData_2026010120261231.xlsx", "DB_RekeningOverzicht_2026010120261231.xlsx"}));
}
