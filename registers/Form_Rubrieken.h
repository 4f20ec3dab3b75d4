#pragma once
// The lot types form ("KavelType").
#include "Form_BaseParent.h"

// The lot types ("KavelType"). The type "Kavel" is every new lot's and cannot change;
// renaming a type renames it in every lot. The lots form also opens it as a picker.
class TFormRubrieken : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormRubrieken(QWidget* AOwner = nullptr);

    bool DeleteLine() override;
    bool DeleteRefused() override;
    void SaveDataToMemory() override;
    void SaveExtraData(int ARow) override;
    void LoadExtraData(int ARow) override;
    bool GridCellEditable(int ACol, int ARow) const override;
    void SetColumnWidths() override;
    void UpdateRubriekenInKavels(const QString& OldVal, const QString& NewVal);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void GridSorted() override;

private:
    bool IsProtectedRow(int ARow) const;
    // The types as the grid shows them, and as the register holds them, in their order.
    QStringList GridNames() const;
    QStringList RegisterNames() const;
    void UpdateDeleteButton(int ARow);
    // The name of the current row when the cursor entered it.
    QString FRowName;
};
