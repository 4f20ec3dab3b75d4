#pragma once
// The rules of the bookings made beside the bank statements, without their windows.
#include "UnitConstants.h"

#include <QString>

class TBetalingsInfo;
class TBoekjaar;
class TModelContext;

// The rules of the bookings made beside the bank, without their windows: the
// miscellaneous booking ("DV") and the internal transfer between two parties.

// Where a check failed: the field that gets the focus and the message shown.
enum class TBookingField { None, Datum, Tegenpartij, Bedrag, Van, Naar };
struct TBookingCheck {
    TBookingField Field = TBookingField::None;
    QString Message;
    bool Ok() const { return Field == TBookingField::None; }
};

// The kind word of a party in the check messages ("tegenpartij" for no kind).
QString PartyKindWord(TCharacter AKind);

// What the miscellaneous-booking dialog collects (texts trimmed).
struct TDVValues {
    TDate Datum = 0;
    TCharacter Tegenpartij = tpLeverancier;
    QString ID; // owner ID or supplier ID
    Currency Bedrag;
    QString Mededeling;
    QString Info;
    int DocNr = 0;
    QString AlgemeneRekening;
    bool NotShowInAfrekening = false;
};

// True when the party of that kind exists (owner by ID, supplier by ID).
bool PartyExists(const TModelContext& AContext, TCharacter AKind, const QString& AID);

// The checks before the message question, in order: date, party, amount.
TBookingCheck CheckInvoerDV(const TModelContext& AContext, const TDVValues& AValues);

// "Niet tonen in afrekening" is offered only for an owner in an association with a
// single fiscal year.
bool NotShowAllowed(const TModelContext& AContext, TCharacter AKind);

// The ledger account a supplier's booking takes: its first recent account. Every
// recent account must be in the chart of accounts, else "Error 162" is raised.
QString DVAlgemeneRekening(const TModelContext& AContext, const QString& ALeverancierID);

// Appends the booking to the party's payment overview and flags the overviews for
// saving; nullptr when the party does not exist.
TBetalingsInfo* BookDV(TModelContext& AContext, const TDVValues& AValues);

// Writes a changed booking back into its line; number, type and party stay.
void UpdateDV(TModelContext& AContext, TBetalingsInfo& ALine, const TDVValues& AValues);

// One side of an internal transfer: an owner (ID), a supplier (ID) or a ledger account
// (tpGrootBoekRekening, the account's number).
struct TOverboekingSide {
    TCharacter Kind = tpOnbekend;
    QString ID;
};

struct TInterneOverboekingValues {
    TDate BoekDatum = 0;
    TOverboekingSide Van{tpLeverancier, QString()};
    TOverboekingSide Naar{tpGrootBoekRekening, QString()};
    Currency Bedrag;
    QString Mededeling;
    QString Info;
    int DocNr = 0;
};

// The checks before the message question, in order: amount, date, source, target.
TBookingCheck CheckInterneOverboeking(const TModelContext& AContext,
                                      const TInterneOverboekingValues& AValues);

// Books the source line (minus the amount) and the target line (plus the amount) and
// flags the overviews for saving; both parties must exist.
void BookInterneOverboeking(TModelContext& AContext, const TInterneOverboekingValues& AValues);
