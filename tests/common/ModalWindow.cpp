#include "ModalWindow.h"
#include "GTestQt.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {
// A dialog is rejected, any other window closed; one that refuses (a dialog that only its
// own buttons end) is hidden, which ends its loop too, so that the test goes on.
void CloseModal(QWidget* AModal) {
    if (auto* dialog = qobject_cast<QDialog*>(AModal)) {
        dialog->reject();
    } else {
        AModal->close();
    }
    if (AModal->isVisible()) {
        AModal->hide();
    }
}
} // namespace

void AnswerModalWindow(const char* AWhat, const std::function<QWidget*(QWidget*)>& AMatch,
                       const std::function<void()>& AOpen, const std::function<void(QWidget&)>& AStep) {
    enum class TState { Waiting, Answering, Answered };
    TState state = TState::Waiting;
    bool otherCame = false;
    QPointer<QWidget> answeredWindow;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (state == TState::Answering) {
            return; // the step runs an event loop of its own
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            return;
        }
        if (state == TState::Answered) {
            // The answered window on its way out is closed; any other modal after it is a box
            // or dialog the test did not expect, and fails it.
            if (modal != answeredWindow) {
                ADD_FAILURE() << "after the modal " << AWhat << " an unexpected "
                              << modal->metaObject()->className() << " \""
                              << modal->windowTitle().toStdString() << "\" came";
            }
            CloseModal(modal);
            return;
        }
        QWidget* target = AMatch(modal);
        if (!target) {
            otherCame = true;
            ADD_FAILURE() << "expected a modal " << AWhat << ", but " << modal->metaObject()->className()
                          << " \"" << modal->windowTitle().toStdString() << "\" came";
            CloseModal(modal);
            return;
        }
        state = TState::Answering;
        QPointer<QWidget> answered = target;
        answeredWindow = target;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(target)) << AWhat;
        QCoreApplication::processEvents();
        if (answered) {
            AStep(*answered);
        }
        state = TState::Answered;
        if (answered && answered->isVisible()) {
            CloseModal(answered);
        }
    });
    poll.start(10);
    AOpen();
    poll.stop();
    if (state == TState::Waiting && !otherCame) {
        ADD_FAILURE() << "no modal " << AWhat << " came";
    }
}
