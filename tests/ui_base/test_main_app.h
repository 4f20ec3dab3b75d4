#pragma once
#include "TestApp.h"

#include "FormSettled.h"

#include <QTest>
#include <QTimer>

// AWindow shown on screen and AForm settled in it.
inline bool ShownAndSettled(QWidget* AWindow, const TFormBaseParent* AForm = nullptr) {
    return QTest::qWaitForWindowExposed(AWindow) && Settled(AForm);
}
