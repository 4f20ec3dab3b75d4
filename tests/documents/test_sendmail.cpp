// The "Send Mail" dialog: what it checks before sending, what it sends with,
// and how it ends.
#include "GTestQt.h"
#include "Screenshots.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "Form_SendMail.h"
#include "LocalSmtpServer.h"
#include "TestKnownFolders.h"
#include "Unit_Config.h"
#include "Unit_IndySecureMailClient.h"
#include "Unit_MailError.h"
#include "Unit_MessageService.h"
#include "Unit_SendMail.h"
#include "Unit_SentSound.h"

namespace {

// Dir has to stay declared before Config: members are built in that order, and Config's folders
// are derived from Dir. Destruction runs the other way, so the folder outlives the settings.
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

} // namespace

// The order is recipient, subject, body, and text of only blanks or line breaks counts as empty.
// The second case leaves both subject and body blank, yet only the subject is reported.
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
        // Left without a value on purpose: ValidateSendMail has to set it in each case, including
        // None when nothing is wrong.
        TSendMailField field;
        EXPECT_EQ(ValidateSendMail(fields, field), QString(c.message));
        EXPECT_EQ(field, c.field) << c.message;
    }
}

// A blank list is replaced rather than extended, so no separator is left in front. An address
// already in the list, or an empty one, leaves the list as it was.
TEST(SendMail, PickingAnOwnerAddsTheAddressOnce) {
    EXPECT_EQ(AppendOwnerAddress(" ", "jan@x.be"), QString("jan@x.be"));
    EXPECT_EQ(AppendOwnerAddress("jan@x.be", "piet@x.be"), QString("jan@x.be; piet@x.be"));
    EXPECT_EQ(AppendOwnerAddress("jan@x.be; piet@x.be", "piet@x.be"), QString("jan@x.be; piet@x.be"));
    EXPECT_EQ(AppendOwnerAddress("jan@x.be", ""), QString("jan@x.be"));
}

// The sender typed in the fields differs from the configured one, so the checks show that name,
// address and login all come from the settings. TLS follows its setting while the port stays 465.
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
    // The second file is never created. An attachment that is gone from disk is dropped without an
    // error and the rest still go along.
    fields.Attachments = {kept.fileName(), mc.Dir.filePath("gone.pdf")};
    for (bool tls : {true, false}) {
        mc.Config.SetMail_UseTLS(tls);
        // A new client for each pass keeps the first pass's recipients and attachments out of the
        // second.
        TSSLEmail client;
        FillSendMailClient(client, mc.Config, fields);
        EXPECT_EQ(client.MailFrom(), QString("info@syndicus.be"));
        EXPECT_EQ(client.MailFromName(), QString("Syndicus Peeters"));
        EXPECT_EQ(client.UserName(), QString("info@syndicus.be"));
        EXPECT_EQ(client.SMTPPort(), 465);
        EXPECT_EQ(client.SSLConnection(), tls);
        // The dialog separates addresses with "; ", the client expects a bare comma.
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
    // The replacement sender only records the fields, so nothing reaches a mail server, and an
    // empty list proves that validation stopped the send.
    dialog.SetSender([&](const TSendMailFields& AFields) { sent << AFields; });
    dialog.show();
    dialog.SpdBtnSendClick();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Caption, QString("Mail Versturen"));
    EXPECT_EQ(boxes.Requests()[0].Title, QString("Ontvanger is niet ingevuld!"));
    EXPECT_TRUE(sent.isEmpty());

    int picks = 0;
    // The first pick adds the address, the second offers it again and must not double it, and the
    // third returns an empty string, which leaves the recipient alone.
    dialog.SetOwnerPicker([&] { return ++picks == 3 ? QString() : QString("jan@x.be"); });
    for (int i = 0; i < 3; ++i)
        dialog.spdbtn_EigenaarsClick();
    EXPECT_EQ(dialog.MailTo(), QString("jan@x.be"));
    dialog.SetBody("Beste,\nTot binnenkort");
    SaveShot(dialog, "send-mail");
    dialog.SpdBtnSendClick();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].To, QString("jan@x.be"));
    // Opened from the menu the dialog stays open after a send.
    EXPECT_TRUE(dialog.isVisible());

    // A failed send shows the reason and keeps the dialog and its contents.
    dialog.SetSender(
        [](const TSendMailFields&) { throw EMailError("535 Authentication credentials invalid"); });
    // Set before the failing send, so the dialog staying open is due to the failure and not to
    // this option being off.
    dialog.SetCloseFormOnSend(true);
    // The request from the first, refused send is still in the list, and the checks below read
    // entry 0.
    boxes.Clear();
    dialog.SpdBtnSendClick();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_TRUE(boxes.Requests()[0].Text.contains("535"));
    EXPECT_TRUE(dialog.isVisible());

    dialog.SetSender([](const TSendMailFields&) {});
    // The same contents are sent again without being typed anew. This time the send succeeds, and
    // closing on send ends the dialog with mrOk.
    dialog.SpdBtnSendClick();
    EXPECT_EQ(dialog.result(), int(mrOk));

    const struct {
        void (TFormSendMail::*click)();
        int result;
    } endings[] = {
        {&TFormSendMail::spdbtnSkipClick, mrIgnore},
        {&TFormSendMail::spdbtnSendAllClick, mrYesToAll},
        {&TFormSendMail::reject, mrCancel},
    };
    for (const auto& e : endings) {
        // Each ending hides the dialog, so it is shown again before the next one is tried.
        dialog.show();
        (dialog.*e.click)();
        EXPECT_EQ(dialog.result(), e.result);
        EXPECT_FALSE(dialog.isVisible());
    }

    dialog.spdBtnNewMailClick();
    EXPECT_EQ(dialog.MailTo(), QString());
    EXPECT_EQ(dialog.Body(), QString());
}

// With "Gebruik TLS/SSL" off the dialog sends in clear, to a real local server that
// takes mail without login, as long as no password is set; with one it refuses before
// connecting and says what to change.
TEST(SendMailDialog, WithoutTlsTheMailGoesOutUnlessAPasswordWouldTravelInClear) {
    TLocalSmtpServer smtp;
    // Start returns an empty text on success and otherwise the reason, which is printed when the
    // test stops here.
    const QString problem = smtp.Start("info@syndicus.be", "geheim");
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    MailConfig mc;
    mc.Config.SetMail_SMTPServer("localhost");
    mc.Config.SetMail_SMTPPort(smtp.PlainPort);
    mc.Config.SetMail_UseTLS(false);
    mc.Config.SetMail_SenderMailPWD("");
    TScriptedMessageService boxes;
    TFormSendMail dialog(nullptr, mc.Config, "VME Residentie Zonneweelde");
    dialog.show();
    QTest::keyClicks(dialog.EditTo, "jan@example.be");
    dialog.SetBody("Beste,\nTot binnenkort");
    // No replacement sender is set in this test, so a click on the button runs the whole path from
    // the settings to the server.
    QTest::mouseClick(dialog.SpdBtnSend, Qt::LeftButton);
    // value(0) gives an empty request when the list is empty, so building the message is harmless
    // even when the check passes.
    EXPECT_TRUE(boxes.Requests().isEmpty()) << boxes.Requests().value(0).Text.toStdString();
    ASSERT_EQ(smtp.Received().size(), 1);
    const QJsonObject mail = smtp.Read(smtp.Received().first());
    EXPECT_EQ(mail["to"].toString(), QString("jan@example.be"));
    EXPECT_EQ(mail["from"].toString(), QString("Syndicus Peeters <info@syndicus.be>"));
    // The line break typed as a bare newline arrives as CR LF. Only the start is compared, as the
    // body may end in an extra line break.
    EXPECT_TRUE(mail["text"].toString().startsWith("Beste,\r\nTot binnenkort"))
        << mail["text"].toString().toStdString();

    // The dialog is still open: the changed setting must count at the next click, without a new
    // dialog.
    mc.Config.SetMail_SenderMailPWD("geheim");
    QTest::mouseClick(dialog.SpdBtnSend, Qt::LeftButton);
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Title, QString("De mail werd niet verzonden."));
    EXPECT_TRUE(boxes.Requests()[0].Text.contains("Zet \"Gebruik TLS/SSL\" aan in de instellingen"))
        << boxes.Requests()[0].Text.toStdString();
    EXPECT_EQ(smtp.Received().size(), 1) << "nothing more went out";
    EXPECT_TRUE(dialog.isVisible());

    // With TLS, a server whose certificate this machine does not trust: what went wrong
    // in Dutch, libcurl's own text after it.
    mc.Config.SetMail_UseTLS(true);
    mc.Config.SetMail_SMTPPort(smtp.ImplicitPort);
    // Removes the box of the refused send, so that the count of one and entry 0 below belong to
    // the TLS attempt.
    boxes.Clear();
    QTest::mouseClick(dialog.SpdBtnSend, Qt::LeftButton);
    ASSERT_EQ(boxes.Requests().size(), 1);
    const QString text = boxes.Requests()[0].Text;
    EXPECT_TRUE(
        text.startsWith("De mail werd niet verzonden: het certificaat van de mailserver localhost (poort "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nTechnische reden: ")) << text.toStdString();
    // The count is still that of the first mail, so the failed certificate check came before any
    // message was delivered.
    EXPECT_EQ(smtp.Received().size(), 1);
}

// "EmailSent.wav" in the working folder plays when the mail goes out; the test machine
// has no sound device, and the send goes on without a word about it.
TEST(SendMailDialog, TheSentSoundPlaysWhereThereIsOneAndIsSilentElse) {
    MailConfig mc;
    QTemporaryDir folder;
    // The folder is still empty here, so this is the case without a sound file.
    EXPECT_FALSE(PlaySentSound(folder.path()));
    // A quarter of a second of silence, 8 kHz mono 8 bit.
    QByteArray wav = "RIFF";
    // In 8 bit samples the middle value 128 is silence. 2000 samples at 8000 per second last 0.25
    // second.
    const QByteArray samples(2000, char(128));
    // WAV numbers are stored lowest byte first: 8000 is 0x1F40, so le(8000, 4) gives 40 1F 00 00.
    auto le = [](quint32 AValue, int ABytes) {
        QByteArray out;
        for (int i = 0; i < ABytes; ++i)
            out += char((AValue >> (8 * i)) & 0xff);
        return out;
    };
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus 2000 samples is 2036. One channel of one byte makes the byte
    // rate equal to the sample rate.
    wav += le(36 + samples.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(samples.size(), 4) + samples;
    QFile file(folder.filePath("EmailSent.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
    file.close();
    EXPECT_TRUE(PlaySentSound(folder.path()));

    // The working folder belongs to the whole process, so it is remembered here and put back for
    // the tests that follow.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    TScriptedMessageService boxes;
    TFormSendMail dialog(nullptr, mc.Config, "VME");
    QList<TSendMailFields> sent;
    dialog.SetSender([&](const TSendMailFields& AFields) { sent << AFields; });
    dialog.show();
    dialog.SetMailTo("jan@example.be");
    dialog.SetBody("Tekst");
    QTest::mouseClick(dialog.SpdBtnSend, Qt::LeftButton);
    // Runs the event loop for a moment, so that a late message about the sound would still be
    // caught while the folder is current.
    QTest::qWait(100);
    // Restored before the checks and before the temporary folder is removed at the end of the
    // test.
    QDir::setCurrent(before);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(boxes.Requests().isEmpty());
}
