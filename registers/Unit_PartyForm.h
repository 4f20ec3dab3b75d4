#pragma once
// What the owners and suppliers forms share: a register of parties (a name, an address,
// contact rows, a memo, a Tarvo reference) shown in the same four modes.
#include "Form_BaseParent.h"
#include "Unit_MessageService.h"

#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TStringGrid;
struct TAddressEdits;
struct TContactGroups;

// The grid's new, insert and delete buttons run the form's own commands (a numbered
// error is shown, not thrown out of the click) and the input panel's OK button runs AOk.
void RoutePartyButtons(TFormBaseParent& AForm, const std::function<void()>& ANew,
                       const std::function<void()>& AInsert, const std::function<void()>& ADelete,
                       const std::function<void()>& AOk);

// The tab control beside the grid; the grid panel keeps at least AGridMinimumWidth.
QTabWidget* NewPartyTabs(TFormBaseParent& AForm, int AGridMinimumWidth);
// Adds the "Boekhouding" tab with the Tarvo reference (the edit named ATarvoName, which
// is returned) and places the tabs beside the grid.
QLineEdit* FinishPartyTabs(TFormBaseParent& AForm, QTabWidget* ATabs, const char* ATarvoName);

// A page that scrolls, with the editor's column layout on it.
struct TScrollPage {
    QScrollArea* Scroll = nullptr;
    QWidget* Page = nullptr;
    QVBoxLayout* Layout = nullptr;
};
TScrollPage NewScrollPage();

// Input and viewer modes show each contact group without its up-down.
void HidePartyUpDowns(const TContactGroups& AGroups);
// The viewer: every edit on the tabs and the memo read-only, the combos and the country
// button disabled.
void SetPartyReadOnly(QTabWidget* ATabs, QPlainTextEdit* AMemo, const TAddressEdits& AAddress);
// The form's width at 192 DPI by mode; AShowWidth is the viewer's.
int PartyFormWidth(const TFormBaseParent& AForm, int AShowWidth);

// The grid made ready for ACount records: at least one data row, every data cell empty
// and the first row numbered.
void ClearPartyRows(TStringGrid* AGrid, int ACount);
// Each contact group back to one visible row.
void ResetPartyContactRows(const TContactGroups& AGroups);
// An empty editor: the edits on the tabs (those inside AKeep and the combos' own left
// alone), the contact rows, the country Belgium and the memo.
void ClearPartyEditor(QTabWidget* ATabs, const TContactGroups& AGroups, const TAddressEdits& AAddress,
                      QPlainTextEdit* AMemo, const QWidget* AKeep = nullptr);

// Asks for a new record in a TForm opened as the input dialog; nullptr when it is
// cancelled (the grid gets the focus back).
template <class TRecord, class TForm> std::unique_ptr<TRecord> AskNewParty(TForm& AOwner) {
    TForm dialog(&AOwner);
    dialog.SetGridIDCol(1);
    dialog.SetInputFormObject(nullptr);
    if (dialog.ShowModal(tInputForm) != mrOk || !dialog.InputFormObject()) {
        AOwner.StringGrid->setFocus();
        return nullptr;
    }
    return std::unique_ptr<TRecord>(static_cast<TRecord*>(dialog.InputFormObject()));
}
// The record shown stored, then the grid refilled with the record AID (in column 1) current
// and its panes loaded.
void SelectNewParty(TFormBaseParent& AForm, const QString& AID);
