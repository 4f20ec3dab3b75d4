/*
 * Shows parties (owners, suppliers or ledger accounts) with their balances beside the payment
 * lines of the selected one, and keeps a count, sum and mean of marked lines. SetKind sets up the
 * columns and calls UpdateBalans, which fills the party grid, picks a row and calls
 * UpdateBetalingsOverzicht to load its lines; a row chosen in the grid enters at that last step.
 * FLines[i] stands in grid row i + 1 and FMarking works with those row numbers, so both are
 * emptied before other lines are loaded. Mouse, keyboard and wheel handlers change the marks, and
 * the draw handler colours rows from them.
 */
#include "Form_BetalingsOverzicht.h"

#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_StringGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// The order of these columns is shared with LineWidths and LineTexts, so a column added here must
// be added at the same place there. The amount has to stay in column 2 for both layouts, because
// AlignTotals puts the sum over that column.
QStringList LineHeaders(TOverzichtKind AKind) {
    if (AKind == TOverzichtKind::GrootBoekRekening) {
        return {"Datum", "Dagboek", "Bedrag", "Boeking Info", "Mededeling", "Extra Info", "Doc Nr"};
    }
    return {"Datum",        "Dagboek", "Bedrag",     "Afpunten",   "Mededeling", "Referentie",
            "Omschrijving", "Naam",    "RekeningNr", "Extra Info", "Doc Nr"};
}

// Widths are in pixels at 192 dpi and FitColumns scales them: 180 becomes 90 at 96 dpi. There must
// be as many as LineHeaders has columns, since FitColumns sets one grid column per entry.
QVector<int> LineWidths(TOverzichtKind AKind) {
    if (AKind == TOverzichtKind::GrootBoekRekening) {
        return {180, 180, 200, 540, 800, 1200, 200};
    }
    return {180, 180, 200, 200, 340, 310, 500, 310, 290, 600, 200};
}

// Column 0 holds the key that is read back from the grid to look a party up, and column 2 the
// balance that AlignTotals puts the total over. SetKind counts on three columns for each kind.
QStringList PartyHeaders(TOverzichtKind AKind) {
    switch (AKind) {
    case TOverzichtKind::Eigenaars:
        return {"ID", "Eigenaar", "Saldo"};
    case TOverzichtKind::Leveranciers:
        return {"Referentie", "Leverancier", "Balans"};
    default:
        return {"Rekening", "Omschrijving", "Balans"};
    }
}

// A line without a journal gives an empty text instead of a null dereference, and a document or
// matching number of zero is shown as blank rather than as "0".
QStringList LineTexts(const TBetalingsInfo& ALine, TOverzichtKind AKind) {
    const QString dagboek = ALine.Dagboek() ? ALine.Dagboek()->Dagboek() : QString();
    const QString docNr = ALine.DocNr() ? QString::number(ALine.DocNr()) : QString();
    if (AKind == TOverzichtKind::GrootBoekRekening) {
        return {DatumToStr(ALine.Datum()),
                dagboek,
                BedragToStr(ALine.Bedrag()),
                ALine.Omschrijving(),
                ALine.Mededeling(),
                ALine.Info(),
                docNr};
    }
    return {DatumToStr(ALine.Datum()),
            dagboek,
            BedragToStr(ALine.Bedrag()),
            ALine.Afpunting() ? QString::number(ALine.Afpunting()) : QString(),
            ALine.Mededeling(),
            ALine.Referentie(),
            ALine.Omschrijving(),
            ALine.Naam(),
            FormatIBAN(ALine.RekeningNr()),
            ALine.Info(),
            docNr};
}
} // namespace

// SetKind already loads data from here, so the widgets, the splitter and both grids must exist
// before it runs. OnShowEigenaar cannot be set yet at that point, which is why showEvent loads the
// lines again. The Install methods come last and wrap the handlers they find on the grids.
TFormBetalingsOverzicht::TFormBetalingsOverzicht(TModelContext& AContext, TOverzichtKind AKind,
                                                 QWidget* AOwner)
    : QWidget(AOwner), FContext(AContext), FKind(AKind) {
    setObjectName(QStringLiteral("FormBetalingsOverzicht"));
    setWindowTitle(QStringLiteral("Betalingen"));
    auto* layout = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("Overzicht Betalingen"), this);
    QFont big = lblHeader->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblHeader->setFont(big);
    layout->addWidget(lblHeader);

    auto* kinds = new QHBoxLayout;
    rbEigenaars = new QRadioButton(QStringLiteral("Eigenaars"), this);
    rbLeveranciers = new QRadioButton(QStringLiteral("Leveranciers"), this);
    rbGrootBoek = new QRadioButton(QStringLiteral("Grootboek"), this);
    cbAlleLeveranciers = new QCheckBox(QStringLiteral("Alle Leveranciers Tonen"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("Update Balansen"), this);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* rb : {rbEigenaars, rbLeveranciers, rbGrootBoek}) {
        group->addButton(rb);
        kinds->addWidget(rb);
    }
    kinds->addWidget(cbAlleLeveranciers);
    kinds->addStretch();
    kinds->addWidget(SpeedButton1);
    layout->addLayout(kinds);

    // The two sums stand over the columns they add up; AlignTotals places them.
    FTotalsRow = new QWidget(this);
    // Both boxes are children of FTotalsRow, which has no layout: AlignTotals sets their position
    // by hand in that row's coordinates.
    edTotaal = new QLineEdit(FTotalsRow);
    edSaldo = new QLineEdit(FTotalsRow);
    for (QLineEdit* sum : {edTotaal, edSaldo}) {
        sum->setReadOnly(true);
        sum->setAlignment(Qt::AlignRight);
        sum->setFocusPolicy(Qt::NoFocus);
    }
    edTotaal->setObjectName(QStringLiteral("edTotaal"));
    edTotaal->setToolTip(QStringLiteral("Totaal"));
    edSaldo->setObjectName(QStringLiteral("edSaldo"));
    edSaldo->setToolTip(QStringLiteral("Saldo"));
    // Without a layout the row has no height of its own to report, so it takes that of an edit
    // box.
    FTotalsRow->setFixedHeight(edSaldo->sizeHint().height());
    layout->addWidget(FTotalsRow);

    auto* splitter = FSplitter = new QSplitter(this);
    gridPartijen = new TStringGrid(splitter);
    gridLijnen = new TStringGrid(splitter);
    for (TStringGrid* g : {gridPartijen, gridLijnen}) {
        g->SetFixedCols(0);
        g->SetFixedRows(1);
        // One row under the header is kept even when there is nothing to show; the fill methods
        // blank it and use max(2, count + 1) for the same reason.
        g->SetRowCount(2);
    }
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    // Dragging the splitter or scrolling sideways moves the amount columns, so the sums have to be
    // placed again.
    connect(splitter, &QSplitter::splitterMoved, this, [this] { AlignTotals(); });
    for (TStringGrid* g : {gridPartijen, gridLijnen}) {
        connect(g->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignTotals(); });
    }
    layout->addWidget(splitter, 1);

    auto* totals = new QHBoxLayout;
    lblAantal = new QLabel(this);
    lblSom = new QLabel(this);
    lblGemiddelde = new QLabel(this);
    totals->addStretch();
    for (QLabel* l : {lblAantal, lblSom, lblGemiddelde}) {
        l->setMinimumWidth(160);
        totals->addWidget(l);
    }
    layout->addLayout(totals);

    // The signal is clicked and not toggled: SetKind itself calls setChecked, which emits toggled
    // but not clicked, so it does not call itself again.
    connect(rbEigenaars, &QRadioButton::clicked, this, [this] { SetKind(TOverzichtKind::Eigenaars); });
    connect(rbLeveranciers, &QRadioButton::clicked, this, [this] { SetKind(TOverzichtKind::Leveranciers); });
    connect(rbGrootBoek, &QRadioButton::clicked, this,
            [this] { SetKind(TOverzichtKind::GrootBoekRekening); });
    connect(cbAlleLeveranciers, &QCheckBox::clicked, this, [this] { UpdateBalans(); });
    // The callback is looked up at the click, so it may be set after construction or left empty.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (OnUpdateBalansen) OnUpdateBalansen();
    });
    // Row and ID are remembered per kind, so that going from owners to suppliers and back can
    // return to the same owner. UpdateBalans reads both when it refills the grid.
    gridPartijen->OnSelectCell = [this](int, int ARow, bool&) {
        FRowMemory[int(FKind)] = ARow;
        FIDMemory[int(FKind)] = gridPartijen->Cells(0, ARow);
        UpdateBetalingsOverzicht(gridPartijen->Cells(0, ARow));
    };
    LinePopup = new TBetalingsLijnPopup(*this, FContext);
    SetKind(AKind);
    InstallMarking();
    InstallLineDrawing();
    InstallPartyMenu();
}

// FKind is set first because the steps below, down to loading the lines, read it. The column
// counts must be right before UpdateBalans, as the line grid's blank row is made from its current
// column count.
void TFormBetalingsOverzicht::SetKind(TOverzichtKind AKind) {
    FKind = AKind;
    (AKind == TOverzichtKind::Eigenaars      ? rbEigenaars
     : AKind == TOverzichtKind::Leveranciers ? rbLeveranciers
                                             : rbGrootBoek)
        ->setChecked(true);
    // Hiding the box does not reset it: its state survives a change of kind, and UpdateBalans
    // passes it to PartyRows for the other kinds too.
    cbAlleLeveranciers->setVisible(AKind == TOverzichtKind::Leveranciers);
    const QStringList headers = LineHeaders(AKind);
    gridLijnen->SetColCount(headers.size());
    gridLijnen->SetRowTexts(0, headers);
    gridPartijen->SetColCount(3);
    gridPartijen->SetRowTexts(0, PartyHeaders(AKind));
    UpdateBalans();
}

void TFormBetalingsOverzicht::FitColumns() {
    // The line grid scrolls sideways rather than cutting its columns short.
    const int ppi = std::max(96, logicalDpiX());
    const QVector<int> widths = LineWidths(FKind);
    for (int c = 0; c < widths.size(); ++c) {
        gridLijnen->SetColWidths(c, widths[c] * ppi / 192);
    }
    // The ID column is as wide as its longest entry ("VME ZONNEWEG"), at least its design width.
    int idWidth = (FKind == TOverzichtKind::Eigenaars      ? 120
                   : FKind == TOverzichtKind::Leveranciers ? 220
                                                           : 140) *
                  ppi / 192;
    const QFontMetrics metrics(gridPartijen->font());
    // The loop starts at row 0, so the header text counts for the width as well. The 16 pixels
    // leave room around the text.
    for (int r = 0; r < gridPartijen->RowCount(); ++r) {
        idWidth = std::max(idWidth, metrics.horizontalAdvance(gridPartijen->Cells(0, r)) + 16);
    }
    gridPartijen->SetColWidths(0, idWidth);
    gridPartijen->SetColWidths(2, 160 * ppi / 192);
    // The name column gets what the other two leave, so their widths must be set first. With a
    // viewport of 400 pixels, an ID column of 60 and a balance column of 80, it becomes 400 - 60 -
    // 80 - 12 = 248; it does not go under 60.
    gridPartijen->SetColWidths(1,
                               std::max(60, gridPartijen->viewport()->width() - gridPartijen->ColWidths(0) -
                                                gridPartijen->ColWidths(2) - 12));
    AlignTotals();
}

// Puts each sum box over column 2 of its grid with the same left edge and width. It must run after
// a change to column widths, scrolling or the splitter, since nothing else moves the boxes.
void TFormBetalingsOverzicht::AlignTotals() {
    auto place = [this](QLineEdit* AEdit, TStringGrid* AGrid) {
        QRect cell = AGrid->CellRect(2, 0);
        if (cell.isEmpty()) {
            // Scrolled out of sight: where the column starts when not scrolled.
            cell = QRect(AGrid->viewport()->x() + AGrid->ColWidths(0) + AGrid->ColWidths(1), 0,
                         AGrid->ColWidths(2), 0);
        }
        // The cell's left edge goes from grid to form coordinates, and then to those of
        // FTotalsRow, the parent of the boxes. The vertical part is not used.
        const QPoint at = AGrid->mapTo(this, QPoint(cell.left(), 0)) - FTotalsRow->pos();
        AEdit->setGeometry(at.x(), 0, cell.width(), FTotalsRow->height());
    };
    place(edTotaal, gridPartijen);
    place(edSaldo, gridLijnen);
}

// The width left for the name column depends on the viewport, so the columns are fitted again
// after a resize.
void TFormBetalingsOverzicht::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    FitColumns();
}

// A form of another class, or a null pointer, makes the cast give null and is skipped, so the
// caller need not know which form it has.
void TFormBetalingsOverzicht::RefreshAfterBooking(QWidget* AForm) {
    if (auto* overview = qobject_cast<TFormBetalingsOverzicht*>(AForm)) {
        overview->UpdateBalans();
    }
}

void TFormBetalingsOverzicht::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    if (!FSplitterPlaced) {
        // The parties' panel at its design width, so that names and balances are readable.
        FSplitterPlaced = true;
        // The design width is 800 pixels at 192 dpi, with half of the splitter as the limit. At 96
        // dpi that is 400 in a splitter of 1200, but 350 in one of 700. This is done at the first
        // show, so a position dragged later is kept.
        const int parties = std::min(800 * std::max(96, logicalDpiX()) / 192, FSplitter->width() / 2);
        FSplitter->setSizes({parties, std::max(1, FSplitter->width() - parties)});
    }
    FitColumns();
    // What the docking window hooked in (the status bar) sees the party shown first.
    UpdateBetalingsOverzicht(SelectedID());
}

// Refills the party grid from the model and then loads the lines of the row it selects. Marks on
// the old lines are lost, because the line grid is rebuilt too.
void TFormBetalingsOverzicht::UpdateBalans() {
    const std::vector<TPartyRow> rows = PartyRows(FContext, FKind, cbAlleLeveranciers->isChecked());
    gridPartijen->SetRowCount(std::max<int>(2, rows.size() + 1));
    // When there are no parties this row stays blank, so the ID read from it below is empty and no
    // lines are looked up.
    gridPartijen->SetRowTexts(1, {QString(), QString(), QString()});
    // Balances are rounded before they are added: two of 1.005 count as 1.01 each and give 2.02,
    // where the unrounded sum would be 2.01.
    Currency total;
    for (size_t i = 0; i < rows.size(); ++i) {
        gridPartijen->SetRowTexts(int(i) + 1, {rows[i].ID, rows[i].Naam, BedragToStr(rows[i].Saldo)});
        // The total under the column is the sum of the balances as shown in it.
        total += RoundCurrencyHalfAway(rows[i].Saldo, 2);
    }
    edTotaal->setText(BedragToStr(total));
    FitColumns();
    // Both the remembered ID and the remembered row are offered, since a party may have moved or
    // gone since the last fill. The outcome is written back so that the memory matches the row
    // really selected.
    const int row = PartyRowToSelect(rows, FIDMemory[int(FKind)], FRowMemory[int(FKind)]);
    FRowMemory[int(FKind)] = row;
    FIDMemory[int(FKind)] = gridPartijen->Cells(0, row);
    // The handler is taken off while the row is set, otherwise the lines could be loaded once by
    // it and again by the call below. That call is needed because the selected row may be the same
    // as before while its data has changed.
    const auto gate = gridPartijen->OnSelectCell;
    gridPartijen->OnSelectCell = nullptr;
    gridPartijen->SetRow(row);
    gridPartijen->OnSelectCell = gate;
    UpdateBetalingsOverzicht(gridPartijen->Cells(0, row));
}

// Clears the marks, FLines and the line grid before loading anything, so an empty ID or a failed
// load does not leave the previous party's lines or balance on screen.
void TFormBetalingsOverzicht::UpdateBetalingsOverzicht(const QString& AID) {
    FMarking.Clear();
    FLines.clear();
    const int cols = gridLijnen->ColCount();
    gridLijnen->SetRowCount(2);
    gridLijnen->SetRowTexts(1, QStringList(cols, QString()));
    edSaldo->setText(BedragToStr(Currency()));
    if (AID.isEmpty()) {
        ShowMarking();
        return;
    }
    // OverzichtLines hands the opening line back apart from the others. When there is one it goes
    // in front, so it takes grid row 1, counts in the balance and can be marked like the rest.
    TBetalingsInfo* opening = nullptr;
    try {
        FLines = OverzichtLines(FContext, FKind, AID, opening);
    } catch (const EMervaloError& e) {
        ShowDlg(QString(), QString(), e.Message(), mtError, Buttons(mbOK));
        return;
    }
    if (opening) {
        FLines.insert(FLines.begin(), opening);
    }
    // Three lines make four rows with the header. With none, the count stays at two and the blank
    // row set above remains.
    gridLijnen->SetRowCount(std::max<int>(2, FLines.size() + 1));
    Currency saldo;
    for (size_t i = 0; i < FLines.size(); ++i) {
        gridLijnen->SetRowTexts(int(i) + 1, LineTexts(*FLines[i], FKind));
        saldo += FLines[i]->Bedrag();
    }
    edSaldo->setText(BedragToStr(saldo));
    ShowPartyInStatusBar(AID);
    ShowMarking();
}

QString TFormBetalingsOverzicht::SelectedID() const {
    return gridPartijen->Cells(0, gridPartijen->Row());
}

// The amount comes from the model and not from the text in the grid. No selection, or a party that
// the model does not find, gives zero.
Currency TFormBetalingsOverzicht::SelectedBedrag() const {
    const QString id = SelectedPartyID();
    if (id.isEmpty()) {
        return Currency();
    }
    switch (FKind) {
    case TOverzichtKind::Eigenaars: {
        const TEigenaar* e = FContext.Eigenaars().Owner(id);
        return e ? e->ActualSaldo() : Currency();
    }
    case TOverzichtKind::Leveranciers: {
        const TLeverancier* l = FContext.Leveranciers().Supplier(id);
        return l ? l->Balans() : Currency();
    }
    case TOverzichtKind::GrootBoekRekening: {
        const int index = FContext.GrootBoekList().FindIndex(id);
        return index < 0 ? Currency() : FContext.GrootBoekList().BetalingsInfo(index)->Balans();
    }
    }
    return Currency();
}

// For suppliers the grid shows the short reference, while the model's Supplier look-up takes the
// ID, so the text is translated first. The other kinds use the shown text itself, trimmed.
QString TFormBetalingsOverzicht::SelectedPartyID() const {
    const QString shown = SelectedID().trimmed();
    if (FKind == TOverzichtKind::Leveranciers && !shown.isEmpty()) {
        return FContext.Leveranciers().GetID(shown);
    }
    return shown;
}

// Row 0 is the header and gives index -1, hence null. With three lines, rows 1 to 3 give a line
// and row 4 gives null, as does the blank row of an empty grid.
TBetalingsInfo* TFormBetalingsOverzicht::LineAt(int ARow) const {
    const int i = ARow - 1;
    return i >= 0 && i < int(FLines.size()) ? FLines[i] : nullptr;
}

// Handles the press of a Ctrl+click. The row is checked first because it is used as an index into
// FLines.
void TFormBetalingsOverzicht::ToggleMark(int ARow) {
    if (!HoldsLine(ARow)) {
        return;
    }
    // FToggleRow and FToggle carry the result over to ShowSelectionStatistics, which runs when the
    // button is released.
    FToggleRow = FMarking.ToggleClick(ARow, FLines[ARow - 1]->Bedrag());
    // A mark just taken away is not put back by the button's release.
    FToggle = !FMarking.IsMarked(ARow);
    ShowMarking();
}

void TFormBetalingsOverzicht::ShowMarking() {
    lblAantal->setText(QStringLiteral("Aantal: %1").arg(FMarking.Count()));
    lblSom->setText(QStringLiteral("Som: ") + BedragToStr(FMarking.Sum()));
    lblGemiddelde->setText(QStringLiteral("Gemiddelde: ") + BedragToStr(FMarking.Mean()));
    // The marks are kept outside the grid, so a change in them alters no cell; the repaint has to
    // be asked for to get the row colours right.
    gridLijnen->Invalidate();
}

// Runs when a mouse button or key is released, by which time the current row has moved, and marks
// that row. After a plain click the press has cleared the marks, so one marked line remains. If a
// Ctrl+click has just removed a mark, FToggle skips the marking once and the grid goes to
// FToggleRow instead.
void TFormBetalingsOverzicht::ShowSelectionStatistics() {
    if (FToggle) {
        FToggle = false;
        if (FToggleRow > 0) {
            gridLijnen->SetRow(FToggleRow);
        }
    } else if (HoldsLine(gridLijnen->Row())) {
        FMarking.Mark(gridLijnen->Row(), FLines[gridLijnen->Row() - 1]->Bedrag());
    }
    ShowMarking();
}

// Wraps the handlers already on the line grid: each is saved and called from the new one. Press
// and key down clear or change marks, release and key up mark the row arrived at, and the wheel
// works through the selection handler.
void TFormBetalingsOverzicht::InstallMarking() {
    auto previousDown = gridLijnen->OnMouseDown;
    gridLijnen->OnMouseDown = [this, previousDown](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                                   const QPoint& APos) {
        int col = -1;
        int row = -1;
        // A press without Ctrl starts a new selection, whichever button it is; the release then
        // marks the current row.
        if (!(AShift & Qt::ControlModifier)) {
            FMarking.Clear();
            ShowMarking();
        } else if (AButton == Qt::LeftButton && gridLijnen->MouseToCell(APos, col, row)) {
            ToggleMark(row);
        }
        if (previousDown) {
            previousDown(AButton, AShift, APos);
        }
    };
    auto previousUp = gridLijnen->OnMouseUp;
    gridLijnen->OnMouseUp = [this, previousUp](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                               const QPoint& APos) {
        ShowSelectionStatistics();
        if (previousUp) {
            previousUp(AButton, AShift, APos);
        }
    };
    auto previousKeyDown = gridLijnen->OnKeyDown;
    gridLijnen->OnKeyDown = [this, previousKeyDown](int& AKey, Qt::KeyboardModifiers AShift) {
        const bool step = (AShift & Qt::ControlModifier) && (AKey == Qt::Key_Up || AKey == Qt::Key_Down);
        if (step) {
            const int from = gridLijnen->Row();
            const int to = std::clamp(from + (AKey == Qt::Key_Up ? -1 : 1), 1, int(FLines.size()));
            if (HoldsLine(from) && HoldsLine(to)) {
                FMarking.Step(from, to, FLines[to - 1]->Bedrag());
                gridLijnen->SetRow(to);
                ShowMarking();
            }
            // The step has already moved the row, so the key is cleared and the earlier handler
            // skipped to keep the same key from being acted on twice.
            AKey = 0;
            return;
        }
        // Pressing Shift or Ctrl by itself must not clear the marks, or holding Ctrl down for the
        // next click would lose them. Keys typed with Shift held keep them too.
        if (!(AShift & Qt::ShiftModifier) && AKey != Qt::Key_Shift && AKey != Qt::Key_Control) {
            FMarking.Clear();
            ShowMarking();
        }
        if (previousKeyDown) {
            previousKeyDown(AKey, AShift);
        }
    };
    auto previousKeyUp = gridLijnen->OnKeyUp;
    gridLijnen->OnKeyUp = [this, previousKeyUp](int& AKey, Qt::KeyboardModifiers AShift) {
        ShowSelectionStatistics();
        if (previousKeyUp) {
            previousKeyUp(AKey, AShift);
        }
    };
    auto previousSelect = gridLijnen->OnSelectCell;
    // A wheel turn has no release event to do the marking, so it is done here when FScroll is set.
    // The earlier handler goes first because it may refuse the cell through ACanSelect.
    gridLijnen->OnSelectCell = [this, previousSelect](int ACol, int ARow, bool& ACanSelect) {
        if (previousSelect) {
            previousSelect(ACol, ARow, ACanSelect);
        }
        if (FScroll && ACanSelect) {
            FScroll = false;
            if (HoldsLine(ARow)) {
                FMarking.Mark(ARow, FLines[ARow - 1]->Bedrag());
            }
            ShowMarking();
        }
    };
    // The wheel's modifiers are only known from its event.
    gridLijnen->viewport()->installEventFilter(this);
}

// The filter sees the wheel before the grid does, so the marks are gone and FScroll is set by the
// time the grid changes its row. Returning true stops the event; the other events go on as usual.
bool TFormBetalingsOverzicht::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == gridLijnen->viewport() && AEvent->type() == QEvent::Wheel) {
        if (static_cast<QWheelEvent*>(AEvent)->modifiers() & Qt::ControlModifier) {
            return true; // Ctrl is for marking: the wheel does not scroll then
        }
        FMarking.Clear();
        FScroll = true;
        ShowMarking();
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

namespace {
// A shade of AColor with its lightness raised by AAmount (of 255).
QColor Shade(const QColor& AColor, int AAmount) {
    const QColor hsl = AColor.toHsl();
    // The lightness is capped, as 230 + 45 = 275 would be out of range and becomes 255.
    return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), std::min(255, hsl.lightness() + AAmount));
}
} // namespace

// Colours are worked out at each paint from FMarking, the current row and the line's type, so a
// mark needs no more than a repaint to show. The header and the blank row hold no line and are
// left to the grid, as are rows with the Grid style.
void TFormBetalingsOverzicht::InstallLineDrawing() {
    gridLijnen->OnDrawCell = [this](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                    TGridDrawState) {
        if (!HoldsLine(ARow)) {
            return;
        }
        const TLineRowStyle style =
            LineRowStyle(FKind == TOverzichtKind::Eigenaars, ARow, FMarking.IsMarked(ARow),
                         ARow == gridLijnen->Row(), FLines[ARow - 1]->TypeVerrichting());
        const QPalette& pal = gridLijnen->palette();
        QColor text;
        switch (style) {
        case TLineRowStyle::Grid:
            return;
        case TLineRowStyle::Gradient:
        case TLineRowStyle::GradientYellow: {
            const QColor highlight = pal.color(QPalette::Highlight);
            // The gradient runs from top to bottom within the cell, so neighbouring cells of a row
            // join into one band.
            QLinearGradient gradient(ARect.topLeft(), ARect.bottomLeft());
            gradient.setColorAt(0, Shade(highlight, 45));
            gradient.setColorAt(1, Shade(highlight, 10));
            APainter.fillRect(ARect, gradient);
            text =
                style == TLineRowStyle::Gradient ? pal.color(QPalette::HighlightedText) : QColor(Qt::yellow);
            break;
        }
        case TLineRowStyle::Info:
            APainter.fillRect(ARect, pal.color(QPalette::ToolTipBase));
            text = pal.color(QPalette::ToolTipText);
            break;
        case TLineRowStyle::Blind:
            APainter.fillRect(ARect, QColor(0xB4, 0xB4, 0xB4));
            text = QColor(0x6D, 0x6D, 0x6D);
            break;
        }
        APainter.setPen(text);
        // The fill covers the full cell, so the text must be drawn after it.
        APainter.drawText(ARect.adjusted(6, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          gridLijnen->Cells(ACol, ARow));
    };
}

// Adds the right-click menu to the party grid. The two callbacks are looked up when an item is
// chosen, so they can be set later.
void TFormBetalingsOverzicht::InstallPartyMenu() {
    popupMenu_Partij = new QMenu(this);
    mnuInterneOverboeking = popupMenu_Partij->addAction(QStringLiteral("Interne Overboeking..."));
    connect(mnuInterneOverboeking, &QAction::triggered, this, [this] {
        if (OnInterneOverboeking) OnInterneOverboeking();
    });
    // A miscellaneous booking on the selected owner or supplier (a ledger account has none).
    mnuDiverseVerrichting = popupMenu_Partij->addAction(QStringLiteral("Diverse Verrichting"));
    connect(mnuDiverseVerrichting, &QAction::triggered, this, [this] {
        if (OnDiverseVerrichting) OnDiverseVerrichting();
    });
    auto previous = gridPartijen->OnMouseDown;
    gridPartijen->OnMouseDown = [this, previous](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                                 const QPoint& APos) {
        if (previous) {
            previous(AButton, AShift, APos);
        }
        int col = -1;
        int row = -1;
        // MouseToCell must come before the tests on col and row, as it fills them. The header, the
        // ID column and a row without an ID give no menu.
        if (AButton != Qt::RightButton || !gridPartijen->MouseToCell(APos, col, row) || col < 1 || row < 1 ||
            gridPartijen->Cells(0, row).trimmed().isEmpty()) {
            return;
        }
        // The callbacks get no argument, so the clicked party has to be the selected one before
        // the menu opens. This happens even when the form is not editable and no menu follows.
        gridPartijen->SetRow(row);
        mnuInterneOverboeking->setVisible(FFormEditable);
        mnuDiverseVerrichting->setVisible(FFormEditable && FKind != TOverzichtKind::GrootBoekRekening);
        if (FFormEditable) {
            popupMenu_Partij->popup(gridPartijen->mapToGlobal(APos));
        }
    };
}

// For suppliers and ledger accounts the callback gets null, which lets the listener drop the owner
// it showed before.
void TFormBetalingsOverzicht::ShowPartyInStatusBar(const QString& AID) {
    if (OnShowEigenaar) {
        OnShowEigenaar(FKind == TOverzichtKind::Eigenaars ? FContext.Eigenaars().Owner(AID) : nullptr);
    }
}
