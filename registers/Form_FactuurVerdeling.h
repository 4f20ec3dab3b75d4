#pragma once
// The dialog that distributes one invoice over cost classes and private owners.
#include "Unit_FactuurVerdelingModel.h"

#include <QDialog>

class QPainter;
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class TFactuur;
class TStringGrid;

// The distribution of one invoice over cost classes and private owners: the amount
// grids on the left, what can still be picked on the right.
class TFormFactuurVerdeling : public QDialog {
    Q_OBJECT
public:
    TFormFactuurVerdeling(TFactuur& AFactuur, QWidget* AOwner = nullptr);
    ~TFormFactuurVerdeling() override;

    TFactuurVerdelingModel& Model() { return *FModel; }
    // Shows the model anew.
    void UpdateGrids();
    // Reads the amount cells into the model.
    void ReadGrids();
    void UpdateTotalen();

    void spdLeftClick();
    void spdRightClick();
    void GelijkVerdelenClick();
    void BitBtnBekrachtigenClick();

    TStringGrid* StringGridHeader = nullptr;
    TStringGrid* StringGridTotalen = nullptr;
    TStringGrid* StringGridKlassen = nullptr;
    TStringGrid* StringGridPrivaat = nullptr;
    QListWidget* ListPick = nullptr;
    QRadioButton* rbKlassen = nullptr;
    QRadioButton* rbEigenaars = nullptr;
    QToolButton* spdLeft = nullptr;
    QToolButton* spdRight = nullptr;
    QPushButton* btnGelijkVerdelen = nullptr;
    QPushButton* BitBtnBekrachtigen = nullptr;
    QPushButton* BitBtnAnnuleren = nullptr;
    // The sums under the class and the private grid.
    QLabel* lblTotaalKlassen = nullptr;
    QLabel* lblTotaalPrivaat = nullptr;
    // "Totaal:", the distributed total, "Nog te verdelen: ", the rest ("NA" for a 0 invoice).
    QLabel* StatusPanels[4] = {};

    // The marks of an amount grid (data rows from 0).
    TRowMarks& MarksOf(const TStringGrid* AGrid) {
        return AGrid == StringGridPrivaat ? FMarksPrivaat : FMarksKlassen;
    }
    // The amount grid that last had the focus; "spdRight" sends its marked rows back.
    TStringGrid* ActiveGrid() const { return FActiveGrid; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void FillPickList();
    void FitColumns();
    void DrawTotalsCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect);
    // The amount column of an amount grid (the last one).
    static int AmountCol(const TStringGrid* AGrid);
    TFactuurVerdelingModel::TRow* ModelRow(const TStringGrid* AGrid, int AGridRow);
    // The amount typed is read into the model and shown as an amount again.
    void EndEditing(TStringGrid* AGrid);
    // Up or Down while an amount is typed: the amount left is read and shown as an
    // amount, and typing goes on in the amount of the row reached, in either grid.
    void EditStep(TStringGrid* AGrid, int ADelta);
    void GridMouseMove(TStringGrid* AGrid, const QPoint& APos, bool ARelease);
    void WireMarks(TStringGrid* AGrid);
    void GridKeyDown(TStringGrid* AGrid, int& AKey, Qt::KeyboardModifiers AShift);
    void GridMouseDown(TStringGrid* AGrid, Qt::KeyboardModifiers AShift, const QPoint& APos);
    // The cursor to data row ARow of AGrid without asking the grid's gate, the row marked.
    void MoveTo(TStringGrid* AGrid, int ARow, bool AClearMarks);
    void DrawMarks(TStringGrid* AGrid, QPainter& APainter, int ACol, int ARow, const QRect& ARect);
    TRowMarks FMarksKlassen;
    TRowMarks FMarksPrivaat;
    TStringGrid* FActiveGrid = nullptr;
    TFactuur& FFactuur;
    std::unique_ptr<TFactuurVerdelingModel> FModel;
};
