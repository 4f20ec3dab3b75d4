#pragma once
// The dialog "Interne Overboeking": a transfer between the current and the savings account.
#include "Form_BaseParentDialogForm.h"
#include "Unit_Bookings.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TAmountBox;

// "Interne Overboeking": moves an amount from one party to another (owner, supplier or
// ledger account) with two lines that cancel each other. The caller books after OK. A
// base dialog: coloured header, "Bekrachtigen" and "Annuleren" centred as a pair, status bar.
class TFormInterneOverboeking : public TFormBaseParentDialog {
    Q_OBJECT
public:
    explicit TFormInterneOverboeking(QWidget* AOwner);

    // Chooses an owner (its ID), supplier (its short reference) or ledger account (its
    // number), preselecting ACurrent; empty when cancelled.
    std::function<QString(TCharacter AKind, const QString& ACurrent)> PickParty;

    TDate BoekDatum() const;
    void SetBoekDatum(TDate ADate);
    int DocNr() const { return FDocNr; }
    void SetDocNr(int ADocNr) { FDocNr = ADocNr; }
    TCharacter FromParty() const { return KindOf(1); }
    void SetFromParty(TCharacter AKind) { SetKind(1, AKind); }
    TCharacter ToParty() const { return KindOf(2); }
    void SetToParty(TCharacter AKind) { SetKind(2, AKind); }
    QString IDVan() const { return FIDs[0]; }
    void SetIDVan(const QString& AID) { SetSideID(1, AID); }
    QString IDNaar() const { return FIDs[1]; }
    void SetIDNaar(const QString& AID) { SetSideID(2, AID); }
    Currency Bedrag() const;
    void SetBedrag(Currency AValue);
    QString Mededeling() const;
    void SetMededeling(const QString& AValue);
    QString Info() const;
    void SetInfo(const QString& AValue);
    TInterneOverboekingValues Values() const;

    // The picker of side ATag (1 "Van", 2 "Naar") handed AChosen.
    void PartyPicked(int ATag, const QString& AChosen);
    // The ledger account a picker offers first: "764000" when in the chart, else "76".
    static QString DefaultGrootboek();
    void BitBtnBekrachtigenClick();

    QDateEdit* dtpDatum = nullptr;
    QComboBox* cbVan = nullptr;
    QComboBox* cbNaar = nullptr;
    QToolButton* btnVan = nullptr;
    QToolButton* btnNaar = nullptr;
    QLineEdit* edIDVan = nullptr;
    QLineEdit* edNaamVan = nullptr;
    QLineEdit* edIDNaar = nullptr;
    QLineEdit* edNaamNaar = nullptr;
    QLineEdit* edBedrag = nullptr;
    QLineEdit* edMededeling = nullptr;
    QLineEdit* edInfo = nullptr;
    // The base dialog's two buttons.
    QPushButton* btnAnnuleren = nullptr;
    QPushButton* btnBekrachtigen = nullptr;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void reject() override;

private:
    TCharacter KindOf(int ATag) const;
    void SetKind(int ATag, TCharacter AKind);
    void SetSideID(int ATag, const QString& AID);
    void MarkRequired();

    TAmountBox* FAmount = nullptr;
    QString FIDs[2];
    int FDocNr = 0;
    bool FCanClose = true;
};
