#include "Unit_MessageService.h"

#include <gtest/gtest.h>

TEST(MessageService, ScriptedResponderRecordsAndAnswers) {
    TScriptedMessageService script;
    script.Answer(mrNo);
    TMessageRequest r;
    r.Text = "Wijzigingen opslaan?";
    r.Buttons = Buttons(mbYes, mbNo, mbCancel);
    EXPECT_EQ(AskMessage(r), mrNo);
    EXPECT_EQ(AskMessage(r), mrYes); // queue empty: the default answer
    ShowMessage("plain");
    ASSERT_EQ(script.Requests().size(), 3);
    EXPECT_EQ(script.Requests()[2].Caption, "Mervalo");
    EXPECT_EQ(DefaultAnswer(Buttons(mbNo, mbCancel)), mrCancel);
}
