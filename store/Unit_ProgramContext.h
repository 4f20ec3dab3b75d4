#pragma once
// The program context: every register of the open association, and the workbooks behind them.
#include "UnitConstants.h"
#include "Unit_ModelContext.h"

#include <QString>

// Effects on the user interface that the core triggers; the main window overrides
// them, tests record them. The defaults do nothing.
class TContextHooks {
public:
    virtual ~TContextHooks() = default;
    // Status panel AIndex of the main window shows AText.
    virtual void ShowStatus(int /*AIndex*/, const QString& /*AText*/) {}
    // The pending save options changed (the window shows them in status panel 3).
    virtual void SaveOptionsChanged(TSaveOptions /*AOptions*/) {}
    // The fiscal-year choice of the main window selects item AIndex (-1: none).
    virtual void BoekjaarItemSelected(int /*AIndex*/) {}
};

// The part of the main window that is not a window: the registers of the open fiscal
// year, the association list with the active association and year (all from
// TModelContext), workbook slots and the pending save options. Model code reaches it
// as ModelContext(), store code as ProgramContext(); tests create one without any
// window.
class TProgramContext : public TModelContext {
public:
    TProgramContext();
    ~TProgramContext() override;

    TSaveOptions SaveOptions() const override { return FSaveOptions; }
    // Adds AOptions to the pending save options; an empty set clears them.
    void SetSaveOptions(TSaveOptions AOptions) override;
    void ClearSaveOptions();

    void SelectBoekjaarItem(int AIndex) override;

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
