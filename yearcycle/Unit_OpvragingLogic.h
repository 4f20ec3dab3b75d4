#pragma once
// The calls for funds as their form shows and changes them, without widgets.
#include "Unit_Eigenaars.h"

#include <QString>
#include <QStringList>
#include <vector>

class TModelContext;

// The calls for funds as the list form shows and changes them, without widgets.

// The "Voldaan" column: "/" for no call, "Ok" when paid, "FALSE" when still open.
QString VoldaanText(const TOpvraging& AOpvraging);

// The form's eleven columns for the owner at AIndex of the list.
QStringList OpvragingRow(const TEigenaars& AEigenaars, int AIndex);

// Flips the paid mark of a call that asks something, by SetOpvragingVoldaan (a call taken
// back to open frees its payment); false (and nothing changed) for a call of 0.
bool ToggleVoldaan(TModelContext& AContext, TEigenaar& AEigenaar);

// A call is kept with the sign of the owner's data: negative is what the owner has to pay.
// A new call is asked and shown as the amount to ask, positive for money asked.

// What a new call proposes: the amount the current calls ask together (their sum, with
// the sign turned) and the first info text.
struct TOpvragingProposal {
    Currency Total;
    QString Info;
};
TOpvragingProposal ProposeNewOpvraging(const TEigenaars& AEigenaars);

// One owner's share of a new call, as the distribution gives it: the amount asked.
struct TOpvragingShare {
    QString ID;
    Currency Bedrag;
};
// The shares rounded to the cent, adding up to their total rounded to the cent.
std::vector<TOpvragingShare> SharesInCents(const std::vector<TOpvragingShare>& AShares);
// Sets every share's owner's call to its amount in cents, to be paid (negative for an amount
// asked), open (settled when it asks nothing) and without payment data; owners without a share (the former
// owners) keep theirs. Unknown IDs are passed over. The payment that settled the call it
// replaces stays marked (MarkOpvragingPayment), so that it settles no new call.
// True when a call changed: a call over no owners changes nothing and marks nothing.
bool ApplyNewOpvraging(TModelContext& AContext, const std::vector<TOpvragingShare>& AShares,
                       const QString& AInfo);

// Every owner's call back to none; the payments that settled them stay marked
// (MarkOpvragingPayment), so that they settle no next call.
// True when a call changed: "Clear All" over calls already cleared, or over no owners,
// changes nothing and marks nothing for saving.
bool ClearAllOpvragingen(TModelContext& AContext);

// The message after a check for updates that marked ACount calls paid; empty for none.
QString OpvragingUpdatesMessage(int ACount);

// What the edit dialog takes back: the paid mark (as ToggleVoldaan sets it) and the trimmed
// info.
void ApplyOpvragingEdit(TModelContext& AContext, TEigenaar& AEigenaar, bool AVoldaan, const QString& AInfo);
