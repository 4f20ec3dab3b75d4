#pragma once
// The dialog "Verkoop Kavel": the sale of a lot.
#include "Unit_VerkoopKavelLogic.h"

#include <QDialog>
#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;

// "Verkoop Kavel": one or more lots of a seller go to a buyer at a transfer date. The
// registers change only when the sale is confirmed; the dialog then closes with OK.
class TFormVerkoopKavel : public QDialog {
    Q_OBJECT
public:
    explicit TFormVerkoopKavel(QWidget* AOwner = nullptr);
    ~TFormVerkoopKavel() override;

    // The seller as he stood in the seller field when the sale was confirmed.
    QString VerkoperID() const;
    // Shows the owner AID as seller and his lots, all ticked.
    void SetVerkoperID(const QString& AID);
    void SetKoperID(const QString& AID);
    bool SaveDataOnExit = false;

    // How an owner is chosen (the current ID given; empty when cancelled), how a new
    // owner is made (nullptr when cancelled) and the invoice split of a sale.
    std::function<QString(const QString& ACurrent)> PickEigenaar;
    std::function<std::unique_ptr<TEigenaar>()> CreateEigenaar;
    TFactuurSplit FactuurSplit;

    void btnSelecteerVerkoperClick();
    void btnSelecteerKoperClick();
    void btnNieuweEigenaarClick();
    void btnVandaagClick();
    void CheckAll(bool AChecked);
    void SetChecked(int ARow, bool AChecked);
    // Runs the checks, asks for confirmation and makes the sale.
    void btnBekrachtigenClick();
    // The dialog's input as the checks and the sale read it.
    TVerkoopKavelInput Input() const;
    int LotNr() const { return FLotNr; }

    QLineEdit* edVerkoperID = nullptr;
    QLineEdit* edVerkoperNaam = nullptr;
    QLineEdit* edKoperID = nullptr;
    QLineEdit* edKoperNaam = nullptr;
    QDateEdit* DTP_Datum = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QTableWidget* GridKavels = nullptr;
    QStatusBar* StatusBar = nullptr;
    QPushButton* btnSelecteerVerkoper = nullptr;
    QPushButton* btnSelecteerKoper = nullptr;
    QPushButton* btnNieuweEigenaar = nullptr;
    QPushButton* btnBekrachtigen = nullptr;
    QPushButton* btnAnnuleren = nullptr;

private:
    void FillKavelGrid(const TEigenaar* AVerkoper);
    void ShowChecked();
    static void MarkChosen(QLineEdit* AEdit, bool AChosen);
    std::unique_ptr<TEigenaar> FNewEigenaar;
    QString FVerkoperAtSale;
    int FLotNr = 0;
};
