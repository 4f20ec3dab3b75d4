/*
 * Shows the sales of the year, one row per lot number, with the lots, note, invoices and
 * provisions of the selected sale below. Loading a row fills these panes from the program's data.
 * An edit in the provisions recalculates its line, rewrites the sale's stored provision lines from
 * the grid and then books the split again. FFilling is set while code fills widgets, so that their
 * change signals are not taken for typing. The edits belong to the row last loaded, and what must
 * be saved is reported through SetSaveOptions.
 */
#include "Form_VerkoopHistoriek.h"

#include "Form_FactuurSelectie.h"
#include "Unit_DateField.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_TypedDate.h"
#include "Unit_VerkoopHistoriekLogic.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QVector<int> cSalesWidths = {50, 140, 240, 240, 760, 240, 760};
const QStringList cFactuurHeaders = {
    "Factuur ID", "Leverancier", "Omschrijving",  "FactuurBedrag", "Aandeel Lot",
    "Van",        "T.e.m.",      "#Dagen Totaal", "#Dagen Koper",  "Bedrag Te Verdelen"};
const QStringList cProvisieHeaders = {
    "Nr",  "Omschrijving", "Bedrag",        "Aandeel Lot",     "Rubriek",
    "Van", "T.e.m.",       "#Dagen Totaal", "#Dagen Verkoper", "Bedrag Te Verdelen"};
// Column numbers of GridProvisies, in the order of cProvisieHeaders; a column added to one needs
// its place in the other, and in the lists of ten texts and widths.
enum {
    pcNr,
    pcOmschrijving,
    pcBedrag,
    pcAandeel,
    pcRubriek,
    pcVan,
    pcTem,
    pcTotaal,
    pcVerkoper,
    pcTeVerdelen
};
const QColor cComputed(240, 240, 240);
const QColor cInfoColour(255, 255, 225);

// Zero is shown as an empty cell. That matters for the share, where an empty cell makes
// CalculateProvisie take the whole amount.
QString Amount(Currency AValue) {
    return AValue.IsZero() ? QString() : BedragToStr(AValue);
}
QString Count(int AValue) {
    return AValue ? QString::number(AValue) : QString();
}

// Starts with no rows and takes its column count from the headers. Cells cannot be edited by
// default; the provisions grid switches that on for itself.
QTableWidget* NewTable(QWidget* AParent, const QStringList& AHeaders, const char* AName) {
    auto* grid = new QTableWidget(0, static_cast<int>(AHeaders.size()), AParent);
    grid->setObjectName(QLatin1String(AName));
    grid->setHorizontalHeaderLabels(AHeaders);
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Read-only forms disable every button and slider; the grids must still scroll.
    for (QScrollBar* bar : {grid->horizontalScrollBar(), grid->verticalScrollBar()}) {
        bar->setProperty("tag", -1);
    }
    return grid;
}

// Each cell gets its own flags, so one row can mix typed and computed cells. The table takes
// ownership of the item once it is placed.
QTableWidgetItem* Cell(const QString& AText, bool ARight = false, bool AEditable = false,
                       const QColor& ABack = QColor()) {
    auto* item = new QTableWidgetItem(AText);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (AEditable) {
        flags |= Qt::ItemIsEditable;
    }
    item->setFlags(flags);
    // The text as last accepted, for a typed one that is refused.
    item->setData(Qt::UserRole, AText);
    if (ARight) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (ABack.isValid()) {
        item->setBackground(ABack);
    }
    return item;
}

// A cell that was never filled has no item; it reads as empty text here, so callers need no null
// test.
QString Text(const QTableWidget* AGrid, int ARow, int ACol) {
    const QTableWidgetItem* item = AGrid->item(ARow, ACol);
    return item ? item->text() : QString();
}

// How a provision's cell shows a date typed into it.
const QString cTypedDateFormat = QStringLiteral("dd/MM/yyyy");

// Shared by the date editor of the grid and by ProvisieChanged, so both ways of entering a date
// refuse it with the same message.
void RefuseDate() {
    ShowDlg(QString(), QString(), QStringLiteral("Ongeldige Datum"), mtWarning, Btn(mbClose));
}

// The date a provision's cell shows, read as the date field reads it; 0 when none.
TDate DateOrZero(const QString& AText) {
    const std::optional<QDate> date = DateAsTyped(AText, ToQDate(Today()));
    return date ? FromQDate(*date) : 0;
}

// The cost class named in the "Rubriek" column, -1 when none.
int KlasseIndex(const QString& ANaam) {
    const TKostKlassen& klassen = ProgramContext().KostKlassen();
    if (ANaam.trimmed().isEmpty()) {
        return -1;
    }
    // Only the classes before PriveIndex count, the same range that the Calculate menu offers. An
    // unknown name and one from PriveIndex on both give -1.
    const int i = klassen.FindIndex(ANaam.trimmed());
    return i >= 0 && i < klassen.PriveIndex() ? i : -1;
}
} // namespace

// Prepares the sales grid as a read-only list and replaces the base form's add and delete by
// making and undoing a sale. The grid stays empty until showEvent fills it.
TFormVerkoopHistoriek::TFormVerkoopHistoriek(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Historiek verkoop huidig boekjaar"));
    setObjectName(QStringLiteral("FormVerkoopHistoriek"));
    SetFormTitel(QStringLiteral("Historiek verkoop huidig boekjaar"));
    SetCanSort(false);
    StringGrid->SetColCount(7);
    StringGrid->SetFixedCols(0);
    StringGrid->SetFixedRows(1);
    StringGrid->SetRowCount(2);
    const char* const headings[] = {
        "", "LotNr", "VerkoopDatum", "ID Verkoper", "Naam Verkoper", "ID Koper", "Nieuwe Eigenaar"};
    for (int c = 0; c < 7; ++c) {
        StringGrid->SetCells(c, 0, QString::fromLatin1(headings[c]));
        SpecialCols().AddReadOnlyCol(c, false);
    }
    SpdBtn_Insert->hide();
    spdbtn_AddLine->setToolTip(QStringLiteral("Nieuwe verkoop"));
    spdbtn_Delete->setToolTip(QStringLiteral("Verkoop ongedaan maken"));
    for (QToolButton* b : {spdbtn_AddLine, spdbtn_Delete}) {
        // The base form's links are removed before the new ones are made below; otherwise one
        // click would run both actions.
        disconnect(b, nullptr, this, nullptr);
    }
    connect(spdbtn_AddLine, &QToolButton::clicked, this, &TFormVerkoopHistoriek::NieuweVerkoop);
    connect(spdbtn_Delete, &QToolButton::clicked, this, &TFormVerkoopHistoriek::VerkoopOngedaanMaken);
    BuildDetailPanel();
}

void TFormVerkoopHistoriek::BuildDetailPanel() {
    // The position is read before the panel leaves the layout, since the splitter has to go in at
    // that same place.
    const int at = MiddleLayout->indexOf(pnlStringGrid);
    MiddleLayout->removeWidget(pnlStringGrid);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(pnlStringGrid);
    // The sales stay in sight however many lines the sale has.
    pnlStringGrid->setMinimumHeight(Scale192(360, this));
    auto* details = new QWidget(splitter);
    auto* v = new QVBoxLayout(details);
    v->setContentsMargins(0, 4, 0, 0);

    auto* top = new QHBoxLayout();
    auto* lotBox = new QVBoxLayout();
    lblKavels = new QLabel(QStringLiteral("Kavels"), details);
    lotBox->addWidget(lblKavels);
    GridKavels = NewTable(details, {"", "Kavel ID", "Type", "Quotiteit"}, "GridKavels");
    GridKavels->setColumnWidth(0, Scale192(80, this));
    GridKavels->setColumnWidth(1, Scale192(240, this));
    GridKavels->setColumnWidth(2, Scale192(240, this));
    GridKavels->horizontalHeader()->setStretchLastSection(true);
    lotBox->addWidget(GridKavels);
    top->addLayout(lotBox, 1);
    auto* infoBox = new QVBoxLayout();
    infoBox->addWidget(new QLabel(QStringLiteral("Info"), details));
    MemoInfo = new QPlainTextEdit(details);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->installEventFilter(this);
    infoBox->addWidget(MemoInfo);
    top->addLayout(infoBox, 1);
    auto* balans = new QGridLayout();
    edBalans = new QLineEdit(details);
    edBalans->setObjectName(QStringLiteral("edBalans"));
    edBalans->setReadOnly(true);
    edBalans->setProperty("tag", 99);
    lblBalans = new QLabel(details);
    lblBalans->setObjectName(QStringLiteral("lblBalans"));
    btnEindafrekening = new QPushButton(QStringLiteral("Eindafrekening genereren"), details);
    balans->addWidget(new QLabel(QStringLiteral("Balans"), details), 0, 0);
    balans->addWidget(edBalans, 0, 1);
    balans->addWidget(lblBalans, 1, 0, 1, 2);
    balans->addWidget(btnEindafrekening, 2, 0, 1, 2);
    balans->setRowStretch(3, 1);
    top->addLayout(balans, 1);
    v->addLayout(top, 2);

    // Builds a row with buttons at the left and a read-only total at the right. The edit is passed
    // as a reference to the pointer, so the member itself is set here.
    auto totalRow = [&](QLineEdit*& AEdit, const char* AName, QList<QPushButton*> AButtons) {
        auto* row = new QHBoxLayout();
        for (QPushButton* b : AButtons) {
            row->addWidget(b);
        }
        row->addStretch(1);
        row->addWidget(new QLabel(QStringLiteral("Totaal"), details));
        AEdit = new QLineEdit(details);
        AEdit->setObjectName(QLatin1String(AName));
        AEdit->setReadOnly(true);
        AEdit->setAlignment(Qt::AlignRight);
        AEdit->setProperty("tag", 99);
        AEdit->setMaximumWidth(Scale192(340, this));
        row->addWidget(AEdit);
        return row;
    };
    v->addWidget(new QLabel(QStringLiteral("Facturen"), details));
    GridFacturen = NewTable(details, cFactuurHeaders, "GridFacturen");
    GridFacturen->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(GridFacturen, 2);
    btnFacturen = new QPushButton(QStringLiteral("Lijn Toevoegen"), details);
    btnFacturen->setObjectName(QStringLiteral("btnFacturen"));
    v->addLayout(totalRow(edTotaalFacturen, "edTotaalFacturen", {btnFacturen}));
    v->addWidget(new QLabel(QStringLiteral("Provisies"), details));
    GridProvisies = NewTable(details, cProvisieHeaders, "GridProvisies");
    GridProvisies->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    // A provision's period is typed into the program's one date field.
    auto* dates = new TDateCellDelegate(cTypedDateFormat, RefuseDate, GridProvisies);
    GridProvisies->setItemDelegateForColumn(pcVan, dates);
    GridProvisies->setItemDelegateForColumn(pcTem, dates);
    GridProvisies->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(GridProvisies, 2);
    btnProvisieToevoegen = new QPushButton(QStringLiteral("Lijn Toevoegen"), details);
    btnProvisieToevoegen->setObjectName(QStringLiteral("btnProvisieToevoegen"));
    btnProvisieVerwijderen = new QPushButton(QStringLiteral("Delete"), details);
    btnProvisieVerwijderen->setObjectName(QStringLiteral("btnProvisieVerwijderen"));
    v->addLayout(
        totalRow(edTotaalProvisie, "edTotaalProvisie", {btnProvisieToevoegen, btnProvisieVerwijderen}));
    splitter->addWidget(details);
    // Extra height is shared 1 to 3 between the sales and the details.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    MiddleLayout->insertWidget(at, splitter, 1);

    connect(btnFacturen, &QPushButton::clicked, this, &TFormVerkoopHistoriek::FacturenKiezen);
    connect(btnProvisieToevoegen, &QPushButton::clicked, this, &TFormVerkoopHistoriek::ProvisieToevoegen);
    connect(btnProvisieVerwijderen, &QPushButton::clicked, this, &TFormVerkoopHistoriek::ProvisieVerwijderen);
    connect(btnEindafrekening, &QPushButton::clicked, this, &TFormVerkoopHistoriek::EindafrekeningGenereren);
    // itemChanged also fires when code changes a cell, colours and data included, which is why
    // fills are done under FFilling.
    connect(GridProvisies, &QTableWidget::itemChanged, this, &TFormVerkoopHistoriek::ProvisieChanged);
    connect(GridProvisies, &QWidget::customContextMenuRequested, this,
            &TFormVerkoopHistoriek::ShowCalculateMenu);
    connect(MemoInfo, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling) {
            StoreNote();
        }
    });
}

void TFormVerkoopHistoriek::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    // The final settlement belongs to an editable year only.
    btnEindafrekening->setVisible(FormEditable());
    if (!FormEditable()) {
        // Covers the cells of a closed year; the handlers behind the buttons and the menu test
        // FormEditable for themselves.
        GridProvisies->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    FillStringGrids();
    SetColumnWidths();
}

// The design widths are scaled at each call. The two detail grids share one loop, which holds only
// as long as both have ten columns.
void TFormVerkoopHistoriek::SetColumnWidths() {
    for (int c = 0; c < 7; ++c) {
        StringGrid->SetColWidths(c, Scale192(cSalesWidths[c], this));
    }
    const int factuur[] = {200, 360, 600, 240, 240, 240, 240, 280, 280, 340};
    const int provisie[] = {100, 1080, 240, 240, 300, 240, 240, 280, 280, 340};
    for (int c = 0; c < 10; ++c) {
        GridFacturen->setColumnWidth(c, Scale192(factuur[c], this));
        GridProvisies->setColumnWidth(c, Scale192(provisie[c], this));
    }
}

// Rebuilds the sales list and the grid and ends on the first sale. A caller that wants another
// sale selected calls SelectLotNr afterwards.
void TFormVerkoopHistoriek::FillStringGrids() {
    FFilling = true;
    // The list holds plain pointers to sale records, so it has to be rebuilt after a sale is made
    // or undone and before anything else uses it.
    FVerkoopList = BuildVerkoopList(ProgramContext().Kavels());
    const TEigenaars& eigenaars = ProgramContext().Eigenaars();
    std::vector<const TVerkoopData*> firsts;
    for (const TVerkoopData* record : FVerkoopList) {
        // Only the previous record is compared, so this relies on records of one lot number
        // standing together. Lot numbers 1, 1, 2 give two entries and thus two rows.
        if (firsts.empty() || firsts.back()->LotNr() != record->LotNr()) {
            firsts.push_back(record);
        }
    }
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        // At least one row stays below the heading. Row 1 is blanked next, so that without sales
        // it does not keep showing an old one.
        StringGrid->SetRowCount(std::max<int>(2, static_cast<int>(firsts.size()) + 1));
        StringGrid->SetRowTexts(1, QStringList(7, QString()));
        for (int i = 0; i < static_cast<int>(firsts.size()); ++i) {
            const TVerkoopData& r = *firsts[static_cast<size_t>(i)];
            // The star marks a sale whose seller ID starts with a brace and that has no final
            // settlement yet.
            const bool open = r.VerkoperID().startsWith(QLatin1Char('{')) && !r.Eindafrekening();
            StringGrid->SetRowTexts(
                i + 1, {open ? QStringLiteral("*") : QString(), QString::number(r.LotNr()),
                        DatumToStr(r.VerkoopDatum()), r.VerkoperID(), eigenaars.FindEigenaar(r.VerkoperID()),
                        r.NieuweEigenaarID(), eigenaars.FindEigenaar(r.NieuweEigenaarID())});
        }
        StringGrid->SetRow(1);
    }
    const bool any = !firsts.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{GridKavels, MemoInfo, GridFacturen, GridProvisies}) {
        w->setEnabled(any);
    }
    btnEindafrekening->setEnabled(any && FormEditable());
    // Released before LoadRow, as the panes set and release the flag themselves. It is a plain
    // bool: an inner fill that ends also ends the protection of an outer one.
    FFilling = false;
    LoadRow(1);
}

int TFormVerkoopHistoriek::SelectedLotNr() const {
    // The panes show (and their edits belong to) the sale of the row last loaded.
    const int row = ShownRow();
    // The blank row has no lot number, so its text converts to 0, which callers treat as no sale.
    return row >= 1 && row < StringGrid->RowCount() ? StringGrid->Cells(1, row).toInt() : 0;
}

void TFormVerkoopHistoriek::SelectLotNr(int ALotNr) {
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        if (StringGrid->Cells(1, r).toInt() == ALotNr) {
            // Both calls are made, so that the panes are loaded even when the row was already
            // current, as after a refill that ended on row 1. An unknown lot number changes
            // nothing.
            StringGrid->SetRow(r);
            LoadRow(r);
            return;
        }
    }
}

TDate TFormVerkoopHistoriek::SelectedVerkoopDatum() const {
    const std::vector<TVerkoopData*> sale = RecordsOfSale(FVerkoopList, SelectedLotNr());
    // The date of the first record stands for the whole sale; 0 means that no sale is shown.
    return sale.empty() ? 0 : sale.front()->VerkoopDatum();
}

void TFormVerkoopHistoriek::LoadExtraData(int ARow) {
    // A row outside the grid counts as lot number 0, which empties both panes instead of leaving
    // the previous sale in sight.
    const int lotNr = ARow >= 1 && ARow < StringGrid->RowCount() ? StringGrid->Cells(1, ARow).toInt() : 0;
    FillKavelGrid(lotNr);
    FillDetailGrids(lotNr);
}

void TFormVerkoopHistoriek::FillKavelGrid(int ALotNr) {
    FFilling = true;
    const std::vector<TVerkoopData*> sale = RecordsOfSale(FVerkoopList, ALotNr);
    lblKavels->setText(ALotNr ? QStringLiteral("Kavels in Lot Nr. ") + QString::number(ALotNr)
                              : QStringLiteral("Kavels"));
    GridKavels->setRowCount(static_cast<int>(sale.size()));
    for (int i = 0; i < static_cast<int>(sale.size()); ++i) {
        const TVerkoopData& r = *sale[static_cast<size_t>(i)];
        // The lot can be absent from the program's list; its type is then left blank while the
        // sale record still shows.
        const TKavel* kavel = ProgramContext().Kavels().Kavel(r.KavelID());
        GridKavels->setItem(i, 0, Cell(QString::number(i + 1), true));
        GridKavels->setItem(i, 1, Cell(r.KavelID()));
        GridKavels->setItem(i, 2, Cell(kavel ? kavel->Rubriek() : QString()));
        GridKavels->setItem(i, 3, Cell(QString::number(r.VerdeelSleutel()), true));
    }
    // Setting the text fires textChanged; FFilling keeps StoreNote from running. The first
    // record's note stands for the sale, since StoreNote writes the same text to all of its
    // records.
    MemoInfo->setPlainText(sale.empty() ? QString() : sale.front()->ExtraInfo());
    // Makes the loaded text the starting point, so that only later typing counts as a change.
    MemoInfo->document()->setModified(false);
    FFilling = false;
}

void TFormVerkoopHistoriek::StoreNote() {
    // Only what the user typed is stored: the note as shown can differ from the stored one
    // in its line ends alone.
    if (!MemoInfo->document()->isModified()) {
        return;
    }
    // Reset before storing, so that the next keystroke marks the document again and is stored in
    // turn.
    MemoInfo->document()->setModified(false);
    bool changed = false;
    for (TVerkoopData* record : RecordsOfSale(FVerkoopList, SelectedLotNr())) {
        if (record->ExtraInfo() != MemoInfo->toPlainText()) {
            record->SetExtraInfo(MemoInfo->toPlainText());
            changed = true;
        }
    }
    // The note lives in the sale history: without the flag it would not be saved.
    if (changed) {
        ProgramContext().SetSaveOptions({soVerkoop});
    }
}

// Sorts the stored detail lines of one sale over the two grids: F to the invoices, P to the
// provisions. The totals are added up from the same lines, not read back from the cells.
void TFormVerkoopHistoriek::FillDetailGrids(int ALotNr) {
    FFilling = true;
    GridFacturen->setRowCount(0);
    GridProvisies->setRowCount(0);
    FTotalFacturen = {};
    FTotalProvisie = {};
    const TVerkoopDetails& details = ProgramContext().VerkoopDetails();
    for (int i = 0; i < details.Count(); ++i) {
        const TVerkoopDetail& d = *details.Objects(i);
        if (d.LotNr() != ALotNr) {
            continue;
        }
        if (d.ProvType() == QLatin1String("F")) {
            const int r = GridFacturen->rowCount();
            GridFacturen->setRowCount(r + 1);
            const TLeverancier* supplier = ProgramContext().Leveranciers().Supplier(d.ID());
            // The buyer's days are not stored but derived: a period of 365 days with 100 for the
            // seller shows 265. A supplier that is not found leaves its name blank.
            const QStringList texts = {d.Referentie(),
                                       supplier ? supplier->Naam() : QString(),
                                       d.Omschrijving(),
                                       BedragToStr(d.Bedrag()),
                                       BedragToStr(d.AandeelLot()),
                                       DatumToStr(d.DateVan()),
                                       DatumToStr(d.DateTEM()),
                                       QString::number(d.DagenTotaal()),
                                       QString::number(d.DagenTotaal() - d.DagenVerkoper()),
                                       BedragToStr(d.TeVerdelen())};
            for (int c = 0; c < 10; ++c) {
                // Columns from 3 on are amounts and day counts and are aligned right, except 5 and
                // 6, which hold dates.
                GridFacturen->setItem(r, c, Cell(texts[c], c >= 3 && c != 5 && c != 6));
            }
            FTotalFacturen += d.TeVerdelen();
        } else if (d.ProvType() == QLatin1String("P")) {
            const int r = GridProvisies->rowCount();
            GridProvisies->setRowCount(r + 1);
            // Zero amounts and day totals stay blank, but the seller's days show 0 once the line
            // has a period, because 0 is then a result: the seller bears none of it.
            const QStringList texts = {
                QString::number(r + 1),
                d.Omschrijving(),
                Amount(d.Bedrag()),
                Amount(d.AandeelLot()),
                d.Rubriek(),
                DatumToStr(d.DateVan()),
                DatumToStr(d.DateTEM()),
                Count(d.DagenTotaal()),
                d.DagenTotaal() || d.DagenVerkoper() ? QString::number(d.DagenVerkoper()) : QString(),
                Amount(d.TeVerdelen())};
            for (int c = 0; c < 10; ++c) {
                // These five columns are typed by the user. The others are computed or chosen, and
                // get a background colour to show it.
                const bool typed =
                    c == pcOmschrijving || c == pcBedrag || c == pcAandeel || c == pcVan || c == pcTem;
                GridProvisies->setItem(r, c,
                                       Cell(texts[c], c == pcBedrag || c == pcAandeel || c >= pcTotaal, typed,
                                            typed               ? QColor()
                                            : c == pcTeVerdelen ? cInfoColour
                                                                : cComputed));
            }
            FTotalProvisie += d.TeVerdelen();
        } else {
            // The flag is released before the throw; left set, it would make the form ignore later
            // typing.
            FFilling = false;
            throw EMervaloError(QStringLiteral("Error 671: Verkoopdetail ID bestaat niet."));
        }
    }
    FFilling = false;
    ShowBalans(FTotalProvisie, FTotalFacturen);
}

// The balance is invoices minus provisions. Invoices of 500 against provisions of 300 give 200,
// which is charged to the new owner; the reverse gives -200 and the text about the seller. Mind
// the parameter order: provisions come first.
void TFormVerkoopHistoriek::ShowBalans(Currency AProvisie, Currency AFacturen) {
    edTotaalFacturen->setText(BedragToCurrStr(AFacturen));
    edTotaalProvisie->setText(BedragToCurrStr(AProvisie));
    const Currency balans = AFacturen - AProvisie;
    edBalans->setText(BedragToCurrStr(AFacturen) + QStringLiteral(" - ") + BedragToCurrStr(AProvisie) +
                      QStringLiteral(" = ") + BedragToCurrStr(balans));
    if (balans.IsZero()) {
        lblBalans->setText(QStringLiteral("(Geen verdeling n.a.v. verkoop)"));
    } else if (balans > Currency()) {
        lblBalans->setText(QStringLiteral("(Bedrag ten laste nieuwe eigenaar, ") +
                           StringGrid->Cells(6, ShownRow()) + QLatin1Char(')'));
    } else {
        lblBalans->setText(QStringLiteral("(Bedrag nog te voldoen door verkoper)"));
    }
}

bool TFormVerkoopHistoriek::UpdateVerdelingVerkoop(int ALotNr) {
    bool changed = false;
    // The leading colons call the free function of the same name; without them the name would mean
    // this method.
    const bool found = ::UpdateVerdelingVerkoop(ProgramContext(), FVerkoopList, ALotNr, changed);
    if (changed) {
        SetDataChanged(true);
    }
    Currency facturen, provisie;
    // The totals come from the stored details and not from the grids, so the details must be up to
    // date before this method is called. SaleTotals takes the invoices first, ShowBalans the
    // provisions.
    SaleTotals(ProgramContext(), ALotNr, facturen, provisie);
    ShowBalans(provisie, facturen);
    return found;
}

// Makes a sale through RunVerkoopKavel and then proposes its invoice lines through FactuurSplit.
// Both are functions set from outside; without the first nothing happens, without the second the
// sale gets no invoice lines here.
void TFormVerkoopHistoriek::NieuweVerkoop() {
    if (!FormEditable() || !RunVerkoopKavel || !RunVerkoopKavel()) {
        return;
    }
    FillStringGrids();
    // Takes the sale in the last row as the new one, which depends on the list ending with it.
    const int lotNr = StringGrid->Cells(1, StringGrid->RowCount() - 1).toInt();
    if (FactuurSplit) {
        const std::vector<TVerkoopData*> sale = RecordsOfSale(FVerkoopList, lotNr);
        if (!sale.empty()) {
            auto lines = FactuurSplit(lotNr, sale.front()->VerkoopDatum(), sale.front()->VerkoperID(),
                                      KavelIDsOfSale(FVerkoopList, lotNr));
            TVerkoopDetails& details = ProgramContext().VerkoopDetails();
            // Clears the invoice lines of this lot number first, so that the proposal does not
            // come on top of existing ones. Provision lines have type P and stay.
            DeleteSaleDetails(details, lotNr, QStringLiteral("F"));
            for (auto& line : lines) {
                details.AddDetail(std::move(line));
            }
        }
    }
    // Loads the panes only now, after the lines were added, so that they are shown straight away.
    SelectLotNr(lotNr);
}

void TFormVerkoopHistoriek::VerkoopOngedaanMaken() {
    const int lotNr = SelectedLotNr();
    if (!FormEditable() || lotNr == 0) {
        return;
    }
    // The grids are rebuilt only when the sale was really undone; FVerkoopList would otherwise
    // still point to records that are gone.
    if (UndoVerkoop(ProgramContext(), FVerkoopList, lotNr)) {
        FillStringGrids();
    }
}

// Offers the invoices that apply to the sale and replaces its invoice lines by the ones chosen.
// The stored lines are touched only after the dialog was accepted.
void TFormVerkoopHistoriek::FacturenKiezen() {
    const int lotNr = SelectedLotNr();
    const std::vector<TVerkoopData*> sale = RecordsOfSale(FVerkoopList, lotNr);
    if (!FormEditable() || sale.empty() || !FactuurSplit) {
        return;
    }
    std::vector<std::unique_ptr<TVerkoopDetail>> candidates = FactuurSplit(
        lotNr, sale.front()->VerkoopDatum(), sale.front()->VerkoperID(), KavelIDsOfSale(FVerkoopList, lotNr));
    TFormFactuurSelectie dialog(this);
    for (const auto& c : candidates) {
        // The dialog gets plain pointers while this vector keeps ownership, so the candidates must
        // exist as long as the dialog does and are moved out only after it has closed.
        dialog.ApplicableInvoiceList.push_back(c.get());
    }
    for (int r = 0; r < GridFacturen->rowCount(); ++r) {
        QStringList row;
        // Columns 4 and 7 to 9 are skipped; the dialog gets only the ID, supplier, description,
        // amount and the two dates of the lines already chosen.
        for (int c : {0, 1, 2, 3, 5, 6}) {
            row << Text(GridFacturen, r, c);
        }
        dialog.AddChosen(row);
    }
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    TVerkoopDetails& details = ProgramContext().VerkoopDetails();
    DeleteSaleDetails(details, lotNr, QStringLiteral("F"));
    for (const QString& id : dialog.ChosenIDs()) {
        for (auto& c : candidates) {
            // A moved candidate is null, so the test on c must come first. It also makes an ID
            // that is chosen twice take the next candidate with that ID. An ID without a candidate
            // adds no line.
            if (c && c->Referentie() == id) {
                details.AddDetail(std::move(c));
                break;
            }
        }
    }
    ProgramContext().SetSaveOptions({soVerkoopDetails});
    SetDataChanged(true);
    // The grid is refilled from the stored lines first, and the split is then booked on those same
    // lines, which also refreshes the balance.
    FillDetailGrids(lotNr);
    UpdateVerdelingVerkoop(lotNr);
}

// Adds an empty line and opens its description for typing. The line is only in the grid at this
// point; it is stored when an edit leads to UpdateProvisies.
void TFormVerkoopHistoriek::ProvisieToevoegen() {
    if (!FormEditable() || SelectedLotNr() == 0) {
        return;
    }
    FFilling = true;
    const int r = GridProvisies->rowCount();
    GridProvisies->setRowCount(r + 1);
    for (int c = 0; c < 10; ++c) {
        const bool typed = c == pcOmschrijving || c == pcBedrag || c == pcAandeel || c == pcVan || c == pcTem;
        // Each column gets an item, because ProvisieChanged and CalculateProvisie write through
        // item() without testing for null.
        GridProvisies->setItem(r, c,
                               Cell(c == pcNr ? QString::number(r + 1) : QString(),
                                    c != pcOmschrijving && c != pcRubriek, typed,
                                    typed               ? QColor()
                                    : c == pcTeVerdelen ? cInfoColour
                                                        : cComputed));
    }
    FFilling = false;
    GridProvisies->setCurrentCell(r, pcOmschrijving);
    GridProvisies->editItem(GridProvisies->item(r, pcOmschrijving));
}

void TFormVerkoopHistoriek::ProvisieVerwijderen() {
    const int r = GridProvisies->currentRow();
    if (!FormEditable() || r < 0) {
        return;
    }
    // Any answer other than Yes keeps the line.
    if (ShowDlg(QString(), QString(),
                QStringLiteral(" Provisie lijn \"") + Text(GridProvisies, r, pcNr) +
                    QStringLiteral("\" verwijderen?"),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        return;
    }
    GridProvisies->removeRow(r);
    FFilling = true;
    for (int i = 0; i < GridProvisies->rowCount(); ++i) {
        GridProvisies->item(i, pcNr)->setText(QString::number(i + 1));
    }
    FFilling = false;
    // The totals and the booking follow at once: a deleted provision must not stay booked.
    UpdateProvisies(true);
}

// Handles one typed cell in three steps: check and normalise the text, adjust the cells that
// depend on it, then calculate and store. A refused text restores the cell and returns before
// anything is stored.
void TFormVerkoopHistoriek::ProvisieChanged(QTableWidgetItem* AItem) {
    if (FFilling || !AItem) {
        return;
    }
    const int r = AItem->row(), c = AItem->column();
    // The cells written below would fire this signal again; the flag stops that. Each early return
    // therefore has to release it.
    FFilling = true;
    if (c == pcBedrag || c == pcAandeel) {
        Currency typed;
        if (!TryStrToBedrag(AItem->text(), typed)) {
            // A text that is no amount is refused: the cell shows again what the line holds.
            ShowDlg(QString(), QString(), QStringLiteral("Ongeldig Bedrag"), mtWarning, Btn(mbClose));
            // The old value comes from the stored line, looked up by its number, since the cell
            // has already lost it.
            AItem->setText(Amount(ProvisieLijnBedrag(ProgramContext().VerkoopDetails(), SelectedLotNr(),
                                                     Text(GridProvisies, r, pcNr), c == pcAandeel)));
            FFilling = false;
            return;
        }
        AItem->setText(Amount(typed));
    }
    const Currency bedrag = StrToBedrag(Text(GridProvisies, r, pcBedrag));
    // With a known class the share follows the new amount by quotity. Without one the share was
    // typed: it stays unless it now exceeds the amount. Lowering the amount from 500 to 300 with a
    // share of 400 clears the share, after which the whole 300 counts.
    if (c == pcBedrag) {
        const int klasse = KlasseIndex(Text(GridProvisies, r, pcRubriek));
        if (klasse >= 0) {
            GridProvisies->item(r, pcAandeel)
                ->setText(Amount(CalculateVolgensQuotiteit(ProgramContext(), FVerkoopList, bedrag,
                                                           SelectedLotNr(), klasse)));
        } else {
            GridProvisies->item(r, pcRubriek)->setText(QString());
            if (AandeelGroterDanProvisie(StrToBedrag(Text(GridProvisies, r, pcAandeel)), bedrag)) {
                GridProvisies->item(r, pcAandeel)->setText(QString());
            }
        }
    } else if (c == pcAandeel) {
        const Currency share = StrToBedrag(AItem->text());
        const int klasse = KlasseIndex(Text(GridProvisies, r, pcRubriek));
        // The class name stays only while the typed share equals the one it would give. Rounding
        // to 2 decimals is needed for that: a computed 33.3333 matches a typed 33.33. Otherwise
        // the name is cleared, as it no longer explains the share.
        if (klasse < 0 || RoundCurrencyHalfAway(CalculateVolgensQuotiteit(ProgramContext(), FVerkoopList,
                                                                          bedrag, SelectedLotNr(), klasse),
                                                2) != share) {
            GridProvisies->item(r, pcRubriek)->setText(QString());
        }
        // This is only a warning: the share is kept and goes on to the calculation.
        if (AandeelGroterDanProvisie(share, bedrag)) {
            ShowDlg(QString(), QString(),
                    QStringLiteral("Bedrag AandeeL Lot is groter dan het Provisie-Bedrag"), mtWarning,
                    Btn(mbClose));
        }
    } else if (c == pcVan || c == pcTem) {
        // A text that came in past the date field is read as the field reads it.
        const QString text = AItem->text().trimmed();
        const QString before = AItem->data(Qt::UserRole).toString();
        // The date previously in the cell serves as the reference for reading the typed text, and
        // today when there was none. An empty text is allowed and clears the date.
        const std::optional<QDate> date =
            DateAsTyped(text, DateAsTyped(before, ToQDate(Today())).value_or(ToQDate(Today())));
        if (!text.isEmpty() && !date) {
            RefuseDate();
            AItem->setText(before);
            FFilling = false;
            return;
        }
        AItem->setText(date ? date->toString(cTypedDateFormat) : QString());
        // The accepted text becomes the one to fall back on when a later entry is refused.
        AItem->setData(Qt::UserRole, AItem->text());
    }
    FFilling = false;
    // Calculating comes before storing, because UpdateProvisies reads the computed cells from the
    // grid.
    CalculateProvisie(r);
    UpdateProvisies(true);
}

// Fills the computed cells of one line from its amount, share and period, then refreshes the
// total. It changes the grid only; storing is left to UpdateProvisies.
void TFormVerkoopHistoriek::CalculateProvisie(int ARow) {
    FFilling = true;
    auto set = [&](int ACol, const QString& AText) { GridProvisies->item(ARow, ACol)->setText(AText); };
    const Currency bedrag = StrToBedrag(Text(GridProvisies, ARow, pcBedrag));
    if (Text(GridProvisies, ARow, pcBedrag).trimmed().isEmpty()) {
        for (int c : {pcAandeel, pcRubriek, pcTeVerdelen}) {
            set(c, QString());
        }
    } else {
        const QString aandeel = Text(GridProvisies, ARow, pcAandeel);
        // An empty share means the whole amount: 1000 with no share is calculated as 1000, while
        // the share cell stays empty.
        const Currency share = aandeel.trimmed().isEmpty() ? bedrag : StrToBedrag(aandeel);
        // The period is split at the sale date of the sale shown. When the result has no dates,
        // both day counts are left blank instead of showing 0.
        const TProvisieResult result =
            ::CalculateProvisie(share, DateOrZero(Text(GridProvisies, ARow, pcVan)),
                                DateOrZero(Text(GridProvisies, ARow, pcTem)), SelectedVerkoopDatum());
        set(pcTotaal, result.HasDates ? QString::number(result.DagenTotaal) : QString());
        set(pcVerkoper, result.HasDates ? QString::number(result.DagenVerkoper) : QString());
        set(pcTeVerdelen, Amount(result.TeVerdelen));
    }
    FFilling = false;
    CalculateTotaalProvisie();
}

void TFormVerkoopHistoriek::CalculateTotaalProvisie() {
    FTotalProvisie = {};
    for (int r = 0; r < GridProvisies->rowCount(); ++r) {
        // Adds up the cells and not the stored lines, as the line being edited has not been stored
        // yet.
        FTotalProvisie += StrToBedrag(Text(GridProvisies, r, pcTeVerdelen));
    }
    ShowBalans(FTotalProvisie, FTotalFacturen);
}

// The grid is the source here: the stored provision lines of the sale are deleted and written anew
// from the rows. The grid must therefore be completely filled before this is called, or lines
// would be lost.
void TFormVerkoopHistoriek::UpdateProvisies(bool AUpdateVerdeling) {
    const int lotNr = SelectedLotNr();
    if (lotNr == 0) {
        return;
    }
    TVerkoopDetails& details = ProgramContext().VerkoopDetails();
    DeleteSaleDetails(details, lotNr, QStringLiteral("P"));
    for (int r = 0; r < GridProvisies->rowCount(); ++r) {
        bool whole = false;
        // A row whose number is not a whole number is not stored. Rows added or loaded here are
        // numbered from 1.
        Text(GridProvisies, r, pcNr).toInt(&whole);
        if (!whole) {
            continue;
        }
        auto line = std::make_unique<TVerkoopDetail>();
        line->SetLotNr(lotNr);
        line->SetProvType(QStringLiteral("P"));
        line->SetReferentie(Text(GridProvisies, r, pcNr));
        line->SetOmschrijving(Text(GridProvisies, r, pcOmschrijving));
        line->SetBedrag(StrToBedrag(Text(GridProvisies, r, pcBedrag)));
        line->SetAandeelLot(StrToBedrag(Text(GridProvisies, r, pcAandeel)));
        line->SetTeVerdelen(StrToBedrag(Text(GridProvisies, r, pcTeVerdelen)));
        line->SetRubriek(Text(GridProvisies, r, pcRubriek));
        line->SetDateVan(DateOrZero(Text(GridProvisies, r, pcVan)));
        line->SetDateTEM(DateOrZero(Text(GridProvisies, r, pcTem)));
        // Blank day counts convert to 0, the same value that FillDetailGrids shows as blank again.
        line->SetDagenTotaal(Text(GridProvisies, r, pcTotaal).toInt());
        line->SetDagenVerkoper(Text(GridProvisies, r, pcVerkoper).toInt());
        details.AddDetail(std::move(line));
    }
    SetDataChanged(true);
    ProgramContext().SetSaveOptions({soVerkoopDetails});
    if (AUpdateVerdeling) {
        // Comes after the lines are stored, because the booking and the totals are worked out from
        // the stored details.
        UpdateVerdelingVerkoop(lotNr);
    }
}

void TFormVerkoopHistoriek::ShowCalculateMenu(const QPoint& APos) {
    // The position is in viewport coordinates, which indexAt expects; the menu is placed through
    // the viewport for the same reason. The menu opens on the share column only.
    const QModelIndex index = GridProvisies->indexAt(APos);
    // A closed year's provisions stay as they are.
    if (!FormEditable() || !index.isValid() || index.column() != pcAandeel) {
        return;
    }
    QMenu menu(this);
    QMenu* calculate = menu.addMenu(QStringLiteral("Calculate"));
    const TKostKlassen& klassen = ProgramContext().KostKlassen();
    for (int k = 0; k < klassen.PriveIndex(); ++k) {
        // Row and class number are captured by value, so each entry keeps its own class after the
        // loop variable has moved on.
        calculate->addAction(klassen.Strings(k), this,
                             [this, row = index.row(), k] { CalculateVolgensKlasse(row, k); });
    }
    menu.exec(GridProvisies->viewport()->mapToGlobal(APos));
}

// Sets a line's share to the part that the chosen cost class gives by quotity, and records the
// name of that class beside it.
void TFormVerkoopHistoriek::CalculateVolgensKlasse(int ARow, int ARubriek) {
    if (!FormEditable() || ARow < 0 || ARow >= GridProvisies->rowCount()) {
        return;
    }
    const Currency bedrag = StrToBedrag(Text(GridProvisies, ARow, pcBedrag));
    const QString share =
        Amount(CalculateVolgensQuotiteit(ProgramContext(), FVerkoopList, bedrag, SelectedLotNr(), ARubriek));
    const QString naam = ProgramContext().KostKlassen().Strings(ARubriek);
    // Compared before the cells are written, since afterwards they would be equal. Choosing the
    // class that already applies then stores and books nothing.
    const bool changed =
        Text(GridProvisies, ARow, pcAandeel) != share || Text(GridProvisies, ARow, pcRubriek) != naam;
    // Without the flag, writing the share would run ProvisieChanged, which compares it with the
    // old class name and could clear that name.
    FFilling = true;
    GridProvisies->item(ARow, pcAandeel)->setText(share);
    GridProvisies->item(ARow, pcRubriek)->setText(naam);
    FFilling = false;
    CalculateProvisie(ARow);
    if (changed) {
        UpdateProvisies(true);
    }
}

// Makes the seller's final settlement for the sale shown. It stops without a change when the year
// is closed, no sale is shown, the invoices' cost split does not add up or the seller is not
// found.
void TFormVerkoopHistoriek::EindafrekeningGenereren() {
    const int lotNr = SelectedLotNr();
    if (!FormEditable() || lotNr == 0) {
        return;
    }
    TFacturen& facturen = ProgramContext().Facturen();
    if (!facturen.CheckSumOk()) {
        ShowDlg(QString(), QString(),
                QStringLiteral("De kostverdeling van de facturen is niet correct!\rFactuur ") +
                    facturen.ErrFactuur() + QStringLiteral(" na te kijken..."),
                mtError, Btn(mbClose));
        return;
    }
    // The run books the sale's split once the final settlement is to be made: a refusal
    // (a seller who kept lots, a question answered No) leaves the books as they were.
    const QString verkoperID = StringGrid->Cells(3, ShownRow()).trimmed();
    if (RecordsOfSale(FVerkoopList, lotNr).empty() || verkoperID.isEmpty() || !IndividueleEindafrekening) {
        return;
    }
    TEigenaar* verkoper = ProgramContext().Eigenaars().Owner(verkoperID);
    // Only a result of 1 counts as a settlement that was made; otherwise the sale keeps its star.
    if (verkoper && IndividueleEindafrekening(*verkoper, lotNr) == 1) {
        // The program's run marks the sale and saves the mark with the settlement; a mark
        // it left to the form waits for the save.
        bool marked = false;
        for (TVerkoopData* record : RecordsOfSale(FVerkoopList, lotNr)) {
            // Records already marked today are skipped, so the save is asked for only when this
            // loop changed something. A mark with an older date is renewed to today.
            if (record->Eindafrekening() && record->DatumEindafrekening() == Today()) continue;
            record->SetEindafrekening(true);
            record->SetDatumEindafrekening(Today());
            marked = true;
        }
        if (marked) ProgramContext().SetSaveOptions({soVerkoop});
        // Takes away the star in the grid directly, so the sales need not be refilled and the
        // selection stays.
        StringGrid->SetCells(0, ShownRow(), QString());
    }
}

void TFormVerkoopHistoriek::SaveDataToMemory() {
    // The note belongs to the sale history and asks for its own save, apart from the detail lines
    // below.
    StoreNote();
    // A provision cell still being typed in is taken (and booked) before the form goes.
    if (GridProvisies->currentIndex().isValid()) {
        // Has to come before the test on DataChanged, because taking over the cell can itself set
        // that mark.
        GridProvisies->setCurrentIndex(QModelIndex());
    }
    if (DataChanged()) {
        ProgramContext().SetSaveOptions({soVerkoopDetails});
    }
}

void TFormVerkoopHistoriek::spdbtn_SaveClick() {
    SetDataChanged(false);
    if (SaveVerkoopDetails) {
        SaveVerkoopDetails();
    }
}
