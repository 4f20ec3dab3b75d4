#pragma once
// The arithmetic, checks and effects of a lot sale, without widgets.
#include "Unit_DateTime.h"
#include "Unit_Eigenaars.h"
#include "Unit_VerkoopDetails.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TKavels;
class TModelContext;

// The arithmetic, checks and effects of a lot sale, without widgets.

// The part of the seller's reserve fund that goes with the sold lots, in cents: the fund
// split over the lots kept (ATotal - ASold general key) and those sold (ASold) by the
// largest-remainder rule every booked split follows, so that the fund moved and the fund
// kept are both in cents and add up to the fund. Selling every lot passes the whole fund;
// a seller whose lots carry no general key at all passes nothing.
Currency GarantieFondsShare(Currency AFund, uint64_t ASold, uint64_t ATotal);

// The ID a seller who keeps no lot gets: "{X" + n + "}", n counting the former owners
// in and out of the list plus one, raised further while that ID is still in use (after
// an undone sale the count alone can give an ID that exists).
QString NewExEigenaarID(const TEigenaars& AEigenaars);

// "Kavel" for one lot, "Kavels" for more.
QString KavelWord(int ACount);

// Removes the lines of sale ALotNr of type AProvType ("F", "P"), of every type when empty.
void DeleteSaleDetails(TVerkoopDetails& ADetails, int ALotNr, const QString& AProvType = QString());

// 1 plus the highest sale number of the sale records in memory, 1 without any.
int GetNewLotNr(const TKavels& AKavels);

// The invoice lines of a sale (sale number, transfer date, seller ID, sold lot IDs).
using TFactuurSplit = std::function<std::vector<std::unique_ptr<TVerkoopDetail>>(
    int ALotNr, TDate AVerkoopDatum, const QString& AVerkoperID, const QStringList& AKavelIDs)>;

// What the sale dialog holds when the sale is confirmed.
struct TVerkoopKavelInput {
    QString VerkoperID;
    QString KoperID;
    // The owner made with "Nieuwe eigenaar aanmaken", not yet in the owner list. When
    // set he is the buyer: he gets the lots and the fund share.
    const TEigenaar* NewEigenaar = nullptr;
    TDate Datum = 0;
    // The seller has lots in the grid (one check box per lot).
    bool HasLots = false;
    // The ticked lot IDs in grid order.
    QStringList KavelIDs;
    QString ExtraInfo;
};

enum class TVerkoopFocus { None, Verkoper, Koper, Datum, Grid };

// The first input check that fails: its title or text for the warning box and the
// control to go back to; Focus None when the sale may go on.
struct TVerkoopCheck {
    QString Title;
    QString Text;
    TVerkoopFocus Focus = TVerkoopFocus::None;
    bool Ok() const { return Focus == TVerkoopFocus::None; }
};
TVerkoopCheck CheckVerkoop(const TModelContext& AContext, const TVerkoopKavelInput& AInput);

// The buyer's ID: the created owner's when there is one.
QString KoperIDOf(const TVerkoopKavelInput& AInput);

// "Kavel(s) <ids> van eigenaar <seller> overdragen aan koper <buyer>?"
QString VerkoopQuestion(const QStringList& AKavelIDs, const QString& AVerkoperNaam,
                        const QString& AKoperNaam);

// Makes the sale in memory: the created buyer joins the owner list, the fund share moves,
// the lots change owner with a sale record each under a new sale number, a seller who
// keeps no lot becomes a former owner, the invoice split replaces the sale's lines and
// the owners are sorted again. Answers the sale number.
int ExecuteVerkoop(TModelContext& AContext, const TVerkoopKavelInput& AInput,
                   std::unique_ptr<TEigenaar> ANewEigenaar, const TFactuurSplit& ASplit);
