#include "Form_VMEs.h"

#include "Unit_VME.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormVMEList::TFormVMEList(QWidget* AParent) : QDialog(AParent) {
    setWindowTitle(QStringLiteral("Overzicht Actieve VME's"));
    setObjectName(QStringLiteral("FormVMEList"));
    StringGrid = new QTableWidget(1, 2, this);
    StringGrid->setHorizontalHeaderLabels({QStringLiteral("Ref."), QStringLiteral("Naam")});
    StringGrid->verticalHeader()->hide();
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    StringGrid->setColumnWidth(0, 70);
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, &TFormVMEList::StringGridDblClick);

    auto* group = new QGroupBox(QStringLiteral("VME"), this);
    auto* groupLayout = new QVBoxLayout(group);
    BitBtn_Nieuw = new QPushButton(QStringLiteral("&Nieuw"), group);
    BitBtn_Eigenschappen = new QPushButton(QStringLiteral("&Eigenschappen"), group);
    BitBtn_Verwijderen = new QPushButton(QStringLiteral("&Verwijderen"), group);
    groupLayout->addWidget(BitBtn_Nieuw);
    groupLayout->addWidget(BitBtn_Eigenschappen);
    groupLayout->addWidget(BitBtn_Verwijderen);
    BitBtn_Selecteer = new QPushButton(QStringLiteral("&Selecteer"), this);
    BitBtn_Annuleer = new QPushButton(QStringLiteral("&Annuleer"), this);
    BitBtn_Selecteer->setDefault(true);
    connect(BitBtn_Selecteer, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_Annuleer, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(group);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_Selecteer);
    buttons->addWidget(BitBtn_Annuleer);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(StringGrid, 1);
    layout->addLayout(buttons);
    resize(560, 420);
    UpdateButtons();
}

QPushButton* TFormVMEList::Button(const QString& ACaption) const {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->text() == ACaption) {
            return button;
        }
    }
    return nullptr;
}

void TFormVMEList::FillStringGrid(const TVMEList& AVMEList) {
    FCount = AVMEList.Count();
    StringGrid->clearContents();
    StringGrid->setRowCount(std::max(1, FCount));
    for (int i = 0; i < FCount; ++i) {
        const TVME* vme = AVMEList.VME(i);
        StringGrid->setItem(i, 0, new QTableWidgetItem(QString::number(vme->ID())));
        StringGrid->setItem(i, 1, new QTableWidgetItem(vme->Naam()));
    }
    StringGrid->selectRow(0);
    UpdateButtons();
}

int TFormVMEList::ID() const {
    const int row = StringGrid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? StringGrid->item(row, 0) : nullptr;
    bool ok = false;
    const int id = item ? item->text().trimmed().toInt(&ok) : 0;
    return ok ? id : -1;
}

void TFormVMEList::SetID(int AID) {
    for (int row = 0; row < StringGrid->rowCount(); ++row) {
        const QTableWidgetItem* item = StringGrid->item(row, 0);
        bool ok = false;
        if (item && item->text().trimmed().toInt(&ok) == AID && ok) {
            StringGrid->selectRow(row);
            return;
        }
    }
}

void TFormVMEList::UpdateButtons() {
    const bool any = FCount > 0;
    BitBtn_Selecteer->setEnabled(any);
    BitBtn_Eigenschappen->setEnabled(any);
    BitBtn_Verwijderen->setEnabled(any);
}

void TFormVMEList::StringGridDblClick(int ARow, int AColumn) {
    if (AColumn == 0 || ARow < 0) {
        return;
    }
    StringGrid->selectRow(ARow);
    accept();
}
