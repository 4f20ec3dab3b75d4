#pragma once
#include "Form_BaseParent.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFactuur;
class TForm_FactuurIngave;
class TFormFactuurVerdeling;

// The bookings of the open year: one row per invoice with its amount in every class and
// its private part, the carried-over invoices first when asked for, and the detail of
// the selected booking beside the grid.
class TFormFacturen : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormFacturen(QWidget* AOwner = nullptr);

    void FillStringGrid() override;
    void LoadExtraData(int ARow) override;
    void SetColumnWidths() override;
    void DeleteObject() override;

    // The booking of a grid row; nil for an empty row.
    TFactuur* InvoiceOfRow(int ARow) const;
    int FPrivateColNr = 0;

    void NieuwClick();
    void AanpassenClick();
    void VerdelingClick();
    void OpenDocumentClick();
    // Answers the entry dialog's result; tests script it instead of the modal run.
    std::function<int(TForm_FactuurIngave& ADialog)> RunIngaveDialog;
    std::function<int(TFormFactuurVerdeling& ADialog)> RunVerdelingDialog;

    QCheckBox* cbOverdracht = nullptr;
    QLabel* lblSummary = nullptr;
    QPushButton* btnNieuw = nullptr;
    QPushButton* btnAanpassen = nullptr;
    QPushButton* btnVerdeling = nullptr;
    QPushButton* btnDocument = nullptr;
    QLabel* lblDagboek = nullptr;
    QLineEdit* edDetailRekening = nullptr;
    QLineEdit* edDetailBTW = nullptr;
    QLineEdit* edDetailPeriode = nullptr;

private:
    void SelectInvoice(const QString& AID);
    std::vector<TFactuur*> FRows;
};
