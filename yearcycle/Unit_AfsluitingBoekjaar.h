#pragma once
#include "Unit_VoorlopigeAfsluiting.h"

class TModelContext;

// The provisional closing of the last fiscal year, written against the program's pieces
// through these hooks (the main window implements them, tests record them).
class TAfsluitingHooks {
public:
    virtual ~TAfsluitingHooks() = default;
    // The period dialog; AAFS2 comes back with the chosen end. False when not confirmed.
    virtual bool AskNieuwePeriode(const QString& AVMENaam, TNieuwePeriode& APeriode) = 0;
    virtual bool AlleVerrichtingenToegewezen() = 0;
    // Closes the docked child form before the year is saved.
    virtual void CloseCurrentForm() {}
    // The central save; raises when it fails.
    virtual void SaveAll(bool AFullDB) = 0;
    virtual void ShowProgress(int /*AStep*/, const QString& /*AText*/) {}
    virtual void CloseProgress() {}
    // Makes the new year's folder with its workbooks; false when refused (its message shown).
    virtual bool CreateNewBoekjaarFolder(const QString& AVMENaam, TDate AOVR, TDate AAFS) = 0;
    // The association's folder, where the closing leaves its marker while it runs ("" for
    // none: nothing on disk to mend after a crash).
    virtual QString VMEFolder(const QString& /*AVMENaam*/) { return QString(); }
    // Removes the folder this closing made, when it fails later on.
    virtual void RemoveNewBoekjaarFolder(const QString& AVMENaam, TDate AOVR, TDate AAFS) = 0;
    // Opens the active year's workbooks into slot ASlot; raises when one is missing.
    virtual void OpenBoekjaarWorkBooks(int ASlot) = 0;
    // Reads the active year's registers from its workbooks again.
    virtual void ReloadActiveBoekjaar() = 0;
    // The association's year list changed: the fiscal-year choice follows.
    virtual void BoekjarenChanged() {}
    virtual void ShowSummary() {}
};

// The guards, the dialog, and the closing itself. The closing is all or nothing: the new
// year lives in memory and in its own folder until its full save has succeeded, and only
// then are its fiscal-years row and the closed year's flag written. When a step fails the
// new folder is removed, the workbook slots and the year list are as before, the closed
// year's registers are read again from its saved workbooks, and the error is shown. A marker
// in the association's folder lets the next start undo a closing that a crash ended.
// True when the new year was made. ATime is "now" (its day is today).
bool VoorlopigeAfsluiting(TModelContext& AContext, TAfsluitingHooks& AHooks, TDateTime ATime);
