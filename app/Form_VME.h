#pragma once
// An association's record "VME Info Fiche", for a new or an existing association.
#include "Unit_Countries.h"
#include "Unit_VMEForm.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TVME;
class TVMEList;

// "VME Info Fiche": one association's name, supplier reference, address, country,
// company number, bank and accounts, and for a new one the period of its first fiscal
// year. It only shows, filters and checks; the association list does the rest.
class TFormVME : public QDialog {
    Q_OBJECT
public:
    // AVME nullptr (or nameless): a new association. ABanks: the banks the import library reads.
    TFormVME(QWidget* AOwner, TVME* AVME, const QStringList& ABanks);
    ~TFormVME() override;

    bool NewVME() const { return FNewVME; }
    // Shows an association; the period is that of its last fiscal year.
    void SetVME(TVME* AVME);
    // The dialog's values into AVME (not the period).
    void ReadData(TVME& AVME) const;

    int ID() const;
    void SetID(int AID);
    QString Statuut() const;
    void SetStatuut(const QString& AValue);
    QString Naam() const;
    QString ShortRef() const;
    QString Bank() const;
    // Selects that bank, or "Geen" when the list has none of that name.
    void SetBank(const QString& AValue);
    QDate OVR() const;
    QDate AFS() const;
    void SetPeriod(const QDate& AOVR, const QDate& AAFS);
    // A period that cannot change (an existing association): the pickers are off and "1 jaar" hidden.
    void LockPeriod();

    // Where the checks find the other associations and the suppliers' short references.
    const TVMEList* VMEList = nullptr;
    std::function<QString(const QString&)> SupplierOfShortRef;
    // The open association of the main window (its name stays as it is).
    const TVME* OpenVME = nullptr;
    // Loads the country list on the first search (nullptr: no list).
    std::function<std::unique_ptr<TCountryList>()> LoadCountries;

    // Controls, for the window's callers and the tests.
    QLineEdit* ed_ShortRef = nullptr;
    QLineEdit* ed_Naam = nullptr;
    QLineEdit* ed_Straat = nullptr;
    QLineEdit* ed_Nr = nullptr;
    QLineEdit* ed_Bus = nullptr;
    QLineEdit* ed_Postcode = nullptr;
    QLineEdit* ed_Woonplaats = nullptr;
    QLineEdit* ed_LandID = nullptr;
    QLineEdit* ed_Land = nullptr;
    QToolButton* SpdBtnSearchCountry = nullptr;
    QLineEdit* ed_KBO = nullptr;
    QComboBox* cb_Bank = nullptr;
    QLineEdit* ed_IBANZicht = nullptr;
    QLineEdit* ed_NaamZichtRekening = nullptr;
    QLineEdit* ed_IBANSpaar = nullptr;
    QLineEdit* ed_NaamSpaarRekening = nullptr;
    QDateEdit* dtp_OVR = nullptr;
    QDateEdit* dtp_AFS = nullptr;
    QPushButton* spdBtn_AddYear = nullptr;
    QPushButton* BitBtnOk = nullptr;
    QLabel* StatusPanels[5] = {};

    void spdBtn_AddYearClick();
    void cb_BankSelect(int AIndex);
    void SpdBtnSearchCountryClick();
    // The checks of OK: false (after the warning, with the focus on the field) when one fails.
    bool FormCloseQuery();

    void done(int AResult) override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FormShow();
    QLineEdit* FieldEdit(TVMEField AField) const;

    TVME* FVME = nullptr;
    bool FNewVME = false;
    std::unique_ptr<TCountryList> FCountries;
};
