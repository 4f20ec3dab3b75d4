// A new row typed into a register grid by keyboard alone - each field, Tab, the next, Return
// after the last - is stored as typed: Tab goes from field to field in screen order and passes
// what cannot be typed in, and no row moves under the typing. Every register form, in the
// first year; saved, the program started again, the row read back from the form and from the
// saved workbook.
#include "ProgramOnDemoFixture.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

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
    // The cells of the row whose key (the first cell the user types in) is AKey, in the
    // columns the user types in; empty when there is no such row.
    static QStringList TypedCells(const TFormBaseParent& AForm, const QString& AKey) {
        const TStringGrid* grid = AForm.StringGrid;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
            QStringList cells;
            for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
                if (AForm.GridCellEditable(c, r) && grid->ColWidths(c) > 0) {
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
    {
        for (const TTypedRow& row : rows) {
            SCOPED_TRACE(std::string(row.Command) + ", the first year");
            QTemporaryDir root;
            ASSERT_TRUE(Install.Make(root.path()));
            Database = Install.Database;
            QString year = QStringLiteral("20250101-20251231");
            {
                std::unique_ptr<TFormMain> form = Start();
                Messages.Clear();
                TFormBaseParent* docked = Dock(*form, row.Command);
                ASSERT_NE(docked, nullptr);
                // A modal window the new row opens would hold the test: it is named and closed.
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    if (QWidget* modal = QApplication::activeModalWidget()) {
                        ADD_FAILURE() << "a window opened: " << modal->windowTitle().toStdString();
                        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
                    }
                });
                watch.start(200);
                QTest::mouseClick(docked->spdbtn_AddLine, Qt::LeftButton);
                ASSERT_TRUE(Settled(docked));
                ASSERT_TRUE(docked->StringGrid->EditorMode());
                for (int i = 0; i < row.Typed.size(); ++i) {
                    Keys(row.Typed[i]);
                    Key(i + 1 < row.Typed.size() ? Qt::Key_Tab : Qt::Key_Return);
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
            ASSERT_EQ(form->ActiveVME()->AantalBoekjaren(), 1);
            TFormBaseParent* docked = Dock(*form, row.Command);
            ASSERT_NE(docked, nullptr);
            EXPECT_EQ(TypedCells(*docked, row.Typed[0]), row.Typed) << "after the restart";
            Messages.Answer(mrNo);
            EXPECT_TRUE(form->close());
        }
    }
}
