#pragma once
// The actions on one line of a payment overview, without the overview's window.
#include "UnitConstants.h"

#include <QString>
#include <vector>

class TBetalingsInfo;
class TDagboek;
class TBetalingsOverzicht;
class TModelContext;

// The actions on one line of a payment overview, without the overview's window.

// The party whose overview shows the line: an owner (ID), a supplier (ID) or a ledger
// account (tpGrootBoekRekening, its number).
struct TLineParty {
    TCharacter Kind = tpOnbekend;
    QString ID;
};

// The party's payment list; nullptr when the party does not exist.
TBetalingsOverzicht* PartyOverzicht(const TModelContext& AContext, const TLineParty& AParty);

// The text of the error box when the line is not in the party's list.
QString DeleteMismatchText(const TModelContext& AContext, const TLineParty& AParty,
                           const TBetalingsInfo& ALine);
// The question asked before a line is deleted; for a split line of a supplier it names the
// split that goes with it (DeletedWithLineText).
QString DeleteQuestion(const TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo& ALine);
// The sentence a delete question adds for the lines that go with ALine although the user
// does not see them: the split of a split supplier line, named. Empty when none go.
QString DeletedWithLineText(const TModelContext& AContext, const TLineParty& AParty,
                            const TBetalingsInfo& ALine);

// Removes the line from the party's list together with the lines that belong to it:
// the other lines of the same split, the counter line of a transfer, the split of a split
// supplier line (its owners' lines and its counter line). A ledger account whose last line
// goes leaves the ledger list. False, with nothing changed, when the line is not in the
// party's list. ALine is released.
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

// One owner's part of a split and what the split dialog hands back.
struct TOwnerShare {
    QString EigenaarID;
    Currency Bedrag;
};

// The document number, journal and reference the owner lines of a split of ALine on
// the association's own supplier (short reference AShortRef) take: a line of the
// financial journals is passed on as a sale ("FV") under its own reference, a
// miscellaneous line as a miscellaneous booking ("DV") under "Verdeling <ref>: <amount>".
struct TSplitStart {
    TDagboek* Dagboek = nullptr;
    int DocNr = 0;
    QString Referentie;
};
TSplitStart SplitStart(const TModelContext& AContext, const QString& AShortRef, const TBetalingsInfo& ALine);

// Whether ALine of the supplier (its ID) is split already: its split's counter line stands
// in the supplier's list, tied to it by the reconciliation number the line got when it was
// split (for splits booked before that, by the line's data). Its split is then undone by
// deleting one of its lines before it is split anew; a second split would give the owners
// the amount twice.
const TBetalingsInfo* SplitCounterLine(const TModelContext& AContext, const QString& ASupplierID,
                                       const TBetalingsInfo& ALine);
bool PaymentLineSplit(const TModelContext& AContext, const QString& ASupplierID, const TBetalingsInfo& ALine);
// A split as the messages name it, by its counter line: "verdeling <reference>, Doc Nr <n>".
QString SplitNaming(const TBetalingsInfo& ACounterLine);
// A split booked before lines were numbered when split is known only by its line's data, which
// an edit changes: before ALine of the supplier (its ID) takes an edit, it and every line of
// its split take a new reconciliation number, so that the split stays known through the edit.
// Nothing changes for a line numbered already or not split.
void NumberOldSplit(TModelContext& AContext, const QString& ASupplierID, TBetalingsInfo& ALine);

// Why a change of a split line of the supplier (its ID) is refused: another amount
// (ANewBedrag) would leave the owners carrying the old one, and the line leaving the supplier
// (ALeavesSupplier) would leave its split behind. The message names the split; empty when
// the change may be made (the line is not split, or only its date or texts change).
QString SplitLineChangeRefusal(const TModelContext& AContext, const QString& ASupplierID,
                               const TBetalingsInfo& ALine, Currency ANewBedrag, bool ALeavesSupplier);

// Passes ALine of the supplier (its ID) on to the owners: a line per non-zero share and
// a counter line on the supplier, all of the split's number, and ALine takes a new
// reconciliation number (when it has none) that the split's lines copy. False, with nothing
// booked, when the shares do not add up to the line's amount at two decimals, name an
// unknown owner, or the line is split already. Each share is booked in cents, the
// rounding's rest on the largest.
bool SplitPaymentLine(TModelContext& AContext, const QString& ASupplierID, TBetalingsInfo& ALine,
                      const std::vector<TOwnerShare>& AShares, const QString& AMededeling);

// The move dialog's target kinds, in the order of its list.
enum TTransferKind { tkEigenaar = 0, tkLeverancier = 1, tkGrootBoek = 2 };
// The captions of the target's ID and name fields.
QString TransferIDLabel(TTransferKind AKind);
QString TransferNaamLabel(TTransferKind AKind);
// Empty when AText names a target of that kind (an owner's ID, a supplier's short
// reference, an account of the chart); otherwise the warning shown.
QString CheckTransferTarget(const TModelContext& AContext, TTransferKind AKind, const QString& AText);
