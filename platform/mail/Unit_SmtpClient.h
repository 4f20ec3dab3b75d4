#pragma once
// The SMTP conversation with a mail server, over TLS.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

enum class TSmtpTls {
    None,     // plain text from start to end
    StartTls, // plain greeting, then STARTTLS before anything else; required
    Implicit, // TLS from the first byte
};

// Port 587 upgrades with STARTTLS, every other port speaks TLS from the
// start; without TLS nothing is encrypted.
TSmtpTls TlsModeFor(bool AUseTls, int APort);

struct TSmtpSettings {
    QString Server;
    int Port = 587;
    TSmtpTls Tls = TSmtpTls::StartTls;
    QString UserName;
    QString Password;
    QString CAFile; // extra trust store (tests); empty: the system's roots
    int ConnectTimeoutMs = 30000;
    // Receives the protocol exchange line by line; the login exchange is
    // redacted and the message itself is not shown.
    std::function<void(const QString&)> Log;
};

// Sends one prepared message to the envelope recipients. Returns only when
// the server accepted it; raises EMailError with the reason (the server's
// reply where it gave one) otherwise. The server's certificate and host name
// are always verified; a login is made only with a password, and a password is
// never sent without TLS.
void SendSmtp(const TSmtpSettings& ASettings, const QString& AEnvelopeFrom, const QStringList& ARecipients,
              const QByteArray& AMessage);

// What went wrong, in words a user can act on, for a libcurl result code; the
// server and port name the connection.
QString SmtpFailureText(int ACode, const QString& AServer, int APort);

// What the protocol log shows of one line the client sent: the login
// exchange as "AUTH <mechanism> ****" / "****".
QString RedactClientLine(const QString& ALine, bool& AInAuth);
