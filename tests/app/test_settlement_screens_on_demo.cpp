// The screens and texts of the settlement roads through the real main window on the demo:
// a docked cost screen follows the books, the overview keeps its figures in sight on a
// small screen, a missing template is told in Dutch, and every amount the road writes is
// the currency it is.
#include "Form_Afrekening.h"
#include "Form_ImportRekening2.h"
#include "Form_KostScreens.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "SettlementSheets.h"
#include "Unit_Afrekening.h"
#include "Unit_BankUI.h"
#include "Unit_ColumnFit.h"
#include "Unit_Helpers.h"
#include "Unit_KostScreens.h"
#include "Unit_StringGrid.h"
#include "Unit_UpdateBetalingsoverzicht.h"
#include "Unit_WordApplication.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QJsonArray>

namespace {

// The demo's statement imported and every line assigned ("Update Balansen"), through the
// menu as the user gives both commands.
void ImportAndAssign(TFormMain& AForm, const QString& AStatement) {
    AForm.BankUI.ChooseFiles = [&](const TStatementFileChoice&) -> std::optional<QStringList> {
        return QStringList{AStatement};
    };
    AForm.RunDialog = [](QDialog& ADialog) {
        ADialog.show();
        if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            import->ImportFiles();
            import->btnOk->click();
        } else if (auto* update = qobject_cast<TFormUpdateBetalingsoverzicht*>(&ADialog)) {
            TAssignmentRun& run = update->Run();
            QDeadlineTimer deadline(20000);
            while (!run.Finished() && !deadline.hasExpired()) {
                if (run.QuestionPending()) update->btnSkip->click();
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            update->btnOk->click();
        } else {
            ADialog.reject();
        }
        return ADialog.result();
    };
    AForm.MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
    AForm.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
}

// Every number of the workbook APath that carries more than four decimals, as
// "Sheet!A1=value" (openpyxl after msoffcrypto, the cached values of formulas included).
QStringList NumbersBeyondCurrency(const QString& APath, const QString& APassword) {
    static const char* script = R"(
import io, sys, msoffcrypto, openpyxl
data = io.BytesIO(open(sys.argv[1], "rb").read())
if not data.getvalue().startswith(b"PK"):
    office = msoffcrypto.OfficeFile(data)
    plain = io.BytesIO()
    office.load_key(password=sys.argv[2])
    office.decrypt(plain)
    data = plain
data.seek(0)
book = openpyxl.load_workbook(data, data_only=True)
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for c in row:
            v = c.value
            if isinstance(v, float) and round(v, 4) != v:
                print("%s!%s=%r" % (sheet.title, c.coordinate, v))
)";
    const QByteArray out = RunPython(QString::fromLatin1(script), {APath, APassword});
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The owner row of a cost screen's grid, -1 when it shows none.
int CostRowOf(const TStringGrid& AGrid, const QString& AID) {
    for (int row = 1; row < AGrid.RowCount(); ++row)
        if (AGrid.Cells(0, row).trimmed() == AID) return row;
    return -1;
}

} // namespace

// Both cost screens, docked while "Import Rekening Bank" and "Update Balansen" book the
// statement's payments, show each owner's payments and balance as the books then hold them.
TEST_F(ProgramOnDemo, ADockedCostScreenShowsTheBooksAfterACommandChangesThem) {
    MakeDemo();
    for (const char* screen : {"IndividueleKostenrekening1Click", "KostperEigenaar1Click"}) {
        SCOPED_TRACE(screen);
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        form->MenuAction(QLatin1String(screen))->trigger();
        auto* docked = qobject_cast<TFormBaseParent*>(form->CurrentForm());
        ASSERT_NE(docked, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return docked->isVisible(); }, 5000));
        const bool individueel = QLatin1String(screen) == QLatin1String("IndividueleKostenrekening1Click");
        const std::vector<TKostOwnerRow> before = KostOwnerRows(*form, individueel);
        ImportAndAssign(*form, Install.Statement);
        ASSERT_EQ(form->CurrentForm(), docked) << "the screen stays docked";
        const std::vector<TKostOwnerRow> after = KostOwnerRows(*form, individueel);
        int changed = 0;
        for (const TKostOwnerRow& owner : after) {
            const int row = CostRowOf(*docked->StringGrid, owner.ID);
            ASSERT_GT(row, 0) << owner.ID.toStdString();
            EXPECT_EQ(docked->StringGrid->Cells(2, row), BedragToCurrStr(owner.Credit))
                << owner.ID.toStdString();
            EXPECT_EQ(docked->StringGrid->Cells(4, row), BedragToCurrStr(owner.Balans()))
                << owner.ID.toStdString();
            for (const TKostOwnerRow& was : before)
                if (was.ID == owner.ID && was.Credit != owner.Credit) ++changed;
        }
        EXPECT_GT(changed, 0) << "the statement pays some owners";
        Messages.Clear();
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
    }
}

// The whole road of a year's settlements (statement, assignment, the global list, every
// settlement, a save) writes every amount as the currency it is: read back from every
// workbook of the association, no number carries more than four decimals.
TEST_F(ProgramOnDemo, EveryNumberTheSettlementRoadWritesIsTheCurrencyItIs) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ImportAndAssign(*form, Install.Statement);
    TFormAfrekening* screen = MakeAllSettlements(*form, Messages);
    ASSERT_NE(screen, nullptr);
    Messages.Clear();
    Messages.Answer(mrYes);
    screen->spdbtnGlobalReport->click();
    Messages.Clear();
    SaveAndClose(std::move(form));
    const QString association = QFileInfo(MainData).absolutePath() + QStringLiteral("/..");
    QDirIterator it(association, {QStringLiteral("*.xlsx")}, QDir::Files, QDirIterator::Subdirectories);
    int books = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++books;
        EXPECT_EQ(NumbersBeyondCurrency(path, DefaultDataWorkbookPassword()), QStringList())
            << path.toStdString();
    }
    EXPECT_GE(books, 3);
}

// At 1024 x 768 the settlements overview shows each owner's contribution, cost and
// balance beside his name, the names giving up width; a picture of it goes with the
// screenshots.
TEST_F(ProgramOnDemo, TheSettlementsOverviewAt1024x768ShowsTheFiguresBesideTheNames) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    // Shown normal, so that the window takes the size beyond the test's own screen.
    form->showMaximized();
    form->showNormal();
    form->resize(1024, 768);
    Settle();
    ASSERT_EQ(form->size(), QSize(1024, 768));
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isVisible(); }, 5000));
    QTest::qWait(50);
    Settle();
    const TStringGrid& grid = *screen->StringGrid;
    int right = 0;
    for (int c = 0; c <= acSaldo; ++c)
        right += grid.ColWidths(c) + grid.GridLineWidth();
    EXPECT_LE(right, grid.ClientWidth())
        << "Saldo ends inside the grid's " << grid.ClientWidth() << " pixels";
    // The names still read: their column is no narrower than its heading wants.
    EXPECT_GE(grid.ColWidths(acEigenaar), TColumnFit(&grid).Text(240, QStringLiteral("Eigenaar")));
    Shot(form.get(), QStringLiteral("afrekeningen-1024x768"));
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A missing template is told in Dutch first, by its path, on every document road of the
// settlements overview; the engine's own words follow as the technical reason.
TEST_F(ProgramOnDemo, AMissingTemplateIsToldInDutchOnEveryDocumentRoad) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    const QString templates = QFileInfo(Database).absolutePath() + QStringLiteral("/Templates");
    const QString built = QFileInfo(templates).symLinkTarget();
    ASSERT_FALSE(built.isEmpty());
    struct TRoadCase {
        const char* Name;
        QString Template;
        std::function<void(TFormAfrekening&)> Click;
    };
    const std::vector<TRoadCase> roads = {
        {"Globaal", QStringLiteral("Globaal Kostoverzicht_Template.docx"),
         [](TFormAfrekening& AScreen) { AScreen.spdbtnGlobalReport->click(); }},
        {"Alle", QStringLiteral("Individuele Kostenrekening_Template.docx"),
         [](TFormAfrekening& AScreen) { AScreen.spdBtnAlleAfrekeningen->click(); }},
        {"Individueel", QStringLiteral("Individuele Kostenrekening_Template.docx"),
         [](TFormAfrekening& AScreen) {
             AScreen.StringGrid->SetRow(1);
             AScreen.spdbtnIndividueleAfrekening->click();
         }},
    };
    for (const TRoadCase& road : roads) {
        SCOPED_TRACE(road.Name);
        // The installation's templates, all but the road's.
        QFile::remove(templates);
        QDir(templates).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(templates));
        for (const QString& name : QDir(built).entryList(QDir::Files))
            if (name != road.Template) {
                ASSERT_TRUE(
                    QFile::link(built + QLatin1Char('/') + name, templates + QLatin1Char('/') + name));
            }
        std::unique_ptr<TFormMain> form = Start();
        form->Afrekening1Click();
        auto* screen = form->findChild<TFormAfrekening*>();
        ASSERT_NE(screen, nullptr);
        Messages.Clear();
        Messages.Answer(mrYes);
        road.Click(*screen);
        QStringList told;
        for (const TMessageRequest& r : Messages.Requests())
            if (r.Kind == mtError || r.Kind == mtWarning)
                told << (r.Title.isEmpty() ? r.Text : r.Title + '\n' + r.Text);
        ASSERT_EQ(told.size(), 1) << Texts().join('\n').toStdString();
        const QString missing = QStringLiteral("Het sjabloon \"") + templates + u'/' + road.Template +
                                QStringLiteral("\" ontbreekt.");
        EXPECT_TRUE(told[0].contains(missing)) << told[0].toStdString();
        EXPECT_FALSE(told[0].startsWith(QStringLiteral("document not found"))) << told[0].toStdString();
        const qsizetype dutch = told[0].indexOf(missing),
                        engine = told[0].indexOf(QStringLiteral("document not found"));
        EXPECT_TRUE(engine < 0 || dutch < engine) << told[0].toStdString();
        Messages.Clear();
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
    }
}
