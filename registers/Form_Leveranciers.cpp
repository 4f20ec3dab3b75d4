/*
 * Shows the suppliers in a grid with an editor for the one selected, and serves as register,
 * picker, input window or info window depending on FormType. Column 1 of the grid holds the
 * supplier's ID and is the link between a row and the register: LoadExtraData looks the supplier
 * up by it, keeps it in FLeverancier and fills the editor, and SaveExtraData writes grid and
 * editor back into FLeverancier or creates a supplier for a new row. In the register the short
 * reference is typed in the grid, in the input window in its own box. FLeverancier points into a
 * register, so it has to be cleared before its supplier is deleted.
 */
#include "Form_Leveranciers.h"

#include "Unit_ContactGroup.h"
#include "Unit_Dlg.h"
#include "Unit_EditorParts.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersLogic.h"
#include "Unit_PartyForm.h"
#include "Unit_ProgramContext.h"
#include "Unit_RegisterHooks.h"
#include "Unit_ScreenHelpers.h"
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
// Letters become capitals; only letters and digits are taken.
class TShortRefValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The text is rewritten in place, so "ab1" becomes "AB1" as it is typed. A space, a hyphen or
    // an accented letter makes the input invalid and is refused. Empty text is acceptable here;
    // the check on OK is left to ValidateShortRef.
    State validate(QString& AInput, int& /*APos*/) const override {
        AInput = AInput.toUpper();
        for (QChar c : AInput) {
            if (!(c.isLetterOrNumber() && c.unicode() < 128)) {
                return Invalid;
            }
        }
        return Acceptable;
    }
};

// The ID of the supplier in a row. It is empty for a row that has none yet, which FindSupplier
// answers with null.
QString RegisterID(const TStringGrid* AGrid, int ARow) {
    return AGrid->Cells(1, ARow).trimmed();
}
} // namespace

TFormLeveranciers::TFormLeveranciers(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Leveranciers"));
    SetFormTitel(QStringLiteral("Leveranciers"));
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetColCount(3);
        StringGrid->SetRowCount(2);
        StringGrid->SetFixedCols(1);
        StringGrid->SetFixedRows(1);
        StringGrid->SetCells(1, 0, QStringLiteral("ID"));
        StringGrid->SetCells(2, 0, QStringLiteral("Referentie"));
        StringGrid->SetCells(0, 1, QStringLiteral("1"));
        StringGrid->SetOptions(StringGrid->Options() & ~goColSizing);
    }
    SetGridIDCol(1);
    SpecialCols().AddReadOnlyCol(1, false);
    SpecialCols().AddMaxLengthCol(2, cMaxShortRefLength);
    BuildEditor();

    RoutePartyButtons(
        *this, [this] { NewSupplierClick(); }, [this] { InsertSupplierClick(); },
        [this] { DeleteSupplierClick(); }, [this] { BitBtnInputOkClick(); });

    // Short references are typed in capitals.
    auto upper = [](QChar& AKey) {
        if (AKey >= QLatin1Char('a') && AKey <= QLatin1Char('z')) {
            AKey = AKey.toUpper();
        }
    };
    auto basePress = StringGrid->OnKeyPress;
    // The handler already present is kept and called after the conversion, so it sees the capital
    // letter.
    StringGrid->OnKeyPress = [basePress, upper](QChar& AKey) {
        upper(AKey);
        if (basePress) {
            basePress(AKey);
        }
    };
    auto baseEditorPress = StringGrid->OnEditorKeyPress;
    StringGrid->OnEditorKeyPress = [baseEditorPress, upper](QChar& AKey) {
        upper(AKey);
        if (baseEditorPress) {
            baseEditorPress(AKey);
        }
    };
    auto baseKeyDown = StringGrid->OnKeyDown;
    StringGrid->OnKeyDown = [this, baseKeyDown](int& AKey, Qt::KeyboardModifiers AShift) {
        const bool editing = StringGridInEditMode();
        const bool lastRow = StringGrid->Row() == StringGrid->RowCount() - 1;
        if (editing && AKey == Qt::Key_Down && lastRow) {
            AKey = 0; // no row is appended: a supplier comes through "new" or insert
            return;
        }
        // Enter confirms the reference. The check has to come before edit mode ends, because
        // GridCellValid accepts everything outside edit mode. A refused reference leaves the cell
        // in edit mode, and the key is cleared in both cases.
        if (editing && (AKey == Qt::Key_Return || AKey == Qt::Key_Enter)) {
            if (GridCellValid(StringGrid->Col(), StringGrid->Row())) {
                StoreGridShortRef();
                Guarded([this] { SetStringGridInEditMode(false); });
            }
            AKey = 0;
            return;
        }
        // Tab in the last column confirms like Enter and then goes on to the company box of the
        // editor instead of to another cell.
        if (editing && AKey == Qt::Key_Tab && StringGrid->Col() == StringGrid->ColCount() - 1) {
            if (GridCellValid(StringGrid->Col(), StringGrid->Row())) {
                StoreGridShortRef();
                Guarded([this] { SetStringGridInEditMode(false); });
                edBedrijf->setFocus();
            }
            AKey = 0;
            return;
        }
        if (baseKeyDown) {
            Guarded([&] { baseKeyDown(AKey, AShift); });
        }
    };
    // In the docked form only a supplier without bookings may have its short reference
    // edited by a double click; a picker chooses as usual.
    auto baseDblClick = StringGrid->OnDblClick;
    StringGrid->OnDblClick = [this, baseDblClick] {
        if (FormType() == tRegularForm) {
            bool removed = false;
            const TLeverancier* l = FindSupplier(RegisterID(StringGrid, StringGrid->Row()), removed);
            // A row without a known supplier, or with a removed one, does not go into edit mode by
            // a double click either.
            if (!l || removed || SupplierLook(*l, false, ActiveVMEID()) != TSupplierLook::Unused) {
                return;
            }
        }
        if (baseDblClick) {
            baseDblClick();
        }
    };
    auto baseDraw = StringGrid->OnDrawCell;
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& P, int ACol, int ARow, const QRect& ARect,
                                              TGridDrawState AState) {
        // The previous draw handler goes along, as DrawSupplierCell leaves headings, selected
        // cells and the row being edited to it.
        DrawSupplierCell(P, ACol, ARow, ARect, AState, baseDraw);
    };
}

void TFormLeveranciers::BuildEditor() {
    PageControl = NewPartyTabs(*this, 300);
    const TScrollPage scrollPage = NewScrollPage();
    QWidget* page = scrollPage.Page;
    QVBoxLayout* v = scrollPage.Layout;

    // The reference, the one field a new supplier must have, stands first: the input
    // window opens on it and Tab goes on from it to the company and its address.
    pnlShortRef = new QFrame(page);
    pnlShortRef->setObjectName(QStringLiteral("pnlShortRef"));
    auto* hs = new QHBoxLayout(pnlShortRef);
    hs->setContentsMargins(0, 0, 0, 0);
    lblShortRef = new QLabel(QStringLiteral("Referentie: "));
    lblShortRef->setMinimumWidth(110);
    edShortRef = new QLineEdit();
    edShortRef->setObjectName(QStringLiteral("edShortRef"));
    edShortRef->setMaxLength(cMaxShortRefLength);
    // QLineEdit does not take ownership of a validator; the parent given here deletes it.
    edShortRef->setValidator(new TShortRefValidator(edShortRef));
    edShortRef->setMaximumWidth(200);
    hs->addWidget(lblShortRef);
    hs->addWidget(edShortRef);
    hs->addStretch(1);
    v->addWidget(pnlShortRef);

    auto* pnlLasthebber = new QFrame(page);
    pnlLasthebber->setObjectName(QStringLiteral("PnlLasthebber"));
    auto* g = new QGridLayout(pnlLasthebber);
    g->setContentsMargins(0, 0, 0, 0);
    edBedrijf = AddEditRow(g, 0, QStringLiteral("Bedrijf:"), "edBedrijf", 5);
    edZaakvoerder = AddEditRow(g, 1, QStringLiteral("Zaakvoerder:"), "edZaakvoerder", 5);
    FAddress = AddAddressRows(g, 2, 5);
    NameAddressEdits(*this, FAddress);
    edURL = AddEditRow(g, 6, QStringLiteral("URL:"), "edURL", 4);
    spdBtnURL = ToolButton(nullptr, "spdBtnURL",
                           {.Hint = QStringLiteral("Open website"), .Icon = QStyle::SP_DirLinkIcon});
    g->addWidget(spdBtnURL, 6, 5);
    v->addWidget(pnlLasthebber);

    // A change made through the contact groups counts as a change of the supplier's data.
    FGroups = AddContactGroups(page, v, this, [this] { SetDataChanged(true); });
    pnlTelefoon = FGroups.Telefoon;
    pnlMail = FGroups.Mail;
    pnlRekening = FGroups.Rekening;
    // These two labels stand beside the first two account rows. They stay hidden until
    // LoadExtraData shows the supplier that belongs to the active VME.
    lblZichtrekening = new QLabel(pnlRekening);
    lblSpaarRekening = new QLabel(pnlRekening);
    pnlRekening->Grid()->addWidget(lblZichtrekening, 0, 4);
    pnlRekening->Grid()->addWidget(lblSpaarRekening, 1, 4);
    lblZichtrekening->hide();
    lblSpaarRekening->hide();

    Memo = AddMemoPanel(page, v, "pnlExtraInfo", 90);
    v->addStretch(1);
    scrollPage.Scroll->setWidget(page);
    PageControl->addTab(scrollPage.Scroll, QStringLiteral("Leverancier"));
    edTarvoref = FinishPartyTabs(*this, PageControl, "edTarvoref");

    connect(SpdBtnSearchCountry, &QToolButton::clicked, this, &TFormLeveranciers::SpdBtnSearchCountryClick);
    connect(spdBtnURL, &QToolButton::clicked, this, &TFormLeveranciers::spdBtnURLClick);
    // Enter in either country box opens the same country picker as the search button.
    for (QLineEdit* e : {edLandID, edLand}) {
        connect(e, &QLineEdit::returnPressed, this, &TFormLeveranciers::SpdBtnSearchCountryClick);
    }
}

// 0 stands for no active VME; IsOwnSupplier relies on that.
int TFormLeveranciers::ActiveVMEID() const {
    const TVME* vme = ProgramContext().ActiveVME();
    return vme ? vme->ID() : 0;
}

// The active VME has its own supplier, whose ID is a minus sign and the VME's ID: "-12" for VME
// 12. Without an active VME the answer is false, so an ID "-0" can never match.
bool TFormLeveranciers::IsOwnSupplier(const TLeverancier* L) const {
    return L && ActiveVMEID() != 0 &&
           L->ID().trimmed() == QStringLiteral("-") + QString::number(ActiveVMEID());
}

// Looks among the current suppliers first and then among the removed ones, so a supplier present
// in both is found as a current one. ARemoved is true only when the result comes from the removed
// ones; an empty or unknown ID gives null and false.
TLeverancier* TFormLeveranciers::FindSupplier(const QString& AID, bool& ARemoved) const {
    ARemoved = false;
    if (AID.isEmpty()) {
        return nullptr;
    }
    if (TLeverancier* l = ProgramContext().Leveranciers().Supplier(AID)) {
        return l;
    }
    TLeverancier* removed = ProgramContext().ObsoleteLeveranciers().Supplier(AID);
    ARemoved = removed != nullptr;
    return removed;
}

// InitScreen sizes the contact groups only when there is a supplier, and resets their rows once
// more after that. The heights are therefore set last, for null as well.
void TFormLeveranciers::SetLeverancier(TLeverancier* ALeverancier) {
    FLeverancier = ALeverancier;
    InitScreen(ALeverancier);
    SetPanelHeights(ALeverancier);
}

void TFormLeveranciers::SetInputFormObject(void* AObject) {
    TFormBaseParent::SetInputFormObject(AObject);
    const auto* l = static_cast<const TLeverancier*>(AObject);
    // Compares addresses, not IDs: a loose supplier that is still being entered counts as outside
    // the register, even if one with the same ID is in it. Null gives false.
    FObjectInRegister = l && ProgramContext().Leveranciers().Supplier(l->ID()) == l;
}

// Showing ---------------------------------------------------------------------

void TFormLeveranciers::showEvent(QShowEvent* AEvent) {
    // The form type is applied at the first show only; a later show must not repeat the set-up.
    if (!FModeApplied) {
        FModeApplied = true;
        switch (FormType()) {
        case tSelectForm:
            setWindowTitle(QStringLiteral("Selecteer Leverancier"));
            PageControl->hide();
            // The fourth column must exist before FillStringGrid runs below, because its column
            // count decides whether company names are filled in.
            StringGrid->SetColCount(4);
            StringGrid->SetCells(3, 0, QStringLiteral("Bedrijf"));
            break;
        case tInputForm:
            setWindowTitle(QStringLiteral("Aanmaken Nieuwe Leverancier"));
            HidePartyUpDowns(FGroups);
            edTarvoref->setReadOnly(false);
            GeneralPanelRight->hide();
            Memo->setMinimumHeight(145);
            break;
        case tShowForm:
            setWindowTitle(QStringLiteral("Leverancier Info"));
            HidePartyUpDowns(FGroups);
            PageControl->setTabVisible(1, false);
            SetPartyReadOnly(PageControl, Memo, FAddress);
            GeneralPanelRight->hide();
            break;
        default:
            break;
        }
        const bool input = FormType() == tInputForm;
        // Only the input window shows the reference box. In the register the reference is edited
        // in column 2 of the grid.
        pnlShortRef->setVisible(input);
    }
    // The list is read again at each show, so suppliers added or removed in the meantime are
    // followed.
    if (FormType() == tRegularForm || FormType() == tSelectForm) {
        Guarded([this] { FillStringGrid(); });
    }
    TFormBaseParent::showEvent(AEvent);
    // Comes after the base class has shown the form, so that the focus ends up in the reference
    // box.
    if (FormType() == tInputForm) {
        edShortRef->setFocus();
    }
}

int TFormLeveranciers::GetDefault192DPIWidth() const {
    return PartyFormWidth(*this, 1500);
}

int TFormLeveranciers::GetDefault192DPIHeight() const {
    return FormType() == tSelectForm ? 1600 : 1200;
}

// Column 1 gets width 0 in both layouts: the ID is not seen, but it must stay in the grid because
// RegisterID reads it.
void TFormLeveranciers::SetColumnWidths() {
    StringGrid->SetWholeTextCol(3, StringGrid->ColCount() == 4); // the supplier's name
    if (StringGrid->ColCount() == 4) {
        // Wide enough for a bold twelve-character reference.
        SetColWidthsFrom192DPI(StringGrid, {80, 0, 300, 480});
    } else {
        SetColWidthsFrom192DPI(StringGrid, {80, 0, 1120});
    }
}

// The list ---------------------------------------------------------------------

void TFormLeveranciers::FillStringGrid() {
    // The suppliers to show are collected first, since their number sets the rows to prepare. A
    // supplier whose ID is bad is still listed and is also named in the warning at the end; a
    // hidden one is skipped.
    TStringGrid::TSuspendSelect suspend(StringGrid);
    const TLeveranciers& list = ProgramContext().Leveranciers();
    const int vmeID = ActiveVMEID();
    const bool withName = StringGrid->ColCount() == 4;
    QList<const TLeverancier*> shown;
    QStringList badIDs;
    for (int i = 0; i < list.Count(); ++i) {
        const TLeverancier* l = list.Leverancier(i);
        switch (SupplierListing(l->ID(), vmeID)) {
        case TSupplierListing::BadID:
            badIDs << l->ID();
            shown << l;
            break;
        case TSupplierListing::Listed:
            shown << l;
            break;
        case TSupplierListing::Hidden:
            break;
        }
    }
    ClearPartyRows(StringGrid, shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        // Row 0 holds the headings, so the supplier at index 0 comes in row 1.
        const int row = i + 1;
        StringGrid->SetCells(0, row, QString::number(row));
        StringGrid->SetCells(1, row, shown[i]->ID());
        StringGrid->SetCells(2, row, shown[i]->ShortRef());
        if (withName) {
            StringGrid->SetCells(3, row, shown[i]->Naam());
        }
    }
    // With an empty list no supplier may stay behind in the editor, or a later save would still
    // write into it.
    if (shown.isEmpty()) {
        FLeverancier = nullptr;
        InitScreen(nullptr);
    }
    StringGrid->SetCurrentCell(1, 1);
    // FirstReport is asked only when there are bad IDs, and its answer decides whether the warning
    // appears.
    if (!badIDs.isEmpty() && RegisterHooks().FirstReport(BadSupplierIDsText(badIDs))) {
        ShowDlg(QString(), QString(), BadSupplierIDsText(badIDs), mtWarning, Btn(mbOK));
    }
}

void TFormLeveranciers::DrawSupplierCell(
    QPainter& P, int ACol, int ARow, const QRect& ARect, TGridDrawState AState,
    const std::function<void(QPainter&, int, int, const QRect&, TGridDrawState)>& ABase) {
    // Here own means drawn by this method, not the supplier of the VME. It covers the reference
    // and name columns below the headings, except for selected cells and the row being edited.
    const bool own = ACol >= 2 && ARow >= StringGrid->FixedRows() && !(AState & gdSelected) &&
                     !(StringGridInEditMode() && ARow == StringGrid->Row());
    bool removed = false;
    // A row whose ID is not found, such as one just inserted, also falls back on the base drawing.
    const TLeverancier* l = own ? FindSupplier(RegisterID(StringGrid, ARow), removed) : nullptr;
    if (!l) {
        if (ABase) {
            ABase(P, ACol, ARow, ARect, AState);
        }
        return;
    }
    const QPalette& pal = StringGrid->palette();
    QColor background = pal.color(QPalette::Base);
    QColor text = pal.color(QPalette::Text);
    QFont font = StringGrid->font();
    switch (SupplierLook(*l, removed, ActiveVMEID())) {
    case TSupplierLook::Removed:
        text = Qt::red;
        break;
    case TSupplierLook::Own:
        font.setBold(true);
        text = QColor(0, 0, 128);
        break;
    case TSupplierLook::Unused:
        text = QColor(128, 128, 128);
        background = QColor(244, 247, 252);
        break;
    case TSupplierLook::Normal:
        text = Qt::black;
        break;
    }
    // The base drawing is not called for these cells, so the background must be filled here before
    // the text.
    P.fillRect(ARect, background);
    P.setFont(font);
    P.setPen(text);
    P.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, StringGrid->Cells(ACol, ARow));
}

// Rows and the editor -------------------------------------------------------------

void TFormLeveranciers::LoadExtraData(int ARow) {
    // The info window is filled from outside through a supplier, not from a grid row, and the
    // heading row has no supplier.
    if (FormType() == tShowForm || ARow < StringGrid->FixedRows()) {
        return;
    }
    Guarded([&] {
        bool removed = false;
        TLeverancier* l = nullptr;
        // In the input form no supplier is looked up, so l stays null and the editor is cleared.
        if (FormType() != tInputForm) {
            l = FindSupplier(RegisterID(StringGrid, ARow), removed);
        }
        FLeverancier = l;
        if (l) {
            // The ID in the row and that of the supplier found must be equal to the letter;
            // otherwise the editor is not filled.
            if (FormType() != tInputForm && RegisterID(StringGrid, ARow) != l->ID()) {
                throw EMervaloError(QStringLiteral("Error 723: Leverancier-IDs komen niet overeen"));
            }
            StringGrid->SetCells(2, ARow, l->ShortRef());
            // Only the register fills the editor here; the picker has it hidden.
            if (FormType() == tRegularForm) {
                ShowSupplierEditor(l);
                SetEditText(edTarvoref, l->TarvoRef());
            }
        } else {
            InitScreen(nullptr);
        }
        const bool own = IsOwnSupplier(l);
        if (own) {
            // The VME cannot be null here: IsOwnSupplier is true only when ActiveVMEID is not 0,
            // and that needs an active VME.
            const TVME* vme = ProgramContext().ActiveVME();
            lblZichtrekening->setText(vme->NaamZichtRekening());
            lblSpaarRekening->setText(vme->NaamSpaarRekening());
        }
        // For the VME's own supplier the first two accounts are locked and labelled with the names
        // of the VME's current and savings accounts, and the number of account rows cannot be
        // changed. These settings are made for every row, so they are undone when another supplier
        // is selected.
        pnlRekening->UpDown()->setVisible(!own && FormType() == tRegularForm);
        pnlRekening->Edit(1)->setEnabled(!own);
        pnlRekening->Edit(2)->setEnabled(!own);
        lblZichtrekening->setVisible(own);
        lblSpaarRekening->setVisible(own);
    });
}

void TFormLeveranciers::InitScreen(void* AObject) {
    const auto* l = static_cast<const TLeverancier*>(AObject);
    ResetPartyContactRows(FGroups);
    if (l) {
        ShowSupplierEditor(l);
        ResetPartyContactRows(FGroups);
        // ShowSupplierEditor leaves the short reference and edTarvoref alone, so they are filled
        // here. LoadExtraData fills only the second itself, as its reference stands in the grid.
        SetEditText(edShortRef, l->ShortRef());
        SetEditText(edTarvoref, l->TarvoRef());
        return;
    }
    ClearPartyEditor(PageControl, FGroups, FAddress, Memo);
}

void TFormLeveranciers::ShowSupplierEditor(const TLeverancier* L) {
    // InitScreen does not call back here for null, so the two methods cannot loop.
    if (!L) {
        InitScreen(nullptr);
        return;
    }
    SetEditText(edBedrijf, L->Naam());
    SetEditText(edZaakvoerder, L->Zaakvoerder());
    ShowAddress(FAddress, *L);
    SetEditText(edURL, L->URL());
    ShowContactSlots(FGroups, *L);
    SetMemoText(Memo, L->ExtraInfo());
    SetPanelHeights(L);
}

void TFormLeveranciers::SetPanelHeights(const TLeverancier* L) {
    SizeContactGroups(FGroups, L, 1, false);
}

// The counterpart of ShowSupplierEditor: each box overwrites its field, so a box left empty
// empties the field. Text is stored without outer spaces, except for the memo, which is kept
// exactly as typed.
void TFormLeveranciers::StoreSupplierEditor(TLeverancier* L) {
    if (!L) {
        return;
    }
    // Outside the input window the reference box is hidden and may hold an old value;
    // SaveExtraData takes the reference from the grid instead.
    if (FormType() == tInputForm) {
        L->SetShortRef(edShortRef->text().trimmed());
    }
    L->SetNaam(edBedrijf->text().trimmed());
    L->SetZaakvoerder(edZaakvoerder->text().trimmed());
    StoreAddress(FAddress, *L);
    L->SetURL(edURL->text().trimmed());
    // Hidden rows keep what was loaded into them, so they are stored as they stand.
    StoreContactSlots(FGroups, *L, false);
    L->SetExtraInfo(Memo->toPlainText());
    L->SetTarvoRef(edTarvoref->text().trimmed());
    // The supplier with ID 0 is reported to the hook after all fields are stored, so the hook sees
    // the new values.
    if (L->ID().trimmed() == QStringLiteral("0")) {
        RegisterHooks().SyndicusStored(*L);
    }
}

void TFormLeveranciers::SaveExtraData(int ARow) {
    // Only the register stores rows; a picker or info window leaves the suppliers unchanged.
    if (FormType() != tRegularForm || ARow < StringGrid->FixedRows()) {
        return;
    }
    Guarded([&] {
        TLeveranciers& list = ProgramContext().Leveranciers();
        const QString id = RegisterID(StringGrid, ARow);
        // A row without an ID is normal only while there are no suppliers at all, when the grid
        // still shows one blank row. With suppliers present it is an error.
        if (id.isEmpty()) {
            if (list.Count() > 0) {
                throw EMervaloError(QStringLiteral("Error 312: LEVERANCIER ID cannot be empty"));
            }
            return;
        }
        if (FLeverancier) {
            FLeverancier->SetShortRef(StringGrid->Cells(2, ARow).trimmed());
            StoreSupplierEditor(FLeverancier);
            if (IsOwnSupplier(FLeverancier)) {
                // Called after both the grid and the editor are stored, so the hook receives the
                // complete supplier.
                RegisterHooks().OwnSupplierStored(*FLeverancier);
            }
            return;
        }
        const QString ref = StringGrid->Cells(2, ARow).trimmed();
        // A new row becomes a supplier only once it has a reference that IsLeverancier does not
        // know yet. Until then nothing is created from it.
        if (ref.isEmpty() || list.IsLeverancier(ref)) {
            return;
        }
        auto l = std::make_unique<TLeverancier>(id, ref);
        StoreSupplierEditor(l.get());
        // The pointer is taken before the move, because l is empty afterwards. The register owns
        // the supplier from then on.
        FLeverancier = l.get();
        list.AddLeverancier(std::move(l));
        RecordAdded(ARow);
    });
}

void TFormLeveranciers::SaveDataToMemory() {
    // The selected row is stored first, as its editor may hold text that is not in the supplier
    // yet.
    SaveExtraData(StringGrid->Row());
    if (DataChanged()) {
        ProgramContext().SetSaveOptions({soLeveranciers});
    }
}

void TFormLeveranciers::closeEvent(QCloseEvent* AEvent) {
    TFormBaseParent::closeEvent(AEvent);
    // The base class may refuse to close, so the sort waits for its decision. References edited in
    // the grid get their place in the order only here.
    if (AEvent->isAccepted() && FormType() == tRegularForm) {
        Guarded([] { ProgramContext().Leveranciers().SortOnReference(); });
    }
}

// A row just inserted has no FLeverancier, so nothing is stored for it here; SaveExtraData later
// creates its supplier from the cell.
void TFormLeveranciers::StoreGridShortRef() {
    // A reference confirmed as it was is no change.
    const QString ref = StringGrid->Cells(2, StringGrid->Row()).trimmed();
    if (FLeverancier && FLeverancier->ShortRef() != ref) {
        FLeverancier->SetShortRef(ref);
        SetDataChanged(true);
    }
}

// Checks only a reference cell in edit mode; everything else counts as valid. A refusal shows its
// message from here, so callers need not report it and should not call this twice for one key.
bool TFormLeveranciers::GridCellValid(int ACol, int ARow) const {
    if (ACol != 2 || ARow < StringGrid->FixedRows() || !StringGridInEditMode()) {
        return true;
    }
    // The row's ID goes along with the reference, because its supplier may already be in the
    // register itself.
    const QString message = ValidateShortRef(ProgramContext().Leveranciers(), RegisterID(StringGrid, ARow),
                                             StringGrid->Cells(2, ARow).trimmed());
    if (message.isEmpty()) {
        return true;
    }
    StringGrid->setFocus();
    ShowDlg(QString(), QString(), message, mtError, Btn(mbOK));
    return false;
}

// Commands ------------------------------------------------------------------------

void TFormLeveranciers::NewSupplierClick() {
    SetStringGridInEditMode(false);
    std::unique_ptr<TLeverancier> created = AskNewParty<TLeverancier>(*this);
    // Null means that the input window gave no supplier, and the list stays as it was.
    if (!created) {
        return;
    }
    // The ID is copied before the move leaves created empty. After the sort it is also the only
    // way to find the new row, as the supplier may have landed anywhere in the list.
    const QString id = created->ID();
    TLeveranciers& list = ProgramContext().Leveranciers();
    list.AddLeverancier(std::move(created));
    list.SortOnReference();
    SelectNewParty(*this, id);
    SetDataChanged(true);
}

void TFormLeveranciers::InsertSupplierClick() {
    // The base stores the supplier shown and loads the new row, which has none.
    SpdBtn_InsertClick();
    // The base insert may not have led to a new row. An ID is given only when the grid is in edit
    // mode and the row has none, so an existing ID is not overwritten.
    if (StringGridInEditMode() && RegisterID(StringGrid, StringGrid->Row()).isEmpty()) {
        const TProgramContext& context = ProgramContext();
        // The removed suppliers are taken into account too: FindSupplier searches both registers
        // by ID, so a reused ID would make two suppliers hard to tell apart.
        StringGrid->SetCells(1, StringGrid->Row(),
                             context.Leveranciers().GetNewleverancierID(context.ObsoleteLeveranciers()));
    }
}

void TFormLeveranciers::DeleteSupplierClick() {
    FLeverancierID = RegisterID(StringGrid, StringGrid->Row());
    bool removed = false;
    const TLeverancier* l = FindSupplier(FLeverancierID, removed);
    // Only a supplier still in the register is checked against the invoices. A new row that was
    // never stored has nothing to check.
    if (l && !removed) {
        const TDeleteRefusal refusal = LeverancierDeleteRefusal(*l, ProgramContext().Facturen());
        if (refusal.Refused()) {
            ShowDlg(refusal.Header, refusal.Title, refusal.Text, mtWarning, Btn(mbOK));
            return;
        }
    }
    // The confirmation names the short reference.
    SetGridIDCol(2);
    spdbtn_DeleteClick();
    // Column 1 must be the ID column again once the base delete is done; column 2 served only for
    // its question.
    SetGridIDCol(1);
}

bool TFormLeveranciers::DeleteObject() {
    // A row without a supplier has nothing to remove from the register, so true lets the deletion
    // go on.
    if (!FLeverancier) {
        return true;
    }
    TProgramContext& context = ProgramContext();
    // The ID is copied first, since it is still needed after the pointer is cleared.
    const QString id = FLeverancier->ID();
    // A supplier added since the save was never written: no removed copy of it is kept
    // for the suppliers workbook.
    if (!AddedSinceSave(StringGrid->Row())) {
        // The copy is made while the supplier still exists; after DeleteLeverancier it could not
        // be read any more.
        context.ObsoleteLeveranciers().AddObject(
            id, RemovedLeverancierCopy(*FLeverancier, RegisterHooks().CurrentTime()));
    }
    // Cleared before the supplier goes, so nothing called from here on can store into a deleted
    // object.
    FLeverancier = nullptr;
    context.Leveranciers().DeleteLeverancier(id);
    return true;
}

void TFormLeveranciers::BitBtnInputOkClick() {
    auto* object = static_cast<TLeverancier*>(InputFormObject());
    const QString ref = edShortRef->text().trimmed();
    // A supplier given to the window is checked under its own ID, a new one with an empty ID. On
    // refusal the window stays open with all that was typed, and no supplier is created.
    const QString message =
        ValidateShortRef(ProgramContext().Leveranciers(), object ? object->ID() : QString(), ref);
    if (!message.isEmpty()) {
        edShortRef->setFocus();
        ShowDlg(QString(), QString(), message, mtError, Btn(mbOK));
        return;
    }
    // A supplier already held by the window is filled again rather than replaced. A new one is not
    // added to the register here; NewSupplierClick does that once the window has closed.
    TLeverancier* l = object ? object : new TLeverancier(ref);
    StoreSupplierEditor(l);
    SetGridID(l->ID());
    // Also sets FObjectInRegister again, which is false for a supplier just created.
    SetInputFormObject(l);
    accept();
}

void TFormLeveranciers::SpdBtnSearchCountryClick() {
    // Closing the picker without a choice does not mark the data as changed.
    if (PickCountry(this, FAddress)) {
        SetDataChanged(true);
    }
}

void TFormLeveranciers::spdBtnURLClick() {
    const QString text = edURL->text().trimmed();
    if (text.isEmpty()) {
        return;
    }
    const QUrl url = BrowserURL(text);
    // Text that gives no usable address is quoted in a warning, and the hook that opens the
    // browser is not called.
    if (!url.isValid() || url.isEmpty()) {
        ShowDlg(QString(), QString(),
                QStringLiteral("\"") + text + QStringLiteral("\" is geen webadres en wordt niet geopend."),
                mtWarning, Btn(mbOK));
        return;
    }
    RegisterHooks().OpenURL(url);
}
