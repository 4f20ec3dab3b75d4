/*
 * Sends one finished message over SMTP with libcurl and turns a failure into a Dutch EMailError.
 * SendSmtp checks the settings before it opens anything, sets up one curl handle and runs it to
 * the end, blocking its caller. Meanwhile curl calls back into ReadMessage for the message bytes
 * and into Trace for the protocol lines; Trace leaves the server's last refusal in TSession, where
 * SendSmtp finds it for the error text. TlsModeFor is applied by the caller, as the settings
 * already carry the TLS mode.
 */
#include "Unit_SmtpClient.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "Unit_MailError.h"

namespace {

// Read position in a message that stays the caller's; Data only points to it, so the message must
// outlive the transfer.
struct TUpload {
    const QByteArray* Data;
    qsizetype Offset = 0;
};

// Copies at most what the buffer holds and moves Offset along. Once everything is handed over,
// left is 0 and so is the result, which tells curl that the message is complete.
size_t ReadMessage(char* ABuffer, size_t ASize, size_t ACount, void* AUser) {
    auto* upload = static_cast<TUpload*>(AUser);
    const size_t room = ASize * ACount;
    const size_t left = size_t(upload->Data->size() - upload->Offset);
    const size_t n = left < room ? left : room;
    std::memcpy(ABuffer, upload->Data->constData() + upload->Offset, n);
    upload->Offset += qsizetype(n);
    return n;
}

// State that Trace carries from one protocol line to the next. InAuth is true from the AUTH
// command until the server's final answer to it, and the client's lines are masked during that
// time.
struct TSession {
    std::function<void(const QString&)> Log;
    QString LastReply; // the server's last refusal, for error texts
    QString Pending;   // lines of a multi-line reply being collected
    bool InAuth = false;
};

// Only protocol lines are handled; message content and raw TLS data come under other types and
// stay out of the log. The result must be 0, as libcurl asks of a debug callback.
int Trace(CURL*, curl_infotype AType, char* AData, size_t ASize, void* AUser) {
    auto* session = static_cast<TSession*>(AUser);
    if (AType != CURLINFO_HEADER_IN && AType != CURLINFO_HEADER_OUT) return 0;
    const QString text = QString::fromUtf8(AData, qsizetype(ASize));
    for (QString line : text.split("\r\n", Qt::SkipEmptyParts)) {
        line.remove('\n');
        // Collects reply text without its code: "550-No such" and "550 user" build up "No such
        // user", and the last line stores it as "550 No such user". A bare three-character line
        // also ends a reply, and the length test keeps at(3) within the line.
        if (AType == CURLINFO_HEADER_IN) {
            // "250-..." continues a reply, "250 ..." ends it.
            session->Pending += (session->Pending.isEmpty() ? "" : " ") + line.mid(4);
            if (line.size() < 4 || line.at(3) != '-') {
                // Only a refusal (4xx, 5xx) explains a failure; the goodbye after it does not.
                if (line.startsWith('4') || line.startsWith('5'))
                    session->LastReply = line.left(3) + " " + session->Pending;
                session->Pending.clear();
                // 334 asks for the next step of the login, so what the client sends after it is
                // still secret; any other final reply, such as 235 or 535, ends the exchange.
                if (session->InAuth && !line.startsWith("334")) session->InAuth = false;
            }
            if (session->Log) session->Log(QStringLiteral("S: ") + line);
        } else if (session->Log) {
            session->Log(QStringLiteral("C: ") + RedactClientLine(line, session->InAuth));
        } else {
            // The text is dropped, but the call still sets InAuth, so the state moves the same way
            // with or without a log.
            RedactClientLine(line, session->InAuth);
        }
    }
    return 0;
}

// curl_global_init must run before the first handle is made and is not safe to run from several
// threads at once in every libcurl build, hence call_once.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlDeleter {
    void operator()(CURL* ACurl) const { curl_easy_cleanup(ACurl); }
};
struct TListDeleter {
    void operator()(curl_slist* AList) const { curl_slist_free_all(AList); }
};

} // namespace

// Only port 587 starts in clear and upgrades; with TLS on, 465 and also 25 get TLS from the first
// byte.
TSmtpTls TlsModeFor(bool AUseTls, int APort) {
    if (!AUseTls) return TSmtpTls::None;
    return APort == 587 ? TSmtpTls::StartTls : TSmtpTls::Implicit;
}

// Answers a clause without capital or full stop, because SendSmtp places it inside "De mail werd
// niet verzonden: %1."; keep new cases in that form.
QString SmtpFailureText(int ACode, const QString& AServer, int APort) {
    const QString server = QStringLiteral("%1 (poort %2)").arg(AServer).arg(APort);
    switch (CURLcode(ACode)) {
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("de mailserver %1 biedt geen STARTTLS aan, en de mail wordt niet onversleuteld "
                              "verzonden")
            .arg(server);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("de mailserver \"%1\" werd niet gevonden; kijk de naam van de server na in de "
                              "instellingen")
            .arg(AServer);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral(
                   "er kon geen verbinding gemaakt worden met de mailserver %1; kijk de server en de "
                   "poort na in de instellingen")
            .arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("de mailserver %1 antwoordde niet op tijd").arg(server);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("het certificaat van de mailserver %1 kon niet nagekeken worden (onbekende "
                              "uitgever, verlopen of voor een andere naam); de mail wordt niet over een "
                              "onbetrouwbare verbinding verzonden")
            .arg(server);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("de beveiligde verbinding (TLS) met de mailserver %1 mislukte; kijk na of de "
                              "poort bij de keuze \"Gebruik TLS/SSL\" past")
            .arg(server);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral(
                   "de mailserver %1 weigerde de aanmelding; kijk het adres en het wachtwoord van de "
                   "afzender na in de instellingen")
            .arg(server);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("de verbinding met de mailserver %1 werd verbroken of de server weigerde de "
                              "mail")
            .arg(server);
    case CURLE_READ_ERROR:
        return QStringLiteral("de mail kon niet gelezen worden om te verzenden");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("er was niet genoeg geheugen");
    // Takes in refusals of the sender, a recipient or the content, where the server's reply that
    // SendSmtp adds says more than the code does.
    default:
        return QStringLiteral("de mailserver %1 nam de mail niet aan").arg(server);
    }
}

// Keeps the mechanism and hides the rest: "AUTH PLAIN abc" becomes "AUTH PLAIN ****". Later client
// lines are hidden whole while AInAuth is set; this function only sets the flag, and Trace clears
// it on the server's answer.
QString RedactClientLine(const QString& ALine, bool& AInAuth) {
    if (ALine.startsWith(QStringLiteral("AUTH "), Qt::CaseInsensitive)) {
        AInAuth = true;
        return ALine.section(' ', 0, 1) + QStringLiteral(" ****");
    }
    return AInAuth ? QStringLiteral("****") : ALine;
}

void SendSmtp(const TSmtpSettings& ASettings, const QString& AEnvelopeFrom, const QStringList& ARecipients,
              const QByteArray& AMessage) {
    if (ASettings.Server.trimmed().isEmpty())
        throw EMailError(QStringLiteral("Er is geen SMTP-server ingesteld."));
    if (ASettings.Port <= 0 || ASettings.Port > 65535)
        throw EMailError(QStringLiteral("Ongeldige SMTP-poort: %1").arg(ASettings.Port));
    // A user name alone is no login: servers that take mail without one (a relay in
    // the office) get the mail in clear. A password never travels in clear.
    const bool login = !ASettings.Password.isEmpty();
    // Checked before any connection is made, so the password cannot leave the machine on this
    // path.
    if (login && ASettings.Tls == TSmtpTls::None)
        throw EMailError(QStringLiteral(
            "De mail werd niet verzonden: zonder TLS zou het wachtwoord onversleuteld verzonden worden. "
            "Zet \"Gebruik TLS/SSL\" aan in de instellingen, of laat het wachtwoord leeg wanneer de "
            "mailserver "
            "geen aanmelding vraagt."));
    if (ARecipients.isEmpty()) throw EMailError(QStringLiteral("De mail heeft geen ontvanger."));

    GlobalInit();
    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) throw EMailError(QStringLiteral("De mailverbinding kan niet gestart worden."));
    CURL* c = curl.get();

    const QByteArray scheme = ASettings.Tls == TSmtpTls::Implicit ? "smtps://" : "smtp://";
    const QByteArray url =
        scheme + ASettings.Server.trimmed().toUtf8() + ":" + QByteArray::number(ASettings.Port);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Limits the handle to mail, whatever the URL built from the settings holds.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS; the weaker
    // CURLUSESSL_TRY would go on in clear, with the password.
    if (ASettings.Tls == TSmtpTls::StartTls) curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // The first option checks the certificate's chain, the second that it was issued for this
    // server's name; either one alone would accept the wrong server.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = ASettings.CAFile.toLocal8Bit();
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(ASettings.ConnectTimeoutMs));
    // A server that stops answering mid-way must not hold the program forever.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte per second for 120 seconds ends the transfer with CURLE_OPERATION_TIMEDOUT.
    // There is no limit on the total time, so a large mail on a slow line can finish.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
    // Keeps libcurl from using signals for its timeouts, which would not go well with other
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    const QByteArray user = ASettings.UserName.toUtf8();
    const QByteArray password = ASettings.Password.toUtf8();
    if (login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = "<" + AEnvelopeFrom.toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, TListDeleter> recipients;
    for (const QString& address : ARecipients) {
        const QByteArray rcpt = "<" + address.toUtf8() + ">";
        // Appending copies the string, so rcpt may go at the end of the loop. On failure the
        // result is null and the old list still belongs to recipients, which frees it as the
        // exception passes.
        curl_slist* grown = curl_slist_append(recipients.get(), rcpt.constData());
        if (!grown) throw EMailError(QStringLiteral("Geen geheugen voor de ontvangers."));
        // From the second address on, grown is the same head pointer that recipients already
        // holds; reset without release would free the list just extended.
        recipients.release();
        recipients.reset(grown);
    }
    // curl keeps this pointer and makes no copy, so recipients must live through the transfer.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    // Every recipient must be accepted, or the mail is not sent at all.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 0L);

    TUpload upload{&AMessage};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // With the size known beforehand, curl can announce it to a server that supports SIZE, which
    // may then refuse a mail that is too large before receiving it.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(AMessage.size()));

    TSession session;
    session.Log = ASettings.Log;
    // Needed even without a log: curl calls the debug function only in verbose mode, and Trace is
    // what fills LastReply.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Trace);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &session);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        // curl does not fill the buffer for every error; the general text for the code then takes
        // its place.
        const QString technical = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        QString text = QStringLiteral("De mail werd niet verzonden: %1.")
                           .arg(SmtpFailureText(int(rc), ASettings.Server.trimmed(), ASettings.Port));
        // Without STARTTLS the failure is something the server did not offer, so a refusal it sent
        // would only distract from that.
        if (!session.LastReply.isEmpty() && rc != CURLE_USE_SSL_FAILED)
            text += QStringLiteral("\nAntwoord van de server: %1").arg(session.LastReply);
        throw EMailError(FailureText(text, technical));
    }
}
