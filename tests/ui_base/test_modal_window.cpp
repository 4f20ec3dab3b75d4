#include "GTestQt.h"
#include "ModalWindow.h"
#include "TestApp.h"

#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <gtest/gtest-spi.h>

// The answering of modal windows every widget test relies on: whatever goes wrong in a
// step, the window is closed and the failure is reported in the test that ran it.
namespace {
TEST(AnswerModal, AStepThatFailsHalfwayLeavesNoWindowOpen) {
    TestApp();
    QDialog dialog;
    int result = -1;
    QElapsedTimer took;
    took.start();
    EXPECT_NONFATAL_FAILURE(AnswerModal<QDialog>([&] { result = dialog.exec(); },
                                                 [](QDialog*) {
                                                     ADD_FAILURE() << "the step failed";
                                                     // an answer the failure never reaches
                                                 }),
                            "the step failed");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AnswerModal, TheStepSeesTheWindowOnScreenAndItsAnswerCounts) {
    TestApp();
    QDialog dialog;
    bool shown = false;
    int result = -1;
    AnswerModal<QDialog>([&] { result = dialog.exec(); },
                         [&](QDialog* ADialog) {
                             shown = ADialog == &dialog && ADialog->isVisible();
                             ADialog->accept();
                         });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(AnswerModal, AWindowThatNeverComesOrAnotherInItsPlaceFails) {
    TestApp();
    EXPECT_NONFATAL_FAILURE(AnswerModal<QMessageBox>([] {}, [](QMessageBox*) {}),
                            "no modal QMessageBox came");
    QDialog other;
    other.setWindowTitle("Iets anders");
    EXPECT_NONFATAL_FAILURE(AnswerModal<QMessageBox>([&] { other.exec(); }, [](QMessageBox*) {}),
                            "expected a modal QMessageBox, but QDialog \"Iets anders\" came");
    EXPECT_FALSE(other.isVisible());
}
} // namespace

namespace {
// A dialog that only its own buttons end, as a run that must not be left halfway.
class TOwnButtonsOnly : public QDialog {
public:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* AEvent) override { AEvent->ignore(); }
};

TEST(AnswerModal, ADialogThatRefusesToCloseStillLetsTheTestGoOn) {
    TestApp();
    TOwnButtonsOnly dialog;
    int result = -1;
    AnswerModal<QDialog>([&] { result = dialog.exec(); }, [](QDialog*) {});
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}
} // namespace
