/*
 * Turns the owners' settlements into rows of display text and fits a grid's column widths to the
 * space there is. Both functions answer new values and keep no state.
 */
#include "Unit_Afrekening.h"

#include "Unit_AfrekeningCijfers.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"

#include <algorithm>
#include <cmath>

std::vector<QStringList> AfrekeningRows(const TModelContext& AContext) {
    std::vector<QStringList> rows;
    const TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const TEigenaar& owner = *owners.Eigenaar(i);
        const TAfrekening& a = owner.Afrekening();
        QStringList row(acColCount);
        row[acNr] = QString::number(i + 1);
        row[acID] = owner.ID();
        row[acEigenaar] = owner.Titel();
        row[acInfo] = a.Info();
        // Number 0 means no settlement yet: the cells set below then stay the empty texts the row
        // started with.
        if (a.VolgNr() != 0) {
            // The figures of the owner's sheet and mail, which the record keeps with their
            // fractions of a cent.
            const TAfrekeningCijfers shown = AfrekeningCijfers(a.Opvraging(), a.Kost(), a.Bijdrage());
            row[acVolgNr] = QString::number(a.VolgNr());
            row[acDatum] = DatumToStr(a.Datum());
            row[acBijdrage] = BedragToCurrStr(shown.Payments);
            row[acKost] = BedragToCurrStr(shown.Cost);
            row[acSaldo] = BedragToCurrStr(shown.Saldo);
            row[acOpvraging] = BedragToCurrStr(shown.Reserve);
            // The sign turns here: a Due of 120 is shown as -120.
            row[acBalans] = BedragToCurrStr(-shown.Due);
            row[acMail] = a.MailNr() != 0 ? QStringLiteral("Sent") : QString();
            row[acMailDate] = DatumToStr(std::trunc(a.MailDate()));
            row[acPDF] = a.PDFFile();
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> FitAfrekeningColumns(std::vector<int> AWanted, int AShrink, int ALeast, int ALastShown,
                                      int AClientWidth, int ALine) {
    // A column index out of range gives the wanted widths back unchanged.
    if (AShrink < 0 || AShrink > ALastShown || ALastShown >= int(AWanted.size())) return AWanted;
    int Shown = 0;
    for (int C = 0; C <= ALastShown; ++C)
        Shown += AWanted[size_t(C)] + ALine;
    const int Over = Shown - AClientWidth;
    int& Width = AWanted[size_t(AShrink)];
    // Widths 30, 200, 100 with lines of 1 take 333; in 300 the middle column drops by 33 to 167.
    // In 200 it would drop to 67, so a least width of 80 holds. The inner min keeps a column
    // already narrower than ALeast from growing.
    if (Over > 0) Width = std::max(std::min(Width, ALeast), Width - Over);
    return AWanted;
}
