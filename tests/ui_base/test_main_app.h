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

#include "Form_BaseParent.h"

#include <QTest>
#include <QTimer>

// True once AForm has finished what the last step set going: the work it deferred to the
// event loop ran and its one-shot timer fired (false after five seconds).
inline bool Settled(const TFormBaseParent* AForm) {
    return QTest::qWaitFor(
        [AForm] {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            return !AForm || !AForm->OneShotTimer->isActive();
        },
        5000);
}

// AWindow shown on screen and AForm settled in it.
inline bool ShownAndSettled(QWidget* AWindow, const TFormBaseParent* AForm = nullptr) {
    return QTest::qWaitForWindowExposed(AWindow) && Settled(AForm);
}
