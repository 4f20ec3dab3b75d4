/*
 * Lets the user edit the list of cost classes, each with a name and an expected total, in a grid
 * of the register form. FillGrid copies the classes from the model into the grid and hangs a
 * TStrClass on each name cell, which keeps the class's index and stored name while the visible
 * text is edited. Moving a row carries that object along, so a renamed or moved row can still be
 * matched to its class. SaveDataToMemory gathers the rows, applies them to the model and writes
 * the resulting identities back to the grid. Rows whose object has index 0 are fixed classes and
 * are largely locked.
 */
#include "Form_KostKlassen.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"
#include "Unit_RegisterForms.h"

#include <QToolButton>

namespace {
constexpr int cKlasseNaamCol = 1;
constexpr int cQuotiteitCol = 2;
// Row 0 is the header, and the move buttons leave rows 1 and 2 in place: row 4 can move up to 3,
// but row 3 can't move up.
constexpr int cFirstVariableRow = 3;
constexpr int cLeftPanel192 = 100;
constexpr int cRightPanel192 = 20;
} // namespace

TFormKostKlassen::TFormKostKlassen(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setObjectName(QStringLiteral("FormKostKlassen"));
    setWindowTitle(QStringLiteral("VerdeelSleutels"));
    SetFormTitel(QStringLiteral("VerdeelSleutels"));
    SetCanSort(false);
    StringGrid->SetColCount(3);
    StringGrid->SetFixedRows(1);
    StringGrid->SetFixedCols(1);
    StringGrid->SetCells(cKlasseNaamCol, 0, QStringLiteral("VerdeelSleutel"));
    StringGrid->SetCells(cQuotiteitCol, 0, QStringLiteral("Quotiteit"));
    SpecialCols().AddUniqueCol(cKlasseNaamCol);
    SpecialCols().AddNumCol(cQuotiteitCol, c_Integer);

    spdBtnUp = AddLeftPanelButton("spdBtnUp", QStringLiteral("Omhoog"), QStyle::SP_ArrowUp);
    SpdBtnDown = AddLeftPanelButton("SpdBtnDown", QStringLiteral("Omlaag"), QStyle::SP_ArrowDown);
    connect(spdBtnUp, &QToolButton::clicked, this, &TFormKostKlassen::spdBtnUpClick);
    connect(SpdBtnDown, &QToolButton::clicked, this, &TFormKostKlassen::SpdBtnDownClick);
    // Deleting a class first asks whether invoices are booked on it.
    disconnect(spdbtn_Delete, &QToolButton::clicked, nullptr, nullptr);
    // All earlier connections of this signal are gone, so a click runs the check first, and the
    // slot calls spdbtn_DeleteClick itself when nothing refuses.
    connect(spdbtn_Delete, &QToolButton::clicked, this, &TFormKostKlassen::spdbtn_DeleteKlasseClick);

    // Assigning OnSelectCell replaces the inherited handler, so a copy is kept and called first.
    // It can refuse the cell, and then the buttons keep their state.
    auto baseSelect = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, baseSelect](int ACol, int ARow, bool& ACanSelect) {
        baseSelect(ACol, ARow, ACanSelect);
        if (ACanSelect) {
            UpdateRowButtons(ARow);
        }
    };
    FillGrid();
    // Both buttons start disabled; UpdateRowButtons sets them once a cell is selected.
    spdbtn_Delete->setEnabled(false);
    SpdBtn_Insert->setEnabled(false);
}

TFormKostKlassen::~TFormKostKlassen() {
    // The grid's objects point into FStrClasses.
    for (int r = 0; r < StringGrid->RowCount(); ++r) {
        // The destructor body runs before the members are destroyed, so the pointers are cleared
        // while their objects still exist.
        StringGrid->SetObjects(cKlasseNaamCol, r, nullptr);
    }
}

void TFormKostKlassen::FillGrid() {
    const std::vector<TKostKlasseRow> rows = KostKlassenRows(ModelContext().KostKlassen());
    // At least one data row stays below the header: no classes give max(2, 1) = 2 rows, five
    // classes give 6.
    StringGrid->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (int i = 0; i < int(rows.size()); ++i) {
        const int r = i + 1;
        StringGrid->SetCells(0, r, QString::number(r));
        StringGrid->SetCells(cKlasseNaamCol, r, rows[size_t(i)].Naam);
        StringGrid->SetCells(cQuotiteitCol, r, rows[size_t(i)].Quotiteit);
        SetRowClass(r, true, rows[size_t(i)].Index, rows[size_t(i)].KlasseNaam);
    }
}

TStrClass* TFormKostKlassen::RowClass(int ARow) const {
    return StringGrid->ObjectAs<TStrClass>(cKlasseNaamCol, ARow);
}

// Gives the row's name cell its class identity, or clears it when AHasKlasse is false. An existing
// object is updated in place; otherwise a new one is made.
void TFormKostKlassen::SetRowClass(int ARow, bool AHasKlasse, int AIndex, const QString& ANaam) {
    if (!AHasKlasse) {
        StringGrid->SetObjects(cKlasseNaamCol, ARow, nullptr);
        return;
    }
    if (TStrClass* k = RowClass(ARow)) {
        k->SetIndex(AIndex);
        k->SetNaam(ANaam);
        return;
    }
    // FStrClasses owns the objects and the grid holds bare pointers. Growing the vector moves only
    // the unique_ptrs, so pointers already in the grid stay valid. Clearing a cell doesn't free
    // its object.
    FStrClasses.push_back(std::make_unique<TStrClass>(AIndex, ANaam));
    StringGrid->SetObjects(cKlasseNaamCol, ARow, FStrClasses.back().get());
}

std::vector<TKostKlasseRow> TFormKostKlassen::GridRows() const {
    std::vector<TKostKlasseRow> rows;
    for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount(); ++r) {
        TKostKlasseRow row;
        // Naam is the text as now typed, KlasseNaam the name last stored in the object. After
        // "Lift" is retyped as "Liften", the row carries both, with "Lift" as KlasseNaam.
        row.Naam = StringGrid->Cells(cKlasseNaamCol, r);
        row.Quotiteit = StringGrid->Cells(cQuotiteitCol, r);
        if (const TStrClass* k = RowClass(r)) {
            row.HasKlasse = true;
            row.Index = k->Index();
            row.KlasseNaam = k->Naam();
        }
        rows.push_back(row);
    }
    return rows;
}

void TFormKostKlassen::SaveDataToMemory() {
    std::vector<TKostKlasseRow> rows = GridRows();
    // Rows moved and moved back, or typed back to what they held, change nothing to save.
    const bool unchanged = KostKlassenRowsUnchanged(ModelContext().KostKlassen(), rows);
    try {
        ApplyKostKlassenRows(ModelContext(), rows);
    } catch (const EMervaloError& e) {
        // Nothing was applied: the registers stand as before the apply.
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
        return;
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        // The rows are written back as they stand after the apply, so the next save starts from
        // the current index and name. Element i belongs to grid row i + 1, because GridRows starts
        // below the single header row.
        SetRowClass(i + 1, rows[size_t(i)].HasKlasse, rows[size_t(i)].Index, rows[size_t(i)].KlasseNaam);
    }
    if (DataChanged() && !unchanged) {
        ModelContext().SetSaveOptions(TSaveOptions{soKavels, soFacturen});
    }
}

// The inherited check can only be narrowed here. A row without a class object is a new one and is
// editable, as is any class with a nonzero index.
bool TFormKostKlassen::GridCellEditable(int ACol, int ARow) const {
    if (!TFormBaseParent::GridCellEditable(ACol, ARow)) {
        return false;
    }
    const TStrClass* k = RowClass(ARow);
    if (!k || k->Index() != 0) {
        return true;
    }
    // Of the fixed classes only the expected total of "Algemeen" can change.
    return ACol == cQuotiteitCol && SameText(k->Naam(), cKostKlasseAlgemeen);
}

// True for a data row that is new or has a nonzero index; the header and rows outside the grid
// give false.
bool TFormKostKlassen::IsVariableRow(int ARow) const {
    const TStrClass* k = RowClass(ARow);
    return ARow >= StringGrid->FixedRows() && ARow < StringGrid->RowCount() && (!k || k->Index() != 0);
}

void TFormKostKlassen::UpdateRowButtons(int ARow) {
    const TStrClass* k = RowClass(ARow);
    const bool can = !k || (FormEditable() && k->Index() != 0);
    // While a cell is being edited both buttons are off, whatever the row holds.
    spdbtn_Delete->setEnabled(can && !StringGridInEditMode());
    SpdBtn_Insert->setEnabled(can && !StringGridInEditMode());
}

// Swaps name, total and class object of the two rows. Column 0 is left alone, so the row numbers
// stay in sequence. The object must move with its text, or the save would tie the name to another
// class.
void TFormKostKlassen::MoveRow(int AFrom, int ATo) {
    for (int c : {cKlasseNaamCol, cQuotiteitCol}) {
        const QString text = StringGrid->Cells(c, AFrom);
        StringGrid->SetCells(c, AFrom, StringGrid->Cells(c, ATo));
        StringGrid->SetCells(c, ATo, text);
    }
    void* object = StringGrid->Objects(cKlasseNaamCol, AFrom);
    StringGrid->SetObjects(cKlasseNaamCol, AFrom, StringGrid->Objects(cKlasseNaamCol, ATo));
    StringGrid->SetObjects(cKlasseNaamCol, ATo, object);
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetRow(ATo);
    }
    // FRow is set by hand because the selection was moved with selecting suspended.
    FRow = ATo;
    SetDataChanged(true);
    StringGrid->Invalidate();
}

void TFormKostKlassen::spdBtnUpClick() {
    const int row = StringGrid->Row();
    if (row > cFirstVariableRow && IsVariableRow(row)) {
        MoveRow(row, row - 1);
    }
}

void TFormKostKlassen::SpdBtnDownClick() {
    const int row = StringGrid->Row();
    // The last row has nothing below it to swap with: with RowCount 6, row 5 stays and row 4 can
    // move to 5.
    if (row >= cFirstVariableRow && row < StringGrid->RowCount() - 1 && IsVariableRow(row)) {
        MoveRow(row, row + 1);
    }
}

void TFormKostKlassen::spdbtn_DeleteKlasseClick() {
    const int row = StringGrid->Row();
    TKostKlasseRow klasse;
    klasse.Naam = StringGrid->Cells(cKlasseNaamCol, row);
    if (const TStrClass* k = RowClass(row)) {
        klasse.HasKlasse = true;
        klasse.Index = k->Index();
        klasse.KlasseNaam = k->Naam();
    }
    QString refusal;
    try {
        refusal = KostKlasseDeleteRefusal(ModelContext(), klasse);
    } catch (const EMervaloError& e) {
        // A failed check counts as a refusal: its message is shown and the row is kept.
        refusal = e.Message();
    }
    if (!refusal.isEmpty()) {
        ShowDlg(QString(), QString(), refusal, mtWarning, Btn(mbClose));
        return;
    }
    spdbtn_DeleteClick();
    // Deleting leaves a gap in the numbers of column 0, so the rows are renumbered, and the
    // buttons are set for the row that is now current.
    NumberGridRows(this);
    UpdateRowButtons(StringGrid->Row());
}

// Width at 192 DPI by form type, with the side panel added: 1300 for selecting, 1720 for input and
// 1520 for showing.
int TFormKostKlassen::GetDefault192DPIWidth() const {
    switch (FormType()) {
    case tSelectForm:
        return 1200 + cLeftPanel192;
    case tInputForm:
        return 1700 + cRightPanel192;
    case tShowForm:
        return 1500 + cRightPanel192;
    default:
        return 1400;
    }
}

int TFormKostKlassen::GetDefault192DPIHeight() const {
    return FormType() == tSelectForm ? 1600 : 1200;
}

void TFormKostKlassen::SetColumnWidths() {
    // The weights give number, name and total column a ratio of 1 : 10 : 5.
    SetColWidthsByWeight(StringGrid, {80, 800, 400});
}

void TFormKostKlassen::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    // The widths depend on the space available, so they are shared out again after the base class
    // has handled the new size.
    SetColumnWidths();
}
