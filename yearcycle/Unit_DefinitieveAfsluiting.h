#pragma once
// The definitive closing of a provisionally closed year.
#include "Unit_Currency.h"
#include "Unit_DateTime.h"

#include <QString>
#include <QStringList>
#include <vector>

class TModelContext;

// The definitive closing of a provisionally closed year, against the program's pieces
// through these hooks (the main window implements them, tests record them).
class TDefinitieveAfsluitingHooks {
public:
    virtual ~TDefinitieveAfsluitingHooks() = default;
    virtual void ShowStatus(const QString& /*AText*/) {}
    // The next year's opening rows against the closing balances (true when the next year
    // does not follow the active one); raises when its workbook is missing.
    virtual bool CheckBalansenOverdrachtOk(QString& AErrEigenaarID) = 0;
    // Every figure the next year's workbooks, as saved, carry from this year that differs
    // from what the year ends with: one Dutch line per figure with both amounts.
    virtual QStringList OverdrachtVerschillen() { return {}; }
    // Every figure that differs carried into the next year again, saved at once.
    virtual void OpnieuwOverdragen() {}
    // The settlements of the owners named made again, saved with what they carry; true
    // when every one of them was made.
    virtual bool AfrekeningenOpnieuwMaken(const QStringList& /*AEigenaarIDs*/) { return false; }
    virtual bool HasPendingChanges() = 0;
    // The central save; raises when it fails.
    virtual void SaveAll() = 0;
    virtual void ShowSummary() {}
};

// An owner whose last settlement no longer gives what the books now give him.
struct TVerouderdeAfrekening {
    QString EigenaarID;
    QString Titel;
    Currency Afrekening; // the balance his settlement gave
    Currency Boeken;     // the balance the books give him now
};
// The current owners with a settlement whose balance is no longer the one their books
// give them (an invoice corrected or a payment booked since), in list order.
std::vector<TVerouderdeAfrekening> VerouderdeAfrekeningen(TModelContext& AContext);

// The checks, each with its message; true when all pass.
bool CheckDefinitieveAfsluiting(TModelContext& AContext, TDefinitieveAfsluitingHooks& AHooks,
                                TDateTime ATime);
// The checks, the question, the settlements that no longer follow the books offered to be
// made again, then the year's pending changes saved before the year becomes read-only,
// and the next year's workbooks as saved compared with what the year ends with. A save
// that fails leaves the year provisionally closed with its changes pending; a figure
// carried wrong refuses the closing and offers to carry it again. True when the year was
// closed.
bool DefinitieveAfsluiting(TModelContext& AContext, TDefinitieveAfsluitingHooks& AHooks, TDateTime ATime);
