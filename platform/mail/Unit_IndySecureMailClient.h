#pragma once
// Sending one mail over SMTP with the program's mail settings.
#include <QString>
#include <QStringList>
#include <functional>

#include "Unit_SmtpClient.h"

enum class TMailPriority { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

// One mail over SMTP: TLS when SSLConnection is set (STARTTLS on port 587,
// TLS from the first byte on any other port), a login only when a password is
// set (the sender address alone is no login).
class TSSLEmail {
public:
    TSSLEmail();
    TSSLEmail(const QString& ASMTPServer, int ASMTPPort, const QString& AUserName, const QString& APassword);

    QString MailFromName() const { return FedSenderName; }
    void SetMailFromName(const QString& A) { FedSenderName = A; }
    QString MailFrom() const { return FedSenderEmail; }
    void SetMailFrom(const QString& A) { FedSenderEmail = A; }
    QString MailTo() const { return FedToEmail; }
    void SetMailTo(const QString& A) { FedToEmail = NormalizeAddresses(A); }
    QString MailCC() const { return FedCCEmail; }
    void SetMailCC(const QString& A) { FedCCEmail = NormalizeAddresses(A); }
    QString MailBCC() const { return FedBCCEmail; }
    void SetMailBCC(const QString& A) { FedBCCEmail = NormalizeAddresses(A); }
    QString Subject() const { return FedSubject; }
    void SetSubject(const QString& A) { FedSubject = A; }
    const QStringList& Body() const { return FedBody; }
    void SetBody(const QStringList& ALines);
    QStringList& Attachments() { return FedAttachments; }
    QString SMTPServer() const { return FedSMTPServer; }
    void SetSMTPServer(const QString& A) { FedSMTPServer = A; }
    int SMTPPort() const { return FedSMTPPort; }
    void SetSMTPPort(int A) { FedSMTPPort = A; }
    QString UserName() const { return FedUserName; }
    void SetUserName(const QString& A);
    QString Password() const { return FedPassword; }
    void SetPassword(const QString& A) { FedPassword = A; }
    TMailPriority Priority() const { return FedPriority; }
    void SetPriority(TMailPriority A) { FedPriority = A; }
    bool SSLConnection() const { return FedSSLConnection; }
    void SetSSLConnection(bool A) { FedSSLConnection = A; }
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar A) { FDelimiter = A; }
    bool SMTPLog() const { return FSMTPLog; }
    void SetSMTPLog(bool A) { FSMTPLog = A; }
    // Receives the protocol log while SMTPLog is set (the login redacted).
    void SetLogSink(std::function<void(const QString&)> ASink) { FLogSink = std::move(ASink); }
    // A trust store of its own instead of the system's roots (tests).
    void SetCAFile(const QString& A) { FCAFile = A; }

    // Builds and sends the mail; raises EMailError on any failure.
    void SendEmail();

    // "a; b" and "a, b" both become the parts joined with Delimiter: split on
    // commas when there is one, else on semicolons, parts trimmed, empty
    // parts dropped.
    QString NormalizeAddresses(const QString& AText) const;

private:
    QString FedSenderName;
    QString FedSenderEmail;
    QString FedToEmail;
    QString FedCCEmail;
    QString FedBCCEmail;
    QString FedSubject;
    QStringList FedBody;
    QString FedSMTPServer;
    int FedSMTPPort = 587;
    QString FedUserName;
    QString FedPassword;
    TMailPriority FedPriority = TMailPriority::mpNormal;
    bool FedSSLConnection = true;
    QStringList FedAttachments;
    QChar FDelimiter = ',';
    bool FSMTPLog = false;
    std::function<void(const QString&)> FLogSink;
    QString FCAFile;
};
