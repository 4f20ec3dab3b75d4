// The settlements of the demo association made and mailed through the real main window:
// the settlement runs write the documents (LibreOffice), the settlements overview mails
// them to a local SMTP server, and the "sent" record outlives a save and a restart.
#include "Form_Afrekening.h"
#include "Form_SendMail.h"
#include "LocalSmtpServer.h"
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"
#include "Screenshots.h"
#include "Unit_Afrekening.h"
#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_MailBody.h"
#include "Unit_StringGrid.h"
#include "Unit_Word.h"
#include "Unit_WordApplication.h"

#include "Unit_DateTime.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

const QString kSender = QStringLiteral("info@lambrechts.example");
const QString kPassword = QStringLiteral("Geheim-2026");
const QString kAgent = QStringLiteral("els@lambrechts.example");

// The program's services with the test's certificate authority as the mail trust store.
class TServicesTrustingTestCA : public TProgramServices {
public:
    TServicesTrustingTestCA(const QString& ABin, const QString& ACAFile)
        : TProgramServices(ABin), FCAFile(ACAFile) {}
    QString MailTrustStore() const override { return FCAFile; }

private:
    QString FCAFile;
};

QString Sha256(const QString& AFile) {
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

int RowOf(const TStringGrid& AGrid, const QString& AID) {
    for (int row = 1; row < AGrid.RowCount(); ++row)
        if (AGrid.Cells(acID, row) == AID) return row;
    return -1;
}

} // namespace

TEST_F(ProgramOnDemo, TheDemoSettlementsAreMadeMailedAndRecorded) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    TLocalSmtpServer smtp;
    const QString problem = smtp.Start(kSender, kPassword);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start(std::make_unique<TServicesTrustingTestCA>(Bin, smtp.CAFile()));
    ASSERT_NE(form->ActiveVME(), nullptr);

    // The agent's mail settings, and who wants his settlement by mail: E002 was mailed
    // before, E003 asked for paper.
    TConfig& config = *form->Config();
    config.SetMail_SMTPServer(QStringLiteral("localhost"));
    config.SetMail_SMTPPort(smtp.ImplicitPort);
    config.SetMail_UseTLS(true);
    config.SetMail_SenderName(QStringLiteral("Syndicus Lambrechts"));
    config.SetMail_SenderMailAddress(kSender);
    config.SetMail_SenderMailPWD(kPassword);
    config.SetMail_Signature(QString());
    config.SetSyndicus_Bedrijf(QStringLiteral("Kantoor Lambrechts"));
    config.SetSyndicus_Naam(QStringLiteral("Els Lambrechts"));
    config.SetSyndicus_Tel1(QStringLiteral("09 123 45 67"));
    config.SetSyndicus_email(kAgent);
    config.WriteConfigToIniFile();
    ASSERT_NE(form->Leveranciers().Supplier(QStringLiteral("0")), nullptr);
    TEigenaars& owners = form->Eigenaars();
    for (const char* id : {"E001", "E002", "E003", "E004"}) {
        TEigenaar* owner = owners.Owner(QLatin1String(id));
        ASSERT_NE(owner, nullptr) << id;
        owner->SetCommunicatie(QLatin1String(id) == QLatin1String("E003") ? QStringLiteral("Per post")
                                                                          : QStringLiteral("Per e-mail"));
        owner->SetMailAddress(1, QString::fromLatin1(id).toLower() + QStringLiteral("@example.be"));
    }
    ASSERT_NE(owners.Owner("E002")->Afrekening().MailNr(), 0);
    ASSERT_EQ(owners.Owner("E001")->Afrekening().MailNr(), 0);

    Messages.Clear();
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    TStringGrid& grid = *screen->StringGrid;

    // The global cost list, then every owner's settlement, with one office run each.
    Messages.Answer(mrYes);
    screen->spdbtnGlobalReport->click();
    Messages.Answer(mrYes);
    screen->spdBtnAlleAfrekeningen->click();
    ASSERT_TRUE(Texts().join('\n').contains(QStringLiteral("De afrekeningen werden succesvol aangemaakt")))
        << Texts().join('\n').toStdString();
    const QString settlements = QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/");
    const QString globalList = settlements + QStringLiteral("FacturenLijst_2025-2025.pdf");
    ASSERT_TRUE(QFileInfo::exists(globalList));
    for (int i = 0; i < owners.Count(); ++i) {
        const TEigenaar& owner = *owners.Eigenaar(i);
        if (owner.IsExEigenaar()) continue; // his is the final settlement of his sale
        EXPECT_EQ(grid.Cells(acPDF, RowOf(grid, owner.ID())),
                  QStringLiteral("Afrekening_2025-2025_") + owner.Titel() + QStringLiteral(".pdf"));
    }

    // The seller's final settlement from his row, in the folder of his sale.
    const int sellerRow = RowOf(grid, QStringLiteral("{E000}"));
    ASSERT_GT(sellerRow, 0);
    grid.SetRow(sellerRow);
    Messages.Clear();
    Messages.Answer(mrYes);
    screen->spdbtnIndividueleAfrekening->click();
    ASSERT_EQ(grid.Cells(acInfo, sellerRow), QStringLiteral("Eindafrekening [LotNr: 1]"))
        << Texts().join('\n').toStdString();
    const QString sale = settlements + QStringLiteral("Verkoop Lot 1 Vorige eigenaar/");
    EXPECT_EQ(screen->DocumentPath(0) + QStringLiteral(".pdf"),
              sale + QStringLiteral("Eindafrekening_2025-2025_Vorige eigenaar.pdf"));
    EXPECT_EQ(grid.Cells(acPDF, sellerRow), QStringLiteral("Eindafrekening_2025-2025_Vorige eigenaar.pdf"));
    EXPECT_TRUE(QFileInfo::exists(screen->DocumentPath(0) + QStringLiteral(".pdf")));
    EXPECT_EQ(screen->DocumentPath(1) + QStringLiteral(".pdf"),
              sale + QStringLiteral("FacturenLijst_2025-2025.pdf"));
    EXPECT_TRUE(QFileInfo::exists(screen->DocumentPath(1) + QStringLiteral(".pdf")));

    // Every owner by mail not mailed yet: the first reviewed, "Alles verzenden" sends the rest.
    QString caption;
    bool ownerPicker = false;
    Messages.Clear();
    Messages.Answer(mrYes);
    ASSERT_TRUE(screen->cbOnlyNotSent->isChecked());
    AnswerModal<TFormSendMail>([&] { screen->spdbtnMail->click(); },
                               [&](TFormSendMail* ADialog) {
                                   caption = ADialog->windowTitle();
                                   ownerPicker = ADialog->spdbtn_Eigenaars->isEnabled();
                                   ADialog->resize(1000, 800);
                                   SaveShot(ADialog, QStringLiteral("mail27b-demo-review"));
                                   ADialog->spdbtnSendAll->click();
                               });
    EXPECT_EQ(caption, QStringLiteral("Send Mail (1/2)"));
    EXPECT_TRUE(ownerPicker) << "the owner picker of \"To:\" opens the owners form";
    EXPECT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();

    // The owner who asked for paper, from his row, sent from the dialog itself.
    grid.SetRow(RowOf(grid, QStringLiteral("E003")));
    Messages.Clear();
    AnswerModal<TFormSendMail>([&] { screen->mnuSendMail->trigger(); },
                               [](TFormSendMail* ADialog) { ADialog->SpdBtnSend->click(); });
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();

    const QStringList received = smtp.Received();
    ASSERT_EQ(received.size(), 3);
    const QStringList mailed = {QStringLiteral("E001"), QStringLiteral("E004"), QStringLiteral("E003")};
    for (int m = 0; m < received.size(); ++m) {
        const TEigenaar& owner = *owners.Owner(mailed[m]);
        const QJsonObject mail = smtp.Read(received[m]);
        SCOPED_TRACE(owner.ID().toStdString());
        EXPECT_EQ(mail["to"].toString(), owner.ID().toLower() + QStringLiteral("@example.be"));
        EXPECT_EQ(mail["subject"].toString(),
                  QStringLiteral("VME Residentie Zonneweg - Afrekening Einde Boekjaar"));
        EXPECT_EQ(mail["from"].toString(), QStringLiteral("Syndicus Lambrechts <info@lambrechts.example>"));
        EXPECT_TRUE(mail["envelope"].toArray().contains(kAgent)) << "the agent in blind copy";
        EXPECT_FALSE(mail["has_bcc"].toBool());
        const QString pdf = settlements + owner.Afrekening().PDFFile();
        const QJsonArray attachments = mail["attachments"].toArray();
        ASSERT_EQ(attachments.size(), 2);
        EXPECT_EQ(attachments[0]["filename"].toString(), owner.Afrekening().PDFFile());
        EXPECT_EQ(attachments[0]["sha256"].toString(), Sha256(pdf));
        EXPECT_EQ(attachments[1]["filename"].toString(), QStringLiteral("FacturenLijst_2025-2025.pdf"));
        EXPECT_EQ(attachments[1]["sha256"].toString(), Sha256(globalList));
        const QString text = mail["text"].toString();
        EXPECT_FALSE(text.contains(QLatin1Char('<')) || text.contains(QStringLiteral("{$")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("boekjaar 2025-2025"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\n\nEls Lambrechts\n09 123 45 67\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nKBO "))) << text.toStdString();
        // The amount the settlement asks (as the attached sheet states it: cost and reserve
        // less the payments as printed, rounded up to the cent), in the block of its sign.
        const TAfrekening& record = owner.Afrekening();
        const Currency due = SettlementDue(record.Opvraging(), record.Kost(), record.Bijdrage());
        const QString amount = MailAmountText(due < Currency() ? -due : due);
        const QString owed = due.Units() > 0   ? QStringLiteral("u nog € %1 verschuldigd").arg(amount)
                             : due.Units() < 0 ? QStringLiteral("u € %1 tegoed hebt").arg(amount)
                                               : QStringLiteral("u hoeft niets te betalen");
        EXPECT_TRUE(text.contains(owed)) << owed.toStdString() << "\n" << text.toStdString();
    }
    for (const char* id : {"E001", "E003", "E004"}) {
        EXPECT_EQ(owners.Owner(QLatin1String(id))->Afrekening().MailNr(), 1) << id;
        EXPECT_EQ(grid.Cells(acMail, RowOf(grid, QLatin1String(id))), QStringLiteral("Sent")) << id;
    }
    form->resize(1600, 900);
    Settle();
    SaveShot(form, QStringLiteral("mail27b-demo-overview"));
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    Settle();
    SaveShot(form, QStringLiteral("mail27b-demo-overview-mail"));

    // Saved at closing; the next start reads the mails back.
    Messages.Answer(mrYes);
    EXPECT_TRUE(form->close());
    form.reset();
    form = Start();
    for (const char* id : {"E001", "E003", "E004"}) {
        const TAfrekening& record = form->Eigenaars().Owner(QLatin1String(id))->Afrekening();
        EXPECT_EQ(record.MailNr(), 1) << id;
        EXPECT_EQ(std::trunc(record.MailDate()), std::trunc(Now())) << id;
    }
    EXPECT_EQ(form->Eigenaars().Owner("E002")->Afrekening().MailNr(), 2);
    form->Afrekening1Click();
    screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->StringGrid->Cells(acMail, RowOf(*screen->StringGrid, QStringLiteral("E004"))),
              QStringLiteral("Sent"));
    EXPECT_TRUE(form->close());
}
