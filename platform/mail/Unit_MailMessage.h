#pragma once
// A mail as the program composes it, and its MIME form.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "Unit_MailError.h"

// A mail as the program composes it; BuildMimeMessage turns it into the bytes
// an SMTP server receives. Bcc recipients never appear in the message itself:
// they are only envelope recipients.
struct TMailMessage {
    QString FromName;
    QString FromAddress;
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    QString Subject;
    QStringList BodyLines;
    QStringList Attachments; // full paths, sent in this order
};

// Every address of the envelope: To, then Cc, then Bcc, duplicates removed.
QStringList EnvelopeRecipients(const TMailMessage& AMessage);

// Refuses a header value holding CR, LF or another control character, so data
// from the workbooks can never add a header line.
void CheckHeaderValue(const QString& AField, const QString& AValue);

// The one rule for a mail address, checked when owners are checked before a mailing
// and again when the message is built: one "@" with something before it, a domain
// with a "." and a part after it, ASCII only (the envelope goes out without
// SMTPUTF8), no blanks, control characters or the characters <>"(),;:[]\.
// Answers why an address fails, in Dutch; empty when it passes.
QString MailAddressProblem(const QString& AAddress);
bool IsSendableMailAddress(const QString& AAddress);
// Where the user fills in the address his mails go out from, as a refused one tells him.
inline const QString cSenderAddressPlace =
    QStringLiteral("Het adres van de afzender vult u in bij Menu > Instellingen... > Mail Settings > "
                   "E-mailadres.");

// A list of addresses as the client reads it: split on "," when there is one, else
// on ";"; parts trimmed, empty parts dropped.
QStringList SplitMailAddresses(const QString& AText);

// RFC 2047 encoded-words (UTF-8, base64) when the text is not plain ASCII;
// the text itself otherwise.
QByteArray EncodeHeaderText(const QString& AText);

// The MIME type the attachment is announced with, from the file's extension.
QByteArray MimeTypeForFile(const QString& AFileName);

// The complete message, CR LF line ends. Without attachments a single
// text/plain part in base64; with attachments multipart/mixed with a
// quoted-printable text part and one base64 part per file. Raises EMailError
// for a bad header value or address and for an attachment that cannot be read.
QByteArray BuildMimeMessage(const TMailMessage& AMessage,
                            const QDateTime& ADate = QDateTime::currentDateTime());

QByteArray QuotedPrintable(const QByteArray& AText);
