#pragma once
// The reserve fund form "Garantiefonds", docked in the main window.
#include "Form_BaseParent.h"
#include "Unit_GarantieFondsLogic.h"

#include <functional>

class QLabel;
class QLineEdit;

// "Garantiefonds": every owner's share of the reserve fund with the total, docked in the
// main window. Amounts are typed in the "Bedrag" column or spread from a total.
class TFormGarantieFonds : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormGarantieFonds(QWidget* AOwner = nullptr);

    void FillStringGrid() override;
    void SaveDataToMemory() override;
    void OnSetGridEditable() override;
    void SetColumnWidths() override;

    // "Garantiefonds Instellen": spreads a total over the current owners.
    void spdbtn_AddLineClick();
    // The total of the "Bedrag" column into edTotaal.
    void RecalculateTotal();
    // The amounts can be typed only when the workbook has the column to keep them in;
    // otherwise the form shows them read-only and says why.
    void ApplyStorageRule();

    // How a total is spread (the distribution dialog, every row starting at 0): fills
    // the shares for the total and answers true on OK.
    std::function<bool(Currency& ATotal, std::vector<TOpvragingShare>& AShares)> RunVerdeling;

    QLineEdit* edTotaal = nullptr;
    QLabel* lblReadOnly = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void PlaceTotaal();
    // Every grid row's owner ID and amount as shown.
    std::vector<TGarantieFondsCell> GridCells() const;
    QWidget* FTotaalStrip = nullptr;
};
