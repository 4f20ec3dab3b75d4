#include "OfficeProcesses.h"
#include "SharedOffice.h"
#include "WordTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QThread>

// The peers read what the engine writes: python3-docx (texts, tables, merges) and
// LibreOffice (conversion and layout). LibreOffice starts once for this program.

namespace {
// One office for every case of this program.
WordApplication& Office() {
    return SharedOffice();
}

// A document edited the way the writers edit: placeholders, rows, a merge, a
// generated table at the bookmark.
Document EditedDocument() {
    Document Doc = FixtureDocument();
    Doc.ReplaceAll(QStringLiteral("<Residentie>"), QStringLiteral("Résidence Zonneveld"));
    Doc.ReplaceAll(QStringLiteral("<Datum>"), QStringLiteral("16/12/2026"), TStory::PageFooters);
    Table Fill = Doc.Tables(2);
    Fill.AddRow(3);
    Fill.CellAt(3, 1).SetText(QStringLiteral("1/1/2025"));
    Fill.CellAt(4, 1).SetText(QStringLiteral("2/1/2025"));
    Table New = Doc.InsertTableAtBookmark(
        QStringLiteral("Hier"), {QStringLiteral("Titel\t\t\t\t\t"), QStringLiteral("a\tb\tc\td\te\tf")});
    New.CellAt(1, 1).Merge(4);
    New.CellAt(2, 3).Merge(1);
    return Doc;
}
} // namespace

TEST(WordPeers, PythonDocxReadsTextsTablesAndMerges) {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("edited.docx"));
    EditedDocument().SaveAs(Path);
    // python-docx reports a merged cell once per grid column; the distinct cells and
    // their spans are what Word shows.
    const QByteArray Script = R"(
import docx, json, sys
d = docx.Document(sys.argv[1])
out = {"body": [p.text for p in d.paragraphs], "tables": []}
for t in d.tables:
    rows = []
    for r in t.rows:
        cells = []
        for tc in r._tr.tc_lst:
            cells.append({"text": "\n".join(p.text for p in docx.table._Cell(tc, t).paragraphs), "span": tc.grid_span})
        rows.append(cells)
    out["tables"].append(rows)
out["footer"] = [p.text for p in d.sections[0].footer.paragraphs]
print(json.dumps(out))
)";
    const TProcessResult Run = RunPythonScript(QString::fromUtf8(Script), {Path});
    ASSERT_TRUE(PeerSucceeded(Run));
    const QByteArray& Out = Run.Out;
    const QJsonObject Peer = QJsonDocument::fromJson(Out).object();
    const QJsonObject Ours = DocumentToJson(Document::Open(Path));
    EXPECT_EQ(Peer[QStringLiteral("body")].toArray()[0].toString(),
              QStringLiteral("Vereniging Résidence Zonneveld, <Datum>"));
    EXPECT_EQ(Peer[QStringLiteral("footer")].toArray()[0].toString(),
              QStringLiteral("Gedrukt op 16/12/2026"));
    const QJsonArray PeerTables = Peer[QStringLiteral("tables")].toArray();
    const QJsonArray OurTables = Ours[QStringLiteral("tables")].toArray();
    ASSERT_EQ(PeerTables.size(), OurTables.size());
    for (qsizetype T = 0; T < PeerTables.size(); ++T) {
        const QJsonArray PeerRows = PeerTables[T].toArray();
        const QJsonArray OurRows = OurTables[T].toObject()[QStringLiteral("rows")].toArray();
        ASSERT_EQ(PeerRows.size(), OurRows.size()) << T;
        for (qsizetype R = 0; R < PeerRows.size(); ++R) {
            const QJsonArray PeerCells = PeerRows[R].toArray(), OurCells = OurRows[R].toArray();
            ASSERT_EQ(PeerCells.size(), OurCells.size()) << T << "/" << R;
            for (qsizetype C = 0; C < PeerCells.size(); ++C) {
                EXPECT_EQ(PeerCells[C].toObject()[QStringLiteral("text")],
                          OurCells[C].toObject()[QStringLiteral("text")]);
                EXPECT_EQ(PeerCells[C].toObject()[QStringLiteral("span")],
                          OurCells[C].toObject()[QStringLiteral("span")]);
            }
        }
    }
    EXPECT_EQ(OurTables[1]
                  .toObject()[QStringLiteral("rows")]
                  .toArray()[0]
                  .toArray()[0]
                  .toObject()[QStringLiteral("span")]
                  .toInt(),
              5);
}

// Free text from a bank statement can carry control characters that XML cannot hold; the
// document leaves them out (and keeps tab, line feed and a character beyond the BMP), so that
// python-docx and LibreOffice open it. Written as they were, the file is refused by both.
TEST(WordPeers, ControlCharactersInTheTextAreLeftOut) {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("control.docx"));
    Document Doc = FixtureDocument();
    QString Text = QStringLiteral("Storting");
    for (char16_t C : {u'\x01', u'\x07', u'\x0B', u'\x1F', u'\uFFFE', u'\xD800'})
        Text += QChar(C);
    Text += QStringLiteral(" Zonneweide ") + QString::fromUcs4(U"\U0001F3E0");
    Doc.ReplaceAll(QStringLiteral("<Residentie>"), Text);
    Doc.Tables(2).CellAt(1, 1).SetText(QStringLiteral("a") + QChar(u'\x02') + QStringLiteral("b"));
    Doc.SaveAs(Path);
    const TProcessResult Run = RunPythonScript(QStringLiteral(R"(
import docx, sys
d = docx.Document(sys.argv[1])
print(d.paragraphs[0].text)
print(d.tables[1].rows[0].cells[0].text)
)"),
                                               {Path});
    ASSERT_TRUE(PeerSucceeded(Run));
    const QStringList Lines = QString::fromUtf8(Run.Out).split(QLatin1Char('\n'));
    ASSERT_GE(Lines.size(), 2);
    EXPECT_EQ(Lines[0], QStringLiteral("Vereniging Storting Zonneweide ") + QString::fromUcs4(U"\U0001F3E0") +
                            QStringLiteral(", <Datum>"));
    EXPECT_EQ(Lines[1], QStringLiteral("ab"));
    Document Saved = Document::Open(Path);
    const QString Pdf = Dir.filePath(QStringLiteral("control.pdf"));
    Office().ExportAsFixedFormat(Saved, Pdf);
    const TProcessResult Pdftext = RunProgram(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    ASSERT_TRUE(PeerSucceeded(Pdftext));
    EXPECT_TRUE(Pdftext.Out.contains("Vereniging Storting Zonneweide")) << Pdftext.Out.toStdString();
}

TEST(WordPeers, LibreOfficeConvertsEveryFileTheEngineWrites) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    QTemporaryDir Dir;
    std::vector<std::pair<QString, Document>> Files;
    Files.emplace_back(QStringLiteral("edited"), EditedDocument());
    for (const char* Name : {"Individuele Kostenrekening_Template", "Globaal Kostoverzicht_Template",
                             "Eindafrekening_Template", "Balansrekening_Template"})
        Files.emplace_back(QString::fromLatin1(Name),
                           Document::Open(BinDir() + QStringLiteral("/Templates/") +
                                          QString::fromLatin1(Name) + QStringLiteral(".docx")));
    for (auto& [Name, Doc] : Files) {
        const QString Pdf = Dir.filePath(Name + QStringLiteral(".pdf"));
        Office().ExportAsFixedFormat(Doc, Pdf);
        const TProcessResult Run = RunProgram(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
        ASSERT_TRUE(PeerSucceeded(Run)) << Name.toStdString();
        const QByteArray& Text = Run.Out;
        if (Name == QLatin1String("edited")) {
            EXPECT_TRUE(Text.contains("Résidence Zonneveld")) << Text.toStdString();
            EXPECT_TRUE(Text.contains("Gedrukt op 16/12/2026"));
        }
    }
}

namespace {
// A document whose table 2 starts on page 1, or, with APushDown, far down on page 2.
Document PageRuleDocument(bool APushDown) {
    QJsonObject Form = FixtureForm();
    QJsonArray Body = Form[QStringLiteral("body")].toArray();
    if (APushDown)
        for (int I = 0; I < 60; ++I)
            Body.insert(1, QStringLiteral("Regel %1").arg(I));
    Form[QStringLiteral("body")] = Body;
    return Document::FromBytes(DocxFromJson(Form), QStringLiteral("page rule"));
}

int PageOfText(const QString& APdf, const QByteArray& AText) {
    for (int Page = 1; Page <= 5; ++Page) {
        const TProcessResult Run = RunProgram(
            QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(Page), QStringLiteral("-l"),
                                          QString::number(Page), APdf, QStringLiteral("-")});
        if (Run.ExitCode != 0) return 0;
        const QByteArray& Text = Run.Out;
        if (Text.contains(AText)) return Page;
    }
    return 0;
}
} // namespace

TEST(WordPeers, ThePageQuestionIsAnsweredFromLibreOfficesLayout) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    QTemporaryDir Dir;
    for (const bool PushDown : {false, true}) {
        Document Doc = PageRuleDocument(PushDown);
        const QString Pdf = Dir.filePath(QStringLiteral("rule.pdf"));
        const TPdfResult Result = Office().ExportAsFixedFormat(Doc, Pdf, 2);
        EXPECT_EQ(Result.Page, PushDown ? 2 : 1);
        EXPECT_EQ(Result.Broken, !PushDown);
        EXPECT_EQ(PageOfText(Pdf, "Betalingen"), 2) << "the table starts page 2 in the PDF";
        // The saved .docx carries the same break: converting it again lays it out alike.
        Document Again = Document::FromBytes(Doc.SaveToBytes(), QStringLiteral("again"));
        const TPdfResult Second = Office().ExportAsFixedFormat(Again, Pdf, 2);
        EXPECT_EQ(Second.Page, 2);
        EXPECT_FALSE(Second.Broken);
    }
}

TEST(WordPeers, ADocumentThatDoesNotConvertIsAnError) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    QTemporaryDir Dir;
    Document Doc = FixtureDocument();
    QFile Blocker(Dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QString Pdf = Dir.filePath(QStringLiteral("file/out.pdf")); // a folder that cannot exist
    EXPECT_THROW(Office().ExportAsFixedFormat(Doc, Pdf), EWordError);
    EXPECT_FALSE(QFile::exists(Pdf));
    EXPECT_THROW(Office().ExportAsFixedFormat(Doc, Dir.filePath(QStringLiteral("x.pdf")), 7), EWordError)
        << "a table the document lacks";
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("x.pdf"))));
    // The office keeps serving after a failure.
    Office().ExportAsFixedFormat(Doc, Dir.filePath(QStringLiteral("ok.pdf")));
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("ok.pdf"))));
}

namespace {
// A document LibreOffice takes a while over, so that it is still converting it a moment
// after it began.
Document LongDocument(int ALines = 1500) {
    QJsonObject Form = FixtureForm();
    QJsonArray Body = Form[QStringLiteral("body")].toArray();
    for (int I = 0; I < ALines; ++I)
        Body.insert(1, QStringLiteral("Regel %1 van een lange brief").arg(I));
    Form[QStringLiteral("body")] = Body;
    return Document::FromBytes(DocxFromJson(Form), QStringLiteral("long"));
}

bool HasPageBreak(const Document& ADocument) {
    for (const TDocxPart& Part : ReadDocxPackage(ADocument.SaveToBytes(), QStringLiteral("saved")))
        if (Part.Name == QLatin1String("word/document.xml")) return Part.Data.contains("pageBreakBefore");
    return false;
}

bool IsPdf(const QString& AFile) {
    QFile File(AFile);
    return File.open(QIODevice::ReadOnly) && File.read(5) == "%PDF-";
}
} // namespace

TEST(WordPeers, QueuedExportsAreAnsweredInOrderAndOneThatFailsLeavesTheOthers) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    QTemporaryDir Dir;
    std::vector<Document> Docs = {PageRuleDocument(false), FixtureDocument(), PageRuleDocument(true)};
    const int Tables[] = {2, 7, 2}; // the second asks for a table it lacks
    QStringList Pdfs;
    for (size_t I = 0; I < Docs.size(); ++I) {
        Pdfs << Dir.filePath(QStringLiteral("queued_%1.pdf").arg(I));
        Office().StartExport(Docs[I], Pdfs.last(), Tables[I]);
    }
    EXPECT_EQ(Office().PendingExports(), 3);
    EXPECT_TRUE(Office().WaitExport(Docs[0]).Broken);
    EXPECT_THROW(Office().WaitExport(Docs[1]), EWordError);
    const TPdfResult Last = Office().WaitExport(Docs[2]);
    EXPECT_EQ(Last.Page, 2);
    EXPECT_FALSE(Last.Broken);
    EXPECT_EQ(Office().PendingExports(), 0);
    // Each answer went to its own document and file.
    EXPECT_EQ(PageOfText(Pdfs[0], "Betalingen"), 2);
    EXPECT_TRUE(HasPageBreak(Docs[0]));
    EXPECT_FALSE(HasPageBreak(Docs[2]));
    EXPECT_FALSE(QFile::exists(Pdfs[1]));
    EXPECT_TRUE(IsPdf(Pdfs[2]));
    EXPECT_THROW(Office().WaitExport(Docs[2]), EWordError) << "nothing left to answer";
}

TEST(WordPeers, AKilledOfficeFailsTheDocumentItWasConvertingAndTheQueueGoesToANewOne) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    QTemporaryDir Dir;
    std::vector<Document> Docs = {FixtureDocument(), LongDocument(), PageRuleDocument(false)};
    QStringList Pdfs;
    for (size_t I = 0; I < Docs.size(); ++I) {
        Pdfs << Dir.filePath(QStringLiteral("killed_%1.pdf").arg(I));
        Office().StartExport(Docs[I], Pdfs.last(), I == 2 ? 2 : 0);
    }
    Office().WaitExport(Docs[0]);
    // The office is on the long document now: killed while it writes that PDF.
    ASSERT_TRUE(OfficeProcesses::WaitUntilOfficeWrites(120000));
    ASSERT_GT(OfficeProcesses::KillOffice(), 0);
    try {
        Office().WaitExport(Docs[1]);
        ADD_FAILURE() << "the document LibreOffice was converting when it was killed came through";
    } catch (const EPdfExportError& AError) {
        EXPECT_TRUE(AError.Message().contains(Pdfs[1])) << AError.Message().toStdString();
        // The office's own account, for a caller who names the file in his own terms.
        EXPECT_FALSE(AError.Reason().isEmpty());
        EXPECT_FALSE(AError.Reason().contains(QStringLiteral("killed_1"))) << AError.Reason().toStdString();
    }
    EXPECT_FALSE(QFile::exists(Pdfs[1])) << "no PDF, whole or half, at its name";
    // The one queued after it went to a new office, and so do later ones.
    EXPECT_TRUE(Office().WaitExport(Docs[2]).Broken);
    EXPECT_TRUE(IsPdf(Pdfs[2]));
    Document Again = FixtureDocument();
    Office().ExportAsFixedFormat(Again, Dir.filePath(QStringLiteral("again.pdf")));
    EXPECT_TRUE(IsPdf(Dir.filePath(QStringLiteral("again.pdf"))));
    // The office wrote in a folder of its own: nothing of it beside the PDFs.
    QStringList Listed =
        QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    Listed.sort();
    EXPECT_EQ(Listed, QStringList({QStringLiteral("again.pdf"), QStringLiteral("killed_0.pdf"),
                                   QStringLiteral("killed_2.pdf")}));
}

namespace {
// A document of some pages that says which one it is on its first line.
Document NumberedDocument(int ANumber) {
    Document Doc = LongDocument(300);
    Doc.ReplaceAll(QStringLiteral("<Residentie>"), QStringLiteral("Brief nummer %1").arg(ANumber));
    return Doc;
}

QByteArray PdfText(const QString& APdf) {
    return RunProgram(QStringLiteral("pdftotext"), {APdf, QStringLiteral("-")}).Out;
}

// The documents and PDFs the offices were handed or wrote, with their lock files, left
// anywhere in AFolder outside AExcept (the offices' profiles aside).
QStringList LeftInTheWorkFolders(const QString& AFolder, const QString& AExcept) {
    QStringList Left;
    QDirIterator It(AFolder, {QStringLiteral("*.docx"), QStringLiteral("*.pdf"), QStringLiteral(".~lock.*")},
                    QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString File = It.next();
        if (!File.startsWith(AExcept + QLatin1Char('/')) && !File.contains(QLatin1String("/profile/")))
            Left << File;
    }
    return Left;
}

// This program's temporary folder moved into a folder of its own while it lives, so that
// what a test's offices leave can be told from what other programs keep there.
struct TOwnTemporaryFolder {
    QTemporaryDir Folder;
    const QByteArray Old = qgetenv("TMPDIR");
    TOwnTemporaryFolder() { qputenv("TMPDIR", Folder.path().toUtf8()); }
    ~TOwnTemporaryFolder() {
        if (Old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", Old);
    }
};
} // namespace

// Two offices side by side: the exports are spread over both (each writes), every PDF is
// its own document's, and killing one office while it writes fails only the document it
// was on; what was queued on it goes to a new office, and the other office's exports are
// not touched. Nothing the offices were handed stays behind.
TEST(WordPeers, TwoOfficesShareTheExportsAndAKilledOneFailsOnlyTheDocumentItWasOn) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    // A kill can land just after the office let go of its last document; then nothing
    // could fail and the round proves nothing, so it is played again (each round is held to
    // the same checks).
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        TOwnTemporaryFolder Temporary;
        QTemporaryDir Dir;
        WordApplication Word;
        Word.Prepare(2);
        EXPECT_EQ(Word.Offices(), 2);
        constexpr int Count = 4;
        std::vector<Document> Docs;
        QStringList Pdfs;
        for (int I = 0; I < Count; ++I) {
            Docs.push_back(NumberedDocument(I));
            Pdfs << Dir.filePath(QStringLiteral("brief_%1.pdf").arg(I));
            Word.StartExport(Docs.back(), Pdfs.last());
        }
        QList<pid_t> Busy;
        for (int I = 0; I < 2; ++I) {
            Busy << OfficeProcesses::AnOfficeOnADocument(120000, Busy);
            ASSERT_GT(Busy.last(), 0) << "office " << I + 1 << " of 2 never had a document";
        }
        const pid_t Victim = OfficeProcesses::AnOfficeOnADocument(120000);
        ASSERT_GT(Victim, 0);
        ASSERT_EQ(::kill(Victim, SIGKILL), 0);
        QList<int> Failed;
        for (int I = 0; I < Count; ++I) {
            try {
                Word.WaitExport(Docs[size_t(I)]);
                const QByteArray Text = PdfText(Pdfs[I]);
                for (int Other = 0; Other < Count; ++Other)
                    EXPECT_EQ(Text.contains(QStringLiteral("Brief nummer %1,").arg(Other).toUtf8()),
                              Other == I)
                        << "PDF " << I << " and document " << Other;
            } catch (const EPdfExportError&) {
                Failed << I;
                EXPECT_FALSE(QFile::exists(Pdfs[I])) << "no PDF, whole or half, at its name";
            }
        }
        EXPECT_LE(Failed.size(), 1) << "only the document the killed office was on";
        EXPECT_EQ(Word.PendingExports(), 0);
        EXPECT_EQ(LeftInTheWorkFolders(Temporary.Folder.path(), Dir.path()), QStringList());
        if (Failed.size() == 1) return;
    }
    ADD_FAILURE() << "in three rounds the kill never met a document being converted";
}

// The office finds a table by its place among the main text's own tables, also when
// another table stands inside one of them (which the office counts among its tables, in
// an order of its own): table 1, with a table in its first cell, lies on page 1 and
// table 2 on page 2, which is left there.
TEST(WordPeers, ThePageRuleFindsItsTableBesideANestedOne) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    QJsonObject Form = FixtureForm();
    QJsonArray Body = Form[QStringLiteral("body")].toArray();
    for (int I = 0; I < 60; ++I)
        Body.insert(2, QStringLiteral("Regel %1").arg(I));
    Form[QStringLiteral("body")] = Body;
    std::vector<TDocxPart> Parts = ReadDocxPackage(DocxFromJson(Form), QStringLiteral("nested"));
    for (TDocxPart& Part : Parts) {
        if (Part.Name != QLatin1String("word/document.xml")) continue;
        const qsizetype FirstCellEnd = Part.Data.indexOf("</w:tc>");
        ASSERT_GT(FirstCellEnd, 0);
        Part.Data.insert(FirstCellEnd, "<w:tbl><w:tblGrid><w:gridCol w:w=\"600\"/></w:tblGrid><w:tr><w:tc>"
                                       "<w:p><w:r><w:t>Binnen</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>");
    }
    Document Doc = Document::FromBytes(WriteDocxPackage(Parts), QStringLiteral("nested"));
    ASSERT_EQ(Doc.TablesCount(), 2);
    QTemporaryDir Dir;
    const QString Pdf = Dir.filePath(QStringLiteral("nested.pdf"));
    const TPdfResult Result = Office().ExportAsFixedFormat(Doc, Pdf, 2);
    EXPECT_EQ(Result.Page, 2);
    EXPECT_FALSE(Result.Broken);
    EXPECT_EQ(PageOfText(Pdf, "Binnen"), 1);
    EXPECT_EQ(PageOfText(Pdf, "Titel"), 1);
    EXPECT_EQ(PageOfText(Pdf, "Betalingen"), 2);
}

// A Word instance that ends while its offices still start (a run that fails on its first
// documents) takes them with it: no office stays behind, also none not yet ready.
TEST(WordPeers, AnInstanceThatEndsWhileItsOfficesStartLeavesNoneRunning) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    QTemporaryDir Dir;
    const QList<pid_t> Before = OfficeProcesses::Offices();
    QList<pid_t> Groups;
    {
        WordApplication Word;
        Word.Prepare(2);
        std::vector<Document> Docs = {FixtureDocument(), FixtureDocument()};
        for (size_t I = 0; I < Docs.size(); ++I)
            Word.StartExport(Docs[I], Dir.filePath(QStringLiteral("%1.pdf").arg(I)));
        // Until both offices run, so that each has a process to leave behind.
        QElapsedTimer Clock;
        Clock.start();
        while (Groups.size() < 2 && Clock.elapsed() < 120000) {
            Groups.clear();
            for (const pid_t Pid : OfficeProcesses::Offices())
                if (!Before.contains(Pid)) Groups << OfficeProcesses::GroupOf(Pid);
            QThread::msleep(10);
        }
        ASSERT_EQ(Groups.size(), 2);
    }
    QElapsedTimer Clock;
    Clock.start();
    while (!OfficeProcesses::RunningInGroups(Groups).isEmpty() && Clock.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_EQ(OfficeProcesses::RunningInGroups(Groups), QList<pid_t>());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// A PDF export leaves nothing behind in the user's temporary folder, also when the office is
// stopped with an export still to do (a run cancelled or failing halfway): the office keeps
// its own temporary files (lu*.tmp) in the bridge's folder, which goes with the bridge. Before,
// an office stopped at once left its lu*.tmp folders in the user's temporary folder.
TEST(WordPeers, APdfExportLeavesNothingInTheTemporaryFolder) {
    if (!WordApplication::OfficeAvailable())
        GTEST_SKIP() << "LibreOffice with its Python bridge is not installed";
    // The user's TMPDIR is back for the cases after this one, however this one ends.
    struct TRestore {
        bool Had = qEnvironmentVariableIsSet("TMPDIR");
        QByteArray Value = qgetenv("TMPDIR");
        ~TRestore() { Had ? qputenv("TMPDIR", Value) : qunsetenv("TMPDIR"); }
    } Restore;
    for (const bool Pending : {false, true}) {
        SCOPED_TRACE(Pending ? "ended with an export pending" : "ended after its exports");
        QTemporaryDir Dir;
        QTemporaryDir UserTemp;
        qputenv("TMPDIR", QFile::encodeName(UserTemp.path()));
        {
            WordApplication Word;
            Document Doc = FixtureDocument();
            const QString Pdf = Dir.filePath(QStringLiteral("export.pdf"));
            Word.ExportAsFixedFormat(Doc, Pdf);
            EXPECT_TRUE(IsPdf(Pdf));
            EXPECT_FALSE(QDir(UserTemp.path()).isEmpty())
                << "the export worked in the user's temporary folder";
            if (Pending) Word.StartExport(Doc, Dir.filePath(QStringLiteral("pending.pdf")));
        }
        EXPECT_EQ(QDir(UserTemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}
