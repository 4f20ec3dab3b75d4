/*
 * Builds display rows for the lots' costs out of the registers in the model context, which it only
 * reads. One function gives a row per lot with its total cost, the other a row per cost line of
 * one lot, with texts looked up in the invoice, supplier and class registers. A lot's cost is
 * rounded on its own, while the cents of its lines are shared out together, so both views agree.
 */
#include "Unit_KavelKostRows.h"

#include "Unit_CentShares.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"

std::vector<TKavelKostLot> KavelKostLots(const TModelContext& AContext) {
    std::vector<TKavelKostLot> rows;
    const TKavels& kavels = AContext.Kavels();
    const TEigenaars& eigenaars = AContext.Eigenaars();
    for (int i = 0; i < kavels.Count(); ++i) {
        const TKavel& kavel = *kavels.KavelIndex(i);
        const Currency kost = kavel.ActualCost();
        TKavelKostLot row{kavel.KavelID(),
                          kavel.Rubriek(),
                          QStringLiteral("/"),
                          QStringLiteral("/"),
                          kost,
                          RoundCurrencyHalfAway(kost, 2)};
        // The row starts with "/" for the owner's ID and name, and these stay when the lot has no
        // owner ID or the ID is not in the register.
        const int owner = eigenaars.FindIndex(kavel.EigenaarID());
        if (!kavel.EigenaarID().isEmpty() && owner >= 0) {
            row.EigenaarID = eigenaars.Strings(owner);
            row.Eigenaar = eigenaars.Eigenaar(owner)->Titel();
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<TKavelKostLine> KavelKostLines(const TModelContext& AContext, const TKavel& AKavel) {
    std::vector<TKavelKostLine> rows;
    const TKostKlassen& klassen = AContext.KostKlassen();
    for (int i = 0; i < AKavel.KostList().Count(); ++i) {
        const TKavelKost& line = *AKavel.KostList().Objects(i);
        TKavelKostLine row;
        row.FactuurID = line.FactuurID();
        const int k = line.KostIndex();
        // A line whose invoice is not found still gets a row: date, supplier and description stay
        // empty, while the class texts and the lot's part are filled in below.
        if (const TFactuur* f = AContext.Facturen().Invoice(line.FactuurID())) {
            row.Datum = DatumToStr(f->InvoerDatum());
            row.FactuurBedrag = f->FactuurBedrag();
            row.Omschrijving = f->Omschrijving();
            if (const TLeverancier* l = AContext.Leveranciers().FindLeverancier(f->LeverancierID())) {
                row.Leverancier = l->ShortRef();
            }
            row.KostRubriek = f->GetBedrag(k);
        }
        if (k < klassen.Count()) {
            row.Rubriek = klassen.Strings(k);
            row.Verdeelsleutel = QString::number(AKavel.GetVerdeelSleutel(uint8_t(k))) + QLatin1Char('/') +
                                 QString::number(klassen.KostKlasse(k)->CalculatedQuotiteit());
        }
        row.Totaal = line.KavelKost();
        rows.push_back(row);
    }
    // The lot's cost is the sum of its lines (TKavel::ActualCost); the cents rule decides
    // which lines carry the rounding, so that the lines add up to the cost shown.
    std::vector<Currency> exact;
    for (const TKavelKostLine& row : rows) {
        exact.push_back(row.Totaal);
    }
    // Three parts of 0.335 make 1.005, which shows as 1.01, whereas rounding each part to 0.34
    // would show 1.02. The results are read back by position, so exact must keep the order of
    // rows.
    const std::vector<Currency> cents = SharesInCents(TotalOf(rows, &TKavelKostLine::Totaal), exact);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].TotaalInCents = cents[i];
    }
    return rows;
}
