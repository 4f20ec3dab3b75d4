/*
 * Builds and runs the context menu on the grid of payment lines. A right click goes through
 * PopupAt to Prepare, which stores the row in FTransferRow, selects it and sets the menu items
 * from LinePopupState. The click handlers then fetch the line again through that stored row and
 * check their own conditions before acting. A change that succeeds ends in Changed, which
 * refreshes the form's balance and then calls OnChanged. The rules that need no window are free
 * functions, and the adjustment and transfer dialogs are opened through Run, so that RunDialog can
 * stand in for them.
 */
#include "Unit_BetalingsLijnPopup.h"

#include "Form_BetalingsOverzicht.h"
#include "Form_BetalingsTransfert.h"
#include "Form_InvoerDV.h"
#include "Unit_Dagboeken.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_ModelContext.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace {
// A line without a journal gives -1, which equals none of the journal numbers tested in
// LinePopupState, so neither "Aanpassen" nor "Verdelen" is enabled for it.
int JournalOf(const TBetalingsInfo& ALine) {
    return ALine.Dagboek() ? ALine.Dagboek()->ID() : -1;
}

TCharacter PartyKind(TOverzichtKind AKind) {
    switch (AKind) {
    case TOverzichtKind::Eigenaars:
        return tpEigenaar;
    case TOverzichtKind::Leveranciers:
        return tpLeverancier;
    default:
        return tpGrootBoekRekening;
    }
}

void Apply(QAction* AAction, const TLinePopupItem& AItem) {
    AAction->setVisible(AItem.Visible);
    AAction->setEnabled(AItem.Enabled);
}
} // namespace

// The first row that opens the menu is 2 for owners and 1 for the other kinds. Prepare
// dereferences the line once this returns true, so the null test must stay part of it.
bool LinePopupOpens(TOverzichtKind AKind, int ARow, const TBetalingsInfo* ALine) {
    return ALine && ARow >= 1 && !(AKind == TOverzichtKind::Eigenaars && ARow == 1);
}

// Visibility depends on the kind of list and on AEditable, enabling on the line itself. For
// example, a tManueel line in journal 4 of the own supplier, in an editable year, has "Aanpassen",
// "Verdelen" and "Delete" enabled, while "Transfereren" and "Factuur Openen" are visible but
// greyed. Prepare narrows "Verdelen" further.
TLinePopupState LinePopupState(TOverzichtKind AKind, bool AEditable, bool AOwnSupplier,
                               const TBetalingsInfo& ALine) {
    const TTypeVerrichting type = ALine.TypeVerrichting();
    const int kind = JournalOf(ALine);
    const bool suppliers = AKind == TOverzichtKind::Leveranciers;
    TLinePopupState s;
    s.FactuurOpenen = {suppliers, type == tInvoice};
    s.Aanpassen = {AEditable, (type == tManueel || type == tManueel_Blind) && (kind == 1 || kind == 4)};
    s.Transfereren = {AEditable, type == tBankImport || type == tInvoice || type == tOverdracht};
    s.Verdelen = {AEditable && suppliers, AOwnSupplier && (kind == 3 || kind == 4) && type != tVerdeling};
    s.Delete = {AEditable, type != tInvoice && type != tOverdracht};
    return s;
}

// A blank reference is refused before comparing; otherwise it would match an association whose own
// short reference is blank too. Without an active association no supplier is the own one.
bool IsOwnSupplier(const TModelContext& AContext, const QString& AShortRef) {
    const TVME* vme = AContext.ActiveVME();
    return vme && !AShortRef.trimmed().isEmpty() && AShortRef.trimmed() == vme->Shortref().trimmed();
}

TFactuurOpen FactuurToOpen(const TModelContext& AContext, const TBetalingsInfo& ALine) {
    const TFactuur* invoice = AContext.Facturen().Invoice(ALine.Referentie());
    if (!invoice) {
        return {QString(),
                QStringLiteral("Factuur ") + ALine.Referentie() + QStringLiteral(" niet gevonden!")};
    }
    // The invoice was found by reference alone, so the document number has to confirm it. A
    // difference gives an error instead of opening a file that may belong to another invoice.
    if (invoice->DocNr() != ALine.DocNr()) {
        return {QString(), QStringLiteral("Error: Factuur DocNr discrepancy!"), mtError};
    }
    // A folder fails isFile, so it is reported like a missing file. The last value of that result
    // sets CloseButton, which makes mnuFactuurOpenenClick offer Close instead of OK.
    const QFileInfo file(invoice->Hyperlink().trimmed());
    if (invoice->Hyperlink().trimmed().isEmpty() || !file.isFile()) {
        return {QString(), QStringLiteral("Factuur niet gevonden."), mtInformation, true};
    }
    return {file.absoluteFilePath(), QString()};
}

TBetalingsLijnPopup::TBetalingsLijnPopup(TFormBetalingsOverzicht& AForm, TModelContext& AContext)
    : QObject(&AForm), FForm(AForm), FContext(AContext) {
    // The menu and this object are both children of the form, which deletes them. The context is
    // only referenced and must outlive them.
    PopupMenu = new QMenu(&AForm);
    mnuFactuurOpenen = PopupMenu->addAction(QStringLiteral("Factuur Openen (.PDF)"), this,
                                            &TBetalingsLijnPopup::mnuFactuurOpenenClick);
    PopupMenu->addSeparator();
    mnuAanpassen =
        PopupMenu->addAction(QStringLiteral("Aanpassen..."), this, &TBetalingsLijnPopup::mnuAanpassenClick);
    mnuTransfer =
        PopupMenu->addAction(QStringLiteral("Transfereren..."), this, &TBetalingsLijnPopup::mnuTransferClick);
    mnuVerdelen =
        PopupMenu->addAction(QStringLiteral("Verdelen..."), this, &TBetalingsLijnPopup::mnuVerdelenClick);
    PopupMenu->addSeparator();
    mnuDelete = PopupMenu->addAction(QStringLiteral("Delete"), this, &TBetalingsLijnPopup::mnuDeleteClick);
    OpenFile = [](const QString& APath) { QDesktopServices::openUrl(QUrl::fromLocalFile(APath)); };
    // The form must have created gridLijnen before this constructor runs, as its signal is
    // connected here.
    TStringGrid* grid = AForm.gridLijnen;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area hands the position over in its viewport's coordinates.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& APos) {
        int col = -1, row = -1;
        if (grid->MouseToCell(grid->viewport()->mapTo(grid, APos), col, row)) {
            PopupAt(row, grid->viewport()->mapToGlobal(APos));
        }
    });
}

// Without an active year the lines count as editable; only a definitively closed year hides the
// items that change them.
bool TBetalingsLijnPopup::Editable() const {
    const TBoekjaar* year = FContext.ActiveBoekjaar();
    return !year || !year->DefinitieveAfsluiting();
}

// The form identifies a supplier by short reference, while the line operations take the supplier's
// ID, hence the translation. Owner IDs and ledger accounts pass unchanged.
TLineParty TBetalingsLijnPopup::Party() const {
    const QString id = FForm.SelectedID();
    const TCharacter kind = PartyKind(FForm.Kind());
    return {kind, kind == tpLeverancier ? FContext.Leveranciers().GetID(id) : id};
}

TBetalingsInfo* TBetalingsLijnPopup::Line() const {
    return FForm.LineAt(FTransferRow);
}

bool TBetalingsLijnPopup::Prepare(int ARow) {
    if (!LinePopupOpens(FForm.Kind(), ARow, FForm.LineAt(ARow))) {
        return false;
    }
    // Must be set before Line() is used below, since Line() reads it. The check above looked at
    // the same row, so the dereference there has a line.
    FTransferRow = ARow;
    FForm.gridLijnen->SetRow(ARow);
    const TLinePopupState s =
        LinePopupState(FForm.Kind(), Editable(), IsOwnSupplier(FContext, FForm.SelectedID()), *Line());
    Apply(mnuFactuurOpenen, s.FactuurOpenen);
    Apply(mnuAanpassen, s.Aanpassen);
    Apply(mnuTransfer, s.Transfereren);
    // Without a split dialog there is nothing to split with; a line split already is split
    // anew only after its split is deleted.
    Apply(mnuVerdelen, {s.Verdelen.Visible, s.Verdelen.Enabled && bool(Verdeel) &&
                                                !PaymentLineSplit(FContext, Party().ID, *Line())});
    Apply(mnuDelete, s.Delete);
    return true;
}

void TBetalingsLijnPopup::PopupAt(int ARow, const QPoint& AGlobalPos) {
    if (Prepare(ARow)) {
        PopupMenu->popup(AGlobalPos);
    }
}

int TBetalingsLijnPopup::Run(QDialog& ADialog) {
    return RunDialog ? RunDialog(ADialog) : ADialog.exec();
}

void TBetalingsLijnPopup::Changed() {
    FForm.UpdateBalans();
    if (OnChanged) OnChanged();
}

void TBetalingsLijnPopup::mnuFactuurOpenenClick() {
    const TBetalingsInfo* line = Line();
    // A greyed item does not stop a direct call of this handler, so the type is tested again.
    if (!line || line->TypeVerrichting() != tInvoice) {
        return;
    }
    const TFactuurOpen open = FactuurToOpen(FContext, *line);
    if (!open.Path.isEmpty()) {
        if (OpenFile) OpenFile(open.Path);
        return;
    }
    ShowDlg(QString(), QString(), open.Message, open.Type, Buttons(open.CloseButton ? mbClose : mbOK));
}

void TBetalingsLijnPopup::mnuAanpassenClick() {
    TBetalingsInfo* line = Line();
    const int row = FTransferRow;
    if (!line || JournalOf(*line) != 4) {
        return;
    }
    const TLineParty party = Party();
    TFormInvoerDV dialog(&FForm);
    dialog.PickParty = PickParty;
    dialog.SetUpdateDV(true);
    dialog.SetTegenpartij(party.Kind == tpEigenaar ? tpEigenaar : tpLeverancier);
    dialog.SetID(party.ID);
    dialog.SetBetaling(line);
    bool accepted = Run(dialog) == QDialog::Accepted;
    // The new amount is tested while the line is still unchanged, because UpdateDV writes into it.
    // A refusal resets accepted, so from there on it is handled like a cancelled dialog. Only
    // supplier lines are tested.
    const QString refusal =
        accepted && party.Kind == tpLeverancier
            ? SplitLineChangeRefusal(FContext, party.ID, *line, dialog.Values().Bedrag, false)
            : QString();
    if (!refusal.isEmpty()) {
        ShowDlg(QString(), QString(), refusal, mtWarning, Buttons(mbOK));
        accepted = false;
    } else if (accepted) {
        UpdateDV(FContext, *line, dialog.Values());
        Changed();
    }
    // The adjusted line stays the marked one, wherever the refresh left the cursor.
    if ((accepted || FForm.gridLijnen->Row() != row) && !FForm.Marking().IsMarked(row)) {
        FForm.gridLijnen->SetRow(row);
        FForm.ToggleMark(row);
    }
}

void TBetalingsLijnPopup::mnuTransferClick() {
    TBetalingsInfo* line = Line();
    if (!line) {
        return;
    }
    if (line->TypeVerrichting() == tOverdracht) {
        ShowDlg(QString(), QString(),
                QStringLiteral("Overdracht van vorig boekjaar kan niet worden getransfereerd"), mtInformation,
                Buttons(mbOK));
        return;
    }
    const TLineParty from = Party();
    const QString van = from.Kind == tpEigenaar ? QStringLiteral("Eigenaar") : QStringLiteral("Leverancier");
    TFormBetalingsTransfer dialog(&FForm);
    dialog.PickParty = PickParty;
    dialog.SetVerrichting(*line);
    const int partyRow = FForm.gridPartijen->Row();
    dialog.SetVan(FForm.gridPartijen->Cells(0, partyRow), FForm.gridPartijen->Cells(1, partyRow));
    dialog.SetVanCategorie(van);
    // The target starts in the source's category. The user's final choice is read from NaarKind
    // and ID after the dialog is accepted.
    dialog.SetNaarCategorie(van);
    if (Run(dialog) != QDialog::Accepted) {
        return;
    }
    const TLineParty to{dialog.NaarKind() == tkEigenaar      ? tpEigenaar
                        : dialog.NaarKind() == tkLeverancier ? tpLeverancier
                                                             : tpGrootBoekRekening,
                        dialog.ID()};
    const TMoveResult result = MovePaymentLine(FContext, from, line, to);
    // A refusal shows its message, and only a real move refreshes anything. Any other outcome ends
    // silently, with the form left as it was.
    if (result.Kind == TMoveResult::Refused) {
        ShowDlg(QString(), QString(), result.Message, mtError, Buttons(mbOK));
    } else if (result.Kind == TMoveResult::Moved) {
        UpdateOpvragingen(FContext);
        Changed();
    }
}

void TBetalingsLijnPopup::mnuVerdelenClick() {
    TBetalingsInfo* line = Line();
    const QString shortRef = FForm.SelectedID();
    // These are the conditions Prepare uses to grey the item, repeated for direct calls; failing
    // one ends without a message. IsOwnSupplier needs the short reference and PaymentLineSplit the
    // ID, so both forms of the key are used here.
    if (!line || !Verdeel || !IsOwnSupplier(FContext, shortRef) ||
        PaymentLineSplit(FContext, FContext.Leveranciers().GetID(shortRef), *line)) {
        return;
    }
    const std::optional<TVerdelingResult> result = Verdeel(line->Bedrag());
    if (!result) {
        return;
    }
    // A false result means the shares were not accepted: the message is shown and Changed is
    // skipped. A cancelled split has already returned above.
    if (!SplitPaymentLine(FContext, FContext.Leveranciers().GetID(shortRef), *line, result->Shares,
                          result->Mededeling)) {
        ShowDlg(QString(), QString(), QStringLiteral("De verdeling komt niet uit op het bedrag van de lijn."),
                mtError, Buttons(mbOK));
        return;
    }
    Changed();
}

void TBetalingsLijnPopup::mnuDeleteClick() {
    const TBetalingsInfo* line = Line();
    const TLineParty party = Party();
    const TBetalingsOverzicht* list = line ? PartyOverzicht(FContext, party) : nullptr;
    if (!line) {
        return;
    }
    // The line on screen must also be in the party's own overview before it may be deleted. A
    // missing overview or an index below 0 ends with the mismatch message and deletes nothing.
    if (!list || list->IndexOf(line) < 0) {
        ShowDlg(QStringLiteral("Fout"), QString(), DeleteMismatchText(FContext, party, *line), mtError,
                Buttons(mbOK));
        return;
    }
    // Only Yes goes on; No, Cancel or any other result keeps the line. The question is built from
    // the line's data, so it has to come before the deletion, and nothing after that uses the
    // pointer.
    if (ShowDlg(QString(), QString(), DeleteQuestion(FContext, party, *line), mtConfirmation,
                Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        return;
    }
    DeletePaymentLine(FContext, party, line);
    Changed();
}
