/*
 * Follows a message from ShowDlg, TDlg and MessageDlg to the message service that answers it. Most
 * tests use a scripted service, which records each request and returns queued answers; the screen
 * tests open a real QMessageBox and answer it from a callback while the call is still waiting. The
 * service in use is global, so a test that installs another must put it back or clear it before it
 * ends.
 */
#include "ModalWindow.h"
#include "Screenshots.h"
#include "Unit_Dlg.h"

#include "GTestQt.h"
#include "test_main_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

TEST(ShowDlg, CaptionByKindAndHeaderOverride) {
    TScriptedMessageService script;
    // An empty header takes its caption from the kind of message; a header of its own wins, so
    // "Eigen" replaces "Informatie".
    const struct {
        QString Header;
        TMsgDlgType Kind;
        QString Caption;
    } cases[] = {
        {"", mtWarning, "Aanwijzing"},       {"", mtError, "Foutmelding"}, {"", mtInformation, "Informatie"},
        {"", mtConfirmation, "Bevestiging"}, {"", mtCustom, "Mervalo"},    {"Eigen", mtInformation, "Eigen"},
    };
    for (const auto& c : cases) {
        ShowDlg(c.Header, "titel", "tekst", c.Kind, Buttons(mbOK));
        EXPECT_EQ(script.Requests().last().Caption, c.Caption);
        EXPECT_EQ(script.Requests().last().Kind, c.Kind);
    }
    // The last request is the "Eigen" case: the header changes the caption only, and title and
    // text arrive as given.
    EXPECT_EQ(script.Requests().last().Title, "titel");
    EXPECT_EQ(script.Requests().last().Text, "tekst");
}

TEST(ShowDlg, ButtonsAreFilteredAndResultsPassThrough) {
    TScriptedMessageService script;
    script.Answer(mrNo);
    EXPECT_EQ(ShowDlg("", "", "Verwijderen?", mtConfirmation, Buttons(mbYes, mbNo)), mrNo);
    EXPECT_EQ(script.Requests().last().Buttons, Buttons(mbYes, mbNo));
    // Abort and Ignore cannot be shown: the box falls back to OK, which answers 1.
    EXPECT_EQ(ShowDlg("", "", "x", mtWarning, Buttons(mbAbort, mbIgnore)), 1);
    EXPECT_EQ(script.Requests().last().Buttons, Btn(mbOK));
    // The queue is empty here, so the answer is the default one of the buttons left. Abort and
    // Help are dropped, Retry and Close stay, and Retry is answered.
    EXPECT_EQ(ShowDlg("", "", "x", mtWarning, Buttons(mbAbort, mbRetry, mbHelp, mbClose)), mrRetry);
    EXPECT_EQ(script.Requests().last().Buttons, Buttons(mbRetry, mbClose));
}

TEST(ShowDlg, OverridesApplyOnceAndAreClearedAlsoAfterAFailure) {
    TScriptedMessageService script;
    TDlg dlg;
    dlg.SetDlgTitle("Andere titel");
    dlg.SetDlgButtons(Buttons(mbYes, mbNo));
    dlg.Show("titel", "tekst", mtInformation, Btn(mbOK));
    EXPECT_EQ(script.Requests().last().Title, "Andere titel");
    EXPECT_EQ(script.Requests().last().Buttons, Buttons(mbYes, mbNo));
    // The same call again, now without overrides: the title is the caller's own, since the first
    // Show used them up.
    dlg.Show("titel", "tekst", mtInformation, Btn(mbOK));
    EXPECT_EQ(script.Requests().last().Title, "titel");

    // Throws out of Ask, so that Show is left by an exception and not by its normal return.
    struct TFailing : IMessageService {
        int Ask(const TMessageRequest&) override { throw std::runtime_error("no screen"); }
    } failing;
    IMessageService* previous = SetMessageService(&failing);
    dlg.SetDlgHeader("Kop");
    EXPECT_THROW(dlg.Show("t", "m", mtError, Btn(mbClose)), std::runtime_error);
    // EXPECT_THROW catches the exception, so this line is reached and the failing service, a local
    // object, does not stay installed after the test.
    SetMessageService(previous);
    EXPECT_TRUE(dlg.DlgHeader().isEmpty());
}

TEST(MessageDlg, StandardCaptionsAndButtonsKept) {
    {
        // The inner block ends this service before the next one is made, so the two never overlap.
        TScriptedMessageService script;
        for (TMsgDlgType kind : {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom}) {
            MessageDlg("x", kind, Buttons(mbOK));
            EXPECT_EQ(script.Requests().last().Caption, CaptionOfKind(kind));
        }
    }
    TScriptedMessageService script;
    script.Answer(mrAbort);
    // Unlike ShowDlg, MessageDlg filters nothing: Abort and Ignore both reach the service.
    EXPECT_EQ(MessageDlg("Stop?", mtConfirmation, Buttons(mbAbort, mbIgnore)), mrAbort);
    EXPECT_EQ(script.Requests().last().Caption, "Bevestiging");
    EXPECT_EQ(script.Requests().last().Buttons, Buttons(mbAbort, mbIgnore));
}

TEST(ScreenMessageService, CaptionIconButtonsAndResult) {
    TestApp();
    InstallScreenMessageService();
    QString caption;
    QStringList buttons;
    bool hasIcon = false;
    QString shownText;
    QString shownInformative;
    bool informativePlain = false;
    bool plain = false;
    int result = mrNone;
    // ShowDlg does not return until the box is answered, so the second function does the looking
    // and clicking. It copies what it sees into locals, because the checks run after the box has
    // closed.
    AnswerModal<QMessageBox>(
        [&] {
            result = ShowDlg("", "Opslaan", "Wijzigingen <b>VME</b> opslaan?", mtConfirmation,
                             Buttons(mbYes, mbNo, mbHelp));
        },
        [&](QMessageBox* box) {
            caption = box->windowTitle();
            shownText = box->text();
            shownInformative = box->informativeText();
            // Qt gives this label no accessor, so it is found by its object name. If it is not
            // found, informativePlain stays false and the test fails.
            const auto* informative = box->findChild<QLabel*>("qt_msgbox_informativelabel");
            informativePlain = informative && informative->textFormat() == Qt::PlainText;
            plain = box->textFormat() == Qt::PlainText;
            hasIcon = !box->iconPixmap().isNull();
            for (QAbstractButton* b : box->buttons()) {
                // The & marks the shortcut letter and is taken out, so that only the word is
                // compared.
                buttons << b->text().remove('&');
            }
            SaveShot(box, "mervalo-messagebox");
            if (QAbstractButton* no = box->button(QMessageBox::No)) {
                // The click comes last, as it ends the box and lets ShowDlg return mrNo.
                no->click();
            }
        });
    SetMessageService(nullptr);
    EXPECT_EQ(result, mrNo);
    EXPECT_EQ(caption, "Bevestiging");
    EXPECT_TRUE(hasIcon);
    // The title stands apart from the text.
    EXPECT_EQ(shownText, "Opslaan");
    EXPECT_EQ(shownInformative, "Wijzigingen <b>VME</b> opslaan?");
    // With plain text the <b> tags in the message show as typed; as rich text they would vanish
    // and make the word bold.
    EXPECT_TRUE(plain);
    EXPECT_TRUE(informativePlain);
    // The order of buttons in a QMessageBox depends on the platform, so they are sorted before
    // comparing.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Ja", "Nee"})); // Help is not shown
}

// Every button the program's boxes show speaks Dutch.
TEST(ScreenMessageService, ButtonsAreDutch) {
    TestApp();
    const std::pair<TMsgDlgBtn, const char*> cases[] = {
        {mbYes, "Ja"},        {mbNo, "Nee"},        {mbOK, "OK"},          {mbCancel, "Annuleren"},
        {mbRetry, "Opnieuw"}, {mbClose, "Sluiten"}, {mbAbort, "Afbreken"}, {mbIgnore, "Negeren"}};
    for (const auto& [button, caption] : cases) {
        QMessageBox box;
        TMessageRequest request;
        request.Text = "x";
        request.Buttons = Btn(button);
        // The box is filled but never shown, so its captions can be read without a modal loop.
        FillMessageBox(box, request);
        // ASSERT and not EXPECT, because the next line indexes the list and must not run on an
        // empty one.
        ASSERT_EQ(box.buttons().size(), 1) << caption;
        EXPECT_EQ(box.buttons()[0]->text(), QString::fromUtf8(caption));
    }
}

// A named default is what Enter answers on the box on screen, and it has the focus when
// the box comes, so a key pressed at once gives it; a default the box does not offer is
// dropped, and the box then keeps its own choice. The scripted responder records the
// default and, with nothing queued, answers as Enter would.
TEST(ScreenMessageService, TheNamedDefaultHasTheFocusAndTakesEnter) {
    TestApp();
    // Default is what the caller names, Recorded what is left of it once the buttons are known,
    // and Enter the result on screen. With Yes and No shown, a named Close is recorded as nothing
    // and Enter gives Yes.
    const struct {
        const char* Name;
        TMsgDlgButtons Buttons;
        std::optional<TMsgDlgBtn> Default;
        std::optional<TMsgDlgBtn> Recorded;
        int Enter;
    } cases[] = {
        {"No named", Buttons(mbYes, mbNo), mbNo, mbNo, mrNo},
        {"Cancel named", Buttons(mbYes, mbNo, mbCancel), mbCancel, mbCancel, mrCancel},
        {"Yes named", Buttons(mbYes, mbNo), mbYes, mbYes, mrYes},
        {"none named", Buttons(mbYes, mbNo), std::nullopt, std::nullopt, mrYes},
        {"one not shown", Buttons(mbYes, mbNo), mbClose, std::nullopt, mrYes},
    };
    for (const auto& c : cases) {
        {
            // Each case runs twice, first against the scripted service and then on screen; this
            // block ends the script before the screen service goes in.
            TScriptedMessageService script;
            EXPECT_EQ(ShowDlg("", "", "Bekrachtigen?", mtConfirmation, c.Buttons, c.Default),
                      c.Recorded ? ResultOfButton(*c.Recorded) : DefaultAnswer(c.Buttons))
                << c.Name;
            EXPECT_EQ(script.Requests().last().DefaultButton, c.Recorded) << c.Name;
        }
        InstallScreenMessageService();
        QString focused;
        int result = mrNone;
        AnswerModal<QMessageBox>(
            [&] { result = ShowDlg("", "", "Bekrachtigen?", mtConfirmation, c.Buttons, c.Default); },
            [&](QMessageBox* box) {
                // Until the window is active there may be no focus widget to read or to send the
                // key to. A failed ASSERT leaves only this callback, not the test.
                ASSERT_TRUE(QTest::qWaitForWindowActive(box)) << c.Name;
                auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                focused = button ? button->text() : QStringLiteral("no button");
                // The key goes to whatever has the focus, as a user's would. The caption is read
                // before it, since Return closes the box.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
        SetMessageService(nullptr);
        EXPECT_EQ(result, c.Enter) << c.Name;
        // With no default recorded, the box makes its own choice, so only the answer is checked
        // and not the focus.
        if (c.Recorded) {
            EXPECT_EQ(focused, ButtonCaption(*c.Recorded)) << c.Name;
        }
    }
}
