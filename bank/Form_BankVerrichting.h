#pragma once
// The dialog "Manuele Ingave Bankverrichting": a bank transaction entered by hand.
#include "Unit_BankVerrichting.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class TRekeningList;

// "Manuele Ingave Bankverrichting": enters a bank transaction by hand, or corrects a
// manual one (edit mode, when Verrichting is set).
class TFormBankVerrichting : public QDialog {
    Q_OBJECT
public:
    TFormBankVerrichting(QWidget* AOwner, TTypeRekening ATypeRekening);

    // Chooses an owner (tpEigenaar) or supplier (tpLeverancier), preselecting ACurrent (an
    // owner's ID or a supplier's short reference); the chosen one's ID or short
    // reference, empty when cancelled. Without it the pickers are hidden.
    std::function<QString(TCharacter AKind, const QString& ACurrent)> PickParty;
    // How the messages' answers come in is the program's message service.

    TTypeRekening RekeningType() const;
    void SetRekeningType(TTypeRekening AType); // only while the chooser is enabled
    TCharacter Tegenpartij() const;
    void SetTegenpartij(TCharacter AKind);
    QString ID() const;
    // The same look-up as a picker's choice for the current party kind.
    void SetID(const QString& AID);
    // Edit mode for AVerrichting; the party shown is ABooked (with ABookedID, an owner's ID
    // or a supplier's short reference) when the transaction is booked on one, else the one
    // its counterparty account names.
    void SetVerrichting(TVerrichting* AVerrichting, TCharacter ABooked = tpOnbekend,
                        const QString& ABookedID = QString());
    TVerrichting* Verrichting() const { return FVerrichting; }
    // Edit mode for one side of a transfer between the association's accounts: the party, the
    // counterparty's account and its name are shown read-only and stay as the transaction
    // holds them.
    void SetCounterpartyFixed(bool AFixed);
    bool CounterpartyFixed() const { return FCounterpartyFixed; }
    TDate BoekDatum() const;
    void SetBoekDatum(TDate ADate);
    int DocNr() const { return FDocNr; }
    Currency Bedrag() const { return FBedrag; }
    TBankVerrichtingValues Values() const;
    // Copies the dialog's values into AVerrichting.
    void UpdateVerrichting(TVerrichting& AVerrichting) const;

    // The amount box was left: parsed, formatted, the description follows the sign.
    void edBedragExit();
    void edBedragEnter();
    // "Bekrachtigen": the checks in order; accepted when all pass.
    void BitBtnBekrachtigenClick();
    // The key typed in the party-kind chooser; true when it was used.
    bool TegenpartijKey(QChar AKey);
    void ApplyRekeningChoice();

    QComboBox* cbRekening = nullptr;
    QFrame* pnlTop = nullptr;
    QFrame* pnlHeader = nullptr;
    QLabel* lblTitle = nullptr;
    QFrame* pnlRekening = nullptr;
    QLabel* lblBank = nullptr;
    QLabel* lblRekeningNaam = nullptr;
    QLabel* lblRekeningNr = nullptr;
    QLabel* lblSaldo = nullptr;
    QDateEdit* dtpDatum = nullptr;
    QPushButton* btnOVR = nullptr;
    QPushButton* btnAFS = nullptr;
    QPushButton* btnVandaag = nullptr;
    QLineEdit* edBedrag = nullptr;
    QLineEdit* edReferentie = nullptr;
    QComboBox* cbBeschrijving = nullptr;
    QComboBox* cbTegenpartij = nullptr;
    QLineEdit* edID = nullptr;
    QLineEdit* edNaam = nullptr;
    QToolButton* btnEigenaar = nullptr;
    QToolButton* btnLeverancier = nullptr;
    QComboBox* cbRekeningTegenpartij = nullptr;
    QLineEdit* edMededeling = nullptr;
    QLineEdit* edDocNr = nullptr;
    QPushButton* btnAnnuleren = nullptr;
    QPushButton* btnBekrachtigen = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusMode = nullptr;
    QLabel* StatusSaldo = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildControls();
    void TegenpartijChanged();
    void ShowPickers();
    void PickClicked(TCharacter AKind);
    void ApplyParty(const QString& AID);
    void MarkRequired();
    void ShowNieuwSaldo();
    void ShowFixedCounterparty();
    TRekeningList& Account() const;

    TTypeRekening FTypeRekening;
    bool FNewVerrichting = true;
    TVerrichting* FVerrichting = nullptr;
    QString FID;
    int FDocNr = 0;
    Currency FBedrag;
    int FShownKind = -1;
    QString FOtherID;
    QString FOtherNaam;
    bool FShown = false;
    bool FCounterpartyFixed = false;
};
