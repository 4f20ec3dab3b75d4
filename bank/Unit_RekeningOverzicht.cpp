#include "Unit_RekeningOverzicht.h"

#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_PaymentLineActions.h"
#include "Unit_RekeningList.h"

#include <algorithm>
#include <vector>

namespace {
const QString cZicht = QStringLiteral("ZICHT");
const QString cSpaar = QStringLiteral("SPAAR");

TTypeRekening OtherRekening(TTypeRekening AType) {
    return AType == tSpaarRekening ? tZichtRekening : tSpaarRekening;
}

// The account a transfer's other side lies in, as the messages name it.
QString OtherRekeningWord(TTypeRekening AType) {
    return AType == tSpaarRekening ? QStringLiteral("zichtrekening") : QStringLiteral("spaarrekening");
}

// An account number as stored may or may not be grouped by spaces.
bool SameRekeningNr(const QString& A, const QString& B) {
    return QString(A)
               .remove(QLatin1Char(' '))
               .compare(QString(B).remove(QLatin1Char(' ')), Qt::CaseInsensitive) == 0;
}

// The savings side names the current account as counterparty; the current account's side
// carries the savings account's number.
bool IsTransferSide(const TModelContext& AContext, TTypeRekening AType, const TVerrichting& AVerrichting) {
    if (AVerrichting.TypeVerrichting() != tManueel || AVerrichting.Referentie() != cSpaar) {
        return false;
    }
    return AType == tSpaarRekening
               ? AVerrichting.Naam() == QLatin1String("Zichtrekening")
               : SameRekeningNr(AVerrichting.RekeningNr(), AContext.SpaarRekening().RekeningNummer());
}

TLineParty LinkedParty(const TGekoppeldeVerrichting& ALinked) {
    return ALinked.Eigenaar ? TLineParty{tpEigenaar, ALinked.Eigenaar->ID()}
                            : TLineParty{tpLeverancier, ALinked.Leverancier->ID()};
}
} // namespace

QStringList RekeningOverzichtHeaders() {
    return {QString(),
            QStringLiteral("ValutaDatum"),
            QStringLiteral("Referentie"),
            QStringLiteral("Beschrijving"),
            QStringLiteral("Bedrag"),
            QStringLiteral("Munt"),
            QStringLiteral("Verrichtingsdatum"),
            QStringLiteral("Rekening tegenpartij"),
            QStringLiteral("Naam v/d tegenpartij"),
            QStringLiteral("Mededeling"),
            QStringLiteral("Doc Nr."),
            QStringLiteral("Tarvo Ref.")};
}

const QList<int>& RekeningOverzichtWidths() {
    static const QList<int> widths = {220, 280, 480, 240, 200, 300, 340, 460, 600, 200, 200};
    return widths;
}

QStringList RekeningOverzichtRow(const TVerrichting& AVerrichting, int ARowNr) {
    return {QString::number(ARowNr),
            DatumToStr(AVerrichting.ValutaDatum()),
            AVerrichting.Referentie(),
            AVerrichting.Beschrijving(),
            BedragToStr(AVerrichting.Bedrag()),
            AVerrichting.Munt(),
            DatumToStr(AVerrichting.BoekDatum()),
            FormatIBAN(AVerrichting.RekeningNr()),
            AVerrichting.Naam(),
            AVerrichting.Mededeling(),
            QString::number(AVerrichting.DocNr()),
            QString::number(AVerrichting.TarvoDocNumber())};
}

QString LaatstBijgewerktText(const TRekeningList& AAccount) {
    const TDate date = AAccount.LaatstBijgewerkt();
    return QStringLiteral("Laatst bijgewerkt: ") + (date > 0 ? DatumToStr(date) : QStringLiteral("/"));
}

QString StandText(const TRekeningList& AAccount) {
    return QStringLiteral("Stand: ") + BedragToCurrStr(AAccount.Balans());
}

bool CanEditVerrichting(const TVerrichting& AVerrichting) {
    return AVerrichting.TypeVerrichting() == tManueel;
}

bool CanDeleteVerrichting(const TRekeningList& AAccount, const TVerrichting& AVerrichting) {
    return CanEditVerrichting(AVerrichting) && AVerrichting.DocNr() == AAccount.Count();
}

QString TGekoppeldeVerrichting::Label() const {
    if (BetalingsInfo && Eigenaar) {
        return QStringLiteral("eigenaar [") + Eigenaar->ID() + QStringLiteral("] - ") + Eigenaar->Titel();
    }
    if (BetalingsInfo && Leverancier) {
        return QStringLiteral("leverancier [") + Leverancier->ShortRef() + QStringLiteral("] - ") +
               Leverancier->Naam();
    }
    return QStringLiteral("/");
}

TGekoppeldeVerrichting FindGekoppeldeVerrichting(const TModelContext& AContext, TTypeRekening AType,
                                                 const TVerrichting& AVerrichting) {
    TGekoppeldeVerrichting found;
    if (AType != tZichtRekening) {
        return found;
    }
    if (AContext.Eigenaars().FindVerrichting(cZicht, AVerrichting, found.Eigenaar, found.BetalingsInfo)) {
        found.Leverancier = nullptr;
        return found;
    }
    found = {};
    if (!AContext.Leveranciers().FindVerrichting(cZicht, AVerrichting, found.Leverancier,
                                                 found.BetalingsInfo)) {
        found = {};
    }
    return found;
}

QString DeleteVerrichtingQuestion(const TVerrichting& AVerrichting) {
    return QStringLiteral("Bankverrichting ") + AVerrichting.Referentie() + QStringLiteral(" [") +
           QString::number(AVerrichting.DocNr()) + QStringLiteral("] , Bedrag ") +
           BedragToCurrStr(AVerrichting.Bedrag()) + QStringLiteral(" verwijderen?\n");
}

namespace {
// What the booking wrote alike on both sides of a transfer, the amount as the savings side
// carries it.
bool SameTransfer(TTypeRekening AType, const TVerrichting& A, TTypeRekening BType, const TVerrichting& B) {
    const Currency a = AType == tSpaarRekening ? A.Bedrag() : -A.Bedrag();
    const Currency b = BType == tSpaarRekening ? B.Bedrag() : -B.Bedrag();
    return a == b && A.BoekDatum() == B.BoekDatum() && A.Beschrijving() == B.Beschrijving() &&
           A.Mededeling() == B.Mededeling();
}

// A side booked before the link was written.
bool UnlinkedTransferSide(const TModelContext& AContext, TTypeRekening AType,
                          const TVerrichting& AVerrichting) {
    return AVerrichting.TarvoDocNumber() == 0 && IsTransferSide(AContext, AType, AVerrichting);
}

// The unlinked sides in AType's account that read as the transfer AOf (of account AOfType),
// newest first.
std::vector<TVerrichting*> UnlinkedLike(const TModelContext& AContext, TTypeRekening AType,
                                        TTypeRekening AOfType, const TVerrichting& AOf) {
    TRekeningList& account = RekeningOf(AContext, AType);
    std::vector<TVerrichting*> found;
    for (int i = 0; i < account.Count(); ++i) {
        TVerrichting* v = account.Verrichting(i);
        if (UnlinkedTransferSide(AContext, AType, *v) && SameTransfer(AType, *v, AOfType, AOf)) {
            found.push_back(v);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const TVerrichting* A, const TVerrichting* B) { return A->DocNr() > B->DocNr(); });
    return found;
}
} // namespace

TVerrichting* FindTegenboeking(const TModelContext& AContext, TTypeRekening AType,
                               const TVerrichting& AVerrichting) {
    if ((AType != tZichtRekening && AType != tSpaarRekening) || AVerrichting.TypeVerrichting() != tManueel) {
        return nullptr;
    }
    const TTypeRekening other = OtherRekening(AType);
    TRekeningList& account = RekeningOf(AContext, other);
    if (AVerrichting.TarvoDocNumber() != 0) {
        // Linked: the side that names this one back, whatever the two say now; a side whose
        // partner is gone is not paired with a look-alike.
        for (int i = 0; i < account.Count(); ++i) {
            TVerrichting* v = account.Verrichting(i);
            if (v->TypeVerrichting() == tManueel && v->DocNr() == AVerrichting.TarvoDocNumber() &&
                v->TarvoDocNumber() == AVerrichting.DocNr()) {
                return v;
            }
        }
        return nullptr;
    }
    if (!IsTransferSide(AContext, AType, AVerrichting)) {
        return nullptr;
    }
    // Two equal transfers of one day were booked one after the other in both accounts, so
    // the k-th newest look-alike here is the k-th newest there.
    const std::vector<TVerrichting*> own = UnlinkedLike(AContext, AType, AType, AVerrichting);
    const std::vector<TVerrichting*> theirs = UnlinkedLike(AContext, other, AType, AVerrichting);
    const auto at = std::find(own.begin(), own.end(), &AVerrichting);
    const size_t rank = at == own.end() ? 0 : size_t(at - own.begin());
    return rank < theirs.size() ? theirs[rank] : nullptr;
}

void LinkTegenboeking(TVerrichting& ASpaar, TVerrichting& AZicht) {
    ASpaar.SetTarvoDocNumber(AZicht.DocNr());
    AZicht.SetTarvoDocNumber(ASpaar.DocNr());
}

QString DeleteVerrichtingRefusal(const TModelContext& AContext, TTypeRekening AType,
                                 const TVerrichting& AVerrichting) {
    const TVerrichting* tegen = FindTegenboeking(AContext, AType, AVerrichting);
    if (!tegen || CanDeleteVerrichting(RekeningOf(AContext, OtherRekening(AType)), *tegen)) {
        return QString();
    }
    return QStringLiteral("Deze verrichting is een overboeking met de ") + OtherRekeningWord(AType) +
           QStringLiteral(" en kan niet worden verwijderd zolang haar tegenboeking daar niet de laatste "
                          "verrichting is.");
}

QString DeleteVerrichtingQuestion(const TModelContext& AContext, TTypeRekening AType,
                                  const TVerrichting& AVerrichting) {
    QString question = DeleteVerrichtingQuestion(AVerrichting);
    const TGekoppeldeVerrichting linked = FindGekoppeldeVerrichting(AContext, AType, AVerrichting);
    TGekoppeldeVerrichting tegenLinked;
    if (const TVerrichting* tegen = FindTegenboeking(AContext, AType, AVerrichting)) {
        question += QStringLiteral("De tegenboeking op de ") + OtherRekeningWord(AType) +
                    QStringLiteral(" wordt mee verwijderd.");
        // A transfer is one movement: the payment booked on either side goes with it.
        tegenLinked = FindGekoppeldeVerrichting(AContext, OtherRekening(AType), *tegen);
        for (const TGekoppeldeVerrichting& line : {linked, tegenLinked}) {
            if (line.Found()) {
                question += QStringLiteral("\nDe betaling op ") + line.Label() +
                            QStringLiteral(" in het betalingsoverzicht wordt mee verwijderd.");
            }
        }
    }
    for (const TGekoppeldeVerrichting& line : {linked, tegenLinked}) {
        const QString along =
            line.Found() ? DeletedWithLineText(AContext, LinkedParty(line), *line.BetalingsInfo) : QString();
        if (!along.isEmpty()) {
            question += (question.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) + along;
        }
    }
    return question;
}

namespace {
// The payment line a transaction is booked on goes as a delete in the payment overview takes
// it, with the lines that go with it (a split deposit's split); what it was reconciled with
// is free again.
void DeleteGekoppeldeVerrichting(TModelContext& AContext, const TGekoppeldeVerrichting& ALinked) {
    if (!ALinked.Found()) {
        return;
    }
    const int afpunting = ALinked.BetalingsInfo->Afpunting();
    DeletePaymentLine(AContext, LinkedParty(ALinked), ALinked.BetalingsInfo);
    if (afpunting > 0) {
        if (ALinked.Eigenaar) {
            ALinked.Eigenaar->RemoveAfpunting(afpunting);
        } else {
            ALinked.Leverancier->RemoveAfpunting(afpunting);
        }
    }
}
} // namespace

void DeleteVerrichting(TModelContext& AContext, TTypeRekening AType, TVerrichting& AVerrichting) {
    AContext.SetSaveOptions({SaveOptionOf(AType)});
    // Taken before the transaction goes, for the match compares the two.
    TVerrichting* tegen = FindTegenboeking(AContext, AType, AVerrichting);
    const TGekoppeldeVerrichting linked = FindGekoppeldeVerrichting(AContext, AType, AVerrichting);
    const TGekoppeldeVerrichting tegenLinked =
        tegen ? FindGekoppeldeVerrichting(AContext, OtherRekening(AType), *tegen) : TGekoppeldeVerrichting{};
    DeleteGekoppeldeVerrichting(AContext, linked);
    // One movement: left booked, the other side's payment would stand for money that never
    // moved, and the next assignment would not book the side again.
    DeleteGekoppeldeVerrichting(AContext, tegenLinked);
    TRekeningList& account = RekeningOf(AContext, AType);
    const int index = account.IndexOfObject(&AVerrichting);
    if (index >= 0) {
        account.Delete(index);
    }
    if (tegen) {
        const TTypeRekening other = OtherRekening(AType);
        TRekeningList& otherAccount = RekeningOf(AContext, other);
        const int otherIndex = otherAccount.IndexOfObject(tegen);
        if (otherIndex >= 0) {
            otherAccount.Delete(otherIndex);
            AContext.SetSaveOptions({SaveOptionOf(other)});
        }
    }
}

TCharacter GekoppeldeTegenpartij(const TGekoppeldeVerrichting& ALinked, QString& AID) {
    AID.clear();
    if (ALinked.Found() && ALinked.Eigenaar) {
        AID = ALinked.Eigenaar->ID();
        return tpEigenaar;
    }
    if (ALinked.Found() && ALinked.Leverancier) {
        AID = ALinked.Leverancier->ShortRef();
        return tpLeverancier;
    }
    return tpOnbekend;
}

namespace {
// The party the edit names: an owner by ID, a supplier by short reference; tpOnbekend when
// it names none that exists.
TLineParty EditedParty(const TModelContext& AContext, TCharacter ATegenpartij, const QString& AID) {
    int index = -1;
    if (ATegenpartij == tpEigenaar && AContext.Eigenaars().Owner(AID)) {
        return {tpEigenaar, AID};
    }
    if (ATegenpartij == tpLeverancier && AContext.Leveranciers().FindShortName(AID, index)) {
        return {tpLeverancier, AContext.Leveranciers().Leverancier(index)->ID()};
    }
    return {};
}

bool LeavesParty(const TLineParty& AFrom, const TLineParty& ATo) {
    return ATo.Kind != tpOnbekend && (ATo.Kind != AFrom.Kind || ATo.ID != AFrom.ID);
}
} // namespace

QString VerrichtingEditRefusal(const TModelContext& AContext, TTypeRekening AType,
                               const TGekoppeldeVerrichting& ALinked, Currency ABedrag,
                               TCharacter ATegenpartij, const QString& AID,
                               const TVerrichting* ATegenboeking) {
    // A transfer side keeps its party, so only its amount can touch a split.
    auto refusal = [&](TTypeRekening AOf, const TGekoppeldeVerrichting& ALine, Currency AOfBedrag) {
        if (!ALine.Found() || !ALine.Leverancier || AOf != tZichtRekening) {
            return QString();
        }
        const TLineParty from = LinkedParty(ALine);
        const bool leaves = !ATegenboeking && LeavesParty(from, EditedParty(AContext, ATegenpartij, AID));
        return SplitLineChangeRefusal(AContext, from.ID, *ALine.BetalingsInfo, AOfBedrag, leaves);
    };
    QString own = refusal(AType, ALinked, ABedrag);
    if (own.isEmpty() && ATegenboeking) {
        const TTypeRekening other = OtherRekening(AType);
        own = refusal(other, FindGekoppeldeVerrichting(AContext, other, *ATegenboeking), -ABedrag);
    }
    return own;
}

void TegenboekingFollows(TModelContext& AContext, TTypeRekening AType, TVerrichting& AVerrichting,
                         TVerrichting& ATegenboeking) {
    ATegenboeking.SetValutaDatum(AVerrichting.ValutaDatum());
    ATegenboeking.SetBoekDatum(AVerrichting.BoekDatum());
    ATegenboeking.SetBedrag(-AVerrichting.Bedrag());
    ATegenboeking.SetMunt(AVerrichting.Munt());
    ATegenboeking.SetBeschrijving(AVerrichting.Beschrijving());
    ATegenboeking.SetMededeling(AVerrichting.Mededeling());
    if (AType == tSpaarRekening) {
        LinkTegenboeking(AVerrichting, ATegenboeking);
    } else {
        LinkTegenboeking(ATegenboeking, AVerrichting);
    }
    AContext.SetSaveOptions({soZichtRekening, soSpaarrekening});
}

namespace {
// The payment line ALinked, found before AVerrichting (of account AType) was edited, takes its
// new values; a split of it keeps its tie through the edit.
void GekoppeldeVerrichtingFollows(TModelContext& AContext, TTypeRekening AType,
                                  const TVerrichting& AVerrichting, const TGekoppeldeVerrichting& ALinked) {
    if (!ALinked.Found() || AType != tZichtRekening) {
        return;
    }
    if (ALinked.Leverancier) {
        NumberOldSplit(AContext, ALinked.Leverancier->ID(), *ALinked.BetalingsInfo);
    }
    ALinked.BetalingsInfo->UpdateVerrichting(AVerrichting);
    AContext.SetSaveOptions({soBetalingsOverzicht});
}
} // namespace

void VerrichtingChanged(TModelContext& AContext, TTypeRekening AType, TVerrichting& AVerrichting,
                        const TGekoppeldeVerrichting& ALinked, TCharacter ATegenpartij, const QString& AID,
                        TVerrichting* ATegenboeking) {
    AContext.SetSaveOptions({SaveOptionOf(AType)});
    if (ATegenboeking) {
        // One movement: the other side's payment follows as the other side does, found while
        // the other side still says what it said when it was booked.
        const TTypeRekening other = OtherRekening(AType);
        const TGekoppeldeVerrichting tegenLinked = FindGekoppeldeVerrichting(AContext, other, *ATegenboeking);
        TegenboekingFollows(AContext, AType, AVerrichting, *ATegenboeking);
        GekoppeldeVerrichtingFollows(AContext, other, *ATegenboeking, tegenLinked);
    }
    GekoppeldeVerrichtingFollows(AContext, AType, AVerrichting, ALinked);
    if (!ALinked.Found() || AType != tZichtRekening || ATegenboeking) {
        // A transfer side's counterparty is the other account, whoever its payment is booked on.
        return;
    }
    // The payment belongs to whom the user confirmed; left behind, it would stand with
    // the first party under the other's name and account number.
    const TLineParty from = LinkedParty(ALinked);
    const TLineParty to = EditedParty(AContext, ATegenpartij, AID);
    if (LeavesParty(from, to)) {
        MovePaymentLine(AContext, from, ALinked.BetalingsInfo, to);
    }
}

TRekeningList& RekeningOf(const TModelContext& AContext, TTypeRekening AType) {
    return AType == tSpaarRekening ? AContext.SpaarRekening() : AContext.ZichtRekening();
}

TSaveOption SaveOptionOf(TTypeRekening AType) {
    return AType == tSpaarRekening ? soSpaarrekening : soZichtRekening;
}
