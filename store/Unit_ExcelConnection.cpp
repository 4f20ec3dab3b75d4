/*
 * Helps the program work with workbooks and the files behind them: it tests for locks, claims
 * temporary names, renames dated files and looks up sheets, table rows and open workbooks. For a
 * temporary copy, SaveCopyToTempFile gets a private folder, has ChooseTempFileName claim a name by
 * creating the file, and saves the workbook under it. ExportGridToExcel fills a new workbook and
 * follows the same route. Both clear the caller's file name first and set it last, so an empty
 * name means that no copy was made. Sheets, cells and open workbooks are counted from 1.
 */
#include "Unit_ExcelConnection.h"

#include "UnitConstants.h"
#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_MessageService.h"
#include "Unit_PrivateFile.h"
#include "Unit_SaveLeftovers.h"
#include "Unit_StrCompare.h"
#include "Unit_TableDB.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString FileNamePart(const QString& APath) {
    // lastIndexOf gives -1 for a separator that is absent. With neither present the cut is -1 and
    // mid(0) answers the whole name.
    const qsizetype cut = std::max(APath.lastIndexOf(u'/'), APath.lastIndexOf(u'\\'));
    return APath.mid(cut + 1);
}

bool FileIsLocked(const QString& AFileName) {
    // Read-write, as a save needs it: a file this user may only read counts as locked.
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDWR | O_CLOEXEC);
    // A file that does not exist ends here too and counts as locked, so a caller that cares must
    // test for it first.
    if (fd < 0) return true;
    // LOCK_NB makes this a question and not a wait. The answer holds for this moment only.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // closing releases a lock taken here
    return locked;
}

QString TempFileBaseName(uint8_t AKind) {
    switch (AKind) {
    case 0:
        return QStringLiteral("Mervalo_Temp");
    case 1:
        return QStringLiteral("GridData_Temp");
    default:
        return QStringLiteral("TempFile");
    }
}

// Tries up to 100 names, for kind 0 from "Mervalo_Temp.xlsx" and "Mervalo_Temp1.xlsx" up to
// "Mervalo_Temp99.xlsx". The file exists, empty, when its name is returned. An empty answer means
// that none could be claimed.
QString ChooseTempFileName(const QString& ATempDir, uint8_t AKind, const TLockTest& AIsLocked) {
    // A name is claimed by creating its file, so that two copies of the program saving at the
    // same moment never write one temporary file. An unlocked file left by an earlier run is
    // taken over; a young one may be another copy's fresh claim and is passed over.
    constexpr qint64 cClaimSeconds = 120;
    const QString stem = QDir::cleanPath(ATempDir) + u'/' + TempFileBaseName(AKind);
    const auto claim = [](const QString& AName) {
        const int fd =
            ::open(QFile::encodeName(AName).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    };
    for (int i = 0; i < 100; ++i) {
        const QString name = stem + (i == 0 ? QString() : QString::number(i)) + QStringLiteral(".xlsx");
        if (claim(name)) return name;
        // errno still comes from the open inside claim, so no other call may come between the two
        // lines. An error other than EEXIST says nothing about an old file, and the next name is
        // tried.
        if (errno != EEXIST || AIsLocked(name)) continue;
        const QDateTime changed = QFileInfo(name).lastModified();
        // A file changed 30 seconds ago is left alone, one changed 300 seconds ago may be taken. A
        // time in the future gives a negative age and is left alone as well.
        if (changed.isValid() && changed.secsTo(QDateTime::currentDateTime()) < cClaimSeconds) continue;
        // Another copy of the program may claim the name between the removal and the new claim.
        // O_EXCL then makes this claim fail and the search goes on.
        if (QFile::remove(name) && claim(name)) return name;
    }
    return QString();
}

bool RenameFilesInFolder(const QString& AFolder, const QString& AOld, const QString& ANew) {
    // Each name contains the empty text, so without this test all files would be renamed.
    if (AOld.isEmpty()) return true;
    const QDir dir(AFolder);
    // The list is complete before the first rename, so a renamed file is not met a second time.
    // Sub-folders are not entered, which agrees with TYearFolderMove::Moved.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (!name.contains(AOld, Qt::CaseSensitive)) continue;
        const QString oldPath = dir.filePath(name);
        const QString newPath = dir.filePath(QString(name).replace(AOld, ANew, Qt::CaseSensitive));
        // rename(2) replaces a file of the new name in one step.
        if (std::rename(QFile::encodeName(oldPath).constData(), QFile::encodeName(newPath).constData()) !=
            0) {
            const int code = errno;
            ShowErrorBox(FailureText(
                QStringLiteral("Het bestand ") + oldPath + QStringLiteral(" kan niet worden hernoemd naar ") +
                    newPath + QLatin1Char('.'),
                QString::fromLocal8Bit(std::strerror(code)) + QStringLiteral(" (%1)").arg(code)));
            // Files renamed before the failure keep their new names. A second call passes over
            // them, as they no longer contain AOld.
            return false;
        }
    }
    return true;
}

namespace {

Variant GridCell(const QString& AText) {
    // The order decides the type: a currency symbol makes an amount, then a readable date makes a
    // date without its time, and the rest stays text.
    if (HasCurrencySymbol(AText)) return Variant(StrToBedrag(AText));
    if (IsDatum(AText)) return Variant::FromDate(DateOf(StrToDatum(AText)));
    // The grid's text as it shows, a leading "'" included.
    return TextValue(AText);
}

} // namespace

void ApplyExcelSettings(ExcelApplication& AExcel) {
    AExcel.Visible = false;
    AExcel.DisplayAlerts = false;
    AExcel.AskToUpdateLinks = false;
    AExcel.ScreenUpdating = false;
    AExcel.AutomationSecurity = 3;
    AExcel.FeatureInstall = 0;
    AExcel.EnableEvents = false;
    AExcel.AutoRecoverEnabled = false;
}

// The caller owns the instance and gets it with the settings already applied.
std::unique_ptr<ExcelApplication> CreateExcelApplication() {
    auto excel = std::make_unique<ExcelApplication>();
    ApplyExcelSettings(*excel);
    return excel;
}

// Raises when the save fails, but answers an empty name when there is no folder or no free name,
// so the caller must check for that.
void SaveCopyToTempFile(const Workbook& AWorkBook, uint8_t AKind, QString& AFileName,
                        const QString& ATempDir) {
    AFileName.clear();
    const QString folder = PrivateTempFolder(ATempDir);
    if (folder.isEmpty()) return;
    HoldTempFolderInUse(folder);
    const QString name = ChooseTempFileName(folder, AKind);
    if (name.isEmpty()) return;
    AWorkBook.SaveCopyAs(name);
    // Set after the save, so that the finished copy is open to its owner only.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    AFileName = name;
}

void ExportGridToExcel(ExcelApplication& AExcel, const TTextGrid& AGrid, QString& AFileName,
                       const QString& ATempDir) {
    AFileName.clear();
    const int rows = int(AGrid.size());
    // Rows may differ in length. The widest one sets the number of columns and shorter ones leave
    // their last cells empty.
    int columns = 0;
    for (const QStringList& row : AGrid)
        columns = std::max(columns, int(row.size()));
    Workbook workbook = AExcel.Workbooks().Add();
    try {
        const Worksheet sheet = workbook.Worksheets(1);
        // An empty grid has no range to fill, but still gives a file with an empty sheet.
        if (rows > 0 && columns > 0) {
            // The array counts from 1 and the grid from 0, so AGrid[0][0] goes to (1, 1).
            VariantArray values(rows, columns);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < int(AGrid[size_t(r)].size()); ++c)
                    values(r + 1, c + 1) = GridCell(AGrid[size_t(r)][c]);
            sheet.Range(1, 1, rows, columns).SetValues(values);
            sheet.Columns().AutoFit();
        }
        // Kept in a local until the workbook is closed, so a failing close leaves the caller's
        // name empty.
        QString name;
        SaveCopyToTempFile(workbook, 1, name, ATempDir);
        workbook.Close();
        AFileName = name;
    } catch (...) {
        // Closed before the error goes on, otherwise the new workbook would stay behind in AExcel.
        workbook.Close();
        throw;
    }
}

bool SameDispatch(const Workbook& A, const Workbook& B) {
    // Two null workbooks do not count as the same one.
    return !A.IsNull() && !B.IsNull() && A == B;
}

int GetSheetIndex(const Workbook& AWorkBook, const QString& AName) {
    const Sheets sheets = AWorkBook.Worksheets();
    for (int i = 1; i <= sheets.Count(); ++i)
        if (SameText(sheets.Item(i).Name(), AName)) return i;
    return -1;
}

bool WorkSheetExists(const Workbook& AWorkBook, const QString& AName) {
    return GetSheetIndex(AWorkBook, AName) > 0;
}

// Finds the first sheet that sorts after AName, passing over the fixed ones. With Index, Aap,
// Noot, Template and Leveranciers, "Mies" gives 3, the place of Noot. The comparison is by case,
// so "aap" sorts after "Noot".
int GetSheetInsertIndex(const Workbook& AWorkBook, const QString& AName) {
    static const QStringList skipped = {QStringLiteral("Index"), QStringLiteral("Template"),
                                        QStringLiteral("Leveranciers"), QStringLiteral("Onbekend")};
    const Sheets sheets = AWorkBook.Worksheets();
    for (int i = 1; i <= sheets.Count(); ++i) {
        const QString name = sheets.Item(i).Name();
        if (skipped.contains(name, Qt::CaseInsensitive)) continue;
        if (QString::compare(name, AName, Qt::CaseSensitive) > 0) return i;
    }
    // No sheet sorts after AName: a workbook of 5 sheets then gives 4.
    return sheets.Count() - 1;
}

// Uses the last row again when its cells are empty or hold only spaces, so that no blank line
// stays above the new one. Blank rows higher up are not looked for.
Range AppendTableRow(const ListObject& ATable) {
    if (ATable.HasDataBody()) {
        const Range body = ATable.DataBodyRange();
        const Range last = body.Rows(body.RowCount());
        const VariantArray values = last.Values();
        bool blank = true;
        for (int c = 1; c <= values.ColumnCount() && blank; ++c)
            blank = values(1, c).ToString().trimmed().isEmpty();
        if (blank) return last;
    }
    return ATable.ListRows().Add().Range();
}

// Compares names without their folder, so files of the same name in two folders count as one.
// AIndex is -1 when nothing matches, but stays unchanged when no workbook is open at all: go by
// the answer.
bool WorkBookIsOpenByName(ExcelApplication& AExcel, const QString& AFileName, int& AIndex) {
    Workbooks& books = AExcel.Workbooks();
    if (books.Count() == 0) return false;
    const QString key = FileNamePart(AFileName);
    for (int i = 1; i <= books.Count(); ++i) {
        if (SameText(FileNamePart(books.Item(i).Name()), key)) {
            AIndex = i;
            return true;
        }
    }
    AIndex = -1;
    return false;
}

bool WorkBookIsOpen(ExcelApplication& AExcel, const Workbook& AWorkBook) {
    if (AWorkBook.IsNull()) return false;
    try {
        if (!AWorkBook.IsOpen()) return false;
        int index = 0;
        // An open workbook must also be in this instance's own list, where it is looked up by
        // name.
        return WorkBookIsOpenByName(AExcel, AWorkBook.Name(), index);
    } catch (const std::exception&) {
        return false;
    }
}

bool CloseWorkBookInAllExcelInstances(ExcelApplication& AExcel, const QString& AFileName) {
    const QString key = FileNamePart(AFileName);
    Workbooks& books = AExcel.Workbooks();
    // Goes from the last to the first, as closing one moves those after it down: with 3 open,
    // closing number 2 makes number 3 the new 2, and a forward loop would miss it.
    for (int i = books.Count(); i >= 1; --i) {
        const Workbook book = books.Item(i);
        if (SameText(book.Name(), key)) book.Close();
    }
    // The test for existence comes first because FileIsLocked answers true for a missing file,
    // which nothing can be holding.
    if (!QFileInfo::exists(AFileName) || !FileIsLocked(AFileName)) return true;
    TMessageRequest request;
    request.Caption = cProgramName;
    request.Text = QStringLiteral("File ") + AFileName + QStringLiteral(" is held by another program.");
    request.Kind = mtWarning;
    request.Buttons = Btn(mbOK);
    AskMessage(request);
    return false;
}
