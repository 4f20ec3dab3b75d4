/*
 * Builds the label and edit rows that the register editors share, fills them and reorders the rows
 * of a base form's grid. The row builders make their widgets without a parent and leave it to the
 * layout to give them one. The setters block signals while they write, so filling an editor from a
 * record does not look like typing by the user. The grid functions take column 0 as the row number
 * and column 1 as the record's ID.
 */
#include "Unit_EditorParts.h"

#include "Form_BaseParent.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_RegisterHooks.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QLineEdit* AddEditRow(QGridLayout* AGrid, int ARow, const QString& ACaption, const char* AName, int ASpan) {
    auto* label = new QLabel(ACaption);
    auto* edit = new QLineEdit();
    edit->setObjectName(QString::fromLatin1(AName));
    label->setBuddy(edit);
    AGrid->addWidget(label, ARow, 0);
    AGrid->addWidget(edit, ARow, 1, 1, ASpan);
    return edit;
}

QPlainTextEdit* AddMemoPanel(QWidget* APage, QVBoxLayout* ALayout, const char* APanelName,
                             int AMinimumHeight) {
    auto* panel = new QFrame(APage);
    panel->setObjectName(QString::fromLatin1(APanelName));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* lblMemo = new QLabel(QStringLiteral("Extra Info:"));
    lblMemo->setMinimumWidth(110);
    lblMemo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* memo = new QPlainTextEdit();
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setMinimumHeight(AMinimumHeight);
    row->addWidget(lblMemo);
    row->addWidget(memo, 1);
    ALayout->addWidget(panel);
    return memo;
}

void SetComboText(QComboBox* ACombo, const QString& AText) {
    const QSignalBlocker block(ACombo);
    // An editable box shows the stored text as it is: a label "gsm" is no item "Gsm",
    // which showing it would store in its place.
    const bool exact = ACombo->isEditable();
    // Stays -1 when nothing matches, which clears the selection; with duplicates the first match
    // wins.
    int found = -1;
    for (int i = 0; i < ACombo->count() && found < 0; ++i) {
        if (exact ? ACombo->itemText(i) == AText : SameText(ACombo->itemText(i), AText)) {
            found = i;
        }
    }
    ACombo->setCurrentIndex(found);
    // Written after the index, because choosing an index can replace the edit text; this way AText
    // shows even when it is no item.
    if (ACombo->isEditable()) {
        ACombo->setEditText(AText);
    }
}

void SetEditText(QLineEdit* AEdit, const QString& AText) {
    const QSignalBlocker block(AEdit);
    AEdit->setText(AText);
    // From here on the modified flag tells only of what the user types.
    AEdit->setModified(false);
}

void SetMemoText(QPlainTextEdit* AMemo, const QString& AText) {
    const QSignalBlocker block(AMemo);
    AMemo->setPlainText(AText);
    AMemo->document()->setModified(false);
}

void Guarded(const std::function<void()>& AStep) {
    // Only EMervaloError stops here; any other exception goes on to the caller.
    try {
        AStep();
    } catch (const EMervaloError& e) {
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbOK));
    }
}

namespace {
QLineEdit* NamedEdit(const char* AName) {
    auto* edit = new QLineEdit();
    edit->setObjectName(QString::fromLatin1(AName));
    return edit;
}
} // namespace

TAddressEdits AddAddressRows(QGridLayout* AGrid, int AFirstRow, int AStreetSpan) {
    TAddressEdits a;
    // The block takes four grid rows, r to r + 3, so whatever follows it starts at AFirstRow + 4.
    const int r = AFirstRow;
    a.Straat = AddEditRow(AGrid, r, QStringLiteral("Straat:"), "edStraat", AStreetSpan);
    AGrid->addWidget(new QLabel(QStringLiteral("Nr.:")), r + 1, 0);
    AGrid->addWidget(a.Nr = NamedEdit("edNr"), r + 1, 1);
    AGrid->addWidget(new QLabel(QStringLiteral("Bus:")), r + 1, 2);
    AGrid->addWidget(a.Bus = NamedEdit("edBus"), r + 1, 3);
    AGrid->addWidget(new QLabel(QStringLiteral("Postcode:")), r + 2, 0);
    AGrid->addWidget(a.Postcode = NamedEdit("edPostcode"), r + 2, 1);
    AGrid->addWidget(new QLabel(QStringLiteral("Woonplaats:")), r + 2, 2);
    AGrid->addWidget(a.Woonplaats = NamedEdit("edWoonplaats"), r + 2, 3, 1, 3);
    AGrid->addWidget(new QLabel(QStringLiteral("Land:")), r + 3, 0);
    AGrid->addWidget(a.LandID = NamedEdit("edLandID"), r + 3, 1);
    a.LandID->setMaximumWidth(60);
    // The name covers columns 2 to 4 and leaves column 5 to the button, which so ends level with
    // the town edit above it.
    AGrid->addWidget(a.Land = NamedEdit("edLand"), r + 3, 2, 1, 3);
    a.SearchCountry =
        ToolButton(nullptr, "SpdBtnSearchCountry",
                   {.Hint = QStringLiteral("Zoek land"), .Icon = QStyle::SP_FileDialogContentsView});
    AGrid->addWidget(a.SearchCountry, r + 3, 5);
    AGrid->setColumnStretch(1, 1);
    AGrid->setColumnStretch(3, 2);
    AGrid->setColumnMinimumWidth(0, 110);
    return a;
}

bool PickCountry(QWidget* AOwner, const TAddressEdits& A) {
    // The hook works on copies, so a cancelled choice leaves both edits as they were.
    QString code = A.LandID->text();
    QString name = A.Land->text();
    if (!RegisterHooks().ChooseCountry(AOwner, code, name)) {
        return false;
    }
    // Must be compared before the edits are overwritten. SetEditText raises no signal, so the
    // result is how the caller learns of a new code.
    const bool changed = code != A.LandID->text();
    SetEditText(A.LandID, code);
    SetEditText(A.Land, name);
    return changed;
}

QList<QStringList> GridDataRows(const TFormBaseParent& AForm, bool ATrim) {
    const TStringGrid* grid = AForm.StringGrid;
    QList<QStringList> rows;
    // Heading rows are skipped: item i of the result is grid row i + FixedRows().
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < grid->ColCount(); ++c) {
            row << (ATrim ? grid->Cells(c, r).trimmed() : grid->Cells(c, r));
        }
        rows << row;
    }
    return rows;
}

void SortFormRows(TFormBaseParent& AForm, bool ATrim, const std::function<void(QList<QStringList>&)>& ASort) {
    TStringGrid* grid = AForm.StringGrid;
    // Read before the rows are rewritten; trimmed here and in the loop, so the match works with or
    // without ATrim.
    const QString current = grid->Cells(1, grid->Row()).trimmed();
    QList<QStringList> rows = GridDataRows(AForm, ATrim);
    ASort(rows);
    TStringGrid::TSuspendSelect suspend(grid);
    int currentRow = grid->Row();
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i + grid->FixedRows();
        // ASort may only reorder. With one fixed row, rows[0] goes to grid row 1 and is numbered
        // 1; a dropped row would leave old texts at the bottom.
        grid->SetRowTexts(r, QStringList{QString::number(i + 1)} + rows[i]);
        // A current row without an ID matches nothing, and the selection then stays at the same
        // row number.
        if (!current.isEmpty() && rows[i].value(0).trimmed() == current) {
            currentRow = r;
        }
    }
    // FRow moves along with the grid's row; when the record kept its place, neither FRow nor the
    // sorted flag is touched.
    if (currentRow != grid->Row()) {
        grid->SetRow(currentRow);
        AForm.FRow = currentRow;
        AForm.FStringGridSorted = true;
    }
}
