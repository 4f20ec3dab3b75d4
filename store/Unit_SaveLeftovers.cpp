#include "Unit_SaveLeftovers.h"

#include "Unit_Countries.h"
#include "Unit_DataFolders.h"
#include "Unit_ExcelErrors.h"
#include "Unit_OfficeCrypto.h"
#include "Unit_OfficeLock.h"
#include "Unit_PrivateFile.h"
#include "Unit_VMEListDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString TempFolderLockName(const QString& AFolder) {
    return AFolder + QStringLiteral("/.Mervalo_Temp.lock");
}

int OpenTempFolderLock(const QString& AFolder) {
    return ::open(QFile::encodeName(TempFolderLockName(AFolder)).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                  0600);
}

// The folder this copy of the program holds its share of, and the descriptor it holds it by.
struct THeldTempFolder {
    QString Folder;
    int Fd = -1;
};
THeldTempFolder& HeldTempFolder() {
    static THeldTempFolder held;
    return held;
}

// ".<workbook>.xlsx.XXXXXX": the six letters QTemporaryFile puts in place of the X's, as
// it stages a save. QSaveFile names the copy it renames into place the same way.
const QRegularExpression& StagingName() {
    static const QRegularExpression name(QStringLiteral("^\\.(.+\\.xlsx)\\.[A-Za-z]{6}$"));
    return name;
}

// A plain file of this user's, not a link: the only kind the sweep removes.
bool OwnPlainFile(const QFileInfo& AFile) {
    return !AFile.isSymLink() && AFile.isFile() && AFile.ownerId() == ::geteuid();
}

// What tells one workbook's layout from another's: its first sheet, and the tables of each
// sheet. A save may add or drop an owner's sheet, so only the sheets both hold are compared.
struct TWorkbookKind {
    QString FirstSheet;
    QMap<QString, QStringList> Tables;
    bool SameAs(const TWorkbookKind& AOther) const {
        if (FirstSheet != AOther.FirstSheet) return false;
        for (auto it = Tables.cbegin(); it != Tables.cend(); ++it) {
            if (AOther.Tables.contains(it.key()) && AOther.Tables.value(it.key()) != it.value()) return false;
        }
        return true;
    }
};

// The workbook's kind when it reads whole with APassword; with AEncrypted only when it is
// stored encrypted, as every workbook this program saves is.
std::optional<TWorkbookKind> KindOf(const QString& APath, const QString& APassword, bool AEncrypted) {
    if (AEncrypted) {
        QFile file(APath);
        if (!file.open(QIODevice::ReadOnly) || !officecrypto::IsCompoundFile(file.read(8)))
            return std::nullopt;
    }
    try {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(APath, APassword, true);
        const TWorkbookCloseGuard closer(book);
        TWorkbookKind kind;
        const Sheets sheets = book.Worksheets();
        for (int i = 1; i <= sheets.Count(); ++i) {
            const Worksheet sheet = sheets.Item(i);
            if (i == 1) kind.FirstSheet = sheet.Name();
            QStringList tables;
            for (int t = 1; t <= sheet.ListObjects().Count(); ++t)
                tables << sheet.ListObjects().Item(t).Name();
            kind.Tables.insert(sheet.Name(), tables);
        }
        return kind;
    } catch (...) {
        return std::nullopt;
    }
}

// The workbooks the program saves in a folder of each level, by their names.
QStringList DataFolderWorkbooks() {
    return {cVMEFileName, cLeveranciersFileName, cCountriesFileName};
}
QStringList YearWorkbooks(const QString& AYearFolderName) {
    QStringList names;
    for (const QString& base : {cMainDataBaseName, cRekeningOverzichtBaseName, cBetalingsOverzichtBaseName})
        names << IncludeBoekjaarinFileName(base, AYearFolderName);
    return names;
}

// The staging copies in AFolder (not below it) of the workbooks AWorkbooks names that the
// folder's record names: whatever else is named alike is not the program's.
QStringList StagingCopiesIn(const QString& AFolder, const QStringList& AWorkbooks) {
    QStringList copies;
    for (const QString& name : RecordedSaveStagings(AFolder)) {
        const auto match = StagingName().match(name);
        if (match.hasMatch() && !name.contains(u'/') && AWorkbooks.contains(match.captured(1)) &&
            QFileInfo::exists(QDir(AFolder).filePath(name)))
            copies << QDir(AFolder).filePath(name);
    }
    return copies;
}

// After a sweep of AFolder: a record whose copies are all gone goes too.
void ClearRecordWhenDone(const QString& AFolder) {
    for (const QString& name : RecordedSaveStagings(AFolder)) {
        if (QFileInfo(QDir(AFolder).filePath(name)).exists()) return;
    }
    QFile::remove(QDir(AFolder).filePath(cSaveStagingRecord));
}

// A staging copy goes when the program can tell it its own (a plain file of this user's that
// decrypts with the data password) and the workbook beside it reads whole as a workbook of the
// same kind: the copy is then what a save left before or after its rename. One beside a
// workbook that does not read whole stays, as it may hold the last good data.
void SweepStagingCopies(const QStringList& ACopies, const QString& APassword, TSaveLeftovers& AResult) {
    for (const QString& path : ACopies) {
        const QFileInfo copy(path);
        if (!OwnPlainFile(copy)) continue;
        const std::optional<TWorkbookKind> copyKind = KindOf(path, APassword, true);
        if (!copyKind) continue;
        const QString workbook = copy.dir().filePath(StagingName().match(copy.fileName()).captured(1));
        const std::optional<TWorkbookKind> kind =
            QFileInfo(workbook).isFile() ? KindOf(workbook, APassword, false) : std::nullopt;
        if (!kind) {
            AResult.Kept << path;
        } else if (kind->SameAs(*copyKind) && QFile::remove(path)) {
            AResult.Removed << path;
        }
    }
}

// A copy of the links file that a period change staged and named in its marker before it
// made it: the marker is the proof that it is the program's.
void SweepRecordedCopies(const QString& AVMEFolder, TSaveLeftovers& AResult) {
    static const QRegularExpression own(QStringLiteral("^DocLinks\\.txt\\.[A-Za-z]{6}$"));
    for (const QString& name : YearStepStagingCopies(AVMEFolder)) {
        const QFileInfo copy(QDir(AVMEFolder).filePath(name));
        if (own.match(name).hasMatch() && OwnPlainFile(copy) && QFile::remove(copy.filePath()))
            AResult.Removed << copy.filePath();
    }
}

// The lock file beside one of the program's workbooks that this program wrote for this user
// on this computer: while this copy holds the user's single-instance lock and the data
// folder's, no copy of the program holds it, so a kill inside a write left it. Any other
// lock (an office program's, another user's) stays.
void SweepOwnLocks(const QString& AFolder, const QStringList& AWorkbooks, TSaveLeftovers& AResult) {
    const TOfficeLockEntry own = OwnOfficeLockEntry();
    for (const QString& name : AWorkbooks) {
        const QString workbook = QDir(AFolder).filePath(name);
        const QFileInfo lock(OfficeLockFilePath(workbook));
        if (!lock.exists() || !OwnPlainFile(lock)) continue;
        const QByteArray text = OfficeLockText(workbook);
        const std::optional<TOfficeLockEntry> entry = ParseOfficeLock(text);
        if (entry && entry->Name == own.Name && entry->User == own.User && entry->Host == own.Host &&
            RemoveOfficeLock(workbook, text))
            AResult.Locks << lock.filePath();
    }
}

// The sub-folders of AFolder, links to folders among them, by name.
QStringList SubFolders(const QString& AFolder) {
    return QDir(AFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

const QString cSaveStagingRecord = QStringLiteral(".Mervalo-bewaren.txt");

int RecordSaveStaging(const QString& AFolder, const QString& AName) {
    return AppendPrivateLine(QDir(AFolder).filePath(cSaveStagingRecord),
                             '+' + QFile::encodeName(AName) + '\n');
}

void ForgetSaveStaging(const QString& AFolder, const QString& AName) {
    const QString path = QDir(AFolder).filePath(cSaveStagingRecord);
    if (AppendPrivateLine(path, '-' + QFile::encodeName(AName) + '\n', false) == 0 &&
        RecordedSaveStagings(AFolder).isEmpty())
        QFile::remove(path);
}

QStringList RecordedSaveStagings(const QString& AFolder) {
    QFile file(QDir(AFolder).filePath(cSaveStagingRecord));
    QStringList names;
    if (!file.open(QIODevice::ReadOnly)) return names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QFile::decodeName(line.mid(1));
        if (line.startsWith('+') && !names.contains(name)) names << name;
        if (line.startsWith('-')) names.removeAll(name);
    }
    return names;
}

void HoldTempFolderInUse(const QString& APrivateTempFolder) {
    THeldTempFolder& held = HeldTempFolder();
    if (held.Folder == APrivateTempFolder || APrivateTempFolder.isEmpty()) return;
    const int fd = OpenTempFolderLock(APrivateTempFolder);
    if (fd < 0) return;
    // Blocking: a copy that is starting holds the folder alone only for its clean-up.
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return;
    }
    // Kept to the end of the process; a copy that moves to another temporary folder holds
    // that one from then on.
    if (held.Fd >= 0) ::close(held.Fd);
    held = {APrivateTempFolder, fd};
}

TSaveLeftovers RemoveSaveLeftovers(const QString& ADataFolder, const QString& ATempRoot,
                                   const QString& APassword) {
    TSaveLeftovers result;
    if (!ADataFolder.isEmpty() && QFileInfo(ADataFolder).isDir()) {
        // The list's own copies first: the associations' folders are the ones it names.
        SweepStagingCopies(StagingCopiesIn(ADataFolder, DataFolderWorkbooks()), APassword, result);
        ClearRecordWhenDone(ADataFolder);
        SweepOwnLocks(ADataFolder, DataFolderWorkbooks(), result);
        std::optional<QStringList> associations;
        for (const QString& name : SubFolders(ADataFolder)) {
            const QString vmeFolder = QDir(ADataFolder).filePath(name);
            SweepOwnLocks(vmeFolder, {cBoekjarenFileName}, result);
            for (const QString& year : SubFolders(vmeFolder)) {
                if (CheckFolderFormat(year))
                    SweepOwnLocks(QDir(vmeFolder).filePath(year), YearWorkbooks(year), result);
            }
            QStringList copies = StagingCopiesIn(vmeFolder, {cBoekjarenFileName});
            for (const QString& year : SubFolders(vmeFolder)) {
                if (CheckFolderFormat(year))
                    copies << StagingCopiesIn(QDir(vmeFolder).filePath(year), YearWorkbooks(year));
            }
            const bool marked = !YearStepStagingCopies(vmeFolder).isEmpty();
            if (copies.isEmpty() && !marked) continue;
            // Read only when there is something to sweep: most starts find nothing.
            if (!associations) {
                ExcelApplication excel;
                associations = VMENamesInDB(excel, QDir(ADataFolder).filePath(cVMEFileName), APassword);
            }
            if (!associations->contains(name)) continue;
            SweepStagingCopies(copies, APassword, result);
            SweepRecordedCopies(vmeFolder, result);
            ClearRecordWhenDone(vmeFolder);
            for (const QString& year : SubFolders(vmeFolder)) {
                if (CheckFolderFormat(year)) ClearRecordWhenDone(QDir(vmeFolder).filePath(year));
            }
        }
    }
    const QString temp = PrivateTempFolder(ATempRoot);
    if (temp.isEmpty()) return result;
    // "Mervalo_Temp.xlsx" to "Mervalo_Temp99.xlsx", and the file each is written through.
    static const QRegularExpression own(
        QStringLiteral("^Mervalo_Temp([1-9][0-9]?)?\\.xlsx(\\.[A-Za-z0-9]{6})?$"));
    QStringList names;
    for (const QString& name : QDir(temp).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (own.match(name).hasMatch()) names << name;
    }
    if (names.isEmpty()) return result;
    // Alone in the folder, or another copy of the program is at work there: its files stay.
    const bool ownLock = HeldTempFolder().Folder != temp;
    const int fd = ownLock ? OpenTempFolderLock(temp) : HeldTempFolder().Fd;
    const bool alone = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    for (const QString& name : names) {
        const QString path = QDir(temp).filePath(name);
        if (alone && QFile::remove(path)) {
            result.Removed << path;
        } else {
            result.Kept << path;
        }
    }
    if (fd >= 0) {
        if (ownLock) {
            ::close(fd);
        } else if (alone) {
            ::flock(fd, LOCK_SH); // back to this copy's share
        }
    }
    return result;
}

QString KeptSaveCopiesNote(const QString& AWorkbook, const QString& APassword) {
    const QFileInfo workbook(AWorkbook);
    QStringList kept;
    for (const QString& path : StagingCopiesIn(workbook.absolutePath(), {workbook.fileName()})) {
        if (OwnPlainFile(QFileInfo(path)) && KindOf(path, APassword, true))
            kept << QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
    }
    if (kept.isEmpty()) return QString();
    return QStringLiteral("\n\nNaast het werkboek staat nog een kopie van een onderbroken bewaring, die de "
                          "laatst bewaarde gegevens kan bevatten en daarom niet werd verwijderd: ") +
           kept.join(QStringLiteral(", ")) + QLatin1Char('.');
}

Workbook OpenNamingKeptCopies(ExcelApplication& AExcel, const QString& APath, const QString& APassword) {
    try {
        return AExcel.Workbooks().Open(APath, APassword, true);
    } catch (const EExcelDamagedFile& error) {
        throw EExcelDamagedFile(error.Message() + KeptSaveCopiesNote(APath, APassword));
    }
}
