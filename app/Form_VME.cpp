/*
 * Edits one association in a dialog: SetVME copies the record into the controls, ReadData copies
 * the controls into a record the caller supplies, and the dialog itself never writes to the
 * association. Validators filter single characters while typing; the checks on whole values run in
 * FormCloseQuery, which done calls before it lets OK close the window. The status bar labels are
 * the actual storage of the ID and the status, not a display of fields kept elsewhere. Callers set
 * VMEList, SupplierOfShortRef, OpenVME and LoadCountries after construction and before showing,
 * because FormShow and the checks read them then.
 */
#include "Form_VME.h"

#include "Form_Countries.h"
#include "Unit_DateTime.h"
#include "Unit_Dlg.h"
#include "Unit_FormHelpers.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_VME.h"

#include "Unit_DateField.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {
// Refuses any text with a character a folder name cannot hold, typed or pasted.
class TVMENaamValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes the line edit drop the whole change, so a paste with one forbidden character
    // inserts nothing. Empty text passes, since all_of holds for an empty range; a required name
    // has to be tested at OK.
    State validate(QString& AInput, int&) const override {
        return std::all_of(AInput.begin(), AInput.end(), VMENaamCharAllowed) ? Acceptable : Invalid;
    }
};

// Letters become upper case; anything but A-Z, digits and "_" is refused.
class TShortRefValidator : public QValidator {
public:
    using QValidator::QValidator;
    // A dropped character shows as a shorter result: "ab-1" filters to three characters against
    // four and is refused, while "ab_1" keeps its length and passes. Writing the filtered text
    // back through the reference is what puts the capitals in the edit.
    State validate(QString& AInput, int&) const override {
        const QString filtered = FilterShortRef(AInput);
        if (filtered.size() != AInput.size()) {
            return Invalid;
        }
        AInput = filtered;
        return Acceptable;
    }
};

// Checks each character on its own and nothing else, so a half-typed or empty company number is
// accepted too.
class TKBOValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& AInput, int&) const override {
        return std::all_of(AInput.begin(), AInput.end(), KBOCharAllowed) ? Acceptable : Invalid;
    }
};

QLineEdit* NewEdit(QWidget* AParent, const char* AName) {
    return NewNamed<QLineEdit>(AParent, AName);
}

QDateEdit* NewDateEdit(QWidget* AParent, const char* AName) {
    return NewNamed<TDateField>(AParent, AName);
}

// This text has three roles: first entry of the bank list, fallback of SetBank, and the choice
// cb_BankSelect reacts to. Bank returns it like any other name, so ReadData stores it as the bank.
const QString cGeen = QStringLiteral("Geen");
} // namespace

// Whether the association is new is decided here, once. A later SetVME changes FVME but not
// FNewVME, so the read-only rules and the checks keep following the object given at construction.
TFormVME::TFormVME(QWidget* AOwner, TVME* AVME, const QStringList& ABanks)
    : QDialog(AOwner), FVME(AVME), FNewVME(!AVME || AVME->Naam().trimmed().isEmpty()) {
    setObjectName(QStringLiteral("FormVME"));
    setWindowTitle(QStringLiteral("VME Info Fiche"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [this, grid](const char* AText, int ARow, int ACol = 0) {
        grid->addWidget(new QLabel(QString::fromUtf8(AText), this), ARow, ACol);
    };
    ed_ShortRef = NewEdit(this, "ed_ShortRef");
    ed_ShortRef->setMaxLength(12);
    ed_ShortRef->setValidator(new TShortRefValidator(ed_ShortRef));
    label("Ref. Leverancier:", row);
    grid->addWidget(ed_ShortRef, row++, 1, 1, 2);

    ed_Naam = NewEdit(this, "ed_Naam");
    ed_Naam->setValidator(new TVMENaamValidator(ed_Naam));
    label("Naam:", row);
    grid->addWidget(ed_Naam, row++, 1, 1, 5);

    ed_Straat = NewEdit(this, "ed_Straat");
    ed_Nr = NewEdit(this, "ed_Nr");
    ed_Bus = NewEdit(this, "ed_Bus");
    ed_Nr->setMaximumWidth(70);
    ed_Bus->setMaximumWidth(70);
    label("Straat:", row);
    grid->addWidget(ed_Straat, row, 1, 1, 5);
    ++row;
    label("Nr.:", row);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(ed_Nr);
    numbers->addWidget(new QLabel(QStringLiteral("Bus:"), this));
    numbers->addWidget(ed_Bus);
    numbers->addStretch(1);
    grid->addLayout(numbers, row++, 1, 1, 5);

    ed_Postcode = NewEdit(this, "ed_Postcode");
    ed_Postcode->setMaximumWidth(90);
    ed_Woonplaats = NewEdit(this, "ed_Woonplaats");
    label("Postcode:", row);
    grid->addWidget(ed_Postcode, row, 1);
    label("Woonplaats:", row, 2);
    grid->addWidget(ed_Woonplaats, row++, 3, 1, 3);

    ed_LandID = NewEdit(this, "ed_LandID");
    ed_Land = NewEdit(this, "ed_Land");
    for (QLineEdit* edit : {ed_LandID, ed_Land}) {
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
        // A read-only edit still takes the focus and key presses; the filter uses that to let
        // Enter open the country search.
        edit->installEventFilter(this);
    }
    ed_LandID->setMaximumWidth(90);
    SpdBtnSearchCountry = ToolButton(this, "SpdBtnSearchCountry",
                                     {.Text = QStringLiteral("..."), .Hint = QStringLiteral("Zoek land")});
    label("Land:", row);
    grid->addWidget(ed_LandID, row, 1);
    grid->addWidget(ed_Land, row, 2, 1, 3);
    grid->addWidget(SpdBtnSearchCountry, row++, 5);

    ed_KBO = NewEdit(this, "ed_KBO");
    ed_KBO->setValidator(new TKBOValidator(ed_KBO));
    label("KBO Nr:", row);
    grid->addWidget(ed_KBO, row++, 1, 1, 2);

    cb_Bank = new QComboBox(this);
    cb_Bank->setObjectName(QStringLiteral("cb_Bank"));
    QStringList banks = ABanks;
    banks.sort(Qt::CaseInsensitive);
    // Added after the sort so that it stays at index 0, where SetBank falls back to.
    cb_Bank->addItem(cGeen);
    cb_Bank->addItems(banks);
    label("Bank:", row);
    grid->addWidget(cb_Bank, row++, 1, 1, 2);

    ed_IBANZicht = NewEdit(this, "ed_IBANZicht");
    ed_NaamZichtRekening = NewEdit(this, "ed_NaamZichtRekening");
    ed_IBANSpaar = NewEdit(this, "ed_IBANSpaar");
    ed_NaamSpaarRekening = NewEdit(this, "ed_NaamSpaarRekening");
    // Starting names for a new association; SetVME replaces them with the stored ones.
    ed_NaamZichtRekening->setText(QStringLiteral("ZichtRekening"));
    ed_NaamSpaarRekening->setText(QStringLiteral("SpaarRekening"));
    label("IBAN Zichtrekening:", row);
    grid->addWidget(ed_IBANZicht, row, 1, 1, 2);
    label("Naam: ", row, 3);
    grid->addWidget(ed_NaamZichtRekening, row++, 4, 1, 2);
    label("IBAN Spaarekening:", row);
    grid->addWidget(ed_IBANSpaar, row, 1, 1, 2);
    label("Naam: ", row, 3);
    grid->addWidget(ed_NaamSpaarRekening, row++, 4, 1, 2);
    // Tab goes from account number to account number.
    ed_NaamZichtRekening->setFocusPolicy(Qt::ClickFocus);
    ed_NaamSpaarRekening->setFocusPolicy(Qt::ClickFocus);

    dtp_OVR = NewDateEdit(this, "dtp_OVR");
    dtp_AFS = NewDateEdit(this, "dtp_AFS");
    spdBtn_AddYear = new QPushButton(QStringLiteral("1 jaar"), this);
    spdBtn_AddYear->setObjectName(QStringLiteral("spdBtn_AddYear"));
    spdBtn_AddYear->setToolTip(QStringLiteral("1 jaar vanaf OVR"));
    label("Boekhoudperiode:", row);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("OVR"), this));
    period->addWidget(dtp_OVR);
    period->addWidget(new QLabel(QStringLiteral("t.e.m."), this));
    period->addWidget(new QLabel(QStringLiteral("AFS"), this));
    period->addWidget(dtp_AFS);
    period->addWidget(spdBtn_AddYear);
    period->addStretch(1);
    grid->addLayout(period, row++, 1, 1, 5);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    BitBtnOk = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Panels 1 and 4 are read back by Statuut and ID, so their text must be the bare value; the
    // captions belong in panels 0 and 3. Panel 2 is empty and stretches, which pushes the ID to
    // the right.
    const char* const texts[] = {"Statuut : ", "", "", "ID :", ""};
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel(QString::fromLatin1(texts[i]), status);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(buttons);
    main->addWidget(status);
    // The dialog always takes the size its layout asks for, so the minimum width of the name below
    // is what widens the window.
    main->setSizeConstraint(QLayout::SetFixedSize);
    ed_Naam->setMinimumWidth(420);

    connect(spdBtn_AddYear, &QPushButton::clicked, this, &TFormVME::spdBtn_AddYearClick);
    // The activated signal comes from a choice by the user, not from setCurrentIndex. Loading an
    // association without a bank through SetBank therefore doesn't fill in its account numbers.
    connect(cb_Bank, qOverload<int>(&QComboBox::activated), this, &TFormVME::cb_BankSelect);
    connect(SpdBtnSearchCountry, &QToolButton::clicked, this, &TFormVME::SpdBtnSearchCountryClick);
    // Comes last because SetVME writes to the controls created above.
    if (AVME) {
        SetVME(AVME);
    }
}

TFormVME::~TFormVME() = default;

// With nullptr only the pointer is cleared and the controls keep what they show. An association
// without a fiscal year leaves the two date pickers as they were.
void TFormVME::SetVME(TVME* AVME) {
    FVME = AVME;
    if (!AVME) {
        return;
    }
    SetID(AVME->ID());
    SetStatuut(AVME->Statuut());
    ed_Naam->setText(AVME->Naam());
    ed_ShortRef->setText(AVME->Shortref());
    ed_Straat->setText(AVME->Straat());
    ed_Nr->setText(AVME->Nr());
    ed_Bus->setText(AVME->Bus());
    ed_Postcode->setText(AVME->PostCode());
    ed_Woonplaats->setText(AVME->Woonplaats());
    ed_LandID->setText(AVME->LandID());
    ed_Land->setText(AVME->Land());
    SetBank(AVME->Bank());
    ed_KBO->setText(AVME->KBO());
    ed_IBANZicht->setText(AVME->IBANZicht());
    ed_NaamZichtRekening->setText(AVME->NaamZichtRekening());
    ed_IBANSpaar->setText(AVME->IBANSpaar());
    ed_NaamSpaarRekening->setText(AVME->NaamSpaarRekening());
    if (const TBoekjaar* last = AVME->LastBoekjaar()) {
        SetPeriod(ToQDate(last->OVRDate()), ToQDate(last->AFSDate()));
    }
}

// Overwrites each listed property, also with empty text, and trims the text on the way. Nothing is
// checked here, so call it after the dialog was accepted.
void TFormVME::ReadData(TVME& AVME) const {
    AVME.SetID(ID());
    AVME.SetStatuut(Statuut());
    AVME.SetNaam(Naam());
    AVME.SetShortref(ShortRef());
    AVME.SetStraat(ed_Straat->text().trimmed());
    AVME.SetNr(ed_Nr->text().trimmed());
    AVME.SetBus(ed_Bus->text().trimmed());
    AVME.SetPostCode(ed_Postcode->text().trimmed());
    AVME.SetWoonplaats(ed_Woonplaats->text().trimmed());
    AVME.SetLandID(ed_LandID->text().trimmed());
    AVME.SetLand(ed_Land->text().trimmed());
    AVME.SetKBO(ed_KBO->text().trimmed());
    AVME.SetBank(Bank());
    AVME.SetIBANZicht(ed_IBANZicht->text().trimmed());
    AVME.SetNaamZichtRekening(ed_NaamZichtRekening->text().trimmed());
    AVME.SetIBANSpaar(ed_IBANSpaar->text().trimmed());
    AVME.SetNaamSpaarRekening(ed_NaamSpaarRekening->text().trimmed());
}

// The ID lives in the label; while that is still empty, toInt gives 0.
int TFormVME::ID() const {
    return StatusPanels[4]->text().trimmed().toInt();
}

void TFormVME::SetID(int AID) {
    StatusPanels[4]->setText(QString::number(AID));
}

QString TFormVME::Statuut() const {
    return StatusPanels[1]->text().trimmed();
}

void TFormVME::SetStatuut(const QString& AValue) {
    StatusPanels[1]->setText(AValue);
}

QString TFormVME::Naam() const {
    return ed_Naam->text().trimmed();
}

QString TFormVME::ShortRef() const {
    return ed_ShortRef->text().trimmed();
}

QString TFormVME::Bank() const {
    return cb_Bank->currentText().trimmed();
}

void TFormVME::SetBank(const QString& AValue) {
    // findText matches the full name and is case-sensitive by default, so "kbc" doesn't select
    // "KBC".
    const int index = cb_Bank->findText(AValue);
    cb_Bank->setCurrentIndex(index < 0 ? 0 : index);
}

QDate TFormVME::OVR() const {
    return dtp_OVR->date();
}

QDate TFormVME::AFS() const {
    return dtp_AFS->date();
}

void TFormVME::SetPeriod(const QDate& AOVR, const QDate& AAFS) {
    dtp_OVR->setDate(AOVR);
    dtp_AFS->setDate(AAFS);
}

// Only the user is locked out: SetPeriod still changes disabled pickers.
void TFormVME::LockPeriod() {
    dtp_OVR->setEnabled(false);
    dtp_AFS->setEnabled(false);
    spdBtn_AddYear->hide();
}

void TFormVME::spdBtn_AddYearClick() {
    // Computed at the click only. A start date changed afterwards leaves the end date alone until
    // the next click.
    dtp_AFS->setDate(OneYearFrom(dtp_OVR->date()));
}

// Choosing no bank marks the blank account numbers as not applicable and keeps a number already
// entered: with the current account filled and the savings account blank, only the latter becomes
// "nvt". Choosing a bank again doesn't remove the mark.
void TFormVME::cb_BankSelect(int AIndex) {
    if (cb_Bank->itemText(AIndex) != cGeen) {
        return;
    }
    for (QLineEdit* edit : {ed_IBANZicht, ed_IBANSpaar}) {
        if (edit->text().trimmed().isEmpty()) {
            edit->setText(QStringLiteral("nvt"));
        }
    }
}

void TFormVME::SpdBtnSearchCountryClick() {
    // The list is kept after the first successful load. When the loader gives nullptr, the next
    // search calls it again.
    if (!FCountries && LoadCountries) {
        FCountries = LoadCountries();
    }
    QString code = ed_LandID->text();
    QString name = ed_Land->text();
    // Code and name are written together and only after a confirmed choice, so the two read-only
    // fields stay a pair.
    if (ChooseCountry(this, FCountries.get(), code, name)) {
        ed_LandID->setText(code);
        ed_Land->setText(name);
    }
}

void TFormVME::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    FormShow();
}

// Runs at each show and not in the constructor, since OpenVME is assigned in between. Deciding the
// lock here also keeps a reference being typed for the first time editable until the dialog is
// shown again.
void TFormVME::FormShow() {
    // The name is the folder's: the open association keeps it; the reference names the
    // association's own supplier record and is set once.
    ed_Naam->setReadOnly(!FNewVME && FVME && FVME == OpenVME);
    ed_ShortRef->setReadOnly(!FNewVME && !ed_ShortRef->text().trimmed().isEmpty());
}

bool TFormVME::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if ((AWatched == ed_LandID || AWatched == ed_Land) && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpdBtnSearchCountryClick();
            // Swallows the key; otherwise Enter would reach the dialog and press its default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

QLineEdit* TFormVME::FieldEdit(TVMEField AField) const {
    switch (AField) {
    case TVMEField::Naam:
        return ed_Naam;
    case TVMEField::ShortRef:
        return ed_ShortRef;
    case TVMEField::IBANZicht:
        return ed_IBANZicht;
    case TVMEField::IBANSpaar:
        return ed_IBANSpaar;
    case TVMEField::None:
        break;
    }
    return nullptr;
}

// Puts the trimmed text back in the edits first, so the user sees exactly what is checked. OldNaam
// comes from the association and Naam from the edit, which lets the check tell a rename from an
// unchanged name. For a failure without a field, FieldEdit gives nullptr and the focus isn't
// moved.
bool TFormVME::FormCloseQuery() {
    ed_Naam->setText(ed_Naam->text().trimmed());
    ed_IBANZicht->setText(ed_IBANZicht->text().trimmed());
    ed_IBANSpaar->setText(ed_IBANSpaar->text().trimmed());
    TVMEFormValues values;
    values.NewVME = FNewVME;
    values.ID = ID();
    values.OldNaam = FVME ? FVME->Naam().trimmed() : QString();
    values.Naam = Naam();
    values.ShortRef = ShortRef();
    values.IBANZicht = ed_IBANZicht->text();
    values.IBANSpaar = ed_IBANSpaar->text();
    // The check takes a list by reference, so an empty one serves when the caller set none; static
    // avoids building it for each OK.
    static const TVMEList empty;
    const TVMECheck check = CheckVMEForm(values, VMEList ? *VMEList : empty, SupplierOfShortRef);
    if (check.Message.isEmpty()) {
        return true;
    }
    MessageDlg(check.Message, mtWarning, Buttons(mbOK));
    if (QLineEdit* edit = FieldEdit(check.Field)) {
        edit->setFocus();
    }
    return false;
}

// accept and reject both end up here. Returning without the base call keeps the dialog open after
// a failed check, while Cancel closes without checks.
void TFormVME::done(int AResult) {
    if (AResult == QDialog::Accepted && !FormCloseQuery()) {
        return;
    }
    QDialog::done(AResult);
}
