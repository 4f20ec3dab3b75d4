// The grid form's layout, its protocol with the main window, showing and closing.
#include "Form_BaseParent.h"

#include "Unit_Dlg.h"
#include "Unit_GridHelpers.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Goes in the "tag" property of edSelection, edSearch and comboScope. HookDataChangeEvents()
// passes over controls that carry it; without the tag, typing a search text would count as a
// change to the record and put the star in the caption.
constexpr int TagOwnHandler = 99;

// An object without the property yields an invalid variant, which toInt() turns into 0. Untagged
// controls are therefore neither skipped by HookDataChangeEvents(), which looks for 99, nor by
// MakeReadOnly(), which passes over negative tags.
int TagOf(const QObject* AObject) {
    return AObject->property("tag").toInt();
}

QFrame* Panel(QWidget* AParent, const char* AName) {
    auto* p = new QFrame(AParent);
    p->setObjectName(QString::fromLatin1(AName));
    return p;
}

// Filling is switched on because a plain child widget otherwise lets its parent's background show
// and the new colour would not be seen. Callers that colour only the text of a label switch it off
// again afterwards.
void SetColour(QWidget* AWidget, QPalette::ColorRole ARole, const QColor& AColor) {
    QPalette pal = AWidget->palette();
    pal.setColor(ARole, AColor);
    AWidget->setPalette(pal);
    AWidget->setAutoFillBackground(true);
}
} // namespace

// TBaseListBox ------------------------------------------------------------------

TBaseListBox::TBaseListBox(QWidget* AOwner) : QListWidget(AOwner) {
    setSortingEnabled(true);
    // Without tracking, mouse moves arrive only while a button is held. The form's eventFilter()
    // needs the other moves too, to let the current item follow the pointer.
    setMouseTracking(true);
    setUniformItemSizes(true);
}

// An empty list has no row to measure and sizeHintForRow(0) is then negative, so the height is
// estimated from the font. The first row stands for the others, which the uniform item sizes
// allow.
int TBaseListBox::ItemHeight() const {
    return sizeHintForRow(0) > 0 ? sizeHintForRow(0) : fontMetrics().height() + 2;
}

void TBaseListBox::AddToListBox(const QString& AStr) {
    addItem(AStr);
    SetListBoxHeight();
}

// Grows with the items until FNumVisibleItems is reached; after that the list scrolls. With rows
// of 20 pixels and room for at least three, three items give 3 * 20 + 6 = 66 pixels, and an empty
// list keeps the 6 alone.
void TBaseListBox::SetListBoxHeight() {
    resize(width(), std::min(count(), FNumVisibleItems) * ItemHeight() + 6);
}

// Creation ----------------------------------------------------------------------

TFormBaseParent::TFormBaseParent(QWidget* AOwner)
    : QDialog(AOwner), FSpecialCols(std::make_unique<TSpecialCols>()) {
    // The layout comes first, since WireGrid() and the settings below it use the controls it
    // creates. Everything here also runs before the first show, so sizes are still in the units
    // that ScaleFrom192() converts later.
    BuildLayout();
    WireGrid();
    generalPanelDebug->hide();
    // The grid browses whole rows; cell editing is what edit mode adds.
    StringGrid->SetColCount(5);
    // These two are pixels at 192 dots per inch. At 96, ScaleFrom192() turns them into 40 and 20
    // when the form is first shown.
    StringGrid->SetDefaultColWidth(80);
    StringGrid->SetDefaultRowHeight(40);
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetEditorMode(false);
        StringGrid->SetOptions(goRowSelect | goColSizing);
    }
    // Kept apart from the grid's present options: goEditing is in this set while the grid itself
    // still goes without it. SetBrowseOnly() takes the flag out of the set again for a form that
    // may not be edited.
    FFixedGridOptions = StringGrid->Options() | goEditing;
    PanelInputForm->hide();
    spdbtn_Cancel->setEnabled(false);
    spdbtn_Apply->setEnabled(false);
    cbEntireScope->setChecked(true);
    comboScope->clear();
    comboScope->setEnabled(false);
    cbLiveSearch->setChecked(false);
    PanelSearch->hide();
    lblAantalMatches->hide();
    OneShotTimer = new QTimer(this);
    OneShotTimer->setSingleShot(true);
    OneShotTimer->setInterval(10);
    connect(OneShotTimer, &QTimer::timeout, this, &TFormBaseParent::OneShotTimerTimer);
}

// Child widgets are deleted by the base class destructor, after this body has run and members such
// as FSpecialCols are gone. A focus change during that deletion would otherwise reach handlers
// that use those members.
TFormBaseParent::~TFormBaseParent() {
    FErrorState = false;
    // The grid's callbacks refer to this form; it must not call them while dying.
    StringGrid->OnSelectCell = nullptr;
    StringGrid->OnExit = nullptr;
    StringGrid->OnEnter = nullptr;
}

void TFormBaseParent::BuildLayout() {
    MainLayout = new QVBoxLayout(this);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->setSpacing(0);
    // From the top down, in the order the panels stack; the search bar lies over the grid.
    BuildHeader();
    BuildCellTextBar();
    BuildToolsAndGrid();
    BuildInputPanel();
    BuildDebugPanel();
    BuildSearchBar();
    // Has to follow BuildToolsAndGrid(), because the cell buttons become children of pnlStringGrid
    // and the list box a child of StringGrid. ConnectButtons() comes last for the same reason: it
    // uses buttons from two earlier steps.
    BuildCellControls();
    ConnectButtons();
}

// The coloured header with the form's title.
void TFormBaseParent::BuildHeader() {
    GeneralPanelHeader = Panel(this, "GeneralPanelHeader");
    GeneralPanelHeader->setFixedHeight(70);
    SetColour(GeneralPanelHeader, QPalette::Window, palette().color(QPalette::Highlight));
    generalLabelTitle = new QLabel(GeneralPanelHeader);
    generalLabelTitle->setObjectName("generalLabelTitle");
    generalLabelTitle->setTextFormat(Qt::PlainText);
    QFont bold = generalLabelTitle->font();
    bold.setBold(true);
    generalLabelTitle->setFont(bold);
    SetColour(generalLabelTitle, QPalette::WindowText, Qt::white);
    // SetColour() has just switched filling on; with it the title would paint its own background
    // over the header's colour.
    generalLabelTitle->setAutoFillBackground(false);
    auto* headerLayout = new QHBoxLayout(GeneralPanelHeader);
    headerLayout->setContentsMargins(20, 0, 20, 0);
    headerLayout->addWidget(generalLabelTitle);
    MainLayout->addWidget(GeneralPanelHeader);
}

// The cell-text bar, hidden: an edit of the current cell with its cancel and apply buttons.
void TFormBaseParent::BuildCellTextBar() {
    GeneralPanelTop = Panel(this, "GeneralPanelTop");
    GeneralPanelTop->setFixedHeight(60);
    edSelection = new QLineEdit(GeneralPanelTop);
    edSelection->setProperty("tag", TagOwnHandler);
    spdbtn_Cancel = ToolButton(GeneralPanelTop, "spdbtn_Cancel",
                               {.Hint = "Cancel", .Icon = QStyle::SP_DialogCancelButton, .Flat = true});
    spdbtn_Apply = ToolButton(GeneralPanelTop, "spdbtn_Apply",
                              {.Hint = "Enter", .Icon = QStyle::SP_DialogApplyButton, .Flat = true});
    spdBtnCanEdit = ToolButton(GeneralPanelTop, "spdBtnCanEdit",
                               {.Hint = "Edit", .Icon = QStyle::SP_FileDialogDetailedView, .Flat = true});
    spdBtnCanEdit->hide();
    auto* topLayout = new QHBoxLayout(GeneralPanelTop);
    topLayout->addWidget(edSelection, 1);
    topLayout->addWidget(spdbtn_Cancel);
    topLayout->addWidget(spdbtn_Apply);
    topLayout->addWidget(spdBtnCanEdit);
    GeneralPanelTop->hide();
    MainLayout->addWidget(GeneralPanelTop);
}

// The tool buttons at the left, the grid panel and the empty panel at the right.
void TFormBaseParent::BuildToolsAndGrid() {
    MiddleLayout = new QHBoxLayout();
    MiddleLayout->setContentsMargins(0, 0, 0, 0);
    MiddleLayout->setSpacing(0);
    GeneralPanelLeft = Panel(this, "GeneralPanelLeft");
    GeneralPanelLeft->setFixedWidth(100);
    auto* leftLayout = new QVBoxLayout(GeneralPanelLeft);
    leftLayout->setContentsMargins(26, 20, 26, 20);
    leftLayout->setSpacing(12);
    // The stretch goes in first and stays the last item, because AddLeftPanelButton() inserts in
    // front of it. That keeps the buttons together at the top of the panel.
    leftLayout->addStretch(1);
    spdbtn_AddLine = AddLeftPanelButton("spdbtn_AddLine", "Nieuw", QStyle::SP_FileIcon);
    spdbtn_Save = AddLeftPanelButton("spdbtn_Save", "Save", QStyle::SP_DialogSaveButton);
    spdbtn_Delete = AddLeftPanelButton("spdbtn_Delete", "Verwijder", QStyle::SP_TrashIcon);
    SpdBtn_Insert = AddLeftPanelButton("SpdBtn_Insert", "Invoegen", QStyle::SP_ArrowRight);
    spdbtn_Save->hide();
    MiddleLayout->addWidget(GeneralPanelLeft);

    pnlStringGrid = Panel(this, "pnlStringGrid");
    pnlStringGrid->setMinimumWidth(100);
    StringGrid = new TStringGrid(pnlStringGrid);
    StringGrid->setObjectName("StringGrid");
    // The grid panel has no layout of its own. eventFilter() catches its resize and
    // pnlStringGridResize() sizes the grid, so without this filter the grid would not follow the
    // window.
    pnlStringGrid->installEventFilter(this);
    MiddleLayout->addWidget(pnlStringGrid, 1);
    GeneralPanelRight = Panel(this, "GeneralPanelRight");
    GeneralPanelRight->setFixedWidth(20);
    MiddleLayout->addWidget(GeneralPanelRight);
    MainLayout->addLayout(MiddleLayout, 1);
}

QToolButton* TFormBaseParent::AddLeftPanelButton(const char* AName, const QString& AHint,
                                                 QStyle::StandardPixmap AIcon, QWidget* ABefore) {
    QToolButton* b = ToolButton(
        GeneralPanelLeft, AName,
        {.Hint = AHint, .Icon = AIcon, .Flat = true, .Size = QSize(48, 48), .IconSize = QSize(32, 32)});
    auto* layout = static_cast<QVBoxLayout*>(GeneralPanelLeft->layout());
    // Without ABefore, or when that widget is not in the layout, the index is -1 and the button
    // goes just before the closing stretch. With three buttons and the stretch, count() is 4 and
    // the new button gets index 3.
    const int at = ABefore ? layout->indexOf(ABefore) : -1;
    layout->insertWidget(at >= 0 ? at : layout->count() - 1, b);
    return b;
}

// OK and Cancel of an input form.
void TFormBaseParent::BuildInputPanel() {
    PanelInputForm = Panel(this, "PanelInputForm");
    PanelInputForm->setFixedHeight(118);
    BitBtnInputOk = new QPushButton(QStringLiteral("OK"), PanelInputForm);
    BitBtnInputOk->setDefault(true);
    BitBtnInputCancel = new QPushButton(QStringLiteral("Cancel"), PanelInputForm);
    // Both buttons end in done(). For OK it first asks FormCloseQuery(), so the form can stay open
    // after the click.
    connect(BitBtnInputOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnInputCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* inputLayout = new QHBoxLayout(PanelInputForm);
    inputLayout->addStretch(1);
    inputLayout->addWidget(BitBtnInputOk);
    inputLayout->addWidget(BitBtnInputCancel);
    MainLayout->addWidget(PanelInputForm);
}

// The debug panel, always hidden.
void TFormBaseParent::BuildDebugPanel() {
    generalPanelDebug = Panel(this, "generalPanelDebug");
    generalPanelDebug->setFixedHeight(58);
    auto* debugLayout = new QHBoxLayout(generalPanelDebug);
    lblRow = new QLabel(generalPanelDebug);
    lblCol = new QLabel(generalPanelDebug);
    lblOnselectCell = new QLabel(generalPanelDebug);
    lbldbgCanEdit = new QLabel(generalPanelDebug);
    for (QLabel* l : {lblRow, lblCol, lblOnselectCell, lbldbgCanEdit}) {
        debugLayout->addWidget(l);
    }
    MainLayout->addWidget(generalPanelDebug);
}

// The search bar, laid over the bottom of the grid panel when shown.
void TFormBaseParent::BuildSearchBar() {
    // The bar is a child of the form but is not added to MainLayout, as it would then push the
    // grid up instead of covering it. It must therefore be placed by LayOutSearchPanel(), again at
    // each resize while it is visible.
    PanelSearch = Panel(this, "PanelSearch");
    PanelSearch->setFixedHeight(56);
    SetColour(PanelSearch, QPalette::Window, QColor(216, 216, 216));
    auto* searchLayout = new QHBoxLayout(PanelSearch);
    searchLayout->setContentsMargins(8, 4, 8, 4);
    const QSize searchSize(40, 40);
    spdUp = ToolButton(PanelSearch, "spdUp",
                       {.Hint = "Search up", .Icon = QStyle::SP_ArrowUp, .Flat = true, .Size = searchSize});
    spdRestart = ToolButton(PanelSearch, "spdRestart",
                            {.Hint = "Restart from beginning",
                             .Icon = QStyle::SP_BrowserReload,
                             .Flat = true,
                             .Size = searchSize});
    spdDown =
        ToolButton(PanelSearch, "spdDown",
                   {.Hint = "Search down", .Icon = QStyle::SP_ArrowDown, .Flat = true, .Size = searchSize});
    edSearch = new QLineEdit(PanelSearch);
    edSearch->setObjectName("edSearch");
    edSearch->setProperty("tag", TagOwnHandler);
    edSearch->installEventFilter(this);
    cbCaseSensitive = new QCheckBox(QStringLiteral("Case Sensitive"), PanelSearch);
    cbWholeWords = new QCheckBox(QStringLiteral("Whole Words"), PanelSearch);
    cbEntireScope = new QCheckBox(QStringLiteral("Entire Scope"), PanelSearch);
    cbLiveSearch = new QCheckBox(QStringLiteral("Live Search"), PanelSearch);
    comboScope = new QComboBox(PanelSearch);
    comboScope->setProperty("tag", TagOwnHandler);
    lblAantalMatches = new QLabel(QStringLiteral("Aantal Matches"), PanelSearch);
    QFont matchFont = lblAantalMatches->font();
    matchFont.setBold(true);
    lblAantalMatches->setFont(matchFont);
    SetColour(lblAantalMatches, QPalette::WindowText, QColor(0, 128, 0));
    lblAantalMatches->setAutoFillBackground(false);
    VirtualImage1 = ToolButton(PanelSearch, "VirtualImage1",
                               {.Hint = "Close", .Icon = QStyle::SP_TitleBarCloseButton, .Flat = true});
    for (QToolButton* b : {spdUp, spdRestart, spdDown}) {
        searchLayout->addWidget(b);
    }
    searchLayout->addWidget(edSearch, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{cbCaseSensitive, cbWholeWords, cbEntireScope,
                                                      comboScope, cbLiveSearch}) {
        searchLayout->addWidget(w);
    }
    searchLayout->addStretch(1);
    searchLayout->addWidget(lblAantalMatches);
    searchLayout->addWidget(VirtualImage1);
    connect(spdDown, &QToolButton::clicked, this, &TFormBaseParent::spdDownClick);
    connect(spdUp, &QToolButton::clicked, this, &TFormBaseParent::spdUpClick);
    connect(spdRestart, &QToolButton::clicked, this, &TFormBaseParent::spdRestartClick);
    connect(VirtualImage1, &QToolButton::clicked, this, [this] { ShowSearchPanel(false); });
    // A column can be chosen only when the search is limited to one and there is more than one to
    // choose from. FillScopeList() applies the same rule after it has refilled the list.
    connect(cbEntireScope, &QCheckBox::toggled, this,
            [this](bool AOn) { comboScope->setEnabled(!AOn && comboScope->count() > 1); });
    // Each change of the text searches again from the first data row, so a longer text can still
    // find a row above the current one. A negative result means no row was found, and the grid
    // then stays where it is.
    connect(edSearch, &QLineEdit::textChanged, this, [this] {
        if (cbLiveSearch->isChecked()) {
            const int r = ReportedSearchGrid(StringGrid->FixedRows(), true);
            if (r >= 0) {
                GridScrollToRow(StringGrid, r);
            }
        }
    });
}

// The cell buttons of combo and select columns, the sort controls, the popup and the drop-down list.
void TFormBaseParent::BuildCellControls() {
    cbPanel = ToolButton(pnlStringGrid, "", {.Arrow = Qt::DownArrow});
    cbPanel->hide();
    SelectPanel = ToolButton(pnlStringGrid, "", {.Text = QStringLiteral("…")});
    SelectPanel->hide();
    connect(cbPanel, &QToolButton::clicked, this, [this] {
        if (FStringGridListBox->isVisible()) {
            CloseComboList(false);
        } else {
            ShowComboListBox(StringGrid->Col(), StringGrid->Row());
        }
    });
    connect(SelectPanel, &QToolButton::clicked, this,
            [this] { OpenSelectForm(StringGrid->Col(), StringGrid->Row()); });
    ImageSort = new QLabel(StringGrid);
    ImageSort->setFixedSize(16, 16);
    ImageSort->hide();
    ImageSort->installEventFilter(this);
    SpdBtnSort = new QPushButton(StringGrid);
    SpdBtnSort->hide();
    // The sort button lies over the grid but lets clicks through, so they reach the grid beneath
    // it. ImageSort, in contrast, gets its own clicks through eventFilter().
    SpdBtnSort->setAttribute(Qt::WA_TransparentForMouseEvents);
    popupMenu_Edit = new QMenu(this);
    Popup_Edit = popupMenu_Edit->addAction(QStringLiteral("Edit"));
    connect(Popup_Edit, &QAction::triggered, this, &TFormBaseParent::Popup_EditClick);

    // Created after the other controls that eventFilter() looks at, since a null pointer here is
    // what tells that method the form is still being built.
    FStringGridListBox = new TBaseListBox(StringGrid);
    FStringGridListBox->setObjectName("StringGridListBox");
    SetColour(FStringGridListBox, QPalette::Base, palette().color(QPalette::Window));
    FStringGridListBox->hide();
    FStringGridListBox->installEventFilter(this);
    // Both filters are needed: keys and focus changes come to the list itself, while mouse events
    // come to its viewport.
    FStringGridListBox->viewport()->installEventFilter(this);
}

// The tool buttons and the cell-text bar.
void TFormBaseParent::ConnectButtons() {
    connect(spdbtn_AddLine, &QToolButton::clicked, this, &TFormBaseParent::spdbtn_AddLineClick);
    connect(SpdBtn_Insert, &QToolButton::clicked, this, &TFormBaseParent::SpdBtn_InsertClick);
    connect(spdbtn_Delete, &QToolButton::clicked, this, &TFormBaseParent::spdbtn_DeleteClick);
    connect(spdbtn_Save, &QToolButton::clicked, this, [this] { spdbtn_SaveClick(); });
    connect(spdBtnCanEdit, &QToolButton::clicked, this, [this] { SetStringGridInEditMode(true); });
    // textEdited is sent for the user's typing and not for setText(), so filling the bar from code
    // writes nothing back and sets no change mark. The text goes into the cell at FCol and FRow
    // with each keystroke.
    connect(edSelection, &QLineEdit::textEdited, this, [this](const QString& AText) {
        StringGrid->SetCells(FCol, FRow, AText);
        SetDataChanged(true);
    });
    // Applying has nothing left to write, because the cell received the text while it was typed.
    // Moving the focus to the grid is enough; the cancel button must first put the earlier text
    // back.
    connect(spdbtn_Apply, &QToolButton::clicked, this, [this] { StringGrid->setFocus(); });
    connect(spdbtn_Cancel, &QToolButton::clicked, this, [this] {
        GiveBackCellEdit();
        StringGrid->setFocus();
    });
}

void TFormBaseParent::WireGrid() {
    // The grid's own painting is off, so the cells' contents come from StringGridDrawCell()
    // through OnDrawCell below.
    StringGrid->DefaultDrawing = false;
    StringGrid->OnSelectCell = [this](int c, int r, bool& can) { StringGridSelectCell(c, r, can); };
    // The key handlers pass the key on by reference, so what they change in it reaches the grid.
    StringGrid->OnKeyDown = [this](int& k, Qt::KeyboardModifiers s) { StringGridKeyDown(k, s); };
    StringGrid->OnKeyUp = [this](int& k, Qt::KeyboardModifiers s) { StringGridKeyUp(k, s); };
    StringGrid->OnKeyPress = [this](QChar& k) { StringGridKeyPress(k); };
    StringGrid->OnEditorKeyPress = [this](QChar& k) { InplaceEditKeyFilter(k); };
    StringGrid->OnCanEditCell = [this](int c, int r) { return GridCellEditable(c, r); };
    StringGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, const QPoint& p) {
        StringGridMouseDown(b, s, p);
    };
    StringGrid->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, const QPoint& p) {
        StringGridMouseUp(b, s, p);
    };
    StringGrid->OnDblClick = [this] { StringGridDblClick(); };
    // The text an editor opens with is the text Escape gives back, whatever road opened it.
    StringGrid->OnGetEditText = [this](int ACol, int ARow, QString& AText) {
        CellEditOn(ACol, ARow);
        AText = EditText(ACol, ARow);
    };
    // The change mark follows the text the user changed, not the keys he pressed.
    StringGrid->OnSetEditText = [this](int ACol, int ARow, const QString& ABefore) {
        CellTextTyped(ACol, ARow, ABefore);
    };
    StringGrid->OnExit = [this] { StringGridExit(); };
    StringGrid->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect, TGridDrawState s) {
        StringGridDrawCell(p, c, r, rect, s);
    };
    StringGrid->OnAfterPaint = [this](QPainter& p) { WMAfterStringGridPaint(p); };
    // While the drop-down list is open, the wheel moves the list by one step of its scroll bar per
    // event, and AHandled tells the grid that the event is used up. With the list closed the
    // handler leaves the event to the grid.
    StringGrid->OnMouseWheel = [this](int ADelta, bool& AHandled) {
        if (!FStringGridListBox->isVisible()) {
            return;
        }
        QScrollBar* bar = FStringGridListBox->verticalScrollBar();
        bar->setValue(bar->value() + (ADelta < 0 ? 1 : -1));
        AHandled = true;
    };
}

// Protocol ----------------------------------------------------------------------

int TFormBaseParent::ShowModal(TFormType AFormType) {
    // SizeAndPlaceModal() uses this as the least number of data rows to make room for. It and the
    // flags below must be set before exec(), because exec() shows the form and FormShow() already
    // reads them.
    FMinRowCountToShow = 8;
    FFormType = AFormType;
    FModal = true;
    FDocked = false;
    const int result = exec();
    FModal = false;
    return result == QDialog::Accepted ? mrOk : mrCancel;
}

void TFormBaseParent::ShowDocked(QWidget* AContainer) {
    FDocked = true;
    FModal = false;
    // A dialog is a window of its own by default. It must become a plain widget to be laid out
    // inside the container, and the docked flags must be right before show() leads to FormShow().
    setWindowFlags(Qt::Widget);
    setParent(AContainer);
    if (AContainer && AContainer->layout()) {
        AContainer->layout()->addWidget(this);
    }
    // The form deletes itself once it has closed, so a caller must not delete it as well or go on
    // using a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}

QString TFormBaseParent::GetGridID() const {
    // There is no chosen row in an input form or after a cancel, so the key is empty. showEvent()
    // resets FModalResult to mrNone, which keeps an earlier cancel from blanking the key of a form
    // that is shown again.
    if (FFormType == tInputForm || FModalResult == mrCancel) {
        return {};
    }
    return StringGrid->Cells(FGridIDCol, FRow);
}

void TFormBaseParent::SetPosition(int ALeft, int ATop, int AWidth, int AHeight) {
    const QRect work = WorkAreaOf(QRect(ALeft, ATop, AWidth, AHeight));
    const QMargins frame = FrameMargins(this);
    // The client area starts at ALeft; the window's top edge is at ATop.
    move(std::max(0, ALeft) - frame.left(), std::max(0, ATop));
    // resize() sets the size without the frame, so the frame is taken off after the limit to the
    // work area. A width of 500 with borders of 8 at both sides gives 484 inside and 500 for the
    // whole window.
    resize(std::min(AWidth, work.width()) - frame.left() - frame.right(),
           std::min(AHeight, work.height()) - frame.top() - frame.bottom());
}

bool TFormBaseParent::CellAccepted(int ACol, int ARow) const {
    if (!GridCellValid(ACol, ARow)) {
        return false;
    }
    // The whole-number check concerns typed data: outside edit mode, and in the title rows, a cell
    // that passed GridCellValid() is accepted as it is.
    if (!StringGridInEditMode() || ARow < StringGrid->FixedRows()) {
        return true;
    }
    const QString title = StringGrid->Cells(ACol, StringGrid->FixedRows() - 1).trimmed();
    // An empty refusal means the text is acceptable; otherwise it is the message for the user,
    // with the column's title taken from the last title row.
    const QString refusal = WholeNumberRefusal(*FSpecialCols, ACol, title, StringGrid->Cells(ACol, ARow));
    if (refusal.isEmpty()) {
        return true;
    }
    // The cell stays open on the digits typed, so the user corrects them.
    StringGrid->setFocus();
    ShowDlg(QString(), QString(), refusal, mtError, Btn(mbClose));
    return false;
}

bool TFormBaseParent::CurrentRowKeepable() {
    const int row = StringGrid->Row();
    // A blank row is let go without any check, since it holds nothing to validate;
    // DropBlankNewRow() can remove it if it is new. For other rows the current cell is tested
    // first, then the row as a whole, where RowIsValid() tells the column at fault through errCol.
    if (!StringGridInEditMode() || RowBlank(row)) {
        return true;
    }
    if (!CellAccepted(StringGrid->Col(), row)) {
        return false;
    }
    int errCol = -1;
    const TRCC rcc = RowIsValid(errCol);
    if (rcc == RCC_Ok) {
        return true;
    }
    GenerateRCCErrMessage(rcc, errCol);
    return false;
}

void TFormBaseParent::DropBlankNewRow() {
    const int row = StringGrid->Row();
    // All three conditions count: a row that existed before and was emptied by the user is blank
    // but not new, and is not abandoned here.
    if (StringGridInEditMode() && IsNewRow(row) && RowBlank(row)) {
        AbandonNewRow();
    }
}

void TFormBaseParent::SetDataChanged(bool AValue) {
    // This method updates the records behind the change mark as well as the mark. PaneChanged()
    // and RecordAdded() call ShowDataChanged() directly after RaiseForNew(), because coming
    // through here would also call Raise() and the change would no longer be tied to the new
    // record alone.
    if (AValue) {
        FApart.Raise();
    } else {
        FApart = TChangesApart();
        FGridAsSaved.Forget();
        // What the cell being edited holds now is saved: Escape gives back that, not the
        // text it had before, and brings back no mark of changes now saved.
        const int row = StringGrid->Row();
        if (FCellEdit.IsOn(StringGrid->Col(), row, StringGrid->RowKey(row))) {
            FCellEdit.Saved(StringGrid->RowTexts(row));
        }
    }
    ShowDataChanged(AValue);
}

void TFormBaseParent::ShowDataChanged(bool AValue) {
    // Without this test a second change would add a second star. The later chop(1) takes off one
    // character, so "Title**" would keep a star after saving.
    if (AValue == FDataChanged) {
        return;
    }
    FDataChanged = AValue;
    QString caption = windowTitle();
    if (AValue) {
        caption += QLatin1Char('*');
    } else if (caption.endsWith(QLatin1Char('*'))) {
        // Only the marker goes; a caption changed meanwhile keeps its own text.
        caption.chop(1);
    }
    setWindowTitle(caption);
}

void TFormBaseParent::SetFormTitel(const QString& ATitel) {
    FFormTitel = ATitel;
    generalLabelTitle->setText(QStringLiteral("Overzicht ") + ATitel);
}

void TFormBaseParent::SetDrawFocusRectangle(bool AValue) {
    FDrawFocusRect = AValue;
    StringGrid->Invalidate();
}

void TFormBaseParent::EnableSpeedButtons(bool AValue) {
    for (QToolButton* b : {spdbtn_AddLine, SpdBtn_Insert, spdbtn_Delete, spdbtn_Save}) {
        b->setEnabled(AValue);
    }
}

void TFormBaseParent::PaneChanged() {
    // On a blank row of a regular form there is no record the panes could belong to, so typing in
    // them raises no change mark.
    if (FFormType == tRegularForm && RowBlank(StringGrid->Row())) {
        return;
    }
    // The panes of a record not saved yet go with that record.
    const quint64 key = StringGrid->RowKey(ShownRow());
    // A row counts as unsaved when it is still the new row, or when changes were noted earlier
    // under its key as those of a new record. The second test covers a row that has been entered
    // but not yet saved.
    if (FFormType == tRegularForm && (IsNewRow(ShownRow()) || FApart.OfNew(key))) {
        FApart.RaiseForNew(key);
        ShowDataChanged(true);
        return;
    }
    SetDataChanged(true);
}

void TFormBaseParent::RecordAdded(int ARow) {
    FApart.RaiseForNew(StringGrid->RowKey(ARow));
    ShowDataChanged(true);
}

void TFormBaseParent::OnDataChangeEvent(QObject* ASender) {
    // The modified flag separates typing from filling: Qt clears it when the text of an edit or
    // memo is set by code. A combo box has no such flag and counts at once, which is right because
    // HookDataChangeEvents() connects it to signals of user actions.
    if (auto* edit = qobject_cast<QLineEdit*>(ASender)) {
        if (edit->isModified()) {
            PaneChanged();
        }
    } else if (auto* memo = qobject_cast<QTextEdit*>(ASender)) {
        if (memo->document()->isModified()) {
            PaneChanged();
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(ASender)) {
        if (plain->document()->isModified()) {
            PaneChanged();
        }
    } else if (qobject_cast<QComboBox*>(ASender)) {
        PaneChanged();
    }
}

void TFormBaseParent::SelectIDInStringGrid(const QString& AValue) {
    const QString value = AValue.trimmed();
    if (value.isEmpty()) {
        return;
    }
    TStringGrid::TSuspendSelect suspend(StringGrid);
    int found = -1;
    // The whole key is looked for in all rows before the second loop tries the start of the key.
    // In a single pass, looking for "10" with "100" in an earlier row would stop at "100"; here
    // the row "10" wins.
    for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount() && found < 0; ++r) {
        if (SameText(StringGrid->Cells(FGridIDCol, r), value)) {
            found = r;
        }
    }
    for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount() && found < 0; ++r) {
        const QString key = StringGrid->Cells(FGridIDCol, r);
        if (key.length() >= value.length() && SameText(key.left(value.length()), value)) {
            found = r;
        }
    }
    if (found >= 0) {
        GridScrollToRow(StringGrid, found);
    }
    // Row selection is suspended in this method, so FRow is brought in line with the grid by hand,
    // also when nothing was found and the current row stayed.
    FRow = StringGrid->Row();
}

// Showing -----------------------------------------------------------------------

void TFormBaseParent::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // A form can be shown again after it was closed. If this flag kept its old value, done() and
    // closeEvent() would skip both the question whether closing is allowed and the work of
    // FormClose().
    FCloseHandled = false;
    FClosing = false;
    FModalResult = mrNone;
    FormShow();
}

void TFormBaseParent::ScaleFrom192() {
    // Brings the sizes given at creation, in pixels at 192 dots per inch, to the actual screen: at
    // 96 the header's height of 70 becomes 35. A second run would shrink everything again, so
    // FormShow() calls it once per form.
    const int ppi = LogicalPPI(this);
    if (ppi == 192) {
        return;
    }
    auto scale = [ppi](int v) { return MulDiv(v, ppi, 192); };
    for (QWidget* w : findChildren<QWidget*>()) {
        // An equal minimum and maximum marks a fixed size; widgets that the layout may stretch are
        // left to it. Direct children of the grid and its viewport are passed over, so ImageSort
        // stays at 16 pixels.
        if (w->minimumWidth() == w->maximumWidth() && w->maximumWidth() > 0 &&
            w->maximumWidth() < QWIDGETSIZE_MAX && !qobject_cast<TStringGrid*>(w->parentWidget()) &&
            w->parentWidget() != StringGrid->viewport()) {
            w->setFixedWidth(scale(w->maximumWidth()));
        }
        if (w->minimumHeight() == w->maximumHeight() && w->maximumHeight() > 0 &&
            w->maximumHeight() < QWIDGETSIZE_MAX && !qobject_cast<TStringGrid*>(w->parentWidget()) &&
            w->parentWidget() != StringGrid->viewport()) {
            w->setFixedHeight(scale(w->maximumHeight()));
        }
        if (QLayout* l = w->layout()) {
            const QMargins m = l->contentsMargins();
            l->setContentsMargins(scale(m.left()), scale(m.top()), scale(m.right()), scale(m.bottom()));
            if (l->spacing() > 0) {
                l->setSpacing(scale(l->spacing()));
            }
        }
    }
    for (QToolButton* b : findChildren<QToolButton*>()) {
        // At 96 dots per inch an icon of 32 is doubled to 64, scaled to 32 and halved to 16.
        b->setIconSize(QSize(scale(b->iconSize().width() * 2), scale(b->iconSize().height() * 2)) / 2);
    }
    // The widths are read before the default width changes and written back scaled after it, so
    // each column keeps its own width whatever a new default does to the columns. A width of 80
    // becomes 40 at 96 dots per inch.
    QVector<int> widths;
    for (int c = 0; c < StringGrid->ColCount(); ++c) {
        widths << StringGrid->ColWidths(c);
    }
    const int defaultWidth = StringGrid->DefaultColWidth();
    StringGrid->SetDefaultRowHeight(scale(StringGrid->DefaultRowHeight()));
    StringGrid->SetDefaultColWidth(scale(defaultWidth));
    for (int c = 0; c < widths.size(); ++c) {
        StringGrid->SetColWidths(c, scale(widths[c]));
    }
}

void TFormBaseParent::FormShow() {
    if (!FInitialized) {
        ScaleFrom192();
        setFont(ProgramFont());
        FInitialized = true;
        if (FFormTitel.isEmpty()) {
            SetFormTitel(windowTitle());
        }
    }
    // The flag can go from true to false here but not back: a form already marked as not editable
    // stays so, even in a year that is still open.
    FFormEditable = FFormEditable && !MainWindowHooks().ActiveYearDefinitivelyClosed();
    MarkWholeTextColumns();
    HookDataChangeEvents();
    if (!FFormEditable) {
        MakeReadOnly();
    }
    FStringGridListBox->SetListBoxHeight();
    // The cell buttons take their size from the default row height, so this must come after the
    // scaling above.
    SizeCellButton(cbPanel);
    SizeCellButton(SelectPanel);
    if (StringGrid->isVisibleTo(this)) {
        StringGrid->setFocus();
    }
    if (StringGrid->FixedRows() > 0) {
        const QRect title = StringGrid->CellRect(StringGrid->FixedCols(), StringGrid->FixedRows() - 1);
        // Centres the icon in the title row and leaves its horizontal place alone. In a title row
        // 20 pixels high that starts at 0, the icon of 16 lands at 2.
        ImageSort->move(ImageSort->x(), title.top() + (title.height() - ImageSort->height()) / 2);
    }
    if (FModal) {
        GeneralPanelHeader->hide();
        GeneralPanelLeft->hide();
        GeneralPanelTop->hide();
        generalPanelDebug->hide();
        switch (FFormType) {
        case tSelectForm:
            // These settings are forced because their controls are hidden: the user could not undo
            // a limited scope or a live search left over from before.
            cbEntireScope->setChecked(true);
            cbEntireScope->hide();
            comboScope->hide();
            cbLiveSearch->setChecked(false);
            cbLiveSearch->hide();
            break;
        case tInputForm:
            InitScreen(FInputFormObject);
            PanelInputForm->show();
            pnlStringGrid->hide();
            break;
        case tShowForm:
            pnlStringGrid->hide();
            break;
        default:
            break;
        }
        // The minimum size must follow the panels just hidden before the form is sized.
        MainLayout->invalidate();
        MainLayout->activate();
        SizeAndPlaceModal();
    } else {
        FillScopeList();
    }
    if (FFormType != tInputForm) {
        SelectIDInStringGrid(FGridID);
        // SelectIDInStringGrid() returns early on an empty key without touching FRow, so it is set
        // here before LoadRow() uses it.
        FRow = StringGrid->Row();
        LoadRow(FRow);
        DefaultSort();
        StoreColsizes();
    }
    if (pnlStringGrid->isVisibleTo(this)) {
        // Waits until the show event has been dealt with and the layout has given the grid its
        // size. The guarded pointer covers a form that is deleted before the timer fires.
        QTimer::singleShot(0, this, [self = QPointer<TFormBaseParent>(this)] {
            if (self) {
                self->SetColumnWidths();
            }
        });
    }
}

void TFormBaseParent::MarkWholeTextColumns() {
    // The key and the amounts are read whole; a form marks its other such columns (names).
    StringGrid->SetWholeTextCol(FGridIDCol);
    for (int c = 0; c < StringGrid->ColCount(); ++c) {
        TNumType type = c_Integer;
        if (FSpecialCols->IsNumCol(c, type) && type == c_Currency) {
            StringGrid->SetWholeTextCol(c);
        }
    }
}

void TFormBaseParent::HookDataChangeEvents() {
    // Tag 99 marks a control that keeps its own change handling.
    auto wanted = [this](QObject* AObject) {
        // FormShow() comes here at each show. FHooked keeps a control from being connected twice,
        // which would report each change twice, while controls added since the last show are still
        // picked up.
        if (TagOf(AObject) == TagOwnHandler || FHooked.contains(AObject)) {
            return false;
        }
        FHooked << AObject;
        return true;
    };
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // The edit inside a combo box is left out because it is connected further down with the
        // combo box as sender. The wanted() test must stay last, as it also registers the control
        // as hooked.
        if (StringGrid->isAncestorOf(e) || qobject_cast<QComboBox*>(e->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || !wanted(e)) {
            continue;
        }
        connect(e, &QLineEdit::textEdited, this, [this, e] { OnDataChangeEvent(e); });
    }
    // A memo tells its change while the text is being set, its modified flag not yet cleared
    // when the form set the text itself: the flag is read once that is done.
    const auto afterChange = [this](QObject* AMemo) {
        // The memo may be deleted before the timer fires, hence the guarded pointer.
        QTimer::singleShot(0, this, [this, memo = QPointer<QObject>(AMemo)] {
            if (memo) {
                OnDataChangeEvent(memo);
            }
        });
    };
    for (QTextEdit* e : findChildren<QTextEdit*>()) {
        if (wanted(e)) {
            connect(e, &QTextEdit::textChanged, this, [afterChange, e] { afterChange(e); });
        }
    }
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>()) {
        if (wanted(e)) {
            connect(e, &QPlainTextEdit::textChanged, this, [afterChange, e] { afterChange(e); });
        }
    }
    // A combo box counts when the user chooses or types in it; the form filling it or
    // setting its choice changes nothing that must be saved.
    for (QComboBox* c : findChildren<QComboBox*>()) {
        if (wanted(c)) {
            connect(c, &QComboBox::activated, this, [this, c] { OnDataChangeEvent(c); });
            // A combo box that is not editable has no line edit and gives null here.
            if (QLineEdit* edit = c->lineEdit()) {
                connect(edit, &QLineEdit::textEdited, this, [this, c] { OnDataChangeEvent(c); });
            }
        }
    }
}

void TFormBaseParent::MakeReadOnly() {
    // Text fields become read-only instead of disabled, so their contents can still be selected
    // and copied. The search bar and the grid stay usable for looking things up, and a negative
    // tag exempts a control.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (TagOf(w) < 0 || PanelSearch->isAncestorOf(w) || StringGrid->isAncestorOf(w) || w == StringGrid) {
            continue;
        }
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)) {
            continue; // parts of a control that is itself disabled
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setReadOnly(true);
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            t->setReadOnly(true);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            p->setReadOnly(true);
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                   qobject_cast<QListWidget*>(w)) {
            w->setEnabled(false);
        }
    }
    SetBrowseOnly();
}

void TFormBaseParent::SetBrowseOnly() {
    Popup_Edit->setVisible(false);
    FFixedGridOptions &= ~goEditing;
}

void TFormBaseParent::SizeCellButton(QWidget* AButton) {
    const int h = StringGrid->DefaultRowHeight();
    // Multiplying before dividing matters in whole numbers: a height of 20 gives 600 / 44 = 13,
    // where 30 / 44 on its own would be 0.
    AButton->resize(h * 30 / 44, h);
}

void TFormBaseParent::SizeAndPlaceModal() {
    const int ppi = LogicalPPI(this);
    const int width = MulDiv(GetDefault192DPIWidth(), ppi, 192);
    int height = MulDiv(GetDefault192DPIHeight(), ppi, 192);
    // With neither a control nor a position to stand by, the form takes its default size in the
    // middle of the work area where the mouse pointer is.
    if (!FModalFormControl && FModalFormPosition.isEmpty()) {
        resize(width, height);
        const QRect work = WorkAreaOf(QRect(QCursor::pos(), QSize(1, 1)));
        move(work.center() - QPoint(width / 2, height / 2));
        FitInWorkArea(this);
        return;
    }
    if (pnlStringGrid->isVisibleTo(this)) {
        const int data = DataRowCount();
        // Few rows still get the minimum height, and from that number on there is room for one
        // extra row. With one title row, a minimum of 8 and rows of 20 pixels, three data rows
        // give (1 + 8) * 20 = 180 and eight give (1 + 9) * 20 = 200.
        const int n = data < FMinRowCountToShow ? FMinRowCountToShow : data + 1;
        int client = (StringGrid->FixedRows() + n) * StringGrid->DefaultRowHeight();
        for (QWidget* p : {static_cast<QWidget*>(GeneralPanelHeader), static_cast<QWidget*>(GeneralPanelTop),
                           static_cast<QWidget*>(PanelInputForm), static_cast<QWidget*>(generalPanelDebug)}) {
            if (p->isVisibleTo(this)) {
                client += p->height();
            }
        }
        height = ClientToWindowHeight(client, this);
    }
    if (FModalFormControl) {
        // For a grid the form is placed by the current cell, since the grid's whole area would say
        // little about where the user is working. Another control is taken with its full rectangle
        // on the screen.
        if (auto* grid = qobject_cast<TStringGrid*>(FModalFormControl.data())) {
            FModalFormPosition = grid->CellScreenRect(grid->Col(), grid->Row());
        } else {
            FModalFormPosition =
                QRect(FModalFormControl->mapToGlobal(QPoint(0, 0)), FModalFormControl->size());
        }
    }
    int w = width;
    int h = height;
    const QPoint at = PlaceInWorkArea(FModalFormPosition, h, w, QPoint(1, 1));
    SetPosition(at.x(), at.y(), w, h);
    FitInWorkArea(this);
}

void TFormBaseParent::FillScopeList() {
    comboScope->clear();
    if (StringGrid->FixedRows() > 0) {
        // Item 0 stands for the first column after the fixed ones, so with one fixed column, item
        // 0 is column 1. A grid without title rows leaves the list empty, unselected and disabled.
        for (int c = StringGrid->FixedCols(); c < StringGrid->ColCount(); ++c) {
            comboScope->addItem(StringGrid->Cells(c, StringGrid->FixedRows() - 1));
        }
    }
    comboScope->setCurrentIndex(comboScope->count() > 0 ? 0 : -1);
    comboScope->setEnabled(!cbEntireScope->isChecked() && comboScope->count() > 1);
}

// Closing -----------------------------------------------------------------------

bool TFormBaseParent::FormCloseQuery() {
    // Leaving the grid is tried first, which gives an open edit the chance to finish. If the grid
    // is still in edit mode afterwards, the edit could not be ended and the form must stay open.
    StringGridExit();
    if (StringGridInEditMode()) {
        return false;
    }
    if (FDocked) {
        SaveExtraData(StringGrid->Row());
    }
    return true;
}

void TFormBaseParent::FormClose() {
    FClosing = true;
    if (FDocked) {
        // The data must be stored before the main window hears that the form is closed.
        SaveDataToMemory();
        // Only a docked form stands in the main window's centre; a modal picker
        // closing over it must leave the docked form's surroundings alone.
        MainWindowHooks().DockedFormClosed();
    }
    FStringGridListBox->hide();
}

void TFormBaseParent::done(int AResult) {
    if (!FCloseHandled) {
        // Cancelling a modal form skips the question, so an unfinished edit cannot hold the user
        // there. A docked form is asked whatever the result, and a refusal leaves it open with
        // nothing changed by FormClose().
        if (AResult == QDialog::Accepted || FDocked) {
            if (!FormCloseQuery()) {
                return;
            }
        }
        FormClose();
        FCloseHandled = true;
    }
    // Set before QDialog::done(), which sends the finished signals, so that code reacting to them
    // already gets the right answer from GetGridID().
    FModalResult = AResult == QDialog::Accepted ? mrOk : mrCancel;
    QDialog::done(AResult);
}

void TFormBaseParent::closeEvent(QCloseEvent* AEvent) {
    if (!FCloseHandled) {
        if (!FormCloseQuery()) {
            AEvent->ignore();
            return;
        }
        FormClose();
        FCloseHandled = true;
    }
    // For a modal form QDialog::closeEvent() calls reject(), which comes back through done() and
    // ends exec(). FCloseHandled is set by then, so FormClose() does not run a second time. A
    // docked form has no exec() to end and just accepts.
    if (FModal) {
        QDialog::closeEvent(AEvent);
    } else {
        AEvent->accept();
    }
}

void TFormBaseParent::resizeEvent(QResizeEvent* AEvent) {
    QDialog::resizeEvent(AEvent);
    if (PanelSearch->isVisible()) {
        // Laying out the search bar again can move the focus. It is noted before and given back
        // after, so that resizing the window does not take the user out of the field he is typing
        // in.
        QWidget* focus = QApplication::focusWidget();
        LayOutSearchPanel();
        if (focus) {
            focus->setFocus();
        }
    }
}

void TFormBaseParent::keyPressEvent(QKeyEvent* AEvent) {
    // A docked form is no dialog: Enter and Escape in its edits must not end it.
    const int key = AEvent->key();
    if (FDocked && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        AEvent->ignore();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TFormBaseParent::pnlStringGridResize() {
    StringGrid->setGeometry(0, 0, pnlStringGrid->width(), pnlStringGrid->height());
    GridFitHeightToRows(StringGrid);
    LastColumnWidth(StringGrid, 0, true);
}

bool TFormBaseParent::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (!FStringGridListBox) {
        return QDialog::eventFilter(AWatched, AEvent); // still being built
    }
    if (AWatched == pnlStringGrid && AEvent->type() == QEvent::Resize) {
        pnlStringGridResize();
    } else if (AWatched == edSearch && AEvent->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(AEvent);
        // Enter searches from the first data row and then hands the keyboard to the grid. The
        // event is used up here, as the dialog would otherwise press its default button.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            const int r = ReportedSearchGrid(StringGrid->FixedRows(), true);
            if (r >= 0) {
                GridScrollToRow(StringGrid, r);
            }
            StringGrid->setFocus();
            return true;
        }
        // Escape closes the bar alone; passed on, it would close a modal form.
        if (ke->key() == Qt::Key_Escape) {
            ShowSearchPanel(false);
            return true;
        }
        // F3 searches down and Ctrl+F3 up. The focus returns to the edit so the key can be pressed
        // again.
        if (ke->key() == Qt::Key_F3) {
            (ke->modifiers() & Qt::ControlModifier) ? spdUpClick() : spdDownClick();
            edSearch->setFocus();
            return true;
        }
    } else if (FStringGridListBox &&
               (AWatched == FStringGridListBox || AWatched == FStringGridListBox->viewport())) {
        switch (AEvent->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CloseComboList(true);
                return true;
            }
            if (key == Qt::Key_Escape) {
                CloseComboList(false);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            // The item under the pointer is already the current one through the mouse moves below,
            // so releasing the left button accepts it just as Enter does.
            if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
                CloseComboList(true);
                return true;
            }
            break;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(AEvent);
            // Over an empty part of the list there is no item, and the current one stays as it
            // was.
            if (QListWidgetItem* item = FStringGridListBox->itemAt(me->position().toPoint())) {
                FStringGridListBox->setCurrentItem(item);
            }
            break;
        }
        case QEvent::FocusOut:
            // Losing the focus hides the list without going through CloseComboList(), so nothing
            // is chosen. The test leaves out focus events of the viewport.
            if (AWatched == FStringGridListBox) {
                FStringGridListBox->hide();
                FListBoxOpen = false;
            }
            break;
        default:
            break;
        }
    } else if (ImageSort && AWatched == ImageSort) {
        // Pressing the sort icon changes its picture as a sign that the sorting will be undone;
        // the release then restores the default order and hides the icon.
        if (AEvent->type() == QEvent::MouseButtonPress) {
            ImageSort->setPixmap(style()->standardIcon(QStyle::SP_BrowserStop).pixmap(16, 16));
        } else if (AEvent->type() == QEvent::MouseButtonRelease) {
            DefaultSort();
            ImageSort->hide();
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
