#pragma once
// What the send dialog shows and sends, without its widgets.
#include <QString>
#include <QStringList>

class TConfig;
class TSSLEmail;

// What the send dialog shows and sends, without its widgets.
struct TSendMailFields {
    QString To;
    QString CC;
    QString BCC;
    QString Subject;
    QString FromName;
    QString From;
    QString Body;
    QStringList Attachments; // full paths, in list order
};

enum class TSendMailField { None, To, Subject, Body };

// The fields of a new message: To and CC empty, the agent in BCC, the
// association's name as subject, the sender from the settings.
TSendMailFields NewMessageFields(const TConfig& AConfig, const QString& AVMEName);

// The first field that keeps the mail from going out, with its message; an
// empty message when the mail may be sent.
QString ValidateSendMail(const TSendMailFields& AFields, TSendMailField& AField);

// The client that sends the dialog's mail: server, port and login from the
// settings, always with the settings' sender (the dialog's From fields only
// show it), TLS as the settings ask; attachments whose file is gone are left out.
void FillSendMailClient(TSSLEmail& AClient, const TConfig& AConfig, const TSendMailFields& AFields);

// To after picking an owner with AAddress: the address alone when To is
// empty, appended with "; " unless To already holds it.
QString AppendOwnerAddress(const QString& ATo, const QString& AAddress);
