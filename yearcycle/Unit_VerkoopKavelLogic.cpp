/*
 * Carries out the sale of one or more lots from one owner to another. CheckVerkoop judges the
 * input and VerkoopQuestion words the confirmation; neither changes anything. ExecuteVerkoop
 * expects input that passed the check: it moves the fund share, hands over the lots with a sale
 * record each, renames a seller left without lots and stores the split lines. The sale number from
 * GetNewLotNr ties the records and lines together. GarantieFondsShare and DeleteSaleDetails also
 * serve the undo of a sale.
 */
#include "Unit_VerkoopKavelLogic.h"

#include "Unit_CentShares.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

// Selling 300 of 1000 keys from a fund of 1000 moves 300. MovedGarantieFonds tests its candidates
// with this same function, so another way of rounding here would change what it finds back.
Currency GarantieFondsShare(Currency AFund, uint64_t ASold, uint64_t ATotal) {
    if (ATotal == 0 || ASold == 0) {
        return {};
    }
    // Every lot sold: the whole fund goes, fractions an older file kept included.
    if (ASold >= ATotal) {
        return AFund;
    }
    // The two parts follow the order of the weights, kept keys first, so the second part belongs
    // to the sold keys.
    return SplitInCents(AFund, {ATotal - ASold, ASold})[1];
}

QString NewExEigenaarID(const TEigenaars& AEigenaars) {
    // The count is only a starting point: 2 former owners and 1 obsolete one start at {X4}, and
    // the loop moves on while that ID is taken in either list.
    int n = AEigenaars.NumExEigenaars() + AEigenaars.ObsoleteEigenaars().Count() + 1;
    auto inUse = [&AEigenaars](const QString& AID) {
        return AEigenaars.IsEigenaar(AID) || AEigenaars.ObsoleteEigenaars().FindIndex(AID) >= 0;
    };
    QString id = QStringLiteral("{X%1}").arg(n);
    while (inUse(id)) {
        id = QStringLiteral("{X%1}").arg(++n);
    }
    return id;
}

QString KavelWord(int ACount) {
    return ACount == 1 ? QStringLiteral("Kavel") : QStringLiteral("Kavels");
}

void DeleteSaleDetails(TVerkoopDetails& ADetails, int ALotNr, const QString& AProvType) {
    // Runs backwards so that a deletion does not skip the next line. An empty type takes the lines
    // of every type.
    for (int i = ADetails.Count() - 1; i >= 0; --i) {
        const TVerkoopDetail& d = *ADetails.Objects(i);
        if (d.LotNr() == ALotNr && (AProvType.isEmpty() || d.ProvType() == AProvType)) {
            ADetails.Delete(i);
        }
    }
}

int GetNewLotNr(const TKavels& AKavels) {
    int highest = 0;
    for (int i = 0; i < AKavels.Count(); ++i) {
        for (const auto& sale : AKavels.KavelIndex(i)->VerkoopList()) {
            highest = std::max(highest, sale->LotNr());
        }
    }
    // Without any sale the first number is 1. Undoing the highest sale frees its number, so lines
    // left behind under it would end up with the next sale.
    return highest + 1;
}

QString KoperIDOf(const TVerkoopKavelInput& AInput) {
    return AInput.NewEigenaar ? AInput.NewEigenaar->ID() : AInput.KoperID;
}

// Stops at the first failure, and a result without texts means the sale may go on. The first three
// refusals fill the first text, the later ones the second.
TVerkoopCheck CheckVerkoop(const TModelContext& AContext, const TVerkoopKavelInput& AInput) {
    const TEigenaars& eigenaars = AContext.Eigenaars();
    if (!eigenaars.IsEigenaar(AInput.VerkoperID)) {
        return {QStringLiteral("Verkoper is niet gekend."), {}, TVerkoopFocus::Verkoper};
    }
    if (!AInput.NewEigenaar && !eigenaars.IsEigenaar(AInput.KoperID)) {
        return {QStringLiteral("De koper is niet gekend."), {}, TVerkoopFocus::Koper};
    }
    if (AInput.VerkoperID.compare(KoperIDOf(AInput), Qt::CaseInsensitive) == 0) {
        return {QStringLiteral("Koper en verkoper zijn dezelfde."), {}, TVerkoopFocus::Koper};
    }
    const TBoekjaar* year = AContext.ActiveBoekjaar();
    // Both ends of the financial year are allowed. Without an active year, any date is refused.
    if (!year || CompareDatum(AInput.Datum, year->OVRDate()) < 0 ||
        CompareDatum(AInput.Datum, year->AFSDate()) > 0) {
        return {{},
                QStringLiteral("Datum overgang genot ligt niet in het huidige boekjaar"),
                TVerkoopFocus::Datum};
    }
    if (!AInput.HasLots) {
        return {{},
                QStringLiteral("Verkoper ") + eigenaars.FindEigenaar(AInput.VerkoperID) +
                    QStringLiteral(" heeft geen eigendom in de VME"),
                TVerkoopFocus::Verkoper};
    }
    if (AInput.KavelIDs.isEmpty()) {
        return {{}, QStringLiteral("Er zijn geen te verkopen kavel(s) aangeduid"), TVerkoopFocus::Grid};
    }
    return {};
}

QString VerkoopQuestion(const QStringList& AKavelIDs, const QString& AVerkoperNaam,
                        const QString& AKoperNaam) {
    return KavelWord(static_cast<int>(AKavelIDs.size())) + QLatin1Char(' ') +
           AKavelIDs.join(QStringLiteral(", ")) + QStringLiteral(" van eigenaar ") + AVerkoperNaam +
           QStringLiteral(" overdragen aan koper ") + AKoperNaam + QLatin1Char('?');
}

namespace {
// The general keys of the seller's lots (exact owner ID) and of those sold.
void SellerKeys(const TKavels& AKavels, const QString& AVerkoperID, const QStringList& ASold,
                uint64_t& ATotal, uint64_t& ASoldKeys) {
    ATotal = 0;
    ASoldKeys = 0;
    for (int i = 0; i < AKavels.Count(); ++i) {
        const TKavel& kavel = *AKavels.KavelIndex(i);
        // The owner must match exactly, while the lot IDs below match without regard to case.
        if (kavel.EigenaarID() != AVerkoperID) {
            continue;
        }
        const uint64_t key = kavel.GetVerdeelSleutel(0);
        ATotal += key;
        if (ASold.contains(kavel.KavelID(), Qt::CaseInsensitive)) {
            ASoldKeys += key;
        }
    }
}
} // namespace

int ExecuteVerkoop(TModelContext& AContext, const TVerkoopKavelInput& AInput,
                   std::unique_ptr<TEigenaar> ANewEigenaar, const TFactuurSplit& ASplit) {
    TEigenaars& eigenaars = AContext.Eigenaars();
    TKavels& kavels = AContext.Kavels();
    TEigenaar* verkoper = eigenaars.Owner(AInput.VerkoperID);
    TEigenaar* koper = nullptr;
    if (ANewEigenaar) {
        // The plain pointer is taken before the move, which leaves ANewEigenaar empty.
        koper = ANewEigenaar.get();
        eigenaars.AddEigenaar(std::move(ANewEigenaar));
        AContext.SetSaveOptions({soEigenaars, soBetalingsOverzicht});
    } else {
        koper = eigenaars.Owner(AInput.KoperID);
    }
    const QString koperID = koper->ID();

    uint64_t total = 0, sold = 0;
    // Has to precede the transfer below: once the lots carry the buyer's ID they no longer count
    // as the seller's.
    SellerKeys(kavels, verkoper->ID(), AInput.KavelIDs, total, sold);
    const Currency share = GarantieFondsShare(verkoper->GarantieFonds(), sold, total);
    verkoper->SetGarantieFonds(verkoper->GarantieFonds() - share);
    koper->SetGarantieFonds(koper->GarantieFonds() + share);
    if (!share.IsZero()) {
        AContext.SetSaveOptions({soOpvraging});
    }

    // Drawn once for all lots. Inside the loop, each new record would push the number up and split
    // the sale.
    const int lotNr = GetNewLotNr(kavels);
    for (const QString& id : AInput.KavelIDs) {
        TKavel* kavel = kavels.Kavel(id);
        if (!kavel) {
            continue;
        }
        kavel->SetEigenaarID(koperID);
        auto sale = std::make_unique<TVerkoopData>();
        sale->SetVerkoperID(verkoper->ID());
        // ExID keeps the seller's ID of this moment, to which UndoVerkoop returns the lot.
        sale->SetExID(verkoper->ID());
        sale->SetLotNr(lotNr);
        sale->SetVerkoopDatum(AInput.Datum);
        sale->SetEindafrekening(false);
        sale->SetExtraInfo(AInput.ExtraInfo);
        // Each record holds the share of the whole sale, not of its own lot, so the amounts must
        // not be added up. UndoVerkoop reads the first record only.
        sale->SetGarantieFonds(share);
        kavel->VerkoopList().push_back(std::move(sale));
    }
    AContext.SetSaveOptions({soKavels});

    // Can only be known after the transfer. The new ID keeps the former owner apart from the
    // present ones, and the buyer takes over the NrBus if he has none.
    if (verkoper->GetSortedKavels().empty()) {
        ChangeEigenaarID(*verkoper, NewExEigenaarID(eigenaars));
        if (koper->NrBus().trimmed().isEmpty()) {
            koper->SetNrBus(verkoper->NrBus());
        }
        AContext.SetSaveOptions({soEigenaars});
    }

    if (ASplit) {
        std::vector<std::unique_ptr<TVerkoopDetail>> lines =
            ASplit(lotNr, AInput.Datum, verkoper->ID(), AInput.KavelIDs);
        if (!lines.empty()) {
            TVerkoopDetails& details = AContext.VerkoopDetails();
            // Clears lines still stored under this number before the new ones come in.
            DeleteSaleDetails(details, lotNr);
            for (auto& line : lines) {
                details.AddDetail(std::move(line));
            }
        }
    }
    AContext.SetSaveOptions({soVerkoopDetails});
    eigenaars.SortEigenaars();
    return lotNr;
}
