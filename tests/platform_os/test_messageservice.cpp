/*
 * Checks the message service behind AskMessage and ShowMessage: a scripted one that records
 * requests and plays back queued answers, and the one for unattended runs. The current service is
 * shared by the whole process, so a test that replaces it must put the old one back.
 */
#include "Unit_MessageService.h"

#include "GTestQt.h"

TEST(MessageService, ScriptedResponderRecordsAndAnswers) {
    // Constructing the object is enough to make it the current service; AskMessage is not told
    // about it.
    TScriptedMessageService script;
    script.Answer(mrNo);
    TMessageRequest r;
    r.Text = "Wijzigingen opslaan?";
    r.Buttons = Buttons(mbYes, mbNo, mbCancel);
    EXPECT_EQ(AskMessage(r), mrNo);
    EXPECT_EQ(AskMessage(r), mrYes); // queue empty: the default answer
    ShowMessage("plain");
    // An ASSERT, because the next line indexes the third request.
    ASSERT_EQ(script.Requests().size(), 3);
    EXPECT_EQ(script.Requests()[2].Caption, "Mervalo");
    EXPECT_EQ(DefaultAnswer(Buttons(mbNo, mbCancel)), mrCancel);
}

// A run nobody watches never takes the answer that saves or goes on.
TEST(MessageService, UnattendedRunsDeclineEveryQuestion) {
    const struct {
        // No is preferred, then Cancel; a lone OK or Close is simply confirmed. A lone Yes still
        // gives mrCancel, although no such button is offered.
        TMsgDlgButtons Buttons;
        int Answer;
    } cases[] = {
        {Buttons(mbYes, mbNo, mbCancel), mrNo},
        {Buttons(mbYes, mbNo), mrNo},
        {Buttons(mbOK, mbCancel), mrCancel},
        {Buttons(mbYes, mbCancel), mrCancel},
        {Buttons(mbRetry, mbCancel), mrCancel},
        {Buttons(mbOK), mrOk},
        {Buttons(mbClose), mrClose},
        {Buttons(mbYes), mrCancel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnattendedAnswer(c.Buttons), c.Answer) << c.Buttons;
    }
    // Keeps the current service for the restore at the end; the check in between is an EXPECT, so
    // a failure there does not skip that restore.
    IMessageService* previous = SetMessageService(nullptr);
    InstallUnattendedMessageService();
    TMessageRequest r;
    r.Text = "Wijzigingen opslaan?";
    r.Buttons = Buttons(mbYes, mbNo, mbCancel);
    EXPECT_EQ(AskMessage(r), mrNo);
    SetMessageService(previous);
}
