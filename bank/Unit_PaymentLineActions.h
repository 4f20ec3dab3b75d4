#pragma once
#include "UnitConstants.h"

#include <QString>

class TBetalingsInfo;
class TBetalingsOverzicht;
class TModelContext;

// The actions on one line of a payment overview, without the overview's window.

// The party whose overview shows the line: an owner (ID), a supplier (ID) or a ledger
// account (tpGrootBoekRekening, its number).
struct TLineParty {
    TCharacter Kind = tpOnbekend;
    QString ID;
};

// The party's payment list; nil when the party does not exist.
TBetalingsOverzicht* PartyOverzicht(const TModelContext& AContext, const TLineParty& AParty);

// The text of the error box when the line is not in the party's list.
QString DeleteMismatchText(const TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo& ALine);
// The question asked before a line is deleted.
QString DeleteQuestion(const TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo& ALine);

// Removes the line from the party's list together with the lines that belong to it:
// the other lines of the same split, the counter line of a transfer. A ledger account
// whose last line goes leaves the ledger list. False, with nothing changed, when the
// line is not in the party's list. ALine is released.
bool DeletePaymentLine(TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo* ALine);
