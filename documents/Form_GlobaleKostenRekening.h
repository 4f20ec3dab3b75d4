#pragma once
// The window "Globale Kostenrekening": the year's costs per class and account.
#include "Form_BaseParent.h"

#include <functional>

class QLabel;
class QToolButton;
class TStringGrid;

// "Globale Kostenrekening": the cost classes with their totals on the left, the
// accounts and invoices of the chosen class on the right, and the statement's PDF.
// The texts come from Unit_GlobaleKostenRekening; the window only shows them.
class TFormGlobaleKostenrekening : public TFormBaseParent {
    Q_OBJECT
public:
    struct TActions {
        std::function<QString()> YearFolder;            // the active year's folder
        std::function<void()> Generate;                 // the whole run (TFormMain)
        std::function<void(const QString&)> OpenFile;   // the shell's "Open"
        std::function<void(const QString&)> ShowStatus; // main window, panel 0
    };
    explicit TFormGlobaleKostenrekening(QWidget* AOwner = nullptr);
    void SetActions(TActions AActions) { FActions = std::move(AActions); }

    QString GetPDFFileName() const;
    void UpdateGlobalKostOverzicht(const QString& AKostKlasse);
    void FillClassGrid();
    void ShowPDFStatus();
    void spdbtnGlobalReportClick();
    void spdbtnShowFacturenLijstPDFClick();

    TStringGrid* StringGridOverzicht = nullptr;
    QToolButton* spdbtnGlobalReport = nullptr;
    QToolButton* spdbtnShowFacturenLijstPDF = nullptr;
    QLabel* lblStatusInfo = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void SetColumnWidths() override;

private:
    TActions FActions;
    QString FPDFFileName;
};
