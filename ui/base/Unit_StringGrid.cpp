/*
 * Shows a table of texts through a QTableView, but keeps the texts, sizes, row keys and cursor
 * itself; the model only passes on counts and texts. Grid positions count the fixed rows and
 * columns while the model and headers start at the first data cell, so each crossing adds or
 * subtracts FFixedRows and FFixedCols. User moves of the cursor go through SetCurrentCell, which
 * asks OnSelectCell and then takes the view's cursor along. One line edit serves all cells: keys
 * pass the filter callbacks and each change is written to the cell at once. Structural changes run
 * ResetModel, ClampCurrent and ApplySizes in that order.
 */
#include "Unit_StringGrid.h"

#include "Unit_GridTab.h"
#include "Unit_ScreenHelpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <utility>

// The fixed rows are drawn by the horizontal header (all of them stacked in one
// section per column), the fixed column by the vertical header and the fixed cells
// of column 0 by a corner widget. The view itself shows the data cells only, so
// the frozen parts never scroll away.

class TGridFixedHeader : public QHeaderView {
public:
    TGridFixedHeader(Qt::Orientation AOrientation, TStringGrid* AGrid)
        : QHeaderView(AOrientation, AGrid), FGrid(AGrid) {
        setSectionsClickable(false);
        setHighlightSections(false);
        // The style's own minimum would widen narrow columns; a column of width 0 must be able to
        // shrink to its grid line.
        setMinimumSectionSize(1);
    }
    // The table view sizes its headers by this hint, so it has to cover all the stacked fixed
    // rows, or the fixed column.
    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        if (orientation() == Qt::Horizontal) {
            s.setHeight(FGrid->FixedRowsHeight());
        } else {
            s.setWidth(FGrid->FixedColWidth());
        }
        return s;
    }

protected:
    void paintEvent(QPaintEvent* AEvent) override {
        QHeaderView::paintEvent(AEvent);
        // Beyond the last cell the fixed parts show the grid's own colour, as the data area does.
        const int n = count();
        // Without sections the end is 0 and the whole header gets the grid's colour.
        const int end = n > 0 ? sectionViewportPosition(n - 1) + sectionSize(n - 1) : 0;
        QPainter p(viewport());
        const QRect rest = orientation() == Qt::Horizontal
                               ? QRect(end, 0, viewport()->width() - end, viewport()->height())
                               : QRect(0, end, viewport()->width(), viewport()->height() - end);
        if (rest.width() > 0 && rest.height() > 0) {
            p.fillRect(rest, FGrid->palette().color(QPalette::Base));
        }
    }
    // One section stands for a data column or row, so the fixed count is added to reach the grid's
    // numbering. Across the top the fixed rows are stacked, each followed by a line of one pixel:
    // heights of 24 start at 0 and 25. The cell is drawn one pixel narrower than the section to
    // leave room for the line on its right.
    void paintSection(QPainter* APainter, const QRect& ARect, int ALogical) const override {
        if (orientation() == Qt::Horizontal) {
            int top = ARect.top();
            for (int r = 0; r < FGrid->FixedRows(); ++r) {
                const int h = FGrid->RowHeights(r);
                FGrid->PaintCell(*APainter, ALogical + FGrid->FixedCols(), r,
                                 QRect(ARect.left(), top, ARect.width() - 1, h));
                APainter->setPen(QColor(160, 160, 160));
                APainter->drawLine(ARect.left(), top + h, ARect.right(), top + h);
                APainter->drawLine(ARect.right(), top, ARect.right(), top + h);
                top += h + 1;
            }
        } else {
            FGrid->PaintCell(*APainter, 0, ALogical + FGrid->FixedRows(),
                             QRect(ARect.left(), ARect.top(), ARect.width() - 1, ARect.height() - 1));
            APainter->setPen(QColor(160, 160, 160));
            APainter->drawLine(ARect.right(), ARect.top(), ARect.right(), ARect.bottom());
            APainter->drawLine(ARect.left(), ARect.bottom(), ARect.right(), ARect.bottom());
        }
    }

private:
    TStringGrid* FGrid;
};

// Covers the spot where the two headers meet and draws the fixed rows of column 0 there, spaced as
// in the top header. Presses and releases go on to the grid in the grid's coordinates, so
// MouseToCell finds the corner cells like any other.
class TGridCorner : public QWidget {
public:
    explicit TGridCorner(TStringGrid* AGrid) : QWidget(AGrid), FGrid(AGrid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        int top = 0;
        for (int r = 0; r < FGrid->FixedRows(); ++r) {
            const int h = FGrid->RowHeights(r);
            FGrid->PaintCell(p, 0, r, QRect(0, top, width() - 1, h));
            p.setPen(QColor(160, 160, 160));
            p.drawLine(0, top + h, width() - 1, top + h);
            p.drawLine(width() - 1, top, width() - 1, top + h);
            top += h + 1;
        }
    }
    void mousePressEvent(QMouseEvent* AEvent) override {
        FGrid->MousePress(AEvent, mapTo(FGrid, AEvent->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent* AEvent) override {
        FGrid->MouseRelease(AEvent, mapTo(FGrid, AEvent->position().toPoint()));
    }

private:
    TStringGrid* FGrid;
};

namespace {
// Leaves the drawing of data cells to PaintCell, the same routine the headers and the corner use,
// after turning the model's index into a grid position.
class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TStringGrid* AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        FGrid->PaintCell(*APainter, AIndex.column() + FGrid->FixedCols(), AIndex.row() + FGrid->FixedRows(),
                         AOption.rect);
    }
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr; // the grid keeps its own editor
    }

private:
    TStringGrid* FGrid;
};

// Keys that the open editor leaves to the grid. Left and Right are not among them, since they
// depend on where the caret stands; EditorKey decides on those.
bool IsNavigationKey(int AKey) {
    switch (AKey) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return AKey >= Qt::Key_F1 && AKey <= Qt::Key_F12;
    }
}
} // namespace

// Model -----------------------------------------------------------------------

int TGridModel::rowCount(const QModelIndex& AParent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return AParent.isValid() ? 0 : FRows;
}
int TGridModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : FCols;
}

// The text is read from the grid at each request and nothing is kept here, so a changed cell needs
// a repaint but no update of the model.
QVariant TGridModel::data(const QModelIndex& AIndex, int ARole) const {
    if (ARole != Qt::DisplayRole || !AIndex.isValid()) {
        return {};
    }
    return FGrid->Cells(AIndex.column() + FGrid->FixedCols(), AIndex.row() + FGrid->FixedRows());
}

// Adds or removes at the end only, announced as such, so the indexes of the remaining cells stay
// valid; a full model reset would drop the view's current cell. Growing from 5 to 8 rows announces
// 5 to 7. The count must change between the begin and the end call.
void TGridModel::Reset(int ARows, int ACols) {
    ARows = std::max(0, ARows);
    ACols = std::max(0, ACols);
    if (ACols > FCols) {
        beginInsertColumns({}, FCols, ACols - 1);
        FCols = ACols;
        endInsertColumns();
    } else if (ACols < FCols) {
        beginRemoveColumns({}, ACols, FCols - 1);
        FCols = ACols;
        endRemoveColumns();
    }
    if (ARows > FRows) {
        beginInsertRows({}, FRows, ARows - 1);
        FRows = ARows;
        endInsertRows();
    } else if (ARows < FRows) {
        beginRemoveRows({}, ARows, FRows - 1);
        FRows = ARows;
        endRemoveRows();
    }
}

// Grid ------------------------------------------------------------------------

TStringGrid::TStringGrid(QWidget* AParent) : QTableView(AParent) {
    InstallKeypadDecimalKey();
    // The cells, widths, heights and row keys must match the counts before the model, the headers
    // or the sizing read them, because those loops index them directly.
    FCells.resize(FRowCount);
    for (auto& r : FCells) {
        r.resize(FColCount);
    }
    FColWidths.fill(FDefaultColWidth, FColCount);
    FRowHeights.fill(FDefaultRowHeight, FRowCount);
    for (int r = 0; r < FRowCount; ++r) {
        FRowKeys << ++FLastRowKey;
    }
    FModel = new TGridModel(this);
    FTopHeader = new TGridFixedHeader(Qt::Horizontal, this);
    FLeftHeader = new TGridFixedHeader(Qt::Vertical, this);
    setHorizontalHeader(FTopHeader);
    setVerticalHeader(FLeftHeader);
    FTopHeader->setSectionResizeMode(QHeaderView::Interactive);
    FLeftHeader->setSectionResizeMode(QHeaderView::Fixed);
    // The mouse events of a header arrive at its viewport, so the filter sits there and not on the
    // header itself.
    FTopHeader->viewport()->installEventFilter(this);
    FLeftHeader->viewport()->installEventFilter(this);
    // A width the user drags is the column's width from then on.
    connect(FTopHeader, &QHeaderView::sectionResized, this, [this](int ALogical, int, int ANewSize) {
        const int col = ALogical + FFixedCols;
        if (col < FColCount) {
            // The section includes the grid line and the stored width does not: with a line of 1,
            // dragging to 101 stores 100.
            FColWidths[col] = std::max(0, ANewSize - GridLineWidth());
            PlaceEditor();
            Invalidate();
        }
    });
    setCornerButtonEnabled(false);
    FCorner = new TGridCorner(this);
    setModel(FModel);
    setItemDelegate(new TGridDelegate(this));
    // The view neither selects nor edits by itself: PaintCell marks the current cell from FRow and
    // FCurCol, and the grid opens its own editor.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setGridStyle(Qt::SolidLine);
    setTabKeyNavigation(false);
    setWordWrap(false);

    // A child of the viewport, so it shares the coordinates of visualRect and is clipped where the
    // data area ends.
    FEditor = new QLineEdit(viewport());
    FEditor->setFrame(false);
    // Text reaches a cell only by typing (through the filters) or by the form's paste.
    FEditor->setContextMenuPolicy(Qt::NoContextMenu);
    FEditor->setAcceptDrops(false);
    FEditor->hide();
    FEditor->installEventFilter(this);
    // Every road a key takes into the editor's text ends here (the filtered character the
    // grid inserts itself too), and only a text that differs counts as an edit.
    connect(FEditor, &QLineEdit::textEdited, this, &TStringGrid::EditorTextEdited);
    connect(qApp, &QApplication::focusChanged, this, &TStringGrid::FocusChanged);

    // The headers have no sections to size before the model has its rows and columns, so the model
    // goes first.
    ResetModel();
    ApplySizes();
    SyncViewCurrent();
}

// QObject drops its connections only in its own destructor, when the members of this class are
// gone already. A focus change during the teardown would still reach FocusChanged, so the link is
// cut here.
TStringGrid::~TStringGrid() {
    disconnect(qApp, nullptr, this, nullptr);
}

// At least one data column remains: with one fixed column a request for 0 gives 2. Columns cut off
// lose their texts and objects, and widening again gives empty cells of the default width.
void TStringGrid::SetColCount(int AValue) {
    AValue = std::max(AValue, FFixedCols + 1);
    if (AValue == FColCount) {
        return;
    }
    FColCount = AValue;
    for (auto& r : FCells) {
        r.resize(FColCount);
    }
    FColWidths.resize(FColCount, FDefaultColWidth);
    ResetModel();
    ClampCurrent();
    ApplySizes();
}

// Keeps at least one data row, as SetColCount does for columns.
void TStringGrid::SetRowCount(int AValue) {
    AValue = std::max(AValue, FFixedRows + 1);
    if (AValue == FRowCount) {
        return;
    }
    FRowCount = AValue;
    FCells.resize(FRowCount);
    for (auto& r : FCells) {
        r.resize(FColCount);
    }
    // Rows that stay keep their keys, and added ones take new numbers. With keys 1, 2 and 3,
    // cutting to two rows and growing back to three gives the last row key 4, so it is not
    // mistaken for the old one.
    const int had = static_cast<int>(FRowKeys.size());
    FRowKeys.resize(FRowCount);
    for (int r = had; r < FRowCount; ++r) {
        FRowKeys[r] = ++FLastRowKey;
    }
    FRowHeights.resize(FRowCount, FDefaultRowHeight);
    ResetModel();
    ClampCurrent();
    ApplySizes();
}

void TStringGrid::SetFixedRows(int AValue) {
    AValue = std::clamp(AValue, 0, 2);
    // The row count is raised first, while the old number of fixed rows still holds, so that a
    // data row remains under the new title rows.
    if (FRowCount <= AValue) {
        SetRowCount(AValue + 1);
    }
    FFixedRows = AValue;
    ResetModel();
    // Reset announces rows at the end only, but a moved border changes what each model row stands
    // for: going from one fixed row to two, model row 0 turns from grid row 1 into grid row 2.
    FModel->Changed();
    ClampCurrent();
    ApplySizes();
}

void TStringGrid::SetFixedCols(int AValue) {
    // At most one fixed column, because the left header and the corner draw column 0 and no other.
    AValue = std::clamp(AValue, 0, 1);
    if (FColCount <= AValue) {
        SetColCount(AValue + 1);
    }
    FFixedCols = AValue;
    ResetModel();
    FModel->Changed();
    ClampCurrent();
    ApplySizes();
}

void TStringGrid::ResetModel() {
    // Rows that vanish move the view's cursor; that is no move of the user's to ask about.
    const bool syncing = FSyncing;
    FSyncing = true;
    FModel->Reset(FRowCount - FFixedRows, FColCount - FFixedCols);
    FSyncing = syncing;
}

// Brings the cursor back inside the data cells: with the cursor on row 1, a second fixed row moves
// it to row 2. The inner std::min keeps the lower bound from passing the upper one, which
// std::clamp requires.
void TStringGrid::ClampCurrent() {
    // Structural changes move the cursor without asking: there is no choice to refuse.
    FRow = std::clamp(FRow, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    FCurCol = std::clamp(FCurCol, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    // An editor whose cell has vanished is closed, since EditorTextEdited would write outside the
    // cells.
    if (FEditRow >= FRowCount || FEditCol >= FColCount) {
        SetEditorMode(false);
    }
    SyncViewCurrent();
    PlaceEditor();
}

// A position outside the grid gives an empty text, so callers need not check the range themselves.
QString TStringGrid::Cells(int ACol, int ARow) const {
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount) {
        return {};
    }
    return FCells[ARow][ACol].Text;
}

// A text set by the program is not reported: OnSetEditText is called for edits in the editor only,
// and QLineEdit::setText does not raise textEdited.
void TStringGrid::SetCells(int ACol, int ARow, const QString& AText) {
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount) {
        return;
    }
    FCells[ARow][ACol].Text = AText;
    // An equal text is not set again, because setText moves the caret to the end and drops the
    // selection.
    if (ACol == FEditCol && ARow == FEditRow && FEditor->isVisible() && FEditor->text() != AText) {
        FEditor->setText(AText);
    }
    Invalidate();
}

void* TStringGrid::Objects(int ACol, int ARow) const {
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount) {
        return nullptr;
    }
    return FCells[ARow][ACol].Object;
}

// The pointer is only kept and handed back; no method here frees the object.
void TStringGrid::SetObjects(int ACol, int ARow, void* AObject) {
    if (ARow >= 0 && ARow < FRowCount && ACol >= 0 && ACol < FColCount) {
        FCells[ARow][ACol].Object = AObject;
    }
}

// Leaves FLastRowKey alone, so a key passed in should be one this grid has given out; another
// number could turn up again later as a new key.
void TStringGrid::SetRowKey(int ARow, quint64 AKey) {
    if (ARow >= 0 && ARow < FRowKeys.size()) {
        FRowKeys[ARow] = AKey;
    }
}

// Gives the row a new identity while its texts and objects stay.
void TStringGrid::RenewRowKey(int ARow) {
    SetRowKey(ARow, ++FLastRowKey);
}

QStringList TStringGrid::RowTexts(int ARow) const {
    QStringList texts;
    for (int c = 0; c < FColCount; ++c) {
        texts << Cells(c, ARow);
    }
    return texts;
}

// Cells beyond the end of a short list are emptied, and surplus texts are ignored. Going through
// SetCells keeps an open editor in step.
void TStringGrid::SetRowTexts(int ARow, const QStringList& ATexts) {
    for (int c = 0; c < FColCount; ++c) {
        SetCells(c, ARow, c < ATexts.size() ? ATexts[c] : QString());
    }
}

int TStringGrid::ColWidths(int ACol) const {
    return ACol >= 0 && ACol < FColCount ? FColWidths[ACol] : 0;
}

// A negative width counts as 0. This is the cell's width without the grid line, which ApplySizes
// adds.
void TStringGrid::SetColWidths(int ACol, int AWidth) {
    if (ACol >= 0 && ACol < FColCount) {
        FColWidths[ACol] = std::max(0, AWidth);
        ApplySizes();
    }
}

int TStringGrid::RowHeights(int ARow) const {
    return ARow >= 0 && ARow < FRowCount ? FRowHeights[ARow] : 0;
}

// Sets all rows, the fixed ones included, not only those added later.
void TStringGrid::SetDefaultRowHeight(int AValue) {
    FDefaultRowHeight = std::max(1, AValue);
    FRowHeights.fill(FDefaultRowHeight);
    ApplySizes();
}

// Overwrites all widths, also those dragged or set one by one, so call it before SetColWidths.
void TStringGrid::SetDefaultColWidth(int AValue) {
    FDefaultColWidth = std::max(1, AValue);
    FColWidths.fill(FDefaultColWidth);
    ApplySizes();
}

// Each fixed row counts with its grid line: two rows of 24 with a line of 1 make 50.
int TStringGrid::FixedRowsHeight() const {
    int h = 0;
    for (int r = 0; r < FFixedRows; ++r) {
        h += FRowHeights[r] + GridLineWidth();
    }
    return h;
}

int TStringGrid::FixedColWidth() const {
    return FFixedCols > 0 ? FColWidths[0] + GridLineWidth() : 0;
}

void TStringGrid::ApplySizes() {
    // A section holds the cell and the grid line after it, as the cells are spaced.
    const QSignalBlocker block(FTopHeader);
    // With the top header's signals blocked, these resizes are not taken for the user's dragging
    // and written back column by column.
    FTopHeader->setDefaultSectionSize(FDefaultColWidth + GridLineWidth());
    // Starts at the first data column: the fixed one is no section here but sets the width of the
    // left header below.
    for (int c = FFixedCols; c < FColCount; ++c) {
        if (FTopHeader->sectionSize(c - FFixedCols) != FColWidths[c] + GridLineWidth()) {
            FTopHeader->resizeSection(c - FFixedCols, FColWidths[c] + GridLineWidth());
        }
    }
    FLeftHeader->setDefaultSectionSize(FDefaultRowHeight + GridLineWidth());
    for (int r = FFixedRows; r < FRowCount; ++r) {
        if (FLeftHeader->sectionSize(r - FFixedRows) != FRowHeights[r] + GridLineWidth()) {
            FLeftHeader->resizeSection(r - FFixedRows, FRowHeights[r] + GridLineWidth());
        }
    }
    FTopHeader->setVisible(FFixedRows > 0);
    FLeftHeader->setVisible(FFixedCols > 0);
    // Equal minimum and maximum pin the headers to the size of the fixed cells, whatever size the
    // view works out itself.
    FTopHeader->setMinimumHeight(FixedRowsHeight());
    FTopHeader->setMaximumHeight(FixedRowsHeight());
    FLeftHeader->setMinimumWidth(FixedColWidth());
    FLeftHeader->setMaximumWidth(FixedColWidth());
    // Only dragging by the user depends on goColSizing; resizeSection works in both modes.
    FTopHeader->setSectionResizeMode(HasOption(goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The table view learns of new column widths by the signal that is blocked above, so its
    // scroll ranges and layout are renewed here.
    updateGeometries();
    PlaceEditor();
    Invalidate();
}

void TStringGrid::updateGeometries() {
    QTableView::updateGeometries();
    // The view can lay itself out while the constructor is still at work, before the corner
    // exists.
    if (FCorner) {
        const bool show = FFixedRows > 0 && FFixedCols > 0;
        FCorner->setVisible(show);
        if (show) {
            FCorner->setGeometry(frameWidth(), frameWidth(), FixedColWidth(), FixedRowsHeight());
            FCorner->raise();
        }
    }
}

// A fixed cell gives a negative row or column here and so no cell of the model; SyncViewCurrent
// checks for that.
QModelIndex TStringGrid::IndexOf(int ACol, int ARow) const {
    return FModel->index(ARow - FFixedRows, ACol - FFixedCols);
}

void TStringGrid::SyncViewCurrent() {
    const QModelIndex idx = IndexOf(FCurCol, FRow);
    if (idx.isValid() && currentIndex() != idx) {
        // While FSyncing is set, currentChanged does not ask about a move that the grid has
        // settled already. NoUpdate leaves the selection alone.
        FSyncing = true;
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        FSyncing = false;
    }
}

// The gate for moves of the cursor. It gives false for a fixed cell, a cell outside the grid or a
// refusal, and true without asking when the cursor is there already.
bool TStringGrid::SetCurrentCell(int ACol, int ARow) {
    if (ACol < FFixedCols || ACol >= FColCount || ARow < FFixedRows || ARow >= FRowCount) {
        return false;
    }
    if (ACol == FCurCol && ARow == FRow) {
        return true;
    }
    bool can = true;
    // A callback that leaves can alone allows the move. FRow and FCurCol still hold the old cell
    // during the call, so the row being left can be checked.
    if (!SelectCellSuspended() && OnSelectCell) {
        OnSelectCell(ACol, ARow, can);
    }
    if (!can) {
        return false;
    }
    // With goAlwaysShowEditor an open editor goes along to the new cell; otherwise it closes
    // before the cursor moves. Nothing has to be saved, since each edit is in its cell already.
    const bool follow = EditorMode() && HasOption(goAlwaysShowEditor);
    if (EditorMode() && !follow) {
        SetEditorMode(false);
    }
    FCurCol = ACol;
    FRow = ARow;
    SyncViewCurrent();
    if (isVisible()) {
        scrollTo(IndexOf(FCurCol, FRow));
    }
    if (follow) {
        // Makes sure SetEditorMode does not take the new cell for the one already open, and loads
        // its text.
        FEditCol = -1;
        SetEditorMode(true);
    }
    Invalidate();
    return true;
}

// The view works out the target and SetCurrentCell decides. After a refusal the present index goes
// back, so the view stays put; after a move the view's cursor is on the target already.
QModelIndex TStringGrid::moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers) {
    const QModelIndex target = QTableView::moveCursor(ACursorAction, AModifiers);
    if (!target.isValid()) {
        return currentIndex();
    }
    if (SetCurrentCell(target.column() + FFixedCols, target.row() + FFixedRows)) {
        return target;
    }
    return currentIndex();
}

void TStringGrid::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) {
    QTableView::currentChanged(ACurrent, APrevious);
    if (FSyncing || !ACurrent.isValid()) {
        return;
    }
    // A path of the view itself that did not come through the gate: ask now, and
    // put the cursor back when refused.
    if (!SetCurrentCell(ACurrent.column() + FFixedCols, ACurrent.row() + FFixedRows)) {
        SyncViewCurrent();
    }
}

int TStringGrid::TopRow() const {
    // Scrolling goes by item, so the bar's value is a row number: value 3 with one fixed row means
    // that row 4 is on top.
    return verticalScrollBar()->value() + FFixedRows;
}

void TStringGrid::SetTopRow(int ARow) {
    verticalScrollBar()->setValue(std::max(0, ARow - FFixedRows));
}

// Counts the rows that fit whole from the top row on. The last one may miss its grid line: with
// rows of 24 and a line of 1, a height of 99 still holds four.
int TStringGrid::VisibleRowCount() const {
    const int avail = viewport()->height();
    int used = 0;
    int n = 0;
    for (int r = TopRow(); r < FRowCount; ++r) {
        used += FRowHeights[r] + GridLineWidth();
        if (used > avail + GridLineWidth()) {
            break;
        }
        ++n;
    }
    return n;
}

void TStringGrid::SetOptions(TGridOptions AOptions) {
    const TGridOptions old = FOptions;
    // Stored before anything else, because SetEditorMode and ApplySizes read the new options
    // through HasOption.
    FOptions = AOptions;
    if (!(FOptions & goEditing)) {
        SetEditorMode(false);
    }
    setTabKeyNavigation((FOptions & goTabs) != 0);
    if ((old ^ FOptions) & goColSizing) {
        ApplySizes();
    }
    // An editor that always shows opens at once, but only when editing is on too and the cursor's
    // cell allows it.
    if ((FOptions & goAlwaysShowEditor) && (FOptions & goEditing) && !EditorMode()) {
        SetEditorMode(true);
    }
    Invalidate();
}

// Gives the cell without its grid line, in the grid's own coordinates, frame included. Of a data
// cell only the left and top edges are tested: one that starts outside the viewport gives an empty
// rect, while one cut off at the right or bottom keeps its full size.
QRect TStringGrid::CellRect(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount) {
        return {};
    }
    int x = 0;
    int w = FColWidths[ACol];
    if (ACol < FFixedCols) {
        x = frameWidth();
    } else {
        const int pos = FTopHeader->sectionViewportPosition(ACol - FFixedCols);
        if (pos < 0 || pos >= viewport()->width()) {
            return {};
        }
        x = viewport()->x() + pos;
    }
    int y = 0;
    int h = FRowHeights[ARow];
    // Fixed rows do not scroll, so their place is the frame plus the heights of the rows above.
    if (ARow < FFixedRows) {
        y = frameWidth();
        for (int r = 0; r < ARow; ++r) {
            y += FRowHeights[r] + GridLineWidth();
        }
    } else {
        const int pos = FLeftHeader->sectionViewportPosition(ARow - FFixedRows);
        if (pos < 0 || pos >= viewport()->height()) {
            return {};
        }
        y = viewport()->y() + pos;
    }
    return QRect(x, y, w, h);
}

QRect TStringGrid::CellScreenRect(int ACol, int ARow) const {
    const QRect r = CellRect(ACol, ARow);
    if (r.isEmpty()) {
        return r;
    }
    return QRect(mapToGlobal(r.topLeft()), r.size());
}

// The two directions are found separately, and a failed call may still fill one: below the last
// row ACol is known and ARow stays -1.
bool TStringGrid::MouseToCell(const QPoint& APos, int& ACol, int& ARow) const {
    ACol = -1;
    ARow = -1;
    const QPoint inView = APos - viewport()->pos();
    if (APos.x() >= frameWidth() && APos.x() < frameWidth() + FixedColWidth()) {
        ACol = 0;
    } else if (inView.x() >= 0) {
        const int c = FTopHeader->logicalIndexAt(inView.x());
        ACol = c < 0 ? -1 : c + FFixedCols;
    }
    if (APos.y() >= frameWidth() && APos.y() < frameWidth() + FixedRowsHeight()) {
        int y = frameWidth();
        for (int r = 0; r < FFixedRows; ++r) {
            // The line under a fixed row belongs to that row: with a frame of 1, a height of 24
            // and a line of 1, y 25 is still row 0 and y 26 is row 1.
            y += FRowHeights[r] + GridLineWidth();
            if (APos.y() < y) {
                ARow = r;
                break;
            }
        }
    } else if (inView.y() >= 0) {
        const int r = FLeftHeader->logicalIndexAt(inView.y());
        ARow = r < 0 ? -1 : r + FFixedRows;
    }
    return ACol >= 0 && ARow >= 0;
}

void TStringGrid::SetWholeTextCol(int ACol, bool AWhole) {
    // Removing first keeps a column in the list once, however often it is set.
    FWholeTextCols.removeAll(ACol);
    if (AWhole) {
        FWholeTextCols << ACol;
    }
}

int TStringGrid::ClientWidth() const {
    // The viewport leaves out the left header, so its width is added back while it shows.
    return viewport()->width() + (FLeftHeader->isVisible() ? FixedColWidth() : 0);
}

bool TStringGrid::HasHorzScrollBar() const {
    return horizontalScrollBar()->isVisible();
}

// Editor ----------------------------------------------------------------------

void TStringGrid::EditorTextEdited(const QString& AText) {
    // The test for an equal text lets the callers report again after insert(), which may have
    // raised textEdited already, without counting one change twice.
    if (FEditRow < 0 || FEditCol < 0 || FCells[FEditRow][FEditCol].Text == AText) {
        return;
    }
    // The cell holds the new text before the callback runs, so Cells gives the new value there and
    // the old one comes as the argument.
    const QString before = std::exchange(FCells[FEditRow][FEditCol].Text, AText);
    if (OnSetEditText) {
        OnSetEditText(FEditCol, FEditRow, before);
    }
}

bool TStringGrid::EditorMode() const {
    // isHidden and not isVisible: the editor also counts as open while the grid's window is not
    // shown.
    return FEditRow >= 0 && !FEditor->isHidden();
}

// Opens the editor on the cursor's cell or closes it. Closing writes nothing, as the cell has
// followed each edit; opening can be turned down, so callers check EditorMode afterwards.
void TStringGrid::SetEditorMode(bool AValue) {
    if (!AValue) {
        if (!FEditor->isHidden()) {
            // The grid takes the focus before the editor goes: hidden with the focus, the editor
            // would pass it on along the window's chain, and the field it reached would take its
            // entry and exit for the user's (a total field that spreads its amount anew).
            if (FEditor->hasFocus()) {
                setFocus();
            }
            FEditor->hide();
        }
        FEditRow = FEditCol = -1;
        return;
    }
    if (!HasOption(goEditing) || FRow < FFixedRows || FCurCol < FFixedCols) {
        return;
    }
    if (EditorMode() && FEditRow == FRow && FEditCol == FCurCol) {
        return;
    }
    if (OnCanEditCell && !OnCanEditCell(FCurCol, FRow)) {
        // With goAlwaysShowEditor the editor may still stand on the cell just left, so a refusal
        // has to close it.
        SetEditorMode(false);
        return;
    }
    QString text = Cells(FCurCol, FRow);
    // The callback may put the text in another form for typing. Only the editor gets that form;
    // the cell keeps its own text until something is typed.
    if (OnGetEditText) {
        OnGetEditText(FCurCol, FRow, text);
    }
    // Set before PlaceEditor, which does nothing while no cell is being edited.
    FEditRow = FRow;
    FEditCol = FCurCol;
    FEditor->setText(text);
    // Selected at once, not only once the form's deferred select ran: keys the user typed
    // ahead (queued before that timer) replace the cell's text instead of joining it.
    FEditor->selectAll();
    PlaceEditor();
    FEditor->show();
    if (hasFocus() || isActiveWindow()) {
        FEditor->setFocus();
    }
}

// Follows the cell wherever it scrolls. Out of view, the editor lies outside the viewport and is
// clipped, but stays open.
void TStringGrid::PlaceEditor() {
    if (FEditRow < 0 || !FEditor) {
        return;
    }
    const QModelIndex idx = IndexOf(FEditCol, FEditRow);
    QRect r = visualRect(idx);
    r.adjust(0, 0, -GridLineWidth(), -GridLineWidth());
    FEditor->setGeometry(r);
}

// Waits for the event loop, so that a click or focus change still being handled cannot undo the
// selection. The editor may have closed by then, hence the second check.
void TStringGrid::SelectAll() {
    QPointer<TStringGrid> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->EditorMode()) {
            self->FEditor->setFocus();
            self->FEditor->selectAll();
        }
    });
}

// OnKeyPress goes first, and OnEditorKeyPress gets whatever it made of the character. A null
// character means refused, and then the second callback is not asked.
bool TStringGrid::FilterEditorChar(QChar& AChar) {
    if (OnKeyPress) {
        OnKeyPress(AChar);
    }
    if (!AChar.isNull() && OnEditorKeyPress) {
        OnEditorKeyPress(AChar);
    }
    return !AChar.isNull();
}

void TStringGrid::OpenEditorWithChar(QChar AChar) {
    SetEditorMode(true);
    if (!EditorMode()) {
        return;
    }
    // With all text selected the character replaces it: typing 5 on a cell with 12 gives 5. A
    // refused character leaves the editor open with the old text selected.
    FEditor->selectAll();
    if (FilterEditorChar(AChar)) {
        FEditor->insert(QString(AChar));
        EditorTextEdited(FEditor->text());
    }
    FEditor->setFocus();
}

// Decides on a key before the line edit sees it; true means the line edit must not get it.
bool TStringGrid::EditorKey(QKeyEvent* AEvent) {
    const int key = AEvent->key();
    // With an editor that always shows, Left at the start and Right at the end of the text move on
    // to the next cell. A selection prevents that, since the arrow first has to drop it.
    const bool atStart = FEditor->cursorPosition() == 0 && !FEditor->hasSelectedText();
    const bool atEnd = FEditor->cursorPosition() == FEditor->text().length() && !FEditor->hasSelectedText();
    const bool forward = IsNavigationKey(key) ||
                         (key == Qt::Key_Left && atStart && HasOption(goAlwaysShowEditor)) ||
                         (key == Qt::Key_Right && atEnd && HasOption(goAlwaysShowEditor));
    if (forward) {
        // HandleKeyDown calls OnKeyDown itself, so returning here keeps the callback at one call
        // per key.
        HandleKeyDown(AEvent);
        return true;
    }
    int k = key;
    if (OnKeyDown) {
        OnKeyDown(k, AEvent->modifiers());
    }
    // OnKeyDown swallows a key by setting it to 0; another value changes nothing here, as the
    // character comes from the event.
    if (k == 0) {
        return true;
    }
    const QString text = AEvent->text();
    // Backspace and the like carry no printable text, and Ctrl marks a shortcut; both go to the
    // line edit unfiltered.
    if (!text.isEmpty() && text[0].isPrint() && !(AEvent->modifiers() & Qt::ControlModifier)) {
        QChar ch = text[0];
        const QChar typed = ch;
        if (!FilterEditorChar(ch)) {
            return true;
        }
        // The event still carries the character as typed, so a changed one, such as "." turned
        // into ",", is inserted by hand and the event stops here.
        if (ch != typed) {
            FEditor->insert(QString(ch));
            EditorTextEdited(FEditor->text());
            return true;
        }
    }
    return false;
}

bool TStringGrid::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FEditor && AEvent->type() == QEvent::KeyPress) {
        // A key taken here must not travel on to the grid as an unaccepted event.
        const bool taken = EditorKey(static_cast<QKeyEvent*>(AEvent));
        if (taken) {
            AEvent->accept();
        }
        return taken;
    }
    if (AWatched == FEditor && AEvent->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::MiddleButton) {
        return true; // no paste of the selection past the filters
    }
    if (AWatched == FEditor && AEvent->type() == QEvent::KeyRelease) {
        int k = static_cast<QKeyEvent*>(AEvent)->key();
        if (OnKeyUp) {
            OnKeyUp(k, static_cast<QKeyEvent*>(AEvent)->modifiers());
        }
        return false;
    }
    if (AWatched == FTopHeader->viewport() || AWatched == FLeftHeader->viewport()) {
        auto* header = AWatched == FTopHeader->viewport() ? FTopHeader : FLeftHeader;
        if (AEvent->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(AEvent);
            MousePress(me, header->viewport()->mapTo(this, me->position().toPoint()));
            return false; // the header still handles column resizing
        }
        if (AEvent->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(AEvent);
            QPointer<TStringGrid> self(this);
            const QPoint pos = header->viewport()->mapTo(this, me->position().toPoint());
            // Copied now, because the event no longer exists when the timer runs.
            const Qt::MouseButton button = me->button();
            const Qt::KeyboardModifiers mods = me->modifiers();
            // After the header has finished its own resize handling.
            QTimer::singleShot(0, this, [self, button, mods, pos] {
                if (self && self->OnMouseUp) {
                    self->OnMouseUp(button, mods, pos);
                }
            });
            return false;
        }
        if (AEvent->type() == QEvent::MouseButtonDblClick) {
            if (OnDblClick) {
                OnDblClick();
            }
            // Taken from the header, whose own answer to a double click on a column border is to
            // fit the width to the contents.
            return true;
        }
    }
    return QTableView::eventFilter(AWatched, AEvent);
}

// Keys and mouse --------------------------------------------------------------

void TStringGrid::HandleKeyDown(QKeyEvent* AEvent) {
    // OnKeyDown gets the key by reference: 0 ends the handling, and another key is used by the
    // switch below. The text and the view's own handling further down still come from the event.
    int key = AEvent->key();
    if (OnKeyDown) {
        OnKeyDown(key, AEvent->modifiers());
    }
    if (key == 0) {
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (HasOption(goEditing) && !HasOption(goAlwaysShowEditor)) {
            SetEditorMode(!EditorMode());
        } else {
            // A grid that does not edit leaves Enter to its dialog's default button.
            AEvent->ignore();
        }
        return;
    case Qt::Key_F2:
        SetEditorMode(true);
        return;
    case Qt::Key_Escape:
        // Escape is the dialog's, to cancel it.
        AEvent->ignore();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (HasOption(goTabs)) {
            // Shift+Tab can arrive as Backtab or as Tab with Shift, so both are tested.
            const bool back = key == Qt::Key_Backtab || (AEvent->modifiers() & Qt::ShiftModifier);
            int c = FCurCol;
            int r = FRow;
            if (GridTabTarget(*this, back, c, r)) {
                // OnSelectCell can still refuse this cell; the cursor then stays and the Tab is
                // used up.
                SetCurrentCell(c, r);
            } else if (EditorMode()) {
                // No cell to go on to: the cell ends with its value, as in a spreadsheet; the
                // next Tab leaves the grid.
                SetEditorMode(false);
            } else {
                QWidget::focusNextPrevChild(!back);
            }
        } else {
            // The widget's own focus chain; the item view's would send the Tab back here.
            QWidget::focusNextPrevChild(key == Qt::Key_Tab && !(AEvent->modifiers() & Qt::ShiftModifier));
        }
        return;
    default:
        break;
    }
    const QString text = AEvent->text();
    if (!text.isEmpty() && text[0].isPrint() && !(AEvent->modifiers() & Qt::ControlModifier)) {
        QChar ch = text[0];
        // In an editable grid a typed character opens the editor and replaces the cell's text; in
        // any other it is only reported.
        if (HasOption(goEditing) && !EditorMode()) {
            OpenEditorWithChar(ch);
        } else if (OnKeyPress) {
            OnKeyPress(ch);
        }
        return;
    }
    // Arrows and paging keys end here; the view answers with moveCursor, which leads back to
    // SetCurrentCell.
    QTableView::keyPressEvent(AEvent);
}

void TStringGrid::keyPressEvent(QKeyEvent* AEvent) {
    // A key the grid gets while its editor stands open (the focus taken back by a message
    // or a refusal) is typed into that editor, where the open cell shows it goes.
    const QString typed = AEvent->text();
    // Backspace is named separately because its text is not printable.
    if (EditorMode() &&
        ((!typed.isEmpty() && typed[0].isPrint() && !(AEvent->modifiers() & Qt::ControlModifier)) ||
         AEvent->key() == Qt::Key_Backspace)) {
        FEditor->setFocus();
        // Sent as an event and not inserted, so it passes eventFilter and the character filters
        // like a key typed in the editor.
        QCoreApplication::sendEvent(FEditor, AEvent);
        return;
    }
    HandleKeyDown(AEvent);
}

void TStringGrid::keyReleaseEvent(QKeyEvent* AEvent) {
    int k = AEvent->key();
    if (OnKeyUp) {
        OnKeyUp(k, AEvent->modifiers());
    }
}

bool TStringGrid::focusNextPrevChild(bool ANext) {
    // HandleKeyDown therefore calls the QWidget version by name when Tab has to leave the grid;
    // this one would hold it back.
    if (HasOption(goTabs)) {
        return false; // Tab reaches HandleKeyDown
    }
    return QWidget::focusNextPrevChild(ANext);
}

// Shared by the data area, both headers and the corner, with APos in the grid's coordinates. The
// order is focus, cursor, callback, so OnMouseDown finds the cursor on the pressed cell if the
// move was allowed. For a fixed cell SetCurrentCell declines and only the callback runs.
void TStringGrid::MousePress(QMouseEvent* AEvent, const QPoint& APos) {
    if (!hasFocus() && !FEditor->hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    int c = -1;
    int r = -1;
    if (AEvent->button() == Qt::LeftButton && MouseToCell(APos, c, r)) {
        SetCurrentCell(c, r);
    }
    if (OnMouseDown) {
        OnMouseDown(AEvent->button(), AEvent->modifiers(), APos);
    }
}

void TStringGrid::MouseRelease(QMouseEvent* AEvent, const QPoint& APos) {
    if (OnMouseUp) {
        OnMouseUp(AEvent->button(), AEvent->modifiers(), APos);
    }
}

// The view's own handler is left out, as it would move its cursor and start a selection itself.
void TStringGrid::mousePressEvent(QMouseEvent* AEvent) {
    MousePress(AEvent, viewport()->mapTo(this, AEvent->position().toPoint()));
    AEvent->accept();
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* AEvent) {
    MouseRelease(AEvent, viewport()->mapTo(this, AEvent->position().toPoint()));
    AEvent->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent* AEvent) {
    if (OnMouseMove) {
        OnMouseMove(viewport()->mapTo(this, AEvent->position().toPoint()));
    }
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    AEvent->accept();
    // Normally the press before it has moved there already; a lone double click moves too.
    int c = -1;
    int r = -1;
    if (AEvent->button() == Qt::LeftButton &&
        MouseToCell(viewport()->mapTo(this, AEvent->position().toPoint()), c, r)) {
        SetCurrentCell(c, r);
    }
    if (OnDblClick) {
        OnDblClick();
    }
}

void TStringGrid::wheelEvent(QWheelEvent* AEvent) {
    // The view scrolls unless the callback sets this to true.
    bool handled = false;
    if (OnMouseWheel) {
        OnMouseWheel(AEvent->angleDelta().y(), handled);
    }
    if (handled) {
        AEvent->accept();
        return;
    }
    QTableView::wheelEvent(AEvent);
}

void TStringGrid::FocusChanged(QWidget* AOld, QWidget* ANew) {
    // Focus that moves to another window (a message box, a picker) and back is no
    // exit and entry: the grid is left only for another control of its own window.
    if ((AOld && AOld->window() != window()) || (ANew && ANew->window() != window()) || !ANew) {
        return;
    }
    // The editor counts as part of the grid, so focus passing between the two raises neither
    // OnExit nor OnEnter.
    const bool wasIn = IsOwnWidget(AOld);
    const bool nowIn = IsOwnWidget(ANew);
    if (wasIn && !nowIn && OnExit) {
        OnExit();
    } else if (!wasIn && nowIn && OnEnter) {
        OnEnter();
    }
}

bool TStringGrid::IsOwnWidget(const QWidget* AWidget) const {
    return AWidget && (AWidget == this || isAncestorOf(AWidget));
}

// Painting --------------------------------------------------------------------

void TStringGrid::PaintCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect) {
    // All cells come through here, whether from the delegate, a header or the corner, so
    // OnDrawCell can treat fixed and data cells in one place.
    TGridDrawState state = 0;
    const bool fixed = ACol < FFixedCols || ARow < FFixedRows;
    if (fixed) {
        state |= gdFixed;
    } else if (ARow == FRow && (ACol == FCurCol || HasOption(goRowSelect))) {
        state |= gdSelected;
        // With goRowSelect the whole row is selected, but only the cursor's cell can be focused.
        // While the editor has the focus no cell is.
        if (ACol == FCurCol && hasFocus()) {
            state |= gdFocused;
        }
    }
    APainter.save();
    // Keeps the drawing of a callback inside its cell; the restore at the end gives the caller its
    // painter back unclipped for the grid lines.
    APainter.setClipRect(ARect);
    // OnDrawCell draws on top of this. With DefaultDrawing off, the callback has to fill the
    // background too.
    if (DefaultDrawing) {
        const QPalette& pal = palette();
        QColor bg = fixed ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
        QColor fg = pal.color(QPalette::Text);
        if (state & gdSelected) {
            bg = pal.color(QPalette::Highlight);
            fg = pal.color(QPalette::HighlightedText);
        }
        APainter.fillRect(ARect, bg);
        APainter.setPen(fg);
        APainter.drawText(ARect.adjusted(6, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, Cells(ACol, ARow));
    }
    if (OnDrawCell) {
        OnDrawCell(APainter, ACol, ARow, ARect, state);
    }
    APainter.restore();
}

// The data area, the headers and the corner are separate surfaces, and each has to be told to
// repaint.
void TStringGrid::Invalidate() {
    viewport()->update();
    FTopHeader->viewport()->update();
    FLeftHeader->viewport()->update();
    if (FCorner) {
        FCorner->update();
    }
}

void TStringGrid::paintEvent(QPaintEvent* AEvent) {
    QTableView::paintEvent(AEvent);
    if (OnAfterPaint) {
        QPainter p(viewport());
        // Shifts the origin so that the callback can draw with the rects of CellRect: with the
        // viewport at (31, 26), that grid point lands on its corner. Drawing reaches the data area
        // only, not the headers.
        p.translate(-viewport()->pos());
        OnAfterPaint(p);
    }
}

void TStringGrid::showEvent(QShowEvent* AEvent) {
    QTableView::showEvent(AEvent);
    // OnAfterShow comes once, after the first show, and through the event loop so that the showing
    // has finished; hiding and showing again does not repeat it.
    if (!FShownOnce) {
        FShownOnce = true;
        QPointer<TStringGrid> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->OnAfterShow) {
                self->OnAfterShow();
            }
        });
    }
}

void TStringGrid::resizeEvent(QResizeEvent* AEvent) {
    QTableView::resizeEvent(AEvent);
    PlaceEditor();
}

void TStringGrid::scrollContentsBy(int ADx, int ADy) {
    QTableView::scrollContentsBy(ADx, ADy);
    // The view knows nothing of this editor, so it is put back on its cell after each scroll.
    PlaceEditor();
    Invalidate();
}
