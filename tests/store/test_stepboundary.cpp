#include "GTestQt.h"
#include "Unit_StepBoundary.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>

// The program installs no boundary hook: whatever MERVALO_STOP_AT (the crash tests' variable)
// names, every boundary passes and the process goes on.
TEST(StepBoundary, WithoutAHookEveryBoundaryPassesWhateverTheEnvironmentNames) {
    SetStepBoundaryHook(nullptr);
    for (std::size_t i = 0; i < std::size_t(TStepBoundary::Count); ++i) {
        const auto boundary = TStepBoundary(i);
        qputenv("MERVALO_STOP_AT", StepBoundaryName(boundary));
        StepBoundary(boundary);
    }
    qunsetenv("MERVALO_STOP_AT");
    SUCCEED() << "still running";
}
