#pragma once
#include <QApplication>

// The application object of the test program (made by its main()).
inline QApplication& TestApp() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// First member of a fixture that holds widgets: the application exists before them.
struct TAppGuard {
    TAppGuard() { TestApp(); }
};
