#include "Unit_ProgramContext.h"

#include "Unit_Errors.h"

namespace {
TProgramContext*& CurrentContext() {
    static TProgramContext* current = nullptr;
    return current;
}
} // namespace

TProgramContext::TProgramContext() {
    if (!CurrentContext()) {
        CurrentContext() = this;
    }
}

TProgramContext::~TProgramContext() {
    if (CurrentContext() == this) {
        CurrentContext() = nullptr;
    }
}

void TProgramContext::SetSaveOptions(TSaveOptions AOptions) {
    if (AOptions.IsEmpty()) {
        FSaveOptions = TSaveOptions();
    } else {
        FSaveOptions |= AOptions;
    }
    FHooks->SaveOptionsChanged(FSaveOptions);
}

void TProgramContext::ClearSaveOptions() { SetSaveOptions(TSaveOptions()); }

void TProgramContext::SetHooks(TContextHooks* AHooks) { FHooks = AHooks ? AHooks : &FDefaultHooks; }

TProgramContext& ProgramContext() {
    if (!CurrentContext()) {
        throw EMervaloError(QStringLiteral("No program context"));
    }
    return *CurrentContext();
}

bool HasProgramContext() { return CurrentContext() != nullptr; }
