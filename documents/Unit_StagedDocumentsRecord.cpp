/*
 * Keeps a tab-separated text record of a settlement run's temporary documents and uses it to
 * finish or undo an interrupted run. A run adds "+" lines for temporary files and "=" lines for
 * pairs tied to an owner and a settlement number; both go through Append. RecoverStagedDocuments
 * walks the association and year folders and passes each year that has a record to RecoverYear,
 * which compares the "=" lines with the saved workbook. A match sends the pair to Finish, anything
 * else to Remove, and the record file itself is deleted last.
 */
#include "Unit_StagedDocumentsRecord.h"

#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_Excel.h"
#include "Unit_PrivateFile.h"
#include "Unit_TableDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>
#include <vector>

#include <cstring>

namespace {
const QString cRecordName = QStringLiteral(".Mervalo-documenten.txt");

// Writes one UTF-8 line per call. Fields are not escaped, so none may hold a tab or a line break:
// RecoverYear splits on both and skips lines with an unexpected number of fields.
void Append(const QString& AYearFolder, const QStringList& AFields) {
    const QString path = StagedDocumentsRecordFile(AYearFolder);
    if (const int code = AppendPrivateLine(path, AFields.join(u'\t').toUtf8() + '\n'))
        throw EMervaloError(
            QStringLiteral("Het bestand \"%1\" kan niet worden geschreven.\nTechnische reden: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(code))));
}

// A file the record names that is a plain file, not a link: the only kind removed or moved.
bool PlainFile(const QString& APath) {
    const QFileInfo info(APath);
    return info.isFile() && !info.isSymLink();
}

// The backups a commit keeps of the files it replaces until the new ones are in place.
QString BackupOf(const QString& ATempDocx, const QString& ASuffix) {
    // Cuts the five characters of ".docx", so ATempDocx must end in that extension. The PDF's
    // backup is named after the temporary DOCX too: "a.docx" with suffix "pdf" gives "a.oldpdf".
    return ATempDocx.left(ATempDocx.size() - 5) + QStringLiteral(".old") + ASuffix;
}

// The run's moves finished from wherever the crash stopped them: a file still staged goes to
// its name, what stood there first to the older version's name (a PDF) or aside.
void Finish(const TStagedRecordEntry& AEntry, TStagedRecovery& AResult) {
    const QString docx = AEntry.Base + QStringLiteral(".docx"), pdf = AEntry.Base + QStringLiteral(".pdf");
    const bool pdfStaged = PlainFile(AEntry.TempPdf), docxStaged = PlainFile(AEntry.TempDocx);
    // A PDF that is no longer staged has already reached its name, so the file there is the new
    // one and must not be renamed as an older version. The DOCX has the same check of its own, and
    // both get one version number.
    if (pdfStaged && AEntry.KeepVersions && QFile::exists(pdf)) {
        const QString older = NextVersionBase(AEntry.Base);
        QFile::rename(pdf, older + QStringLiteral(".pdf"));
        if (QFile::exists(docx) && docxStaged) QFile::rename(docx, older + QStringLiteral(".docx"));
    }
    for (const auto& [temp, final] : {std::pair{AEntry.TempDocx, docx}, std::pair{AEntry.TempPdf, pdf}}) {
        // A missing temporary file was moved before the crash; going on would push the new
        // document aside as if it were the old one.
        if (!PlainFile(temp)) continue;
        const QString backup = BackupOf(AEntry.TempDocx, QFileInfo(final).suffix());
        // QFile::rename does not overwrite, so the name has to be free before the temporary file
        // can take it.
        if (QFile::exists(final)) QFile::rename(final, backup);
        if (QFile::rename(temp, final)) AResult.Placed << final;
    }
    for (const char* suffix : {"docx", "pdf"}) {
        const QString backup = BackupOf(AEntry.TempDocx, QLatin1String(suffix));
        if (PlainFile(backup)) QFile::remove(backup);
    }
}

void Remove(const QString& APath, TStagedRecovery& AResult) {
    if (PlainFile(APath) && QFile::remove(APath)) AResult.Removed << APath;
}

// The settlement numbers of tbl_Afrekening as they are on disk, by owner; nullopt when the
// workbook does not read.
std::optional<QHash<QString, int>> SavedVolgNrs(const QString& AMainData, const QString& APassword) {
    // Every exception while opening or reading becomes nullopt, which RecoverYear must tell apart
    // from a workbook without settlements. The closer is declared after the workbook and is
    // therefore destroyed before it.
    try {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(AMainData, APassword, true);
        const TWorkbookCloseGuard closer(book);
        const TSheetValues values(book.Worksheets(QStringLiteral("Afrekening")),
                                  QStringLiteral("tbl_Afrekening"));
        QHash<QString, int> numbers;
        for (int row = 3; row <= values.RowCount(); ++row) {
            // The owner is in column 1 and the settlement number in column 3. When an owner occurs
            // on several rows, the last one counts.
            if (!values.IsBlank(row, 1)) numbers.insert(values.Trimmed(row, 1), values.Integer(row, 3));
        }
        return numbers;
    } catch (...) {
        return std::nullopt;
    }
}

void RecoverYear(const QString& AYearFolder, const QString& AMainData, const QString& APassword,
                 TStagedRecovery& AResult) {
    QFile record(StagedDocumentsRecordFile(AYearFolder));
    if (!record.open(QIODevice::ReadOnly)) return;
    QStringList announced;
    std::vector<TStagedRecordEntry> entries;
    for (const QByteArray& raw : record.readAll().split('\n')) {
        const QStringList f = QString::fromUtf8(raw).split(u'\t');
        if (f.size() == 3 && f[0] == QLatin1String("+")) {
            announced << f[1] << f[2];
        } else if (f.size() == 7 && f[0] == QLatin1String("=")) {
            entries.push_back({f[1], f[2].toInt(), f[3], f[4], f[5], f[6] == QLatin1String("1")});
        }
    }
    record.close();
    const std::optional<QHash<QString, int>> saved = SavedVolgNrs(AMainData, APassword);
    // Without "=" lines the workbook is not needed, and the announced files are still removed
    // below. This return also guarantees that saved has a value whenever the loop runs.
    if (!saved && !entries.empty()) return; // nothing can be proven: all stays
    for (const TStagedRecordEntry& entry : entries) {
        // An owner without a row gives -1, which matches no ordinary number. With 7 in the record,
        // a saved 7 finishes the pair and a saved 6 removes it.
        if (saved->value(entry.EigenaarID, -1) == entry.VolgNr) {
            Finish(entry, AResult);
        } else {
            Remove(entry.TempDocx, AResult);
            Remove(entry.TempPdf, AResult);
        }
        // Handled files leave the list; otherwise a document that Finish could not move would be
        // deleted by the loop below.
        announced.removeAll(entry.TempDocx);
        announced.removeAll(entry.TempPdf);
    }
    // Made for a document that never reached its owner's record.
    for (const QString& path : announced)
        Remove(path, AResult);
    // Comes last, so that a recovery which is itself interrupted finds the record again at the
    // next start.
    QFile::remove(StagedDocumentsRecordFile(AYearFolder));
}
} // namespace

QString StagedDocumentsRecordFile(const QString& AYearFolder) {
    return QDir(AYearFolder).filePath(cRecordName);
}

void RecordTemporaryFiles(const QString& AYearFolder, const QString& ATempDocx, const QString& ATempPdf) {
    Append(AYearFolder, {QStringLiteral("+"), ATempDocx, ATempPdf});
}

void RecordStagedEntry(const QString& AYearFolder, const TStagedRecordEntry& AEntry) {
    Append(AYearFolder,
           {QStringLiteral("="), AEntry.EigenaarID, QString::number(AEntry.VolgNr), AEntry.TempDocx,
            AEntry.TempPdf, AEntry.Base, AEntry.KeepVersions ? QStringLiteral("1") : QStringLiteral("0")});
}

void ClearStagedDocumentsRecord(const QString& AYearFolder) {
    // An empty folder name would make QDir point at the current directory.
    if (!AYearFolder.isEmpty()) QFile::remove(StagedDocumentsRecordFile(AYearFolder));
}

TStagedRecovery RecoverStagedDocuments(const QString& ADataFolder, const QString& APassword) {
    TStagedRecovery result;
    if (ADataFolder.isEmpty()) return result;
    const QDir data(ADataFolder);
    for (const QString& vme : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir association(data.filePath(vme));
        for (const QString& year : association.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!CheckFolderFormat(year)) continue;
            const QString folder = association.filePath(year);
            if (!QFileInfo::exists(StagedDocumentsRecordFile(folder))) continue;
            RecoverYear(folder, QDir(folder).filePath(IncludeBoekjaarinFileName(cMainDataBaseName, year)),
                        APassword, result);
        }
    }
    return result;
}

// Looks only at PDFs: with "_v1.pdf" and "_v2.pdf" present the result ends in "_v3". Nothing is
// created, so the name stays free only until a file takes it.
QString NextVersionBase(const QString& ABase) {
    int N = 1;
    while (QFile::exists(ABase + QStringLiteral("_v%1.pdf").arg(N)))
        ++N;
    return ABase + QStringLiteral("_v%1").arg(N);
}
