/*
 * Runs the main window against fake services, from start-up through choosing associations and
 * years to saving, closing and removing. A test sets up Fake, queues its answers in Messages,
 * calls Create() and then reads the window, the boxes in Messages.Requests() and the order of
 * service calls in Fake->Log. Create() carries out the start-up, so whatever should influence it
 * must be set beforehand, and failures meant for later must be set afterwards. Tests that look at
 * one step note the size of the log first and compare what was added. The association picker is
 * tested here as well, alone and together with the window.
 */
#include "Form_VMEs.h"
#include "GTestQt.h"
#include "MainWindowFixture.h"
#include "ModalWindow.h"
#include "UnitMain.h"
#include "Unit_Eigenaars.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_MessageService.h"
#include "Unit_OverdrachtData.h"
#include "Unit_StringGrid.h"
#include "Unit_TableDB.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {
struct TFailureCase {
    const char* Name;
    // Receives the fake after SetUp() and before Create(), so the failure is in place when the
    // start-up runs.
    std::function<void(TFakeMainServices&)> Arrange;
    QStringList Boxes; // captions of the boxes, in order
    QString LastCall;  // the last service call start-up made
};

// Stops the start-up at one point per case. A case passes when its boxes appear in order, nothing
// after the failing step runs, and the window ends hidden with the application closing.
TEST_F(MainWindowTest, EachStartupFailureShowsItsBoxAndEndsCleanly) {
    const QList<TFailureCase> cases = {
        {"no library", [](TFakeMainServices& f) { f.DLLFound = false; }, {"DLL verification"}, "LoadBankDLL"},
        {"export missing",
         [](TFakeMainServices& f) { f.MissingExport = "GetBanks"; },
         {"Foutmelding", "DLL verification"},
         "LoadBankDLL"},
        {"no spreadsheet engine",
         [](TFakeMainServices& f) { f.ExcelFails = true; },
         {"MS-Office Validation"},
         "CreateExcelApplication"},
        {"settings unreadable",
         [](TFakeMainServices& f) { f.ConfigFails = true; },
         {"Mervalo", "DataBase Check Failed"},
         "CreateConfig"},
        {"damaged data folder",
         [](TFakeMainServices& f) { f.DataBaseOk = false; },
         {"DataBase Check Failed"},
         "CheckDataBase"},
        {"suppliers workbook",
         [](TFakeMainServices& f) { f.LeveranciersOk = false; },
         {"DataBase Check Failed"},
         "OpenLeveranciersWorkBook"},
        {"suppliers workbook held",
         [](TFakeMainServices& f) {
             // With an error text of its own, the failure is reported in a box with another
             // caption than the bare failure in the case before it.
             f.LeveranciersOk = false;
             f.LeveranciersError =
                 "Werkboek \"DB_Leveranciers.xlsx\" is in gebruik door een ander programma.";
         },
         {"Mervalo"},
         "OpenLeveranciersWorkBook"},
        {"data folder in use",
         [](TFakeMainServices& f) { f.DataFolderFree = false; },
         {"Mervalo"},
         "LockDataFolder"},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Several start-ups run in one test, so the fixture is set up anew and the old boxes are
        // cleared; otherwise the captions would pile up over the cases.
        SetUp();
        Messages.Clear();
        c.Arrange(*Fake);
        TFormMain& form = Create();
        form.show();
        form.FormShow();
        QStringList captions;
        for (const TMessageRequest& r : Messages.Requests()) {
            captions << r.Caption;
        }
        EXPECT_EQ(captions, c.Boxes);
        const QStringList log = Fake->Log;
        const qsizetype last = log.indexOf(c.LastCall);
        // The rest of the log is cut off behind this position, so the call must have been logged
        // for the check below to mean anything.
        ASSERT_GE(last, 0);
        // Nothing of the start-up after the failing step ran; shut-down still quit the
        // engine when it had been started.
        QStringList after = log.mid(last + 1);
        // Quitting belongs to the shut-down and may follow the failing step; any other later call
        // would mean that the start-up went on.
        after.removeAll(QStringLiteral("QuitExcel"));
        EXPECT_TRUE(after.isEmpty()) << after.join(", ").toStdString();
        // The engine is quit exactly when it was started. In "no spreadsheet engine" its creation
        // is logged but fails, so there is nothing to quit.
        EXPECT_EQ(log.contains("QuitExcel"), log.contains("CreateExcelApplication") && !Fake->ExcelFails);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(form.ApplicationClosing());
        // Destroys the window before the next case sets up its own services.
        Form.reset();
    }
    const TMessageRequest& dll = Messages.Requests().value(0);
    (void)dll;
}

// Showing the window after the failed start-up must not bring a second box, hence the count of one
// before the texts are compared.
TEST_F(MainWindowTest, TheLibraryBoxHasItsExactTexts) {
    Fake->DLLFound = false;
    TFormMain& form = Create();
    form.FormShow();
    ASSERT_EQ(Messages.Requests().size(), 1);
    const TMessageRequest& r = Messages.Requests()[0];
    EXPECT_EQ(r.Title, QStringLiteral("Not All DLLs could be loaded"));
    EXPECT_EQ(r.Text, QStringLiteral("Please make sure the DLLs van be found in their approriate location"));
    EXPECT_EQ(r.Kind, mtError);
    EXPECT_EQ(r.Buttons, Buttons(mbOK));
}

// Goes through a complete start-up with a default association, from the title to the labels, the
// choice of year and the order in which the tables are read.
TEST_F(MainWindowTest, StartupOpensTheDefaultAssociationAndShowsItsSummary) {
    Fake->DefaultVME = 1;
    Fake->Onbekend = 3;
    Fake->Overdue = 1;
    Fake->ActiveReminders = 2;
    TFormMain& form = Create();
    form.resize(1400, 900);
    form.FormShow();
    EXPECT_TRUE(Messages.Requests().isEmpty());
    ASSERT_NE(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo    -    VME RESIDENTIE ZONNEVELD"));
    EXPECT_EQ(Text("stNameVME"), QStringLiteral("Residentie Zonneveld"));
    EXPECT_EQ(Text("stKBO"), QStringLiteral("KBO. 0123.456.789"));
    EXPECT_EQ(Text("stBoekjaar"), QStringLiteral("2026-2026"));
    // The last year is worked in as open although its row says provisionally closed.
    EXPECT_EQ(Text("stStatusBoekjaar"), QStringLiteral("(actief)"));
    EXPECT_EQ(Text("stNummerZichtRek"), QStringLiteral("BE68 5390 0754 7034"));
    EXPECT_EQ(Text("stDatumZichtRek"), DatumToStr(46000) + QStringLiteral(":"));
    EXPECT_EQ(Text("stZichtRek"), BedragToCurrStr(Currency::FromInt(300)));
    // The three unknown transactions set on the fake appear as the count, and are also why the
    // button below is there.
    EXPECT_EQ(Text("stVerrichting3"), QStringLiteral("3"));
    // The window itself was not shown, so isVisible() would be false for its children; isHidden()
    // tells whether the button was hidden on its own account.
    EXPECT_FALSE(form.UpdateBalansenButton()->isHidden());
    EXPECT_TRUE(form.UpdateBalansenButton()->isEnabled()); // it starts the assignment
    EXPECT_EQ(Text("stReminders1"), QStringLiteral("1 verstreken reminder"));
    EXPECT_EQ(Text("stReminders2"), QStringLiteral(", 2 active reminders"));
    EXPECT_EQ(form.BoekjaarCombo()->count(), 3);
    // Three years are listed and the last one, index 2, is chosen at the start.
    EXPECT_EQ(form.BoekjaarCombo()->currentIndex(), 2);
    EXPECT_EQ(form.BankList(), QStringList({"Argenta", "Fortis"}));

    // The readers run in their fixed order, after the year's workbooks are open.
    const qsizetype open = Fake->Log.indexOf("OpenBoekjaarWorkBooks 0");
    // A missing entry would give -1, and the comparison below would then start at the top of the
    // log.
    ASSERT_GE(open, 0);
    // Eleven entries: ten tables and then the reminders. Taking them as one stretch also shows
    // that no other logged call comes in between.
    EXPECT_EQ(Fake->Log.mid(open + 1, 11),
              QStringList({"LoadTable Rubrieken", "LoadTable Kavels", "LoadTable Dagboeken",
                           "LoadTable Eigenaars", "LoadTable Algemeen rekeningstelsel",
                           "LoadTable Betalingsoverzicht", "LoadTable Facturen", "LoadTable Verkoopgegevens",
                           "LoadTable Zichtrekening", "LoadTable Spaarrekening", "LoadReminders"}));
}

// What stops start-up is named: the workbook and its cause, or the copy that already
// works on the data.
TEST_F(MainWindowTest, AStartupThatStopsOnTheDataSaysWhy) {
    const struct {
        const char* Name;
        std::function<void(TFakeMainServices&)> Arrange;
        QString Title;
        QString Text;
    } cases[] = {
        {"suppliers held",
         [](TFakeMainServices& f) {
             f.LeveranciersOk = false;
             f.LeveranciersError =
                 "Werkboek \"DB_Leveranciers.xlsx\" is in gebruik door een ander programma.";
         },
         "Database kan niet worden geopend",
         "Werkboek \"DB_Leveranciers.xlsx\" is in gebruik door een ander programma."},
        {"data in use", [](TFakeMainServices& f) { f.DataFolderFree = false; }, "Mervalo is al gestart",
         "Het programma draait al op deze gegevens ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Messages.Clear();
        c.Arrange(*Fake);
        TFormMain& form = Create();
        form.FormShow();
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_EQ(Messages.Requests()[0].Title, c.Title);
        // The start of the text is compared because the second expected text breaks off at an
        // opening bracket, and what follows it is left open here.
        EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(c.Text))
            << Messages.Requests()[0].Text.toStdString();
        // This matters when the data folder is taken: the check of the database must then not have
        // run. In the other case the second half makes the condition false.
        EXPECT_FALSE(Fake->Log.contains("CheckDataBase") && !Fake->DataFolderFree);
        Form.reset();
    }
}

// A damaged association list still leaves the suppliers loaded.
TEST_F(MainWindowTest, ADamagedAssociationListStillLoadsTheSuppliers) {
    Fake->VMEListDamaged = true;
    // The window is not shown here; the box for the damaged list already comes up during creation.
    TFormMain& form = Create();
    (void)form;
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("DB_VME.xlsx is damaged"));
    EXPECT_TRUE(Fake->Log.contains("LoadLeveranciers"));
}

// At start-up a default association without its years workbook gets the loader's box,
// not the picker's.
TEST_F(MainWindowTest, ADefaultAssociationWithoutItsYearsWorkbookShowsError011) {
    Fake->DefaultVME = 1;
    // The fixture's folders exist before the window does, so the workbook can be taken away in
    // time for the start-up to miss it.
    QFile::remove(Fake->DBFolder() + QStringLiteral("/Residentie Zonneveld/DB_Boekjaren.xlsx"));
    TFormMain& form = Create();
    form.FormShow();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Caption, QStringLiteral("Eigenschappen VME"));
    EXPECT_EQ(Messages.Requests()[0].Title,
              QStringLiteral("Error 011: Gegevens Residentie Zonneveld kunnen niet worden opgehaald"));
    EXPECT_EQ(form.ActiveBoekjaar(), nullptr);
}

// Both settings are given, and the list goes before the default: no association is opened until
// the user has chosen.
TEST_F(MainWindowTest, TheListAtStartupOpensNothingDuringCreation) {
    Fake->DefaultVME = 1;
    Fake->ShowListAtStartup = true;
    TFormMain& form = Create();
    EXPECT_EQ(form.ActiveVME(), nullptr);
    EXPECT_FALSE(Fake->Log.contains("OpenBoekjaarWorkBooks 0"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo"));
}

TEST_F(MainWindowTest, AMissingDefaultAssociationOpensNothingSilently) {
    // No association in the fake's list has this ID. Such a setting counts as no default, without
    // a box.
    Fake->DefaultVME = 77;
    TFormMain& form = Create();
    form.FormShow();
    EXPECT_EQ(form.ActiveVME(), nullptr);
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_FALSE(form.BoekjaarCombo()->isEnabled());
}

// Walks through the three years, indexes 0 to 2, and back, checking after each move what was
// saved, loaded and kept. Each step starts from the year the one before it left open, so their
// order cannot be changed.
TEST_F(MainWindowTest, SwitchingYearsSavesLoadsAndKeepsTheSnapshotAsLongAsNeeded) {
    Fake->DefaultVME = 1;
    TFormMain& form = Create();
    TVME* vme = form.ActiveVME();
    ASSERT_NE(vme, nullptr);

    // Same item: nothing.
    qsizetype from = Fake->Log.size();
    // Opening and closing the list are called as a pair, as a user's choice would do. Index 2 is
    // the year already open, so nothing may be logged.
    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(2);
    EXPECT_TRUE(LogFrom(from).isEmpty());

    // Last -> older: saved without asking, snapshot taken, the older year loaded into slot 1.
    from = Fake->Log.size();
    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(1);
    EXPECT_EQ(form.ActiveBoekjaar(), vme->Boekjaar(1));
    EXPECT_NE(form.OverdrachtBalans(), nullptr);
    QStringList log = LogFrom(from);
    // The reason for saving follows the blank and is empty here, unlike at closing, where the log
    // names one.
    EXPECT_EQ(log.value(0), QStringLiteral("SaveAll "));
    // The snapshot is taken after the save and before the older year loads, while the registers
    // still hold the last year.
    EXPECT_EQ(log.value(1), QStringLiteral("FillOverdrachtData"));
    EXPECT_TRUE(log.contains("OpenBoekjaarWorkBooks 1"));
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_EQ(Text("stStatusBoekjaar"), QStringLiteral("(voorlopig afgesloten)"));
    EXPECT_EQ(form.findChild<QLabel*>("lblBoekjaarInfo")->text(),
              QStringLiteral("(Boekjaar voorlopig afgesloten)"));

    // Older -> oldest (definitively closed next): the snapshot stays.
    TOverdrachtData* snapshot = form.OverdrachtBalans();
    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(0);
    // The pointers are compared, so the snapshot must be the very same object and not one built
    // again from the older year.
    EXPECT_EQ(form.OverdrachtBalans(), snapshot);
    EXPECT_EQ(Text("stStatusBoekjaar"), QStringLiteral("(afgesloten)"));
    // The forms read the year's state through the window's hooks.
    EXPECT_TRUE(MainWindowHooks().ActiveYearDefinitivelyClosed());
    EXPECT_EQ(MainWindowHooks().ActiveVmeName(), QStringLiteral("Residentie Zonneveld"));

    // Leaving a definitively closed year does not save; back to the last year drops the
    // snapshot; the slot-2 workbooks of the year left are closed first.
    from = Fake->Log.size();
    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(2);
    log = LogFrom(from);
    // The entries are joined, so that SaveAll is found whatever reason stands behind it.
    EXPECT_FALSE(log.join(";").contains("SaveAll"));
    EXPECT_EQ(log.value(0), QStringLiteral("CloseBoekjaarSlot 2"));
    EXPECT_EQ(form.OverdrachtBalans(), nullptr);
    EXPECT_EQ(form.ActiveBoekjaar(), vme->Boekjaar(2));
}

// At 1024 x 768 the association's name in the top bar keeps clear of the notice that a
// provisionally closed year brings, and the notice shows whole.
TEST_F(MainWindowTest, TheNameInTheTopBarKeepsClearOfTheNoticeOfAClosedYear) {
    Fake->DefaultVME = 1;
    TFormMain& form = Create();
    form.resize(1024, 768);
    form.show();
    // Lets the layout take effect; until then the labels do not have the places that belong to
    // this size.
    QCoreApplication::processEvents();
    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(1);
    QCoreApplication::processEvents();
    const QLabel* notice = form.findChild<QLabel*>("lblBoekjaarInfo");
    const QLabel* name = form.findChild<QLabel*>("lblVME");
    ASSERT_EQ(notice->text(), QStringLiteral("(Boekjaar voorlopig afgesloten)"));
    // The width of the text in the label's own font is what it needs; a narrower label would cut
    // the notice off.
    EXPECT_GE(notice->width(), notice->fontMetrics().horizontalAdvance(notice->text()));
    EXPECT_GT(name->geometry().left(), notice->geometry().right())
        << name->geometry().left() << " <= " << notice->geometry().right();
}

// A save that fails must stop the change before anything of the other year is loaded, and the
// choice must go back to the year still open.
TEST_F(MainWindowTest, AFailedSaveKeepsTheYearAndItsChoice) {
    Fake->DefaultVME = 1;
    TFormMain& form = Create();
    // Set after the start-up, so that the failure hits the save made by the change of year.
    Fake->SaveFails = true;
    const qsizetype from = Fake->Log.size();
    form.cbBoekjaarDropDown();
    // Calling the handler does not move the combo box, so its index is changed by hand. Without
    // that, the check for index 2 below would hold even if nothing were put back.
    form.BoekjaarCombo()->setCurrentIndex(0);
    form.cbBoekjaarCloseUp(0);
    EXPECT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(2));
    EXPECT_EQ(form.BoekjaarCombo()->currentIndex(), 2);
    EXPECT_FALSE(LogFrom(from).join(";").contains("LoadTable"));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Disk full"));
}

TEST_F(MainWindowTest, ACorruptYearFolderLeavesNoAssociationAndNoOldRegisters) {
    // Starts with the other association open, so that the test can see its data go when opening
    // association 1 fails.
    Fake->DefaultVME = 2;
    TFormMain& form = Create();
    ASSERT_NE(form.ActiveVME(), nullptr);
    // Association 1 loses a year folder: its table and folders disagree.
    QDir(Fake->DBFolder() + QStringLiteral("/Residentie Zonneveld/20250101-20251231")).removeRecursively();
    const qsizetype from = Fake->Log.size();
    form.OpenVME(1);
    ASSERT_EQ(Messages.Requests().size(), 1);
    // The box names the year and the folder it misses.
    const QString text = Messages.Requests()[0].Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("ERROR 574: Folder Boekjaren corrupted!! ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(map 20250101-20251231)"))) << text.toStdString();
    EXPECT_EQ(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo"));
    EXPECT_TRUE(Text("stNameVME").isEmpty());
    // The old association's workbooks were closed before the new one was read.
    const QStringList log = LogFrom(from);
    // The order counts: the first association is let go before the years of the second are read,
    // so a failure there cannot fall back on it.
    EXPECT_LT(log.indexOf("InitializeWorkBooks"), log.indexOf("ReadBoekjarenTable Residentie Zonneveld"));
    EXPECT_FALSE(log.join(";").contains("LoadTable"));
}

TEST_F(MainWindowTest, AnAssociationNamedAsNoFolderIsNeverLookedForOutsideTheDataFolder) {
    // As a folder name ".." would lead to the parent of the data folder, so this association may
    // not even get as far as having its years read.
    Fake->VMEs.append({3, QStringLiteral(".."), {{D(2026, 1, 1), D(2026, 12, 31)}}});
    TFormMain& form = Create();
    form.OpenVME(3);
    EXPECT_EQ(form.ActiveVME(), nullptr);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Caption, QStringLiteral("VME Selectie"));
    EXPECT_FALSE(Fake->Log.join(";").contains("ReadBoekjarenTable"));
}

TEST_F(MainWindowTest, OpeningAnotherAssociationAsksAboutPendingChanges) {
    Fake->DefaultVME = 2;
    TFormMain& form = Create();
    // One pending table is enough to make the window ask before it lets the association go.
    form.SetSaveOptions({soKavels});
    // Answers are queued before the call that brings up the question. Cancel leaves association 2
    // open.
    Messages.Answer(mrCancel);
    form.OpenVME(1);
    EXPECT_EQ(form.ActiveVME()->ID(), 2);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Wijzigingen Het Anker opslaan?"));

    Messages.Answer(mrNo);
    // Changed workbooks make no difference after the answer No: they are dropped from the list
    // without a save, and the pending flags are cleared with them.
    Fake->Modified = true;
    form.OpenVME(1);
    EXPECT_EQ(form.ActiveVME()->ID(), 1);
    EXPECT_FALSE(Fake->Log.join(";").contains("SaveAll"));
    EXPECT_TRUE(Fake->Log.contains("ClearWorkBookList"));
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
}

// Closes twice: first with Cancel, which leaves the program running, then with Yes, which saves
// and shuts down.
TEST_F(MainWindowTest, ClosingWithPendingChangesAsksAndSavesOnYes) {
    Fake->DefaultVME = 1;
    Fake->WorkbookNames = {"DB_Leveranciers", "DB_VME_MainData"};
    TFormMain& form = Create();
    form.show();
    form.FormShow();
    form.SetSaveOptions({soFacturen});

    Messages.Answer(mrCancel);
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.ApplicationClosing());
    EXPECT_FALSE(Fake->Log.contains("QuitExcel"));

    const qsizetype from = Fake->Log.size();
    Messages.Answer(mrYes);
    EXPECT_TRUE(form.close());
    ASSERT_EQ(Messages.Requests().size(), 2);
    // Index 1, because the cancelled attempt has left the first request in the list.
    const TMessageRequest& ask = Messages.Requests()[1];
    EXPECT_EQ(ask.Caption, QStringLiteral("Mervalo"));
    EXPECT_EQ(ask.Title, QStringLiteral("Wijzigingen opslaan?"));
    EXPECT_EQ(ask.Text, QStringLiteral("Gegevens werden gewijzigd"));
    // The whole tail is compared: the save comes first, then the workbooks are closed in the
    // reverse of their order in WorkbookNames, and the engine is quit last.
    EXPECT_EQ(LogFrom(from), QStringList({"SaveAll Applicatie Afsluiten", "CloseWorkbook DB_VME_MainData",
                                          "CloseWorkbook DB_Leveranciers", "QuitExcel"}));
}

// Answering Yes is not enough to close: when the save fails the window stays open, so the changes
// are still there.
TEST_F(MainWindowTest, AFailedSaveAtClosingKeepsTheProgramRunning) {
    Fake->DefaultVME = 1;
    TFormMain& form = Create();
    form.show();
    form.SetSaveOptions({soFacturen});
    Fake->SaveFails = true;
    Messages.Answer(mrYes);
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(Fake->Log.contains("QuitExcel"));
}

TEST_F(MainWindowTest, SaveOptionsShowInPanelThree) {
    TFormMain& form = Create();
    form.SetSaveOptions({soKavels, soVerkoop, soVerkoopDetails});
    // Kavels stays although the second call did not name it: SetSaveOptions adds to what is
    // pending, and ClearSaveOptions empties it. The names keep the order of the flags, so
    // Rubrieken comes in front.
    EXPECT_EQ(form.StatusText(3), QStringLiteral("Kavels   Verkoop   "));
    form.SetSaveOptions({soRubrieken});
    EXPECT_EQ(form.StatusText(3), QStringLiteral("Rubrieken   Kavels   Verkoop   "));
    form.ClearSaveOptions();
    EXPECT_TRUE(form.StatusText(3).isEmpty());
    EXPECT_EQ(form.StatusText(8), QStringLiteral("Version 1.0.1 (21/5/2026)"));
}

// One unknown transaction makes the button show, so that its disappearance after closing can be
// seen.
TEST_F(MainWindowTest, ClosingTheAssociationEmptiesTheSummary) {
    Fake->DefaultVME = 1;
    Fake->Onbekend = 1;
    TFormMain& form = Create();
    form.FormShow();
    EXPECT_FALSE(form.UpdateBalansenButton()->isHidden());
    form.CloseVME1Click();
    EXPECT_EQ(form.ActiveVME(), nullptr);
    EXPECT_TRUE(form.UpdateBalansenButton()->isHidden());
    EXPECT_TRUE(Text("stNameVME").isEmpty());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo"));
}
} // namespace

namespace {
// The window as a managing agent sees it, saved where MERVALO_SCREENSHOT_DIR names.
// From 1024 x 768 up the status bar keeps its panels inside the window, the version
// readable, and a long association name clear of the notice beside it and of the edge.
TEST_F(MainWindowTest, TheStatusBarAndSummaryFitTheWindow) {
    Fake->VMEs[0].Naam =
        QStringLiteral("Vereniging van Mede-eigenaars Residentie Zonneveld aan de Scheldekaai");
    // The folders go by the association's name, so the longer name needs folders of its own before
    // the start-up looks for them.
    Fake->MakeFolders(Fake->VMEs[0]);
    TFormMain& form = CreateWithFullSummary();
    form.FormShow();
    // Three pending tables give the third panel a long text to find room for.
    form.SetSaveOptions({soFacturen, soZichtRekening, soEigenaars});
    const QString dir = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR");
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800), QSize(1600, 900)}) {
        SCOPED_TRACE(size.width());
        // A maximized window would not keep the size set below, so its state is made normal first.
        form.setWindowState(Qt::WindowNoState);
        form.resize(size);
        QApplication::processEvents();
        // If the window could not take the width, the checks below would judge another size than
        // the trace names.
        ASSERT_EQ(form.width(), size.width());
        QStatusBar* bar = form.statusBar();
        for (int i = 0; i < 9; ++i) {
            const QLabel* panel = bar->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
            ASSERT_NE(panel, nullptr);
            EXPECT_LE(panel->geometry().right(), bar->width()) << "panel " << i;
        }
        const QLabel* version = bar->findChild<QLabel*>(QStringLiteral("StatusPanel8"));
        EXPECT_GE(version->width(), version->fontMetrics().horizontalAdvance(version->text()));
        // An owner's quota, set after the layout, is read in full.
        form.SetStatusText(1, QStringLiteral("Quotiteit: 208/836"));
        QApplication::processEvents();
        const QLabel* quota = bar->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
        // The contents rectangle leaves out the frame and margins, so this measures the room the
        // text really has.
        EXPECT_GE(quota->contentsRect().width(), quota->fontMetrics().horizontalAdvance(quota->text()));
        const QLabel* saves = bar->findChild<QLabel*>(QStringLiteral("StatusPanel3"));
        EXPECT_GE(saves->contentsRect().width(), saves->fontMetrics().horizontalAdvance(saves->text()));
        const QLabel* name = form.SummaryLabel(QStringLiteral("stNameVME"));
        const QLabel* notice = form.SummaryLabel(QStringLiteral("stVerrichting1"));
        ASSERT_TRUE(notice->isVisibleTo(&form));
        // Both labels are compared in their parent's coordinates. They need not keep a set
        // distance, but they may not overlap.
        EXPECT_FALSE(name->geometry().intersects(notice->geometry()));
        EXPECT_GE(name->heightForWidth(name->width()), 0);
        EXPECT_FALSE(name->geometry().intersects(form.SummaryLabel(QStringLiteral("stKBO"))->geometry()));
        const QLabel* title = form.findChild<QLabel*>(QStringLiteral("lblVME"));
        EXPECT_LE(title->geometry().right(), form.centralWidget()->width());
        // The pictures are an extra: without the variable the checks still run, and nothing is
        // written.
        if (!dir.isEmpty()) {
            form.grab().save(dir +
                             QStringLiteral("/mends16-main-%1x%2.png").arg(size.width()).arg(size.height()));
        }
    }
    // The name above a docked form goes when the form closes.
    MainWindowHooks().DockedFormClosed();
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("lblVME"))->isHidden());
}

TEST_F(MainWindowTest, WindowPicture) {
    const QString dir = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        // Ends the test as skipped and not as passed, since without a folder there is nothing to
        // do.
        GTEST_SKIP() << "MERVALO_SCREENSHOT_DIR not set";
    }
    TFormMain& form = CreateWithFullSummary();
    form.resize(1366, 768);
    form.FormShow();
    form.SetSaveOptions({soFacturen, soZichtRekening});
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/mervalo-main-fake.png")));
    TFormVMEList picker(&form);
    // The list goes in before the choice is made, because SetID needs a row to select.
    picker.FillStringGrid(form.VMEList());
    picker.SetID(1);
    picker.show();
    QApplication::processEvents();
    EXPECT_TRUE(picker.grab().save(dir + QStringLiteral("/mervalo-vmelist.png")));
}
} // namespace

namespace {
TEST(VMEPicker, ChoosesByReferenceAndOnlyOutsideTheReferenceColumn) {
    TVMEList list;
    TFormVMEList empty;
    empty.FillStringGrid(list);
    // An empty list still has two rows, the header and one blank row, so the row count does not
    // tell whether there is anything to choose. ID() does, with -1.
    EXPECT_EQ(empty.Grid()->RowCount(), 2);
    EXPECT_EQ(empty.ID(), -1);
    for (const char* caption : {"&Selecteer", "&Eigenschappen", "&Verwijderen"}) {
        EXPECT_FALSE(empty.Button(QString::fromLatin1(caption))->isEnabled()) << caption;
    }

    // IDs that differ from the row numbers 1 and 2, so that a row taken for a reference would
    // show.
    for (int id : {4, 9}) {
        auto vme = std::make_unique<TVME>(id);
        vme->SetNaam(QStringLiteral("VME %1").arg(id));
        list.Add(std::move(vme));
    }
    TFormVMEList picker;
    picker.FillStringGrid(list);
    EXPECT_TRUE(picker.Button(QStringLiteral("&Selecteer"))->isEnabled());
    // A button whose command the window does not offer stays disabled.
    EXPECT_FALSE(picker.Button(QStringLiteral("&Nieuw"))->isEnabled());
    EXPECT_FALSE(picker.Button(QStringLiteral("&Verwijderen"))->isEnabled());
    int removals = 0;
    // The button follows from the handler: once a command is assigned, UpdateButtons() has to run
    // before the button is enabled.
    picker.OnVerwijderen = [&] { ++removals; };
    picker.UpdateButtons();
    ASSERT_TRUE(picker.Button(QStringLiteral("&Verwijderen"))->isEnabled());
    picker.Button(QStringLiteral("&Verwijderen"))->click();
    EXPECT_EQ(removals, 1);
    picker.SetID(9);
    EXPECT_EQ(picker.ID(), 9);
    // Column 0 holds the reference, and a double click there does not accept. Rejected is also the
    // result a dialog starts with, so the accepting click below completes the proof.
    picker.StringGridDblClick(0);
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    // Row 0 is the header, so row 1 is the first association, with ID 4.
    picker.Grid()->SetRow(1);
    picker.StringGridDblClick(1);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.ID(), 4);
}

// The keys of a dialog reach it through its grid: Enter selects the row, Escape cancels.
TEST(VMEPicker, EnterSelectsAndEscapeCancelsFromTheGrid) {
    TVMEList list;
    for (int id : {4, 9}) {
        auto vme = std::make_unique<TVME>(id);
        vme->SetNaam(QStringLiteral("VME %1").arg(id));
        list.Add(std::move(vme));
    }
    // Key_Return is the main key and Key_Enter the one on the keypad; both have to select.
    for (const auto& [key, result] :
         {std::pair{Qt::Key_Return, QDialog::Accepted}, std::pair{Qt::Key_Enter, QDialog::Accepted},
          std::pair{Qt::Key_Escape, QDialog::Rejected}}) {
        // A new picker for each key, as the result of a closed dialog would carry over into the
        // next case.
        TFormVMEList picker;
        picker.FillStringGrid(list);
        // Picks the second row on purpose: if the grid handled the key itself and moved the row,
        // the ID would no longer be 9.
        picker.SetID(9);
        picker.show();
        // The key is sent to the grid and not to the dialog, so it must be passed on from there to
        // have an effect.
        picker.Grid()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(picker.Grid(), key);
        // For Escape the result equals the starting value, so this line is what shows that the key
        // closed the dialog.
        EXPECT_FALSE(picker.isVisible()) << key;
        EXPECT_EQ(picker.result(), result) << key;
        EXPECT_EQ(picker.ID(), 9);
    }
}
} // namespace

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {
// The list opens from the event loop after the first showing, not within FormShow(), so the test
// has to let events run before there is a picker to answer.
TEST_F(MainWindowTest, TheListAtStartupOpensAfterTheFirstShowingAndOpensTheChoice) {
    Fake->ShowListAtStartup = true;
    TFormMain& form = Create();
    form.show();
    form.FormShow();
    // The agent picks association 2 in the picker once it is on screen.
    AnswerModal<TFormVMEList>(
        [&] {
            QElapsedTimer wait;
            wait.start();
            // Ends as soon as an association is open. The limit of five seconds keeps a picker
            // that fails to appear from holding up the run.
            while (!form.ActiveVME() && wait.elapsed() < 5000) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            }
        },
        [](TFormVMEList* picker) {
            // Accepting is what passes the choice on; setting the ID alone only moves the
            // selection.
            picker->SetID(2);
            picker->accept();
        });
    ASSERT_NE(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.ActiveVME()->ID(), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo    -    VME HET ANKER"));
}
} // namespace

namespace {
// Tries the removal twice with the same window and picker: first broken off at the second
// question, then confirmed.
TEST_F(MainWindowTest, RemovingTheOpenAssociationMovesItsFolderAfterTwoConfirmations) {
    Fake->DefaultVME = 1;
    TFormMain& form = Create();
    form.FormShow();
    ASSERT_NE(form.ActiveVME(), nullptr);
    const QString folder = Fake->DBFolder() + QStringLiteral("/Residentie Zonneveld");
    ASSERT_TRUE(QDir(folder).exists());
    TFormVMEList picker(&form);
    picker.FillStringGrid(form.VMEList());
    picker.SetID(1);

    // Cancel at the second question: nothing happens.
    Messages.Answer(mrOk);
    // The answers are used in the order queued: OK for the first question, Cancel for the second.
    Messages.Answer(mrCancel);
    form.BitBtn_VerwijderenClick(picker);
    EXPECT_TRUE(QDir(folder).exists());
    // Both associations are still listed, so neither the folder nor the list was touched before
    // the last confirmation.
    EXPECT_EQ(form.VMEList().Count(), 2);
    ASSERT_EQ(Messages.Requests().size(), 2);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Bent u zeker dat u RESIDENTIE ZONNEVELD wil verwijderen?"));
    EXPECT_EQ(
        Messages.Requests()[1].Text,
        QStringLiteral(
            "Alle gegevens van RESIDENTIE ZONNEVELD zullen worden verwijderd.\nBent u absoluut zeker?"));

    const qsizetype from = Fake->Log.size();
    Messages.Answer(mrOk);
    Messages.Answer(mrOk);
    form.BitBtn_VerwijderenClick(picker);
    EXPECT_FALSE(QDir(folder).exists());
    const QStringList removed =
        QDir(form.Config()->RemovedVMEDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(removed.size(), 1);
    // The folder is moved, not deleted, and its new name has a part in front of the underscore.
    // The test leaves that part open and checks the ending.
    EXPECT_TRUE(removed[0].endsWith(QStringLiteral("_Residentie Zonneveld"))) << removed[0].toStdString();
    EXPECT_EQ(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.VMEList().Count(), 1);
    // The picker was filled again, and its choice has moved to the association that is left.
    EXPECT_EQ(picker.ID(), 2);
    EXPECT_TRUE(LogFrom(from).contains(QStringLiteral("SaveVMEList 1")));
    EXPECT_TRUE(LogFrom(from).contains(QStringLiteral("RemoveOwnSupplier 1")));
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
}
} // namespace

namespace {
// When the association list cannot be written, the removed association's folder goes
// back: the list on disk and the folders never disagree.
TEST_F(MainWindowTest, ARemovalWhoseListCannotBeWrittenPutsTheFolderBack) {
    TFormMain& form = Create();
    const QString folder = Fake->DBFolder() + QStringLiteral("/Het Anker");
    TFormVMEList picker(&form);
    picker.FillStringGrid(form.VMEList());
    picker.SetID(2);
    // Set after Create(), so it strikes when the shortened list is written.
    Fake->VMEListFails = true;
    Messages.Answer(mrOk);
    Messages.Answer(mrOk);
    form.BitBtn_VerwijderenClick(picker);
    EXPECT_TRUE(QDir(folder).exists());
    // Together with the line above: the folder was moved back and not copied, so nothing stays
    // behind among the removed ones.
    EXPECT_TRUE(QDir(form.Config()->RemovedVMEDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(form.VMEList().Count(), 2);
    EXPECT_NE(form.VMEList().FindVME(2), nullptr);
    // Two questions and then the error, so the failed write is reported once.
    ASSERT_EQ(Messages.Requests().size(), 3);
    EXPECT_EQ(Messages.Requests()[2].Caption, QStringLiteral("Foutmelding"));
    EXPECT_EQ(Messages.Requests()[2].Text, QStringLiteral("DB_VME.xlsx: Permission denied"));
    // The association's own supplier goes after the list has been written, so it is left alone
    // when the writing fails.
    EXPECT_FALSE(Fake->Log.contains("RemoveOwnSupplier 2"));
}

// A reader that stops on its own box (an invoice ID it cannot place) leaves its register
// empty: the year is closed as after a numbered error, with that one box.
TEST_F(MainWindowTest, AReaderThatStopsOnItsBoxClosesTheYear) {
    Fake->DefaultVME = 1;
    // Shows a box but throws nothing, so the loading has to notice by itself that the reader gave
    // up.
    Fake->OnLoadTable = [](TYearTable ATable) {
        if (ATable == TYearTable::Facturen) {
            ShowErrorBox(QStringLiteral("Err 191: Invalid Invoice_ID: \"X3\"."));
        }
    };
    TFormMain& form = Create();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Err 191: Invalid Invoice_ID: \"X3\"."));
    EXPECT_EQ(form.ActiveVME(), nullptr);
    // In the reading order this table comes right after Facturen, so its absence shows that
    // loading stopped at once.
    EXPECT_FALSE(Fake->Log.contains("LoadTable Verkoopgegevens"));
    EXPECT_TRUE(Fake->Log.contains("ClearWorkBookList"));
}

TEST_F(MainWindowTest, AYearThatLoadsOnlyInPartIsClosedAndNeverSaved) {
    Fake->DefaultVME = 1;
    TFormMain& form = Create();
    ASSERT_NE(form.ActiveVME(), nullptr);
    // Set after the start-up, so the first year loads whole and the failure comes with the change
    // of year. Here the reader throws, unlike in the test above.
    Fake->OnLoadTable = [](TYearTable ATable) {
        if (ATable == TYearTable::Facturen) {
            throw EMervaloError(QStringLiteral("Error 191: kolommen kloppen niet"));
        }
    };
    form.cbBoekjaarDropDown();
    form.BoekjaarCombo()->setCurrentIndex(1);
    form.cbBoekjaarCloseUp(1);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Error 191: kolommen kloppen niet"));
    EXPECT_EQ(form.ActiveVME(), nullptr);
    // Eigenaars is read before Facturen, so it had been filled when the error came and must have
    // been emptied again.
    EXPECT_EQ(form.Eigenaars().Count(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo"));
    // Nothing is left pending that a later save could write.
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
    // The whole log is searched, since it does not matter here at which point the workbooks were
    // dropped.
    EXPECT_TRUE(LogFrom(0).contains(QStringLiteral("ClearWorkBookList")));
}
} // namespace
