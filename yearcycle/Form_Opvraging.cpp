/*
 * Shows one row per owner with the current call for funds and runs the commands on it. The grid is
 * a read-only picture of the owners in ProgramContext(): a command on one owner finds it through
 * the ID in column 1, the data is changed there and the grid is then refilled on the same row.
 * Toggling, a new call and clearing mark soOpvraging for the central save; an edit does so only
 * when WriteOpvraging did not write it at once. RunVerdeling and WriteOpvraging may be empty and
 * are tested before use.
 */
#include "Form_Opvraging.h"

#include "Form_UpdateOpvraging.h"
#include "Unit_Dlg.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Widths by column in the order of cHeadings. Both hold 11 entries, the number the constructor
// uses for the column count and the heading loop. SetColumnWidths takes the last entry as a
// minimum, not as a fixed width.
const QVector<int> cOpvragingWidths = {80, 160, 520, 240, 150, 400, 200, 520, 420, 240, 160};
const char* const cHeadings[] = {"Nr",    "ID",           "Eigenaar",   "Opvraging",  "Voldaan", "Info",
                                 "Datum", "Beschrijving", "Mededeling", "Referentie", "DocNr"};
// Index of "Voldaan" in cHeadings. Popup_EditClick also reads columns by number (5 and 7 to 10)
// and CurrentEigenaar reads column 1, so moving a column means changing all of these along with
// the headings and widths.
constexpr int cColVoldaan = 4;
} // namespace

TFormOpvraging::TFormOpvraging(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Opvragingen"));
    setObjectName(QStringLiteral("FormOpvraging"));
    SetCanSort(false);
    SetFormTitel(QStringLiteral("Opvragingen"));
    // Clears only the editing bit and leaves the other fixed options as they were;
    // GridCellEditable refuses every cell as well.
    SetFixedGridOptions(FixedGridOptions() & ~goEditing);
    ExecDialog = [](TFormUpdateOpvraging& ADialog) { return ADialog.exec(); };

    StringGrid->SetColCount(11);
    StringGrid->SetFixedCols(1);
    StringGrid->SetFixedRows(1);
    StringGrid->SetRowCount(2);
    for (int c = 0; c < 11; ++c) {
        StringGrid->SetCells(c, 0, QString::fromLatin1(cHeadings[c]));
    }
    spdbtn_AddLine->hide();
    spdbtn_Delete->hide();
    SpdBtn_Insert->hide();
    spdbtnNewOpvraging = AddLeftPanelButton("spdbtnNewOpvraging", QStringLiteral("Nieuwe Opvraging"),
                                            QStyle::SP_FileDialogNewFolder, spdbtn_Save);
    spdbtnClearAll = AddLeftPanelButton("spdbtnClearAll", QStringLiteral("Clear All"),
                                        QStyle::SP_DialogResetButton, spdbtn_Save);
    spdbtn_Update = AddLeftPanelButton("spdbtn_Update", QStringLiteral("Check for updates"),
                                       QStyle::SP_BrowserReload, spdbtn_Save);
    connect(spdbtnNewOpvraging, &QToolButton::clicked, this, &TFormOpvraging::spdbtn_AddLineClick);
    connect(spdbtnClearAll, &QToolButton::clicked, this, &TFormOpvraging::spdbtnClearAllClick);
    connect(spdbtn_Update, &QToolButton::clicked, this, &TFormOpvraging::spdbtn_UpdateClick);

    // Drops every connection from Popup_Edit to this form, so that a click runs only the handler
    // connected below. It has to come before that connect, which it would otherwise undo as well.
    disconnect(Popup_Edit, nullptr, this, nullptr);
    Popup_Edit->setText(QStringLiteral("Aanpassen..."));
    connect(Popup_Edit, &QAction::triggered, this, &TFormOpvraging::Popup_EditClick);
    popupVoldaan = popupMenu_Edit->addAction(QStringLiteral("Toggle Voldaan"));
    connect(popupVoldaan, &QAction::triggered, this, &TFormOpvraging::popupVoldaanClick);
    popupCheckForUpdates = popupMenu_Edit->addAction(QStringLiteral("Check for updates"));
    connect(popupCheckForUpdates, &QAction::triggered, this, &TFormOpvraging::spdbtn_UpdateClick);
    connect(popupMenu_Edit, &QMenu::aboutToShow, this, &TFormOpvraging::PreparePopup);

    // The copy keeps the earlier draw handler alive after OnDrawCell is replaced. Calling
    // StringGrid->OnDrawCell inside the lambda instead would call the lambda itself without end.
    auto baseDraw = StringGrid->OnDrawCell;
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                              TGridDrawState AState) {
        baseDraw(APainter, ACol, ARow, ARect, AState);
        StringGridDrawCell(APainter, ACol, ARow, ARect, AState);
    };
}

// The constructor loads no owners; each show reads them again and sets the buttons that depend on
// FormEditable(). The widths come after the filling because the last column is measured on the
// grid.
void TFormOpvraging::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    FillStringGrid();
    spdbtnNewOpvraging->setEnabled(FormEditable());
    spdbtnClearAll->setEnabled(FormEditable());
    SetColumnWidths();
}

void TFormOpvraging::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    SetColumnWidths();
}

void TFormOpvraging::SetColumnWidths() {
    const int last = static_cast<int>(cOpvragingWidths.size()) - 1;
    for (int c = 0; c < last; ++c) {
        StringGrid->SetColWidths(c, Scale192(cOpvragingWidths[c], this));
    }
    StringGrid->SetColWidths(
        last, std::max(Scale192(cOpvragingWidths[last], this), LastColumnWidth(StringGrid, 0, false)));
}

bool TFormOpvraging::GridCellEditable(int /*ACol*/, int /*ARow*/) const {
    return false;
}

void TFormOpvraging::FillStringGrid() {
    const TEigenaars& eigenaars = ProgramContext().Eigenaars();
    TStringGrid::TSuspendSelect suspend(StringGrid);
    // Row 0 holds the headings, so 5 owners give 6 rows. Without owners the grid still keeps 2
    // rows, and the clearing of row 1 below removes an owner shown there before.
    StringGrid->SetRowCount(std::max(2, eigenaars.Count() + 1));
    StringGrid->SetRowTexts(1, QStringList(StringGrid->ColCount(), QString()));
    for (int i = 0; i < eigenaars.Count(); ++i) {
        StringGrid->SetRowTexts(i + 1, OpvragingRow(eigenaars, i));
    }
}

// Looks the owner up by the ID text in the grid, not by row number. The heading row and the blank
// row of an empty list both give nullptr, so callers must test the result.
TEigenaar* TFormOpvraging::CurrentEigenaar() const {
    const int row = StringGrid->Row();
    if (row < 1) {
        return nullptr;
    }
    const QString id = StringGrid->Cells(1, row);
    return id.isEmpty() ? nullptr : ProgramContext().Eigenaars().Owner(id);
}

// Editing needs an owner whose call is not zero; the other two items disappear when the form is
// not editable.
void TFormOpvraging::PreparePopup() {
    const TEigenaar* e = CurrentEigenaar();
    Popup_Edit->setEnabled(e && !e->Opvraging().Opvraging().IsZero());
    popupVoldaan->setVisible(FormEditable());
    popupCheckForUpdates->setVisible(FormEditable());
}

void TFormOpvraging::MarkChanged() {
    ProgramContext().SetSaveOptions(TSaveOptions{soOpvraging});
}

void TFormOpvraging::RefillKeepingRow() {
    const int row = StringGrid->Row();
    FillStringGrid();
    // The list may have become shorter, so the old row is limited to the last one. FillStringGrid
    // leaves at least 2 rows, which keeps the upper limit at 1 or more: row 8 in a grid of 6 rows
    // becomes row 5.
    StringGrid->SetRow(std::clamp(row, 1, StringGrid->RowCount() - 1));
}

// Does nothing without an owner or when ToggleVoldaan answers false; in that case nothing is
// marked for saving either.
void TFormOpvraging::popupVoldaanClick() {
    TEigenaar* e = CurrentEigenaar();
    if (!e || !ToggleVoldaan(ProgramContext(), *e)) {
        return;
    }
    MarkChanged();
    // Taken back to open, the call no longer shows the payment it forgot.
    RefillKeepingRow();
}

void TFormOpvraging::spdbtn_AddLineClick() {
    TEigenaars& eigenaars = ProgramContext().Eigenaars();
    // A new call is refused as long as an earlier one is open.
    if (!eigenaars.OpvragingenVoldaan()) {
        MessageDlg(QStringLiteral("Niet alle opvragingen zijn voldaan."), mtWarning, Btn(mbClose));
        return;
    }
    TOpvragingProposal proposal = ProposeNewOpvraging(eigenaars);
    std::vector<TOpvragingShare> shares;
    // An empty std::function throws when called, hence the first test. The dialog gets the
    // proposal by reference, so proposal.Info below is the text as it was left there, not the one
    // first proposed.
    if (!RunVerdeling || !RunVerdeling(proposal, shares)) {
        return;
    }
    if (ApplyNewOpvraging(ProgramContext(), shares, proposal.Info)) {
        RefillKeepingRow();
        MarkChanged();
    }
}

void TFormOpvraging::spdbtnClearAllClick() {
    TEigenaars& eigenaars = ProgramContext().Eigenaars();
    // The question appears only when calls are still open. Any answer but mrYes, so also "No" and
    // "Cancel", leaves everything as it is.
    if (!eigenaars.OpvragingenVoldaan() &&
        ShowDlg(QString(), QString(),
                QStringLiteral("Niet alle opvragingen zijn voldaan. Toch alles wissen?"), mtConfirmation,
                Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        return;
    }
    if (ClearAllOpvragingen(ProgramContext())) {
        RefillKeepingRow();
        MarkChanged();
    }
}

void TFormOpvraging::spdbtn_UpdateClick() {
    const int n = UpdateOpvragingen(ProgramContext());
    // The grid shows what the calls hold, also what another command settled before.
    RefillKeepingRow();
    if (n < 1) {
        MessageDlg(QStringLiteral("Geen updates gevonden."), mtInformation, Btn(mbOK));
        return;
    }
    MessageDlg(OpvragingUpdatesMessage(n), mtInformation, Btn(mbOK));
}

// Fills the dialog partly from the owner (ID, name, amount, Voldaan) and partly from the texts of
// the current row. Only Voldaan and Info are taken back after OK; the other fields are for
// reading.
void TFormOpvraging::Popup_EditClick() {
    TEigenaar* e = CurrentEigenaar();
    if (!e) {
        return;
    }
    const int row = StringGrid->Row();
    TFormUpdateOpvraging dialog(this);
    dialog.edID->setText(e->ID());
    dialog.edNaam->setText(e->Titel());
    dialog.edBedrag->setText(BedragToCurrStr(e->Opvraging().Opvraging()));
    dialog.cbVoldaan->setChecked(e->Opvraging().Voldaan());
    dialog.edBeschrijving->setText(StringGrid->Cells(7, row));
    dialog.edMededeling->setText(StringGrid->Cells(8, row));
    dialog.edReferentie->setText(StringGrid->Cells(9, row));
    dialog.edInfo->setText(StringGrid->Cells(5, row));
    dialog.edDocNr->setText(StringGrid->Cells(10, row));
    if (ExecDialog(dialog) != QDialog::Accepted) {
        return;
    }
    ApplyOpvragingEdit(ProgramContext(), *e, dialog.cbVoldaan->isChecked(), dialog.edInfo->text());
    RefillKeepingRow();
    // Marked for the central save unless the row was written at once, which only the answer 1
    // confirms. No writer, 0 or an error value all end in MarkChanged.
    if (!WriteOpvraging || WriteOpvraging(*e) != 1) {
        MarkChanged();
    }
}

// Runs after the base drawing and paints over it in the "Voldaan" column. Headings and selected
// cells keep the base look.
void TFormOpvraging::StringGridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                        TGridDrawState AState) {
    if (ACol != cColVoldaan || ARow < 1 || (AState & gdSelected)) {
        return;
    }
    const TEigenaar* e = ProgramContext().Eigenaars().Owner(StringGrid->Cells(1, ARow));
    // Open means a known owner with an amount other than zero that is not settled: 250 unsettled
    // is drawn bold and red, while a zero amount is black and normal even when Voldaan is false.
    const bool open = e && !e->Opvraging().Opvraging().IsZero() && !e->Opvraging().Voldaan();
    APainter.save();
    // The fill also covers the text the base has drawn, so the text has to be drawn again below.
    APainter.fillRect(ARect, StringGrid->palette().color(QPalette::Inactive, QPalette::Window).darker(110));
    QFont font = StringGrid->font();
    font.setBold(open);
    APainter.setFont(font);
    APainter.setPen(open ? QColor(Qt::red) : QColor(Qt::black));
    APainter.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      StringGrid->Cells(ACol, ARow));
    APainter.restore();
}
