#pragma once
#include "UnitConstants.h"

#include <QString>

// Effects on the user interface that the core triggers; the main window overrides
// them, tests record them. The defaults do nothing.
class TContextHooks {
public:
    virtual ~TContextHooks() = default;
    // Status panel AIndex of the main window shows AText.
    virtual void ShowStatus(int AIndex, const QString& AText) { (void)AIndex; (void)AText; }
    // The pending save options changed (the window shows them in status panel 3).
    virtual void SaveOptionsChanged(TSaveOptions AOptions) { (void)AOptions; }
};

// The part of the main window that is not a window: settings, registers of the
// open fiscal year, workbook slots and the pending save options. Model and store
// code reach it through ProgramContext(); tests create one without any window.
class TProgramContext {
public:
    TProgramContext();
    virtual ~TProgramContext();
    TProgramContext(const TProgramContext&) = delete;
    TProgramContext& operator=(const TProgramContext&) = delete;

    TSaveOptions SaveOptions() const { return FSaveOptions; }
    // Adds AOptions to the pending save options; an empty set clears them.
    void SetSaveOptions(TSaveOptions AOptions);
    void ClearSaveOptions();

    TContextHooks& Hooks() { return *FHooks; }
    // Installs the window's (or a test's) hooks; nullptr restores the silent defaults.
    void SetHooks(TContextHooks* AHooks);

private:
    TSaveOptions FSaveOptions;
    TContextHooks FDefaultHooks;
    TContextHooks* FHooks = &FDefaultHooks;
};

// The one context of the running program (the main window); raises when none exists.
TProgramContext& ProgramContext();
bool HasProgramContext();
