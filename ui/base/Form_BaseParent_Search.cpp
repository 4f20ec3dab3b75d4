// The grid form's search bar, column sort and sizes, drop-down lists and select forms.
#include "Form_BaseParent.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
// Hyphens, underscores and spaces are not word characters, so a whole-word search for "co" finds
// "co-op".
bool IsWordChar(QChar AChar) {
    return AChar.isLetterOrNumber();
}

// AText contains ASub under the search bar's options.
bool TextMatches(const QString& AText, const QString& ASub, bool ACaseSensitive, bool AWholeWords) {
    const Qt::CaseSensitivity cs = ACaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!AWholeWords) {
        return ACaseSensitive ? AText.contains(ASub, cs) : ContainsText(AText, ASub);
    }
    // A hit inside a longer word does not end the search. For "cat" in "concat cat" the hit at 3
    // has a letter before it and is passed over; the one at 7 follows a space and ends the text,
    // so it counts. Going on from i + 1 also finds overlapping hits.
    for (int i = AText.indexOf(ASub, 0, cs); i >= 0; i = AText.indexOf(ASub, i + 1, cs)) {
        const bool before = i > 0 && IsWordChar(AText[i - 1]);
        const int end = i + ASub.length();
        const bool after = end < AText.length() && IsWordChar(AText[end]);
        if (!before && !after) {
            return true;
        }
    }
    return false;
}
} // namespace

// The bar lies over the lower edge of the grid panel, so it has to be raised above it, and its
// place is worked out anew each time it is opened.
void TFormBaseParent::LayOutSearchPanel() {
    const int left = pnlStringGrid->x();
    const int width = this->width() - (GeneralPanelLeft->isVisible() ? GeneralPanelLeft->width() : 0);
    const int bottom = pnlStringGrid->y() + pnlStringGrid->height();
    PanelSearch->setGeometry(left, bottom - PanelSearch->height(), width, PanelSearch->height());
    PanelSearch->raise();
}

void TFormBaseParent::ShowSearchPanel(bool AShow) {
    if (AShow) {
        LayOutSearchPanel();
        PanelSearch->show();
        edSearch->setFocus();
    } else {
        // The grid gets the focus before the bar is hidden; hiding the focused field first would
        // let Qt pass the focus to some other widget.
        StringGrid->setFocus();
        PanelSearch->hide();
    }
}

bool TFormBaseParent::RowMatches(int ARow, const QString& AText, int ACol) const {
    // A negative ACol searches all columns. The line break between the texts keeps a match from
    // running across cells: "12" beside "34" does not contain "23".
    const QString subject =
        ACol < 0 ? StringGrid->RowTexts(ARow).join(QLatin1Char('\n')) : StringGrid->Cells(ACol, ARow);
    return TextMatches(subject, AText, cbCaseSensitive->isChecked(), cbWholeWords->isChecked());
}

// Returns the first matching row from AStartRow on in the given direction, or -1 for no match or a
// blank search text. It does not move the grid; ShowFound does that with the result.
int TFormBaseParent::SearchGrid(int AStartRow, bool AForward) {
    const QString text = edSearch->text();
    if (text.trimmed().isEmpty()) {
        return -1;
    }
    const int step = AForward ? 1 : -1;
    // The row just past the last one to try. With 10 rows, one of them a title, it is 10 going
    // down and 0 going up, so a start from the last or first data row ends at once.
    const int end = AForward ? StringGrid->RowCount() : StringGrid->FixedRows() - 1;
    lblAantalMatches->hide();
    // Digits searched over the entire scope are looked up only at the start of the numeric column:
    // "12" finds 1250 but not 312. No matches are counted on this path, so the label stays hidden.
    if (FNumericSearchCol >= 0 && IsAllDigits(text) && cbEntireScope->isChecked()) {
        for (int r = AStartRow; r != end && r >= 0 && r < StringGrid->RowCount(); r += step) {
            if (StringGrid->Cells(FNumericSearchCol, r).startsWith(text)) {
                return r;
            }
        }
        return -1;
    }
    int col = -1;
    if (!cbEntireScope->isChecked()) {
        const int entry = comboScope->currentIndex();
        // Entry 0 stands for grid column 1, and so on. The entry must also read the same as that
        // column's title; if the two lists have drifted apart, the search stops with an error
        // instead of looking in the wrong column.
        if (entry < 0 ||
            comboScope->currentText() != StringGrid->Cells(entry + 1, StringGrid->FixedRows() - 1)) {
            throw EMervaloError(QStringLiteral("error 411: Invalid Search"));
        }
        col = entry + 1;
    }
    int matches = 0;
    // The count covers all data rows, whatever the start and direction, so matches can be reported
    // although the search itself finds none further on.
    for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount(); ++r) {
        matches += RowMatches(r, text, col) ? 1 : 0;
    }
    lblAantalMatches->setText(QString::number(matches) + QStringLiteral(" matches found"));
    lblAantalMatches->show();
    for (int r = AStartRow; r != end && r >= 0 && r < StringGrid->RowCount(); r += step) {
        if (r >= StringGrid->FixedRows() && RowMatches(r, text, col)) {
            return r;
        }
    }
    return -1;
}

namespace {
void ShowFound(TStringGrid* AGrid, int ARow) {
    if (ARow >= 0) {
        GridScrollToRow(AGrid, ARow);
        AGrid->setFocus();
    }
}
} // namespace

// The search buttons go through here because an exception must not escape from a slot into Qt's
// event loop.
int TFormBaseParent::ReportedSearchGrid(int AStartRow, bool AForward) {
    try {
        return SearchGrid(AStartRow, AForward);
    } catch (const EMervaloError& e) {
        // The grid does not move; the box says why.
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
        return -1;
    }
}

// Starting one row below the current one makes repeated clicks step from match to match. The
// search does not wrap; spdRestartClick begins again at the first data row.
void TFormBaseParent::spdDownClick() {
    ShowFound(StringGrid, ReportedSearchGrid(StringGrid->Row() + 1, true));
}

void TFormBaseParent::spdUpClick() {
    ShowFound(StringGrid, ReportedSearchGrid(StringGrid->Row() - 1, false));
}

void TFormBaseParent::spdRestartClick() {
    ShowFound(StringGrid, ReportedSearchGrid(StringGrid->FixedRows(), true));
}

// Sort --------------------------------------------------------------------------

void TFormBaseParent::PrepareSort(int ACol) {
    const QRect title = StringGrid->CellRect(ACol, StringGrid->FixedRows() - 1);
    if (title.isEmpty()) {
        return;
    }
    SpdBtnSort->setGeometry(title.adjusted(-2, -2, 2, 2));
    SpdBtnSort->setText(StringGrid->Cells(ACol, StringGrid->FixedRows() - 1));
    SpdBtnSort->setFont(StringGrid->font());
    SpdBtnSort->show();
    SpdBtnSort->raise();
    // StringGridMouseUp sorts on this column, the one whose title was pressed.
    FSortCol = ACol;
    const int textWidth = QFontMetrics(StringGrid->font()).horizontalAdvance(SpdBtnSort->text());
    // The arrow stands 20 pixels behind the title's text and is centred in its height: an image 16
    // high in a title 24 high begins 4 pixels down.
    ImageSort->move(title.left() + textWidth + 20, title.top() + (title.height() - ImageSort->height()) / 2);
    ImageSort->show();
    ImageSort->raise();
}

void TFormBaseParent::SortGridCol(int ACol, TSortOrder ASortOrder) {
    // Sorting moves the records but not the cursor, so the current record's ID is kept to find its
    // new row afterwards.
    const QString key = StringGrid->Cells(FGridIDCol, StringGrid->Row()).trimmed();
    const int current = StringGrid->Row();
    SortGridOnColumns(StringGrid, {ACol}, FSpecialCols.get(), ASortOrder);
    for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount(); ++r) {
        if (StringGrid->Cells(FGridIDCol, r).trimmed() == key) {
            if (r != current) {
                // Raised before SetRow, so that whatever runs during the move can already see it;
                // a refused move lowers it again.
                FStringGridSorted = true;
                if (!StringGrid->SetRow(r)) {
                    FStringGridSorted = false;
                }
            }
            // The panes show the same record, now on this row.
            if (FShownRow == current) {
                FShownRow = StringGrid->Row();
            }
            break;
        }
    }
    // Read back from the grid, because SetRow may have refused the move.
    FRow = StringGrid->Row();
    StringGrid->Invalidate();
    GridSorted();
}

void TFormBaseParent::StoreColsizes() {
    FColSizes.clear();
    for (int c = 0; c < StringGrid->ColCount(); ++c) {
        FColSizes << StringGrid->ColWidths(c);
    }
}

// Compares nothing until StoreColsizes has run once. Only the first changed column is reported,
// and all widths are stored before the callback, so the same change is not reported twice.
void TFormBaseParent::CheckColumnResize() {
    if (FColSizes.isEmpty()) {
        return;
    }
    for (int c = 0; c < StringGrid->ColCount() && c < FColSizes.size(); ++c) {
        if (StringGrid->ColWidths(c) != FColSizes[c]) {
            StoreColsizes();
            if (FOnColResize) {
                FOnColResize(c);
            }
            return;
        }
    }
}

// Drop-down list and select columns -----------------------------------------------

void TFormBaseParent::ShowComboListBox(int ACol, int ARow) {
    if (!StringGridInEditMode() || !FSpecialCols->IsComboCol(ACol) || ARow < StringGrid->FixedRows()) {
        return;
    }
    // CloseComboList writes to the cell remembered here, not to the grid's current one.
    FLBRow = ARow;
    FLBCol = ACol;
    const QRect cell = StringGrid->CellRect(ACol, ARow);
    // The height is set first, since the scroll bar test and the place of the list depend on it.
    FStringGridListBox->SetListBoxHeight();
    int width = StringGrid->ColWidths(ACol);
    if (ListBoxNeedsScrollBar(FStringGridListBox) ||
        FStringGridListBox->count() > FStringGridListBox->NumVisibleItems()) {
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    const int h = FStringGridListBox->height();
    // The list drops below the cell if it fits, else it goes above. In a grid 300 high with a list
    // of 120, a cell with bottom 99 gives 223 and the list starts at 102; a cell from 180 to 199
    // gives 323, so it starts at 180 - 2 - 120 = 58.
    const int y =
        h + cell.bottom() + 1 + 3 < StringGrid->height() ? cell.bottom() + 1 + 2 : cell.top() - 2 - h;
    FStringGridListBox->setGeometry(cell.left(), y, width, h);
    const QList<QListWidgetItem*> same =
        FStringGridListBox->findItems(StringGrid->Cells(ACol, ARow), Qt::MatchFixedString);
    if (!same.isEmpty()) {
        FStringGridListBox->setCurrentItem(same.first());
    }
    // Set before the list takes the focus: StringGridExit then sees the flag and does not check or
    // close the row being edited.
    FListBoxOpen = true;
    FStringGridListBox->show();
    FStringGridListBox->raise();
    FStringGridListBox->setFocus();
    StringGrid->Invalidate();
}

void TFormBaseParent::CloseComboList(bool AChoose) {
    FListBoxOpen = false;
    StringGrid->setFocus();
    if (AChoose && FStringGridListBox->currentItem() && FLBRow >= 0 && FLBCol >= 0) {
        const QString text = FStringGridListBox->currentItem()->text();
        // The value goes into the column the list was opened for.
        if (!SameText(text, StringGrid->Cells(FLBCol, FLBRow))) {
            SetCellTextTyped(FLBCol, FLBRow, text);
            OnSelectColCombo(FLBCol, FLBRow, text);
        }
    }
    FStringGridListBox->hide();
    StringGrid->Invalidate();
}

void TFormBaseParent::OpenSelectForm(int ACol, int ARow) {
    TBaseFormClass factory;
    if (!FSpecialCols->IsSelectCol(ACol, factory) || !factory) {
        return;
    }
    SetDrawFocusRectangle(true);
    // The picker lives until the reset below, as its key and display name are read after ShowModal
    // has returned.
    std::unique_ptr<TFormBaseParent> picker(factory(this));
    picker->SetModalFormControl(StringGrid);
    picker->SetGridID(StringGrid->Cells(ACol, ARow));
    if (picker->ShowModal(tSelectForm) == mrOk) {
        const QString key = picker->GetGridID();
        // Picking nothing or the same key again leaves the row untouched and does not count as
        // typing.
        if (!key.isEmpty() && key != StringGrid->Cells(ACol, ARow)) {
            // The pick is given back whole by Escape, whatever the form does on it meanwhile.
            KeepRowForEscape(ACol, FRow);
            const TCellEdit before = FCellEdit;
            // The pick shows in its row: the mark follows the grid, as for typing, so that a
            // row deleted or given back takes the pick along.
            KeepGridAsSaved();
            OnSelectColSelected(key);
            StringGrid->SetCells(ACol, FRow, key);
            const QString name = picker->SelectedDisplayName();
            if (!name.isEmpty()) {
                StringGrid->SetCells(ACol + 1, FRow, name);
            }
            FollowGrid();
            // The calls since the copy may have changed the cell's edit state. Putting it back and
            // noting the typing makes the pick count as an edit of this cell.
            FCellEdit = before;
            FCellEdit.NoteTyped();
        }
    }
    picker.reset();
    SetDrawFocusRectangle(false);
}
