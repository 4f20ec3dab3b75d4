#pragma once
// The widget application a test program's widgets live in.
#include <QApplication>

// The one widget application of a test program. Made on first use unless the program's
// main made it before the first test; the main removes it after the last test, never
// static destruction.
QApplication& TestApp();

// First member of a fixture that holds widgets: the application exists before them.
struct TAppGuard {
    TAppGuard() { TestApp(); }
};
