#pragma once
// The string grid every list form shows.
#include <QAbstractTableModel>
#include <QLineEdit>
#include <QTableView>
#include <QVector>
#include <functional>

class QHeaderView;
class TGridFixedHeader;
class TGridCorner;
class TGridModel;

// Grid options as the forms switch them.
enum TGridOption : unsigned {
    goEditing = 1,          // cells may be edited in place
    goRowSelect = 2,        // the whole current row shows selected
    goTabs = 4,             // Tab moves between cells
    goAlwaysShowEditor = 8, // the editor stays open and follows the current cell
    goColSizing = 16,       // the user may change column widths
};
using TGridOptions = unsigned;

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

// A string grid whose cells are addressed by column and row indexes that include
// the fixed rows (at most 2, drawn above the data, the title in the last) and the
// fixed column (at most 1, drawn left of the data). Every change of the current
// cell - by key, by mouse or by code - passes through one gate (OnSelectCell)
// that may refuse it. The in-place editor writes into the cell as the user types.
class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* AParent = nullptr);
    ~TStringGrid() override;

    // Structure --------------------------------------------------------------
    int ColCount() const { return FColCount; }
    void SetColCount(int AValue);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int AValue);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int AValue);

    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& AText);
    void* Objects(int ACol, int ARow) const;
    void SetObjects(int ACol, int ARow, void* AObject);
    template <typename T> T* ObjectAs(int ACol, int ARow) const {
        return static_cast<T*>(Objects(ACol, ARow));
    }
    // The texts of a whole row (all columns).
    QStringList RowTexts(int ARow) const;
    // What tells one row's record from another's while rows are inserted, deleted and
    // sorted: every new row gets a key of its own, and whoever moves a row's cells moves
    // its key with them.
    quint64 RowKey(int ARow) const { return ARow >= 0 && ARow < FRowKeys.size() ? FRowKeys[ARow] : 0; }
    void SetRowKey(int ARow, quint64 AKey);
    // ARow starts anew, as a row of its own.
    void RenewRowKey(int ARow);
    void SetRowTexts(int ARow, const QStringList& ATexts);

    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int AWidth);
    int RowHeights(int ARow) const;
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int AValue);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int AValue);
    int GridLineWidth() const { return 1; }
    // A column whose every text must be read whole (an amount, an ID, a name): the width
    // helpers never make it narrower than its widest text; the grid scrolls instead.
    void SetWholeTextCol(int ACol, bool AWhole = true);
    bool IsWholeTextCol(int ACol) const { return FWholeTextCols.contains(ACol); }

    // Cursor ------------------------------------------------------------------
    int Row() const { return FRow; }
    int Col() const { return FCurCol; }
    // Through the gate; false when refused or not a data cell.
    bool SetRow(int ARow) { return SetCurrentCell(FCurCol, ARow); }
    bool SetCol(int ACol) { return SetCurrentCell(ACol, FRow); }
    bool SetCurrentCell(int ACol, int ARow);
    int TopRow() const;
    void SetTopRow(int ARow);
    // Data rows wholly visible below the fixed rows.
    int VisibleRowCount() const;

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions AOptions);
    bool HasOption(TGridOption AOption) const { return (FOptions & AOption) != 0; }

    // Geometry (coordinates of this widget; fixed cells included). Empty when the
    // cell is scrolled out of view.
    QRect CellRect(int ACol, int ARow) const;
    QRect CellScreenRect(int ACol, int ARow) const;
    // Column and row under APos (widget coordinates); false outside every cell.
    bool MouseToCell(const QPoint& APos, int& ACol, int& ARow) const;
    // The inside of the frame without scroll bars, as the forms measure it.
    int ClientWidth() const;
    bool HasHorzScrollBar() const;
    int FrameExtent() const { return frameWidth(); }

    // Editor ------------------------------------------------------------------
    bool EditorMode() const;
    void SetEditorMode(bool AValue);
    QLineEdit* InplaceEditor() const { return FEditor; }
    // Gives the editor the focus and selects its text once the current event is done.
    void SelectAll();

    // Events ------------------------------------------------------------------
    // The gate of every cursor move.
    std::function<void(int ACol, int ARow, bool& ACanSelect)> OnSelectCell;
    // Key down on the grid or its editor; setting AKey to 0 consumes it.
    std::function<void(int& AKey, Qt::KeyboardModifiers AShift)> OnKeyDown;
    std::function<void(int& AKey, Qt::KeyboardModifiers AShift)> OnKeyUp;
    // A typed character on the grid or in its editor; the null character refuses it.
    std::function<void(QChar& AKey)> OnKeyPress;
    // A typed character in the in-place editor, after OnKeyPress (the editor's own filter).
    std::function<void(QChar& AKey)> OnEditorKeyPress;
    // Whether the editor may open on a cell (every cell when not set).
    std::function<bool(int ACol, int ARow)> OnCanEditCell;
    // Before the editor opens on a cell: AText, the cell's text, may be set to the text to
    // type in (a number without its display format); the cell keeps its own until typed in.
    std::function<void(int ACol, int ARow, QString& AText)> OnGetEditText;
    // The user changed the text of the open editor on (ACol, ARow), from ABefore to the cell's
    // text now; a key that left the text as it was (Delete at its end, a refused character)
    // tells nothing.
    std::function<void(int ACol, int ARow, const QString& ABefore)> OnSetEditText;
    std::function<void(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPoint& APos)>
        OnMouseDown;
    std::function<void(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPoint& APos)> OnMouseUp;
    std::function<void(const QPoint& APos)> OnMouseMove;
    std::function<void()> OnDblClick;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    // The wheel; ADelta > 0 away from the user. Setting AHandled stops the grid scrolling.
    std::function<void(int ADelta, bool& AHandled)> OnMouseWheel;
    // Owner drawing of a cell, after the default drawing when DefaultDrawing is set.
    std::function<void(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState)>
        OnDrawCell;
    // After every paint of the grid, painting on the grid's data area and fixed parts.
    std::function<void(QPainter& APainter)> OnAfterPaint;
    // Once after the grid has been shown and laid out.
    std::function<void()> OnAfterShow;
    bool DefaultDrawing = true;

    // While held, the gate lets every move pass without asking OnSelectCell.
    class TSuspendSelect {
    public:
        explicit TSuspendSelect(TStringGrid* AGrid) : FGrid(AGrid) { ++FGrid->FSuspendSelect; }
        ~TSuspendSelect() { --FGrid->FSuspendSelect; }
        TSuspendSelect(const TSuspendSelect&) = delete;
        TSuspendSelect& operator=(const TSuspendSelect&) = delete;

    private:
        TStringGrid* FGrid;
    };
    bool SelectCellSuspended() const { return FSuspendSelect > 0; }

    // Paints one cell as the grid would (used by the fixed parts too).
    void PaintCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect);
    // Redraws data area and fixed parts.
    void Invalidate();
    // Key handling shared by the grid and its editor.
    void HandleKeyDown(QKeyEvent* AEvent);

protected:
    QModelIndex moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers) override;
    void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void updateGeometries() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    bool focusNextPrevChild(bool ANext) override;

private:
    friend class TGridFixedHeader;
    friend class TGridCorner;
    struct TCell {
        QString Text;
        void* Object = nullptr;
    };

    QModelIndex IndexOf(int ACol, int ARow) const;
    void SyncViewCurrent();
    void ApplySizes();
    void PlaceEditor();
    // The editor's text, changed by the user, into its cell (and OnSetEditText when it differs).
    void EditorTextEdited(const QString& AText);
    void OpenEditorWithChar(QChar AChar);
    bool FilterEditorChar(QChar& AChar);
    bool IsOwnWidget(const QWidget* AWidget) const;
    void FocusChanged(QWidget* AOld, QWidget* ANew);
    void MousePress(QMouseEvent* AEvent, const QPoint& APos);
    void MouseRelease(QMouseEvent* AEvent, const QPoint& APos);
    bool EditorKey(QKeyEvent* AEvent);
    int FixedRowsHeight() const;
    int FixedColWidth() const;
    void ClampCurrent();
    void ResetModel();

    TGridModel* FModel = nullptr;
    TGridFixedHeader* FTopHeader = nullptr;
    TGridFixedHeader* FLeftHeader = nullptr;
    TGridCorner* FCorner = nullptr;
    QLineEdit* FEditor = nullptr;
    QVector<QVector<TCell>> FCells; // [row][col]
    QVector<quint64> FRowKeys;
    quint64 FLastRowKey = 0;
    QVector<int> FColWidths;
    QVector<int> FRowHeights;
    QList<int> FWholeTextCols;
    int FColCount = 5;
    int FRowCount = 5;
    int FFixedRows = 1;
    int FFixedCols = 1;
    int FDefaultRowHeight = 24;
    int FDefaultColWidth = 64;
    int FRow = 1;
    int FCurCol = 1;
    int FEditCol = -1;
    int FEditRow = -1;
    TGridOptions FOptions = 0;
    int FSuspendSelect = 0;
    bool FSyncing = false;
    bool FShownOnce = false;
};

// The cell text model under the grid's view; the grid owns it.
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TGridModel(TStringGrid* AGrid) : QAbstractTableModel(AGrid), FGrid(AGrid) {}
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    void Reset(int ARows, int ACols);
    void Changed() { emit layoutChanged(); }

private:
    friend class TStringGrid;
    TStringGrid* FGrid;
    int FRows = 0;
    int FCols = 0;
};
