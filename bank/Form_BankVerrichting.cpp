/*
 * Runs the dialog in which a bank transaction is entered or corrected by hand. The constructor
 * builds the controls, SetVerrichting may load an existing transaction, and the first showing
 * applies the chosen account, which can overwrite the counterparty. While the dialog is open,
 * FBedrag holds the amount and FID the party that was looked up, with the boxes showing their
 * text. On confirmation Values gathers the input for the check, and the transaction itself is
 * changed when UpdateVerrichting is called.
 */
#include "Form_BankVerrichting.h"

#include "Unit_BookingWidgets.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_VME.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The colours as the design gives them, turned from blue-green-red into RGB.
const QColor cRequired(0xFF, 0xEB, 0xE1);
const QColor cAmber(0xF8, 0xC9, 0x3A);
const QColor cSkyBlue(0xA6, 0xCA, 0xF0);
const QColor cMoneyGreen(0xC0, 0xDC, 0xC0);

// Sets both roles because labels and frames paint with Window and input boxes with Base. Without
// the automatic fill a child widget would let its parent's background show through.
void SetBackground(QWidget* AWidget, const QColor& AColour) {
    QPalette pal = AWidget->palette();
    pal.setColor(QPalette::Window, AColour);
    pal.setColor(QPalette::Base, AColour);
    AWidget->setPalette(pal);
    AWidget->setAutoFillBackground(true);
}

// The normal colour comes from the application's palette and not from the box, whose own palette
// may still hold the required colour of an earlier call.
void MarkBox(QWidget* ABox, bool AEmpty) {
    QPalette pal = ABox->palette();
    pal.setColor(QPalette::Base, AEmpty ? cRequired : QApplication::palette().color(QPalette::Base));
    ABox->setPalette(pal);
}

} // namespace

TFormBankVerrichting::TFormBankVerrichting(QWidget* AOwner, TTypeRekening ATypeRekening)
    : QDialog(AOwner), FTypeRekening(ATypeRekening) {
    InstallKeypadDecimalKey();
    setObjectName(QStringLiteral("FormBankVerrichting"));
    setWindowTitle(QStringLiteral("Manuele Ingave Bankverrichting"));
    BuildControls();
    const bool spaar = ATypeRekening == tSpaarRekening;
    cbRekening->setCurrentIndex(spaar ? 1 : 0);
    cbTegenpartij->setCurrentIndex(spaar ? 1 : 0);
    // Recorded before the call to TegenpartijChanged below, which then sees no change of kind and
    // leaves the ID and name boxes as they are.
    FShownKind = cbTegenpartij->currentIndex();
    // A caller that names the account fixes it: the chooser is then disabled and its panel hidden.
    // SetRekeningType looks at this enabled state too.
    cbRekening->setEnabled(ATypeRekening == tUndefinedRekening);
    pnlTop->setVisible(ATypeRekening == tUndefinedRekening);
    lblTitle->setText(QStringLiteral("Nieuwe Bankverrichting"));
    StatusMode->setText(QStringLiteral("Nieuwe Verrichting"));
    cbBeschrijving->setCurrentText(QString::fromLatin1(cBeschrijvingManueel));
    TegenpartijChanged();
    MarkRequired();
}

void TFormBankVerrichting::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QFrame(this);
    auto* top = new QHBoxLayout(pnlTop);
    top->addWidget(new QLabel(QStringLiteral("Rekening:"), pnlTop));
    cbRekening = new QComboBox(pnlTop);
    cbRekening->addItems({QStringLiteral("Zichtrekening"), QStringLiteral("Spaarrekening")});
    top->addWidget(cbRekening);
    top->addStretch();
    layout->addWidget(pnlTop);

    pnlHeader = new QFrame(this);
    SetBackground(pnlHeader, palette().color(QPalette::Highlight));
    auto* header = new QHBoxLayout(pnlHeader);
    lblTitle = new QLabel(pnlHeader);
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    lblTitle->setFont(big);
    header->addWidget(lblTitle);
    layout->addWidget(pnlHeader);

    pnlRekening = new QFrame(this);
    auto* account = new QGridLayout(pnlRekening);
    lblBank = new QLabel(pnlRekening);
    lblRekeningNaam = new QLabel(pnlRekening);
    lblRekeningNr = new QLabel(pnlRekening);
    lblSaldo = new QLabel(pnlRekening);
    QFont bold = lblBank->font();
    bold.setBold(true);
    for (QLabel* l : {lblBank, lblRekeningNaam, lblRekeningNr, lblSaldo})
        l->setFont(bold);
    account->addWidget(new QLabel(QStringLiteral("Bank:"), pnlRekening), 0, 0);
    account->addWidget(lblBank, 0, 1);
    account->addWidget(new QLabel(QStringLiteral("Rekening:"), pnlRekening), 0, 2);
    account->addWidget(lblRekeningNaam, 0, 3);
    account->addWidget(new QLabel(QStringLiteral("Nummer:"), pnlRekening), 1, 0);
    account->addWidget(lblRekeningNr, 1, 1);
    account->addWidget(new QLabel(QStringLiteral("Saldo:"), pnlRekening), 1, 2);
    account->addWidget(lblSaldo, 1, 3);
    account->setColumnStretch(3, 1);
    layout->addWidget(pnlRekening);

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(16, 12, 16, 12);
    int row = 0;
    // Places the text on the current row without moving on; the field added after it advances the
    // row. A label therefore has to come before its field.
    auto label = [&](const char* AText) {
        grid->addWidget(new QLabel(QString::fromUtf8(AText), body), row, 0);
    };
    label("Datum");
    grid->addLayout(BuildDateRow(body, dtpDatum), row++, 1, 1, 3);
    // BuildDateRow passes back the date box through its argument; the three buttons are fetched by
    // object name, so these names must match the ones given there or the pointers stay null.
    btnOVR = body->findChild<QPushButton*>(QStringLiteral("btnOVR"));
    btnAFS = body->findChild<QPushButton*>(QStringLiteral("btnAFS"));
    btnVandaag = body->findChild<QPushButton*>(QStringLiteral("btnVandaag"));
    label("Bedrag");
    edBedrag = new QLineEdit(body);
    edBedrag->setAlignment(Qt::AlignRight);
    grid->addWidget(edBedrag, row++, 1);
    label("Referentie");
    edReferentie = new QLineEdit(body);
    grid->addWidget(edReferentie, row++, 1, 1, 3);
    label("Beschrijving");
    cbBeschrijving = new QComboBox(body);
    cbBeschrijving->setEditable(true);
    cbBeschrijving->addItems({QString::fromLatin1(cBeschrijvingManueel),
                              QString::fromLatin1(cBeschrijvingInkomend),
                              QString::fromLatin1(cBeschrijvingUitgaand)});
    grid->addWidget(cbBeschrijving, row++, 1, 1, 3);
    label("Tegenpartij");
    cbTegenpartij = new QComboBox(body);
    cbTegenpartij->addItems({QStringLiteral("Eigenaar"), QStringLiteral("Leverancier")});
    edID = new QLineEdit(body);
    edID->setMaximumWidth(160);
    edNaam = new QLineEdit(body);
    btnEigenaar =
        ToolButton(body, "", {.Text = QStringLiteral("..."), .Hint = QStringLiteral("Eigenaar kiezen")});
    btnLeverancier =
        ToolButton(body, "", {.Text = QStringLiteral("..."), .Hint = QStringLiteral("Leverancier kiezen")});
    auto* party = new QHBoxLayout;
    party->addWidget(cbTegenpartij);
    party->addWidget(edID);
    party->addWidget(btnEigenaar);
    party->addWidget(btnLeverancier);
    party->addWidget(edNaam, 1);
    grid->addLayout(party, row++, 1, 1, 3);
    label("Rekening tegenpartij");
    cbRekeningTegenpartij = new QComboBox(body);
    cbRekeningTegenpartij->setEditable(true);
    grid->addWidget(cbRekeningTegenpartij, row++, 1, 1, 3);
    label("Mededeling");
    edMededeling = new QLineEdit(body);
    grid->addWidget(edMededeling, row++, 1, 1, 3);
    label("Doc Nr:");
    edDocNr = new QLineEdit(body);
    edDocNr->setEnabled(false);
    edDocNr->setMaximumWidth(120);
    grid->addWidget(edDocNr, row++, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 8);
    btnAnnuleren = new QPushButton(QStringLiteral("Annuleren"), this);
    btnBekrachtigen = new QPushButton(QStringLiteral("Bekrachtigen"), this);
    // Enter in a field confirms, with every check of the button.
    btnBekrachtigen->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnAnnuleren);
    buttons->addWidget(btnBekrachtigen);
    buttons->addStretch();
    layout->addLayout(buttons);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusMode = new QLabel(StatusBar);
    StatusMode->setMinimumWidth(200);
    StatusSaldo = new QLabel(StatusBar);
    StatusBar->addWidget(StatusMode);
    StatusBar->addWidget(StatusSaldo, 1);
    layout->addWidget(StatusBar);
    resize(820, 560);

    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBekrachtigen, &QPushButton::clicked, this, &TFormBankVerrichting::BitBtnBekrachtigenClick);
    // Before the first showing a change of account is not worked out here; showEvent applies
    // whatever choice stands by then.
    connect(cbRekening, &QComboBox::currentIndexChanged, this, [this] {
        if (FShown) ApplyRekeningChoice();
    });
    // This signal also comes when code changes the index, so SetTegenpartij, TegenpartijKey and
    // ApplyRekeningChoice set off the exchange of the boxes as well. Setting the index it already
    // has emits nothing.
    connect(cbTegenpartij, &QComboBox::currentIndexChanged, this, &TFormBankVerrichting::TegenpartijChanged);
    connect(btnEigenaar, &QToolButton::clicked, this, [this] { PickClicked(tpEigenaar); });
    connect(btnLeverancier, &QToolButton::clicked, this, [this] { PickClicked(tpLeverancier); });
    // Comes on Enter and when the box loses focus, so a typed ID is looked up before the user goes
    // on to the next field.
    connect(edID, &QLineEdit::editingFinished, this, [this] { SetID(edID->text().trimmed()); });
    for (QLineEdit* box : {edReferentie, edNaam}) {
        connect(box, &QLineEdit::editingFinished, this, &TFormBankVerrichting::MarkRequired);
    }
    connect(cbRekeningTegenpartij, &QComboBox::currentTextChanged, this, &TFormBankVerrichting::MarkRequired);
    edBedrag->installEventFilter(this);
    cbTegenpartij->installEventFilter(this);
}

// Looked up again at each call, so it follows the chooser. With no account chosen it falls back to
// the current account.
TRekeningList& TFormBankVerrichting::Account() const {
    return RekeningType() == tSpaarRekening ? ModelContext().SpaarRekening() : ModelContext().ZichtRekening();
}

TTypeRekening TFormBankVerrichting::RekeningType() const {
    switch (cbRekening->currentIndex()) {
    case 0:
        return tZichtRekening;
    case 1:
        return tSpaarRekening;
    default:
        return tUndefinedRekening;
    }
}

void TFormBankVerrichting::SetRekeningType(TTypeRekening AType) {
    if (cbRekening->isEnabled()) {
        cbRekening->setCurrentIndex(AType == tSpaarRekening ? 1 : 0);
    }
}

TCharacter TFormBankVerrichting::Tegenpartij() const {
    return PartyOfKindIndex(cbTegenpartij->currentIndex());
}

// Any other kind clears the choice, index -1.
void TFormBankVerrichting::SetTegenpartij(TCharacter AKind) {
    cbTegenpartij->setCurrentIndex(AKind == tpEigenaar ? 0 : AKind == tpLeverancier ? 1 : -1);
}

// Answers for the party that was found, not for the text in the box: after a failed lookup it is
// empty although edID still shows what was typed. A supplier is kept by its internal ID but
// reported by its short name.
QString TFormBankVerrichting::ID() const {
    if (FID.isEmpty()) {
        return {};
    }
    if (Tegenpartij() == tpLeverancier) {
        return ModelContext().Leveranciers().GetShortName(FID);
    }
    return FID;
}

void TFormBankVerrichting::SetID(const QString& AID) {
    ApplyParty(AID);
}

// Looks the party up under the kind now chosen: an owner by ID, a supplier by short reference.
// When found, its ID, name and accounts replace what the boxes held. When not, FID stays empty and
// the boxes keep their text, so the user can correct it.
void TFormBankVerrichting::ApplyParty(const QString& AID) {
    const TModelContext& c = ModelContext();
    FID.clear();
    if (Tegenpartij() == tpEigenaar) {
        if (const TEigenaar* owner = c.Eigenaars().Owner(AID)) {
            FID = owner->ID();
            edID->setText(owner->ID());
            edNaam->setText(owner->Titel());
            // Emptied first, or the accounts of the party shown before would stay in the list
            // beside the new ones.
            cbRekeningTegenpartij->clear();
            cbRekeningTegenpartij->addItems(PartyRekeningen(*owner));
        }
    } else if (Tegenpartij() == tpLeverancier) {
        int index = -1;
        if (!AID.isEmpty() && c.Leveranciers().FindShortName(AID, index)) {
            const TLeverancier* supplier = c.Leveranciers().Leverancier(index);
            FID = supplier->ID();
            edID->setText(supplier->ShortRef());
            edNaam->setText(supplier->Naam());
            cbRekeningTegenpartij->clear();
            cbRekeningTegenpartij->addItems(PartyRekeningen(*supplier));
        }
    }
    // The first account is proposed only for a party that was found; otherwise the account text is
    // left alone.
    if (cbRekeningTegenpartij->count() > 0 && !FID.isEmpty()) {
        cbRekeningTegenpartij->setCurrentIndex(0);
    }
    MarkRequired();
}

void TFormBankVerrichting::PickClicked(TCharacter AKind) {
    // The chooser is a callback the dialog can do without; ShowPickers hides both buttons when it
    // is not set.
    if (!PickParty) {
        return;
    }
    const QString chosen = PickParty(AKind, edID->text().trimmed());
    // An empty answer means nothing was chosen and leaves the boxes as they were. An answer goes
    // through the normal lookup, so for a supplier it has to be the short reference.
    if (!chosen.isEmpty()) {
        ApplyParty(chosen);
        cbRekeningTegenpartij->setFocus();
    }
}

// Keeps a separate ID and name for each kind by exchanging the boxes with FOtherID and FOtherNaam.
// With "12" typed for an owner and nothing stored, choosing supplier empties the box and stores
// "12"; going back to owner brings "12" back and looks it up again.
void TFormBankVerrichting::TegenpartijChanged() {
    const int kind = cbTegenpartij->currentIndex();
    ShowPickers();
    // Nothing is exchanged when either side is "no choice", since the two stored texts belong to
    // the two real kinds.
    if (kind != FShownKind && FShownKind >= 0 && kind >= 0) {
        const QString id = edID->text();
        const QString naam = edNaam->text();
        edID->setText(FOtherID);
        edNaam->setText(FOtherNaam);
        FOtherID = id;
        FOtherNaam = naam;
        // The found party was of the other kind; kept, its ID would be read by ID() as one of the
        // new kind.
        FID.clear();
        if (!edID->text().isEmpty()) {
            ApplyParty(edID->text());
        }
    }
    FShownKind = kind;
    MarkRequired();
}

void TFormBankVerrichting::ShowPickers() {
    const int kind = cbTegenpartij->currentIndex();
    btnEigenaar->setVisible(kind == 0 && PickParty != nullptr);
    btnLeverancier->setVisible(kind == 1 && PickParty != nullptr);
}

// E chooses the owner and L the supplier, in either case, and the focus moves on to the next box
// to fill. Other characters change nothing and give false.
bool TFormBankVerrichting::TegenpartijKey(QChar AKey) {
    const QChar key = AKey.toUpper();
    if (key != QLatin1Char('E') && key != QLatin1Char('L')) {
        return false;
    }
    cbTegenpartij->setCurrentIndex(key == QLatin1Char('E') ? 0 : 1);
    if (edID->isVisible()) {
        edID->setFocus();
    } else {
        edMededeling->setFocus();
    }
    return true;
}

// Loads a transaction to correct; null means a new one and leaves the boxes as the constructor
// filled them. The pointer is kept and read again for the new balance and the fixed counterparty,
// so the transaction must outlive its use here.
void TFormBankVerrichting::SetVerrichting(TVerrichting* AVerrichting, TCharacter ABooked,
                                          const QString& ABookedID) {
    FVerrichting = AVerrichting;
    FNewVerrichting = AVerrichting == nullptr;
    if (!AVerrichting) {
        return;
    }
    FDocNr = AVerrichting->DocNr();
    edDocNr->setText(QString::number(FDocNr));
    SetBoekDatum(AVerrichting->BoekDatum());
    edReferentie->setText(AVerrichting->Referentie().trimmed());
    // The amount is stored besides its text, because setting the text does not run edBedragExit,
    // and the balance, the marks and Values read FBedrag.
    FBedrag = AVerrichting->Bedrag();
    edBedrag->setText(BedragToStr(FBedrag));
    cbBeschrijving->setCurrentText(AVerrichting->Beschrijving().trimmed());
    edMededeling->setText(AVerrichting->Mededeling().trimmed());
    TCharacter kind = ABooked;
    QString id = ABookedID;
    // A party already booked takes precedence. Only without one is it searched by account number
    // and amount, and FindTegenpartij then fills kind and id for the block below.
    if ((kind == tpEigenaar || kind == tpLeverancier) ||
        FindTegenpartij(ModelContext(), AVerrichting->RekeningNr(), AVerrichting->Bedrag(), kind, id)) {
        SetTegenpartij(kind);
        ApplyParty(id);
    } else {
        // Without a known party no kind is chosen. Index -1 also keeps TegenpartijChanged from
        // exchanging the boxes that are cleared next.
        cbTegenpartij->setCurrentIndex(-1);
        edID->clear();
        FID.clear();
    }
    // Written after ApplyParty, which put the name and first account from the party's own record
    // here; the transaction's own data must win.
    edNaam->setText(AVerrichting->Naam());
    cbRekeningTegenpartij->setCurrentText(AVerrichting->RekeningNr());
    MarkRequired();
}

void TFormBankVerrichting::SetCounterpartyFixed(bool AFixed) {
    // Needs a loaded transaction, since ShowFixedCounterparty reads the name and account from it;
    // for a new one the request has no effect.
    FCounterpartyFixed = AFixed && FVerrichting;
    ShowFixedCounterparty();
}

// Runs from SetCounterpartyFixed and again on the first showing, because ApplyRekeningChoice may
// in between have filled the boxes with the association's data or enabled the kind and supplier
// button again.
void TFormBankVerrichting::ShowFixedCounterparty() {
    if (!FCounterpartyFixed) {
        return;
    }
    // What the transaction says of its counterparty, over what the account's choice put there.
    edNaam->setText(FVerrichting->Naam());
    cbRekeningTegenpartij->setCurrentText(FormatIBAN(FVerrichting->RekeningNr()));
    cbTegenpartij->setEnabled(false);
    edID->setReadOnly(true);
    edNaam->setReadOnly(true);
    cbRekeningTegenpartij->setEnabled(false);
    btnEigenaar->setEnabled(false);
    btnLeverancier->setEnabled(false);
    for (QWidget* box : {static_cast<QWidget*>(edID), static_cast<QWidget*>(edNaam),
                         static_cast<QWidget*>(cbRekeningTegenpartij)}) {
        // Tab then passes these boxes by. Their required colour is taken off here once, as
        // MarkRequired leaves a fixed counterparty alone.
        box->setFocusPolicy(Qt::NoFocus);
        MarkBox(box, false);
    }
}

TDate TFormBankVerrichting::BoekDatum() const {
    return FromQDate(dtpDatum->date());
}

void TFormBankVerrichting::SetBoekDatum(TDate ADate) {
    dtpDatum->setDate(ToQDate(ADate));
}

// The set-up runs at the first showing alone, when the caller has had the chance to set the
// account, the transaction and PickParty. Showing the dialog again after hiding it keeps what was
// entered.
void TFormBankVerrichting::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    if (FShown) {
        return;
    }
    FShown = true;
    ShowPickers();
    ApplyRekeningChoice();
    // Has to follow ApplyRekeningChoice, which would otherwise have the last word on the
    // counterparty.
    ShowFixedCounterparty();
    if (!FNewVerrichting) {
        lblTitle->setText(QStringLiteral("Aanpassen Bankverrichting"));
        SetBackground(pnlHeader, cAmber);
        StatusMode->setText(QStringLiteral("Verrichting Bewerken"));
    }
}

void TFormBankVerrichting::ApplyRekeningChoice() {
    const TModelContext& c = ModelContext();
    const TVME* vme = c.ActiveVME();
    const bool spaar = RekeningType() == tSpaarRekening;
    // A new transaction takes a number from the chosen account, and another one when the account
    // changes; a correction keeps its own.
    if (FNewVerrichting) {
        FDocNr = NewDocNrOf(spaar ? tSpaarRekening : tZichtRekening);
    }
    if (spaar) {
        SetBackground(pnlRekening, cSkyBlue);
        // On the savings account the counterparty is the association itself with its current
        // account. The kind is set first, because the change can exchange the ID and name boxes;
        // filled earlier, they would be swapped away.
        cbTegenpartij->setCurrentIndex(1);
        // The association's reference is shown without a lookup, so ID() answers empty in this
        // case.
        FID.clear();
        edID->setText(vme ? vme->Shortref() : QString());
        edNaam->setText(vme ? vme->Naam() : QString());
        cbRekeningTegenpartij->clear();
        if (vme) cbRekeningTegenpartij->addItem(FormatIBAN(vme->IBANZicht()));
        cbTegenpartij->setEnabled(false);
        btnLeverancier->setEnabled(false);
    } else {
        SetBackground(pnlRekening, cMoneyGreen);
        cbTegenpartij->setEnabled(true);
        btnLeverancier->setEnabled(true);
    }
    const TRekeningList& account = Account();
    edDocNr->setText(QString::number(FDocNr));
    lblBank->setText(vme ? vme->Bank() : QString());
    lblRekeningNaam->setText(account.RekeningNaam());
    lblRekeningNr->setText(FormatIBAN(account.RekeningNummer()));
    lblSaldo->setText(BedragToCurrStr(account.Balans()));
    ShowNieuwSaldo();
    MarkRequired();
}

// The balance already contains a transaction being corrected, so its old amount comes off. With a
// balance of 1000 and 200 corrected to 250, the result is 1000 + 250 - 200 = 1050; a new
// transaction of 250 gives 1250.
void TFormBankVerrichting::ShowNieuwSaldo() {
    Currency saldo = Account().Balans() + FBedrag;
    if (!FNewVerrichting && FVerrichting) {
        saldo -= FVerrichting->Bedrag();
    }
    StatusSaldo->setText(QStringLiteral("Nieuw Saldo: ") + BedragToCurrStr(saldo));
}

// Replaces the currency text by the plain number for typing. Zero becomes an empty box, so the
// user need not delete it first.
void TFormBankVerrichting::edBedragEnter() {
    edBedrag->setText(FBedrag == Currency() ? QString() : BedragToStr(FBedrag));
    edBedrag->selectAll();
}

void TFormBankVerrichting::edBedragExit() {
    const QString text = edBedrag->text().trimmed();
    // An empty box or a lone minus sign counts as zero and is not passed to StrToBedrag.
    FBedrag = (text.isEmpty() || text == QLatin1String("-")) ? Currency() : StrToBedrag(text);
    edBedrag->setText(BedragToCurrStr(FBedrag));
    ShowNieuwSaldo();
    // The description may depend on the amount, so it is settled after FBedrag has its new value.
    cbBeschrijving->setCurrentText(BeschrijvingForBedrag(cbBeschrijving->currentText().trimmed(), FBedrag));
    MarkRequired();
}

void TFormBankVerrichting::MarkRequired() {
    MarkBox(edReferentie, edReferentie->text().trimmed().isEmpty());
    // Judged by the stored amount and not by the text, so this mark changes when the box is left,
    // not while typing.
    MarkBox(edBedrag, FBedrag == Currency());
    if (FCounterpartyFixed) {
        return;
    }
    MarkBox(edID, edID->text().trimmed().isEmpty());
    MarkBox(cbRekeningTegenpartij, cbRekeningTegenpartij->currentText().trimmed().isEmpty());
    MarkBox(edNaam, edNaam->text().trimmed().isEmpty());
}

TBankVerrichtingValues TFormBankVerrichting::Values() const {
    TBankVerrichtingValues v;
    v.BoekDatum = BoekDatum();
    v.Referentie = edReferentie->text().trimmed();
    v.Beschrijving = cbBeschrijving->currentText().trimmed();
    v.Bedrag = FBedrag;
    // Takes the text of the box and not FID, so an ID that was typed but not found also reaches
    // the check.
    v.ID = edID->text().trimmed();
    v.RekeningNr = cbRekeningTegenpartij->currentText().trimmed();
    v.Naam = edNaam->text().trimmed();
    v.Mededeling = edMededeling->text().trimmed();
    v.CounterpartyFixed = FCounterpartyFixed;
    return v;
}

// The leading colons reach the free function of the same name. Before this call the dialog only
// reads the transaction, so cancelling leaves it unchanged.
void TFormBankVerrichting::UpdateVerrichting(TVerrichting& AVerrichting) const {
    ::UpdateVerrichting(Values(), AVerrichting, FNewVerrichting);
}

void TFormBankVerrichting::BitBtnBekrachtigenClick() {
    // With the focus still in the amount box no focus-out has come, and FBedrag may be older than
    // the text; it is read now, before Values collects it.
    if (edBedrag->hasFocus()) {
        edBedragExit();
    }
    const TBoekjaar* year = ModelContext().ActiveBoekjaar();
    // Without an active year there is nothing to check the values against, and the dialog stays
    // open.
    if (!year) {
        return;
    }
    const TBankVerrichtingCheck check = CheckBankVerrichting(Values(), *year);
    if (!check.Ok()) {
        ShowDlg(QString(), QString(), check.Message, mtInformation, Buttons(mbOK));
        using F = TBankVerrichtingField;
        // Sends the user to the box that failed; a field not named here leads to the
        // counterparty's account.
        QWidget* box = check.Field == F::Datum        ? static_cast<QWidget*>(dtpDatum)
                       : check.Field == F::Referentie ? static_cast<QWidget*>(edReferentie)
                       : check.Field == F::Bedrag     ? static_cast<QWidget*>(edBedrag)
                       : check.Field == F::ID         ? static_cast<QWidget*>(edID)
                                                      : static_cast<QWidget*>(cbRekeningTegenpartij);
        box->setFocus();
        return;
    }
    // An empty message is allowed after a question. Only Yes goes on; No and Cancel both return to
    // the message box.
    if (edMededeling->text().trimmed().isEmpty() &&
        ShowDlg(QString(), QString(), cMededelingQuestion, mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) !=
            mrYes) {
        edMededeling->setFocus();
        return;
    }
    // A correction is flagged by what it changes once it is applied: one refused after the
    // dialog (a split, a transfer's split payment) leaves nothing to save.
    if (FNewVerrichting) {
        ModelContext().SetSaveOptions({RekeningType() == tSpaarRekening ? soSpaarrekening : soZichtRekening});
    }
    accept();
}

// Returning true keeps an event from the box. The focus events are handled here and then passed
// on, as the box needs them for its own cursor and selection.
bool TFormBankVerrichting::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edBedrag) {
        if (AEvent->type() == QEvent::FocusIn) {
            edBedragEnter();
        } else if (AEvent->type() == QEvent::FocusOut) {
            edBedragExit();
        } else if (AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            // Enter in the amount goes to the message box instead of pressing the default button;
            // the move of focus also makes edBedragExit read the amount.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                edMededeling->setFocus();
                edMededeling->selectAll();
                return true;
            }
            // Keys without a printable character, such as Backspace and the arrows, skip the
            // filter and keep their normal effect.
            if (!key->text().isEmpty() && key->text()[0].isPrint()) {
                QChar c = key->text()[0];
                NumEditKeyPress(edBedrag, c);
                // A null character after the call means the key has been dealt with and must not
                // reach the box.
                if (c.isNull()) {
                    return true;
                }
            }
        }
    } else if (AWatched == cbTegenpartij && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // The chooser takes its letters; moving on and leaving the dialog stay the keyboard's.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape) {
            return false;
        }
        // Other keys are swallowed even when TegenpartijKey refuses them, so arrows or Enter do
        // not change the choice or confirm the dialog from here. A key without text is passed as a
        // null character, which matches neither letter.
        TegenpartijKey(key->text().isEmpty() ? QChar() : key->text()[0]);
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
