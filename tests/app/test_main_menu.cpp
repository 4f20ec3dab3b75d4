/*
 * Checks the main window's menu and the splash screen of the start-up. The menu is compared as one
 * text with the expected tree, its enabling rules are tried as plain functions on a TMenuContext
 * without a window, and the remaining menu tests drive the real actions, looked up by name. The
 * window tests share the fixture's Fake, and whatever steers the start-up must be set on it before
 * Create(), because the start-up runs inside that call. Items are brought up to date when their
 * menu is about to show, so tests emit aboutToShow before reading a state that depends on the
 * focus or the year.
 */
#include "Form_Test.h"
#include "MainWindowFixture.h"
#include "Unit_MainMenu.h"
#include "Unit_SplashScreen.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

namespace {
// The menu as the user finds it before opening an association: one line per item,
// indented by level; [shortcut], {1} for the commands usable without an association,
// (h) for hidden items.
const char* const cExpectedTree = R"(&Menu {1}
  &Save [Ctrl+S]
  Save &All
  -
  &VME... {1}
  &Instellingen... {1}
  -
  &Close
  Close VME
  -
  E&xit {1}
&Fiches
  &Test (h)
  &Eigenaars
  VerdeelSleutels
  Kavel&Type
  &Kavels
  &Leveranciers
  &Rekeningstelsel
&Beheer
  &Aankopen...
  F&inancieel... (h)
  Bank Verrichting...
  DV...
  -
  Interne Overboeking...
  &Balans Eigenaars... (h)
  Opening Boekjaar...
  -
  Garantiefonds...
  Verkoop Kavel...
&Invoer
  Update Balansen...
  Import Rekening Bank
     &ZichtRekening...
    &Spaarrekening...
  -
  &Facturen
&Resultaten
  Balansen
    Eigenaars
    Leveranciers
    Grootboek
  &Bankrekeningen
    ZichtRekening
    SpaarRekening
  -
  Globale Afrekening
  Individuele Afrekening
  -
  Overzicht Afrekeningen
&Extra
  Verkoop Kavels
  -
  Kost per Kavel
  Kost per Eigenaar
  -
  Voorlopige afsluiting boekjaar...
  Definitieve afsluiting boekjaar...
  -
  Aanpassen boekhoudperiode...
&Tools
  Herinneringen...
  -
  Opvragingen...
  -
  Export to Excel...
  Update Location Facturen...
  -
  Send Mail...
Rapporten
  Balansrekening
&Parameters (h)
  &Dagboeken...
Algemene Vergadering
  Verslagen
  Actiepunten
  Agenda volgende AV
Help
  About Mervalo
&Test (h)
  &Excel
  Classes
  BetalingsOverzicht
    Nieuw BetalingsOverzicht
    Update belaingsoverzicht
  Dirs
  SELECT Leverancier (Test)
  NIEUWE Leverancier (Test)
  TEST
  DataBase
  Dir Locations
  DLL
)";

// Walks the actions depth first and appends to AOut, so the caller passes in an empty string. The
// marks follow the text in a fixed order: shortcut, {1}, (h). An item "&Save" with Ctrl+S at level
// 1 becomes two blanks followed by "&Save [Ctrl+S]".
void DescribeActions(const QList<QAction*>& AActions, int ALevel, QString& AOut) {
    for (QAction* action : AActions) {
        AOut += QString(2 * ALevel, QLatin1Char(' '));
        // A separator has no text, marks or submenu worth describing, so its line ends here, after
        // the indent that was already written.
        if (action->isSeparator()) {
            AOut += QStringLiteral("-\n");
            continue;
        }
        // The text is copied as it stands, including a leading blank. That is why ZichtRekening
        // under Import Rekening Bank has five blanks in the expected tree: four for level 2 and
        // one of its own.
        AOut += action->text();
        if (!action->shortcut().isEmpty()) {
            // PortableText gives the same spelling on each platform, where the native form would
            // differ on macOS.
            AOut += QStringLiteral(" [") + action->shortcut().toString(QKeySequence::PortableText) +
                    QLatin1Char(']');
        }
        // An action without this property yields an invalid QVariant, which converts to 0, so such
        // an item simply stays unmarked.
        if (action->property("tag").toInt() == 1) {
            AOut += QStringLiteral(" {1}");
        }
        // For an action this is its own flag and not whether it is on screen, so the tree can be
        // read from a window that was not shown.
        if (!action->isVisible()) {
            AOut += QStringLiteral(" (h)");
        }
        AOut += QLatin1Char('\n');
        // The newline is already written, so the submenu's items land on the lines directly below
        // their parent.
        if (action->menu()) {
            DescribeActions(action->menu()->actions(), ALevel + 1, AOut);
        }
    }
}

// The single comparison covers texts, order, nesting, shortcuts and hidden items together; the
// loop after it ties the menu table to the actions of the window.
TEST_F(MainWindowTest, TheMenuTreeIsTheProgramsMenu) {
    TFormMain& form = Create();
    QString tree;
    DescribeActions(form.menuBar()->actions(), 0, tree);
    EXPECT_EQ(tree, QString::fromUtf8(cExpectedTree));
    // Every item has its handler's name and every name is one item.
    QSet<QString> names;
    // Separators are passed over because they are no commands to look up. The set finds a second
    // row with the same name, which a lookup by name could not tell from the first.
    for (const TMenuRow& row : MainMenuRows()) {
        if (!MenuRowIsSeparator(row)) {
            EXPECT_FALSE(names.contains(QLatin1String(row.Name))) << row.Name;
            names.insert(QLatin1String(row.Name));
            EXPECT_NE(form.MenuAction(QLatin1String(row.Name)), nullptr) << row.Name;
        }
    }
}

// The items whose state depends on more than an open association, in this order.
const char* const cItems[] = {"Menu1",
                              "SaveAll1Click",
                              "mnu_SaveClick",
                              "VMEClick",
                              "mnu_CloseFormClick",
                              "Fiches1",
                              "Eigenaars1Click",
                              "mnu_AankopenClick",
                              "ImportRekeningBank1",
                              "mnu_VerkoopKavelClick",
                              "mnu_OpeningBoekjaarClick",
                              "mnu_NieuwBoekjaarClick",
                              "mnu_DefinitieveAfsluitingClick",
                              "mnu_BoekjaarAanpassenClick",
                              "MnuExport2ExcelClick",
                              "Help1",
                              "Exit1Click"};

// E enabled, d disabled, h hidden; the last letter is the year choice.
struct TEnablingCase {
    const char* Name;
    TMenuContext Context;
    // Eighteen letters: one for each of the seventeen names in cItems, in that order, and then the
    // year choice. A name inserted in cItems shifts the letters behind it, so the strings of the
    // cases have to change with it.
    const char* States;
};

// Turns one context into a string of letters, so that a whole state can be compared at once and a
// failure shows which position differs.
QString StatesOf(const TMenuContext& AContext) {
    QString states;
    for (const char* name : cItems) {
        const TMenuRow* row = FindMenuRow(QLatin1String(name));
        // The rules work on the row's position in the table, which is the distance from its first
        // element. The subtraction needs a row from that same table, so a name put in cItems must
        // exist there.
        const int index = static_cast<int>(row - MainMenuRows().data());
        const TMenuItemState state = MenuRuleState(index, AContext);
        // Hidden goes before enabled: a hidden item gives h whatever its Enabled says.
        states += !state.Visible ? QLatin1Char('h') : state.Enabled ? QLatin1Char('E') : QLatin1Char('d');
    }
    // The year choice is a combo box and no menu row, so it has its own rule and comes last.
    states += YearComboEnabled(AContext) ? QLatin1Char('E') : QLatin1Char('d');
    return states;
}

// Letter 11 is mnu_OpeningBoekjaarClick: h with two years, E when there is one. Letter 14,
// mnu_BoekjaarAanpassenClick, stays E in a definitively closed last year but is d in an older one.
// The last two cases differ in letter 15 alone, the Excel export, which needs a focused grid.
TEST(MainMenuEnabling, EachStateOfTheYearGivesItsItems) {
    //        open   prov   def    last   years docked grid
    const TEnablingCase cases[] = {
        {"no association", {}, "EddEddddddddddddEd"},
        {"open last year of two", {true, false, false, true, 2}, "EEEEdEEEEEhEdEdEEE"},
        {"the only year", {true, false, false, true, 1}, "EEEEdEEEEEEEdEdEEE"},
        {"provisionally closed", {true, true, false, true, 2}, "EEEEdEEEEdhdEEdEEE"},
        {"definitively closed", {true, true, true, true, 2}, "EEdEdEEdddhddEdEEE"},
        {"an older closed year", {true, true, true, false, 3}, "EEdEdEEdddhddddEEE"},
        {"a form docked", {true, false, false, true, 2, true, false}, "EEEEEEEEEEhEdEdEEE"},
        {"a grid focused", {true, false, false, true, 2, true, true}, "EEEEEEEEEEhEdEEEEE"},
    };
    for (const TEnablingCase& c : cases) {
        EXPECT_EQ(StatesOf(c.Context), QLatin1String(c.States)) << c.Name;
    }
}

// Separates the two layers: MenuRuleState answers from the context alone, while MenuItemState also
// wants a handler. With an open association the rule says enabled, yet a row whose Handler is null
// stays disabled.
TEST(MainMenuEnabling, AnItemWhoseFormIsNotBuiltStaysDisabled) {
    const TMenuContext open{true, false, false, true, 2};
    const TMenuRow* row = FindMenuRow(QStringLiteral("TestExcel1"));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Handler, nullptr);
    const int index = static_cast<int>(row - MainMenuRows().data());
    EXPECT_TRUE(MenuRuleState(index, open).Enabled);
    EXPECT_FALSE(MenuItemState(index, open).Enabled);
}

// Follows the real actions through opening, a change of year and closing, where the tests above
// asked the rules directly.
TEST_F(MainWindowTest, TheMenuFollowsTheOpenAssociation) {
    TFormMain& form = Create();
    auto enabled = [&form](const char* AName) { return form.MenuAction(QLatin1String(AName))->isEnabled(); };
    EXPECT_FALSE(enabled("Fiches1"));
    EXPECT_FALSE(enabled("CloseVME1Click"));
    EXPECT_TRUE(enabled("VMEClick"));
    EXPECT_FALSE(form.BoekjaarCombo()->isEnabled());

    form.OpenVME(1);
    ASSERT_NE(form.ActiveVME(), nullptr);
    EXPECT_TRUE(enabled("Fiches1"));
    EXPECT_TRUE(enabled("CloseVME1Click"));
    EXPECT_TRUE(form.BoekjaarCombo()->isEnabled());
    // This association has more than one year, so the item is hidden and not merely disabled.
    EXPECT_FALSE(form.MenuAction(QStringLiteral("mnu_OpeningBoekjaarClick"))->isVisible());
    // The first year was definitively closed: opening a menu there refreshes the items.
    form.BoekjaarCombo()->showPopup();
    form.BoekjaarCombo()->hidePopup();
    // Index 0 is the oldest year. The handler is called directly, as showing and hiding the popup
    // from code does not choose an item.
    form.cbBoekjaarCloseUp(0);
    // Emitting the signal stands in for a user opening the menu, and needs no popup on screen.
    form.MenuAction(QStringLiteral("Menu1"))->menu()->aboutToShow();
    // In a definitively closed year the plain save goes off while saving everything stays on, as
    // letters 3 and 2 of the closed cases say.
    EXPECT_FALSE(enabled("mnu_SaveClick"));
    EXPECT_TRUE(enabled("SaveAll1Click"));

    form.CloseVME1Click();
    EXPECT_FALSE(enabled("Fiches1"));
    EXPECT_FALSE(form.BoekjaarCombo()->isEnabled());
}

// A docked form that will not close, as a register form with an unfinished cell edit.
class TStubbornForm : public QWidget {
public:
    using QWidget::QWidget;
    // Starts as true, so a new form refuses until the test clears it.
    bool Refuse = true;

protected:
    // An event that is not accepted makes QWidget::close() return false and leaves the widget
    // visible.
    void closeEvent(QCloseEvent* AEvent) override { AEvent->setAccepted(!Refuse); }
};

// Docks a form through the menu, closes it again, and then shows that a form which refuses to
// close also holds back the closing of the association.
TEST_F(MainWindowTest, ADockedFormCoversTheSummaryUntilItCloses) {
    TFormMain& form = Create();
    form.OpenVME(2);
    form.show();
    QLabel* name = form.SummaryLabel(QStringLiteral("stNameVME"));
    form.MenuAction(QStringLiteral("est2Click"))->trigger();
    auto* docked = qobject_cast<TFormTest*>(form.CurrentForm());
    ASSERT_NE(docked, nullptr);
    EXPECT_TRUE(docked->isVisible());
    EXPECT_FALSE(docked->isWindow());
    EXPECT_TRUE(docked->IsDocked());
    EXPECT_TRUE(form.MenuAction(QStringLiteral("mnu_CloseFormClick"))->isEnabled());
    // The docked form lies over the summary.
    const QRect summary(name->mapTo(&form, QPoint(0, 0)), name->size());
    // Label and docked form may have different parents, so both rectangles are mapped to the
    // window's coordinates before they are compared.
    EXPECT_TRUE(QRect(docked->mapTo(&form, QPoint(0, 0)), docked->size()).contains(summary));

    // QPointer turns null when the widget is destroyed, so the form must be gone by the time the
    // trigger returns, not just hidden.
    QPointer<QWidget> gone = docked;
    form.MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(form.CurrentForm(), nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Het Anker"));
    EXPECT_EQ(form.StatusText(0), QString());
    EXPECT_FALSE(form.MenuAction(QStringLiteral("mnu_CloseFormClick"))->isEnabled());

    // A form that refuses to close stays, and so does the association it shows.
    auto* stubborn = new TStubbornForm(&form);
    form.ShowChildForm(stubborn);
    form.CloseVME1Click();
    EXPECT_EQ(form.CurrentForm(), stubborn);
    EXPECT_NE(form.ActiveVME(), nullptr);
    // Once the form gives in, the same call closes both, in contrast to the refusal just before.
    stubborn->Refuse = false;
    form.CloseVME1Click();
    EXPECT_EQ(form.CurrentForm(), nullptr);
    EXPECT_EQ(form.ActiveVME(), nullptr);
}

// The error comes after the work: ShowChildForm throws, but the second form is by then docked and
// remembered, and the first is still there.
TEST_F(MainWindowTest, DockingOverAFormNotReleasedRaisesAfterDocking) {
    TFormMain& form = Create();
    form.OpenVME(2);
    auto* first = new QWidget(&form);
    auto* second = new QWidget(&form);
    form.ShowChildForm(first);
    try {
        form.ShowChildForm(second);
        // Reached when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EMervaloError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Current form was not properly released from memory"));
    }
    EXPECT_EQ(form.CurrentForm(), second);
    // The window is not shown in this test, so isVisible() would be false; isVisibleTo asks
    // whether the form would show along with its window.
    EXPECT_TRUE(first->isVisibleTo(&form));
    // Releasing the stale one leaves the remembered one docked.
    delete first;
    EXPECT_EQ(form.CurrentForm(), second);
    EXPECT_TRUE(form.CloseCurrentForm(QString()));
    EXPECT_EQ(form.CurrentForm(), nullptr);
}

TEST_F(MainWindowTest, ExportToExcelSendsTheFocusedGridAndOpensTheFile) {
    QFile file(FTemp.path() + QStringLiteral("/GridData_Temp1.xlsx"));
    // Creates an empty file, so that the path the fake returns as the export result exists.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Fake->ExportFileName = file.fileName();
    TFormMain& form = Create();
    form.OpenVME(2);
    // Focus takes effect once a widget is visible, so the window is shown before the focus is
    // moved about.
    form.show();
    form.MenuAction(QStringLiteral("est2Click"))->trigger();
    auto* docked = qobject_cast<TFormTest*>(form.CurrentForm());
    ASSERT_NE(docked, nullptr);
    TStringGrid* grid = docked->StringGrid;
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->SetCells(0, 0, QStringLiteral("Naam"));
    grid->SetCells(1, 1, QStringLiteral("€ 12,50"));

    docked->Edit1->setFocus();
    // The focus is read when the menu opens. With the edit field focused the export is off; the
    // same step with the grid focused turns it on.
    form.MenuAction(QStringLiteral("Tools1"))->menu()->aboutToShow();
    EXPECT_FALSE(form.MenuAction(QStringLiteral("MnuExport2ExcelClick"))->isEnabled());

    grid->setFocus();
    form.MenuAction(QStringLiteral("Tools1"))->menu()->aboutToShow();
    ASSERT_TRUE(form.MenuAction(QStringLiteral("MnuExport2ExcelClick"))->isEnabled());
    // Remembers where the log ends now, so that the calls of the start-up stay out of the
    // comparison.
    const qsizetype from = Fake->Log.size();
    form.MenuAction(QStringLiteral("MnuExport2ExcelClick"))->trigger();
    EXPECT_EQ(Fake->Log.mid(from),
              QStringList({QStringLiteral("ExportGridToExcel"), QStringLiteral("Open ") + file.fileName()}));
    // Cells that were not filled arrive as empty strings, and the grid keeps its two by two shape.
    const std::vector<QStringList> expected = {{QStringLiteral("Naam"), QString()},
                                               {QString(), QStringLiteral("€ 12,50")}};
    EXPECT_EQ(Fake->ExportedGrid, expected);
}
} // namespace

namespace {
// Reads the splash from within the start-up steps, since it is gone again when Create() returns.
TEST_F(MainWindowTest, TheSplashFollowsTheStartupAndGoesAtItsEnd) {
    Fake->DefaultVME = 2;
    QStringList seen;
    Fake->OnStep = [&seen](const QString& AStep) {
        // Create() has not returned yet, so the window is reached through the global FormMain,
        // which can still be null, as can its splash.
        const TFormSplashScreen* splash = FormMain ? FormMain->Splash() : nullptr;
        seen << AStep +
                    (splash
                         ? QStringLiteral(" %1 %2").arg(splash->Gauge->value()).arg(splash->lbl_VME->text())
                         : QStringLiteral(" -"));
    };
    Fake->OnLoadTable = [&seen](TYearTable ATable) {
        // One table is enough to see that the text has changed to the association's name by the
        // time its data load.
        if (ATable == TYearTable::Rubrieken) seen << FormMain->Splash()->lbl_VME->text();
    };
    TFormMain& form = Create();
    EXPECT_EQ(seen, QStringList({"CreateExcelApplication 1 Initializing...", "CreateConfig 2 Initializing...",
                                 "CheckDataBase 2 Initializing...", "LoadVMEList 3 Initializing...",
                                 "LoadLeveranciers 4 Initializing...", "Loading data Het Anker..."}));
    EXPECT_EQ(form.Splash(), nullptr);
    // The splash must be destroyed, not merely forgotten by the window.
    EXPECT_EQ(form.findChildren<TFormSplashScreen*>().size(), 0);

    // Without the library there is no splash at all.
    SetUp();
    Fake->DLLFound = false;
    seen.clear();
    Fake->OnStep = [&seen](const QString& AStep) { seen << AStep; };
    Create();
    // The start-up stops at the library, before the first of the steps that report to OnStep.
    EXPECT_TRUE(seen.isEmpty());
}

TEST(SplashScreen, ItsTextsAndGauge) {
    // A widget can be built only after a QApplication exists, so this comes before the splash.
    App();
    TFormSplashScreen splash;
    EXPECT_EQ(splash.lbl_Version->text(), QStringLiteral("Version 1.0.1"));
    EXPECT_EQ(splash.lbl_ReleaseDate->text(), QStringLiteral("21/5/2026"));
    EXPECT_EQ(splash.Gauge->maximum(), 20);
    EXPECT_EQ(splash.Gauge->value(), 1);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    splash.show();
    // Finish() fills the gauge from wherever it stands to its maximum, here from 1 to 20, and
    // hides the splash.
    splash.Finish();
    EXPECT_EQ(splash.Gauge->value(), 20);
    EXPECT_FALSE(splash.isVisible());
}

// The splash stays on top of other windows, so it has to give way when a message is shown, or it
// would cover the box.
TEST(SplashScreen, AMessageBoxDuringStartupIsNotHiddenBehindIt) {
    App();
    TScriptedMessageService messages;
    {
        TFormSplashScreen splash;
        splash.show();
        ShowMessage(QStringLiteral("ERROR Error 180"));
        EXPECT_FALSE(splash.isVisible());
        ASSERT_EQ(messages.Requests().size(), 1);
    }
    // With the splash destroyed, the registered service must be the scripted one again, so that
    // later messages do not go through an object that is gone.
    EXPECT_EQ(&MessageService(), static_cast<IMessageService*>(&messages));
}
} // namespace
