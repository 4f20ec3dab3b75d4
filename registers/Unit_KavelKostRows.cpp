#include "Unit_KavelKostRows.h"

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
        TKavelKostLot row{kavel.KavelID(), kavel.Rubriek(), QStringLiteral("/"), QStringLiteral("/"),
                          kavel.ActualCost()};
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
    return rows;
}
