/*
 * Lists the folder settings in a two-column grid, caption left and value right, taken pair by pair
 * from ConfigRows. The constructor, SetConfig and showEvent each run FillGrid, which reads the
 * settings again instead of keeping a copy. Only the pointer is held, so the settings object must
 * stay alive while the dialog can still be shown or refilled.
 */
#include "Form_ShowConfig.h"

#include "Unit_About.h"
#include "Unit_GridHelpers.h"
#include "Unit_StringGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormShowConfig::TFormShowConfig(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormShowConfig"));
    setWindowTitle(QStringLiteral("Folder Locations"));
    StringGrid = new TStringGrid(this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->SetFixedRows(0);
    StringGrid->SetFixedCols(0);
    StringGrid->SetColCount(2);
    // The grid is sized once, without settings. FillGrid writes by index and never resizes, so it
    // relies on ConfigRows giving as many rows for real settings as for nullptr.
    StringGrid->SetRowCount(static_cast<int>(ConfigRows(nullptr).size()));
    StringGrid->SetColWidths(0, 180);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid, 1);
    layout->addLayout(bottom);
    resize(900, 380);
    FillGrid();
}

void TFormShowConfig::SetConfig(const TConfig* AConfig) {
    FConfig = AConfig;
    FillGrid();
}

void TFormShowConfig::FillGrid() {
    const auto rows = ConfigRows(FConfig);
    for (size_t i = 0; i < rows.size(); ++i) {
        StringGrid->SetCells(0, static_cast<int>(i), rows[i].first);
        StringGrid->SetCells(1, static_cast<int>(i), rows[i].second);
    }
}

void TFormShowConfig::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // Settings edited while the window was hidden appear on the next show.
    FillGrid();
    LastColumnWidth(StringGrid, 0, true);
}
