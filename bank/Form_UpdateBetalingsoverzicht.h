#pragma once
// The dialog that assigns the account's unassigned transactions to owners and suppliers.
#include "Unit_UpdateBetalingsoverzicht.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TStringGrid;

// What the dialog asks of the owner and supplier registers' own forms; the main window
// sets them, tests script them. A member left unset leaves its button without effect.
struct TAssignmentPickers {
    // The owner register as a picker at AAnchor, on the owner APreselect; the chosen ID,
    // empty when cancelled.
    std::function<QString(QWidget* AAnchor, const QString& APreselect)> SelectOwner;
    // The supplier register as a picker, on the supplier with ID APreselect; the chosen ID.
    std::function<QString(QWidget* AAnchor, const QString& APreselect)> SelectSupplier;
    // The supplier register's entry dialog; the supplier made there (not yet in the
    // list), nullptr when cancelled.
    std::function<std::unique_ptr<TLeverancier>()> NewSupplier;
    // The register's viewer of the owner (AOwner) or supplier with ID AID.
    std::function<void(bool AOwner, const QString& AID)> ShowInfo;
};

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
    // The owner and supplier pickers, "Nieuwe Leverancier" and "Info".
    void spdbtnEigenaarClick();
    void spdbtnLeverancierClick();
    void btnNieuweLeverancierClick();
    void btnInfoClick();

    TAssignmentPickers Pickers;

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
    QToolButton* spdbtnEigenaar = nullptr;
    QToolButton* spdbtnLeverancier = nullptr;
    QPushButton* btnNieuweLeverancier = nullptr;
    QPushButton* btnInfo = nullptr;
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
    void ShowPartyButtons(bool AOwner);

    TModelContext& FContext;
    std::unique_ptr<TAssignmentRun> FRun;
    bool FOnClickDisabled = false;
    bool FCanClose = false;
};
