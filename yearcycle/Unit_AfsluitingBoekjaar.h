#pragma once
// The provisional closing of the last fiscal year, without its dialog.
#include "Unit_DataFolders.h"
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
    // Closes the docked child form before the year is saved; false when it stays open (its
    // row not finished), which stops the closing.
    virtual bool CloseCurrentForm() { return true; }
    // The central save; raises when it fails.
    virtual void SaveAll(bool AFullDB) = 0;
    virtual void ShowProgress(int /*AStep*/, const QString& /*AText*/) {}
    virtual void CloseProgress() {}
    // The data folder and the templates: the new year's folder is made in the association's
    // folder there, from the templates, and the closing leaves its marker beside it.
    virtual TDataFolders DataFolders() = 0;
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
// year's registers are read again from its saved workbooks, and the error is shown, with
// each undo step that failed. A marker in the association's folder lets the next start undo
// a closing that a crash ended, or whose undo failed.
// True when the new year was made. ATime is "now" (its day is today).
bool VoorlopigeAfsluiting(TModelContext& AContext, TAfsluitingHooks& AHooks, TDateTime ATime);
