/*
 * Asks for one financial entry on the current or the savings account: date, amount, counterparty
 * and message. The two combos fix the account and the kind of counterparty; SetPartyText looks up
 * a typed or picked party and stores its ID in FID. Input gathers the boxes into one
 * TFinancieelInput, from which the journal, the document number and the checks on confirming are
 * worked out. The kind must be set before the party, because KindChanged empties the party boxes.
 * Confirming checks, asks and accepts; nothing is booked here.
 */
#include "Form_IngaveFinancieel.h"

#include "Unit_BankVerrichting.h"
#include "Unit_BookingWidgets.h"
#include "Unit_DateTime.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningSlots.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_VME.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFormIngaveFinancieel::TFormIngaveFinancieel(QWidget* AOwner, int) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormIngaveFinancieel"));
    setWindowTitle(QStringLiteral("Financieel"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Rekening"), this), row, 0);
    cbRekening = new QComboBox(this);
    cbRekening->addItems({QStringLiteral("Zichtrekening"), QStringLiteral("Spaarrekening")});
    grid->addWidget(cbRekening, row, 1);
    lblDagBoek = new QLabel(this);
    grid->addWidget(lblDagBoek, row, 2);
    edDocNr = new QLineEdit(this);
    edDocNr->setReadOnly(true);
    edDocNr->setMaximumWidth(80);
    auto* nr = new QHBoxLayout;
    nr->addWidget(new QLabel(QStringLiteral("Doc Nr:"), this));
    nr->addWidget(edDocNr);
    grid->addLayout(nr, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Boekdatum"), this), row, 0);
    grid->addLayout(BuildDateRow(this, dtpDatum), row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Bedrag v/d verrichting"), this), row, 0);
    edBedrag = new QLineEdit(this);
    edBedrag->setMaximumWidth(160);
    grid->addWidget(edBedrag, row++, 1);
    layout->addLayout(grid);

    auto* party = new QGroupBox(QStringLiteral("Tegenpartij"), this);
    auto* pg = new QGridLayout(party);
    cbTegenpartij = new QComboBox(party);
    // The order must match TFinancieelKind, because Input casts the index to it and SetKind sets
    // the index from it.
    cbTegenpartij->addItems({QStringLiteral("Zichtrekening"), QStringLiteral("Spaarrekening"),
                             QStringLiteral("Eigenaar"), QStringLiteral("Leverancier")});
    btnPick = ToolButton(party, "", {.Text = QStringLiteral("...")});
    edID = new QLineEdit(party);
    edID->setMaximumWidth(110);
    edNaam = new QLineEdit(party);
    edNaam->setReadOnly(true);
    auto* ids = new QHBoxLayout;
    ids->addWidget(cbTegenpartij);
    ids->addWidget(btnPick);
    ids->addWidget(edID);
    ids->addWidget(edNaam, 1);
    pg->addLayout(ids, 0, 0, 1, 3);
    cbInclude = new QCheckBox(QStringLiteral("IBAN RekNr"), party);
    cbInclude->setChecked(true);
    cbIBAN = new QComboBox(party);
    pg->addWidget(cbInclude, 1, 0);
    pg->addWidget(cbIBAN, 1, 1, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("Mededeling"), party), 2, 0);
    edMededeling = new QLineEdit(party);
    pg->addWidget(edMededeling, 2, 1, 1, 2);
    layout->addWidget(party);

    auto* status = new QHBoxLayout;
    lblSaldoLabel = new QLabel(this);
    lblSaldo = new QLabel(this);
    lblSaldoNa = new QLabel(this);
    status->addWidget(lblSaldoLabel);
    status->addWidget(lblSaldo);
    status->addStretch();
    status->addWidget(new QLabel(QStringLiteral("Saldo na verrichting:"), this));
    status->addWidget(lblSaldoNa);
    layout->addLayout(status);
    layout->addLayout(BuildConfirmRow(this, btnAnnuleren, btnBekrachtigen));
    FAmount = new TAmountBox(edBedrag, edMededeling);
    resize(680, 360);

    const TBoekjaar* year = ModelContext().ActiveBoekjaar();
    // Starts on today, unless there is an active financial year that today falls outside; then
    // that year's OVRDate is taken.
    SetBoekDatum(year && !year->DateInBoekjaar(Today()) ? year->OVRDate() : Today());
    // Set before the connections, so KindChanged does not run yet; the call at the end brings
    // boxes and figures in line once.
    cbTegenpartij->setCurrentIndex(fkEigenaar);
    connect(cbRekening, &QComboBox::currentIndexChanged, this, &TFormIngaveFinancieel::Refresh);
    connect(cbTegenpartij, &QComboBox::currentIndexChanged, this, &TFormIngaveFinancieel::KindChanged);
    cbTegenpartij->installEventFilter(this);
    connect(edBedrag, &QLineEdit::editingFinished, this, &TFormIngaveFinancieel::Refresh);
    connect(edID, &QLineEdit::editingFinished, this, [this] { SetPartyText(edID->text().trimmed()); });
    connect(btnPick, &QToolButton::clicked, this, [this] {
        // Only owner and supplier matter here, as KindChanged hides the button for the two
        // accounts.
        const TCharacter kind = cbTegenpartij->currentIndex() == fkEigenaar ? tpEigenaar : tpLeverancier;
        if (PickParty) {
            const QString chosen = PickParty(kind, edID->text().trimmed());
            if (!chosen.isEmpty()) SetPartyText(chosen);
        }
    });
    connect(cbInclude, &QCheckBox::toggled, cbIBAN, &QWidget::setEnabled);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBekrachtigen, &QPushButton::clicked, this, &TFormIngaveFinancieel::BitBtnBekrachtigenClick);
    KindChanged();
}

// Takes key presses on the counterparty combo before the combo sees them. Tab, Escape and Enter go
// on as usual, so moving the focus and the dialog's own keys still work; any other key ends here,
// whether or not it stands for a kind.
bool TFormIngaveFinancieel::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched != cbTegenpartij || AEvent->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(AWatched, AEvent);
    }
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape ||
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        return QDialog::eventFilter(AWatched, AEvent);
    }
    // The kind box takes only its four letters; arrows, Delete and the box's own
    // search by first letter would pick kinds the user did not mean.
    const int kind = FinancieelKindOfKey(key->text());
    if (kind >= 0) {
        // The kind is set first, because KindChanged then shows or hides edID and that decides
        // where the focus goes: to the party for an owner or supplier, to the message for an
        // account.
        cbTegenpartij->setCurrentIndex(kind);
        (edID->isVisible() ? static_cast<QWidget*>(edID) : edMededeling)->setFocus();
    }
    return true;
}

void TFormIngaveFinancieel::SetRekening(TTypeRekening AType) {
    cbRekening->setCurrentIndex(AType == tSpaarRekening ? 1 : 0);
}

void TFormIngaveFinancieel::SetKind(TFinancieelKind AKind) {
    cbTegenpartij->setCurrentIndex(AKind);
}

void TFormIngaveFinancieel::SetBedrag(Currency AValue) {
    FAmount->SetValue(AValue);
    // Setting the amount by code does not fire editingFinished, so the figures have to be brought
    // up to date here.
    Refresh();
}

void TFormIngaveFinancieel::SetBoekDatum(TDate ADate) {
    dtpDatum->setDate(ToQDate(ADate));
}

// Looks AText up as an owner's ID or a supplier's short name, depending on the kind. FID, name and
// IBAN list are emptied first, so an unknown text leaves nothing of the previous party behind.
// Such a text stays in edID and brings a warning; an empty one just clears the party. Without a
// party the box is marked as required.
void TFormIngaveFinancieel::SetPartyText(const QString& AText) {
    const TModelContext& c = ModelContext();
    FID.clear();
    edNaam->clear();
    cbIBAN->clear();
    const bool owner = cbTegenpartij->currentIndex() == fkEigenaar;
    // Also tells whether a party was found: still null after the lookup means there is none.
    const TContactSlots* contact = nullptr;
    if (AText.isEmpty()) {
    } else if (owner) {
        if (const TEigenaar* e = c.Eigenaars().Owner(AText)) {
            FID = e->ID();
            edID->setText(FID);
            edNaam->setText(e->Titel());
            contact = e;
        }
    } else {
        int index = -1;
        if (c.Leveranciers().FindShortName(AText, index)) {
            const TLeverancier* l = c.Leveranciers().Leverancier(index);
            FID = l->ID();
            // The user sees the short reference, while FID keeps the ID that Input hands on.
            edID->setText(l->ShortRef());
            edNaam->setText(l->Naam());
            contact = l;
        }
    }
    if (contact) {
        cbIBAN->addItems(PartyRekeningen(*contact));
    } else if (!AText.isEmpty()) {
        ShowDlg(QString(), QString(),
                owner ? QStringLiteral("Eigenaar is onbekend.\rGelieve een bestaande eigenaar te selecteren.")
                      : QStringLiteral(
                            "Leverancier is onbekend.\rGelieve een bestaande leverancier te selecteren."),
                mtWarning, Buttons(mbOK));
        edID->setFocus();
    }
    MarkRequiredBox(edID, FID.isEmpty());
}

// An account as counterparty needs no party boxes, so they are hidden. The old party is dropped on
// each change, since an owner's ID must not be carried over to a supplier entry.
void TFormIngaveFinancieel::KindChanged() {
    const int kind = cbTegenpartij->currentIndex();
    const bool party = kind == fkEigenaar || kind == fkLeverancier;
    for (QWidget* w : std::initializer_list<QWidget*>{btnPick, edID, edNaam, cbInclude, cbIBAN})
        w->setVisible(party);
    FID.clear();
    edID->clear();
    edNaam->clear();
    cbIBAN->clear();
    MarkRequiredBox(edID, true);
    Refresh();
}

int TFormIngaveFinancieel::DocNr() const {
    return FinancieelDocNr(ModelContext(), Input());
}

TFinancieelInput TFormIngaveFinancieel::Input() const {
    const TModelContext& c = ModelContext();
    TFinancieelInput in;
    in.Rekening = cbRekening->currentIndex() == 1 ? tSpaarRekening : tZichtRekening;
    in.Kind = TFinancieelKind(std::max(0, cbTegenpartij->currentIndex()));
    in.Bedrag = FAmount->Value();
    // Comes from the last lookup and not from the text in edID, so it is empty for an unknown
    // party.
    in.ID = FID;
    in.Naam = edNaam->text();
    in.IBANRekening =
        FormatIBAN((in.Rekening == tSpaarRekening ? c.SpaarRekening() : c.ZichtRekening()).RekeningNummer());
    // The savings account's number for that kind alone; for the others, owners and suppliers
    // included, the current account's. Savings on both sides gives IBANRekening and IBANTegen the
    // same number.
    in.IBANTegen = FormatIBAN((in.Kind == fkSpaar ? c.SpaarRekening() : c.ZichtRekening()).RekeningNummer());
    in.SelectedIBAN = cbIBAN->currentText();
    in.Include = cbInclude->isChecked();
    in.BoekDatum = FromQDate(dtpDatum->date());
    in.Mededeling = edMededeling->text().trimmed();
    return in;
}

void TFormIngaveFinancieel::Refresh() {
    const TModelContext& c = ModelContext();
    const bool spaar = cbRekening->currentIndex() == 1;
    const Currency saldo = (spaar ? c.SpaarRekening() : c.ZichtRekening()).Balans();
    lblSaldoLabel->setText(spaar ? QStringLiteral("Huidig saldo Spaarrekening")
                                 : QStringLiteral("Huidig saldo Zichtrekening"));
    lblSaldo->setText(BedragToCurrStr(saldo));
    // The amount is added with its sign: a balance of 1000 and an amount of -250 give 750.
    lblSaldoNa->setText(BedragToCurrStr(saldo + FAmount->Value()));
    lblDagBoek->setText(QStringLiteral("DagBoek: ") + DeriveFinancieel(Input()).DagBoek);
    // Worked out anew from the whole input, so it follows a change of account, kind or amount.
    edDocNr->setText(QString::number(DocNr()));
}

void TFormIngaveFinancieel::BitBtnBekrachtigenClick() {
    // The button can be triggered from the keyboard while the focus stays in the amount box;
    // Commit then has to come before Input reads FAmount.
    if (edBedrag->hasFocus()) {
        FAmount->Commit();
    }
    // An owner or supplier typed that does not exist was refused when the box was left; the
    // entry waits for an existing one, or for the box to be emptied.
    if (!edID->isHidden() && !edID->text().trimmed().isEmpty() && FID.isEmpty()) {
        edID->setFocus();
        edID->selectAll();
        return;
    }
    // One snapshot serves all the checks below. The refusal comes first, so the user is not asked
    // to confirm an entry that is turned down anyway.
    const TFinancieelInput in = Input();
    const QString refusal = CheckFinancieel(ModelContext(), in);
    if (!refusal.isEmpty()) {
        ShowDlg(QString(), QString(), refusal, mtInformation, Buttons(mbOK));
        return;
    }
    // No and Cancel do the same here: only Yes lets an entry without a message through, and
    // otherwise the focus goes to that box.
    if (in.Mededeling.isEmpty() && ShowDlg(QString(), QString(), cMededelingQuestion, mtConfirmation,
                                           Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        edMededeling->setFocus();
        return;
    }
    // Asked last; any answer but Yes returns to the entry with the boxes as they were.
    if (SameAccount(in) &&
        ShowDlg(QString(), QString(), cSameAccountQuestion, mtConfirmation, Buttons(mbYes, mbNo)) != mrYes) {
        return;
    }
    accept();
}
