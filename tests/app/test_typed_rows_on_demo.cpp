// A new row typed into a register grid by keyboard alone - each field, Tab, the next, Return
// after the last - is stored as typed: Tab goes from field to field in screen order and passes
// what cannot be typed in, and no row moves under the typing. Where the new row opens a window
// instead (a new owner once a year was closed), that window takes the same keys in the same
// order. Every register form, in the first year and in a year opened by a provisional closing;
// saved, the program started again, the row read back from the form and from the saved
// workbook.
#include "ProgramOnDemoFixture.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"
#include "YearRoad.h"

#include <QApplication>
#include <QJsonArray>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// A register form and the row typed into it: the texts of its fields in screen order, the
// first the record's key, and the saved table that holds the record.
struct TTypedRow {
    const char* Command;
    QStringList Typed;
    const char* Workbook; // "main" or "suppliers"
    const char* Table;
};

class TypedRowsOnDemo : public ProgramOnDemo {
protected:
    TFormBaseParent* Dock(TFormMain& AForm, const char* ACommand) {
        AForm.MenuAction(QLatin1String(ACommand))->trigger();
        EXPECT_TRUE(DockedSettled(AForm));
        auto* form = qobject_cast<TFormBaseParent*>(AForm.CurrentForm());
        if (form) {
            AForm.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&AForm));
            form->StringGrid->setFocus();
            Settle();
        }
        return form;
    }
    // Each key to the widget that has the focus, as the user's keys go.
    static void Key(int AKey) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(AKey));
        Settle();
    }
    static void Keys(const QString& AText) {
        for (const QChar ch : AText) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, ch.toLatin1());
        }
        Settle();
    }
    // Each field typed, Tab to the next, Return after the last.
    static void TypeFields(const QStringList& ATyped) {
        for (int i = 0; i < ATyped.size(); ++i) {
            Keys(ATyped[i]);
            Key(i + 1 < ATyped.size() ? Qt::Key_Tab : Qt::Key_Return);
        }
    }
    // The demo's year closed provisionally through the main window, its transactions first
    // assigned as the closing asks; the next year is the open one.
    void CloseTheFirstYear() {
        std::unique_ptr<TFormMain> form = Start();
        form->RunDialog = RunYearRoadDialog;
        form->BankUI.PickParty = [](TCharacter, const QString&) { return QStringLiteral("E001"); };
        ASSERT_NO_FATAL_FAILURE(CloseYearProvisionally(*form));
        Messages.Clear();
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }
    // The cells of the row whose key (the first cell after the fixed ones, read-only once a
    // year was closed) is AKey, in the key's column and the columns the user types in; empty
    // when there is no such row.
    static QStringList TypedCells(const TFormBaseParent& AForm, const QString& AKey) {
        const TStringGrid* grid = AForm.StringGrid;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
            QStringList cells;
            for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
                if ((c == grid->FixedCols() || AForm.GridCellEditable(c, r)) && grid->ColWidths(c) > 0) {
                    cells << grid->Cells(c, r).trimmed();
                }
            }
            if (!cells.isEmpty() && cells[0] == AKey) {
                return cells;
            }
        }
        return {};
    }
    // The saved rows of ATable holding AKey, by the independent reader.
    QStringList SavedRows(const TTypedRow& ARow, const QString& AYearFolder) {
        const QString path =
            QLatin1String(ARow.Workbook) == QLatin1String("suppliers")
                ? Database + QStringLiteral("/DB_Leveranciers.xlsx")
                : FindWorkbook(Database + QStringLiteral("/VME Residentie Zonneweg/") + AYearFolder,
                               QStringLiteral("DB_MainData_*.xlsx"));
        return TableRowsWithPeer(path, QLatin1String(ARow.Table)).filter(ARow.Typed[0]);
    }
};
} // namespace

TEST_F(TypedRowsOnDemo, ARowTypedFieldByFieldIsStoredAsTyped) {
    const std::vector<TTypedRow> rows = {
        {"Eigenaars1Click", {"E099", "Zoe Tester", "4C"}, "main", "tbl_Eigenaars"},
        {"Kavels1Click", {"A099", "Appartement", "100", "E001", "10", "5", "2"}, "main", "tbl_Kavels"},
        {"Rubrieken1Click", {"Zolder"}, "main", "tbl_Rubrieken"},
        {"Rekeningstelsel1Click", {"699999", "Testrekening", "1"}, "main", "tbl_MAR"},
    };
    for (const bool closed : {false, true}) {
        for (const TTypedRow& row : rows) {
            SCOPED_TRACE(std::string(row.Command) +
                         (closed ? ", a year opened by a provisional closing" : ", the first year"));
            QTemporaryDir root;
            ASSERT_TRUE(Install.Make(root.path()));
            Database = Install.Database;
            if (closed) {
                ASSERT_NO_FATAL_FAILURE(CloseTheFirstYear());
            }
            const QString year =
                closed ? QStringLiteral("20260101-20261231") : QStringLiteral("20250101-20251231");
            {
                std::unique_ptr<TFormMain> form = Start();
                Messages.Clear();
                TFormBaseParent* docked = Dock(*form, row.Command);
                ASSERT_NE(docked, nullptr);
                // Where the new row opens a window to fill in (a new owner once a year was
                // closed), the same keys go there, the last ended with Return; any other
                // window is named and closed.
                bool typedInWindow = false;
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (!modal) return;
                    auto* input = qobject_cast<TFormBaseParent*>(modal);
                    if (input && !typedInWindow && input->FormType() == tInputForm) {
                        typedInWindow = true;
                        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
                        Settle();
                        TypeFields(row.Typed);
                        return;
                    }
                    ADD_FAILURE() << "a window opened: " << modal->windowTitle().toStdString();
                    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
                });
                watch.start(200);
                QTest::mouseClick(docked->spdbtn_AddLine, Qt::LeftButton);
                ASSERT_TRUE(Settled(docked));
                if (!typedInWindow) {
                    ASSERT_TRUE(docked->StringGrid->EditorMode());
                    TypeFields(row.Typed);
                    ASSERT_TRUE(Settled(docked));
                }
                watch.stop();
                EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
                EXPECT_EQ(TypedCells(*docked, row.Typed[0]), row.Typed) << "on the screen";
                form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
                Settle();
                EXPECT_TRUE(form->SaveOptions().IsEmpty());
                Messages.Clear();
                Messages.Answer(mrNo);
                EXPECT_TRUE(form->close());
            }
            const QStringList saved = SavedRows(row, year);
            EXPECT_EQ(saved.size(), 1) << saved.join('\n').toStdString();
            for (const QString& typed : row.Typed) {
                EXPECT_TRUE(saved.value(0).split(QLatin1Char('|')).contains(typed) ||
                            saved.value(0).split(QLatin1Char('|')).contains(typed + QStringLiteral(".0")))
                    << typed.toStdString() << " not in " << saved.value(0).toStdString();
            }
            std::unique_ptr<TFormMain> form = Start();
            ASSERT_EQ(form->ActiveVME()->AantalBoekjaren(), closed ? 2 : 1);
            TFormBaseParent* docked = Dock(*form, row.Command);
            ASSERT_NE(docked, nullptr);
            EXPECT_EQ(TypedCells(*docked, row.Typed[0]), row.Typed) << "after the restart";
            Messages.Answer(mrNo);
            EXPECT_TRUE(form->close());
        }
    }
}
