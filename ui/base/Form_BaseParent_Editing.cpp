// The grid form's editing: the edit mode, row checks, cell buttons, adding, inserting, deleting and pasting
// lines.
#include "Form_BaseParent.h"

#include "Unit_Dlg.h"
#include "Unit_GridHelpers.h"
#include "Unit_StrCompare.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

TGridCells TFormBaseParent::CellsOfGrid() const {
    TGridCells cells;
    cells.ColCount = StringGrid->ColCount();
    cells.RowCount = StringGrid->RowCount();
    cells.FixedRows = StringGrid->FixedRows();
    cells.FixedCols = StringGrid->FixedCols();
    cells.Cell = [grid = StringGrid](int c, int r) { return grid->Cells(c, r); };
    return cells;
}

bool TFormBaseParent::StringGridInEditMode() const {
    return StringGrid->HasOption(goEditing);
}

void TFormBaseParent::SetStringGridInEditMode(bool AValue) {
    if (AValue) {
        if ((FFixedGridOptions & goEditing) && !StringGridInEditMode()) {
            StringGrid->SetOptions((StringGrid->Options() & ~goRowSelect) | goEditing | goTabs |
                                   goAlwaysShowEditor);
            FormatNumericCells(StringGrid->Col(), StringGrid->Row(), false);
            OnSetGridEditable();
        }
    } else if (StringGridInEditMode()) {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        int errCol = -1;
        const TRCC rcc = RowIsValid(errCol);
        const bool blankNew = rcc == RCC_BlancoLineError && IsNewRow(StringGrid->Row());
        const TGridOptions browse =
            (StringGrid->Options() & ~(goEditing | goTabs | goAlwaysShowEditor)) | goRowSelect;
        if (rcc == RCC_Ok || (rcc == RCC_BlancoLineError && DataRowCount() == 1)) {
            AddComboTextToList(StringGrid->Col(), StringGrid->Row());
            if (FRow == StringGrid->Row()) {
                SaveExtraData(FRow);
            }
            StringGrid->SetOptions(browse);
            FormatNumericCells(StringGrid->Col(), StringGrid->Row(), true);
        } else if (rcc == RCC_BlancoLineError) {
            DeleteLine();
            LoadRow(StringGrid->Row());
            StringGrid->SetOptions(browse);
            FireSelectCell();
        }
        if (!StringGridInEditMode()) {
            FCellEdit.Close();
            EndNewRow(blankNew);
            FollowGrid();
        }
        spdBtnCanEdit->setChecked(StringGridInEditMode());
        OnSetGridEditable();
    }
    const bool browsing = !StringGridInEditMode();
    spdbtn_AddLine->setEnabled(browsing && FFormEditable);
    SpdBtn_Insert->setEnabled(browsing && FFormEditable);
    spdbtn_Delete->setEnabled(browsing && FFormEditable);
    lbldbgCanEdit->setText(QStringLiteral("StringGridInEditMode = ") +
                           (StringGridInEditMode() ? QStringLiteral(" True ") : QStringLiteral(" False ")));
}

bool TFormBaseParent::GridCellEditable(int ACol, int ARow) const {
    return FFormEditable && ARow >= StringGrid->FixedRows() && ACol >= StringGrid->FixedCols() &&
           !FSpecialCols->IsReadOnlyCol(ACol);
}

TRCC TFormBaseParent::RowIsValid(int& AErrCol) const {
    if (RowBlank(StringGrid->Row())) {
        return RCC_BlancoLineError;
    }
    return ::RowIsValid(CellsOfGrid(), *FSpecialCols, StringGrid->Row(), AErrCol);
}

bool TFormBaseParent::IsNewRow(int ARow) const {
    return FNewRowKey != 0 && StringGrid->RowKey(ARow) == FNewRowKey;
}

bool TFormBaseParent::RowBlank(int ARow) const {
    return ::RowIsBlank(CellsOfGrid(), *FSpecialCols, ARow, IsNewRow(ARow));
}

void TFormBaseParent::EndNewRow(bool ADroppedBlank) {
    if (FNewRowKey == 0) {
        return;
    }
    FNewRowKey = 0;
    if (ADroppedBlank) {
        FollowGrid();
    }
}

QString TFormBaseParent::MemValue() const {
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    return FCellEdit.IsOn(col, row, StringGrid->RowKey(row)) ? FCellEdit.OpenedWith()
                                                             : StringGrid->Cells(col, row);
}

TCellEdit& TFormBaseParent::CellEditOn(int ACol, int ARow) {
    FCellEdit.Open(ACol, ARow, StringGrid->RowKey(ARow), StringGrid->Cells(ACol, ARow), FApart);
    return FCellEdit;
}

void TFormBaseParent::CellTextTyped(int ACol, int ARow, const QString& ABefore) {
    KeepGridAsSaved(ACol, ARow, ABefore);
    FCellEdit.Open(ACol, ARow, StringGrid->RowKey(ARow), ABefore, FApart);
    FCellEdit.NoteTyped();
    FollowGrid();
}

QList<QStringList> TFormBaseParent::RecordRows(int ACol, int ARow, const QString& ABefore) const {
    // The grid with the one cell as it read before the typing; blank rows are no records.
    TGridCells cells = CellsOfGrid();
    cells.Cell = [grid = StringGrid, ACol, ARow, &ABefore](int c, int r) {
        return c == ACol && r == ARow ? ABefore : grid->Cells(c, r);
    };
    QList<QStringList> rows;
    for (int r = cells.FixedRows; r < cells.RowCount; ++r) {
        if (::RowIsBlank(cells, *FSpecialCols, r, IsNewRow(r))) {
            continue;
        }
        QStringList row;
        for (int c = cells.FixedCols; c < cells.ColCount; ++c) {
            row << StoredCellText(*FSpecialCols, c, cells.Cell(c, r));
        }
        rows << row;
    }
    return rows;
}

void TFormBaseParent::KeepGridAsSaved(int ACol, int ARow, const QString& ABefore) {
    if (!FDataChanged && !FGridAsSaved.Kept()) {
        FGridAsSaved.Keep(RecordRows(ACol, ARow, ABefore));
    }
}

void TFormBaseParent::FollowGrid() {
    ShowDataChanged(FApart.Pending() || (FGridAsSaved.Kept() && FGridAsSaved.Differs(RecordRows())));
}

void TFormBaseParent::SetCellTextTyped(int ACol, int ARow, const QString& AText) {
    const QString before = StringGrid->Cells(ACol, ARow);
    if (AText == before) {
        return;
    }
    StringGrid->SetCells(ACol, ARow, AText);
    CellTextTyped(ACol, ARow, before);
}

QString TFormBaseParent::EditText(int ACol, int ARow) const {
    TNumType type = c_Integer;
    const QString text = StringGrid->Cells(ACol, ARow);
    return FSpecialCols->IsNumCol(ACol, type) && !FSpecialCols->IsReadOnlyCol(ACol)
               ? NumericEditText(text, type)
               : text;
}

bool TFormBaseParent::CellTyped(int ACol, int ARow) const {
    return FCellEdit.IsOn(ACol, ARow, StringGrid->RowKey(ARow)) && FCellEdit.Typed();
}

bool TFormBaseParent::GiveBackCellEdit() {
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    if (!FCellEdit.IsOn(col, row, StringGrid->RowKey(row))) {
        return false;
    }
    StringGrid->SetRowTexts(row, FCellEdit.GiveBack(StringGrid->RowTexts(row)));
    if (StringGrid->EditorMode()) {
        StringGrid->InplaceEditor()->setText(EditText(col, row));
    }
    FApart = FCellEdit.ApartBefore();
    FollowGrid();
    return true;
}

TRCC TFormBaseParent::CheckRowCanChange(int ANewRow) {
    TRCC rcc = RCC_Ok;
    int errCol = -1;
    if (ANewRow != StringGrid->Row() && StringGridInEditMode()) {
        if (ANewRow < StringGrid->FixedRows() || ANewRow > StringGrid->RowCount()) {
            rcc = RCC_InvalidRow;
        } else {
            rcc = RowIsValid(errCol);
        }
    }
    GenerateRCCErrMessage(rcc, errCol);
    return rcc;
}

void TFormBaseParent::GenerateRCCErrMessage(TRCC AErrID, int AErrCol) {
    const int titleRow = StringGrid->FixedRows() - 1;
    const QString text = RCCErrMessage(AErrID, StringGrid->Cells(AErrCol, StringGrid->Row()),
                                       StringGrid->Cells(AErrCol, titleRow));
    if (AErrCol >= StringGrid->FixedCols() && AErrCol < StringGrid->ColCount() &&
        (AErrID == RCC_DuplicateFieldError || AErrID == RCC_BlancoFieldError)) {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetCol(AErrCol);
        FCol = AErrCol;
    }
    if (!text.isEmpty()) {
        ShowDlg(QString(), QString(), text, mtError, Btn(mbClose));
    }
}

void TFormBaseParent::ShowRowError(TRCC AErrID, int AErrCol) {
    if (AErrID != RCC_Ok && AErrID != RCC_BlancoLineError) {
        GenerateRCCErrMessage(AErrID, AErrCol);
    }
}

void TFormBaseParent::LoadRow(int ARow) {
    FShownRow = ARow;
    LoadExtraData(ARow);
}

void TFormBaseParent::ShowBooksAgain() {
    const int row = StringGrid->Row();
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        FillStringGrid();
        StringGrid->SetRow(std::clamp(row, StringGrid->FixedRows(), StringGrid->RowCount() - 1));
    }
    LoadRow(StringGrid->Row());
}

void TFormBaseParent::FireSelectCell() {
    bool can = true;
    StringGridSelectCell(StringGrid->Col(), StringGrid->Row(), can);
}

void TFormBaseParent::StringGridSelectCell(int ACol, int ARow, bool& ACanSelect) {
    if (!isVisible()) {
        ACanSelect = false;
        return;
    }
    lblOnselectCell->setText(QString::number(++FDebugCounter));
    const bool editing = StringGridInEditMode();
    const int oldRow = StringGrid->Row();
    // A blank row is dropped on the way out, not checked: nothing in it is kept.
    if (editing && (ACol != StringGrid->Col() || ARow != oldRow) && !RowBlank(oldRow) &&
        !CellAccepted(StringGrid->Col(), StringGrid->Row())) {
        ACanSelect = false;
        return;
    }
    bool leftRowValid = true;
    if (ARow != oldRow) {
        FRowChangeStatus = CheckRowCanChange(ARow);
        leftRowValid = FRowChangeStatus == RCC_Ok;
        ACanSelect = leftRowValid && ARow >= StringGrid->FixedRows() && ACol >= StringGrid->FixedCols();
        StringGrid->Invalidate();
        if (!ACanSelect) {
            return;
        }
    }
    FErrorState = false;
    if (ARow != oldRow) {
        // The new row was left with something in it: it is a record now like any other.
        EndNewRow(false);
    }
    if (FStringGridSorted) {
        FStringGridSorted = false;
    } else if (ARow != oldRow) {
        if (FFormEditable) {
            SaveExtraData(oldRow);
        }
        if (leftRowValid) {
            LoadRow(ARow);
        }
    }
    FormatNumericCells(ACol, ARow, false);
    // A list's text typed into the cell left joins the list.
    if (editing) AddComboTextToList(StringGrid->Col(), StringGrid->Row());
    // Whatever was typed in the cell left is taken; the cell reached opens its own edit. The
    // mark follows what the cell left reads now: a form may have put it back.
    FCellEdit.Close();
    FollowGrid();
    edSelection->setText(StringGrid->Cells(ACol < StringGrid->FixedCols() ? FCol : ACol, ARow));
    if (ACol >= StringGrid->FixedCols()) {
        FCol = ACol;
    }
    if (ARow >= StringGrid->FixedRows()) {
        FRow = ARow;
    }
    lblRow->setText(QString::number(FRow));
    lblCol->setText(QString::number(FCol));
    if (editing) {
        ShowCellButton(ACol, ARow);
    } else {
        StringGrid->SetEditorMode(false);
        HideCellButtons();
    }
    OneShotTimer->start();
}

void TFormBaseParent::OneShotTimerTimer() {
    TStringGrid::TSuspendSelect suspend(StringGrid);
    if (StringGridInEditMode()) {
        if (GridCellEditable(StringGrid->Col(), StringGrid->Row())) {
            StringGrid->SetEditorMode(true);
            StringGrid->SelectAll();
        } else {
            StringGrid->SetEditorMode(false);
        }
    } else {
        StringGrid->SetCol(StringGrid->FixedCols());
        StringGrid->Invalidate();
    }
}

void TFormBaseParent::FormatNumericCells(int ACol, int ARow, bool ALeaving) {
    TNumType type = c_Integer;
    if (ALeaving) {
        if (FSpecialCols->IsNumCol(ACol, type) && CellTyped(ACol, ARow)) {
            StringGrid->SetCells(ACol, ARow, NumericDisplayText(StringGrid->Cells(ACol, ARow), type, false));
            FollowGrid();
        }
        HideCellButtons();
        FStringGridListBox->hide();
        return;
    }
    if (!StringGridInEditMode()) {
        return;
    }
    const int curCol = StringGrid->Col();
    const int curRow = StringGrid->Row();
    // The cell reached is typed in as a plain number (its editor says so, see EditText); the
    // cell left shows its display format again only when the user typed in it.
    if ((curCol != ACol || curRow != ARow) && FSpecialCols->IsNumCol(curCol, type) &&
        CellTyped(curCol, curRow)) {
        StringGrid->SetCells(curCol, curRow,
                             NumericDisplayText(StringGrid->Cells(curCol, curRow), type, true));
        FollowGrid();
    }
    ShowCellButton(ACol, ARow);
}

void TFormBaseParent::HideCellButtons() {
    cbPanel->hide();
    SelectPanel->hide();
}

void TFormBaseParent::ShowCellButton(int ACol, int ARow) {
    HideCellButtons();
    if (!StringGridInEditMode() || ARow < StringGrid->FixedRows()) {
        return;
    }
    QToolButton* button = nullptr;
    if (FSpecialCols->IsComboCol(ACol)) {
        button = cbPanel;
    } else if (FSpecialCols->IsSelectCol(ACol)) {
        button = SelectPanel;
    }
    if (!button) {
        return;
    }
    const QRect cell = StringGrid->CellRect(ACol, ARow);
    if (cell.isEmpty()) {
        return;
    }
    SizeCellButton(button);
    const QPoint topLeft = StringGrid->mapTo(pnlStringGrid, cell.topLeft());
    button->move(topLeft.x() + cell.width() - button->width() + 1, topLeft.y() + 2);
    button->show();
    button->raise();
}

void TFormBaseParent::AddComboTextToList(int ACol, int ARow) {
    if (!FSpecialCols->IsComboCol(ACol)) {
        return;
    }
    // Only what the user typed into the cell joins the list: a cell passed or opened and left
    // as it was adds nothing, also when its text is no longer in the list (a lot type deleted
    // from the register that lots still carry).
    const QString text = StringGrid->Cells(ACol, ARow);
    if (text.isEmpty() || !FCellEdit.IsOn(ACol, ARow, StringGrid->RowKey(ARow)) ||
        SameText(text, FCellEdit.OpenedWith())) {
        return;
    }
    for (int i = 0; i < FStringGridListBox->count(); ++i) {
        if (SameText(FStringGridListBox->item(i)->text(), text)) {
            return;
        }
    }
    FStringGridListBox->AddToListBox(text);
    if (FOnAddToListBox) {
        FOnAddToListBox(ACol, text);
    }
}

bool TFormBaseParent::DeleteLine() {
    const bool editing = StringGridInEditMode();
    const bool blankNew = IsNewRow(StringGrid->Row()) && RowBlank(StringGrid->Row());
    // A refused record keeps its row: removing it anyway would put every row below it
    // against the record above it.
    if (!DeleteObject()) {
        return false;
    }
    FApart.Drop(StringGrid->RowKey(StringGrid->Row()));
    GridDeleteRow(StringGrid, StringGrid->Row());
    EndNewRow(blankNew);
    if (editing) {
        StringGrid->SetEditorMode(StringGrid->ColCount() < 3);
    }
    FRow = StringGrid->Row();
    return true;
}

void TFormBaseParent::KeepRowForEscape(int ACol, int ARow) {
    CellEditOn(ACol, ARow).KeepRow(StringGrid->RowTexts(ARow));
}

void TFormBaseParent::OnSelectColCombo(int /*ACol*/, int /*ARow*/, const QString& /*AStr*/) {}

void TFormBaseParent::spdbtn_AddLineClick() {
    if (!CellMayBeLeftForNewRow()) {
        return;
    }
    int errCol = -1;
    const TRCC rcc = RowIsValid(errCol);
    // The only row of an empty register, blank, is the new row itself; every other new row
    // comes after the last.
    const bool emptyRegister = DataRowCount() == 1 && rcc == RCC_BlancoLineError;
    if (emptyRegister || rcc == RCC_Ok) {
        if (emptyRegister) {
            TStringGrid::TSuspendSelect suspend(StringGrid);
            StringGrid->SetCurrentCell(StringGrid->FixedCols(), StringGrid->FixedRows());
        } else {
            GridAddRow(StringGrid, true);
        }
        OpenNewRow();
        spdbtn_Delete->setEnabled(true);
        SpdBtn_Insert->setEnabled(true);
    } else {
        ShowRowError(rcc, errCol);
        KeepCellForMending();
    }
}

bool TFormBaseParent::CellMayBeLeftForNewRow() {
    const int row = StringGrid->Row();
    if (!StringGridInEditMode() || RowBlank(row) || GridCellValid(StringGrid->Col(), row)) {
        return true;
    }
    KeepCellForMending();
    return false;
}

void TFormBaseParent::KeepCellForMending() {
    StringGrid->setFocus();
    if (StringGridInEditMode() && GridCellEditable(StringGrid->Col(), StringGrid->Row())) {
        StringGrid->SetEditorMode(true);
        if (StringGrid->EditorMode()) {
            StringGrid->InplaceEditor()->setFocus();
        }
    }
}

void TFormBaseParent::OpenNewRow() {
    FNewRowKey = StringGrid->RowKey(StringGrid->Row());
    KeepGridAsSaved();
    InitScreen(nullptr);
    StringGrid->setFocus();
    SetStringGridInEditMode(true);
    // Typing starts in the row's first cell the user may type in (a form may fill in the key
    // itself). No timer follows this move, so the editor opens here at once, and takes the
    // focus from the button that was clicked.
    const int row = StringGrid->Row();
    for (int c = StringGrid->FixedCols(); c < StringGrid->ColCount(); ++c) {
        if (GridCellEditable(c, row)) {
            TStringGrid::TSuspendSelect suspend(StringGrid);
            StringGrid->SetCol(c);
            FCol = c;
            break;
        }
    }
    StringGrid->SetEditorMode(true);
    if (StringGrid->EditorMode()) {
        StringGrid->InplaceEditor()->setFocus();
    }
    // Up while the row is open; dropped blank, the grid is what it was.
    ShowDataChanged(true);
}

void TFormBaseParent::SpdBtn_InsertClick() {
    if (!CellMayBeLeftForNewRow()) {
        return;
    }
    int errCol = -1;
    const TRCC rcc = RowIsValid(errCol);
    const int row = StringGrid->Row();
    if (rcc == RCC_BlancoLineError && DataRowCount() == 1) {
        // An empty register: its blank row is the new row.
        OpenNewRow();
    } else if (rcc == RCC_Ok) {
        // The new row takes the current row's place without the grid moving: the record
        // shown there keeps what was typed for it, and the panes follow the new row, so
        // that what is typed into it makes a record of its own.
        if (FFormEditable) {
            SaveExtraData(row);
        }
        GridInsertRow(StringGrid, row, true);
        LoadRow(row);
        OpenNewRow();
    } else {
        ShowRowError(rcc, errCol);
        KeepCellForMending();
    }
}

void TFormBaseParent::DropBlankRow() {
    DropCurrentRow(true);
}

void TFormBaseParent::AbandonNewRow() {
    DropCurrentRow(false);
    // The mark falls back to what the grid, without the row, differs in from the registers.
    FollowGrid();
}

void TFormBaseParent::DropCurrentRow(bool AWithRecord) {
    const int row = StringGrid->Row();
    const int first = StringGrid->FixedRows();
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        // Edit mode ends before the row goes: the row that moves up under the cursor was not
        // edited, so nothing of it is formatted or stored as if it had been left.
        StringGrid->SetOptions((StringGrid->Options() & ~(goEditing | goTabs | goAlwaysShowEditor)) |
                               goRowSelect);
        FCellEdit.Close();
        if (DataRowCount() > 1) {
            if (AWithRecord) {
                DeleteLine();
            } else {
                FApart.Drop(StringGrid->RowKey(row));
                GridDeleteRow(StringGrid, row);
                FRow = StringGrid->Row();
            }
            if (row == first) {
                StringGrid->SetRow(first);
            }
        } else {
            // The only row stays, empty: what a form filled in by itself goes with the record
            // that never was.
            FApart.Drop(StringGrid->RowKey(row));
            for (int c = StringGrid->FixedCols(); c < StringGrid->ColCount(); ++c) {
                StringGrid->SetCells(c, row, QString());
            }
        }
        EndNewRow(true);
        spdBtnCanEdit->setChecked(false);
        spdbtn_AddLine->setEnabled(FFormEditable);
        SpdBtn_Insert->setEnabled(FFormEditable);
        spdbtn_Delete->setEnabled(FFormEditable);
        OnSetGridEditable();
    }
    LoadRow(StringGrid->Row());
    FireSelectCell();
}

void TFormBaseParent::spdbtn_DeleteClick() {
    const int row = StringGrid->Row();
    if (RowBlank(row)) {
        DropBlankRow();
    } else if (DeleteRefused()) {
        if (StringGridInEditMode()) {
            StringGrid->SetEditorMode(true);
        }
    } else {
        const QString text = SingularTitle(FFormTitel) + QStringLiteral(" \"") +
                             StringGrid->Cells(FGridIDCol, row) + QStringLiteral("\" verwijderen?");
        const int answer =
            ShowDlg(QString(), QString(), text, mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
        if (answer == mrYes) {
            TStringGrid::TSuspendSelect suspend(StringGrid);
            KeepGridAsSaved();
            if (DataRowCount() == 1) {
                if (DeleteObject()) {
                    FApart.Drop(StringGrid->RowKey(row));
                    for (int c = StringGrid->FixedCols(); c < StringGrid->ColCount(); ++c) {
                        StringGrid->SetCells(c, row, QString());
                    }
                    InitScreen(nullptr);
                    // The record is gone from the register: that is a change to save like any
                    // other; a row that never was saved takes nothing with it.
                    FollowGrid();
                }
            } else if (DeleteLine()) {
                FollowGrid();
                FErrorState = false;
                FireSelectCell();
                LoadRow(StringGrid->Row());
            }
            StringGrid->SetOptions((StringGrid->Options() & ~(goEditing | goTabs | goAlwaysShowEditor)) |
                                   goRowSelect);
            OnSetGridEditable();
            EnableSpeedButtons(FFormEditable);
        } else if (StringGridInEditMode()) {
            StringGrid->SetEditorMode(true);
        }
    }
    StringGrid->Invalidate();
}

void TFormBaseParent::PasteIntoCell() {
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    if (!GridCellEditable(col, row)) {
        return; // read-only cells and forms take no paste
    }
    const QString text = QApplication::clipboard()->text();
    TNumType type = c_Integer;
    if (FSpecialCols->IsNumCol(col, type) && !PasteAllowedInNumCol(text, type)) {
        return;
    }
    if (!TextPassesCellRules(*FSpecialCols, col, text)) {
        return;
    }
    SetCellTextTyped(col, row, text);
}

void TFormBaseParent::DeleteBlankRowAndReselect(int ATargetRow) {
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        const int deleted = StringGrid->Row();
        DeleteLine();
        if (ATargetRow > deleted) {
            --ATargetRow;
        }
        ATargetRow = std::clamp(ATargetRow, StringGrid->FixedRows(), StringGrid->RowCount() - 1);
        StringGrid->SetRow(ATargetRow);
    }
    LoadRow(StringGrid->Row());
    FireSelectCell();
}
