#pragma once
// The import of bank statements into an account through the bank library, and its log.
#include "UnitConstants.h"
#include "Unit_MVBankDLL_Interface.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IExcelApplication;
class TBoekjaar;
class TModelContext;
class TRekeningList;
class TVerrichtingLookup;
class TVME;

// Where an import's new lines go: into the account's file at once, with the other changes at
// the central save, or nowhere (the import is not run).
enum class TImportWrite { AtOnce, WithTheRest, Nothing };

// The import writes its account at once, and the whole account as it is in memory. Unsaved
// edits of that account belong with changes that wait for the central save (the payment line
// of a manual transaction, the one a deleted line took along), so the import does not carry
// them to disk alone: the user saves everything first (ASaveAll; false when that failed or
// was stopped), or lets the import wait with them for the central save, or imports nothing.
// Without such edits the account on disk and in memory are one, and the import writes at once.
TImportWrite AskImportWrite(TModelContext& AContext, TTypeRekening AType,
                            const std::function<bool()>& ASaveAll);

// One paragraph of the import log: a bulleted head (level 0) or an indented line.
struct TImportLogLine {
    QString Text;
    int Level = 1;
    bool Bullet = false;
    // The line as the log file and the dialog's log show it: indented by its level.
    QString Indented() const;
};

// What the import dialog shows while the run goes on; the dialog implements it, tests
// leave it out.
class IImportRekeningView {
public:
    virtual ~IImportRekeningView() = default;
    virtual void ShowHeader(const QString& AText) = 0;
    virtual void ShowStatus(const QString& AText) = 0;
    // AIndex 0-based; ACount files in the run.
    virtual void ShowFileProgress(int AIndex, int ACount) = 0;
    virtual void ShowLinesRead(int AValue) = 0;
    virtual void ShowTotalLines(int AValue) = 0;
    virtual void ShowGauge(int APosition, int AMaximum) = 0;
    // A line of the log as the run writes it, in order.
    virtual void AppendLog(const TImportLogLine& ALine) = 0;
    // The summary of the run, at the log's top once the files are read.
    virtual void ShowSummary(const std::vector<TImportLogLine>& ASummary) = 0;
    virtual void ShowResult(const QString& AText) = 0;
    virtual void ShowLogSaved(bool ASaved) = 0;
    // Lets the window repaint and handle its events while the library works.
    virtual void KeepResponsive() = 0;
};

// The adapter through which the library's found transactions reach an account list.
class TRekeningTarget : public IVerrichtingTarget {
public:
    explicit TRekeningTarget(TRekeningList& AList);
    ~TRekeningTarget() override;
    bool VerrichtingExists(const TVerrichting& AVerrichting) const override;
    void AddVerrichting(std::unique_ptr<TVerrichting> AVerrichting) override;
    // A new import: what was asked before may have been edited since.
    void BeginImport();

private:
    TRekeningList& FList;
    mutable std::unique_ptr<TVerrichtingLookup> FLookup;
};

// One run of the statement import into the current or the savings account: the files
// in order, each through the library's ImportBankFile, the totals, the last-updated
// date, the result text and the log, written as a file at the end.
class TImportRekening : public IBankImportDialog {
public:
    // ABank: the association's bank as the library names it; AExcel: the spreadsheet
    // engine handed to the library.
    TImportRekening(TMVBankDLL& ADLL, IExcelApplication* AExcel, TRekeningList& AAccount,
                    TTypeRekening ARekeningType, const QString& ABank, IImportRekeningView* AView = nullptr);
    ~TImportRekening() override;

    TTypeRekening RekeningType() const { return FRekeningType; }
    QStringList Files;
    // The extensions accepted (with their dot); nullptr or empty accepts every file.
    const TExtList* ValidExtensions = nullptr;
    // Where the log goes ("<folder>LOG") and what its head says.
    QString OutputFolder;
    QString VMENaam;
    QString BoekjaarText;
    // The clock and a file's modification time; tests fix them.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    std::function<QDateTime(const QString&)> FileTime;

    // The run; once per dialog.
    void ImportFiles();
    bool SaveLogFile();

    int LinesImported() const { return FLinesImported; }
    int ValidLines() const { return FValidLines; }
    TDate LatestDate() const { return FLatestDate; }
    int LinesRead() const { return FLinesRead; }
    int InvalidLines() const { return FInvalid; }
    QString Title() const;
    QString ResultText() const { return FResult; }
    const std::vector<TImportLogLine>& Log() const { return FLog; }
    QString LogFileName() const { return FLogFileName; }
    // "<output folder>/LOG".
    QString LogFolder() const;
    // "<stamp>_ImportZichtRekening_Log.rtf" for the moment AMoment.
    QString LogName(const QDateTime& AMoment) const;
    // The log file's text: head, empty line, every log line.
    QString LogText(const QDateTime& AMoment) const;

    // IBankImportDialog
    void SetLinesRead(int AValue) override;
    void SetTotalLines(int AValue) override;
    void SetGaugeMax(int AValue) override;
    void SetGaugePosition(int AValue) override;
    void AddGauge(int AValue) override;
    void AppendLog(const QString& ALine) override;
    void RepaintCounters() override;

private:
    void ImportFile(const QString& APath, bool& AFirstDate);
    void Add(const QString& AText, int ALevel = 1, bool ABullet = false);
    void ShowGauge();

    TMVBankDLL& FDLL;
    IExcelApplication* FExcel;
    TRekeningList& FAccount;
    TTypeRekening FRekeningType;
    QString FBank;
    IImportRekeningView* FView;
    TRekeningTarget FTarget;
    int FLinesImported = 0;
    int FValidLines = 0;
    int FLinesRead = 0;
    int FInvalid = 0;
    int FExisting = 0;
    TDate FLatestDate = 0;
    int FGaugeMax = 0;
    int FGaugePos = 0;
    QString FResult;
    std::vector<TImportLogLine> FLog;
    QString FLogFileName;
};
