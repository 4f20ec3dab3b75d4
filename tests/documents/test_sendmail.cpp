// The "Send Mail" dialog: what it checks before sending, what it sends with,
// and how it ends.
#include "Screenshots.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include "Form_SendMail.h"
#include "TestKnownFolders.h"
#include "Unit_Config.h"
#include "Unit_IndySecureMailClient.h"
#include "Unit_MailError.h"
#include "Unit_MessageService.h"
#include "Unit_SendMail.h"

namespace {

struct MailConfig {
    QTemporaryDir Dir;
    TConfig Config{TestKnownFolders(Dir)};
    MailConfig() {
        Config.SetMail_SMTPServer("smtp.example.be");
        Config.SetMail_SMTPPort(465);
        Config.SetMail_UseTLS(true);
        Config.SetMail_SenderName("Syndicus Peeters");
        Config.SetMail_SenderMailAddress("info@syndicus.be");
        Config.SetMail_SenderMailPWD("geheim");
        Config.SetSyndicus_email("archief@syndicus.be");
    }
};

}  // namespace

TEST(SendMail, ValidationStopsAtTheFirstEmptyField) {
    const struct {
        const char* to;
        const char* subject;
        const char* body;
        const char* message;
        TSendMailField field;
    } cases[] = {
        {"  ", "Onderwerp", "Tekst", "Ontvanger is niet ingevuld!", TSendMailField::To},
        {"a@x.be", " ", "", "Onderwerp is niet ingevuld!", TSendMailField::Subject},
        {"a@x.be", "Onderwerp", " \n ", "Mail bevat geen tekst!", TSendMailField::Body},
        {"a@x.be", "Onderwerp", "Tekst", "", TSendMailField::None},
    };
    for (const auto& c : cases) {
        TSendMailFields fields;
        fields.To = c.to;
        fields.Subject = c.subject;
        fields.Body = c.body;
        TSendMailField field;
        EXPECT_EQ(ValidateSendMail(fields, field), QString(c.message));
        EXPECT_EQ(field, c.field) << c.message;
    }
}

TEST(SendMail, PickingAnOwnerAddsTheAddressOnce) {
    EXPECT_EQ(AppendOwnerAddress(" ", "jan@x.be"), QString("jan@x.be"));
    EXPECT_EQ(AppendOwnerAddress("jan@x.be", "piet@x.be"), QString("jan@x.be; piet@x.be"));
    EXPECT_EQ(AppendOwnerAddress("jan@x.be; piet@x.be", "piet@x.be"), QString("jan@x.be; piet@x.be"));
    EXPECT_EQ(AppendOwnerAddress("jan@x.be", ""), QString("jan@x.be"));
}

TEST(SendMail, TheMailGoesOutWithTheSettingsSenderAndTls) {
    MailConfig mc;
    QFile kept(mc.Dir.filePath("kept.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    TSendMailFields fields;
    fields.To = "jan@x.be; piet@x.be";
    fields.BCC = "archief@syndicus.be";
    fields.Subject = "Afrekening";
    fields.FromName = "Iemand anders";
    fields.From = "ander@x.be";
    fields.Body = "Regel 1\nRegel 2";
    fields.Attachments = {kept.fileName(), mc.Dir.filePath("gone.pdf")};
    for (bool tls : {true, false}) {
        mc.Config.SetMail_UseTLS(tls);
        TSSLEmail client;
        FillSendMailClient(client, mc.Config, fields);
        EXPECT_EQ(client.MailFrom(), QString("info@syndicus.be"));
        EXPECT_EQ(client.MailFromName(), QString("Syndicus Peeters"));
        EXPECT_EQ(client.UserName(), QString("info@syndicus.be"));
        EXPECT_EQ(client.SMTPPort(), 465);
        EXPECT_EQ(client.SSLConnection(), tls);
        EXPECT_EQ(client.MailTo(), QString("jan@x.be,piet@x.be"));
        EXPECT_EQ(client.Body(), (QStringList{"Regel 1", "Regel 2", ""}));
        EXPECT_EQ(client.Attachments(), QStringList{kept.fileName()});
    }
}

TEST(SendMailDialog, NewMessageSendAndTheWaysItEnds) {
    MailConfig mc;
    TScriptedMessageService boxes;
    TFormSendMail dialog(nullptr, mc.Config, "VME Residentie Zonneweelde");
    EXPECT_EQ(dialog.MailBCC(), QString("archief@syndicus.be"));
    EXPECT_EQ(dialog.Subject(), QString("VME Residentie Zonneweelde"));
    EXPECT_EQ(dialog.MailFrom(), QString("info@syndicus.be"));
    EXPECT_TRUE(dialog.EditFrom->isReadOnly());
    EXPECT_FALSE(dialog.spdbtn_Eigenaars->isEnabled());

    QList<TSendMailFields> sent;
    dialog.SetSender([&](const TSendMailFields& AFields) { sent << AFields; });
    dialog.show();
    dialog.SpdBtnSendClick();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Caption, QString("Mail Versturen"));
    EXPECT_EQ(boxes.Requests()[0].Title, QString("Ontvanger is niet ingevuld!"));
    EXPECT_TRUE(sent.isEmpty());

    int picks = 0;
    dialog.SetOwnerPicker([&] { return ++picks == 3 ? QString() : QString("jan@x.be"); });
    for (int i = 0; i < 3; ++i) dialog.spdbtn_EigenaarsClick();
    EXPECT_EQ(dialog.MailTo(), QString("jan@x.be"));
    dialog.SetBody("Beste,\nTot binnenkort");
    SaveShot(dialog, "send-mail");
    dialog.SpdBtnSendClick();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].To, QString("jan@x.be"));
    // Opened from the menu the dialog stays open after a send.
    EXPECT_TRUE(dialog.isVisible());

    // A failed send shows the reason and keeps the dialog and its contents.
    dialog.SetSender([](const TSendMailFields&) { throw EMailError("535 Authentication credentials invalid"); });
    dialog.SetCloseFormOnSend(true);
    boxes.Clear();
    dialog.SpdBtnSendClick();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_TRUE(boxes.Requests()[0].Text.contains("535"));
    EXPECT_TRUE(dialog.isVisible());

    dialog.SetSender([](const TSendMailFields&) {});
    dialog.SpdBtnSendClick();
    EXPECT_EQ(dialog.result(), int(mrOk));

    const struct { void (TFormSendMail::*click)(); int result; } endings[] = {
        {&TFormSendMail::spdbtnSkipClick, mrIgnore},
        {&TFormSendMail::spdbtnSendAllClick, mrYesToAll},
        {&TFormSendMail::reject, mrCancel},
    };
    for (const auto& e : endings) {
        dialog.show();
        (dialog.*e.click)();
        EXPECT_EQ(dialog.result(), e.result);
        EXPECT_FALSE(dialog.isVisible());
    }

    dialog.spdBtnNewMailClick();
    EXPECT_EQ(dialog.MailTo(), QString());
    EXPECT_EQ(dialog.Body(), QString());
}
