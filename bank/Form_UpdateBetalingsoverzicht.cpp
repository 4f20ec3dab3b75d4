/*
 * Asks the user, one transaction at a time, to which owner or supplier a payment belongs. The
 * dialog hands itself as view to a TAssignmentRun: the run shows a question through
 * ShowTransactionToAssign, and the buttons give it the answer through AnswerAssign or AnswerSkip.
 * For each question FillAssignCandidates lists who already has the account number and fills in a
 * proposal, which the checkboxes, the candidate grid and the pickers can replace. SetClosingView
 * then swaps the input panel for a summary. Closing is refused until "Afbreken" or OK has finished
 * the run and set FCanClose.
 */
#include "Form_UpdateBetalingsoverzicht.h"

#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// Backgrounds of the ID box: the first when the chosen party already has the payment's account
// number, the second when it does not and the link box is offered.
const QColor cOwnsNumber(0xDA, 0xFE, 0xD8);
const QColor cWillLink(0xFF, 0xBA, 0x75);

// Builds a grid with a header and one blank row. The widths are only stored here, as a property
// that FitColumns reads back under the same name.
TStringGrid* MakeGrid(QWidget* AParent, const QStringList& AHeaders, const QVector<int>& AWidths) {
    auto* grid = new TStringGrid(AParent);
    grid->SetColCount(AHeaders.size());
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetRowCount(2);
    for (int c = 0; c < AHeaders.size(); ++c) {
        grid->SetCells(c, 0, AHeaders[c]);
    }
    grid->setProperty("designWidths", QVariant::fromValue(AWidths));
    return grid;
}

// The design widths at the screen's resolution, the last column taking what is left; done
// once the dialog has its size, as the grids are narrow before that.
void FitColumns(TStringGrid* AGrid) {
    const QVector<int> widths = AGrid->property("designWidths").value<QVector<int>>();
    // The widths are meant for 192 dpi, with 96 as the lowest resolution used. At 96 dpi the first
    // five columns of gridVerrichting become 80, 80, 200, 350 and 150, together 860, and the sixth
    // gets the rest; its own listed width is not used.
    const int ppi = std::max(96, AGrid->logicalDpiX());
    for (int c = 0; c + 1 < widths.size(); ++c) {
        AGrid->SetColWidths(c, widths[c] * ppi / 192);
    }
    LastColumnWidth(AGrid, 0, true);
}

void SetBackground(QLineEdit* AEdit, const QColor& AColor) {
    QPalette pal = AEdit->palette();
    pal.setColor(QPalette::Base, AColor);
    AEdit->setPalette(pal);
}
} // namespace

// FRun receives the dialog as its view before any widget exists. The run is therefore not started
// here but from showEvent, when the widgets it writes to are there.
TFormUpdateBetalingsoverzicht::TFormUpdateBetalingsoverzicht(TModelContext& AContext, QWidget* AOwner)
    : QDialog(AOwner), FContext(AContext),
      FRun(std::make_unique<TAssignmentRun>(AContext, static_cast<TAssignmentView&>(*this))) {
    setObjectName(QStringLiteral("FormUpdateBetalingsoverzicht"));
    setWindowTitle(QStringLiteral("Import Rekening"));
    // CustomizeWindowHint without a close-button hint leaves the title bar without a close button,
    // so the user is led to the dialog's own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // Within a screen of 1024 x 768 with its frame, so that "Afbreken" and OK stay reachable.
    setFixedSize(1000, 640);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* lblVerrichting = new QLabel(QStringLiteral("Verrichting:"), this);
    lblPositie = new QLabel(this);
    ProgressBar = new QProgressBar(this);
    head->addWidget(lblVerrichting);
    head->addWidget(lblPositie);
    head->addWidget(ProgressBar, 1);
    layout->addLayout(head);

    pnlInputs = new QFrame(this);
    auto* inputs = new QVBoxLayout(pnlInputs);
    inputs->setContentsMargins(0, 0, 0, 0);
    gridVerrichting = MakeGrid(pnlInputs,
                               {QStringLiteral("Datum"), QStringLiteral("Bedrag"), QStringLiteral("Naam"),
                                QStringLiteral("Mededeling"), QStringLiteral("Rekening Nr"),
                                QStringLiteral("Beschrijving")},
                               {160, 160, 400, 700, 300, 400});
    // Room for the header and the single transaction row, with 8 pixels to spare.
    gridVerrichting->setFixedHeight(gridVerrichting->RowHeights(0) * 2 + 8);
    inputs->addWidget(gridVerrichting);
    lblReden = new QLabel(pnlInputs);
    QFont bold = lblReden->font();
    bold.setBold(true);
    lblReden->setFont(bold);
    inputs->addWidget(lblReden);

    auto* kinds = new QHBoxLayout;
    cbEigenaar = new QCheckBox(QStringLiteral("Eigenaar"), pnlInputs);
    cbLeverancier = new QCheckBox(QStringLiteral("Leverancier"), pnlInputs);
    // Matches ShowPartyButtons(true) at the end of the constructor; the first transaction sets
    // both again.
    cbEigenaar->setChecked(true);
    kinds->addWidget(cbEigenaar);
    kinds->addWidget(cbLeverancier);
    kinds->addStretch();
    inputs->addLayout(kinds);

    lblReedsToegewezen = new QLabel(pnlInputs);
    inputs->addWidget(lblReedsToegewezen);
    // CandidateDoubleClicked reads the kind from column 0 and the ID from column 1, so these two
    // must keep their place.
    gridKandidaten = MakeGrid(pnlInputs, {QString(), QStringLiteral("ID"), QStringLiteral("Naam"), QString()},
                              {160, 160, 1000, 300});
    inputs->addWidget(gridKandidaten, 1);

    auto* fields = new QGridLayout;
    edID = new QLineEdit(pnlInputs);
    edID->setObjectName(QStringLiteral("edID"));
    edNaam = new QLineEdit(pnlInputs);
    edNaam->setReadOnly(true);
    auto* pickers = new QHBoxLayout;
    spdbtnEigenaar =
        ToolButton(pnlInputs, "", {.Text = QStringLiteral("..."), .Hint = QStringLiteral("Eigenaar")});
    spdbtnLeverancier =
        ToolButton(pnlInputs, "", {.Text = QStringLiteral("..."), .Hint = QStringLiteral("Leverancier")});
    btnNieuweLeverancier = new QPushButton(QStringLiteral("Nieuwe Leverancier"), pnlInputs);
    btnInfo = new QPushButton(QStringLiteral("Info"), pnlInputs);
    pickers->addWidget(spdbtnEigenaar);
    pickers->addWidget(spdbtnLeverancier);
    pickers->addWidget(btnInfo);
    pickers->addWidget(btnNieuweLeverancier);
    lblMededeling = new QLabel(QStringLiteral("Mededeling bevat:"), pnlInputs);
    edMededeling = new QLineEdit(pnlInputs);
    edInfo = new QLineEdit(pnlInputs);
    // Has no caption yet: ShowOwnerChoice and ShowSupplierChoice write it with the account number
    // and the party's name.
    cbKoppelen = new QCheckBox(pnlInputs);
    fields->addWidget(new QLabel(QStringLiteral("ID:"), pnlInputs), 0, 0);
    fields->addWidget(edID, 0, 1);
    fields->addWidget(edNaam, 0, 2);
    fields->addLayout(pickers, 0, 3);
    fields->addWidget(lblMededeling, 1, 0);
    fields->addWidget(edMededeling, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Extra Info:"), pnlInputs), 2, 0);
    fields->addWidget(edInfo, 2, 1, 1, 2);
    fields->addWidget(cbKoppelen, 3, 1, 1, 2);
    fields->setColumnStretch(2, 1);
    inputs->addLayout(fields);
    layout->addWidget(pnlInputs, 1);

    lblInfo = new QLabel(this);
    lblInfo->setAlignment(Qt::AlignCenter);
    QFont big = lblInfo->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    lblInfo->setFont(big);
    // Has the same stretch as pnlInputs, whose place it takes in SetClosingView.
    lblInfo->hide();
    layout->addWidget(lblInfo, 1);

    auto* buttons = new QHBoxLayout;
    btnToewijzen = new QPushButton(QStringLiteral("Toewijzen"), this);
    btnSkip = new QPushButton(QStringLiteral("Skip"), this);
    btnAfbreken = new QPushButton(QStringLiteral("Afbreken"), this);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->hide();
    buttons->addWidget(btnToewijzen);
    buttons->addWidget(btnSkip);
    buttons->addStretch();
    buttons->addWidget(btnAfbreken);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);

    auto* status = new QHBoxLayout;
    const char* captions[] = {"#Zichtrekening:", "#Geüpdatet:", "#Niet Gekoppeld:"};
    for (int i = 0; i < 3; ++i) {
        // The captions hold a non-ASCII letter, so they are read as UTF-8. The number labels next
        // to them are, in order, the transactions, the assigned ones and the skipped ones.
        status->addWidget(new QLabel(QString::fromUtf8(captions[i]), this));
        StatusPanels[i] = new QLabel(QStringLiteral("0"), this);
        StatusPanels[i]->setMinimumWidth(60);
        status->addWidget(StatusPanels[i]);
    }
    status->addStretch();
    layout->addLayout(status);

    connect(btnToewijzen, &QPushButton::clicked, this, &TFormUpdateBetalingsoverzicht::btnToewijzenClick);
    connect(btnSkip, &QPushButton::clicked, this, &TFormUpdateBetalingsoverzicht::btnSkipClick);
    connect(btnAfbreken, &QPushButton::clicked, this, &TFormUpdateBetalingsoverzicht::btnAfbrekenClick);
    connect(btnOk, &QPushButton::clicked, this, &TFormUpdateBetalingsoverzicht::btnOkClick);
    // clicked comes from the user and not from setChecked. Both boxes report whether Eigenaar
    // should be on, hence the negation for the second: unticking either one selects the other.
    connect(cbEigenaar, &QCheckBox::clicked, this, [this] { KindClicked(cbEigenaar->isChecked()); });
    connect(cbLeverancier, &QCheckBox::clicked, this, [this] { KindClicked(!cbLeverancier->isChecked()); });
    gridKandidaten->OnDblClick = [this] { CandidateDoubleClicked(gridKandidaten->Row()); };
    connect(spdbtnEigenaar, &QToolButton::clicked, this, &TFormUpdateBetalingsoverzicht::spdbtnEigenaarClick);
    connect(spdbtnLeverancier, &QToolButton::clicked, this,
            &TFormUpdateBetalingsoverzicht::spdbtnLeverancierClick);
    connect(btnNieuweLeverancier, &QPushButton::clicked, this,
            &TFormUpdateBetalingsoverzicht::btnNieuweLeverancierClick);
    connect(btnInfo, &QPushButton::clicked, this, &TFormUpdateBetalingsoverzicht::btnInfoClick);
    ShowPartyButtons(true);
}

// Covers a dialog that is destroyed without "Afbreken" or OK: the run is then aborted and finished
// here. This happens in the body, while FRun and the widgets it may write to still exist.
TFormUpdateBetalingsoverzicht::~TFormUpdateBetalingsoverzicht() {
    if (!FRun->Finished() || !FCanClose) {
        FRun->Abort();
        FRun->Finish();
    }
}

void TFormUpdateBetalingsoverzicht::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    FitColumns(gridVerrichting);
    FitColumns(gridKandidaten);
    // A zero timer lets the show event end first; the run then starts from the event loop, with
    // the dialog already on its way to the screen.
    QTimer::singleShot(0, this, &TFormUpdateBetalingsoverzicht::StartAssignmentRun);
}

// The totals are set before the run starts, because the run may put its first question, and so
// overwrite them, during the call below.
void TFormUpdateBetalingsoverzicht::StartAssignmentRun() {
    const int n = FRun->TransactionCount();
    ProgressBar->setMaximum(n);
    ProgressBar->setValue(0);
    lblPositie->setText(QStringLiteral("0  /  %1").arg(n));
    StatusPanels[0]->setText(QString::number(n));
    FRun->StartAssignmentRun();
}

// Keeps the window from being closed from outside while the run is unfinished; FCanClose is set by
// the two buttons that finish it.
void TFormUpdateBetalingsoverzicht::closeEvent(QCloseEvent* AEvent) {
    if (FCanClose) {
        AEvent->accept();
    } else {
        AEvent->ignore();
    }
}

// Puts one question on the screen. The transaction must already be pending in the run, since
// FillAssignCandidates takes it from there and not from the parameter.
void TFormUpdateBetalingsoverzicht::ShowTransactionToAssign(const TVerrichting& AVerrichting, int AIndex,
                                                            int ATag) {
    // AIndex counts from 0: index 0 of 12 shows as "1  /  12".
    lblPositie->setText(QStringLiteral("%1  /  %2").arg(AIndex + 1).arg(FRun->TransactionCount()));
    ProgressBar->setValue(AIndex + 1);
    SetBackground(edID, palette().color(QPalette::Base));
    gridVerrichting->SetRowTexts(1, {DatumToStr(AVerrichting.BoekDatum()), BedragToStr(AVerrichting.Bedrag()),
                                     AVerrichting.Naam(), AVerrichting.Mededeling(),
                                     FormatIBAN(AVerrichting.RekeningNr()), AVerrichting.Beschrijving()});
    // An amount above the default Currency is first taken as coming from an owner, any other as
    // going to a supplier. It is a starting point; the user can switch with the checkboxes.
    const bool owner = AVerrichting.Bedrag() > Currency();
    FOnClickDisabled = true;
    cbEigenaar->setChecked(owner);
    cbLeverancier->setChecked(!owner);
    FOnClickDisabled = false;
    FillAssignCandidates(owner);
    lblReden->setText(AssignQuestionText(ATag));
}

// Fills the screen for one kind of party. The grid lists owners and suppliers alike, whatever the
// kind; AOwner decides which fields are visible and how the proposal for the ID box is found.
void TFormUpdateBetalingsoverzicht::FillAssignCandidates(bool AOwner) {
    const TVerrichting* v = FRun->PendingVerrichting();
    if (!v) {
        return;
    }
    const QString account = FormatIBAN(v->RekeningNr());
    ShowPartyButtons(AOwner);
    // The field is hidden for suppliers, yet btnToewijzenClick still passes on its text, so what
    // an earlier owner choice left in it must go.
    if (!AOwner) {
        edMededeling->clear();
    }
    lblReedsToegewezen->setText(QStringLiteral("Rek.Nr. [") + account +
                                QStringLiteral("] reeds toegewezen aan :"));
    QStringList owners;
    QStringList suppliers;
    // Without an account number there is nothing to look up, so both lists stay empty.
    if (!v->RekeningNr().trimmed().isEmpty()) {
        owners = FContext.Eigenaars().FindEigenaarsOprekeningNr(v->RekeningNr());
        suppliers = FContext.Leveranciers().FindLeveranciersOprekeningNr(v->RekeningNr());
    }
    // Two owners and one supplier give 4 rows, header included. With no match the count stays at
    // 2.
    gridKandidaten->SetRowCount(std::max<int>(2, 1 + owners.size() + suppliers.size()));
    // Wipes the match of an earlier transaction, which would otherwise stay in row 1 when nothing
    // is found now.
    gridKandidaten->SetRowTexts(1, {QString(), QString(), QString(), QString()});
    int row = 1;
    for (const QString& id : owners) {
        const TEigenaar* e = FContext.Eigenaars().Owner(id);
        gridKandidaten->SetRowTexts(row++, {QStringLiteral("Eigenaar"), id, e->Titel(), e->Mededeling()});
    }
    for (const QString& id : suppliers) {
        const TLeverancier* l = FContext.Leveranciers().Supplier(id);
        // Shows the short reference and not the ID used for the lookup, because a double click
        // hands this text to ShowSupplierChoice, which searches by short reference.
        gridKandidaten->SetRowTexts(row++,
                                    {QStringLiteral("Leverancier"), l->ShortRef(), l->Naam(), QString()});
    }
    if (AOwner) {
        QString id;
        // The account number and message are tried first; if they do not point to a single owner,
        // the payer's name is used. An ID that is still empty makes ShowOwnerChoice clear the
        // fields.
        if (!FContext.Eigenaars().FindUniqueID(v->RekeningNr(), v->Mededeling(), id)) {
            id = GuessOwnerByName(FContext, v->Naam());
        }
        ShowOwnerChoice(id);
    } else {
        // The proposal is a supplier ID, while the ID box works with short references, hence the
        // conversion.
        ShowSupplierChoice(FContext.Leveranciers().GetShortName(ProposeSupplierID(FContext, *v)));
    }
}

// Makes the given owner the current answer. An empty or unknown ID clears the fields and leaves
// the box neutral, with a link caption that names nobody.
void TFormUpdateBetalingsoverzicht::ShowOwnerChoice(const QString& AID) {
    const TVerrichting* v = FRun->PendingVerrichting();
    const QString account = v ? FormatIBAN(v->RekeningNr()) : QString();
    const TEigenaar* e = AID.isEmpty() ? nullptr : FContext.Eigenaars().Owner(AID);
    // Unticked for each new choice, so that a tick meant for one party is not carried over to the
    // next.
    cbKoppelen->setChecked(false);
    if (!e) {
        edID->clear();
        edNaam->clear();
        edMededeling->clear();
        SetBackground(edID, palette().color(QPalette::Base));
        cbKoppelen->setText(QStringLiteral("Rekening Nr. [") + account + QStringLiteral("] koppelen"));
        cbKoppelen->show();
        return;
    }
    edID->setText(e->ID());
    edNaam->setText(e->Titel());
    edMededeling->setText(e->Mededeling());
    cbKoppelen->setText(QStringLiteral("Rekening Nr. [") + account +
                        QStringLiteral("] koppelen aan Eigenaar ") + e->Titel());
    const bool owns = v && e->OwnsRekNr(v->RekeningNr());
    SetBackground(edID, owns ? cOwnsNumber : cWillLink);
    // There is nothing to link when the owner already has the number. btnToewijzenClick counts a
    // hidden box as not ticked.
    cbKoppelen->setVisible(!owns);
}

// Counterpart of ShowOwnerChoice for suppliers, but it takes the short reference instead of the ID
// and does not touch edMededeling.
void TFormUpdateBetalingsoverzicht::ShowSupplierChoice(const QString& AShortRef) {
    const TVerrichting* v = FRun->PendingVerrichting();
    const QString account = v ? FormatIBAN(v->RekeningNr()) : QString();
    int index = -1;
    // index is filled by FindShortName and is used further on only when the search succeeded.
    const bool found = !AShortRef.isEmpty() && FContext.Leveranciers().FindShortName(AShortRef, index);
    cbKoppelen->setChecked(false);
    if (!found) {
        edID->clear();
        edNaam->clear();
        SetBackground(edID, palette().color(QPalette::Base));
        cbKoppelen->setText(QStringLiteral("Rekening Nr. [") + account + QStringLiteral("] koppelen"));
        cbKoppelen->show();
        return;
    }
    const TLeverancier* l = FContext.Leveranciers().Leverancier(index);
    edID->setText(l->ShortRef());
    edNaam->setText(l->Naam());
    cbKoppelen->setText(QStringLiteral("Rekening Nr. [") + account +
                        QStringLiteral("] koppelen aan Leverancier ") + l->Naam());
    const bool owns = v && l->OwnsRekNr(v->RekeningNr());
    SetBackground(edID, owns ? cOwnsNumber : cWillLink);
    cbKoppelen->setVisible(!owns);
}

// Sets both boxes whichever was clicked, so exactly one is on afterwards, also when the user
// unticks the active one. The refill then replaces the current choice with a proposal for the new
// kind.
void TFormUpdateBetalingsoverzicht::KindClicked(bool AOwner) {
    if (FOnClickDisabled) {
        return;
    }
    FOnClickDisabled = true;
    cbEigenaar->setChecked(AOwner);
    cbLeverancier->setChecked(!AOwner);
    FOnClickDisabled = false;
    FillAssignCandidates(AOwner);
}

// Takes a listed party as the answer, switching the kind if needed.
void TFormUpdateBetalingsoverzicht::CandidateDoubleClicked(int ARow) {
    if (!FRun->QuestionPending()) {
        return;
    }
    // Both texts are copied before FillAssignCandidates below rewrites the grid.
    const QString kind = gridKandidaten->Cells(0, ARow);
    const QString id = gridKandidaten->Cells(1, ARow);
    // The blank row shown when there are no matches ends here, as does the header, whose first
    // caption is empty.
    if (kind != QLatin1String("Eigenaar") && kind != QLatin1String("Leverancier")) {
        ShowDlg(QString(), QString(), QStringLiteral("Error: Invalid Selection"), mtError, Buttons(mbOK));
        return;
    }
    const bool owner = kind == QLatin1String("Eigenaar");
    FOnClickDisabled = true;
    cbEigenaar->setChecked(owner);
    cbLeverancier->setChecked(!owner);
    // The refill puts its own proposal in the ID box, so the party that was clicked has to be
    // shown after it.
    FillAssignCandidates(owner);
    FOnClickDisabled = false;
    if (owner) {
        ShowOwnerChoice(id);
    } else {
        ShowSupplierChoice(id);
    }
    btnToewijzen->setFocus();
}

// Passes the fields on to the run. The assigned count is refreshed only if the run accepts the
// answer; a link box that is hidden counts as no link.
void TFormUpdateBetalingsoverzicht::btnToewijzenClick() {
    const bool linked = cbKoppelen->isVisible() ? cbKoppelen->isChecked() : false;
    if (FRun->AnswerAssign(cbEigenaar->isChecked(), edID->text(), edInfo->text(), linked,
                           edMededeling->text())) {
        StatusPanels[1]->setText(QString::number(FRun->AssignedCount()));
    }
}

void TFormUpdateBetalingsoverzicht::btnSkipClick() {
    FRun->AnswerSkip();
    StatusPanels[2]->setText(QString::number(FRun->SkippedCount()));
}

void TFormUpdateBetalingsoverzicht::btnAfbrekenClick() {
    // Abort comes first, so that Finish closes a run already marked as broken off.
    FRun->Abort();
    FRun->Finish();
    // Set before done(), so that closeEvent lets the window go. The separate result code lets the
    // caller tell this from OK.
    FCanClose = true;
    done(cAbortResult);
}

// Offered once SetClosingView has run. No Abort is needed here: the run has reached its end or was
// already aborted.
void TFormUpdateBetalingsoverzicht::btnOkClick() {
    FRun->Finish();
    FCanClose = true;
    accept();
}

void TFormUpdateBetalingsoverzicht::ShowWarning(const QString& AText) {
    ShowDlg(QString(), QString(), AText, mtWarning, Buttons(mbClose));
}

// While the run is going the first number is the count handled so far; at the start and in the
// closing view it is the total.
void TFormUpdateBetalingsoverzicht::UpdateProgress(int AHandled, int AAssigned) {
    StatusPanels[0]->setText(QString::number(AHandled));
    StatusPanels[1]->setText(QString::number(AAssigned));
}

// Leaves OK as the one button of the bottom row and shows the result in place of the inputs.
// FCanClose stays false, so the dialog still has to be left through btnOkClick, which finishes the
// run.
void TFormUpdateBetalingsoverzicht::SetClosingView() {
    btnAfbreken->hide();
    btnToewijzen->hide();
    btnSkip->hide();
    ProgressBar->setValue(ProgressBar->maximum());
    const int n = FRun->TransactionCount();
    // An aborted run keeps the position where it stopped; a completed one shows the total twice,
    // such as "12  /  12", as the one arg() fills both places.
    if (!FRun->Aborted()) {
        lblPositie->setText(QStringLiteral("%1  /  %1").arg(n));
    }
    const TClosingView view = ClosingViewText(FRun->Aborted(), FRun->AssignedCount(), FRun->SkippedCount());
    lblInfo->setText(view.Title + QStringLiteral("\n\n") + view.Text);
    pnlInputs->hide();
    lblInfo->show();
    btnOk->show();
    // The only way on is OK, so Enter takes it wherever the focus was left.
    btnOk->setDefault(true);
    btnOk->setFocus();
    StatusPanels[0]->setText(QString::number(n));
    StatusPanels[1]->setText(QString::number(FRun->AssignedCount()));
    StatusPanels[2]->setText(QString::number(FRun->SkippedCount()));
}

// The message text and the owner picker belong to owners, the supplier picker and the button for a
// new supplier to suppliers. The info button serves both and stays visible.
void TFormUpdateBetalingsoverzicht::ShowPartyButtons(bool AOwner) {
    lblMededeling->setVisible(AOwner);
    edMededeling->setVisible(AOwner);
    spdbtnEigenaar->setVisible(AOwner);
    spdbtnLeverancier->setVisible(!AOwner);
    btnNieuweLeverancier->setVisible(!AOwner);
}

void TFormUpdateBetalingsoverzicht::spdbtnEigenaarClick() {
    const TVerrichting* v = FRun->PendingVerrichting();
    if (!v || !Pickers.SelectOwner) {
        return;
    }
    const QString id = Pickers.SelectOwner(edID, OwnerPickerPreselect(FContext, *v, edID->text()));
    // An empty or unknown ID from the picker leaves the present choice as it was.
    if (const TEigenaar* e = id.isEmpty() ? nullptr : FContext.Eigenaars().Owner(id)) {
        ShowOwnerChoice(e->ID());
    }
}

void TFormUpdateBetalingsoverzicht::spdbtnLeverancierClick() {
    if (!FRun->QuestionPending() || !Pickers.SelectSupplier) {
        return;
    }
    // The box holds a short reference while the picker works with IDs, so the text is converted on
    // the way in and the result is turned back into a short reference below.
    const QString id = Pickers.SelectSupplier(edID, FContext.Leveranciers().GetID(edID->text().trimmed()));
    if (const TLeverancier* l = id.isEmpty() ? nullptr : FContext.Leveranciers().Supplier(id)) {
        ShowSupplierChoice(l->ShortRef());
    }
}

void TFormUpdateBetalingsoverzicht::btnNieuweLeverancierClick() {
    if (!FRun->QuestionPending() || !Pickers.NewSupplier) {
        return;
    }
    // The run adds the supplier and returns it; null means none was added, and the present choice
    // stays.
    const TLeverancier* l = FRun->AddNewSupplier(Pickers.NewSupplier());
    if (!l) {
        return;
    }
    // Has to come before the tick below, because ShowSupplierChoice clears the link box.
    ShowSupplierChoice(l->ShortRef());
    // A new supplier owns no account yet: the payment's account is linked to it.
    cbKoppelen->setChecked(true);
    btnToewijzen->setFocus();
}

void TFormUpdateBetalingsoverzicht::btnInfoClick() {
    const QString id = edID->text().trimmed();
    if (id.isEmpty() || !Pickers.ShowInfo) {
        return;
    }
    // The text means different things per kind: for an owner it is the ID itself, for a supplier
    // the short reference, which is first turned into an ID. A text that matches no party opens
    // nothing.
    if (cbEigenaar->isChecked()) {
        if (FContext.Eigenaars().Owner(id)) {
            Pickers.ShowInfo(true, id);
        }
    } else if (const QString supplier = FContext.Leveranciers().GetID(id); !supplier.isEmpty()) {
        Pickers.ShowInfo(false, supplier);
    }
}
