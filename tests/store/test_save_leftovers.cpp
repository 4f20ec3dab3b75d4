// What an interrupted save leaves behind is removed at the next start, and only that.
#include "Unit_Excel.h"
#include "Unit_PrivateFile.h"
#include "Unit_SaveLeftovers.h"
#include "store_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
class SaveLeftovers : public StoreFixture {
protected:
    QString Year() const { return DBFolder() + QStringLiteral("/VME Test/20250101-20251231"); }
    void PutWorkbook(const QString& APath) {
        QDir().mkpath(QFileInfo(APath).absolutePath());
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Add();
        book.SaveCopyAs(APath);
        book.Close();
    }
};
} // namespace

TEST_F(SaveLeftovers, OnlyTheProgramsOwnCopiesAreRemovedAndOnlyWhenTheWorkbookReadsWhole) {
    const QString whole = Year() + QStringLiteral("/DB_MainData_2025010120251231.xlsx");
    const QString damaged = Year() + QStringLiteral("/DB_RekeningOverzicht_2025010120251231.xlsx");
    PutWorkbook(whole);
    PutFile(damaged, "PK\x03\x04 half a workbook");
    const QString temp = PrivateTempFolder(TempDir());
    struct TCase {
        QString Path;
        enum { Removed, Kept, Untouched } Outcome;
    };
    const std::vector<TCase> cases = {
        {Year() + QStringLiteral("/.DB_MainData_2025010120251231.xlsx.Ab3dE9"), TCase::Removed},
        {DBFolder() + QStringLiteral("/.DB_Leveranciers.xlsx.q1W2e3"), TCase::Kept}, // no workbook
        {Year() + QStringLiteral("/.DB_RekeningOverzicht_2025010120251231.xlsx.Zz9Yy8"), TCase::Kept},
        {Year() + QStringLiteral("/.notities.txt.Ab3dE9"), TCase::Untouched},
        {Year() + QStringLiteral("/.DB_MainData_2025010120251231.xlsx.kort"), TCase::Untouched},
        {Year() + QStringLiteral("/.~lock.DB_MainData_2025010120251231.xlsx#"), TCase::Untouched},
        {temp + QStringLiteral("/Mervalo_Temp.xlsx"), TCase::Removed},
        {temp + QStringLiteral("/Mervalo_Temp12.xlsx"), TCase::Removed},
        {temp + QStringLiteral("/Mervalo_Temp.xlsx.xY12zW"), TCase::Removed},
        {temp + QStringLiteral("/Mervalo_Temp_lijst.xlsx"), TCase::Untouched},
        {temp + QStringLiteral("/GridData_Temp.xlsx"), TCase::Untouched},
    };
    for (const TCase& c : cases)
        PutFile(c.Path, "copy");

    const TSaveLeftovers found = RemoveSaveLeftovers(DBFolder(), TempDir(), QString());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(QFileInfo::exists(c.Path), c.Outcome != TCase::Removed);
        EXPECT_EQ(found.Removed.contains(c.Path), c.Outcome == TCase::Removed);
        EXPECT_EQ(found.Kept.contains(c.Path), c.Outcome == TCase::Kept);
    }
    // The workbooks themselves, whole or not, stay as they were.
    EXPECT_TRUE(QFileInfo::exists(whole));
    EXPECT_EQ(ReadFile(damaged), QByteArray("PK\x03\x04 half a workbook"));
}

TEST_F(SaveLeftovers, TemporaryCopiesStayWhileAnotherCopyOfTheProgramUsesTheFolder) {
    const QString temp = PrivateTempFolder(TempDir());
    const QString copy = temp + QStringLiteral("/Mervalo_Temp.xlsx");
    PutFile(copy, "being written by the other copy");
    // Another copy holds its share of the folder, as from its first save on.
    const int other = ::open(QFile::encodeName(temp + QStringLiteral("/.Mervalo_Temp.lock")).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    TSaveLeftovers found = RemoveSaveLeftovers(DBFolder(), TempDir(), QString());
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(found.Kept, QStringList{copy});
    ::close(other);
    found = RemoveSaveLeftovers(DBFolder(), TempDir(), QString());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(found.Removed, QStringList{copy});
}
