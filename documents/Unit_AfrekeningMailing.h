#pragma once
// The mailing of the settlements: one mail per owner, with its document.
#include <QString>
#include <QStringList>
#include <vector>

class TConfig;
class TEigenaar;
class TLeverancier;
class TModelContext;
class TSSLEmail;

// One settlement mail as the mailing prepares it.
struct TAfrekeningMail {
    QString FromName, From, To, CC, BCC, Subject;
    QStringList BodyLines;
    QStringList Attachments; // the settlement PDF, then the global cost list PDF
};

// What the mailing needs around the registers: files, the review dialog, the client's
// send and the save of the settlement rows. The window gives the real ones, tests
// their own.
class TAfrekeningMailSurroundings {
public:
    virtual ~TAfrekeningMailSurroundings() = default;
    virtual const TConfig& Config() const = 0;
    virtual QString YearFolder() const = 0;
    // The full name of the mail-body template.
    virtual QString TemplateFile() const = 0;
    // Shows the mail in the send dialog (which sends it itself on "Verzenden");
    // answers its modal result. APosition counts from 1 in the owner list. AMail comes
    // back as the dialog holds it when it closes, with what the user changed in it.
    virtual int ReviewMail(TAfrekeningMail& AMail, const QString& ATitel, int APosition, int ACount) = 0;
    // Sends with the prepared client; raises on any failure.
    virtual void Send(TSSLEmail& AClient);
    // Adds soAfrekening to the pending save options.
    virtual void MarkAfrekeningModified() = 0;
    // Writes the settlement rows of the owners just mailed over the workbook as it is on
    // disk and saves it at once, through the central save's own save; the other owners'
    // rows and every other pending change stay for the central save. Raises when the rows
    // did not reach the disk.
    virtual void SaveAfrekeningRowsNow(const std::vector<const TEigenaar*>& AMailed) = 0;
};

// The settlement mailing of the active year.
class TAfrekeningMailing {
public:
    TAfrekeningMailing(TModelContext& AContext, TAfrekeningMailSurroundings& ASurroundings)
        : FContext(AContext), FSurroundings(ASurroundings) {}

    // Every owner who is not an ex-owner, wants mail ("Per e-mail") and, with
    // AOnlyNotSent, has not been mailed yet: all checked first, then each reviewed or,
    // after "Alles verzenden", sent. Answers the number of mails recorded.
    int SendToAll(bool AOnlyNotSent);
    // The owner AID through the send dialog. Answers whether his mail was recorded.
    bool SendToOwner(const QString& AID);

    // The settlement PDF of an owner who is not an ex-owner.
    QString AfrekeningPdf(const TEigenaar& AEigenaar) const;
    // The global cost list PDF of the active year.
    QString GlobalListPdf() const;
    // Subject, sender, BCC, To, attachments and body of AEigenaar's mail.
    TAfrekeningMail PrepareMail(const TEigenaar& AEigenaar) const;

private:
    const TLeverancier* Agent() const;
    const TLeverancier* Association() const;
    QString AgentAddress() const;
    QString AssociationName() const;
    QStringList Signature() const;
    // The first failing test of a candidate as a message; empty when he may be mailed.
    QString CheckCandidate(const TEigenaar& AEigenaar) const;
    static void Record(TEigenaar& AEigenaar);
    // A mail cannot be taken back: the record of AMailed's mails goes to disk now,
    // whatever the user answers to a later save. When it cannot, he is told whom the
    // record is missing for, and the next save writes it.
    // False when the records could not be saved (the user was told).
    bool KeepRecords(const std::vector<const TEigenaar*>& AMailed);

    TModelContext& FContext;
    TAfrekeningMailSurroundings& FSurroundings;
};

// "Per e-mail", case ignored.
bool WantsMail(const TEigenaar& AEigenaar);
