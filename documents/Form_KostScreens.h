#pragma once
// The window "Individuele KostenRekening": one owner's costs and settlement.
#include "Form_BaseParent.h"

#include <functional>

class QLabel;
class QToolButton;
class TEigenaar;
class TStringGrid;

// "Individuele KostenRekening": the owners with their balance and a totals row, and the
// selected owner's costs per class and account as his settlement prints them; its
// buttons start the settlement runs and open the settlement's PDF. The rows come from
// Unit_KostScreens; the window only shows them.
class TFormIndividueleKostenRekening : public TFormBaseParent {
    Q_OBJECT
public:
    struct TActions {
        std::function<QString()> YearFolder;                // the active year's folder
        std::function<bool(TEigenaar*)> AfrekeningEigenaar; // the one-owner run
        std::function<bool()> AfrekeningenAlle;             // the all-owners run
        std::function<void(const QString&)> OpenFile;       // the shell's "Open"
        std::function<void(const QString&)> ShowStatus;     // main window, panel 0
    };
    explicit TFormIndividueleKostenRekening(QWidget* AOwner = nullptr);
    void SetActions(TActions AActions) { FActions = std::move(AActions); }

    void FillOwnerGrid();
    void UpdateKostOverzicht(const QString& AEigenaarID);
    void SelectRow(int ARow);
    // The costs computed again from the books, then both grids on the row shown.
    void ShowBooksAgain() override;
    QString PDFFileName() const { return FPDFFileName; }
    void spdbtnIndividueleAfrekeningClick();
    void spdBtnAlleAfrekeningenClick();
    void spdbtnShowAfrekeningPDFClick();

    TStringGrid* StringGridOverzicht = nullptr;
    QToolButton* spdbtnIndividueleAfrekening = nullptr;
    QToolButton* spdBtnAlleAfrekeningen = nullptr;
    QToolButton* spdbtnShowAfrekeningPDF = nullptr;
    QLabel* lblStatusInfo = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void SetColumnWidths() override;

private:
    TActions FActions;
    QString FPDFFileName;
    // Set while the columns are fitted: the fixed column's width moves the viewport, whose
    // resize would fit them again from within.
    bool FFitting = false;
};

// "Kostoverzicht Eigenaar": the owners with their balance and every invoice cost line of
// the selected owner.
class TFormEigenaarKost : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormEigenaarKost(QWidget* AOwner = nullptr);
    void FillOwnerGrid();
    void UpdateKostOverzicht(const QString& AEigenaarID);
    void ShowBooksAgain() override;

    TStringGrid* StringGridOverzicht = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void SetColumnWidths() override;
};
