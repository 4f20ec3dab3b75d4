#pragma once
// What every document writer shares: the managing agent's identity and the writers' hooks.
#include "Unit_Currency.h"
#include "Unit_DateTime.h"
#include "Unit_WordApplication.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TEigenaar;
class TEigenaars;
class TModelContext;
class TRekeningList;
class TVME;

// The managing agent as the documents name him.
struct TAgent {
    QString Kantoor, Naam, Straat, Gemeente, Telefoon, EMail;
};

// Effects of a document run on the window: the caller's gauge, the main window's gauge,
// status panels and the progress dialog's info label. The defaults do nothing.
class TDocumentHooks {
public:
    virtual ~TDocumentHooks() = default;
    virtual void ProgressStep() {}
    virtual void MainGaugeStep() {}
    virtual void ShowStatus(int /*APanel*/, const QString& /*AText*/) {}
    virtual void GaugeInfo(const QString& /*AText*/) {}
};

// What the writers read and write outside the registers.
class TDocumentSources {
public:
    virtual ~TDocumentSources() = default;
    virtual QString TemplateFile(const QString& AName) const = 0; // full path
    virtual QString YearFolder() const = 0;                       // the active year's folder
    virtual TAgent Agent() const = 0;
    // The next year's savings account while the active year is provisionally closed; nullptr otherwise.
    virtual std::unique_ptr<TRekeningList> NextYearSavings() = 0;
    // Rewrites the owner's row of the settlement table; 1 when written.
    virtual int UpdateAfrekening(const TEigenaar& AEigenaar) = 0;
};

class TStagedDocuments;

// One run of documents: the registers, their surroundings and one Word instance. With
// Staged, the settlements' documents wait there under their temporary names for the save
// of the records that name them; without, they are placed as soon as they are written.
struct TDocumentRun {
    TModelContext& Context;
    TDocumentSources& Sources;
    TDocumentHooks& Hooks;
    WordApplication& Word;
    TStagedDocuments* Staged = nullptr;
};

// A template that is not where the installation keeps it: said in Dutch, with its path,
// the engine's own account after it.
class ETemplateMissing : public EWordError {
public:
    ETemplateMissing(const QString& ATemplate, const QString& AEngineReason);
    QString Template() const { return FTemplate; }
    QString EngineReason() const { return FEngineReason; }

private:
    QString FTemplate, FEngineReason;
};
// A new document from the template ATemplate (a full path); raises ETemplateMissing when
// the file is not there.
Document OpenTemplate(TDocumentRun& ARun, const QString& ATemplate);

// One line of a generated table: exactly six cells joined by TAB, missing ones empty,
// values past the sixth ignored.
void AddTableLine(QStringList& ALines, const QStringList& AValues);

// The association's and the agent's placeholders in the main text; "<Syndicus>" is the
// office name, or the agent's own name with AAgentName.
void ReplaceHeaderPlaceholders(Document& ADocument, const TVME& AVME, const TAgent& AAgent,
                               bool AAgentName = false);
// "<Datum>" in the page footers.
void ReplaceFooterDate(Document& ADocument, TDate ADate);

// A date as "dd/mm/yyyy" (AShortYear: "dd/mm/yy"), with the locale's date separator.
QString DocumentDate(TDate ADate, bool AShortYear = false);

// The amounts rounded to whole cents so that they add up to ATotal: each first rounded
// down, then the cents still missing go one by one to the amounts that lost the most
// (largest remainder; equal remainders in list order). A printed total then always
// equals the sum of the printed figures under it.
std::vector<Currency> ApportionToCents(const std::vector<Currency>& AExact, Currency ATotal);

// A text taken from data as one part of a file name: path separators, control and
// reserved characters become "_", leading and trailing blanks and trailing dots go. A
// "." inside stays, so "J. Peeters" stays whole.
QString SafeFileNamePart(const QString& AText);

// The owner as his documents' file names give him: his title, made safe, while that is
// his alone among the association's owners (case ignored, as on a shared folder); when
// another owner's title would give the same name, his ID follows it: "Jan Peeters
// (E002)". Two owners of one name (heirs, a family) then never share a file, and a
// settlement never lands on another owner's name.
QString OwnerFileNamePart(const TEigenaars& AEigenaars, const TEigenaar& AEigenaar);

// The two files of one document, written under hidden temporary names beside their
// final names and moved into place only by Commit; without a commit (a failure) the
// temporary files are removed and whatever stood at the final names stays.
class TDocumentFiles {
public:
    // Makes the folder of ABase when missing; raises when it cannot.
    explicit TDocumentFiles(const QString& ABase);
    ~TDocumentFiles();
    TDocumentFiles(const TDocumentFiles&) = delete;
    TDocumentFiles& operator=(const TDocumentFiles&) = delete;

    QString DocxName() const { return FBase + QStringLiteral(".docx"); }
    QString PdfName() const { return FBase + QStringLiteral(".pdf"); }
    QString TempDocx() const { return FTempDocx; }
    QString TempPdf() const { return FTempPdf; }

    // Older versions: when a PDF exists, it and its .docx move to the first free
    // "_v<n>" name; a .docx without PDF is replaced. All or nothing: when a move fails
    // every file is back under its old name and the error names the document at its own
    // name that could not be replaced, with the system's reason and what the user can do.
    void Commit(bool AKeepVersions);

private:
    QString FBase, FTempDocx, FTempPdf;
    QStringList FMadeFolders; // deepest first
    bool FCommitted = false;
};

// Documents written under their temporary names, each of one owner, that go into place only
// once the records naming them are on disk: a document never stands at an owner's name
// while his record on disk tells of another one. Dropped (or destroyed) uncommitted, the
// temporary files go and whatever stood at the names stays.
//
// While a run records (Begin to CommitAll or Drop), every document it makes is named in the
// year folder's record before its files exist, and again once staged with the settlement
// number its owner's record gets: a start after a crash finishes the moves of a run whose
// records reached the disk and removes the staged files of one whose did not
// (RecoverStagedDocuments).
class TStagedDocuments {
public:
    // The year folder whose record names the run's documents; none: nothing is recorded.
    void SetRecordFolder(const QString& AYearFolder) { FRecordFolder = AYearFolder; }
    void Begin() { FRecording = true; }
    // Names AFiles' temporary files on the record before they are written.
    void Announce(const TDocumentFiles& AFiles);
    // AVolgNr: the settlement number the owner's record gets by this run.
    void Add(const QString& AEigenaarID, std::unique_ptr<TDocumentFiles> AFiles, bool AKeepVersions,
             int AVolgNr);
    bool IsEmpty() const { return FFiles.empty(); }
    void Drop();
    // Places every document in the order staged; one that cannot be placed stays as it
    // was. The owners whose documents could not be placed, each with the reason.
    std::vector<std::pair<QString, QString>> CommitAll();

private:
    void End();
    struct TEntry {
        QString EigenaarID;
        std::unique_ptr<TDocumentFiles> Files;
        bool KeepVersions = false;
    };
    std::vector<TEntry> FFiles;
    QString FRecordFolder;
    bool FRecording = false;
};

// A document's files for ABase; in a run that stages its documents, named on the run's
// record first.
std::unique_ptr<TDocumentFiles> NewDocumentFiles(TDocumentRun& ARun, const QString& ABase);

// Runs AWrite, which writes AFiles' PDF and .docx. A failure of the engine or the office
// in it reaches the user in his terms: the document by the name he knows (the PDF's
// final name) and, when AWhose is given ("eigenaar [E004] - Jan Peeters"), whose it is,
// then "Technische reden: " and the engine's own account. Raised as EWordError.
void WriteDocumentFiles(const TDocumentFiles& AFiles, const QString& AWhose,
                        const std::function<void()>& AWrite);
// "eigenaar [<ID>] - <Titel>", as a document failure names its owner.
QString DocumentOwner(const TEigenaar& AEigenaar);

// Saves ADocument as .docx and its PDF into AFiles' temporary names; the page rule
// table (0 for none) moves to page 2 when it starts on page 1. Failures are told as
// WriteDocumentFiles tells them.
void SaveDocumentAndPdf(TDocumentRun& ARun, Document& ADocument, TDocumentFiles& AFiles,
                        int APageRuleTable = 0, const QString& AWhose = QString());
