// Ctrl+S while a register form is docked, as the syndicus presses it after typing: what
// the form shows as changed is written, nothing is asked at Exit, and the workbook read
// back from outside (openpyxl after msoffcrypto) and the program opened again hold it.
#include "FormSettled.h"
#include "Form_BaseParent.h"
#include "GTestQt.h"
#include "NewAssociation.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_Dagboeken.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <map>

namespace {

class DockedSave : public ProgramOnDemo {
protected:
    // The window the user works in made active again, as his click into it does: the
    // offscreen platform activates nothing when a dialog goes, and Ctrl+S is a shortcut of
    // the active window.
    static void BackToTheWindow(TFormMain& AForm) {
        AForm.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&AForm));
    }
    static void PressCtrlS(TFormMain& AForm) {
        BackToTheWindow(AForm);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &AForm;
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        Settle();
    }
    // The user's save: Ctrl+S (AWay 0), or "Menu › Save All" chosen with the mouse.
    static void SaveBy(TFormMain& AForm, int AWay) {
        if (AWay == 0) {
            PressCtrlS(AForm);
            return;
        }
        AForm.MenuAction(QStringLiteral("mnu_SaveClick"))->trigger();
        Settle();
    }
    // Every workbook of the installation's data folder, by path, as its bytes on disk.
    std::map<QString, QByteArray> WorkbooksOnDisk() const {
        std::map<QString, QByteArray> books;
        for (QDirIterator it(Database, {QStringLiteral("*.xlsx")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly)) books[file.fileName()] = file.readAll();
        }
        return books;
    }
    // Whether a row of a table of the workbook APath holds both the cells AKey and AValue
    // (numbers compared as their text).
    static bool SavedBeside(const QString& APath, const QString& AKey, const QString& AValue) {
        for (const QJsonValue table : PeerTables(APath, DefaultDataWorkbookPassword())) {
            for (const QJsonValue row : table.toObject().value("rows").toArray()) {
                QStringList cells;
                for (const QJsonValue cell : row.toArray()) {
                    cells << cell.toVariant().toString();
                }
                if (cells.contains(AKey) && cells.contains(AValue)) return true;
            }
        }
        return false;
    }
};

// A register form, the cell typed over in its first row (by each way of saving in turn),
// and the workbook that keeps it: in a row beside the record's key, or in the sheet cell
// named (a class's quotiteit stands above the lots table, in its class's column).
struct TDockedCell {
    const char* Command;
    int Col;
    const char* Typed[2];
    bool InSuppliersBook;
    const char* SheetCell = nullptr;
};

// The seed that found it: the typed row confirmed with Enter, so that the change sits only
// in the form's mark, after a dialog opened and left; then Ctrl+S, or "Menu › Save All".
// Exit asks nothing, the file holds the typed cell beside its record's key, and the
// program opened again shows it.
TEST_F(DockedSave, CtrlSAndSaveAllWriteWhatTheDockedFormChanged) {
    MakeDemo();
    const TDockedCell cases[] = {
        {"Eigenaars1Click", 2, {"Bewaard Eigenaar", "Alles Bewaard"}, false},
        {"Leveranciers2Click", 2, {"BEWAARD", "ALLES"}, true},
        {"Kavels1Click", 6, {"77", "78"}, false},
        {"Rubrieken1Click", 1, {"Bewaarde Soort", "Alle Soort"}, false},
        {"KostKlasse1Click", 2, {"1170", "1171"}, false, "Kavels!F2"},
        {"Rekeningstelsel1Click", 2, {"Bewaarde Rekening", "Alle Rekening"}, false},
    };
    const QString suppliers = Database + QStringLiteral("/DB_Leveranciers.xlsx");
    for (const int way : {0, 1}) {
        SCOPED_TRACE(way == 0 ? "Ctrl+S" : "Save All");
        std::vector<QString> keys;
        {
            std::unique_ptr<TFormMain> form = Start();
            for (const TDockedCell& c : cases) {
                SCOPED_TRACE(c.Command);
                Messages.Clear();
                auto* docked = Open<TFormBaseParent>(*form, c.Command);
                ASSERT_NE(docked, nullptr);
                // A window opened and left, as the walk did before its Ctrl+S.
                form->MenuAction(QStringLiteral("DirLocations1Click"))->trigger();
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w != form.get() && w->isVisible() && w->inherits("TFormShowConfig")) w->close();
                }
                Settle();
                BackToTheWindow(*form);
                TStringGrid* grid = docked->StringGrid;
                const int first = grid->FixedRows();
                keys.push_back(grid->Cells(docked->GridIDCol(), first));
                TypeInGridCell(*docked, c.Col, first, QString::fromLatin1(c.Typed[way]));
                QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
                ASSERT_TRUE(Settled(docked));
                ASSERT_TRUE(docked->DataChanged());
                SaveBy(*form, way);
                ASSERT_TRUE(Settled(docked));
                EXPECT_TRUE(form->SaveOptions().IsEmpty())
                    << SaveOptionsText(form->SaveOptions()).toStdString();
                EXPECT_FALSE(docked->DataChanged());
                EXPECT_TRUE(Messages.Requests().isEmpty())
                    << Texts().join(QStringLiteral("\n")).toStdString();
                form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
                Settle();
            }
            Messages.Clear();
            EXPECT_TRUE(form->close());
            EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
        }
        for (size_t i = 0; i < std::size(cases); ++i) {
            const TDockedCell& c = cases[i];
            SCOPED_TRACE(c.Command);
            const QString typed = QString::fromLatin1(c.Typed[way]);
            // A renamed type is its own key: its row holds the new name.
            const QString key = c.Col == 1 ? typed : keys[i];
            if (c.SheetCell) {
                const QJsonObject cells = PeerCells(MainData, DefaultDataWorkbookPassword());
                EXPECT_EQ(cells.value(QLatin1String(c.SheetCell)).toArray().at(1).toVariant().toString(),
                          typed);
            } else {
                EXPECT_TRUE(SavedBeside(c.InSuppliersBook ? suppliers : MainData, key, typed))
                    << key.toStdString();
            }
        }
        std::unique_ptr<TFormMain> form = Start();
        for (const TDockedCell& c : cases) {
            SCOPED_TRACE(c.Command);
            auto* docked = Open<TFormBaseParent>(*form, c.Command);
            ASSERT_NE(docked, nullptr);
            EXPECT_EQ(docked->StringGrid->Cells(c.Col, docked->StringGrid->FixedRows()),
                      QString::fromLatin1(c.Typed[way]));
        }
        Messages.Clear();
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
    }
}

// The key of the next record typed over the first record's key and left open, then Ctrl+S
// or "Menu › Save All": the form says why it refuses the row, as leaving the row would,
// and stays on it with its mark; no workbook on disk changes. Escape then takes the typing
// back, and Exit asks nothing.
TEST_F(DockedSave, ASaveOnARowTheFormRefusesSavesNothing) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    for (const char* command :
         {"Eigenaars1Click", "Kavels1Click", "Rubrieken1Click", "Rekeningstelsel1Click"}) {
        for (const int way : {0, 1}) {
            SCOPED_TRACE(command);
            SCOPED_TRACE(way == 0 ? "Ctrl+S" : "Save All");
            Messages.Clear();
            auto* docked = Open<TFormBaseParent>(*form, command);
            ASSERT_NE(docked, nullptr);
            TStringGrid* grid = docked->StringGrid;
            const int row = grid->FixedRows();
            const QString key = grid->Cells(docked->GridIDCol(), row);
            const QString other = grid->Cells(docked->GridIDCol(), row + 1);
            ASSERT_FALSE(other.isEmpty());
            const std::map<QString, QByteArray> before = WorkbooksOnDisk();
            TypeInGridCell(*docked, docked->GridIDCol(), row, other);
            ASSERT_TRUE(docked->DataChanged());
            SaveBy(*form, way);
            ASSERT_TRUE(Settled(docked));
            ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(Messages.Requests()[0].Text.contains(other))
                << Texts().join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(docked->DataChanged());
            EXPECT_TRUE(docked->StringGridInEditMode());
            EXPECT_EQ(grid->Cells(docked->GridIDCol(), row), other);
            EXPECT_TRUE(WorkbooksOnDisk() == before);
            Messages.Clear();
            for (int i = 0; i < 2; ++i) {
                QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape);
                ASSERT_TRUE(Settled(docked));
            }
            EXPECT_EQ(grid->Cells(docked->GridIDCol(), row), key);
            EXPECT_FALSE(docked->DataChanged());
            form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
            Settle();
            EXPECT_EQ(form->CurrentForm(), nullptr);
        }
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
}

// On a new association the type "Kavel" is the lot types' only row, which a delete clears
// rather than removes. It is refused there as on every other row, with the reason, and the
// saved workbook still holds it.
TEST_F(DockedSave, TheLotTypeKavelIsRefusedAsTheOnlyRow) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    const std::function<int(QDialog&)> ownRun = form->RunDialog;
    MakeNewAssociation(*form);
    form->RunDialog = ownRun;
    ASSERT_NE(form->ActiveVME(), nullptr);
    ASSERT_EQ(form->Rubrieken().Count(), 1);
    auto* types = Open<TFormBaseParent>(*form, "Rubrieken1Click");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->StringGrid->Cells(1, 1), QStringLiteral("Kavel"));
    BackToTheWindow(*form);
    // A double click into the row, Escape and Enter, as the walk that found it went: the
    // delete button is there.
    TStringGrid* grid = types->StringGrid;
    const QPoint at = GridCellAt(grid, 1, 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(Settled(types));
    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape);
    ASSERT_TRUE(Settled(types));
    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
    ASSERT_TRUE(Settled(types));
    Messages.Clear();
    ASSERT_TRUE(types->spdbtn_Delete->isEnabled());
    Messages.Answer(mrYes);
    QTest::mouseClick(types->spdbtn_Delete, Qt::LeftButton);
    ASSERT_TRUE(Settled(types));
    EXPECT_EQ(Texts(),
              QStringList{QStringLiteral(
                  "|KavelType \"Kavel\" kan niet verwijderd worden: elke nieuwe kavel krijgt dit type.")});
    EXPECT_EQ(types->StringGrid->Cells(1, 1), QStringLiteral("Kavel"));
    PressCtrlS(*form);
    EXPECT_TRUE(form->SaveOptions().IsEmpty());
    EXPECT_EQ(form->Rubrieken().Count(), 1);
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
    QString mainData;
    for (QDirIterator it(Database, {QStringLiteral("DB_MainData_*.xlsx")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/De Linde/"))) mainData = path;
    }
    ASSERT_FALSE(mainData.isEmpty());
    EXPECT_EQ(TableRowsWithPeer(mainData, QStringLiteral("tbl_Rubrieken")),
              QStringList{QStringLiteral("1|Kavel")});
}

} // namespace
