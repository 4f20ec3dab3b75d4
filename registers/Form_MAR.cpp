/*
 * Shows the chart of accounts in a grid and writes an edited grid back to it. The number of
 * columns tells the two uses apart: four with the type for editing, three for the picker, and
 * several methods test that count instead of the form type. The grid is a copy of the chart,
 * filled at each show; edits stay in it until SaveDataToMemory checks and applies them. Accounts
 * in use are guarded at three points: when a number is retyped, when a row is deleted and when the
 * rows are applied.
 */
#include "Form_MAR.h"

#include "Unit_Dlg.h"
#include "Unit_EditorParts.h"
#include "Unit_GridHelpers.h"
#include "Unit_MAR.h"
#include "Unit_MARLogic.h"
#include "Unit_ProgramContext.h"
#include "Unit_StrCompare.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>

namespace {
const QColor cInfoBk(255, 255, 225);
} // namespace

TFormMAR::TFormMAR(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Minimum Algemeen Rekeningstelsel"));
    SetFormTitel(QStringLiteral("Algemene Rekeningen"));
    {
        // The guard lasts until the closing brace, so it covers both the resizing and the first
        // cell texts.
        TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetColCount(4);
        StringGrid->SetFixedCols(1);
        StringGrid->SetFixedRows(1);
        // One row for the headings plus one per account, with at least one data row: 0 accounts
        // give 2 rows, 5 give 6.
        StringGrid->SetRowCount(std::max(2, ProgramContext().MARList().Count() + 1));
        StringGrid->SetCells(1, 0, QStringLiteral("Referentie"));
        StringGrid->SetCells(2, 0, QStringLiteral("Omschrijving"));
        StringGrid->SetCells(3, 0, QStringLiteral("Type"));
        StringGrid->SetCells(0, 1, QStringLiteral("1"));
    }
    // Column 1, the account number, identifies a row, hence both mandatory and unique. It sorts as
    // text, while the type in column 3 is registered as an integer.
    SetGridIDCol(1);
    SpecialCols().AddMandatoryCol(1);
    SpecialCols().AddUniqueCol(1);
    SpecialCols().AddStrSortCol(1);
    SpecialCols().AddMandatoryCol(2);
    SpecialCols().AddNumCol(3, c_Integer);
    FNumericSearchCol = 1;

    // Title lines (a type other than 0) stand out on the tooltip colour.
    auto baseDraw = StringGrid->OnDrawCell;
    // Wraps the handler already in place, kept by value in baseDraw, so the usual drawing still
    // happens first and may also be absent.
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& P, int ACol, int ARow, const QRect& ARect,
                                              TGridDrawState AState) {
        if (baseDraw) {
            baseDraw(P, ACol, ARow, ARect, AState);
        }
        // The row numbers, the headings and selected cells keep the usual drawing; painting over a
        // selected cell would hide the selection.
        if (ACol == 0 || ARow < StringGrid->FixedRows() || (AState & gdSelected)) {
            return;
        }
        // The type comes from the chart, not from column 3, so a type just typed changes the
        // colour only once the rows are applied. A number the chart does not know gives null and
        // no colour.
        const TMAR* mar = ProgramContext().MARList().MAR(StringGrid->Cells(1, ARow).trimmed());
        if (mar && mar->RekeningType() != 0) {
            // The fill covers the text already drawn, so the text has to be drawn again after it.
            P.fillRect(ARect, cInfoBk);
            P.setPen(StringGrid->palette().color(QPalette::Text));
            P.setFont(StringGrid->font());
            P.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       StringGrid->Cells(ACol, ARow));
        }
    };
}

void TFormMAR::showEvent(QShowEvent* AEvent) {
    // Done once, at the first show, when the form type is read. Dropping the type column here has
    // to come before FillStringGrid, which asks for rows that match the column count.
    if (!FModeApplied) {
        FModeApplied = true;
        if (FormType() == tSelectForm) {
            setWindowTitle(QStringLiteral("Selecteer Rekening"));
            StringGrid->SetColCount(3);
        }
    }
    FillStringGrid();
    cbLiveSearch->setChecked(true);
    TFormBaseParent::showEvent(AEvent);
    // Set after the base handler, so that this title is the one that stands.
    generalLabelTitle->setText(QStringLiteral("Overzicht Algemene Rekeningen"));
}

void TFormMAR::FillStringGrid() {
    TStringGrid::TSuspendSelect suspend(StringGrid);
    const QList<QStringList> rows = MARRows(ProgramContext().MARList(), StringGrid->ColCount() == 4);
    StringGrid->SetRowCount(std::max<int>(2, rows.size() + 1));
    // An empty chart still leaves one data row that the loop below never reaches; without this it
    // would keep its old texts.
    StringGrid->SetRowTexts(1, QStringList(StringGrid->ColCount(), QString()));
    StringGrid->SetCells(0, 1, QStringLiteral("1"));
    for (int i = 0; i < rows.size(); ++i) {
        // Each entry starts at the account number, so the row number goes in front: rows[0] lands
        // in grid row 1 with "1" in column 0.
        StringGrid->SetRowTexts(i + 1, QStringList{QString::number(i + 1)} + rows[i]);
    }
}

QList<QStringList> TFormMAR::GridRows() const {
    return GridDataRows(*this, false);
}

void TFormMAR::DefaultSort() {
    SortFormRows(*this, false, SortMARRows);
}

bool TFormMAR::GridCellValid(int ACol, int ARow) const {
    if (ARow < StringGrid->FixedRows() || StringGrid->ColCount() < 4 || !StringGridInEditMode()) {
        return true;
    }
    if (ACol == 1) {
        // MemValue() is the number from before the typing. Only a real change is checked, and the
        // check is on the old number, since that is the one other data may refer to.
        const QString before = MemValue().trimmed();
        const QString refusal = SameText(before, StringGrid->Cells(1, ARow).trimmed())
                                    ? QString()
                                    : MARInUseRefusal(ProgramContext(), before);
        if (!refusal.isEmpty()) {
            // The number goes back before the message: the grid, left for the box, is
            // found as it was.
            StringGrid->SetCells(1, ARow, MemValue());
            ShowDlg(QString(), QString(), refusal, mtWarning, Btn(mbClose));
        }
        // True even after a refusal: the old number is back in the cell, which makes it valid
        // again.
        return true;
    }
    if (ACol != 3) {
        return true;
    }
    uint8_t type = 0;
    // Only a number outside the range holds the user in the cell; the other parse results pass,
    // and the parsed value itself is not used here.
    if (ParseRekeningType(StringGrid->Cells(3, ARow), type) != TRekeningTypeParse::OutOfRange) {
        return true;
    }
    StringGrid->setFocus();
    ShowDlg(QString(), QString(), RekeningTypeRangeText(StringGrid->Cells(3, ARow)), mtError, Btn(mbOK));
    return false;
}

bool TFormMAR::DeleteRefused() {
    const int row = StringGrid->Row();
    QString refusal = MARInUseRefusal(ProgramContext(), StringGrid->Cells(1, row));
    // A number being typed over: the row still stands for the account it was entered with.
    if (refusal.isEmpty() && StringGridInEditMode() && StringGrid->Col() == 1) {
        refusal = MARInUseRefusal(ProgramContext(), MemValue());
    }
    if (refusal.isEmpty()) {
        return false;
    }
    ShowDlg(QString(), QString(), refusal, mtWarning, Btn(mbClose));
    return true;
}

// Gives permission only: the account leaves the chart when SaveDataToMemory applies the remaining
// rows.
bool TFormMAR::DeleteObject() {
    return !DeleteRefused();
}

void TFormMAR::SaveDataToMemory() {
    // Only an edited chart is rebuilt: its records stay as they are while nothing changed.
    if (FormType() != tRegularForm || StringGrid->ColCount() < 4 || !DataChanged()) {
        return;
    }
    // Typing that came back to what the chart holds changed nothing: the chart keeps its
    // records and its order, and nothing is left to save.
    if (!MARRowsChangeChart(ProgramContext().MARList(), GridRows())) {
        return;
    }
    // However the rows were changed, an account in use is never dropped from the chart.
    if (const QString inUse = RemovedMARInUseRefusal(ProgramContext(), GridRows()); !inUse.isEmpty()) {
        ShowDlg(QString(), QString(), inUse, mtWarning, Btn(mbClose));
        return;
    }
    // An empty text means the rows were applied. With a refusal the method returns before the
    // chart is marked for saving.
    const QString refused = ApplyMARRows(ProgramContext().MARList(), GridRows());
    if (!refused.isEmpty()) {
        ShowDlg(QString(), QString(), refused, mtError, Btn(mbOK));
        return;
    }
    ProgramContext().SetSaveOptions({soMAR});
}

void TFormMAR::SetColumnWidths() {
    if (StringGrid->ColCount() == 3) {
        SetColWidthsFrom192DPI(StringGrid, {80, 220, 1400});
    } else {
        SetColWidthsFrom192DPI(StringGrid, {80, 220, 1200, 100});
    }
}

int TFormMAR::GetDefault192DPIWidth() const {
    switch (FormType()) {
    case tSelectForm:
        return 1500 + GeneralPanelLeft->maximumWidth();
    case tInputForm:
        return 1500 + GeneralPanelRight->maximumWidth();
    default:
        return 1400;
    }
}

int TFormMAR::GetDefault192DPIHeight() const {
    return 1200;
}
