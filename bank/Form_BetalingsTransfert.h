#pragma once
// The dialog "Interne Transfer": a payment moved from one party's overview to another's.
#include "Unit_PaymentLineActions.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Interne Transfer": where one payment line of an owner or supplier goes. The line is
// shown read-only; the target is picked, never typed. The caller moves the line after OK.
class TFormBetalingsTransfer : public QDialog {
    Q_OBJECT
public:
    explicit TFormBetalingsTransfer(QWidget* AOwner);

    // Chooses an owner (its ID), a supplier (its short reference) or a ledger account,
    // preselecting ACurrent; empty when cancelled.
    std::function<QString(TCharacter AKind, const QString& ACurrent)> PickParty;

    // Fills the "Verrichting" fields from the line.
    void SetVerrichting(const TBetalingsInfo& ALine);
    // The source party: its ID (a supplier's short reference) and name.
    void SetVan(const QString& AID, const QString& ANaam);
    QString VanCategorie() const;
    void SetVanCategorie(const QString& AValue);
    // "Eigenaar", "Leverancier" or "Grootboekrekening".
    QString NaarCategorie() const;
    void SetNaarCategorie(const QString& AValue);
    TTransferKind NaarKind() const;
    // The target: an owner's ID, a supplier's ID (empty when the short reference names
    // none) or an account.
    QString ID() const;

    // The picker's choice for the kind shown, as the picker button hands it on.
    void TargetPicked(const QString& AChosen);
    void btnOKClick();

    QLineEdit* edDatum = nullptr;
    QLineEdit* edBedrag = nullptr;
    QLineEdit* edDocNr = nullptr;
    QLineEdit* edDagboek = nullptr;
    QLineEdit* edOmschrijving = nullptr;
    QLineEdit* edReferentie = nullptr;
    QLineEdit* edNaam = nullptr;
    QLineEdit* edRekeningNr = nullptr;
    QLineEdit* edMededeling = nullptr;
    QPlainTextEdit* MemoInfo = nullptr;
    QLineEdit* edVanCategorie = nullptr;
    QLineEdit* ed_IDVan = nullptr;
    QLineEdit* ed_NameVan = nullptr;
    QComboBox* cbNaar = nullptr;
    QLineEdit* edLeverancier = nullptr;
    QLabel* lbl_IDNaar = nullptr;
    QLabel* lbl_NaamNaar = nullptr;
    QLineEdit* ed_IDNaar = nullptr;
    QLineEdit* ed_NameNaar = nullptr;
    QToolButton* spdBtnEigenaars = nullptr;
    QToolButton* spdBtnLeveranciers = nullptr;
    QToolButton* spdbtnGrootBoekrekening = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void NaarChanged();
    void ShowPicker();

    // The last ID and name picked per target kind.
    std::array<QString, 6> FMemory;
};
