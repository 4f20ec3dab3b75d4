// The mail layer against a real SMTP server (python3-aiosmtpd) on loopback,
// with a certificate authority made for this run. The servers start once for
// the whole program.
#include "GTestQt.h"
#include "Processes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "LocalSmtpServer.h"
#include "Unit_IndySecureMailClient.h"
#include "Unit_MailMessage.h"
#include "Unit_SmtpClient.h"

namespace {

// The server is started with this pair and the clients log in with it, so both sides must use the
// same constants. kUser is also the sender address.
const QString kUser = "syndicus@example.be";
const QString kPassword = "Geheim-2026";

// Shares one set of running servers among its tests. The suite set-up starts them and copies their
// ports, and SetUp empties the folder of received mail before each test, so a test can count
// messages from zero. Because the server process and its folder are shared, a test must not stop
// the server.
class SmtpServers : public ::testing::Test {
protected:
    // Owned by the suite: SetUpTestSuite creates it and TearDownTestSuite deletes it, which stops
    // the server process and removes its temporary folder with the certificates and mails.
    static inline TLocalSmtpServer* Smtp = nullptr;
    static inline int StartTlsPort = 0, ImplicitPort = 0, PlainPort = 0, OtherHostPort = 0;

    static QString Path(const QString& AName) { return Smtp->Path(AName); }

    static void SetUpTestSuite() {
        Smtp = new TLocalSmtpServer;
        const QString problem = Smtp->Start(kUser, kPassword);
        StartTlsPort = Smtp->StartTlsPort;
        ImplicitPort = Smtp->ImplicitPort;
        PlainPort = Smtp->PlainPort;
        OtherHostPort = Smtp->OtherHostPort;
        // FAIL returns from the function, so it comes after the ports are copied. The reason from
        // Start appears in the test output.
        if (!problem.isEmpty()) FAIL() << problem.toStdString();
    }

    static void TearDownTestSuite() {
        delete Smtp;
        Smtp = nullptr;
    }

    void SetUp() override { Smtp->ClearReceived(); }

    // Returns a fresh copy, so a test can spoil one field without affecting others. With ALogin
    // false the user name and password stay empty and no login is attempted.
    static TSmtpSettings Settings(int APort, TSmtpTls ATls, bool ALogin = true) {
        TSmtpSettings s;
        s.Server = "localhost";
        s.Port = APort;
        s.Tls = ATls;
        if (ALogin) {
            s.UserName = kUser;
            s.Password = kPassword;
        }
        // The authority was made for this run and the system does not know it, so a TLS connection
        // is accepted only when its certificate is named here.
        s.CAFile = Path("ca.pem");
        s.ConnectTimeoutMs = 10000;
        return s;
    }

    static QStringList Received() { return Smtp->Received(); }
    static QJsonObject ReadReceived(const QString& AName) { return Smtp->Read(AName); }

    // Files land beside the certificates and not in "out", so ClearReceived leaves them alone. The
    // file is closed when f goes out of scope, before the caller uses the returned path.
    static QString WriteFile(const QString& AName, const QByteArray& AData) {
        QFile f(Path(AName));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
        return f.fileName();
    }

    // Sends a small valid message and returns the error text, or an empty string when the server
    // took it. As the message itself is sound, an error comes from the settings or the server.
    static QString SendError(const TSmtpSettings& ASettings) {
        TMailMessage m;
        m.FromAddress = kUser;
        m.To = {"eigenaar@example.be"};
        m.Subject = "Test";
        m.BodyLines = {"Test"};
        try {
            SendSmtp(ASettings, m.FromAddress, EnvelopeRecipients(m), BuildMimeMessage(m));
        } catch (const EMailError& e) {
            return e.Message();
        }
        return QString();
    }
};

// Hex digest of a file on disk, in the form the mail reader reports for an attachment, so the two
// can be compared directly.
QByteArray Sha256(const QString& APath) {
    QFile f(APath);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

} // namespace

TEST_F(SmtpServers, MailWithTwoPdfsArrivesWhole) {
    QByteArray pdf1 = "%PDF-1.4\n";
    // Since 7 and 256 share no factor, the loop passes through every byte value, line ends and
    // zero included. For example, i = 38 gives 266 % 256 = 10, a line feed, which would be damaged
    // if the file were treated as text.
    for (int i = 0; i < 5000; ++i)
        pdf1 += char(i * 7 % 256);
    const QString a1 = WriteFile("Afrekening_2025_Dupont.pdf", pdf1);
    const QString a2 = WriteFile(QString::fromUtf8("FacturenLijst é.pdf"), QByteArray(70000, '\0') + "end");

    // Serves here to collect and normalise the fields, which are then copied into a TMailMessage.
    // SendEmail is not called.
    TSSLEmail mail("localhost", StartTlsPort, kUser, kPassword);
    mail.SetCAFile(Path("ca.pem"));
    mail.SetMailFromName(QString::fromUtf8("Syndicus Gérard"));
    mail.SetMailTo("jan@example.be; piet@example.be");
    mail.SetMailCC("kopie@example.be");
    mail.SetMailBCC("archief@example.be");
    mail.SetSubject(QString::fromUtf8("VME Résidence - Afrekening Einde Boekjaar"));
    mail.SetBody({"Beste eigenaar,", "", QString::fromUtf8("In bijlage uw afrekening (saldo € 125,50)."),
                  "Met vriendelijke groeten"});
    mail.Attachments() << a1 << a2;
    // Port is not 587 here, so the test names the STARTTLS mode through the layer below.
    TSmtpSettings s = Settings(StartTlsPort, TSmtpTls::StartTls);
    TMailMessage m;
    m.FromName = mail.MailFromName();
    m.FromAddress = mail.MailFrom();
    // SetMailTo has already turned the "; " into a comma, so the split gives two addresses without
    // stray spaces.
    m.To = mail.MailTo().split(',');
    m.Cc = {mail.MailCC()};
    m.Bcc = {mail.MailBCC()};
    m.Subject = mail.Subject();
    m.BodyLines = mail.Body();
    m.Attachments = mail.Attachments();
    QStringList log;
    // The callback holds log by reference, so log has to outlive the SendSmtp call.
    s.Log = [&](const QString& ALine) { log << ALine; };
    ASSERT_NO_THROW(SendSmtp(s, m.FromAddress, EnvelopeRecipients(m), BuildMimeMessage(m)));

    // The server numbers messages for the whole run: the name is the one it received.
    const QStringList received = Received();
    ASSERT_EQ(received.size(), 1);
    QFile env(Path("out/" + QString(received.first()).replace(".eml", ".env")));
    ASSERT_TRUE(env.open(QIODevice::ReadOnly));
    // The first line of the .env file is the sender, followed by the To, Cc and Bcc recipients.
    // The file is read directly because Read drops that first line.
    EXPECT_EQ(
        QString::fromUtf8(env.readAll()).split('\n', Qt::SkipEmptyParts),
        (QStringList{kUser, "jan@example.be", "piet@example.be", "kopie@example.be", "archief@example.be"}));
    const QJsonObject got = ReadReceived(received.first());
    EXPECT_EQ(got["subject"].toString(), QString::fromUtf8("VME Résidence - Afrekening Einde Boekjaar"));
    EXPECT_EQ(got["from"].toString(), QString::fromUtf8("Syndicus Gérard <syndicus@example.be>"));
    EXPECT_EQ(got["to"].toString(), QString("jan@example.be, piet@example.be"));
    EXPECT_EQ(got["cc"].toString(), QString("kopie@example.be"));
    // The envelope above does list the Bcc address, so the copy is delivered while the other
    // recipients cannot see it in the headers.
    EXPECT_FALSE(got["has_bcc"].toBool());
    EXPECT_FALSE(got["date"].toString().isEmpty());
    EXPECT_TRUE(got["message_id"].toString().endsWith("@example.be>"));
    EXPECT_EQ(got["text_encoding"].toString(), QString("quoted-printable"));
    // The text ends in two line breaks: one closes the last line typed, the other belongs to the
    // empty line that SetBody adds.
    EXPECT_EQ(
        got["text"].toString(),
        QString::fromUtf8(
            "Beste eigenaar,\n\nIn bijlage uw afrekening (saldo € 125,50).\nMet vriendelijke groeten\n\n"));
    const QJsonArray files = got["attachments"].toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject()["filename"].toString(), QString("Afrekening_2025_Dupont.pdf"));
    EXPECT_EQ(files[0].toObject()["type"].toString(), QString("application/pdf"));
    EXPECT_EQ(files[0].toObject()["sha256"].toString().toLatin1(), Sha256(a1));
    EXPECT_EQ(files[1].toObject()["filename"].toString(), QString::fromUtf8("FacturenLijst é.pdf"));
    EXPECT_EQ(files[1].toObject()["sha256"].toString().toLatin1(), Sha256(a2));

    // The protocol log shows the exchange but never the password.
    const QString all = log.join('\n');
    EXPECT_TRUE(all.contains("STARTTLS"));
    EXPECT_TRUE(all.contains("AUTH "));
    EXPECT_FALSE(all.contains(kPassword));
    // AUTH PLAIN sends zero byte, user, zero byte, password as base64, a form the search for the
    // plain password would miss. Starting from an empty QByteArray makes each + append bytes.
    EXPECT_FALSE(all.contains(
        QByteArray(QByteArray() + '\0' + kUser.toUtf8() + '\0' + kPassword.toUtf8()).toBase64()));
}

TEST_F(SmtpServers, ImplicitTlsThroughTheMailClient) {
    TSSLEmail mail("localhost", ImplicitPort, kUser, kPassword);
    mail.SetCAFile(Path("ca.pem"));
    mail.SetMailTo("eigenaar@example.be");
    mail.SetSubject("Zonder bijlage");
    mail.SetBody({"Eén regel"});
    // Unlike the previous test, this one goes through SendEmail, so the client itself has to
    // derive implicit TLS from a port that is not 587.
    ASSERT_NO_THROW(mail.SendEmail());
    ASSERT_EQ(Received().size(), 1);
    const QJsonObject got = ReadReceived(Received().first());
    EXPECT_EQ(got["content_type"].toString(), QString("text/plain"));
    EXPECT_EQ(got["text_encoding"].toString(), QString("base64"));
    // MIME text travels in its canonical form, CR LF line ends.
    EXPECT_EQ(got["text"].toString(), QString::fromUtf8("Eén regel\r\n\r\n"));
}

TEST_F(SmtpServers, RefusalsAreErrorsWithTheirReason) {
    struct Case {
        const char* what;
        TSmtpSettings settings;
        const char* mustContain;
    };
    // Both variants change a single field of working settings, so the refusal can only come from
    // the password or from the missing authority.
    TSmtpSettings wrongPassword = Settings(StartTlsPort, TSmtpTls::StartTls);
    wrongPassword.Password = "fout";
    TSmtpSettings noCa = Settings(ImplicitPort, TSmtpTls::Implicit);
    noCa.CAFile.clear();
    // FreePort closes its probe socket before it returns, so the last row meets a port where
    // nothing answers, as long as no other process takes it in between.
    const Case cases[] = {
        {"server without STARTTLS", Settings(PlainPort, TSmtpTls::StartTls), "STARTTLS"},
        {"wrong password: the server's own text", wrongPassword, "Authentication credentials invalid"},
        {"certificate for another host", Settings(OtherHostPort, TSmtpTls::StartTls), ""},
        {"certificate of an unknown authority", noCa, ""},
        {"nothing listens", Settings(TLocalSmtpServer::FreePort(), TSmtpTls::Implicit), ""},
    };
    for (const Case& c : cases) {
        const QString error = SendError(c.settings);
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(error.contains(c.mustContain)) << c.what << ": " << error.toStdString();
    }
    // None of the refused attempts may leave a message behind. This also makes the count of 1
    // below prove that the plain mail arrived.
    EXPECT_TRUE(Received().isEmpty());
    // Without TLS and without login a plain server takes the mail.
    EXPECT_EQ(SendError(Settings(PlainPort, TSmtpTls::None, false)), QString());
    EXPECT_EQ(Received().size(), 1);
}

TEST_F(SmtpServers, TheCommandLineToolSendsAndReportsFailures) {
    const QString tool = QString::fromLocal8Bit(qgetenv("MERVALO_TOOLS_DIR")) + "/mvmail";
    const QString body = WriteFile("body.txt", "Hallo\n");
    // The file ends in a line break that is not part of the password, so the login succeeds only
    // if the tool leaves it out.
    const QString pwd = WriteFile("pwd.txt", kPassword.toUtf8() + "\n");
    // Arguments shared by the two sending runs, which add their own port and, in the second, a TLS
    // mode. With --log the exchange is reported, which gives the check on the password something
    // to search.
    const QStringList common = {
        "send",         "--server",        "localhost", "--cafile",    Path("ca.pem"), "--user",
        kUser,          "--password-file", pwd,         "--from",      kUser,          "--to",
        "a@example.be", "--subject",       "T",         "--body-file", body,           "--log"};
    const TProcessOptions options{.TimeoutMs = 30000};
    const TProcessResult sent =
        RunProgram(tool, common + QStringList{"--port", QString::number(ImplicitPort)}, options);
    EXPECT_TRUE(PeerSucceeded(sent));
    EXPECT_FALSE(sent.Err.contains(kPassword.toUtf8()));
    EXPECT_EQ(Received().size(), 1);

    const TProcessResult plain = RunProgram(
        tool, common + QStringList{"--port", QString::number(PlainPort), "--tls-mode", "starttls"}, options);
    // Both a refused send and a command line that lacks required options are expected to end with
    // 2.
    EXPECT_TRUE(PeerSucceeded(plain, 2));
    EXPECT_TRUE(plain.Err.contains("STARTTLS"));

    EXPECT_TRUE(PeerSucceeded(RunProgram(tool, {"send", "--server", "localhost"}, options), 2));
    // Still the one message from the first run: neither failed run delivered anything.
    EXPECT_EQ(Received().size(), 1);
}
