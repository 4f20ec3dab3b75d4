#pragma once
// The dialog "Facturen": which of a sale's invoice lines are redistributed.
#include "Unit_VerkoopDetails.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QTableWidget;

// "Facturen": which of a sale's candidate invoice lines are redistributed. The caller
// fills the lower grid with the lines chosen so far and reads it back after OK.
class TFormFactuurSelectie : public QDialog {
    Q_OBJECT
public:
    explicit TFormFactuurSelectie(QWidget* AOwner = nullptr);

    // The candidate "F" lines; not owned.
    std::vector<TVerkoopDetail*> ApplicableInvoiceList;

    // A grid row of one line: invoice ID, supplier, description, amount, start, end.
    static QStringList InvoiceRow(const TVerkoopDetail& ADetail);
    void AddChosen(const QStringList& ARow);
    // The invoice IDs of the lower grid, blank rows left out.
    QStringList ChosenIDs() const;
    // Refills the upper grid with the candidates not chosen yet.
    void FillCandidates();
    // Moves the selected row down (chosen) or up (back to the candidates).
    void btnDownClick();
    void btnUpClick();

    QTableWidget* GridFacturen = nullptr;
    QTableWidget* GridGekozen = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void MoveRow(QTableWidget* AFrom, QTableWidget* ATo);
};
