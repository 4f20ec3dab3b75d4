/*
 * Works out where the data files lie, and changes year folders in such a way that a step cut short
 * can be undone at the next start. Such a step leaves a marker naming the old and new folder, and
 * sets aside the old version of each file before it is rewritten. RecoverYearStep reads that
 * marker, looks in the fiscal-years table to see how far the step came, and then undoes it or only
 * tidies up. TYearsSave puts the same marker and kept files around a save over several year
 * folders. At the end of a step the kept files must go before the marker.
 */
#include "Unit_DataFolders.h"

#include "Unit_Config.h"
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Helpers.h"
#include "Unit_MessageService.h"
#include "Unit_StepBoundary.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The year file of a base name: "DB_MainData.xlsx" -> "DB_MainData_<dates>.xlsx".
QString YearFile(const QString& AYearDir, const QString& ABaseName) {
    // The dates come from the last part of AYearDir, so the path may not end in "/": the last part
    // would then be empty and the file name would carry no dates.
    return AYearDir + u'/' + IncludeBoekjaarinFileName(ABaseName, QFileInfo(AYearDir).fileName());
}

// The user reads why a copy failed; the system's own text is English and often says
// nothing ("Unknown error").
QString CopyErrorText(int ACode) {
    // ACode is an errno value. One without a text of its own keeps its number, so 22 gives
    // "Kopiëren mislukt (systeemfout 22)" and can still be looked up.
    switch (ACode) {
    case ENOSPC:
        return QStringLiteral("De schijf is vol");
    case EDQUOT:
        return QStringLiteral("De schijfruimte van de gebruiker is op");
    case EACCES:
    case EPERM:
        return QStringLiteral("Geen toegang");
    case EROFS:
        return QStringLiteral("De schijf is alleen-lezen");
    case ENOENT:
        return QStringLiteral("Het bestand of de map bestaat niet");
    case EEXIST:
        return QStringLiteral("Het bestand bestaat al");
    case EIO:
        return QStringLiteral("Lees- of schrijffout op de schijf");
    default:
        return QStringLiteral("Kopiëren mislukt (systeemfout %1)").arg(ACode);
    }
}

// Holds three lines (the kind, the old folder, the new folder) and after them one line for each
// staging copy.
const QString cYearStepFile = QStringLiteral(".boekjaarstap");
// The files a period change rewrote, as they were before, kept beside the marker.
const QString cKeptFolder = QStringLiteral(".boekjaarstap.oud");
// The marker's line naming a staging copy of a file the step rewrites, written before the copy.
constexpr char cStagingLine[] = "kopie ";
// A kept copy being written: never put back, as it may be cut short.
const QString cPartialSuffix = QStringLiteral(".deel");

// ReadYearStep checks the pattern of a folder name but not its dates, so "20251399-20260630" can
// get here. The bare name is then shown, so that the text about an undo does not itself raise.
QString FolderLabel(const QString& AFolderName) {
    TDate begin = 0;
    TDate end = 0;
    try {
        FolderNameToDate(AFolderName, begin, end);
    } catch (const EConvertError&) {
        return AFolderName;
    }
    return DatumToStr(begin) + u'-' + DatumToStr(end);
}

// Undoes an interrupted closing: the new year folder goes, the closed year is open again.
QString UndoAfsluiting(const QString& AVMEFolder, TVME& AVME, const TYearStep& AStep) {
    // NewFolder passed CheckFolderFormat in ReadYearStep. An empty name would make this path the
    // association's own folder and remove all of it.
    QDir(AVMEFolder + u'/' + AStep.NewFolder).removeRecursively();
    // The flag is only written back when it is set on the year the step started from. A closing
    // cut short before it set the flag leaves nothing to reset.
    TBoekjaar* last = AVME.LastBoekjaar();
    if (last && last->FolderName() == AStep.OldFolder && last->VoorlopigeAfsluiting()) {
        last->SetVoorlopigeAfsluiting(false, 0);
    }
    return QStringLiteral("De voorlopige afsluiting van het boekjaar ") + FolderLabel(AStep.OldFolder) +
           QStringLiteral(" werd onderbroken en is ongedaan gemaakt: het boekjaar is open zoals het was.");
}

// Undoes an interrupted period change: the folder and its files get the old name back.
QString UndoAanpassing(const QString& AVMEFolder, const TYearStep& AStep) {
    // The names go back before the kept files do. RestoreKept makes the folders it needs, so run
    // first it could make the old folder anew, and the rename below would then be passed over.
    const QString oldPath = AVMEFolder + u'/' + AStep.OldFolder;
    const QString newPath = AVMEFolder + u'/' + AStep.NewFolder;
    // File names carry the dates without the dash: folder "20250701-20260630" gives the stamp
    // "2025070120260630".
    const QString oldStamp = QString(AStep.OldFolder).remove(u'-');
    const QString newStamp = QString(AStep.NewFolder).remove(u'-');
    // The folder already has its new name. Its files are renamed first and the folder last, so a
    // cut in between leads back to this same branch, where files already renamed are skipped.
    if (QFileInfo(newPath).isDir() && !QFileInfo::exists(oldPath)) {
        // Raising here leaves the marker and the kept files in place, so the next start tries the
        // undo again.
        if (!RenameFilesInFolder(newPath, newStamp, oldStamp) || !QDir().rename(newPath, oldPath))
            throw EMervaloError(QStringLiteral("De map ") + newPath +
                                QStringLiteral(" kan niet worden teruggezet naar ") + oldPath);
    } else if (QFileInfo(oldPath).isDir()) {
        // The folder still has, or has again, its old name, but some of its files may already
        // carry the new dates.
        RenameFilesInFolder(oldPath, newStamp, oldStamp);
    }
    // The links that were rewritten point into the old folder again.
    RestoreKept(AVMEFolder);
    return QStringLiteral("De aanpassing van de boekhoudperiode ") + FolderLabel(AStep.OldFolder) +
           QStringLiteral(" werd onderbroken en is ongedaan gemaakt: het boekjaar behoudt die periode.");
}

} // namespace

// Plain system calls give the errno of the step that failed, and CopyErrorText turns it into the
// reason the user reads.
void CopyDataFile(const QString& ASource, const QString& ATarget) {
    // Does not return, so a caller must close its descriptors and remove the partial target before
    // calling it.
    const auto fail = [&](int ACode) {
        throw EMervaloError(CopyErrorText(ACode) + QStringLiteral(": ") + ASource + QStringLiteral(" -> ") +
                            ATarget);
    };
    const int in = ::open(QFile::encodeName(ASource).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fail(errno);
    const QByteArray target = QFile::encodeName(ATarget);
    // O_EXCL refuses a target that exists (EEXIST). The unlink further down can therefore only
    // remove a file that this call made.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // Saved first, because close may overwrite errno.
        const int code = errno;
        ::close(in);
        fail(code);
    }
    int code = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        // A read broken off by a signal is no failure and is tried again.
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means the end of the source, which ends the loop with code 0.
        if (got <= 0) {
            code = got < 0 ? errno : 0;
            break;
        }
        // A write may take fewer bytes than it was offered: with 65536 read and 40000 written, the
        // next round writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < got && !code;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno != EINTR) code = errno;
            if (put > 0) done += put;
        }
        if (code) break;
    }
    // A full disk may only show when the data reaches it.
    if (!code && ::fsync(out) != 0) code = errno;
    // Closing can also report a failed write. An earlier error is the cause and is not replaced.
    if (::close(out) != 0 && !code) code = errno;
    ::close(in);
    // A partial target would look like a whole file, and would make a second try fail with EEXIST.
    if (code) {
        ::unlink(target.constData());
        fail(code);
    }
}

// QSaveFile writes beside the marker and puts the result in place at commit, so a crash leaves the
// earlier state or a whole marker, not half a one. A closing gives the lines "afsluiting",
// "20240701-20250630" and "20250701-20260630".
void WriteYearStep(const QString& AVMEFolder, const TYearStep& AStep) {
    QSaveFile file(AVMEFolder + u'/' + cYearStepFile);
    const QString kind = AStep.Kind == TYearStepKind::Afsluiting   ? QStringLiteral("afsluiting")
                         : AStep.Kind == TYearStepKind::Aanpassing ? QStringLiteral("aanpassing")
                                                                   : QStringLiteral("bewaren");
    if (!file.open(QIODevice::WriteOnly) ||
        file.write((kind + u'\n' + AStep.OldFolder + u'\n' + AStep.NewFolder + u'\n').toUtf8()) < 0 ||
        !file.commit())
        throw EMervaloError(FileWriteFailure(file.fileName(), file.errorString()));
}

// Needs a marker written by WriteYearStep and raises without one. The whole text is written again
// with one line added, so the marker stays readable throughout. ReadYearStep looks at the first
// three lines only and is not disturbed by the addition.
void RecordYearStepStaging(const QString& AVMEFolder, const QString& AStagingName) {
    const QString path = AVMEFolder + u'/' + cYearStepFile;
    QFile marker(path);
    if (!marker.open(QIODevice::ReadOnly)) throw EMervaloError(FileReadFailure(path, marker.errorString()));
    const QByteArray text = marker.readAll();
    marker.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text + cStagingLine + QFile::encodeName(AStagingName) + '\n') < 0 || !file.commit())
        throw EMervaloError(FileWriteFailure(path, file.errorString()));
}

// No marker that can be opened gives an empty list.
QStringList YearStepStagingCopies(const QString& AVMEFolder) {
    QFile file(AVMEFolder + u'/' + cYearStepFile);
    QStringList names;
    if (!file.open(QIODevice::ReadOnly)) return names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // sizeof also counts the closing zero byte, so 7 - 1 = 6 characters are cut off, the
        // length of "kopie ".
        if (line.startsWith(cStagingLine))
            names << QFile::decodeName(line.mid(qsizetype(sizeof cStagingLine) - 1));
    }
    return names;
}

void ClearYearStep(const QString& AVMEFolder) {
    // With an empty folder the path would point at the root of the file system. A marker that is
    // already gone is no error.
    if (!AVMEFolder.isEmpty()) QFile::remove(AVMEFolder + u'/' + cYearStepFile);
}

// AStep is only filled when the whole marker makes sense. On false it keeps what it held.
bool ReadYearStep(const QString& AVMEFolder, TYearStep& AStep) {
    QFile file(AVMEFolder + u'/' + cYearStepFile);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The pattern test matters beyond reading: both names are later joined to paths that are
    // renamed or removed.
    if (lines.size() < 3 || !CheckFolderFormat(lines[1]) || !CheckFolderFormat(lines[2])) return false;
    if (lines[0] == QLatin1String("afsluiting"))
        AStep.Kind = TYearStepKind::Afsluiting;
    else if (lines[0] == QLatin1String("aanpassing"))
        AStep.Kind = TYearStepKind::Aanpassing;
    else if (lines[0] == QLatin1String("bewaren"))
        AStep.Kind = TYearStepKind::Bewaren;
    else
        return false;
    AStep.OldFolder = lines[1];
    AStep.NewFolder = lines[2];
    return true;
}

// An undo that raises skips the clean-up after it, so the marker and the files not yet put back
// are still there for another try at the next start.
QString RecoverYearStep(const QString& AVMEFolder, TVME& AVME) {
    TYearStep step;
    if (!ReadYearStep(AVMEFolder, step)) {
        // A marker nobody can read names nothing to mend.
        ClearYearStep(AVMEFolder);
        return QString();
    }
    QString text;
    if (step.Kind == TYearStepKind::Bewaren) {
        // Done drops the kept files before the marker: whatever is kept, the save did not end.
        const bool kept = QFileInfo(AVMEFolder + u'/' + cKeptFolder).isDir();
        // Put back before the marker goes, since without the marker the next start would not look
        // for kept files.
        RestoreKept(AVMEFolder);
        ClearYearStep(AVMEFolder);
        return kept ? QStringLiteral("Het bewaren van de boekjaren ") + FolderLabel(step.OldFolder) +
                          QStringLiteral(" en ") + FolderLabel(step.NewFolder) +
                          QStringLiteral(" werd onderbroken en is ongedaan gemaakt: beide boekjaren staan "
                                         "weer zoals ze voordien werden bewaard.")
                    : QString();
    }
    // The table is written last: when it names the new folder the step was complete.
    bool done = false;
    // Example: the marker names "20250701-20260630" as the new folder. If a year in the table has
    // that folder name, the last write was done and only the clean-up below remains.
    for (const auto& year : AVME.BoekjaarList()) {
        done = done || year->FolderName() == step.NewFolder;
    }
    if (!done) {
        text = step.Kind == TYearStepKind::Afsluiting ? UndoAfsluiting(AVMEFolder, AVME, step)
                                                      : UndoAanpassing(AVMEFolder, step);
    }
    // For a finished step the kept files are out of date and must not be put back. They go before
    // the marker: left behind without one, they would pass in a later step for files already kept,
    // and KeepForUndo would hold on to the stale version.
    DropKept(AVMEFolder);
    ClearYearStep(AVMEFolder);
    return text;
}

// Sorts out which files lie directly in a year folder, then writes the marker and keeps those
// files. FVMEFolder stays empty when no step is needed, which makes Done and the destructor do
// nothing.
TYearsSave::TYearsSave(const QStringList& AFiles) {
    QStringList folders, files;
    QString vme;
    for (const QString& file : AFiles) {
        const QFileInfo info(file);
        const QString folder = info.absoluteDir().dirName();
        QDir up = info.absoluteDir();
        // A file whose own folder is not a year folder takes no part, such as the fiscal-years
        // table or a file in a sub-folder of the year.
        if (!CheckFolderFormat(folder) || !up.cdUp()) continue;
        if (vme.isEmpty()) vme = up.absolutePath();
        // Files of two associations cannot share one marker, so no step is started.
        if (up.absolutePath() != vme) return;
        if (!folders.contains(folder)) folders << folder;
        files << file;
    }
    TYearStep running;
    // With another step's marker present this object stays inactive, so that its Done cannot
    // remove a marker it did not write.
    if (folders.size() < 2 || ReadYearStep(vme, running)) {
        return;
    }
    // Names of the form yyyymmdd-yyyymmdd sort by date, so the first is the earliest year and the
    // last the latest.
    folders.sort();
    // The marker comes before the first kept file, because kept files are only found through it.
    WriteYearStep(vme, {TYearStepKind::Bewaren, folders.first(), folders.last()});
    FVMEFolder = vme;
    // The destructor does not run for an object whose constructor raises, so the marker and the
    // kept files are removed here.
    try {
        for (const QString& file : files) {
            const QFileInfo info(file);
            // A file that does not exist yet has no old state to keep. The path is stored as
            // "20250701-20260630/DB_MainData_2025070120260630.xlsx", from which RestoreKept finds
            // the place again.
            if (info.exists()) KeepForUndo(vme, file, info.absoluteDir().dirName() + u'/' + info.fileName());
        }
    } catch (...) {
        DropKept(vme);
        ClearYearStep(vme);
        FVMEFolder.clear();
        throw;
    }
}

// May be called more than once: the folder is cleared at the end, so the destructor after a normal
// save finds nothing to do.
void TYearsSave::Done() {
    if (FVMEFolder.isEmpty()) return;
    // Kept files first: a marker without them restores nothing.
    DropKept(FVMEFolder);
    ClearYearStep(FVMEFolder);
    FVMEFolder.clear();
}

// Ends the step when a save raised before its own Done. An exception leaving a destructor would
// end the program, so none gets out.
TYearsSave::~TYearsSave() {
    try {
        Done();
    } catch (...) {
        // The save's own failure is the one the user is told.
    }
}

// With the year going from "20250701-20260630" to "20250701-20261231", a link ending in
// "20250701-20260630/DB_MainData_2025070120260630.xlsx" comes out ending in
// "20250701-20261231/DB_MainData_2025070120261231.xlsx". The cleaned form serves for comparing,
// and a link from elsewhere goes back exactly as it came.
QString TYearFolderMove::Moved(const QString& ALink) const {
    const QString link = QDir::cleanPath(QString(ALink).replace(u'\\', u'/'));
    const QString from = QDir::cleanPath(OldFolder);
    // Without this test an empty folder would match each link that starts with "/".
    if (OldFolder.isEmpty()) {
        return ALink;
    }
    if (link == from) {
        return QDir::cleanPath(NewFolder);
    }
    // The "/" keeps out a neighbour whose name merely begins the same, such as
    // "20250701-20260630_old_" with a time stamp.
    if (!link.startsWith(from + u'/')) {
        return ALink;
    }
    QString rest = link.mid(from.size() + 1);
    // Only the folder's own files carry the dates; those of its sub-folders keep their names.
    if (!rest.contains(u'/') && !OldStamp.isEmpty()) {
        rest.replace(OldStamp, NewStamp);
    }
    return QDir::cleanPath(NewFolder) + u'/' + rest;
}

// Must run before the file is rewritten. The copy is made under a ".deel" name and renamed when
// complete, so a file under its plain kept name is a whole one.
void KeepForUndo(const QString& AVMEFolder, const QString& AFile, const QString& AOldRelativePath) {
    const QString kept = AVMEFolder + u'/' + cKeptFolder + u'/' + AOldRelativePath;
    if (QFileInfo::exists(kept)) {
        // Kept once already in this step: that copy is the file as it was.
        return;
    }
    if (!QDir().mkpath(QFileInfo(kept).absolutePath())) {
        throw EMervaloError(FileWriteFailure(kept, CopyErrorText(errno)));
    }
    const QString partial = kept + cPartialSuffix;
    // A partial copy left by a crash would make CopyDataFile fail, as it refuses an existing
    // target.
    QFile::remove(partial);
    CopyDataFile(AFile, partial);
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(kept).constData()) != 0) {
        // Saved before the removal, which may change errno.
        const int code = errno;
        QFile::remove(partial);
        throw EMervaloError(FileWriteFailure(kept, CopyErrorText(code)));
    }
}

// Walks the kept folder and moves each file to the same relative path under the association's
// folder. Without a kept folder there is nothing to do.
void RestoreKept(const QString& AVMEFolder) {
    const QString root = AVMEFolder + u'/' + cKeptFolder;
    if (!QFileInfo(root).isDir()) {
        return;
    }
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString kept = it.next();
        // A copy cut short means KeepForUndo had not returned, so the file itself was not yet
        // rewritten. DropKept clears the remnant away.
        if (kept.endsWith(cPartialSuffix)) {
            continue;
        }
        const QString target = AVMEFolder + u'/' + QDir(root).relativeFilePath(kept);
        // rename(2) puts the old file in place of the rewritten one in one step; one that is back
        // is no longer kept, so a restore cut short goes on where it stopped.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) ||
            std::rename(QFile::encodeName(kept).constData(), QFile::encodeName(target).constData()) != 0) {
            throw EMervaloError(QStringLiteral("Het bestand ") + target +
                                QStringLiteral(" kan niet worden teruggezet: ") + CopyErrorText(errno));
        }
    }
    // What is left by now is empty folders and partial copies.
    DropKept(AVMEFolder);
}

void DropKept(const QString& AVMEFolder) {
    // An empty folder would turn the path into one at the root of the file system.
    if (!AVMEFolder.isEmpty()) {
        QDir(AVMEFolder + u'/' + cKeptFolder).removeRecursively();
    }
}

// Splits at the last dot, so "a.b.xlsx" becomes "a.b_<dates>.xlsx", and a name without a suffix
// gets no dot. A path in front of the name is dropped.
QString IncludeBoekjaarinFileName(const QString& AFileName, const QString& ABoekjaarFolderName) {
    const QFileInfo info(AFileName);
    QString dates = ABoekjaarFolderName;
    dates.remove(u'-');
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.completeBaseName() + u'_' + dates + suffix;
}

QString DateToFolderName(const QString& ADir, TDate ABeginDate, TDate AEndDate) {
    const QString name = BoekjaarFolderName(ABeginDate, AEndDate);
    const QString dir = ADir.trimmed();
    if (dir.isEmpty()) return name;
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

void FolderNameToDate(const QString& AFolder, TDate& OVRDate, TDate& AFSDate) {
    const QString name = QFileInfo(QString(AFolder).replace(u'\\', u'/')).fileName();
    // For "20250701-20260630" and start 0 this reads 2025, 07 and 01.
    auto dateAt = [&name](int AStart) {
        bool okY = false, okM = false, okD = false;
        const int year = name.mid(AStart, 4).toInt(&okY);
        const int month = name.mid(AStart + 4, 2).toInt(&okM);
        const int day = name.mid(AStart + 6, 2).toInt(&okD);
        TDate date = 0;
        if (!okY || !okM || !okD || !TryEncodeDate(year, month, day, date))
            throw EConvertError(QStringLiteral("'") + name.mid(AStart, 8) +
                                QStringLiteral("' is not a valid date"));
        return date;
    };
    // The second date starts at 9, after eight digits and the dash. When only the second is wrong,
    // OVRDate has already been set by the time the error is raised.
    OVRDate = dateAt(0);
    AFSDate = dateAt(9);
}

bool CheckFolderFormat(const QString& ADir) {
    static const QRegularExpression pattern(QStringLiteral("[0-9]{8}(-)[0-9]{8}"));
    // The pattern has no anchors but takes up 17 characters itself, so together with the length
    // test it must cover the whole name. A folder moved aside with "_old_" fails on its length.
    return ADir.size() == 17 && pattern.match(ADir).hasMatch();
}

void GetSubdirs(const QString& ABaseDir, QStringList& AList) {
    // Hidden folders are included, so for an association's folder the list also names the kept
    // folder while it exists.
    AList = QDir(ABaseDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString TDataFolders::DBFolder() const {
    // The settings are asked at each call, so a changed folder takes effect at once. cleanPath
    // takes off a trailing "/", which the callers add themselves.
    return QDir::cleanPath(FConfig ? FConfig->DBFolder() : FDBFolder);
}

QString TDataFolders::TemplateFile(const QString& AName) const {
    return FConfig ? FConfig->GetFileLocation(AName) : QDir::cleanPath(FTemplateDir) + u'/' + AName;
}

bool TDataFolders::CheckDataBase() const {
    const QString dir = DBFolder() + u'/';
    // mkdir makes one level only, so the folder above it must already exist.
    if (!QDir(dir).exists() && !QDir().mkdir(dir)) {
        ShowMessage(QStringLiteral("Error 001: Database ") + dir + QStringLiteral(" cannot be created + !"));
        return false;
    }
    struct TShared {
        QString File, Template, Error;
    };
    // Handled in this order, and the first failure ends the check without trying the next file.
    const TShared shared[] = {{cVMEFileName, cVMETemplate, QStringLiteral("Error 002: ")},
                              {cLeveranciersFileName, cLeveranciersTemplate, QStringLiteral("Error 003: ")}};
    for (const TShared& item : shared) {
        const QString target = dir + item.File;
        if (QFileInfo::exists(target)) continue;
        const QString source = TemplateFile(item.Template);
        if (source.isEmpty() || !QFileInfo::exists(source)) {
            ShowMessage(QStringLiteral("Error: ") + source +
                        QStringLiteral(" not available in Template Folder"));
            return false;
        }
        // QFile::copy never replaces an existing file.
        if (!QFile::copy(source, target)) {
            ShowMessage(item.Error + source + QStringLiteral(" cannot be copied to ") + target + u'!');
            return false;
        }
        // QFile::copy takes over the template's permissions. A read-only template would otherwise
        // give a workbook that cannot be saved.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

QString TDataFolders::VMEFolder(const QString& AVMENaam) const {
    // GetFullDBPath, DBPath and CreateNewBoekjaarFolder build on this path, so the check of the
    // name holds for them too.
    return CheckedSubFolder(DBFolder(), AVMENaam);
}

QString TDataFolders::GetFullDBPath(TDataBaseFile ADataBase, const TVME* AVME,
                                    const TBoekjaar* ABoekjaar) const {
    switch (ADataBase) {
    case dbVMEs:
        return DBFolder() + u'/' + cVMEFileName;
    case dbLeveranciers:
        return DBFolder() + u'/' + cLeveranciersFileName;
    case dbBoekjaren:
        return AVME ? VMEFolder(AVME->Naam()) + u'/' + cBoekjarenFileName : QString();
    case dbBetalingsOverzicht:
    case dbRekeningOverzicht:
    case dbMaindata: {
        if (!AVME || !ABoekjaar) return QString();
        // The year's folder name gives both the folder and the dates in the file name:
        // "20250701-20260630" leads to "20250701-20260630/DB_MainData_2025070120260630.xlsx".
        const QString yearDir = VMEFolder(AVME->Naam()) + u'/' + ABoekjaar->FolderName();
        const QString base = ADataBase == dbMaindata            ? cMainDataBaseName
                             : ADataBase == dbRekeningOverzicht ? cRekeningOverzichtBaseName
                                                                : cBetalingsOverzichtBaseName;
        return YearFile(yearDir, base);
    }
    }
    return QString();
}

QString TDataFolders::DBPath(const TVME* AVME) const {
    if (!AVME || !AVME->ActiveBoekjaar()) return QString();
    return VMEFolder(AVME->Naam()) + u'/' + AVME->ActiveBoekjaar()->FolderName();
}

bool TDataFolders::CreateNewBoekjaarFolder(const QString& AVMENaam, TDate AOVR, TDate AAFS) const {
    const QString assocDir = VMEFolder(AVMENaam);
    if (!QFileInfo(assocDir).isDir()) {
        ShowErrorBox(QStringLiteral("Error_081: Directory ") + assocDir + QStringLiteral(" bestaat niet!"));
        return false;
    }
    const QString yearDir = DateToFolderName(assocDir, AOVR, AAFS);
    if (QFileInfo::exists(yearDir)) {
        // Moved before anything new is made. If the rename fails, the error leaves the earlier
        // folder untouched.
        const QString aside = yearDir + QStringLiteral("_old_") + GetTimeStamp();
        if (!QDir().rename(yearDir, aside))
            throw EMervaloError(QStringLiteral("Folder ") + yearDir + QStringLiteral(" cannot be moved to ") +
                                aside);
    }
    // Makes the year folder and its sub-folder in one call. It can fail halfway, so what was made
    // is removed again.
    if (!QDir().mkpath(yearDir + u'/' + cAfrekeningenFolderName)) {
        QDir(yearDir).removeRecursively();
        throw EMervaloError(QStringLiteral("Folder ") + yearDir + QStringLiteral(" cannot be created"));
    }
    StepBoundary(TStepBoundary::ClosingFolder);
    const std::pair<QString, QString> files[] = {{cBetalingsOverzichtTemplate, cBetalingsOverzichtBaseName},
                                                 {cRekeningOverzichtTemplate, cRekeningOverzichtBaseName},
                                                 {cMainDataTemplate, cMainDataBaseName}};
    // An earlier folder was moved aside above, so everything in yearDir comes from this call and
    // the catch can remove it whole.
    try {
        for (const auto& [templ, base] : files) {
            CopyDataFile(TemplateFile(templ), YearFile(yearDir, base));
            StepBoundary(TStepBoundary::ClosingTemplate);
        }
    } catch (...) {
        // A half-made year folder would block every later closing.
        QDir(yearDir).removeRecursively();
        throw;
    }
    return true;
}
