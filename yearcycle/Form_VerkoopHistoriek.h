#pragma once
// The sales history form "Historiek verkoop huidig boekjaar".
#include "Form_BaseParent.h"
#include "Unit_VerkoopKavelLogic.h"

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TVerkoopData;

// "Historiek verkoop huidig boekjaar": the year's lot sales with their lots, the invoice
// and provision lines split between seller and buyer, the balance booked on both, the
// undo of a sale and the seller's final settlement. Docked in the main window.
class TFormVerkoopHistoriek : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormVerkoopHistoriek(QWidget* AOwner = nullptr);

    // Rebuilds the list of sale records and the sales grid, the first sale shown.
    void FillStringGrids();
    void FillStringGrid() override { FillStringGrids(); }
    void LoadExtraData(int ARow) override;
    void SaveDataToMemory() override;
    void spdbtn_SaveClick() override;
    void SetColumnWidths() override;

    // The sale number of the selected row, 0 when none.
    int SelectedLotNr() const;
    void SelectLotNr(int ALotNr);
    // Books the split of sale ALotNr; false when no record has that number.
    bool UpdateVerdelingVerkoop(int ALotNr);
    // "Nieuwe verkoop": the sale dialog, then the new sale shown with its invoice lines.
    void NieuweVerkoop();
    // Undoes the selected sale.
    void VerkoopOngedaanMaken();
    // The invoice choice of the selected sale.
    void FacturenKiezen();
    // A provision row appended, its description to be typed.
    void ProvisieToevoegen();
    void ProvisieVerwijderen();
    // The share of the row's amount in cost class ARubriek into "Aandeel Lot".
    void CalculateVolgensKlasse(int ARow, int ARubriek);
    // Stores the provision grid as the sale's "P" lines, and books the sale.
    void UpdateProvisies(bool AUpdateVerdeling);
    void EindafrekeningGenereren();

    // What the form asks of the window: the sale dialog (true when a sale was made), the
    // invoice split, the seller's final settlement (1 when made) and writing the sale
    // lines into the workbook at once.
    std::function<bool()> RunVerkoopKavel;
    TFactuurSplit FactuurSplit;
    std::function<int(TEigenaar& AVerkoper, int ALotNr)> IndividueleEindafrekening;
    std::function<void()> SaveVerkoopDetails;
    // Shows the invoice choice modally; tests answer instead.
    std::function<int(QDialog& ADialog)> RunDialog = [](QDialog& ADialog) { return ADialog.exec(); };

    QLabel* lblKavels = nullptr;
    QTableWidget* GridKavels = nullptr;
    QPlainTextEdit* MemoInfo = nullptr;
    QTableWidget* GridFacturen = nullptr;
    QTableWidget* GridProvisies = nullptr;
    QLineEdit* edTotaalFacturen = nullptr;
    QLineEdit* edTotaalProvisie = nullptr;
    QLineEdit* edBalans = nullptr;
    QLabel* lblBalans = nullptr;
    QPushButton* btnFacturen = nullptr;
    QPushButton* btnProvisieToevoegen = nullptr;
    QPushButton* btnProvisieVerwijderen = nullptr;
    QPushButton* btnEindafrekening = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void BuildDetailPanel();
    void FillKavelGrid(int ALotNr);
    void FillDetailGrids(int ALotNr);
    void ShowBalans(Currency AProvisie, Currency AFacturen);
    void ProvisieChanged(QTableWidgetItem* AItem);
    void CalculateProvisie(int ARow);
    void CalculateTotaalProvisie();
    void StoreNote();
    void ShowCalculateMenu(const QPoint& APos);
    TDate SelectedVerkoopDatum() const;

    std::vector<TVerkoopData*> FVerkoopList;
    Currency FTotalFacturen;
    Currency FTotalProvisie;
    bool FFilling = false;
};
