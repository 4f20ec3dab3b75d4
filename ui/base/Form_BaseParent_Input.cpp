// The grid form's keys and mouse on the grid, and its focus entering and leaving.
#include "Form_BaseParent.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_GridTab.h"
#include "Unit_Helpers.h"
#include "Unit_ScreenHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

// Key handlers take AKey by reference and set it to 0 once they have dealt with the key. A key
// left as it was is still for the caller to act on, which is how the plain arrow moves and an
// ordinary Tab get done.
void TFormBaseParent::StringGridKeyDown(int& AKey, Qt::KeyboardModifiers AShift) {
    const bool ctrl = AShift & Qt::ControlModifier;
    // Tested before the Ctrl branch, because CtrlKeyDown has no case for Down and Ctrl+Down would
    // end there without opening anything.
    if ((ctrl || (AShift & Qt::AltModifier)) && AKey == Qt::Key_Down) {
        OpenCellChoice(AKey);
        return;
    }
    // No key pressed with Ctrl reaches the switch below, so Ctrl+Delete does not empty a cell and
    // Ctrl+F3 is not taken for a plain F3.
    if (ctrl) {
        CtrlKeyDown(AKey);
        return;
    }
    const int col = StringGrid->Col();
    const bool editing = StringGridInEditMode();
    switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EnterKeyDown(AKey);
        return;
    case Qt::Key_Escape:
        EscapeKeyDown(AKey);
        return;
    case Qt::Key_Tab: {
        // Tab ends the cell with its value, as in a spreadsheet. Where it has no cell to go
        // on to (the grid's last, or the last of a blank row, which is not left forward) it
        // stays on the cell with the value taken; a value the form refuses keeps it open.
        const int row = StringGrid->Row();
        // c and r go in as the current cell and come back as the cell Tab would reach; r differing
        // from row afterwards means that Tab would leave the row.
        int c = col;
        int r = row;
        const bool forward = !(AShift & Qt::ShiftModifier);
        const bool target = GridTabTarget(*StringGrid, !forward, c, r);
        if (!target || (forward && r != row && RowBlank(row))) {
            AKey = 0;
            // The check comes before the editor is closed, so a refused value is still open for
            // correction. Tab is used up in both cases.
            if (StringGrid->EditorMode() && CellAccepted(col, row)) {
                // Taken as leaving the cell takes it: Escape then has nothing to give back.
                StringGrid->SetEditorMode(false);
                FCellEdit.Close();
                FollowGrid();
            }
        }
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // On a cell that cannot be typed in, the arrows step one column here. With FixedCols at 1
        // and the cursor in column 1, Left gives target 0, which is out of range: the cursor stays
        // and the key is used up all the same.
        if (editing && !GridCellEditable(col, StringGrid->Row())) {
            const int target = col + (AKey == Qt::Key_Left ? -1 : 1);
            if (target >= StringGrid->FixedCols() && target < StringGrid->ColCount()) {
                StringGrid->SetCol(target);
            }
            AKey = 0;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (editing) {
            RowKeyDown(AKey);
        }
        break;
    case Qt::Key_Delete:
        // Only a cell the user may type in: a key or a name beside it that Delete emptied
        // could not be typed back, and the row could no longer be stored.
        if (editing && !StringGrid->EditorMode() && GridCellEditable(col, StringGrid->Row())) {
            // Reached only with the editor closed; with it open, Delete stays the editor's own key
            // and works on the characters in it.
            SetCellTextTyped(col, StringGrid->Row(), QString());
        }
        break;
    case Qt::Key_F3:
        if (PanelSearch->isVisible()) {
            spdDownClick();
            AKey = 0;
        }
        break;
    default:
        if (AKey >= Qt::Key_A && AKey <= Qt::Key_Z) {
            LetterKeyDown(AKey);
        }
        break;
    }
}

// Uses up the key only in a list or select column. ShowComboListBox opens nothing outside edit
// mode, yet the key counts as used there too.
void TFormBaseParent::OpenCellChoice(int& AKey) {
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    if (FSpecialCols->IsComboCol(col)) {
        ShowComboListBox(col, row);
        AKey = 0;
    } else if (FSpecialCols->IsSelectCol(col)) {
        SetDrawFocusRectangle(true);
        OpenSelectForm(col, row);
        AKey = 0;
    }
}

void TFormBaseParent::CtrlKeyDown(int& AKey) {
    switch (AKey) {
    case Qt::Key_C:
        // Copies the text of the whole cell, whatever part of it is selected in the editor.
        QApplication::clipboard()->setText(StringGrid->Cells(StringGrid->Col(), StringGrid->Row()));
        AKey = 0;
        break;
    case Qt::Key_V:
        PasteIntoCell();
        AKey = 0;
        break;
    case Qt::Key_F:
        ShowSearchPanel(true);
        AKey = 0;
        break;
    case Qt::Key_F3:
        if (PanelSearch->isVisible()) {
            spdUpClick();
            AKey = 0;
        }
        break;
    default:
        break;
    }
}

// In a modal form Enter accepts the form. Elsewhere it switches edit mode on or off, and both
// directions pass the same row check first, so a row with an error neither enters nor leaves edit
// mode by this key.
void TFormBaseParent::EnterKeyDown(int& AKey) {
    AKey = 0;
    if (FModal) {
        accept();
        return;
    }
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    if (!GridCellEditable(col, row)) {
        SetStringGridInEditMode(false);
        return;
    }
    TNumType type = c_Integer;
    // Done before CellAccepted and RowIsValid, so that both judge the text as it will stand. Only
    // a typed cell is touched: Enter on a cell nobody changed does not alter it.
    if (FSpecialCols->IsNumCol(col, type) && CellTyped(col, row)) {
        StringGrid->SetCells(col, row, StripLeadingZeros(StringGrid->Cells(col, row)));
    }
    const bool editing = StringGridInEditMode();
    // Enter leaves the row only past a cell the form accepts, as leaving the cell or the
    // grid does: the form told why, the cell stays open.
    if (editing && !RowBlank(row) && !CellAccepted(col, row)) {
        StringGrid->SetEditorMode(true);
        return;
    }
    int errCol = -1;
    const TRCC rcc = RowIsValid(errCol);
    if (rcc != RCC_Ok) {
        ShowRowError(rcc, errCol);
        FErrorState = true;
        StringGrid->SetEditorMode(true);
        return;
    }
    // editing still holds the mode from before the checks, so this turns it round.
    SetStringGridInEditMode(!editing);
    if (StringGridInEditMode()) {
        StringGrid->SetEditorMode(true);
        StringGrid->SelectAll();
        OneShotTimer->start();
    }
}

// Escape takes back one step at a time: a blank row goes at once, then the cell's own edit is
// given back, and only when that changes nothing is a new row that fails its check abandoned.
// Outside edit mode the key is left alone, except in a modal form, which it cancels.
void TFormBaseParent::EscapeKeyDown(int& AKey) {
    if (FModal) {
        reject();
        AKey = 0;
        return;
    }
    if (!StringGridInEditMode()) {
        return;
    }
    AKey = 0;
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    if (RowBlank(row)) {
        DropBlankRow();
        return;
    }
    // Kept to tell a real give-back from one that changes nothing. On a new row with a refused
    // key, the first Escape restores the cell and keeps the row; a second one finds the texts
    // equal and, if the row still fails its check, abandons it.
    const QStringList before = StringGrid->RowTexts(row);
    // Only the cell's own edit is given back; a cell with none has nothing to give back.
    const bool gaveBack =
        GridCellEditable(col, row) && GiveBackCellEdit() && StringGrid->RowTexts(row) != before;
    int errCol = -1;
    if (RowBlank(row)) {
        // A new row whose typing is all taken back is blank again, and goes.
        DropBlankRow();
    } else if (!gaveBack && IsNewRow(row) && RowIsValid(errCol) != RCC_Ok) {
        // A new row that cannot be kept (its key taken) is abandoned, the way out of it.
        AbandonNewRow();
    } else if (!GridCellEditable(col, row)) {
        // Only a cell that cannot be typed in ends edit mode here. On an editable cell the mode
        // stays on, and an open editor just gets its text selected.
        SetStringGridInEditMode(false);
    } else if (StringGrid->EditorMode()) {
        StringGrid->SelectAll();
    }
}

// Asks whether the current row may be left before an arrow moves off it in edit mode. If it may,
// the key is normally left unchanged and the move is the caller's; if not, the key is used up, and
// a blank row is deleted in passing.
void TFormBaseParent::RowKeyDown(int& AKey) {
    const int row = StringGrid->Row();
    const bool editorOpen = StringGrid->EditorMode();
    if (AKey == Qt::Key_Up) {
        // There is no data row above the first, so Up only reopens the editor.
        if (row == StringGrid->FixedRows()) {
            StringGrid->SetEditorMode(true);
            AKey = 0;
            return;
        }
        // The row handed over is the target, counted while the current row is still in place. From
        // blank row 4, Up asks about row 3 and Down about row 5, and the same number goes to
        // DeleteBlankRowAndReselect.
        const TRCC rcc = CheckRowCanChange(row - 1);
        if (rcc != RCC_Ok) {
            AKey = 0;
            if (rcc == RCC_BlancoLineError) {
                DeleteBlankRowAndReselect(row - 1);
            }
        } else if (editorOpen) {
            StringGrid->SelectAll();
        }
        return;
    }
    const bool last = row == StringGrid->RowCount() - 1;
    const TRCC rcc = CheckRowCanChange(row + 1);
    if (rcc != RCC_Ok) {
        AKey = 0;
        // A blank last row has no row below to go to, so Down leaves it standing and adds no
        // second blank one.
        if (rcc == RCC_BlancoLineError && !last) {
            DeleteBlankRowAndReselect(row + 1);
        }
    } else if (last) {
        // Down on the last row adds a line, but only after the check above has let that row go.
        spdbtn_AddLineClick();
        AKey = 0;
    } else if (editorOpen) {
        StringGrid->SelectAll();
    }
}

// In a modal select form a letter jumps to the next row whose first unfixed column begins with it.
// In edit mode, on a cell that cannot be typed in, a letter closes the editor instead; in other
// cases the key passes on.
void TFormBaseParent::LetterKeyDown(int& AKey) {
    const int row = StringGrid->Row();
    if (FModal && FFormType == tSelectForm) {
        // The title rows are put in as well, so that an index in this list is also a row number of
        // the grid.
        QStringList keys;
        for (int r = 0; r < StringGrid->RowCount(); ++r) {
            keys << StringGrid->Cells(StringGrid->FixedCols(), r);
        }
        // Qt gives the keys A to Z the codes of the capital letters, so the key code can serve as
        // the character.
        const QChar letter(static_cast<char16_t>(AKey));
        // Starting below the current row makes repeated presses walk through the matches, and the
        // second search wraps round. With one title row and matches on rows 3 and 7, row 3 leads
        // to 7; from 7 nothing follows, and the search from row 1 finds 3.
        int found = FindNextStartingWith(letter, keys, row + 1);
        if (found < StringGrid->FixedRows()) {
            found = FindNextStartingWith(letter, keys, StringGrid->FixedRows());
        }
        if (found >= StringGrid->FixedRows()) {
            GridScrollToRow(StringGrid, found);
        }
        AKey = 0;
    } else if (StringGridInEditMode() && !GridCellEditable(StringGrid->Col(), row)) {
        StringGrid->SetEditorMode(false);
        OneShotTimer->start();
        AKey = 0;
    }
}

void TFormBaseParent::StringGridKeyUp(int& AKey, Qt::KeyboardModifiers /*AShift*/) {
    if ((AKey == Qt::Key_Up || AKey == Qt::Key_Down) && StringGridInEditMode()) {
        // The editor keeps following the cell as long as edit mode lasts.
        StringGrid->SetEditorMode(GridCellEditable(StringGrid->Col(), StringGrid->Row()));
    }
}

// A null character tells the caller that the key is refused. A read-only column refuses typing in
// either mode, other cells that cannot be edited only during edit mode.
void TFormBaseParent::StringGridKeyPress(QChar& AKey) {
    const int col = StringGrid->Col();
    if (FSpecialCols->IsReadOnlyCol(col) ||
        (StringGridInEditMode() && !GridCellEditable(col, StringGrid->Row()))) {
        AKey = QChar();
    }
}

// Backspace, character 8, passes before the tests; otherwise a full cell could not be shortened
// with it.
void TFormBaseParent::InplaceEditKeyFilter(QChar& AKey) {
    if (!StringGridInEditMode() || AKey == QChar(8)) {
        return;
    }
    const int col = StringGrid->Col();
    QLineEdit* ed = StringGrid->InplaceEditor();
    TNumType type = c_Integer;
    // The set is asked only about codes up to 255. A character beyond that, such as the euro sign
    // with code 8364, is not refused by it.
    TCharset refused;
    if (FSpecialCols->IsNumCol(col, type)) {
        // With a selection the cursor may stand at either end of it, but the typed character lands
        // at its start, so that is the position to judge.
        const int selStart = ed->hasSelectedText() ? ed->selectionStart() : ed->cursorPosition();
        NumKeyFilter(ed->text(), type, selStart, ed->selectedText().length(), AKey);
    } else if (FSpecialCols->IsRestrictedCol(col, refused) && AKey.unicode() <= 255 &&
               refused.test(AKey.unicode())) {
        AKey = QChar();
    }
    // A cell of limited length takes no key once full; typed over a selection, the key
    // replaces it, as in any field of limited length.
    int maxLength = 0;
    // With a limit of 10 and a full cell, 3 selected characters leave 10 - 3 = 7, below the limit,
    // and the key passes. Without a selection 10 is not below 10 and the key is dropped.
    if (!AKey.isNull() && FSpecialCols->IsMaxLengthCol(col, maxLength) &&
        ed->text().length() - ed->selectedText().length() >= maxLength) {
        AKey = QChar();
    }
}

// Mouse -------------------------------------------------------------------------

void TFormBaseParent::StringGridMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers /*AShift*/,
                                          const QPoint& APos) {
    int col = -1;
    int row = -1;
    StringGrid->MouseToCell(APos, col, row);
    // A double click and the menu's edit command bring no position of their own and read the
    // pressed cell from here. Stored before the range test, so that a press beside the cells does
    // not leave an older cell behind.
    FDCCol = col;
    FDCRow = row;
    if (col < 0 || row < 0) {
        return;
    }
    const int fixedRows = StringGrid->FixedRows();
    const bool editing = StringGridInEditMode();
    // The press only lays the sort button over the title; the sorting waits for the release in
    // StringGridMouseUp.
    if (AButton == Qt::LeftButton && row == fixedRows - 1 && col >= StringGrid->FixedCols() && FCanSort) {
        PrepareSort(col);
    } else if (AButton == Qt::LeftButton && col < StringGrid->FixedCols() && row >= fixedRows) {
        // A press on a row's fixed column ends editing and goes to that row, provided both the
        // open cell and its row pass. With an error other than a blank row nothing moves.
        if (editing && CellAccepted(StringGrid->Col(), StringGrid->Row())) {
            int errCol = -1;
            const TRCC rcc = RowIsValid(errCol);
            if (rcc == RCC_Ok) {
                SetStringGridInEditMode(false);
                StringGrid->SetRow(row);
            } else if (rcc == RCC_BlancoLineError) {
                // The only data row is kept even when blank, as there would be no row left to
                // stand on.
                if (DataRowCount() == 1) {
                    SetStringGridInEditMode(false);
                } else {
                    DeleteBlankRowAndReselect(row);
                    SetStringGridInEditMode(false);
                }
            }
        } else if (!editing) {
            StringGrid->SetCurrentCell(std::max(1, StringGrid->FixedCols()), row);
        }
    } else if (AButton == Qt::LeftButton && editing && row >= fixedRows && row != StringGrid->Row() &&
               FRowChangeStatus == RCC_BlancoLineError) {
        // The click was refused because the row being left is blank: drop that row and go.
        const int targetCol = col;
        DeleteBlankRowAndReselect(row);
        TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetCol(targetCol);
        // Reset because the old refusal has been dealt with; left standing, it would make a later
        // click on another row delete once more.
        FRowChangeStatus = RCC_Ok;
    }
    // Asked again at the end, since the branches above may have ended edit mode or moved the
    // cursor.
    if (StringGridInEditMode()) {
        StringGrid->SetEditorMode(GridCellEditable(StringGrid->Col(), StringGrid->Row()));
    }
}

void TFormBaseParent::StringGridMouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers /*AShift*/,
                                        const QPoint& APos) {
    int col = -1;
    int row = -1;
    StringGrid->MouseToCell(APos, col, row);
    int errCol = -1;
    const bool sortClick = AButton == Qt::LeftButton && SpdBtnSort->isVisible() &&
                           row == StringGrid->FixedRows() - 1 && col >= StringGrid->FixedCols();
    // The row is checked only for a sort click during edit mode, so that other releases bring up
    // no error.
    const TRCC rcc = sortClick && StringGridInEditMode() ? RowIsValid(errCol) : RCC_Ok;
    if (rcc != RCC_Ok) {
        // A row being typed that may not be left keeps the rows where they are: sorted, the
        // grid could not follow it, and the cursor would stand on another record.
        SpdBtnSort->hide();
        ShowRowError(rcc, errCol);
    } else if (AButton == Qt::LeftButton) {
        if (sortClick) {
            const TSortOrder order =
                col == FSortCol && FSortOrder == soAscending ? soDescending : soAscending;
            FSortOrder = order;
            ImageSort->setPixmap(
                style()
                    ->standardIcon(order == soAscending ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown)
                    .pixmap(16, 16));
            // Caught here so that the sort button is still hidden and the column widths are still
            // compared after a failed sort.
            try {
                SortGridCol(FSortCol, order);
            } catch (const EMervaloError& e) {
                ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
            }
        }
        // Hidden on every left release that gets here, also one beside the titles, so that a press
        // dragged away leaves no button behind.
        SpdBtnSort->hide();
        CheckColumnResize();
    } else if (AButton == Qt::RightButton && !StringGridInEditMode() && col >= StringGrid->FixedCols() &&
               row >= StringGrid->FixedRows()) {
        // The row becomes current before the menu opens, but the column does not. The edit entry
        // shows only for a row with an ID, an editable cell and a grid that allows editing.
        StringGrid->SetRow(row);
        Popup_Edit->setVisible(!StringGrid->Cells(FGridIDCol, row).trimmed().isEmpty() &&
                               GridCellEditable(col, row) && (FFixedGridOptions & goEditing));
        popupMenu_Edit->popup(StringGrid->mapToGlobal(APos));
    }
}

// Works from the pressed cell, not from Col(), because the right click moved the cursor to the row
// only.
void TFormBaseParent::Popup_EditClick() {
    if (!GridCellEditable(FDCCol, FDCRow)) {
        return;
    }
    StringGrid->SetCurrentCell(FDCCol, FDCRow);
    SetStringGridInEditMode(true);
    StringGrid->SetEditorMode(true);
}

void TFormBaseParent::StringGridDblClick() {
    if (FModal) {
        accept();
        return;
    }
    const int col = FDCCol;
    const int row = FDCRow;
    if (StringGridInEditMode() || row < StringGrid->FixedRows() || col < StringGrid->FixedCols()) {
        return;
    }
    if (!StringGrid->Cells(FGridIDCol, row).trimmed().isEmpty() && GridCellEditable(col, row)) {
        SetStringGridInEditMode(true);
        StringGrid->SetCurrentCell(col, row);
        StringGrid->SetEditorMode(true);
    }
}

// Queued with a zero timer to run after the focus change now going on. Set at once, the focus
// would still pass to the widget that is receiving it.
void TFormBaseParent::RefocusGrid() {
    QTimer::singleShot(0, this, [self = QPointer<TFormBaseParent>(this)] {
        if (self) {
            self->StringGrid->setFocus();
            self->StringGrid->SetEditorMode(true);
        }
    });
}

// Leaving the grid during edit mode is checked in two steps, the cell first and then its row; a
// refusal at either brings the focus back. A closing form, an open drop-down list and the
// selection field are let through unchecked.
void TFormBaseParent::StringGridExit() {
    if (FClosing || FListBoxOpen || edSelection->hasFocus() || !StringGridInEditMode()) {
        return;
    }
    // A blank row skips the cell check, so that RowIsValid can report it as blank and it is
    // removed instead of holding the focus.
    FStringGridCanExit = RowBlank(StringGrid->Row()) || CellAccepted(StringGrid->Col(), StringGrid->Row());
    if (!FStringGridCanExit) {
        RefocusGrid();
        return;
    }
    int errCol = -1;
    const TRCC rcc = RowIsValid(errCol);
    if (rcc == RCC_Ok) {
        SetStringGridInEditMode(false);
    } else if (rcc == RCC_BlancoLineError) {
        if (DataRowCount() == 1) {
            SetStringGridInEditMode(false);
        } else {
            {
                // Selection is suspended while the line goes and the mode ends. The row the cursor
                // comes to rest on is then loaded and announced once, after the guard has gone.
                TStringGrid::TSuspendSelect suspend(StringGrid);
                DeleteLine();
                SetStringGridInEditMode(false);
            }
            LoadRow(StringGrid->Row());
            FireSelectCell();
        }
    } else {
        RefocusGrid();
        GenerateRCCErrMessage(rcc, errCol);
    }
}
