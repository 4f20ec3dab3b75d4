/*
 * Collects the link, name and date of one meeting document and closes with OK only when
 * AVEntryRefusal raises no objection. The constructor lays the fields out in the base dialog's
 * content area and fills PickFile with a standard file dialog. The folder button goes through
 * PickFile and writes its answer into the link field, which can also be typed in. accept() passes
 * the three texts to the check as they stand; a refusal shows its message and leaves the dialog
 * open.
 */
#include "Form_AV.h"

#include "Unit_AVLogic.h"
#include "Unit_Dlg.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_VerslagenAV.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TFormAV::TFormAV(QWidget* AOwner) : TFormBaseParentDialog(AOwner) {
    setWindowTitle(QStringLiteral("Ingave Document AV"));
    generalLabelTitle->setText(QStringLiteral("Algemene Vergadering"));
    BitBtnBekrachtigen->setText(QStringLiteral("Ok"));
    BitBtnAnnuleren->setText(QStringLiteral("Cancel"));
    edLink = new QLineEdit(ContentArea);
    spdbtnLink = ToolButton(ContentArea, "", {.Icon = QStyle::SP_DirOpenIcon});
    ComboBox1 = new QComboBox(ContentArea);
    // The two items are only suggestions: any other name can be typed, which is why accept() reads
    // currentText() and not an index.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("Algemene Vergadering"), QStringLiteral("Bijzondere AV")});
    ComboBox1->setCurrentText(QStringLiteral("Algemene Vergadering"));
    edDatum = new TDateField(ContentArea);
    edDatum->setObjectName(QStringLiteral("edDatum"));
    edDatum->AllowBlank();
    edDatum->setMaximumWidth(260);
    auto* grid = new QGridLayout(ContentArea);
    grid->setContentsMargins(24, 24, 24, 12);
    grid->addWidget(new QLabel(QStringLiteral("Link"), ContentArea), 0, 0);
    grid->addWidget(edLink, 0, 1);
    grid->addWidget(spdbtnLink, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Naam"), ContentArea), 1, 0);
    grid->addWidget(ComboBox1, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Datum"), ContentArea), 2, 0);
    grid->addWidget(edDatum, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    connect(spdbtnLink, &QToolButton::clicked, this, &TFormAV::spdbtnLinkClick);
    PickFile = [this](const QString& ATitle, const QString& AFilter, const QString& ACurrent) {
        // Qt wants the current path before the filter, the reverse of PickFile's own order.
        return QFileDialog::getOpenFileName(this, ATitle, ACurrent, AFilter);
    };
    resize(1300, 560);
}

void TFormAV::SetCaption(const QString& ACaption) {
    setWindowTitle(ACaption);
}

void TFormAV::spdbtnLinkClick() {
    const QString file = PickFile(QStringLiteral("Selecteer Document Algemene Vergadering"),
                                  QStringLiteral("PDF files (*.pdf);;Word docs (*.docx);;All files (*)"),
                                  ExistingDocFile(edLink->text().trimmed()));
    // An empty answer means that no file was chosen, so a link already in the field is kept.
    if (!file.isEmpty()) {
        edLink->setText(file);
    }
}

void TFormAV::accept() {
    const TAVRefusal refusal = AVEntryRefusal(edLink->text(), ComboBox1->currentText(), edDatum->text());
    if (refusal.Field == TAVField::None) {
        TFormBaseParentDialog::accept();
        return;
    }
    ShowDlg(QString(), QString(), refusal.Text, mtError, Btn(mbOK));
    // The casts give the three branches one common type. Any refusal that is not about the link or
    // the name puts the focus on the date.
    QWidget* field = refusal.Field == TAVField::Link   ? static_cast<QWidget*>(edLink)
                     : refusal.Field == TAVField::Naam ? static_cast<QWidget*>(ComboBox1)
                                                       : static_cast<QWidget*>(edDatum);
    field->setFocus();
}
