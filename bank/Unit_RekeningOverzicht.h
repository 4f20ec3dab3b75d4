#pragma once
// The account overview's rows and rules, without its window.
#include "UnitConstants.h"

#include <QString>
#include <QStringList>

class TBetalingsInfo;
class TEigenaar;
class TLeverancier;
class TModelContext;
class TRekeningList;

// The account overview's rules without its window: the rows, the balance texts, which
// transactions may change, the party a transaction is booked on, and deleting.

constexpr int cRekeningOverzichtCols = 12;
// The grid's headers, column 0 (the row number) blank.
QStringList RekeningOverzichtHeaders();
// The widths of columns 1 to 11 at 192 pixels per inch.
const QList<int>& RekeningOverzichtWidths();
// The cells of one row: row number, value date, reference, description, amount, currency,
// booking date, counterparty account, name, message, document number, outside reference.
QStringList RekeningOverzichtRow(const TVerrichting& AVerrichting, int ARowNr);
// "Laatst bijgewerkt: <date>", or "Laatst bijgewerkt: /" for an account never updated.
QString LaatstBijgewerktText(const TRekeningList& AAccount);
QString StandText(const TRekeningList& AAccount);

// Only manual transactions can be changed; only the newest document number deleted
// (numbers must stay without gaps).
bool CanEditVerrichting(const TVerrichting& AVerrichting);
bool CanDeleteVerrichting(const TRekeningList& AAccount, const TVerrichting& AVerrichting);

// The payment line a current-account transaction is booked on; savings transactions
// are never looked for.
struct TGekoppeldeVerrichting {
    TEigenaar* Eigenaar = nullptr;
    TLeverancier* Leverancier = nullptr;
    TBetalingsInfo* BetalingsInfo = nullptr;
    bool Found() const { return BetalingsInfo != nullptr; }
    // "eigenaar [ID] - Titel", "leverancier [ShortRef] - Naam", or "/".
    QString Label() const;
};
TGekoppeldeVerrichting FindGekoppeldeVerrichting(const TModelContext& AContext, TTypeRekening AType,
                                                 const TVerrichting& AVerrichting);

// The other account's side of a transfer between the current and the savings account. The
// financial entry books the two sides with a link: each side's outside document number
// (TarvoDocNumber, 0 on every other manual transaction) is the other side's document number,
// so that an edit of dates, amount or texts leaves the pair as it was. A side without a link
// (booked before the link was written) is paired as it used to be: a manual transaction under
// "SPAAR" on the same day, with the same description and message and the opposite amount, in
// the savings account with the current account as counterparty, in the current account with
// the savings account's number; of several such, the newest with the newest, the one before
// with the one before. nullptr for any other transaction.
TVerrichting* FindTegenboeking(const TModelContext& AContext, TTypeRekening AType,
                               const TVerrichting& AVerrichting);
// Writes the link between the savings side ASpaar and the current account's side AZicht of
// one transfer.
void LinkTegenboeking(TVerrichting& ASpaar, TVerrichting& AZicht);
// Why the transaction may not be deleted although it is the newest of its account: one side
// of a transfer whose other side is not the newest of the other account (deleting one side
// alone would leave the accounts disagreeing). Empty when it may go.
QString DeleteVerrichtingRefusal(const TModelContext& AContext, TTypeRekening AType,
                                 const TVerrichting& AVerrichting);
// "Bankverrichting <ref> [<doc>] , Bedrag <amount> verwijderen?" and a line break; for one
// side of a transfer between the accounts followed by the line that says its other side
// goes too and a line for each payment booked on either side ("De betaling op <Label> in
// het betalingsoverzicht wordt mee verwijderd."), for a split deposit by the line that names
// its split (DeletedWithLineText).
QString DeleteVerrichtingQuestion(const TVerrichting& AVerrichting);
QString DeleteVerrichtingQuestion(const TModelContext& AContext, TTypeRekening AType,
                                  const TVerrichting& AVerrichting);
// Removes the transaction from its account and, for the current account, the party's
// line it is booked on as DeletePaymentLine deletes it (a split deposit's split with it),
// what it was reconciled with freed; for one side of a transfer between the accounts the
// other side too, with the line it is booked on. Flags what must be saved.
void DeleteVerrichting(TModelContext& AContext, TTypeRekening AType, TVerrichting& AVerrichting);
// Why an edit of a current-account transaction is refused before anything changes: its
// payment line on a supplier is split over the owners (SplitLineChangeRefusal), and the edit
// gives it another amount (ABedrag) or another party (ATegenpartij, AID as below). Its date
// and texts may change; the split stays. For one side of a transfer (ATegenboeking its other
// side, as FindTegenboeking found it before the edit) the party stays, and the other side's
// payment line is held to the same rule with the opposite amount. Empty when the edit may
// be made.
QString VerrichtingEditRefusal(const TModelContext& AContext, TTypeRekening AType,
                               const TGekoppeldeVerrichting& ALinked, Currency ABedrag,
                               TCharacter ATegenpartij, const QString& AID,
                               const TVerrichting* ATegenboeking = nullptr);
// After AVerrichting was edited: the linked payment line takes the new values and moves to
// the owner (ATegenpartij tpEigenaar, AID its ID) or supplier (tpLeverancier, AID its short
// reference) the edit names, when that is another one; flags the account and, when a line
// changed, the payment overviews. A split of the line booked before splits were numbered is
// numbered first (NumberOldSplit). ATegenboeking, the other side of a transfer as
// FindTegenboeking found it before the edit, follows it (TegenboekingFollows), and so does
// the payment line it is booked on; a transfer side's line stays with its party.
void VerrichtingChanged(TModelContext& AContext, TTypeRekening AType, TVerrichting& AVerrichting,
                        const TGekoppeldeVerrichting& ALinked, TCharacter ATegenpartij, const QString& AID,
                        TVerrichting* ATegenboeking = nullptr);
// One movement between the two accounts, so what the booking wrote once for both sides
// follows an edit of one: both dates, the amount (opposite), the currency, the description
// and the message. What each side says of its own counterparty (reference, account number,
// name) stays. The two are linked from then on, also when they were paired by content, and
// both accounts are flagged for saving.
void TegenboekingFollows(TModelContext& AContext, TTypeRekening AType, TVerrichting& AVerrichting,
                         TVerrichting& ATegenboeking);
// The party the linked line is booked on: its kind and the ID the dialog shows (an owner's
// ID, a supplier's short reference); tpOnbekend when there is no line.
TCharacter GekoppeldeTegenpartij(const TGekoppeldeVerrichting& ALinked, QString& AID);

TRekeningList& RekeningOf(const TModelContext& AContext, TTypeRekening AType);
TSaveOption SaveOptionOf(TTypeRekening AType);
