/*
 * Sets up, checks and hands over what the send dialog holds. NewMessageFields gives the starting
 * values, AppendOwnerAddress extends the recipients, ValidateSendMail finds what blocks sending,
 * and FillSendMailClient copies settings and fields into a client. Filling does not validate and
 * nothing here sends, so the caller checks first and starts the sending itself.
 */
#include "Unit_SendMail.h"

#include <QFileInfo>

#include "Unit_Config.h"
#include "Unit_IndySecureMailClient.h"

TSendMailFields NewMessageFields(const TConfig& AConfig, const QString& AVMEName) {
    TSendMailFields fields;
    fields.BCC = AConfig.Syndicus_email();
    fields.Subject = AVMEName;
    fields.FromName = AConfig.Mail_SenderName();
    fields.From = AConfig.Mail_SenderMailAddress();
    return fields;
}

// Stops at the first blank field in the order To, Subject, Body; spaces alone count as blank.
// AField and the message are set together, so None goes with an empty message.
QString ValidateSendMail(const TSendMailFields& AFields, TSendMailField& AField) {
    AField = TSendMailField::None;
    if (AFields.To.trimmed().isEmpty()) {
        AField = TSendMailField::To;
        return QStringLiteral("Ontvanger is niet ingevuld!");
    }
    if (AFields.Subject.trimmed().isEmpty()) {
        AField = TSendMailField::Subject;
        return QStringLiteral("Onderwerp is niet ingevuld!");
    }
    if (AFields.Body.trimmed().isEmpty()) {
        AField = TSendMailField::Body;
        return QStringLiteral("Mail bevat geen tekst!");
    }
    return QString();
}

void FillSendMailClient(TSSLEmail& AClient, const TConfig& AConfig, const TSendMailFields& AFields) {
    AClient.SetSMTPServer(AConfig.Mail_SMTPServer());
    AClient.SetSMTPPort(AConfig.Mail_SMTPPort());
    AClient.SetUserName(AConfig.Mail_SenderMailAddress());
    AClient.SetPassword(AConfig.Mail_SenderMailPWD());
    AClient.SetMailFromName(AConfig.Mail_SenderName());
    AClient.SetMailFrom(AConfig.Mail_SenderMailAddress());
    AClient.SetMailTo(AFields.To.trimmed());
    AClient.SetSubject(AFields.Subject.trimmed());
    // The "\r" characters go first, so "a\r\nb" becomes the lines "a" and "b". The copy is needed
    // because remove changes the string in place.
    AClient.SetBody(QString(AFields.Body).remove('\r').split('\n'));
    AClient.SetSSLConnection(AConfig.Mail_UseTLS());
    AClient.SetMailCC(AFields.CC.trimmed());
    AClient.SetMailBCC(AFields.BCC.trimmed());
    for (const QString& path : AFields.Attachments)
        if (QFileInfo(path).isFile()) AClient.Attachments() << path;
}

QString AppendOwnerAddress(const QString& ATo, const QString& AAddress) {
    const QString to = ATo.trimmed();
    const QString address = AAddress.trimmed();
    if (address.isEmpty()) return to;
    if (to.isEmpty()) return address;
    if (to.contains(address, Qt::CaseInsensitive)) return to;
    return to + QStringLiteral("; ") + address;
}
