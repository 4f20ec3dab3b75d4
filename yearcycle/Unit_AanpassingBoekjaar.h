#pragma once
// The change of the last fiscal year's period, without its dialog.
#include "Unit_DateTime.h"

#include <QString>
#include <functional>

class TModelContext;

// The change of the last fiscal year's period, against the program's pieces through these
// hooks (the main window implements them, tests record them).
class TAanpassingHooks {
public:
    virtual ~TAanpassingHooks() = default;
    // The period dialog: AOVR and AAFS come in as the year's period and go out as chosen.
    // The start may change only when AStartChangeable; 0 bounds mean no bound.
    virtual bool AskPeriode(TDate& AOVR, TDate& AAFS, bool AStartChangeable, TDate AMaxStart,
                            TDate AMinEnd) = 0;
    virtual bool HasPendingChanges() = 0;
    // The central save; raises when it fails.
    virtual void SaveAll() = 0;
    virtual QString VMEFolder(const QString& AVMENaam) = 0;
    // The changes not saved that the year's open workbooks hold, kept pending in the
    // registers: the workbooks are closed for the move without them.
    virtual void KeepUnsavedWorkbookChanges() {}
    // The year's workbooks of slot 0 closed (their files are free to move), and opened again.
    virtual void CloseYearWorkBooks() = 0;
    virtual void OpenYearWorkBooks() = 0;
    // The invoice links of the saved main-data workbook APath (closed) moved by ARelocate, the
    // file written in one step after ABeforeWrite; nothing is written when no link moves.
    // Raises when it fails, APath then as it was.
    virtual void RelocateInvoiceLinks(const QString& APath,
                                      const std::function<QString(const QString&)>& ARelocate,
                                      const std::function<void()>& ABeforeWrite) = 0;
    virtual void BoekjarenChanged() {}
};

// The folder is renamed in one step and its workbook files get the new dates; the links
// stored into the folder (the meeting documents' of the association, the year's invoices')
// are rewritten to point into it under its new name; then the fiscal-years row. A step that fails undoes the
// ones before it, so either the new period holds everywhere or the old one does; an existing folder of the
// new name is refused, never removed. True when the period changed.
bool AanpassingBoekjaar(TModelContext& AContext, TAanpassingHooks& AHooks);
