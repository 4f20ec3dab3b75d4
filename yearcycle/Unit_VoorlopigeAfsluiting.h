#pragma once
// The turn of a fiscal year in memory: the registers carried into the next year.
#include "Unit_Currency.h"
#include "Unit_DateTime.h"

#include <QString>

class TEigenaars;
class TFactuur;
class TEigenaar;
class TModelContext;
class TOverdrachtData;

// The turn of a fiscal year in memory: the registers of the closing year become the
// opening state of the next one, and the balance snapshots the carry-over compares.

// The closing year [OVR1, AFS1] and the next one [OVR2, AFS2].
struct TNieuwePeriode {
    TDate OVR1 = 0;
    TDate AFS1 = 0;
    TDate OVR2 = 0;
    TDate AFS2 = 0;
};

// The invoice's period overlaps [AVan, ATot] by calendar day; an invoice without a
// period never does.
bool IsFactuurInPeriode(const TFactuur& AFactuur, TDate AVan, TDate ATot);
// At least one owner, and every owner that is not an ex-owner has a settlement.
bool AfrekeningenAangemaakt(const TEigenaars& AEigenaars);
// The default end of the next year: the same day a year after AAFS1, clamped to the
// month's length.
TDate DefaultNieuwAFS(TDate AAFS1);
// "1 jaar": twelve months after AOVR, less one day.
TDate EenJaarVanaf(TDate AOVR);

// Turns the registers of the active year into the next year's opening state: owners'
// opening lines and calls for funds, carried-over invoices, empty sales, bank opening
// entries, suppliers' and ledger carry-over lines. ANu is the time stamp of the accounts'
// "brought up to date" mark.
void TransformRegistersToNewYear(TModelContext& AContext, const TNieuwePeriode& APeriode, TDateTime ANu);

// The description and the message of a supplier's carry-over line into the year after
// [AOVR1, AAFS1]: the closing writes them, and the carry-over of a later change to the
// closed year writes the same for a supplier it adds.
QString LeverancierOverdrachtOmschrijving(TDate AOVR1, TDate AAFS1);
QString LeverancierOverdrachtMededeling(TDate AAFS1);

// An owner's balance as his year closes, the one figure the next year opens with, its
// check and every carry-over of a former owner's final settlement use: what he paid less
// his costs (a former owner's costs booked in his overview at the sale are among what he
// paid). The cost distribution must be current.
Currency SaldoBijAfsluiting(const TEigenaar& AEigenaar);

// The opening balances of the registers in memory (the snapshot of the last year).
void FillOverdrachtData(TModelContext& AContext, TOverdrachtData& AData);
// The closing balances of the active year (the cost distribution is recomputed first).
void CalculateOverdrachtData(TModelContext& AContext, TOverdrachtData& AData);

// True at the first owner whose closing balance differs from the snapshot's. An owner
// the snapshot lacks raises "Error 610" unless his balance is 0.
bool OverdrachtEigenaarsChanged(const TOverdrachtData& AData1, const TOverdrachtData& ADataLastBKJ);
// Both dictionaries hold the same keys with the same amounts.
bool CompareOverdrachtLeveranciers(const TOverdrachtData& AData1, const TOverdrachtData& ADataLastBKJ);
bool CompareOverdrachtGrootboek(const TOverdrachtData& AData1, const TOverdrachtData& ADataLastBKJ);
