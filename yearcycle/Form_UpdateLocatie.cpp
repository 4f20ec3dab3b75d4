/*
 * Asks for a new folder for the documents in a list and moves their links there on OK. SetDocList
 * has to be called before the dialog runs, as it supplies both the list and the current folder.
 * The list is changed in place by accept; cancelling leaves it alone.
 */
#include "Form_UpdateLocatie.h"

#include "Unit_AffairsWidgets.h"
#include "Unit_ScreenHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TFormUpdateLocatie::TFormUpdateLocatie(QWidget* AOwner) : TFormBaseParentDialog(AOwner) {
    setWindowTitle(QStringLiteral("Update Locatie Verslagen Vergaderingen"));
    FormCreate();
    BitBtnBekrachtigen->setText(QStringLiteral("Ok"));
    BitBtnAnnuleren->setText(QStringLiteral("Cancel"));
    lblVME = new QLabel(ContentArea);
    MakeBold(lblVME);
    edHuidigeLocatie = new QLineEdit(ContentArea);
    edHuidigeLocatie->setReadOnly(true);
    edNieuweLocatie = new QLineEdit(ContentArea);
    spdbtnFolder = ToolButton(ContentArea, "", {.Icon = QStyle::SP_DirOpenIcon});
    auto* grid = new QGridLayout(ContentArea);
    grid->setContentsMargins(24, 24, 24, 12);
    AddFieldRow(*grid, 0, QStringLiteral("VME:"), lblVME);
    AddFieldRow(*grid, 1, QStringLiteral("Huidige Locatie Verslagen:"), edHuidigeLocatie);
    AddFieldRow(*grid, 2, QStringLiteral("Locatie vervangen door:"), edNieuweLocatie, spdbtnFolder);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    connect(spdbtnFolder, &QToolButton::clicked, this, &TFormUpdateLocatie::spdbtnFolderClick);
    // Only a default: the function can be replaced after construction, because the click handler
    // reads it at the moment of the click.
    PickFolder = FolderDialog(this, QStringLiteral("Nieuwe locatie Facturen"));
    resize(1500, 560);
}

// The list is not owned and must outlive the dialog. With nullptr the current folder is blank and
// OK changes nothing.
void TFormUpdateLocatie::SetDocList(TDocList* AList) {
    FDocList = AList;
    edHuidigeLocatie->setText(AList ? CommonDocFolder(*AList) : QString());
}

void TFormUpdateLocatie::SetVMEName(const QString& AName) {
    lblVME->setText(AName);
}

void TFormUpdateLocatie::spdbtnFolderClick() {
    PickFolderInto(*edNieuweLocatie, PickFolder);
}

void TFormUpdateLocatie::accept() {
    // Both folders are stored before the dialog closes, so the caller can read them along with the
    // count afterwards. Without a list the count is 0.
    FOldLocation = edHuidigeLocatie->text();
    FNewLocation = edNieuweLocatie->text().trimmed();
    FChanged = FDocList ? RelocateDocLinks(*FDocList, FOldLocation, FNewLocation) : 0;
    TFormBaseParentDialog::accept();
}
