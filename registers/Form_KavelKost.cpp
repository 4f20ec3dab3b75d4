#include "Form_KavelKost.h"

#include "Unit_ColumnFit.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_KavelKostRows.h"
#include "Unit_Kavels.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QVector<int> cLotWidths = {140, 200, 180, 500, 200};
const QVector<int> cLineWidths = {180, 190, 240, 200, 660, 240, 240, 280, 240};

// A grid with its total edit on a strip below it.
QWidget* GridWithFooter(QWidget* AGridPanel, QWidget*& AFooter, QLineEdit*& ATotal, const char* AName) {
    auto* side = new QWidget();
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(AGridPanel, 1);
    AFooter = new QWidget(side);
    layout->addWidget(AFooter);
    ATotal = new QLineEdit(AFooter);
    ATotal->setObjectName(QString::fromLatin1(AName));
    ATotal->setReadOnly(true);
    ATotal->setAlignment(Qt::AlignRight);
    ATotal->setProperty("tag", 99); // no data-change handling: it only shows
    return side;
}

// The total edit under the last column of AGrid.
void PlaceUnderLastColumn(TStringGrid* AGrid, QWidget* AFooter, QLineEdit* ATotal) {
    const int last = AGrid->ColCount() - 1;
    int x = AGrid->FrameExtent();
    for (int c = 0; c < last; ++c) {
        x += AGrid->ColWidths(c);
    }
    const QPoint origin = AGrid->mapTo(AFooter->parentWidget(), QPoint(0, 0));
    // Right under the last column's right edge, and wide enough for a seven-digit total.
    const int width = std::max(AGrid->ColWidths(last), TColumnFit(ATotal).Money(0, QString(), true));
    // While the grid scrolls its last column out of sight, the total stays at its right edge.
    const int right =
        std::min(origin.x() + x + AGrid->ColWidths(last) - AGrid->horizontalScrollBar()->value(),
                 origin.x() + AGrid->viewport()->geometry().right() + 1);
    // As high as the field needs in the font it shows, so that the decimal comma is not cut.
    const int height = ATotal->sizeHint().height();
    // A minimum, not a fixed height: the form scales fixed sizes as design sizes.
    if (AFooter->minimumHeight() != height + 4) {
        AFooter->setMinimumHeight(height + 4);
    }
    ATotal->setGeometry(std::max(0, right - width), 2, width, height);
}
// Each column as wide as its design width (at 192 PPI), but no wider than its widest
// text needs, so that a narrow panel still shows every column whole; when even that is
// too wide the other columns shrink in proportion, the IDs and amounts never below their
// text. The last column takes what is left.
QVector<int> FittedWidths(const TStringGrid* AGrid, const QVector<int>& AWidths192) {
    QFont bold = AGrid->font();
    bold.setBold(true); // the selected row is drawn bold
    const QFontMetrics metrics(bold);
    QVector<int> widths;
    for (int c = 0; c < AWidths192.size(); ++c) {
        int need = 0;
        for (int r = 0; r < AGrid->RowCount(); ++r) {
            need = std::max(need, metrics.horizontalAdvance(AGrid->Cells(c, r)) + 20);
        }
        // The last column holds the amount the grid is about: never narrower than it needs.
        const int design = MulDiv(AWidths192[c], LogicalPPI(AGrid), 192);
        widths << (c + 1 == AWidths192.size() ? std::max(design, need) : std::min(design, need));
    }
    return widths;
}

void FitGridColumns(TStringGrid* AGrid, const QVector<int>& AWidths192) {
    FitColWidths(AGrid, FittedWidths(AGrid, AWidths192));
}
} // namespace

TFormKavelKost::TFormKavelKost(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setObjectName(QStringLiteral("FormKavelKost"));
    setWindowTitle(QStringLiteral("Kostoverzicht Kavel"));
    SetFormTitel(QStringLiteral("Kostoverzicht Kavel"));
    SetFixedGridOptions(FixedGridOptions() & ~goEditing);
    for (QToolButton* b : {spdbtn_AddLine, spdbtn_Delete, SpdBtn_Insert}) {
        b->hide();
    }
    StringGrid->SetFixedCols(0);
    StringGrid->SetFixedRows(1);
    StringGrid->SetColCount(5);
    const QStringList titles = {"Kavel_ID", "Rubriek", "Eigenaar_ID", "Eigenaar", "Kost"};
    for (int c = 0; c < titles.size(); ++c) {
        StringGrid->SetCells(c, 0, titles[c]);
    }
    for (int c = 0; c < 3; ++c) {
        SpecialCols().AddReadOnlyCol(c, false);
    }
    SpecialCols().AddNumCol(4, c_Currency);
    // The lot is the key of a row. The IDs and the amounts are read whole; the grids scroll
    // when they do not fit.
    SetGridIDCol(0);
    StringGrid->SetWholeTextCol(2);

    StringGridOverzicht = new TStringGrid();
    StringGridOverzicht->setObjectName(QStringLiteral("StringGridOverzicht"));
    StringGridOverzicht->SetFixedCols(0);
    StringGridOverzicht->SetFixedRows(1);
    StringGridOverzicht->SetColCount(9);
    StringGridOverzicht->SetRowCount(2);
    StringGridOverzicht->SetOptions(goRowSelect | goColSizing);
    const QStringList detail = {"Factuur Nr.",  "Datum",          "FactuurBedrag",
                                "Leverancier",  "Omschrijving",   "Rubriek",
                                "Kost Rubriek", "Verdeelsleutel", "TOTAAL"};
    for (int c = 0; c < detail.size(); ++c) {
        StringGridOverzicht->SetCells(c, 0, detail[c]);
    }
    // The invoice's number, date and amounts are read whole; the texts give up width.
    for (int c : {0, 1, 2, 6, 8}) {
        StringGridOverzicht->SetWholeTextCol(c);
    }

    // The grid panel and the detail grid side by side with a splitter between them.
    const int at = MiddleLayout->indexOf(pnlStringGrid);
    MiddleLayout->removeWidget(pnlStringGrid);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(GridWithFooter(pnlStringGrid, FLeftFooter, edTotalKavels, "edTotalKavels"));
    Splitter1->addWidget(
        GridWithFooter(StringGridOverzicht, FRightFooter, edTotalFacturen, "edTotalFacturen"));
    Splitter1->setStretchFactor(1, 1);
    MiddleLayout->insertWidget(at, Splitter1, 1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { FitColumns(); });
    StringGrid->installEventFilter(this);
    StringGridOverzicht->installEventFilter(this);
    FillStringGrid();
}

void TFormKavelKost::FillStringGrid() {
    const std::vector<TKavelKostLot> lots = KavelKostLots(ModelContext());
    StringGrid->SetRowCount(std::max<int>(2, int(lots.size()) + 1));
    if (lots.empty()) {
        StringGrid->SetRowTexts(1, QStringList(5, QString()));
    }
    for (int i = 0; i < int(lots.size()); ++i) {
        const TKavelKostLot& l = lots[size_t(i)];
        StringGrid->SetRowTexts(
            i + 1, {l.KavelID, l.Rubriek, l.EigenaarID, l.Eigenaar, BedragToCurrStr(l.KostInCents)});
    }
    edTotalKavels->setText(BedragToCurrStr(TotalOf(lots, &TKavelKostLot::KostInCents)));
}

void TFormKavelKost::LoadExtraData(int ARow) {
    FillDetail(ARow);
}

void TFormKavelKost::FillDetail(int ARow) {
    const QString id = ARow >= 1 && ARow < StringGrid->RowCount() ? StringGrid->Cells(0, ARow) : QString();
    const TKavel* kavel = id.isEmpty() ? nullptr : ModelContext().Kavels().Kavel(id);
    const std::vector<TKavelKostLine> lines =
        kavel ? KavelKostLines(ModelContext(), *kavel) : std::vector<TKavelKostLine>();
    StringGridOverzicht->SetRowCount(std::max<int>(2, int(lines.size()) + 1));
    if (lines.empty()) {
        StringGridOverzicht->SetRowTexts(1, QStringList(9, QString()));
    }
    for (int i = 0; i < int(lines.size()); ++i) {
        const TKavelKostLine& l = lines[size_t(i)];
        StringGridOverzicht->SetRowTexts(i + 1, {l.FactuurID, l.Datum, BedragToCurrStr(l.FactuurBedrag),
                                                 l.Leverancier, l.Omschrijving, l.Rubriek,
                                                 BedragToCurrStr(l.KostRubriek), l.Verdeelsleutel,
                                                 BedragToCurrStr(l.TotaalInCents)});
    }
    // The lot's cost as its row on the left shows it, which its lines in cents add up to.
    edTotalFacturen->setText(BedragToCurrStr(TotalOf(lines, &TKavelKostLine::TotaalInCents)));
    FitColumns();
}

void TFormKavelKost::SetColumnWidths() {
    const int ppi = LogicalPPI(this);
    StringGridOverzicht->SetDefaultRowHeight(StringGrid->DefaultRowHeight());
    StringGridOverzicht->setFont(StringGrid->font());
    if (!FSplitterPlaced) {
        // The lots keep their design width unless that would leave the lines too little room.
        int need = 4 * StringGrid->FrameExtent();
        for (int w : FittedWidths(StringGrid, cLotWidths)) {
            need += w + 1;
        }
        const int lots = std::min({MulDiv(1250, ppi, 192), Splitter1->width() / 2, need});
        Splitter1->setSizes({lots, std::max(100, Splitter1->width() - lots)});
        FSplitterPlaced = Splitter1->width() > 0;
    }
    FitColumns();
}

void TFormKavelKost::FitColumns() {
    FitGridColumns(StringGrid, cLotWidths);
    FitGridColumns(StringGridOverzicht, cLineWidths);
    PlaceTotals();
}

void TFormKavelKost::PlaceTotals() {
    LastColumnWidth(StringGridOverzicht, 0, true);
    PlaceUnderLastColumn(StringGrid, FLeftFooter, edTotalKavels);
    PlaceUnderLastColumn(StringGridOverzicht, FRightFooter, edTotalFacturen);
}

void TFormKavelKost::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    QTimer::singleShot(0, this, [this] { FitColumns(); });
}

bool TFormKavelKost::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if ((AWatched == StringGrid || AWatched == StringGridOverzicht) && AEvent->type() == QEvent::Resize) {
        QTimer::singleShot(0, this, [this] { PlaceTotals(); });
    }
    return TFormBaseParent::eventFilter(AWatched, AEvent);
}
