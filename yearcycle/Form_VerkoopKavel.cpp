/*
 * Builds and runs the dialog in which lots of one owner pass to another. Choosing a seller fills
 * the lot grid with each lot ticked; those ticks are the record of what is sold, and the status
 * bar follows them. The buyer is either an owner looked up in the register or a new one that the
 * dialog holds in FNewEigenaar until the sale. Input() gathers the fields and ticks into one
 * value, which the confirm button takes through the check, the question and the sale, in that
 * order.
 */
#include "Form_VerkoopKavel.h"

#include "Unit_AffairsWidgets.h"
#include "Unit_Dlg.h"
#include "Unit_Kavels.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"

#include "Unit_FieldOrder.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The pale colour of an ID field while no owner is chosen.
const QColor cNotChosen(0xFF, 0xEB, 0xE1);
const QString cHeader = QStringLiteral("Verkoop Kavel");

QLineEdit* ReadOnlyEdit(QWidget* AParent, const char* AName) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QLatin1String(AName));
    edit->setReadOnly(true);
    return edit;
}
} // namespace

TFormVerkoopKavel::TFormVerkoopKavel(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormVerkoopKavel"));
    setWindowTitle(cHeader);
    auto* main = new QVBoxLayout(this);
    auto* top = new QGridLayout();
    main->addLayout(top);
    edVerkoperID = ReadOnlyEdit(this, "edVerkoperID");
    edVerkoperNaam = ReadOnlyEdit(this, "edVerkoperNaam");
    edKoperID = ReadOnlyEdit(this, "edKoperID");
    edKoperNaam = ReadOnlyEdit(this, "edKoperNaam");
    // Both ID fields start pale; they take their normal colour once a seller or buyer is known.
    for (QLineEdit* id : {edVerkoperID, edKoperID}) {
        id->setMaximumWidth(Scale192(240, this));
        MarkChosen(id, false);
    }
    btnSelecteerVerkoper = new QPushButton(QStringLiteral("Selecteer Verkoper"), this);
    btnSelecteerKoper = new QPushButton(QStringLiteral("Selecteer Koper"), this);
    btnNieuweEigenaar = new QPushButton(QStringLiteral("Nieuwe eigenaar aanmaken"), this);
    top->addWidget(new QLabel(QStringLiteral("Verkoper:"), this), 0, 0);
    top->addWidget(edVerkoperID, 0, 1);
    top->addWidget(edVerkoperNaam, 0, 2);
    top->addWidget(btnSelecteerVerkoper, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Koper:"), this), 1, 0);
    top->addWidget(edKoperID, 1, 1);
    top->addWidget(edKoperNaam, 1, 2);
    top->addWidget(btnSelecteerKoper, 1, 3);
    top->addWidget(btnNieuweEigenaar, 1, 4);
    DTP_Datum = NewDatePicker(this);
    DTP_Datum->setObjectName(QStringLiteral("DTP_Datum"));
    DTP_Datum->setDate(ToQDate(Today()));
    auto* btnVandaag = new QPushButton(QStringLiteral("Vandaag"), this);
    MarkSpeedButton(btnVandaag);
    top->addWidget(new QLabel(QStringLiteral("Datum overgang genot:"), this), 2, 0);
    top->addWidget(DTP_Datum, 2, 1);
    top->addWidget(btnVandaag, 2, 2, Qt::AlignLeft);
    top->setColumnStretch(2, 1);

    main->addWidget(new QLabel(QStringLiteral("Extra Info: "), this));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMaximumHeight(Scale192(160, this));
    main->addWidget(Memo);

    GridKavels = new QTableWidget(1, 4, this);
    GridKavels->setObjectName(QStringLiteral("GridKavels"));
    GridKavels->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Type"), QStringLiteral("ID"), QStringLiteral("Quotiteit")});
    GridKavels->verticalHeader()->hide();
    GridKavels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridKavels->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridKavels->setSelectionMode(QAbstractItemView::SingleSelection);
    // Three widths for four columns: the last column stretches over what is left, so it needs
    // none.
    const int widths[] = {80, 120, 100};
    for (int c = 0; c < 3; ++c) {
        GridKavels->setColumnWidth(c, Scale192(widths[c], this) * 2);
    }
    GridKavels->horizontalHeader()->setStretchLastSection(true);
    auto* gridRow = new QHBoxLayout();
    gridRow->addWidget(GridKavels, 1);
    auto* checks = new QVBoxLayout();
    auto* btnCheckAll = new QPushButton(QStringLiteral("Check all"), this);
    auto* btnUncheckAll = new QPushButton(QStringLiteral("Uncheck all"), this);
    checks->addWidget(btnCheckAll);
    checks->addWidget(btnUncheckAll);
    checks->addStretch(1);
    gridRow->addLayout(checks);
    main->addLayout(gridRow, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    auto* panel0 = new QLabel(this);
    panel0->setObjectName(QStringLiteral("StatusPanel0"));
    panel0->setMinimumWidth(Scale192(200, this));
    auto* panel1 = new QLabel(this);
    panel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar->addWidget(panel0);
    StatusBar->addWidget(panel1, 1);
    auto* buttons = new QHBoxLayout();
    btnAnnuleren = new QPushButton(QStringLiteral("Annuleren"), this);
    btnBekrachtigen = new QPushButton(QStringLiteral("Bekrachtigen"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnAnnuleren);
    buttons->addWidget(btnBekrachtigen);
    main->addLayout(buttons);
    main->addWidget(StatusBar);
    resize(Scale192(1700, this), Scale192(1200, this));

    connect(btnSelecteerVerkoper, &QPushButton::clicked, this, &TFormVerkoopKavel::btnSelecteerVerkoperClick);
    connect(btnSelecteerKoper, &QPushButton::clicked, this, &TFormVerkoopKavel::btnSelecteerKoperClick);
    connect(btnNieuweEigenaar, &QPushButton::clicked, this, &TFormVerkoopKavel::btnNieuweEigenaarClick);
    connect(btnVandaag, &QPushButton::clicked, this, &TFormVerkoopKavel::btnVandaagClick);
    connect(btnCheckAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(btnUncheckAll, &QPushButton::clicked, this, [this] { CheckAll(false); });
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBekrachtigen, &QPushButton::clicked, this, &TFormVerkoopKavel::btnBekrachtigenClick);
    // A click anywhere on a lot's row, and Space or Enter on it, toggles it.
    connect(GridKavels, &QTableWidget::cellClicked, this, [this](int ARow, int ACol) {
        // Column 0 is left out because the checkbox there toggles itself: toggling here as well
        // would undo a click on the box.
        if (ACol != 0) {
            if (QTableWidgetItem* item = GridKavels->item(ARow, 0);
                item && (item->flags() & Qt::ItemIsUserCheckable)) {
                SetChecked(ARow, item->checkState() != Qt::Checked);
            }
        }
    });
    // Fires for a tick by the user as well as for one through SetChecked, so code that changes
    // ticks need not refresh the status bar itself.
    connect(GridKavels, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) { ShowChecked(); });
}

// A new owner whose sale was not confirmed is still in FNewEigenaar and is deleted here with the
// dialog.
TFormVerkoopKavel::~TFormVerkoopKavel() = default;

// Changes only the Base colour in a copy of the field's own palette. The normal colour comes from
// the style's standard palette, since the field's current one may already be the pale one.
void TFormVerkoopKavel::MarkChosen(QLineEdit* AEdit, bool AChosen) {
    QPalette palette = AEdit->palette();
    palette.setColor(QPalette::Base,
                     AChosen ? AEdit->style()->standardPalette().color(QPalette::Base) : cNotChosen);
    AEdit->setPalette(palette);
}

// FVerkoperAtSale is empty until a sale is confirmed; up to then the answer is the current text of
// the seller field.
QString TFormVerkoopKavel::VerkoperID() const {
    return FVerkoperAtSale.isEmpty() ? edVerkoperID->text() : FVerkoperAtSale;
}

// The field keeps AID as given, but the lookup trims it, as Input() does later. An ID without an
// owner leaves the name empty and the field pale.
void TFormVerkoopKavel::SetVerkoperID(const QString& AID) {
    edVerkoperID->setText(AID);
    const TEigenaar* verkoper = ProgramContext().Eigenaars().Owner(AID.trimmed());
    edVerkoperNaam->setText(verkoper ? verkoper->Titel() : QString());
    MarkChosen(edVerkoperID, verkoper != nullptr);
    if (verkoper) {
        FillKavelGrid(verkoper);
    }
}

// Looks the buyer up in the register and leaves FNewEigenaar alone. Input() passes that pointer
// along with the ID, so a caller replacing a newly made buyer must reset it first, as
// btnSelecteerKoperClick does.
void TFormVerkoopKavel::SetKoperID(const QString& AID) {
    edKoperID->setText(AID);
    const TEigenaar* koper = ProgramContext().Eigenaars().Owner(AID.trimmed());
    edKoperNaam->setText(koper ? koper->Titel() : QString());
    MarkChosen(edKoperID, koper != nullptr);
}

// Rebuilds the grid from the seller's sorted lots, so ticks set earlier are lost. Column 0 holds
// the checkbox and column 2 the ID that Input() reads back; keep those positions in step with it.
void TFormVerkoopKavel::FillKavelGrid(const TEigenaar* AVerkoper) {
    const std::vector<TKavel*> kavels = AVerkoper->GetSortedKavels();
    // Each setItem would otherwise fire itemChanged and run ShowChecked on a half-filled row,
    // where Input() finds a ticked box in column 0 but no item yet in column 2. The status bar is
    // brought up to date once, after the unblock.
    QSignalBlocker block(GridKavels);
    GridKavels->clearContents();
    // At least one row stays: three lots give three rows, no lots give one blank row. That blank
    // row has no item in column 0, which is how SetChecked and Input() know it is not a lot.
    GridKavels->setRowCount(std::max<int>(1, static_cast<int>(kavels.size())));
    for (int r = 0; r < static_cast<int>(kavels.size()); ++r) {
        const TKavel& kavel = *kavels[static_cast<size_t>(r)];
        auto* check = new QTableWidgetItem();
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Checked);
        GridKavels->setItem(r, 0, check);
        GridKavels->setItem(r, 1, new QTableWidgetItem(kavel.Rubriek()));
        GridKavels->setItem(r, 2, new QTableWidgetItem(kavel.KavelID()));
        auto* key = new QTableWidgetItem(QString::number(kavel.KostSleutel(0)));
        key->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridKavels->setItem(r, 3, key);
    }
    block.unblock();
    ShowChecked();
}

void TFormVerkoopKavel::SetChecked(int ARow, bool AChecked) {
    if (QTableWidgetItem* item = GridKavels->item(ARow, 0);
        item && (item->flags() & Qt::ItemIsUserCheckable)) {
        item->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
    }
}

// Runs over the blank row too; SetChecked passes over it.
void TFormVerkoopKavel::CheckAll(bool AChecked) {
    for (int r = 0; r < GridKavels->rowCount(); ++r) {
        SetChecked(r, AChecked);
    }
}

// Goes through Input(), so the count and IDs shown are those the sale would use. The labels became
// children of the status bar when added to it; findChild still finds them because it searches all
// levels below the dialog.
void TFormVerkoopKavel::ShowChecked() {
    const QStringList ids = Input().KavelIDs;
    findChild<QLabel*>(QStringLiteral("StatusPanel0"))->setText(QString::number(ids.size()));
    findChild<QLabel*>(QStringLiteral("StatusPanel1"))->setText(ids.join(QStringLiteral(", ")));
}

// Reads the widgets anew on each call. NewEigenaar is a borrowed pointer: FNewEigenaar stays the
// owner, so the result must not be used after another buyer is chosen.
TVerkoopKavelInput TFormVerkoopKavel::Input() const {
    TVerkoopKavelInput input;
    input.VerkoperID = edVerkoperID->text().trimmed();
    input.KoperID = edKoperID->text().trimmed();
    input.NewEigenaar = FNewEigenaar.get();
    input.Datum = FromQDate(DTP_Datum->date());
    input.ExtraInfo = Memo->toPlainText();
    for (int r = 0; r < GridKavels->rowCount(); ++r) {
        const QTableWidgetItem* item = GridKavels->item(r, 0);
        if (!item || !(item->flags() & Qt::ItemIsUserCheckable)) {
            continue;
        }
        // Set for a lot whether ticked or not, which tells "no lots" from "none ticked": three
        // unticked lots give true with an empty KavelIDs, the blank row alone gives false.
        input.HasLots = true;
        if (item->checkState() == Qt::Checked) {
            input.KavelIDs << GridKavels->item(r, 2)->text();
        }
    }
    return input;
}

void TFormVerkoopKavel::btnSelecteerVerkoperClick() {
    // Without a callback the click counts as cancelled; calling an empty std::function would
    // throw. An empty ID keeps the present seller and his ticks.
    const QString id = PickEigenaar ? PickEigenaar(edVerkoperID->text().trimmed()) : QString();
    if (!id.isEmpty()) {
        SetVerkoperID(id);
    }
}

void TFormVerkoopKavel::btnSelecteerKoperClick() {
    const QString id = PickEigenaar ? PickEigenaar(edKoperID->text().trimmed()) : QString();
    if (id.isEmpty()) {
        return;
    }
    // An owner chosen after one was made here is the buyer; the made one goes.
    FNewEigenaar.reset();
    SetKoperID(id);
}

// The name comes from the new object itself and not from a register lookup as in SetKoperID,
// because the dialog still owns this owner. Making a second one deletes the first; cancelling
// keeps the buyer as he was.
void TFormVerkoopKavel::btnNieuweEigenaarClick() {
    std::unique_ptr<TEigenaar> created = CreateEigenaar ? CreateEigenaar() : nullptr;
    if (!created) {
        return;
    }
    FNewEigenaar = std::move(created);
    edKoperID->setText(FNewEigenaar->ID());
    edKoperNaam->setText(FNewEigenaar->Titel());
    MarkChosen(edKoperID, true);
}

void TFormVerkoopKavel::btnVandaagClick() {
    DTP_Datum->setDate(ToQDate(Today()));
}

void TFormVerkoopKavel::btnBekrachtigenClick() {
    TProgramContext& context = ProgramContext();
    // Taken once, so the check, the question and the sale all work on the same values.
    const TVerkoopKavelInput input = Input();
    const TVerkoopCheck check = CheckVerkoop(context, input);
    if (!check.Ok()) {
        ShowDlg(cHeader, check.Title, check.Text, mtWarning, Btn(mbClose));
        // The dialog stays open with the cursor at the field the check points to; a focus without
        // a case of its own goes to the lot grid.
        switch (check.Focus) {
        case TVerkoopFocus::Verkoper:
            edVerkoperID->setFocus();
            edVerkoperID->selectAll();
            break;
        case TVerkoopFocus::Koper:
            edKoperID->setFocus();
            edKoperID->selectAll();
            break;
        case TVerkoopFocus::Datum:
            DTP_Datum->setFocus();
            break;
        default:
            GridKavels->setFocus();
            break;
        }
        return;
    }
    // Must be read before the move below empties FNewEigenaar.
    const QString koperNaam =
        FNewEigenaar ? FNewEigenaar->Titel() : context.Eigenaars().FindEigenaar(input.KoperID);
    // No and Cancel both lead back to the dialog with the input kept.
    if (ShowDlg(
            cHeader, QStringLiteral("Kaveloverdracht"),
            VerkoopQuestion(input.KavelIDs, context.Eigenaars().FindEigenaar(input.VerkoperID), koperNaam),
            mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        return;
    }
    // Recorded before the sale is made, so VerkoperID() no longer depends on the seller field.
    FVerkoperAtSale = input.VerkoperID;
    // Ownership of a new buyer is handed over here; for a buyer from the register the pointer is
    // null. LotNr() gives the result once the dialog has closed.
    FLotNr = ExecuteVerkoop(context, input, std::move(FNewEigenaar), FactuurSplit);
    accept();
}
