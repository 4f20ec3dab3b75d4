#pragma once
// The dialog "Financieel": a transaction on one of the association's accounts entered by hand.
#include "Unit_Financieel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TAmountBox;

// "Financieel": a transaction entered by hand on the current or savings account, with
// an owner, a supplier or the other account as counterparty. The caller books after OK.
class TFormIngaveFinancieel : public QDialog {
    Q_OBJECT
public:
    explicit TFormIngaveFinancieel(QWidget* AOwner, int ADocNr = -1);

    // Chooses an owner (its ID) or supplier (its short reference); empty when cancelled.
    std::function<QString(TCharacter AKind, const QString& ACurrent)> PickParty;

    void SetRekening(TTypeRekening AType);
    void SetKind(TFinancieelKind AKind);
    // An owner's ID or a supplier's short reference, as typed in the ID field.
    void SetPartyText(const QString& AText);
    void SetBedrag(Currency AValue);
    void SetBoekDatum(TDate ADate);
    TFinancieelInput Input() const;
    int DocNr() const;
    void BitBtnBekrachtigenClick();

    QComboBox* cbRekening = nullptr;
    QLabel* lblDagBoek = nullptr;
    QLineEdit* edDocNr = nullptr;
    QDateEdit* dtpDatum = nullptr;
    QLineEdit* edBedrag = nullptr;
    QComboBox* cbTegenpartij = nullptr;
    QToolButton* btnPick = nullptr;
    QLineEdit* edID = nullptr;
    QLineEdit* edNaam = nullptr;
    QCheckBox* cbInclude = nullptr;
    QComboBox* cbIBAN = nullptr;
    QLineEdit* edMededeling = nullptr;
    QLabel* lblSaldoLabel = nullptr;
    QLabel* lblSaldo = nullptr;
    QLabel* lblSaldoNa = nullptr;
    QPushButton* btnAnnuleren = nullptr;
    QPushButton* btnBekrachtigen = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Refresh();
    void KindChanged();

    TAmountBox* FAmount = nullptr;
    QString FID;
};
