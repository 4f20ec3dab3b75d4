#pragma once
#include "Unit_UpdateBetalingsoverzicht.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TStringGrid;

// "Import Rekening": the modal dialog of an assignment run. It starts the worker at its
// first showing, shows each question, and books the user's choice.
class TFormUpdateBetalingsoverzicht : public QDialog, private TAssignmentView {
    Q_OBJECT
public:
    // The result of a dialog left with "Afbreken".
    static constexpr int cAbortResult = 3;

    explicit TFormUpdateBetalingsoverzicht(TModelContext& AContext, QWidget* AOwner = nullptr);
    ~TFormUpdateBetalingsoverzicht() override;

    TAssignmentRun& Run() { return *FRun; }
    int NewTransactionsCount() const { return FRun->NewTransactionsCount(); }
    void StartAssignmentRun();

    // The answers, as the buttons give them.
    void btnToewijzenClick();
    void btnSkipClick();
    void btnAfbrekenClick();
    void btnOkClick();
    // Shows the candidates of kind "Eigenaar" (AOwner) or "Leverancier".
    void FillAssignCandidates(bool AOwner);
    void ShowOwnerChoice(const QString& AID);
    void ShowSupplierChoice(const QString& AShortRef);

    QLabel* lblPositie = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* lblReden = nullptr;
    TStringGrid* gridVerrichting = nullptr;
    QCheckBox* cbEigenaar = nullptr;
    QCheckBox* cbLeverancier = nullptr;
    QLabel* lblReedsToegewezen = nullptr;
    TStringGrid* gridKandidaten = nullptr;
    QLineEdit* edID = nullptr;
    QLineEdit* edNaam = nullptr;
    QLabel* lblMededeling = nullptr;
    QLineEdit* edMededeling = nullptr;
    QLineEdit* edInfo = nullptr;
    QCheckBox* cbKoppelen = nullptr;
    QFrame* pnlInputs = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnToewijzen = nullptr;
    QPushButton* btnSkip = nullptr;
    QPushButton* btnAfbreken = nullptr;
    QPushButton* btnOk = nullptr;
    QLabel* StatusPanels[3] = {};

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override {} // only OK and "Afbreken" close the dialog

private:
    void ShowTransactionToAssign(const TVerrichting& AVerrichting, int AIndex, int ATag) override;
    void ShowWarning(const QString& AText) override;
    void UpdateProgress(int AHandled, int AAssigned) override;
    void SetClosingView() override;
    void KindClicked(bool AOwner);
    void CandidateDoubleClicked(int ARow);
    void ShowStatus(int AHandled);

    TModelContext& FContext;
    std::unique_ptr<TAssignmentRun> FRun;
    bool FOnClickDisabled = false;
    bool FCanClose = false;
};
