#pragma once
#include "Unit_BetalingsOverzicht.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TBetalingsLijnPopup;
class TStringGrid;

// "Betalingen": the parties of one kind with their balances on the left, the selected
// party's payment lines on the right, with marking statistics below.
class TFormBetalingsOverzicht : public QWidget {
    Q_OBJECT
public:
    TFormBetalingsOverzicht(TModelContext& AContext, TOverzichtKind AKind, QWidget* AOwner = nullptr);

    void SetKind(TOverzichtKind AKind);
    TOverzichtKind Kind() const { return FKind; }
    // Fills the party grid and shows the selected party's lines.
    void UpdateBalans();
    void UpdateBetalingsOverzicht(const QString& AID);
    QString SelectedID() const;
    // The amount of the current line, 0 on a blank row.
    Currency SelectedBedrag() const;
    // A ctrl-click on a line row.
    void ToggleMark(int ARow);
    const TMarking& Marking() const { return FMarking; }
    // The line shown on a row of the line grid; nil on a blank row.
    TBetalingsInfo* LineAt(int ARow) const;

    // The summary's "Update Balansen" (the main window's command).
    std::function<void()> OnUpdateBalansen;

    QLabel* lblHeader = nullptr;
    QRadioButton* rbEigenaars = nullptr;
    QRadioButton* rbLeveranciers = nullptr;
    QRadioButton* rbGrootBoek = nullptr;
    QCheckBox* cbAlleLeveranciers = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    TStringGrid* gridPartijen = nullptr;
    TStringGrid* gridLijnen = nullptr;
    QLabel* lblAantal = nullptr;
    QLabel* lblSom = nullptr;
    QLabel* lblGemiddelde = nullptr;
    // The line grid's right-click menu.
    TBetalingsLijnPopup* LinePopup = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void ShowMarking();
    void FitColumns();

    TModelContext& FContext;
    TOverzichtKind FKind;
    TMarking FMarking;
    // The selected party row per kind.
    int FRowMemory[3] = {1, 1, 1};
    std::vector<TBetalingsInfo*> FLines;
};
