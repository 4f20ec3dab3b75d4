// The message as it leaves the program: headers that data cannot extend,
// encodings a mail program reads, and the address rules of the mail client.
#include "GTestQt.h"

#include <QTemporaryDir>

#include "Unit_IndySecureMailClient.h"
#include "Unit_MailMessage.h"
#include "Unit_SmtpClient.h"

namespace {

// Gives a message that builds without error, so a test that changes one field knows that this
// field caused the outcome. The three body lines become "Beste,", an empty line and "Groeten",
// each ended by CR LF.
TMailMessage Simple() {
    TMailMessage m;
    m.FromName = "Syndicus";
    m.FromAddress = "syndicus@example.be";
    m.To = {"eigenaar@example.be"};
    m.Subject = "Afrekening";
    m.BodyLines = {"Beste,", "", "Groeten"};
    return m;
}

} // namespace

TEST(MailMessage, HeaderValuesWithLineBreaksOrControlsAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(TMailMessage&);
    };
    // Each row spoils one field of an otherwise valid message. The bcc row matters although Bcc
    // never becomes a header: the address still goes into the envelope, so it is checked like the
    // others.
    const Case cases[] = {
        {"subject CR LF", [](TMailMessage& m) { m.Subject = "Afrekening\r\nBcc: x@evil.test"; }},
        {"subject LF", [](TMailMessage& m) { m.Subject = "a\nb"; }},
        {"from name", [](TMailMessage& m) { m.FromName = "VME\r\nX-Evil: 1"; }},
        {"to address", [](TMailMessage& m) { m.To = {"a@b.be\r\nBcc: c@d.be"}; }},
        {"cc address", [](TMailMessage& m) { m.Cc = {"a@b.be>"}; }},
        {"bcc address", [](TMailMessage& m) { m.Bcc = {"no-at-sign"}; }},
        {"from address", [](TMailMessage& m) { m.FromAddress = "syn dicus@example.be"; }},
        {"no recipient", [](TMailMessage& m) { m.To.clear(); }},
    };
    for (const Case& c : cases) {
        // A fresh message for each row keeps one row's damage from causing the next row's refusal.
        TMailMessage m = Simple();
        c.spoil(m);
        EXPECT_THROW(BuildMimeMessage(m), EMailError) << c.what;
    }
}

// A refused sender's address is named, and so is where the user fills it in.
TEST(MailMessage, ARefusedSenderAddressSaysWhereItIsFilledIn) {
    // The three forms are an empty address, one with a space inside and one without an at sign.
    // All get the same text, with the refused value between the quotes.
    for (const char* address : {"", "syn dicus@example.be", "geen-apenstaart"}) {
        TMailMessage m = Simple();
        m.FromAddress = QString::fromLatin1(address);
        try {
            BuildMimeMessage(m);
            // Records the failure without leaving the loop, so the remaining addresses are still
            // tried.
            ADD_FAILURE() << address;
        } catch (const EMailError& AError) {
            EXPECT_EQ(AError.Message(),
                      QStringLiteral("Ongeldig adres van de afzender: \"") + m.FromAddress +
                          QStringLiteral("\". Het adres van de afzender vult u in bij Menu > "
                                         "Instellingen... > Mail Settings > E-mailadres."));
        }
    }
}

// Without attachments the body is one base64 part. The Bcc address must be missing from the bytes
// yet present in EnvelopeRecipients, since the envelope is what makes the server deliver to it.
TEST(MailMessage, SinglePartIsBase64TextAndBccStaysOutOfTheHeaders) {
    TMailMessage m = Simple();
    m.Bcc = {"archief@example.be"};
    const QByteArray bytes = BuildMimeMessage(m);
    EXPECT_TRUE(bytes.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_TRUE(bytes.contains("Content-Transfer-Encoding: base64\r\n"));
    EXPECT_FALSE(bytes.contains("archief@"));
    // The body is 19 bytes, which gives 28 base64 characters. That fits on one line, so the search
    // needs no allowance for line breaks.
    EXPECT_TRUE(bytes.contains(QByteArray("Beste,\r\n\r\nGroeten\r\n").toBase64()));
    EXPECT_EQ(EnvelopeRecipients(m), (QStringList{"eigenaar@example.be", "archief@example.be"}));
    // Every line ends in CR LF.
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
}

TEST(MailMessage, NonAsciiTextIsEncodedAndAsciiLeftAlone) {
    EXPECT_EQ(EncodeHeaderText("Afrekening 2025"), QByteArray("Afrekening 2025"));
    const QByteArray encoded = EncodeHeaderText(
        QString::fromUtf8("Résidence Émile – afrekening van het boekjaar 2025-2026 voor alle eigenaars"));
    EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?"));
    // Encoded words stay within 75 characters, so long subjects fold.
    for (const QByteArray& word : encoded.split(' '))
        EXPECT_LE(word.trimmed().size(), 75);
    // A folded header has a line break before the space, and trimming removes what the split
    // leaves of it. The prefix "=?UTF-8?B?" takes 10 characters and the closing "?=" takes 2, so
    // mid(10, size - 12) leaves just the base64. Joining the decoded words must give back the
    // whole subject.
    QByteArray decoded;
    for (QByteArray word : encoded.split(' ')) {
        word = word.trimmed();
        decoded += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    EXPECT_EQ(
        QString::fromUtf8(decoded),
        QString::fromUtf8("Résidence Émile – afrekening van het boekjaar 2025-2026 voor alle eigenaars"));
}

TEST(MailMessage, QuotedPrintableKeepsLinesAndEncodesWhatMustBe) {
    // The equals sign introduces an escape in this encoding, so it must itself be escaped, while a
    // real CR LF stays a line end.
    EXPECT_EQ(QuotedPrintable("a=b\r\n"), QByteArray("a=3Db\r\n"));
    EXPECT_EQ(QuotedPrintable(QString::fromUtf8("é").toUtf8()), QByteArray("=C3=A9"));
    // A space just before a line end could be stripped on the way, so it becomes =20.
    EXPECT_EQ(QuotedPrintable("end \r\nx"), QByteArray("end=20\r\nx"));
    // The input has no line breaks of its own, so the encoder has to insert soft ones. The limit
    // is 76 characters, and splitting on LF leaves the CR on each piece, hence 77.
    const QByteArray longLine = QuotedPrintable(QByteArray(200, 'x'));
    for (const QByteArray& line : longLine.split('\n'))
        EXPECT_LE(line.size(), 77);
}

// An attachment changes the message to multipart/mixed and the encoding of its text from base64 to
// quoted-printable. The file name is sent percent-encoded as UTF-8: the space becomes %20 and é
// becomes %C3%A9.
TEST(MailMessage, AttachmentsMakeMultipartWithNamedParts) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QString::fromUtf8("Afrekening Dupré.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 test");
    f.close();
    TMailMessage m = Simple();
    m.Attachments = {pdf};
    const QByteArray bytes = BuildMimeMessage(m);
    EXPECT_TRUE(bytes.contains("Content-Type: multipart/mixed; boundary="));
    EXPECT_TRUE(bytes.contains("Content-Transfer-Encoding: quoted-printable"));
    EXPECT_TRUE(bytes.contains("Content-Type: application/pdf"));
    EXPECT_TRUE(bytes.contains("filename*=UTF-8''Afrekening%20Dupr%C3%A9.pdf"));

    // A file that cannot be found stops the build, so no mail goes out without an attachment the
    // user chose.
    m.Attachments = {dir.filePath("missing.pdf")};
    EXPECT_THROW(BuildMimeMessage(m), EMailError);
}

TEST(MailClient, AddressListsAreNormalisedAsTheDialogTypesThem) {
    TSSLEmail mail;
    // The expected texts are exact. A list with only a semicolon gets a comma without a space, but
    // in the mixed list only the space after the comma goes and "; " stays. Trailing semicolons
    // are dropped.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a@x.be; b@x.be", "a@x.be,b@x.be"},
        {"a@x.be, b@x.be; c@x.be", "a@x.be,b@x.be; c@x.be"},
        {" a@x.be ", "a@x.be"},
        {"a@x.be;;", "a@x.be"},
        {"", ""},
    };
    for (const auto& c : cases) {
        mail.SetMailTo(c.in);
        EXPECT_EQ(mail.MailTo(), QString(c.out)) << c.in;
    }
    // The user name serves as sender while no sender has been set. Once SetMailFrom has been
    // called, a later user name no longer changes it.
    mail.SetUserName("user@x.be");
    EXPECT_EQ(mail.MailFrom(), QString("user@x.be"));
    mail.SetMailFrom("other@x.be");
    mail.SetUserName("third@x.be");
    EXPECT_EQ(mail.MailFrom(), QString("other@x.be"));
    // SetBody adds an empty line at the end, which also shows up in the text that is sent.
    mail.SetBody({"regel"});
    EXPECT_EQ(mail.Body(), (QStringList{"regel", ""}));
}

// With TLS on, 587 gives STARTTLS and the other ports tried give TLS from the first byte, 2525
// included. With TLS off, even 587 gives none.
TEST(MailClient, PortDecidesHowTlsStarts) {
    EXPECT_EQ(TlsModeFor(true, 587), TSmtpTls::StartTls);
    EXPECT_EQ(TlsModeFor(true, 465), TSmtpTls::Implicit);
    EXPECT_EQ(TlsModeFor(true, 2525), TSmtpTls::Implicit);
    EXPECT_EQ(TlsModeFor(false, 587), TSmtpTls::None);
}

TEST(MailClient, TheLoginNeverReachesTheLog) {
    // This flag carries state from one call to the next, so the order of the calls matters. The
    // last line is bare base64 with no AUTH in it, and is masked only because the AUTH line came
    // before it.
    bool inAuth = false;
    EXPECT_EQ(RedactClientLine("EHLO host", inAuth), QString("EHLO host"));
    EXPECT_EQ(RedactClientLine("AUTH PLAIN AHVzZXIAc2VjcmV0", inAuth), QString("AUTH PLAIN ****"));
    EXPECT_EQ(RedactClientLine("c2VjcmV0", inAuth), QString("****"));
}

TEST(MailClient, NoPasswordIsSentWithoutTls) {
    TSmtpSettings s;
    s.Server = "127.0.0.1";
    s.Port = 1;
    s.Tls = TSmtpTls::None;
    s.UserName = "user";
    s.Password = "secret";
    // A password combined with TSmtpTls::None has to end in an error that names TLS.
    try {
        SendSmtp(s, "a@x.be", {"b@x.be"}, "x");
        FAIL();
    } catch (const EMailError& e) {
        EXPECT_TRUE(e.Message().contains("TLS"));
    }
}

// A file name is data too: a line break in it would end the part's header and start
// one of the sender's choosing.
TEST(MailMessage, AnAttachmentNameWithALineBreakNeverReachesAHeader) {
    QTemporaryDir dir;
    const QString name = dir.filePath("x.pdf\r\nX-Injected: yes");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << "the file system takes the name";
    f.write("%PDF-1.4");
    f.close();
    TMailMessage m = Simple();
    m.Attachments = {name};
    try {
        BuildMimeMessage(m);
        ADD_FAILURE() << "built";
    } catch (const EMailError& e) {
        EXPECT_TRUE(e.Message().startsWith("De naam van bijlage \"x.pdf??X-Injected: yes\""))
            << e.Message().toStdString();
    }
    // These texts are plain ASCII and would otherwise pass unchanged. A control character alone
    // must be enough to force the encoded form, in which no raw line break is left.
    for (const char* text : {"x.pdf\r\nX-Injected: yes", "tab\there", "bell\a"}) {
        const QByteArray encoded = EncodeHeaderText(QString::fromLatin1(text));
        EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?")) << text;
        EXPECT_FALSE(encoded.contains('\n')) << text;
    }
    EXPECT_EQ(EncodeHeaderText("Afrekening 2025.pdf"), QByteArray("Afrekening 2025.pdf"));
}

// What the user reads when the mail does not go out: in Dutch what went wrong and what
// to look at, the technical reason after it.
TEST(MailClient, FailuresAreToldInDutchWithTheTechnicalReasonAfter) {
    // Only the beginning of each text is fixed. The row for a server that was not found names the
    // host without a port, since the port plays no part in looking up a name.
    const struct {
        int code;
        const char* start;
    } cases[] = {
        {6, "de mailserver \"smtp.example.be\" werd niet gevonden"},
        {7, "er kon geen verbinding gemaakt worden met de mailserver smtp.example.be (poort 465)"},
        {28, "de mailserver smtp.example.be (poort 465) antwoordde niet op tijd"},
        {60, "het certificaat van de mailserver smtp.example.be (poort 465) kon niet nagekeken worden"},
        {35, "de beveiligde verbinding (TLS) met de mailserver"},
        {67, "de mailserver smtp.example.be (poort 465) weigerde de aanmelding"},
        {64, "de mailserver smtp.example.be (poort 465) biedt geen STARTTLS aan"},
        {55, "de verbinding met de mailserver"},
        {99, "de mailserver smtp.example.be (poort 465) nam de mail niet aan"}};
    for (const auto& c : cases)
        EXPECT_TRUE(SmtpFailureText(c.code, "smtp.example.be", 465).startsWith(QString::fromUtf8(c.start)))
            << c.code;

    TSmtpSettings s;
    s.Server = "127.0.0.1";
    s.Port = 1; // nothing listens there
    s.Tls = TSmtpTls::Implicit;
    s.ConnectTimeoutMs = 5000;
    try {
        SendSmtp(s, "a@x.be", {"b@x.be"}, "x");
        ADD_FAILURE() << "sent";
    } catch (const EMailError& e) {
        EXPECT_TRUE(
            e.Message().startsWith("De mail werd niet verzonden: er kon geen verbinding gemaakt worden"))
            << e.Message().toStdString();
        // The line break separates the Dutch explanation from the technical reason, so the user
        // reads the explanation first.
        EXPECT_TRUE(e.Message().contains("\nTechnische reden: ")) << e.Message().toStdString();
    }
}

// Only a password makes a login: the sender address alone goes out without one, so a
// server that takes mail without TLS and without login gets it; a password never
// travels in clear, and the refusal says what to change.
TEST(MailClient, AUserNameWithoutPasswordIsNoLogin) {
    TSmtpSettings s;
    s.Server = "127.0.0.1";
    s.Port = 1; // nothing listens: getting there means no refusal came first
    s.Tls = TSmtpTls::None;
    s.UserName = "syndicus@example.be";
    s.ConnectTimeoutMs = 5000;
    for (const char* password : {"", "geheim"}) {
        s.Password = password;
        try {
            SendSmtp(s, "a@x.be", {"b@x.be"}, "x");
            ADD_FAILURE() << "sent";
        } catch (const EMailError& e) {
            // *password is the first character: 0 for the empty text, so no advice about TLS is
            // expected, and not 0 for "geheim", where the advice must appear. Both rounds throw,
            // but for different reasons.
            EXPECT_EQ(e.Message().contains("Zet \"Gebruik TLS/SSL\" aan in de instellingen"), *password != 0)
                << e.Message().toStdString();
        }
    }
}
