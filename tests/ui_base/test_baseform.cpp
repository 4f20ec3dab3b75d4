/*
 * Drives the grid form base class through small subclasses and real key and mouse events, and
 * checks what a user would see. Modal forms run inside AnswerModal, which takes one callable that
 * opens the form and one that acts on it while it is open; values needed afterwards are captured
 * in locals. Docked forms go through TDocked, which shows the form in a container and waits for it
 * to settle after input. TScriptedMessageService records message boxes and supplies their answers,
 * so an answer is set before the action that asks. Grid row 0 holds titles and column 0 row
 * numbers, so records and their fields start at 1.
 */
#include "Form_BaseParent.h"
#include "Form_Test.h"
#include "GTestQt.h"
#include "ModalWindow.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_ScreenHelpers.h"
#include "test_main_app.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

namespace {
// A list of records with a key, a name and an amount; column 0 numbers the rows.
class TListForm : public TFormBaseParent {
public:
    // Fills the grid the way a real list form would and leaves the rest to the base class. The
    // overrides below only record how the base class calls them.
    explicit TListForm(const QList<QStringList>& ARows, QWidget* AOwner = nullptr) : TFormBaseParent(AOwner) {
        setWindowTitle("Eigenaars");
        SetFormTitel("Eigenaars");
        StringGrid->SetColCount(4);
        // At least two rows: the titles and one body row, which stays blank when no records are
        // given. Five records give six rows.
        StringGrid->SetRowCount(std::max<int>(2, ARows.size() + 1));
        StringGrid->SetCells(1, 0, "Code");
        StringGrid->SetCells(2, 0, "Naam");
        StringGrid->SetCells(3, 0, "Bedrag");
        for (int i = 0; i < ARows.size(); ++i) {
            StringGrid->SetCells(0, i + 1, QString::number(i + 1));
            for (int c = 0; c < ARows[i].size(); ++c) {
                // Both indexes shift by one, past the row numbers and the titles: field 0 of
                // record 0 goes to column 1, row 1.
                StringGrid->SetCells(c + 1, i + 1, ARows[i][c]);
            }
        }
    }
    void InitScreen(void* AObject) override {
        ++InitScreenCalls;
        LastInit = AObject;
    }
    // The return value tells the base class whether the record may go; false makes it keep the
    // row.
    bool DeleteObject() override {
        ++DeleteObjectCalls;
        return !RefuseDelete;
    }
    bool RefuseDelete = false;
    int InitScreenCalls = 0;
    int DeleteObjectCalls = 0;
    // Starts as a non-null marker that is never dereferenced, so a test can tell a call with
    // nullptr from no call at all.
    void* LastInit = reinterpret_cast<void*>(1);
};

// The order is relied on by the tests: the keys with a K are in rows 3 and 5, and "B2" is in row
// 2.
QList<QStringList> Owners() {
    return {
        {"A1", "Anna", ""}, {"B2", "Bert", ""}, {"K1", "Karel", ""}, {"C3", "Chris", ""}, {"K2", "Kim", ""}};
}

// A docked form in a shown container, as the main window docks it.
struct TDocked {
    // Declared first so that it is constructed before the widgets and destroyed after them.
    TAppGuard App;
    QWidget Container;
    // A QPointer turns null when the form is deleted elsewhere, which keeps the delete in the
    // destructor valid in that case too.
    QPointer<TListForm> Form;
    explicit TDocked(const QList<QStringList>& ARows) {
        // The layout becomes the property of the container, so nothing has to delete it.
        new QVBoxLayout(&Container);
        Container.resize(900, 600);
        Form = new TListForm(ARows);
        Container.show();
        Form->ShowDocked(&Container);
        EXPECT_TRUE(ShownAndSettled(&Container, Form));
    }
    // Runs before the members are destroyed, so the form goes while its container and the
    // application guard still exist.
    ~TDocked() { delete Form; }
    TStringGrid* Grid() { return Form->StringGrid; }
    void Key(int AKey, Qt::KeyboardModifiers AMods = {}) {
        // Looked up for each key, because the receiver changes when the cell editor opens or
        // closes.
        QWidget* target = GridKeyTarget(Grid());
        QTest::keyClick(target, static_cast<Qt::Key>(AKey), AMods);
        EXPECT_TRUE(Settled(Form));
    }
    void Type(const QString& AText) {
        // Sends one character at a time and asks for the target again before each, since the first
        // character may open an editor that must receive the rest.
        for (QChar ch : AText) {
            QWidget* target = GridKeyTarget(Grid());
            QTest::keyClicks(target, QString(ch));
        }
        EXPECT_TRUE(Settled(Form));
    }
};

// Makes the main window report a closed year, so a test can reach the read-only path without real
// data.
struct TClosedYear : IMainWindowHooks {
    bool ActiveYearDefinitivelyClosed() const override { return true; }
};
} // namespace

// Covers three ways to end a selection: Return gives the key of the current row, Escape clears the
// key even if one was preset, and a double click chooses the row under the mouse.
TEST(BaseFormProtocol, SelectReturnsTheKeyAndCancelGivesNothing) {
    TestApp();
    TScriptedMessageService script;
    {
        TListForm form(Owners());
        form.SetGridIDCol(1);
        // The lower-case key has to find "B2", so the picker opens on row 2. One step down then
        // makes "K1" the result.
        form.SetGridID("b2");
        // A row that cannot occur, so the check fails if the callback never ran.
        int rowAtShow = -1;
        int result = mrNone;
        AnswerModal([&] { result = form.ShowModal(tSelectForm); },
                    [&](QWidget*) {
                        rowAtShow = form.StringGrid->Row();
                        QTest::keyClick(form.StringGrid, Qt::Key_Down);
                        QTest::keyClick(form.StringGrid, Qt::Key_Return);
                    });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(rowAtShow, 2);
        EXPECT_EQ(form.GetGridID(), "K1");
        // The form is closed by now; isVisibleTo asks whether the panel would show if the form
        // did.
        EXPECT_FALSE(form.GeneralPanelHeader->isVisibleTo(&form));
        EXPECT_FALSE(form.GeneralPanelLeft->isVisibleTo(&form));
    }
    {
        TListForm form(Owners());
        form.SetGridID("C3");
        int result = mrNone;
        AnswerModal([&] { result = form.ShowModal(tSelectForm); },
                    [&](QWidget*) { QTest::keyClick(form.StringGrid, Qt::Key_Escape); });
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(form.GetGridID(), "");
    }
    {
        // Letters jump to the next row whose first data column starts with them.
        TListForm form(Owners());
        // From row 1 the letter K goes to row 3, then to row 5, and then wraps around to row 3.
        QVector<int> rows;
        int result = mrNone;
        AnswerModal([&] { result = form.ShowModal(tSelectForm); },
                    [&](QWidget*) {
                        for (int i = 0; i < 3; ++i) {
                            QTest::keyClick(form.StringGrid, Qt::Key_K);
                            rows << form.StringGrid->Row();
                        }
                        form.StringGrid->setFocus();
                        // CellRect gives grid coordinates, while the event goes to the viewport,
                        // so the point has to be mapped or the headers would shift it. The click
                        // lands on the name column, yet the result is the key of that row.
                        QTest::mouseDClick(form.StringGrid->viewport(), Qt::LeftButton, {},
                                           form.StringGrid->viewport()->mapFrom(
                                               form.StringGrid, form.StringGrid->CellRect(2, 2).center()));
                    });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(rows, (QVector<int>{3, 5, 3}));
        EXPECT_EQ(form.GetGridID(), "B2"); // the double click chose row 2
    }
    EXPECT_TRUE(script.Requests().isEmpty());
}

TEST(BaseFormProtocol, SelectIDExactPrefixAndAbsent) {
    TestApp();
    // An exact key wins its own row: "6200" gives 3. A prefix gives the first key that starts with
    // it: "6" gives 2, for "6100". An absent or empty key leaves the picker on row 1.
    const struct {
        QString ID;
        int Row;
    } cases[] = {{"6200", 3}, {"6", 2}, {"7", 1}, {"", 1}};
    for (const auto& c : cases) {
        TListForm form({{"5000", "a", ""}, {"6100", "b", ""}, {"6200", "c", ""}});
        form.SetGridID(c.ID);
        int row = -1;
        AnswerModal([&] { form.ShowModal(tSelectForm); },
                    [&](QWidget*) {
                        row = form.StringGrid->Row();
                        form.reject();
                    });
        EXPECT_EQ(row, c.Row) << c.ID.toStdString();
    }
}

// In input mode the caller's object goes to InitScreen and comes back unchanged, with no grid key.
// In show mode closing the form yields mrCancel and there is likewise no grid.
TEST(BaseFormProtocol, InputReturnsTheObjectAndShowNothing) {
    TestApp();
    int record = 42;
    TListForm input(Owners());
    input.SetInputFormObject(&record);
    bool gridHidden = false;
    int result = mrNone;
    AnswerModal([&] { result = input.ShowModal(tInputForm); },
                [&](QWidget*) {
                    // Read while the form is open, because isVisible is false for every child once
                    // the form has closed.
                    gridHidden = !input.pnlStringGrid->isVisible() && input.PanelInputForm->isVisible();
                    input.BitBtnInputOk->click();
                });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(gridHidden);
    EXPECT_EQ(input.LastInit, &record);
    EXPECT_EQ(input.InputFormObject(), &record);
    EXPECT_EQ(input.GetGridID(), "");

    TListForm show(Owners());
    AnswerModal([&] { result = show.ShowModal(tShowForm); }, [&](QWidget*) { show.close(); });
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(show.pnlStringGrid->isVisibleTo(&show));
}

TEST(BaseFormProtocol, AnchoredPickerSizeAndPlacement) {
    TestApp();
    const QRect work = WorkAreaOf(QRect(0, 0, 10, 10));
    TListForm form({{"A", "a", ""}, {"B", "b", ""}, {"C", "c", ""}});
    // The anchor starts 40 pixels above the bottom of the work area and is 20 high, which leaves
    // too little room for the list below it.
    form.SetModalFormPosition(QRect(work.left() + 50, work.bottom() - 40, 80, 20));
    QRect geometry;
    QRect frame;
    int rowHeight = 0;
    AnswerModal([&] { form.ShowModal(tSelectForm); },
                [&](QWidget*) {
                    geometry = form.geometry();
                    frame = form.frameGeometry();
                    rowHeight = form.StringGrid->DefaultRowHeight();
                    form.reject();
                });
    // The row height scales with the resolution: 40 at 192 PPI, 20 at 96.
    EXPECT_EQ(rowHeight, MulDiv(40, LogicalPPI(&form), 192));
    // One title row plus eight body rows, although the list holds only three records. With rows of
    // 20 pixels that is 180.
    EXPECT_EQ(geometry.height(), (1 + 8) * rowHeight);
    // No room below the anchor: the picker sits above it, one pixel off.
    EXPECT_EQ(frame.y() + frame.height(), work.bottom() - 40 - 1);
    // The anchor's left edge at 50 plus the same offset of one pixel.
    EXPECT_EQ(geometry.x(), work.left() + 51);
}

TEST(BaseForm, DataChangedMarksTheCaptionOnce) {
    TestApp();
    TListForm form(Owners());
    form.SetDataChanged(true);
    // The second call must not add a second asterisk.
    form.SetDataChanged(true);
    EXPECT_EQ(form.windowTitle(), "Eigenaars*");
    form.SetDataChanged(false);
    EXPECT_EQ(form.windowTitle(), "Eigenaars");
    // Only a trailing mark may be removed. The title set next carries none, so it has to survive
    // the reset in full.
    form.SetDataChanged(true);
    form.setWindowTitle("Eigenaars 2024"); // changed meanwhile: nothing real is cut
    form.SetDataChanged(false);
    EXPECT_EQ(form.windowTitle(), "Eigenaars 2024");
}

TEST(BaseForm, AFormsOwnLeftPanelButtonsLookLikeTheBaseButtonsAndGoWhereAsked) {
    TestApp();
    TListForm form(Owners());
    // Without a button to precede, it goes after the existing buttons but before the stretch that
    // pushes them together.
    QToolButton* last = form.AddLeftPanelButton("last", "Onderaan", QStyle::SP_ArrowUp);
    QToolButton* beforeSave =
        form.AddLeftPanelButton("beforeSave", "Voor Save", QStyle::SP_ArrowDown, form.spdbtn_Save);
    auto* layout = qobject_cast<QVBoxLayout*>(form.GeneralPanelLeft->layout());
    ASSERT_NE(layout, nullptr);
    QStringList order;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        // A stretch item has no widget, so it gets a placeholder name; its place at the end is
        // part of the expected order.
        order << (w ? w->objectName() : QStringLiteral("(stretch)"));
    }
    EXPECT_EQ(order, QStringList({"spdbtn_AddLine", "beforeSave", "spdbtn_Save", "spdbtn_Delete",
                                  "SpdBtn_Insert", "last", "(stretch)"}));
    for (QToolButton* b : {last, beforeSave}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->parentWidget(), form.GeneralPanelLeft);
        // Compared with a base button instead of fixed numbers, so the added buttons follow any
        // change to the base. The fixed sizes are checked once, further down.
        EXPECT_EQ(b->size(), form.spdbtn_AddLine->size());
        EXPECT_EQ(b->maximumSize(), form.spdbtn_AddLine->maximumSize());
        EXPECT_EQ(b->iconSize(), form.spdbtn_AddLine->iconSize());
        EXPECT_EQ(b->autoRaise(), form.spdbtn_AddLine->autoRaise());
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(form.spdbtn_AddLine->size(), QSize(48, 48));
    EXPECT_EQ(form.spdbtn_AddLine->iconSize(), QSize(32, 32));
    EXPECT_TRUE(form.spdbtn_AddLine->autoRaise());
    EXPECT_EQ(last->toolTip(), "Onderaan");
    EXPECT_EQ(beforeSave->toolTip(), "Voor Save");
}

TEST(BaseForm, ReadOnlyWhenTheYearIsClosedOrTheCreatorSaysSo) {
    TAppGuard app;
    TClosedYear closed;
    // The hooks are global state. The previous ones are kept and put back after the inner block,
    // once the form that used the closed year is gone; otherwise later tests would see a closed
    // year.
    IMainWindowHooks* previous = SetMainWindowHooks(&closed);
    {
        QWidget container;
        new QVBoxLayout(&container);
        container.show();
        auto* form = new TFormTest();
        auto* keep = new QPushButton("blijft", form);
        // The tag -1 exempts a control from being disabled on a read-only form.
        keep->setProperty("tag", -1);
        form->ShowDocked(&container);
        ASSERT_TRUE(ShownAndSettled(&container, form));
        EXPECT_FALSE(form->FormEditable());
        EXPECT_TRUE(form->Edit1->isReadOnly());
        EXPECT_FALSE(form->spdbtn_AddLine->isEnabled());
        EXPECT_TRUE(keep->isEnabled());
        // Searching changes no data, so it stays available.
        EXPECT_TRUE(form->edSearch->isEnabled());
        EXPECT_FALSE(form->Popup_Edit->isVisible());
        // Asking for edit mode in code has no effect either on a form that is not editable.
        form->SetStringGridInEditMode(true);
        EXPECT_FALSE(form->StringGridInEditMode());
        delete form;
    }
    SetMainWindowHooks(previous);
    TDocked d(Owners());
    EXPECT_TRUE(d.Form->FormEditable());
    TListForm notEditable(Owners());
    // The second route to read-only: the creator forbids editing although the year is open, and
    // showing the form must not switch it back on.
    notEditable.SetFormEditable(false);
    AnswerModal([&] { notEditable.ShowModal(tRegularForm); }, [&](QWidget*) { notEditable.reject(); });
    EXPECT_FALSE(notEditable.FormEditable());
}

// Breaks the unique rule first and the mandatory rule second. Each time the form reports the error
// and stays in edit mode, and only a corrected row lets Return end editing.
TEST(BaseFormEditing, RowChecksReportAndKeepTheRowInEditMode) {
    TScriptedMessageService script;
    TDocked d(Owners());
    d.Form->SpecialCols().AddUniqueCol(1);
    d.Form->SpecialCols().AddMandatoryCol(2);
    d.Grid()->SetRow(2);
    d.Key(Qt::Key_Return); // browse -> edit
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    // Differs from "A1" in row 1 only by case, which still counts as a duplicate.
    d.Grid()->SetCells(1, 2, "a1");
    d.Key(Qt::Key_Return);
    ASSERT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(script.Requests().last().Text, "Error: \"a1\" bestaat reeds in Code!");
    EXPECT_EQ(script.Requests().last().Caption, "Foutmelding");
    EXPECT_TRUE(d.Form->StringGridInEditMode());
    EXPECT_TRUE(d.Form->ErrorState());
    // The cursor goes to the column that caused the error.
    EXPECT_EQ(d.Grid()->Col(), 1);
    d.Key(Qt::Key_Down); // refused: the row stays
    EXPECT_EQ(d.Grid()->Row(), 2);
    d.Grid()->SetCells(1, 2, "B2");
    // Blanks alone count as not filled in. The key is valid again here, so the mandatory check is
    // the one that reports.
    d.Grid()->SetCells(2, 2, "   ");
    d.Key(Qt::Key_Return);
    EXPECT_EQ(script.Requests().last().Text, "Error: Naam is niet ingevuld!");
    d.Grid()->SetCells(2, 2, "Bert");
    d.Key(Qt::Key_Return);
    EXPECT_FALSE(d.Form->StringGridInEditMode());
}

// Follows the row count through adding, abandoning and deleting rows. The count includes the title
// row, so five records give 6.
TEST(BaseFormEditing, NewRowsBlankRowsAndDeleting) {
    TScriptedMessageService script;
    {
        TDocked d({});
        ASSERT_EQ(d.Grid()->RowCount(), 2);
        d.Form->spdbtn_AddLine->click(); // the only, blank row is reused
        EXPECT_EQ(d.Grid()->RowCount(), 2);
        EXPECT_TRUE(d.Form->StringGridInEditMode());
        // A null object shows that InitScreen was called for a new record, since the marker would
        // still be there without a call.
        EXPECT_EQ(d.Form->LastInit, nullptr);
    }
    TDocked d(Owners());
    d.Grid()->SetRow(5);
    d.Key(Qt::Key_Return);
    d.Key(Qt::Key_Down); // a valid last row appends a new one
    // Titles, five records and the new row. Moving down past the last row appends only because
    // that row passed its checks.
    EXPECT_EQ(d.Grid()->RowCount(), 7);
    EXPECT_EQ(d.Grid()->Row(), 6);
    EXPECT_EQ(d.Grid()->Cells(0, 6), "6");
    EXPECT_TRUE(d.Form->DataChanged());
    d.Key(Qt::Key_Up); // leaving the new blank row removes it without a word
    EXPECT_EQ(d.Grid()->RowCount(), 6);
    EXPECT_EQ(d.Grid()->Row(), 5);
    EXPECT_TRUE(script.Requests().isEmpty());
    d.Key(Qt::Key_Return); // leave edit mode

    script.Answer(mrYes);
    d.Grid()->SetRow(2);
    // Counts from here on, so earlier calls cannot blur the check.
    d.Form->DeleteObjectCalls = 0;
    d.Form->spdbtn_Delete->click();
    ASSERT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(script.Requests().last().Text, "Eigenaar \"B2\" verwijderen?");
    EXPECT_EQ(script.Requests().last().Buttons, Buttons(mbYes, mbNo, mbCancel));
    EXPECT_EQ(d.Grid()->RowCount(), 5);
    // The next record moves up into the freed row, and the row number in column 0 is renewed: "K1"
    // was number 3 and is now 2.
    EXPECT_EQ(d.Grid()->Cells(1, 2), "K1");
    EXPECT_EQ(d.Grid()->Cells(0, 2), "2");
    EXPECT_EQ(d.Form->DeleteObjectCalls, 1);
    // With the answer No the row has to stay, and the count remains 5.
    script.Answer(mrNo);
    d.Form->spdbtn_Delete->click();
    EXPECT_EQ(d.Grid()->RowCount(), 5);

    TDocked one({{"X", "x", ""}});
    script.Answer(mrYes);
    one.Form->spdbtn_Delete->click(); // the last remaining row is emptied, not removed
    // The grid keeps its titles and one body row, as it does when it is opened without records.
    EXPECT_EQ(one.Grid()->RowCount(), 2);
    EXPECT_TRUE(one.Grid()->Cells(1, 1).isEmpty());
    EXPECT_EQ(one.Form->DeleteObjectCalls, 1);
    EXPECT_TRUE(one.Form->DataChanged()); // so the removal is saved
    // The emptied row no longer stands for a record, so the screen is initialised with null.
    EXPECT_EQ(one.Form->LastInit, nullptr);
}

// A record the form refuses to delete keeps its row, and every other row keeps its
// place, with the only row as with one of several.
TEST(BaseFormEditing, RefusedDeleteLeavesTheGridAsItWas) {
    TScriptedMessageService script;
    for (const QList<QStringList>& rows : {Owners(), QList<QStringList>{{"X", "x", "12,50"}}}) {
        TDocked d(rows);
        d.Form->RefuseDelete = true;
        // Row 2 of five records, or row 1 when there is only one.
        d.Grid()->SetRow(std::min<int>(2, rows.size()));
        const int row = d.Grid()->Row();
        // A copy of all rows, titles included, taken before the attempt; any shift, renumbering or
        // clearing shows up as a difference.
        QList<QStringList> before;
        for (int r = 0; r < d.Grid()->RowCount(); ++r) {
            before << d.Grid()->RowTexts(r);
        }
        script.Answer(mrYes);
        d.Form->spdbtn_Delete->click();
        ASSERT_EQ(script.Requests().size(), 1);
        // Empties the record of requests, so the count of one holds again in the next round.
        script.Clear();
        EXPECT_EQ(d.Form->DeleteObjectCalls, 1);
        ASSERT_EQ(d.Grid()->RowCount(), before.size());
        for (int r = 0; r < d.Grid()->RowCount(); ++r) {
            EXPECT_EQ(d.Grid()->RowTexts(r), before[r]) << rows.size() << " rows, row " << r;
        }
        EXPECT_EQ(d.Grid()->Row(), row);
        EXPECT_FALSE(d.Form->DataChanged());
    }
}

TEST(BaseFormEditing, AmountsLengthsAndPaste) {
    TScriptedMessageService script;
    TDocked d(Owners());
    d.Form->SpecialCols().AddNumCol(3, c_Currency);
    d.Form->SpecialCols().AddMaxLengthCol(2, 12);
    d.Grid()->SetCurrentCell(3, 1);
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    // The dot is dropped and the x refused, leaving "1234,5". Reading the dot as the decimal sign
    // would turn the amount into about 1,23.
    d.Type("1.234,5x"); // the thousands separator is dropped, not read as the decimal comma
    EXPECT_EQ(d.Grid()->Cells(3, 1), "1234,5");
    d.Key(Qt::Key_Left);
    d.Grid()->SetCol(2); // another cell: the amount shows with two decimals
    ASSERT_TRUE(Settled(d.Form));
    EXPECT_EQ(d.Grid()->Cells(3, 1), "1.234,50");
    d.Grid()->SetCells(2, 1, "123456789012");
    // Closing and reopening the editor makes it take over the text just written to the cell. The
    // cursor then goes to the end, so the next digit would be appended and not replace anything.
    d.Grid()->SetEditorMode(false);
    d.Grid()->SetEditorMode(true);
    d.Grid()->InplaceEditor()->end(false);
    d.Type("3");
    EXPECT_EQ(d.Grid()->Cells(2, 1), "123456789012"); // a 13th character is refused
    d.Key(Qt::Key_Backspace);
    EXPECT_EQ(d.Grid()->Cells(2, 1), "12345678901");
    d.Grid()->SetCol(3);
    ASSERT_TRUE(Settled(d.Form));
    d.Type("0");
    d.Grid()->SetCol(2); // an amount of 0 typed shows empty while editing goes on
    ASSERT_TRUE(Settled(d.Form));
    EXPECT_EQ(d.Grid()->Cells(3, 1), "");

    QApplication::clipboard()->setText("geen getal");
    d.Grid()->SetCol(3);
    ASSERT_TRUE(Settled(d.Form));
    // Text that is no number is refused in an amount column, and the cell stays empty.
    d.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.Grid()->Cells(3, 1), "");
    QApplication::clipboard()->setText("7,25");
    d.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.Grid()->Cells(3, 1), "7,25");
    d.Grid()->SetCol(2);
    ASSERT_TRUE(Settled(d.Form));
    QApplication::clipboard()->setText("veel te lange naam");
    d.Key(Qt::Key_V, Qt::ControlModifier); // pasted text passes the typing rules too
    // The pasted text has 18 characters where 12 are allowed. It is refused whole rather than cut,
    // so the earlier 11 characters remain.
    EXPECT_EQ(d.Grid()->Cells(2, 1), "12345678901");
}

// Opens the list with Alt+Down, chooses an entry with Return, and checks that only the combo
// column changed.
TEST(BaseFormEditing, DropDownWritesIntoItsOwnColumn) {
    TScriptedMessageService script;
    TDocked d(Owners());
    d.Form->SpecialCols().AddComboCol(3, false);
    d.Form->GridListBox()->AddToListBox("Privé");
    d.Form->GridListBox()->AddToListBox("Algemeen");
    d.Grid()->SetCurrentCell(3, 2);
    d.Key(Qt::Key_Return);
    d.Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(d.Form->GridListBox()->isVisible());
    // With two entries the list is no higher than two items plus 6 pixels of margin.
    EXPECT_LE(d.Form->GridListBox()->height(), 2 * d.Form->GridListBox()->ItemHeight() + 6);
    // "Algemeen" was added second but is found at row 0, because the list is kept in sorted order.
    d.Form->GridListBox()->setCurrentRow(0);
    QTest::keyClick(d.Form->GridListBox(), Qt::Key_Return);
    EXPECT_FALSE(d.Form->GridListBox()->isVisible());
    EXPECT_EQ(d.Grid()->Cells(3, 2), "Algemeen");
    EXPECT_EQ(d.Grid()->Cells(2, 2), "Bert");
    EXPECT_TRUE(d.Form->DataChanged());
}

// SearchGrid takes a start row and a direction and returns the matching row, or -1. The start row
// itself takes part: from row 1 the match in row 1 is found.
TEST(BaseFormSearch, TextNumberScopeAndDirection) {
    TScriptedMessageService script;
    TDocked d({{"100", "Anna", ""}, {"205", "Bert", ""}, {"210", "Anna Maria", ""}});
    d.Form->edSearch->setText("anna");
    EXPECT_EQ(d.Form->SearchGrid(1, true), 1);
    EXPECT_EQ(d.Form->lblAantalMatches->text(), "2 matches found");
    EXPECT_EQ(d.Form->SearchGrid(2, true), 3);
    EXPECT_EQ(d.Form->SearchGrid(0, false), -1); // upwards from the first data row ends at the titles
    d.Form->cbWholeWords->setChecked(true);
    d.Form->edSearch->setText("Ann");
    // "Ann" is only part of "Anna", so it no longer matches once whole words are asked for.
    EXPECT_EQ(d.Form->SearchGrid(1, true), -1);
    d.Form->cbWholeWords->setChecked(false);
    // Typing a number searches the key column: "2" skips "100" and stops at "205" in row 2. The
    // match count is hidden in this mode.
    d.Form->FNumericSearchCol = 1;
    d.Form->edSearch->setText("2");
    EXPECT_EQ(d.Form->SearchGrid(1, true), 2);
    EXPECT_FALSE(d.Form->lblAantalMatches->isVisibleTo(d.Form));
    d.Form->cbEntireScope->setChecked(false);
    // The scope list starts at 0 while grid columns with data start at 1, so index 1 means column
    // 2, "Naam".
    d.Form->comboScope->setCurrentIndex(1);
    d.Form->edSearch->setText("bert");
    EXPECT_EQ(d.Form->SearchGrid(1, true), 2);
    d.Grid()->SetCells(2, 0, "Omschrijving"); // the title changed under the list
    EXPECT_THROW(d.Form->SearchGrid(1, true), EMervaloError);
    d.Form->edSearch->setText("  ");
    // A blank search ends before the scope is checked: the title is still the changed one, yet
    // nothing is thrown.
    EXPECT_EQ(d.Form->SearchGrid(1, true), -1);
}

// Every search control reports a scope that no longer matches its column in a box and
// leaves the grid where it was; none lets the error escape.
TEST(BaseFormSearch, AStaleScopeIsReportedByEveryControl) {
    TScriptedMessageService script;
    TDocked d({{"100", "Anna", ""}, {"205", "Bert", ""}});
    d.Form->ShowSearchPanel(true);
    d.Form->cbEntireScope->setChecked(false);
    d.Form->comboScope->setCurrentIndex(1);
    d.Grid()->SetCells(2, 0, "Omschrijving");
    d.Grid()->SetRow(1);
    // Each entry pairs a name for the trace with an action that starts a search in its own way.
    const std::pair<const char*, std::function<void()>> controls[] = {
        {"Enter", [&] { QTest::keyClick(d.Form->edSearch, Qt::Key_Return); }},
        {"live search",
         [&] {
             // Live search is on only while the text changes, so the setText at the start of the
             // next round starts no search. "ber" differs from the "bert" already there because a
             // line edit signals only a real change.
             d.Form->cbLiveSearch->setChecked(true);
             d.Form->edSearch->setText("ber");
             d.Form->cbLiveSearch->setChecked(false);
         }},
        {"down", [&] { d.Form->spdDownClick(); }},
    };
    for (const auto& [name, use] : controls) {
        SCOPED_TRACE(name);
        // Each control has to produce exactly one message, so those of the previous one are
        // cleared first.
        script.Clear();
        d.Form->edSearch->setText("bert");
        EXPECT_NO_THROW(use());
        ASSERT_EQ(script.Requests().size(), 1);
        EXPECT_EQ(script.Requests()[0].Text, "error 411: Invalid Search");
        EXPECT_EQ(d.Grid()->Row(), 1);
    }
}

TEST(BaseFormSort, TitleClicksSortAndKeepTheRecord) {
    TScriptedMessageService script;
    TDocked d({{"K10", "x", ""}, {"K2", "y", ""}, {"K1", "z", ""}});
    d.Grid()->SetRow(2); // K2
    auto clickTitle = [&](int ACol) {
        // The cell centre is in grid coordinates and is mapped to the header's viewport, which is
        // the widget that receives title clicks.
        const QPoint at = d.Grid()->CellRect(ACol, 0).center();
        QWidget* header = d.Grid()->horizontalHeader()->viewport();
        QTest::mouseClick(header, Qt::LeftButton, {}, header->mapFrom(d.Grid(), at));
        EXPECT_TRUE(Settled(d.Form));
    };
    clickTitle(1);
    EXPECT_EQ(d.Form->SortOrder(), soAscending);
    // Digits in keys are compared as numbers: K1, K2, K10. Plain text order would put K10 before
    // K2.
    EXPECT_EQ(d.Grid()->Cells(1, 1), "K1");
    EXPECT_EQ(d.Grid()->Cells(1, 2), "K2");
    EXPECT_EQ(d.Grid()->Cells(1, 3), "K10");
    EXPECT_EQ(d.Grid()->Row(), 2);
    clickTitle(1);
    EXPECT_EQ(d.Form->SortOrder(), soDescending);
    EXPECT_EQ(d.Grid()->Cells(1, 1), "K10");
    // The row numbers belong to the position and not to the record, so they start at 1 again after
    // sorting, while the cursor follows "K2".
    EXPECT_EQ(d.Grid()->Cells(0, 1), "1");
    EXPECT_EQ(d.Grid()->Cells(1, d.Grid()->Row()), "K2");
    // A third click returns column 1 to ascending, which is the state the next click depends on.
    clickTitle(1);
    clickTitle(2); // after an ascending sort another column starts descending
    EXPECT_EQ(d.Form->SortOrder(), soDescending);
    EXPECT_EQ(d.Grid()->Cells(2, 1), "z");
}

// The form is never shown. SetRow reports the refusal by returning false and leaves the cursor on
// row 1.
TEST(BaseFormGate, MovesOfAnInvisibleFormAreRefused) {
    TestApp();
    TListForm form(Owners());
    EXPECT_FALSE(form.StringGrid->SetRow(3));
    EXPECT_EQ(form.StringGrid->Row(), 1);
}

namespace {
// A picker that also supplies a display name, so a test can see where the name of the chosen
// record ends up.
class TPicker : public TListForm {
public:
    using TListForm::TListForm;
    QString SelectedDisplayName() const override { return "naam van " + GetGridID(); }
};
} // namespace

TEST(BaseFormEditing, SelectColumnOpensAPickerNextToTheCell) {
    TScriptedMessageService script;
    TDocked d(Owners());
    QString pickerStartKey;
    // The form creates the picker on demand through this callable and passes itself or one of its
    // widgets as owner.
    d.Form->SpecialCols().AddSelectCol(1, [&](QWidget* AOwner) -> TFormBaseParent* {
        return new TPicker({{"P1", "a", ""}, {"P2", "b", ""}, {"K1", "c", ""}}, AOwner);
    });
    d.Grid()->SetCurrentCell(1, 3); // K1
    const QString nameBefore = d.Grid()->Cells(2, 3);
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    // Entering edit mode alone must not count as a change, or the last check of this test would
    // prove nothing.
    ASSERT_FALSE(d.Form->DataChanged());
    AnswerModal<TFormBaseParent>([&] { d.Key(Qt::Key_Down, Qt::ControlModifier); },
                                 [&](TFormBaseParent* picker) {
                                     pickerStartKey = picker->StringGrid->Cells(1, picker->StringGrid->Row());
                                     // The picker opens on "K1" in its third row, so one step up
                                     // selects "P2".
                                     QTest::keyClick(picker->StringGrid, Qt::Key_Up);
                                     QTest::keyClick(picker->StringGrid, Qt::Key_Return);
                                 });
    EXPECT_EQ(pickerStartKey, "K1"); // opened on the cell's value
    EXPECT_EQ(d.Grid()->Cells(1, 3), "P2");
    // The display name goes into the column right of the key.
    EXPECT_EQ(d.Grid()->Cells(2, 3), "naam van P2");
    EXPECT_TRUE(d.Form->DataChanged());
    EXPECT_FALSE(d.Form->DrawFocusRectangle());
    // Escape on the cell undoes the pick whole: key, name and the form's changed mark.
    d.Key(Qt::Key_Escape);
    EXPECT_EQ(d.Grid()->Cells(1, 3), "K1");
    EXPECT_EQ(d.Grid()->Cells(2, 3), nameBefore);
    EXPECT_FALSE(d.Form->DataChanged());
}

// Uses the real test form, whose search box and edit field are separate controls, to show which
// input marks the data as changed.
TEST(BaseForm, ColumnResizeAndChangeHooks) {
    TScriptedMessageService script;
    TAppGuard app;
    QWidget container;
    new QVBoxLayout(&container);
    container.show();
    auto* form = new TFormTest();
    form->ShowDocked(&container);
    ASSERT_TRUE(ShownAndSettled(&container, form));
    int resized = -1;
    form->SetOnColResize([&](int ACol) { resized = ACol; });
    // Header section 1 belongs to grid column 2, and a section is one pixel wider than the column
    // width: 151 gives 150.
    form->StringGrid->horizontalHeader()->resizeSection(1, 151); // as a drag of column 2's edge does
    EXPECT_EQ(form->StringGrid->ColWidths(2), 150);
    QWidget* header = form->StringGrid->horizontalHeader()->viewport();
    // The resize hook is expected to have run by the end of this click, which supplies the mouse
    // release that a drag would end with.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(Settled(form));
    EXPECT_EQ(resized, 2);

    QTest::keyClicks(form->edSearch, "zoek"); // its own handler: no change of data
    EXPECT_FALSE(form->DataChanged());
    // A pane beside the blank row of an empty grid belongs to no record yet; beside a row
    // that holds one, its edit is a change.
    QTest::keyClicks(form->Edit1, "x");
    EXPECT_FALSE(form->DataChanged());
    // Fills the first data column of the current row, which turns the blank row into a record. The
    // same keystroke as before now counts as a change.
    form->StringGrid->SetCells(form->StringGrid->FixedCols(), form->StringGrid->Row(), "a");
    QTest::keyClicks(form->Edit1, "x");
    EXPECT_TRUE(form->DataChanged());
    QTest::keyClick(form->Edit1, Qt::Key_Return); // a docked form is not a dialog that Enter ends
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowTitle().endsWith('*'));
    form->close();
    EXPECT_TRUE(Settled(form));
}

// Follows one docked form from restoring a cell to the search keys. The row has to be out of edit
// mode before the search begins.
TEST(BaseFormEditing, EscapeRestoresAndSearchBarKeys) {
    TScriptedMessageService script;
    TDocked d(Owners());
    d.Grid()->SetCurrentCell(2, 2);
    d.Key(Qt::Key_Return);
    ASSERT_TRUE(d.Form->StringGridInEditMode());
    // Typing into a cell that was just entered replaces its text instead of adding to it.
    d.Type("x");
    EXPECT_EQ(d.Grid()->Cells(2, 2), "x");
    d.Key(Qt::Key_Escape); // the cell gets the text it had when entered
    EXPECT_EQ(d.Grid()->Cells(2, 2), "Bert");
    d.Key(Qt::Key_Return);
    ASSERT_FALSE(d.Form->StringGridInEditMode());

    d.Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(d.Form->PanelSearch->isVisible());
    EXPECT_TRUE(d.Form->edSearch->hasFocus());
    QTest::keyClicks(d.Form->edSearch, "k");
    QTest::keyClick(d.Form->edSearch, Qt::Key_Return); // from the top, focus to the grid
    // Only "Karel" in row 3 and "Kim" in row 5 contain a k. Return finds the first from the top,
    // F3 goes on to the second, and Ctrl+F3 goes back.
    EXPECT_EQ(d.Grid()->Row(), 3);
    EXPECT_TRUE(d.Grid()->hasFocus());
    d.Key(Qt::Key_F3);
    EXPECT_EQ(d.Grid()->Row(), 5);
    d.Key(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(d.Grid()->Row(), 3);
    d.Form->edSearch->setFocus();
    QTest::keyClick(d.Form->edSearch, Qt::Key_Escape);
    EXPECT_FALSE(d.Form->PanelSearch->isVisible());
}

TEST(BaseFormEditing, DropDownHeightAndWheel) {
    TScriptedMessageService script;
    TDocked d(Owners());
    TBaseListBox* list = d.Form->GridListBox();
    for (int i = 0; i < 5; ++i) {
        list->AddToListBox(QString("post %1").arg(i, 2, 10, QChar('0')));
    }
    // The list grows with its entries up to seven and then scrolls: 5 entries give five item
    // heights plus 6 pixels, 20 entries give seven plus 6.
    EXPECT_EQ(list->height(), 5 * list->ItemHeight() + 6);
    for (int i = 5; i < 20; ++i) {
        list->AddToListBox(QString("post %1").arg(i, 2, 10, QChar('0')));
    }
    EXPECT_EQ(list->height(), 7 * list->ItemHeight() + 6);
    d.Form->SpecialCols().AddComboCol(3, false);
    d.Grid()->SetCurrentCell(3, 1);
    d.Key(Qt::Key_Return);
    d.Form->ShowComboListBox(3, 1);
    ASSERT_TRUE(list->isVisible());
    const int before = list->verticalScrollBar()->value();
    // An angle of -120 is one wheel step down. The event is sent to the grid's viewport, and the
    // open list has to move by exactly one entry.
    QWheelEvent wheel(QPointF(5, 5), d.Grid()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(d.Grid()->viewport(), &wheel); // over the grid the wheel moves the list
    EXPECT_EQ(list->verticalScrollBar()->value(), before + 1);
}
