/*
 * Splits a set of invoice lines over two grids, candidates above and chosen ones below, and moves
 * single rows between them. The caller sets ApplicableInvoiceList and adds the earlier choices
 * with AddChosen() before showing the dialog; showing it fills the upper grid with what is left.
 * From then on the grids' texts are the only record of the choice: moves copy texts, and
 * ChosenIDs() reads the IDs back from the first column. Cancelling undoes no moves, so the lower
 * grid counts only after OK.
 */
#include "Form_FactuurSelectie.h"

#include "Unit_FactuurSelectieLogic.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The order must match the rows of InvoiceRow(): ChosenIDs() takes the ID from column 0 and
// SetRow() aligns column 3 to the right as an amount.
const QStringList cHeaders = {QStringLiteral("Factuur ID"),   QStringLiteral("Leverancier"),
                              QStringLiteral("Omschrijving"), QStringLiteral("FactuurBedrag"),
                              QStringLiteral("Van"),          QStringLiteral("T.e.m.")};

// Both grids are built here so that a row fits either one. Cells cannot be edited and one whole
// row is selected at a time, which lets MoveRow() work from the current row alone.
QTableWidget* NewGrid(QWidget* AParent, const char* AName) {
    auto* grid = new QTableWidget(0, 6, AParent);
    grid->setObjectName(QLatin1String(AName));
    grid->setHorizontalHeaderLabels(cHeaders);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setStyleSheet(QStringLiteral("QTableWidget { background: white; color: black; }"));
    const int widths[] = {120, 180, 300, 120, 150, 150};
    for (int c = 0; c < 6; ++c) {
        // The width is doubled after scaling: column 0 gets twice Scale192(120).
        grid->setColumnWidth(c, Scale192(widths[c], AParent) * 2);
    }
    return grid;
}

void SetRow(QTableWidget* AGrid, int ARow, const QStringList& ATexts) {
    for (int c = 0; c < 6; ++c) {
        // value() gives an empty text past the end of the list, so a short row leaves blank cells
        // instead of failing. The grid owns the item and deletes the one it replaces.
        auto* item = new QTableWidgetItem(ATexts.value(c));
        if (c == 3) {
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        AGrid->setItem(ARow, c, item);
    }
}

QStringList RowTexts(const QTableWidget* AGrid, int ARow) {
    QStringList texts;
    for (int c = 0; c < 6; ++c) {
        // A cell that was never filled has no item and reads as empty.
        texts << (AGrid->item(ARow, c) ? AGrid->item(ARow, c)->text() : QString());
    }
    return texts;
}

bool IsBlankRow(const QTableWidget* AGrid, int ARow) {
    return IsBlankSelectieRow(RowTexts(AGrid, ARow));
}

// Takes the texts of all rows out, sorts those copies and writes them back. The row count follows
// the sorted list. Selection is not carried along with a row, so a selected position may show
// another invoice afterwards.
void SortNatural(QTableWidget* AGrid) {
    std::vector<QStringList> all;
    for (int r = 0; r < AGrid->rowCount(); ++r) {
        all.push_back(RowTexts(AGrid, r));
    }
    const std::vector<QStringList> rows = SortedSelectieRows(all);
    AGrid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        SetRow(AGrid, r, rows[static_cast<size_t>(r)]);
    }
}
} // namespace

TFormFactuurSelectie::TFormFactuurSelectie(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormFactuurSelectie"));
    setWindowTitle(QStringLiteral("Facturen"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("Lijst Facturen"), this));
    GridFacturen = NewGrid(this, "GridFacturen");
    main->addWidget(GridFacturen, 1);
    auto* moves = new QHBoxLayout();
    QToolButton* btnDown = ToolButton(this, "btnDown", {.Arrow = Qt::DownArrow});
    QToolButton* btnUp = ToolButton(this, "btnUp", {.Arrow = Qt::UpArrow});
    moves->addStretch(1);
    moves->addWidget(btnDown);
    moves->addWidget(btnUp);
    moves->addStretch(1);
    main->addLayout(moves);
    main->addWidget(new QLabel(QStringLiteral("Te herverdelen facturen"), this));
    GridGekozen = NewGrid(this, "GridGekozen");
    main->addWidget(GridGekozen, 1);
    auto* buttons = new QHBoxLayout();
    auto* btnAnnuleren = new QPushButton(QStringLiteral("Annuleren"), this);
    auto* btnBekrachtigen = new QPushButton(QStringLiteral("Bekrachtigen"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnAnnuleren);
    buttons->addWidget(btnBekrachtigen);
    main->addLayout(buttons);
    setFixedSize(Scale192(2200, this), Scale192(1200, this));
    connect(btnDown, &QToolButton::clicked, this, &TFormFactuurSelectie::btnDownClick);
    connect(btnUp, &QToolButton::clicked, this, &TFormFactuurSelectie::btnUpClick);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBekrachtigen, &QPushButton::clicked, this, &QDialog::accept);
}

QStringList TFormFactuurSelectie::InvoiceRow(const TVerkoopDetail& ADetail) {
    return FactuurSelectieRow(ADetail, ProgramContext().Leveranciers());
}

// Appends without sorting or looking for duplicates; the lower grid is sorted only when a row is
// moved into it.
void TFormFactuurSelectie::AddChosen(const QStringList& ARow) {
    const int row = GridGekozen->rowCount();
    GridGekozen->setRowCount(row + 1);
    SetRow(GridGekozen, row, ARow);
}

QStringList TFormFactuurSelectie::ChosenIDs() const {
    QStringList ids;
    for (int r = 0; r < GridGekozen->rowCount(); ++r) {
        if (!IsBlankRow(GridGekozen, r)) {
            // The item can be used without a test because rows enter this grid through SetRow(),
            // which fills all six cells.
            ids << GridGekozen->item(r, 0)->text();
        }
    }
    return ids;
}

void TFormFactuurSelectie::FillCandidates() {
    GridFacturen->setRowCount(0);
    // With candidates 11, 12 and 13 and 12 already below, the upper grid gets 11 and 13.
    for (const TVerkoopDetail* detail : UnchosenCandidates(ApplicableInvoiceList, ChosenIDs())) {
        const int row = GridFacturen->rowCount();
        GridFacturen->setRowCount(row + 1);
        SetRow(GridFacturen, row, InvoiceRow(*detail));
    }
    if (GridFacturen->rowCount() > 0) {
        // Selecting the first row lets the down button work at once; without a current row
        // MoveRow() does nothing.
        GridFacturen->selectRow(0);
    }
}

void TFormFactuurSelectie::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // The fill waits for the show because the list and the earlier choices arrive after
    // construction. Showing the dialog again keeps the choices, as they are read from the lower
    // grid.
    FillCandidates();
}

void TFormFactuurSelectie::MoveRow(QTableWidget* AFrom, QTableWidget* ATo) {
    const int row = AFrom->currentRow();
    if (row < 0 || IsBlankRow(AFrom, row)) {
        return;
    }
    // The texts are copied first, since removing the row deletes its items.
    const QStringList texts = RowTexts(AFrom, row);
    AFrom->removeRow(row);
    const int at = ATo->rowCount();
    ATo->setRowCount(at + 1);
    SetRow(ATo, at, texts);
    SortNatural(ATo);
    AFrom->setFocus();
    if (AFrom->rowCount() > 0) {
        // The selection stays at the same position, so repeated clicks move one row after another.
        // When the last of three rows (index 2) leaves, two remain and min(2, 1) selects index 1.
        AFrom->selectRow(std::min(row, AFrom->rowCount() - 1));
    }
}

void TFormFactuurSelectie::btnDownClick() {
    MoveRow(GridFacturen, GridGekozen);
}

void TFormFactuurSelectie::btnUpClick() {
    MoveRow(GridGekozen, GridFacturen);
}
