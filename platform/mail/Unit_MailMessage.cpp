/*
 * Turns a TMailMessage into the bytes of a MIME mail, with the checks and encoders this needs.
 * BuildMimeMessage first refuses bad header values and addresses, then writes the headers, and
 * reads attachments last, so an EMailError leaves the caller without a partial message. Addresses
 * are written unencoded and rely on MailAddressProblem having passed them; the sender's name and
 * the subject go through CheckHeaderValue and are encoded where they are not plain ASCII. Bcc
 * addresses are checked and counted as recipients, but get no header.
 */
#include "Unit_MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QByteArray kCrLf = "\r\n";

// Code 127 fails here while control characters below 32 pass; CheckHeaderValue and
// EncodeHeaderText test for those themselves.
bool IsAscii(const QString& AText) {
    for (QChar c : AText)
        if (c.unicode() > 126) return false;
    return true;
}

// Base64 cut into lines of 76 characters, as MIME asks.
QByteArray Base64Lines(const QByteArray& AData) {
    const QByteArray encoded = AData.toBase64();
    QByteArray out;
    // Two bytes of line end per full line, plus two for a shorter last one: 100 bytes encode to
    // 136 characters, cut into 76 and 60, and fill exactly 136 + 2 + 2 = 140.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += kCrLf;
    }
    return out;
}

// Sixteen bytes from the system's generator become 32 hex digits, which need no escaping in a
// boundary or a Message-ID.
QByteArray RandomToken() {
    QByteArray bytes(16, '\0');
    for (auto& b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return bytes.toHex();
}

QByteArray FormatAddress(const QString& AName, const QString& AAddress) {
    if (AName.trimmed().isEmpty()) return AAddress.toUtf8();
    if (IsAscii(AName)) {
        QString quoted = AName;
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // put before a quote would itself be doubled and the quote would end the name early.
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        return "\"" + quoted.toUtf8() + "\" <" + AAddress.toUtf8() + ">";
    }
    return EncodeHeaderText(AName) + " <" + AAddress.toUtf8() + ">";
}

void CheckAddresses(const QString& AField, const QStringList& AList) {
    for (const QString& address : AList)
        if (const QString problem = MailAddressProblem(address); !problem.isEmpty())
            throw EMailError(
                QStringLiteral("Ongeldig e-mailadres in %1: \"%2\" (%3)").arg(AField, address, problem));
}

// RFC 2231: filename*=UTF-8''%xx for names that are not plain ASCII.
QByteArray DispositionFileName(const QString& AName) {
    // A quote or backslash would need escaping inside the quoted form, so such names take the
    // percent-encoded form too: a"b.pdf becomes UTF-8''a%22b.pdf.
    if (IsAscii(AName) && !AName.contains('"') && !AName.contains('\\'))
        return "filename=\"" + AName.toUtf8() + "\"";
    return "filename*=UTF-8''" + AName.toUtf8().toPercentEncoding();
}

QByteArray RfcDate(const QDateTime& ADate) {
    // The English day and month names RFC 5322 fixes, whatever the locale.
    const int offset = ADate.offsetFromUtc() / 60;
    // The sign is written apart from the digits, so hours and minutes are taken from the absolute
    // value: an offset of -90 minutes gives 90 / 60 = 1 and 90 % 60 = 30, written as -0130.
    const int absOffset = offset < 0 ? -offset : offset;
    return QLocale::c().toString(ADate, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           (offset < 0 ? "-" : "+") + QByteArray::number(absOffset / 60).rightJustified(2, '0') +
           QByteArray::number(absOffset % 60).rightJustified(2, '0');
}

} // namespace

// A tab is refused as well, being below 32. AField opens the Dutch sentence, so pass a phrase that
// can be its subject.
void CheckHeaderValue(const QString& AField, const QString& AValue) {
    for (QChar c : AValue)
        if (c.unicode() < 32 || c.unicode() == 127)
            throw EMailError(
                QStringLiteral("%1 bevat een regeleinde of stuurteken en wordt niet verzonden.").arg(AField));
}

QString MailAddressProblem(const QString& AAddress) {
    if (AAddress.isEmpty()) return QStringLiteral("het adres is leeg");
    for (QChar c : AAddress) {
        if (c.unicode() <= 32 || c.unicode() == 127)
            return QStringLiteral("het adres bevat een spatie, regeleinde of stuurteken");
        // Without SMTPUTF8 (which not every server offers) an envelope address is ASCII.
        if (c.unicode() > 126)
            return QStringLiteral("het adres bevat het teken \"%1\", dat niet in een e-mailadres kan staan")
                .arg(c);
        // These characters have a meaning of their own in address lists and in the <...> of the
        // SMTP commands; since addresses are written there without quoting, none may get through.
        if (QStringLiteral("<>\"(),;:[]\\").contains(c))
            return QStringLiteral("het adres bevat het teken \"%1\"").arg(c);
    }
    if (AAddress.count('@') != 1) return QStringLiteral("een adres heeft precies één \"@\"");
    const qsizetype at = AAddress.indexOf('@');
    if (at == 0) return QStringLiteral("voor de \"@\" staat niets");
    const QString domain = AAddress.mid(at + 1);
    const qsizetype dot = domain.lastIndexOf('.');
    if (dot <= 0 || dot == domain.size() - 1)
        return QStringLiteral("na de \"@\" staat geen domeinnaam zoals \"voorbeeld.be\"");
    return QString();
}

bool IsSendableMailAddress(const QString& AAddress) {
    return MailAddressProblem(AAddress).isEmpty();
}

// A comma anywhere decides the separator for the whole text: "a; b, c" gives "a; b" and "c", and
// the first then fails MailAddressProblem. Blank text gives an empty list.
QStringList SplitMailAddresses(const QString& AText) {
    QStringList parts;
    if (AText.contains(','))
        parts = AText.split(',');
    else if (AText.contains(';'))
        parts = AText.split(';');
    else
        parts << AText;
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty()) kept << part.trimmed();
    return kept;
}

// Compares without regard to case and keeps the first spelling, so someone in both To and Bcc gets
// one envelope entry, at the place of the To address.
QStringList EnvelopeRecipients(const TMailMessage& AMessage) {
    QStringList all;
    for (const QStringList* list : {&AMessage.To, &AMessage.Cc, &AMessage.Bcc})
        for (const QString& address : *list)
            if (!all.contains(address, Qt::CaseInsensitive)) all << address;
    return all;
}

QByteArray EncodeHeaderText(const QString& AText) {
    // Control characters never stand raw in a header: a line break there would start
    // a header of its own.
    bool plain = IsAscii(AText);
    for (QChar c : AText)
        if (c.unicode() < 32 || c.unicode() == 127) plain = false;
    if (plain) return AText.toUtf8();
    // Encoded-words of at most 75 characters, never splitting a character.
    QByteArray out;
    // UTF-8 bytes waiting for the next encoded-word; flush writes them as one word and starts a
    // folded line before each word but the first. Readers drop the white space between adjacent
    // encoded-words, so the fold adds nothing to the text.
    QByteArray chunk;
    auto flush = [&]() {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < AText.size(); ++i) {
        // A surrogate pair is taken as one piece, as half of it has no UTF-8 form; the loop then
        // skips its second half.
        QString one = AText.mid(i, AText.at(i).isHighSurrogate() ? 2 : 1);
        if (one.size() == 2) ++i;
        const QByteArray bytes = one.toUtf8();
        // Computes the base64 length the chunk would reach. At 45 bytes (47 / 3 * 4 = 60) it still
        // fits, at 46 (48 / 3 * 4 = 64) the chunk is flushed first; with 12 characters of wrapping
        // a word stays at 72.
        if ((chunk.size() + bytes.size() + 2) / 3 * 4 > 60) flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray MimeTypeForFile(const QString& AFileName) {
    static const QList<QPair<QString, QByteArray>> types = {
        {"pdf", "application/pdf"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"doc", "application/msword"},
        {"xls", "application/vnd.ms-excel"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"zip", "application/zip"},
    };
    // Only the part after the last dot counts, in lower case: "Scan.PDF" matches "pdf", and
    // "a.tar.gz" falls through to the general binary type.
    const QString suffix = QFileInfo(AFileName).suffix().toLower();
    for (const auto& [ext, type] : types)
        if (ext == suffix) return type;
    return "application/octet-stream";
}

QByteArray QuotedPrintable(const QByteArray& AText) {
    QByteArray out;
    int lineLength = 0;
    // Adds one piece without ever cutting it, so an escape such as =C3 stays on one line. The
    // limit of 75 leaves room for the "=" of the soft break, which makes 76.
    auto put = [&](const QByteArray& APiece) {
        if (lineLength + APiece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += APiece;
        lineLength += int(APiece.size());
    };
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const unsigned char c = uchar(AText.at(i));
        if (c == '\r' && i + 1 < AText.size() && AText.at(i + 1) == '\n') {
            // A blank before a line end must be encoded, or transports drop it.
            if (!out.isEmpty() && (out.endsWith(' ') || out.endsWith('\t')) && lineLength > 0) {
                // Takes the blank back out and puts its escape in its place, so "a " before a line
                // end becomes "a=20". Going through put keeps the length limit, as the escape is
                // two characters longer.
                const char last = out.back();
                out.chop(1);
                --lineLength;
                put(last == ' ' ? "=20" : "=09");
            }
            out += kCrLf;
            lineLength = 0;
            ++i;
        } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            put(QByteArray(1, char(c)));
        } else {
            // Also reached by a CR or LF that is not part of a CR LF pair, which becomes =0D or
            // =0A and so survives as data, and by the bytes of non-ASCII characters: "é" gives
            // =C3=A9.
            put("=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
        }
    }
    // For text that stops without a line end; BuildMimeMessage closes its text with CR LF, so its
    // calls do not get here.
    if (lineLength > 0 && (out.endsWith(' ') || out.endsWith('\t'))) {
        const char last = out.back();
        out.chop(1);
        out += last == ' ' ? "=20" : "=09";
    }
    return out;
}

QByteArray BuildMimeMessage(const TMailMessage& AMessage, const QDateTime& ADate) {
    CheckHeaderValue(QStringLiteral("De naam van de afzender"), AMessage.FromName);
    CheckHeaderValue(QStringLiteral("Het onderwerp"), AMessage.Subject);
    if (!IsSendableMailAddress(AMessage.FromAddress))
        throw EMailError(QStringLiteral("Ongeldig adres van de afzender: \"%1\". %2")
                             .arg(AMessage.FromAddress, cSenderAddressPlace));
    CheckAddresses(QStringLiteral("To"), AMessage.To);
    CheckAddresses(QStringLiteral("CC"), AMessage.Cc);
    CheckAddresses(QStringLiteral("BCC"), AMessage.Bcc);
    if (EnvelopeRecipients(AMessage).isEmpty())
        throw EMailError(QStringLiteral("De mail heeft geen ontvanger."));

    QByteArray head;
    head += "From: " + FormatAddress(AMessage.FromName, AMessage.FromAddress) + kCrLf;
    if (!AMessage.To.isEmpty()) head += "To: " + AMessage.To.join(", ").toUtf8() + kCrLf;
    if (!AMessage.Cc.isEmpty()) head += "Cc: " + AMessage.Cc.join(", ").toUtf8() + kCrLf;
    head += "Subject: " + EncodeHeaderText(AMessage.Subject) + kCrLf;
    head += "Date: " + RfcDate(ADate) + kCrLf;
    // The sender has passed the address check above, so there is exactly one "@" and the domain is
    // not empty.
    const QString domain = AMessage.FromAddress.section('@', 1);
    head += "Message-ID: <" + RandomToken() + "@" + domain.toUtf8() + ">" + kCrLf;
    head += "MIME-Version: 1.0" + kCrLf;

    const QByteArray text = AMessage.BodyLines.join("\r\n").toUtf8() + kCrLf;
    if (AMessage.Attachments.isEmpty()) {
        head += "Content-Type: text/plain; charset=UTF-8" + kCrLf;
        // The second line end makes the blank line that closes the headers; anything added after
        // it would be read as body.
        head += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
        return head + Base64Lines(text);
    }

    // The "=_" cannot occur in the encoded parts: quoted-printable follows "=" only with hex
    // digits or a line end, and base64 has no "_". A body line can therefore never pass for a
    // boundary.
    const QByteArray boundary = "=_Mervalo_" + RandomToken();
    head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrLf + kCrLf;
    QByteArray body = "This is a multi-part message in MIME format." + kCrLf;
    body += "--" + boundary + kCrLf;
    body += "Content-Type: text/plain; charset=UTF-8" + kCrLf;
    body += "Content-Transfer-Encoding: quoted-printable" + kCrLf + kCrLf;
    // The extra line end belongs to the boundary line that follows, not to the text.
    body += QuotedPrintable(text) + kCrLf;
    for (const QString& path : AMessage.Attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EMailError(FailureText(
                QStringLiteral("De bijlage \"%1\" kan niet worden gelezen.").arg(path), file.errorString()));
        const QByteArray data = file.readAll();
        const QString name = QFileInfo(path).fileName();
        static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1f\\x7f]"));
        // The real name is tested, while the message shows it with "?" for each control character,
        // so the error text itself stays readable on one line.
        CheckHeaderValue(
            QStringLiteral("De naam van bijlage \"%1\"").arg(QString(name).replace(controls, "?")), name);
        body += "--" + boundary + kCrLf;
        body += "Content-Type: " + MimeTypeForFile(name) + "; name=\"" +
                EncodeHeaderText(name).replace('"', "") + "\"" + kCrLf;
        body += "Content-Transfer-Encoding: base64" + kCrLf;
        body += "Content-Disposition: attachment; " + DispositionFileName(name) + kCrLf + kCrLf;
        body += Base64Lines(data);
    }
    // The two closing dashes mark the end of the last part; without them the multipart is
    // unfinished.
    body += "--" + boundary + "--" + kCrLf;
    return head + body;
}
