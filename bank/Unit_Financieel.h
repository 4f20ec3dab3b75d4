#pragma once
// The rules of the financial entry, without its window.
#include "UnitConstants.h"

#include <QString>

class TModelContext;
class TRekeningList;

// The financial entry's rules without its window: a transaction entered by hand on the
// current or the savings account, with an owner, a supplier or the other account.

// The counterparty kinds in the order of the kind box.
enum TFinancieelKind { fkZicht = 0, fkSpaar = 1, fkEigenaar = 2, fkLeverancier = 3 };

// The kind a key typed on the kind box chooses ("E", "L", "S", "Z" in either case); -1
// for every other key.
int FinancieelKindOfKey(const QString& AText);

struct TFinancieelInput {
    TTypeRekening Rekening = tZichtRekening;
    TFinancieelKind Kind = fkEigenaar;
    Currency Bedrag;      // as entered, seen from the chosen account
    QString ID;           // owner ID or supplier ID
    QString Naam;         // the name field
    QString IBANRekening; // the chosen account's number
    QString IBANTegen;    // the counterparty account's number, for the account kinds
    QString SelectedIBAN; // the party's number chosen in the list
    bool Include = true;
    TDate BoekDatum = 0;
    QString Mededeling;
};

// What is booked, derived from the input.
struct TFinancieelBooking {
    QString DagBoek;
    Currency Bedrag;
    int Tegenpartij = 0; // 0 current account, 1 savings account, 2 owner, 3 supplier
    QString Rekeningtegenpartij;
    QString Naamtegenpartij;
};
TFinancieelBooking DeriveFinancieel(const TFinancieelInput& AInput);

// The same account on both sides (asks the user before going on).
bool SameAccount(const TFinancieelInput& AInput);

// The checks that refuse, in order: the date, the amount, a savings withdrawal with a
// party. Empty when they pass.
QString CheckFinancieel(const TModelContext& AContext, const TFinancieelInput& AInput);
inline const QString cSameAccountQuestion = QStringLiteral(
    "Opgelet: overschrijving tussen dezelfde rekeningen!\rBent u zeker dat u deze transacie wil doorvoeren?");

// The next document number of the list the transaction goes into.
int FinancieelDocNr(const TModelContext& AContext, const TFinancieelInput& AInput);

// Books the transaction: into its list, on the party's overview (current account only)
// and, for a transfer on the savings account, its mirror into the current account with
// the current account's next number, the two linked (LinkTegenboeking). Every list
// changed is flagged for saving. nullptr for a journal of neither account.
TRekeningList* NieuweVerrichtingToewijzen(TModelContext& AContext, const TFinancieelInput& AInput,
                                          int ADocNr);
