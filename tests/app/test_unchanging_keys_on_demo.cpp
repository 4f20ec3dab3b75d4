// A key that leaves a grid cell reading as it did changes nothing a user must save: Delete
// at the end of the text, Backspace at its start, a letter typed and taken back (also after
// the cell was left changed and opened again), a letter a number column refuses. On every register form of
// the real main window, by mouse and keys, no change mark goes up and Close VME asks nothing. A key that does
// change a cell is asked for, saved, and found again after a reopen and in the workbook an independent reader
// opens.
#include "FormSettled.h"
#include "Form_BaseParent.h"
#include "Form_Eigenaars.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Eigenaars.h"
#include "Unit_MAR.h"
#include "Unit_MainTexts.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <functional>

namespace {
// The register forms as the menu docks them.
const std::vector<const char*> cRegisterForms = {
    "Eigenaars1Click",  "Leveranciers2Click",    "Kavels1Click",     "Rubrieken1Click",
    "KostKlasse1Click", "Rekeningstelsel1Click", "mnu_FacturenClick"};

// One key, or text typed, on the widget that has the focus.
struct TKeyStep {
    Qt::Key Key;
    QString Text;
};

// Keys on a cell's editor just opened (its text selected) after which the cell reads as
// it did; ANumberCol: only for a column that takes numbers; AToNextCell: Tab goes to the
// next cell of the row and back (only where the row has one: leaving the row stores it).
struct TUnchangingKeys {
    const char* Name;
    std::vector<TKeyStep> Keys;
    bool NumberCol;
    bool ToNextCell = false;
};

const std::vector<TUnchangingKeys> cUnchangingKeys = {
    {"End, Delete", {{Qt::Key_End, {}}, {Qt::Key_Delete, {}}}, false},
    {"Home, Backspace", {{Qt::Key_Home, {}}, {Qt::Key_Backspace, {}}}, false},
    {"End, a letter, Backspace", {{Qt::Key_End, {}}, {Qt::Key_unknown, "q"}, {Qt::Key_Backspace, {}}}, false},
    // The cell left changed, the mark up; back in it, the change taken back by typing: the
    // grid reads as saved, so the mark is down again.
    {"End, a letter, Tab on, Shift+Tab back, End, Backspace",
     {{Qt::Key_End, {}},
      {Qt::Key_unknown, "q"},
      {Qt::Key_Tab, {}},
      {Qt::Key_Backtab, {}},
      {Qt::Key_End, {}},
      {Qt::Key_Backspace, {}}},
     false,
     true},
    {"End, a letter the number column refuses", {{Qt::Key_End, {}}, {Qt::Key_unknown, "q"}}, true},
    // A number cell only passed through keeps what it showed (a 0 its editor shows empty).
    {"Tab on, Shift+Tab back", {{Qt::Key_Tab, {}}, {Qt::Key_Backtab, {}}}, true},
    {"Escape", {{Qt::Key_Escape, {}}}, true},
};

class UnchangingKeysOnDemo : public ProgramOnDemo {
protected:
    // The register form a menu command docks, its grid taking the keys.
    TFormBaseParent* Dock(TFormMain& AForm, const char* ACommand) {
        auto* form = Open<TFormBaseParent>(AForm, ACommand);
        AForm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&AForm));
        if (form) form->StringGrid->setFocus();
        Settle();
        return form;
    }
    // Close VME, then the program: nothing is asked.
    void CloseVMEAskingNothing(TFormMain& AForm) {
        AForm.MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
        Settle();
        EXPECT_EQ(AForm.ActiveVME(), nullptr);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
        EXPECT_TRUE(AForm.close());
    }
    static QList<QStringList> Rows(const TStringGrid* AGrid) {
        QList<QStringList> rows(AGrid->RowCount());
        for (int r = 0; r < rows.size(); ++r)
            rows[r] = AGrid->RowTexts(r);
        return rows;
    }
    // A click on the cell, then a double click on it, as a user opens a cell to type in:
    // true when the cell's editor is open.
    static bool OpenCell(TFormBaseParent& AForm, int ACol, int ARow) {
        TStringGrid* grid = AForm.StringGrid;
        QPoint at;
        if (!GridCellPoint(grid, ACol, ARow, at)) {
            return false;
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(Settled(&AForm));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(Settled(&AForm));
        return grid->EditorMode() && grid->Col() == ACol && grid->Row() == ARow;
    }
    static void Press(const std::vector<TKeyStep>& AKeys) {
        for (const TKeyStep& k : AKeys) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            if (k.Text.isEmpty()) {
                QTest::keyClick(target, k.Key);
            } else {
                QTest::keyClicks(target, k.Text);
            }
        }
        Settle();
    }
    // Edit mode left with Enter, as a user confirms a cell.
    static void Confirm(TFormBaseParent& AForm) {
        if (AForm.StringGridInEditMode()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(Settled(&AForm));
        }
    }
    // The first row holding a cell that opens for typing, in a column that does (or does
    // not) take numbers, with text in it - for numbers a 0 first, the text their editor
    // changes most; -1 when the form has none.
    static std::pair<int, int> CellToOpen(TFormBaseParent& AForm, bool ANumberCol) {
        for (const bool zero : {ANumberCol, false}) {
            if (const auto cell = CellToOpen(AForm, ANumberCol, zero); cell.first >= 0) {
                return cell;
            }
        }
        return {-1, -1};
    }
    static std::pair<int, int> CellToOpen(TFormBaseParent& AForm, bool ANumberCol, bool AZero) {
        TStringGrid* grid = AForm.StringGrid;
        for (int r = grid->FixedRows(); r < grid->RowCount() && r < grid->FixedRows() + 12; ++r) {
            for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
                TNumType type = c_Integer;
                if (grid->ColWidths(c) <= 0 || grid->Cells(c, r).trimmed().isEmpty() ||
                    (AZero && grid->Cells(c, r) != QLatin1String("0")) || !AForm.GridCellEditable(c, r) ||
                    AForm.SpecialCols().IsNumCol(c, type) != ANumberCol ||
                    AForm.SpecialCols().IsComboCol(c) || AForm.SpecialCols().IsSelectCol(c)) {
                    continue;
                }
                if (OpenCell(AForm, c, r)) {
                    return {c, r};
                }
                Confirm(AForm);
            }
        }
        return {-1, -1};
    }
};
} // namespace

// On every register form, each run of keys that leaves a cell reading as it did, then
// Enter: the grid reads as it did and the form is not marked; closing it raises no save
// flag, and Close VME asks nothing.
TEST_F(UnchangingKeysOnDemo, KeysThatLeaveACellAsItWasMarkNothingAndCloseVMEAsksNothing) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    int tried = 0;
    int numbers = 0;
    int moved = 0;
    for (const char* command : cRegisterForms) {
        SCOPED_TRACE(command);
        TFormBaseParent* docked = Dock(*form, command);
        ASSERT_NE(docked, nullptr);
        const QList<QStringList> shown = Rows(docked->StringGrid);
        for (const TUnchangingKeys& keys : cUnchangingKeys) {
            SCOPED_TRACE(keys.Name);
            const auto [col, row] = CellToOpen(*docked, keys.NumberCol);
            if (col < 0) {
                continue;
            }
            if (keys.ToNextCell) {
                bool next = false;
                for (int c = col + 1; c < docked->StringGrid->ColCount(); ++c) {
                    next = next || docked->GridCellEditable(c, row);
                }
                if (!next) {
                    Confirm(*docked);
                    continue;
                }
                ++moved;
            } else {
                ++(keys.NumberCol ? numbers : tried);
            }
            Press(keys.Keys);
            EXPECT_EQ(docked->StringGrid->Cells(col, row), shown[row][col]);
            EXPECT_FALSE(docked->DataChanged()) << "cell (" << col << ',' << row << ')';
            Confirm(*docked);
            EXPECT_EQ(Rows(docked->StringGrid), shown);
            EXPECT_FALSE(docked->DataChanged()) << "cell (" << col << ',' << row << ')';
        }
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        EXPECT_EQ(form->CurrentForm(), nullptr);
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
    }
    // Five register forms open a text cell on the demo (a supplier's and an invoice's data
    // are typed elsewhere); the lots, the classes, the accounts and the invoices' split have
    // number columns.
    EXPECT_EQ(tried, 3 * 5);
    EXPECT_GE(moved, 3);
    EXPECT_EQ(numbers, 3 * 4);
    CloseVMEAskingNothing(*form);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}

// The name of an owner and of an account changed with Delete at its start
// and a letter at its end: Close VME asks to save, and after "Ja" and a reopen the
// registers hold the new names, as do the workbooks read by openpyxl after msoffcrypto.
TEST_F(UnchangingKeysOnDemo, ACellTheKeysChangeIsAskedForSavedAndReadBack) {
    MakeDemo();
    struct TNamed {
        const char* Command;
        std::function<QString(const TFormMain&, const QString&)> Name;
        QString Workbook;
        const char* Table;
    };
    const std::vector<TNamed> named = {
        {"Eigenaars1Click",
         [](const TFormMain& AForm, const QString& AKey) { return AForm.Eigenaars().Owner(AKey)->Titel(); },
         MainData, "tbl_Eigenaars"},
        {"Rekeningstelsel1Click",
         [](const TFormMain& AForm, const QString& AKey) {
             return AForm.MARList().MAR(AKey)->Omschrijving();
         },
         MainData, "tbl_MAR"},
    };
    std::vector<std::pair<QString, QString>> expected; // key, new name
    std::unique_ptr<TFormMain> form = Start();
    const int vme = form->ActiveVME()->ID();
    Messages.Clear();
    for (const TNamed& n : named) {
        SCOPED_TRACE(n.Command);
        TFormBaseParent* docked = Dock(*form, n.Command);
        ASSERT_NE(docked, nullptr);
        TStringGrid* grid = docked->StringGrid;
        // The second record's name, found by its text.
        const int row = grid->FixedRows() + 1;
        const QString key = grid->Cells(docked->GridIDCol(), row);
        const QString name = n.Name(*form, key);
        int col = -1;
        for (int c = grid->FixedCols(); c < grid->ColCount() && col < 0; ++c) {
            if (grid->Cells(c, row) == name) col = c;
        }
        ASSERT_GE(col, 0) << name.toStdString() << " in " << grid->RowTexts(row).join('|').toStdString();
        ASSERT_TRUE(OpenCell(*docked, col, row));
        Press({{Qt::Key_Home, {}}, {Qt::Key_Delete, {}}, {Qt::Key_End, {}}, {Qt::Key_unknown, "q"}});
        EXPECT_TRUE(docked->DataChanged());
        Confirm(*docked);
        const QString changed = name.mid(1) + QLatin1Char('q');
        expected.emplace_back(key, changed);
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        EXPECT_EQ(form->CurrentForm(), nullptr);
        EXPECT_EQ(n.Name(*form, key), changed);
        EXPECT_FALSE(form->SaveOptions().IsEmpty());
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
    }
    Messages.Answer(mrYes);
    form->MenuAction(QStringLiteral("CloseVME1Click"))->trigger();
    Settle();
    EXPECT_EQ(form->ActiveVME(), nullptr);
    ASSERT_EQ(Texts().size(), 1);
    EXPECT_TRUE(Texts()[0].endsWith(QStringLiteral(" opslaan?"))) << Texts()[0].toStdString();
    Messages.Clear();
    form->OpenVME(vme);
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    for (size_t i = 0; i < named.size(); ++i) {
        SCOPED_TRACE(named[i].Command);
        const auto& [key, name] = expected[i];
        EXPECT_EQ(named[i].Name(*form, key), name);
        const QStringList rows = TableRowsWithPeer(named[i].Workbook, QLatin1String(named[i].Table));
        EXPECT_EQ(
            rows.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(key) +
                                           QStringLiteral("\\|(.*\\|)?") + QRegularExpression::escape(name) +
                                           QStringLiteral("(\\||$)")))
                .size(),
            1)
            << rows.join('\n').toStdString();
    }
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}

// A new association's owners hold one blank row and no owner. What is put into the panes
// beside it - the association's address by its button, a street typed - belongs to no
// record: the form is not marked, closing it flags nothing, and Close VME asks nothing.
TEST_F(UnchangingKeysOnDemo, APaneFilledBesideTheBlankRowOfAnEmptyRegisterLeavesNothingToSave) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    form->activateWindow();
    (void)QTest::qWaitForWindowActive(form.get(), 1000);
    OpenNewVME(*form);
    ASSERT_NE(form->ActiveVME(), nullptr);
    ASSERT_EQ(form->Eigenaars().Count(), 0);
    Messages.Clear();
    const std::vector<std::pair<const char*, std::function<void(TFormEigenaars&)>>> changes = {
        {"the association's address",
         [](TFormEigenaars& AForm) {
             ASSERT_TRUE(AForm.spdbtnCopyAddress->isVisible());
             QTest::mouseClick(AForm.spdbtnCopyAddress, Qt::LeftButton);
         }},
        {"a street typed",
         [](TFormEigenaars& AForm) {
             QTest::mouseClick(AForm.edStraat, Qt::LeftButton);
             QTest::keyClicks(AForm.edStraat, QStringLiteral("Dorpstraat"));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        auto* owners = qobject_cast<TFormEigenaars*>(Dock(*form, "Eigenaars1Click"));
        ASSERT_NE(owners, nullptr);
        change(*owners);
        Settle();
        EXPECT_FALSE(owners->DataChanged());
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        Settle();
        EXPECT_EQ(form->CurrentForm(), nullptr);
        EXPECT_EQ(form->Eigenaars().Count(), 0);
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << SaveOptionsText(form->SaveOptions()).toStdString();
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
    }
    CloseVMEAskingNothing(*form);
}
