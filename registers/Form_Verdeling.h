#pragma once
// The dialog that splits one amount over the current owners.
#include "Form_BaseParentDialogForm.h"
#include "Unit_VerdelingLogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TEigenaar;
class TStringGrid;

// Splits one amount over the current owners, one row per owner, from a key, equally,
// from the owners' calls or reserve funds, or from zero, then by hand. It can only be
// confirmed when the rows add up to the amount to the cent.
//
// The caller sets Bedrag (and optionally VerdelingsType, the captions, the info text,
// the amount field's read-only state), shows it modally and, after OK, reads
// getVerdeling / getEigenaar for the data rows 1 .. DataRowCount().
class TFormVerdeling : public TFormBaseParentDialog {
    Q_OBJECT
public:
    explicit TFormVerdeling(QWidget* AOwner = nullptr);

    Currency Bedrag() const { return FModel.Bedrag(); }
    void SetBedrag(Currency AValue) { FModel.SetBedrag(AValue); }
    TVerdelingsType VerdelingsType() const { return FVerdelingsType; }
    void SetVerdelingsType(TVerdelingsType AValue) { FVerdelingsType = AValue; }
    // The info field's text, trimmed.
    QString Mededeling() const;

    // The data rows the callers read: one per current owner, none when there is none.
    int DataRowCount() const { return FModel.Count(); }
    // Rows from 1; 0 and nullptr outside the data rows.
    Currency getVerdeling(int ARow) const;
    TEigenaar* getEigenaar(int ARow) const;
    QString getEigenaarID(int ARow) const;

    TVerdelingModel& Model() { return FModel; }

    // Shows the amount, fills the key list and the grid from the association's owners.
    void FormShow();
    void FillDistributionGrid();
    void cbVerdeelSleutelSelect(int AIndex);
    void spdClearClick();
    void spdGelijkClick();
    // The chosen key on one grid row (a click on its check cell, or Space there).
    void ApplyKeyToRow(int ARow);
    // Reads an edited amount cell, then refreshes the totals and "Bekrachtigen".
    void UpdateDistributionTotals();
    // The amount field's leave handling: its text becomes Bedrag and, when that changed it, the
    // key is applied again.
    void edBedragExit();

    QLabel* label_bedrag = nullptr;
    QLineEdit* edBedrag = nullptr;
    QComboBox* cbVerdeelSleutel = nullptr;
    QToolButton* spdClear = nullptr;
    QToolButton* spdGelijk = nullptr;
    QWidget* PanelInfo = nullptr;
    QLineEdit* edInfo = nullptr;
    TStringGrid* StringGrid = nullptr;
    // "Totaal:", the total, "Nog te verdelen: ", the rest.
    QLabel* StatusPanels[4] = {};

    static constexpr int cColID = 0;
    static constexpr int cColEigenaar = 1;
    static constexpr int cColBedrag = 2;
    static constexpr int cColCheck = 3;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    int ModelRow(int AGridRow) const;
    void ShowRowAmount(int AGridRow);
    void ShowAllAmounts();
    void ShowTotals();
    void GridSelectCell(int ACol, int ARow, bool& ACanSelect);
    void GridKeyDown(int& AKey, Qt::KeyboardModifiers AShift);
    void GridKeyPress(QChar& AKey);
    void GridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect);
    void edBedragEnter();
    void LeaveAmountField();

    TVerdelingModel FModel;
    TVerdelingsType FVerdelingsType = vtQuotiteit;
    bool FMouseWheel = false;
    bool FInAmountField = false;
    // The amount typed was no number: the split keeps its amount, and the confirm that left
    // the field stops.
    bool FRefusedAmount = false;
};
