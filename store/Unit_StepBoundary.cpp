/*
 * Passes each boundary reached to the one installed hook, if any is set.
 */
#include "Unit_StepBoundary.h"

namespace {
TStepBoundaryHook GStepBoundaryHook = nullptr;
} // namespace

void SetStepBoundaryHook(TStepBoundaryHook AHook) {
    GStepBoundaryHook = AHook;
}

void StepBoundary(TStepBoundary ABoundary) {
    if (GStepBoundaryHook) GStepBoundaryHook(ABoundary);
}
