#include "Form_UpdateLocatie.h"

#include "Unit_AffairsWidgets.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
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
    spdbtnFolder = new QToolButton(ContentArea);
    spdbtnFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    auto* grid = new QGridLayout(ContentArea);
    grid->setContentsMargins(24, 24, 24, 12);
    grid->addWidget(new QLabel(QStringLiteral("VME:"), ContentArea), 0, 0);
    grid->addWidget(lblVME, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Huidige Locatie Verslagen:"), ContentArea), 1, 0);
    grid->addWidget(edHuidigeLocatie, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Locatie vervangen door:"), ContentArea), 2, 0);
    grid->addWidget(edNieuweLocatie, 2, 1);
    grid->addWidget(spdbtnFolder, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    connect(spdbtnFolder, &QToolButton::clicked, this, &TFormUpdateLocatie::spdbtnFolderClick);
    PickFolder = [this](const QString& AStart) {
        QFileDialog dialog(this, QStringLiteral("Nieuwe locatie Facturen"), AStart);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Selecteren"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    resize(1500, 560);
}

void TFormUpdateLocatie::SetDocList(TDocList* AList) {
    FDocList = AList;
    edHuidigeLocatie->setText(AList ? CommonDocFolder(*AList) : QString());
}

void TFormUpdateLocatie::SetVMEName(const QString& AName) {
    lblVME->setText(AName);
}

void TFormUpdateLocatie::spdbtnFolderClick() {
    const QString typed = edNieuweLocatie->text().trimmed();
    const QString start = QFileInfo(typed).isDir() ? typed : QCoreApplication::applicationDirPath();
    const QString folder = PickFolder(start);
    if (!folder.isEmpty()) {
        edNieuweLocatie->setText(folder);
    }
}

void TFormUpdateLocatie::accept() {
    FOldLocation = edHuidigeLocatie->text();
    FNewLocation = edNieuweLocatie->text().trimmed();
    FChanged = FDocList ? RelocateDocLinks(*FDocList, FOldLocation, FNewLocation) : 0;
    TFormBaseParentDialog::accept();
}
