#include "Form_Rubrieken.h"

#include "Unit_Dagboeken.h"
#include "Unit_Dlg.h"
#include "Unit_GridHelpers.h"
#include "Unit_ModelContext.h"
#include "Unit_ProgramContext.h"
#include "Unit_RubriekenRows.h"
#include "Unit_ScreenHelpers.h"

#include <QToolButton>

namespace {
constexpr int cRubriekNaamCol = 1;
}

TFormRubrieken::TFormRubrieken(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setObjectName(QStringLiteral("FormRubrieken"));
    setWindowTitle(QStringLiteral("KavelType"));
    SetFormTitel(QStringLiteral("KavelType"));
    StringGrid->SetColCount(2);
    StringGrid->SetFixedRows(1);
    StringGrid->SetFixedCols(1);
    StringGrid->SetCells(0, 0, QStringLiteral("Nr"));
    StringGrid->SetCells(cRubriekNaamCol, 0, QStringLiteral("Rubriek"));
    SpecialCols().AddUniqueCol(cRubriekNaamCol);
    const TRubrieken& rubrieken = ModelContext().Rubrieken();
    StringGrid->SetRowCount(std::max(2, rubrieken.Count() + 1));
    for (int i = 0; i < rubrieken.Count(); ++i) {
        StringGrid->SetCells(0, i + 1, QString::number(i + 1));
        StringGrid->SetCells(cRubriekNaamCol, i + 1, rubrieken.Strings(i));
    }
    // The delete button only on rows that may change; Delete on "Kavel" gives it back.
    auto baseSelect = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, baseSelect](int ACol, int ARow, bool& ACanSelect) {
        baseSelect(ACol, ARow, ACanSelect);
        if (ACanSelect) {
            UpdateDeleteButton(ARow);
        }
    };
    auto baseKey = StringGrid->OnKeyDown;
    StringGrid->OnKeyDown = [this, baseKey](int& AKey, Qt::KeyboardModifiers AShift) {
        const int row = StringGrid->Row();
        if (IsProtectedRubriek(MemValue()) && IsProtectedRow(row)) {
            if (AKey == Qt::Key_Delete) {
                StringGrid->SetCells(cRubriekNaamCol, row, QStringLiteral("Kavel"));
                AKey = 0;
                return;
            }
            if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && StringGridInEditMode()) {
                SetStringGridInEditMode(false);
                AKey = 0;
                return;
            }
        }
        baseKey(AKey, AShift);
    };
}

void TFormRubrieken::showEvent(QShowEvent* AEvent) {
    if (FormType() == tSelectForm) {
        setWindowTitle(QStringLiteral("Selecteer Type Kavel"));
    }
    TFormBaseParent::showEvent(AEvent);
}

bool TFormRubrieken::IsProtectedRow(int ARow) const {
    return ARow >= StringGrid->FixedRows() && IsProtectedRubriek(StringGrid->Cells(cRubriekNaamCol, ARow));
}

bool TFormRubrieken::GridCellEditable(int ACol, int ARow) const {
    return !IsProtectedRow(ARow) && TFormBaseParent::GridCellEditable(ACol, ARow);
}

bool TFormRubrieken::DeleteLine() {
    return !IsProtectedRow(StringGrid->Row()) && TFormBaseParent::DeleteLine();
}

// Every way to delete a row asks this first, also the one for the register's only row,
// which clears the row rather than removing it.
bool TFormRubrieken::DeleteRefused() {
    const int row = StringGrid->Row();
    const QString refusal = row >= StringGrid->FixedRows()
                                ? RubriekDeleteRefusal(StringGrid->Cells(cRubriekNaamCol, row))
                                : QString();
    if (!refusal.isEmpty()) {
        ShowDlg(QString(), QString(), refusal, mtWarning, Btn(mbClose));
    }
    return !refusal.isEmpty();
}

void TFormRubrieken::LoadExtraData(int ARow) {
    FRowName = StringGrid->Cells(cRubriekNaamCol, ARow);
    UpdateDeleteButton(ARow);
}

void TFormRubrieken::UpdateDeleteButton(int ARow) {
    spdbtn_Delete->setEnabled(FormEditable() && !IsProtectedRow(ARow) && !StringGridInEditMode());
}

void TFormRubrieken::SaveExtraData(int ARow) {
    if (!IsDocked() || ARow < StringGrid->FixedRows() || ARow >= StringGrid->RowCount()) {
        return;
    }
    const QString name = StringGrid->Cells(cRubriekNaamCol, ARow);
    UpdateRubriekenInKavels(FRowName, name);
    FRowName = name;
}

void TFormRubrieken::UpdateRubriekenInKavels(const QString& OldVal, const QString& NewVal) {
    if (OldVal.trimmed().isEmpty()) {
        return; // a new row: no lot carries it yet
    }
    if (::UpdateRubriekenInKavels(ModelContext().Kavels(), OldVal, NewVal) > 0) {
        ModelContext().SetSaveOptions({soKavels});
    }
}

void TFormRubrieken::SaveDataToMemory() {
    // A rename still in the current row reaches the lots before the list is taken, so
    // that a save writes both with the new name.
    SaveExtraData(StringGrid->Row());
    TContextHooks* hooks = HasProgramContext() ? &ProgramContext().Hooks() : nullptr;
    if (hooks) {
        hooks->ShowStatus(0, QStringLiteral("Saving data..."));
    }
    const QStringList held = RegisterNames();
    RubriekenFromRows(ModelContext().Rubrieken(), GridNames());
    if (hooks) {
        hooks->ShowStatus(0, QString());
    }
    // The types keep the order the list shows them in, also one the user sorted them into
    // with a click on the title: that order is saved as any change.
    if (DataChanged() || RegisterNames() != held) {
        ModelContext().SetSaveOptions({soRubrieken});
    }
}

QStringList TFormRubrieken::GridNames() const {
    QStringList names;
    for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount(); ++r) {
        const QString name = StringGrid->Cells(cRubriekNaamCol, r).trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

QStringList TFormRubrieken::RegisterNames() const {
    const TRubrieken& rubrieken = ModelContext().Rubrieken();
    QStringList names;
    for (int i = 0; i < rubrieken.Count(); ++i) {
        names << rubrieken.Strings(i);
    }
    return names;
}

// Sorted, the list differs from the register where its order does; sorted back, it is the
// register again and holds no change.
void TFormRubrieken::GridSorted() {
    SetDataChanged(GridNames() != RegisterNames());
}

void TFormRubrieken::SetColumnWidths() {
    StringGrid->SetColWidths(0, 80 * LogicalPPI(this) / 192);
    LastColumnWidth(StringGrid, 0, true);
}

void TFormRubrieken::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    SetColumnWidths();
}
