#pragma once
// The payment overview "Betalingen" of owners and suppliers, docked in the main window.
#include "Unit_BetalingsOverzicht.h"

#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class TBetalingsLijnPopup;
class TEigenaar;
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
    // After a booking elsewhere (a dialog of the main window): the balances and the lines
    // of the selected party anew, when AForm is a payment overview.
    static void RefreshAfterBooking(QWidget* AForm);
    void UpdateBetalingsOverzicht(const QString& AID);
    QString SelectedID() const;
    // The balance of the party on the current row, 0 on a blank row.
    Currency SelectedBedrag() const;
    // A ctrl-click on a line row.
    void ToggleMark(int ARow);
    const TMarking& Marking() const { return FMarking; }
    // The line shown on a row of the line grid; nullptr on a blank row.
    TBetalingsInfo* LineAt(int ARow) const;

    // The summary's "Update Balansen" (the main window's command).
    std::function<void()> OnUpdateBalansen;

    QLabel* lblHeader = nullptr;
    // The balance of the selected party over the line grid's amount column, and the total
    // of the party grid over its balance column.
    QLineEdit* edSaldo = nullptr;
    QLineEdit* edTotaal = nullptr;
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

    // The party menu's "Interne Overboeking...", offered while the form is editable: the
    // internal transfer from the selected party.
    std::function<void()> OnInterneOverboeking;
    // The party menu's "Diverse Verrichting": the miscellaneous booking on the selected party.
    std::function<void()> OnDiverseVerrichting;
    // Panels 0 and 1 of the main window's status bar show the owner whose lines are shown
    // and its share; nullptr clears them.
    std::function<void(const TEigenaar*)> OnShowEigenaar;
    bool FormEditable() const { return FFormEditable; }
    void SetFormEditable(bool AValue) { FFormEditable = AValue; }
    // The supplier ID for a supplier row (the grid shows the short reference).
    QString SelectedPartyID() const;
    QMenu* popupMenu_Partij = nullptr;
    QAction* mnuInterneOverboeking = nullptr;
    QAction* mnuDiverseVerrichting = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ShowMarking();
    void FitColumns();
    // Puts edSaldo and edTotaal over the amount columns they sum.
    void AlignTotals();
    void InstallMarking();
    void InstallLineDrawing();
    void InstallPartyMenu();
    void ShowPartyInStatusBar(const QString& AID);
    bool HoldsLine(int ARow) const { return ARow >= 1 && ARow <= int(FLines.size()); }
    // Marks the current row unless a ctrl-click just moved away from it, and shows the totals.
    void ShowSelectionStatistics();

    TModelContext& FContext;
    TOverzichtKind FKind;
    QWidget* FTotalsRow = nullptr;
    class QSplitter* FSplitter = nullptr;
    bool FSplitterPlaced = false;
    TMarking FMarking;
    // The selected party per kind: its ID as the grid shows it, which finds it again when
    // the list of parties changed, and its row, for when it left the list.
    int FRowMemory[3] = {1, 1, 1};
    QString FIDMemory[3];
    std::vector<TBetalingsInfo*> FLines;
    // After a ctrl-click took a mark away: the row the current row returns to (0: stay).
    bool FToggle = false;
    int FToggleRow = 0;
    // A wheel turn cleared the marks; the next row selected is marked.
    bool FScroll = false;
    bool FFormEditable = true;
};
