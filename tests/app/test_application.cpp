#include "GTestQt.h"
#include "ModalWindow.h"
#include "Unit_Application.h"
#include "Unit_BankUI.h"
#include "Unit_Errors.h"
#include "Unit_MessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {
// Runs the program's application object with a slot that throws and a later one that
// reports the boxes shown and ends the process.
[[noreturn]] void RunWithAThrowingSlot() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    TMervaloApplication application(argc, argv);
    TScriptedMessageService messages;
    QTimer::singleShot(0, [] { throw EMervaloError(QStringLiteral("Error 17: kapot")); });
    QTimer::singleShot(20, [&messages] {
        for (const TMessageRequest& r : messages.Requests()) {
            std::fprintf(stderr, "box %s|%s|%d\n", qPrintable(r.Caption), qPrintable(r.Text), int(r.Kind));
        }
        std::fprintf(stderr, "still running\n");
        std::fflush(stderr);
        std::_Exit(messages.Requests().size() == 1 ? 0 : 1);
    });
    application.exec();
    std::_Exit(2);
}

// An exception that leaves a slot is shown in one error box and the event loop goes on:
// the later timer still runs. The program's application object can only be made where
// no other exists, so the check runs in a fresh copy of this test program.
TEST(Application, AnExceptionInASlotShowsOneBoxAndTheProgramGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithAThrowingSlot(), ::testing::ExitedWithCode(0),
                "box Foutmelding\\|Error 17: kapot\\|1\nstill running");
}
} // namespace

namespace {
// The standard dialogs speak Dutch once the program loaded Qt's translation: the
// statement import's file chooser offers "Openen" and "Annuleren".
TEST(Application, TheFileChooserOfTheImportSpeaksDutch) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    ASSERT_TRUE(LoadDutchQtTranslation());
    QTemporaryDir folder;
    QStringList buttons;
    QString fileLabel;
    std::optional<QStringList> chosen;
    // The chooser answered once it is there, however long it takes to come.
    AnswerModal<QFileDialog>(
        [&] {
            chosen = ChooseStatementFiles(nullptr, {QStringLiteral("Import Rekening"),
                                                    folder.path(),
                                                    {QStringLiteral("Rekeninguittreksels (*.csv)")},
                                                    1});
        },
        [&](QFileDialog* dialog) {
            for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->isVisible()) {
                    buttons << button->text().remove(QLatin1Char('&'));
                }
            }
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->objectName() == QLatin1String("fileNameLabel")) {
                    fileLabel = label->text().remove(QLatin1Char('&'));
                }
            }
            const QString shots = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR");
            if (!shots.isEmpty()) {
                dialog->grab().save(shots + QStringLiteral("/import-file-chooser.png"));
            }
            dialog->reject();
        });
    EXPECT_FALSE(chosen.has_value());
    EXPECT_TRUE(buttons.contains(QStringLiteral("Openen"))) << buttons.join(',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Annuleren"))) << buttons.join(',').toStdString();
    EXPECT_EQ(fileLabel, QStringLiteral("Bestandsnaam:"));
    // The other tests of this program see Qt's own texts again.
    delete QCoreApplication::instance()->findChild<QTranslator*>(QStringLiteral("DutchQtTexts"));
}
} // namespace
