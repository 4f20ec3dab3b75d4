/*
 * Shows the year's journals in a grid, one tab per kind, without a way to change them. The
 * constructor builds the controls and ends by showing the first tab; after that a change of tab
 * calls ShowTab, which asks for the rows of that kind and refills the same grid. The description
 * column is fitted last, as it gets the width the other columns leave, and it is fitted again when
 * the grid is resized.
 */
#include "Form_Dagboeken.h"

#include "Unit_MARLogic.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QStringList cTitles{QStringLiteral("Dagboek"), QStringLiteral("Beschrijving"),
                          QStringLiteral("Algemene Rekening"), QStringLiteral("Rekening ID")};
} // namespace

TFormDagboeken::TFormDagboeken(QWidget* AOwner) : QDialog(AOwner) {
    setWindowTitle(QStringLiteral("Overzicht Dagboeken"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(ProgramFont());
    auto* main = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    TabControl = new QTabBar(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    for (const char* tab : {"Verkopen", "Aankopen", "Financieel", "Diverse Verrichtingen"}) {
        TabControl->addTab(QString::fromUtf8(tab));
    }
    StringGrid = new TStringGrid(this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->SetFixedCols(0);
    StringGrid->SetFixedRows(1);
    StringGrid->SetOptions(goRowSelect);
    StringGrid->installEventFilter(this);
    left->addWidget(TabControl);
    left->addWidget(StringGrid, 1);
    middle->addLayout(left, 1);
    auto* right = new QVBoxLayout();
    btnAanmaken = new QPushButton(QStringLiteral("Aanmaken"), this);
    btnEigenschappen = new QPushButton(QStringLiteral("Eigenschappen"), this);
    btnVerwijderen = new QPushButton(QStringLiteral("Verwijderen"), this);
    // The journals come from the year's template and are never written back, so
    // these commands have nothing to act on.
    for (QPushButton* b : {btnAanmaken, btnEigenschappen, btnVerwijderen}) {
        b->setEnabled(false);
        right->addWidget(b);
    }
    right->addStretch(1);
    middle->addLayout(right);
    main->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    bottom->addWidget(btnOK);
    main->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after the tabs are added, as the first addTab already changes the current tab;
    // hence the explicit ShowTab(0) at the end.
    connect(TabControl, &QTabBar::currentChanged, this, &TFormDagboeken::ShowTab);
    resize(900, 520);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the dialog within the screen less its taskbar; resize must come first, since
        // rect() gives the size used here.
        move(screen->availableGeometry().center() - rect().center());
    }
    ShowTab(0);
}

// The tab order is the coding of the kinds: tab 0 is kind 1, tab 3 is kind 4. Some kinds have
// fewer columns, so the grid is resized on each change and the titles are cut to the same number.
void TFormDagboeken::ShowTab(int AIndex) {
    const auto kind = static_cast<uint8_t>(AIndex + 1);
    const QList<QStringList> rows = DagboekRows(ProgramContext().Dagboeken(), kind);
    const int cols = DagboekColumnCount(kind);
    TStringGrid::TSuspendSelect suspend(StringGrid);
    StringGrid->SetColCount(cols);
    // One row more than there are journals, for the titles in row 0.
    StringGrid->SetRowCount(rows.size() + 1);
    StringGrid->SetRowTexts(0, cTitles.mid(0, cols));
    for (int i = 0; i < rows.size(); ++i) {
        StringGrid->SetRowTexts(i + 1, rows[i]);
    }
    StringGrid->SetColWidths(0, 120);
    if (cols == 4) {
        StringGrid->SetColWidths(2, 150);
        StringGrid->SetColWidths(3, 150);
    }
    FitDescriptionColumn();
}

// Adds up the other columns with a grid line each and gives column 1 the rest, but at least 20.
// With widths 120, 150 and 150, lines of 1 and a client width of 800, the others take 423 and the
// description gets 800 - 423 - 1 = 376.
void TFormDagboeken::FitDescriptionColumn() {
    int others = 0;
    for (int c = 0; c < StringGrid->ColCount(); ++c) {
        if (c != 1) {
            others += StringGrid->ColWidths(c) + StringGrid->GridLineWidth();
        }
    }
    StringGrid->SetColWidths(1,
                             std::max(20, StringGrid->ClientWidth() - others - StringGrid->GridLineWidth()));
}

bool TFormDagboeken::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The description takes what the grid has left once the grid has its new size.
    // The filter runs before the grid lays out its viewport, so the fit waits a turn.
    if (AWatched == StringGrid && AEvent->type() == QEvent::Resize) {
        QTimer::singleShot(0, this, &TFormDagboeken::FitDescriptionColumn);
    }
    // The resize event is passed on, so the grid still handles it itself.
    return QDialog::eventFilter(AWatched, AEvent);
}
