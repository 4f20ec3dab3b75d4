#pragma once
#include "Unit_FactuurVerdelingModel.h"

#include <QDialog>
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

private:
    void FillPickList();
    TFactuur& FFactuur;
    std::unique_ptr<TFactuurVerdelingModel> FModel;
};
