// The settlement mailing: who is checked, reviewed, sent and recorded, with a
// scripted send dialog and a recording client.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "GeneratedYear.h"
#include "TestKnownFolders.h"
#include "Unit_AfrekeningMailing.h"
#include "Unit_Config.h"
#include "Unit_Eigenaars.h"
#include "Unit_IndySecureMailClient.h"
#include "Unit_Leveranciers.h"
#include "Unit_MailError.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"

namespace {

struct TScriptedSurroundings : TAfrekeningMailSurroundings {
    QTemporaryDir Dir;
    TConfig Settings{TestKnownFolders(Dir)};
    std::deque<int> Answers;  // the dialog's modal results, mrIgnore when none is left
    QStringList Reviewed, Sent, Updated;
    QStringList Captions;
    int FailSendAt = -1;  // the send (from 0) that raises
    int Marked = 0;
    int UpdateAnswer = 1;

    const TConfig& Config() const override { return Settings; }
    QString YearFolder() const override { return Dir.filePath("year"); }
    QString TemplateFile() const override {
        return qEnvironmentVariable("MERVALO_BIN_DIR") + "/Templates/" + QStringLiteral("Body_AfrekeningEindeBoekjaar_Template.txt");
    }
    int ReviewMail(const TAfrekeningMail& AMail, const QString& ATitel, int APosition, int ACount) override {
        Reviewed << AMail.To;
        Captions << QStringLiteral("%1 %2/%3").arg(ATitel).arg(APosition).arg(ACount);
        if (Answers.empty()) return mrIgnore;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void Send(TSSLEmail& AClient) override {
        if (Sent.size() == FailSendAt) throw EMailError("535 Authentication credentials invalid");
        Sent << AClient.MailTo();
    }
    void MarkAfrekeningModified() override { ++Marked; }
    int UpdateAfrekening(const TEigenaar& AEigenaar) override {
        Updated << AEigenaar.ID();
        return UpdateAnswer;
    }
};

class AfrekeningMailing : public ::testing::Test {
public:
    TProgramContext Context;
    TScriptedMessageService Messages;
    TScriptedSurroundings Around;
    TAfrekeningMailing Mailing{Context, Around};

    void SetUp() override {
        AddActiveAssociation(Context, "VME Residentie Test");
        TVME* vme = Context.ActiveVME();
        vme->SetIBANZicht("BE68539007547034");
        vme->SetKBO("0123.456.789");
        vme->SetStraat("Zonnelaan");
        vme->SetNr("5");
        vme->SetPostCode("9000");
        vme->SetWoonplaats("Gent");
        auto agent = std::make_unique<TLeverancier>("0", "SYNDICUS");
        agent->SetNaam("Kantoor Lambrechts");
        agent->SetZaakvoerder("Els Lambrechts");
        agent->SetTelNummer(1, "09 123 45 67");
        agent->SetMailAddress(1, " els@lambrechts.example ");
        Context.Leveranciers().AddLeverancier(std::move(agent));
        auto own = std::make_unique<TLeverancier>("-1", "VME");
        own->SetNaam(" VME Residentie Zonnelaan ");
        Context.Leveranciers().AddLeverancier(std::move(own));
        // E3 asked for paper; {E9} sold his lot.
        for (const char* id : {"E1", "E2", "E3", "E4", "E5", "{E9}"}) {
            auto owner = std::make_unique<TEigenaar>(id);
            owner->SetTitel(QStringLiteral("Eigenaar %1").arg(id));
            owner->SetCommunicatie(QString(id) == "E3" ? "Per post" : "per E-mail");
            owner->Afrekening().SetBijdrage(Currency::FromInt(100));
            owner->Afrekening().SetKost(Currency::FromInt(225) + Currency::FromUnits(5000));
            Context.Eigenaars().AddEigenaar(std::move(owner));
        }
        QDir().mkpath(Around.YearFolder() + "/Afrekeningen");
        Reset();
        Around.Settings.SetMail_UseTLS(true);
        Around.Settings.SetMail_SenderName("Syndicus Lambrechts");
        Around.Settings.SetMail_SenderMailAddress("info@lambrechts.example");
    }
    // Every owner mailable: settlement made, address right, PDFs there.
    void Reset() {
        for (int i = 0; i < Context.Eigenaars().Count(); ++i) {
            TEigenaar& owner = *Context.Eigenaars().Eigenaar(i);
            owner.SetMailAddress(1, QString(owner.ID() + "@example.be").remove('{').remove('}'));
            owner.Afrekening().SetVolgNr(1);
            if (!owner.IsExEigenaar()) Touch(Mailing.SettlementPdf(owner));
        }
        Touch(Mailing.GlobalListPdf());
        Context.Leveranciers().Supplier("0")->SetMailAddress(1, " els@lambrechts.example ");
    }
    static void Touch(const QString& AFile) {
        QFile f(AFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << AFile.toStdString();
        f.write("%PDF-1.4\n");
    }
    TEigenaar& Owner(const char* AID) { return *Context.Eigenaars().Owner(AID); }
    QStringList Mailed() {
        QStringList ids;
        for (int i = 0; i < Context.Eigenaars().Count(); ++i)
            if (Context.Eigenaars().Eigenaar(i)->Afrekening().MailNr() > 0) ids << Context.Eigenaars().Eigenaar(i)->ID();
        return ids;
    }
    QString LastBox() const { return Messages.Requests().isEmpty() ? QString() : Messages.Requests().last().Text; }
};

}  // namespace

TEST_F(AfrekeningMailing, TheDialogsAnswersDecideWhoIsRecorded) {
    const struct {
        std::vector<int> answers;
        QStringList reviewed, sent, mailed;
    } cases[] = {
        // "Verzenden" (the dialog sent it), "Skip", "Verzenden", and the last one skipped.
        {{mrOk, mrIgnore, mrOk}, {"E1@example.be", "E2@example.be", "E4@example.be", "E5@example.be"}, {}, {"E1", "E4"}},
        // The window closed on the second owner: the first stays recorded.
        {{mrOk, mrCancel}, {"E1@example.be", "E2@example.be"}, {}, {"E1"}},
        // "Alles verzenden" on the second: it and every later one go out without a dialog.
        {{mrIgnore, mrYesToAll}, {"E1@example.be", "E2@example.be"}, {"E2@example.be", "E4@example.be", "E5@example.be"},
         {"E2", "E4", "E5"}},
        {{mrIgnore, mrNone, mrIgnore, mrIgnore}, {"E1@example.be", "E2@example.be", "E4@example.be", "E5@example.be"}, {}, {}},
    };
    for (const auto& c : cases) {
        for (const char* id : {"E1", "E2", "E4", "E5"}) Owner(id).Afrekening().SetMailNr(0);
        Around.Reviewed.clear();
        Around.Sent.clear();
        Around.Marked = 0;
        Around.Answers.assign(c.answers.begin(), c.answers.end());
        Messages.Answer(mrYes);
        EXPECT_EQ(Mailing.SendToAll(true), c.mailed.size());
        EXPECT_EQ(Around.Reviewed, c.reviewed);
        EXPECT_EQ(Around.Sent, c.sent);
        EXPECT_EQ(Mailed(), c.mailed);
        EXPECT_EQ(Around.Marked, c.mailed.isEmpty() ? 0 : 1);
    }
    // Positions count in the whole owner list, E3 included; the count is of candidates.
    EXPECT_EQ(Around.Captions.mid(0, 4), QStringList({"Eigenaar E1 1/4", "Eigenaar E2 2/4", "Eigenaar E4 4/4", "Eigenaar E5 5/4"}));
}

TEST_F(AfrekeningMailing, TheMailAsPrepared) {
    const TAfrekeningMail mail = Mailing.PrepareMail(Owner("E1"));
    EXPECT_EQ(mail.Subject, "VME Residentie Zonnelaan - Afrekening Einde Boekjaar");
    EXPECT_EQ(mail.To, "E1@example.be");
    EXPECT_EQ(mail.BCC, "els@lambrechts.example");
    EXPECT_EQ(mail.From, "info@lambrechts.example");
    EXPECT_EQ(mail.Attachments, QStringList({Mailing.SettlementPdf(Owner("E1")), Mailing.GlobalListPdf()}));
    const QString body = mail.BodyLines.join('\n');
    EXPECT_TRUE(body.contains(QStringLiteral("€ 125,5 verschuldigd"))) << body.toStdString();
    EXPECT_TRUE(body.contains("BE68 5390 0754 7034"));
    EXPECT_FALSE(body.contains("tegoed"));
    EXPECT_TRUE(body.endsWith("Els Lambrechts\n09 123 45 67\nResidentie Zonnelaan\nKBO 0123.456.789\nZonnelaan 5\n9000 Gent\n"
                              "els@lambrechts.example"))
        << body.toStdString();
    Around.Settings.SetMail_Signature("Met groet,\nhet kantoor");
    EXPECT_TRUE(Mailing.PrepareMail(Owner("E1")).BodyLines.join('\n').endsWith("\n\n\nMet groet,\nhet kantoor"));
}

TEST_F(AfrekeningMailing, EveryCheckRunsBeforeTheFirstMail) {
    const struct {
        std::function<void(AfrekeningMailing&)> change;
        const char* text;
    } cases[] = {
        {[](AfrekeningMailing& t) { t.Owner("E4").Afrekening().SetVolgNr(0); },
         "Afrekening van eigenaar [E4] - Eigenaar E4 is nog niet aangemaakt!"},
        {[](AfrekeningMailing& t) { t.Owner("E5").SetMailAddress(1, "e5@"); },
         "Het e-mail adres van eigenaar [E5] - Eigenaar E5 is niet correct!"},
        {[](AfrekeningMailing& t) { QFile::remove(t.Mailing.SettlementPdf(t.Owner("E2"))); },
         "Afrekening van [E2] - Eigenaar E2 niet gevonden!\r("},
        {[](AfrekeningMailing& t) { QFile::remove(t.Mailing.GlobalListPdf()); }, "Globale kostenlijst niet gevonden!\r("},
        {[](AfrekeningMailing& t) { t.Context.Leveranciers().Supplier("0")->SetMailAddress(1, " "); },
         "Het e-mail adres van de syndicus is niet ingevuld!"},
    };
    for (const auto& c : cases) {
        Reset();
        c.change(*this);
        Messages.Answer(mrYes);
        EXPECT_EQ(Mailing.SendToAll(true), 0);
        EXPECT_TRUE(LastBox().startsWith(c.text)) << LastBox().toStdString();
        EXPECT_EQ(Messages.Requests().last().Kind, mtError);
        EXPECT_TRUE(Around.Reviewed.isEmpty());
    }
}

TEST_F(AfrekeningMailing, AllSentAlreadyLooksAtNothingElse) {
    for (const char* id : {"E1", "E2", "E4", "E5"}) Owner(id).Afrekening().SetMailNr(1);
    Owner("E2").SetMailAddress(1, "not an address");
    Messages.Answer(mrYes);
    EXPECT_EQ(Mailing.SendToAll(true), 0);
    EXPECT_EQ(Messages.Requests().last().Title, "Alle Afrekeningen zijn reeds verzonden!\r");
    // Not asked to confirm: nothing happens at all.
    Messages.Answer(mrNo);
    EXPECT_EQ(Mailing.SendToAll(false), 0);
    EXPECT_EQ(Messages.Requests().size(), 3);
}

TEST_F(AfrekeningMailing, AFailedSendKeepsTheMailsBeforeIt) {
    Around.Answers = {mrYesToAll};
    Around.FailSendAt = 2;
    Messages.Answer(mrYes);
    EXPECT_EQ(Mailing.SendToAll(true), 2);
    EXPECT_EQ(Mailed(), QStringList({"E1", "E2"}));
    EXPECT_EQ(Around.Marked, 1);
    EXPECT_EQ(LastBox(), "535 Authentication credentials invalid");
}

TEST_F(AfrekeningMailing, TheSelectedOwner) {
    // Paper owner: no settlement tests, but his address is checked.
    Owner("E3").SetMailAddress(1, "");
    EXPECT_FALSE(Mailing.SendToOwner("E3"));
    EXPECT_EQ(LastBox(), "Het e-mail adres van eigenaar [E3] - Eigenaar E3 is niet correct!");
    Owner("E3").SetMailAddress(1, "e3@example.be");
    Owner("E3").Afrekening().SetVolgNr(0);
    Around.Answers = {mrOk};
    EXPECT_TRUE(Mailing.SendToOwner(" E3 "));
    EXPECT_EQ(Owner("E3").Afrekening().MailNr(), 1);
    EXPECT_EQ(Around.Updated, QStringList({"E3"}));
    EXPECT_EQ(Around.Marked, 0);

    Around.UpdateAnswer = 0;
    Around.Answers = {mrOk};
    EXPECT_TRUE(Mailing.SendToOwner("E1"));
    EXPECT_EQ(Around.Marked, 1);
    Around.Answers = {mrCancel};
    EXPECT_FALSE(Mailing.SendToOwner("E2"));
    EXPECT_EQ(Owner("E2").Afrekening().MailNr(), 0);
    EXPECT_FALSE(Mailing.SendToOwner(""));
    EXPECT_EQ(LastBox(), "Eigenaar is onbekend!");
}
