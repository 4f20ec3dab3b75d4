#pragma once
// The invoice entry dialog: a new invoice, credit note or miscellaneous booking, or a change.
#include "Unit_FactuurIngaveLogic.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TFactuur;
class TFormFactuurVerdeling;
class TLeverancier;
class TStringGrid;

// Opens a linked document with the desktop's default application, only when it is an
// existing regular file (never through a shell command line). False when it is not.

// The entry of purchase bookings: one new booking or a batch of them, or the change of
// one existing booking. The bookings are built aside and reach the registers only when
// "Bekrachtigen" succeeds; "Annuleren" and the close box drop everything.
class TForm_FactuurIngave : public QDialog {
    Q_OBJECT
public:
    explicit TForm_FactuurIngave(QWidget* AOwner = nullptr);
    ~TForm_FactuurIngave() override;

    void SetLeverancierID(const QString& AID);
    QString LeverancierID() const { return FSupplierID; }
    void SetFactuur(TFactuur* AFactuur);
    TDate Invoerdatum() const;
    void SetInvoerdatum(TDate ADate);
    // The bookings registered by the last successful "Bekrachtigen".
    const std::vector<TFactuur*>& InvoiceList() const { return FRegistered; }
    TFactuurBatch& Batch() { return *FBatch; }
    // The fields as a booking.
    TFactuurInvoer Invoer() const;
    void FilLBoekingData(const QString& AID);

    // Commands.
    void BitBtnNieuwFactuurClick();
    void BitBtnBekrachtigenClick();
    void BitBtnAnnulerenClick();
    void spdBtn_SumClick();
    void SpdBtn_LinkClick();
    void spdbtn_PdfClick();

    // The file chosen for the document link, empty when none; tests script it.
    std::function<QString(const QString& AStartFolder, const QString& AStartFile)> ChooseDocument;
    // A new supplier made in the suppliers form; nullptr when cancelled. Tests script it.
    std::function<std::unique_ptr<TLeverancier>()> CreateSupplier;
    // A register opened in its select mode on ACurrent: the key chosen, empty when
    // cancelled. The suppliers, the chart of accounts and the owners; tests script them.
    using TPick = std::function<QString(const QString& ACurrent)>;
    TPick PickLeverancier;
    TPick PickRekening;
    TPick PickEigenaar;
    // The distribution dialog run on a changed booking whose split no longer adds up
    // (mrOk when confirmed); the invoice list runs it as its own.
    std::function<int(TFormFactuurVerdeling& ADialog)> RunVerdelingDialog;
    void spdbtn_LeverancierClick();
    void spdbtn_MARClick();
    void spdbtn_EigenaarClick();

    QComboBox* cb_Dagboek = nullptr;
    QLineEdit* edNr = nullptr;
    QDateEdit* cp_InvoerDatum = nullptr;
    QToolButton* spdbtn_Datum = nullptr;
    QComboBox* cb_Leverancier = nullptr;
    QToolButton* spdbtn_Leverancier = nullptr;
    QToolButton* spdbtn_Addleverancier = nullptr;
    QLineEdit* ed_Firma = nullptr;
    QLineEdit* ed_Omschrijving = nullptr;
    QComboBox* cb_Boekingen = nullptr;
    QToolButton* spdbtn_MAR = nullptr;
    QLineEdit* edRekening = nullptr;
    QLineEdit* ed_Factuurbedrag = nullptr;
    QLineEdit* ed_BTWPercent = nullptr;
    QLineEdit* ed_BTWBedrag = nullptr;
    QToolButton* spdBtn_Sum = nullptr;
    QLineEdit* ed_Hyperlink = nullptr;
    QToolButton* SpdBtn_Link = nullptr;
    QToolButton* spdbtn_Pdf = nullptr;
    QComboBox* cb_KostKlasse = nullptr;
    QLabel* lblPrivaatID = nullptr;
    QLineEdit* ed_PrivaatID = nullptr;
    QToolButton* spdbtn_Eigenaar = nullptr;
    QLineEdit* edEigenaar = nullptr;
    QLabel* lblEigenaar = nullptr;
    QPlainTextEdit* Memo_Commentaar = nullptr;
    QCheckBox* cbPeriode = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* BitBtnAnnuleren = nullptr;
    QPushButton* BitBtnBekrachtigen = nullptr;
    QPushButton* BitBtnNieuwFactuur = nullptr;
    QPushButton* BitBtnOk = nullptr;
    QWidget* PanelBatch = nullptr;
    TStringGrid* StringGrid = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void reject() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // The change of the booking into the batch, its split asked about when it no longer adds up;
    // false when the user goes back to the entry.
    bool ChangeInvoiceWithSplit();
    // True when the booking spreads its amount, or the user said to store it all the same;
    // otherwise the class field gets the focus.
    bool DistributedOrAsked();
    void PrepareEntry();
    void SetWarning(QWidget* AWidget, bool AWarning);
    void FillSuppliers();
    // The supplier's reference, name and colour; false when AID names none.
    bool ShowSupplier(const QString& AID);
    void SupplierTextEdited(const QString& AText);
    void SupplierLeft();
    void AccountLeft();
    void KostKlasseChanged();
    void PrivaatIDLeft();
    // Reads an amount field; a text that is no number gives a message and keeps AValue.
    bool ReadAmountField(QLineEdit* AEdit, Currency& AValue);
    void ShowAmounts();
    bool Validate();
    void AddBatchRow(const TFactuur& AFactuur);
    void FitBatchColumns();
    void SetReadOnlyView();

    std::unique_ptr<TFactuurBatch> FBatch;
    std::vector<TFactuur*> FRegistered;
    TFactuur* FFactuur = nullptr;
    QString FSupplierID;
    QString FHyperlink;
    Currency FFactuurBedrag;
    double FBTWPercent = 0;
    Currency FBTWBedrag;
    // The amount field whose text was refused as it was left by a confirm.
    QWidget* FRefusedAmount = nullptr;
    bool FCompleted = false;
    bool FInTypeAhead = false;
};
