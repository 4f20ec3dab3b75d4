#pragma once
#include "Unit_Word.h"

#include <memory>

class TOfficeBridge;

// What a PDF export found out about the layout.
struct TPdfResult {
    int Page = 0;        // page of the first cell of the table asked about, before any break
    bool Broken = false; // that table was moved to a new page
};

// The Word instance of one document run. Opening documents needs nothing else; the
// PDF export starts one headless LibreOffice, with a private profile folder, the
// first time it is needed and keeps it for every later document of the run. The
// office ends with the instance (Quit).
class WordApplication {
public:
    WordApplication();
    ~WordApplication();
    WordApplication(const WordApplication&) = delete;
    WordApplication& operator=(const WordApplication&) = delete;

    Document Open(const QString& AFileName) const { return Document::Open(AFileName); }

    // Repaginate and ExportAsFixedFormat (PDF, whole document, no bookmarks, tagged,
    // not PDF/A) into APdfFileName. With ABreakTable > 0: when the first cell of that
    // table lies on page 1 of LibreOffice's layout, the table starts a new page, in
    // the PDF and in ADocument. A document that does not convert raises EWordError
    // and leaves no file at APdfFileName.
    TPdfResult ExportAsFixedFormat(Document& ADocument, const QString& APdfFileName, int ABreakTable = 0);
    // The same export in two halves, so that the office converts one document while the
    // caller makes the next: StartExport hands ADocument, as it stands now, to the office
    // and returns at once; WaitExport answers for it (and applies the break to
    // ADocument) as ExportAsFixedFormat does. One export waits at a time: a second
    // StartExport first waits for the one before, and drops its answer.
    void StartExport(Document& ADocument, const QString& APdfFileName, int ABreakTable = 0);
    TPdfResult WaitExport(Document& ADocument);

    // Ends the office, when it runs. Safe to call more than once.
    void Quit();

    // Whether LibreOffice and its Python bridge are installed.
    static bool OfficeAvailable();

private:
    struct TPendingExport {
        QString Source, Target, PdfFileName;
        int BreakTable = 0;
    };
    // The pending export's answer; the break goes into ADocument when there is one.
    TPdfResult Collect(Document* ADocument);
    std::unique_ptr<TOfficeBridge> FBridge;
    std::unique_ptr<TPendingExport> FPending;
    int FCount = 0;
};
