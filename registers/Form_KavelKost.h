#pragma once
// The overview of what each lot costs in the active year.
#include "Form_BaseParent.h"

class QLineEdit;
class QSplitter;

// What each lot costs in the active year (left) and the cost lines of the selected lot
// (right), each with its total under its last column. It only reads: the main window
// rebuilds the lots' cost lines before it docks the form.
class TFormKavelKost : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormKavelKost(QWidget* AOwner = nullptr);

    void FillStringGrid() override;
    void LoadExtraData(int ARow) override;
    void SetColumnWidths() override;

    TStringGrid* StringGridOverzicht = nullptr;
    QSplitter* Splitter1 = nullptr;
    QLineEdit* edTotalKavels = nullptr;
    QLineEdit* edTotalFacturen = nullptr;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FillDetail(int ARow);
    void PlaceTotals();
    void FitColumns();
    bool FSplitterPlaced = false;
    QWidget* FLeftFooter = nullptr;
    QWidget* FRightFooter = nullptr;
};
