#pragma once
// The base list form: the string grid with its panels, search, editing and buttons.
#include "UnitConstants.h"
#include "Unit_CellEdit.h"
#include "Unit_SpecialCols.h"
#include "Unit_StringGrid.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The drop-down list of a combo column: sorted, at most seven items high.
class TBaseListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TBaseListBox(QWidget* AOwner);
    int NumVisibleItems() const { return FNumVisibleItems; }
    void AddToListBox(const QString& AStr);
    void SetListBoxHeight();
    int ItemHeight() const;

private:
    int FNumVisibleItems = 7;
};

using TMyOnResizeColEvent = std::function<void(int ACol)>;
using TMyAddToListBoxEvent = std::function<void(int ACol, const QString& AStr)>;

// The base of every list form: a grid of one register's records with header,
// tool buttons and search bar; opened docked in the main window or modally as a
// picker (select), an entry dialog (input) or a viewer (show). Derived forms fill
// the grid, declare their column rules in SpecialCols and override the hooks.
//
// Calling protocol: create, SetGridIDCol, SetGridID, SetInputFormObject,
// optionally SetModalFormControl, ShowModal(type), then GetGridID (select) or
// InputFormObject (input); the caller deletes the form.
class TFormBaseParent : public QDialog {
    Q_OBJECT
public:
    explicit TFormBaseParent(QWidget* AOwner = nullptr);
    ~TFormBaseParent() override;

    // Modes and protocol --------------------------------------------------------
    int ShowModal(TFormType AFormType);
    // Shows the form docked inside AContainer (regular mode); it deletes itself when closed.
    void ShowDocked(QWidget* AContainer);
    bool IsDocked() const { return FDocked; }
    TFormType FormType() const { return FFormType; }
    QString GetGridID() const;
    void SetGridID(const QString& AGridID) { FGridID = AGridID; }
    QString GridID() const { return GetGridID(); }
    int GridIDCol() const { return FGridIDCol; }
    void SetGridIDCol(int ACol) { FGridIDCol = ACol; }
    void* InputFormObject() const { return FInputFormObject; }
    virtual void SetInputFormObject(void* AObject) { FInputFormObject = AObject; }
    void SetModalFormControl(QWidget* AControl) { FModalFormControl = AControl; }
    void SetModalFormPosition(const QRect& ARect) { FModalFormPosition = ARect; }
    QRect ModalFormPosition() const { return FModalFormPosition; }
    void SetPosition(int ALeft, int ATop, int AWidth, int AHeight);

    // State ---------------------------------------------------------------------
    bool DataChanged() const { return FDataChanged; }
    void SetDataChanged(bool AValue);
    // The text the current cell held when its editor opened (its text now when no edit is
    // open on it): what the row stood for before the user typed over it.
    QString MemValue() const;
    bool CanSort() const { return FCanSort; }
    void SetCanSort(bool AValue) { FCanSort = AValue; }
    TSpecialCols& SpecialCols() { return *FSpecialCols; }
    bool ErrorState() const { return FErrorState; }
    void SetErrorState(bool AValue) { FErrorState = AValue; }
    QString FormTitel() const { return FFormTitel; }
    void SetFormTitel(const QString& ATitel);
    bool StringGridInEditMode() const;
    // Whether the row being edited may be written as it stands, as a save while it is
    // open writes it; a cell or row the form refuses is said as leaving the row says it,
    // and the grid stays in edit mode on it.
    bool CurrentRowKeepable();
    // A blank new row the user opened and typed nothing into is dropped, as leaving it
    // would: the mark falls back to what the rest of the grid differs in from the registers.
    void DropBlankNewRow();
    void SetStringGridInEditMode(bool AValue);
    TSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TSortOrder AValue) { FSortOrder = AValue; }
    int DefaultWidth() const { return GetDefault192DPIWidth(); }
    int DefaultHeight() const { return GetDefault192DPIHeight(); }
    void SetFixedGridOptions(TGridOptions AOptions) { FFixedGridOptions = AOptions; }
    // The grid is only looked at, as in a report of what the registers add up to: no
    // double click, key or pop-up item puts it in edit mode.
    void SetBrowseOnly();
    TGridOptions FixedGridOptions() const { return FFixedGridOptions; }
    bool FormEditable() const { return FFormEditable; }
    void SetFormEditable(bool AValue) { FFormEditable = AValue; }
    TBaseListBox* GridListBox() const { return FStringGridListBox; }
    bool DrawFocusRectangle() const { return FDrawFocusRect; }
    void SetDrawFocusRectangle(bool AValue);
    void SetOnColResize(TMyOnResizeColEvent AEvent) { FOnColResize = std::move(AEvent); }
    void SetOnAddToListBox(TMyAddToListBoxEvent AEvent) { FOnAddToListBox = std::move(AEvent); }
    TRCC RowChangeStatus() const { return FRowChangeStatus; }

    void EnableSpeedButtons(bool AValue);
    void OnDataChangeEvent(QObject* ASender);
    // A pane beside the grid changed, which belongs to the current row's record: the mark
    // goes up, except on a blank row of a register, which holds no record to change yet.
    void PaneChanged();
    // The register took the record of ARow as a new record, with more than its row shows (the
    // panes beside it): the mark goes up, and comes down again when that row is deleted before
    // a save, as nothing of it is left to store then.
    void RecordAdded(int ARow);
    // Whether the record of ARow was added since the last save (RecordAdded): deleted before
    // the next one, it leaves nothing behind to store.
    bool AddedSinceSave(int ARow) const { return FApart.OfNew(StringGrid->RowKey(ARow)); }
    void SelectIDInStringGrid(const QString& AValue);

    // Editing ---------------------------------------------------------------------
    TRCC RowIsValid(int& AErrCol) const;
    // Whether ARow is the row the user added or inserted and has not left yet: no record of
    // the register is its own, whatever its key reads.
    bool IsNewRow(int ARow) const;
    TRCC CheckRowCanChange(int ANewRow);
    void GenerateRCCErrMessage(TRCC AErrID, int AErrCol);
    void spdbtn_AddLineClick();
    void SpdBtn_InsertClick();
    void spdbtn_DeleteClick();
    void Popup_EditClick();

    // Search, sort and drop-down --------------------------------------------------
    void ShowSearchPanel(bool AShow);
    int SearchGrid(int AStartRow, bool AForward);
    // SearchGrid with its error shown in a box (-1 then): the search controls use it.
    int ReportedSearchGrid(int AStartRow, bool AForward);
    void spdDownClick();
    void spdUpClick();
    void spdRestartClick();
    void SortGridCol(int ACol, TSortOrder ASortOrder);
    void StoreColsizes();
    void ShowComboListBox(int ACol, int ARow);
    void OpenSelectForm(int ACol, int ARow);

    // Hooks of derived forms -------------------------------------------------------
    virtual void spdbtn_SaveClick() { SetDataChanged(false); }
    virtual void FillStringGrid() {}
    // Shows again what the registers hold, on the row shown (or the nearest): after a
    // command that changed the books while the form was docked.
    virtual void ShowBooksAgain();
    virtual void InitScreen(void* /*AObject*/) {}
    virtual void SaveExtraData(int /*ARow*/) {}
    virtual void SaveDataToMemory() {}
    virtual void LoadExtraData(int /*ARow*/) {}
    // Loads the panes beside the grid for ARow (LoadExtraData) and makes it the row they
    // show. The base loads every row this way.
    void LoadRow(int ARow);
    // The row the panes show: the one last loaded. While the grid moves to a row, its panes
    // are loaded before the grid's own current row follows; a pane reads this row, never
    // the grid's.
    int ShownRow() const { return FShownRow; }
    virtual void SetColumnWidths() {}
    // The current row and its record; false, with grid and record untouched, when the
    // form refuses to delete the record.
    virtual bool DeleteLine();
    // The current row's record out of its register; false when the form refuses (it
    // says why), and then nothing may have changed.
    virtual bool DeleteObject() { return true; }
    // Whether the form refuses to delete the current row's record, asked before the
    // question whether to delete it; the form has said why.
    virtual bool DeleteRefused() { return false; }
    virtual void OnSetGridEditable() {}
    // A key picked for the current row's select column, or a text chosen from a combo
    // column's list, before it shows in the row (the mark then follows the grid).
    virtual void OnSelectColSelected(const QString& /*AStr*/) {}
    virtual void OnSelectColCombo(int ACol, int ARow, const QString& AStr);
    virtual void DefaultSort() {}
    // After a click on a title sorted the rows; a register that keeps its rows in the order
    // the user gives them takes the new order as a change.
    virtual void GridSorted() {}
    virtual int GetDefault192DPIWidth() const { return 1200; }
    virtual int GetDefault192DPIHeight() const { return 1600; }
    virtual bool GridCellEditable(int ACol, int ARow) const;
    virtual bool GridCellValid(int /*ACol*/, int /*ARow*/) const { return true; }
    // The form's own check, then whether a whole-number cell can hold what was typed.
    bool CellAccepted(int ACol, int ARow) const;
    // A picker may name the chosen key's record for the column after the select column.
    virtual QString SelectedDisplayName() const { return {}; }
    // Before a key on cell (ACol, ARow) changes other cells of its row as well: Escape on
    // that cell then gives the whole row back as it stood before the first such key, as
    // it does after a pick.
    void KeepRowForEscape(int ACol, int ARow);
    // AText put into cell (ACol, ARow) for the user (a pick, a paste, Delete on a closed
    // editor), as typing it would: the mark follows what the grid then reads, and Escape
    // gives the cell back; a text the cell already holds changes nothing.
    void SetCellTextTyped(int ACol, int ARow, const QString& AText);

    // A large flat button of the left panel, put before ABefore, or below the others when none.
    QToolButton* AddLeftPanelButton(const char* AName, const QString& AHint, QStyle::StandardPixmap AIcon,
                                    QWidget* ABefore = nullptr);

    // Controls (public as the derived forms and the main window reach them) -------
    QFrame* GeneralPanelHeader = nullptr;
    QLabel* generalLabelTitle = nullptr;
    QFrame* GeneralPanelTop = nullptr;
    QLineEdit* edSelection = nullptr;
    QToolButton* spdbtn_Cancel = nullptr;
    QToolButton* spdbtn_Apply = nullptr;
    QToolButton* spdBtnCanEdit = nullptr;
    QFrame* GeneralPanelLeft = nullptr;
    QToolButton* spdbtn_AddLine = nullptr;
    QToolButton* spdbtn_Save = nullptr;
    QToolButton* spdbtn_Delete = nullptr;
    QToolButton* SpdBtn_Insert = nullptr;
    QFrame* GeneralPanelRight = nullptr;
    QFrame* pnlStringGrid = nullptr;
    TStringGrid* StringGrid = nullptr;
    QFrame* PanelSearch = nullptr;
    QToolButton* spdUp = nullptr;
    QToolButton* spdRestart = nullptr;
    QToolButton* spdDown = nullptr;
    QLineEdit* edSearch = nullptr;
    QCheckBox* cbCaseSensitive = nullptr;
    QCheckBox* cbWholeWords = nullptr;
    QCheckBox* cbEntireScope = nullptr;
    QCheckBox* cbLiveSearch = nullptr;
    QComboBox* comboScope = nullptr;
    QToolButton* VirtualImage1 = nullptr;
    QLabel* lblAantalMatches = nullptr;
    QFrame* PanelInputForm = nullptr;
    QPushButton* BitBtnInputOk = nullptr;
    QPushButton* BitBtnInputCancel = nullptr;
    QFrame* generalPanelDebug = nullptr;
    QLabel* lblRow = nullptr;
    QLabel* lblCol = nullptr;
    QLabel* lblOnselectCell = nullptr;
    QLabel* lbldbgCanEdit = nullptr;
    QToolButton* cbPanel = nullptr;
    QToolButton* SelectPanel = nullptr;
    QLabel* ImageSort = nullptr;
    QPushButton* SpdBtnSort = nullptr;
    QMenu* popupMenu_Edit = nullptr;
    QAction* Popup_Edit = nullptr;
    QTimer* OneShotTimer = nullptr;
    // The row of grid panel and side panels, where a derived form adds its detail panel.
    QHBoxLayout* MiddleLayout = nullptr;
    QVBoxLayout* MainLayout = nullptr;

    // Public state the derived forms use.
    int FCol = 0;
    int FRow = 0;
    int FDCCol = 0;
    int FDCRow = 0;
    bool FStringGridSorted = false;
    bool FExistingObjectFlag = false;
    int FNumericSearchCol = -1;
    bool FStringGridCanExit = true;

private:
    int FShownRow = 0;

public:
protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

public:
    void done(int AResult) override;

private:
    void BuildLayout();
    void BuildHeader();
    void BuildCellTextBar();
    void BuildToolsAndGrid();
    void BuildInputPanel();
    void BuildDebugPanel();
    void BuildSearchBar();
    void BuildCellControls();
    void ConnectButtons();
    void WireGrid();
    void FormShow();
    void ScaleFrom192();
    void MarkWholeTextColumns();
    void HookDataChangeEvents();
    void MakeReadOnly();
    void SizeAndPlaceModal();
    bool FormCloseQuery();
    void FormClose();
    void FillScopeList();
    void SizeCellButton(QWidget* AButton);
    void pnlStringGridResize();
    void LayOutSearchPanel();

    // Grid events.
    void StringGridSelectCell(int ACol, int ARow, bool& ACanSelect);
    void FireSelectCell();
    void StringGridKeyDown(int& AKey, Qt::KeyboardModifiers AShift);
    // The steps of StringGridKeyDown, each for the key it names on the current cell; a key
    // they consume becomes 0. Ctrl or Alt with Down opens the cell's list or picker.
    void OpenCellChoice(int& AKey);
    void CtrlKeyDown(int& AKey);
    void EnterKeyDown(int& AKey);
    void EscapeKeyDown(int& AKey);
    // Up or Down in edit mode: the row check, a blank row dropped, a new row past the last.
    void RowKeyDown(int& AKey);
    void LetterKeyDown(int& AKey);
    void StringGridKeyUp(int& AKey, Qt::KeyboardModifiers AShift);
    void StringGridKeyPress(QChar& AKey);
    void InplaceEditKeyFilter(QChar& AKey);
    void StringGridMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPoint& APos);
    void StringGridMouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPoint& APos);
    void StringGridDblClick();
    void StringGridExit();
    void StringGridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                            TGridDrawState AState);
    void WMAfterStringGridPaint(QPainter& APainter);
    void OneShotTimerTimer();
    void FormatNumericCells(int ACol, int ARow, bool ALeaving);
    void ShowCellButton(int ACol, int ARow);
    void HideCellButtons();
    void AddComboTextToList(int ACol, int ARow);
    void CloseComboList(bool AChoose);
    void PasteIntoCell();
    void DeleteBlankRowAndReselect(int ATargetRow);
    void PrepareSort(int ACol);
    void CheckColumnResize();
    void RefocusGrid();
    void ShowRowError(TRCC AErrID, int AErrCol);
    // The row just added or inserted, open for typing: the screen cleared, the grid in edit
    // mode with its editor open and focused, so that the next key goes into it, the data
    // changed (until the row is dropped blank).
    void OpenNewRow();
    // A new row opens only past a cell the form takes, as leaving the cell does: refused,
    // the form said why and the cell stays open (KeepCellForMending), so that the keys that
    // follow mend it instead of landing in a row nobody asked for.
    bool CellMayBeLeftForNewRow();
    void KeepCellForMending();
    // Whether ARow holds nothing the user typed; a blank row is dropped without a word.
    bool RowBlank(int ARow) const;
    // The new row is left: taken as a record, or (ADroppedBlank) gone with the mark it raised.
    void EndNewRow(bool ADroppedBlank);
    // The blank current row dropped (the only row emptied instead), edit mode over, and the
    // change mark back to where it stood when the row was opened.
    void DropBlankRow();
    // The new current row abandoned as it stands, typed but never to be kept (its key is a
    // stored record's): only the row goes, since no record is its own, whatever its key reads.
    void AbandonNewRow();
    void DropCurrentRow(bool AWithRecord);
    // The edit of cell (ACol, ARow), opened on it as it stands now if none is open there.
    TCellEdit& CellEditOn(int ACol, int ARow);
    // The text the editor of cell (ACol, ARow) opens with: a number as it is typed, any
    // other text as the cell shows it.
    QString EditText(int ACol, int ARow) const;
    // Whether the user typed in cell (ACol, ARow) since its edit opened: only such a cell
    // is written again in its display format; one only passed through keeps its text.
    bool CellTyped(int ACol, int ARow) const;
    // The user changed cell (ACol, ARow) from ABefore to its text now: the change mark up
    // while the grid differs from the registers as saved.
    void CellTextTyped(int ACol, int ARow, const QString& ABefore);
    // The texts of the rows that hold a record, ARow's cell ACol read as ABefore.
    QList<QStringList> RecordRows(int ACol = -1, int ARow = -1, const QString& ABefore = QString()) const;
    // Before a change the grid shows: while the change mark is down the grid is the
    // registers as saved, and is kept as such (ARow's cell ACol read as ABefore, the text it
    // had before the change that is being told).
    void KeepGridAsSaved(int ACol = -1, int ARow = -1, const QString& ABefore = QString());
    // The change mark after a change the grid shows: up while a change the grid does not
    // show is pending or the grid differs from the registers as saved.
    void FollowGrid();
    // The caption's marker and the mark itself, nothing else.
    void ShowDataChanged(bool AValue);
    // The current cell given back as its editor opened (the whole row after a pick), with
    // the change mark as it stood then; false when no edit is open on it.
    bool GiveBackCellEdit();
    bool RowMatches(int ARow, const QString& AText, int ACol) const;
    int DataRowCount() const { return StringGrid->RowCount() - StringGrid->FixedRows(); }
    TGridCells CellsOfGrid() const;

    bool FInitialized = false;
    int FSortCol = -1;
    TSortOrder FSortOrder = soNotSorted;
    TCellEdit FCellEdit;
    // The row the user added or inserted last.
    quint64 FNewRowKey = 0;
    bool FDataChanged = false;
    // The changes the grid does not show (a pane beside it, a dialog, a pick): the mark stays
    // up while one is pending, whatever the grid reads.
    TChangesApart FApart;
    TGridAsSaved FGridAsSaved;
    bool FErrorState = false;
    int FDebugCounter = 0;
    TFormType FFormType = tRegularForm;
    QString FGridID;
    int FGridIDCol = 1;
    void* FInputFormObject = nullptr;
    bool FCanSort = true;
    TRCC FRowChangeStatus = RCC_Ok;
    QVector<int> FColSizes;
    std::unique_ptr<TSpecialCols> FSpecialCols;
    TMyOnResizeColEvent FOnColResize;
    QPointer<QWidget> FModalFormControl;
    QRect FModalFormPosition;
    TGridOptions FFixedGridOptions = 0;
    bool FFormEditable = true;
    bool FDrawFocusRect = false;
    TMyAddToListBoxEvent FOnAddToListBox;
    TBaseListBox* FStringGridListBox = nullptr;
    int FMinRowCountToShow = 8;
    int FLBRow = -1;
    int FLBCol = -1;
    QString FFormTitel;
    int FModalResult = 0;
    bool FModal = false;
    bool FDocked = false;
    bool FCloseHandled = false;
    bool FListBoxOpen = false;
    bool FClosing = false;
    QList<QObject*> FHooked;
};
