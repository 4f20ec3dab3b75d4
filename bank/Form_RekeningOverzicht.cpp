/*
 * Shows one account's transactions in a read-only grid and lets the user change or delete them
 * through dialogs. Row 0 holds the headers, row 1 the balance carried over from the previous book
 * year, and transactions start at row 2, with column 0 keeping a pointer to the model object
 * behind each row. UpdateRekeningOverzicht rebuilds grid, totals and status texts from the model;
 * it runs when the form is shown and after a change or delete. Selecting a row goes through
 * SelectRow, which keeps the linked booking in FGekoppeld for the label and for the edit command.
 * Because rows point into the model, a change there has to be followed by a refill.
 */
#include "Form_RekeningOverzicht.h"

#include "Form_BankVerrichting.h"
#include "Unit_Dlg.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_ModelContext.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"
#include "Unit_ScreenHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// The program's font comes with the first showing; captions must not be clipped by it.
void FitLabels(QWidget* APanel) {
    // The minimum follows the text a label has now, so this has to run again after a longer text
    // is set. findChildren also reaches labels nested deeper in the panel.
    for (QLabel* label : APanel->findChildren<QLabel*>()) {
        label->setMinimumWidth(label->sizeHint().width());
    }
}

void MakeBold(QWidget* AWidget) {
    QFont font = AWidget->font();
    font.setBold(true);
    AWidget->setFont(font);
}
} // namespace

// Turns the generic grid form into this list: the base's buttons, popup menu and grid handlers are
// replaced or wrapped here. No transactions are loaded yet; that waits for showEvent.
TFormRekeningOverzicht::TFormRekeningOverzicht(TTypeRekening ATypeRek, QWidget* AOwner)
    : TFormBaseParent(AOwner), FTypeRekening(ATypeRek) {
    const bool spaar = ATypeRek == tSpaarRekening;
    setObjectName(QStringLiteral("FormRekeningOverzicht"));
    setWindowTitle(spaar ? QStringLiteral("SpaarRekening") : QStringLiteral("ZichtRekening"));
    SetFormTitel(spaar ? QStringLiteral("SpaarRekening") : QStringLiteral("ZichtRekening"));
    SetCanSort(false);
    SetFixedGridOptions(FixedGridOptions() & ~goEditing);
    // Default way to run the edit dialog; a replacement must return QDialog::Accepted for the edit
    // to be applied.
    ExecDialog = [](TFormBankVerrichting& ADialog) { return ADialog.exec(); };

    StringGrid->SetColCount(cRekeningOverzichtCols);
    StringGrid->SetFixedCols(1);
    StringGrid->SetFixedRows(1);
    // Header plus carry-over row, the smallest size UpdateRekeningOverzicht also keeps.
    StringGrid->SetRowCount(2);
    const QStringList headers = RekeningOverzichtHeaders();
    for (int c = 0; c < cRekeningOverzichtCols; ++c) {
        StringGrid->SetCells(c, 0, headers[c]);
    }
    SpdBtn_Insert->hide();
    spdbtn_Save->hide();
    BuildPanels();

    // The base form's own line commands give way to the manual-transaction dialog.
    disconnect(spdbtn_AddLine, nullptr, this, nullptr);
    // With no signal or slot named, this cuts all connections from the button to this form, so it
    // must come before the new connects below or it would remove those too.
    disconnect(spdbtn_Delete, nullptr, this, nullptr);
    disconnect(Popup_Edit, nullptr, this, nullptr);
    spdbtn_AddLine->setToolTip(QStringLiteral("Nieuw"));
    // OnNieuw is tested at the click and not here, so the owner may set it after construction.
    // Without it the button does nothing.
    connect(spdbtn_AddLine, &QToolButton::clicked, this, [this] {
        if (OnNieuw) OnNieuw();
    });
    connect(spdbtn_Delete, &QToolButton::clicked, this, &TFormRekeningOverzicht::Popup_DeleteClick);
    popupMenu_Edit->clear();
    // clear() deletes the actions that the menu owns, so the base's pointer is reset instead of
    // being left to dangle. The disconnect on it above must therefore stay before the clear().
    Popup_Edit = nullptr;
    Popup_Aanpassen = popupMenu_Edit->addAction(QStringLiteral("Aanpassen..."));
    Popup_Manueel = popupMenu_Edit->addAction(QStringLiteral("Manuele Ingave..."));
    popupMenu_Edit->addSeparator();
    Popup_Delete = popupMenu_Edit->addAction(QStringLiteral("Delete"));
    connect(Popup_Aanpassen, &QAction::triggered, this, &TFormRekeningOverzicht::Popup_AanpassenClick);
    connect(Popup_Manueel, &QAction::triggered, this, [this] {
        if (OnNieuw) OnNieuw();
    });
    connect(Popup_Delete, &QAction::triggered, this, &TFormRekeningOverzicht::Popup_DeleteClick);

    // The base handlers are copied out before being replaced, so that each wrapper can still call
    // the one it took over.
    auto baseMouseUp = StringGrid->OnMouseUp;
    StringGrid->OnMouseUp = [this, baseMouseUp](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                                const QPoint& APos) {
        int col = -1;
        int row = -1;
        // MouseToCell fills row before the last test reads it. Clicks with another button, outside
        // the cells, or on the header or carry-over row keep the base behaviour.
        if (AButton != Qt::RightButton || !StringGrid->MouseToCell(APos, col, row) || row < 2) {
            baseMouseUp(AButton, AShift, APos);
            return;
        }
        // The row is moved first, because PreparePopup judges the grid's current row and not the
        // clicked position.
        StringGrid->SetRow(row);
        PreparePopup();
        popupMenu_Edit->popup(StringGrid->mapToGlobal(APos));
    };
    auto baseDraw = StringGrid->OnDrawCell;
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                              TGridDrawState AState) {
        // The base paints first; DrawCell then covers some of the cells with its own colours.
        baseDraw(APainter, ACol, ARow, ARect, AState);
        DrawCell(APainter, ACol, ARow, ARect, AState);
    };
    auto baseSelect = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, baseSelect](int ACol, int ARow, bool& ACanSelect) {
        // The base may veto the selection through ACanSelect, in which case the link shown for the
        // present row stays.
        if (baseSelect) baseSelect(ACol, ARow, ACanSelect);
        if (ACanSelect) SelectRow(ARow);
    };
}

// Places the account boxes and the status bar directly below the header, in that order, and the
// linked-booking panel at the end of the main layout.
void TFormRekeningOverzicht::BuildPanels() {
    // Child of the header but in none of its layouts, so PlaceSaldoHeader has to position it by
    // hand.
    lblSaldoHeader = new QLabel(GeneralPanelHeader);
    lblSaldoHeader->setPalette(generalLabelTitle->palette());
    lblSaldoHeader->setFont(generalLabelTitle->font());

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(120, 6, 40, 6);
    auto addBox = [&](const char* ACaption, int AWidth) {
        auto* caption = new QLabel(QString::fromLatin1(ACaption), top);
        auto* box = new QLineEdit(top);
        box->setReadOnly(true);
        box->setMinimumWidth(Scale192(AWidth, this));
        MakeBold(box);
        topLayout->addWidget(caption);
        topLayout->addWidget(box);
        topLayout->addSpacing(30);
        return box;
    };
    edSaldo = addBox("Saldo:", 260);
    edSaldo->setAlignment(Qt::AlignRight);
    edRekeningNr = addBox("Rekening Nr.:", 420);
    edNaam = addBox("Naam:", 720);
    topLayout->addStretch(1);
    MainLayout->insertWidget(MainLayout->indexOf(GeneralPanelHeader) + 1, top);

    StatusBarTop = new QStatusBar(this);
    StatusBarTop->setSizeGripEnabled(false);
    // A width of 0 means no minimum: the sixth label gets stretch 1 instead and takes the space
    // left over. UpdateRekeningOverzicht writes the labels with index 1 to 4.
    const int widths[] = {40, 400, 360, 320, 360, 0};
    for (int i = 0; i < 6; ++i) {
        StatusPanels[i] = new QLabel(StatusBarTop);
        if (widths[i] > 0) StatusPanels[i]->setMinimumWidth(Scale192(widths[i], this));
        StatusBarTop->addWidget(StatusPanels[i], i == 5 ? 1 : 0);
    }
    MainLayout->insertWidget(MainLayout->indexOf(top) + 1, StatusBarTop);

    pnlGekoppeld = new QFrame(this);
    auto* linked = new QHBoxLayout(pnlGekoppeld);
    linked->setContentsMargins(120, 4, 40, 4);
    linked->addWidget(new QLabel(QStringLiteral("Verrichting gekoppeld aan "), pnlGekoppeld));
    linked->addSpacing(6);
    lblGekoppeld = new QLabel(QStringLiteral("/"), pnlGekoppeld);
    MakeBold(lblGekoppeld);
    linked->addWidget(lblGekoppeld, 1);
    MainLayout->addWidget(pnlGekoppeld);
}

// Looked up on each call and not kept in a member, so the form follows the model context that is
// current at that moment.
TRekeningList& TFormRekeningOverzicht::Account() const {
    return RekeningOf(ModelContext(), FTypeRekening);
}

// Rebuilds the whole view from the model. Call it after anything that adds, removes or reorders
// transactions, since the row pointers and totals are not updated in any other way.
void TFormRekeningOverzicht::UpdateRekeningOverzicht() {
    TRekeningList& account = Account();
    // Sorting comes before filling, so that list index i and grid row i + 2 belong together.
    account.SortOnDate();
    const int n = account.Count();
    // Every cell set would ask the grid for a repaint of its own; the grid is painted once,
    // when the rows are filled.
    const bool painting = StringGrid->updatesEnabled();
    StringGrid->setUpdatesEnabled(false);
    // Three transactions give 5 rows: header, carry-over and rows 2 to 4. An empty account keeps
    // 2.
    StringGrid->SetRowCount(std::max(n + 2, 2));
    auto fill = [this](int ARow, TVerrichting& AVerrichting) {
        const QStringList cells = RekeningOverzichtRow(AVerrichting, ARow);
        for (int c = 0; c < cRekeningOverzichtCols; ++c) {
            StringGrid->SetCells(c, ARow, cells[c]);
        }
        // The grid merely refers to the account's own object; CurrentVerrichting and SelectRow
        // read the pointer back from column 0.
        StringGrid->SetObjects(0, ARow, &AVerrichting);
    };
    fill(1, account.OverdrachtVorigBoekjaar());
    for (int i = 0; i < n; ++i) {
        fill(i + 2, *account.Verrichting(i));
    }
    // Puts back the earlier state instead of forcing true, so a caller that had switched painting
    // off keeps it off.
    StringGrid->setUpdatesEnabled(painting);
    const QString saldo = BedragToCurrStr(account.Balans());
    lblSaldoHeader->setText(QStringLiteral("Saldo : ") + saldo);
    edSaldo->setText(saldo);
    edRekeningNr->setText(FormatIBAN(account.RekeningNummer()));
    edNaam->setText(account.RekeningNaam());
    StatusPanels[1]->setText(account.RekeningNaam());
    StatusPanels[2]->setText(FormatIBAN(account.RekeningNummer()));
    StatusPanels[3]->setText(StandText(account));
    StatusPanels[4]->setText(LaatstBijgewerktText(account));
    // The current row may now hold another transaction or the carry-over, so its link is looked up
    // afresh.
    SelectRow(StringGrid->Row());
    // setText leaves the cursor at the end; going back to 0 shows the start of a text longer than
    // its box.
    for (QLineEdit* box : {edSaldo, edRekeningNr, edNaam})
        box->setCursorPosition(0);
    FitLabels(StatusBarTop);
    PlaceSaldoHeader();
    StringGrid->viewport()->update();
    // Runs after each refresh, also the one on showing, not just after an edit. A handler must not
    // call UpdateRekeningOverzicht itself, as that would recurse.
    if (OnChanged) OnChanged();
}

void TFormRekeningOverzicht::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    UpdateRekeningOverzicht();
    pnlGekoppeld->setVisible(FTypeRekening == tZichtRekening);
    // Lets the form also work where no program context has been set up; the main window's status
    // text is then left out.
    if (HasProgramContext()) {
        ProgramContext().Hooks().ShowStatus(0, LaatstBijgewerktText(Account()));
    }
    // The top panel is found by the object name given in BuildPanels. If the two names differ, its
    // labels are silently not fitted.
    for (QWidget* panel :
         {findChild<QWidget*>(QStringLiteral("pnlTop")), static_cast<QWidget*>(pnlGekoppeld)}) {
        if (panel) FitLabels(panel);
    }
    const bool editable = FormEditable();
    spdbtn_AddLine->setVisible(editable);
    spdbtn_Delete->setVisible(editable);
    SetColumnWidths();
}

// The size must be adjusted to the new text before the width is used. With a header 1000 wide, a
// label of 150 and a scaled margin of 20, the label starts at 830.
void TFormRekeningOverzicht::PlaceSaldoHeader() {
    // At the right end of the header, whatever the header's own layout holds.
    lblSaldoHeader->adjustSize();
    lblSaldoHeader->move(GeneralPanelHeader->width() - lblSaldoHeader->width() - Scale192(40, this),
                         (GeneralPanelHeader->height() - lblSaldoHeader->height()) / 2);
    lblSaldoHeader->raise();
}

void TFormRekeningOverzicht::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    PlaceSaldoHeader();
    SetColumnWidths();
}

void TFormRekeningOverzicht::SetColumnWidths() {
    // The list has no entry for fixed column 0, so column 1 takes widths[0], column 2 widths[1]
    // and so on; it needs at least one entry for each column after the first.
    const QList<int>& widths = RekeningOverzichtWidths();
    StringGrid->SetColWidths(0, Scale192(90, this));
    for (int c = 1; c < cRekeningOverzichtCols; ++c) {
        StringGrid->SetColWidths(c, Scale192(widths[c - 1], this));
    }
}

bool TFormRekeningOverzicht::GridCellEditable(int /*ACol*/, int /*ARow*/) const {
    return false;
}

TVerrichting* TFormRekeningOverzicht::CurrentVerrichting() const {
    const int row = StringGrid->Row();
    // Row 1 carries an object too, but the carry-over is not a transaction that can be edited or
    // deleted, so it counts as none.
    return row >= 2 && row < StringGrid->RowCount() ? StringGrid->ObjectAs<TVerrichting>(0, row) : nullptr;
}

// Does not move the grid's selection; it looks up the booking linked to the given row. FGekoppeld
// is emptied first, so the header and carry-over rows never show the link of an earlier row.
void TFormRekeningOverzicht::SelectRow(int ARow) {
    FGekoppeld = {};
    const TVerrichting* v =
        ARow >= 2 && ARow < StringGrid->RowCount() ? StringGrid->ObjectAs<TVerrichting>(0, ARow) : nullptr;
    if (v) {
        FGekoppeld = FindGekoppeldeVerrichting(ModelContext(), FTypeRekening, *v);
    }
    lblGekoppeld->setText(FGekoppeld.Label());
    lblGekoppeld->setMinimumWidth(lblGekoppeld->sizeHint().width());
}

// Whether the form is editable decides if the actions are visible; the current row decides if
// changing and deleting are enabled. A manual entry needs no row, so it is not disabled here.
void TFormRekeningOverzicht::PreparePopup() {
    const TVerrichting* v = CurrentVerrichting();
    const bool editable = FormEditable();
    Popup_Aanpassen->setEnabled(v && CanEditVerrichting(*v));
    Popup_Delete->setEnabled(v && CanDeleteVerrichting(Account(), *v));
    for (QAction* a : {Popup_Aanpassen, Popup_Manueel, Popup_Delete})
        a->setVisible(editable);
}

// Edits the current transaction in a fixed order: note the old link and counter-entry, run the
// dialog, check for a refusal, write the values, then pass the change on. Each early return comes
// before UpdateVerrichting.
void TFormRekeningOverzicht::Popup_AanpassenClick() {
    TVerrichting* v = CurrentVerrichting();
    if (!v) {
        return;
    }
    if (!CanEditVerrichting(*v)) {
        ShowDlg(QString(), QString(), QStringLiteral("Deze verrichting kan niet worden gewijzigd"),
                mtInformation, Buttons(mbOK));
        return;
    }
    SelectRow(StringGrid->Row());
    // A copy, because VerrichtingChanged needs the link as it was before the edit, while
    // FGekoppeld is overwritten by the next SelectRow.
    const TGekoppeldeVerrichting linked = FGekoppeld;
    // Found while both sides still agree: a transfer booked before the link was written is
    // found by what the edit may change.
    TVerrichting* tegen = FindTegenboeking(ModelContext(), FTypeRekening, *v);
    QString bookedID;
    const TCharacter booked = GekoppeldeTegenpartij(linked, bookedID);
    TFormBankVerrichting dialog(this, FTypeRekening);
    dialog.SetVerrichting(v, booked, bookedID);
    // A transfer side's counterparty is the other account.
    dialog.SetCounterpartyFixed(tegen != nullptr);
    if (ExecDialog(dialog) != QDialog::Accepted) {
        return;
    }
    // The new amount comes from the dialog, as *v has not been updated yet. An empty text means
    // the edit may go ahead.
    const QString refusal =
        VerrichtingEditRefusal(ModelContext(), FTypeRekening, linked, dialog.Values().Bedrag,
                               dialog.Tegenpartij(), dialog.ID(), tegen);
    if (!refusal.isEmpty()) {
        ShowDlg(QString(), QString(), refusal, mtWarning, Buttons(mbOK));
        return;
    }
    dialog.UpdateVerrichting(*v);
    // Gets both the old link and the newly chosen party, so it must follow UpdateVerrichting and
    // use the values saved before the dialog.
    VerrichtingChanged(ModelContext(), FTypeRekening, *v, linked, dialog.Tegenpartij(), dialog.ID(), tegen);
    UpdateRekeningOverzicht();
}

// The toolbar button also leads here without passing PreparePopup, so the row, the editable state
// and the delete rules are tested again.
void TFormRekeningOverzicht::Popup_DeleteClick() {
    TVerrichting* v = CurrentVerrichting();
    if (!v || !FormEditable()) {
        return;
    }
    if (!CanEditVerrichting(*v)) {
        ShowDlg(QString(), QString(), QStringLiteral("Deze verrichting kan niet worden verwijderd"),
                mtInformation, Buttons(mbOK));
        return;
    }
    if (!CanDeleteVerrichting(Account(), *v)) {
        // Only the newest number may go, so the account's numbers stay without gaps.
        ShowDlg(QString(), QString(), QStringLiteral("Deze verrichting kan niet worden verwijderd"),
                mtInformation, Buttons(mbOK));
        return;
    }
    const QString refusal = DeleteVerrichtingRefusal(ModelContext(), FTypeRekening, *v);
    if (!refusal.isEmpty()) {
        ShowDlg(QString(), QString(), refusal, mtInformation, Buttons(mbOK));
        return;
    }
    // No, Cancel and any other answer than Yes leave the account as it is.
    if (ShowDlg(QString(), QString(), DeleteVerrichtingQuestion(ModelContext(), FTypeRekening, *v),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        return;
    }
    // The grid row still points to this transaction, so the refill has to follow at once and v is
    // not used again.
    DeleteVerrichting(ModelContext(), FTypeRekening, *v);
    UpdateRekeningOverzicht();
}

void TFormRekeningOverzicht::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                      TGridDrawState AState) {
    // Recolours cells whose row has exactly the text "0" in column 10. The fixed column and the
    // header are left alone, and selected cells keep the base drawing so the selection stays
    // visible.
    if (ACol < 1 || ARow < 1 || (AState & gdSelected) || StringGrid->Cells(10, ARow) != QLatin1String("0")) {
        return;
    }
    APainter.save();
    // The fill covers what the base drew, so the text has to be drawn again on top. save and
    // restore keep the pen from leaking into the next cell.
    APainter.fillRect(ARect, QToolTip::palette().color(QPalette::ToolTipBase));
    APainter.setPen(QToolTip::palette().color(QPalette::ToolTipText));
    APainter.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      StringGrid->Cells(ACol, ARow));
    APainter.restore();
}
