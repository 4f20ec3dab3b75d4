/*
 * Runs the main window against a demo database on disk and compares what it shows with what the
 * workbooks hold afterwards. The usual path is to make the demo, alter files while no window runs,
 * and then take a TFormMain through FormCreate and FormShow, which load the association. Messages
 * is shared by test and window: it hands out queued answers and records the requests, so an answer
 * must be queued before the call that asks. Save flags set by a test stand for pending changes,
 * which the closing or central save then writes or leaves.
 */
#include "DemoData.h"
#include "Form_BaseParent.h"
#include "Form_Dagboeken.h"
#include "Form_Eigenaars.h"
#include "Form_GlobaleKostenRekening.h"
#include "Form_Leveranciers.h"
#include "Form_MAR.h"
#include "Form_Options.h"
#include "Form_VME.h"
#include "Form_VMEs.h"
#include "GTestQt.h"
#include "ModalWindow.h"
#include "NewAssociation.h"
#include "ProgramOnDemoFixture.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_Eigenaars.h"
#include "Unit_Excel.h"
#include "Unit_Kavels.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersDB.h"
#include "Unit_MAR.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_ProgramServices.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"
#include "Unit_VMEListDB.h"
#include "Unit_WorkBooks.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {
// MakeDemo is not called here, so the two workbooks looked for below have to come from the start
// itself.
TEST_F(ProgramOnDemo, AFreshInstallationGetsItsDatabase) {
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_TRUE(form.DataBaseCheckOk());
    EXPECT_TRUE(QFileInfo::exists(Database + QStringLiteral("/DB_VME.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(Database + QStringLiteral("/DB_Leveranciers.xlsx")));
    EXPECT_EQ(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo"));
    // The managing agent's own record is there from the start.
    const TLeverancier* syndicus = form.Leveranciers().Supplier(QStringLiteral("0"));
    ASSERT_NE(syndicus, nullptr);
    EXPECT_EQ(syndicus->ShortRef(), QStringLiteral("SYNDICUS"));
    EXPECT_TRUE(form.close());
}

TEST_F(ProgramOnDemo, OpensTheDemoAssociationAndSavesAtClosing) {
    MakeDemo();
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    // Adds a failure for each box with its caption, title and text, so that a broken start tells
    // its cause and not just a wrong count.
    for (const TMessageRequest& r : Messages.Requests()) {
        ADD_FAILURE() << r.Caption.toStdString() << ": " << r.Title.toStdString() << " "
                      << r.Text.toStdString();
    }
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mervalo    -    VME VME RESIDENTIE ZONNEWEG"));
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stNummerZichtRek"))->text(),
              QStringLiteral("BE68 5390 0754 7034"));
    EXPECT_GT(form.Leveranciers().Count(), 0);
    // Compared with the register's own count and not with a fixed number, so the check holds when
    // the demo gets more entries.
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stVerrichting3"))->text(),
              QString::number(form.ZichtRekening().Count()));

    // An owner's share against the first class's total, as whole numbers.
    ASSERT_GT(form.Eigenaars().Count(), 0);
    const TEigenaar* owner = form.Eigenaars().Eigenaar(0);
    form.ShowQuotiteitInStatusBar(owner, true);
    EXPECT_EQ(form.StatusText(0), QStringLiteral("Eigenaar: ") + owner->Titel());
    // Both sides of the slash must be whole numbers that do not start with a zero: 125/1000
    // passes, while 12,5/100 and 0/1000 fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quotiteit: [1-9][0-9]*/[1-9][0-9]*$"))
                    .match(form.StatusText(1))
                    .hasMatch())
        << form.StatusText(1).toStdString();
    // Without an owner the share text must be emptied, or the share of the previous owner would
    // stay in the status bar.
    form.ShowQuotiteitInStatusBar(nullptr, true);
    EXPECT_TRUE(form.StatusText(1).isEmpty());

    // A pending table is written when the agent says Yes at closing.
    const QDateTime before = QFileInfo(MainData).lastModified();
    // The file's time was read after the load, so a later time at the end comes from the closing
    // save and not from opening the workbook.
    form.SetSaveOptions({soRubrieken});
    Messages.Answer(mrYes);
    EXPECT_TRUE(form.close());
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Wijzigingen opslaan?"));
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
    EXPECT_GT(QFileInfo(MainData).lastModified(), before);
}
TEST_F(ProgramOnDemo, SwitchingToTheOlderYearLoadsItFromItsOwnSlot) {
    MakeDemo();
    // A second, empty year 2026 after the demo's 2025, made as the year cycle makes one.
    {
        // These objects work on the same files as the window further down. The block ends before
        // that window is built, so that they are released first.
        TKnownFolders folders = TKnownFolders::FromSystem();
        TConfig config(folders);
        ExcelApplication excel;
        TProgramContext context;
        // The slots are built on excel, config and context, so they are declared after them and
        // destroyed before them.
        TWorkBookSlots workbooks(excel, config, context);
        const TDataFolders data(config);
        TVMEList& list = context.VMEList();
        ASSERT_TRUE(
            LoadVMEListFromDB(list, excel, data.GetFullDBPath(dbVMEs), config.DataWorkbookPassword()));
        // A reference and not a copy: the year is added to the association that the context's own
        // list holds.
        TVME& vme = *list.VME(0);
        ASSERT_TRUE(
            data.CreateNewBoekjaarFolder(vme.Naam(), EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)));
        TBoekjaar year;
        year.SetBoekjaarID(2);
        year.SetPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
        workbooks.DBBoekjaarAdd(vme, year);
    }
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    EXPECT_TRUE(Messages.Requests().isEmpty());
    ASSERT_EQ(form.BoekjaarCombo()->count(), 2);
    // The start picks the last year in the list. Indexes run from 0, so Boekjaar(1) is 2026, and
    // the empty owners register confirms that its data was loaded and not that of 2025.
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(1));
    EXPECT_EQ(form.Eigenaars().Count(), 0);

    // The two handlers are called in the order in which a user sets them off: the list opens, then
    // closes on a choice. The argument is the index in the combo box, here 0 for the older year.
    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(0);
    EXPECT_TRUE(Messages.Requests().isEmpty());
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(0));
    EXPECT_GT(form.Eigenaars().Count(), 0);
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stBoekjaar"))->text(), QStringLiteral("2025-2025"));
    EXPECT_NE(form.OverdrachtBalans(), nullptr);

    form.cbBoekjaarDropDown();
    form.cbBoekjaarCloseUp(1);
    EXPECT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(1));
    EXPECT_EQ(form.Eigenaars().Count(), 0);
    // The balance goes with the year: it was there for 2025 and must be null again for 2026, or
    // the switch back would leave figures of the other year in memory.
    EXPECT_EQ(form.OverdrachtBalans(), nullptr);
    EXPECT_TRUE(form.close());
}

// An invoice the reader cannot place stops the invoice load with its box; the year is
// then closed, and no later save can write the invoice table empty over its file.
TEST_F(ProgramOnDemo, AnInvoiceLoadThatStopsLeavesTheInvoicesOnDisk) {
    MakeDemo();
    const int before = InvoiceRowsOnDisk();
    // With too few rows a table written back empty or cut short would hardly differ from the
    // original, and the final comparison would say little.
    ASSERT_GE(before, 3);
    Edit(MainData, [](Workbook& ABook) {
        // A worksheet's Cells takes the row first, so this is cell A6. The grids on the forms have
        // it the other way round, with the column first.
        ABook.Worksheets(QStringLiteral("Facturen")).Cells(6, 1).SetValue(Variant(QStringLiteral("X3")));
    });
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(QStringLiteral("Err 191")));
    EXPECT_EQ(form.ActiveVME(), nullptr);
    // Whatever the user then saves, the invoices stay on disk.
    form.SetSaveOptions({soFacturen, soEigenaars});
    Messages.Answer(mrYes);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(InvoiceRowsOnDisk(), before);
}

// A column a user renamed in a spreadsheet is refused by the table's reader in a box that
// names the workbook and the sheet; whatever the user saves afterwards, that workbook on
// disk stays as he left it.
TEST_F(ProgramOnDemo, ARenamedColumnIsRefusedAndItsWorkbookIsNotWrittenOver) {
    const struct {
        const char* File;  // the suppliers' workbook, or a year workbook by the start of its name
        const char* Sheet; // none: the first owner's sheet
        const char* Column;
    } cases[] = {
        {"DB_Leveranciers", "Leveranciers", "Boekingen"},
        {"DB_MainData", "Dagboeken", "Omschrijving"},
        {"DB_MainData", "Rubrieken", "Rubriek"},
        {"DB_BetalingsOverzicht", nullptr, "Mededeling"},
        {"DB_BetalingsOverzicht", "Leveranciers", "Leverancier ID"},
        {"DB_BetalingsOverzicht", "GrootBoek", "MAR"},
        {"DB_RekeningOverzicht", "ZichtRekening", "Bedrag"},
        {"DB_RekeningOverzicht", "SpaarRekening", "Bedrag"},
    };
    // Gives an empty array when the file cannot be opened, so a workbook that had disappeared
    // would fail the comparison with the stored bytes.
    const auto bytes = [](const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + (c.Sheet ? c.Sheet : "owner"));
        // Each pass starts from an emptied folder, cleared messages and a new demo. Otherwise a
        // column renamed in one pass would still be refused in the next, and the box read there
        // could belong to the wrong case.
        QDir(Database).removeRecursively();
        Messages.Clear();
        MakeDemo();
        const QString file = QString::fromLatin1(c.File);
        // The suppliers' workbook has a fixed name in the database folder. The year workbooks
        // carry the dates in their name, such as DB_MainData_2025010120251231.xlsx, and are found
        // by the start of it.
        const QString path = file == QStringLiteral("DB_Leveranciers")
                                 ? Database + QStringLiteral("/DB_Leveranciers.xlsx")
                                 : YearFile(file);
        ASSERT_FALSE(path.isEmpty());
        // A null pointer gives an empty string here, and that is what starts the search for an
        // owner's sheet below.
        QString sheet = QString::fromLatin1(c.Sheet);
        Edit(path, [&](Workbook& ABook) {
            const Sheets sheets = ABook.Worksheets();
            // Takes the first sheet that has none of the fixed names. When the case names its
            // sheet, the loop does not run at all. The variable is captured by reference because
            // the check of the message needs the name found here.
            for (int i = 1; sheet.isEmpty() && i <= sheets.Count(); ++i) {
                const QString name = sheets.Item(i).Name();
                if (!QStringList{"Index", "Leveranciers", "GrootBoek", "Onbekend", "Template"}.contains(
                        name)) {
                    sheet = name;
                }
            }
            sheets.Item(sheet)
                .ListObjects()
                .Item(1)
                .ListColumns()
                .Item(QString::fromLatin1(c.Column))
                .SetName(QStringLiteral("Gewijzigd"));
        });
        // Read after the edit, since the file with the renamed column is what has to survive, not
        // the demo as it was made.
        const QByteArray stored = bytes(path);

        TFormMain form(std::make_unique<TProgramServices>(Bin));
        form.FormCreate();
        form.FormShow();
        ASSERT_FALSE(Messages.Requests().isEmpty());
        // More boxes may follow; the first one has to name the column, the sheet and the file.
        const QString text = Messages.Requests()[0].Text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("De kolom \"") + QString::fromLatin1(c.Column) +
                                    QStringLiteral("\" ontbreekt")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(" op blad \"") + sheet + QStringLiteral("\" van ") +
                                  QFileInfo(path).fileName()))
            << text.toStdString();
        EXPECT_EQ(form.ActiveVME(), nullptr);

        TSaveOptions everything;
        // Sets each flag by casting the numbers from 0 up to cSaveOptionCount - 1, which counts on
        // the enumeration running from 0 without gaps. With all of them set, the save at closing
        // has a reason to write any table it still allows.
        for (int o = 0; o < cSaveOptionCount; ++o) {
            everything.Include(TSaveOption(o));
        }
        form.SetSaveOptions(everything);
        Messages.Answer(mrYes);
        form.close();
        // Comparing bytes is stricter than comparing rows: a save that kept all the rows but put
        // the old heading back would fail here too.
        EXPECT_EQ(bytes(path), stored);
    }
}

// Each missing sheet of the owners' part is reported once, in its own box.
TEST_F(ProgramOnDemo, AMissingOwnersOrSettlementsSheetShowsOneBox) {
    for (const char* sheet : {"Afrekening", "Eigenaars"}) {
        SCOPED_TRACE(sheet);
        QDir(Database).removeRecursively();
        Messages.Clear();
        MakeDemo();
        // The sheet is removed before the window exists, so the loss is met by the normal load and
        // not by a workbook that is already open.
        Edit(MainData, [sheet](Workbook& ABook) { ABook.Worksheets(QString::fromLatin1(sheet)).Delete(); });
        TFormMain form(std::make_unique<TProgramServices>(Bin));
        form.FormCreate();
        form.FormShow();
        ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
        // The box gives the workbook's short name: DB_MainData.xlsx, although the file on disk has
        // the year's dates in its name.
        EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Tab \"") + QString::fromLatin1(sheet) +
                                                   QStringLiteral("\" bestaat niet in DB_MainData.xlsx"));
        EXPECT_EQ(form.ActiveVME(), nullptr);
        form.close();
    }
}

// A year workbook that cannot be opened is named with its cause, and the association
// closes.
TEST_F(ProgramOnDemo, AYearWorkbookThatCannotOpenIsNamedWithItsCause) {
    const struct {
        const char* Name;
        const char* Prefix;
        const char* Cause;
    } cases[] = {
        {"missing", "DB_RekeningOverzicht", "ontbreekt."},
        {"damaged", "DB_BetalingsOverzicht", "is beschadigd en kan niet worden geopend."},
        {"held", "DB_MainData", "is in gebruik door een ander programma."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Database).removeRecursively();
        Messages.Clear();
        MakeDemo();
        const QString path = YearFile(QString::fromLatin1(c.Prefix));
        ASSERT_FALSE(path.isEmpty());
        // Stays at -1 in the cases that take no lock, so the close further down is skipped for
        // them.
        int held = -1;
        // The names are C strings, for which == would compare addresses. Wrapped in a QByteArray,
        // their text is compared.
        if (QByteArray(c.Name) == "missing") {
            QFile::remove(path);
        } else if (QByteArray(c.Name) == "damaged") {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file is truncated first, so nothing of the real workbook remains behind these
            // bytes. They start with PK as a zip archive does, but no archive follows.
            file.write("PK broken");
        } else {
            held = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            // A flock lock belongs to the open file and not to the process, so it also stands
            // against a lock tried through another open in this same process. LOCK_NB makes the
            // call fail at once instead of waiting when the lock cannot be had.
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        TFormMain form(std::make_unique<TProgramServices>(Bin));
        form.FormCreate();
        form.FormShow();
        // Closing the descriptor drops the lock. It is done before the checks, because a failing
        // ASSERT returns from the test and would leave the workbook held.
        if (held >= 0) ::close(held);
        ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
        EXPECT_EQ(Messages.Requests()[0].Caption, QStringLiteral("Foutmelding"));
        // Only the start of the message is compared, so text after the cause does not matter here.
        EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(
            QStringLiteral("Werkboek \"") + QFileInfo(path).fileName() + QStringLiteral("\" ") +
            QString::fromUtf8(c.Cause)))
            << Messages.Requests()[0].Text.toStdString();
        EXPECT_EQ(form.ActiveVME(), nullptr);
        form.close();
    }
}

// The central save as the program runs it: without an active year the workbooks changed
// at once are still saved and the flags cleared; at shut-down no saved workbook is opened
// again.
TEST_F(ProgramOnDemo, TheCentralSaveWithoutAYearAndAtShutDown) {
    MakeDemo();
    {
        // Has to be in place before the services are built. With these two settings the start
        // opens no association, on which the check for a null year below depends; truncating drops
        // the other settings in the file.
        QFile ini(Temp.path() + QStringLiteral("/home/Mervalo/Mervalo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[General]\nShowVMEs@Startup=0\nDefaultVME=0\n");
    }
    const QString suppliers = Database + QStringLiteral("/DB_Leveranciers.xlsx");
    auto services = std::make_unique<TProgramServices>(Bin);
    // The services are moved into the form on the next line, which empties the pointer. This
    // reference still reaches them for as long as the form lives.
    TProgramServices& program = *services;
    TFormMain form(std::move(services));
    form.FormCreate();
    form.FormShow();
    ASSERT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
    ASSERT_EQ(form.ActiveBoekjaar(), nullptr);
    ASSERT_GT(form.Leveranciers().Count(), 0);
    const QString id = form.Leveranciers().Leverancier(0)->ID();
    // The lambda is called on the spot, so the bytes can be const and the file is closed again
    // before the program writes to it.
    const QByteArray stored = [&] {
        QFile file(suppliers);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    form.WorkbookWrites().UpdateLeveranciersBoekingenDB(id, QStringLiteral("600000"));
    form.SetSaveOptions({soLeveranciers});
    // Confirms that there is something to save. If the update had not marked the workbook, the
    // check after SaveAll would pass without anything having been written.
    ASSERT_TRUE(program.HasModifiedWorkbooks());
    program.SaveAll(false, QString(), true);
    EXPECT_FALSE(program.HasModifiedWorkbooks());
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
    QFile file(suppliers);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The flags being cleared does not show that anything was written; changed bytes on disk do.
    EXPECT_NE(file.readAll(), stored);
    file.close();
    // Saved again open: the program goes on working with it.
    EXPECT_TRUE(program.OpenWorkbookNames().contains(QStringLiteral("DB_Leveranciers")));

    // Saved at closing, it stays closed.
    form.WorkbookWrites().UpdateLeveranciersBoekingenDB(id, QStringLiteral("610000"));
    // The account given just above differs from the first one, 610000 after 600000, so there is a
    // real change for the closing save.
    Messages.Answer(mrYes);
    // Called apart from close(), so that the list of open workbooks can be read between the save
    // and the end of the window.
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_FALSE(program.OpenWorkbookNames().contains(QStringLiteral("DB_Leveranciers")));
    form.close();
}
} // namespace

namespace {
// Before the central save writes, a docked grid form gives its grid back to its register
// and its change mark is cleared; any other widget is left alone.
class TRecordingGridForm : public TFormBaseParent {
public:
    // A count and not a yes or no, so that applying the same form twice would be noticed.
    int Applied = 0;
    void SaveDataToMemory() override { ++Applied; }
};

TEST(CentralSave, TheDockedGridFormIsAppliedFirst) {
    // Qt needs its application object before the first widget is built, so this call comes before
    // the form.
    TestApp();
    TRecordingGridForm form;
    form.SetDataChanged(true);
    ApplyDockedGridForm(&form);
    EXPECT_EQ(form.Applied, 1);
    EXPECT_FALSE(form.DataChanged());
    QWidget other;
    ApplyDockedGridForm(&other);
    // Null is allowed and means that nothing is docked. Like the plain widget before it, it must
    // leave the count at 1.
    ApplyDockedGridForm(nullptr);
    EXPECT_EQ(form.Applied, 1);
}

// The register forms through the real window: open from the menu, change as the agent
// would, the program's own save, close and reopen the association, find the change.
TEST_F(ProgramOnDemo, RegisterChangesSurviveSaveAndReopen) {
    MakeDemo();
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    form.resize(1600, 980);
    ASSERT_NE(form.ActiveVME(), nullptr);
    // Kept for the reopening: after the association is closed ActiveVME() is null and can no
    // longer give the ID.
    const int vmeID = form.ActiveVME()->ID();

    // Owners: rename the first owner in the grid (a single open year allows it).
    form.MenuAction(QStringLiteral("Eigenaars1Click"))->trigger();
    Settle();
    auto* owners = qobject_cast<TFormEigenaars*>(form.CurrentForm());
    ASSERT_NE(owners, nullptr);
    EXPECT_FALSE(owners->SpecialCols().IsReadOnlyCol(1));
    Shot(&form, QStringLiteral("reg1-eigenaars"));
    for (int tab : {1, 2, 3}) {
        owners->PageControl->setCurrentIndex(tab);
        Shot(&form, QStringLiteral("reg1-eigenaars-tab%1").arg(tab));
    }
    owners->PageControl->setCurrentIndex(0);
    const QString oldID = owners->StringGrid->Cells(1, 1);
    QStringList lotsOfOwner;
    // Lots point to their owner by ID. They are noted before the rename, because afterwards the
    // old ID would find none of them; this list is gone through again after the reopening.
    for (int i = 0; i < form.Kavels().Count(); ++i) {
        if (form.Kavels().KavelIndex(i)->EigenaarID() == oldID) {
            lotsOfOwner << form.Kavels().KavelIndex(i)->KavelID();
        }
    }
    // With an empty list the loop at the end would check nothing and still pass.
    ASSERT_FALSE(lotsOfOwner.isEmpty());
    owners->edBriefhoofd->setText(QStringLiteral("Familie Nieuw"));
    // The mark is set by hand because setText does not emit textEdited, as typing in the field
    // would.
    owners->SetDataChanged(true);
    owners->SetStringGridInEditMode(true);
    owners->StringGrid->SetCells(1, 1, QStringLiteral("NIEUW1"));
    // Leaving edit mode is what passes the new ID on: the register must know NIEUW1 after this,
    // while nothing has been saved yet.
    owners->SetStringGridInEditMode(false);
    Settle();
    ASSERT_NE(form.Eigenaars().Owner(QStringLiteral("NIEUW1")), nullptr);

    // Chart of accounts: a new description for account 6 (the picker row it starts on).
    form.MenuAction(QStringLiteral("Rekeningstelsel1Click"))->trigger();
    Settle();
    auto* chart = qobject_cast<TFormMAR*>(form.CurrentForm());
    ASSERT_NE(chart, nullptr);
    Shot(&form, QStringLiteral("reg1-rekeningstelsel"));
    // Row and account are read from the grid and not fixed, so the lookup after the reopening asks
    // for the account that was really changed. Column 1 holds the account and column 2 its
    // description.
    const int row = chart->StringGrid->Row();
    const QString account = chart->StringGrid->Cells(1, row);
    chart->StringGrid->SetCells(2, row, QStringLiteral("Kosten van de VME"));
    chart->SetDataChanged(true);

    // Suppliers: a street for the second listed supplier.
    form.MenuAction(QStringLiteral("Leveranciers2Click"))->trigger();
    Settle();
    auto* suppliers = qobject_cast<TFormLeveranciers*>(form.CurrentForm());
    ASSERT_NE(suppliers, nullptr);
    ASSERT_GT(suppliers->StringGrid->RowCount(), 2);
    suppliers->StringGrid->SetRow(2);
    // The row change is worked off before the street is filled in, so that showing the chosen
    // supplier's details cannot overwrite the new text.
    Settle();
    const QString supplierID = suppliers->StringGrid->Cells(1, 2);
    Shot(&form, QStringLiteral("reg1-leveranciers"));
    suppliers->edStraat->setText(QStringLiteral("Nieuwe Dreef"));
    suppliers->SetDataChanged(true);

    // One save has to gather three changes: those of the owners and the chart, whose screens have
    // been left by now, and that of the suppliers, whose form is still docked.
    form.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    Settle();
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
    // The demo's supplier IDs are whole numbers: the suppliers form opens without a warning.
    for (const TMessageRequest& r : Messages.Requests()) {
        ADD_FAILURE() << r.Caption.toStdString() << ": " << r.Title.toStdString() << " "
                      << r.Text.toStdString();
    }

    // Left out of an ordinary run. It comes after the save and has no checks of its own, so the
    // result of the test does not depend on it.
    if (!qEnvironmentVariable("MERVALO_SCREENSHOT_DIR").isEmpty()) {
        // The modal dialogs of the registers, each closed as soon as it is pictured.
        auto shotModal = [](const QString& AName, const std::function<void()>& AOpen) {
            // A modal dialog does not return to its caller until it is closed, so the picture is
            // taken in a callback that gets the window while it is open.
            AnswerModal(AOpen, [AName](QWidget* modal) {
                if (auto* journals = qobject_cast<TFormDagboeken*>(modal)) {
                    journals->TabControl->setCurrentIndex(2); // the financial journals, four columns
                }
                Shot(modal, AName);
            });
        };
        shotModal(QStringLiteral("reg1-dagboeken"),
                  [&] { form.MenuAction(QStringLiteral("Dagboeken1Click"))->trigger(); });
        shotModal(QStringLiteral("reg1-nieuwe-leverancier"), [&] { suppliers->spdbtn_AddLine->click(); });
        TFormMAR picker(&form);
        picker.SetGridID(QStringLiteral("6"));
        shotModal(QStringLiteral("reg1-selecteer-rekening"), [&] { picker.ShowModal(tSelectForm); });
        TFormEigenaars ownerDialog(&form);
        shotModal(QStringLiteral("reg1-nieuwe-eigenaar"), [&] { ownerDialog.ShowModal(tInputForm); });
        TFormLeveranciers info(&form);
        info.SetLeverancier(form.Leveranciers().Supplier(supplierID));
        shotModal(QStringLiteral("reg1-leverancier-info"), [&] { info.ShowModal(tShowForm); });
        TFormLeveranciers supplierPicker(&form);
        shotModal(QStringLiteral("reg1-selecteer-leverancier"),
                  [&] { supplierPicker.ShowModal(tSelectForm); });
        TFormEigenaars ownerPicker(&form);
        shotModal(QStringLiteral("reg1-selecteer-eigenaar"), [&] { ownerPicker.ShowModal(tSelectForm); });
        TFormEigenaars ownerInfo(&form);
        ownerInfo.SetEigenaar(form.Eigenaars().Owner(QStringLiteral("NIEUW1")));
        shotModal(QStringLiteral("reg1-info-eigenaar"), [&] { ownerInfo.ShowModal(tShowForm); });
    }

    // Closing the association and opening it by its ID loads its registers again, so a change that
    // was only made in memory would be gone below.
    form.CloseVME1Click();
    ASSERT_EQ(form.ActiveVME(), nullptr);
    form.OpenVME(vmeID);
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    const TEigenaar* renamed = form.Eigenaars().Owner(QStringLiteral("NIEUW1"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Briefhoofd(), QStringLiteral("Familie Nieuw"));
    // The old ID has to be gone too: a rename that added a second owner would pass the check on
    // the new one.
    EXPECT_EQ(form.Eigenaars().Owner(oldID), nullptr);
    for (const QString& lot : lotsOfOwner) {
        // The lots were not edited themselves. That they name NIEUW1 shows that the new ID was
        // carried over to them and saved with them.
        EXPECT_EQ(form.Kavels().Kavel(lot)->EigenaarID(), QStringLiteral("NIEUW1")) << lot.toStdString();
    }
    ASSERT_NE(form.MARList().MAR(account), nullptr);
    EXPECT_EQ(form.MARList().MAR(account)->Omschrijving(), QStringLiteral("Kosten van de VME"));
    EXPECT_EQ(form.Leveranciers().Supplier(supplierID)->Straat(), QStringLiteral("Nieuwe Dreef"));

    // What an independent reader finds in the saved workbooks.
    const QStringList ownerRows = TableRowsWithPeer(MainData, QStringLiteral("tbl_Eigenaars"));
    // A row comes as one text with a bar after the ID. Searching with the bar keeps longer IDs
    // out: NIEUW1| does not match NIEUW12|. Exactly one hit also rules out a row that was written
    // twice.
    EXPECT_TRUE(ownerRows.filter(QStringLiteral("NIEUW1|")).size() == 1)
        << ownerRows.join("\n").toStdString();
    EXPECT_TRUE(ownerRows.filter(QStringLiteral("Familie Nieuw")).size() == 1);
    EXPECT_TRUE(TableRowsWithPeer(MainData, QStringLiteral("tbl_MAR"))
                    .filter(QStringLiteral("Kosten van de VME"))
                    .size() == 1);
    EXPECT_TRUE(TableRowsWithPeer(Database + QStringLiteral("/DB_Leveranciers.xlsx"),
                                  QStringLiteral("tbl_Leveranciers"))
                    .filter(QStringLiteral("Nieuwe Dreef"))
                    .size() == 1);
    EXPECT_TRUE(form.close());
}
} // namespace

namespace {
TEST_F(ProgramOnDemo, ANewAssociationFromThePickerGetsItsFilesOpensAndStays) {
    MakeDemo();
    int newID = 0;
    {
        TFormMain form(std::make_unique<TProgramServices>(Bin));
        form.FormCreate();
        form.FormShow();
        ASSERT_NE(form.ActiveVME(), nullptr);
        newID = MakeNewAssociation(form);
        for (const TMessageRequest& r : Messages.Requests()) {
            ADD_FAILURE() << r.Caption.toStdString() << ": " << r.Title.toStdString() << " "
                          << r.Text.toStdString();
        }
        ASSERT_EQ(newID, 2);
        ASSERT_NE(form.ActiveVME(), nullptr);
        EXPECT_EQ(form.ActiveVME()->Naam(), QStringLiteral("De Linde"));
        ASSERT_NE(form.ActiveBoekjaar(), nullptr);
        EXPECT_EQ(form.ActiveBoekjaar()->OVRDate(), EncodeDate(2026, 1, 1));
        EXPECT_EQ(form.ActiveBoekjaar()->AFSDate(), EncodeDate(2026, 12, 31));
        // The folder has a hyphen between the two dates, 20260101-20261231, while the workbooks in
        // it carry the same dates without one.
        const QString year = Database + QStringLiteral("/De Linde/20260101-20261231");
        for (const char* file :
             {"DB_MainData_2026010120261231.xlsx", "DB_BetalingsOverzicht_2026010120261231.xlsx",
              "DB_RekeningOverzicht_2026010120261231.xlsx"}) {
            EXPECT_TRUE(QFileInfo::exists(year + QLatin1Char('/') + QLatin1String(file))) << file;
        }
        // The association has a record of its own among the suppliers, with its ID made negative:
        // association 2 has supplier -2.
        const TLeverancier* own = form.Leveranciers().FindLeverancier(QStringLiteral("-2"));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->ShortRef(), QStringLiteral("LINDE"));
        EXPECT_EQ(own->Naam(), QStringLiteral("De Linde"));
        // No is queued in case the closing asks about saving. The next run must find the
        // association all the same, so its files and its entry in the list cannot wait for that
        // save.
        Messages.Answer(mrNo);
        EXPECT_TRUE(form.close());
    }
    // The next run finds it in the list, with its year and its supplier record.
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    ASSERT_EQ(form.VMEList().Count(), 2);
    EXPECT_NE(form.Leveranciers().FindLeverancier(QStringLiteral("-2")), nullptr);
    // The argument is the association's ID and not its place in the list, where the second entry
    // has index 1.
    form.OpenVME(2);
    ASSERT_NE(form.ActiveVME(), nullptr);
    EXPECT_EQ(form.ActiveVME()->Naam(), QStringLiteral("De Linde"));
    EXPECT_EQ(form.ActiveVME()->Shortref(), QStringLiteral("LINDE"));
    EXPECT_EQ(form.ActiveVME()->AantalBoekjaren(), 1);
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stNummerZichtRek"))->text(),
              QStringLiteral("BE71 0961 2345 6769"));
    Messages.Answer(mrNo);
    EXPECT_TRUE(form.close());
}
} // namespace

namespace {
TEST_F(ProgramOnDemo, TheDatabaseFolderMovesWithTheOpenAssociationAndItsWorkbooks) {
    MakeDemo();
    const QString newFolder = Temp.path() + QStringLiteral("/srv/Database");
    // The new folder is there but empty, so the files found in it later were brought by the
    // program.
    QDir().mkpath(newFolder);
    int id = -1;
    // The first run ends (its lock on the data goes with it) before the next one starts.
    {
        TFormMain form(std::make_unique<TProgramServices>(Bin));
        form.FormCreate();
        form.FormShow();
        ASSERT_NE(form.ActiveVME(), nullptr);
        id = form.ActiveVME()->ID();
        const int suppliers = form.Leveranciers().Count();
        form.SetSaveOptions({soRubrieken});
        // Plays the user in the options dialog. ChooseFolder is replaced before the first button
        // is clicked, so the new folder is returned without a folder dialog that would wait for
        // someone. The dialog's own result then tells the window how it ended.
        form.RunDialog = [&](QDialog& ADialog) {
            auto& dialog = dynamic_cast<TFormOptions&>(ADialog);
            dialog.ChooseFolder = [&](const QString&, const QString&) { return newFolder; };
            dialog.SpeedButton1->click();
            dialog.BitBtn1->click();
            return dialog.result();
        };
        // The pending change is saved first.
        Messages.Answer(mrYes);
        // The dialog, the question about saving, the move and the reopening all happen inside this
        // call, which is why the answer is queued before it and the results can be read straight
        // after it.
        form.SettingsClick();
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_EQ(Messages.Requests()[0].Text,
                  QStringLiteral("Wijzigingen VME Residentie Zonneweg opslaan?"));
        EXPECT_EQ(form.Config()->DBFolder(), newFolder);
        // The old folder itself may stay behind. Hidden entries are not asked for, so a file whose
        // name starts with a dot, such as the lock, would not be listed here.
        EXPECT_TRUE(QDir(Database).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        for (const char* file :
             {"/DB_VME.xlsx", "/DB_Leveranciers.xlsx",
              "/VME Residentie Zonneweg/20250101-20251231/DB_MainData_2025010120251231.xlsx"}) {
            EXPECT_TRUE(QFileInfo::exists(newFolder + QLatin1String(file))) << file;
        }
        // The store and the association opened again from the new place.
        EXPECT_TRUE(form.DataBaseCheckOk());
        ASSERT_NE(form.ActiveVME(), nullptr);
        EXPECT_EQ(form.ActiveVME()->ID(), id);
        EXPECT_GT(form.Eigenaars().Count(), 0);
        // Every supplier came along; writing the settings may add the managing agent's own record.
        EXPECT_GE(form.Leveranciers().Count(), suppliers);
        const QStringList open = form.Services().OpenWorkbookNames();
        EXPECT_FALSE(open.isEmpty());
        // The first save cleared the flag, so it is set again to have the closing ask once more.
        // Together with the question before the move that makes the two requests counted below.
        form.SetSaveOptions({soRubrieken});
        Messages.Answer(mrYes);
        EXPECT_TRUE(form.close());
        EXPECT_EQ(Messages.Requests().size(), 2);
        // Saved into the new place only.
        EXPECT_FALSE(QFileInfo::exists(MainData));
    }

    // The next start works on the moved folder: the association is there, and nothing is
    // made in the old place.
    Messages.Clear();
    {
        TFormMain again(std::make_unique<TProgramServices>(Bin));
        again.FormCreate();
        again.FormShow();
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();
        EXPECT_EQ(again.Config()->DBFolder(), newFolder);
        ASSERT_NE(again.ActiveVME(), nullptr);
        EXPECT_EQ(again.ActiveVME()->ID(), id);
        EXPECT_GT(again.Eigenaars().Count(), 0);
        EXPECT_TRUE(QDir(Database).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        Messages.Answer(mrNo);
        EXPECT_TRUE(again.close());
    }

    // The moved folder gone (a drive not connected): a box naming it, and no fresh empty
    // database anywhere.
    Messages.Clear();
    // The settings still name newFolder, so the next start looks for a folder that no longer
    // exists while its content lies beside it under another name.
    ASSERT_TRUE(QDir().rename(newFolder, newFolder + QStringLiteral(".weg")));
    TFormMain gone(std::make_unique<TProgramServices>(Bin));
    gone.FormCreate();
    gone.FormShow();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Databasemap niet gevonden"));
    // The box shows the path with the separators of the platform, so the expected path is
    // converted in the same way.
    EXPECT_TRUE(Messages.Requests()[0].Text.contains(QDir::toNativeSeparators(newFolder)));
    EXPECT_FALSE(gone.DataBaseCheckOk());
    EXPECT_FALSE(QFileInfo::exists(newFolder));
    EXPECT_TRUE(QDir(Database).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
} // namespace

namespace {
TEST(ProgramServicesExport, AGridBecomesATemporaryWorkbook) {
    TProgramServices services;
    // There is no main window here to do this, so the test starts the spreadsheet side itself and
    // ends it with QuitExcel.
    services.CreateExcelApplication();
    const QString file =
        services.ExportGridToExcel({{QStringLiteral("Naam"), QStringLiteral("Bedrag")},
                                    {QStringLiteral("Dakwerken"), QStringLiteral("€ 12,50")}});
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String("GridData_Temp")));
    // A second application object opens the file, so the value comes from what was stored and not
    // from the memory of the exporting one.
    ExcelApplication excel;
    Workbook book = excel.Workbooks().Open(file);
    // The first inner list becomes row 1 with the headings, so the first cell of data is A2.
    EXPECT_EQ(book.Worksheets(1).Range(QStringLiteral("A2")).Value().ToString(), QStringLiteral("Dakwerken"));
    book.Close();
    QFile::remove(file);
    services.QuitExcel();
}

// The suppliers' rows of the demo's shared workbook.
int SupplierRows(const QString& APath) {
    ExcelApplication excel;
    const Workbook book = excel.Workbooks().Open(APath, DefaultDataWorkbookPassword(), true);
    const ListObject table = book.Worksheets(cLeveranciersSheet).ListObjects().Item(cLeveranciersTable);
    // A table without rows has no data body to ask for, so that case is answered with 0 first.
    return table.HasDataBody() ? table.DataBodyRange().Values().RowCount() : 0;
}

// A supplier removed long ago whose reference a current supplier took again must not
// stop the association from opening, and a save keeps its row.
TEST_F(ProgramOnDemo, ARemovedSupplierSharingAReferenceKeepsTheAssociationAndItsRow) {
    MakeDemo();
    const QString path = Database + QStringLiteral("/DB_Leveranciers.xlsx");
    {
        ExcelApplication excel;
        const Workbook book = excel.Workbooks().Open(path, DefaultDataWorkbookPassword(), true);
        const Worksheet sheet = book.Worksheets(cLeveranciersSheet);
        const ListObject table = sheet.ListObjects().Item(cLeveranciersTable);
        const VariantArray rows = table.DataBodyRange().Values();
        // One row longer than the table. The array counts from 1, so the loops run up to and
        // including the row and column counts, and the last row is left for the added supplier.
        VariantArray more(rows.RowCount() + 1, rows.ColumnCount());
        for (int r = 1; r <= rows.RowCount(); ++r) {
            for (int c = 1; c <= rows.ColumnCount(); ++c)
                more(r, c) = rows(r, c);
        }
        // The added row gets an ID of its own, 900, but takes column 3 from the last existing
        // supplier, so the two share a reference. Columns 44 and 45 mark it as removed, on 1 March
        // 2020. Its other cells are not set.
        const int last = rows.RowCount() + 1;
        more(last, 1) = Variant(QStringLiteral("900"));
        more(last, 3) = rows(rows.RowCount(), 3);
        more(last, 44) = Variant(true);
        more(last, 45) = DateValue(EncodeDate(2020, 3, 1));
        WriteTableBlock(sheet, table, 2, more);
        // The copy is written to the path the book was opened from, so the file on disk now holds
        // the extra row.
        book.SaveCopyAs(path);
    }
    // Counted with the removed supplier already on disk: a demo of 10 suppliers gives 11 here.
    const int rowsBefore = SupplierRows(path);

    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    for (const TMessageRequest& r : Messages.Requests()) {
        ADD_FAILURE() << r.Title.toStdString() << " " << r.Text.toStdString();
    }
    ASSERT_NE(form.ActiveBoekjaar(), nullptr) << "the association opened";
    // The window as the agent sees it, saved where MERVALO_SCREENSHOT_DIR names.
    if (const QString dir = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        form.resize(1366, 768);
        form.show();
        // Lets the new size and the painting take effect before the window is grabbed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/mervalo-demo-association.png")));
    }

    // Nothing in the register was changed, but the flag has the table written at closing. A save
    // that left out removed suppliers would end one row short of rowsBefore.
    form.SetSaveOptions({soLeveranciers});
    Messages.Answer(mrYes);
    EXPECT_TRUE(form.close());
    // Every row stays, the managing agent's record the demo holds among them.
    ASSERT_NE(form.Leveranciers().Supplier(QStringLiteral("0")), nullptr);
    EXPECT_EQ(SupplierRows(path), rowsBefore);
}
// The program's settings reach supplier "0" of the suppliers register and the files of the
// open association.
TEST_F(ProgramOnDemo, TheSettingsReachTheManagingAgentSupplierAndTheAssociationFiles) {
    MakeDemo();
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    ASSERT_NE(form.ActiveVME(), nullptr);
    TConfig& config = *form.Config();
    // A bare file name is placed in the folder of the open association, so the result depends on
    // which one is active.
    EXPECT_EQ(config.GetFileLocation(QStringLiteral("DocLinks.txt")),
              Database + u'/' + form.ActiveVME()->Naam() + QStringLiteral("/DocLinks.txt"));

    // An existing record is deleted from the register first. The one found after the settings are
    // written must then have been made by that call, with its name taken from the settings.
    if (form.Leveranciers().FindLeverancier(cSyndicusSupplierID)) {
        form.Leveranciers().DeleteLeverancier(cSyndicusSupplierID);
    }
    config.WriteConfigToIniFile();
    const TLeverancier* syndicus = form.Leveranciers().FindLeverancier(cSyndicusSupplierID);
    ASSERT_NE(syndicus, nullptr) << "made from the settings";
    EXPECT_EQ(syndicus->ShortRef(), cSyndicusShortRef);
    EXPECT_EQ(syndicus->Naam(), config.SyndicusKantoor());
    EXPECT_TRUE(form.close());
}
} // namespace

// The menu item "Globale Afrekening" docks the statement's screen, whose button makes
// the statement of the demo year with its PDF in the year's folder.
TEST_F(ProgramOnDemo, TheGlobalCostStatementFromTheMenu) {
    // GTEST_SKIP returns from the test and reports it as skipped, so a computer without the office
    // program does not count as a failure.
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    // Drops what the start may have recorded, so that requests 0 and 1 below are those of the
    // statement.
    Messages.Clear();
    form.GlobaleKostenrekening1Click();
    auto* screen = form.findChild<TFormGlobaleKostenrekening*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->lblStatusInfo->text(), QStringLiteral("Globale afrekening (.pdf) nog niet aangemaakt"));
    // Both answers are queued in the order of the boxes, Yes for the question and OK for the
    // report at the end, because the click handler runs through both before it returns.
    Messages.Answer(mrYes);
    Messages.Answer(mrOk);
    screen->spdbtnGlobalReportClick();
    ASSERT_EQ(Messages.Requests().size(), 2) << Messages.Requests().last().Text.toStdString();
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Globale Afrekenen Genereren?"));
    EXPECT_EQ(Messages.Requests()[1].Text, QStringLiteral("Globaal Kostoverzicht succesvol gegenereerd."));
    // The file goes into a sub-folder of the year, beside the main data. Its name ends in the
    // years of the opening and closing date, both 2025 for the demo.
    const QString pdf =
        QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/FacturenLijst_2025-2025.pdf");
    EXPECT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    EXPECT_EQ(screen->GetPDFFileName(), pdf);
    EXPECT_TRUE(screen->spdbtnShowFacturenLijstPDF->isEnabled());
    form.resize(1600, 900);
    QCoreApplication::processEvents();
    SaveShot(form, QStringLiteral("docs-main-globale-afrekening"));
    EXPECT_TRUE(form.close());
}

namespace {
// The lock of a copy that crashed on another computer: the box names that computer and
// the time; No ends this copy and leaves the lock, Yes takes it over and opens the data.
TEST_F(ProgramOnDemo, ALockLeftOnAnotherComputerIsTakenOverOnlyOnRequest) {
    MakeDemo();
    const QString lock = Database + QStringLiteral("/.Mervalo.lock");
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The third line is the name of the computer, which the box has to quote.
        file.write("4242\nmervalo\nkantoor-pc\n");
        file.close();
        // Opened a second time because setFileTime needs an open file, and because the text
        // written before could otherwise still change the time on closing. ReadWrite leaves the
        // content in place. The time set here is shown with the day first, as 02/03/2026 08:15.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2026, 3, 2), QTime(8, 15)), QFileDevice::FileModificationTime));
    }
    // The order matters: No leaves the lock as it was, so the second pass meets the same one, and
    // Yes then replaces it.
    for (const int answer : {mrNo, mrYes}) {
        Messages.Clear();
        Messages.Answer(answer);
        TFormMain form(std::make_unique<TProgramServices>(Bin));
        form.FormCreate();
        form.FormShow();
        // At least one, as the number depends on the answer: No is followed by a second box, Yes
        // by none.
        ASSERT_GE(Messages.Requests().size(), 1);
        const TMessageRequest& ask = Messages.Requests()[0];
        EXPECT_EQ(ask.Title, QStringLiteral("Gegevens vergrendeld door een andere computer"));
        EXPECT_TRUE(ask.Text.contains(QStringLiteral("\"kantoor-pc\" sinds 02/03/2026 08:15")))
            << ask.Text.toStdString();
        if (answer == mrNo) {
            ASSERT_EQ(Messages.Requests().size(), 2);
            EXPECT_EQ(Messages.Requests()[1].Title, QStringLiteral("Mervalo is al gestart"));
            EXPECT_FALSE(form.DataBaseCheckOk());
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().contains("kantoor-pc"));
        } else {
            EXPECT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();
            ASSERT_NE(form.ActiveBoekjaar(), nullptr);
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The lock file is still there, but it no longer names the other computer, so the
            // running copy has put its own in place.
            EXPECT_FALSE(file.readAll().contains("kantoor-pc"));
            Messages.Answer(mrNo);
            EXPECT_TRUE(form.close());
        }
    }
}
} // namespace

// The user's own files in the data folder, named as the program's staging copies are,
// outlive a start, a copy of a workbook made as "cp -p" makes it among them: no record of
// the program's names them. (The program's own copy, left by a killed save, goes: the crash
// tests of the save.)
TEST_F(ProgramOnDemo, AStartKeepsTheUsersFilesNamedLikeAStagingCopy) {
    MakeDemo();
    const QString vme = Database + QStringLiteral("/VME Residentie Zonneweg");
    const QString year = vme + QStringLiteral("/20250101-20251231");
    const auto put = [](const QString& APath, const QByteArray& AText) {
        // Some of the names lie in sub-folders such as Documenten, which are made here when they
        // do not exist yet.
        QDir().mkpath(QFileInfo(APath).absolutePath());
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AText);
    };
    // A plain workbook of the user's, and one of its copies beside it.
    {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Add();
        book.Worksheets(1).Cells(1, 1).SetValue(Variant("mijn notities"));
        book.SaveCopyAs(Database + QStringLiteral("/notes.xlsx"));
        // Saved from the same open book as notes.xlsx, so this is a real workbook under such a
        // name and not just some text.
        book.SaveCopyAs(Database + QStringLiteral("/.notes.xlsx.kladje"));
        book.Close();
    }
    // Each of these names has six characters after its last dot, as in .DB_VME.xlsx.ab12cd. A name
    // added here should keep that form, or it would no longer resemble a staging copy.
    const QStringList texts = {
        Database + QStringLiteral("/.DB_VME.xlsx.ab12cd"),
        Database + QStringLiteral("/.DB_VME.xlsx.backup"),
        Database + QStringLiteral("/.DB_Leveranciers.xlsx.kopie1"),
        Database + QStringLiteral("/.notes.xlsx.123456"),
        vme + QStringLiteral("/.DB_Boekjaren.xlsx.oud001"),
        vme + QStringLiteral("/Documenten/.offerte.xlsx.versie"),
        vme + QStringLiteral("/DocLinks.txt.versie"),
        year + QStringLiteral("/.DB_MainData_2025010120251231.xlsx.concep"),
        year + QStringLiteral("/Afrekeningen/.afrekening.xlsx.oudjes"),
    };
    for (const QString& path : texts)
        put(path, "notities van de syndicus");
    // A copy of the year's main data the user keeps in a sub-folder of the year, named as its
    // staging copy would be, and a link named so.
    const QString mainData = year + QStringLiteral("/DB_MainData_2025010120251231.xlsx");
    const QString deeper = year + QStringLiteral("/Afrekeningen/.DB_MainData_2025010120251231.xlsx.Bewaar");
    ASSERT_TRUE(QFile::copy(mainData, deeper));
    const QString linked = Database + QStringLiteral("/.DB_Leveranciers.xlsx.Koppel");
    ASSERT_TRUE(QFile::link(Database + QStringLiteral("/DB_Leveranciers.xlsx"), linked));
    // And the user's copy of the suppliers' workbook beside it, named as a staging copy.
    const QString own = Database + QStringLiteral("/.DB_Leveranciers.xlsx.QwErTy");
    ASSERT_TRUE(QFile::copy(Database + QStringLiteral("/DB_Leveranciers.xlsx"), own));
    // The link is not in this list, because reading it would give the bytes of the workbook it
    // points to. It has its own check at the end.
    QStringList kept = texts;
    kept << Database + QStringLiteral("/notes.xlsx") << Database + QStringLiteral("/.notes.xlsx.kladje")
         << deeper << own;
    // The contents are read before the window exists, so the comparison covers everything the
    // start does in these folders.
    std::map<QString, QByteArray> bytes;
    for (const QString& path : kept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        bytes[path] = file.readAll();
    }

    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(u'\n').toStdString();
    for (const QString& path : kept) {
        QFile file(path);
        // A file that was removed fails on the open, and one that was written over fails on its
        // bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == bytes[path]) << path.toStdString();
    }
    // Asks about the link itself: a plain copy of the workbook in its place would hold the same
    // bytes, but it would not be a link.
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
