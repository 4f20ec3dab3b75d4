#pragma once
// Modal windows answered in place by the tests.
#include <QWidget>
#include <functional>
#include <type_traits>

// Answers a modal window the way a user would, from inside its own event loop, without
// ever leaving the test program in that loop.
//
// AOpen does what opens the window (a click, a menu item, exec()). Once a modal window
// matching AMatch is on screen, AStep runs on it. The window still open after the step (when
// a step failed halfway) is closed, so that AOpen returns; a window that never came, another
// one in its place, or a modal window after it, fails the test right here (and is closed).
void AnswerModalWindow(const char* AWhat, const std::function<QWidget*(QWidget*)>& AMatch,
                       const std::function<void()>& AOpen, const std::function<void(QWidget&)>& AStep);

// The step is given the window as a T (never null).
template <class T = QWidget>
void AnswerModal(const std::function<void()>& AOpen,
                 const std::type_identity_t<std::function<void(T*)>>& AStep) {
    AnswerModalWindow(
        T::staticMetaObject.className(), [](QWidget* AModal) -> QWidget* { return qobject_cast<T*>(AModal); },
        AOpen, [&AStep](QWidget& AModal) { AStep(static_cast<T*>(&AModal)); });
}
