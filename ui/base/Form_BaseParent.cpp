#include "Form_BaseParent.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int TagOwnHandler = 99;

int TagOf(const QObject* AObject) {
    return AObject->property("tag").toInt();
}

QFrame* Panel(QWidget* AParent, const char* AName) {
    auto* p = new QFrame(AParent);
    p->setObjectName(QString::fromLatin1(AName));
    return p;
}


void SetColour(QWidget* AWidget, QPalette::ColorRole ARole, const QColor& AColor) {
    QPalette pal = AWidget->palette();
    pal.setColor(ARole, AColor);
    AWidget->setPalette(pal);
    AWidget->setAutoFillBackground(true);
}

bool IsWordChar(QChar AChar) {
    return AChar.isLetterOrNumber();
}

// AText contains ASub under the search bar's options.
bool TextMatches(const QString& AText, const QString& ASub, bool ACaseSensitive, bool AWholeWords) {
    const Qt::CaseSensitivity cs = ACaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!AWholeWords) {
        return ACaseSensitive ? AText.contains(ASub, cs) : ContainsText(AText, ASub);
    }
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

// TBaseListBox ------------------------------------------------------------------

TBaseListBox::TBaseListBox(QWidget* AOwner) : QListWidget(AOwner) {
    setSortingEnabled(true);
    setMouseTracking(true);
    setUniformItemSizes(true);
}

int TBaseListBox::ItemHeight() const {
    return sizeHintForRow(0) > 0 ? sizeHintForRow(0) : fontMetrics().height() + 2;
}

void TBaseListBox::AddToListBox(const QString& AStr) {
    addItem(AStr);
    SetListBoxHeight();
}

void TBaseListBox::SetListBoxHeight() {
    resize(width(), std::min(count(), FNumVisibleItems) * ItemHeight() + 6);
}

// Creation ----------------------------------------------------------------------

TFormBaseParent::TFormBaseParent(QWidget* AOwner)
    : QDialog(AOwner), FSpecialCols(std::make_unique<TSpecialCols>()) {
    BuildLayout();
    WireGrid();
    generalPanelDebug->hide();
    // The grid browses whole rows; cell editing is what edit mode adds.
    StringGrid->SetColCount(5);
    StringGrid->SetDefaultColWidth(80);
    StringGrid->SetDefaultRowHeight(40);
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetEditorMode(false);
        StringGrid->SetOptions(goRowSelect | goColSizing);
    }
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
    generalLabelTitle->setAutoFillBackground(false);
    auto* headerLayout = new QHBoxLayout(GeneralPanelHeader);
    headerLayout->setContentsMargins(20, 0, 20, 0);
    headerLayout->addWidget(generalLabelTitle);
    MainLayout->addWidget(GeneralPanelHeader);

    GeneralPanelTop = Panel(this, "GeneralPanelTop");
    GeneralPanelTop->setFixedHeight(60);
    edSelection = new QLineEdit(GeneralPanelTop);
    edSelection->setProperty("tag", TagOwnHandler);
    spdbtn_Cancel = ToolButton(GeneralPanelTop, "spdbtn_Cancel", "Cancel", QStyle::SP_DialogCancelButton);
    spdbtn_Apply = ToolButton(GeneralPanelTop, "spdbtn_Apply", "Enter", QStyle::SP_DialogApplyButton);
    spdBtnCanEdit = ToolButton(GeneralPanelTop, "spdBtnCanEdit", "Edit", QStyle::SP_FileDialogDetailedView);
    spdBtnCanEdit->hide();
    auto* topLayout = new QHBoxLayout(GeneralPanelTop);
    topLayout->addWidget(edSelection, 1);
    topLayout->addWidget(spdbtn_Cancel);
    topLayout->addWidget(spdbtn_Apply);
    topLayout->addWidget(spdBtnCanEdit);
    GeneralPanelTop->hide();
    MainLayout->addWidget(GeneralPanelTop);

    MiddleLayout = new QHBoxLayout();
    MiddleLayout->setContentsMargins(0, 0, 0, 0);
    MiddleLayout->setSpacing(0);
    GeneralPanelLeft = Panel(this, "GeneralPanelLeft");
    GeneralPanelLeft->setFixedWidth(100);
    auto* leftLayout = new QVBoxLayout(GeneralPanelLeft);
    leftLayout->setContentsMargins(26, 20, 26, 20);
    leftLayout->setSpacing(12);
    spdbtn_AddLine = ToolButton(GeneralPanelLeft, "spdbtn_AddLine", "Nieuw", QStyle::SP_FileIcon);
    spdbtn_Save = ToolButton(GeneralPanelLeft, "spdbtn_Save", "Save", QStyle::SP_DialogSaveButton);
    spdbtn_Delete = ToolButton(GeneralPanelLeft, "spdbtn_Delete", "Verwijder", QStyle::SP_TrashIcon);
    SpdBtn_Insert = ToolButton(GeneralPanelLeft, "SpdBtn_Insert", "Invoegen", QStyle::SP_ArrowRight);
    for (QToolButton* b : {spdbtn_AddLine, spdbtn_Save, spdbtn_Delete, SpdBtn_Insert}) {
        b->setFixedSize(48, 48);
        b->setIconSize(QSize(32, 32));
        leftLayout->addWidget(b);
    }
    spdbtn_Save->hide();
    leftLayout->addStretch(1);
    MiddleLayout->addWidget(GeneralPanelLeft);

    pnlStringGrid = Panel(this, "pnlStringGrid");
    pnlStringGrid->setMinimumWidth(100);
    StringGrid = new TStringGrid(pnlStringGrid);
    StringGrid->setObjectName("StringGrid");
    pnlStringGrid->installEventFilter(this);
    MiddleLayout->addWidget(pnlStringGrid, 1);
    GeneralPanelRight = Panel(this, "GeneralPanelRight");
    GeneralPanelRight->setFixedWidth(20);
    MiddleLayout->addWidget(GeneralPanelRight);
    MainLayout->addLayout(MiddleLayout, 1);

    PanelInputForm = Panel(this, "PanelInputForm");
    PanelInputForm->setFixedHeight(118);
    BitBtnInputOk = new QPushButton(QStringLiteral("OK"), PanelInputForm);
    BitBtnInputOk->setDefault(true);
    BitBtnInputCancel = new QPushButton(QStringLiteral("Cancel"), PanelInputForm);
    connect(BitBtnInputOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnInputCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* inputLayout = new QHBoxLayout(PanelInputForm);
    inputLayout->addStretch(1);
    inputLayout->addWidget(BitBtnInputOk);
    inputLayout->addWidget(BitBtnInputCancel);
    MainLayout->addWidget(PanelInputForm);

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

    // The search bar lies over the bottom of the grid panel when shown.
    PanelSearch = Panel(this, "PanelSearch");
    PanelSearch->setFixedHeight(56);
    SetColour(PanelSearch, QPalette::Window, QColor(216, 216, 216));
    auto* searchLayout = new QHBoxLayout(PanelSearch);
    searchLayout->setContentsMargins(8, 4, 8, 4);
    spdUp = ToolButton(PanelSearch, "spdUp", "Search up", QStyle::SP_ArrowUp);
    spdRestart = ToolButton(PanelSearch, "spdRestart", "Restart from beginning", QStyle::SP_BrowserReload);
    spdDown = ToolButton(PanelSearch, "spdDown", "Search down", QStyle::SP_ArrowDown);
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
    VirtualImage1 = ToolButton(PanelSearch, "VirtualImage1", "Close", QStyle::SP_TitleBarCloseButton);
    for (QToolButton* b : {spdUp, spdRestart, spdDown}) {
        b->setFixedSize(40, 40);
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
    connect(cbEntireScope, &QCheckBox::toggled, this,
            [this](bool AOn) { comboScope->setEnabled(!AOn && comboScope->count() > 1); });
    connect(edSearch, &QLineEdit::textChanged, this, [this] {
        if (cbLiveSearch->isChecked()) {
            const int r = ReportedSearchGrid(StringGrid->FixedRows(), true);
            if (r >= 0) {
                GridScrollToRow(StringGrid, r);
            }
        }
    });

    // Cell buttons, sort controls, popup.
    cbPanel = new QToolButton(pnlStringGrid);
    cbPanel->setArrowType(Qt::DownArrow);
    cbPanel->hide();
    SelectPanel = new QToolButton(pnlStringGrid);
    SelectPanel->setText(QStringLiteral("…"));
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
    SpdBtnSort->setAttribute(Qt::WA_TransparentForMouseEvents);
    popupMenu_Edit = new QMenu(this);
    Popup_Edit = popupMenu_Edit->addAction(QStringLiteral("Edit"));
    connect(Popup_Edit, &QAction::triggered, this, &TFormBaseParent::Popup_EditClick);

    FStringGridListBox = new TBaseListBox(StringGrid);
    FStringGridListBox->setObjectName("StringGridListBox");
    SetColour(FStringGridListBox, QPalette::Base, palette().color(QPalette::Window));
    FStringGridListBox->hide();
    FStringGridListBox->installEventFilter(this);
    FStringGridListBox->viewport()->installEventFilter(this);

    connect(spdbtn_AddLine, &QToolButton::clicked, this, &TFormBaseParent::spdbtn_AddLineClick);
    connect(SpdBtn_Insert, &QToolButton::clicked, this, &TFormBaseParent::SpdBtn_InsertClick);
    connect(spdbtn_Delete, &QToolButton::clicked, this, &TFormBaseParent::spdbtn_DeleteClick);
    connect(spdbtn_Save, &QToolButton::clicked, this, [this] { spdbtn_SaveClick(); });
    connect(spdBtnCanEdit, &QToolButton::clicked, this, [this] { SetStringGridInEditMode(true); });
    connect(edSelection, &QLineEdit::textEdited, this, [this](const QString& AText) {
        StringGrid->SetCells(FCol, FRow, AText);
        SetDataChanged(true);
    });
    connect(spdbtn_Apply, &QToolButton::clicked, this, [this] { StringGrid->setFocus(); });
    connect(spdbtn_Cancel, &QToolButton::clicked, this, [this] {
        StringGrid->SetCells(FCol, FRow, FMemValue);
        StringGrid->setFocus();
    });
}

void TFormBaseParent::WireGrid() {
    StringGrid->DefaultDrawing = false;
    StringGrid->OnSelectCell = [this](int c, int r, bool& can) { StringGridSelectCell(c, r, can); };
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
    StringGrid->OnEnter = [this] { StringGridEnter(); };
    StringGrid->OnExit = [this] { StringGridExit(); };
    StringGrid->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect, TGridDrawState s) {
        StringGridDrawCell(p, c, r, rect, s);
    };
    StringGrid->OnAfterPaint = [this](QPainter& p) { WMAfterStringGridPaint(p); };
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
    setWindowFlags(Qt::Widget);
    setParent(AContainer);
    if (AContainer && AContainer->layout()) {
        AContainer->layout()->addWidget(this);
    }
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}

QString TFormBaseParent::GetGridID() const {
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
    resize(std::min(AWidth, work.width()) - frame.left() - frame.right(),
           std::min(AHeight, work.height()) - frame.top() - frame.bottom());
}

void TFormBaseParent::SetDataChanged(bool AValue) {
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

void TFormBaseParent::OnDataChangeEvent(QObject* ASender) {
    if (auto* edit = qobject_cast<QLineEdit*>(ASender)) {
        if (edit->isModified()) {
            SetDataChanged(true);
        }
    } else if (auto* memo = qobject_cast<QTextEdit*>(ASender)) {
        if (memo->document()->isModified()) {
            SetDataChanged(true);
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(ASender)) {
        if (plain->document()->isModified()) {
            SetDataChanged(true);
        }
    } else if (qobject_cast<QComboBox*>(ASender)) {
        SetDataChanged(true);
    }
}

void TFormBaseParent::SelectIDInStringGrid(const QString& AValue) {
    const QString value = AValue.trimmed();
    if (value.isEmpty()) {
        return;
    }
    TStringGrid::TSuspendSelect suspend(StringGrid);
    int found = -1;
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
    FRow = StringGrid->Row();
}

// Showing -----------------------------------------------------------------------

void TFormBaseParent::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    FCloseHandled = false;
    FClosing = false;
    FModalResult = mrNone;
    FormShow();
}

void TFormBaseParent::ScaleFrom192() {
    const int ppi = LogicalPPI(this);
    if (ppi == 192) {
        return;
    }
    auto scale = [ppi](int v) { return MulDiv(v, ppi, 192); };
    for (QWidget* w : findChildren<QWidget*>()) {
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
        b->setIconSize(QSize(scale(b->iconSize().width() * 2), scale(b->iconSize().height() * 2)) / 2);
    }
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
    FFormEditable = FFormEditable && !MainWindowHooks().ActiveYearDefinitivelyClosed();
    HookDataChangeEvents();
    if (!FFormEditable) {
        MakeReadOnly();
    }
    FStringGridListBox->SetListBoxHeight();
    SizeCellButton(cbPanel);
    SizeCellButton(SelectPanel);
    if (StringGrid->isVisibleTo(this)) {
        StringGrid->setFocus();
    }
    if (StringGrid->FixedRows() > 0) {
        const QRect title = StringGrid->CellRect(StringGrid->FixedCols(), StringGrid->FixedRows() - 1);
        ImageSort->move(ImageSort->x(), title.top() + (title.height() - ImageSort->height()) / 2);
    }
    if (FModal) {
        GeneralPanelHeader->hide();
        GeneralPanelLeft->hide();
        GeneralPanelTop->hide();
        generalPanelDebug->hide();
        switch (FFormType) {
        case tSelectForm:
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
        FRow = StringGrid->Row();
        LoadExtraData(FRow);
        DefaultSort();
        StoreColsizes();
    }
    if (pnlStringGrid->isVisibleTo(this)) {
        QTimer::singleShot(0, this, [self = QPointer<TFormBaseParent>(this)] {
            if (self) {
                self->SetColumnWidths();
            }
        });
    }
}

void TFormBaseParent::HookDataChangeEvents() {
    // Tag 99 marks a control that keeps its own change handling.
    auto wanted = [this](QObject* AObject) {
        if (TagOf(AObject) == TagOwnHandler || FHooked.contains(AObject)) {
            return false;
        }
        FHooked << AObject;
        return true;
    };
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (StringGrid->isAncestorOf(e) || qobject_cast<QComboBox*>(e->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || !wanted(e)) {
            continue;
        }
        connect(e, &QLineEdit::textEdited, this, [this, e] { OnDataChangeEvent(e); });
    }
    for (QTextEdit* e : findChildren<QTextEdit*>()) {
        if (wanted(e)) {
            connect(e, &QTextEdit::textChanged, this, [this, e] { OnDataChangeEvent(e); });
        }
    }
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>()) {
        if (wanted(e)) {
            connect(e, &QPlainTextEdit::textChanged, this, [this, e] { OnDataChangeEvent(e); });
        }
    }
    for (QComboBox* c : findChildren<QComboBox*>()) {
        if (wanted(c)) {
            connect(c, &QComboBox::currentIndexChanged, this, [this, c] { OnDataChangeEvent(c); });
        }
    }
}

void TFormBaseParent::MakeReadOnly() {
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
    Popup_Edit->setVisible(false);
    FFixedGridOptions &= ~goEditing;
}

void TFormBaseParent::SizeCellButton(QWidget* AButton) {
    const int h = StringGrid->DefaultRowHeight();
    AButton->resize(h * 30 / 44, h);
}

void TFormBaseParent::SizeAndPlaceModal() {
    const int ppi = LogicalPPI(this);
    const int width = MulDiv(GetDefault192DPIWidth(), ppi, 192);
    int height = MulDiv(GetDefault192DPIHeight(), ppi, 192);
    if (!FModalFormControl && FModalFormPosition.isEmpty()) {
        resize(width, height);
        const QRect work = WorkAreaOf(QRect(QCursor::pos(), QSize(1, 1)));
        move(work.center() - QPoint(width / 2, height / 2));
        return;
    }
    if (pnlStringGrid->isVisibleTo(this)) {
        const int data = DataRowCount();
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
}

void TFormBaseParent::FillScopeList() {
    comboScope->clear();
    if (StringGrid->FixedRows() > 0) {
        for (int c = StringGrid->FixedCols(); c < StringGrid->ColCount(); ++c) {
            comboScope->addItem(StringGrid->Cells(c, StringGrid->FixedRows() - 1));
        }
    }
    comboScope->setCurrentIndex(comboScope->count() > 0 ? 0 : -1);
    comboScope->setEnabled(!cbEntireScope->isChecked() && comboScope->count() > 1);
}

// Closing -----------------------------------------------------------------------

bool TFormBaseParent::FormCloseQuery() {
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
        SaveDataToMemory();
        // Only a docked form stands in the main window's centre; a modal picker
        // closing over it must leave the docked form's surroundings alone.
        MainWindowHooks().DockedFormClosed();
    }
    FStringGridListBox->hide();
}

void TFormBaseParent::done(int AResult) {
    if (!FCloseHandled) {
        if (AResult == QDialog::Accepted || FDocked) {
            if (!FormCloseQuery()) {
                return;
            }
        }
        FormClose();
        FCloseHandled = true;
    }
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
    if (FModal) {
        QDialog::closeEvent(AEvent);
    } else {
        AEvent->accept();
    }
}

void TFormBaseParent::resizeEvent(QResizeEvent* AEvent) {
    QDialog::resizeEvent(AEvent);
    if (PanelSearch->isVisible()) {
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
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            const int r = ReportedSearchGrid(StringGrid->FixedRows(), true);
            if (r >= 0) {
                GridScrollToRow(StringGrid, r);
            }
            StringGrid->setFocus();
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            ShowSearchPanel(false);
            return true;
        }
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
            if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
                CloseComboList(true);
                return true;
            }
            break;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(AEvent);
            if (QListWidgetItem* item = FStringGridListBox->itemAt(me->position().toPoint())) {
                FStringGridListBox->setCurrentItem(item);
            }
            break;
        }
        case QEvent::FocusOut:
            if (AWatched == FStringGridListBox) {
                FStringGridListBox->hide();
                FListBoxOpen = false;
            }
            break;
        default:
            break;
        }
    } else if (ImageSort && AWatched == ImageSort) {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            ImageSort->setPixmap(style()->standardIcon(QStyle::SP_BrowserStop).pixmap(16, 16));
        } else if (AEvent->type() == QEvent::MouseButtonRelease) {
            DefaultSort();
            ImageSort->hide();
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Editing -----------------------------------------------------------------------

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
        const TGridOptions browse =
            (StringGrid->Options() & ~(goEditing | goTabs | goAlwaysShowEditor)) | goRowSelect;
        if (rcc == RCC_Ok || (rcc == RCC_BlancoLineError && StringGrid->Row() == StringGrid->FixedRows())) {
            AddComboTextToList(StringGrid->Col(), StringGrid->Row());
            if (FRow == StringGrid->Row()) {
                SaveExtraData(FRow);
            }
            StringGrid->SetOptions(browse);
            FormatNumericCells(StringGrid->Col(), StringGrid->Row(), true);
        } else if (rcc == RCC_BlancoLineError) {
            DeleteLine();
            LoadExtraData(StringGrid->Row());
            StringGrid->SetOptions(browse);
            FireSelectCell();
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
    return ::RowIsValid(CellsOfGrid(), *FSpecialCols, StringGrid->Row(), AErrCol);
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
    if (editing && (ACol != StringGrid->Col() || ARow != oldRow) &&
        !GridCellValid(StringGrid->Col(), StringGrid->Row())) {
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
    if (FStringGridSorted) {
        FStringGridSorted = false;
    } else if (ARow != oldRow) {
        if (FFormEditable) {
            SaveExtraData(oldRow);
        }
        if (leftRowValid) {
            LoadExtraData(ARow);
        }
    }
    FMemValue = StringGrid->Cells(ACol < StringGrid->FixedCols() ? FCol : ACol, ARow);
    FPickUndo = {};
    edSelection->setText(FMemValue);
    FormatNumericCells(ACol, ARow, false);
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
        AddComboTextToList(StringGrid->Col(), StringGrid->Row());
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
        if (FSpecialCols->IsNumCol(ACol, type)) {
            StringGrid->SetCells(ACol, ARow, NumericDisplayText(StringGrid->Cells(ACol, ARow), type, false));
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
    if ((curCol != ACol || curRow != ARow) && FSpecialCols->IsNumCol(curCol, type)) {
        StringGrid->SetCells(curCol, curRow,
                             NumericDisplayText(StringGrid->Cells(curCol, curRow), type, true));
    }
    if (FSpecialCols->IsNumCol(ACol, type) && !FSpecialCols->IsReadOnlyCol(ACol)) {
        StringGrid->SetCells(ACol, ARow, NumericEditText(StringGrid->Cells(ACol, ARow), type));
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
    const QString text = StringGrid->Cells(ACol, ARow);
    if (text.isEmpty() || SameText(text, FMemValue)) {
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
    // A refused record keeps its row: removing it anyway would put every row below it
    // against the record above it.
    if (!DeleteObject()) {
        return false;
    }
    GridDeleteRow(StringGrid, StringGrid->Row());
    if (editing) {
        StringGrid->SetEditorMode(StringGrid->ColCount() < 3);
    }
    FRow = StringGrid->Row();
    return true;
}

void TFormBaseParent::OnSelectColCombo(int ACol, int ARow, const QString& AStr) {
    (void)ACol;
    (void)ARow;
    (void)AStr;
    SetDataChanged(true);
}

void TFormBaseParent::spdbtn_AddLineClick() {
    int errCol = -1;
    const TRCC rcc = RowIsValid(errCol);
    if (DataRowCount() == 1 && rcc == RCC_BlancoLineError) {
        SetStringGridInEditMode(true);
        InitScreen(nullptr);
        FMemValue.clear();
        spdbtn_Delete->setEnabled(true);
        SpdBtn_Insert->setEnabled(true);
        {
            TStringGrid::TSuspendSelect suspend(StringGrid);
            StringGrid->SetCurrentCell(StringGrid->FixedCols(), StringGrid->FixedRows());
        }
        StringGrid->SetEditorMode(true);
        StringGrid->Invalidate();
    } else if (rcc == RCC_Ok) {
        GridAddRow(StringGrid, true);
        InitScreen(nullptr);
        FMemValue.clear();
        SetStringGridInEditMode(true);
        StringGrid->SetEditorMode(true);
        SetDataChanged(true);
        spdbtn_Delete->setEnabled(true);
        SpdBtn_Insert->setEnabled(true);
    } else {
        ShowRowError(rcc, errCol);
    }
    StringGrid->setFocus();
}

void TFormBaseParent::SpdBtn_InsertClick() {
    int errCol = -1;
    const TRCC rcc = RowIsValid(errCol);
    const int row = StringGrid->Row();
    if (rcc == RCC_BlancoLineError && row <= StringGrid->FixedRows() + 1) {
        SetStringGridInEditMode(true);
        InitScreen(nullptr);
    } else if (rcc == RCC_Ok) {
        GridInsertRow(StringGrid, row, true);
        InitScreen(nullptr);
        FMemValue.clear();
        SetStringGridInEditMode(true);
        StringGrid->SetEditorMode(true);
        SetDataChanged(true);
    } else {
        ShowRowError(rcc, errCol);
    }
    StringGrid->setFocus();
}

void TFormBaseParent::spdbtn_DeleteClick() {
    const int row = StringGrid->Row();
    const int first = StringGrid->FixedRows();
    if (GridRowIsBlank(StringGrid, row)) {
        {
            TStringGrid::TSuspendSelect suspend(StringGrid);
            if (row > first) {
                DeleteLine();
            } else if (DataRowCount() > 1) {
                DeleteLine();
                StringGrid->SetRow(first);
            }
            SetStringGridInEditMode(false);
            // The (now blank, only) row may leave edit mode only as the first data row.
            if (StringGridInEditMode()) {
                StringGrid->SetOptions((StringGrid->Options() & ~(goEditing | goTabs | goAlwaysShowEditor)) |
                                       goRowSelect);
            }
        }
        LoadExtraData(StringGrid->Row());
        FireSelectCell();
    } else {
        const QString text = SingularTitle(FFormTitel) + QStringLiteral(" \"") +
                             StringGrid->Cells(FGridIDCol, row) + QStringLiteral("\" verwijderen?");
        const int answer =
            ShowDlg(QString(), QString(), text, mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
        if (answer == mrYes) {
            TStringGrid::TSuspendSelect suspend(StringGrid);
            if (DataRowCount() == 1) {
                if (DeleteObject()) {
                    for (int c = StringGrid->FixedCols(); c < StringGrid->ColCount(); ++c) {
                        StringGrid->SetCells(c, row, QString());
                    }
                    InitScreen(nullptr);
                    // The record is gone from the register: that is a change to save like any other.
                    SetDataChanged(true);
                }
            } else if (DeleteLine()) {
                SetDataChanged(true);
                FErrorState = false;
                FireSelectCell();
                LoadExtraData(StringGrid->Row());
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
    StringGrid->SetCells(col, row, text);
    SetDataChanged(true);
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
    LoadExtraData(StringGrid->Row());
    FireSelectCell();
}

void TFormBaseParent::StringGridKeyDown(int& AKey, Qt::KeyboardModifiers AShift) {
    const bool ctrl = AShift & Qt::ControlModifier;
    const bool alt = AShift & Qt::AltModifier;
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    const bool editing = StringGridInEditMode();
    if ((ctrl || alt) && AKey == Qt::Key_Down) {
        if (FSpecialCols->IsComboCol(col)) {
            ShowComboListBox(col, row);
            AKey = 0;
        } else if (FSpecialCols->IsSelectCol(col)) {
            SetDrawFocusRectangle(true);
            OpenSelectForm(col, row);
            AKey = 0;
        }
        return;
    }
    if (ctrl) {
        switch (AKey) {
        case Qt::Key_C:
            QApplication::clipboard()->setText(StringGrid->Cells(col, row));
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
        return;
    }
    const bool editorOpen = StringGrid->EditorMode();
    switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FModal) {
            accept();
            AKey = 0;
            return;
        }
        if (GridCellEditable(col, row)) {
            TNumType type = c_Integer;
            if (FSpecialCols->IsNumCol(col, type)) {
                StringGrid->SetCells(col, row, StripLeadingZeros(StringGrid->Cells(col, row)));
            }
            int errCol = -1;
            const TRCC rcc = RowIsValid(errCol);
            if (rcc != RCC_Ok) {
                ShowRowError(rcc, errCol);
                AKey = 0;
                FErrorState = true;
                StringGrid->SetEditorMode(true);
                return;
            }
            SetStringGridInEditMode(!editing);
            if (StringGridInEditMode()) {
                StringGrid->SetEditorMode(true);
                StringGrid->SelectAll();
                OneShotTimer->start();
            }
            AKey = 0;
        } else {
            SetStringGridInEditMode(false);
            AKey = 0;
        }
        return;
    case Qt::Key_Escape:
        if (FModal) {
            reject();
            AKey = 0;
            return;
        }
        if (editing) {
            if (GridRowIsBlank(StringGrid, row)) {
                spdbtn_DeleteClick();
            } else if (GridCellEditable(col, row)) {
                StringGrid->SetCells(col, row, FMemValue);
                if (FPickUndo.Col == col && FPickUndo.Row == row) {
                    StringGrid->SetCells(col + 1, row, FPickUndo.Name);
                    SetDataChanged(FPickUndo.DataChanged);
                    FPickUndo = {};
                }
            } else {
                SetStringGridInEditMode(false);
            }
            AKey = 0;
        }
        return;
    case Qt::Key_Tab:
        if (col == StringGrid->ColCount() - 1 && GridRowIsBlank(StringGrid, row) &&
            !(AShift & Qt::ShiftModifier)) {
            AKey = 0;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (editing && !GridCellEditable(col, row)) {
            const int target = col + (AKey == Qt::Key_Left ? -1 : 1);
            if (target >= StringGrid->FixedCols() && target < StringGrid->ColCount()) {
                StringGrid->SetCol(target);
            }
            AKey = 0;
        }
        break;
    case Qt::Key_Up:
        if (editing) {
            if (row == StringGrid->FixedRows()) {
                StringGrid->SetEditorMode(true);
                AKey = 0;
                break;
            }
            const TRCC rcc = CheckRowCanChange(row - 1);
            if (rcc != RCC_Ok) {
                AKey = 0;
                if (rcc == RCC_BlancoLineError) {
                    DeleteBlankRowAndReselect(row - 1);
                }
            } else if (editorOpen) {
                StringGrid->SelectAll();
            }
        }
        break;
    case Qt::Key_Down:
        if (editing) {
            const bool last = row == StringGrid->RowCount() - 1;
            const TRCC rcc = CheckRowCanChange(row + 1);
            if (rcc != RCC_Ok) {
                AKey = 0;
                if (rcc == RCC_BlancoLineError && !last) {
                    DeleteBlankRowAndReselect(row + 1);
                }
            } else if (last) {
                spdbtn_AddLineClick();
                AKey = 0;
            } else if (editorOpen) {
                StringGrid->SelectAll();
            }
        }
        break;
    case Qt::Key_Delete:
        if (editing && !editorOpen) {
            StringGrid->SetCells(col, row, QString());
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
            if (FModal && FFormType == tSelectForm) {
                QStringList keys;
                for (int r = 0; r < StringGrid->RowCount(); ++r) {
                    keys << StringGrid->Cells(StringGrid->FixedCols(), r);
                }
                const QChar letter(static_cast<char16_t>(AKey));
                int found = FindNextStartingWith(letter, keys, row + 1);
                if (found < StringGrid->FixedRows()) {
                    found = FindNextStartingWith(letter, keys, StringGrid->FixedRows());
                }
                if (found >= StringGrid->FixedRows()) {
                    GridScrollToRow(StringGrid, found);
                }
                AKey = 0;
            } else if (editing && !GridCellEditable(col, row)) {
                StringGrid->SetEditorMode(false);
                OneShotTimer->start();
                AKey = 0;
            }
        }
        break;
    }
    if (AKey != 0 && !FDataChanged && StringGrid->EditorMode()) {
        SetDataChanged(true);
    }
}

void TFormBaseParent::StringGridKeyUp(int& AKey, Qt::KeyboardModifiers AShift) {
    (void)AShift;
    if ((AKey == Qt::Key_Up || AKey == Qt::Key_Down) && StringGridInEditMode()) {
        // The editor keeps following the cell as long as edit mode lasts.
        StringGrid->SetEditorMode(GridCellEditable(StringGrid->Col(), StringGrid->Row()));
    }
}

void TFormBaseParent::StringGridKeyPress(QChar& AKey) {
    const int col = StringGrid->Col();
    if (FSpecialCols->IsReadOnlyCol(col) ||
        (StringGridInEditMode() && !GridCellEditable(col, StringGrid->Row()))) {
        AKey = QChar();
    }
}

void TFormBaseParent::InplaceEditKeyFilter(QChar& AKey) {
    if (!StringGridInEditMode() || AKey == QChar(8)) {
        return;
    }
    const int col = StringGrid->Col();
    QLineEdit* ed = StringGrid->InplaceEditor();
    TNumType type = c_Integer;
    TCharset refused;
    if (FSpecialCols->IsNumCol(col, type)) {
        const int selStart = ed->hasSelectedText() ? ed->selectionStart() : ed->cursorPosition();
        NumKeyFilter(ed->text(), type, selStart, ed->selectedText().length(), AKey);
    } else if (FSpecialCols->IsRestrictedCol(col, refused) && AKey.unicode() <= 255 &&
               refused.test(AKey.unicode())) {
        AKey = QChar();
    }
    int maxLength = 0;
    if (!AKey.isNull() && FSpecialCols->IsMaxLengthCol(col, maxLength) && ed->text().length() >= maxLength) {
        AKey = QChar();
    }
}

// Mouse -------------------------------------------------------------------------

void TFormBaseParent::StringGridMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                          const QPoint& APos) {
    (void)AShift;
    int col = -1;
    int row = -1;
    StringGrid->MouseToCell(APos, col, row);
    FDCCol = col;
    FDCRow = row;
    if (col < 0 || row < 0) {
        return;
    }
    const int fixedRows = StringGrid->FixedRows();
    const bool editing = StringGridInEditMode();
    if (AButton == Qt::LeftButton && row == fixedRows - 1 && col >= StringGrid->FixedCols() && FCanSort) {
        PrepareSort(col);
    } else if (AButton == Qt::LeftButton && col < StringGrid->FixedCols() && row >= fixedRows) {
        if (editing && GridCellValid(StringGrid->Col(), StringGrid->Row())) {
            int errCol = -1;
            const TRCC rcc = RowIsValid(errCol);
            if (rcc == RCC_Ok) {
                SetStringGridInEditMode(false);
                StringGrid->SetRow(row);
            } else if (rcc == RCC_BlancoLineError) {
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
        FRowChangeStatus = RCC_Ok;
    }
    if (StringGridInEditMode()) {
        StringGrid->SetEditorMode(GridCellEditable(StringGrid->Col(), StringGrid->Row()));
    }
}

void TFormBaseParent::StringGridMouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                        const QPoint& APos) {
    (void)AShift;
    int col = -1;
    int row = -1;
    StringGrid->MouseToCell(APos, col, row);
    if (AButton == Qt::LeftButton) {
        if (SpdBtnSort->isVisible() && row == StringGrid->FixedRows() - 1 && col >= StringGrid->FixedCols()) {
            const TSortOrder order =
                col == FSortCol && FSortOrder == soAscending ? soDescending : soAscending;
            FSortOrder = order;
            ImageSort->setPixmap(
                style()
                    ->standardIcon(order == soAscending ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown)
                    .pixmap(16, 16));
            try {
                SortGridCol(FSortCol, order);
            } catch (const EMervaloError& e) {
                ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
            }
        }
        SpdBtnSort->hide();
        CheckColumnResize();
    } else if (AButton == Qt::RightButton && !StringGridInEditMode() && col >= StringGrid->FixedCols() &&
               row >= StringGrid->FixedRows()) {
        StringGrid->SetRow(row);
        Popup_Edit->setVisible(!StringGrid->Cells(FGridIDCol, row).trimmed().isEmpty() &&
                               GridCellEditable(col, row) && (FFixedGridOptions & goEditing));
        popupMenu_Edit->popup(StringGrid->mapToGlobal(APos));
    }
}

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

void TFormBaseParent::StringGridEnter() {
    if (StringGrid->Col() != FCol || StringGrid->Row() != FRow) {
        FMemValue = StringGrid->Cells(StringGrid->Col(), StringGrid->Row());
        FPickUndo = {};
    }
}

void TFormBaseParent::RefocusGrid() {
    QTimer::singleShot(0, this, [self = QPointer<TFormBaseParent>(this)] {
        if (self) {
            self->StringGrid->setFocus();
            self->StringGrid->SetEditorMode(true);
        }
    });
}

void TFormBaseParent::StringGridExit() {
    if (FClosing || FListBoxOpen || edSelection->hasFocus() || !StringGridInEditMode()) {
        return;
    }
    FStringGridCanExit = GridCellValid(StringGrid->Col(), StringGrid->Row());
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
                TStringGrid::TSuspendSelect suspend(StringGrid);
                DeleteLine();
                SetStringGridInEditMode(false);
            }
            LoadExtraData(StringGrid->Row());
            FireSelectCell();
        }
    } else {
        RefocusGrid();
        GenerateRCCErrMessage(rcc, errCol);
    }
}

// Drawing -----------------------------------------------------------------------

void TFormBaseParent::StringGridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                         TGridDrawState AState) {
    const QPalette& pal = StringGrid->palette();
    const QString text = StringGrid->Cells(ACol, ARow);
    QFont font = StringGrid->font();
    if (AState & gdFixed) {
        APainter.fillRect(ARect, pal.color(QPalette::Button));
        QColor colour = pal.color(QPalette::ButtonText);
        if (ACol == 0 && ARow == FRow && StringGrid->FixedCols() > 0 && ARow >= StringGrid->FixedRows()) {
            font.setBold(true);
            colour = QColor(0, 0, 128);
        }
        APainter.setFont(font);
        APainter.setPen(colour);
        APainter.drawText(ARect.adjusted(6, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    TNumType type = c_Integer;
    const bool right =
        FSpecialCols->IsDateCol(ACol) || (FSpecialCols->IsNumCol(ACol, type) && type != c_Integer);
    QColor background = pal.color(QPalette::Base);
    FSpecialCols->IsColorCol(ACol, background);
    const bool selected = AState & gdSelected;
    const bool editable = GridCellEditable(ACol, ARow);
    const bool gray = FSpecialCols->SetReadOnlyCellGray(ACol);
    const QColor highlight = pal.color(QPalette::Highlight);
    QColor textColour = pal.color(QPalette::Text);
    auto gradient = [&] {
        QLinearGradient g(ARect.topLeft(), ARect.bottomLeft());
        g.setColorAt(0, highlight.lighter(145));
        g.setColorAt(1, highlight.lighter(110));
        APainter.fillRect(ARect, g);
    };
    if (edSelection->hasFocus() && StringGridInEditMode() && ACol == StringGrid->Col() &&
        ARow == StringGrid->Row()) {
        APainter.fillRect(ARect, QColor(255, 235, 225));
        APainter.setPen(Qt::black);
        APainter.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        APainter.drawRect(ARect.adjusted(1, 1, -2, -2));
        return;
    }
    if (selected && (editable || !StringGridInEditMode())) {
        gradient();
        font.setBold(true);
        textColour = editable ? pal.color(QPalette::Window) : QColor(Qt::white);
        if (editable) {
            textColour = pal.color(QPalette::HighlightedText);
        }
    } else if (selected) {
        APainter.fillRect(ARect, background);
        APainter.setPen(QColor(128, 128, 128));
        APainter.drawRect(ARect.adjusted(0, 0, -1, -1));
        if (gray) {
            textColour = QColor(128, 128, 128);
        }
    } else {
        APainter.fillRect(ARect, background);
        if (!editable && gray && FSpecialCols->IsReadOnlyCol(ACol)) {
            textColour = QColor(128, 128, 128);
        }
    }
    APainter.setFont(font);
    APainter.setPen(textColour);
    const QRect textRect = right ? ARect.adjusted(0, 0, -12, 0) : ARect.adjusted(6, 0, 0, 0);
    APainter.drawText(textRect, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
}

void TFormBaseParent::WMAfterStringGridPaint(QPainter& APainter) {
    if (FStringGridListBox->isVisible() || FDrawFocusRect) {
        DrawCellFrame(StringGrid, APainter, FCol, FRow, StringGrid->palette().color(QPalette::Highlight));
    }
}

// Search ------------------------------------------------------------------------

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
        StringGrid->setFocus();
        PanelSearch->hide();
    }
}

bool TFormBaseParent::RowMatches(int ARow, const QString& AText, int ACol) const {
    const QString subject =
        ACol < 0 ? StringGrid->RowTexts(ARow).join(QLatin1Char('\n')) : StringGrid->Cells(ACol, ARow);
    return TextMatches(subject, AText, cbCaseSensitive->isChecked(), cbWholeWords->isChecked());
}

int TFormBaseParent::SearchGrid(int AStartRow, bool AForward) {
    const QString text = edSearch->text();
    if (text.trimmed().isEmpty()) {
        return -1;
    }
    const int step = AForward ? 1 : -1;
    const int end = AForward ? StringGrid->RowCount() : StringGrid->FixedRows() - 1;
    lblAantalMatches->hide();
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
        if (entry < 0 ||
            comboScope->currentText() != StringGrid->Cells(entry + 1, StringGrid->FixedRows() - 1)) {
            throw EMervaloError(QStringLiteral("error 411: Invalid Search"));
        }
        col = entry + 1;
    }
    int matches = 0;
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

int TFormBaseParent::ReportedSearchGrid(int AStartRow, bool AForward) {
    try {
        return SearchGrid(AStartRow, AForward);
    } catch (const EMervaloError& e) {
        // The grid does not move; the box says why.
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
        return -1;
    }
}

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
    FSortCol = ACol;
    const int textWidth = QFontMetrics(StringGrid->font()).horizontalAdvance(SpdBtnSort->text());
    ImageSort->move(title.left() + textWidth + 20, title.top() + (title.height() - ImageSort->height()) / 2);
    ImageSort->show();
    ImageSort->raise();
}

void TFormBaseParent::SortGridCol(int ACol, TSortOrder ASortOrder) {
    const QString key = StringGrid->Cells(FGridIDCol, StringGrid->Row()).trimmed();
    const int current = StringGrid->Row();
    SortGridOnColumns(StringGrid, {ACol}, FSpecialCols.get(), ASortOrder);
    for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount(); ++r) {
        if (StringGrid->Cells(FGridIDCol, r).trimmed() == key) {
            if (r != current) {
                FStringGridSorted = true;
                if (!StringGrid->SetRow(r)) {
                    FStringGridSorted = false;
                }
            }
            break;
        }
    }
    FRow = StringGrid->Row();
    StringGrid->Invalidate();
}

void TFormBaseParent::StoreColsizes() {
    FColSizes.clear();
    for (int c = 0; c < StringGrid->ColCount(); ++c) {
        FColSizes << StringGrid->ColWidths(c);
    }
}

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
    FLBRow = ARow;
    FLBCol = ACol;
    const QRect cell = StringGrid->CellRect(ACol, ARow);
    FStringGridListBox->SetListBoxHeight();
    int width = StringGrid->ColWidths(ACol);
    if (ListBoxNeedsScrollBar(FStringGridListBox) ||
        FStringGridListBox->count() > FStringGridListBox->NumVisibleItems()) {
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    const int h = FStringGridListBox->height();
    const int y =
        h + cell.bottom() + 1 + 3 < StringGrid->height() ? cell.bottom() + 1 + 2 : cell.top() - 2 - h;
    FStringGridListBox->setGeometry(cell.left(), y, width, h);
    const QList<QListWidgetItem*> same =
        FStringGridListBox->findItems(StringGrid->Cells(ACol, ARow), Qt::MatchFixedString);
    if (!same.isEmpty()) {
        FStringGridListBox->setCurrentItem(same.first());
    }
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
            StringGrid->SetCells(FLBCol, FLBRow, text);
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
    std::unique_ptr<TFormBaseParent> picker(factory(this));
    picker->SetModalFormControl(StringGrid);
    picker->SetGridID(StringGrid->Cells(ACol, ARow));
    if (picker->ShowModal(tSelectForm) == mrOk) {
        const QString key = picker->GetGridID();
        if (!key.isEmpty() && key != StringGrid->Cells(ACol, ARow)) {
            const TPickUndo before{ACol, FRow, StringGrid->Cells(ACol + 1, FRow), FDataChanged};
            OnSelectColSelected(key);
            StringGrid->SetCells(ACol, FRow, key);
            const QString name = picker->SelectedDisplayName();
            if (!name.isEmpty()) {
                StringGrid->SetCells(ACol + 1, FRow, name);
            }
            SetDataChanged(true);
            FPickUndo = before;
        }
    }
    picker.reset();
    SetDrawFocusRectangle(false);
}
