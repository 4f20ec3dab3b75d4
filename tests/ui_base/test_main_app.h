#pragma once
// AWindow shown on screen and AForm settled in it.
#include "TestApp.h"

#include "FormSettled.h"

#include <QTest>
#include <QTimer>

inline bool ShownAndSettled(QWidget* AWindow, const TFormBaseParent* AForm = nullptr) {
    return QTest::qWaitForWindowExposed(AWindow) && Settled(AForm);
}
