/*
 * Runs the dialog in which invoices, credit notes and miscellaneous entries are typed, either as a
 * batch of new bookings or as a change to one booking given through SetFactuur. Every new or
 * changed booking goes through FBatch, which Commit books and Discard drops. Amounts live in
 * FFactuurBedrag, FBTWBedrag and FBTWPercent; eventFilter reads a field into them when it is left,
 * and ShowAmounts writes them back formatted. Validate therefore ends the editing first, then
 * Invoer collects all fields into one TFactuurInvoer for the checks and the batch. SetFactuur,
 * when used, has to come before the dialog is shown.
 */
#include "Form_FactuurIngave.h"

#include "Form_Eigenaars.h"
#include "Form_FactuurVerdeling.h"
#include "Form_Leveranciers.h"
#include "Form_MAR.h"
#include "Unit_AppLocale.h"
#include "Unit_ColumnFit.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_LinkedDocument.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include "Unit_DateField.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {
// A register form in its select mode, on ACurrent; the key chosen, empty when cancelled.
template <typename TRegisterForm> QString PickFromRegister(QWidget* AOwner, const QString& ACurrent) {
    // The form exists only for this one modal run, so the chosen key is returned as a string of
    // its own. The current key is set before the form is shown, so that the register can start on
    // it.
    TRegisterForm picker(AOwner);
    picker.SetGridID(ACurrent);
    return picker.ShowModal(tSelectForm) == mrOk ? picker.GetGridID() : QString();
}

// The background SetWarning gives to a field that still lacks a usable value.
const QColor cWarningColour(0xFF, 0xEB, 0xE1); // $E1EBFF as the platform stores BGR

// A rate with at most two decimals and no trailing zeros: 21.00 gives "21 %" and 5.50 gives "5.5"
// before the separator is put in.
QString PercentText(double APercent) {
    QString s = QString::number(APercent, 'f', 2);
    // The test for the point stops the trimming at the whole number: 20.00 goes to 20.0, to "20."
    // and to 20, and there it ends. Without it the zero of 20 would go as well.
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) {
        s.chop(1);
    }
    // The separator is replaced last because the trimming above looks for a point. The suffix is
    // exactly two characters, which eventFilter counts on when it chops it off for editing.
    return s.replace(QLatin1Char('.'), AppLocale().DecimalSeparator) + QStringLiteral(" %");
}

// Focus lost to another field, not to the combo's own drop-down list.
bool LeftForGood(const QEvent* AEvent) {
    // Opening the list of a combo also takes its focus away. Handled as leaving, that would run
    // SupplierLeft or AccountLeft and rewrite the text while the user is still choosing.
    return AEvent->type() == QEvent::FocusOut &&
           static_cast<const QFocusEvent*>(AEvent)->reason() != Qt::PopupFocusReason;
}

// An amount as the field shows it for editing: plain, up to four decimals without
// trailing zeros, and empty for 0.
QString AmountEditText(Currency AValue) {
    // The text 12,5000 becomes 12,5, and 100,0000 loses its zeros and then its separator to become
    // 100. Zeros are only cut when a separator is present, otherwise a plain 100 would shrink to
    // 1.
    QString text = BedragToEditStr(AValue, 4);
    const QChar decimal = AppLocale().DecimalSeparator;
    if (text.contains(decimal)) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(decimal)) {
            text.chop(1);
        }
    }
    return text == QLatin1String("0") ? QString() : text;
}
} // namespace

// Widgets are built and given their defaults first, and filters and signals are connected after
// that, so filling the fields does not set off the handlers. What a handler would have done for
// the starting state is called directly: ShowAmounts, KostKlasseChanged and, at the end,
// PrepareEntry.
TForm_FactuurIngave::TForm_FactuurIngave(QWidget* AOwner)
    : QDialog(AOwner), FBatch(std::make_unique<TFactuurBatch>(ModelContext())) {
    InstallKeypadDecimalKey();
    setWindowTitle(QStringLiteral("Ingave Transacties"));
    setObjectName(QStringLiteral("Form_FactuurIngave"));
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Ingave Factuur, Creditnota of Diverse Verrichting"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    outer->addWidget(title);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    // The lambda holds row by reference, so a label lands in the row being built at that moment.
    // The last widget of each row moves on with row++, and labels for that row must be added
    // before it.
    auto label = [&](const QString& AText, int ACol = 0) {
        grid->addWidget(new QLabel(AText, this), row, ACol);
    };

    cb_Dagboek = new QComboBox(this);
    cb_Dagboek->addItems(
        {QStringLiteral("Factuur"), QStringLiteral("Creditnota"), QStringLiteral("Diverse Verrichting")});
    edNr = new QLineEdit(this);
    edNr->setReadOnly(true);
    edNr->setEnabled(false);
    label(QStringLiteral("Dagboek"));
    grid->addWidget(cb_Dagboek, row, 1);
    label(QStringLiteral("Nr"), 2);
    grid->addWidget(edNr, row++, 3);

    cp_InvoerDatum = new TDateField(this);
    spdbtn_Datum =
        ToolButton(this, "spdbtn_Datum", {.Text = QStringLiteral("…"), .Hint = QStringLiteral("Vandaag")});
    label(QStringLiteral("Boekdatum"));
    grid->addWidget(cp_InvoerDatum, row, 1);
    grid->addWidget(spdbtn_Datum, row++, 2, Qt::AlignLeft);

    cb_Leverancier = new QComboBox(this);
    cb_Leverancier->setEditable(true);
    // Enter on unknown text must not add an item: each item carries a supplier ID as its data, and
    // an inserted one would have none.
    cb_Leverancier->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo brings its own completer. SupplierTextEdited completes the text itself,
    // and two completions would overwrite each other's text and selection.
    cb_Leverancier->setCompleter(nullptr);
    spdbtn_Leverancier =
        ToolButton(this, "spdbtn_Leverancier",
                   {.Text = QStringLiteral("…"), .Hint = QStringLiteral("Leverancier kiezen")});
    spdbtn_Addleverancier =
        ToolButton(this, "spdbtn_Addleverancier",
                   {.Text = QStringLiteral("+"), .Hint = QStringLiteral("Nieuwe leverancier")});
    ed_Firma = new QLineEdit(this);
    ed_Firma->setReadOnly(true);
    label(QStringLiteral("Ref. Leverancier"));
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(cb_Leverancier, 1);
    supplier->addWidget(spdbtn_Leverancier);
    supplier->addWidget(spdbtn_Addleverancier);
    grid->addLayout(supplier, row, 1);
    label(QStringLiteral("Firma"), 2);
    grid->addWidget(ed_Firma, row++, 3);

    ed_Omschrijving = new QLineEdit(this);
    ed_Omschrijving->setMaxLength(40);
    label(QStringLiteral("Omschrijving"));
    grid->addWidget(ed_Omschrijving, row++, 1, 1, 3);

    cb_Boekingen = new QComboBox(this);
    cb_Boekingen->setEditable(true);
    cb_Boekingen->setInsertPolicy(QComboBox::NoInsert);
    spdbtn_MAR = ToolButton(this, "spdbtn_MAR",
                            {.Text = QStringLiteral("…"), .Hint = QStringLiteral("Rekeningstelsel")});
    edRekening = new QLineEdit(this);
    edRekening->setReadOnly(true);
    label(QStringLiteral("Rekeningstelsel"));
    auto* account = new QHBoxLayout;
    account->addWidget(cb_Boekingen, 1);
    account->addWidget(spdbtn_MAR);
    grid->addLayout(account, row, 1);
    label(QStringLiteral("Benaming"), 2);
    grid->addWidget(edRekening, row++, 3);

    ed_Factuurbedrag = new QLineEdit(this);
    ed_Factuurbedrag->setAlignment(Qt::AlignRight);
    label(QStringLiteral("Bedrag (incl. BTW)"));
    grid->addWidget(ed_Factuurbedrag, row++, 1);
    ed_BTWPercent = new QLineEdit(this);
    ed_BTWPercent->setMaxLength(6);
    ed_BTWPercent->setAlignment(Qt::AlignRight);
    ed_BTWBedrag = new QLineEdit(this);
    ed_BTWBedrag->setAlignment(Qt::AlignRight);
    spdBtn_Sum = ToolButton(this, "spdBtn_Sum",
                            {.Text = QStringLiteral("="), .Hint = QStringLiteral("BTW berekenen")});
    label(QStringLiteral("% BTW"));
    grid->addWidget(ed_BTWPercent, row, 1);
    label(QStringLiteral("BTW Bedrag"), 2);
    auto* vat = new QHBoxLayout;
    vat->addWidget(ed_BTWBedrag);
    vat->addWidget(spdBtn_Sum);
    grid->addLayout(vat, row++, 3);

    ed_Hyperlink = new QLineEdit(this);
    ed_Hyperlink->setReadOnly(true);
    SpdBtn_Link = ToolButton(this, "SpdBtn_Link",
                             {.Text = QStringLiteral("…"), .Hint = QStringLiteral("Document kiezen")});
    spdbtn_Pdf = ToolButton(this, "spdbtn_Pdf",
                            {.Text = QStringLiteral("PDF"), .Hint = QStringLiteral("Document openen")});
    label(QStringLiteral("Link Document"));
    auto* link = new QHBoxLayout;
    link->addWidget(ed_Hyperlink);
    link->addWidget(SpdBtn_Link);
    link->addWidget(spdbtn_Pdf);
    grid->addLayout(link, row++, 1, 1, 3);

    cb_KostKlasse = new QComboBox(this);
    label(QStringLiteral("KostVerdeling"));
    grid->addWidget(cb_KostKlasse, row++, 1);
    lblPrivaatID = new QLabel(QStringLiteral("ID"), this);
    ed_PrivaatID = new QLineEdit(this);
    spdbtn_Eigenaar = ToolButton(this, "spdbtn_Eigenaar",
                                 {.Text = QStringLiteral("…"), .Hint = QStringLiteral("Eigenaar kiezen")});
    edEigenaar = new QLineEdit(this);
    edEigenaar->setReadOnly(true);
    grid->addWidget(lblPrivaatID, row, 0);
    auto* owner = new QHBoxLayout;
    owner->addWidget(ed_PrivaatID, 1);
    owner->addWidget(spdbtn_Eigenaar);
    grid->addLayout(owner, row, 1);
    lblEigenaar = new QLabel(QStringLiteral("Eigenaar"), this);
    grid->addWidget(lblEigenaar, row, 2);
    grid->addWidget(edEigenaar, row++, 3);

    Memo_Commentaar = new QPlainTextEdit(this);
    Memo_Commentaar->setFixedHeight(60);
    label(QStringLiteral("Info"));
    grid->addWidget(Memo_Commentaar, row++, 1, 1, 3);

    auto* period = new QGroupBox(QStringLiteral("Periode (optioneel)"), this);
    auto* pl = new QHBoxLayout(period);
    cbPeriode = new QCheckBox(QStringLiteral("Periode Ingeven"), period);
    DateTimePicker1 = new TDateField(period);
    DateTimePicker2 = new TDateField(period);
    // The two dates stay disabled until the period box is ticked; its toggled signal is what
    // enables them, also when SetFactuur ticks it for a booking with a period.
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(false);
        d->setEnabled(false);
    }
    pl->addWidget(cbPeriode);
    pl->addWidget(new QLabel(QStringLiteral("Factuurdatum Van"), period));
    pl->addWidget(DateTimePicker1);
    pl->addWidget(new QLabel(QStringLiteral("Tot"), period));
    pl->addWidget(DateTimePicker2);
    grid->addWidget(period, row++, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    BitBtnNieuwFactuur = new QPushButton(QStringLiteral("Toevoegen"), this);
    BitBtnBekrachtigen = new QPushButton(QStringLiteral("Bekrachtigen"), this);
    BitBtnAnnuleren = new QPushButton(QStringLiteral("Annuleren"), this);
    BitBtnOk = new QPushButton(QStringLiteral("Ok"), this);
    // Shown only by SetReadOnlyView, where it takes the place of the confirm and cancel buttons.
    BitBtnOk->hide();
    buttons->addStretch();
    for (QPushButton* b : {BitBtnNieuwFactuur, BitBtnBekrachtigen, BitBtnAnnuleren, BitBtnOk}) {
        // Push buttons in a dialog are auto-default, so one that has the focus would take over
        // Enter. Switched off, the default button set below remains the one Enter presses.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Enter in a field before the distribution goes on to the next field: a booking is
    // never stored before its class was given. From the class on, Enter confirms through
    // the entry's checks, the fields read first as leaving them would. Escape cancels.
    BitBtnBekrachtigen->setDefault(true);
    outer->addLayout(buttons);

    PanelBatch = new QWidget(this);
    auto* bl = new QVBoxLayout(PanelBatch);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new QLabel(QStringLiteral("Lijst aangemaakte transacties:"), PanelBatch));
    StringGrid = new TStringGrid(PanelBatch);
    StringGrid->SetColCount(7);
    StringGrid->SetFixedRows(0);
    StringGrid->SetFixedCols(0);
    // The list starts with one blank row. AddBatchRow recognises it by its empty first cell and
    // fills it before it adds rows.
    StringGrid->SetRowCount(1);
    StringGrid->setMinimumHeight(110);
    FitBatchColumns();
    bl->addWidget(StringGrid);
    outer->addWidget(PanelBatch);

    // Defaults of a new entry.
    TModelContext& context = ModelContext();
    const TBoekjaar* year = context.ActiveBoekjaar();
    // Without an open year both bounds fall back to today, so the date fields always receive a
    // real date.
    const TDate begin = year ? year->OVRDate() : Today();
    const TDate end = year ? year->AFSDate() : Today();
    // Until a document is chosen this holds a folder, or nothing when no VME is active. The code
    // that uses it tells the two apart with isFile and isDir: the PDF button stays disabled on a
    // folder, and the file dialog starts in it.
    FHyperlink = context.ActiveVME() ? context.ActiveVME()->DefaultInvoiceFolder() : QString();
    SetInvoerdatum(DefaultInvoerDatum(context.Facturen(), begin, end, Today()));
    DateTimePicker1->setDate(ToQDate(begin));
    DateTimePicker2->setDate(ToQDate(end));
    const TKostKlassen& klassen = context.KostKlassen();
    // Items are added in the order of the class list and none is skipped, because the combo index
    // is used as the class index: in IsPriveIndex, in Invoer, and in SetFactuur where it matches
    // the position in KostVerdeling.
    for (int i = 0; i < klassen.Count(); ++i) {
        cb_KostKlasse->addItem(klassen.Strings(i).trimmed());
    }
    // Adding the first item to an empty combo selects it. Set back to none, so that a booking does
    // not get the first class without the user choosing it.
    cb_KostKlasse->setCurrentIndex(-1);
    FillSuppliers();
    ShowAmounts();
    KostKlasseChanged();
    // These four start empty and are marked as still to be filled in. Each mark goes when its own
    // handler finds a usable value.
    for (QWidget* w : {static_cast<QWidget*>(cb_Leverancier), static_cast<QWidget*>(ed_Omschrijving),
                       static_cast<QWidget*>(cb_Boekingen), static_cast<QWidget*>(ed_Factuurbedrag)}) {
        SetWarning(w, true);
    }

    for (QLineEdit* e : {ed_Factuurbedrag, ed_BTWPercent, ed_BTWBedrag, ed_Omschrijving}) {
        e->installEventFilter(this);
    }
    cp_InvoerDatum->installEventFilter(this);
    cb_Dagboek->installEventFilter(this);
    // A combo box hands its keys and focus changes to its line edit directly, past any
    // filter there: the combos themselves are watched.
    cb_Leverancier->installEventFilter(this);
    cb_Boekingen->installEventFilter(this);
    ed_PrivaatID->installEventFilter(this);

    // Numbers are handed out per journal, so another journal needs another number. When a booking
    // is being changed, PrepareEntry leaves the number alone.
    connect(cb_Dagboek, &QComboBox::currentIndexChanged, this, [this] { PrepareEntry(); });
    connect(spdbtn_Datum, &QToolButton::clicked, this, [this] { SetInvoerdatum(Today()); });
    connect(cb_Leverancier->lineEdit(), &QLineEdit::textEdited, this,
            &TForm_FactuurIngave::SupplierTextEdited);
    connect(cb_Leverancier, &QComboBox::activated, this, [this](int AIndex) {
        // A choice from the list ends any type-ahead, so the next key typed is judged as new text
        // and not as following a completion.
        FCompleted = false;
        // Chosen from the list: the supplier's recent accounts follow. The combo also
        // reports a typed item as chosen once the focus has left it: that is leaving.
        if (AIndex >= 0 && cb_Leverancier->hasFocus()) {
            SetLeverancierID(cb_Leverancier->itemData(AIndex).toString());
        }
    });
    connect(spdbtn_Addleverancier, &QToolButton::clicked, this, [this] {
        // CreateSupplier gets its value further down. The member is read at the click, not here,
        // so a function put in its place later is the one that runs.
        if (!CreateSupplier) {
            return;
        }
        if (std::unique_ptr<TLeverancier> created = CreateSupplier()) {
            // The batch takes ownership and returns the supplier it now holds. The list is filled
            // again before the supplier is selected, so the new one is among its items.
            TLeverancier* l = FBatch->AddNewSupplier(std::move(created));
            FillSuppliers();
            SetLeverancierID(l->ID());
            ed_Omschrijving->clear();
            ed_Omschrijving->setFocus();
        }
    });
    connect(ed_Omschrijving, &QLineEdit::textChanged, this,
            [this](const QString& AText) { SetWarning(ed_Omschrijving, AText.trimmed().isEmpty()); });
    connect(cb_Boekingen, &QComboBox::activated, this, [this] { AccountLeft(); });
    connect(spdBtn_Sum, &QToolButton::clicked, this, &TForm_FactuurIngave::spdBtn_SumClick);
    connect(spdbtn_Leverancier, &QToolButton::clicked, this, &TForm_FactuurIngave::spdbtn_LeverancierClick);
    connect(spdbtn_MAR, &QToolButton::clicked, this, &TForm_FactuurIngave::spdbtn_MARClick);
    connect(spdbtn_Eigenaar, &QToolButton::clicked, this, &TForm_FactuurIngave::spdbtn_EigenaarClick);
    CreateSupplier = [this]() -> std::unique_ptr<TLeverancier> {
        TFormLeveranciers form(this);
        // Cancelling, or a form that delivers no supplier, gives nullptr, and the caller then
        // changes nothing.
        if (form.ShowModal(tInputForm) != mrOk || !form.InputFormObject()) {
            return nullptr;
        }
        // The raw pointer from the form is taken into a unique_ptr at once. From here on this
        // function owns the supplier, until it hands it to its caller.
        std::unique_ptr<TLeverancier> created(static_cast<TLeverancier*>(form.InputFormObject()));
        // The register gives the next free ID; suppliers made earlier in this batch are not in
        // it yet, so the new one goes after them.
        int next = created->ID().toInt();
        for (const auto& pending : FBatch->NewSuppliers()) {
            // With 12 as the ID from the register and suppliers 12 and 13 already made in this
            // batch, next goes from 12 to 13 and then to 14. Without this step two new suppliers
            // of one batch would share an ID.
            next = std::max(next, pending->ID().toInt() + 1);
        }
        created->SetID(QString::number(next));
        return created;
    };
    PickLeverancier = [this](const QString& ACurrent) {
        return PickFromRegister<TFormLeveranciers>(this, ACurrent);
    };
    PickRekening = [this](const QString& ACurrent) { return PickFromRegister<TFormMAR>(this, ACurrent); };
    PickEigenaar = [this](const QString& ACurrent) {
        return PickFromRegister<TFormEigenaars>(this, ACurrent);
    };
    connect(SpdBtn_Link, &QToolButton::clicked, this, &TForm_FactuurIngave::SpdBtn_LinkClick);
    connect(spdbtn_Pdf, &QToolButton::clicked, this, &TForm_FactuurIngave::spdbtn_PdfClick);
    connect(cb_KostKlasse, &QComboBox::currentIndexChanged, this, [this] { KostKlasseChanged(); });
    connect(cbPeriode, &QCheckBox::toggled, this, [this](bool AOn) {
        DateTimePicker1->setEnabled(AOn);
        DateTimePicker2->setEnabled(AOn);
    });
    connect(BitBtnNieuwFactuur, &QPushButton::clicked, this, &TForm_FactuurIngave::BitBtnNieuwFactuurClick);
    connect(BitBtnBekrachtigen, &QPushButton::clicked, this, &TForm_FactuurIngave::BitBtnBekrachtigenClick);
    connect(BitBtnAnnuleren, &QPushButton::clicked, this, &TForm_FactuurIngave::BitBtnAnnulerenClick);
    connect(BitBtnOk, &QPushButton::clicked, this, &TForm_FactuurIngave::BitBtnAnnulerenClick);
    // A known file is passed instead of its folder, which makes the file dialog open with that
    // file selected. Cancelling returns an empty string, and SpdBtn_LinkClick then keeps the
    // present link.
    ChooseDocument = [this](const QString& AFolder, const QString& AFile) {
        return QFileDialog::getOpenFileName(this, QString(), AFile.isEmpty() ? AFolder : AFile,
                                            QStringLiteral("PDF Files (*.pdf)"));
    };
    // An amount refused as its field was left stops the confirm that left it (Enter, or the
    // press on a confirming button); once another field is entered the user has seen the
    // amount kept, and confirms that.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        // A message box on the way takes the focus to a window of its own, which is not this.
        if (ANow && ANow->window() == this && ANow != BitBtnBekrachtigen && ANow != BitBtnNieuwFactuur) {
            FRefusedAmount = nullptr;
        }
    });
    // A new entry gets its number here. SetFactuur calls PrepareEntry again, which then switches
    // to changing a booking.
    PrepareEntry();
}

TForm_FactuurIngave::~TForm_FactuurIngave() = default;

// The normal colour is taken from the dialog's palette, not from the widget's own, which may still
// hold the warning colour. An editable combo draws its text area through its line edit, so that
// one needs the palette too.
void TForm_FactuurIngave::SetWarning(QWidget* AWidget, bool AWarning) {
    QPalette p = AWidget->palette();
    p.setColor(QPalette::Base, AWarning ? cWarningColour : palette().color(QPalette::Base));
    AWidget->setPalette(p);
    if (auto* combo = qobject_cast<QComboBox*>(AWidget); combo && combo->lineEdit()) {
        combo->lineEdit()->setPalette(p);
    }
}

// Rebuilds the list from the register followed by the suppliers made in this batch. The typed text
// is saved first, because clear() empties it, and signals are blocked so that the rebuilding is
// not taken for a change by the user.
void TForm_FactuurIngave::FillSuppliers() {
    const QString text = cb_Leverancier->currentText();
    cb_Leverancier->blockSignals(true);
    cb_Leverancier->clear();
    const TLeveranciers& list = ModelContext().Leveranciers();
    for (int i = 0; i < list.Count(); ++i) {
        // The item shows the short reference and carries the ID as data. The handlers pass that
        // data to ShowSupplier, never the text.
        cb_Leverancier->addItem(list.Leverancier(i)->ShortRef().trimmed(), list.Strings(i));
    }
    for (const auto& l : FBatch->NewSuppliers()) {
        cb_Leverancier->addItem(l->ShortRef().trimmed(), l->ID());
    }
    // The first item added has become the current one; without this reset the combo would point at
    // a supplier nobody chose. The text must follow after it, since changing the index changes the
    // text.
    cb_Leverancier->setCurrentIndex(-1);
    cb_Leverancier->setEditText(text);
    cb_Leverancier->blockSignals(false);
}

TDate TForm_FactuurIngave::Invoerdatum() const {
    return FromQDate(cp_InvoerDatum->date());
}

void TForm_FactuurIngave::SetInvoerdatum(TDate ADate) {
    cp_InvoerDatum->setDate(ToQDate(ADate));
}

// For a supplier that was deliberately chosen: it also replaces the account with those of the
// supplier. Use ShowSupplier where an account already entered has to stay.
void TForm_FactuurIngave::SetLeverancierID(const QString& AID) {
    if (ShowSupplier(AID)) {
        FilLBoekingData(FSupplierID);
    }
}

// Looks the supplier up through the batch, so those made in this dialog are found as well. An
// empty or unknown ID returns false and leaves the fields and FSupplierID as they were.
bool TForm_FactuurIngave::ShowSupplier(const QString& AID) {
    TLeverancier* l = FBatch->FindSupplier(AID);
    if (AID.isEmpty() || !l) {
        return false;
    }
    FSupplierID = l->ID();
    cb_Leverancier->setEditText(l->ShortRef().trimmed());
    ed_Firma->setText(l->Naam());
    ed_Firma->setCursorPosition(0); // a long name shows its start
    SetWarning(cb_Leverancier, false);
    return true;
}

void TForm_FactuurIngave::FilLBoekingData(const QString& AID) {
    // Emptied and marked before the supplier is looked at, so one without earlier bookings leaves
    // a blank account to fill in and not the account of the previous supplier.
    cb_Boekingen->clear();
    edRekening->clear();
    SetWarning(cb_Boekingen, true);
    TLeverancier* l = FBatch->FindSupplier(AID);
    if (!l || l->NumBoekingen() == 0) {
        return;
    }
    const TMARList& mar = ModelContext().MARList();
    QStringList accounts;
    for (int i = 0; i < l->NumBoekingen(); ++i) {
        // Accounts that the chart of accounts does not know are left out of the list.
        if (mar.MAR(l->Boeking(i))) {
            accounts << l->Boeking(i);
        }
    }
    QStringList sorted = accounts;
    sorted.sort();
    cb_Boekingen->addItems(sorted);
    // The field takes the supplier's first account, not the first of the sorted list: with
    // accounts 62 and 61 the list shows 61, 62 and the field 62. AccountLeft then looks up its
    // name and sets or clears the warning.
    cb_Boekingen->setEditText(l->Boeking(0));
    AccountLeft();
}

// Runs at each edit of the supplier text. TypeAheadStep decides on the text, the caret and the
// matching item; this method puts them in the field and keeps FSupplierID and the firm name in
// step with it. FInTypeAhead ignores a call that arrives while the text is being put in.
void TForm_FactuurIngave::SupplierTextEdited(const QString& AText) {
    if (FInTypeAhead) {
        return;
    }
    QStringList items;
    for (int i = 0; i < cb_Leverancier->count(); ++i) {
        items << cb_Leverancier->itemText(i);
    }
    QLineEdit* edit = cb_Leverancier->lineEdit();
    const TTypeAhead step = TypeAheadStep(AText, edit->cursorPosition(), FCompleted, items);
    FInTypeAhead = true;
    edit->setText(step.Text);
    edit->setCursorPosition(step.Caret);
    if (step.Completed && step.Caret < step.Text.size()) {
        // The selection starts at the end and runs back with a negative length, which leaves the
        // caret where the typing stopped. For three typed letters completed to a text of seven
        // this is setSelection(7, -4): the last four letters are selected and the next key
        // replaces them.
        edit->setSelection(step.Text.size(), step.Caret - step.Text.size());
    }
    FInTypeAhead = false;
    FCompleted = step.Completed;
    if (step.ItemIndex < 0) {
        // No item matches, so the firm and the ID are cleared. Otherwise Invoer would pass the ID
        // of the earlier supplier along with the new text.
        ed_Firma->clear();
        FSupplierID.clear();
        SetWarning(cb_Leverancier, true);
    } else {
        // Typing names the supplier; an account already entered stays.
        ShowSupplier(cb_Leverancier->itemData(step.ItemIndex).toString());
        // ShowSupplier has just set the text again, which moves the caret to the end and drops the
        // selection. Both are restored so that typing can go on.
        edit->setCursorPosition(step.Caret);
        if (step.Completed && step.Caret < step.Text.size()) {
            edit->setSelection(step.Text.size(), step.Caret - step.Text.size());
        }
    }
}

// Settles what was typed once the field is left or Enter is pressed. The whole trimmed text has to
// match an item, upper and lower case being equal; a mere beginning does not count. Without a
// match the supplier is cleared and the field marked, but the text stays for correction.
void TForm_FactuurIngave::SupplierLeft() {
    FCompleted = false;
    const int i = cb_Leverancier->findText(cb_Leverancier->currentText().trimmed(), Qt::MatchFixedString);
    if (i < 0) {
        ed_Firma->clear();
        FSupplierID.clear();
        SetWarning(cb_Leverancier, true);
        return;
    }
    // The supplier's recent accounts only into a blank account field.
    if (ShowSupplier(cb_Leverancier->itemData(i).toString()) &&
        cb_Boekingen->currentText().trimmed().isEmpty()) {
        FilLBoekingData(FSupplierID);
    }
}

void TForm_FactuurIngave::AccountLeft() {
    QString text = cb_Boekingen->currentText();
    // Only the part before the first dash counts, so "6100 - naam" becomes "6100". An unknown
    // account stays in the field, with its name emptied and the warning on.
    text = text.section(QLatin1Char('-'), 0, 0).trimmed();
    cb_Boekingen->setEditText(text);
    const TMAR* mar = ModelContext().MARList().MAR(text);
    edRekening->setText(mar ? ModelContext().MARList().FindOmschrijving(text) : QString());
    edRekening->setCursorPosition(0);
    SetWarning(cb_Boekingen, !mar);
}

void TForm_FactuurIngave::KostKlasseChanged() {
    // The index is -1 when no class is chosen, which must not be asked of the class list; it
    // counts as not private.
    const bool prive = cb_KostKlasse->currentIndex() >= 0 &&
                       ModelContext().KostKlassen().IsPriveIndex(cb_KostKlasse->currentIndex());
    lblPrivaatID->setVisible(prive);
    ed_PrivaatID->setVisible(prive);
    spdbtn_Eigenaar->setVisible(prive);
    edEigenaar->setVisible(prive);
    lblEigenaar->setVisible(prive);
    // The owner ID is not cleared when another class is chosen. Coming back to the private class
    // shows it again, and its name and warning are then worked out anew.
    if (prive) {
        PrivaatIDLeft();
    }
}

void TForm_FactuurIngave::PrivaatIDLeft() {
    const QString id = ed_PrivaatID->text().trimmed();
    ed_PrivaatID->setText(id);
    const TEigenaar* owner = ModelContext().Eigenaars().Owner(id);
    // cMeerdereEigenaars is a marker for a booking split over several owners and not the ID of
    // one. It gets a fixed text and no warning, although no owner is found for it.
    if (id == cMeerdereEigenaars) {
        edEigenaar->setText(QStringLiteral("Factuur verdeeld over meerdere Eigenaars"));
    } else {
        edEigenaar->setText(owner ? owner->Titel() : QString());
    }
    SetWarning(ed_PrivaatID, id != cMeerdereEigenaars && !owner);
}

// Turns a typed or formatted amount into a value. Empty text or a lone minus is 0. When the text
// is no number the user is told, false is returned and AValue keeps what it had. The percent sign
// and the currency sign are removed first, since the field may still show what ShowAmounts wrote.
bool TForm_FactuurIngave::ReadAmountField(QLineEdit* AEdit, Currency& AValue) {
    QString text = AEdit->text().trimmed();
    text.remove(QStringLiteral(" %"));
    text.remove(QLatin1Char('%'));
    text.remove(AppLocale().CurrencyString);
    text = text.trimmed();
    // With the point as thousands separator, 1.234,50 is read as 1234,50. The rate is left out of
    // this: a typed 5.5 would lose its point and turn into 55.
    if (AEdit != ed_BTWPercent) {
        text.remove(AppLocale().ThousandSeparator);
    }
    if (text.isEmpty() || text == QLatin1String("-")) {
        AValue = Currency();
        return true;
    }
    Currency value;
    if (!TryParseCurrency(text, AppLocale().DecimalSeparator, value)) {
        ShowDlg(QString(), QString(), QStringLiteral("\"%1\" is geen geldig getal.").arg(AEdit->text()),
                mtWarning, Buttons(mbClose));
        return false;
    }
    // Money is booked in cents: a typed 1000,005 is 1.000,01 in the books as on every screen.
    // The VAT rate keeps its decimals.
    AValue = AEdit == ed_BTWPercent ? value : RoundCurrencyHalfAway(value, 2);
    return true;
}

// The three members are the truth and the fields only show them. Calling this after a refused text
// therefore brings back the last accepted amount.
void TForm_FactuurIngave::ShowAmounts() {
    ed_Factuurbedrag->setText(BedragToStr(FFactuurBedrag));
    ed_BTWBedrag->setText(BedragToStr(FBTWBedrag));
    ed_BTWPercent->setText(PercentText(FBTWPercent));
    SetWarning(ed_Factuurbedrag, FFactuurBedrag.IsZero());
}

// Handles keys and focus changes for the watched fields. Returning true swallows the event,
// returning false lets the field handle it. Cases that only update something fall through to the
// base class at the end, so the field still gets its own focus change.
bool TForm_FactuurIngave::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress && AWatched != cb_Leverancier &&
        (AWatched == cb_Dagboek || AWatched == cp_InvoerDatum || AWatched == ed_Omschrijving ||
         AWatched == cb_Boekingen || AWatched == ed_Factuurbedrag || AWatched == ed_BTWPercent ||
         AWatched == ed_BTWBedrag)) {
        const int k = static_cast<QKeyEvent*>(AEvent)->key();
        // Only a plain Enter, from the keypad or with Shift, moves on; with another modifier it is
        // left to the normal handling. Swallowing it keeps it from reaching the dialog's default
        // button.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) &&
            !(static_cast<QKeyEvent*>(AEvent)->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
            // An amount that is no number is refused where it was typed, and keeps the focus.
            Currency value;
            // This reading is only a test and its value is dropped. The value is stored by the
            // FocusOut that focusNextChild brings about.
            auto* amount = qobject_cast<QLineEdit*>(AWatched);
            if ((amount == ed_Factuurbedrag || amount == ed_BTWPercent || amount == ed_BTWBedrag) &&
                !ReadAmountField(amount, value)) {
                return true;
            }
            focusNextChild();
            return true;
        }
    }
    auto* edit = qobject_cast<QLineEdit*>(AWatched);
    const bool amount = edit == ed_Factuurbedrag || edit == ed_BTWPercent || edit == ed_BTWBedrag;
    if (amount && AEvent->type() == QEvent::FocusIn) {
        Currency value = edit == ed_Factuurbedrag ? FFactuurBedrag
                         : edit == ed_BTWBedrag   ? FBTWBedrag
                                                  : RoundToCurrency(FBTWPercent);
        // PercentText ends in a blank and a percent sign; these two characters are cut off for
        // editing. A zero is shown as an empty field, so that typing need not remove it first.
        const QString text =
            edit == ed_BTWPercent ? PercentText(FBTWPercent).chopped(2) : AmountEditText(value);
        edit->setText(text == QLatin1String("0") ? QString() : text);
        // Queued, because a mouse click that gives the focus still places the caret afterwards and
        // would undo a selection made now.
        QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (amount && AEvent->type() == QEvent::FocusOut &&
               (!isVisible() || static_cast<QFocusEvent*>(AEvent)->reason() == Qt::ActiveWindowFocusReason)) {
        // The dialog closed or another window taken: what is typed stays, to be read when
        // the field is left in the dialog or the booking confirmed.
        return false;
    } else if (amount && AEvent->type() == QEvent::FocusOut) {
        Currency value;
        if (!ReadAmountField(edit, value)) {
            // Remembered for Validate: the confirm that caused the field to be left must not go
            // through with the amount the field had before. ShowAmounts below puts that earlier
            // amount back in view.
            FRefusedAmount = edit;
        } else {
            if (edit == ed_Factuurbedrag) {
                FFactuurBedrag = value;
            } else if (edit == ed_BTWBedrag) {
                FBTWBedrag = value;
            } else {
                FBTWPercent = value.ToDouble();
            }
        }
        ShowAmounts();
    } else if (amount && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        const QString t = key->text();
        // Only what prints is the amount's to judge; Escape, Tab, Enter and the editing keys
        // keep their ordinary meaning (Escape cancels the dialog from here too).
        if (t.isEmpty() || !t.at(0).isPrint()) {
            return false;
        }
        QChar c = t.at(0);
        // A minus sign only where the journal allows a negative amount.
        if (c == QLatin1Char('-') && (edit == ed_BTWPercent || cb_Dagboek->currentIndex() == idFactuur)) {
            return true;
        }
        // The call may change c: a null character means the key is refused, another character
        // means it is to be typed in place of the key pressed.
        NumEditKeyPress(edit, c);
        if (c.isNull()) {
            return true;
        }
        if (c != t.at(0)) {
            // The key stands for the decimal separator: that is what is typed.
            edit->insert(QString(c));
            return true;
        }
        return false;
    } else if (AWatched == cb_Leverancier && LeftForGood(AEvent)) {
        SupplierLeft();
    } else if (AWatched == cb_Leverancier && AEvent->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(AEvent)->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down) {
            // Moving through the list with the arrow keys ends the type-ahead, as a choice from
            // the list does.
            FCompleted = false;
        } else if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter takes the supplier typed ahead and goes on to the description, as a
            // choice made from the list; Enter there confirms.
            SupplierLeft();
            ed_Omschrijving->setFocus();
            return true;
        }
    } else if (AWatched == cb_Boekingen && LeftForGood(AEvent)) {
        AccountLeft();
    } else if (AWatched == ed_PrivaatID && AEvent->type() == QEvent::FocusOut) {
        PrivaatIDLeft();
    } else if (AWatched == ed_PrivaatID && AEvent->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(AEvent)->text();
        // Swallows these characters, the blank included, in an owner ID. Keys without text, such
        // as the arrows, pass.
        return !t.isEmpty() && QStringLiteral(" @#&<>[]^{}").contains(t.at(0));
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Brings the dialog into the state for its next input. While a booking is being changed, its
// journal is fixed and adding is hidden; otherwise the next free number of the chosen journal is
// shown. It runs after construction, after a change of journal, after each added booking and from
// SetFactuur.
void TForm_FactuurIngave::PrepareEntry() {
    if (FFactuur) {
        cb_Dagboek->setEnabled(false);
        BitBtnNieuwFactuur->hide();
    } else {
        // With no journal selected the index is -1, and the first journal is taken, as Invoer
        // does.
        edNr->setText(FBatch->NextNumber(std::max(0, cb_Dagboek->currentIndex())));
        BitBtnNieuwFactuur->show();
    }
    spdbtn_Pdf->setEnabled(QFileInfo(FHyperlink).isFile());
    cp_InvoerDatum->setFocus();
}

void TForm_FactuurIngave::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    const TBoekjaar* year = ModelContext().ActiveBoekjaar();
    // Tested when the dialog is shown and not in the constructor, so that a booking set in between
    // is already in the fields when they are locked.
    if (year && year->DefinitieveAfsluiting()) {
        SetReadOnlyView();
    }
    // With a supplier already filled in, the description is the next thing to type, so the focus
    // moves there from the date.
    if (!cb_Leverancier->currentText().isEmpty()) {
        ed_Omschrijving->setFocus();
        ed_Omschrijving->selectAll();
    }
}

void TForm_FactuurIngave::SetReadOnlyView() {
    setWindowTitle(QStringLiteral("Informatie over de Transactie"));
    cbPeriode->setText(QStringLiteral("Periode gedefinieerd"));
    // findChildren also reaches the line edits inside the combos and date fields. The PDF button
    // is not in the lists below, so the document can still be opened.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        e->setReadOnly(true);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{cb_Dagboek, cp_InvoerDatum, cb_Leverancier, cb_Boekingen,
                                         cb_KostKlasse, cbPeriode, DateTimePicker1, DateTimePicker2,
                                         spdbtn_Datum, spdbtn_Leverancier, spdbtn_MAR, spdbtn_Eigenaar}) {
        w->setEnabled(false);
    }
    Memo_Commentaar->setReadOnly(true);
    // The default button until now is hidden just below. Enter then goes to Ok, which closes the
    // dialog along the same way as cancelling.
    BitBtnOk->setDefault(true);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtnAnnuleren, BitBtnBekrachtigen, BitBtnNieuwFactuur,
                                                      spdbtn_Addleverancier, SpdBtn_Link, spdBtn_Sum}) {
        w->hide();
    }
    BitBtnOk->show();
}

// Puts an existing booking in the fields and makes the dialog change it instead of adding one.
// AFactuur is kept as a pointer and used again on confirming, so it must outlive the dialog. With
// nullptr the dialog remains an entry of new bookings.
void TForm_FactuurIngave::SetFactuur(TFactuur* AFactuur) {
    // Set before anything else: choosing the journal below triggers PrepareEntry, which would
    // treat the dialog as a new entry if this were still empty.
    FFactuur = AFactuur;
    if (!AFactuur) {
        return;
    }
    PanelBatch->hide();
    const int journal = InvoerDagboekIndex(AFactuur->DagboekCode());
    if (journal < 0) {
        ShowMessage(QStringLiteral("SetFactuur: invalid dagboek"));
    } else {
        cb_Dagboek->setCurrentIndex(journal);
    }
    edNr->setText(AFactuur->FactuurID());
    FHyperlink = AFactuur->Hyperlink();
    ed_Hyperlink->setText(FileNameFromPath(FHyperlink));
    SetInvoerdatum(AFactuur->InvoerDatum());
    if (TLeverancier* l = FBatch->FindSupplier(AFactuur->LeverancierID())) {
        SetLeverancierID(l->ID());
    } else {
        cb_Leverancier->setEditText(QString());
    }
    ed_Omschrijving->setText(AFactuur->Omschrijving());
    // Has to come after the supplier, because SetLeverancierID fills in that supplier's own first
    // account. In the other order the booking would lose its account.
    cb_Boekingen->setEditText(AFactuur->MAR());
    AccountLeft();
    FFactuurBedrag = AFactuur->FactuurBedrag();
    FBTWBedrag = AFactuur->BTWBedrag();
    FBTWPercent = AFactuur->BTW();
    ShowAmounts();
    int classes = 0;
    int last = -1;
    // Counts the classes with an amount and stops at two, since more makes no difference. The
    // value of last is used only when exactly one class was found.
    for (size_t i = 0; i < AFactuur->KostVerdeling().size() && classes < 2; ++i) {
        if (!AFactuur->KostVerdeling()[i].IsZero()) {
            ++classes;
            last = static_cast<int>(i);
        }
    }
    const int owners = static_cast<int>(AFactuur->PrivateKostverdeling().size());
    // One class plus one owner already makes two parts, which a single choice in the combo cannot
    // show. The combo is disabled, and Invoer takes that as a sign to pass no class.
    if (classes + owners >= 2) {
        cb_KostKlasse->setEnabled(false);
        cb_KostKlasse->setCurrentIndex(-1);
        cb_KostKlasse->setPlaceholderText(QStringLiteral("Verdeling gesplitst"));
        if (owners >= 2) {
            ed_PrivaatID->setText(cMeerdereEigenaars);
        }
    } else if (owners == 1) {
        // The ID goes in first, because choosing the private class makes KostKlasseChanged look up
        // the owner from this field.
        ed_PrivaatID->setText(AFactuur->PrivateKostverdeling().firstKey());
        cb_KostKlasse->setCurrentIndex(ModelContext().KostKlassen().PriveIndex());
        KostKlasseChanged();
    } else if (classes == 1) {
        cb_KostKlasse->setCurrentIndex(last);
    }
    cbPeriode->setChecked(AFactuur->Periode());
    // Without a period the fields keep the bounds of the year which the constructor gave them.
    if (AFactuur->Periode()) {
        DateTimePicker1->setDate(ToQDate(AFactuur->BeginDatum()));
        DateTimePicker2->setDate(ToQDate(AFactuur->EindDatum()));
    }
    Memo_Commentaar->setPlainText(AFactuur->Info());
    PrepareEntry();
    adjustSize();
}

// Takes a picture of all fields for the checks and the batch. The amounts come from the members
// and not from the texts, so a field still being edited must be left first, as Validate sees to.
TFactuurInvoer TForm_FactuurIngave::Invoer() const {
    TFactuurInvoer in;
    in.Dagboek = std::max(0, cb_Dagboek->currentIndex());
    in.InvoerDatum = Invoerdatum();
    in.LeverancierText = cb_Leverancier->currentText();
    in.LeverancierID = FSupplierID;
    in.Omschrijving = ed_Omschrijving->text();
    in.MAR = cb_Boekingen->currentText();
    in.FactuurBedrag = FFactuurBedrag;
    in.BTW = FBTWPercent;
    in.BTWBedrag = FBTWBedrag;
    // The value -1 stands both for no class chosen and for a split booking, where the combo is
    // disabled.
    in.KostKlasseIndex = cb_KostKlasse->isEnabled() ? cb_KostKlasse->currentIndex() : -1;
    in.PrivaatID = ed_PrivaatID->text();
    in.Hyperlink = FHyperlink;
    in.Periode = cbPeriode->isChecked();
    in.BeginDatum = FromQDate(DateTimePicker1->date());
    in.EindDatum = FromQDate(DateTimePicker2->date());
    in.Info = Memo_Commentaar->toPlainText();
    return in;
}

bool TForm_FactuurIngave::Validate() {
    // Fields being edited are read first, as leaving them would; an amount typed that is no
    // number is refused there, and nothing is confirmed with the amount the field had.
    if (QWidget* focus = focusWidget()) {
        // Losing the focus makes eventFilter read the field, exactly as when the user leaves it.
        // This must come before Invoer, which would otherwise pass on the old amount.
        focus->clearFocus();
    }
    // The mark is taken and cleared in one go, so a refusal stops one confirm only and the next
    // attempt starts without it.
    if (QWidget* refused = std::exchange(FRefusedAmount, nullptr)) {
        refused->setFocus();
        return false;
    }
    TFactuurInvoer in = Invoer();
    const std::optional<TInvoerFout> fout = ValidateInvoice(in, ModelContext(), *FBatch);
    if (!fout) {
        // The description and the account are written back from the checked input, so the fields
        // agree with what ValidateInvoice accepted. The callers collect the input again through
        // Invoer, which then finds these texts.
        ed_Omschrijving->setText(in.Omschrijving);
        cb_Boekingen->setEditText(in.MAR);
        return true;
    }
    ShowDlg(QString(), QString(), fout->Text, fout->Kind, fout->Buttons);
    QWidget* field = nullptr;
    switch (fout->Veld) {
    case TInvoerVeld::Datum:
        field = cp_InvoerDatum;
        break;
    case TInvoerVeld::Leverancier:
        field = cb_Leverancier;
        break;
    case TInvoerVeld::Omschrijving:
        field = ed_Omschrijving;
        break;
    case TInvoerVeld::Rekening:
        field = cb_Boekingen;
        break;
    case TInvoerVeld::Bedrag:
        field = ed_Factuurbedrag;
        break;
    case TInvoerVeld::PrivaatID:
        field = ed_PrivaatID;
        break;
    }
    field->setFocus();
    return false;
}

// Class, owner and account name are read from the fields and not from the booking. It must
// therefore run directly after AddInvoice, before those fields change.
void TForm_FactuurIngave::AddBatchRow(const TFactuur& AFactuur) {
    int row = StringGrid->RowCount() - 1;
    if (!StringGrid->Cells(0, row).isEmpty()) {
        // With row 0 already filled, row becomes 1 and the count 2, so the new booking lands in
        // the added row.
        StringGrid->SetRowCount(++row + 1);
    }
    QString klasse = cb_KostKlasse->currentText();
    if (cb_KostKlasse->currentIndex() >= 0 &&
        ModelContext().KostKlassen().IsPriveIndex(cb_KostKlasse->currentIndex())) {
        // A private booking shows the owner's name in brackets after the class.
        klasse += QStringLiteral(" (") + edEigenaar->text() + QLatin1Char(')');
    }
    const TLeverancier* l = FBatch->FindSupplier(AFactuur.LeverancierID());
    StringGrid->SetRowTexts(row, {AFactuur.FactuurID(), DatumToStr(AFactuur.InvoerDatum()),
                                  l ? l->ShortRef() : QString(), AFactuur.Omschrijving(),
                                  BedragToStr(AFactuur.FactuurBedrag()), klasse, edRekening->text()});
    FitBatchColumns();
}

void TForm_FactuurIngave::FitBatchColumns() {
    // Every column as wide as its widest text, the last one taking the rest; where the list
    // is too narrow, the description and the booking give up width, and the ID, the date,
    // the supplier, the amount and the class stay whole and in view.
    const TColumnFit fit(StringGrid);
    // One design width for each column but the last. The loop below runs to ColCount() - 1, so a
    // column added in the constructor needs an entry here as well.
    const int design[] = {180, 180, 200, 400, 200, 240};
    QVector<int> widths;
    for (int c = 0; c + 1 < StringGrid->ColCount(); ++c) {
        int width = c == 4 ? fit.Money(design[c]) : fit.Scaled(design[c]);
        for (int r = 0; r < StringGrid->RowCount(); ++r) {
            width = std::max(width, fit.Text(design[c], StringGrid->Cells(c, r)));
        }
        widths << width;
    }
    widths << 0;                    // the last column: what is left
    for (int c : {0, 1, 2, 4, 5}) { // ID, date, supplier, amount and class
        StringGrid->SetWholeTextCol(c);
    }
    FitColWidths(StringGrid, widths);
}

void TForm_FactuurIngave::resizeEvent(QResizeEvent* AEvent) {
    QDialog::resizeEvent(AEvent);
    FitBatchColumns();
}

// Answers whether storing may go on: true at once when something is distributed, otherwise only
// when the user says yes. It relies on amounts that Validate has already read, so it is called
// after it. A refusal brings the user to the class field.
bool TForm_FactuurIngave::DistributedOrAsked() {
    if (!NietsVerdeeld(Invoer(), FFactuur)) {
        return true;
    }
    // No is the default: Enter on the question stores nothing.
    if (ShowDlg(QString(), QString(),
                QStringLiteral("Het Factuurbedrag is niet verdeeld: er is geen kostklasse gekozen.") +
                    QLatin1Char('\r') + QStringLiteral("Toch bewaren?"),
                mtConfirmation, Buttons(mbYes, mbNo), mbNo) == mrYes) {
        return true;
    }
    cb_KostKlasse->setFocus();
    return false;
}

void TForm_FactuurIngave::BitBtnNieuwFactuurClick() {
    // The order counts: a booking being changed is never added again, and the question about the
    // distribution is only put for input that passed the checks.
    if (FFactuur || !Validate() || !DistributedOrAsked()) {
        return;
    }
    // The booking waits in the batch and is booked by the Commit on confirming. The pointer
    // returned is used just for the row in the list.
    const TFactuur* added = FBatch->AddInvoice(Invoer());
    AddBatchRow(*added);
    PrepareEntry();
}

// Three ways lead to the single Commit: a list of added bookings is booked as it stands, a booking
// given by SetFactuur is changed, or the fields become one new booking. Each refusal returns
// before it, with the dialog open and the fields untouched.
void TForm_FactuurIngave::BitBtnBekrachtigenClick() {
    if (FBatch->Count() > 0) {
        // The batch is confirmed as listed: the fields keep the last booking's values
        // after "Toevoegen" and are never taken as one more booking. No is the default,
        // so Enter on the question books nothing.
        if (ShowDlg(QString(), QString(), FBatch->ConfirmText(), mtConfirmation, Buttons(mbYes, mbNo),
                    mbNo) != mrYes) {
            return;
        }
    } else {
        if (!Validate() || !DistributedOrAsked()) {
            return;
        }
        if (FFactuur) {
            if (!ChangeInvoiceWithSplit()) {
                return;
            }
        } else {
            FBatch->AddInvoice(Invoer());
        }
    }
    // The result is kept in FRegistered before the dialog closes.
    FRegistered = FBatch->Commit();
    accept();
}

// Changes the booking, unless its present split no longer fits the new amount. In that case yes
// stores it all the same, no opens the split dialog first, and any other answer returns false with
// nothing changed. The input is collected once, so the check, the preview and the change work with
// the same values.
bool TForm_FactuurIngave::ChangeInvoiceWithSplit() {
    const TFactuurInvoer invoer = Invoer();
    if (!KeptSplitFallsShort(*FFactuur, invoer.FactuurBedrag)) {
        FBatch->ChangeInvoice(*FFactuur, invoer);
        return true;
    }
    // The split kept would no longer add up to the amount: stored so only on the user's word,
    // or split anew first ("Nee"), as the distribution dialog itself asks.
    const int answer = ShowDlg(QString(), QString(),
                               QStringLiteral("Het Factuurbedrag is niet volledig verdeeld.") +
                                   QLatin1Char('\r') + QStringLiteral("Toch bewaren?"),
                               mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
    if (answer == mrYes) {
        FBatch->ChangeInvoice(*FFactuur, invoer);
        return true;
    }
    if (answer != mrNo) {
        return false;
    }
    // The split is made on the booking as the fields change it; cancelled, nothing is stored.
    std::unique_ptr<TFactuur> split = FBatch->Preview(*FFactuur, invoer);
    TFormFactuurVerdeling dialog(*split, this);
    // A function in RunVerdelingDialog replaces the modal run; its result is compared with mrOk,
    // so the answer of exec() is translated to the same values.
    const int result = RunVerdelingDialog ? RunVerdelingDialog(dialog)
                                          : (dialog.exec() == QDialog::Accepted ? mrOk : mrCancel);
    if (result != mrOk) {
        return false;
    }
    FBatch->ChangeInvoice(*FFactuur, invoer, split.get());
    return true;
}

void TForm_FactuurIngave::BitBtnAnnulerenClick() {
    FBatch->Discard();
    // The base class is called by name, because reject() of this class leads back to this method
    // and would call it without end.
    QDialog::reject();
}

void TForm_FactuurIngave::reject() {
    // The close box and Escape cancel as "Annuleren" does.
    BitBtnAnnulerenClick();
}

void TForm_FactuurIngave::spdBtn_SumClick() {
    Currency value;
    // A field that still has the focus has not been read by eventFilter yet, so its text is taken
    // here first. A text that is no number leaves the earlier value, and the calculation goes on
    // with that.
    if (ed_Factuurbedrag->hasFocus() && ReadAmountField(ed_Factuurbedrag, value)) {
        FFactuurBedrag = value;
    }
    if (ed_BTWPercent->hasFocus() && ReadAmountField(ed_BTWPercent, value)) {
        FBTWPercent = value.ToDouble();
    }
    Currency netto;
    BerekenBTW(FFactuurBedrag, FBTWPercent, netto, FBTWBedrag);
    ShowAmounts();
}

void TForm_FactuurIngave::SpdBtn_LinkClick() {
    const QFileInfo current(FHyperlink);
    const QString chosen = ChooseDocument
                               ? ChooseDocument(current.isDir() ? FHyperlink : current.absolutePath(),
                                                current.isFile() ? FHyperlink : QString())
                               : QString();
    if (chosen.isEmpty()) {
        return;
    }
    FHyperlink = chosen;
    ed_Hyperlink->setText(QFileInfo(chosen).fileName());
    QStringList items;
    for (int i = 0; i < cb_KostKlasse->count(); ++i) {
        items << cb_KostKlasse->itemText(i);
    }
    // The class may follow from the name of the document or from the description. A negative
    // answer means no proposal, and the class already chosen then stays.
    const int proposed = ProposeKostKlasse(items, QFileInfo(chosen).fileName(), ed_Omschrijving->text());
    if (proposed >= 0) {
        cb_KostKlasse->setCurrentIndex(proposed);
    }
    spdbtn_Pdf->setEnabled(QFileInfo(FHyperlink).isFile());
}

void TForm_FactuurIngave::spdbtn_PdfClick() {
    // The folder comes from the stored path and the name from the field, which shows only the
    // name: for a document b.pdf in folder a this gives a/b.pdf again.
    const QString path = QFileInfo(FHyperlink).absolutePath() + QLatin1Char('/') + ed_Hyperlink->text();
    OpenLinkedDocument(path);
}

void TForm_FactuurIngave::spdbtn_LeverancierClick() {
    const QString id = PickLeverancier ? PickLeverancier(FSupplierID).trimmed() : QString();
    // Only a supplier found in the register is accepted; cancelling gives an empty ID. In both
    // cases supplier and account remain as they were.
    if (id.isEmpty() || !ModelContext().Leveranciers().Supplier(id)) {
        return;
    }
    SetLeverancierID(id);
    ed_Omschrijving->setFocus();
}

void TForm_FactuurIngave::spdbtn_MARClick() {
    cb_Boekingen->setFocus();
    // Cut at the dash in the same way as in AccountLeft, so that the register receives a bare
    // account to start on. With an empty field it receives "6".
    const QString typed = cb_Boekingen->currentText().section(QLatin1Char('-'), 0, 0).trimmed();
    const QString account =
        PickRekening ? PickRekening(typed.isEmpty() ? QStringLiteral("6") : typed).trimmed() : QString();
    if (account.isEmpty()) {
        return;
    }
    cb_Boekingen->setEditText(account);
    AccountLeft();
    if (cb_Boekingen->lineEdit()) {
        // The chosen account is left selected, so typing directly replaces it.
        cb_Boekingen->lineEdit()->selectAll();
    }
}

void TForm_FactuurIngave::spdbtn_EigenaarClick() {
    const QString id = PickEigenaar ? PickEigenaar(ed_PrivaatID->text().trimmed()).trimmed() : QString();
    if (id.isEmpty()) {
        return;
    }
    ed_PrivaatID->setText(id);
    // Setting the text in code does not run the check that leaving the field does, so the owner's
    // name and the warning are refreshed here.
    PrivaatIDLeft();
    ed_PrivaatID->setFocus();
}
