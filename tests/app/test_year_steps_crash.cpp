#include "ChildRun.h"
#include "FileDigest.h"
#include "Form_AanpassingBoekjaar.h"
#include "Form_AfsluitingBoekjaar.h"
#include "PeerTables.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Facturen.h"
#include "Unit_Kavels.h"
#include "Unit_RekeningList.h"
#include "Unit_StepBoundary.h"
#include "Unit_VME.h"
#include "Unit_VerslagenAV.h"

#include <QCryptographicHash>
#include <QDateEdit>
#include <QDirIterator>
#include <QPushButton>
#include <csignal>
#include <map>
#include <vector>

// The closing and the period change ended by SIGKILL at each boundary between their steps,
// in a child process running the real main window; the parent then starts the program on the
// same data folder as a user would after the crash.

namespace {
const QString cVME = QStringLiteral("VME Residentie Zonneweg");
const QString cYear = QStringLiteral("20250101-20251231");
const QString cNextYear = QStringLiteral("20260101-20261231");
const QString cChangedYear = QStringLiteral("20250101-20260131");
const char* cChild = "YearStepChild.DISABLED_RunsTheCommandOfItsEnvironment";
const QString cLinkedDocument = QStringLiteral("/AV/verslag AV 2025.pdf");
const QString cLinkedInvoice = QStringLiteral("/Facturen/lift.pdf");

// Every file and folder of the association, with the bytes of the files that the step must
// not touch ("" for the others). The lock files of the workbooks a running program holds
// are no data.
QMap<QString, QByteArray> FolderState(const QString& AFolder, const QString& AKeptYear) {
    QMap<QString, QByteArray> state;
    QDirIterator it(AFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QStringLiteral(".~lock."))) {
            continue;
        }
        const QString relative = QDir(AFolder).relativeFilePath(path);
        QByteArray hash;
        if (!AKeptYear.isEmpty() && relative.startsWith(AKeptYear + u'/') && it.fileInfo().isFile()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
            }
        }
        state.insert(relative, hash);
    }
    return state;
}

QByteArray ReadBytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Describe(const QMap<QString, QByteArray>& AState) {
    QStringList out;
    for (auto it = AState.cbegin(); it != AState.cend(); ++it) {
        out << it.key() + u' ' + QString::fromLatin1(it.value());
    }
    return out.join(u'\n');
}

// A step boundary to kill the child at ("" for none), and whether the next start then
// finds the step's new state.
struct TStepCase {
    const char* Step;
    bool NewState;
};
// Every boundary of the closing or the period change (APrefix), from the program's own list,
// and the run that is not killed. Only at the last boundary, once the fiscal-years row names
// the new state, is that state kept.
std::vector<TStepCase> StepCases(const char* APrefix) {
    std::vector<TStepCase> cases;
    for (const char* step : cStepBoundaryNames) {
        if (QLatin1String(step).startsWith(QLatin1String(APrefix))) {
            if (!cases.empty()) cases.back().NewState = false;
            cases.push_back({step, true});
        }
    }
    cases.push_back({"", true});
    return cases;
}
// The child's hook: it is killed at the boundary MERVALO_STOP_AT names, as a crash would end it.
void KillAtTheNamedBoundary(TStepBoundary ABoundary) {
    static const QByteArray stopAt = qgetenv("MERVALO_STOP_AT");
    if (stopAt == StepBoundaryName(ABoundary)) std::raise(SIGKILL);
}
void PrintTo(const TStepCase& ACase, std::ostream* AOut) {
    *AOut << (*ACase.Step ? ACase.Step : "(not killed)");
}

class YearStepsCrash : public ProgramOnDemo {
protected:
    // Each case starts from a demo of its own.
    bool FreshInstallation(const QTemporaryDir& ARoot) {
        Messages.Clear();
        if (!Install.Make(ARoot.path())) {
            return false;
        }
        Database = Install.Database;
        return true;
    }
    QString Association() const { return Database + u'/' + cVME; }
    // The demo made ready for a closing: its sales name a seller the cost split stops on and
    // a few bank lines are left unassigned for the assignment screens.
    void PrepareForClosing() {
        std::unique_ptr<TFormMain> form = Start();
        for (int i = 0; i < form->Kavels().Count(); ++i) {
            form->Kavels().KavelIndex(i)->VerkoopList().clear();
        }
        TRekeningList& zicht = form->ZichtRekening();
        for (int i = zicht.Count() - 1; i >= 0; --i) {
            TEigenaar* owner = nullptr;
            TLeverancier* supplier = nullptr;
            if (!form->VerrichtingInBetalingsOverzicht(*zicht.Verrichting(i), owner, supplier)) {
                zicht.Delete(i);
            }
        }
        ASSERT_TRUE(form->AlleVerrichtingenToegewezen());
        form->SetSaveOptions({soZichtRekening, soVerkoop, soAfrekening});
        SaveAndClose(std::move(form));
    }
    // The child runs ACommand and is killed at AStep ("" for none); true when it was killed.
    bool RunChild(const QString& ACommand, const QString& AStep) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("MERVALO_CHILD_COMMAND"), ACommand);
        if (!AStep.isEmpty()) {
            env.insert(QStringLiteral("MERVALO_STOP_AT"), AStep);
        }
        return RunTestInAChild(cChild, env, 120000);
    }
    // A meeting document and an invoice's file inside the year folder, their links saved: the
    // period change rewrites both. Answers the invoice's ID.
    QString LinkFilesInTheYear() {
        const QString year = Association() + u'/' + cYear;
        for (const QString& file : {year + cLinkedDocument, year + cLinkedInvoice}) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile pdf(file);
            EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4\n");
        }
        std::unique_ptr<TFormMain> form = Start();
        TDocList docs;
        docs.AddObject(
            QString::number(form->ActiveBoekjaar()->BoekjaarID()),
            std::make_unique<TDocInfo>(QStringLiteral("Verslag AV"), TDate(0), year + cLinkedDocument));
        SaveDocLinks(DocLinks(), docs);
        QString id;
        for (int i = 0; i < form->Facturen().Count() && id.isEmpty(); ++i) {
            TFactuur* f = form->Facturen().Factuur(i);
            if (!f->OverdrachtFactuur()) {
                id = f->FactuurID();
                f->SetHyperlink(year + cLinkedInvoice);
            }
        }
        form->SetSaveOptions({soFacturen});
        SaveAndClose(std::move(form));
        return id;
    }
    QString DocLinks() const { return Association() + QStringLiteral("/DocLinks.txt"); }
    // The meeting document's link as the file holds it.
    QString SavedDocumentLink() const {
        TDocList docs;
        LoadDocLinks(DocLinks(), docs);
        return docs.Count() == 1 ? docs.Objects(0)->DocLink() : QString();
    }
    // The fiscal-years rows on disk, as the independent reader sees them.
    QStringList YearRows() {
        return TableRowsWithPeer(Association() + QStringLiteral("/DB_Boekjaren.xlsx"),
                                 QStringLiteral("tbl_Boekjaren"));
    }
    QStringList Boxes() const {
        QStringList out;
        for (const TMessageRequest& r : Messages.Requests()) {
            out << r.Title + u'|' + r.Text;
        }
        return out;
    }
};
} // namespace

// The child: the real main window on the installation its environment names, running one
// command as the user would, every question answered with its default.
TEST(YearStepChild, DISABLED_RunsTheCommandOfItsEnvironment) {
    SetStepBoundaryHook(KillAtTheNamedBoundary);
    TScriptedMessageService messages;
    TFormMain form(std::make_unique<TProgramServices>(qEnvironmentVariable("MERVALO_BIN_DIR")));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    const QString command = qEnvironmentVariable("MERVALO_CHILD_COMMAND");
    if (command == QLatin1String("bewaren")) {
        // Killed at the first workbook whose copy is staged beside it.
        form.SetSaveOptions({soEigenaars, soKavels, soZichtRekening});
        form.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        ADD_FAILURE() << "the save was not killed";
        return;
    }
    if (command == QLatin1String("bewaren-twee-jaren")) {
        // Back in the provisionally closed year, a bank line of its last day, and the save that
        // writes it with the next year's opening, killed between the two years.
        form.cbBoekjaarCloseUp(0);
        ASSERT_TRUE(form.ActiveBoekjaar()->VoorlopigeAfsluiting());
        auto line = std::make_unique<TVerrichting>();
        line->SetReferentie(QStringLiteral("LAAT-9"));
        line->SetBoekDatum(form.ActiveBoekjaar()->AFSDate());
        line->SetBedrag(Currency::FromCents(4321));
        form.ZichtRekening().AddVerrichting(std::move(line));
        form.SetSaveOptions({soZichtRekening});
        form.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        ADD_FAILURE() << "the save was not killed";
        return;
    }
    form.RunDialog = [](QDialog& ADialog) {
        if (auto* change = qobject_cast<TFormAanpassingBoekjaar*>(&ADialog)) {
            change->DateTimePicker_AFS2->setDate(QDate(2026, 1, 31));
        }
        ADialog.accept();
        return ADialog.result();
    };
    const int years = form.ActiveVME()->AantalBoekjaren();
    QAction* item = form.MenuAction(command == QLatin1String("afsluiting")
                                        ? QStringLiteral("mnu_NieuwBoekjaarClick")
                                        : QStringLiteral("mnu_BoekjaarAanpassenClick"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    if (command == QLatin1String("afsluiting")) {
        EXPECT_EQ(form.ActiveVME()->AantalBoekjaren(), years + 1);
    } else {
        EXPECT_EQ(form.ActiveBoekjaar()->AFSDate(), EncodeDate(2026, 1, 31));
    }
    messages.Answer(mrNo);
    form.close();
}

// The name of a step case in the test's name: the step without its command, "Geen" for
// the run that is not killed.
std::string StepName(const testing::TestParamInfo<TStepCase>& AInfo) {
    const QString step = QLatin1String(AInfo.param.Step);
    if (step.isEmpty()) return "Geen";
    QString name = step.section(u':', 1);
    name.replace(u'-', u'_');
    return name.toStdString();
}

// Each step a killed closing can stop at is a test of its own, so that the steps, each a
// child program and a restart, run side by side.
class AClosingKilled : public YearStepsCrash, public testing::WithParamInterface<TStepCase> {};

TEST_P(AClosingKilled, AtItsStepIsUndoneOrKeptAtTheNextStart) {
    const TStepCase& c = GetParam();
    SCOPED_TRACE(c.Step);
    QTemporaryDir root;
    ASSERT_TRUE(FreshInstallation(root));
    PrepareForClosing();
    const QStringList rowsBefore = YearRows();
    ASSERT_EQ(rowsBefore.size(), 1);
    EXPECT_EQ(RunChild(QStringLiteral("afsluiting"), QLatin1String(c.Step)), *c.Step != 0);
    // What the child's first save wrote is the closed year as it stays.
    const QMap<QString, QByteArray> saved = FolderState(Association(), cYear);

    Messages.Clear();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveVME(), nullptr);
    const QStringList boxes = Boxes();
    const bool interrupted =
        *c.Step && !c.NewState && QLatin1String(c.Step) != StepBoundaryName(TStepBoundary::ClosingSaved);
    if (interrupted) {
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("werd onderbroken en is ongedaan gemaakt")))
            << boxes[0].toStdString();
    } else {
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    }
    const QMap<QString, QByteArray> after = FolderState(Association(), cYear);
    EXPECT_FALSE(after.contains(QStringLiteral(".boekjaarstap")));
    if (c.NewState) {
        EXPECT_EQ(form->ActiveVME()->AantalBoekjaren(), 2);
        EXPECT_EQ(form->ActiveBoekjaar()->FolderName(), cNextYear);
        const QStringList rows = YearRows();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_TRUE(rows[0].split(u'|').value(3).contains(QStringLiteral("True"), Qt::CaseInsensitive))
            << rows[0].toStdString();
        for (const QString& base : {QStringLiteral("DB_MainData_"), QStringLiteral("DB_RekeningOverzicht_"),
                                    QStringLiteral("DB_BetalingsOverzicht_")}) {
            EXPECT_TRUE(after.contains(cNextYear + u'/' + base + QString(cNextYear).remove(u'-') +
                                       QStringLiteral(".xlsx")));
        }
    } else {
        EXPECT_EQ(form->ActiveVME()->AantalBoekjaren(), 1);
        EXPECT_EQ(YearRows().join('\n').toStdString(), rowsBefore.join('\n').toStdString());
        QMap<QString, QByteArray> expected = saved;
        for (auto it = expected.begin(); it != expected.end();) {
            it = it.key().startsWith(cNextYear) || it.key() == QLatin1String(".boekjaarstap")
                     ? expected.erase(it)
                     : std::next(it);
        }
        EXPECT_EQ(Describe(after).toStdString(), Describe(expected).toStdString());
        // And the closing can be run again.
        EXPECT_TRUE(form->MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->isEnabled());
    }
    Messages.Answer(mrNo);
    form->close();
    form.reset();
    if (!c.NewState) {
        EXPECT_FALSE(RunChild(QStringLiteral("afsluiting"), QString())) << "the closing again";
    }
}
INSTANTIATE_TEST_SUITE_P(EveryStep, AClosingKilled, testing::ValuesIn(StepCases("afsluiting:")), StepName);

class APeriodChangeKilled : public YearStepsCrash, public testing::WithParamInterface<TStepCase> {};

TEST_P(APeriodChangeKilled, AtItsStepIsUndoneOrKeptAtTheNextStart) {
    const TStepCase& c = GetParam();
    SCOPED_TRACE(c.Step);
    QTemporaryDir root;
    ASSERT_TRUE(FreshInstallation(root));
    const QString invoice = LinkFilesInTheYear();
    ASSERT_FALSE(invoice.isEmpty());
    const QMap<QString, QByteArray> before = FolderState(Association(), cYear);
    const QByteArray docLinksBefore = ReadBytes(DocLinks());
    EXPECT_EQ(RunChild(QStringLiteral("aanpassing"), QLatin1String(c.Step)), *c.Step != 0);

    Messages.Clear();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    const QStringList boxes = Boxes();
    if (!c.NewState) {
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("werd onderbroken en is ongedaan gemaakt")))
            << boxes[0].toStdString();
        EXPECT_EQ(form->ActiveBoekjaar()->FolderName(), cYear);
        EXPECT_EQ(Describe(FolderState(Association(), cYear)).toStdString(), Describe(before).toStdString());
        // Every link points into the folder as it was, the meeting documents' file byte for byte.
        EXPECT_EQ(ReadBytes(DocLinks()), docLinksBefore);
        EXPECT_EQ(form->Facturen().Invoice(invoice)->Hyperlink(),
                  Association() + u'/' + cYear + cLinkedInvoice);
    } else {
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        EXPECT_EQ(form->ActiveBoekjaar()->FolderName(), cChangedYear);
        QMap<QString, QByteArray> expected;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            expected.insert(QString(it.key())
                                .replace(cYear, cChangedYear)
                                .replace(QString(cYear).remove(u'-'), QString(cChangedYear).remove(u'-')),
                            QByteArray());
        }
        EXPECT_EQ(Describe(FolderState(Association(), QString())).toStdString(),
                  Describe(expected).toStdString());
        // Every link follows the folder, to a file that is there.
        const QString year = Association() + u'/' + cChangedYear;
        EXPECT_EQ(SavedDocumentLink(), year + cLinkedDocument);
        EXPECT_EQ(form->Facturen().Invoice(invoice)->Hyperlink(), year + cLinkedInvoice);
        EXPECT_TRUE(QFileInfo(year + cLinkedDocument).isFile());
        EXPECT_TRUE(QFileInfo(year + cLinkedInvoice).isFile());
    }
    Messages.Answer(mrNo);
    form->close();
}
INSTANTIATE_TEST_SUITE_P(EveryStep, APeriodChangeKilled, testing::ValuesIn(StepCases("aanpassing:")),
                         StepName);

// A closing that the store refuses (the fiscal-years workbook may not be written) is told in
// the store's box alone, and leaves the year open with no trace on disk.
TEST_F(YearStepsCrash, AClosingTheStoreRefusesShowsOneBoxAndLeavesTheYearOpen) {
    QTemporaryDir root;
    ASSERT_TRUE(FreshInstallation(root));
    PrepareForClosing();
    const QString table = Association() + QStringLiteral("/DB_Boekjaren.xlsx");
    ASSERT_TRUE(QFile::setPermissions(table, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    std::unique_ptr<TFormMain> form = Start();
    form->RunDialog = [](QDialog& ADialog) {
        ADialog.accept();
        return ADialog.result();
    };
    Messages.Clear();
    form->MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
    QStringList errors;
    for (const TMessageRequest& r : Messages.Requests()) {
        if (r.Kind == mtError) {
            errors << r.Title + u'|' + r.Text;
        }
    }
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("alleen-lezen"))) << errors[0].toStdString();
    EXPECT_EQ(form->ActiveVME()->AantalBoekjaren(), 1);
    EXPECT_FALSE(form->ActiveBoekjaar()->VoorlopigeAfsluiting());
    const QMap<QString, QByteArray> after = FolderState(Association(), QString());
    EXPECT_FALSE(after.contains(cNextYear)) << Describe(after).toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral(".boekjaarstap")));
    Messages.Answer(mrNo);
    form->close();
}

namespace {
// Every staging copy beside a workbook under AFolder, and every temporary copy of a save in
// the user's folder under ATempRoot.
QStringList SaveCopies(const QString& AFolder, const QString& ATempRoot) {
    QStringList found;
    QDirIterator data(AFolder, {QStringLiteral(".*.xlsx.??????")}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (data.hasNext())
        found << data.next();
    QDirIterator temp(ATempRoot, {QStringLiteral("Mervalo_Temp*")}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (temp.hasNext())
        found << temp.next();
    return found;
}

QStringList* CapturedLog = nullptr;
void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& AText) {
    if (CapturedLog) *CapturedLog << AText;
}
} // namespace

// A save killed between staging a workbook's copy and renaming it over the workbook leaves
// that copy and the temporary one; the next start removes both, the data reads whole. The
// user's own copies of every workbook, made as "cp -p" makes them (encrypted with the data
// password, whole) under every name a staging copy can have, in every folder the program
// saves in, beside the workbooks, all stay as they were: only the record the save wrote
// before it made its copy proves a copy the program's.
TEST_F(YearStepsCrash, ASaveKilledMidwayLeavesNoCopiesAfterTheNextStart) {
    QTemporaryDir root;
    ASSERT_TRUE(FreshInstallation(root));
    // The child's temporary folder and the restarted program's are this test's own.
    const QString tempRoot = root.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tempRoot));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempRoot));
    std::map<QString, QByteArray> planted;
    {
        QDirIterator books(Database, {QStringLiteral("DB_*.xlsx")}, QDir::Files,
                           QDirIterator::Subdirectories);
        int n = 0;
        while (books.hasNext()) {
            const QFileInfo book(books.next());
            for (const char* word : {"backup", "oudste", "versie", "Kopiee", "QwErTy"}) {
                const QString copy = book.dir().filePath(u'.' + book.fileName() + u'.' + QLatin1String(word));
                ASSERT_TRUE(QFile::copy(book.filePath(), copy));
                QFile file(copy);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                planted[copy] = file.readAll();
            }
            ++n;
        }
        ASSERT_GE(n, 5);
    }
    EXPECT_TRUE(RunChild(QStringLiteral("bewaren"), StepBoundaryName(TStepBoundary::SaveStaged)));
    QStringList left;
    for (const QString& path : SaveCopies(Database, tempRoot))
        if (!planted.count(path)) left << path;
    EXPECT_EQ(left.filter(QStringLiteral("/.DB_")).size(), 1) << left.join(u'\n').toStdString();
    EXPECT_EQ(left.filter(QStringLiteral("/Mervalo_Temp")).size(), 1) << left.join(u'\n').toStdString();

    QStringList log;
    CapturedLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(CaptureLog);
    Messages.Clear();
    std::unique_ptr<TFormMain> form = Start();
    qInstallMessageHandler(previous);
    CapturedLog = nullptr;
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    QStringList stayed;
    for (const QString& path : SaveCopies(Database, tempRoot)) {
        if (!planted.count(path)) {
            ADD_FAILURE() << "left: " << path.toStdString();
            continue;
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == planted[path]) << path.toStdString();
        stayed << path;
    }
    EXPECT_EQ(stayed.size(), int(planted.size())) << "every copy of the user's stays";
    EXPECT_EQ(log.filter(QStringLiteral("achtergebleven kopie")),
              QStringList{QStringLiteral("Mervalo: 2 achtergebleven kopie(ën) van een onderbroken bewaring "
                                         "verwijderd.")});
    // The locks the killed save held beside its workbooks went with them.
    EXPECT_EQ(log.filter(QStringLiteral("achtergebleven vergrendeling")).size(), 1)
        << log.join(u'\n').toStdString();
    const QString lock = Database + QStringLiteral("/.Mervalo.lock");
    EXPECT_EQ(QFileInfo(lock).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    Messages.Answer(mrNo);
    form->close();
    form.reset();
    // Every workbook of the data folder reads whole with the independent reader.
    QDirIterator books(Database, {QStringLiteral("DB_*.xlsx")}, QDir::Files, QDirIterator::Subdirectories);
    int read = 0;
    while (books.hasNext()) {
        const QString book = books.next();
        EXPECT_FALSE(PeerTables(book, DefaultDataWorkbookPassword()).isEmpty()) << book.toStdString();
        ++read;
    }
    EXPECT_GE(read, 5);
    if (oldTemp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTemp);
    }
}

// A save of the provisionally closed year that writes the next year's opening with it, killed
// once the closed year's account workbook is written and before the next year's is: the next
// start puts both back as they were saved before, says so, and the next year opens with what
// the closed year ends with.
TEST_F(YearStepsCrash, ASaveOfTwoYearsKilledBetweenThemIsUndoneInBoth) {
    QTemporaryDir root;
    ASSERT_TRUE(FreshInstallation(root));
    PrepareForClosing();
    ASSERT_FALSE(RunChild(QStringLiteral("afsluiting"), QString())) << "the closing runs whole";
    std::map<QString, QByteArray> before;
    for (const QString& year : {cYear, cNextYear}) {
        QDirIterator it(Association() + u'/' + year, {QStringLiteral("DB_*.xlsx")}, QDir::Files);
        while (it.hasNext()) {
            const QString book = it.next();
            before[book] = FileDigest(book);
        }
    }
    ASSERT_EQ(before.size(), 6u);
    EXPECT_TRUE(
        RunChild(QStringLiteral("bewaren-twee-jaren"), StepBoundaryName(TStepBoundary::YearsHalfSaved)));

    Messages.Clear();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    EXPECT_TRUE(Boxes().join(u'\n').contains(QStringLiteral("werd onderbroken en is ongedaan gemaakt")))
        << Boxes().join(u'\n').toStdString();
    for (const auto& [book, digest] : before)
        EXPECT_EQ(FileDigest(book), digest) << book.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Association() + QStringLiteral("/.boekjaarstap")));
    const Currency opening = form->ZichtRekening().OverdrachtVorigBoekjaar().Bedrag();
    form->cbBoekjaarCloseUp(0);
    EXPECT_EQ(form->ZichtRekening().Balans(), opening);
    Messages.Answer(mrNo);
    form->close();
}
