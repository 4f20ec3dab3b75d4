/*
 * Lets the user put together a transfer of one amount between two parties, and closes with OK only
 * when the booking check accepts the values. Both sides are built by one lambda and addressed by a
 * tag, 1 for "Van" and 2 for "Naar", which also selects slot tag - 1 of FIDs. A picker's choice
 * and a caller's setter both end in SetSideID, which keeps the real ID in FIDs while the boxes
 * merely show it. Changing the kind of a side empties that side, so a caller sets the kind before
 * the ID.
 */
#include "Form_InterneOverboeking.h"

#include "Unit_BankVerrichting.h"
#include "Unit_BookingWidgets.h"
#include "Unit_DateTime.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFormInterneOverboeking::TFormInterneOverboeking(QWidget* AOwner) : TFormBaseParentDialog(AOwner) {
    setObjectName(QStringLiteral("FormInterneOverboeking"));
    setWindowTitle(QStringLiteral("Diverse Verrichting"));
    generalLabelTitle->setText(QStringLiteral("Interne Overboeking"));
    auto* layout = new QVBoxLayout(ContentArea);

    // Builds one side and fills the member pointers through its reference parameters. The lambda
    // itself runs only inside the constructor, but the handlers it connects outlive it, so those
    // capture the tag by value and look up kind and text at the moment of the click.
    auto side = [&](const char* ACaption, int ATag, QComboBox*& AKind, QToolButton*& AButton, QLineEdit*& AID,
                    QLineEdit*& ANaam) {
        auto* box = new QGroupBox(QString::fromLatin1(ACaption), ContentArea);
        auto* row = new QHBoxLayout(box);
        AKind = new QComboBox(box);
        AKind->addItems(
            {QStringLiteral("Eigenaar"), QStringLiteral("Leverancier"), QStringLiteral("Grootboek")});
        AButton = ToolButton(box, "", {.Text = QStringLiteral("...")});
        AID = new QLineEdit(box);
        AID->setReadOnly(true);
        AID->setMaximumWidth(110);
        ANaam = new QLineEdit(box);
        ANaam->setReadOnly(true);
        row->addWidget(AKind);
        row->addWidget(AButton);
        row->addWidget(AID);
        row->addWidget(ANaam, 1);
        layout->addWidget(box);
        connect(AButton, &QToolButton::clicked, this, [this, ATag] {
            if (!PickParty) return;
            const TCharacter kind = KindOf(ATag);
            // The box holds a supplier's short reference rather than its ID, which is the form
            // PickParty expects for preselection.
            QString current = ATag == 1 ? edIDVan->text().trimmed() : edIDNaar->text().trimmed();
            // Only an empty ledger side gets the default account; an account chosen earlier stays
            // the preselection.
            if (kind == tpGrootBoekRekening && current.isEmpty()) current = DefaultGrootboek();
            PartyPicked(ATag, PickParty(kind, current));
        });
        // Connected after addItems on purpose: filling an empty combo box already moves its index
        // from -1 to 0, and the handler would then reach MarkRequired while edMededeling is still
        // null.
        connect(AKind, &QComboBox::currentIndexChanged, this, [this, ATag] { SetSideID(ATag, QString()); });
    };
    side("Van", 1, cbVan, btnVan, edIDVan, edNaamVan);
    side("Naar", 2, cbNaar, btnNaar, edIDNaar, edNaamNaar);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Datum"), this), row, 0);
    grid->addLayout(BuildDateRow(this, dtpDatum), row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bedrag"), this), row, 0);
    edBedrag = new QLineEdit(this);
    edBedrag->setMaximumWidth(160);
    grid->addWidget(edBedrag, row++, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Mededeling"), this), row, 0);
    edMededeling = new QLineEdit(this);
    grid->addWidget(edMededeling, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Info"), this), row, 0);
    edInfo = new QLineEdit(this);
    grid->addWidget(edInfo, row++, 1);
    layout->addLayout(grid);

    layout->addStretch(1);
    btnAnnuleren = BitBtnAnnuleren;
    btnBekrachtigen = BitBtnBekrachtigen;
    // The dialog checks its input before it closes.
    disconnect(btnBekrachtigen, &QPushButton::clicked, this, &QDialog::accept);
    // The handler that replaces this connection has to set FCanClose before it calls reject(),
    // because the override of reject() does nothing while that flag is false.
    disconnect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    btnBekrachtigen->setDefault(true);
    FAmount = new TAmountBox(edBedrag, edMededeling);

    // Both calls change the index and so run SetSideID and MarkRequired through the connections
    // made above. All boxes must therefore exist by now. "Van" starts as Leverancier and "Naar" as
    // Grootboek.
    cbVan->setCurrentIndex(1);
    cbNaar->setCurrentIndex(2);
    SetBoekDatum(Today());
    connect(edMededeling, &QLineEdit::editingFinished, this, [this] {
        edMededeling->setText(edMededeling->text().trimmed());
        MarkRequired();
    });
    // Follows every change while typing, and also texts set by code; editingFinished alone would
    // update the mark only when the user leaves the box.
    connect(edMededeling, &QLineEdit::textChanged, this, [this] { MarkRequired(); });
    connect(btnAnnuleren, &QPushButton::clicked, this, [this] {
        FCanClose = true;
        reject();
    });
    connect(btnBekrachtigen, &QPushButton::clicked, this, &TFormInterneOverboeking::BitBtnBekrachtigenClick);
    MarkRequired();
}

QString TFormInterneOverboeking::DefaultGrootboek() {
    return ModelContext().MARList().MAR(QStringLiteral("764000")) ? QStringLiteral("764000")
                                                                  : QStringLiteral("76");
}

TDate TFormInterneOverboeking::BoekDatum() const {
    return FromQDate(dtpDatum->date());
}

void TFormInterneOverboeking::SetBoekDatum(TDate ADate) {
    dtpDatum->setDate(ToQDate(ADate));
}

TCharacter TFormInterneOverboeking::KindOf(int ATag) const {
    return PartyOfKindIndex((ATag == 1 ? cbVan : cbNaar)->currentIndex());
}

// The indexes must follow the order in which the constructor adds the items. A kind outside the
// three gives -1, which leaves the combo box without a selection. Setting a kind that is already
// selected sends no signal, so the ID of that side then survives.
void TFormInterneOverboeking::SetKind(int ATag, TCharacter AKind) {
    QComboBox* box = ATag == 1 ? cbVan : cbNaar;
    box->setCurrentIndex(AKind == tpEigenaar            ? 0
                         : AKind == tpLeverancier       ? 1
                         : AKind == tpGrootBoekRekening ? 2
                                                        : -1);
}

// Starts by emptying the stored ID and both boxes, so an ID that does not exist for the current
// kind leaves the side blank instead of showing the previous party. An empty AID serves as the way
// to clear a side.
void TFormInterneOverboeking::SetSideID(int ATag, const QString& AID) {
    const TModelContext& c = ModelContext();
    const TCharacter kind = KindOf(ATag);
    QLineEdit* id = ATag == 1 ? edIDVan : edIDNaar;
    QLineEdit* naam = ATag == 1 ? edNaamVan : edNaamNaar;
    QString& stored = FIDs[ATag - 1];
    stored.clear();
    id->clear();
    naam->clear();
    // The owner and supplier found below are dereferenced without a test of their own, so those
    // branches depend on PartyExists having accepted this kind and ID.
    if (PartyExists(c, kind, AID)) {
        stored = AID.trimmed();
        if (kind == tpEigenaar) {
            id->setText(stored);
            naam->setText(c.Eigenaars().Owner(stored)->Titel());
        } else if (kind == tpLeverancier) {
            const TLeverancier* l = c.Leveranciers().Supplier(stored);
            // Box and storage differ here: the user sees the short reference, while FIDs keeps the
            // ID that Values() passes on.
            id->setText(l->ShortRef());
            naam->setText(l->Naam());
        } else {
            id->setText(stored);
            naam->setText(c.MARList().FindOmschrijving(stored));
        }
    }
    MarkRequired();
}

// An empty choice means the picker was cancelled and keeps the party already there. For a supplier
// the picker returns a short reference, which GetID turns into the ID that SetSideID needs; owners
// and ledger accounts pass through unchanged.
void TFormInterneOverboeking::PartyPicked(int ATag, const QString& AChosen) {
    if (AChosen.isEmpty()) {
        return;
    }
    SetSideID(ATag, KindOf(ATag) == tpLeverancier ? ModelContext().Leveranciers().GetID(AChosen) : AChosen);
}

Currency TFormInterneOverboeking::Bedrag() const {
    return FAmount->Value();
}

void TFormInterneOverboeking::SetBedrag(Currency AValue) {
    FAmount->SetValue(AValue);
}

QString TFormInterneOverboeking::Mededeling() const {
    return edMededeling->text().trimmed();
}

void TFormInterneOverboeking::SetMededeling(const QString& AValue) {
    edMededeling->setText(AValue.trimmed());
    MarkRequired();
}

QString TFormInterneOverboeking::Info() const {
    return edInfo->text().trimmed();
}

void TFormInterneOverboeking::SetInfo(const QString& AValue) {
    edInfo->setText(AValue);
}

// Takes a snapshot without checking it, so it may hold empty IDs or an empty description. The
// button handler passes it to CheckInterneOverboeking before the dialog closes.
TInterneOverboekingValues TFormInterneOverboeking::Values() const {
    TInterneOverboekingValues v;
    v.BoekDatum = BoekDatum();
    v.Van = {FromParty(), FIDs[0]};
    v.Naar = {ToParty(), FIDs[1]};
    v.Bedrag = Bedrag();
    v.Mededeling = Mededeling();
    v.Info = Info();
    v.DocNr = FDocNr;
    return v;
}

// The sides are judged by FIDs, not by the visible text. The mark on the description is only a
// reminder, since an empty one can still be confirmed.
void TFormInterneOverboeking::MarkRequired() {
    MarkRequiredBox(edIDVan, FIDs[0].isEmpty());
    MarkRequiredBox(edIDNaar, FIDs[1].isEmpty());
    MarkRequiredBox(edMededeling, edMededeling->text().trimmed().isEmpty());
}

void TFormInterneOverboeking::BitBtnBekrachtigenClick() {
    // Pressing Enter triggers the default button without moving the focus, so an amount still
    // being edited is committed here before Values() reads it.
    if (edBedrag->hasFocus()) {
        FAmount->Commit();
    }
    // A refused confirmation leaves the dialog as it was: Escape and Annuleren still leave it.
    const TBookingCheck check = CheckInterneOverboeking(ModelContext(), Values());
    if (!check.Ok()) {
        ShowDlg(QString(), QString(), check.Message, mtInformation, Buttons(mbOK));
        // Puts the focus where the problem is; a field other than the first three ends at cbNaar.
        // The casts are needed because the three widget types have no common pointer type for the
        // conditional operator.
        QWidget* box = check.Field == TBookingField::Bedrag  ? static_cast<QWidget*>(edBedrag)
                       : check.Field == TBookingField::Datum ? static_cast<QWidget*>(dtpDatum)
                       : check.Field == TBookingField::Van   ? static_cast<QWidget*>(cbVan)
                                                             : static_cast<QWidget*>(cbNaar);
        box->setFocus();
        return;
    }
    // Only Yes goes on without a description. No and Cancel both return to the box with the dialog
    // still open.
    if (Mededeling().isEmpty() && ShowDlg(QString(), QString(), cMededelingQuestion, mtConfirmation,
                                          Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        edMededeling->setFocus();
        return;
    }
    FCanClose = true;
    accept();
}

// Shares its condition with reject(). Both overrides are needed, because Escape reaches reject()
// directly without a close event.
void TFormInterneOverboeking::closeEvent(QCloseEvent* AEvent) {
    if (FCanClose) {
        TFormBaseParentDialog::closeEvent(AEvent);
    } else {
        AEvent->ignore();
    }
}

void TFormInterneOverboeking::reject() {
    if (FCanClose) {
        TFormBaseParentDialog::reject();
    }
}
