#pragma once
// The fixture that runs the program's own services and main window on the demo.
#include "DemoData.h"
#include "DemoInstallation.h"
#include "ErrorTexts.h"
#include "FormSettled.h"
#include "Form_VME.h"
#include "Form_VMEs.h"
#include "GTestQt.h"
#include "NewAssociation.h"
#include "PeerTables.h"
#include "Screenshots.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_Excel.h"
#include "Unit_ExcelConnection.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramServices.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// The program's own services on a demo installation made from the built templates: the
// whole way from the settings to the summary, and a save at closing.
class ProgramOnDemo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Install.Lay(Temp.path()));
        Database = Install.Database;
        Bin = Install.Bin;
        MainData = Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231/"
                                             "DB_MainData_2025010120251231.xlsx");
    }
    void TearDown() override { TDemoInstallation::Undo(); }
    void MakeDemo() { ASSERT_TRUE(Install.Build()); }
    // The docked form a menu command (named by its handler) opens.
    template <typename TForm> TForm* Open(TFormMain& AForm, const char* AHandler) {
        QAction* action = AForm.MenuAction(QLatin1String(AHandler));
        EXPECT_TRUE(action && action->isEnabled()) << AHandler;
        if (action) {
            action->trigger();
        }
        (void)QTest::qWaitFor([&AForm] { return qobject_cast<TForm*>(AForm.CurrentForm()) != nullptr; },
                              5000);
        TForm* docked = qobject_cast<TForm*>(AForm.CurrentForm());
        if constexpr (std::is_base_of_v<TFormBaseParent, TForm>) {
            EXPECT_TRUE(Settled(docked)) << AHandler;
        }
        return docked;
    }
    // The program's own "Save All", nothing left to save and no message shown, then the
    // window closed.
    void SaveAndClose(std::unique_ptr<TFormMain> AForm) {
        AForm->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        QTest::qWait(50);
        EXPECT_TRUE(AForm->SaveOptions().IsEmpty());
        for (const TMessageRequest& r : Messages.Requests()) {
            ADD_FAILURE() << r.Caption.toStdString() << ": " << r.Text.toStdString();
        }
        Messages.Answer(mrNo);
        EXPECT_TRUE(AForm->close());
        Messages.Clear();
    }
    // Changes a data workbook of the demo as another program would, and saves it.
    void Edit(const QString& APath, const std::function<void(Workbook&)>& AChange) {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(APath, DefaultDataWorkbookPassword());
        AChange(book);
        book.SaveCopyAs(APath + QStringLiteral(".new"));
        book.Close();
        ASSERT_TRUE(QFile::remove(APath));
        ASSERT_TRUE(QFile::rename(APath + QStringLiteral(".new"), APath));
    }
    // The invoice IDs in the invoice sheet of the main data on disk.
    int InvoiceRowsOnDisk() {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(MainData, DefaultDataWorkbookPassword(), true);
        const Worksheet sheet = book.Worksheets(QStringLiteral("Facturen"));
        int rows = 0;
        for (int row = 4; !sheet.Cells(row, 1).Value().ToString().trimmed().isEmpty(); ++row) {
            ++rows;
        }
        book.Close();
        return rows;
    }
    QString YearFile(const QString& APrefix) const {
        const QFileInfo main(MainData);
        const QStringList names = main.dir().entryList({APrefix + QStringLiteral("*.xlsx")}, QDir::Files);
        return names.isEmpty() ? QString() : main.dir().filePath(names[0]);
    }
    QStringList Texts() const {
        QStringList texts;
        for (const TMessageRequest& r : Messages.Requests()) {
            texts << r.Title + QLatin1Char('|') + r.Text;
        }
        return texts;
    }

    // The rows of table ATable in the saved workbook as an independent reader sees them
    // (openpyxl after msoffcrypto decrypted it), each row's cells joined with "|".
    QStringList TableRowsWithPeer(const QString& APath, const QString& ATable) {
        const QJsonObject tables = PeerTables(APath, DefaultDataWorkbookPassword());
        QStringList rows;
        for (const QJsonValue row : tables[ATable].toObject()["rows"].toArray()) {
            QStringList cells;
            for (const QJsonValue c : row.toArray()) {
                cells << c.toVariant().toString();
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The saved rows, by column title, of every table of the workbook APath that hold the
    // cell AMarker, as openpyxl reads them after msoffcrypto.
    std::vector<QJsonObject> SavedRowsWith(const QString& APath, const QString& AMarker) {
        std::vector<QJsonObject> found;
        const QJsonObject tables = PeerTables(APath, DefaultDataWorkbookPassword());
        for (const QJsonValue table : tables) {
            const QJsonArray header = table.toObject().value("header").toArray();
            for (const QJsonValue row : table.toObject().value("rows").toArray()) {
                if (!row.toArray().contains(AMarker)) {
                    continue;
                }
                QJsonObject cells;
                for (int c = 0; c < header.size(); ++c) {
                    cells.insert(header[c].toString(), row.toArray().at(c));
                }
                found.push_back(cells);
            }
        }
        return found;
    }
    // With MERVALO_SCREENSHOT_DIR set, AWidget's picture is saved there as AName.png,
    // to be looked at by eye.
    static void Shot(QWidget* AWidget, const QString& AName) { SaveShot(AWidget, AName); }
    // The docked form settled after a command or a key: what it deferred ran.
    static bool DockedSettled(const TFormMain& AForm) {
        return Settled(qobject_cast<const TFormBaseParent*>(AForm.CurrentForm()));
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // The real main window on the demo installation, shown at a size an agent works at;
    // on the program's own services unless others are given.
    std::unique_ptr<TFormMain> Start(std::unique_ptr<IMainServices> AServices = nullptr) {
        auto form = std::make_unique<TFormMain>(AServices ? std::move(AServices)
                                                          : std::make_unique<TProgramServices>(Bin));
        form->FormCreate();
        form->resize(1400, 900);
        form->show();
        form->FormShow();
        EXPECT_NE(form->ActiveBoekjaar(), nullptr);
        return form;
    }
    // The open year closed provisionally from the main menu, its transactions assigned first
    // by "Update Balansen" (its dialogs answered by the caller's dialog runner), no error
    // shown; the next year is then the open one.
    void CloseYearProvisionally(TFormMain& AForm) {
        AForm.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
        ASSERT_TRUE(AForm.AlleVerrichtingenToegewezen());
        Messages.Clear();
        Messages.Answer(mrYes); // "Doorgaan met voorlopige afsluiting?"
        AForm.MainMenuClick();
        AForm.MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
        ASSERT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
        ASSERT_EQ(AForm.ActiveVME()->AantalBoekjaren(), 2);
    }
    // AText typed into cell (ACol, ARow) of the docked form's grid, the way a user types it:
    // edit mode on, the cell chosen, the old text selected and overtyped.
    static void TypeInGridCell(TFormBaseParent& AForm, int ACol, int ARow, const QString& AText) {
        if (!AForm.StringGridInEditMode()) AForm.spdBtnCanEdit->click();
        ASSERT_TRUE(AForm.StringGridInEditMode());
        TStringGrid* grid = AForm.StringGrid;
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(ACol, ARow));
        ASSERT_TRUE(Settled(&AForm));
        ASSERT_TRUE(grid->EditorMode());
        grid->InplaceEditor()->selectAll();
        QTest::keyClicks(grid->InplaceEditor(), AText);
        ASSERT_TRUE(Settled(&AForm));
    }
    // AAmount typed over the amount of the owner split dialog ASplit (a TFormVerdeling) as a
    // user types it, and the focus moved on to its key box so that the rows follow it.
    template <class TSplitDialog> static void TypeSplitAmount(TSplitDialog& ASplit, const QString& AAmount) {
        ASplit.show();
        Settle();
        ASplit.edBedrag->setFocus();
        ASplit.edBedrag->selectAll();
        QTest::keyClicks(ASplit.edBedrag, AAmount);
        ASplit.cbVerdeelSleutel->setFocus();
        Settle();
    }
    // A new association "De Linde" with empty registers made and opened through the
    // association list, as the agent does it; the dialogs after it run as the program runs them.
    static void OpenNewVME(TFormMain& AForm) {
        const std::function<int(QDialog&)> ownRun = AForm.RunDialog;
        AForm.RunDialog = [](QDialog& ADialog) {
            if (auto* picker = dynamic_cast<TFormVMEList*>(&ADialog)) {
                picker->Button(QStringLiteral("&Nieuw"))->click();
                picker->Button(QStringLiteral("&Selecteer"))->click();
                return picker->result();
            }
            return FillNewVME(ADialog);
        };
        AForm.VMEClick();
        AForm.RunDialog = ownRun;
    }
    // The tables of the saved main-data workbook as openpyxl reads them after msoffcrypto.
    QJsonObject SavedTables() { return PeerTables(MainData, DefaultDataWorkbookPassword()); }
    QTemporaryDir Temp;
    TDemoInstallation Install;
    QString Database;
    QString Bin;
    QString MainData;
    TScriptedMessageService Messages;
};
