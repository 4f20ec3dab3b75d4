#pragma once
// The owners, their settlements and calls for funds in the main-data workbook.
#include "Unit_TableDB.h"

class TBetalingsInfo;
class TEigenaar;
class TEigenaars;
class TModelContext;
class TOpvraging;

// The owners, their settlements and their calls for funds in the main-data workbook.
// The readers fill the register only when every table they read was read in full.

// Sheet "Eigenaars", then the settlements and the calls for funds of the same workbook.
// Whether the reserve-fund column exists is then GarantieFondsDefinedInDB of the list
// (the window enables its reserve-fund menu item from it). An error that ends the load
// closes the progress dialog through AHooks first.
void LoadEigenaarsFromDB(TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks* AHooks = nullptr);
void LoadAfrekeningFromDB(TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks* AHooks = nullptr);
void LoadOpvragingFromDB(TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks* AHooks = nullptr);

// The writers; false when the sheet or table is missing (reported, nothing written).
// The owner writer sorts the owner list first.
bool SaveEigenaarsToWorkBook(TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks& AHooks);
bool SaveAfrekeningToWorkBook(const TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks& AHooks);
bool SaveOpvragingToWorkBook(const TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks& AHooks);

// The data-body row of ATable that carries AID in column 1: the owner's own position
// (AIndex + 1) when it does, otherwise the first row that does; 0 when none.
int RowOfOwner(const ListObject& ATable, int AIndex, const QString& AID);

// Rewrite one owner's row of tbl_Afrekening / tbl_Opvraging: 1 when written, -1 when the
// sheet is missing or no row carries the owner's ID. A row that is not where the owner's
// index puts it is searched for in both tables, so an edit is never dropped because the
// table was sorted by hand.
int UpdateAfrekeningInWorkBook(const TEigenaars& AEigenaars, const TEigenaar& AEigenaar,
                               const Workbook& AWorkBook, TTableDBHooks& AHooks);
int UpdateOpvragingInWorkBook(const TEigenaars& AEigenaars, const TEigenaar& AEigenaar,
                              const Workbook& AWorkBook, TTableDBHooks& AHooks);

// The current-account payment that settled the owner's call, found by the document number
// the call keeps; nullptr for a call that is open, settled by hand, or whose payment went.
TBetalingsInfo* OpvragingPayment(const TEigenaar& AEigenaar);
// A call settled by its payment before payments were marked when they settle one: the
// payment gets its reconciliation number now (soBetalingsOverzicht raised), so that no later
// call takes it once more; false when there was nothing to mark.
bool MarkOpvragingPayment(TModelContext& AContext, const TEigenaar& AEigenaar);
// The call open, without the date, reference and number of a payment.
void ForgetPayment(TOpvraging& ACall);
// Marks the owner's call paid or open by hand ("Toggle Voldaan", the call's edit dialog). A
// call settled by a payment and taken back to open frees that payment's line (its
// reconciliation number back to 0, soBetalingsOverzicht raised) and forgets it; marked paid
// again, it takes that payment back when it is still free, and is paid by hand otherwise.
void SetOpvragingVoldaan(TModelContext& AContext, TEigenaar& AEigenaar, bool AVoldaan);

// Opens again every call paid by a bank payment that the owner's overview no longer holds
// on the current account (the payment moved to another party or deleted); calls marked paid
// by hand stay paid. The number opened; raises soOpvraging when any was.
int ReopenOpvragingenWithoutPayment(TModelContext& AContext);

// Books written before payments were marked when they settle a call: every bank payment of
// every owner that carries no reconciliation number yet gets one now (soBetalingsOverzicht
// raised), for it may have settled a call cleared since, so that an owner's k payments never
// settle more than k calls; a current call that names its payment keeps it. The IDs of the
// owners whose call is still open, whom the user settles by hand where they paid already.
QStringList TakeEarlierPaymentsAsUsed(TModelContext& AContext);
// The message that tells the user so; empty when no call is open.
QString EarlierPaymentsUsedMessage(const QStringList& AOpenCalls);

// Brings the calls for funds up to date with the payments: opens again those whose payment
// went (as above), then marks open calls paid where the owner's overview holds the bank
// payment of exactly that amount on the current account that no call took before, whatever
// its date or the order of the imports (the first such to come in): the
// payment line then gets a new reconciliation number (TModelContext::CreateNewAfpunting),
// which keeps it from settling a second call. The number of calls changed; raises
// soOpvraging when any was, and soBetalingsOverzicht when a payment line was marked.
// "Check for updates" and "Update Balansen" both run it.
int UpdateOpvragingen(TModelContext& AContext);

inline const QString cAfrekeningOwnerNameFormula =
    QStringLiteral("=IFERROR(VLOOKUP([@Eigenaar ID],tbl_Eigenaars[[Eigenaar ID]:[Naam]],2,FALSE),\"\")");
