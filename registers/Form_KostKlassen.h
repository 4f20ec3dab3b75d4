#pragma once
// The cost classes form ("VerdeelSleutels").
#include "Form_BaseParent.h"
#include "Unit_KostKlassenRows.h"

#include <memory>
#include <vector>

class QToolButton;
class TStrClass;

// The cost classes ("VerdeelSleutels") with their expected totals of shares: "Algemeen"
// (only its quotity can change), "Privé" (nothing can), then the variable classes, which
// can be added, renamed, moved and deleted. Applying the grid makes the lots' keys and
// the invoices' amounts follow their classes.
class TFormKostKlassen : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormKostKlassen(QWidget* AOwner = nullptr);
    ~TFormKostKlassen() override;

    void SaveDataToMemory() override;
    bool GridCellEditable(int ACol, int ARow) const override;
    int GetDefault192DPIWidth() const override;
    int GetDefault192DPIHeight() const override;
    void SetColumnWidths() override;

    void spdBtnUpClick();
    void SpdBtnDownClick();
    void spdbtn_DeleteKlasseClick();
    // The grid rows below the title, as the logic reads and renumbers them.
    std::vector<TKostKlasseRow> GridRows() const;

    QToolButton* spdBtnUp = nullptr;
    QToolButton* SpdBtnDown = nullptr;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void FillGrid();
    TStrClass* RowClass(int ARow) const;
    void SetRowClass(int ARow, bool AHasKlasse, int AIndex, const QString& ANaam);
    bool IsVariableRow(int ARow) const;
    void UpdateRowButtons(int ARow);
    void MoveRow(int AFrom, int ATo);

    std::vector<std::unique_ptr<TStrClass>> FStrClasses;
};
