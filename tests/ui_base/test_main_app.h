#pragma once
#include "TestApp.h"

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
