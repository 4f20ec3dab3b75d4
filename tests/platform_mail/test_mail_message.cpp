// The message as it leaves the program: headers that data cannot extend,
// encodings a mail program reads, and the address rules of the mail client.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Unit_IndySecureMailClient.h"
#include "Unit_MailMessage.h"
#include "Unit_SmtpClient.h"

namespace {

TMailMessage Simple() {
    TMailMessage m;
    m.FromName = "Syndicus";
    m.FromAddress = "syndicus@example.be";
    m.To = {"eigenaar@example.be"};
    m.Subject = "Afrekening";
    m.BodyLines = {"Beste,", "", "Groeten"};
    return m;
}

}  // namespace

TEST(MailMessage, HeaderValuesWithLineBreaksOrControlsAreRefused) {
    struct Case { const char* what; void (*spoil)(TMailMessage&); };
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
        TMailMessage m = Simple();
        c.spoil(m);
        EXPECT_THROW(BuildMimeMessage(m), EMailError) << c.what;
    }
}

TEST(MailMessage, SinglePartIsBase64TextAndBccStaysOutOfTheHeaders) {
    TMailMessage m = Simple();
    m.Bcc = {"archief@example.be"};
    const QByteArray bytes = BuildMimeMessage(m);
    EXPECT_TRUE(bytes.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_TRUE(bytes.contains("Content-Transfer-Encoding: base64\r\n"));
    EXPECT_FALSE(bytes.contains("archief@"));
    EXPECT_TRUE(bytes.contains(QByteArray("Beste,\r\n\r\nGroeten\r\n").toBase64()));
    EXPECT_EQ(EnvelopeRecipients(m), (QStringList{"eigenaar@example.be", "archief@example.be"}));
    // Every line ends in CR LF.
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
}

TEST(MailMessage, NonAsciiTextIsEncodedAndAsciiLeftAlone) {
    EXPECT_EQ(EncodeHeaderText("Afrekening 2025"), QByteArray("Afrekening 2025"));
    const QByteArray encoded = EncodeHeaderText(QString::fromUtf8("Résidence Émile – afrekening van het boekjaar 2025-2026 voor alle eigenaars"));
    EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?"));
    // Encoded words stay within 75 characters, so long subjects fold.
    for (const QByteArray& word : encoded.split(' ')) EXPECT_LE(word.trimmed().size(), 75);
    QByteArray decoded;
    for (QByteArray word : encoded.split(' ')) {
        word = word.trimmed();
        decoded += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    EXPECT_EQ(QString::fromUtf8(decoded), QString::fromUtf8("Résidence Émile – afrekening van het boekjaar 2025-2026 voor alle eigenaars"));
}

TEST(MailMessage, QuotedPrintableKeepsLinesAndEncodesWhatMustBe) {
    EXPECT_EQ(QuotedPrintable("a=b\r\n"), QByteArray("a=3Db\r\n"));
    EXPECT_EQ(QuotedPrintable(QString::fromUtf8("é").toUtf8()), QByteArray("=C3=A9"));
    EXPECT_EQ(QuotedPrintable("end \r\nx"), QByteArray("end=20\r\nx"));
    const QByteArray longLine = QuotedPrintable(QByteArray(200, 'x'));
    for (const QByteArray& line : longLine.split('\n')) EXPECT_LE(line.size(), 77);
}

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

    m.Attachments = {dir.filePath("missing.pdf")};
    EXPECT_THROW(BuildMimeMessage(m), EMailError);
}

TEST(MailClient, AddressListsAreNormalisedAsTheDialogTypesThem) {
    TSSLEmail mail;
    const struct { const char* in; const char* out; } cases[] = {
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
    mail.SetUserName("user@x.be");
    EXPECT_EQ(mail.MailFrom(), QString("user@x.be"));
    mail.SetMailFrom("other@x.be");
    mail.SetUserName("third@x.be");
    EXPECT_EQ(mail.MailFrom(), QString("other@x.be"));
    mail.SetBody({"regel"});
    EXPECT_EQ(mail.Body(), (QStringList{"regel", ""}));
}

TEST(MailClient, PortDecidesHowTlsStarts) {
    EXPECT_EQ(TlsModeFor(true, 587), TSmtpTls::StartTls);
    EXPECT_EQ(TlsModeFor(true, 465), TSmtpTls::Implicit);
    EXPECT_EQ(TlsModeFor(true, 2525), TSmtpTls::Implicit);
    EXPECT_EQ(TlsModeFor(false, 587), TSmtpTls::None);
}

TEST(MailClient, TheLoginNeverReachesTheLog) {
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
    try {
        SendSmtp(s, "a@x.be", {"b@x.be"}, "x");
        FAIL();
    } catch (const EMailError& e) {
        EXPECT_TRUE(e.Message().contains("TLS"));
    }
}
