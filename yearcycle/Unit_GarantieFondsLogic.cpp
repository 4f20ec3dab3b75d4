#include "Unit_GarantieFondsLogic.h"

#include "Unit_CentShares.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"

QStringList GarantieFondsRow(const TEigenaars& AEigenaars, int AIndex) {
    const TEigenaar& e = *AEigenaars.Eigenaar(AIndex);
    return {QString::number(AIndex), e.ID(), e.Titel(), BedragToCurrStr(e.GarantieFonds()), QString()};
}

Currency GarantieFondsTotaal(const QStringList& AAmounts) {
    Currency total;
    for (const QString& text : AAmounts) {
        total += StrToBedrag(text);
    }
    return total;
}

void StoreGarantieFonds(TEigenaars& AEigenaars, const std::vector<TGarantieFondsCell>& ARows) {
    std::vector<std::pair<TEigenaar*, Currency>> found;
    for (const TGarantieFondsCell& row : ARows) {
        if (row.ID.isEmpty()) {
            continue;
        }
        TEigenaar* e = AEigenaars.Owner(row.ID);
        if (!e) {
            throw EMervaloError(QStringLiteral("Error 861: Eigenaar niet gevonden."));
        }
        // The form shows two decimals; a fund a sale moved to the 1/10000 stays as it is
        // while its amount is left as shown.
        found.emplace_back(e, TypedOrStored(e->GarantieFonds(), StrToBedrag(row.Bedrag)));
    }
    for (auto& [e, amount] : found) {
        e->SetGarantieFonds(amount);
    }
}

void ApplyGarantieFondsSpread(TEigenaars& AEigenaars, const std::vector<TOpvragingShare>& AShares,
                              Currency ATotal) {
    std::vector<Currency> amounts;
    for (const TOpvragingShare& share : AShares) {
        amounts.push_back(share.Bedrag);
    }
    // The fund is kept in cents: the parts must add up to the typed total to the cent.
    amounts = SharesInCents(RoundCurrencyHalfAway(ATotal, 2), amounts);
    for (size_t i = 0; i < AShares.size(); ++i) {
        if (TEigenaar* e = AEigenaars.Owner(AShares[i].ID)) {
            e->SetGarantieFonds(amounts[i]);
        }
    }
}

std::vector<Currency> GarantieFondsAmounts(const TEigenaars& AEigenaars) {
    std::vector<Currency> amounts;
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        amounts.push_back(AEigenaars.Eigenaar(i)->GarantieFonds());
    }
    return amounts;
}
