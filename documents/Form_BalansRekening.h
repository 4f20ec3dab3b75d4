#pragma once
// The window "Balansrekening": the association's balance sheet and its document.
#include "Form_BaseParent.h"
#include "Unit_BalansRekening.h"

#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

// "Balansrekening": the year's balance sheet over the ledger accounts, built anew each
// time the screen is shown, and its document. The sums come from Unit_BalansRekening.
class TFormBalansrekening : public TFormBaseParent {
    Q_OBJECT
public:
    struct TActions {
        std::function<QString()> OutputFolder;
        std::function<QString(const TBalansList&, const QString&)> Generate; // base name → PDF
        std::function<void(const QString&)> OpenFile;                        // the shell's "Open"
        std::function<void(const QString&)> OpenFolder;
    };
    explicit TFormBalansrekening(QWidget* AOwner = nullptr);
    void SetActions(TActions AActions) { FActions = std::move(AActions); }

    const TBalansList& BalansList() const { return FBalansList; }
    void BuildBalans();
    void FillStringGrid();
    QString GetBalansFileName() const;
    void spdbtnAanmakenClick();
    void spdbtnPDFClick();
    void spdbtnFolderClick();

    QToolButton* spdbtnAanmaken = nullptr;
    QToolButton* spdbtnPDF = nullptr;
    QToolButton* spdbtnFolder = nullptr;
    QCheckBox* cbShowTitles = nullptr;
    QLabel* lblPeriode = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void SetColumnWidths() override;

private:
    TActions FActions;
    TBalansList FBalansList;
    std::vector<bool> FHeaderRows;
};
