#pragma once
// The sales history, without widgets.
#include "Unit_DateTime.h"
#include "Unit_Kavels.h"

#include <QString>
#include <QStringList>
#include <vector>

class TEigenaar;
class TModelContext;
class TVerkoopDetails;

// The sales history without widgets: the list of sale records, the provision arithmetic,
// the sale-distribution bookings and the undo of a sale.

// Every sale record of every lot with its lot, general key and buyer filled in, sorted
// by sale number, general key (high first) and lot ID.
std::vector<TVerkoopData*> BuildVerkoopList(const TKavels& AKavels);
// The records of sale ALotNr, in list order.
std::vector<TVerkoopData*> RecordsOfSale(const std::vector<TVerkoopData*>& AList, int ALotNr);
QStringList KavelIDsOfSale(const std::vector<TVerkoopData*>& AList, int ALotNr);

// The share of ABedrag that falls on the lots of sale ALotNr in cost class ARubriek; a
// class whose keys add up to 0 gives 0.
Currency CalculateVolgensQuotiteit(const TModelContext& AContext, const std::vector<TVerkoopData*>& AList,
                                   Currency ABedrag, int ALotNr, int ARubriek);

// One provision row worked out: with both dates the seller's days before the transfer
// date out of the whole period, without them the whole share.
struct TProvisieResult {
    bool HasDates = false;
    int DagenTotaal = 0;
    int DagenVerkoper = 0;
    Currency TeVerdelen;
};
// AShare: "Aandeel Lot", or "Bedrag" when that is empty.
TProvisieResult CalculateProvisie(Currency AShare, TDate AVan, TDate ATem, TDate AOvergang);
// Whether a lot's share goes past its provision ABedrag, away from 0: above a provision
// of 0 or more, below a negative one (a provision paid back).
bool AandeelGroterDanProvisie(Currency AShare, Currency ABedrag);
// What provision line ANr of sale ALotNr holds among the sale's lines: its "Bedrag", or
// with AAandeel its "Aandeel Lot"; 0 for a line not stored yet.
Currency ProvisieLijnBedrag(const TVerkoopDetails& ADetails, int ALotNr, const QString& ANr, bool AAandeel);

// The sums of TeVerdelen of a sale's invoice ("F") and provision ("P") lines; another
// line type raises "Error 311: Verkoopdetail ID bestaat niet.".
void SaleTotals(const TModelContext& AContext, int ALotNr, Currency& AFacturen, Currency& AProvisie);

// Removes the sale-distribution bookings of sale ALotNr from the owner's payment
// overview; answers how many went.
int RemoveVerdelingVerkoop(TEigenaar& AEigenaar, int ALotNr);

// Books the balance of sale ALotNr (invoices minus provisions) on the seller (+) and the
// buyer (-) in journal "DV", replacing the sale's earlier pair unless that pair books the
// same already. False when no record has that number. AChanged tells whether a booking
// went or came.
bool UpdateVerdelingVerkoop(TModelContext& AContext, const std::vector<TVerkoopData*>& AList, int ALotNr,
                            bool& AChanged);
// The same from the sale records as the registers hold them, for a final settlement made
// from anywhere.
bool BookVerdelingVerkoop(TModelContext& AContext, int ALotNr);
// Books the split of every sale the year holds, as BookVerdelingVerkoop does for one:
// what a settlement bills the seller and the buyer must be in their payment overviews
// before it is made, whichever settlement it is. A split booked already stays as it is.
void BookVerdelingenVerkoop(TModelContext& AContext);

// The fund share a sale moved, found back from the registers as they stand, for a sale
// that kept no amount of its own (read from a table of an earlier year): from the
// seller's fund when he kept lots (exact while keys and funds are unchanged since),
// otherwise the buyer's fund in proportion of the sold keys to all of his.
Currency MovedGarantieFonds(const TModelContext& AContext, const std::vector<TVerkoopData*>& ASale);

// Undoes sale ALotNr after every record has been checked and the user agreed (through
// the program's message boxes): lots back to the seller, the seller's own ID back, the
// fund share the sale moved and the sale-distribution bookings taken back, the sale's lines removed
// and, when the user wants, a buyer left without lots deleted. A refusal or a failed
// check changes nothing and answers false.
bool UndoVerkoop(TModelContext& AContext, const std::vector<TVerkoopData*>& AList, int ALotNr);
