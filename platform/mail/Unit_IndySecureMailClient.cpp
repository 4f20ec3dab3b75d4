/*
 * Holds the fields of one mail until SendEmail copies them into a TMailMessage, has
 * BuildMimeMessage check and encode it, and hands the bytes with the connection settings to
 * SendSmtp.
 */
#include "Unit_IndySecureMailClient.h"

#include "Unit_MailMessage.h"

TSSLEmail::TSSLEmail() = default;

TSSLEmail::TSSLEmail(const QString& ASMTPServer, int ASMTPPort, const QString& AUserName,
                     const QString& APassword)
    : FedSMTPServer(ASMTPServer), FedSMTPPort(ASMTPPort), FedPassword(APassword) {
    SetUserName(AUserName);
}

// The added empty string gives the joined text one more line end: {"a"} is kept as {"a", ""}, so
// passing Body() back in adds another.
void TSSLEmail::SetBody(const QStringList& ALines) {
    FedBody = ALines;
    FedBody << QString();
}

void TSSLEmail::SetUserName(const QString& A) {
    FedUserName = A;
    // Only an empty sender takes the login; a later SetUserName leaves it alone.
    if (FedSenderEmail.isEmpty()) FedSenderEmail = A;
}

QString TSSLEmail::NormalizeAddresses(const QString& AText) const {
    return SplitMailAddresses(AText).join(FDelimiter);
}

void TSSLEmail::SendEmail() {
    // Splits on the current FDelimiter, so change that before setting addresses; split() on empty
    // text would give one empty address.
    auto split = [this](const QString& AList) {
        return AList.isEmpty() ? QStringList() : AList.split(FDelimiter);
    };
    TMailMessage message;
    message.FromName = FedSenderName;
    message.FromAddress = FedSenderEmail;
    message.To = split(FedToEmail);
    message.Cc = split(FedCCEmail);
    message.Bcc = split(FedBCCEmail);
    message.Subject = FedSubject;
    message.BodyLines = FedBody;
    message.Attachments = FedAttachments;
    const QByteArray bytes = BuildMimeMessage(message);

    TSmtpSettings settings;
    settings.Server = FedSMTPServer;
    settings.Port = FedSMTPPort;
    settings.Tls = TlsModeFor(FedSSLConnection, FedSMTPPort);
    settings.UserName = FedUserName;
    settings.Password = FedPassword;
    settings.CAFile = FCAFile;
    if (FSMTPLog) settings.Log = FLogSink;
    SendSmtp(settings, FedSenderEmail, EnvelopeRecipients(message), bytes);
}
