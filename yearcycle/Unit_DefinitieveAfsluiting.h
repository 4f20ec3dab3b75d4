#pragma once
// The definitive closing of a provisionally closed year.
#include "Unit_DateTime.h"

#include <QString>
#include <QStringList>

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
    // The bank accounts whose next-year opening differs from what the year ends with, as the
    // years will stand after the pending save: one Dutch line per account with both amounts.
    virtual QStringList RekeningOverdrachtVerschillen() { return {}; }
    // Both accounts' closing balances carried into the next year again, saved at once.
    virtual void RekeningenOpnieuwOverdragen() {}
    virtual bool HasPendingChanges() = 0;
    // The central save; raises when it fails.
    virtual void SaveAll() = 0;
    virtual void ShowSummary() {}
};

// The checks, each with its message; true when all pass.
bool CheckDefinitieveAfsluiting(TModelContext& AContext, TDefinitieveAfsluitingHooks& AHooks,
                                TDateTime ATime);
// The checks, the question, then the year's pending changes saved before the year becomes
// read-only: a save that fails leaves the year provisionally closed with its changes
// pending. True when the year was closed.
bool DefinitieveAfsluiting(TModelContext& AContext, TDefinitieveAfsluitingHooks& AHooks, TDateTime ATime);
