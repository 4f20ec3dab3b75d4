#pragma once
// The lots register form.
#include "Form_BaseParent.h"
#include "Unit_SpecialCols.h"

#include <QVector>
#include <functional>

class QCalendarWidget;
class QToolButton;
class TDateField;
class TFormKostCategorie;
class TKavel;

// The lots of the active year: ID, type, general key, owner, one key per variable class
// and the purchase date, with each key column's sum above it (bold red when it is not
// the class's expected total). The wrench button restructures the variable classes and
// with them every lot's keys and every invoice's class amounts.
class TFormKavels : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormKavels(QWidget* AOwner = nullptr);

    void SaveExtraData(int ARow) override;
    void LoadExtraData(int ARow) override;
    bool DeleteRefused() override;
    bool DeleteObject() override;
    void SaveDataToMemory() override;
    void OnSetGridEditable() override;
    bool GridCellValid(int ACol, int ARow) const override;
    void SetColumnWidths() override;

    void SpeedButton1Click();
    void SpdBtnRubriekClick();
    void SpdBtnEigenaarClick();
    // Recomputes the sum of key column ACol (0: every key column) and its class's total.
    void UpdateSleutelTotalen(int ACol);

    int ColKK1() const { return FColKK1; }
    int ColKK2() const { return FColKK2; }
    TKavel* CurrentKavel() const { return FKavel; }
    bool InvalidSum(int ACol) const { return ACol >= 0 && ACol < FInvalidSumQ.size() && FInvalidSumQ[ACol]; }
    bool RubriekenChanged() const { return FRubriekenChanged; }

    // Runs the category dialog; true for OK. Tests script it instead of the modal run.
    std::function<bool(TFormKostCategorie& ADialog)> RunCategorieDialog;
    // The owners picker of the owner column.
    void SetEigenaarsFormClass(TBaseFormClass AForm);

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpdBtnRubriek = nullptr;
    QToolButton* SpdBtnEigenaar = nullptr;
    TDateField* DateTimePicker = nullptr;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildColumns();
    void FillKavelRow(int ARow, const TKavel& AKavel);
    QStringList RowCells(int ARow) const;
    void StoreRow(int ARow, TKavel& AKavel);
    bool IsKeyCol(int ACol) const { return ACol == 3 || (ACol >= FColKK1 && ACol <= FColKK2); }
    int DateCol() const { return StringGrid->ColCount() - 1; }
    void RefreshOwnerName(int ARow);
    void PlaceTableButtons();
    void ShowDatePicker(int ACol, int ARow);
    void HideDatePicker(bool AWrite);
    bool PickerEmpty() const;
    void CellSelected(int AOldCol, int AOldRow, int ACol, int ARow, bool AEditing);
    void RestructureColumns(const QStringList& AOldTitles, const QVector<int>& ASources,
                            const QStringList& ANewTitles);
    int TitleWidth192(const QString& ATitle) const;
    void AddSaveFlags();

    bool FESCPressed = false;
    int FColKK1 = 6;
    int FColKK2 = 5;
    TKavel* FKavel = nullptr;
    QVector<bool> FInvalidSumQ;
    bool FRubriekenChanged = false;
    TBaseFormClass FEigenaarsForm;
    QCalendarWidget* FCalendar = nullptr;
    int FPickerRow = -1;
    QString FPickerBefore;
};
