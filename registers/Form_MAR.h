#pragma once
// The chart of accounts form, docked or as the account picker.
#include "Form_BaseParent.h"

// The chart of accounts "Minimum Algemeen Rekeningstelsel": docked for editing, or as
// the picker "Selecteer Rekening" (account number, description) that starts on the grid
// ID its caller sets.
class TFormMAR : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormMAR(QWidget* AOwner = nullptr);

    void FillStringGrid() override;
    void SaveDataToMemory() override;
    void SetColumnWidths() override;
    void DefaultSort() override;
    bool GridCellValid(int ACol, int ARow) const override;
    bool DeleteRefused() override;
    bool DeleteObject() override;
    int GetDefault192DPIWidth() const override;
    int GetDefault192DPIHeight() const override;
    // The grid's rows from the account number on.
    QList<QStringList> GridRows() const;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool FModeApplied = false;
};
