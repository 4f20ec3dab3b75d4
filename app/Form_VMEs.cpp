/*
 * Lets the user pick an association from a grid filled by FillStringGrid, with the ID in column 0
 * and the name in column 1. The selected row is the only record of the choice: ID reads it back
 * from the cell text and SetID moves it. The dialog creates, edits and deletes nothing itself;
 * those buttons call handlers set by the owner.
 */
#include "Form_VMEs.h"

#include "Unit_VME.h"

#include "Unit_StringGrid.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormVMEList::TFormVMEList(QWidget* AParent) : QDialog(AParent) {
    setWindowTitle(QStringLiteral("Overzicht Actieve VME's"));
    setObjectName(QStringLiteral("FormVMEList"));
    StringGrid = new TStringGrid(this);
    StringGrid->SetColCount(2);
    StringGrid->SetRowCount(2);
    StringGrid->SetFixedRows(1);
    StringGrid->SetFixedCols(1);
    StringGrid->SetOptions(goRowSelect);
    StringGrid->SetColWidths(0, 70);
    StringGrid->SetColWidths(1, 360);
    // The press precedes the double-click, which carries no position, so the press notes whether
    // it hit a cell right of the fixed ID column.
    StringGrid->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint& APos) {
        int col = 0;
        int row = 0;
        FCanDblClick = StringGrid->MouseToCell(APos, col, row) && col > 0;
    };
    StringGrid->OnDblClick = [this] { StringGridDblClick(FCanDblClick ? 1 : 0); };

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
    connect(BitBtn_Nieuw, &QPushButton::clicked, this, [this] {
        if (OnNieuw) OnNieuw();
    });
    connect(BitBtn_Eigenschappen, &QPushButton::clicked, this, [this] {
        if (OnEigenschappen) OnEigenschappen();
    });
    connect(BitBtn_Verwijderen, &QPushButton::clicked, this, [this] {
        if (OnVerwijderen) OnVerwijderen();
    });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(group);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_Selecteer);
    buttons->addWidget(BitBtn_Annuleer);
    auto* layout = new QHBoxLayout(this);
    StringGrid->SetCells(0, 0, QStringLiteral("Ref."));
    StringGrid->SetCells(1, 0, QStringLiteral("Naam"));
    layout->addWidget(StringGrid, 1);
    layout->addLayout(buttons);
    resize(560, 420);
    UpdateButtons();
}

// Compares the full text including the ampersand: "&Nieuw" finds the button, "Nieuw" gives
// nullptr. The search also reaches the buttons inside the group box.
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
    // Keeps one data row below the header even without associations: 0 gives two rows, the second
    // blank, and 3 gives four. FCount holds the real number, as the row count can't tell 0 from 1.
    StringGrid->SetRowCount(std::max(1, FCount) + 1);
    for (int row = 1; row < StringGrid->RowCount(); ++row) {
        const TVME* vme = row <= FCount ? AVMEList.VME(row - 1) : nullptr;
        StringGrid->SetCells(0, row, vme ? QString::number(vme->ID()) : QString());
        StringGrid->SetCells(1, row, vme ? vme->Naam() : QString());
    }
    StringGrid->SetRow(1);
    UpdateButtons();
}

int TFormVMEList::ID() const {
    bool ok = false;
    const int id = StringGrid->Cells(0, StringGrid->Row()).trimmed().toInt(&ok);
    // The blank row of an empty list is no number and gives -1.
    return ok ? id : -1;
}

void TFormVMEList::SetID(int AID) {
    for (int row = 1; row < StringGrid->RowCount(); ++row) {
        bool ok = false;
        // A blank cell converts to 0, so without ok an AID of 0 would match it. When no row
        // matches, the selection stays where it was.
        if (StringGrid->Cells(0, row).trimmed().toInt(&ok) == AID && ok) {
            StringGrid->SetRow(row);
            return;
        }
    }
}

// Nothing signals that a handler was assigned, so one set after construction enables its button at
// the next call, such as from FillStringGrid.
void TFormVMEList::UpdateButtons() {
    const bool any = FCount > 0;
    BitBtn_Selecteer->setEnabled(any);
    BitBtn_Nieuw->setEnabled(static_cast<bool>(OnNieuw));
    BitBtn_Eigenschappen->setEnabled(any && OnEigenschappen);
    BitBtn_Verwijderen->setEnabled(any && OnVerwijderen);
}

void TFormVMEList::StringGridDblClick(int AColumn) {
    if (AColumn > 0) {
        accept();
    }
}
