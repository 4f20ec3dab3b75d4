/*
 * Runs a bank statement import into one account and logs it. ImportFiles registers this object and
 * its TRekeningTarget with the bank library, then hands over the files one by one; while
 * ImportBankFile runs, the library reports back through the progress methods and new transactions
 * land in the account list. The counters raised by those callbacks are added to run totals, from
 * which the result text, the summary and the log file are made. AskImportWrite stands apart and
 * settles how an account with unsaved changes is to be written. The view may be null.
 */
#include "Unit_ImportRekening.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_ExcelInterface.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"
#include "Unit_PrivateFile.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzicht.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TImportWrite AskImportWrite(TModelContext& AContext, TTypeRekening AType,
                            const std::function<bool()>& ASaveAll) {
    // Without the account's save flag there is nothing unsaved to protect, so no question is
    // asked.
    if (!AContext.SaveOptions().Contains(SaveOptionOf(AType))) {
        return TImportWrite::AtOnce;
    }
    const QString account =
        AType == tSpaarRekening ? QStringLiteral("spaarrekening") : QStringLiteral("zichtrekening");
    const int answer = ShowDlg(
        QString(), QStringLiteral("Wijzigingen opslaan?"),
        QStringLiteral("De ") + account +
            QStringLiteral(" heeft wijzigingen die nog niet bewaard zijn. Het importeren bewaart de rekening "
                           "meteen; eerst alle wijzigingen opslaan?\n\n"
                           "Nee: de ingelezen verrichtingen worden bewaard met de andere wijzigingen."),
        mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
    if (answer == mrNo) {
        return TImportWrite::WithTheRest;
    }
    // ASaveAll runs only after Yes, because the test stops at any other answer; it must hold a
    // callable then. Cancel and a failed save both end in Nothing.
    if (answer != mrYes || !ASaveAll()) {
        return TImportWrite::Nothing;
    }
    // The save may have left a flag up (a workbook it could not write): then the account on
    // disk is still not the one in memory.
    return AContext.SaveOptions().Contains(SaveOptionOf(AType)) ? TImportWrite::Nothing
                                                                : TImportWrite::AtOnce;
}

TRekeningTarget::TRekeningTarget(TRekeningList& AList) : FList(AList) {}

TRekeningTarget::~TRekeningTarget() = default;

// The lookup is built from the list at the first question and reused for the rest of the import,
// so a run that finds no transactions never builds it. The index it returns is not needed here.
bool TRekeningTarget::VerrichtingExists(const TVerrichting& AVerrichting) const {
    if (!FLookup) {
        FLookup = std::make_unique<TVerrichtingLookup>(FList);
    }
    int index = -1;
    return FLookup->VerrichtingExists(AVerrichting, index);
}

void TRekeningTarget::BeginImport() {
    FLookup.reset();
}

void TRekeningTarget::AddVerrichting(std::unique_ptr<TVerrichting> AVerrichting) {
    FList.AddVerrichting(std::move(AVerrichting));
}

TImportRekening::TImportRekening(TMVBankDLL& ADLL, IExcelApplication* AExcel, TRekeningList& AAccount,
                                 TTypeRekening ARekeningType, const QString& ABank,
                                 IImportRekeningView* AView)
    : FDLL(ADLL), FExcel(AExcel), FAccount(AAccount), FRekeningType(ARekeningType), FBank(ABank),
      FView(AView), FTarget(AAccount) {
    FileTime = [](const QString& APath) { return QFileInfo(APath).lastModified(); };
}

// ImportFiles detaches itself at its end; this covers a run left early by an exception, after
// which the library would hold pointers to a destroyed object. The test leaves the registration of
// another import alone.
TImportRekening::~TImportRekening() {
    if (FDLL.ImportDialog() == this) {
        FDLL.SetImportDialog(nullptr);
        FDLL.SetDLLRekList(nullptr);
    }
}

QString TImportRekening::Title() const {
    return FRekeningType == tSpaarRekening ? QStringLiteral("Spaarrekening")
                                           : QStringLiteral("Zichtrekening");
}

// Every level above 0 gets the same four spaces; level 2 is not indented deeper than level 1.
QString TImportLogLine::Indented() const {
    return Level > 0 ? QStringLiteral("    ") + Text : Text;
}

void TImportRekening::Add(const QString& AText, int ALevel, bool ABullet) {
    FLog.push_back(TImportLogLine{AText, ALevel, ABullet});
    if (FView) {
        FView->AppendLog(FLog.back());
    }
}

void TImportRekening::ShowGauge() {
    if (FView) {
        FView->ShowGauge(FGaugePos, FGaugeMax);
    }
}

// Registers, reads the files in order, builds the result and summary, detaches, and only then
// saves the log, so that the file includes the summary. Totals and log start afresh, but the
// transactions go straight into the account as they are found; nothing here takes them back.
void TImportRekening::ImportFiles() {
    // Starting from the account's own date means that older files cannot move it back.
    FLatestDate = FAccount.LaatstBijgewerkt();
    FDLL.SetImportDialog(this);
    FTarget.BeginImport();
    FDLL.SetDLLRekList(&FTarget);
    FLinesImported = FValidLines = FLinesRead = FInvalid = FExisting = 0;
    FLog.clear();
    FResult.clear();
    if (FView) {
        FView->ShowHeader(QStringLiteral("Import ") + Title());
        FView->ShowResult(QString());
    }
    int imported = 0;
    if (Files.isEmpty()) {
        FResult = QStringLiteral("Geen bestanden om te importeren geselecteerd");
        Add(FResult, 0);
    } else {
        // Taken once for the whole run: the library callback raises DocNr for each transaction it
        // adds, so numbering continues across files. Starting at 120, two new lines in the first
        // file take 120 and 121, and the second file begins at 122.
        DocNr = FAccount.NewDocNr(QString());
        bool firstDate = true;
        for (int i = 0; i < Files.size(); ++i) {
            if (FView) {
                FView->ShowFileProgress(i, Files.size());
                FView->ShowStatus(QStringLiteral("Inlezen ") + Title() + QStringLiteral("   [File: ") +
                                  QFileInfo(Files[i]).fileName() + QStringLiteral("]"));
            }
            ImportFile(Files[i], firstDate);
        }
        if (FView) {
            // An index equal to the count marks the end, one past the last 0-based file.
            FView->ShowFileProgress(Files.size(), Files.size());
        }
        imported = FLinesImported;
    }
    // Fills the gauge even when the library stopped short of its maximum or no file was read.
    FGaugePos = FGaugeMax;
    ShowGauge();
    Add(QString(), 0);
    Add(QString(67, QLatin1Char('-')), 0);

    if (!Files.isEmpty()) {
        // Lines read decide between an import without news and files without transactions. With 40
        // lines read, 1 imported and 3 existing, the text is "1 nieuwe verrichting geïmporteerd"
        // followed by the count of 3 existing ones.
        if (FLinesRead != 0) {
            FResult = imported == 0   ? QStringLiteral("Geen nieuwe verrichtingen gevonden")
                      : imported == 1 ? QStringLiteral("1 nieuwe verrichting geïmporteerd")
                                      : QStringLiteral("%1 nieuwe verrichtingen geïmporteerd").arg(imported);
            if (FExisting > 0) {
                FResult += QStringLiteral("\n\n%1 reeds bestaande verrichtingen gevonden").arg(FExisting);
            }
        } else {
            FResult = QStringLiteral("Geen verrichtingen gevonden");
        }
        if (FView) {
            FView->ShowLinesRead(FLinesRead);
            FView->ShowTotalLines(FLinesRead);
        }
    }
    const std::vector<TImportLogLine> summary = {
        {QStringLiteral("Samenvatting: "), 0, false},
        {QStringLiteral("Totaal aantal lijnen gelezen: %1").arg(FLinesRead), 1, false},
        {QStringLiteral("Aantal geldige lijnen: %1").arg(FValidLines), 1, false},
        {QStringLiteral("Aantal Ongeldig: %1").arg(FInvalid), 1, false},
        {QStringLiteral("Aantal reeds bestaand: %1").arg(FExisting), 1, false},
        {QStringLiteral("Aantal geïmporteerd: %1").arg(imported), 1, false},
        {QString(), 0, false}};
    // The totals are known only after the last file, so the summary is put in front of lines
    // already logged. The view has received those lines through AppendLog and gets the summary
    // separately.
    FLog.insert(FLog.begin(), summary.begin(), summary.end());
    FDLL.SetImportDialog(nullptr);
    FDLL.SetDLLRekList(nullptr);
    if (FView) {
        FView->ShowResult(FResult);
        FView->ShowSummary(summary);
    }
    const bool saved = SaveLogFile();
    if (FView) {
        FView->ShowStatus(saved ? QStringLiteral("Log file: ../Log/") + FLogFileName
                                : QStringLiteral("Log file could not be saved"));
        FView->ShowLogSaved(saved);
    }
}

// A file that is missing or has a wrong extension is logged and skipped without touching the
// totals, and the run goes on with the next one.
void TImportRekening::ImportFile(const QString& APath, bool& AFirstDate) {
    Add(QStringLiteral("Importeren bestand : ") + APath, 0, true);
    const QFileInfo info(APath);
    if (!info.exists()) {
        Add(QStringLiteral("Bestand \"%1\" kan niet worden geïmporteerd - locatie niet gevonden").arg(APath));
        return;
    }
    // QFileInfo gives the part after the last dot without the dot, while the accepted extensions
    // carry theirs: "jan.2.csv" becomes ".csv".
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    if (ValidExtensions && ValidExtensions->Count() > 0 && !ValidExtensions->IsValid(ext)) {
        Add(QStringLiteral("Bestand \"%1\" kan niet worden geïmporteerd - %2 is geen geldig bestand")
                .arg(APath, ext));
        return;
    }
    // The callbacks count in these two during ImportBankFile. They must return to zero for each
    // file, or adding them to the run totals below would count earlier files again.
    ImportedLineCount = 0;
    ExistingLineCount = 0;
    const TImportResult result =
        FDLL.ImportBankFile(FBank, static_cast<void*>(FExcel), APath, FAccount.RekeningNummer());
    FLinesRead += result.NumLines;
    FInvalid += result.NumInvalid;
    FValidLines += result.NumValid;
    FExisting += ExistingLineCount;
    FLinesImported += ImportedLineCount;
    // Only a file with valid lines may move the account's date, which follows the file's
    // modification day, not the transaction dates. If the account stands at 10 March and files of
    // 8, 12 and 15 March follow, the first changes nothing, the second sets the date and the
    // default extension, and the third sets the date only.
    if (result.NumValid > 0) {
        const TDate day = DateOf(FromQDateTime(FileTime(APath)));
        if (CompareDatum(day, FLatestDate) > 0) {
            FLatestDate = day;
            if (AFirstDate) {
                AFirstDate = false;
                FAccount.SetDefaultFileExt(ext);
            }
        }
        FAccount.SetLaatstBijgewerkt(FLatestDate);
    }
}

QString TImportRekening::LogName(const QDateTime& AMoment) const {
    return AMoment.toString(QStringLiteral("yyyyMMddHHmmss")) +
           (FRekeningType == tSpaarRekening ? QStringLiteral("_ImportSpaarRekening_Log.rtf")
                                            : QStringLiteral("_ImportZichtRekening_Log.rtf"));
}

// Uses the log as it stands, so the summary appears only once ImportFiles has inserted it.
QString TImportRekening::LogText(const QDateTime& AMoment) const {
    QStringList lines;
    lines << QStringLiteral("Logbestand Import ") +
                 (FRekeningType == tSpaarRekening ? QStringLiteral("SpaarRekening")
                                                  : QStringLiteral("ZichtRekening")) +
                 QStringLiteral(" - ") + DatumToStr(DateOf(FromQDateTime(AMoment))) + QLatin1Char(' ') +
                 AMoment.toString(QStringLiteral("H:mm:ss"));
    lines << QStringLiteral("Residentie: ") + VMENaam;
    lines << QStringLiteral("Boekjaar ") + BoekjaarText;
    lines << QString();
    for (const TImportLogLine& line : FLog) {
        lines << line.Indented();
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString TImportRekening::LogFolder() const {
    // The settings keep the output folder without a closing separator.
    if (OutputFolder.isEmpty()) {
        return {};
    }
    return OutputFolder + (OutputFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
           QStringLiteral("LOG");
}

// Returns false without an output folder, or when the folder or file cannot be written. The file
// name is cleared first and set only after a successful write, so it never names a log that was
// not saved.
bool TImportRekening::SaveLogFile() {
    FLogFileName.clear();
    if (OutputFolder.isEmpty()) {
        return false;
    }
    const QString folder = LogFolder();
    if (!QDir().mkpath(folder)) {
        return false;
    }
    DeleteOldFiles(folder, 3, QStringLiteral(".rtf"), QStringLiteral("Log"));
    // One reading of the clock serves both the file name and the heading, so the two agree.
    const QDateTime now = Clock();
    const QString name = LogName(now);
    // UTF-8: the log holds "geïmporteerd" and the payers' names as the bank spells them.
    // Account numbers and names are the user's alone, as every other file the program writes.
    try {
        WritePrivateFile(folder + QLatin1Char('/') + name, LogText(now).toUtf8());
    } catch (const EMervaloError&) {
        return false;
    }
    FLogFileName = name;
    return true;
}

void TImportRekening::SetLinesRead(int AValue) {
    if (FView) {
        FView->ShowLinesRead(AValue);
    }
}

void TImportRekening::SetTotalLines(int AValue) {
    if (FView) {
        FView->ShowTotalLines(AValue);
    }
}

// A new maximum starts a new count, so the position returns to 0; setting it after a position
// would lose that position.
void TImportRekening::SetGaugeMax(int AValue) {
    FGaugeMax = AValue;
    FGaugePos = 0;
    ShowGauge();
}

void TImportRekening::SetGaugePosition(int AValue) {
    FGaugePos = AValue;
    ShowGauge();
}

void TImportRekening::AddGauge(int AValue) {
    FGaugePos += AValue;
    ShowGauge();
}

void TImportRekening::AppendLog(const QString& ALine) {
    Add(ALine);
}

// Gives the window a turn while ImportBankFile is still running, so its events can be handled
// before the import is finished.
void TImportRekening::RepaintCounters() {
    if (FView) {
        FView->KeepResponsive();
    }
}
