#include "Form_AanpassingBoekjaar.h"

#include "Unit_Helpers.h"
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
    auto edit = [group] {
        auto* e = new QLineEdit(group);
        e->setReadOnly(true);
        e->setMinimumWidth(110);
        return e;
    };
    auto picker = [group] {
        auto* p = new QDateEdit(group);
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("d/MM/yyyy"));
        return p;
    };
    edOVR1 = edit();
    edAFS1 = edit();
    edOVR2 = edit();
    DateTimePicker_OVR2 = picker();
    DateTimePicker_AFS2 = picker();
    btnEenJaar = new QPushButton(QStringLiteral("1 jaar"), group);
    btnEenJaar->setToolTip(QStringLiteral("1 jaar vanaf OVR"));
    grid->addWidget(new QLabel(QStringLiteral("Huidige Periode: "), group), 0, 0);
    grid->addWidget(edOVR1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("t.e.m."), group), 0, 2);
    grid->addWidget(edAFS1, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Aanpassing Periode: "), group), 1, 0);
    // The start is shown as text or as a picker in the same place.
    grid->addWidget(edOVR2, 1, 1);
    grid->addWidget(DateTimePicker_OVR2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("t.e.m."), group), 1, 2);
    grid->addWidget(DateTimePicker_AFS2, 1, 3);
    grid->addWidget(btnEenJaar, 1, 4);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Bekrachtigen"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuleren"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(DateTimePicker_OVR2, &QDateEdit::dateChanged, this, [this] { UpdateEenJaar(); });
    connect(btnEenJaar, &QPushButton::clicked, this, [this] {
        const QDate end = ToQDate(EenJaarVanaf(OVR2()));
        if (end >= DateTimePicker_AFS2->minimumDate()) {
            DateTimePicker_AFS2->setDate(end);
        }
    });
}

void TFormAanpassingBoekjaar::Setup(TDate AOVR, TDate AAFS, bool AStartChangeable, TDate AMaxStart, TDate AMinEnd) {
    edOVR1->setText(DatumToStr(AOVR));
    edAFS1->setText(DatumToStr(AAFS));
    edOVR2->setText(DatumToStr(AOVR));
    edOVR2->setVisible(!AStartChangeable);
    DateTimePicker_OVR2->setVisible(AStartChangeable);
    if (AMaxStart > 0) {
        DateTimePicker_OVR2->setMaximumDate(ToQDate(AMaxStart));
    }
    if (AMinEnd > 0) {
        DateTimePicker_AFS2->setMinimumDate(ToQDate(AMinEnd));
    }
    DateTimePicker_OVR2->setDate(ToQDate(AOVR));
    DateTimePicker_AFS2->setDate(ToQDate(AAFS));
    UpdateEenJaar();
}

TDate TFormAanpassingBoekjaar::OVR2() const {
    return FromQDate(DateTimePicker_OVR2->date());
}

TDate TFormAanpassingBoekjaar::AFS2() const {
    return FromQDate(DateTimePicker_AFS2->date());
}

void TFormAanpassingBoekjaar::UpdateEenJaar() {
    btnEenJaar->setEnabled(ToQDate(EenJaarVanaf(OVR2())) >= DateTimePicker_AFS2->minimumDate());
}
