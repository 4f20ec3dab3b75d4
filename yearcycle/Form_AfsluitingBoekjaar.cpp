/*
 * Asks for the end of the next fiscal period, with the current period and the new start shown as
 * plain text. The caller fills the dialog through the setters and reads AFS2() after OK. SetOVR2()
 * has to come before SetAFS2(), because the new start is both the picker's minimum and the value
 * that an end is tested against. The one-year button computes an end from that same start.
 */
#include "Form_AfsluitingBoekjaar.h"

#include "Unit_Helpers.h"
#include "Unit_PeriodeWidgets.h"
#include "Unit_VoorlopigeAfsluiting.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormAfsluitingBoekjaar::TFormAfsluitingBoekjaar(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("FormAfsluitingBoekjaar"));
    setWindowTitle(QStringLiteral("Nieuw Boekjaar"));
    auto* layout = new QVBoxLayout(this);
    lblHeader = new QLabel(this);
    QFont bold = lblHeader->font();
    bold.setBold(true);
    // Relative to the default font, so 10 points become 12.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblHeader->setFont(bold);
    layout->addWidget(lblHeader);

    auto* group = new QGroupBox(QStringLiteral("Boekhoudperiode"), this);
    auto* grid = new QGridLayout(group);
    edOVR1 = PeriodeDateEdit(group, "edOVR1");
    edAFS1 = PeriodeDateEdit(group, "edAFS1");
    edOVR2 = PeriodeDateEdit(group, "edOVR2");
    DateTimePicker_AFS2 = PeriodePicker(group, "DateTimePicker_AFS2");
    btnEenJaar = EenJaarButton(group);
    AddPeriodeRow(grid, 0, QStringLiteral("Huidige Periode: "), edOVR1, edAFS1);
    AddPeriodeRow(grid, 1, QStringLiteral("Nieuwe Periode: "), edOVR2, DateTimePicker_AFS2);
    grid->addWidget(btnEenJaar, 1, 4);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("Bekrachtigen"), this);
    btnCancel = new QPushButton(QStringLiteral("Annuleren"), this);
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEenJaar, &QPushButton::clicked, this, [this] { EenJaarClick(); });
}

void TFormAfsluitingBoekjaar::SetVMENaam(const QString& AValue) {
    lblHeader->setText(QStringLiteral("Afsluiten Boekhoudperiode ") + AValue);
}

void TFormAfsluitingBoekjaar::SetOVR1(TDate AValue) {
    edOVR1->setText(DatumToStr(AValue));
}

void TFormAfsluitingBoekjaar::SetAFS1(TDate AValue) {
    edAFS1->setText(DatumToStr(AValue));
}

void TFormAfsluitingBoekjaar::SetOVR2(TDate AValue) {
    // The field only holds the start as text; the date itself is kept for the test in SetAFS2()
    // and for the one-year button.
    FOVR2 = AValue;
    edOVR2->setText(DatumToStr(AValue));
    // An end that already stands before the new minimum is moved up to it by the picker.
    DateTimePicker_AFS2->setMinimumDate(ToQDate(AValue));
}

void TFormAfsluitingBoekjaar::SetAFS2(TDate AValue) {
    // An earlier date is dropped and the picker keeps what it had. The start day itself is
    // accepted, which gives a period of one day.
    if (AValue >= FOVR2) {
        DateTimePicker_AFS2->setDate(ToQDate(AValue));
    }
}

TDate TFormAfsluitingBoekjaar::AFS2() const {
    return FromQDate(DateTimePicker_AFS2->date());
}

void TFormAfsluitingBoekjaar::EenJaarClick() {
    // Goes through SetAFS2(), so a computed end meets the same test as one set by the caller.
    SetAFS2(EenJaarVanaf(FOVR2));
}
