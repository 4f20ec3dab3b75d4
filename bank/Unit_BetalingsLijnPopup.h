#pragma once
// The line menu of the payment overview and what each of its items does.
#include "Unit_BetalingsOverzicht.h"
#include "Unit_MessageService.h"
#include "Unit_PaymentLineActions.h"

#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class TFormBetalingsOverzicht;

// The line menu of the payment overview: which of its items a line offers, and the
// actions behind them.

struct TLinePopupItem {
    bool Visible = false;
    bool Enabled = false;
};
struct TLinePopupState {
    TLinePopupItem FactuurOpenen, Aanpassen, Transfereren, Verdelen, Delete;
};

// The menu opens on a row that holds a line, and in the owner view not on row 1 (the
// owner's opening line).
bool LinePopupOpens(TOverzichtKind AKind, int ARow, const TBetalingsInfo* ALine);
// AEditable: the year is not definitively closed; AOwnSupplier: the party shown is the
// association's own supplier record.
TLinePopupState LinePopupState(TOverzichtKind AKind, bool AEditable, bool AOwnSupplier,
                               const TBetalingsInfo& ALine);
// The supplier of that short reference is the association's own record.
bool IsOwnSupplier(const TModelContext& AContext, const QString& AShortRef);

// What "Factuur Openen" comes to for an invoice line: the file to open, or the box to show.
struct TFactuurOpen {
    QString Path;    // set when the file can be opened
    QString Message; // set otherwise
    TMsgDlgType Type = mtInformation;
    bool CloseButton = false;
};
// Only an existing regular file is handed on: the path comes from workbook data, and
// anything else (a folder, a missing file) must not reach the desktop's opener.
TFactuurOpen FactuurToOpen(const TModelContext& AContext, const TBetalingsInfo& ALine);

// The split dialog's answer: each owner's share and the communication for the owner lines.
struct TVerdelingResult {
    std::vector<TOwnerShare> Shares;
    QString Mededeling;
};

// The line menu of one overview, with its actions. The hooks default to the screen's
// own dialogs; the main window and tests replace them.
class TBetalingsLijnPopup : public QObject {
    Q_OBJECT
public:
    TBetalingsLijnPopup(TFormBetalingsOverzicht& AForm, TModelContext& AContext);

    // Runs a dialog modally and answers its result.
    std::function<int(QDialog& ADialog)> RunDialog;
    // The pickers of the dialogs opened from the menu.
    std::function<QString(TCharacter AKind, const QString& ACurrent)> PickParty;
    // The split over the owners of ABedrag; nothing when cancelled.
    std::function<std::optional<TVerdelingResult>(Currency ABedrag)> Verdeel;
    // Opens a file with the desktop's default application.
    std::function<void(const QString& APath)> OpenFile;
    // After a change of the registers (the main window brings its summary up to date).
    std::function<void()> OnChanged;

    // Makes ARow current and sets the items' state; false when no menu opens there.
    bool Prepare(int ARow);
    // Prepare, then shows the menu at AGlobalPos.
    void PopupAt(int ARow, const QPoint& AGlobalPos);
    // The line the menu was opened on (nullptr when none).
    TBetalingsInfo* Line() const;

    void mnuFactuurOpenenClick();
    void mnuAanpassenClick();
    void mnuTransferClick();
    void mnuVerdelenClick();
    void mnuDeleteClick();

    QMenu* PopupMenu = nullptr;
    QAction* mnuFactuurOpenen = nullptr;
    QAction* mnuAanpassen = nullptr;
    QAction* mnuTransfer = nullptr;
    QAction* mnuVerdelen = nullptr;
    QAction* mnuDelete = nullptr;

private:
    TLineParty Party() const;
    bool Editable() const;
    int Run(QDialog& ADialog);
    void Changed();

    TFormBetalingsOverzicht& FForm;
    TModelContext& FContext;
    int FTransferRow = -1;
};
