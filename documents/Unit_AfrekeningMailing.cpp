/*
 * Mails each owner his settlement with the global cost list attached, either to all owners in one
 * run or to one owner through the review dialog. Both ways check addresses and files first, build
 * the mail with PrepareMail, and after a mail has gone call Record and then KeepRecords, which
 * puts the new mail number and date on disk. The mail number in the owner's record is the state
 * that ties runs together: a value other than 0 keeps him out of a run for owners not yet mailed.
 * Files, settings, dialog, sending and saving are reached through the surroundings object, while
 * the registers come from the model context.
 */
#include "Unit_AfrekeningMailing.h"

#include "Unit_Config.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_GlobaleKostenRekening.h"
#include "Unit_Helpers.h"
#include "Unit_IndividueleAfrekening.h"
#include "Unit_IndySecureMailClient.h"
#include "Unit_Leveranciers.h"
#include "Unit_MailBody.h"
#include "Unit_ModelContext.h"
#include "Unit_StepBoundary.h"
#include "Unit_VME.h"

#include <QFileInfo>

namespace {

const QString kHeader = QStringLiteral("Afrekeningen");
const QString kCannotSend = QStringLiteral("Kan afrekening niet versturen.");
// Each box that stops a mailing says where the user puts it right.
const QString kNoAgentAddress = QStringLiteral("Het e-mail adres van de syndicus is niet ingevuld!\r"
                                               "Vul het in bij Fiches > Leveranciers, leverancier "
                                               "\"SYNDICUS\", veld \"E-mail\".");
const QString kMakeGlobalList =
    QStringLiteral("Maak ze eerst aan in \"Overzicht Afrekeningen\" met de knop \"Globaal\".");

// The isFile test turns down a folder that happens to have the name.
bool FileExists(const QString& AFileName) {
    return !AFileName.isEmpty() && QFileInfo(AFileName).isFile();
}

QString Who(const TEigenaar& AEigenaar) {
    return QLatin1Char('[') + AEigenaar.ID() + QStringLiteral("] - ") + AEigenaar.Titel();
}

QString AddressOf(const TEigenaar& AEigenaar) {
    return AEigenaar.MailAddress(1).trimmed();
}

} // namespace

void TAfrekeningMailSurroundings::Send(TSSLEmail& AClient) {
    AClient.SendEmail();
}

// Spaces around the stored choice and its letter case do not matter; every other text, an empty
// one included, means no mail.
bool WantsMail(const TEigenaar& AEigenaar) {
    return AEigenaar.Communicatie().trimmed().compare(QStringLiteral("Per e-mail"), Qt::CaseInsensitive) == 0;
}

// The agent is kept among the suppliers under the key "0". Callers test the answer for null.
const TLeverancier* TAfrekeningMailing::Agent() const {
    return FContext.Leveranciers().Supplier(QStringLiteral("0"));
}

// The association's own supplier record has its ID with a minus sign as key: ID 12 is looked up as
// "-12". Null without an active association.
const TLeverancier* TAfrekeningMailing::Association() const {
    const TVME* vme = FContext.ActiveVME();
    return vme ? FContext.Leveranciers().Supplier(QLatin1Char('-') + QString::number(vme->ID())) : nullptr;
}

// Empty when there is no agent record; both ways of sending stop on that, since this address is
// the BCC of each prepared mail.
QString TAfrekeningMailing::AgentAddress() const {
    const TLeverancier* agent = Agent();
    return agent ? agent->MailAddress(1).trimmed() : QString();
}

QString TAfrekeningMailing::AssociationName() const {
    // Without a supplier record of its own the association's name stands in.
    const TLeverancier* own = Association();
    QString name = own                    ? own->Naam().trimmed()
                   : FContext.ActiveVME() ? FContext.ActiveVME()->Naam().trimmed()
                                          : QString();
    // Only a prefix followed by a space goes: "VME Zonnehof" becomes "Zonnehof", while "VMEZ"
    // stays whole.
    if (name.left(4).compare(QStringLiteral("VME "), Qt::CaseInsensitive) == 0) name = name.mid(4).trimmed();
    return name;
}

// Needs an active year, which is dereferenced without a test. The name is worked out afresh from
// the owner's present data, so it can differ from the file name in his record; CheckCandidate
// compares the two.
QString TAfrekeningMailing::AfrekeningPdf(const TEigenaar& AEigenaar) const {
    return FileNameIndividueleAfrekening(FSurroundings.YearFolder(), *FContext.ActiveBoekjaar(),
                                         FContext.Eigenaars(), AEigenaar) +
           QStringLiteral(".pdf");
}

QString TAfrekeningMailing::GlobalListPdf() const {
    return GlobaleKostenRekeningBase(FSurroundings.YearFolder(), *FContext.ActiveBoekjaar()) +
           QStringLiteral(".pdf");
}

QStringList TAfrekeningMailing::Signature() const {
    const QString configured = FSurroundings.Config().Mail_Signature();
    // A signature from the settings replaces the built one completely. Carriage returns are
    // removed first, so that text with Windows line ends splits into clean lines.
    if (!configured.isEmpty()) return QString(configured).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    const TLeverancier* agent = Agent();
    const TVME* vme = FContext.ActiveVME();
    // Joins only the parts that hold text, so an address without a box number gets no stray space:
    // "Kerkstraat", "5" and "" give "Kerkstraat 5".
    auto joined = [](const QStringList& AParts) {
        QStringList parts;
        for (const QString& part : AParts)
            if (!part.trimmed().isEmpty()) parts << part.trimmed();
        return parts.join(QLatin1Char(' '));
    };
    // The list has seven lines in every case; a missing agent or association leaves its lines
    // empty, or just "KBO " for the number.
    return {agent ? agent->Zaakvoerder() : QString(),
            agent ? agent->TelNummer(1) : QString(),
            AssociationName(),
            QStringLiteral("KBO ") + (vme ? vme->KBO() : QString()),
            vme ? joined({vme->Straat(), vme->Nr(), vme->Bus()}) : QString(),
            vme ? joined({vme->PostCode(), vme->Woonplaats()}) : QString(),
            AgentAddress()};
}

// Builds the mail without sending or recording anything, so it can be called freely. An active
// association and an active year are needed. Errors while building are left to the caller:
// SendToAll ends its run on them, SendToOwner shows the program's own errors in a box.
TAfrekeningMail TAfrekeningMailing::PrepareMail(const TEigenaar& AEigenaar) const {
    const TConfig& config = FSurroundings.Config();
    const TLeverancier* own = Association();
    TAfrekeningMail mail;
    mail.FromName = config.Mail_SenderName();
    mail.From = config.Mail_SenderMailAddress();
    mail.To = AddressOf(AEigenaar);
    mail.BCC = AgentAddress();
    // The subject carries the full name, with a leading "VME " if there is one; AssociationName
    // would cut that off.
    mail.Subject = (own ? own->Naam().trimmed() : FContext.ActiveVME()->Naam().trimmed()) +
                   QStringLiteral(" - Afrekening Einde Boekjaar");
    mail.Attachments = {AfrekeningPdf(AEigenaar), GlobalListPdf()};
    QStringList lines = ReadMailTemplate(FSurroundings.TemplateFile());
    // The signature is added before the body is built, so its lines go through BuildMailBody
    // together with the template's.
    lines << QString() << QString() << Signature();
    mail.BodyLines =
        BuildMailBody(lines, MailBodyValues(FContext, AEigenaar, Agent())).split(QLatin1Char('\n'));
    return mail;
}

// Tests in the order the user has to put things right: first a settlement must exist, then a valid
// address, then the document. Only the first problem is reported.
QString TAfrekeningMailing::CheckCandidate(const TEigenaar& AEigenaar) const {
    if (AEigenaar.Afrekening().VolgNr() == 0)
        return QStringLiteral("Afrekening van eigenaar ") + Who(AEigenaar) +
               QStringLiteral(" is nog niet aangemaakt!");
    if (!IsValidMailAddress(AddressOf(AEigenaar)))
        return QStringLiteral("Het e-mail adres van eigenaar ") + Who(AEigenaar) +
               QStringLiteral(" is niet correct!");
    // A file at his name that his record does not name (made before a rename, or before
    // another owner took the same name) is not the settlement he was last given.
    const QString pdf = AfrekeningPdf(AEigenaar);
    if (!FileExists(pdf) ||
        QFileInfo(pdf).fileName().compare(AEigenaar.Afrekening().PDFFile(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Afrekening van ") + Who(AEigenaar) + QStringLiteral(" niet gevonden!") +
               QLatin1Char('\r') + QLatin1Char('(') + pdf + QLatin1Char(')');
    return QString();
}

// Changes the record in memory only; KeepRecords has to follow to bring it to disk. The number
// counts the mails to this owner: 0 becomes 1 at the first and 2 when he is mailed again.
void TAfrekeningMailing::Record(TEigenaar& AEigenaar) {
    AEigenaar.Afrekening().SetMailNr(AEigenaar.Afrekening().MailNr() + 1);
    AEigenaar.Afrekening().SetMailDate(Now());
}

// Expects Record to have been called for each owner passed. A failed save does not leave as an
// exception but as false, because the mail has already gone and the caller must still be able to
// close its run in order.
bool TAfrekeningMailing::KeepRecords(const std::vector<const TEigenaar*>& AMailed) {
    if (AMailed.empty()) return true;
    try {
        FSurroundings.SaveAfrekeningRowsNow(AMailed);
        StepBoundary(TStepBoundary::MailRecorded);
        return true;
    } catch (const std::exception& e) {
        // The record stays in memory and is flagged as a pending change, so a later save can still
        // write it.
        FSurroundings.MarkAfrekeningModified();
        QString text = QStringLiteral("De afrekening werd verzonden, maar dat kon niet worden bewaard voor:");
        for (const TEigenaar* owner : AMailed)
            text += QLatin1Char('\r') + QStringLiteral("   ") + Who(*owner);
        text += QLatin1Char('\r') +
                QStringLiteral("Bewaar de gegevens voor u afsluit; anders krijgen zij hun afrekening bij "
                               "een volgende verzending opnieuw.");
        ShowDlg(kHeader, QStringLiteral("Verzending niet bewaard."), FailureText(text, ReasonOf(e)), mtError,
                Btn(mbClose));
        return false;
    }
}

// Runs in two phases. First the whole list is checked and any problem ends the call with 0 before
// a single mail has gone; only then are the candidates mailed one by one. Cancelling or a failure
// halfway does not undo the mails before it, and the answer still counts those.
int TAfrekeningMailing::SendToAll(bool AOnlyNotSent) {
    if (ShowDlg(kHeader, QStringLiteral("Afrekeningen aan alle eigenaars versturen?"), QString(),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes)
        return 0;
    const QString agentAddress = AgentAddress();
    if (agentAddress.isEmpty()) {
        ShowDlg(kHeader, kCannotSend, kNoAgentAddress, mtError, Btn(mbClose));
        return 0;
    }
    TEigenaars& owners = FContext.Eigenaars();
    std::vector<std::pair<int, TEigenaar*>> candidates; // position in the owner list, owner
    bool anyWantsMail = false;
    for (int i = 0; i < owners.Count(); ++i) {
        TEigenaar* owner = owners.Eigenaar(i);
        if (owner->IsExEigenaar() || !WantsMail(*owner)) continue;
        // Set before the filter on mails already sent, so that "nobody wants mail" and "everybody
        // has been mailed" can be told apart when no candidate is left.
        anyWantsMail = true;
        if (AOnlyNotSent && owner->Afrekening().MailNr() != 0) continue;
        // One owner who fails the check stops the mailing for all. Owners skipped above are not
        // checked, so their missing documents hold nobody up.
        if (const QString problem = CheckCandidate(*owner); !problem.isEmpty()) {
            ShowDlg(kHeader, kCannotSend, problem, mtError, Btn(mbClose));
            return 0;
        }
        candidates.emplace_back(i + 1, owner);
    }
    // Nobody to mail because nobody asked for mail is not "all sent": nothing ever was.
    if (!anyWantsMail) {
        ShowDlg(kHeader,
                QStringLiteral("Geen enkele eigenaar ontvangt zijn afrekening per e-mail.") +
                    QLatin1Char('\r'),
                QStringLiteral(
                    "Er werd niets verzonden: bij geen enkele eigenaar staat \"Gewone Communicatie\" op "
                    "\"Per e-mail\". Stel dit per eigenaar in bij Fiches > Eigenaars, met zijn adres bij "
                    "\"E-mail:\"."),
                mtInformation, Btn(mbOK));
        return 0;
    }
    if (candidates.empty()) {
        ShowDlg(kHeader, QStringLiteral("Alle Afrekeningen zijn reeds verzonden!") + QLatin1Char('\r'),
                QString(), mtInformation, Btn(mbOK));
        return 0;
    }
    // One test is enough for the run, as the same list is attached to each owner's mail.
    const QString globalPdf = GlobalListPdf();
    if (!FileExists(globalPdf)) {
        ShowDlg(kHeader, kCannotSend,
                QStringLiteral("Globale kostenlijst niet gevonden!") + QLatin1Char('\r') + QLatin1Char('(') +
                    globalPdf + QLatin1Char(')') + QLatin1Char('\r') + kMakeGlobalList,
                mtError, Btn(mbClose));
        return 0;
    }

    const TConfig& config = FSurroundings.Config();
    TSSLEmail client(config.Mail_SMTPServer(), config.Mail_SMTPPort(), config.Mail_SenderMailAddress(),
                     config.Mail_SenderMailPWD());
    client.SetMailFromName(config.Mail_SenderName());
    client.SetMailFrom(config.Mail_SenderMailAddress());
    // The same TLS choice as the send dialog, so that a mailing never behaves
    // differently from reviewing the same mail.
    client.SetSSLConnection(config.Mail_UseTLS());

    int mailed = 0;
    bool sendAll = false;
    bool unkept = false; // a record that could not be kept stops the run
    QString failure;
    // Declared outside the try block because the reports after it need to know where the loop
    // stopped.
    size_t current = 0; // the candidate being mailed when a failure ends the run
    // Each owner's record is on disk as soon as his mail went, before the next one goes: a
    // crash halfway mails nobody twice at the next "Only Not Sent".
    const auto keep = [&](TEigenaar& AOwner) {
        Record(AOwner);
        ++mailed;
        // The mail is counted before the save is tried: it has gone, whether or not its record
        // reaches the disk.
        unkept = !KeepRecords({&AOwner});
    };
    try {
        // The step to the next candidate comes before the test of unkept. If the record of the
        // second of four cannot be kept, current already stands at index 2 and the report names
        // the third and fourth. An exception skips the step, so current then still points at the
        // owner whose mail failed.
        for (; current < candidates.size() && !unkept; ++current) {
            const auto& [position, owner] = candidates[current];
            if (AddressOf(*owner).isEmpty()) continue;
            TAfrekeningMail mail = PrepareMail(*owner);
            if (!sendAll) {
                // "Alles verzenden" sends this owner's mail as the user left it in the
                // dialog: an address put right or a line added is not lost.
                const int answer =
                    FSurroundings.ReviewMail(mail, owner->Titel(), position, int(candidates.size()));
                // The dialog has already sent the mail, so it is only recorded here; going on to
                // the client would send it twice.
                if (answer == mrOk) {
                    keep(*owner);
                    continue;
                }
                // Cancel ends the run without a report. The mails before it stay recorded.
                if (answer == mrCancel) break;
                // Any other answer passes over this owner only. His mail number does not change,
                // so a later run for owners not yet mailed takes him up again.
                if (answer != mrYesToAll) continue;
                sendAll = true;
            }
            // One client serves the whole run, so each field that differs per mail is set again,
            // an empty CC too; otherwise the previous owner's value would go along.
            client.SetSubject(mail.Subject);
            client.SetMailBCC(mail.BCC);
            client.SetMailTo(mail.To);
            client.SetMailCC(mail.CC);
            client.Attachments() = mail.Attachments;
            client.SetBody(mail.BodyLines);
            FSurroundings.Send(client);
            // Reached only when Send did not raise, so a failed mail is never recorded as sent.
            keep(*owner);
        }
    } catch (const std::exception& e) {
        failure = ReasonOf(e);
    }
    // When the last candidate's record was the one not kept, nobody is left to name and this box
    // stays away; KeepRecords has already told the user.
    if (unkept && current < candidates.size()) {
        QString text = QStringLiteral("De verzending werd gestopt omdat ze niet kon worden bewaard.") +
                       QLatin1Char('\r') + QStringLiteral("Niet verzonden naar:");
        for (size_t i = current; i < candidates.size(); ++i)
            if (!AddressOf(*candidates[i].second).isEmpty())
                text += QLatin1Char('\r') + QStringLiteral("   ") + Who(*candidates[i].second);
        ShowDlg(kHeader, kCannotSend, text, mtError, Btn(mbClose));
    }
    if (!failure.isEmpty()) {
        // The user must know whom the failure stopped at and who still waits for his mail.
        QString text = QStringLiteral("De afrekening van ") + Who(*candidates[current].second) +
                       QStringLiteral(" werd niet verzonden:") + QLatin1Char('\r') + failure +
                       QLatin1Char('\r') + QLatin1Char('\r') + QStringLiteral("Niet verzonden naar:");
        for (size_t i = current; i < candidates.size(); ++i)
            if (!AddressOf(*candidates[i].second).isEmpty())
                text += QLatin1Char('\r') + QStringLiteral("   ") + Who(*candidates[i].second);
        ShowDlg(kHeader, kCannotSend, text, mtError, Btn(mbClose));
    }
    return mailed;
}

// Does not look at the mail number, so an owner can be mailed again this way. Each test that fails
// shows its own box and answers false with nothing changed.
bool TAfrekeningMailing::SendToOwner(const QString& AID) {
    if (AgentAddress().isEmpty()) {
        MessageDlg(kNoAgentAddress, mtError, Btn(mbClose));
        return false;
    }
    // A blank ID is not looked up at all and ends in the same message as an unknown one.
    TEigenaar* owner = AID.trimmed().isEmpty() ? nullptr : FContext.Eigenaars().Owner(AID.trimmed());
    // An ex-owner's settlement is his final one, mailed from the sale.
    if (!owner || owner->IsExEigenaar()) {
        MessageDlg(QStringLiteral("Eigenaar is onbekend!"), mtError, Btn(mbClose));
        return false;
    }
    // Every owner's address is checked, also of one who asked for paper: a mail to
    // an address that cannot be right never goes out.
    QString problem = WantsMail(*owner) ? CheckCandidate(*owner)
                      : IsValidMailAddress(AddressOf(*owner))
                          ? QString()
                          : QStringLiteral("Het e-mail adres van eigenaar ") + Who(*owner) +
                                QStringLiteral(" is niet correct!");
    if (!problem.isEmpty()) {
        ShowDlg(kHeader, kCannotSend, problem, mtError, Btn(mbClose));
        return false;
    }
    const QString globalPdf = GlobalListPdf();
    if (!FileExists(globalPdf)) {
        ShowDlg(kHeader,
                QStringLiteral("Globale kostenlijst niet gevonden!") + QLatin1Char('\r') + QLatin1Char('(') +
                    globalPdf + QLatin1Char(')') + QLatin1Char('\r') + kMakeGlobalList,
                QString(), mtError, Btn(mbClose));
        return false;
    }
    TAfrekeningMail mail;
    // Building the mail can raise one of the program's own errors, which is shown here as the
    // reason; other exceptions go on to the caller.
    try {
        mail = PrepareMail(*owner);
    } catch (const EMervaloError& e) {
        ShowDlg(kHeader, kCannotSend, e.Message(), mtError, Btn(mbClose));
        return false;
    }
    // Replaces the sender name from the settings that PrepareMail filled in: a single mail goes
    // out under the association's name.
    mail.FromName = AssociationName();
    // Position and count are 0 because there is no series to step through. Only mrOk means that
    // the dialog sent the mail.
    if (FSurroundings.ReviewMail(mail, owner->Titel(), 0, 0) != mrOk) return false;
    Record(*owner);
    // The answer is not needed: the mail has gone either way, and KeepRecords itself reports a
    // save that failed.
    KeepRecords({owner});
    return true;
}
