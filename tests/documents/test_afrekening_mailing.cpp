// The settlement mailing: who is checked, reviewed, sent and recorded, with a
// scripted send dialog and a recording client.
#include "GTestQt.h"
#include "Screenshots.h"
#include "TestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

#include "Form_Afrekening.h"
#include "Form_SendMail.h"
#include "GeneratedYear.h"
#include "LocalSmtpServer.h"
#include "TestKnownFolders.h"
#include "Unit_Afrekening.h"
#include "Unit_AfrekeningMailing.h"
#include "Unit_Config.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_IndySecureMailClient.h"
#include "Unit_Leveranciers.h"
#include "Unit_MailError.h"
#include "Unit_MailMessage.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

namespace {

// The mailing reaches its settings, folders, review dialog, mail client and disk through this
// object. Each override notes what it was asked and answers from the fields a test filled
// beforehand, so a test sets the fields, runs the mailing and then compares the notes.
struct TScriptedSurroundings : TAfrekeningMailSurroundings {
    // Declared before Settings, whose initializer reads it: members are made in the order they
    // stand here. The directory also goes last of all, with everything a test wrote below it.
    QTemporaryDir Dir;
    TConfig Settings{TestKnownFolders(Dir)};
    std::deque<int> Answers; // the dialog's modal results, mrIgnore when none is left
    QStringList Reviewed, Sent;
    QStringList Captions;
    // Compared with the size of Sent, thus with the mails that went out so far. With 2, the first
    // two sends succeed and the third raises; -1 matches no size. A raising send adds nothing to
    // Sent, so a further try would raise again.
    int FailSendAt = -1; // the send (from 0) that raises
    int Marked = 0;
    int Saved = 0;                        // the settlement table saved at once
    QString FailSave;                     // the reason its save raises with, none when empty
    std::vector<QStringList> SavedMailed; // who the record held as mailed at each save

    const TConfig& Config() const override { return Settings; }
    // Only a name here. The tests make the folder themselves, with Afrekeningen below it, before a
    // PDF is put there.
    QString YearFolder() const override { return Dir.filePath("year"); }
    QString TemplateFile() const override {
        // The template is the built one, found through the environment, so the texts the tests
        // expect depend on that file as well as on the code.
        return qEnvironmentVariable("MERVALO_BIN_DIR") + "/Templates/" +
               QStringLiteral("Body_AfrekeningEindeBoekjaar_Template.txt");
    }
    // The address and the caption are noted before the answer is chosen, so a mail that is skipped
    // or cancelled still counts as reviewed. An mrOk says the dialog sent the mail itself: nothing
    // passes through Send then, and Sent stays as it was.
    int ReviewMail(TAfrekeningMail& AMail, const QString& ATitel, int APosition, int ACount) override {
        Reviewed << AMail.To;
        Captions << QStringLiteral("%1 %2/%3").arg(ATitel).arg(APosition).arg(ACount);
        if (Answers.empty()) return mrIgnore;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    // Raises before it notes the address, so Sent lists only mails that went out.
    void Send(TSSLEmail& AClient) override {
        if (Sent.size() == FailSendAt) throw EMailError("535 Authentication credentials invalid");
        Sent << AClient.MailTo();
    }
    void MarkAfrekeningModified() override { ++Marked; }
    // Writes just a PDF header: enough for code that looks whether the file is there, not for a
    // reader. Opening with WriteOnly empties a file that already exists. The folder must exist
    // first. A failed ASSERT leaves this function only; the caller goes on, with the test marked
    // as failed.
    static void Touch(const QString& AFile) {
        QFile f(AFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << AFile.toStdString();
        f.write("%PDF-1.4\n");
    }
    // Set by the fixture to read the owners' records. It may stay empty, as in the SMTP test, and
    // is therefore tested before each call: calling an empty std::function throws.
    std::function<QStringList()> MailedNow;
    // The raise comes first, so a save that fails changes neither Saved nor SavedMailed. The rows
    // handed in are ignored; what would reach the disk is taken from the owners' records at this
    // moment.
    void SaveAfrekeningRowsNow(const std::vector<const TEigenaar*>&) override {
        if (!FailSave.isEmpty()) throw EMervaloError(FailSave);
        ++Saved;
        if (MailedNow) SavedMailed.push_back(MailedNow());
    }
};

// An association with six owners, four of whom are due a mail: E1, E2, E4 and E5. The members are
// public because the tables of cases change them through a reference to this class, and because
// the SMTP test makes a fixture object of its own and calls SetUp by hand.
class AfrekeningMailing : public ::testing::Test {
public:
    TProgramContext Context;
    TScriptedMessageService Messages;
    TScriptedSurroundings Around;
    // Built from Context and Around, so it stands after both and is destroyed before them.
    TAfrekeningMailing Mailing{Context, Around};

    // The order matters: the association exists before ActiveVME is asked for, the owners and the
    // agent before Reset changes them, and the year folder before Reset writes PDFs into it.
    void SetUp() override {
        AddActiveAssociation(Context, "VME Residentie Test");
        TVME* vme = Context.ActiveVME();
        vme->SetIBANZicht("BE68539007547034");
        vme->SetKBO("0123.456.789");
        vme->SetStraat("Zonnelaan");
        vme->SetNr("5");
        vme->SetPostCode("9000");
        vme->SetWoonplaats("Gent");
        // Supplier "0" is the agent: his address becomes the BCC and his details close the mail.
        // The spaces around the address are there to be trimmed; the prepared mail must hold it
        // without them.
        auto agent = std::make_unique<TLeverancier>("0", "SYNDICUS");
        agent->SetNaam("Kantoor Lambrechts");
        agent->SetZaakvoerder("Els Lambrechts");
        agent->SetTelNummer(1, "09 123 45 67");
        agent->SetMailAddress(1, " els@lambrechts.example ");
        Context.Leveranciers().AddLeverancier(std::move(agent));
        // Supplier "-1" is the association itself. Its name, not the "VME Residentie Test" given
        // above, opens the subject, trimmed of its spaces. Below the mail it appears without the
        // leading VME.
        auto own = std::make_unique<TLeverancier>("-1", "VME");
        own->SetNaam(" VME Residentie Zonnelaan ");
        Context.Leveranciers().AddLeverancier(std::move(own));
        // E3 asked for paper; {E9} sold his lot.
        for (const char* id : {"E1", "E2", "E3", "E4", "E5", "{E9}"}) {
            auto owner = std::make_unique<TEigenaar>(id);
            owner->SetTitel(QStringLiteral("Eigenaar %1").arg(id));
            // Written with another capital than the "Per e-mail" a later test sets; both count as
            // asking for mail. {E9} gets it too, so that leaving him out of a mailing rests on his
            // being an ex-owner.
            owner->SetCommunicatie(QString(id) == "E3" ? "Per post" : "per E-mail");
            owner->Afrekening().SetBijdrage(Currency::FromInt(100));
            // A unit is a ten-thousandth, so 5000 units are 0.50. The balance is 100 - 225.50 =
            // -125.50: the owner owes 125.50, which the mail writes as "125,5" and the grid as
            // "-125,50".
            owner->Afrekening().SetKost(Currency::FromInt(225) + Currency::FromUnits(5000));
            Context.Eigenaars().AddEigenaar(std::move(owner));
        }
        // Made before Reset: opening a file for writing does not make the folder it lies in.
        QDir().mkpath(Around.YearFolder() + "/Afrekeningen");
        // Reads the live records each time it is called, so every save notes who was recorded at
        // that moment and not at the end of the run.
        Around.MailedNow = [this] { return Mailed(); };
        Reset();
        Around.Settings.SetMail_UseTLS(true);
        Around.Settings.SetMail_SenderName("Syndicus Lambrechts");
        Around.Settings.SetMail_SenderMailAddress("info@lambrechts.example");
    }
    // Every owner mailable: settlement made, address right, PDFs there.
    void Reset() {
        // Puts back what the tables of cases break: addresses, settlement numbers, PDFs and the
        // recorded file names. It leaves the mail numbers, the balances and the way of
        // communication alone; a test that changes those sets them back itself.
        for (int i = 0; i < Context.Eigenaars().Count(); ++i) {
            TEigenaar& owner = *Context.Eigenaars().Eigenaar(i);
            owner.SetMailAddress(1, QString(owner.ID() + "@example.be").remove('{').remove('}'));
            owner.Afrekening().SetVolgNr(1);
            // An ex-owner has his address and number by now but gets no PDF here; the test that
            // needs his documents puts them in the folder of his sale.
            if (owner.IsExEigenaar()) continue;
            Touch(Mailing.AfrekeningPdf(owner));
            // The file on disk and the name in the record must agree. The mailing reports the
            // settlement as not found when either is missing or when the record names another
            // file.
            owner.Afrekening().SetPDFFile(QFileInfo(Mailing.AfrekeningPdf(owner)).fileName());
        }
        Touch(Mailing.GlobalListPdf());
        Context.Leveranciers().Supplier("0")->SetMailAddress(1, " els@lambrechts.example ");
    }
    static void Touch(const QString& AFile) { TScriptedSurroundings::Touch(AFile); }
    // For ids that SetUp added; the result is dereferenced without a test.
    TEigenaar& Owner(const char* AID) { return *Context.Eigenaars().Owner(AID); }
    // An owner counts as mailed once his mail number is above 0. The ids come in the order of the
    // owner list, which is the order the expected lists are written in.
    QStringList Mailed() {
        QStringList ids;
        for (int i = 0; i < Context.Eigenaars().Count(); ++i)
            if (Context.Eigenaars().Eigenaar(i)->Afrekening().MailNr() > 0)
                ids << Context.Eigenaars().Eigenaar(i)->ID();
        return ids;
    }
    // Empty when no box was shown, but also when the box carries its message in Title alone, as
    // the one for "all sent already" does. Those tests read Title instead.
    QString LastBox() const {
        return Messages.Requests().isEmpty() ? QString() : Messages.Requests().last().Text;
    }
};

} // namespace

TEST_F(AfrekeningMailing, TheDialogsAnswersDecideWhoIsRecorded) {
    // The lists part on who did the sending. After mrOk an owner is in mailed but not in sent,
    // since the dialog sent his mail; after mrYesToAll he is in both. The last case shows that
    // mrNone counts as a skip: the run goes on to the next owner.
    const struct {
        std::vector<int> answers;
        QStringList reviewed, sent, mailed;
    } cases[] = {
        // "Verzenden" (the dialog sent it), "Skip", "Verzenden", and the last one skipped.
        {{mrOk, mrIgnore, mrOk},
         {"E1@example.be", "E2@example.be", "E4@example.be", "E5@example.be"},
         {},
         {"E1", "E4"}},
        // The window closed on the second owner: the first stays recorded.
        {{mrOk, mrCancel}, {"E1@example.be", "E2@example.be"}, {}, {"E1"}},
        // "Alles verzenden" on the second: it and every later one go out without a dialog.
        {{mrIgnore, mrYesToAll},
         {"E1@example.be", "E2@example.be"},
         {"E2@example.be", "E4@example.be", "E5@example.be"},
         {"E2", "E4", "E5"}},
        {{mrIgnore, mrNone, mrIgnore, mrIgnore},
         {"E1@example.be", "E2@example.be", "E4@example.be", "E5@example.be"},
         {},
         {}},
    };
    for (const auto& c : cases) {
        // Without this the owners recorded by the case before would be passed over, as
        // SendToAll(true) takes only those not mailed yet. E3 is left out: he gets paper and is
        // recorded in none of these cases.
        for (const char* id : {"E1", "E2", "E4", "E5"})
            Owner(id).Afrekening().SetMailNr(0);
        // Captions is not cleared with the rest. It grows over the cases, and the check after the
        // loop reads its first four entries, which come from the first case.
        Around.Reviewed.clear();
        Around.Sent.clear();
        Around.Marked = 0;
        Around.SavedMailed.clear();
        // The first case has three answers for four mails; the fourth review finds the queue empty
        // and gets mrIgnore.
        Around.Answers.assign(c.answers.begin(), c.answers.end());
        // Answers the question that SendToAll asks before it does anything else.
        Messages.Answer(mrYes);
        EXPECT_EQ(Mailing.SendToAll(true), c.mailed.size());
        EXPECT_EQ(Around.Reviewed, c.reviewed);
        EXPECT_EQ(Around.Sent, c.sent);
        EXPECT_EQ(Mailed(), c.mailed);
        // Saved to disk as each mail went, before the next one: a crash halfway leaves every
        // mail that went out recorded; nothing left for a later save to forget.
        std::vector<QStringList> saves;
        // Builds the growing lists the saves must have seen. For E2, E4, E5 these are {E2}, {E2,
        // E4} and {E2, E4, E5}; with nobody mailed there are none, so no save may have happened
        // either.
        for (qsizetype k = 1; k <= c.mailed.size(); ++k)
            saves.push_back(c.mailed.mid(0, k));
        EXPECT_EQ(Around.SavedMailed, saves);
        // Marking the table as modified is kept for a record that could not be saved at once; here
        // every save succeeded.
        EXPECT_EQ(Around.Marked, 0);
    }
    // Positions count in the whole owner list, E3 included; the count is of candidates.
    EXPECT_EQ(Around.Captions.mid(0, 4),
              QStringList({"Eigenaar E1 1/4", "Eigenaar E2 2/4", "Eigenaar E4 4/4", "Eigenaar E5 5/4"}));
}

// Looks at the mail without sending it. The balance is below zero, so the text speaks of an amount
// due ("verschuldigd") and must not hold the word for a credit ("tegoed").
TEST_F(AfrekeningMailing, TheMailAsPrepared) {
    const TAfrekeningMail mail = Mailing.PrepareMail(Owner("E1"));
    EXPECT_EQ(mail.Subject, "VME Residentie Zonnelaan - Afrekening Einde Boekjaar");
    EXPECT_EQ(mail.To, "E1@example.be");
    EXPECT_EQ(mail.BCC, "els@lambrechts.example");
    EXPECT_EQ(mail.From, "info@lambrechts.example");
    // The order counts too: the owner's own settlement first, then the cost list that all owners
    // share.
    EXPECT_EQ(mail.Attachments, QStringList({Mailing.AfrekeningPdf(Owner("E1")), Mailing.GlobalListPdf()}));
    const QString body = mail.BodyLines.join('\n');
    EXPECT_TRUE(body.contains(QStringLiteral("€ 125,5 verschuldigd"))) << body.toStdString();
    // Stored without spaces, shown in groups of four.
    EXPECT_TRUE(body.contains("BE68 5390 0754 7034"));
    EXPECT_FALSE(body.contains("tegoed"));
    // No signature is set yet, so the mail closes with the agent and the association, put together
    // from both suppliers and the association's own address fields.
    EXPECT_TRUE(body.endsWith(
        "Els Lambrechts\n09 123 45 67\nResidentie Zonnelaan\nKBO 0123.456.789\nZonnelaan 5\n9000 Gent\n"
        "els@lambrechts.example"))
        << body.toStdString();
    // Once a signature is set, the mail ends with it, its line breaks kept and two empty lines
    // above it.
    Around.Settings.SetMail_Signature("Met groet,\nhet kantoor");
    EXPECT_TRUE(
        Mailing.PrepareMail(Owner("E1")).BodyLines.join('\n').endsWith("\n\n\nMet groet,\nhet kantoor"));
    // A reserve share with fractions of a cent: the mail asks the amount the settlement shows.
    Owner("E1").Afrekening().SetOpvraging(Currency::FromUnits(-23));
    // -23 units are -0.0023, which makes the amount due 125.4977. It must read 125,5 after
    // rounding to cents; cutting off the digits would give 125,49.
    EXPECT_TRUE(Mailing.PrepareMail(Owner("E1"))
                    .BodyLines.join('\n')
                    .contains(QStringLiteral("€ 125,5 verschuldigd")));
    // 150 units are 0.0150, so the amount due is 125.5150, half way between two cents. It goes up
    // to 125,52.
    Owner("E1").Afrekening().SetOpvraging(Currency::FromUnits(150));
    EXPECT_TRUE(Mailing.PrepareMail(Owner("E1"))
                    .BodyLines.join('\n')
                    .contains(QStringLiteral("€ 125,52 verschuldigd")));
}

TEST_F(AfrekeningMailing, EveryCheckRunsBeforeTheFirstMail) {
    // What each case breaks belongs to E2 or a later owner, or to all mails together, while E1
    // stays in order. Were the checks made owner by owner during the sending, E1 would have been
    // reviewed before the fault came up.
    const struct {
        std::function<void(AfrekeningMailing&)> change;
        const char* text;
    } cases[] = {
        {[](AfrekeningMailing& t) { t.Owner("E4").Afrekening().SetVolgNr(0); },
         "Afrekening van eigenaar [E4] - Eigenaar E4 is nog niet aangemaakt!"},
        {[](AfrekeningMailing& t) { t.Owner("E5").SetMailAddress(1, "e5@"); },
         "Het e-mail adres van eigenaar [E5] - Eigenaar E5 is niet correct!"},
        {[](AfrekeningMailing& t) { QFile::remove(t.Mailing.AfrekeningPdf(t.Owner("E2"))); },
         "Afrekening van [E2] - Eigenaar E2 niet gevonden!\r("},
        // A file at his name that his record does not name is not his last settlement.
        {[](AfrekeningMailing& t) {
             // The PDF that Reset wrote is still in its place; only the name in the record
             // differs.
             t.Owner("E2").Afrekening().SetPDFFile("Afrekening_2025-2025_Eigenaar E2 (E2).pdf");
         },
         "Afrekening van [E2] - Eigenaar E2 niet gevonden!\r("},
        {[](AfrekeningMailing& t) { QFile::remove(t.Mailing.GlobalListPdf()); },
         "Globale kostenlijst niet gevonden!\r("},
        {[](AfrekeningMailing& t) { t.Context.Leveranciers().Supplier("0")->SetMailAddress(1, " "); },
         "Het e-mail adres van de syndicus is niet ingevuld!"},
    };
    for (const auto& c : cases) {
        // Mends what the case before broke, so that each box is caused by one change alone.
        Reset();
        c.change(*this);
        Messages.Answer(mrYes);
        EXPECT_EQ(Mailing.SendToAll(true), 0);
        // Only the beginning is compared. After it comes text such as the path of the file that
        // was looked for, which lies in a temporary directory and differs from run to run.
        EXPECT_TRUE(LastBox().startsWith(c.text)) << LastBox().toStdString();
        EXPECT_EQ(Messages.Requests().last().Kind, mtError);
        EXPECT_TRUE(Around.Reviewed.isEmpty());
    }
}

TEST_F(AfrekeningMailing, AllSentAlreadyLooksAtNothingElse) {
    for (const char* id : {"E1", "E2", "E4", "E5"})
        Owner(id).Afrekening().SetMailNr(1);
    // An address the check would refuse, on an owner who already has his mail. The box must still
    // be the one for "all sent": the owners to mail are picked first, and the checks look only at
    // those.
    Owner("E2").SetMailAddress(1, "not an address");
    Messages.Answer(mrYes);
    EXPECT_EQ(Mailing.SendToAll(true), 0);
    EXPECT_EQ(Messages.Requests().last().Title, "Alle Afrekeningen zijn reeds verzonden!\r");
    // Not asked to confirm: nothing happens at all.
    Messages.Answer(mrNo);
    EXPECT_EQ(Mailing.SendToAll(false), 0);
    // Two boxes from the first call, the question and its outcome, and one from the second, where
    // the answer no ends it at the question.
    EXPECT_EQ(Messages.Requests().size(), 3);
}

TEST_F(AfrekeningMailing, AFailedSendKeepsTheMailsBeforeIt) {
    // Given at the first review, so E1's own mail already goes through Send. E1 and E2 go out, and
    // the third send, E4's, raises.
    Around.Answers = {mrYesToAll};
    Around.FailSendAt = 2;
    Messages.Answer(mrYes);
    // The failure does not reach the caller as an exception: SendToAll reports it in a box and
    // returns the number of mails that did go out.
    EXPECT_EQ(Mailing.SendToAll(true), 2);
    EXPECT_EQ(Mailed(), QStringList({"E1", "E2"}));
    EXPECT_EQ(Around.SavedMailed, std::vector<QStringList>({{"E1"}, {"E1", "E2"}}));
    // Both records were saved as their mails went, so the failed send leaves nothing for a later
    // save.
    EXPECT_EQ(Around.Marked, 0);
    // The box names the owner the failure stopped at and every owner left without mail.
    EXPECT_EQ(LastBox(), "De afrekening van [E4] - Eigenaar E4 werd niet verzonden:\r"
                         "535 Authentication credentials invalid\r\r"
                         "Niet verzonden naar:\r   [E4] - Eigenaar E4\r   [E5] - Eigenaar E5");
}

// The check before a mailing and the message builder apply one rule: an address the
// check lets through is never refused while sending, and one it refuses names its owner
// before anything is sent.
TEST_F(AfrekeningMailing, TheCheckBeforeTheMailingIsTheRuleTheMailIsSentBy) {
    // Several addresses may be parted by semicolons or by commas, but not by both in one field.
    // The other refused ones have a stray bracket, a second @, a letter outside ASCII, a domain
    // without a usable dot, nothing before the @, or a space inside.
    const struct {
        const char* address;
        bool valid;
    } cases[] = {{"jan@voorbeeld.be", true},
                 {" jan@voorbeeld.be; piet@voorbeeld.be ", true},
                 {"jan@voorbeeld.be, piet@voorbeeld.be", true},
                 {"jan@voorbeeld.be;piet@voorbeeld.be,an@voorbeeld.be", false},
                 {"jan<jan@voorbeeld.be", false},
                 {"jan@x@voorbeeld.be", false},
                 {"jan.müller@voorbeeld.be", false},
                 {"jan@voorbeeld", false},
                 {"jan@.be", false},
                 {"@voorbeeld.be", false},
                 {"jan @voorbeeld.be", false}};
    for (const auto& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(IsValidMailAddress(address), c.valid) << c.address;
        TMailMessage message;
        message.FromAddress = "info@lambrechts.example";
        // Split from the trimmed text, so the builder gets a list of single addresses while the
        // check above gets the field as the user typed it.
        message.To = SplitMailAddresses(address.trimmed());
        message.Subject = "Afrekening";
        bool built = true;
        // Building the message is enough to have the addresses judged; no server is needed. A
        // refusal shows as EMailError, and any other exception would fail the test.
        try {
            BuildMimeMessage(message);
        } catch (const EMailError&) {
            built = false;
        }
        EXPECT_EQ(built, c.valid) << c.address;
        // A valid address has nothing to stop, so the mailing itself is run only for the refused
        // ones.
        if (c.valid) continue;
        Reset();
        // E4 comes after E1 and E2. That nothing is reviewed, sent or recorded below shows that
        // his address stops their mails too.
        Owner("E4").SetMailAddress(1, address);
        Messages.Answer(mrYes);
        EXPECT_EQ(Mailing.SendToAll(true), 0);
        EXPECT_EQ(LastBox(), "Het e-mail adres van eigenaar [E4] - Eigenaar E4 is niet correct!")
            << c.address;
        EXPECT_TRUE(Around.Reviewed.isEmpty());
        EXPECT_TRUE(Around.Sent.isEmpty());
        EXPECT_TRUE(Mailed().isEmpty());
    }
}

TEST_F(AfrekeningMailing, TheSelectedOwner) {
    // Paper owner: no settlement tests, but his address is checked.
    Owner("E3").SetMailAddress(1, "");
    EXPECT_FALSE(Mailing.SendToOwner("E3"));
    EXPECT_EQ(LastBox(), "Het e-mail adres van eigenaar [E3] - Eigenaar E3 is niet correct!");
    Owner("E3").SetMailAddress(1, "e3@example.be");
    // A settlement number of 0 stops a mailing to all. For a paper owner picked by hand it does
    // not, and the mail goes out.
    Owner("E3").Afrekening().SetVolgNr(0);
    Around.Answers = {mrOk};
    // The spaces around the id are trimmed before the owner is looked up.
    EXPECT_TRUE(Mailing.SendToOwner(" E3 "));
    EXPECT_EQ(Owner("E3").Afrekening().MailNr(), 1);
    EXPECT_EQ(Around.SavedMailed, std::vector<QStringList>({{"E3"}}));
    EXPECT_EQ(Around.Marked, 0);

    // Closing the dialog is no failure: the call returns false and the record stays as it was.
    Around.Answers = {mrCancel};
    EXPECT_FALSE(Mailing.SendToOwner("E2"));
    EXPECT_EQ(Owner("E2").Afrekening().MailNr(), 0);
    EXPECT_FALSE(Mailing.SendToOwner(""));
    EXPECT_EQ(LastBox(), "Eigenaar is onbekend!");
}

// A record that cannot reach the disk after mails went out: the user is told whom it is
// missing for, in the one failure form, and the next save still writes it.
TEST_F(AfrekeningMailing, ARecordThatCannotBeSavedNamesWhoWasMailed) {
    // Thrown by the save as its reason. It must come back unchanged at the end of the box, line
    // break included.
    const QString why = QStringLiteral("Het bestand \"DB_MainData.xlsx\" kan niet worden bewaard.\n"
                                       "Technische reden: Operation not permitted");
    const struct {
        const char* road;
        // Both roads return the number of owners mailed, so one set of checks serves them. Each
        // lambda sets its own answers, which also replaces those the case before left unused.
        std::function<int()> mail;
        QStringList mailed;
    } cases[] = {
        // The first record that cannot be kept stops the run: nobody else is mailed.
        {"all",
         [&] {
             // Only mrOk should be used up. If the run went on after E1's failed save, E2 would be
             // skipped and mrYesToAll would send to E4 and E5, which Sent would show.
             Around.Answers = {mrOk, mrIgnore, mrYesToAll};
             Messages.Answer(mrYes);
             return Mailing.SendToAll(true);
         },
         {"E1"}},
        {"one",
         [&] {
             Around.Answers = {mrOk};
             return Mailing.SendToOwner("E2") ? 1 : 0;
         },
         {"E2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        for (const char* id : {"E1", "E2", "E4", "E5"})
            Owner(id).Afrekening().SetMailNr(0);
        Around.Marked = 0;
        Around.FailSave = why;
        // Cleared before the mailing is started, because the lambda queues its answer to the
        // question afterwards.
        Messages.Clear();
        // A mail that went out counts, and stays recorded in memory, even though its record did
        // not reach the disk.
        EXPECT_EQ(c.mail(), c.mailed.size());
        EXPECT_EQ(Mailed(), c.mailed);
        EXPECT_EQ(Around.Marked, 1) << "the next save writes the record";
        QString names;
        for (const QString& id : c.mailed)
            names += QStringLiteral("\r   [") + id + QStringLiteral("] - Eigenaar ") + id;
        ASSERT_FALSE(Messages.Requests().isEmpty());
        EXPECT_EQ(Messages.Requests().last().Kind, mtError);
        // Only the road of all owners has others left to mail, so only there a second box follows,
        // naming them.
        const bool stopped = QLatin1String(c.road) == QLatin1String("all");
        if (stopped) {
            EXPECT_EQ(LastBox(),
                      QStringLiteral("De verzending werd gestopt omdat ze niet kon worden bewaard.\r"
                                     "Niet verzonden naar:\r   [E2] - Eigenaar E2\r   [E4] - "
                                     "Eigenaar E4\r   [E5] - Eigenaar E5"));
            EXPECT_TRUE(Around.Sent.isEmpty()) << "no mail went out after the record that was not kept";
            // Makes sure that the index below, two from the end, exists.
            ASSERT_GE(Messages.Requests().size(), 2);
        }
        // On the road of all owners this box comes just before the one about the stopped run; for
        // a single owner it is the last.
        EXPECT_EQ(Messages.Requests()[Messages.Requests().size() - (stopped ? 2 : 1)].Text,
                  QStringLiteral("De afrekening werd verzonden, maar dat kon niet worden bewaard voor:") +
                      names +
                      QStringLiteral("\rBewaar de gegevens voor u afsluit; anders krijgen zij hun "
                                     "afrekening bij een volgende verzending opnieuw.\n") +
                      why);
    }
    Around.FailSave.clear();
}

// The whole mailing against a real SMTP server (python3-aiosmtpd) with TLS from the
// first byte, a certificate authority made for this run and a login.
namespace {

struct TRealSmtpSurroundings : TScriptedSurroundings {
    QString CAFile;
    // Goes past the scripted Send to the one of the base class, so the mail really travels and
    // FailSendAt has no effect. The address is noted afterwards: a send that raises leaves Sent
    // alone.
    void Send(TSSLEmail& AClient) override {
        // Set before the send, because the server's certificate comes from the authority made for
        // this run.
        AClient.SetCAFile(CAFile);
        TAfrekeningMailSurroundings::Send(AClient);
        Sent << AClient.MailTo();
    }
};

} // namespace

TEST(AfrekeningMailingSmtp, EveryOwnerByMailGetsOneMail) {
    TLocalSmtpServer smtp;
    // Start returns what went wrong, or an empty text when the server is up. Its words are shown
    // when the test stops here.
    const QString problem = smtp.Start("info@lambrechts.example", "Geheim-2026");
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

    // A fixture is abstract until it has a TestBody. The empty one lets this plain TEST make an
    // object of it for its association and message boxes; googletest does not run that object, so
    // SetUp is called by hand below.
    struct Fixture : AfrekeningMailing {
        void TestBody() override {}
    } t;
    TRealSmtpSurroundings around;
    around.CAFile = smtp.CAFile();
    around.Settings.SetMail_SMTPServer("localhost");
    around.Settings.SetMail_SMTPPort(smtp.ImplicitPort);
    around.Settings.SetMail_UseTLS(true);
    around.Settings.SetMail_SenderName("Syndicus Lambrechts");
    around.Settings.SetMail_SenderMailAddress("info@lambrechts.example");
    around.Settings.SetMail_SenderMailPWD("Geheim-2026");
    t.SetUp();
    // Works on the fixture's owners but with the surroundings made here; the fixture's own Mailing
    // and Around are not used for sending.
    TAfrekeningMailing mailing(t.Context, around);
    QDir().mkpath(around.YearFolder() + "/Afrekeningen");
    // SetUp put its PDFs in the year folder of the fixture's own surroundings. This mailing looks
    // in another folder, so the files are made again there; the names in the records hold no
    // folder and still fit.
    for (const char* id : {"E1", "E2", "E3", "E4", "E5"})
        TScriptedSurroundings::Touch(mailing.AfrekeningPdf(t.Owner(id)));
    TScriptedSurroundings::Touch(mailing.GlobalListPdf());
    // 300 - 225.50 leaves a credit of 74.50, so one mail of the four must carry the other wording.
    t.Owner("E4").Afrekening().SetBijdrage(Currency::FromInt(300));
    around.Answers = {mrYesToAll};
    t.Messages.Answer(mrYes);
    EXPECT_EQ(mailing.SendToAll(true), 4) << t.LastBox().toStdString();
    EXPECT_EQ(t.Mailed(), QStringList({"E1", "E2", "E4", "E5"}));

    const QStringList received = smtp.Received();
    // One message for each owner: the blind copy to the agent adds none.
    ASSERT_EQ(received.size(), 4);
    QStringList to;
    for (const QString& name : received) {
        const QJsonObject mail = smtp.Read(name);
        to << mail["to"].toString();
        EXPECT_EQ(mail["subject"].toString(), "VME Residentie Zonnelaan - Afrekening Einde Boekjaar");
        // The agent's address must not show in what an owner receives.
        EXPECT_FALSE(mail["has_bcc"].toBool());
        const QString text = mail["text"].toString();
        EXPECT_FALSE(text.contains('<')) << text.toStdString();
        EXPECT_FALSE(text.contains("{$"));
        EXPECT_TRUE(text.contains("2025-2025"));
        EXPECT_EQ(mail["attachments"].toArray().size(), 2);
        if (mail["to"].toString() == "E4@example.be")
            EXPECT_TRUE(text.contains(QStringLiteral("€ 74,5 tegoed"))) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QStringLiteral("€ 125,5 verschuldigd"))) << text.toStdString();
    }
    // Sorted, so the check does not depend on the order in which the server lists the mails.
    to.sort();
    EXPECT_EQ(to, QStringList({"E1@example.be", "E2@example.be", "E4@example.be", "E5@example.be"}));
}

// The overview screen over the same association.
namespace {

// Adds the form to the association of the mailing tests and takes away E2's settlement, so the
// grid has an owner whose mailing is held up.
class AfrekeningScreen : public AfrekeningMailing {
public:
    void SetUp() override {
        // Comes first: a widget cannot be made before the application exists.
        TestApp();
        AfrekeningMailing::SetUp();
        Owner("E1").Afrekening().SetPDFFile(QFileInfo(Mailing.AfrekeningPdf(Owner("E1"))).fileName());
        Owner("E2").Afrekening().SetVolgNr(0);
        Owner("E2").Afrekening().SetPDFFile(QString());
        Owner("E2").Afrekening().SetInfo("nog niet");
        // One answer for the whole test. A mailing stopped by a check opens no review, so the
        // answer is still there for the next click.
        Around.Answers = {mrYesToAll};
        TFormAfrekening::TActions actions;
        // Notes the path instead of opening it, so no viewer starts during the test.
        actions.OpenFile = [this](const QString& AFile) { Opened << AFile; };
        // The screen's surroundings are the fixture's, kept alive by the fixture.
        actions.Mail =
            std::shared_ptr<TAfrekeningMailSurroundings>(&Around, [](TAfrekeningMailSurroundings*) {});
        Form = std::make_unique<TFormAfrekening>();
        Form->SetActions(std::move(actions));
        Form->resize(1800, 700);
        Form->show();
    }
    // A member of the derived class, so it is destroyed before the context, the messages and the
    // surroundings of the base that it works with.
    std::unique_ptr<TFormAfrekening> Form;
    QStringList Opened;
};

} // namespace

TEST_F(AfrekeningScreen, ListsEveryOwnerAndMailsFromTheButton) {
    TStringGrid* grid = Form->StringGrid;
    // A heading and six owners, the ex-owner included; the row number is therefore the owner's
    // place in the list, counted from 1.
    ASSERT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Cells(acEigenaar, 1), "Eigenaar E1");
    EXPECT_EQ(grid->Cells(acBalans, 1), QStringLiteral("€ -125,50"));
    // E2 has the same amounts as E1, but without a settlement number no balance is shown.
    EXPECT_EQ(grid->Cells(acBalans, 2), "");
    EXPECT_EQ(grid->Cells(acInfo, 2), "nog niet");
    EXPECT_FALSE(Form->spdbtnIndividueleAfrekening->isEnabled());
    EXPECT_FALSE(Form->spdBtnAlleAfrekeningen->isEnabled());

    SaveShot(Form, QStringLiteral("mail27-afrekening"));

    // The number picks the document of the current row: 0 the settlement, 1 the list of invoices,
    // 2 the folder, as the ex-owner's test below shows. The first owner's row is the current one
    // here.
    Form->OpenAfrekeningDocument(0);
    EXPECT_EQ(Opened, QStringList({Mailing.AfrekeningPdf(Owner("E1"))}));
    grid->SetRow(2);
    Form->OpenAfrekeningDocument(0);
    EXPECT_EQ(LastBox(), QStringLiteral("Document \"Afrekening_2025-2025_Eigenaar E2.pdf\" niet gevonden."));

    // E2 has no settlement yet: the mailing stops before the first mail.
    Messages.Answer(mrYes);
    Form->spdbtnMail->click();
    EXPECT_TRUE(LastBox().startsWith("Afrekening van eigenaar [E2]"));
    // His PDF is still on disk from the fixture's SetUp; only the number and the file name had
    // been taken out of his record.
    Owner("E2").Afrekening().SetVolgNr(1);
    Owner("E2").Afrekening().SetPDFFile(QFileInfo(Mailing.AfrekeningPdf(Owner("E2"))).fileName());
    Messages.Answer(mrYes);
    Form->spdbtnMail->click();
    EXPECT_EQ(Around.Sent.size(), 4);
    EXPECT_EQ(grid->Cells(acMail, 1), "Sent");
    // E3 gets paper, so his cell stays empty while E1's reads "Sent".
    EXPECT_EQ(grid->Cells(acMail, 3), "");
    EXPECT_EQ(Around.Saved, 4) << "each mail's record saved as it went";
    SaveShot(Form, QStringLiteral("mail27-afrekening-sent"));
}

TEST_F(AfrekeningScreen, TheReviewDialogShowsTheMail) {
    TFormSendMail dialog(Form.get(), Around.Settings, "VME Residentie Test");
    // Position and count are handed in and become the "(4/4)" of the title.
    FillReviewDialog(dialog, Mailing.PrepareMail(Owner("E4")), "Eigenaar E4", 4, 4);
    EXPECT_EQ(dialog.windowTitle(), "Send Mail (4/4)");
    EXPECT_EQ(dialog.MailTo(), "E4@example.be");
    EXPECT_EQ(dialog.AttachmentPaths().size(), 2);
    // The attachments are fixed when the mail is prepared, so none can be added during the review.
    EXPECT_FALSE(dialog.SpdBtnAttachment->isEnabled());
    dialog.resize(1000, 800);
    dialog.show();
    SaveShot(dialog, QStringLiteral("mail27-sendmail-review"));
    // The text must come out of the editor exactly as it went in, empty lines included, since the
    // dialog sends what its fields hold.
    EXPECT_EQ(dialog.Fields().Body, Mailing.PrepareMail(Owner("E4")).BodyLines.join('\n'));
}

// A seller's row opens the documents of his final settlement in the folder of his sale,
// found by the sale number his record names.
TEST_F(AfrekeningScreen, AnExOwnersRowOpensTheDocumentsOfHisSale) {
    TEigenaar& seller = Owner("{E9}");
    // The 2 in the folder's name is the number that the record gives below as "[LotNr: 2]"; that
    // is how the two are matched.
    const QString sale = Around.YearFolder() + "/Afrekeningen/Verkoop Lot 2 Eigenaar {E9}";
    const QString settlement = sale + "/Eindafrekening_2025-2025_Eigenaar {E9}.pdf";
    const QString list = sale + "/FacturenLijst_2025-2025.pdf";
    QDir().mkpath(sale);
    Touch(settlement);
    Touch(list);
    seller.Afrekening().SetInfo("Eindafrekening [LotNr: 2]");
    seller.Afrekening().SetPDFFile("Eindafrekening_2025-2025_Eigenaar {E9}.pdf");
    // The form was filled during SetUp, before the seller's record was changed.
    Form->FillStringGrid();
    Form->StringGrid->SetRow(6);
    ASSERT_EQ(Form->StringGrid->Cells(acID, 6), "{E9}");

    // Emits the signal by hand: the menu adapts its entries to the current row without opening on
    // the screen.
    Form->popupMenu_Edit->aboutToShow();
    EXPECT_EQ(Form->mnuShowPDF->text(), "Open Eindafrekening (.pdf)");
    EXPECT_FALSE(Form->mnuSendMail->isEnabled());
    Form->OpenAfrekeningDocument(0);
    Form->OpenAfrekeningDocument(1);
    Form->OpenAfrekeningDocument(2);
    EXPECT_EQ(Opened, QStringList({settlement, list, sale}));

    // A record that names no sale has no documents to open.
    Opened.clear();
    Messages.Clear();
    // "twee" is no number, so no folder can be found. Both boxes then show an empty name: ".pdf"
    // alone, and two spaces after "Folder".
    seller.Afrekening().SetInfo("Eindafrekening [LotNr: twee]");
    Form->OpenAfrekeningDocument(0);
    Form->OpenAfrekeningDocument(2);
    EXPECT_TRUE(Opened.isEmpty());
    ASSERT_EQ(Messages.Requests().size(), 2);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Document \".pdf\" niet gevonden."));
    EXPECT_EQ(Messages.Requests()[1].Text, QStringLiteral("Folder  kan niet worden geopend"));
}

// Nobody who receives his settlement by mail: the command says so and where to set it,
// rather than that everything was sent, ticked or not; an ex-owner who once asked for
// mail does not count.
TEST_F(AfrekeningScreen, NobodyByMailIsToldSoNotAllSent) {
    for (int i = 0; i < Context.Eigenaars().Count(); ++i) {
        TEigenaar& owner = *Context.Eigenaars().Eigenaar(i);
        // The ex-owner keeps his wish for mail, so that he is the only one left who has it.
        if (!owner.IsExEigenaar()) owner.SetCommunicatie("Per gewone brief");
    }
    // WantsMail looks at the wish, not at whether he is still an owner. Without this the test
    // would no longer show that an ex-owner is left out.
    ASSERT_TRUE(WantsMail(Owner("{E9}")));
    for (const bool onlyNotSent : {true, false}) {
        Form->cbOnlyNotSent->setChecked(onlyNotSent);
        Messages.Clear();
        Messages.Answer(mrYes);
        Form->spdbtnMail->click();
        // The question before the mailing and the box that answers it; a third would mean that a
        // check had run as well.
        ASSERT_EQ(Messages.Requests().size(), 2);
        const auto& box = Messages.Requests().last();
        EXPECT_EQ(box.Caption, "Afrekeningen");
        EXPECT_EQ(box.Title, "Geen enkele eigenaar ontvangt zijn afrekening per e-mail.\r");
        EXPECT_EQ(box.Text,
                  "Er werd niets verzonden: bij geen enkele eigenaar staat \"Gewone Communicatie\" op "
                  "\"Per e-mail\". Stel dit per eigenaar in bij Fiches > Eigenaars, met zijn adres bij "
                  "\"E-mail:\".");
        EXPECT_EQ(box.Kind, mtInformation);
        EXPECT_TRUE(Around.Reviewed.isEmpty());
        EXPECT_TRUE(Around.Sent.isEmpty());
        EXPECT_TRUE(Mailed().isEmpty());
    }
    // One who asks for mail and has had it: that is "all sent".
    Owner("E4").SetCommunicatie("Per e-mail");
    // E4 is now the one owner who asks for mail, and he has had it. With only the unsent ticked
    // nobody is left to mail, which is another message than having nobody to mail at all.
    Owner("E4").Afrekening().SetMailNr(1);
    Form->cbOnlyNotSent->setChecked(true);
    Messages.Answer(mrYes);
    Form->spdbtnMail->click();
    EXPECT_EQ(Messages.Requests().last().Title, "Alle Afrekeningen zijn reeds verzonden!\r");
}

// The two boxes that stop a mailing for want of what only the user can add end with where
// he adds it, on the road of all owners and on that of one, and nothing is sent or recorded.
TEST_F(AfrekeningMailing, TheBoxesThatStopAMailingSayWhereToAct) {
    const struct {
        std::function<void(AfrekeningMailing&)> change;
        const char* first;
        const char* where;
    } cases[] = {
        {[](AfrekeningMailing& t) { t.Context.Leveranciers().Supplier("0")->SetMailAddress(1, " "); },
         "Het e-mail adres van de syndicus is niet ingevuld!",
         "Vul het in bij Fiches > Leveranciers, leverancier \"SYNDICUS\", veld \"E-mail\"."},
        {[](AfrekeningMailing& t) { QFile::remove(t.Mailing.GlobalListPdf()); },
         "Globale kostenlijst niet gevonden!",
         "Maak ze eerst aan in \"Overzicht Afrekeningen\" met de knop \"Globaal\"."},
    };
    for (const auto& c : cases) {
        // The same box is expected on both roads, but only the road of all owners asks a question
        // first and needs an answer queued.
        for (const bool all : {true, false}) {
            SCOPED_TRACE(std::string(c.first) + (all ? " (all)" : " (one)"));
            Reset();
            c.change(*this);
            Messages.Clear();
            if (all) {
                Messages.Answer(mrYes);
                EXPECT_EQ(Mailing.SendToAll(true), 0);
            } else {
                EXPECT_FALSE(Mailing.SendToOwner("E1"));
            }
            ASSERT_FALSE(Messages.Requests().isEmpty());
            const TMessageRequest& box = Messages.Requests().last();
            EXPECT_EQ(box.Kind, mtError);
            // The message may stand in Text or in Title alone, so the one that is filled is taken.
            // Its lines are parted by '\r': the first says what is missing, the last where to add
            // it, and a path may stand between them.
            const QStringList lines = (box.Text.isEmpty() ? box.Title : box.Text).split('\r');
            EXPECT_EQ(lines.first(), c.first);
            EXPECT_EQ(lines.last(), c.where);
            EXPECT_TRUE(Around.Reviewed.isEmpty());
            EXPECT_TRUE(Around.Sent.isEmpty());
            EXPECT_TRUE(Mailed().isEmpty());
        }
    }
}
