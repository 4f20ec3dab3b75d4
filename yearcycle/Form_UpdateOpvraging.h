#pragma once
// The dialog "Update Opvraging": one owner's call for funds.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class TDateField;

// "Update Opvraging": one owner's call for funds by hand. Only the paid mark and the
// info are taken back by the caller; the payment data is shown for reference.
class TFormUpdateOpvraging : public QDialog {
    Q_OBJECT
public:
    explicit TFormUpdateOpvraging(QWidget* AOwner = nullptr);
    // Date 0 and the four payment texts empty.
    void ClearBetalingsInfo();

    QLineEdit* edID = nullptr;
    QLineEdit* edNaam = nullptr;
    QLineEdit* edBedrag = nullptr;
    QCheckBox* cbVoldaan = nullptr;
    QLineEdit* edInfo = nullptr;
    TDateField* cp_BetaalDatum = nullptr;
    QLineEdit* edReferentie = nullptr;
    QLineEdit* edBeschrijving = nullptr;
    QLineEdit* edMededeling = nullptr;
    QLineEdit* edDocNr = nullptr;
};
