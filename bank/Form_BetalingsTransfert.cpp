/*
 * Builds and runs the dialog that asks where one payment line goes. The caller fills it before
 * showing it, because showEvent reads the journal and the source category to decide which targets
 * are open. The index of cbNaar is the target kind, and captions, picker button, name lookup and
 * ID all follow from it. A picker click goes through PickParty to TargetPicked, which fills the
 * target boxes and stores the pair in FMemory, from where NaarChanged brings it back when the kind
 * changes. OK checks the target and accepts; nothing is moved here.
 */
#include "Form_BetalingsTransfert.h"

#include "Unit_BookingWidgets.h"
#include "Unit_Dagboeken.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLineEdit* ReadOnlyField(QWidget* AParent) {
    auto* e = new QLineEdit(AParent);
    e->setReadOnly(true);
    return e;
}
} // namespace

TFormBetalingsTransfer::TFormBetalingsTransfer(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormBetalingsTransfer"));
    setWindowTitle(QStringLiteral("Interne Transfer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitleLabel(this, QStringLiteral("Verrichting Transfereren")));

    auto* line = new QGroupBox(QStringLiteral("Verrichting"), this);
    auto* grid = new QGridLayout(line);
    // Pairs each caption with the address of the member it fills, so the loop below both creates
    // the box and sets the pointer. The order here is the order on screen.
    const std::pair<const char*, QLineEdit**> fields[] = {{"Datum", &edDatum},
                                                          {"Bedrag", &edBedrag},
                                                          {"Doc Nr", &edDocNr},
                                                          {"Dagboek", &edDagboek},
                                                          {"Omschrijving", &edOmschrijving},
                                                          {"Referentie", &edReferentie},
                                                          {"Naam", &edNaam},
                                                          {"Rekening nr.", &edRekeningNr},
                                                          {"Mededeling", &edMededeling}};
    int row = 0;
    for (const auto& [caption, field] : fields) {
        *field = ReadOnlyField(line);
        // Every entry takes two columns, caption and box, three entries to a row. Entry 7,
        // "Rekening nr.", lands on row 7 / 3 = 2 with its caption in column (7 % 3) * 2 = 2 and
        // its box in column 3. The nine entries fill rows 0 to 2, so Info starts on row 3.
        grid->addWidget(new QLabel(QString::fromLatin1(caption), line), row / 3, (row % 3) * 2);
        grid->addWidget(*field, row / 3, (row % 3) * 2 + 1);
        ++row;
    }
    edBedrag->setAlignment(Qt::AlignRight);
    MemoInfo = new QPlainTextEdit(line);
    MemoInfo->setReadOnly(true);
    MemoInfo->setMaximumHeight(60);
    grid->addWidget(new QLabel(QStringLiteral("Info"), line), 3, 0);
    grid->addWidget(MemoInfo, 3, 1, 1, 5);
    layout->addWidget(line);

    auto* transfer = new QGroupBox(QStringLiteral("Transfer"), this);
    auto* sides = new QGridLayout(transfer);
    edVanCategorie = ReadOnlyField(transfer);
    ed_IDVan = ReadOnlyField(transfer);
    ed_NameVan = ReadOnlyField(transfer);
    sides->addWidget(new QLabel(QStringLiteral("Van"), transfer), 1, 0);
    sides->addWidget(edVanCategorie, 1, 1);
    sides->addWidget(new QLabel(QStringLiteral("ID"), transfer), 0, 3);
    sides->addWidget(ed_IDVan, 1, 3);
    sides->addWidget(new QLabel(QStringLiteral("Naam"), transfer), 0, 4);
    sides->addWidget(ed_NameVan, 1, 4);

    cbNaar = new QComboBox(transfer);
    // The order must stay that of TTransferKind, since NaarKind casts the index to it and
    // showEvent sets the index from tkLeverancier.
    cbNaar->addItems({QStringLiteral("Eigenaar"), QStringLiteral("Leverancier"),
                      QStringLiteral("GrootboekRekening (MAR)")});
    edLeverancier = ReadOnlyField(transfer);
    edLeverancier->setText(QStringLiteral("Leverancier"));
    edLeverancier->hide();
    lbl_IDNaar = new QLabel(transfer);
    lbl_NaamNaar = new QLabel(transfer);
    ed_IDNaar = ReadOnlyField(transfer);
    ed_NameNaar = ReadOnlyField(transfer);
    ed_NameNaar->setAutoFillBackground(true);
    // The three pickers share one place; only the one of the chosen kind shows.
    auto* pickers = new QHBoxLayout;
    for (auto [button, hint] :
         {std::pair{&spdBtnEigenaars, "Eigenaars"}, std::pair{&spdBtnLeveranciers, "Leveranciers"},
          std::pair{&spdbtnGrootBoekrekening, "RekeningStelsel"}}) {
        *button =
            ToolButton(transfer, "", {.Text = QStringLiteral("..."), .Hint = QString::fromLatin1(hint)});
        pickers->addWidget(*button);
    }
    sides->addWidget(new QLabel(QStringLiteral("Naar"), transfer), 3, 0);
    sides->addWidget(cbNaar, 3, 1);
    sides->addWidget(edLeverancier, 3, 1);
    sides->addLayout(pickers, 3, 2);
    sides->addWidget(lbl_IDNaar, 2, 3);
    sides->addWidget(ed_IDNaar, 3, 3);
    sides->addWidget(lbl_NaamNaar, 2, 4);
    sides->addWidget(ed_NameNaar, 3, 4);
    sides->setColumnStretch(4, 1);
    layout->addWidget(transfer);

    layout->addLayout(BuildOkCancelRow(this, btnOK, btnCancel));
    resize(860, 0);

    // Connected after addItems, which already selected the first entry, so the slot does not run
    // while the constructor is still creating boxes. The call at the end makes up for that first
    // selection.
    connect(cbNaar, &QComboBox::currentIndexChanged, this, &TFormBetalingsTransfer::NaarChanged);
    for (QToolButton* b : {spdBtnEigenaars, spdBtnLeveranciers, spdbtnGrootBoekrekening}) {
        connect(b, &QToolButton::clicked, this, [this] {
            if (!PickParty) return;
            const TModelContext& c = ModelContext();
            const TTransferKind kind = NaarKind();
            QString current = ed_IDNaar->text().trimmed();
            if (kind == tkGrootBoek && current.isEmpty()) {
                // With no account picked yet, the ledger search starts at 764000 when the list
                // holds it and at 76 otherwise.
                current = c.MARList().MAR(QStringLiteral("764000")) ? QStringLiteral("764000")
                                                                    : QStringLiteral("76");
            }
            const TCharacter party = kind == tkEigenaar      ? tpEigenaar
                                     : kind == tkLeverancier ? tpLeverancier
                                                             : tpGrootBoekRekening;
            TargetPicked(PickParty(party, current));
        });
    }
    connect(btnOK, &QPushButton::clicked, this, &TFormBetalingsTransfer::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    NaarChanged();
}

// Copies the line into text boxes and keeps no pointer to it, so the line need not outlive the
// call.
void TFormBetalingsTransfer::SetVerrichting(const TBetalingsInfo& ALine) {
    edDatum->setText(DatumToStr(ALine.Datum()));
    edBedrag->setText(BedragToStr(ALine.Bedrag()));
    edDocNr->setText(ALine.DocNr() ? QString::number(ALine.DocNr()) : QString());
    // A line without a journal gives an empty text, which showEvent treats like any other journal
    // than ZICHT.
    edDagboek->setText(ALine.Dagboek() ? ALine.Dagboek()->Dagboek() : QString());
    edOmschrijving->setText(ALine.Omschrijving());
    edReferentie->setText(ALine.Referentie());
    edNaam->setText(ALine.Naam());
    edRekeningNr->setText(FormatIBAN(ALine.RekeningNr()));
    edMededeling->setText(ALine.Mededeling());
    MemoInfo->setPlainText(ALine.Info());
}

void TFormBetalingsTransfer::SetVan(const QString& AID, const QString& ANaam) {
    ed_IDVan->setText(AID);
    ed_NameVan->setText(ANaam);
}

QString TFormBetalingsTransfer::VanCategorie() const {
    return edVanCategorie->text();
}

void TFormBetalingsTransfer::SetVanCategorie(const QString& AValue) {
    edVanCategorie->setText(AValue);
}

QString TFormBetalingsTransfer::NaarCategorie() const {
    switch (NaarKind()) {
    case tkEigenaar:
        return QStringLiteral("Eigenaar");
    case tkLeverancier:
        return QStringLiteral("Leverancier");
    default:
        return QStringLiteral("Grootboekrekening");
    }
}

void TFormBetalingsTransfer::SetNaarCategorie(const QString& AValue) {
    const QStringList items = {QStringLiteral("Eigenaar"), QStringLiteral("Leverancier"),
                               QStringLiteral("GrootboekRekening")};
    if (const int index = items.indexOf(AValue); index >= 0) {
        cbNaar->setCurrentIndex(index);
    }
}

TTransferKind TFormBetalingsTransfer::NaarKind() const {
    return TTransferKind(std::max(0, cbNaar->currentIndex()));
}

QString TFormBetalingsTransfer::ID() const {
    const QString text = ed_IDNaar->text().trimmed();
    // The box shows a supplier's short reference, so the ID is looked up here; an owner's ID or an
    // account number passes through as shown.
    return NaarKind() == tkLeverancier ? ModelContext().Leveranciers().GetID(text) : text;
}

void TFormBetalingsTransfer::NaarChanged() {
    const TTransferKind kind = NaarKind();
    lbl_IDNaar->setText(TransferIDLabel(kind));
    lbl_NaamNaar->setText(TransferNaamLabel(kind));
    // Each kind owns two neighbouring slots, ID then name: supplier, index 1, has 2 and 3, and
    // ledger account, index 2, has 4 and 5. A kind without a pick so far gives empty texts.
    ed_IDNaar->setText(FMemory[kind * 2]);
    ed_NameNaar->setText(FMemory[kind * 2 + 1]);
    // Drops the colour TargetPicked may have given for an unknown account, which would otherwise
    // stay under another kind's name.
    ed_NameNaar->setPalette(QPalette());
    ShowPicker();
}

void TFormBetalingsTransfer::ShowPicker() {
    const TTransferKind kind = NaarKind();
    spdBtnEigenaars->setVisible(kind == tkEigenaar);
    spdBtnLeveranciers->setVisible(kind == tkLeverancier);
    spdbtnGrootBoekrekening->setVisible(kind == tkGrootBoek);
}

void TFormBetalingsTransfer::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // Outside the current account's journal a line is an invoice's or a booking's, and
    // such lines belong to suppliers only.
    if (edDagboek->text() != QLatin1String("ZICHT")) {
        if (VanCategorie() == QLatin1String("Eigenaar")) {
            ShowDlg(QString(), QString(),
                    QStringLiteral("Facturen kunnen enkel door leveranciers worden gemaakt"), mtError,
                    Buttons(mbOK));
            return;
        }
        // Setting the index runs NaarChanged if another kind was selected, so captions and picker
        // follow before the combo gives way to the fixed text in the same cell.
        cbNaar->setCurrentIndex(tkLeverancier);
        cbNaar->setEnabled(false);
        cbNaar->hide();
        edLeverancier->show();
    }
    // Brings captions and picker in line even when the index did not change. The target boxes are
    // emptied after it, because NaarChanged fills them from FMemory.
    NaarChanged();
    ed_IDNaar->clear();
    ed_NameNaar->clear();
}

// Looks the name up by kind, shows ID and name and remembers both. An empty choice, as from a
// cancelled picker, leaves the earlier target in place.
void TFormBetalingsTransfer::TargetPicked(const QString& AChosen) {
    if (AChosen.trimmed().isEmpty()) {
        return;
    }
    const TModelContext& c = ModelContext();
    const TTransferKind kind = NaarKind();
    const QString chosen = AChosen.trimmed();
    QString naam;
    QPalette palette;
    if (kind == tkEigenaar) {
        const TEigenaar* owner = c.Eigenaars().Owner(chosen);
        naam = owner ? owner->Titel() : QString();
    } else if (kind == tkLeverancier) {
        const TLeverancier* supplier = c.Leveranciers().Supplier(c.Leveranciers().GetID(chosen));
        naam = supplier ? supplier->Naam() : QString();
    } else if (c.MARList().MAR(chosen)) {
        naam = c.MARList().FindOmschrijving(chosen);
    } else {
        // An account missing from the list keeps its number but gets no name and a tinted name
        // box. It is still remembered; the check behind OK decides whether it may pass.
        palette.setColor(QPalette::Base, QColor(0xFF, 0xEB, 0xE1));
    }
    ed_IDNaar->setText(chosen);
    ed_NameNaar->setText(naam);
    ed_NameNaar->setPalette(palette);
    FMemory[kind * 2] = chosen;
    FMemory[kind * 2 + 1] = naam;
}

void TFormBetalingsTransfer::btnOKClick() {
    // The check gets the text of the box, so for a supplier the short reference and not the result
    // of ID(). Any warning keeps the dialog open.
    const QString warning = CheckTransferTarget(ModelContext(), NaarKind(), ed_IDNaar->text());
    if (!warning.isEmpty()) {
        ShowDlg(QString(), QString(), warning, mtWarning, Buttons(mbOK));
        return;
    }
    accept();
}
