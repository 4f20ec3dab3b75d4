/*
 * Lets the user adjust one owner's call for funds by hand. The dialog holds no data of its own:
 * the caller fills the public fields, runs it and reads them back after OK. Nothing is checked or
 * stored here.
 */
#include "Form_UpdateOpvraging.h"

#include "Unit_AffairsWidgets.h"

#include "Unit_DateField.h"
#include "Unit_FieldOrder.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The object name makes the field findable by name. A field made with AEnabled false cannot be
// typed in, but code can still fill or clear it.
QLineEdit* Edit(QWidget* AParent, const char* AName, bool AEnabled = true) {
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setEnabled(AEnabled);
    return e;
}
} // namespace

TFormUpdateOpvraging::TFormUpdateOpvraging(QWidget* AOwner) : QDialog(AOwner) {
    setWindowTitle(QStringLiteral("Update Opvraging"));
    setObjectName(QStringLiteral("FormUpdateOpvraging"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("Manuele Aanpassing Status Opvraging"), this);
    MakeBold(header);
    layout->addWidget(header);

    auto* form = new QFormLayout;
    edID = Edit(this, "edID", false);
    edNaam = Edit(this, "edNaam", false);
    auto* owner = new QHBoxLayout;
    owner->addWidget(edID, 1);
    owner->addWidget(edNaam, 3);
    form->addRow(QStringLiteral("Eigenaar"), owner);
    edBedrag = Edit(this, "edBedrag", false);
    edBedrag->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Bedrag Opvraging"), edBedrag);
    cbVoldaan = new QCheckBox(QStringLiteral("Voldaan"), this);
    cbVoldaan->setObjectName(QStringLiteral("cbVoldaan"));
    form->addRow(QString(), cbVoldaan);
    edInfo = Edit(this, "edInfo");
    form->addRow(QStringLiteral("Info"), edInfo);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("BetalingsInfo"), this);
    auto* pay = new QFormLayout(group);
    cp_BetaalDatum = new TDateField(group);
    cp_BetaalDatum->setObjectName(QStringLiteral("cp_BetaalDatum"));
    cp_BetaalDatum->setCalendarPopup(false);
    // The date may be blank, which ClearBetalingsInfo needs to show that there is no payment date.
    cp_BetaalDatum->AllowBlank();
    auto* vandaag = new QPushButton(QStringLiteral("Vandaag"), group);
    MarkSpeedButton(vandaag);
    // The date is asked for at the click, so a dialog left open past midnight still fills in the
    // right day.
    connect(vandaag, &QPushButton::clicked, this, [this] { cp_BetaalDatum->setDate(QDate::currentDate()); });
    auto* date = new QHBoxLayout;
    date->addWidget(cp_BetaalDatum, 1);
    date->addWidget(vandaag);
    pay->addRow(QStringLiteral("Betaaldatum"), date);
    edReferentie = Edit(group, "edReferentie", false);
    pay->addRow(QStringLiteral("Ref. Zichtrekening"), edReferentie);
    edBeschrijving = Edit(group, "edBeschrijving");
    pay->addRow(QStringLiteral("Beschrijving"), edBeschrijving);
    edMededeling = Edit(group, "edMededeling");
    pay->addRow(QStringLiteral("Mededeling"), edMededeling);
    edDocNr = Edit(group, "edDocNr", false);
    pay->addRow(QStringLiteral("DocNr"), edDocNr);
    auto* clear = new QPushButton(QStringLiteral("Clear BetalingsInfo"), group);
    // Also empties the disabled reference and document number, which the user cannot clear by
    // typing.
    connect(clear, &QPushButton::clicked, this, &TFormUpdateOpvraging::ClearBetalingsInfo);
    pay->addRow(QString(), clear);
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes straight to QDialog::accept, so any input closes the dialog and judging it is up to
    // the caller.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(560);

    edID->clear();
    edNaam->clear();
    edBedrag->clear();
    edInfo->clear();
    // Comes last because it uses fields from the payment group, which must exist by then. It also
    // puts the date field on blank as its starting state.
    ClearBetalingsInfo();
}

// Leaves the paid mark, the info text and the owner's data as they are. The change is in the
// fields alone until the caller takes it over.
void TFormUpdateOpvraging::ClearBetalingsInfo() {
    cp_BetaalDatum->SetBlank();
    edReferentie->clear();
    edBeschrijving->clear();
    edMededeling->clear();
    edDocNr->clear();
}
