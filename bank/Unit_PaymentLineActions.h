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

// What a move of a line to another party came to; Message says why it was refused.
struct TMoveResult {
    enum TKind { Moved, Nothing, Refused } Kind = Nothing;
    QString Message;
};

// Moves the line from the source party's list to the target's. An opening line stays;
// a line of another journal than "ZICHT" goes only to a supplier, an invoice line only
// from a supplier to a supplier (the invoice then follows); a ledger account takes no
// moved lines. The same party on both sides changes nothing.
TMoveResult MovePaymentLine(TModelContext& AContext, const TLineParty& AFrom, TBetalingsInfo* ALine,
                            const TLineParty& ATo);
