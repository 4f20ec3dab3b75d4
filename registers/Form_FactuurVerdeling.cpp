/*
 * Lets the user spread the amount of one booking over cost classes and private owners. The split
 * is held in FModel and the two amount grids show it: ReadGrids carries typed amounts from the
 * cells to the model, UpdateGrids writes the model back to the cells, and UpdateTotalen renews the
 * sums. The actions that change the lists run in that order, because text not read first would be
 * overwritten by the refill. Row marks, kept per grid, choose the rows that go back to the pick
 * list, and FActiveGrid says which grid they come from. Only a confirm reaches Apply, which hands
 * the split to the booking.
 */
#include "Form_FactuurVerdeling.h"

#include "Unit_ColumnFit.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GridTab.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// The last class is left out by its position, not by its name, so the order of the register
// matters here. With five classes the first four come back; with one or none the list is empty.
QStringList ClassesWithoutPrive() {
    const TKostKlassen& k = ModelContext().KostKlassen();
    QStringList names;
    for (int i = 0; i + 1 < k.Count(); ++i) {
        names << k.Strings(i);
    }
    return names;
}

// Pairs of key and title, in register order. Former owners are skipped, so the model is not
// offered them as candidates.
std::vector<std::pair<QString, QString>> CurrentOwners() {
    std::vector<std::pair<QString, QString>> owners;
    const TEigenaars& e = ModelContext().Eigenaars();
    for (int i = 0; i < e.Count(); ++i) {
        if (!e.Eigenaar(i)->IsExEigenaar()) {
            owners.emplace_back(e.Strings(i), e.Eigenaar(i)->Titel());
        }
    }
    return owners;
}

// Starts a grid with its title row and one blank data row; UpdateGrids later sets the real row
// count. Columns are recognised by their title text, so a title changed in the constructor must be
// changed in the width rules here as well.
TStringGrid* MakeGrid(QWidget* AParent, const QStringList& ATitles, bool AEditable) {
    auto* g = new TStringGrid(AParent);
    g->SetColCount(static_cast<int>(ATitles.size()));
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    g->SetRowCount(2);
    g->SetRowTexts(0, ATitles);
    // Tab goes from amount to amount, as in a spreadsheet.
    g->SetOptions(AEditable ? (goEditing | goColSizing | goTabs) : goColSizing);
    // The name or description column takes the room the others leave.
    const TColumnFit fit(g);
    for (int c = 0; c < g->ColCount(); ++c) {
        const bool wide = ATitles[c] == QLatin1String("Private Eigenaar") ||
                          ATitles[c] == QLatin1String("Omschrijving") ||
                          ATitles[c] == QLatin1String("VerdeelSleutel");
        // These are starting widths. FitColumns later recomputes the wide column of the class,
        // owner and header grids; the totals grid keeps what it gets here.
        g->SetColWidths(c, wide                                ? fit.Scaled(560)
                           : ATitles[c] == QLatin1String("ID") ? fit.Text(160, QStringLiteral("E0000"))
                                                               : fit.Money(220, ATitles[c]));
    }
    return g;
}

// The sum of an amount grid, right-aligned under its amounts.
QLabel* TotalsLine(QWidget* AParent) {
    auto* label = new QLabel(AParent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}
} // namespace

// The model is built from the booking, the classes and the current owners before the widgets are
// filled. The handlers are connected after all widgets exist, and UpdateGrids comes last because
// it touches both grids, the pick list, the sum labels and the status panels.
TFormFactuurVerdeling::TFormFactuurVerdeling(TFactuur& AFactuur, QWidget* AOwner)
    : QDialog(AOwner), FFactuur(AFactuur),
      FModel(std::make_unique<TFactuurVerdelingModel>(AFactuur, ClassesWithoutPrive(), CurrentOwners())) {
    setWindowTitle(QStringLiteral("Factuur Verdeling"));
    setObjectName(QStringLiteral("FormFactuurVerdeling"));
    auto* outer = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("Detail Kostverdeling Factuur"), this);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.2);
    header->setFont(headerFont);
    outer->addWidget(header);
    StringGridHeader = MakeGrid(this, {"Factuur", "Boekdatum", "Leverancier", "Omschrijving"}, false);
    // Room for the title row and the one data row, plus 8 pixels so that no scroll bar is needed
    // for the frame.
    StringGridHeader->setFixedHeight(StringGridHeader->DefaultRowHeight() * 2 + 8);
    const TLeverancier* l = ModelContext().Leveranciers().Supplier(AFactuur.LeverancierID());
    // A booking whose supplier is not found in the register shows an empty reference instead of
    // failing.
    StringGridHeader->SetRowTexts(1, {AFactuur.FactuurID(), DatumToStr(AFactuur.InvoerDatum()),
                                      l ? l->ShortRef() : QString(), AFactuur.Omschrijving()});
    outer->addWidget(StringGridHeader);
    StringGridTotalen = MakeGrid(this, {"FactuurBedrag", "Totaal Verdeling", "Resterend"}, false);
    StringGridTotalen->setFixedHeight(StringGridTotalen->DefaultRowHeight() * 2 + 8);
    StringGridTotalen->OnDrawCell = [this](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                           TGridDrawState) { DrawTotalsCell(APainter, ACol, ARow, ARect); };
    outer->addWidget(StringGridTotalen);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    StringGridKlassen = MakeGrid(this, {"VerdeelSleutel", "Kostbijdrage"}, true);
    left->addWidget(StringGridKlassen, 3);
    lblTotaalKlassen = TotalsLine(this);
    left->addWidget(lblTotaalKlassen);
    StringGridPrivaat = MakeGrid(this, {"ID", "Private Eigenaar", "Kostbijdrage"}, true);
    left->addWidget(StringGridPrivaat, 2);
    lblTotaalPrivaat = TotalsLine(this);
    left->addWidget(lblTotaalPrivaat);
    middle->addLayout(left, 3);
    auto* arrows = new QVBoxLayout;
    spdLeft = ToolButton(
        this, "",
        {.Hint = QStringLiteral("Toevoegen aan de verdeling (Ctrl+Links)"), .Arrow = Qt::LeftArrow});
    spdRight = ToolButton(
        this, "", {.Hint = QStringLiteral("Terug naar de lijst (Ctrl+Rechts)"), .Arrow = Qt::RightArrow});
    arrows->addStretch();
    arrows->addWidget(spdLeft);
    arrows->addWidget(spdRight);
    arrows->addStretch();
    middle->addLayout(arrows);
    auto* right = new QVBoxLayout;
    rbKlassen = new QRadioButton(QStringLiteral("VerdeelSleutels"), this);
    rbEigenaars = new QRadioButton(QStringLiteral("Eigenaars"), this);
    // Checked before the toggled signal is connected, since FillPickList needs ListPick, which is
    // made further down. The first fill comes from UpdateGrids.
    rbEigenaars->setChecked(true);
    auto* radios = new QHBoxLayout;
    radios->addWidget(new QLabel(QStringLiteral("Verdeling:"), this));
    radios->addWidget(rbKlassen);
    radios->addWidget(rbEigenaars);
    right->addLayout(radios);
    ListPick = new QListWidget(this);
    ListPick->setSelectionMode(QAbstractItemView::ExtendedSelection);
    right->addWidget(ListPick);
    middle->addLayout(right, 2);
    outer->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    btnGelijkVerdelen = new QPushButton(QStringLiteral("Gelijk verdelen"), this);
    BitBtnBekrachtigen = new QPushButton(QStringLiteral("Bekrachtigen"), this);
    BitBtnAnnuleren = new QPushButton(QStringLiteral("Annuleren"), this);
    buttons->addWidget(btnGelijkVerdelen);
    buttons->addStretch();
    buttons->addWidget(BitBtnBekrachtigen);
    buttons->addWidget(BitBtnAnnuleren);
    outer->addLayout(buttons);
    auto* status = new QHBoxLayout;
    // Panels 0 and 2 hold fixed captions and take their own width; panels 1 and 3 hold the values
    // UpdateTotalen writes and share the remaining width.
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
        status->addWidget(StatusPanels[i], i % 2 == 1 ? 1 : 0);
    }
    StatusPanels[0]->setText(QStringLiteral("Totaal:"));
    StatusPanels[2]->setText(QStringLiteral("Nog te verdelen: "));
    outer->addLayout(status);
    // At most the screen's working area, so that the buttons stay on it at 1024 x 768.
    const QRect area = WorkAreaOf(AOwner ? AOwner->window()->frameGeometry() : QRect(0, 0, 1, 1));
    // On a work area of 1024 x 768 this gives 984 x 640: the width is cut to 1024 - 40, while 768
    // - 60 = 708 leaves the wanted height of 640 as it is.
    resize(std::min(1100, area.width() - 40), std::min(640, area.height() - 60));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. Here Enter opens and ends the typing of an amount.
    for (QPushButton* b : {btnGelijkVerdelen, BitBtnBekrachtigen, BitBtnAnnuleren}) {
        b->setAutoDefault(false);
    }

    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // rbKlassen toggles whichever of them is clicked.
    connect(rbKlassen, &QRadioButton::toggled, this, [this] { FillPickList(); });
    connect(spdLeft, &QToolButton::clicked, this, &TFormFactuurVerdeling::spdLeftClick);
    connect(spdRight, &QToolButton::clicked, this, &TFormFactuurVerdeling::spdRightClick);
    connect(btnGelijkVerdelen, &QPushButton::clicked, this, &TFormFactuurVerdeling::GelijkVerdelenClick);
    connect(BitBtnBekrachtigen, &QPushButton::clicked, this, &TFormFactuurVerdeling::BitBtnBekrachtigenClick);
    connect(BitBtnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    for (TStringGrid* g : {StringGridKlassen, StringGridPrivaat}) {
        // Leaving a grid by any route brings its amounts into the model, so the totals are right
        // before the focus settles elsewhere. An open editor is closed first, which also turns the
        // typed text back into a formatted amount.
        g->OnExit = [this, g] {
            if (g->EditorMode()) {
                EndEditing(g);
            }
            ReadGrids();
            UpdateTotalen();
        };
        WireMarks(g);
    }
    // The right arrow works on FActiveGrid, so it needs a grid even before either one has had the
    // focus.
    FActiveGrid = StringGridKlassen;
    const TBoekjaar* year = ModelContext().ActiveBoekjaar();
    // In a finally closed year the split can be looked at but not stored: without the confirm
    // button there is no way to Apply, and the button now reading "Ok" is still connected to
    // reject. With no active year the dialog stays as it is.
    if (year && year->DefinitieveAfsluiting()) {
        BitBtnBekrachtigen->hide();
        BitBtnAnnuleren->setText(QStringLiteral("Ok"));
    }
    UpdateGrids();
}

TFormFactuurVerdeling::~TFormFactuurVerdeling() = default;

void TFormFactuurVerdeling::resizeEvent(QResizeEvent* AEvent) {
    QDialog::resizeEvent(AEvent);
    FitColumns();
}

// The viewport widths that FitColumns measures are settled by the layout, so the columns are
// fitted again once the dialog is shown, not only when its size changes.
void TFormFactuurVerdeling::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    FitColumns();
}

void TFormFactuurVerdeling::FitColumns() {
    // The amounts keep the width of a seven-digit amount; the name column takes the rest,
    // so that every amount stays in view.
    const auto stretch = [](TStringGrid* AGrid, int ACol) {
        int others = 0;
        for (int c = 0; c < AGrid->ColCount(); ++c) {
            others += c == ACol ? 0 : AGrid->ColWidths(c);
        }
        // The stretched column gets what the others leave, less 4 pixels of slack, and never under
        // 60. With a viewport of 500 and an amount column of 220 it becomes 276; in a very narrow
        // grid it stays at 60 and the grid has to scroll.
        AGrid->SetColWidths(ACol, std::max(AGrid->viewport()->width() - others - 4, 60));
    };
    stretch(StringGridKlassen, 0);
    stretch(StringGridPrivaat, 1);
    stretch(StringGridHeader, StringGridHeader->ColCount() - 1);
}

// Rebuilds both grids from the model and then the pick list and totals. Text still only in the
// cells is lost, so callers run ReadGrids first. Grid row n shows model row n - 1, an order
// ReadGrids and ModelRow rely on.
void TFormFactuurVerdeling::UpdateGrids() {
    const auto& klassen = FModel->Klassen();
    // One title row plus the classes, but at least two rows: three classes give 4, none gives 2.
    // The first data row is blanked beforehand so that an empty list does not keep showing the
    // last row removed.
    StringGridKlassen->SetRowCount(std::max<int>(2, static_cast<int>(klassen.size()) + 1));
    StringGridKlassen->SetRowTexts(1, {QString(), QString()});
    for (size_t i = 0; i < klassen.size(); ++i) {
        StringGridKlassen->SetRowTexts(static_cast<int>(i) + 1,
                                       {klassen[i].ID, BedragToStr(klassen[i].Bedrag)});
    }
    const auto& privaat = FModel->Privaat();
    StringGridPrivaat->SetRowCount(std::max<int>(2, static_cast<int>(privaat.size()) + 1));
    StringGridPrivaat->SetRowTexts(1, {QString(), QString(), QString()});
    for (size_t i = 0; i < privaat.size(); ++i) {
        StringGridPrivaat->SetRowTexts(static_cast<int>(i) + 1,
                                       {privaat[i].ID, privaat[i].Naam, BedragToStr(privaat[i].Bedrag)});
    }
    // The marks count model rows from 0, while the grid's Row() includes the title row, hence the
    // - 1. The old marks would point at other names after rows were added or removed.
    FMarksKlassen.Reset(static_cast<int>(klassen.size()), StringGridKlassen->Row() - 1);
    FMarksPrivaat.Reset(static_cast<int>(privaat.size()), StringGridPrivaat->Row() - 1);
    FillPickList();
    UpdateTotalen();
}

// Gives a grid its row marks, its amount editing and its painting. It is called once for each of
// the two amount grids; the handlers hold the grid pointer by value and find the matching marks
// through MarksOf.
void TFormFactuurVerdeling::WireMarks(TStringGrid* AGrid) {
    AGrid->OnEnter = [this, AGrid] {
        FActiveGrid = AGrid;
        TRowMarks& marks = MarksOf(AGrid);
        // Entering a grid marks the current row when nothing is marked yet; marks made earlier
        // stay.
        if (marks.MarkedRows().empty()) {
            marks.Click(AGrid->Row() - 1);
        }
        AGrid->Invalidate();
    };
    AGrid->OnKeyDown = [this, AGrid](int& AKey, Qt::KeyboardModifiers AShift) {
        GridKeyDown(AGrid, AKey, AShift);
    };
    AGrid->OnMouseDown = [this, AGrid](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                       const QPoint& APos) {
        if (AButton == Qt::LeftButton) {
            GridMouseDown(AGrid, AShift, APos);
        }
    };
    AGrid->OnMouseMove = [this, AGrid](const QPoint& APos) { GridMouseMove(AGrid, APos, false); };
    // A double click types the row's amount, as Enter does.
    AGrid->OnDblClick = [this, AGrid] {
        if (!AGrid->HasOption(goEditing) || AGrid->EditorMode()) {
            return;
        }
        const TStringGrid::TSuspendSelect suspend(AGrid);
        AGrid->SetCol(AmountCol(AGrid));
        AGrid->SetEditorMode(true);
        AGrid->SelectAll();
    };
    // An amount takes a sign, one decimal separator and two decimals.
    AGrid->OnEditorKeyPress = [AGrid](QChar& AKey) {
        const QLineEdit* editor = AGrid->InplaceEditor();
        // QLineEdit reports a selection start of -1 when nothing is selected, so the cursor
        // position takes its place. The filter needs the selected length too, as the typed key
        // replaces that part of the text.
        const int selStart = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
        NumKeyFilter(editor->text(), c_Currency, selStart, static_cast<int>(editor->selectedText().size()),
                     AKey);
    };
    AGrid->OnMouseUp = [this, AGrid](Qt::MouseButton AButton, Qt::KeyboardModifiers, const QPoint& APos) {
        if (AButton == Qt::LeftButton) {
            GridMouseMove(AGrid, APos, true);
        }
    };
    // In a scroll area the wheel events arrive at the viewport, not at the grid itself, so
    // eventFilter has to watch the viewport.
    AGrid->viewport()->installEventFilter(this);
    AGrid->OnDrawCell = [this, AGrid](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                      TGridDrawState) { DrawMarks(AGrid, APainter, ACol, ARow, ARect); };
    // A click on another row while an amount is typed ends the typing there first, so
    // that the amount left is shown as an amount again.
    AGrid->OnSelectCell = [this, AGrid](int, int, bool&) {
        if (AGrid->EditorMode()) {
            EndEditing(AGrid);
        }
    };
    // Only the amount of a row with a name is typed, and as a plain number.
    AGrid->OnCanEditCell = [this, AGrid](int ACol, int ARow) {
        // ModelRow gives null for the title row and for the blank row of an empty list, so neither
        // can be typed in.
        return ACol == AmountCol(AGrid) && ModelRow(AGrid, ARow) != nullptr;
    };
    AGrid->OnGetEditText = [this, AGrid](int ACol, int ARow, QString& AText) {
        const QString text = AGrid->Cells(ACol, ARow);
        const TFactuurVerdelingModel::TRow* row = ModelRow(AGrid, ARow);
        // While the cell still shows the model's amount, the editor starts from that amount and
        // not from the rounded text. Other text is parsed, and text that is no number starts as
        // zero.
        const Currency value = row && text == BedragToStr(row->Bedrag)
                                   ? row->Bedrag
                                   : (IsValidFloatStr(text) ? StrToBedrag(text) : Currency());
        AText = BedragToEditStr(value);
        // The cell gets the plain text too. ReadGrids accepts this form as unchanged, so opening
        // the editor and leaving it does not alter the amount.
        AGrid->SetCells(ACol, ARow, AText);
    };
}

// The amount is the last column: 1 for the classes, 2 for the owners. ReadGrids names the same two
// columns by number, so a column added to either grid must be changed there too.
int TFormFactuurVerdeling::AmountCol(const TStringGrid* AGrid) {
    return AGrid->ColCount() - 1;
}

// Null when the grid row has no model row behind it. The pointer goes into the model's vector, so
// it must not be kept across a change of the list. Any grid other than the owners' is taken as the
// class grid.
TFactuurVerdelingModel::TRow* TFormFactuurVerdeling::ModelRow(const TStringGrid* AGrid, int AGridRow) {
    auto& rows = AGrid == StringGridPrivaat ? FModel->Privaat() : FModel->Klassen();
    const int i = AGridRow - AGrid->FixedRows();
    return i >= 0 && i < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(i)] : nullptr;
}

// Closes the editor, takes the amount into the model and shows it formatted again, so text that is
// no number appears as a zero amount. The row is noted before the editor closes, so that the same
// row is the one reformatted.
void TFormFactuurVerdeling::EndEditing(TStringGrid* AGrid) {
    const int row = AGrid->Row();
    AGrid->SetEditorMode(false);
    ReadGrids();
    if (const TFactuurVerdelingModel::TRow* r = ModelRow(AGrid, row)) {
        AGrid->SetCells(AmountCol(AGrid), row, BedragToStr(r->Bedrag));
    }
    UpdateTotalen();
}

// Moves the typing one amount up or down, also across the two grids. The target is sought first:
// with nowhere to go the editor simply stays open. Otherwise the current amount is ended before
// the editor opens on the target with its text selected, so that typing replaces it.
void TFormFactuurVerdeling::EditStep(TStringGrid* AGrid, int ADelta) {
    const bool privaat = AGrid == StringGridPrivaat;
    const std::optional<TAmountRow> target =
        StepAmountRow({privaat, AGrid->Row() - AGrid->FixedRows()}, ADelta,
                      static_cast<int>(FModel->Klassen().size()), static_cast<int>(FModel->Privaat().size()));
    if (!target) {
        return;
    }
    EndEditing(AGrid);
    TStringGrid* dest = target->Privaat ? StringGridPrivaat : StringGridKlassen;
    {
        const TStringGrid::TSuspendSelect suspend(dest);
        dest->SetCol(AmountCol(dest));
    }
    MoveTo(dest, target->Row, true);
    dest->SetEditorMode(true);
    dest->InplaceEditor()->selectAll();
}

// Follows a drag over the rows, and ends it when ARelease is set. Without a drag begun in
// GridMouseDown it does nothing. The title row counts as outside the rows, for which the marks are
// given -1.
void TFormFactuurVerdeling::GridMouseMove(TStringGrid* AGrid, const QPoint& APos, bool ARelease) {
    TRowMarks& marks = MarksOf(AGrid);
    if (!marks.Dragging()) {
        return;
    }
    int c = -1;
    int r = -1;
    const bool onRow = AGrid->MouseToCell(APos, c, r) && r >= AGrid->FixedRows();
    // Outside the rows the range stays as it was drawn last.
    const int row = onRow ? r - AGrid->FixedRows() : -1;
    if (ARelease) {
        marks.EndDrag(row);
    } else {
        marks.DragTo(row);
    }
    AGrid->Invalidate();
}

bool TFormFactuurVerdeling::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::Wheel) {
        for (TStringGrid* g : {StringGridKlassen, StringGridPrivaat}) {
            if (AWatched != g->viewport()) {
                continue;
            }
            const auto* wheel = static_cast<QWheelEvent*>(AEvent);
            // Ctrl with the wheel is swallowed, so it neither scrolls nor moves the mark.
            if (wheel->modifiers() & Qt::ControlModifier) {
                return true;
            }
            // Several rows marked, or an amount being typed: the wheel only scrolls.
            if (!g->hasFocus() || g->EditorMode() || !MarksOf(g).Wheel(wheel->angleDelta().y())) {
                // False lets the event go on to the grid, which scrolls. Wheel is asked last
                // because it may move the current mark, which must not happen without focus or
                // during typing.
                return false;
            }
            MoveTo(g, MarksOf(g).Current(), false);
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Makes model row ARow current; the + 1 steps over the title row. AClearMarks leaves just that row
// marked, while callers that have already set the marks pass false. The marks are set before the
// focus moves, so OnEnter finds them in place.
void TFormFactuurVerdeling::MoveTo(TStringGrid* AGrid, int ARow, bool AClearMarks) {
    {
        const TStringGrid::TSuspendSelect suspend(AGrid);
        AGrid->SetRow(ARow + 1);
    }
    TRowMarks& marks = MarksOf(AGrid);
    if (AClearMarks) {
        marks.Click(ARow);
    }
    if (!AGrid->hasFocus()) {
        AGrid->setFocus();
        FActiveGrid = AGrid;
    }
    AGrid->Invalidate();
}

// Setting AKey to 0 keeps a key from the grid's own handling; a key left as it is goes on to the
// grid. While an amount is typed, the marks and the arrow commands are out of play, so Ctrl+Left
// does not move rows then.
void TFormFactuurVerdeling::GridKeyDown(TStringGrid* AGrid, int& AKey, Qt::KeyboardModifiers AShift) {
    TRowMarks& marks = MarksOf(AGrid);
    const bool ctrl = (AShift & Qt::ControlModifier) != 0;
    const bool editing = AGrid->EditorMode();
    const bool up = AKey == Qt::Key_Up;
    const bool down = AKey == Qt::Key_Down;
    if (editing) {
        // The amount being typed: the clipboard works on the editor's text.
        if (!ctrl && (up || down)) {
            EditStep(AGrid, up ? -1 : 1);
            AKey = 0;
        } else if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter || AKey == Qt::Key_Escape) {
            // Escape keeps what was typed, as Enter does.
            EndEditing(AGrid);
            AKey = 0;
        } else if (AKey == Qt::Key_Tab || AKey == Qt::Key_Backtab) {
            // Tab to the next amount ends this one on the way there; with none to go on to,
            // the amount typed is taken here and the cell stays.
            int col = AGrid->Col();
            int row = AGrid->Row();
            // With a further amount to go to, the key is left set so that the grid makes the move
            // itself. The column and row are passed as copies because the function may write the
            // target into them.
            if (!GridTabTarget(*AGrid, AKey == Qt::Key_Backtab || (AShift & Qt::ShiftModifier), col, row)) {
                EndEditing(AGrid);
                AKey = 0;
            }
        } else if (ctrl && AKey == Qt::Key_C) {
            QApplication::clipboard()->setText(AGrid->InplaceEditor()->selectedText());
            AKey = 0;
        } else if (ctrl && AKey == Qt::Key_V) {
            const QString text = QApplication::clipboard()->text();
            if (!text.isEmpty()) {
                // Pasting replaces the whole amount, not just the selected part. The cell is
                // written as well because ReadGrids looks at the cells, and there text that is no
                // number becomes zero.
                AGrid->InplaceEditor()->setText(text);
                AGrid->SetCells(AGrid->Col(), AGrid->Row(), text);
            }
            AKey = 0;
        }
        return;
    }
    if (ctrl) {
        if (AKey == Qt::Key_A) {
            marks.MarkAll();
        } else if ((up || down) && marks.CtrlStep(up ? -1 : 1)) {
            MoveTo(AGrid, marks.Current(), false);
        } else if (AKey == Qt::Key_Left) {
            spdLeftClick();
        } else if (AKey == Qt::Key_Right) {
            spdRightClick();
        }
        // Every key with Ctrl ends here, also those without a command, so the grid's own Ctrl
        // handling cannot move the current row away from the marks.
        AKey = 0;
        AGrid->Invalidate();
        return;
    }
    if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && AGrid->HasOption(goEditing)) {
        // The editor opens on the amount, whichever cell of the row is current.
        const TStringGrid::TSuspendSelect suspend(AGrid);
        // AKey is deliberately left set here, unlike in the branches above: this only puts the
        // grid on the amount column, and the grid acts on Enter afterwards.
        AGrid->SetCol(AmountCol(AGrid));
        AGrid->SelectAll(); // typing replaces the amount
        return;
    }
    if (!up && !down) {
        return;
    }
    AKey = 0;
    // Step comes first and stays within this grid. Only when it has no row to go to is the
    // neighbouring grid tried, and with no target there either the key is used up without a move.
    if (marks.Step(up ? -1 : 1)) {
        MoveTo(AGrid, marks.Current(), true);
        return;
    }
    // From the last class row down into the owners, and back up.
    const std::optional<TAmountRow> target =
        StepAmountRow({AGrid == StringGridPrivaat, AGrid->Row() - AGrid->FixedRows()}, up ? -1 : 1,
                      static_cast<int>(FModel->Klassen().size()), static_cast<int>(FModel->Privaat().size()));
    if (target) {
        MoveTo(target->Privaat ? StringGridPrivaat : StringGridKlassen, target->Row, true);
    }
}

void TFormFactuurVerdeling::GridMouseDown(TStringGrid* AGrid, Qt::KeyboardModifiers AShift,
                                          const QPoint& APos) {
    int c = -1;
    int r = -1;
    // A click on the titles or below the last row ends the typing but leaves the marks and the
    // active grid alone.
    if (!AGrid->MouseToCell(APos, c, r) || r < AGrid->FixedRows()) {
        if (AGrid->EditorMode()) {
            EndEditing(AGrid);
        }
        return;
    }
    TRowMarks& marks = MarksOf(AGrid);
    FActiveGrid = AGrid;
    const int row = r - AGrid->FixedRows();
    if (AShift & Qt::ShiftModifier) {
        marks.ShiftClick(row);
    } else if (AShift & Qt::ControlModifier) {
        const int cursor = marks.CtrlClick(row);
        if (cursor != row) {
            // After the click is done, so that the grid's own handling does not move it back.
            QTimer::singleShot(0, this, [this, AGrid, cursor] { MoveTo(AGrid, cursor, false); });
        }
    } else {
        marks.Click(row);
    }
    // A drag may start from a plain or a Ctrl click. Shift has already set a range, and during
    // typing the mouse belongs to the editor.
    if (!(AShift & Qt::ShiftModifier) && !AGrid->EditorMode()) {
        marks.BeginDrag(row);
    }
    AGrid->Invalidate();
}

void TFormFactuurVerdeling::DrawMarks(TStringGrid* AGrid, QPainter& APainter, int ACol, int ARow,
                                      const QRect& ARect) {
    // Returning without painting leaves the cell as the grid drew it. Marks show only in the grid
    // with the focus, so the two grids never both look selected, and the row being typed in stays
    // plain.
    if (ARow < AGrid->FixedRows() || !AGrid->hasFocus() ||
        !MarksOf(AGrid).Marked(ARow - AGrid->FixedRows()) || (AGrid->EditorMode() && ARow == AGrid->Row())) {
        return;
    }
    const QColor high = palette().color(QPalette::Highlight);
    QLinearGradient gradient(ARect.topLeft(), ARect.bottomLeft());
    gradient.setColorAt(0, high.lighter(150));
    gradient.setColorAt(1, high);
    APainter.fillRect(ARect, gradient);
    APainter.setPen(palette().color(QPalette::HighlightedText));
    APainter.drawText(ARect.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      AGrid->Cells(ACol, ARow));
}

// Takes the amounts from the cells into the model by position, so it has to run before the model's
// lists change and not between that change and UpdateGrids.
void TFormFactuurVerdeling::ReadGrids() {
    auto read = [](TStringGrid* AGrid, int ACol, std::vector<TFactuurVerdelingModel::TRow>& ARows) {
        for (size_t i = 0; i < ARows.size(); ++i) {
            const QString text = AGrid->Cells(ACol, static_cast<int>(i) + 1);
            // An unchanged cell keeps the amount with all its decimals.
            if (text != BedragToStr(ARows[i].Bedrag) && text != BedragToEditStr(ARows[i].Bedrag)) {
                ARows[i].Bedrag = IsValidFloatStr(text) ? StrToBedrag(text) : Currency();
            }
        }
    };
    read(StringGridKlassen, 1, FModel->Klassen());
    read(StringGridPrivaat, 2, FModel->Privaat());
}

// Reads the model alone, so amounts still in the cells count only after ReadGrids. The two sum
// labels cover one grid each; the totals grid and the status panels cover both together.
void TFormFactuurVerdeling::UpdateTotalen() {
    StringGridTotalen->SetRowTexts(1, {FModel->TotalText(FModel->FactuurBedrag()),
                                       FModel->TotalText(FModel->TotaalVerdeling()),
                                       FModel->TotalText(FModel->Resterend())});
    const auto sum = [](const std::vector<TFactuurVerdelingModel::TRow>& ARows) {
        Currency total;
        for (const auto& r : ARows) {
            total += r.Bedrag;
        }
        return BedragToStr(total);
    };
    lblTotaalKlassen->setText(QStringLiteral("Totaal VerdeelSleutels: ") + sum(FModel->Klassen()));
    lblTotaalPrivaat->setText(QStringLiteral("Totaal Privé: ") + sum(FModel->Privaat()));
    StatusPanels[1]->setText(BedragToStr(FModel->TotaalVerdeling()));
    // A booking without an amount has nothing to distribute, so the status shows NA in place of a
    // remainder.
    StatusPanels[3]->setText(FModel->FactuurBedrag().IsZero() ? QStringLiteral("NA")
                                                              : BedragToStr(FModel->Resterend()));
}

// Paints the whole cell, background included. The titles stand left and the amounts right; the
// colour of the last column follows the model's remainder and not the cell text, so formatting
// cannot affect it.
void TFormFactuurVerdeling::DrawTotalsCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect) {
    const QPalette& pal = palette();
    QColor back = ARow == 0 ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
    QColor pen = pal.color(QPalette::Text);
    QFont font = StringGridTotalen->font();
    if (ARow > 0) {
        font.setBold(ACol < 2);
        if (ACol == 1) {
            back = QColor(0xE6, 0xF0, 0xFF);
            pen = QColor(0x00, 0x66, 0xCC);
        } else if (ACol == 2) {
            // The rest to distribute: red while there is one, on green once it is 0,00.
            const bool done = FModel->Resterend().IsZero();
            back = done ? QColor(0x90, 0xEE, 0x90) : pal.color(QPalette::Base);
            pen = done ? pal.color(QPalette::Text) : QColor(Qt::red);
        }
    }
    APainter.fillRect(ARect, back);
    APainter.setFont(font);
    APainter.setPen(pen);
    APainter.drawText(ARect.adjusted(6, 0, -12, 0),
                      (ARow == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                      StringGridTotalen->Cells(ACol, ARow));
}

void TFormFactuurVerdeling::FillPickList() {
    const bool owners = rbEigenaars->isChecked();
    ListPick->clear();
    const TEigenaars& eigenaars = ModelContext().Eigenaars();
    for (const QString& id : FModel->PickList(owners)) {
        // An owner is known by name: the ID alone says little.
        const TEigenaar* owner = owners ? eigenaars.Owner(id) : nullptr;
        auto* item = new QListWidgetItem(owner ? id + QStringLiteral("   ") + owner->Titel() : id, ListPick);
        // The bare key is stored beside the text because an owner's line also holds the title;
        // spdLeftClick reads the key back from here.
        item->setData(Qt::UserRole, id);
    }
}

// Moves the selected picks into the split. The radio button tells the model whether the keys are
// owners or classes, which matches the list shown because FillPickList runs at each toggle.
void TFormFactuurVerdeling::spdLeftClick() {
    ReadGrids();
    QStringList ids;
    for (const QListWidgetItem* item : ListPick->selectedItems()) {
        ids << item->data(Qt::UserRole).toString();
    }
    FModel->Take(ids, rbEigenaars->isChecked());
    UpdateGrids();
}

// Sends the marked rows of the last used grid back to the pick list, whichever radio button is
// checked. The keys are all collected from column 0 before SendBack, as the row numbers no longer
// hold once rows are gone. Without marks the current row is taken.
void TFormFactuurVerdeling::spdRightClick() {
    ReadGrids();
    TStringGrid* grid = FActiveGrid;
    const bool owners = grid == StringGridPrivaat;
    QStringList ids;
    for (int row : MarksOf(grid).MarkedRows()) {
        ids << grid->Cells(0, row + grid->FixedRows());
    }
    if (ids.isEmpty()) {
        ids << grid->Cells(0, grid->Row());
    }
    FModel->SendBack(ids, owners);
    UpdateGrids();
}

void TFormFactuurVerdeling::GelijkVerdelenClick() {
    // Typed amounts go into the model before the split is made, so that EqualSplit works on what
    // the user sees.
    ReadGrids();
    FModel->EqualSplit();
    UpdateGrids();
}

// Reads the cells first, so that the check on the remainder includes the last amounts typed. With
// a remainder the user must answer Yes to store the split; No and Cancel both return to the open
// dialog with everything kept. Apply comes before accept, so the booking is already changed when
// the caller sees the result.
void TFormFactuurVerdeling::BitBtnBekrachtigenClick() {
    ReadGrids();
    UpdateTotalen();
    if (!FModel->Resterend().IsZero() &&
        ShowDlg(QString(), QString(),
                QStringLiteral("Het Factuurbedrag is niet volledig verdeeld.") + QLatin1Char('\r') +
                    QStringLiteral("Toch bewaren?"),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        return;
    }
    FModel->Apply(FFactuur);
    accept();
}
