#pragma once
#include <QApplication>

// One application object for the whole test program, made on first use.
inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_ui_base";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// First member of a fixture that holds widgets, so the application exists before them.
struct TAppGuard {
    TAppGuard() { TestApp(); }
};
