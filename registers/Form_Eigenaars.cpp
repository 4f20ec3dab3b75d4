/*
 * Runs the owners screen in its modes: the register with its editor, a picker, an entry form for a
 * new owner and a read-only view. FEigenaar points at the owner behind the current grid row
 * without owning him, and is null for a row not yet stored. LoadExtraData looks the owner up by
 * the row's ID and fills the tabs; SaveExtraData goes the other way, taking ID, name and Nr/Bus
 * from the grid and the rest from the editor. Code that takes an owner out of the register clears
 * FEigenaar first.
 */
#include "Form_Eigenaars.h"

#include "Unit_ContactGroup.h"
#include "Unit_DateField.h"
#include "Unit_Dlg.h"
#include "Unit_EditorParts.h"
#include "Unit_Eigenaars.h"
#include "Unit_EigenaarsLogic.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_MouseOnlyComboBox.h"
#include "Unit_PartyForm.h"
#include "Unit_ProgramContext.h"
#include "Unit_RegisterHooks.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {
// The values are used as tab positions, so they must follow the order in which BuildEditor adds
// the tabs.
enum TTab { tabLasthebber = 0, tabBewoners, tabKavels, tabBoekhouding };

// Refuses the characters an owner ID never holds.
class TEigenaarIDValidator : public QValidator {
public:
    using QValidator::QValidator;
    // One refused character makes the whole input Invalid, and the line edit then rejects the
    // keystroke or paste. Empty input is Acceptable here; whether an ID is present is checked when
    // OK is clicked.
    State validate(QString& AInput, int& /*APos*/) const override {
        for (QChar c : AInput) {
            if (!EigenaarIDCharAllowed(c)) {
                return Invalid;
            }
        }
        return Acceptable;
    }
};

const QColor cTypeRowColour(0xEA, 0xEA, 0xEA); // 15395562

// The ID as the register is asked for it, without the spaces around it. Empty for a row whose ID
// has not been typed yet.
QString RowID(const TStringGrid* AGrid, int ARow) {
    return AGrid->Cells(1, ARow).trimmed();
}
} // namespace

TFormEigenaars::TFormEigenaars(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Eigenaars"));
    SetFormTitel(QStringLiteral("Eigenaars"));
    {
        // The braces end the suspension as soon as the grid has its shape, before the rest of the
        // constructor runs.
        TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetColCount(4);
        StringGrid->SetRowCount(2);
        StringGrid->SetFixedCols(1);
        StringGrid->SetFixedRows(1);
        StringGrid->SetCells(1, 0, QStringLiteral("ID"));
        StringGrid->SetCells(2, 0, QStringLiteral("Naam"));
        StringGrid->SetCells(3, 0, QStringLiteral("Nr/Bus"));
        StringGrid->SetCells(0, 1, QStringLiteral("1"));
    }
    // Column 1 holds the ID that ties a row to its owner, so it is mandatory, unique and limited
    // in its characters; the name in column 2 is only mandatory.
    SetGridIDCol(1);
    SpecialCols().AddMandatoryCol(1);
    SpecialCols().AddMandatoryCol(2);
    SpecialCols().AddUniqueCol(1);
    SpecialCols().AddRestrictedCol(1, EigenaarIDRefusedCharset());
    BuildEditor();

    RoutePartyButtons(
        *this, [this] { NewOwnerClick(); }, [this] { InsertOwnerClick(); }, [this] { DeleteOwnerClick(); },
        [this] { BitBtnInputOkClick(); });

    // The base class's handler is copied before it is replaced, so that the new one can still pass
    // the key on to it.
    auto baseKeyDown = StringGrid->OnKeyDown;
    StringGrid->OnKeyDown = [this, baseKeyDown](int& AKey, Qt::KeyboardModifiers AShift) {
        const bool editing = StringGridInEditMode();
        // Down counts as leaving the row only on the last row; higher up it does not copy the
        // name.
        const bool lastRow = StringGrid->Row() == StringGrid->RowCount() - 1;
        // A new owner's full name starts as the name typed in the grid; an owner in the
        // register keeps his as it is, also when it is empty.
        if (editing && IsNewRow(StringGrid->Row()) &&
            (AKey == Qt::Key_Return || AKey == Qt::Key_Enter || (AKey == Qt::Key_Down && lastRow)) &&
            edLasthebber->text().isEmpty()) {
            // Done before the base handler gets the key, because after it the current row may be
            // another one.
            SetEditText(edLasthebber, StringGrid->Cells(2, StringGrid->Row()));
        }
        if (baseKeyDown) {
            Guarded([&] { baseKeyDown(AKey, AShift); });
        }
    };
    // Wrapped in the same way: the base handler loads the row first, and the button is judged
    // afterwards by the address fields as they then stand.
    auto baseSelect = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, baseSelect](int ACol, int ARow, bool& ACanSelect) {
        Guarded([&] { baseSelect(ACol, ARow, ACanSelect); });
        UpdateCopyAddressButton();
    };
}

// Builds the first tab from top to bottom inside a scroll area, and returns the scroll area, not
// the page. The ID, Nr/Bus and its label are made here for each form type; showEvent hides them
// outside the input form, where the grid holds these values.
QWidget* TFormEigenaars::BuildLasthebberTab() {
    const TScrollPage scrollPage = NewScrollPage();
    QWidget* page = scrollPage.Page;
    QVBoxLayout* v = scrollPage.Layout;

    pnlEigenaarID = new QFrame(page);
    pnlEigenaarID->setObjectName(QStringLiteral("pnlEigenaarID"));
    auto* gi = new QGridLayout(pnlEigenaarID);
    gi->setContentsMargins(0, 0, 0, 0);
    gi->setColumnMinimumWidth(0, 110);
    edEigenaarID = AddEditRow(gi, 0, QStringLiteral("ID:"), "edEigenaarID");
    // The edit is the validator's parent and deletes it.
    edEigenaarID->setValidator(new TEigenaarIDValidator(edEigenaarID));
    edEigenaarID->setMaximumWidth(120);
    gi->setColumnStretch(2, 1);
    v->addWidget(pnlEigenaarID);

    auto* pnl = new QFrame(page);
    pnl->setObjectName(QStringLiteral("PnlLasthebber"));
    auto* g = new QGridLayout(pnl);
    g->setContentsMargins(0, 0, 0, 0);
    g->setColumnMinimumWidth(0, 110);
    edLasthebber = AddEditRow(g, 0, QStringLiteral("Volledige Naam:"), "edLasthebber", 5);
    // A new owner's fields stand, and Tab walks them, in the order of the register's columns:
    // ID, name, Nr/Bus.
    lblNrBus = new QLabel(QStringLiteral("Nr/Bus:"));
    g->addWidget(lblNrBus, 1, 0);
    edNrBus = new QLineEdit();
    edNrBus->setObjectName(QStringLiteral("edNrBus"));
    edNrBus->setMaximumWidth(120);
    g->addWidget(edNrBus, 1, 1);
    // The address takes the grid rows from 2 up to the letterhead field in row 6; an extra address
    // row would mean moving that field down.
    FAddress = AddAddressRows(g, 2, 4);
    NameAddressEdits(*this, FAddress);
    spdbtnCopyAddress = ToolButton(nullptr, "spdbtnCopyAddress", {.Icon = QStyle::SP_DirHomeIcon});
    g->addWidget(spdbtnCopyAddress, 2, 5);
    edBriefhoofd = AddEditRow(g, 6, QStringLiteral("Briefhoofd:"), "edBriefhoofd", 5);
    v->addWidget(pnl);

    // A change in the contact rows reports to PaneChanged, the same call the date fields make.
    FGroups = AddContactGroups(page, v, this, [this] { PaneChanged(); });
    pnlTelefoon = FGroups.Telefoon;
    pnlMail = FGroups.Mail;
    pnlRekening = FGroups.Rekening;
    auto* gm = new QGridLayout();
    gm->setColumnMinimumWidth(0, 110);
    edMededeling = AddEditRow(gm, 0, QStringLiteral("Filter Transactie:"), "edMededeling");
    v->addLayout(gm);

    auto* pnlCommunicatie = new QFrame(page);
    pnlCommunicatie->setObjectName(QStringLiteral("PnlCommunicatie"));
    auto* gc = new QGridLayout(pnlCommunicatie);
    gc->setContentsMargins(0, 0, 0, 0);
    gc->setColumnMinimumWidth(0, 110);
    cbExUitnodigingAV = new TMouseOnlyComboBox();
    cbExUitnodigingAV->setObjectName(QStringLiteral("cbExUitnodigingAV"));
    // StoreOwnerEditor stores the chosen text itself, not its index. Rewording an item therefore
    // changes what is stored, and the default that InitScreen sets by its text has to be changed
    // with it.
    cbExUitnodigingAV->addItems({QStringLiteral("Per e-mail"), QStringLiteral("Per gewone Brief"),
                                 QStringLiteral("Per aangetekende zending")});
    cbExCommunicatie = new TMouseOnlyComboBox();
    cbExCommunicatie->setObjectName(QStringLiteral("cbExCommunicatie"));
    cbExCommunicatie->addItems({QStringLiteral("Per e-mail"), QStringLiteral("Per gewone brief")});
    gc->addWidget(new QLabel(QStringLiteral("Uitnodiging AV:")), 0, 0);
    gc->addWidget(cbExUitnodigingAV, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Gewone Communicatie:")), 0, 2);
    gc->addWidget(cbExCommunicatie, 0, 3);
    gc->setColumnStretch(4, 1);
    v->addWidget(pnlCommunicatie);

    Memo = AddMemoPanel(page, v, "pnlInfo", 80);

    auto* pnlExEigenaar = new QGroupBox(QStringLiteral("Eigenaar"), page);
    pnlExEigenaar->setObjectName(QStringLiteral("pnlExEigenaar"));
    auto* he = new QHBoxLayout(pnlExEigenaar);
    DTP_Van = new TDateField();
    DTP_Van->setObjectName(QStringLiteral("DTP_Van"));
    DTP_Tot = new TDateField();
    DTP_Tot->setObjectName(QStringLiteral("DTP_Tot"));
    he->addWidget(new QLabel(QStringLiteral("Van:")));
    he->addWidget(DTP_Van);
    he->addSpacing(20);
    he->addWidget(new QLabel(QStringLiteral("Tot:")));
    he->addWidget(DTP_Tot);
    he->addStretch(1);
    for (TDateField* d : {DTP_Van, DTP_Tot}) {
        // Both dates may stay blank; InitScreen empties them with the value 0.
        d->AllowBlank(TDateField::TEscape::Blanks);
        connect(d, &QDateEdit::dateChanged, this, [this] { PaneChanged(); });
    }
    v->addWidget(pnlExEigenaar);
    v->addStretch(1);
    // Set when the page has its full layout, as QScrollArea expects. The scroll area owns the page
    // from here on.
    scrollPage.Scroll->setWidget(page);
    return scrollPage.Scroll;
}

// Builds the grid in which occupants are typed directly. Its column order is the order of the
// cells that BewonerGridRows returns and ShowBewoners fills in, so a column cannot be moved here
// alone.
QWidget* TFormEigenaars::BuildBewonersTab() {
    auto* page = new QWidget();
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout();
    SpeedButton1 = ToolButton(page, "SpeedButton1",
                              {.Hint = QStringLiteral("Lijn Toevoegen"),
                               .Icon = QStyle::SP_FileIcon,
                               .Flat = true,
                               .Size = QSize(40, 40),
                               .IconSize = QSize(28, 28)});
    SpeedButton2 = ToolButton(page, "SpeedButton2",
                              {.Hint = QStringLiteral("Delete"),
                               .Icon = QStyle::SP_TrashIcon,
                               .Flat = true,
                               .Size = QSize(40, 40),
                               .IconSize = QSize(28, 28)});
    for (QToolButton* b : {SpeedButton1, SpeedButton2}) {
        left->addWidget(b);
    }
    left->addStretch(1);
    h->addLayout(left);
    StringGridBewoners = new TStringGrid(page);
    StringGridBewoners->setObjectName(QStringLiteral("StringGridBewoners"));
    {
        TStringGrid::TSuspendSelect suspend(StringGridBewoners);
        StringGridBewoners->SetColCount(5);
        StringGridBewoners->SetRowCount(2);
        StringGridBewoners->SetFixedCols(0);
        StringGridBewoners->SetFixedRows(1);
        StringGridBewoners->SetRowTexts(0, {QStringLiteral("Naam en Voornaam"),
                                            QStringLiteral("Hoedanigheid"), QStringLiteral("Telefoon Vast"),
                                            QStringLiteral("Telefoon Mobiel"), QStringLiteral("E-mail")});
        StringGridBewoners->SetOptions(goEditing | goTabs);
    }
    h->addWidget(StringGridBewoners, 1);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFormEigenaars::AddBewonerRow);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFormEigenaars::DeleteBewonerRow);
    StringGridBewoners->OnKeyDown = [this](int& AKey, Qt::KeyboardModifiers) { BewonersKeyDown(AKey); };
    // Keeps the cell's text as it was on selection, for the comparison in the editor's handler
    // below.
    StringGridBewoners->OnSelectCell = [this](int ACol, int ARow, bool&) {
        FStringGridBewonersSelectedCell = StringGridBewoners->Cells(ACol, ARow);
    };
    // textEdited fires for typing and not for text set by code, so loading an owner does not count
    // as a change. Selecting "Jan" and typing "Jane" marks the data as changed at once, without
    // waiting for the cell to be left.
    connect(StringGridBewoners->InplaceEditor(), &QLineEdit::textEdited, this, [this](const QString& AText) {
        if (!DataChanged() && AText != FStringGridBewonersSelectedCell) {
            SetDataChanged(true);
        }
    });
    return page;
}

QWidget* TFormEigenaars::BuildKavelsTab() {
    auto* page = new QWidget();
    auto* v = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("Overzicht Kavels"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lblEigenaar = new QLabel();
    lblEigenaar->setObjectName(QStringLiteral("lblEigenaar"));
    v->addWidget(title);
    v->addWidget(lblEigenaar);
    StringGridKavels = new TStringGrid(page);
    StringGridKavels->setObjectName(QStringLiteral("StringGridKavels"));
    {
        TStringGrid::TSuspendSelect suspend(StringGridKavels);
        StringGridKavels->SetColCount(3);
        StringGridKavels->SetRowCount(2);
        StringGridKavels->SetFixedCols(0);
        StringGridKavels->SetFixedRows(1);
        StringGridKavels->SetRowTexts(
            0, {QStringLiteral("Kavel Type"), QStringLiteral("Kavel ID"), QStringLiteral("Verdeelsleutel")});
        StringGridKavels->SetOptions(goRowSelect);
    }
    // Default drawing stays on because DrawKavelCell paints only the type rows and the total row
    // and returns early for the others.
    StringGridKavels->DefaultDrawing = true;
    StringGridKavels->OnDrawCell = [this](QPainter& P, int ACol, int ARow, const QRect& ARect,
                                          TGridDrawState) { DrawKavelCell(P, ACol, ARow, ARect); };
    v->addWidget(StringGridKavels, 1);
    return page;
}

void TFormEigenaars::BuildEditor() {
    // The grid narrow enough that at 1024 pixels the detail tabs keep the width their
    // fields need.
    PageControl = NewPartyTabs(*this, 340);
    // The order of these calls gives the tabs the positions that TTab names.
    PageControl->addTab(BuildLasthebberTab(), QStringLiteral("Lasthebber"));
    PageControl->addTab(BuildBewonersTab(), QStringLiteral("Huurders/Anderen"));
    PageControl->addTab(BuildKavelsTab(), QStringLiteral("KavelOverzicht"));
    edTarvoRef = FinishPartyTabs(*this, PageControl, "edTarvoRef");
    // A grid on a hidden tab does not have its final size yet, so its columns are fitted when the
    // tab is shown.
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormEigenaars::SizeTabGrids);

    // The connections come after the tabs, as widgets such as spdbtnCopyAddress exist only once
    // their tab is built.
    connect(SpdBtnSearchCountry, &QToolButton::clicked, this, &TFormEigenaars::SpdBtnSearchCountryClick);
    connect(edLandID, &QLineEdit::returnPressed, this, &TFormEigenaars::SpdBtnSearchCountryClick);
    connect(spdbtnCopyAddress, &QToolButton::clicked, this, &TFormEigenaars::spdbtnCopyAddressClick);
    for (QLineEdit* e : {edStraat, edNr, edBus, edPostcode, edWoonplaats}) {
        connect(e, &QLineEdit::textChanged, this, &TFormEigenaars::UpdateCopyAddressButton);
    }
}

// Protocol --------------------------------------------------------------------------

void TFormEigenaars::SetEigenaar(TEigenaar* AEigenaar) {
    // The form keeps the pointer and makes no copy, so the owner must outlive his stay on the
    // screen. Null shows an empty editor.
    FEigenaar = AEigenaar;
    InitScreen(AEigenaar);
    SetPanelHeights(AEigenaar);
}

// Compares with the number of owners taken when the form was shown: 12 then and 13 now gives true.
bool TFormEigenaars::AantalEigenaarsChanged() const {
    return ProgramContext().Eigenaars().Count() != FNumEigenaars;
}

void TFormEigenaars::SetInputFormObject(void* AObject) {
    TFormBaseParent::SetInputFormObject(AObject);
    const auto* e = static_cast<const TEigenaar*>(AObject);
    // An object counts as registered only when the register holds this very object under its ID;
    // another object with the same ID does not. The ID of a registered owner is locked, while null
    // or a new object leaves the field open.
    FObjectInRegister = e && ProgramContext().Eigenaars().Owner(e->ID()) == e;
    edEigenaarID->setEnabled(!FObjectInRegister);
}

// Runs at each show. The settings that depend on the form type are made once, behind FModeApplied;
// the list, the tooltip and the buttons are refreshed each time. The grid is filled before the
// base class handles the event, and focus is set after it.
void TFormEigenaars::showEvent(QShowEvent* AEvent) {
    TProgramContext& context = ProgramContext();
    FNumEigenaars = context.Eigenaars().Count();
    const bool idEditable = EigenaarIDEditable(context.ActiveVME());
    if (!FModeApplied) {
        FModeApplied = true;
        switch (FormType()) {
        case tSelectForm:
            setWindowTitle(QStringLiteral("Selecteer Eigenaar"));
            PageControl->hide();
            break;
        case tInputForm:
            // The input form has no owner in the register yet, so the tabs about his lots and
            // accounts are hidden.
            setWindowTitle(QStringLiteral("Aanmaken Nieuwe Eigenaar"));
            HidePartyUpDowns(FGroups);
            GeneralPanelRight->hide();
            PageControl->setTabVisible(tabKavels, false);
            PageControl->setTabVisible(tabBoekhouding, false);
            break;
        case tShowForm:
            setWindowTitle(QStringLiteral("Info Eigenaar"));
            HidePartyUpDowns(FGroups);
            GeneralPanelRight->hide();
            for (int tab : {tabBewoners, tabKavels, tabBoekhouding}) {
                PageControl->setTabVisible(tab, false);
            }
            // The read-only view locks the common fields with one call; the copy button and the
            // dates are not among its arguments and are disabled separately.
            SetPartyReadOnly(PageControl, Memo, FAddress);
            for (QWidget* w : std::initializer_list<QWidget*>{spdbtnCopyAddress, DTP_Van, DTP_Tot}) {
                w->setEnabled(false);
            }
            break;
        default:
            break;
        }
        // Where IDs cannot be edited the column is made read-only. The test keeps the column from
        // being added twice.
        if (!idEditable && !SpecialCols().IsReadOnlyCol(1)) {
            SpecialCols().AddReadOnlyCol(1, false);
        }
        const bool input = FormType() == tInputForm;
        edEigenaarID->setVisible(input);
        edNrBus->setVisible(input);
        lblNrBus->setVisible(input);
        pnlEigenaarID->setVisible(input);
    }
    if (FormType() != tInputForm) {
        if (idEditable) {
            // Keeps each owner's ID as it stands at this moment as his old ID. Skipped where IDs
            // are fixed, since none can change there.
            for (int i = 0; i < context.Eigenaars().Count(); ++i) {
                context.Eigenaars().Eigenaar(i)->SetOldID(context.Eigenaars().Eigenaar(i)->ID());
            }
        }
        Guarded([this] { FillStringGrid(); });
    }
    QString hint = QStringLiteral("Adres  van VME");
    if (context.ActiveVME() && !context.ActiveVME()->Naam().isEmpty()) {
        hint += QStringLiteral(" - ") + context.ActiveVME()->Naam();
    }
    spdbtnCopyAddress->setToolTip(hint);
    TFormBaseParent::showEvent(AEvent);
    if (FormType() == tInputForm) {
        edEigenaarID->setFocus();
    }
    // Row selection replaces the options set in BuildBewonersTab, so goEditing goes and occupants
    // can be looked at but not typed over.
    if (!FormEditable()) {
        StringGridBewoners->SetOptions(goRowSelect);
        SpeedButton1->setEnabled(false);
        SpeedButton2->setEnabled(false);
    }
    UpdateDeleteButton();
    UpdateCopyAddressButton();
}

int TFormEigenaars::GetDefault192DPIWidth() const {
    return PartyFormWidth(*this, 1560);
}

// Heights are in pixels at 192 DPI; 1600 comes to 800 on a 96 DPI screen.
int TFormEigenaars::GetDefault192DPIHeight() const {
    switch (FormType()) {
    case tSelectForm:
        return 1600;
    case tInputForm:
        return 1400;
    case tShowForm:
        return 1500;
    default:
        return 1200;
    }
}

void TFormEigenaars::SetColumnWidths() {
    StringGrid->SetWholeTextCol(2); // the owner's name
    // One width per column, at 192 DPI: row number, ID, name, Nr/Bus.
    SetColWidthsFrom192DPI(StringGrid, {80, 240, 800, 280});
    LastColumnWidth(StringGrid, 0, true);
    SizeTabGrids();
}

void TFormEigenaars::SizeTabGrids() {
    // The last column fills the grid once it has its size on the tab shown.
    if (PageControl->currentIndex() == tabBewoners) {
        SetColWidthsFrom192DPI(StringGridBewoners, {800, 440, 300, 300, 700});
        LastColumnWidth(StringGridBewoners, 0, true);
    } else if (PageControl->currentIndex() == tabKavels) {
        SetColWidthsFrom192DPI(StringGridKavels, {600, 200, 400});
        LastColumnWidth(StringGridKavels, 0, true);
    }
}

void TFormEigenaars::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    SizeTabGrids();
}

// The list ---------------------------------------------------------------------------

void TFormEigenaars::FillStringGrid() {
    TEigenaars& list = ProgramContext().Eigenaars();
    // Sorts the register itself, not a copy, and does so for each form type; just the regular and
    // select forms go on to fill the grid.
    list.SortEigenaars();
    if (FormType() != tRegularForm && FormType() != tSelectForm) {
        return;
    }
    TStringGrid::TSuspendSelect suspend(StringGrid);
    QList<const TEigenaar*> shown;
    for (int i = 0; i < list.Count(); ++i) {
        const TEigenaar* e = list.Eigenaar(i);
        // The list keeps a key beside each owner and the grid later looks owners up by ID, so the
        // two must match. The test runs before the grid is cleared, so a mismatch leaves the rows
        // as they were.
        if (!SameText(list.Strings(i), e->ID())) {
            throw EMervaloError(QStringLiteral("Error 132: Eigenaar ID Discrepancy (") + list.Strings(i) +
                                QStringLiteral("-") + e->ID() + QStringLiteral(")"));
        }
        // Former owners are left out unless FShowExEigenaars is set. They remain in the register,
        // so a grid row number is not an index into the list.
        if (FShowExEigenaars || !e->IsExEigenaar()) {
            shown << e;
        }
    }
    ClearPartyRows(StringGrid, shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        StringGrid->SetRowTexts(
            i + 1, {QString::number(i + 1), shown[i]->ID(), shown[i]->Titel(), shown[i]->NrBus()});
    }
    if (shown.isEmpty()) {
        // With no row left to show, the pointer is cleared as well, or the next save would write
        // to the owner shown before.
        FEigenaar = nullptr;
        InitScreen(nullptr);
    }
    StringGrid->SetCurrentCell(1, 1);
}

void TFormEigenaars::UpdateStringGrid(int ADelta) {
    // Taken before the refill, which puts the current cell back on row 1.
    const int target = StringGrid->Row() + ADelta;
    Guarded([this] { FillStringGrid(); });
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        // Keeps the target on a data row. Taking away row 1 with ADelta -1 gives 0, which is
        // raised to 1; taking away the last of five rows gives 4, which is the last row of the
        // shorter grid.
        StringGrid->SetRow(std::clamp(target, StringGrid->FixedRows(), StringGrid->RowCount() - 1));
    }
    FRow = StringGrid->Row();
    // Selection was suspended while the row was set, so FRow and the editor are brought up to date
    // by hand.
    LoadExtraData(FRow);
}

void TFormEigenaars::DefaultSort() {
    SortFormRows(*this, true, SortEigenaarRows);
}

void TFormEigenaars::DrawKavelCell(QPainter& P, int ACol, int ARow, const QRect& ARect) {
    // Paints over two sorts of rows: those with text in the first column, which head a lot type,
    // and the last row with the total. The titles and ordinary lot rows keep the grid's own
    // drawing.
    if (ARow < StringGridKavels->FixedRows()) {
        return;
    }
    const QString text = StringGridKavels->Cells(ACol, ARow);
    const bool typeRow = !StringGridKavels->Cells(0, ARow).isEmpty();
    const bool totalRow = ARow == StringGridKavels->RowCount() - 1;
    if (!typeRow && !totalRow) {
        return;
    }
    P.fillRect(ARect, cTypeRowColour);
    QFont font = StringGridKavels->font();
    font.setBold(true);
    if (totalRow) {
        // The total is a tenth larger than the rest: 10 pt becomes 11 pt.
        font.setPointSizeF(font.pointSizeF() * 11.0 / 10.0);
        P.setPen(palette().color(QPalette::Link));
    } else {
        P.setPen(Qt::black);
    }
    P.setFont(font);
    if (totalRow && ACol == 1) {
        const int underscore = P.fontMetrics().horizontalAdvance(QLatin1Char('_'));
        // The total in column 1 is set right, with the width of one underscore left free at the
        // edge.
        P.drawText(ARect.adjusted(6, 0, -underscore, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    } else {
        P.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

// Rows and the editor -------------------------------------------------------------

void TFormEigenaars::LoadExtraData(int ARow) {
    // The read-only view gets its owner through SetEigenaar and not from a grid row, and the title
    // row has no owner.
    if (FormType() == tShowForm || ARow < StringGrid->FixedRows()) {
        return;
    }
    Guarded([&] {
        // A row never stored has no owner of its own, also when its ID is one taken.
        TEigenaar* e = FormType() == tInputForm || IsNewRow(ARow)
                           ? nullptr
                           : ProgramContext().Eigenaars().Owner(RowID(StringGrid, ARow));
        // Set before anything can fail or return, so a row without an owner never leaves the
        // previous owner in place for SaveExtraData to write to.
        FEigenaar = e;
        if (!e) {
            // Only the regular form empties its editor here. In the input form that would wipe
            // what the user is typing, and the select form hides its tabs.
            if (FormType() == tRegularForm) {
                InitScreen(nullptr);
            }
            RegisterHooks().ShowQuotiteitInStatusBar(nullptr);
            return;
        }
        // The lookup has found an owner, but his ID must also equal the row's text exactly;
        // otherwise the row would show and save someone whose ID reads differently.
        if (RowID(StringGrid, ARow) != e->ID()) {
            throw EMervaloError(QStringLiteral("Error 724: Eigenaar-IDs komen niet overeen"));
        }
        // Name and Nr/Bus are written back to the row, so the grid shows the owner as he is
        // stored.
        StringGrid->SetCells(2, ARow, e->Titel());
        StringGrid->SetCells(3, ARow, e->NrBus());
        if (FormType() == tRegularForm) {
            // The select form stops before this: it needs the row and the status bar, not the
            // editor.
            ShowOwnerEditor(e);
            ShowBewoners(e);
            ShowKavelOverzicht(e);
            SetEditText(edTarvoRef, e->TarvoRef());
        }
        RegisterHooks().ShowQuotiteitInStatusBar(e);
    });
    UpdateDeleteButton();
    UpdateCopyAddressButton();
}

void TFormEigenaars::UpdateDeleteButton() {
    // Leaves the button as it is when there is no stored owner to judge or a row is being edited.
    if (!FEigenaar || FormType() != tRegularForm || StringGridInEditMode()) {
        return;
    }
    const TVME* vme = ProgramContext().ActiveVME();
    // Deleting needs an editable form, the last financial year as the active one, and an owner
    // without entries in his payment overview.
    spdbtn_Delete->setEnabled(FormEditable() && vme && vme->ActiveBoekjaarIsLastBoekJaar() &&
                              FEigenaar->BetalingsOverzicht().Count() == 0);
}

// The button shows only while all five address fields are empty. Each textChanged of those fields
// leads here, so one character hides it and clearing the last field brings it back. The country
// does not count.
void TFormEigenaars::UpdateCopyAddressButton() {
    bool empty = true;
    for (QLineEdit* e : {edStraat, edNr, edBus, edPostcode, edWoonplaats}) {
        empty = empty && e->text().isEmpty();
    }
    spdbtnCopyAddress->setVisible(empty && FormType() != tShowForm);
}

// AObject must be a TEigenaar or null, since the cast from void* checks nothing. With an owner the
// general editor is filled, but not the occupants and lots, which LoadExtraData shows. Without one
// everything is cleared and the two combo boxes get their defaults.
void TFormEigenaars::InitScreen(void* AObject) {
    const auto* e = static_cast<const TEigenaar*>(AObject);
    ResetPartyContactRows(FGroups);
    if (e) {
        ShowOwnerEditor(e);
        SetEditText(edEigenaarID, e->ID());
        SetEditText(edNrBus, e->NrBus());
        SetEditText(edTarvoRef, e->TarvoRef());
        return;
    }
    // The occupants' grid keeps its own editor; ShowBewoners empties it.
    ClearPartyEditor(PageControl, FGroups, FAddress, Memo, StringGridBewoners);
    SetComboText(cbExUitnodigingAV, QStringLiteral("Per aangetekende zending"));
    SetComboText(cbExCommunicatie, QStringLiteral("Per e-mail"));
    DTP_Van->SetDatum(0);
    DTP_Tot->SetDatum(0);
    ShowBewoners(nullptr);
    ShowKavelOverzicht(nullptr);
}

void TFormEigenaars::ShowOwnerEditor(const TEigenaar* E) {
    if (!E) {
        // No endless loop: InitScreen calls back here only when it has an owner.
        InitScreen(nullptr);
        return;
    }
    SetEditText(edLasthebber, E->Lasthebber());
    ShowAddress(FAddress, *E);
    SetEditText(edBriefhoofd, E->Briefhoofd());
    ShowContactSlots(FGroups, *E);
    SetEditText(edMededeling, E->Mededeling());
    SetComboText(cbExUitnodigingAV, E->UitnodigingAV());
    SetComboText(cbExCommunicatie, E->Communicatie());
    SetMemoText(Memo, E->ExtraInfo());
    DTP_Van->SetDatum(E->EigenaarVan());
    DTP_Tot->SetDatum(E->EigenaarTot());
    SetPanelHeights(E);
}

void TFormEigenaars::SetPanelHeights(const TEigenaar* E) {
    // Hidden rows are stored empty, so every filled slot must show.
    SizeContactGroups(FGroups, E, 2, true);
}

// Writes the editor into the owner, the reverse of ShowOwnerEditor; a field added to one needs its
// line in the other. Line edits are trimmed, while the memo keeps its text as typed.
void TFormEigenaars::StoreOwnerEditor(TEigenaar* E) {
    if (!E) {
        return;
    }
    // In the input form ID, name and Nr/Bus come from the pane, and the full name serves as the
    // grid name too. In the regular form SaveExtraData takes them from the row.
    if (FormType() == tInputForm) {
        E->SetID(edEigenaarID->text().trimmed());
        E->SetTitel(edLasthebber->text().trimmed());
        E->SetNrBus(edNrBus->text().trimmed());
    }
    E->SetLasthebber(edLasthebber->text().trimmed());
    StoreAddress(FAddress, *E);
    E->SetBriefhoofd(edBriefhoofd->text().trimmed());
    // A row hidden with the up-down is stored empty.
    StoreContactSlots(FGroups, *E, true);
    E->SetMededeling(edMededeling->text().trimmed());
    E->SetUitnodigingAV(cbExUitnodigingAV->currentText());
    E->SetCommunicatie(cbExCommunicatie->currentText());
    E->SetExtraInfo(Memo->toPlainText());
    E->SetEigenaarVan(DTP_Van->Datum());
    E->SetEigenaarTot(DTP_Tot->Datum());
    E->SetTarvoRef(edTarvoRef->text().trimmed());
    // The occupants' tab is hidden in the read-only view, so its grid has nothing to store there.
    if (FormType() != tShowForm) {
        StoreBewoners(*E, BewonerGridRows());
    }
}

void TFormEigenaars::SaveExtraData(int ARow) {
    // Only the regular, editable form stores rows; the input form stores through its OK button.
    if (FormType() != tRegularForm || ARow < StringGrid->FixedRows() || !FormEditable()) {
        return;
    }
    Guarded([&] {
        TProgramContext& context = ProgramContext();
        TEigenaars& list = context.Eigenaars();
        const QString id = RowID(StringGrid, ARow);
        if (id.isEmpty()) {
            // A row without an ID but with other text is an error, while a wholly blank row is
            // passed over. In an empty register the row is passed over either way.
            if (list.Count() > 0 && !GridRowIsBlank(StringGrid, ARow)) {
                throw EMervaloError(QStringLiteral("Error 914: Eigenaar ID niet ingevuld"));
            }
            return;
        }
        // The owner is the one LoadExtraData kept, not one looked up by the row's ID: the user may
        // just have changed that ID, and a lookup would then find nobody or someone else.
        if (FEigenaar) {
            FEigenaar->SetTitel(StringGrid->Cells(2, ARow).trimmed());
            FEigenaar->SetNrBus(StringGrid->Cells(3, ARow).trimmed());
            StoreOwnerEditor(FEigenaar);
            // The other fields are already stored when the ID is compared. A change of ID needs an
            // active VME and year and a year for which BoekjaarInList gives 0; otherwise it raises
            // an error and the old ID stays.
            if (!SameText(FEigenaar->ID(), id)) {
                const TVME* vme = context.ActiveVME();
                if (!vme || !context.ActiveBoekjaar() ||
                    vme->BoekjaarInList(*context.ActiveBoekjaar(), 0) != 0) {
                    throw EMervaloError(QStringLiteral("Error 001: Eigenaar ID discrepancy!! "));
                }
                // ChangeEigenaarID gets the owner and the new ID together, where a new owner is
                // simply made with his ID.
                ChangeEigenaarID(*FEigenaar, id);
                SetDataChanged(true);
            }
            return;
        }
        // A new row typed with an ID that is taken is not stored, so it cannot overwrite the owner
        // who has that ID.
        if (list.IsEigenaar(id)) {
            return;
        }
        auto e = std::make_unique<TEigenaar>(id);
        e->SetTitel(StringGrid->Cells(2, ARow).trimmed());
        e->SetNrBus(StringGrid->Cells(3, ARow).trimmed());
        StoreOwnerEditor(e.get());
        // The raw pointer is taken before the move, because e is null after it. The register owns
        // the owner from the next line on.
        FEigenaar = e.get();
        list.AddEigenaar(std::move(e));
        RecordAdded(ARow);
    });
}

void TFormEigenaars::SaveDataToMemory() {
    // The current row goes first: storing it can add an owner or mark the data as changed, and
    // both are looked at below.
    SaveExtraData(StringGrid->Row());
    if (DataChanged()) {
        ProgramContext().SetSaveOptions(
            EigenaarsChangedOptions(AantalEigenaarsChanged(), ProgramContext().EigenaarIDChanged()));
    }
}

void TFormEigenaars::closeEvent(QCloseEvent* AEvent) {
    // The base class may refuse to close; the check of keys against IDs runs only for an accepted
    // close of the regular form.
    TFormBaseParent::closeEvent(AEvent);
    if (!AEvent->isAccepted() || FormType() != tRegularForm) {
        return;
    }
    Guarded([] {
        const TEigenaars& list = ProgramContext().Eigenaars();
        for (int i = 0; i < list.Count(); ++i) {
            if (!SameText(list.Strings(i), list.Eigenaar(i)->ID())) {
                throw EMervaloError(QStringLiteral("Error 712: Eigenaar ID Disprepancy [") + list.Strings(i) +
                                    QStringLiteral(" - ") + list.Eigenaar(i)->ID() + QStringLiteral("]"));
            }
        }
    });
}

// Occupants and lots -----------------------------------------------------------------

QList<QStringList> TFormEigenaars::BewonerGridRows() const {
    // Blank rows are returned like the others, so a caller must be ready for five empty strings.
    QList<QStringList> rows;
    for (int r = StringGridBewoners->FixedRows(); r < StringGridBewoners->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < 5; ++c) {
            row << StringGridBewoners->Cells(c, r);
        }
        rows << row;
    }
    return rows;
}

void TFormEigenaars::ShowBewoners(const TEigenaar* E) {
    // Without an owner there is one blank row, so the grid keeps a line to type in under its
    // titles.
    const QList<QStringList> rows = E ? BewonerRows(*E) : QList<QStringList>{QStringList(5, QString())};
    TStringGrid::TSuspendSelect suspend(StringGridBewoners);
    // Ends editing before the rows are replaced, so an open cell editor does not carry over from
    // one owner to the next.
    StringGridBewoners->SetEditorMode(false);
    StringGridBewoners->SetRowCount(rows.size() + 1);
    for (int i = 0; i < rows.size(); ++i) {
        StringGridBewoners->SetRowTexts(i + 1, rows[i]);
    }
    StringGridBewoners->SetCurrentCell(0, 1);
}

// Adds a blank row and moves to it. It does not mark the data as changed; text typed in the row
// does that.
void TFormEigenaars::AddBewonerRow() {
    TStringGrid::TSuspendSelect suspend(StringGridBewoners);
    StringGridBewoners->SetRowCount(StringGridBewoners->RowCount() + 1);
    StringGridBewoners->SetRowTexts(StringGridBewoners->RowCount() - 1, QStringList(5, QString()));
    StringGridBewoners->SetCurrentCell(0, StringGridBewoners->RowCount() - 1);
    StringGridBewoners->setFocus();
}

void TFormEigenaars::DeleteBewonerRow() {
    const int row = StringGridBewoners->Row();
    // The only row left is emptied instead of removed, and without a question, so the grid never
    // loses its typing line. It counts as a change only when there was text in it.
    if (StringGridBewoners->RowCount() - StringGridBewoners->FixedRows() <= 1) {
        if (!GridRowIsBlank(StringGridBewoners, row)) {
            SetDataChanged(true);
        }
        StringGridBewoners->SetRowTexts(row, QStringList(5, QString()));
        return;
    }
    // Any answer but Yes leaves the row and returns the focus to the grid.
    if (MessageDlg(QStringLiteral("Lijn verwijderen?"), mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) !=
        mrYes) {
        StringGridBewoners->setFocus();
        return;
    }
    TStringGrid::TSuspendSelect suspend(StringGridBewoners);
    GridDeleteRow(StringGridBewoners, row);
    if (!GridRowIsBlank(StringGridBewoners, StringGridBewoners->Row())) {
        SetDataChanged(true);
    }
}

// Gives the last row the feel of a growing list: Down adds a row, and Up takes a blank last row
// away again. With rows 1 to 3 and row 3 blank, Up deletes row 3 and lands on row 2. A single row
// is never removed.
void TFormEigenaars::BewonersKeyDown(int& AKey) {
    const int last = StringGridBewoners->RowCount() - 1;
    if (StringGridBewoners->Row() != last) {
        return;
    }
    if (AKey == Qt::Key_Down) {
        AddBewonerRow();
        // The key is set to 0 because the move is already made; passed on, it could move the
        // selection a second time.
        AKey = 0;
    } else if (AKey == Qt::Key_Up && last > StringGridBewoners->FixedRows() &&
               GridRowIsBlank(StringGridBewoners, last)) {
        TStringGrid::TSuspendSelect suspend(StringGridBewoners);
        GridDeleteRow(StringGridBewoners, last);
        StringGridBewoners->SetCurrentCell(0, StringGridBewoners->RowCount() - 1);
        AKey = 0;
    }
}

void TFormEigenaars::ShowKavelOverzicht(const TEigenaar* E) {
    lblEigenaar->setText(E ? E->Titel() + QStringLiteral(" [") + E->ID() + QStringLiteral("]") : QString());
    TStringGrid::TSuspendSelect suspend(StringGridKavels);
    if (!E) {
        // Titles and one blank row, the same empty state as the occupants' grid.
        StringGridKavels->SetRowCount(2);
        StringGridKavels->SetRowTexts(1, QStringList(3, QString()));
        return;
    }
    const QList<QStringList> rows = KavelOverzichtRows(*E, ProgramContext().Kavels());
    StringGridKavels->SetRowCount(rows.size() + 1);
    for (int i = 0; i < rows.size(); ++i) {
        StringGridKavels->SetRowTexts(i + 1, rows[i]);
    }
}

// Commands ------------------------------------------------------------------------------

void TFormEigenaars::NewOwnerClick() {
    TProgramContext& context = ProgramContext();
    // Where IDs are editable a new owner is typed as a line in the grid; otherwise he is made in
    // the input form and comes back complete.
    if (EigenaarIDEditable(context.ActiveVME())) {
        spdbtn_AddLineClick();
        // Edit mode shows that the new line was really opened. FEigenaar is then cleared, so that
        // SaveExtraData makes a new owner and does not write the line over the one shown before.
        if (StringGridInEditMode()) {
            FEigenaar = nullptr;
            PageControl->setCurrentIndex(tabLasthebber);
        }
        return;
    }
    std::unique_ptr<TEigenaar> created = AskNewParty<TEigenaar>(*this);
    // Null means that no owner was made; nothing has changed then.
    if (!created) {
        return;
    }
    // The ID is copied before the move hands the owner to the register, as it is needed to select
    // his row.
    const QString id = created->ID();
    context.Eigenaars().AddEigenaar(std::move(created));
    context.SetSaveOptions({soBetalingsOverzicht, soAfrekening, soOpvraging});
    SetDataChanged(true);
    SelectNewParty(*this, id);
    SetStringGridInEditMode(false);
}

void TFormEigenaars::InsertOwnerClick() {
    // The base stores the owner shown and loads the new row, which has none.
    SpdBtn_InsertClick();
}

void TFormEigenaars::DeleteOwnerClick() {
    TProgramContext& context = ProgramContext();
    const QString id = RowID(StringGrid, StringGrid->Row());
    // A new row is judged as itself, never as the stored owner whose ID it was typed with.
    const bool newRow = IsNewRow(StringGrid->Row());
    TEigenaar* owner = newRow ? nullptr : context.Eigenaars().Owner(id);
    // The decision comes before anything is touched. ConfirmObsolete must never be returned for a
    // null owner, since that branch uses the owner directly.
    const TEigenaarDeleteDecision decision = DecideEigenaarDelete(owner, context);
    switch (decision.Action) {
    case TEigenaarDeleteAction::Refuse:
        MessageDlg(decision.Text, mtWarning, Btn(mbOK));
        return;
    case TEigenaarDeleteAction::ConfirmObsolete: {
        if (MessageDlg(decision.Text, mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
            return;
        }
        TEigenaars& list = context.Eigenaars();
        owner->SetIsObsolete(true);
        // Cleared before the owner leaves the list, so the refill and reload below cannot store
        // the screen into him.
        FEigenaar = nullptr;
        // Extract hands over ownership without destroying the owner, who lives on in the list of
        // obsolete owners.
        std::unique_ptr<TEigenaar> taken = list.Extract(list.IndexOfObject(owner));
        // Copied in a statement of its own: within the AddObject call the order of the arguments
        // is not fixed, and the ID might be read after the move.
        const QString takenID = taken->ID();
        list.ObsoleteEigenaars().AddObject(takenID, std::move(taken));
        // Goes to the row above the one that disappeared, or to the first.
        UpdateStringGrid(-1);
        context.SetSaveOptions({soEigenaars, soBetalingsOverzicht, soAfrekening, soOpvraging});
        SetDataChanged(true);
        return;
    }
    case TEigenaarDeleteAction::Delete:
        break;
    }
    // A row whose owner was never stored takes nothing from the register with it; one added
    // since the save leaves the register as it was saved.
    const bool stored = !newRow && context.Eigenaars().IsEigenaar(id) && !AddedSinceSave(StringGrid->Row());
    spdbtn_DeleteClick();
    const QString now = RowID(StringGrid, StringGrid->Row());
    // The outcome is read from the result: the current row has another ID and the register no
    // longer knows the old one. If the user backs out, the ID is still there and nothing is marked
    // as changed.
    if (stored && now != id && !context.Eigenaars().IsEigenaar(id)) {
        // A blank current row means that there is no next owner to show, so the editor is emptied.
        if (now.isEmpty()) {
            InitScreen(nullptr);
        }
        context.SetSaveOptions({soEigenaars, soBetalingsOverzicht, soAfrekening, soOpvraging});
        SetDataChanged(true);
    }
}

bool TFormEigenaars::DeleteObject() {
    // A row that was never stored has nothing to take out of the register, and that counts as
    // success.
    if (!FEigenaar) {
        return true;
    }
    // A copy of the ID, and the pointer cleared, before the register destroys the owner; neither
    // may be used through him after that.
    const QString id = FEigenaar->ID();
    FEigenaar = nullptr;
    ProgramContext().Eigenaars().DeleteEigenaar(id);
    return true;
}

void TFormEigenaars::BitBtnInputOkClick() {
    const TInputCheck check =
        CheckNewEigenaar(edEigenaarID->text(), edLasthebber->text(), FObjectInRegister, ProgramContext());
    if (!check.Ok()) {
        (check.Field == 1 ? edEigenaarID : edLasthebber)->setFocus();
        MessageDlg(check.Text, check.Kind, Btn(mbOK));
        return;
    }
    auto* object = static_cast<TEigenaar*>(InputFormObject());
    // An object handed in beforehand is filled in again; only without one is a new owner made.
    TEigenaar* e = object ? object : new TEigenaar(edEigenaarID->text().trimmed());
    StoreOwnerEditor(e);
    // Comes after StoreOwnerEditor, which has just copied the date fields, so both dates end as 0
    // whatever the pane held.
    e->SetEigenaarVan(0);
    e->SetEigenaarTot(0);
    SetGridID(e->ID());
    // The object is handed back through the base class, so it must be set before accept closes the
    // dialog.
    SetInputFormObject(e);
    accept();
}

void TFormEigenaars::SpdBtnSearchCountryClick() {
    if (PickCountry(this, FAddress)) {
        // Reported as a change only when a country was really picked.
        PaneChanged();
    }
}

void TFormEigenaars::spdbtnCopyAddressClick() {
    const TVME* vme = ProgramContext().ActiveVME();
    if (!vme) {
        return;
    }
    edStraat->setText(vme->Straat());
    edNr->setText(vme->Nr());
    edPostcode->setText(vme->PostCode());
    edWoonplaats->setText(vme->Woonplaats());
    // The box number is the owner's own, from the Nr/Bus column, while the rest is the building's
    // address.
    edBus->setText(StringGrid->Cells(3, StringGrid->Row()));
    PaneChanged();
    edBriefhoofd->setFocus();
    // Hidden by hand as well: if the VME has no address the fields stay empty, no textChanged
    // fires, and UpdateCopyAddressButton is not called.
    spdbtnCopyAddress->hide();
}

QString TFormEigenaars::SelectedDisplayName() const {
    return ModelContext().Eigenaars().FindEigenaar(GetGridID());
}
