#pragma once
// The rules of a bank transaction entered by hand, without its window.
#include "UnitConstants.h"

#include <QString>
#include <QStringList>

class TBoekjaar;
class TContactSlots;
class TModelContext;

// The manual bank transaction's rules without its window.

constexpr const char* cBeschrijvingManueel = "Manuele Ingave Bankverrichting";
constexpr const char* cBeschrijvingInkomend = "Inkomende overschrijving";
constexpr const char* cBeschrijvingUitgaand = "Uitgaande overschrijving";

// What the dialog collects (texts trimmed).
struct TBankVerrichtingValues {
    TDate BoekDatum = 0;
    QString Referentie;
    QString Beschrijving;
    Currency Bedrag;
    QString ID;
    QString RekeningNr;
    QString Naam;
    QString Mededeling;
    // One side of a transfer between the association's accounts: its counterparty is the
    // other account, so the party, its account number and its name are not the dialog's.
    bool CounterpartyFixed = false;
};

// The description after the amount changed: an empty one or one of the two transfer
// texts follows the sign; any other stays.
QString BeschrijvingForBedrag(const QString& ABeschrijving, Currency ABedrag);

// The checks of "Bekrachtigen" before the message question, in order.
enum class TBankVerrichtingField { None, Datum, Referentie, Bedrag, ID, RekeningNr };
struct TBankVerrichtingCheck {
    TBankVerrichtingField Field = TBankVerrichtingField::None;
    QString Message;
    bool Ok() const { return Field == TBankVerrichtingField::None; }
};
TBankVerrichtingCheck CheckBankVerrichting(const TBankVerrichtingValues& AValues, const TBoekjaar& ABoekjaar);
inline const QString cMededelingQuestion = QStringLiteral("Mededeling is niet ingevuld. Toch verdergaan?");

// Copies the values into a transaction; a new one also becomes manual without outside
// number. The document number stays, and so do the account number and name of a fixed
// counterparty.
void UpdateVerrichting(const TBankVerrichtingValues& AValues, TVerrichting& AVerrichting, bool ANew);

// The journal of an account's transactions.
QString DagboekOf(TTypeRekening AType);
// The next document number of the account.
int NewDocNrOf(TTypeRekening AType);

// The non-blank account numbers 1 to 5 of an owner or supplier, formatted.
QStringList PartyRekeningen(const TContactSlots& AParty);

// Books the transaction on the owner AID or the supplier with short reference AID, in
// ADagboek; true when a line was added (the payment overviews are then flagged for
// saving, or the line would be lost at closing).
bool AddVerrichtingToTegenpartij(TModelContext& AContext, TCharacter ATegenpartij, const QString& AID,
                                 const TVerrichting& AVerrichting, const QString& ADagboek);

// The party of an existing transaction, from its counterparty account: for a positive
// amount an owner first, otherwise a supplier first. AID is the owner's ID or the
// supplier's short reference; false (tpOnbekend) when no one holds the account.
bool FindTegenpartij(const TModelContext& AContext, const QString& ARekeningNr, Currency ABedrag,
                     TCharacter& ATegenpartij, QString& AID);
