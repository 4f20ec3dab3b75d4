// The spreadsheet's lock file beside a workbook held for writing, and the check that a
// file is still the one read.
#include "ExcelTestSupport.h"
#include "Unit_ExcelErrors.h"
#include "Unit_OfficeLock.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

class OfficeLock : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    ExcelApplication Excel;
    QString Path(const QString& AName) const { return Dir.filePath(AName); }
    QString Book(const QString& AName) {
        Workbook book = Excel.Workbooks().Add();
        book.Worksheets(1).Cells(1, 1).SetValue(Variant(QStringLiteral("inhoud")));
        book.SaveCopyAs(Path(AName));
        book.Close();
        return Path(AName);
    }
    static QByteArray Bytes(const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Put(const QString& APath, const QByteArray& ABytes) {
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    }
};

const TOfficeLockEntry cOther{QStringLiteral("Jan Peeters"), QStringLiteral("jan"),
                              QStringLiteral("kantoor-2"), QStringLiteral("16.12.2026 09:30"),
                              QStringLiteral("file:///home/jan/.config/lo")};

} // namespace

// The separators and the escape inside a field read back as they were written.
TEST_F(OfficeLock, ALockLineReadsBackWhole) {
    const TOfficeLockEntry entries[] = {
        cOther,
        {QStringLiteral("De Smet, Els"), QStringLiteral("els;2"), QStringLiteral("pc\\3"),
         QStringLiteral("x"), QStringLiteral("file:///a,b;c")},
        {QString(), QStringLiteral("é ü"), QStringLiteral("h"), QString(), QString()},
    };
    for (const TOfficeLockEntry& e : entries) {
        const auto read = ParseOfficeLock(FormatOfficeLock(e));
        ASSERT_TRUE(read.has_value()) << FormatOfficeLock(e).toStdString();
        EXPECT_EQ(read->Name, e.Name);
        EXPECT_EQ(read->User, e.User);
        EXPECT_EQ(read->Host, e.Host);
        EXPECT_EQ(read->Time, e.Time);
        EXPECT_EQ(read->ProfileUrl, e.ProfileUrl);
    }
    EXPECT_EQ(FormatOfficeLock(cOther),
              QByteArray("Jan Peeters,jan,kantoor-2,16.12.2026 09:30,file:///home/jan/.config/lo;"));
    for (const char* damaged : {"", "a,b,c", "a,b,c,d,e", "garbage"}) {
        EXPECT_FALSE(ParseOfficeLock(QByteArray(damaged)).has_value()) << damaged;
    }
    EXPECT_EQ(OfficeLockFilePath(QStringLiteral("/data/x/DB_MainData.xlsx")),
              QStringLiteral("/data/x/.~lock.DB_MainData.xlsx#"));
}

// Open for writing: the lock file is there, the user's alone, and goes at close; a
// read-only open writes none.
TEST_F(OfficeLock, AWritableOpenKeepsTheLockFileUntilItCloses) {
    const QString file = Book(QStringLiteral("a.xlsx"));
    const QString lock = OfficeLockFilePath(file);
    {
        Workbook readOnly = Excel.Workbooks().Open(file, QString(), true);
        EXPECT_FALSE(QFileInfo::exists(lock));
        readOnly.Close();
    }
    Workbook book = Excel.Workbooks().Open(file);
    const auto entry = ParseOfficeLock(Bytes(lock));
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(IsOwnStaleLock(*entry));
    EXPECT_EQ((QFileInfo(lock).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Saved over its own file, as a save does: the lock stays.
    book.SaveCopyAs(file);
    EXPECT_TRUE(QFileInfo::exists(lock));
    book.Close();
    EXPECT_FALSE(QFileInfo::exists(lock));
}

// Another program's lock refuses the open and names the holder; the program's own left
// by a run that ended is taken over; a lock another program wrote over the program's is
// left when the workbook closes.
TEST_F(OfficeLock, OnlyTheProgramsOwnStaleLockIsTakenOver) {
    const QString file = Book(QStringLiteral("b.xlsx"));
    const QString lock = OfficeLockFilePath(file);
    Put(lock, FormatOfficeLock(cOther));
    try {
        Excel.Workbooks().Open(file);
        ADD_FAILURE() << "opened";
    } catch (const EExcelError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Jan Peeters op kantoor-2 sinds 16.12.2026 09:30")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(lock)) << e.Message().toStdString();
    }
    EXPECT_EQ(Bytes(lock), FormatOfficeLock(cOther));
    EXPECT_FALSE(FileIsLockedByOther(file)) << "the refused open holds nothing";
    ASSERT_TRUE(OtherOfficeLockHolder(file).has_value());

    TOfficeLockEntry stale = OwnOfficeLockEntry();
    stale.Time = QStringLiteral("01.01.2020 08:00");
    Put(lock, FormatOfficeLock(stale));
    EXPECT_FALSE(OtherOfficeLockHolder(file).has_value());
    Workbook book = Excel.Workbooks().Open(file);
    EXPECT_NE(Bytes(lock), FormatOfficeLock(stale));

    Put(lock, FormatOfficeLock(cOther));
    book.Close();
    EXPECT_EQ(Bytes(lock), FormatOfficeLock(cOther));
}

// A file changed after it was read is told apart, also when size and time were put back.
TEST_F(OfficeLock, AFileChangedAfterItWasReadIsNotAsRead) {
    const QString file = Book(QStringLiteral("c.xlsx"));
    Workbook book = Excel.Workbooks().Open(file);
    EXPECT_TRUE(WorkbookFileStillAsRead(book, file));
    // Another file is not the one it was read from: nothing to compare.
    EXPECT_TRUE(WorkbookFileStillAsRead(book, Path("elsewhere.xlsx")));

    QByteArray changed = Bytes(file);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x55);
    Put(file, changed);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    EXPECT_FALSE(WorkbookFileStillAsRead(book, file)) << "same size and time, other bytes";

    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(WorkbookFileStillAsRead(book, file));
    book.Close();
}

// Only a lock of this computer whose profile no running office works in is judged left
// behind; the host is compared without its domain and without case.
TEST_F(OfficeLock, ALockIsJudgedLeftBehindOnlyForThisComputerAndAnIdleProfile) {
    const QString here = QSysInfo::machineHostName();
    const QString idle = QUrl::fromLocalFile(Dir.filePath(QStringLiteral("profiel"))).toString();
    struct Case {
        QString Host;
        QString Profile;
        bool Abandoned;
    };
    const Case cases[] = {
        {here, idle, true},
        {here.toUpper(), idle, true},
        {here + QStringLiteral(".kantoor.lan"), idle, true},
        {QStringLiteral("kantoor-2"), idle, false},
        {QString(), idle, false},
        {here, QString(), false},
        {here, QStringLiteral("vnd.sun.star.expand:$HOME/lo"), false},
    };
    // An office on a default profile (one the developer has open) could hold any lock.
    const bool defaultOffice = RunningOfficeProfiles().contains(QString());
    for (const Case& c : cases) {
        TOfficeLockEntry entry = cOther;
        entry.Host = c.Host;
        entry.ProfileUrl = c.Profile;
        EXPECT_EQ(IsAbandonedOfficeLock(entry), c.Abandoned && !defaultOffice)
            << c.Host.toStdString() << " " << c.Profile.toStdString();
    }
    // Lifted only while the lock still holds the line that was judged.
    const QString file = Book(QStringLiteral("c.xlsx"));
    Put(OfficeLockFilePath(file), FormatOfficeLock(cOther));
    EXPECT_FALSE(RemoveOfficeLock(file, QByteArrayLiteral("een andere regel;")));
    EXPECT_TRUE(QFileInfo::exists(OfficeLockFilePath(file)));
    EXPECT_TRUE(RemoveOfficeLock(file, OfficeLockText(file)));
    EXPECT_FALSE(QFileInfo::exists(OfficeLockFilePath(file)));
}
