#include "Unit_Application.h"
#include "Unit_Errors.h"
#include "Unit_MessageService.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Runs the program's application object with a slot that throws and a later one that
// reports the boxes shown and ends the process.
[[noreturn]] void RunWithAThrowingSlot() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    TMervaloApplication application(argc, argv);
    TScriptedMessageService messages;
    QTimer::singleShot(0, [] { throw EMervaloError(QStringLiteral("Error 17: kapot")); });
    QTimer::singleShot(20, [&messages] {
        for (const TMessageRequest& r : messages.Requests()) {
            std::fprintf(stderr, "box %s|%s|%d\n", qPrintable(r.Caption), qPrintable(r.Text), int(r.Kind));
        }
        std::fprintf(stderr, "still running\n");
        std::fflush(stderr);
        std::_Exit(messages.Requests().size() == 1 ? 0 : 1);
    });
    application.exec();
    std::_Exit(2);
}

// An exception that leaves a slot is shown in one error box and the event loop goes on:
// the later timer still runs. The program's application object can only be made where
// no other exists, so the check runs in a fresh copy of this test program.
TEST(Application, AnExceptionInASlotShowsOneBoxAndTheProgramGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithAThrowingSlot(), ::testing::ExitedWithCode(0),
                "box Foutmelding\\|Error 17: kapot\\|1\nstill running");
}
} // namespace
