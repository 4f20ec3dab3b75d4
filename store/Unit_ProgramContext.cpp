/*
 * Keeps the pending save options and reports changes in them, and in the chosen fiscal year, to
 * the installed hooks; FHooks is never null, as SetHooks falls back to the default object.
 */
#include "Unit_ProgramContext.h"

#include "Unit_Errors.h"

TProgramContext::TProgramContext() = default;

TProgramContext::~TProgramContext() = default;

void TProgramContext::SetSaveOptions(TSaveOptions AOptions) {
    if (AOptions.IsEmpty()) {
        FSaveOptions = TSaveOptions();
    } else {
        // Options accumulate: setting one and then another leaves both pending until an empty set
        // arrives.
        FSaveOptions |= AOptions;
        NoteBooksChanged();
    }
    FHooks->SaveOptionsChanged(FSaveOptions);
}

void TProgramContext::ClearSaveOptions() {
    SetSaveOptions(TSaveOptions());
}

void TProgramContext::SelectBoekjaarItem(int AIndex) {
    TModelContext::SelectBoekjaarItem(AIndex);
    FHooks->BoekjaarItemSelected(AIndex);
}

void TProgramContext::SetHooks(TContextHooks* AHooks) {
    FHooks = AHooks ? AHooks : &FDefaultHooks;
}

TProgramContext& ProgramContext() {
    auto* context = HasModelContext() ? dynamic_cast<TProgramContext*>(&ModelContext()) : nullptr;
    if (!context) {
        throw EMervaloError(QStringLiteral("No program context"));
    }
    return *context;
}

bool HasProgramContext() {
    return HasModelContext() && dynamic_cast<TProgramContext*>(&ModelContext());
}
