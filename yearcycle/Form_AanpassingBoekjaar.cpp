/*
 * Shows the current fiscal period as text and lets its end, and sometimes its start, be changed
 * with date pickers. Setup() fills both rows and sets the limits, and should run before the dialog
 * is shown. The start picker drives the one-year button: each change of the start decides anew
 * whether a full year from it is still an allowed end. After OK the caller reads the new period
 * through OVR2() and AFS2(); nothing is stored here.
 */
#include "Form_AanpassingBoekjaar.h"

#include "Unit_Helpers.h"
#include "Unit_PeriodeWidgets.h"
#include "Unit_VoorlopigeAfsluiting.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormAanpassingBoekjaar::TFormAanpassingBoekjaar(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("FormAanpassingBoekjaar"));
    setWindowTitle(QStringLiteral("Boekjaar"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("Aanpassing Boekhoudperiode"), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);
    auto* group = new QGroupBox(QStringLiteral("Boekhoudperiode"), this);
    auto* grid = new QGridLayout(group);
    edOVR1 = PeriodeDateEdit(group, "edOVR1");
    edAFS1 = PeriodeDateEdit(group, "edAFS1");
    edOVR2 = PeriodeDateEdit(group, "edOVR2");
    DateTimePicker_OVR2 = PeriodePicker(group, "DateTimePicker_OVR2");
    DateTimePicker_AFS2 = PeriodePicker(group, "DateTimePicker_AFS2");
    btnEenJaar = EenJaarButton(group);
    AddPeriodeRow(grid, 0, QStringLiteral("Huidige Periode: "), edOVR1, edAFS1);
    AddPeriodeRow(grid, 1, QStringLiteral("Aanpassing Periode: "), edOVR2, DateTimePicker_AFS2);
    // The start is shown as text or as a picker in the same place.
    grid->addWidget(DateTimePicker_OVR2, 1, 1);
    grid->addWidget(btnEenJaar, 1, 4);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Bekrachtigen"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuleren"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The end that the button would set is counted from the start, so a new start can make the
    // button usable or not.
    connect(DateTimePicker_OVR2, &QDateEdit::dateChanged, this, [this] { UpdateEenJaar(); });
    connect(btnEenJaar, &QPushButton::clicked, this, [this] {
        const QDate end = ToQDate(EenJaarVanaf(OVR2()));
        // Without this test the picker would pull a date that is too early up to its minimum, and
        // the result would not be the end that was computed.
        if (end >= DateTimePicker_AFS2->minimumDate()) {
            DateTimePicker_AFS2->setDate(end);
        }
    });
}

void TFormAanpassingBoekjaar::Setup(TDate AOVR, TDate AAFS, bool AStartChangeable, TDate AMaxStart,
                                    TDate AMinEnd) {
    edOVR1->setText(DatumToStr(AOVR));
    edAFS1->setText(DatumToStr(AAFS));
    edOVR2->setText(DatumToStr(AOVR));
    // Exactly one of the two start fields is visible, as they share one grid cell.
    edOVR2->setVisible(!AStartChangeable);
    DateTimePicker_OVR2->setVisible(AStartChangeable);
    // The limits are set before the dates, so a date outside them is moved to the nearest limit
    // when it is set.
    if (AMaxStart > 0) {
        DateTimePicker_OVR2->setMaximumDate(ToQDate(AMaxStart));
    }
    if (AMinEnd > 0) {
        DateTimePicker_AFS2->setMinimumDate(ToQDate(AMinEnd));
    }
    DateTimePicker_OVR2->setDate(ToQDate(AOVR));
    DateTimePicker_AFS2->setDate(ToQDate(AAFS));
    // Called by hand because dateChanged is not sent when the start stays the same, while the
    // earliest end may have changed.
    UpdateEenJaar();
}

TDate TFormAanpassingBoekjaar::OVR2() const {
    // Reads the picker even when it is hidden behind the text field; Setup() sets it in both
    // cases.
    return FromQDate(DateTimePicker_OVR2->date());
}

TDate TFormAanpassingBoekjaar::AFS2() const {
    return FromQDate(DateTimePicker_AFS2->date());
}

void TFormAanpassingBoekjaar::UpdateEenJaar() {
    // If a year from the start ends on 31/12/2025 and the earliest end is 31/03/2026, the button
    // is off; an end on the earliest day itself leaves it on.
    btnEenJaar->setEnabled(ToQDate(EenJaarVanaf(OVR2())) >= DateTimePicker_AFS2->minimumDate());
}
