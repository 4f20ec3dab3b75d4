#pragma once
// The calls for funds form "Opvragingen", docked in the main window.
#include "Form_BaseParent.h"
#include "Unit_OpvragingLogic.h"

#include <functional>

class QAction;
class TFormUpdateOpvraging;

// "Opvragingen": every owner's current call for funds, docked in the main window.
class TFormOpvraging : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormOpvraging(QWidget* AOwner = nullptr);

    void FillStringGrid() override;
    bool GridCellEditable(int ACol, int ARow) const override;
    void SetColumnWidths() override;

    void spdbtn_AddLineClick();
    void spdbtnClearAllClick();
    void spdbtn_UpdateClick();
    void popupVoldaanClick();
    void Popup_EditClick();
    // Sets the popup items for the current row (as before the menu opens).
    void PreparePopup();

    // Shows again what the calls hold, on the same row: after every command that changes them.
    void RefillKeepingRow();

    // The owner of the current row; nullptr when the row shows none.
    TEigenaar* CurrentEigenaar() const;

    // How a new call is spread: fills the shares from the proposal (amount and info may
    // be changed) and answers true on OK. Set by the main window to the distribution
    // dialog; without it a new call can only be refused.
    std::function<bool(TOpvragingProposal& AProposal, std::vector<TOpvragingShare>& AShares)> RunVerdeling;
    // Writes one owner's call row at once; 1 when written. Without it, or when the
    // write fails, the call waits for the central save.
    std::function<int(const TEigenaar& AEigenaar)> WriteOpvraging;
    // How the edit dialog runs; tests answer it.
    std::function<int(TFormUpdateOpvraging& ADialog)> ExecDialog;

    QToolButton* spdbtnNewOpvraging = nullptr;
    QToolButton* spdbtnClearAll = nullptr;
    QToolButton* spdbtn_Update = nullptr;
    QAction* popupVoldaan = nullptr;
    QAction* popupCheckForUpdates = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void StringGridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                            TGridDrawState AState);
    void MarkChanged();
};
