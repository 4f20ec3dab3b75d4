#pragma once
// The document application: opening, saving, and the PDF export through LibreOffice.
#include "Unit_Word.h"

#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

class TOfficeBridge;

// A document the office did not turn into a PDF. Reason is the office's own account,
// without the file names, for the caller who names the file in the user's terms.
class EPdfExportError : public EWordError {
public:
    EPdfExportError(const QString& AMessage, const QString& AReason)
        : EWordError(AMessage), FReason(AReason) {}
    const QString& Reason() const { return FReason; }

private:
    QString FReason;
};

// What a PDF export found out about the layout.
struct TPdfResult {
    int Page = 0;        // page of the first cell of the table asked about, before any break
    bool Broken = false; // that table was moved to a new page
};

// The Word instance of one document run. Opening documents needs nothing else; the
// PDF export starts a headless LibreOffice, with a private profile folder, the first
// time it is needed and keeps it for every later document of the run (a new one,
// should it end or hang). A long run may ask for more than one office: each converts
// on a core of its own, with a profile of its own. The offices end with the instance
// (Quit).
class WordApplication {
public:
    WordApplication();
    ~WordApplication();
    WordApplication(const WordApplication&) = delete;
    WordApplication& operator=(const WordApplication&) = delete;

    Document Open(const QString& AFileName) const { return Document::Open(AFileName); }

    // Starts the offices now, AOffices of them (at least the one already running), and
    // returns without waiting for them, so that they come up while the caller makes its
    // first documents. A failure to start shows at the first export.
    void Prepare(int AOffices = 1);
    // The offices worth starting for a run of ADocuments exports on a machine of
    // ACores: a second one pays for its start-up (seconds of a core) only over many
    // documents, and only where a core is free for it beside the first and the caller.
    static int OfficesFor(int ADocuments, int ACores);
    // How many offices the exports are spread over.
    int Offices() const { return std::max(1, int(FOffices.size())); }

    // Repaginate and ExportAsFixedFormat (PDF, whole document, no bookmarks, tagged,
    // not PDF/A) into APdfFileName. With ABreakTable > 0: when the first cell of that
    // table lies on page 1 of LibreOffice's layout, the table starts a new page, in
    // the PDF and in ADocument. The office writes in a work folder of its own, and only
    // a finished PDF is moved to APdfFileName: a document that does not convert raises
    // EPdfExportError and leaves nothing at APdfFileName nor beside it (no lock file, no
    // half-written temporary file of the office).
    TPdfResult ExportAsFixedFormat(Document& ADocument, const QString& APdfFileName, int ABreakTable = 0);
    // The same export as a queue, so that the office converts documents one after the
    // other without waiting for the caller, who makes the next ones meanwhile:
    // StartExport hands ADocument, as it stands now, to the office and returns at once;
    // WaitExport answers for the oldest export not yet answered (ADocument is its
    // document, which takes the break) as ExportAsFixedFormat does. When the office
    // ends or hangs, the export it was working on fails and the ones queued after it
    // go to a new office. With more than one office each export goes to the one with
    // the fewest waiting; the answers still come in the order the exports were started.
    void StartExport(Document& ADocument, const QString& APdfFileName, int ABreakTable = 0);
    TPdfResult WaitExport(Document& ADocument);
    int PendingExports() const { return int(FPending.size()); }

    // Ends the offices that run and drops the exports not yet answered. Safe to call
    // more than once.
    void Quit();

    // Whether LibreOffice and its Python bridge are installed.
    static bool OfficeAvailable();

private:
    struct TPendingExport {
        QString Folder;         // the export's own folder in the work folder, with all the office writes
        QString Source, Target; // the work copy and the office's PDF, in Folder
        QString PdfFileName;    // where the finished PDF goes
        int BreakTable = 0;
        int MainTables = 0; // the document's own tables, for the office to find BreakTable by
        size_t Office = 0;  // the office it was handed to
    };
    // Office AOffice, started when it does not run, with every export not yet answered
    // that went to it handed to it (again).
    TOfficeBridge& EnsureOffice(size_t AOffice);
    void Send(TOfficeBridge& ABridge, const TPendingExport& AExport);
    size_t LeastBusyOffice() const;
    std::vector<std::unique_ptr<TOfficeBridge>> FOffices; // empty where none runs
    std::deque<TPendingExport> FPending;
    size_t FLastOffice = 0;                     // the office handed the last export
    std::unique_ptr<QTemporaryDir> FWorkFolder; // the work copies, kept over a new office
    int FCount = 0;
};
