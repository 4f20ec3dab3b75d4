// The settlements, their documents and their mails as a user works them in the real main
// window on the demo: what the sheets, the overview and the mails say against the books,
// and what a refusal or an edit leaves behind.
#include "Form_Afrekening.h"
#include "Form_SendMail.h"
#include "LocalSmtpServer.h"
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"
#include "ServicesTrustingTestCA.h"
#include "Unit_Afrekening.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_MailBody.h"
#include "Unit_StringGrid.h"
#include "Unit_WordApplication.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QString kDocsSender = QStringLiteral("info@lambrechts.example");
const QString kDocsPassword = QStringLiteral("Geheim-2026");

int DocsRowOf(const TStringGrid& AGrid, const QString& AID) {
    for (int row = 1; row < AGrid.RowCount(); ++row)
        if (AGrid.Cells(acID, row) == AID) return row;
    return -1;
}

// The demo in the real main window, a local mail server and the agent's mail settings
// pointing at it, and the settlements overview docked.
class OrdinaryDocuments : public ProgramOnDemo {
protected:
    TLocalSmtpServer Smtp;
    std::unique_ptr<TFormMain> Form;
    TFormAfrekening* Screen = nullptr;

    void StartWithMail() {
        const QString problem = Smtp.Start(kDocsSender, kDocsPassword);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        MakeDemo();
        Form = Start(std::make_unique<TServicesTrustingTestCA>(Bin, Smtp.CAFile()));
        ASSERT_NE(Form->ActiveVME(), nullptr);
        TConfig& config = *Form->Config();
        config.SetMail_SMTPServer(QStringLiteral("localhost"));
        config.SetMail_SMTPPort(Smtp.ImplicitPort);
        config.SetMail_UseTLS(true);
        config.SetMail_SenderName(QStringLiteral("Syndicus Lambrechts"));
        config.SetMail_SenderMailAddress(kDocsSender);
        config.SetMail_SenderMailPWD(kDocsPassword);
        config.SetSyndicus_Naam(QStringLiteral("Els Lambrechts"));
        config.SetSyndicus_email(QStringLiteral("els@lambrechts.example"));
        config.WriteConfigToIniFile();
        Form->Afrekening1Click();
        Screen = Form->findChild<TFormAfrekening*>();
        ASSERT_NE(Screen, nullptr);
    }
    // The global cost list and every owner's settlement, from the overview's buttons.
    void MakeSettlements() {
        Messages.Clear();
        Messages.Answer(mrYes);
        Screen->spdbtnGlobalReport->click();
        Messages.Answer(mrYes);
        Screen->spdBtnAlleAfrekeningen->click();
        ASSERT_TRUE(
            Texts().join('\n').contains(QStringLiteral("De afrekeningen werden succesvol aangemaakt")))
            << Texts().join('\n').toStdString();
        Messages.Clear();
    }
};

} // namespace

// The agent reviews the first settlement mail, puts right the address the owner gave him by
// phone and adds a line for him, then sends that mail and the rest with "Alles verzenden":
// the owner gets the mail as the agent left it on screen, not the one first prepared.
TEST_F(OrdinaryDocuments, AllesVerzendenSendsTheReviewedMailAsItWasEdited) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_NO_FATAL_FAILURE(StartWithMail());
    ASSERT_NO_FATAL_FAILURE(MakeSettlements());
    const QString corrected = QStringLiteral("nieuw.adres@example.be");
    const QString added = QStringLiteral("PS: uw nieuwe adres werd genoteerd.");
    QString firstTo;
    bool refusedOpen = false;
    Messages.Answer(mrYes);
    AnswerModal<TFormSendMail>([&] { Screen->spdbtnMail->click(); },
                               [&](TFormSendMail* ADialog) {
                                   firstTo = ADialog->MailTo();
                                   ADialog->EditTo->setFocus();
                                   ADialog->EditTo->selectAll();
                                   QTest::keyClick(ADialog->EditTo, Qt::Key_Delete);
                                   // A mail without an addressee cannot go, not even with the rest.
                                   ADialog->spdbtnSendAll->click();
                                   refusedOpen = ADialog->isVisible() && ADialog->EditTo->hasFocus();
                                   QTest::keyClicks(ADialog->EditTo, corrected);
                                   ADialog->RichEditBody->setFocus();
                                   ADialog->RichEditBody->moveCursor(QTextCursor::End);
                                   QTest::keyClick(ADialog->RichEditBody, Qt::Key_Return);
                                   QTest::keyClicks(ADialog->RichEditBody, added);
                                   ADialog->spdbtnSendAll->click();
                               });
    ASSERT_FALSE(firstTo.isEmpty()) << Texts().join('\n').toStdString();
    EXPECT_TRUE(refusedOpen);
    EXPECT_TRUE(Texts().contains(QStringLiteral("Ontvanger is niet ingevuld!|")))
        << Texts().join('\n').toStdString();
    const QStringList received = Smtp.Received();
    ASSERT_EQ(received.size(), 3) << Texts().join('\n').toStdString();
    const QJsonObject first = Smtp.Read(received[0]);
    EXPECT_EQ(first["to"].toString(), corrected);
    EXPECT_FALSE(first["envelope"].toArray().contains(firstTo)) << "the address put right is not mailed";
    EXPECT_TRUE(first["text"].toString().contains(added)) << first["text"].toString().toStdString();
    EXPECT_EQ(first["attachments"].toArray().size(), 2);
    // The others go out as prepared.
    for (int m = 1; m < received.size(); ++m) {
        const QJsonObject mail = Smtp.Read(received[m]);
        EXPECT_FALSE(mail["text"].toString().contains(added)) << m;
        EXPECT_EQ(mail["attachments"].toArray().size(), 2) << m;
    }
    const TStringGrid& grid = *Screen->StringGrid;
    for (const char* id : {"E001", "E004", "E005"})
        EXPECT_EQ(grid.Cells(acMail, DocsRowOf(grid, QLatin1String(id))), QStringLiteral("Sent")) << id;
    Messages.Answer(mrNo);
    EXPECT_TRUE(Form->close());
}
