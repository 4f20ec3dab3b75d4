/*
 * Shows each owner's reserve fund amount in a grid with the total on a strip above it, and writes
 * changes back to the owners in memory. Amounts get there in two ways: typed in the grid and
 * stored by SaveDataToMemory(), or spread from a total by RunVerdeling and
 * ApplyGarantieFondsSpread(). The total is always computed from the texts in the grid, so it
 * includes typing that is not stored yet. The save option is set only when the owners' amounts
 * really differ from before.
 */
#include "Form_GarantieFonds.h"

#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One width per grid column. The last one is only a minimum, as SetColumnWidths() may stretch that
// column.
const QVector<int> cWidths = {80, 160, 600, 300, 200};
constexpr int cColBedrag = 3;
// At 192 pixels per inch, as every design size of the form (scaled when shown).
constexpr int cStripHeight = 80;
// The light cream of a typed amount.
const QColor cBedragColour(255, 252, 240);
} // namespace

TFormGarantieFonds::TFormGarantieFonds(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Garantiefonds"));
    setObjectName(QStringLiteral("FormGarantieFonds"));
    SetCanSort(false);
    SetFormTitel(QStringLiteral("Garantiefonds"));
    StringGrid->SetColCount(5);
    StringGrid->SetFixedCols(1);
    StringGrid->SetFixedRows(1);
    StringGrid->SetRowCount(2);
    const char* const headings[] = {"Nr", "ID", "Eigenaar", "Bedrag", ""};
    for (int c = 0; c < 5; ++c) {
        StringGrid->SetCells(c, 0, QString::fromLatin1(headings[c]));
    }
    SpecialCols().AddReadOnlyCol(1, false);
    SpecialCols().AddReadOnlyCol(2, false);
    SpecialCols().AddReadOnlyCol(4, true);
    SpecialCols().AddNumCol(cColBedrag, c_Currency);
    SpecialCols().AddColorCol(cColBedrag, cBedragColour);
    spdbtn_Delete->hide();
    SpdBtn_Insert->hide();
    spdbtn_AddLine->setToolTip(QStringLiteral("Garantiefonds Instellen"));
    // Drops the button's earlier connections to this form, so that a click runs the spread and
    // nothing else.
    disconnect(spdbtn_AddLine, nullptr, this, nullptr);
    connect(spdbtn_AddLine, &QToolButton::clicked, this, &TFormGarantieFonds::spdbtn_AddLineClick);

    // The total stands on a strip above the grid, over the "Bedrag" column.
    const int at = MiddleLayout->indexOf(pnlStringGrid);
    // The grid's place had to be looked up before this, because a removed widget has no index. A
    // new widget holding the strip and the grid then goes into that same place.
    MiddleLayout->removeWidget(pnlStringGrid);
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    FTotaalStrip = new QWidget(side);
    FTotaalStrip->setFixedHeight(cStripHeight);
    sideLayout->addWidget(FTotaalStrip);
    sideLayout->addWidget(pnlStringGrid, 1);
    MiddleLayout->insertWidget(at, side, 1);
    edTotaal = new QLineEdit(FTotaalStrip);
    edTotaal->setObjectName(QStringLiteral("edTotaal"));
    edTotaal->setReadOnly(true);
    edTotaal->setAlignment(Qt::AlignRight);
    edTotaal->setProperty("tag", 99); // shows only; no data-change handling
    lblReadOnly = new QLabel(FTotaalStrip);
    lblReadOnly->setObjectName(QStringLiteral("lblReadOnly"));
    lblReadOnly->setStyleSheet(QStringLiteral("color: #b00000"));
    lblReadOnly->hide();
    // The total is not part of the grid, so it has to be moved whenever a column width changes.
    SetOnColResize([this](int) { PlaceTotaal(); });

    auto baseSelect = StringGrid->OnSelectCell;
    // Wraps the existing handler, which still runs first and decides whether the cell can be
    // selected. Moving to another cell after typing is what brings the total up to date.
    StringGrid->OnSelectCell = [this, baseSelect](int ACol, int ARow, bool& ACanSelect) {
        baseSelect(ACol, ARow, ACanSelect);
        if (DataChanged()) {
            RecalculateTotal();
        }
    };
}

void TFormGarantieFonds::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    ApplyStorageRule();
    FillStringGrid();
    SetColumnWidths();
    // Comes last because the position is computed from the column widths just set.
    PlaceTotaal();
}

void TFormGarantieFonds::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    SetColumnWidths();
    PlaceTotaal();
}

// Only ever locks the form: when the column exists, the editing state is left as it was.
void TFormGarantieFonds::ApplyStorageRule() {
    if (ProgramContext().Eigenaars().GarantieFondsDefinedInDB()) {
        return;
    }
    SetFormEditable(false);
    spdbtn_AddLine->setEnabled(false);
    lblReadOnly->setText(
        QStringLiteral("Alleen lezen: de werkmap van dit boekjaar heeft geen kolom voor het garantiefonds."));
    lblReadOnly->show();
}

void TFormGarantieFonds::SetColumnWidths() {
    const int last = static_cast<int>(cWidths.size()) - 1;
    for (int c = 0; c < last; ++c) {
        StringGrid->SetColWidths(c, Scale192(cWidths[c], this));
    }
    // The last column takes the larger of its scaled design width and what LastColumnWidth()
    // reports.
    StringGrid->SetColWidths(last,
                             std::max(Scale192(cWidths[last], this), LastColumnWidth(StringGrid, 0, false)));
}

// Puts the total exactly over the amount column. The left edge is the grid's frame plus the
// columns before it, less the horizontal scroll: at design size 80 + 160 + 600 = 840, and 740 when
// scrolled by 100, with frame and origin added.
void TFormGarantieFonds::PlaceTotaal() {
    int x = StringGrid->FrameExtent();
    for (int c = 0; c < cColBedrag; ++c) {
        x += StringGrid->ColWidths(c);
    }
    // Grid and strip have different parents, so their offset is measured through screen
    // coordinates.
    const int origin =
        StringGrid->mapToGlobal(QPoint(0, 0)).x() - FTotaalStrip->mapToGlobal(QPoint(0, 0)).x();
    const int left = origin + x - StringGrid->horizontalScrollBar()->value();
    edTotaal->setGeometry(left, 3, StringGrid->ColWidths(cColBedrag), FTotaalStrip->height() - 6);
    lblReadOnly->setGeometry(left + StringGrid->ColWidths(cColBedrag) + 20, 3, 900,
                             FTotaalStrip->height() - 6);
}

void TFormGarantieFonds::FillStringGrid() {
    TEigenaars& eigenaars = ProgramContext().Eigenaars();
    // Sorted before the rows are built, because row i + 1 shows the owner at index i.
    eigenaars.SortEigenaars();
    TStringGrid::TSuspendSelect suspend(StringGrid);
    // One heading row plus one per owner, but never fewer than two: three owners give four rows,
    // and none leaves a single blank row. Row 1 is cleared below so that no old owner stays in it.
    StringGrid->SetRowCount(std::max(2, eigenaars.Count() + 1));
    StringGrid->SetRowTexts(1, QStringList(StringGrid->ColCount(), QString()));
    for (int i = 0; i < eigenaars.Count(); ++i) {
        StringGrid->SetRowTexts(i + 1, GarantieFondsRow(eigenaars, i));
    }
    RecalculateTotal();
}

void TFormGarantieFonds::RecalculateTotal() {
    QStringList amounts;
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        amounts << StringGrid->Cells(cColBedrag, r);
    }
    edTotaal->setText(BedragToCurrStr(GarantieFondsTotaal(amounts)));
}

void TFormGarantieFonds::OnSetGridEditable() {
    // Acts only once the grid is out of edit mode, when the typed amount can be counted.
    if (!StringGridInEditMode()) {
        RecalculateTotal();
    }
}

std::vector<TGarantieFondsCell> TFormGarantieFonds::GridCells() const {
    std::vector<TGarantieFondsCell> rows;
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        // Each amount travels with its owner's ID. Without owners the blank row is passed on too,
        // with an empty ID.
        rows.push_back({StringGrid->Cells(1, r), StringGrid->Cells(cColBedrag, r)});
    }
    return rows;
}

void TFormGarantieFonds::SaveDataToMemory() {
    TEigenaars& owners = ProgramContext().Eigenaars();
    // The amounts before storing, kept to tell a real change from an edit that ends where it
    // began.
    const std::vector<Currency> held = GarantieFondsAmounts(owners);
    StoreGarantieFonds(owners, GridCells());
    // Rows passed and typing taken back leave every fund as it was: nothing to save.
    if (DataChanged() && GarantieFondsAmounts(owners) != held) {
        ProgramContext().SetSaveOptions(TSaveOptions{soOpvraging});
    }
}

void TFormGarantieFonds::spdbtn_AddLineClick() {
    if (!FormEditable()) {
        return;
    }
    // Handed over by reference: the shown total is the starting value, and RunVerdeling may change
    // it before the spread uses it.
    Currency total = StrToBedrag(edTotaal->text());
    std::vector<TOpvragingShare> shares;
    // Without a function set, or when it answers false, nothing has been stored yet and the grid
    // stays as typed.
    if (!RunVerdeling || !RunVerdeling(total, shares)) {
        return;
    }
    const int row = StringGrid->Row();
    TEigenaars& owners = ProgramContext().Eigenaars();
    // Taken before the typed amounts are stored, so these count as a change as well as the spread
    // itself.
    const std::vector<Currency> held = GarantieFondsAmounts(owners);
    // The spread leaves the former owners alone, and the grid is refilled from the owners:
    // what was typed in it is stored first, so that a former owner's amount is not lost.
    StoreGarantieFonds(owners, GridCells());
    ApplyGarantieFondsSpread(owners, shares, total);
    FillStringGrid();
    // The refill may leave fewer rows: row 5 in a grid of four becomes row 3. The grid has at
    // least two rows, so the upper limit is never below 1.
    StringGrid->SetRow(std::clamp(row, 1, StringGrid->RowCount() - 1));
    // A spread that leaves every fund as it was (no owners yet, or the same amounts) is no
    // change to save.
    if (GarantieFondsAmounts(owners) != held) {
        ProgramContext().SetSaveOptions(TSaveOptions{soOpvraging});
    }
}
