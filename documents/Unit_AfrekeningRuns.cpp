/*
 * Makes settlements for one owner, for an ex-owner after his sale, or for all current owners, and
 * sees to it that books and documents change together. Each run goes through AtOnce: it copies the
 * records that may change, lets the host write the documents, and then SaveAtOnce saves the books
 * before the staged documents are put in place. What fails on the way is rolled back from the
 * copy, for the whole run or only for the owners whose documents could not be placed. When the
 * year is closed provisionally but not finally, the settlements made are also carried into the
 * next year.
 */
#include "Unit_AfrekeningRuns.h"

#include "Unit_Dlg.h"
#include "Unit_DocumentToolkit.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_IndividueleAfrekening.h"
#include "Unit_Kavels.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

#include <QMap>
#include <functional>

namespace {
const QString cMervalo = QStringLiteral("Mervalo");
const QString cCR = QStringLiteral("\r");

// No, Cancel and any other way out of the box count alike as a refusal.
bool AskYes(const QString& AHeader, const QString& ATitle, const QString& AText) {
    return ShowDlg(AHeader, ATitle, AText, mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) == mrYes;
}

QString IDTitel(const TEigenaar& AEigenaar) {
    return AEigenaar.ID() + QStringLiteral(" - ") + AEigenaar.Titel();
}

void ShowSucces(const TEigenaar& AEigenaar) {
    ShowDlg(cMervalo, QString(),
            QStringLiteral("Afrekening voor ") + IDTitel(AEigenaar) +
                QStringLiteral(" werd succesvol aangemaakt."),
            mtInformation, Buttons(mbOK));
}

// The all-owners run as its documents come. The dialog steps through every owner in list
// order, ex-owners too; Abort is looked at before each document is started.
struct TAllOwnersProgress : TAfrekeningRunEvents {
    TAfrekeningRunHost& Host;
    const TEigenaars& Eigenaars;
    // The number of owners who get a document, not the length of the owner list that is stepped
    // through.
    const int CurrentCount;
    const TDateTime Start = Now();
    // List index of the next owner to show. It only goes up, so no owner is shown twice.
    int Shown = 0;
    // Once set it stays set: no later step clears it, and Starting answers false from then on.
    bool Aborted = false;
    QStringList MadeIDs;
    QMap<int, QString> Failures; // by list position, so that the report follows the list

    TAllOwnersProgress(TAfrekeningRunHost& AHost, const TEigenaars& AEigenaars, int ACurrentCount)
        : Host(AHost), Eigenaars(AEigenaars), CurrentCount(ACurrentCount) {}

    // Continues where the previous call stopped. With two ex-owners at the head of the list, the
    // first document's owner is at index 2: the call shows 0, 1 and 2 and leaves Shown at 3. A
    // call for an index already passed does nothing.
    void ShowUpTo(int ALast) {
        for (; Shown <= ALast; ++Shown) {
            const TEigenaar& Eigenaar = *Eigenaars.Eigenaar(Shown);
            Host.DialogInfo(IDTitel(Eigenaar));
            Host.ProgressPosition(Shown + 1, QStringLiteral("%1/%2").arg(Shown + 1).arg(CurrentCount));
            if (Host.Aborted()) Aborted = true;
            // No document follows for an ex-owner or after Abort, so the time is brought up to
            // date here. For the others Made or Failed does it when the document is finished.
            if (Eigenaar.IsExEigenaar() || Aborted) Host.TimeInfo(Start, Shown, CurrentCount - 1);
        }
    }
    bool Starting(const QString& AID) override {
        ShowUpTo(Eigenaars.FindIndex(AID));
        return !Aborted;
    }
    void Made(const QString& AID) override {
        MadeIDs << AID;
        Host.TimeInfo(Start, Eigenaars.FindIndex(AID), CurrentCount - 1);
    }
    // Looks up the owner by his place in the list, so AID must be in it. A second failure for the
    // same owner replaces the first, as the map holds one text per position.
    void Failed(const QString& AID, const QString& AMessage) override {
        const int Index = Eigenaars.FindIndex(AID);
        Failures.insert(Index, IDTitel(*Eigenaars.Eigenaar(Index)) + QStringLiteral(": ") + AMessage);
        Host.TimeInfo(Start, Index, CurrentCount - 1);
    }
};
} // namespace

// Ties the progress window to a scope, so that it closes also when an exception ends the work. By
// the time AtOnce rolls back or saves, the window is gone.
struct TAfrekeningRuns::TProgressGuard {
    TAfrekeningRunHost& Host;
    TProgressGuard(TAfrekeningRunHost& AHost, const TRunProgress& ASetup) : Host(AHost) {
        Host.OpenProgress(ASetup);
    }
    ~TProgressGuard() { Host.CloseProgress(); }
    // A copy would close the window a second time.
    TProgressGuard(const TProgressGuard&) = delete;
    TProgressGuard& operator=(const TProgressGuard&) = delete;
};

// The books as they stood before a run, plus what the run notes down along the way: the seller,
// the cost lines taken from him and the owners carried over. Restore works from both, so a run has
// to note each such step here for it to be undone.
struct TAfrekeningRuns::TBooksBefore {
    // By key, not by pointer: a save that reads the registers again from disk (a workbook
    // kept as another program saved it) leaves no pointer of before it.
    struct TMark {
        QString KavelID;
        // The sale's position in the lot's own list of sales; together with the lot's ID it finds
        // the sale again.
        size_t Index;
        bool Made;
        TDate On;
    };
    // Copies of the settlement records, paired with the owner's ID.
    std::vector<std::pair<QString, TAfrekening>> Records;
    std::vector<TMark> Marks;
    // The costs booked on a seller at his sale, taken out by his final settlement.
    QString SellerID;
    // The lines are owned here while they are out of the seller's overview, so that Restore can
    // move the same ones back.
    std::vector<std::unique_ptr<TBetalingsInfo>> CostLines;
    // The owners whose settlement the run carried into the next year.
    QStringList Carried;

    // Copies every owner's settlement and every sale's mark, whichever owner the run is for. Must
    // be built before the run changes anything.
    explicit TBooksBefore(TModelContext& AContext) {
        TEigenaars& Eigenaars = AContext.Eigenaars();
        for (int I = 0; I < Eigenaars.Count(); ++I)
            Records.emplace_back(Eigenaars.Eigenaar(I)->ID(), Eigenaars.Eigenaar(I)->Afrekening());
        for (int I = 0; I < AContext.Kavels().Count(); ++I) {
            const TKavel* Lot = AContext.Kavels().KavelIndex(I);
            for (size_t S = 0; S < Lot->VerkoopList().size(); ++S) {
                const TVerkoopData& Sale = *Lot->VerkoopList()[S];
                Marks.push_back({Lot->KavelID(), S, Sale.Eindafrekening(), Sale.DatumEindafrekening()});
            }
        }
    }
    // The records of the owners named (all when none are), the sale marks and the cost
    // lines as they were, marked for the next save.
    void Restore(TModelContext& AContext, const QStringList& AOnly = {}) {
        TEigenaars& Eigenaars = AContext.Eigenaars();
        // Compares field by field, so that only a record the run really changed is put back and
        // flagged for saving.
        const auto Same = [](const TAfrekening& A, const TAfrekening& B) {
            return A.VolgNr() == B.VolgNr() && A.Datum() == B.Datum() && A.Bijdrage() == B.Bijdrage() &&
                   A.Kost() == B.Kost() && A.Opvraging() == B.Opvraging() && A.Info() == B.Info() &&
                   A.PDFFile() == B.PDFFile() && A.MailNr() == B.MailNr() && A.MailDate() == B.MailDate();
        };
        for (auto& [ID, Record] : Records) {
            TEigenaar* Owner = Eigenaars.Owner(ID);
            if (!Owner || (!AOnly.isEmpty() && !AOnly.contains(ID)) || Same(Owner->Afrekening(), Record))
                continue;
            Owner->Afrekening() = Record;
            AContext.SetSaveOptions({soAfrekening});
        }
        // In a restore for certain owners, the sale marks and cost lines belong to the seller
        // alone. When he is not among them they stay as the run left them.
        if (!AOnly.isEmpty() && !AOnly.contains(SellerID)) return;
        for (const TMark& Mark : Marks) {
            TKavel* Lot = AContext.Kavels().Kavel(Mark.KavelID);
            // A lot that is gone, or a sale list that has become shorter, is passed over instead
            // of read out of range.
            if (!Lot || Mark.Index >= Lot->VerkoopList().size()) continue;
            TVerkoopData& Sale = *Lot->VerkoopList()[Mark.Index];
            if (Sale.Eindafrekening() == Mark.Made && Sale.DatumEindafrekening() == Mark.On) continue;
            Sale.SetEindafrekening(Mark.Made);
            Sale.SetDatumEindafrekening(Mark.On);
            AContext.SetSaveOptions({soVerkoop});
        }
        TEigenaar* Seller = SellerID.isEmpty() ? nullptr : Eigenaars.Owner(SellerID);
        if (Seller && !CostLines.empty()) {
            for (auto& Line : CostLines)
                Seller->BetalingsOverzicht().Add(std::move(Line));
            // Add is called in the order the lines were taken out, which was from the back, so the
            // overview is sorted afterwards.
            Seller->BetalingsOverzicht().Sort();
            AContext.SetSaveOptions({soBetalingsOverzicht});
        }
        // The pointers have been moved out by now; emptying the list keeps a later call from
        // adding them again.
        CostLines.clear();
    }
};

// Answers false when SavedFirst refuses, with nothing begun or changed. True means that the books
// are saved and the documents placed; every failure leaves as an exception. AWork receives the
// copy of the books to note in it what Restore cannot find out by itself.
bool TAfrekeningRuns::AtOnce(const std::function<void(TBooksBefore&)>& AWork) {
    if (!FHost.SavedFirst()) return false;
    // Taken after SavedFirst, so that a rollback goes back to the books as that call left them.
    TBooksBefore Before(FContext);
    // The host may have no staging; then the steps on staged documents are skipped throughout, and
    // a rollback covers the books only.
    if (TStagedDocuments* Staged = FHost.Staged()) Staged->Begin();
    try {
        AWork(Before);
    } catch (...) {
        // A run that breaks off leaves nothing of itself: no document, no record of one.
        if (TStagedDocuments* Staged = FHost.Staged()) Staged->Drop();
        Before.Restore(FContext);
        throw;
    }
    // Stands outside the try block because SaveAtOnce does its own rollback. Inside it, documents
    // already placed would be followed by a restore of all the books.
    SaveAtOnce(Before);
    return true;
}

// The order matters: books first, documents second. A failed save can still drop the waiting
// documents, while a document that cannot be placed afterwards costs only its own owner his new
// settlement.
void TAfrekeningRuns::SaveAtOnce(TBooksBefore& ABefore) {
    TStagedDocuments* Staged = FHost.Staged();
    // Never returns: it throws the program's own error with the reason added to the text.
    const auto Fail = [&](const QString& AWhat, const std::exception& AError) {
        throw EMervaloError(FailureText(AWhat, ReasonOf(AError)));
    };
    try {
        FHost.SaveRun();
    } catch (const std::exception& AError) {
        if (Staged) Staged->Drop();
        ABefore.Restore(FContext);
        Fail(QStringLiteral("De afrekening kon niet worden bewaard; de afrekeningen en hun documenten "
                            "blijven zoals ze waren."),
             AError);
    }
    if (!Staged) return;
    // Answers the documents that could not be placed, each as owner ID and reason. The owners not
    // named in it keep their new settlement.
    const std::vector<std::pair<QString, QString>> Failed = Staged->CommitAll();
    if (Failed.empty()) return;
    QStringList IDs, Lines;
    for (const auto& [ID, Reason] : Failed) {
        // An owner can appear more than once, for instance with two documents. He is restored
        // once, but each reason gets its own line in the message.
        if (!IDs.contains(ID)) IDs << ID;
        const TEigenaar* Owner = FContext.Eigenaars().Owner(ID);
        Lines << (Owner ? IDTitel(*Owner) : ID) + QStringLiteral(": ") + Reason;
    }
    // Their previous settlement stands again, in the books and in what the next year
    // opens with.
    ABefore.Restore(FContext, IDs);
    try {
        // Only owners whom the run carried over need this. Their record is the earlier one again
        // by now, so the same transfer brings those figures into the next year.
        for (const QString& ID : IDs)
            if (TEigenaar* Owner = FContext.Eigenaars().Owner(ID); Owner && ABefore.Carried.contains(ID))
                FHost.TransferAfrekeningToLastBoekjaar(*Owner);
        // The first save already wrote the new settlements, so the restored ones need a save of
        // their own.
        FHost.SaveRun();
    } catch (const std::exception& AError) {
        Fail(QStringLiteral("De documenten van ") + IDs.join(QStringLiteral(", ")) +
                 QStringLiteral(" konden niet worden geplaatst en hun vorige afrekening kon niet opnieuw "
                                "worden bewaard."),
             AError);
    }
    // Thrown also when the other owners' documents were placed, which keeps the callers from
    // reporting success for the whole run.
    throw EMervaloError(QStringLiteral("De documenten van deze afrekeningen konden niet worden geplaatst; "
                                       "hun vorige afrekening blijft:") +
                        cCR + Lines.join(cCR));
}

// The state in which a settlement still has to reach the next year: closed provisionally, not yet
// finally. False without an active year.
bool TAfrekeningRuns::YearProvisionallyOpen() const {
    const TBoekjaar* Boekjaar = FContext.ActiveBoekjaar();
    return Boekjaar && Boekjaar->VoorlopigeAfsluiting() && !Boekjaar->DefinitieveAfsluiting();
}

bool TAfrekeningRuns::AfrekeningVanEenEigenaarAanmaken(TEigenaar* AEigenaar) {
    TFacturen& Facturen = FContext.Facturen();
    // Settlements divide the invoices' costs, so an invoice whose division does not add up stops
    // the run before any question is asked.
    if (!Facturen.CheckSumOk()) {
        ShowDlg(
            cMervalo, QStringLiteral("Factuur ") + Facturen.ErrFactuur() + QStringLiteral(" nakijken."),
            QStringLiteral("De kostverdeling van deze facturen komt niet overeen met het factuur bedrag."),
            mtError, Buttons(mbOK));
        return false;
    }
    if (!AEigenaar) return false;
    // The dialogs answer 1 when the settlement was made and -1 when the user declined or the run
    // did not start.
    if (!AEigenaar->IsExEigenaar()) return IndividueleAfrekeningDialog(*AEigenaar) == 1;
    // An ex-owner is settled on the lot he sold. A negative number means no sale was found for
    // him, and then no final settlement can be made.
    const int LotNr = FContext.FindVerkoopLotNr(*AEigenaar);
    if (LotNr < 0) {
        MessageDlg(QStringLiteral("Afrekening uit een vorig boekjaar kan niet meer worden aangemaakt."),
                   mtError, Buttons(mbOK));
        return false;
    }
    return IndividueleEindafrekeningDialog(*AEigenaar, LotNr) == 1;
}

int TAfrekeningRuns::IndividueleAfrekeningDialog(TEigenaar& AEigenaar) {
    // Asking means that no question has been answered yet. The other two values tell whether the
    // settlement may be carried into the next year.
    enum { Asking, OverviewOnly, WithCarryOver } State = Asking;
    if (YearProvisionallyOpen()) {
        const std::optional<QStringList> Sold = FHost.EigenaarsNextBoekjaar();
        // Without a list from the host the owner is treated as one who has not sold, and the
        // ordinary question follows.
        if (Sold && Sold->contains(AEigenaar.ID())) {
            const QString Text = QStringLiteral("Eigenaar [") + AEigenaar.ID() + QStringLiteral("] - ") +
                                 AEigenaar.Titel() + QStringLiteral(" heeft inmiddels zijn kavel") + cCR +
                                 QStringLiteral("verkocht. Overdracht kan niet meer worden aangepast in het "
                                                "actuele boekjaar!") +
                                 cCR + QStringLiteral("(Manueel na te kijken)") + cCR +
                                 QStringLiteral("Individueel kostoverzicht genereren?") + cCR;
            if (!AskYes(QStringLiteral("Individuele Afrekening"), QString(), Text)) return -1;
            // The document is made, but the transfer below is skipped. The user has agreed here
            // already, so the ordinary question is skipped too.
            State = OverviewOnly;
        }
    }
    if (State == Asking) {
        if (!AskYes(cMervalo, QStringLiteral("Afrekening aanmaken?"),
                    QStringLiteral("Afrekening voor eigenaar [") + AEigenaar.ID() + QStringLiteral("] ") +
                        AEigenaar.Titel()))
            return -1;
        State = WithCarryOver;
    }
    const bool Made = AtOnce([&](TBooksBefore& ABefore) {
        TProgressGuard Progress(FHost, {QStringLiteral("Afrekeningen aanmaken..."),
                                        QStringLiteral("Individuele Afrekening"), 2, 1, false});
        FHost.DialogInfo(IDTitel(AEigenaar));
        FHost.GenerateIndividueleAfrekening(AEigenaar.ID());
        if (State == WithCarryOver && YearProvisionallyOpen()) {
            FHost.TransferAfrekeningToLastBoekjaar(AEigenaar);
            // Noted so that SaveAtOnce can carry the earlier settlement over again if this owner's
            // document cannot be placed.
            ABefore.Carried << AEigenaar.ID();
        }
    });
    if (!Made) return -1;
    // Comes after AtOnce, so success is reported only once the books are saved and the document is
    // in place.
    ShowSucces(AEigenaar);
    return 1;
}

int TAfrekeningRuns::IndividueleEindafrekeningDialog(TEigenaar& AVerkoper, int AVerkoopLot) {
    // Asked here again, so that the check also holds for a caller that does not come through
    // AfrekeningVanEenEigenaarAanmaken.
    if (!AVerkoper.IsExEigenaar()) {
        ShowDlg(cMervalo, QStringLiteral("Eindafrekening is niet van toepassing."),
                QStringLiteral("Eigenaar [") + AVerkoper.ID() + QStringLiteral("] ") + AVerkoper.Titel() +
                    QStringLiteral(" is geen ex-eigenaar.") + cCR,
                mtInformation, Buttons(mbOK));
        return -1;
    }
    const QString Name = AVerkoper.ID() + QLatin1Char(' ') + AVerkoper.Titel();
    const bool Asked =
        AVerkoper.ActualSaldo().IsZero()
            ? AskYes(cMervalo,
                     QStringLiteral("Balans van ") + Name + QStringLiteral(" staat staat op nul. ") + cCR,
                     QStringLiteral("Eindafrekening toch aanmaken?"))
            : AskYes(cMervalo, QStringLiteral("Eindafrekening voor ") + Name + QStringLiteral(" genereren?"),
                     QString());
    if (!Asked) return -1;
    const bool Made = AtOnce([&](TBooksBefore& ABefore) {
        {
            TProgressGuard Progress(FHost, {QStringLiteral("EindAfrekeningen maken n.a.v. verkoop..."),
                                            QStringLiteral("Finale Afrekening"), 2, 1, false});
            FHost.DialogInfo(IDTitel(AVerkoper));
            FHost.GenerateEindAfrekening(AVerkoper.ID(), AVerkoopLot);
        }
        // The costs booked on the seller at the sale go only once the final settlement
        // exists: a failed document leaves them booked.
        ABefore.SellerID = AVerkoper.ID();
        TBetalingsOverzicht& Lines = AVerkoper.BetalingsOverzicht();
        // Runs from the back because taking a line out moves up those after it. With costs at 1
        // and 2 it takes 2 and then 1; going forward, the second would slide to 1 and be missed.
        for (int I = Lines.Count() - 1; I >= 0; --I) {
            if (Lines.BetalingsInfo(I)->TypeVerrichting() != tKostVerkoop) continue;
            ABefore.CostLines.push_back(Lines.Extract(Lines.BetalingsInfo(I)));
            FContext.SetSaveOptions({soBetalingsOverzicht});
        }
        if (YearProvisionallyOpen()) {
            FHost.TransferAfrekeningToLastBoekjaar(AVerkoper);
            ABefore.Carried << AVerkoper.ID();
        }
        // Marked with the settlement, from wherever the run was started.
        for (int I = 0; I < FContext.Kavels().Count(); ++I)
            for (const auto& Verkoop : FContext.Kavels().KavelIndex(I)->VerkoopList())
                if (Verkoop->LotNr() == AVerkoopLot) {
                    // Each sale with this lot number is marked, in whichever lot it is found. The
                    // earlier marks are in the copy of the books, so a failed save takes these
                    // back.
                    Verkoop->SetEindafrekening(true);
                    Verkoop->SetDatumEindafrekening(Today());
                    FContext.SetSaveOptions({soVerkoop});
                }
    });
    if (!Made) return -1;
    ShowSucces(AVerkoper);
    return 1;
}

bool TAfrekeningRuns::AfrekeningenVanAlleEigenaarsAanmaken() {
    // Cleared before the first check, so that a run that stops early does not leave the failures
    // of the one before it.
    FFailures.clear();
    TFacturen& Facturen = FContext.Facturen();
    if (!Facturen.CheckSumOk()) {
        ShowDlg(cMervalo, QStringLiteral("De kostverdeling van de facturen is niet correct!") + cCR,
                QStringLiteral("Factuur ") + Facturen.ErrFactuur() + QStringLiteral(" na te kijken..."),
                mtError, Buttons(mbOK));
        return false;
    }
    TEigenaars& Eigenaars = FContext.Eigenaars();
    std::optional<QStringList> Sold;
    // Stays empty in a year that is not provisionally closed, and then the plain question below is
    // asked.
    if (YearProvisionallyOpen()) Sold = FHost.EigenaarsNextBoekjaar();
    if (Sold && !Sold->isEmpty()) {
        QString Text = QStringLiteral("Volgende eigenaars hebben inmiddels hun kavel verkocht") + cCR;
        for (int I = 0; I < Sold->size(); ++I) {
            const QString& ID = Sold->at(I);
            // An owner on the host's list may be absent from this year's; he is then named by his
            // ID with an empty title.
            const int Index = Eigenaars.FindIndex(ID);
            const QString Titel = Index >= 0 ? Eigenaars.Eigenaar(Index)->Titel() : QString();
            Text += QStringLiteral("   %1. [").arg(I + 1) + ID + QStringLiteral("] - ") + Titel + cCR;
        }
        Text +=
            QStringLiteral("Saldo Overdracht vorig boekjaar kan niet meer worden aangepast in het actuele "
                           "boekjaar!") +
            cCR + QStringLiteral("(Manueel na te kijken)") + cCR + cCR +
            QStringLiteral("Individueel kostoverzicht van alle eigenaars genereren?");
        if (!AskYes(QStringLiteral("Afrekeningen aanmaken"), QString(), Text)) return false;
    } else if (!AskYes(cMervalo, QString(),
                       QStringLiteral("Individual Kostoverzicht voor ALLE eigenaars Genereren?"))) {
        return false;
    }

    QStringList Current;
    for (int I = 0; I < Eigenaars.Count(); ++I)
        if (!Eigenaars.Eigenaar(I)->IsExEigenaar()) Current << Eigenaars.Eigenaar(I)->ID();
    // True as soon as the run took place, also when it was aborted or some documents failed; the
    // user has read about that in the closing message. False only when AtOnce did not start.
    return AfrekeningenAanmaken(Current).has_value();
}

// Three answers: no value when the run never started, false when it was aborted or a document
// failed, true when all went well. A failed save or placing leaves as an exception, before any
// closing message.
std::optional<bool> TAfrekeningRuns::AfrekeningenAanmaken(const QStringList& Current) {
    FFailures.clear();
    TEigenaars& Eigenaars = FContext.Eigenaars();
    const int Count = Eigenaars.Count();
    bool Aborted = false;
    const bool Ran = AtOnce([&](TBooksBefore& ABefore) {
        TProgressGuard Progress(FHost, {QStringLiteral("Afrekeningen voor alle mede-eigenaars aanmaken..."),
                                        QString(), Count + 2, 1, true});
        TAllOwnersProgress Run(FHost, Eigenaars, int(Current.size()));
        FHost.GenerateIndividueleAfrekeningen(Current, Run);
        // Steps through the owners after the last document, such as ex-owners at the end of the
        // list, so that the display reaches the end.
        Run.ShowUpTo(Count - 1);
        Aborted = Run.Aborted;
        // Copied out because Run ends with this block. The map answers its values in order of list
        // position.
        FFailures = Run.Failures.values();
        if (YearProvisionallyOpen()) {
            // Also done after Abort or single failures: the settlements that were made are kept
            // and saved, and only those are carried over.
            FHost.TransferAfrekeningenToLastBoekjaar(Run.MadeIDs);
            ABefore.Carried = Run.MadeIDs;
        }
    });
    if (!Ran) return std::nullopt;
    if (Aborted)
        MessageDlg(
            QStringLiteral("Aanmaak afrekeningen onderbroken. Niet alle afrekeningen werden aangemaakt."),
            mtWarning, Buttons(mbOK));
    else if (!FFailures.isEmpty())
        MessageDlg(QStringLiteral("Niet alle afrekeningen werden aangemaakt:") + cCR + FFailures.join(cCR),
                   mtWarning, Buttons(mbOK));
    else
        MessageDlg(QStringLiteral("De afrekeningen werden succesvol aangemaakt"), mtInformation,
                   Buttons(mbOK));
    return !Aborted && FFailures.isEmpty();
}
