/*
 * Collects one miscellaneous line for an owner or supplier, new or loaded from an existing line,
 * and offers it through Values() once OK has passed the check. The combo box governs the party: a
 * change of kind drops the former party, after which ShowParty adapts the pickers and the
 * checkbox. PartyPicked turns a choice into an ID, shows it through SetID and looks up the ledger
 * account of a supplier. A caller sets the kind first and the ID and ledger account after it,
 * because a change of kind clears both. The update flag must be set before the dialog is shown,
 * since showEvent applies it.
 */
#include "Form_InvoerDV.h"

#include "Unit_BankVerrichting.h"
#include "Unit_BookingWidgets.h"
#include "Unit_Dagboeken.h"
#include "Unit_DateTime.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFormInvoerDV::TFormInvoerDV(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormInvoerDV"));
    setWindowTitle(QStringLiteral("DV"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitleLabel(this, QStringLiteral("Invoer Diverse Verrichting")));

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Boekdatum"), this), row, 0);
    grid->addLayout(BuildDateRow(this, dtpDatum), row++, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Nr"), this), row, 0);
    edNr = new QLineEdit(this);
    edNr->setReadOnly(true);
    edNr->setMaximumWidth(100);
    grid->addWidget(edNr, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tegenpartij"), this), row, 0);
    cbTegenpartij = new QComboBox(this);
    cbTegenpartij->addItems({QStringLiteral("Eigenaar"), QStringLiteral("Leverancier")});
    cbTegenpartij->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(cbTegenpartij, row, 1);
    btnEigenaar =
        ToolButton(this, "", {.Text = QStringLiteral("..."), .Hint = QStringLiteral("Eigenaar kiezen")});
    btnLeverancier =
        ToolButton(this, "", {.Text = QStringLiteral("..."), .Hint = QStringLiteral("Leverancier kiezen")});
    edID = new QLineEdit(this);
    edID->setReadOnly(true);
    edID->setMaximumWidth(110);
    edNaam = new QLineEdit(this);
    edNaam->setReadOnly(true);
    auto* party = new QHBoxLayout;
    party->addWidget(btnEigenaar);
    party->addWidget(btnLeverancier);
    party->addWidget(edID);
    party->addWidget(edNaam, 1);
    grid->addLayout(party, row++, 2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Bedrag"), this), row, 0);
    edBedrag = new QLineEdit(this);
    grid->addWidget(edBedrag, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mededeling"), this), row, 0);
    edMededeling = new QLineEdit(this);
    // The limit also holds for texts set by code: SetMededeling trims first, and whatever then
    // goes beyond 40 characters is cut off, so Mededeling() returns the shortened text.
    edMededeling->setMaxLength(40);
    grid->addWidget(edMededeling, row++, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Extra Info"), this), row, 0, Qt::AlignTop);
    memInfo = new QPlainTextEdit(this);
    memInfo->setMaximumHeight(70);
    grid->addWidget(memInfo, row++, 1, 1, 4);
    cbNietTonen = new QCheckBox(QStringLiteral("Niet tonen in afrekening"), this);
    grid->addWidget(cbNietTonen, row++, 1, 1, 4);
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);

    layout->addLayout(BuildOkCancelRow(this, btnOK, btnCancel));
    FAmount = new TAmountBox(edBedrag, edMededeling);
    // Qt hides a visible window when its flags change, so this belongs in the constructor, before
    // the first show.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(600, 330);

    // Selected before the signal is connected, so TegenpartijChanged does not run yet. Index 1
    // matches the initial value of FTegenpartijItemIndex, and the ShowParty call at the end brings
    // the buttons in line with it.
    cbTegenpartij->setCurrentIndex(1);
    connect(cbTegenpartij, &QComboBox::currentIndexChanged, this, &TFormInvoerDV::TegenpartijChanged);
    connect(btnEigenaar, &QToolButton::clicked, this, [this] {
        if (PickParty) PartyPicked(PickParty(tpEigenaar, edID->text().trimmed()));
    });
    connect(btnLeverancier, &QToolButton::clicked, this, [this] {
        // Passes the short reference shown in the box, not FID, because that is how PickParty
        // identifies a supplier.
        if (PickParty) PartyPicked(PickParty(tpLeverancier, edID->text().trimmed()));
    });
    connect(edMededeling, &QLineEdit::editingFinished, this, [this] {
        edMededeling->setText(edMededeling->text().trimmed());
        MarkRequired();
    });
    connect(edMededeling, &QLineEdit::textChanged, this, [this] { MarkRequired(); });
    connect(btnOK, &QPushButton::clicked, this, &TFormInvoerDV::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FCanClose = true;
        reject();
    });
    ShowParty();
}

TDate TFormInvoerDV::Invoerdatum() const {
    return FromQDate(dtpDatum->date());
}

void TFormInvoerDV::SetInvoerdatum(TDate ADate) {
    dtpDatum->setDate(ToQDate(ADate));
}

// Keeps the number and its read-only display together; Values() reads FDocNr and never parses the
// box.
void TFormInvoerDV::SetDocNr(int ADocNr) {
    FDocNr = ADocNr;
    edNr->setText(QString::number(ADocNr));
}

TCharacter TFormInvoerDV::Tegenpartij() const {
    return PartyOfKindIndex(cbTegenpartij->currentIndex());
}

// Kinds other than owner and supplier are ignored and leave the selection as it was. A real change
// runs TegenpartijChanged at once, which also wipes a ledger account set earlier, for instance by
// SetBetaling.
void TFormInvoerDV::SetTegenpartij(TCharacter AKind) {
    if (AKind == tpEigenaar || AKind == tpLeverancier) {
        cbTegenpartij->setCurrentIndex(AKind == tpEigenaar ? 0 : 1);
    }
}

// Looks the ID up among the parties of the current kind, so the kind must be right beforehand. FID
// takes AID even when the lookup finds nobody; the boxes then stay empty and are marked as
// required, because MarkRequired goes by edID. The ledger account is not touched.
void TFormInvoerDV::SetID(const QString& AID) {
    FID = AID;
    edID->clear();
    edNaam->clear();
    const TModelContext& c = ModelContext();
    if (Tegenpartij() == tpEigenaar) {
        if (const TEigenaar* owner = c.Eigenaars().Owner(AID)) {
            edID->setText(owner->ID());
            edNaam->setText(owner->Titel());
        }
    } else if (Tegenpartij() == tpLeverancier) {
        if (const TLeverancier* supplier = c.Leveranciers().FindLeverancier(AID)) {
            edID->setText(supplier->ShortRef());
            edNaam->setText(supplier->Naam());
        }
    }
    MarkRequired();
}

void TFormInvoerDV::PartyPicked(const QString& AChosen) {
    const TModelContext& c = ModelContext();
    const bool supplier = Tegenpartij() == tpLeverancier;
    // A supplier is picked by short reference but stored by ID, so it is translated first; an
    // owner's choice already is the ID.
    const QString id = supplier ? c.Leveranciers().GetID(AChosen) : AChosen;
    FID.clear();
    // A choice that does not exist for this kind goes on as an empty string, which clears the
    // party. FID is then empty too, and that skips the ledger account lookup below.
    SetID(PartyExists(c, Tegenpartij(), id) ? id : QString());
    if (supplier && !FID.isEmpty()) {
        // An account that is no longer in the chart must not stop the dialog: the
        // supplier stays chosen and the booking goes without a ledger account.
        try {
            FAlgemeneRekening = DVAlgemeneRekening(c, FID);
        } catch (const EMervaloError& e) {
            FAlgemeneRekening.clear();
            ShowDlg(QString(), QString(), e.Message(), mtError, Buttons(mbOK));
        }
    }
    edBedrag->setFocus();
}

Currency TFormInvoerDV::Bedrag() const {
    return FAmount->Value();
}

void TFormInvoerDV::SetBedrag(Currency AValue) {
    FAmount->SetValue(AValue);
}

QString TFormInvoerDV::Mededeling() const {
    return edMededeling->text().trimmed();
}

void TFormInvoerDV::SetMededeling(const QString& AValue) {
    edMededeling->setText(AValue.trimmed());
    MarkRequired();
}

QString TFormInvoerDV::Info() const {
    return memInfo->toPlainText().trimmed();
}

void TFormInvoerDV::SetInfo(const QString& AValue) {
    memInfo->setPlainText(AValue);
}

// The kind is tested as well as the tick, so a supplier's line never carries this option.
bool TFormInvoerDV::NotShowInAfrekening() const {
    return Tegenpartij() == tpEigenaar && cbNietTonen->isChecked();
}

// Copies the line into the fields and keeps the pointer for Betaling(); the line itself is not
// changed here. Null only resets the pointer and leaves the fields alone. The party is not taken
// from the line, so the caller sets kind and ID separately.
void TFormInvoerDV::SetBetaling(TBetalingsInfo* ALine) {
    FBetalingsInfo = ALine;
    if (!ALine) {
        return;
    }
    // Only a notice: the values are loaded even when the dagboek is absent or has another ID.
    if (!ALine->Dagboek() || ALine->Dagboek()->ID() != 4) {
        ShowDlg(QString(), QString(), QStringLiteral("SetbetalingsInfo: invalid dagboek"), mtInformation,
                Buttons(mbOK));
    }
    SetInvoerdatum(ALine->Datum());
    SetDocNr(ALine->DocNr());
    SetBedrag(ALine->Bedrag());
    FAlgemeneRekening = ALine->MAR();
    SetMededeling(ALine->Mededeling());
    SetInfo(ALine->Info());
}

// The party comes from FID, not from the box, which shows a short reference for a supplier.
// Nothing is validated here; btnOKClick passes the result to CheckInvoerDV.
TDVValues TFormInvoerDV::Values() const {
    TDVValues v;
    v.Datum = Invoerdatum();
    v.Tegenpartij = Tegenpartij();
    v.ID = FID;
    v.Bedrag = Bedrag();
    v.Mededeling = Mededeling();
    v.Info = Info();
    v.DocNr = FDocNr;
    v.AlgemeneRekening = AlgemeneRekening();
    v.NotShowInAfrekening = NotShowInAfrekening();
    return v;
}

void TFormInvoerDV::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // A line being changed keeps its kind of party, so the combo box is locked and ShowParty hides
    // both pickers. SetUpdateDV merely stores the flag, which is why it takes effect here.
    cbTegenpartij->setEnabled(!FUpdateDV);
    if (!FUpdateDV) {
        FTegenpartijItemIndex = cbTegenpartij->currentIndex();
    }
    ShowParty();
}

void TFormInvoerDV::TegenpartijChanged() {
    // ID and ledger account belong to the former kind. Going from supplier (1) to owner (0), for
    // example, must not leave a supplier's ID to be looked up among the owners.
    if (cbTegenpartij->currentIndex() != FTegenpartijItemIndex) {
        FID.clear();
        FAlgemeneRekening.clear();
        edID->clear();
        edNaam->clear();
    }
    FTegenpartijItemIndex = cbTegenpartij->currentIndex();
    ShowParty();
}

void TFormInvoerDV::ShowParty() {
    const int kind = cbTegenpartij->currentIndex();
    // At most one picker is visible: index 0 shows the owner's, index 1 the supplier's, and with
    // the update flag set neither appears.
    btnEigenaar->setVisible(!FUpdateDV && kind == 0);
    btnLeverancier->setVisible(!FUpdateDV && kind == 1);
    cbNietTonen->setVisible(NotShowAllowed(ModelContext(), Tegenpartij()));
    // Each change of kind and each show starts unticked, so a tick from a previous owner cannot
    // carry over. A tick set by code before the dialog appears is lost as well.
    cbNietTonen->setChecked(false);
    MarkRequired();
}

void TFormInvoerDV::MarkRequired() {
    const bool noParty = edID->text().trimmed().isEmpty();
    MarkRequiredBox(cbTegenpartij, noParty);
    MarkRequiredBox(edID, noParty);
    MarkRequiredBox(edNaam, noParty);
    MarkRequiredBox(edMededeling, edMededeling->text().trimmed().isEmpty());
}

void TFormInvoerDV::btnOKClick() {
    // The amount box may still have the focus when OK is triggered from the keyboard; its edit is
    // committed before Values() is read for the check.
    if (edBedrag->hasFocus()) {
        FAmount->Commit();
    }
    // A refused confirmation leaves the dialog as it was: Escape and Annuleren still leave it.
    const TBookingCheck check = CheckInvoerDV(ModelContext(), Values());
    if (!check.Ok()) {
        ShowDlg(QString(), QString(), check.Message, mtInformation, Buttons(mbOK));
        // The date and the party have their own box to return to; a problem with another field
        // puts the focus on the amount.
        QWidget* box = check.Field == TBookingField::Datum         ? static_cast<QWidget*>(dtpDatum)
                       : check.Field == TBookingField::Tegenpartij ? static_cast<QWidget*>(cbTegenpartij)
                                                                   : static_cast<QWidget*>(edBedrag);
        box->setFocus();
        return;
    }
    // An empty description is allowed, but only after an explicit Yes; the other answers lead back
    // to the box.
    if (Mededeling().isEmpty() && ShowDlg(QString(), QString(), cMededelingQuestion, mtConfirmation,
                                          Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        edMededeling->setFocus();
        return;
    }
    FCanClose = true;
    // Set only on the confirmed path and before accept(), so the option is in place when the
    // caller regains control. Cancelling leaves the save options untouched.
    ModelContext().SetSaveOptions({soBetalingsOverzicht});
    accept();
}

void TFormInvoerDV::closeEvent(QCloseEvent* AEvent) {
    if (FCanClose) {
        QDialog::closeEvent(AEvent);
    } else {
        AEvent->ignore();
    }
}

// The Cancel button sets FCanClose before it comes here, so it always gets through. Escape arrives
// without doing so and depends on the flag's current value, as closeEvent does.
void TFormInvoerDV::reject() {
    if (FCanClose) {
        QDialog::reject();
    }
}
