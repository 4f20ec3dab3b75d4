#pragma once
// The invoice list of the open year, docked in the main window.
#include "Form_BaseParent.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFactuur;
class TForm_FactuurIngave;
class TFormFactuurVerdeling;

// The bookings of the open year: one row per invoice with its amount in every class and
// its private part, the carried-over invoices first when asked for, and the detail of
// the selected booking beside the grid.
class TFormFacturen : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormFacturen(QWidget* AOwner = nullptr);

    void FillStringGrid() override;
    void LoadExtraData(int ARow) override;
    void SetColumnWidths() override;
    bool DeleteObject() override;
    // In edit mode: the "Privé" cell, and the class cells while "Privé" is empty, of a
    // booking of this year.
    bool GridCellEditable(int ACol, int ARow) const override;
    // An edited row back into its booking.
    void SaveExtraData(int ARow) override;
    void SaveDataToMemory() override;
    // An owner picked for the "Privé" cell takes the whole amount.
    void OnSelectColSelected(const QString& AStr) override;
    // The owners form that picks the "Privé" owner; without one the cell is typed only.
    void SetEigenaarsFormClass(TBaseFormClass AForm);
    void OnSetGridEditable() override;
    // The owner picker in the "Privé" title cell: the owners form on the current row.
    void SpdBtnEigenaarClick();
    void PlaceEigenaarButton();
    QToolButton* SpdBtnEigenaar = nullptr;
    // Chooses which of n cells takes the odd cent of an "A" split.
    std::function<int(int)> RandomCell;

    // The booking of a grid row, which the row carries wherever a sort puts it; nullptr for
    // an empty row.
    TFactuur* InvoiceOfRow(int ARow) const;
    int FPrivateColNr = 0;

    void NieuwClick();
    void AanpassenClick();
    void VerdelingClick();
    void OpenDocumentClick();
    // The delete button: a reconciled booking is refused before the question.
    void DeleteClick();
    // Answers the entry dialog's result; tests script it instead of the modal run.
    std::function<int(TForm_FactuurIngave& ADialog)> RunIngaveDialog;
    std::function<int(TFormFactuurVerdeling& ADialog)> RunVerdelingDialog;

    QCheckBox* cbOverdracht = nullptr;
    QLabel* lblSummary = nullptr;
    QPushButton* btnNieuw = nullptr;
    QPushButton* btnAanpassen = nullptr;
    QPushButton* btnVerdeling = nullptr;
    QPushButton* btnDocument = nullptr;
    // The detail of the current booking, and its document's full path above the grid.
    QLabel* lblDagboek = nullptr;
    QLineEdit* edDetailNr = nullptr;
    QLineEdit* edDetailLeverancier = nullptr;
    QLineEdit* edDetailDatum = nullptr;
    QLineEdit* edDetailRekening = nullptr;
    QLineEdit* edDetailBenaming = nullptr;
    QLineEdit* edDetailBedrag = nullptr;
    QLineEdit* edDetailBTW = nullptr;
    QLineEdit* edDetailBTWBedrag = nullptr;
    QLineEdit* edDetailPeriode = nullptr;
    QLineEdit* edDetailTot = nullptr;
    QPlainTextEdit* memoDetailInfo = nullptr;
    QLabel* lblDocument = nullptr;
    QFrame* PanelDetail = nullptr;

protected:
    // Refused while the current row's "Privé" cell names no owner.
    void closeEvent(QCloseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    // Says why AFactuur cannot go (a reconciled booking) or answers true silently (carried
    // over, not the newest of its journal); false when it can.
    bool RefuseDelete(const TFactuur* AFactuur);
    void SelectInvoice(const QString& AID);
    // In edit mode, the current row into its booking.
    void TakeEditedRow();
    void SetColumnRules();
    QStringList ClassCells(int ARow) const;
    void SetClassCells(int ARow, const std::vector<Currency>& AAmounts);
    // "Som" of a row as it is being edited.
    void UpdateRowSom(int ARow);
    // The row shown anew from its booking.
    void ShowInvoiceRow(int ARow);
    // The owner last picked for a row's "Privé" cell, not yet taken into its booking.
    struct TPicked {
        QString Factuur;
        QString Owner;
    } FPicked;
    // The error box for a "Privé" cell naming no owner; false then.
    bool CheckPriveCell(int ARow);
    // Enter on a valid "Privé" cell: one owner takes the whole amount, empty clears it.
    void PriveEntered(int ARow);
    bool ApplyLetter(QChar AKey);
    void GridSelectCell(int ACol, int ARow, bool& ACanSelect);
    TBaseFormClass FEigenaarsForm;
};
