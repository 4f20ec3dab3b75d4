#pragma once
// The dialog "Invoer Diverse Verrichting": a miscellaneous line on a payment overview.
#include "Unit_Bookings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TAmountBox;

// "Invoer Diverse Verrichting": a line entered by hand on an owner's or supplier's
// payment overview, or a change of such a line (UpdateDV). Nothing is booked here; the
// caller reads the values after OK.
class TFormInvoerDV : public QDialog {
    Q_OBJECT
public:
    explicit TFormInvoerDV(QWidget* AOwner);

    // Chooses an owner (its ID) or supplier (its short reference), preselecting
    // ACurrent; empty when cancelled.
    std::function<QString(TCharacter AKind, const QString& ACurrent)> PickParty;

    TBetalingsInfo* Betaling() const { return FBetalingsInfo; }
    void SetBetaling(TBetalingsInfo* ALine);
    TDate Invoerdatum() const;
    void SetInvoerdatum(TDate ADate);
    int DocNr() const { return FDocNr; }
    void SetDocNr(int ADocNr);
    TCharacter Tegenpartij() const;
    void SetTegenpartij(TCharacter AKind);
    QString ID() const { return FID; }
    void SetID(const QString& AID);
    Currency Bedrag() const;
    void SetBedrag(Currency AValue);
    QString AlgemeneRekening() const { return FAlgemeneRekening.trimmed(); }
    void SetAlgemeneRekening(const QString& AValue) { FAlgemeneRekening = AValue; }
    QString DagBoek() const { return QStringLiteral("DV"); }
    QString Mededeling() const;
    void SetMededeling(const QString& AValue);
    QString Info() const;
    void SetInfo(const QString& AValue);
    bool UpdateDV() const { return FUpdateDV; }
    void SetUpdateDV(bool AValue) { FUpdateDV = AValue; }
    bool NotShowInAfrekening() const;
    TDVValues Values() const;

    // The picker's choice, as the picker button hands it on (a supplier's recent
    // ledger account becomes the booking's; an unknown one is reported).
    void PartyPicked(const QString& AChosen);
    void btnOKClick();

    QDateEdit* dtpDatum = nullptr;
    QLineEdit* edNr = nullptr;
    QComboBox* cbTegenpartij = nullptr;
    QToolButton* btnEigenaar = nullptr;
    QToolButton* btnLeverancier = nullptr;
    QLineEdit* edID = nullptr;
    QLineEdit* edNaam = nullptr;
    QLineEdit* edBedrag = nullptr;
    QLineEdit* edMededeling = nullptr;
    QPlainTextEdit* memInfo = nullptr;
    QCheckBox* cbNietTonen = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override;

private:
    void TegenpartijChanged();
    void ShowParty();
    void MarkRequired();

    TAmountBox* FAmount = nullptr;
    int FTegenpartijItemIndex = 1;
    bool FCanClose = true;
    QString FID;
    QString FAlgemeneRekening;
    TBetalingsInfo* FBetalingsInfo = nullptr;
    bool FUpdateDV = false;
    int FDocNr = 0;
};
