// The settlements of the demo association made and mailed through the real main window:
// the settlement runs write the documents (LibreOffice), the settlements overview mails
// them to a local SMTP server, and the "sent" record outlives a save and a restart.
#include "ChildRun.h"
#include "ErrorTexts.h"
#include "Form_Afrekening.h"
#include "Form_BalansRekening.h"
#include "Form_SendMail.h"
#include "LocalSmtpServer.h"
#include "MailingSteps.h"
#include "ModalWindow.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "Screenshots.h"
#include "ServicesTrustingTestCA.h"
#include "Unit_Afrekening.h"
#include "Unit_AfrekeningCijfers.h"
#include "Unit_AfrekeningMailing.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_MailBody.h"
#include "Unit_StepBoundary.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"
#include "Unit_Word.h"
#include "Unit_WordApplication.h"
#include "YearRoad.h"

#include "Unit_DateTime.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <csignal>

namespace {

QString Sha256(const QString& AFile) {
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// The amount the settlement asks (cost and reserve less the payments as printed, rounded up
// to the cent, as the attached sheet states it), without its sign.
QString DueText(const TEigenaar& AOwner) {
    const TAfrekening& record = AOwner.Afrekening();
    const Currency due = AfrekeningDue(record.Opvraging(), record.Kost(), record.Bijdrage());
    return MailAmountText(due < Currency() ? -due : due);
}

// What the mail says of that amount, in the block of its sign.
QString OwedText(const TEigenaar& AOwner) {
    const TAfrekening& record = AOwner.Afrekening();
    const Currency due = AfrekeningDue(record.Opvraging(), record.Kost(), record.Bijdrage());
    const QString amount = DueText(AOwner);
    return due.Units() > 0   ? QStringLiteral("u nog € %1 verschuldigd").arg(amount)
           : due.Units() < 0 ? QStringLiteral("u € %1 tegoed hebt").arg(amount)
                             : QStringLiteral("u hoeft niets te betalen");
}

int RowOf(const TStringGrid& AGrid, const QString& AID) {
    for (int row = 1; row < AGrid.RowCount(); ++row)
        if (AGrid.Cells(acID, row) == AID) return row;
    return -1;
}

// The demo with a local mail server and the agent's mail settings pointing at it.
class MailingOnDemo : public ProgramOnDemo {
protected:
    TLocalSmtpServer Smtp;
    void StartWithMailServer(std::unique_ptr<TFormMain>& AForm, bool AAgentOfTheDemo = false) {
        const QString problem = Smtp.Start(kSender, kPassword);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        MakeDemo();
        AForm = Start(std::make_unique<TServicesTrustingTestCA>(Bin, Smtp.CAFile()));
        ASSERT_NE(AForm->ActiveVME(), nullptr);
        UseTestMailServer(*AForm->Config(), Smtp, AAgentOfTheDemo);
    }
    // From the settlements overview: the global cost list, then every owner's settlement,
    // with one office run each.
    void MakeAllSettlements(TFormMain& AForm, TFormAfrekening*& AScreen) {
        Messages.Clear();
        AForm.Afrekening1Click();
        AScreen = AForm.findChild<TFormAfrekening*>();
        ASSERT_NE(AScreen, nullptr);
        Messages.Answer(mrYes);
        AScreen->spdbtnGlobalReport->click();
        Messages.Answer(mrYes);
        AScreen->spdBtnAlleAfrekeningen->click();
        ASSERT_TRUE(
            Texts().join('\n').contains(QStringLiteral("De afrekeningen werden succesvol aangemaakt")))
            << Texts().join('\n').toStdString();
    }
    // "Alle afrekeningen verzenden" with "Only Not Sent" ticked as it starts: the first mail
    // reviewed, "Alles verzenden" for the rest. The owners the server got a mail for by it,
    // in arrival order.
    QStringList MailAllNotSent(TFormMain& AForm, TFormAfrekening& AScreen) {
        const int before = int(Smtp.Received().size());
        Messages.Clear();
        Messages.Answer(mrYes);
        EXPECT_TRUE(AScreen.cbOnlyNotSent->isChecked());
        AnswerModal<TFormSendMail>([&] { AScreen.spdbtnMail->click(); },
                                   [](TFormSendMail* ADialog) { ADialog->spdbtnSendAll->click(); });
        return OwnersMailed(AForm, before);
    }
    // The owners whose address the mails from the server's mail ABefore on went to.
    QStringList OwnersMailed(TFormMain& AForm, int ABefore) {
        QStringList ids;
        const QStringList received = Smtp.Received();
        for (int m = ABefore; m < received.size(); ++m) {
            const QString to = Smtp.Read(received[m])["to"].toString();
            QString id = QStringLiteral("? ") + to;
            for (int i = 0; i < AForm.Eigenaars().Count(); ++i)
                if (AForm.Eigenaars().Eigenaar(i)->MailAddress(1) == to)
                    id = AForm.Eigenaars().Eigenaar(i)->ID();
            ids << id;
        }
        return ids;
    }
    // "Only Not Sent" again: the server gets nothing and the user is told all went out.
    void ExpectNothingLeftToSend(TFormAfrekening& AScreen) {
        const qsizetype before = Smtp.Received().size();
        Messages.Clear();
        Messages.Answer(mrYes);
        AScreen.spdbtnMail->click();
        EXPECT_EQ(Smtp.Received().size(), before) << "nobody mailed twice";
        EXPECT_TRUE(Texts().join('\n').contains(QStringLiteral("Alle Afrekeningen zijn reeds verzonden!")))
            << Texts().join('\n').toStdString();
    }
    // The demo's one seller.
    static const TEigenaar* Seller(TFormMain& AForm) {
        const TEigenaar* seller = nullptr;
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i)
            if (AForm.Eigenaars().Eigenaar(i)->IsExEigenaar()) seller = AForm.Eigenaars().Eigenaar(i);
        return seller;
    }
    // The owners the mailing is for: not sold, and asking for mail.
    static QStringList OwnersByMail(TFormMain& AForm) {
        QStringList ids;
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
            const TEigenaar& owner = *AForm.Eigenaars().Eigenaar(i);
            if (!owner.IsExEigenaar() && WantsMail(owner)) ids << owner.ID();
        }
        return ids;
    }
};

} // namespace

TEST_F(MailingOnDemo, TheDemoSettlementsAreMadeMailedAndRecorded) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    std::unique_ptr<TFormMain> form;
    ASSERT_NO_FATAL_FAILURE(StartWithMailServer(form));

    // Who wants his settlement by mail is the demo's own: E003 and E006 asked for paper,
    // and nobody was mailed yet.
    ASSERT_NE(form->Leveranciers().Supplier(QStringLiteral("0")), nullptr);
    TEigenaars& owners = form->Eigenaars();
    for (const char* id : {"E001", "E002", "E003", "E004", "E005", "E006"}) {
        const TEigenaar* owner = owners.Owner(QLatin1String(id));
        ASSERT_NE(owner, nullptr) << id;
        const bool paper =
            QLatin1String(id) == QLatin1String("E003") || QLatin1String(id) == QLatin1String("E006");
        EXPECT_EQ(owner->Communicatie(),
                  paper ? QStringLiteral("Per gewone brief") : QStringLiteral("Per e-mail"))
            << id;
        EXPECT_FALSE(owner->MailAddress(1).isEmpty()) << id;
    }
    for (int i = 0; i < owners.Count(); ++i)
        ASSERT_EQ(owners.Eigenaar(i)->Afrekening().MailNr(), 0) << owners.Eigenaar(i)->ID().toStdString();

    TFormAfrekening* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeAllSettlements(*form, screen));
    TStringGrid& grid = *screen->StringGrid;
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
    const TEigenaar* seller = Seller(*form);
    ASSERT_NE(seller, nullptr);
    const QString sellerName = seller->Titel();
    const int sellerRow = RowOf(grid, seller->ID());
    ASSERT_GT(sellerRow, 0);
    grid.SetRow(sellerRow);
    Messages.Clear();
    Messages.Answer(mrYes);
    screen->spdbtnIndividueleAfrekening->click();
    ASSERT_EQ(grid.Cells(acInfo, sellerRow), QStringLiteral("Eindafrekening [LotNr: 1]"))
        << Texts().join('\n').toStdString();
    const QString sale = settlements + QStringLiteral("Verkoop Lot 1 ") + sellerName + QLatin1Char('/');
    EXPECT_EQ(screen->DocumentPath(0) + QStringLiteral(".pdf"),
              sale + QStringLiteral("Eindafrekening_2025-2025_") + sellerName + QStringLiteral(".pdf"));
    EXPECT_EQ(grid.Cells(acPDF, sellerRow),
              QStringLiteral("Eindafrekening_2025-2025_") + sellerName + QStringLiteral(".pdf"));
    EXPECT_TRUE(QFileInfo::exists(screen->DocumentPath(0) + QStringLiteral(".pdf")));
    EXPECT_EQ(screen->DocumentPath(1) + QStringLiteral(".pdf"),
              sale + QStringLiteral("FacturenLijst_2025-2025.pdf"));
    EXPECT_TRUE(QFileInfo::exists(screen->DocumentPath(1) + QStringLiteral(".pdf")));

    // Every owner by mail not mailed yet: the first reviewed, "Alles verzenden" sends the rest.
    // E002's earlier mail was of a settlement the run replaced: his new one waits too.
    EXPECT_EQ(owners.Owner("E002")->Afrekening().MailNr(), 0);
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
    EXPECT_EQ(caption, QStringLiteral("Send Mail (1/4)"));
    EXPECT_TRUE(ownerPicker) << "the owner picker of \"To:\" opens the owners form";
    EXPECT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();

    // The owner who asked for paper, from his row, sent from the dialog itself.
    grid.SetRow(RowOf(grid, QStringLiteral("E003")));
    Messages.Clear();
    AnswerModal<TFormSendMail>([&] { screen->mnuSendMail->trigger(); },
                               [](TFormSendMail* ADialog) { ADialog->SpdBtnSend->click(); });
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join('\n').toStdString();

    const QStringList received = Smtp.Received();
    ASSERT_EQ(received.size(), 5);
    const QStringList mailed = {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E004"),
                                QStringLiteral("E005"), QStringLiteral("E003")};
    for (int m = 0; m < received.size(); ++m) {
        const TEigenaar& owner = *owners.Owner(mailed[m]);
        const QJsonObject mail = Smtp.Read(received[m]);
        SCOPED_TRACE(owner.ID().toStdString());
        EXPECT_EQ(mail["to"].toString(), owner.MailAddress(1));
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
        const QString owed = OwedText(owner);
        EXPECT_TRUE(text.contains(owed)) << owed.toStdString() << "\n" << text.toStdString();
    }
    for (const char* id : {"E001", "E002", "E003", "E004", "E005"}) {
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
    for (const char* id : {"E001", "E002", "E003", "E004", "E005"}) {
        const TAfrekening& record = form->Eigenaars().Owner(QLatin1String(id))->Afrekening();
        EXPECT_EQ(record.MailNr(), 1) << id;
        EXPECT_EQ(std::trunc(record.MailDate()), std::trunc(Now())) << id;
    }
    EXPECT_EQ(form->Eigenaars().Owner("E006")->Afrekening().MailNr(), 0);
    form->Afrekening1Click();
    screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->StringGrid->Cells(acMail, RowOf(*screen->StringGrid, QStringLiteral("E004"))),
              QStringLiteral("Sent"));
    EXPECT_TRUE(form->close());
}

// Two owners of one name (heirs, a family): each gets a settlement file of his own, which
// his record names, the overview opens and his mail carries, while every owner whose name
// is his alone keeps the plain name.
TEST_F(MailingOnDemo, TwoOwnersOfOneNameEachGetTheirOwnSettlementAndMail) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    std::unique_ptr<TFormMain> form;
    ASSERT_NO_FATAL_FAILURE(StartWithMailServer(form));
    TEigenaars& owners = form->Eigenaars();
    const QStringList twins = {QStringLiteral("E001"), QStringLiteral("E002")};
    for (const QString& id : twins)
        ASSERT_NE(owners.Owner(id), nullptr) << id.toStdString();
    const QString name = owners.Owner(twins[0])->Titel();
    owners.Owner(twins[1])->SetTitel(name);
    // Only the two by mail, neither mailed yet.
    for (int i = 0; i < owners.Count(); ++i) {
        TEigenaar& owner = *owners.Eigenaar(i);
        const bool twin = twins.contains(owner.ID());
        owner.SetCommunicatie(twin ? QStringLiteral("Per e-mail") : QStringLiteral("Per post"));
        if (twin) owner.SetMailAddress(1, owner.ID().toLower() + QStringLiteral("@example.be"));
        owner.Afrekening().SetMailNr(0);
    }

    TFormAfrekening* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeAllSettlements(*form, screen));
    TStringGrid& grid = *screen->StringGrid;

    const QString settlements = QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/");
    QStringList sheets;
    for (const QString& id : twins) {
        const TEigenaar& owner = *owners.Owner(id);
        SCOPED_TRACE(id.toStdString());
        const QString file = QStringLiteral("Afrekening_2025-2025_") + name + QStringLiteral(" (") + id +
                             QStringLiteral(").pdf");
        EXPECT_EQ(owner.Afrekening().PDFFile(), file);
        EXPECT_EQ(grid.Cells(acPDF, RowOf(grid, id)), file);
        grid.SetRow(RowOf(grid, id));
        EXPECT_EQ(screen->DocumentPath(0) + QStringLiteral(".pdf"), settlements + file);
        sheets << PdfLayoutText(settlements + file);
    }
    EXPECT_FALSE(QFileInfo::exists(settlements + QStringLiteral("Afrekening_2025-2025_") + name +
                                   QStringLiteral(".pdf")));
    EXPECT_TRUE(QDir(settlements).entryList({QStringLiteral("*_v*")}, QDir::Files).isEmpty())
        << "no settlement moved aside as an older version";
    // Each sheet his own: his street and his amount, not the other's.
    for (int t = 0; t < twins.size(); ++t) {
        const TEigenaar& owner = *owners.Owner(twins[t]);
        const TEigenaar& other = *owners.Owner(twins[1 - t]);
        SCOPED_TRACE(owner.ID().toStdString());
        EXPECT_TRUE(sheets[t].contains(owner.Straat())) << sheets[t].toStdString();
        EXPECT_FALSE(sheets[t].contains(other.Straat())) << sheets[t].toStdString();
        const Currency due = CeilToCent(-owner.Afrekening().Balans());
        EXPECT_TRUE(sheets[t].contains(BedragToCurrStr(due < Currency() ? -due : due)))
            << BedragToCurrStr(due).toStdString() << "\n"
            << sheets[t].toStdString();
    }
    // A name that is his alone stays plain.
    const TEigenaar& third = *owners.Owner(QStringLiteral("E003"));
    EXPECT_EQ(third.Afrekening().PDFFile(),
              QStringLiteral("Afrekening_2025-2025_") + third.Titel() + QStringLiteral(".pdf"));

    // Mailed: the first reviewed, "Alles verzenden" sends the other.
    Messages.Clear();
    Messages.Answer(mrYes);
    AnswerModal<TFormSendMail>([&] { screen->spdbtnMail->click(); },
                               [](TFormSendMail* ADialog) { ADialog->spdbtnSendAll->click(); });
    EXPECT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();
    const QStringList received = Smtp.Received();
    ASSERT_EQ(received.size(), 2);
    for (int m = 0; m < received.size(); ++m) {
        const TEigenaar& owner = *owners.Owner(twins[m]);
        SCOPED_TRACE(owner.ID().toStdString());
        const QJsonObject mail = Smtp.Read(received[m]);
        EXPECT_EQ(mail["to"].toString(), owner.ID().toLower() + QStringLiteral("@example.be"));
        const QJsonArray attachments = mail["attachments"].toArray();
        ASSERT_EQ(attachments.size(), 2);
        EXPECT_EQ(attachments[0]["filename"].toString(), owner.Afrekening().PDFFile());
        EXPECT_EQ(attachments[0]["sha256"].toString(), Sha256(settlements + owner.Afrekening().PDFFile()));
        EXPECT_TRUE(mail["text"].toString().contains(OwedText(owner)))
            << mail["text"].toString().toStdString();
        EXPECT_EQ(owner.Afrekening().MailNr(), 1);
    }
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A correction after the mailing: "Alle" makes every owner a new settlement, which has not
// reached him. "Only Not Sent" then mails each corrected settlement once, the one now on
// disk, and nobody else; the overview shows them unsent until then.
TEST_F(MailingOnDemo, ARemadeSettlementGoesOutAgainOnceAndToNobodyElse) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    std::unique_ptr<TFormMain> form;
    ASSERT_NO_FATAL_FAILURE(StartWithMailServer(form));
    TFormAfrekening* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeAllSettlements(*form, screen));
    const QStringList byMail = OwnersByMail(*form);
    ASSERT_GE(byMail.size(), 3);
    QMap<QString, int> made;
    for (const QString& id : byMail)
        made[id] = form->Eigenaars().Owner(id)->Afrekening().VolgNr();
    // The demo's own record of an earlier mail (E002) is of a settlement made before these.
    EXPECT_EQ(MailAllNotSent(*form, *screen), byMail) << Texts().join('\n').toStdString();

    // The correction: every settlement made again.
    Messages.Clear();
    Messages.Answer(mrYes);
    screen->spdBtnAlleAfrekeningen->click();
    ASSERT_TRUE(Texts().join('\n').contains(QStringLiteral("De afrekeningen werden succesvol aangemaakt")))
        << Texts().join('\n').toStdString();
    TStringGrid& grid = *screen->StringGrid;
    for (const QString& id : byMail) {
        const TAfrekening& record = form->Eigenaars().Owner(id)->Afrekening();
        EXPECT_EQ(record.VolgNr(), made[id] + 1) << id.toStdString();
        EXPECT_EQ(record.MailNr(), 0) << id.toStdString();
        EXPECT_EQ(record.MailDate(), 0) << id.toStdString();
        EXPECT_EQ(grid.Cells(acMail, RowOf(grid, id)), QString()) << id.toStdString();
    }

    const int before = int(Smtp.Received().size());
    EXPECT_EQ(MailAllNotSent(*form, *screen), byMail) << Texts().join('\n').toStdString();
    const QString settlements = QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/");
    const QStringList received = Smtp.Received();
    for (int m = before; m < received.size(); ++m) {
        const TEigenaar& owner = *form->Eigenaars().Owner(byMail[m - before]);
        const QJsonArray attachments = Smtp.Read(received[m])["attachments"].toArray();
        ASSERT_EQ(attachments.size(), 2);
        EXPECT_EQ(attachments[0]["sha256"].toString(), Sha256(settlements + owner.Afrekening().PDFFile()))
            << owner.ID().toStdString() << ": the corrected settlement";
        EXPECT_EQ(owner.Afrekening().MailNr(), 1) << owner.ID().toStdString();
    }
    ExpectNothingLeftToSend(*screen);
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A mail cannot be taken back, so its record is on disk as soon as the mailing ends:
// "Nee" to "Wijzigingen opslaan?" at the exit does not lose it, and the next start's
// "Only Not Sent" mails nobody twice. Both roads: everybody, and one owner from his row.
TEST_F(MailingOnDemo, AMailThatWentOutIsOnDiskWhateverTheExitAnswer) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    std::unique_ptr<TFormMain> form;
    ASSERT_NO_FATAL_FAILURE(StartWithMailServer(form));
    TFormAfrekening* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeAllSettlements(*form, screen));
    const QStringList byMail = OwnersByMail(*form);
    EXPECT_EQ(MailAllNotSent(*form, *screen), byMail) << Texts().join('\n').toStdString();
    // The owner who asked for paper, mailed from his row.
    TStringGrid& grid = *screen->StringGrid;
    grid.SetRow(RowOf(grid, QStringLiteral("E003")));
    Messages.Clear();
    AnswerModal<TFormSendMail>([&] { screen->mnuSendMail->trigger(); },
                               [](TFormSendMail* ADialog) { ADialog->SpdBtnSend->click(); });
    EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << Texts().join('\n').toStdString();
    const QStringList mailed = byMail + QStringList{QStringLiteral("E003")};
    ASSERT_EQ(OwnersMailed(*form, 0), mailed);

    const QString agentAddress = form->Leveranciers().Supplier(QStringLiteral("0"))->MailAddress(1);
    // Something else waits for a save, so that the exit asks; the answer is "Nee".
    form->SetSaveOptions({soEigenaars});
    Messages.Clear();
    Messages.Answer(mrNo);
    form->MenuAction(QStringLiteral("Exit1Click"))->trigger();
    QTest::qWait(50);
    ASSERT_FALSE(form->isVisible());
    ASSERT_TRUE(Texts().join('\n').contains(QStringLiteral("Wijzigingen opslaan?")))
        << Texts().join('\n').toStdString();
    form.reset();

    // On disk as an independent reader sees it: one mail each, today.
    const QJsonObject tables = SavedTables();
    const QJsonObject table = tables[QStringLiteral("tbl_Afrekening")].toObject();
    const QJsonArray header = table[QStringLiteral("header")].toArray();
    int idColumn = -1, mailColumn = -1;
    for (int c = 0; c < header.size(); ++c) {
        if (header[c].toString() == QStringLiteral("Eigenaar ID")) idColumn = c;
        if (header[c].toString() == QStringLiteral("MailNr")) mailColumn = c;
    }
    ASSERT_GE(idColumn, 0) << QJsonDocument(header).toJson().toStdString();
    ASSERT_GE(mailColumn, 0) << QJsonDocument(header).toJson().toStdString();
    QStringList onDisk;
    for (const QJsonValue row : table[QStringLiteral("rows")].toArray()) {
        const QJsonArray cells = row.toArray();
        if (cells[mailColumn].toVariant().toInt() == 1) onDisk << cells[idColumn].toString();
    }
    QStringList sortedMailed = mailed;
    sortedMailed.sort();
    onDisk.sort();
    EXPECT_EQ(onDisk, sortedMailed);

    form = Start(std::make_unique<TServicesTrustingTestCA>(Bin, Smtp.CAFile()));
    // The agent's address as the first session had it (its supplier change went with "Nee").
    form->Leveranciers().Supplier(QStringLiteral("0"))->SetMailAddress(1, agentAddress);
    for (const QString& id : mailed) {
        const TAfrekening& record = form->Eigenaars().Owner(id)->Afrekening();
        EXPECT_EQ(record.MailNr(), 1) << id.toStdString();
        EXPECT_EQ(std::trunc(record.MailDate()), std::trunc(Now())) << id.toStdString();
    }
    form->Afrekening1Click();
    screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    ExpectNothingLeftToSend(*screen);
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// The final settlement of the demo's seller, from his row of the overview, with its
// template gone from the installation: one box in Dutch naming him, his sale and the
// missing file, the engine's words after it; nothing recorded.
TEST_F(MailingOnDemo, AFinalSettlementWithoutItsTemplateSaysWhoseAndWhichFile) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    std::unique_ptr<TFormMain> form;
    ASSERT_NO_FATAL_FAILURE(StartWithMailServer(form));
    // The installation's templates, all but the final settlement's.
    const QString templates = QFileInfo(Database).absolutePath() + QStringLiteral("/Templates");
    const QString built = QFileInfo(templates).symLinkTarget();
    ASSERT_FALSE(built.isEmpty());
    ASSERT_TRUE(QFile::remove(templates));
    ASSERT_TRUE(QDir().mkpath(templates));
    for (const QString& name : QDir(built).entryList(QDir::Files)) {
        if (name != QStringLiteral("Eindafrekening_Template.docx")) {
            ASSERT_TRUE(QFile::link(built + QLatin1Char('/') + name, templates + QLatin1Char('/') + name));
        }
    }

    Messages.Clear();
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    const TEigenaar* seller = Seller(*form);
    ASSERT_NE(seller, nullptr);
    const int volgNr = seller->Afrekening().VolgNr();
    TStringGrid& grid = *screen->StringGrid;
    grid.SetRow(RowOf(grid, seller->ID()));
    Messages.Answer(mrYes);
    screen->spdbtnIndividueleAfrekening->click();
    const QString missing = templates + QStringLiteral("/Eindafrekening_Template.docx");
    const QStringList errors = ErrorTexts(Messages);
    ASSERT_EQ(errors.size(), 1) << Texts().join('\n').toStdString();
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral("De eindafrekening van eigenaar [") + seller->ID() + QStringLiteral("] - ") +
        seller->Titel() + QStringLiteral(" voor verkoop 1 kon niet worden aangemaakt: het sjabloon \"") +
        missing + QStringLiteral("\" ontbreekt.\nTechnische reden: document not found: ") + missing))
        << errors[0].toStdString();
    EXPECT_EQ(seller->Afrekening().VolgNr(), volgNr);
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// The demo mails as it is shipped: the agent's own record ("SYNDICUS") holds the address
// every mail goes to in blind copy, so after "Alle" the mailing stops only for the global
// cost list, with a box that says where to make it, and sends nothing; after "Globaal"
// every owner who asked for mail gets his settlement once. Before, the demo's agent had
// no address, and both boxes left the user guessing where to act.
TEST_F(MailingOnDemo, TheDemoMailsAsShippedAfterAlleAndGlobaal) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    std::unique_ptr<TFormMain> form;
    ASSERT_NO_FATAL_FAILURE(StartWithMailServer(form, true));
    const TLeverancier* agent = form->Leveranciers().Supplier(QStringLiteral("0"));
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->ShortRef(), QStringLiteral("SYNDICUS"));
    const QString agentAddress = agent->MailAddress(1);
    EXPECT_TRUE(IsValidMailAddress(agentAddress)) << agentAddress.toStdString();

    Messages.Clear();
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdBtnAlleAfrekeningen, Qt::LeftButton);
    ASSERT_TRUE(Texts().join('\n').contains(QStringLiteral("De afrekeningen werden succesvol aangemaakt")))
        << Texts().join('\n').toStdString();

    // Without the global cost list: one box that names the button, nothing sent or recorded.
    Messages.Clear();
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdbtnMail, Qt::LeftButton);
    ASSERT_EQ(Messages.Requests().size(), 2) << Texts().join('\n').toStdString();
    const TMessageRequest& box = Messages.Requests().last();
    EXPECT_EQ(box.Kind, mtError);
    const QStringList boxLines = box.Text.split(QLatin1Char('\r'));
    EXPECT_EQ(boxLines.first(), QStringLiteral("Globale kostenlijst niet gevonden!"))
        << box.Text.toStdString();
    EXPECT_EQ(boxLines.last(),
              QStringLiteral("Maak ze eerst aan in \"Overzicht Afrekeningen\" met de knop \"Globaal\"."))
        << box.Text.toStdString();
    EXPECT_TRUE(Smtp.Received().isEmpty());
    for (int i = 0; i < form->Eigenaars().Count(); ++i)
        EXPECT_EQ(form->Eigenaars().Eigenaar(i)->Afrekening().MailNr(), 0);

    Messages.Clear();
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdbtnGlobalReport, Qt::LeftButton);
    Messages.Clear();
    Messages.Answer(mrYes);
    AnswerModal<TFormSendMail>([&] { QTest::mouseClick(screen->spdbtnMail, Qt::LeftButton); },
                               [](TFormSendMail* ADialog) { ADialog->spdbtnSendAll->click(); });
    EXPECT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();

    QStringList byMail;
    for (int i = 0; i < form->Eigenaars().Count(); ++i) {
        const TEigenaar& owner = *form->Eigenaars().Eigenaar(i);
        if (!owner.IsExEigenaar() && WantsMail(owner)) byMail << owner.MailAddress(1);
    }
    EXPECT_EQ(byMail.size(), 4);
    QStringList to;
    for (const QString& received : Smtp.Received()) {
        const QJsonObject mail = Smtp.Read(received);
        to << mail["to"].toString();
        EXPECT_TRUE(mail["envelope"].toArray().contains(agentAddress)) << "the agent in blind copy";
        EXPECT_EQ(mail["attachments"].toArray().size(), 2);
    }
    EXPECT_EQ(to, byMail);
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// The whole road a new user walks on the demo as it is shipped, through the real main
// window: the bank's statement imported and assigned, the balance sheet looked at, every
// settlement made with "Alle", the global list with "Globaal", the settlements mailed to
// the owners who asked for mail, the year closed provisionally, the former owner's final
// settlement, the definitive closing and a restart. Not one box warns or
// reports an error on the way: a demo that warns where nothing is wrong teaches the user
// to ignore the warnings.
TEST_F(MailingOnDemo, TheDemoRoadFromImportToClosingShowsNoWarning) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    std::unique_ptr<TFormMain> form;
    ASSERT_NO_FATAL_FAILURE(StartWithMailServer(form, true));
    QStringList warnings;
    const auto collect = [&] {
        for (const TMessageRequest& r : Messages.Requests())
            if (r.Kind == mtWarning || r.Kind == mtError) warnings << r.Title + u'|' + r.Text;
        Messages.Clear();
    };
    Messages.Clear();
    ASSERT_TRUE(ImportAndAssignDemoYear(*form, Install.Statement));
    collect();
    form->MenuAction(QStringLiteral("Balansrekening1Click"))->trigger();
    EXPECT_NE(qobject_cast<TFormBalansrekening*>(form->CurrentForm()), nullptr);
    collect();

    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdBtnAlleAfrekeningen, Qt::LeftButton);
    EXPECT_TRUE(Texts().join('\n').contains(QStringLiteral("De afrekeningen werden succesvol aangemaakt")))
        << Texts().join('\n').toStdString();
    collect();
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdbtnGlobalReport, Qt::LeftButton);
    collect();
    const QStringList mailed = MailAllNotSent(*form, *screen);
    collect();
    EXPECT_EQ(mailed, OwnersByMail(*form));
    EXPECT_EQ(mailed.size(), 4);

    form->RunDialog = RunYearRoadDialog;
    for (int i = 0; i < 3; ++i)
        Messages.Answer(mrYes);
    form->MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
    collect();
    ASSERT_NE(form->ActiveVME(), nullptr);
    EXPECT_EQ(form->ActiveVME()->AantalBoekjaren(), 2);
    EXPECT_TRUE(form->ActiveVME()->Boekjaar(0)->VoorlopigeAfsluiting());

    // Back in the closed year: the former owner's final settlement from his row, then the
    // definitive closing, and a restart.
    form->cbBoekjaarCloseUp(0);
    ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(0));
    QString seller;
    for (int i = 0; i < form->Eigenaars().Count(); ++i)
        if (form->Eigenaars().Eigenaar(i)->IsExEigenaar()) seller = form->Eigenaars().Eigenaar(i)->ID();
    ASSERT_FALSE(seller.isEmpty()) << "the demo has a former owner";
    form->Afrekening1Click();
    screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    const int sellerRow = RowOfOwner(*screen->StringGrid, seller);
    ASSERT_GT(sellerRow, 0);
    screen->StringGrid->SetRow(sellerRow);
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdbtnIndividueleAfrekening, Qt::LeftButton);
    collect();
    Messages.Answer(mrYes);
    form->MainMenuClick();
    QAction* definitive = form->MenuAction(QStringLiteral("mnu_DefinitieveAfsluitingClick"));
    ASSERT_TRUE(definitive && definitive->isEnabled());
    definitive->trigger();
    collect();
    EXPECT_TRUE(form->ActiveVME()->Boekjaar(0)->DefinitieveAfsluiting());
    const int vmeID = form->ActiveVME()->ID();
    form->CloseVME1Click();
    collect();
    form->OpenVME(vmeID);
    collect();
    ASSERT_NE(form->ActiveVME(), nullptr);
    EXPECT_TRUE(form->ActiveVME()->Boekjaar(0)->DefinitieveAfsluiting());
    EXPECT_EQ(warnings, QStringList()) << warnings.join('\n').toStdString();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

namespace {
const char* cMailingChild = "MailingChild.DISABLED_MailsEveryOwnerUntilItIsKilled";

// The child's hook: killed as a crash would end it, once the second owner's mail went out
// and its record was kept.
void KillAfterTheSecondRecordedMail(TStepBoundary ABoundary) {
    static int recorded = 0;
    if (ABoundary == TStepBoundary::MailRecorded && ++recorded == 2) std::raise(SIGKILL);
}
} // namespace

// The child: the real main window on the installation its environment names, "Alle
// afrekeningen verzenden" with "Only Not Sent", the first mail reviewed and "Alles verzenden".
TEST(MailingChild, DISABLED_MailsEveryOwnerUntilItIsKilled) {
    SetStepBoundaryHook(KillAfterTheSecondRecordedMail);
    TScriptedMessageService messages;
    TFormMain form(std::make_unique<TServicesTrustingTestCA>(qEnvironmentVariable("MERVALO_BIN_DIR"),
                                                             qEnvironmentVariable("MERVALO_TEST_CA")));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    form.Afrekening1Click();
    auto* screen = form.findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->cbOnlyNotSent->isChecked());
    messages.Answer(mrYes);
    AnswerModal<TFormSendMail>([&] { screen->spdbtnMail->click(); },
                               [](TFormSendMail* ADialog) { ADialog->spdbtnSendAll->click(); });
    for (const TMessageRequest& r : messages.Requests())
        ADD_FAILURE() << r.Text.toStdString();
    FAIL() << "the mailing ended without being killed";
}

// A mailing killed halfway, after the second owner's mail: the two mails the server took are
// recorded on disk, one each, and nobody else's; the next start's "Only Not Sent" mails
// exactly the owners left, then nobody. Before, the records were written after the whole
// batch, so that the owners mailed before the crash got their settlement twice.
TEST_F(MailingOnDemo, AKilledMailingLeavesEveryMailThatWentOutRecorded) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    std::unique_ptr<TFormMain> form;
    ASSERT_NO_FATAL_FAILURE(StartWithMailServer(form));
    TFormAfrekening* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeAllSettlements(*form, screen));
    const QStringList byMail = OwnersByMail(*form);
    ASSERT_GE(byMail.size(), 3);
    Messages.Clear();
    SaveAndClose(std::move(form));

    QProcessEnvironment env;
    env.insert(QStringLiteral("MERVALO_TEST_CA"), Smtp.CAFile());
    ASSERT_TRUE(RunTestInAChild(cMailingChild, env)) << "the child was killed";

    form = Start(std::make_unique<TServicesTrustingTestCA>(Bin, Smtp.CAFile()));
    const QStringList went = OwnersMailed(*form, 0);
    EXPECT_EQ(went, byMail.mid(0, 2));
    for (const QString& id : byMail) {
        EXPECT_EQ(form->Eigenaars().Owner(id)->Afrekening().MailNr(), went.contains(id) ? 1 : 0)
            << id.toStdString();
    }
    form->Afrekening1Click();
    screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(MailAllNotSent(*form, *screen), byMail.mid(2)) << Texts().join('\n').toStdString();
    ExpectNothingLeftToSend(*screen);
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
