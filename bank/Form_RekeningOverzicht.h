#pragma once
// The transactions of the current or the savings account, docked in the main window.
#include "Form_BaseParent.h"
#include "Unit_RekeningOverzicht.h"

#include <functional>

class QLabel;
class QLineEdit;
class QStatusBar;
class TFormBankVerrichting;

// The transactions of the current or the savings account of the active year, docked in
// the main window; adds, changes and deletes manual transactions.
class TFormRekeningOverzicht : public TFormBaseParent {
    Q_OBJECT
public:
    TFormRekeningOverzicht(TTypeRekening ATypeRek, QWidget* AOwner = nullptr);

    TTypeRekening TypeRekening() const { return FTypeRekening; }
    void UpdateRekeningOverzicht();
    // The transaction on the grid's current row; nullptr on the carry-over row.
    TVerrichting* CurrentVerrichting() const;
    const TGekoppeldeVerrichting& Gekoppeld() const { return FGekoppeld; }

    // "Aanpassen...", "Delete"; "Nieuw" and "Manuele Ingave..." run OnNieuw.
    void Popup_AanpassenClick();
    void Popup_DeleteClick();
    // The popup's state for the current row (what a right click shows).
    void PreparePopup();

    // The main window's manual-transaction command; how the edit dialog runs (tests
    // answer it); what the window does after a change (its summary).
    std::function<void()> OnNieuw;
    std::function<int(TFormBankVerrichting& ADialog)> ExecDialog;
    std::function<void()> OnChanged;

    QLabel* lblSaldoHeader = nullptr;
    QLineEdit* edSaldo = nullptr;
    QLineEdit* edRekeningNr = nullptr;
    QLineEdit* edNaam = nullptr;
    QStatusBar* StatusBarTop = nullptr;
    QLabel* StatusPanels[6] = {};
    QFrame* pnlGekoppeld = nullptr;
    QLabel* lblGekoppeld = nullptr;
    QAction* Popup_Aanpassen = nullptr;
    QAction* Popup_Manueel = nullptr;
    QAction* Popup_Delete = nullptr;

    void SetColumnWidths() override;
    bool GridCellEditable(int ACol, int ARow) const override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void BuildPanels();
    void PlaceSaldoHeader();
    void SelectRow(int ARow);
    void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState);
    TRekeningList& Account() const;

    TTypeRekening FTypeRekening;
    TGekoppeldeVerrichting FGekoppeld;
};
