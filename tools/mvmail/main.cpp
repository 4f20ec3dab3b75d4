// mvmail send: sends one message through the program's mail layer, so an
// agent can check the mail settings and the tests can drive a real server.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

#include "Unit_MailMessage.h"
#include "Unit_SmtpClient.h"

namespace {

// The exit code 2 is also what an unreadable file or a failed send gives, so a calling script can
// tell them apart only by the text on stderr.
int Usage() {
    std::fputs("usage: mvmail send --server HOST --port N [--tls-mode starttls|implicit|none] [--no-tls]\n"
               "                   [--user U] [--password-file F] [--cafile PEM] [--log]\n"
               "                   --from ADDR [--from-name NAME] --to LIST [--cc LIST] [--bcc LIST]\n"
               "                   --subject TEXT --body-file F [--attach FILE]...\n",
               stderr);
    return 2;
}

// Semicolons count as commas and blank parts are dropped, so "a; b,,c" gives a, b and c, and an
// empty text gives an empty list. A comma inside a quoted display name splits too.
QStringList SplitList(const QString& AText) {
    QStringList out;
    for (const QString& part : QString(AText).replace(';', ',').split(','))
        if (!part.trimmed().isEmpty()) out << part.trimmed();
    return out;
}

// AOk is what tells an unreadable file from an empty one, since both give an empty string.
QString ReadText(const QString& APath, bool& AOk) {
    QFile file(APath);
    AOk = file.open(QIODevice::ReadOnly);
    return AOk ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The empty test has to come first, as takeFirst needs an element; it also removes the
    // command, leaving only options for the loop.
    if (args.isEmpty() || args.takeFirst() != "send") return Usage();

    TSmtpSettings settings;
    TMailMessage message;
    QString tlsMode, passwordFile, bodyFile;
    bool noTls = false, log = false, portGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& key = args[i];
        // Moves i onto the option's value, so the loop's own step then passes it. A missing value
        // throws an int, which the catch below turns into the usage text. The next argument is
        // taken as it stands, even when it begins with "--".
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) throw 1;
            return args[++i];
        };
        try {
            if (key == "--server")
                settings.Server = value();
            else if (key == "--port") {
                settings.Port = value().toInt();
                portGiven = true;
            } else if (key == "--tls-mode")
                tlsMode = value();
            else if (key == "--no-tls")
                noTls = true;
            else if (key == "--user")
                settings.UserName = value();
            else if (key == "--password-file")
                passwordFile = value();
            else if (key == "--cafile")
                settings.CAFile = value();
            else if (key == "--log")
                log = true;
            else if (key == "--from")
                message.FromAddress = value();
            else if (key == "--from-name")
                message.FromName = value();
            else if (key == "--to")
                message.To = SplitList(value());
            else if (key == "--cc")
                message.Cc = SplitList(value());
            else if (key == "--bcc")
                message.Bcc = SplitList(value());
            else if (key == "--subject")
                message.Subject = value();
            else if (key == "--body-file")
                bodyFile = value();
            else if (key == "--attach")
                message.Attachments << value();
            else
                return Usage();
        } catch (int) {
            return Usage();
        }
    }
    if (settings.Server.isEmpty() || !portGiven || message.FromAddress.isEmpty() || bodyFile.isEmpty())
        return Usage();

    // An explicit --tls-mode wins and --no-tls is then ignored; without it the mode follows from
    // --no-tls and the port, so this must run after all options are read.
    if (tlsMode.isEmpty())
        settings.Tls = TlsModeFor(!noTls, settings.Port);
    else if (tlsMode == "starttls")
        settings.Tls = TSmtpTls::StartTls;
    else if (tlsMode == "implicit")
        settings.Tls = TSmtpTls::Implicit;
    else if (tlsMode == "none")
        settings.Tls = TSmtpTls::None;
    else
        return Usage();

    bool ok = true;
    if (!passwordFile.isEmpty()) {
        // Only the first line counts, without its line ending, so the newline an editor adds does
        // not become part of the password. Spaces are kept.
        settings.Password = ReadText(passwordFile, ok).section('\n', 0, 0).remove('\r');
        if (!ok) {
            std::fputs("mvmail: the password file cannot be read\n", stderr);
            return 2;
        }
    }
    const QString body = ReadText(bodyFile, ok);
    if (!ok) {
        std::fputs("mvmail: the body file cannot be read\n", stderr);
        return 2;
    }
    // Windows and Unix line endings give the same lines. A final newline leaves an empty last
    // line: "a\r\nb\n" becomes a, b and an empty one.
    message.BodyLines = QString(body).remove('\r').split('\n');
    if (log)
        settings.Log = [](const QString& ALine) { std::fprintf(stderr, "%s\n", ALine.toUtf8().constData()); };

    try {
        // The message is built in full before sending starts, so an EMailError while building it
        // ends the run with nothing sent.
        const QByteArray bytes = BuildMimeMessage(message);
        SendSmtp(settings, message.FromAddress, EnvelopeRecipients(message), bytes);
    } catch (const EMailError& e) {
        std::fprintf(stderr, "mvmail: %s\n", e.Message().toUtf8().constData());
        return 2;
    }
    return 0;
}
