/*
 * Seals a provisionally closed year for good. DefinitieveAfsluiting runs the checks, asks for
 * confirmation, compares the settlements with the books, makes sure that the next year follows on,
 * and only then sets the flag. Each stage answers false to stop the sealing. The stages may also
 * change things on the way: settlements can be made again, pending changes are saved, and balances
 * can be carried over once more. An exception from any stage is shown in one box.
 */
#include "Unit_DefinitieveAfsluiting.h"

#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"
#include "Unit_VoorlopigeAfsluiting.h"

#include <exception>

namespace {
const QString cDefinitiefHeader = QStringLiteral("Afsluiting Boekjaar");

// Always returns false, so that a failed check can show its text and leave in one statement.
bool Refuse(const QString& AText, TMsgDlgBtn AButton = mbClose) {
    ShowDlg(cDefinitiefHeader, QString(), AText, mtError, Buttons(AButton));
    return false;
}
// The settlements that no longer give what the books give, named with both amounts: "Ja"
// makes them again first, "Nee" goes on as the user asked, "Annuleren" stops. False: stop.
bool SettlementsFollowTheBooks(TModelContext& AContext, TDefinitieveAfsluitingHooks& AHooks) {
    const std::vector<TVerouderdeAfrekening> stale = VerouderdeAfrekeningen(AContext);
    if (stale.empty()) {
        return true;
    }
    // Both lists are filled in the same order: lines is what the user reads, ids is what the hook
    // gets to make the settlements again.
    QStringList lines, ids;
    for (const TVerouderdeAfrekening& owner : stale) {
        ids << owner.EigenaarID;
        lines << QStringLiteral("[") + owner.EigenaarID + QStringLiteral("] ") + owner.Titel +
                     QStringLiteral(": afrekening ") + BedragToCurrStr(owner.Afrekening) +
                     QStringLiteral(", boeken nu ") + BedragToCurrStr(owner.Boeken);
    }
    const int answer =
        ShowDlg(cDefinitiefHeader,
                QStringLiteral("De afrekening van deze eigenaars komt niet meer overeen met de boeken."),
                lines.join(QStringLiteral("\r")) +
                    QStringLiteral("\r\rDe afrekeningen eerst opnieuw aanmaken? Met Nee wordt het boekjaar "
                                   "afgesloten met de afrekeningen zoals ze zijn."),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
    // No means going on with the settlements as they are, so it counts as success.
    if (answer == mrNo) {
        return true;
    }
    // Cancelling never reaches the hook; after a yes its own result decides whether the sealing
    // goes on.
    return answer == mrYes && AHooks.AfrekeningenOpnieuwMaken(ids);
}

// After the flag the year can no longer be saved: what is pending goes first, and the
// next year, as saved, must open with what this year ends with. False: not sealed.
bool NextYearFollows(TDefinitieveAfsluitingHooks& AHooks) {
    if (AHooks.HasPendingChanges()) {
        AHooks.SaveAll();
        // Asked again because a save can return without an error and still leave changes pending;
        // sealing now would shut those out.
        if (AHooks.HasPendingChanges()) {
            return Refuse(QStringLiteral("De wijzigingen werden niet allemaal opgeslagen: het boekjaar werd "
                                         "niet definitief afgesloten."));
        }
    }
    const QStringList verschillen = AHooks.OverdrachtVerschillen();
    if (verschillen.isEmpty()) {
        return true;
    }
    const int answer = ShowDlg(
        cDefinitiefHeader, QStringLiteral("Het volgende boekjaar begint niet met wat dit boekjaar afsluit."),
        verschillen.join(QStringLiteral("\r")) +
            QStringLiteral("\r\rDe saldi opnieuw naar het volgende boekjaar overdragen? Het boekjaar "
                           "wordt nu niet definitief afgesloten; start de afsluiting daarna opnieuw."),
        mtWarning, Buttons(mbYes, mbNo));
    // The answer is false even after a yes: the closing has to be started again, so that all
    // checks run on the balances as carried over.
    if (answer == mrYes) AHooks.OpnieuwOverdragen();
    return false;
}
} // namespace

std::vector<TVerouderdeAfrekening> VerouderdeAfrekeningen(TModelContext& AContext) {
    // The costs are calculated and the invoice list is made before any balance is read, so the
    // comparison rests on fresh figures. The function therefore changes the model's calculated
    // state and is more than a query.
    AContext.Kavels().CalculateKavelKosten();
    AContext.Eigenaars().CreateInvoiceList();
    std::vector<TVerouderdeAfrekening> stale;
    const TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const TEigenaar& owner = *owners.Eigenaar(i);
        // A former owner's final settlements each bill one sale, not his year.
        if (owner.IsExEigenaar() || owner.Afrekening().VolgNr() <= 0) continue;
        // Compared without tolerance: a settlement of 100.00 against books of 100.01 puts the
        // owner on the list.
        const Currency books = SaldoBijAfsluiting(owner);
        if (owner.Afrekening().Saldo() != books) {
            stale.push_back({owner.ID(), owner.Titel(), owner.Afrekening().Saldo(), books});
        }
    }
    return stale;
}

// The checks stop at the first one that fails, so the user sees one problem at a time. The status
// text set here is left standing; DefinitieveAfsluiting clears it.
bool CheckDefinitieveAfsluiting(TModelContext& AContext, TDefinitieveAfsluitingHooks& AHooks,
                                TDateTime ATime) {
    AHooks.ShowStatus(QStringLiteral("Voorbereiden definitieve afsluiting boekjaar..."));
    const int unassigned = AContext.CountOnbekendeVerrichtingen();
    if (unassigned > 0) {
        const QString text =
            unassigned == 1
                ? QStringLiteral(
                      "Er is nog een verrichting die niet aan eigenaar of leverancier werd toegewezen!")
                : QStringLiteral("Er zijn nog ") + QString::number(unassigned) +
                      QStringLiteral(
                          " verrichtingen die niet aan een eigenaar of leveranciers werden toegewezen!");
        return Refuse(text + QStringLiteral("\rBalansen te updaten..."));
    }
    // The provisional closing lets the user go on without all settlements; here a missing one is a
    // refusal.
    if (!AfrekeningenAangemaakt(AContext.Eigenaars())) {
        return Refuse(
            QStringLiteral("De individuele afrekening werd nog niet voor alle mede-eigenaars aangemaakt. "));
    }
    // ErrFactuur is read only after this check has failed, to name the invoice in the message.
    if (!AContext.Facturen().CheckSumOk()) {
        return Refuse(QStringLiteral("De kostverdeling van de facturen is niet correct!\rFactuur ") +
                          AContext.Facturen().ErrFactuur() + QStringLiteral(" na te kijken..."),
                      mbOK);
    }
    // The same date rule as for the provisional closing: only an end before ATime passes.
    if (CompareDatum(AContext.ActiveBoekjaar()->AFSDate(), ATime) != -1) {
        return Refuse(
            QStringLiteral("Definitieve afsluiting kan pas gebeuren na het einde van het boekjaar."));
    }
    // Filled by the hook when it finds a balance that does not agree; the owner's name is then
    // looked up from it.
    QString id;
    if (!AHooks.CheckBalansenOverdrachtOk(id)) {
        const QString name = AContext.Eigenaars().FindEigenaar(id);
        return Refuse(
            QStringLiteral("Balans van eigenaar [") + id + QStringLiteral("] ") + name +
            QStringLiteral(" is niet in overeenstemming met de gemaakte afrekening.\rWellicht zijn er na "
                           "opmaak van de afrekening nog wijzigingen doorgevoerd in de balans van deze "
                           "eigenaar.\rAfrekening voor ") +
            name + QStringLiteral(" opnieuw aanmaken (of balans aanpassen)"));
    }
    return true;
}

bool DefinitieveAfsluiting(TModelContext& AContext, TDefinitieveAfsluitingHooks& AHooks, TDateTime ATime) {
    TBoekjaar* year = AContext.ActiveBoekjaar();
    // Only a year that is closed provisionally and not yet definitively can be sealed; anything
    // else ends silently, before the status line is touched.
    if (!year || !year->VoorlopigeAfsluiting() || year->DefinitieveAfsluiting()) {
        return false;
    }
    bool closed = false;
    try {
        if (CheckDefinitieveAfsluiting(AContext, AHooks, ATime)) {
            AHooks.ShowStatus(QStringLiteral("Definitieve afsluiting boekjaar."));
            const int answer = ShowDlg(cDefinitiefHeader, QStringLiteral("Definitieve Afsluiting"),
                                       QStringLiteral("Boekjaar ") + year->BoekJaarAsString(0) +
                                           QStringLiteral(" definitief aflsuiten?"),
                                       mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
            // The order matters: settlements made again can leave changes pending, and
            // NextYearFollows saves those before the flag is set. Each stage runs only when the
            // one before it agreed.
            if (answer == mrYes && SettlementsFollowTheBooks(AContext, AHooks) && NextYearFollows(AHooks)) {
                // Only the day of ATime is stored. Whatever must still be saved has to come before
                // this line.
                year->SetDefinitieveAfsluiting(true, DateOf(ATime));
                AHooks.ShowSummary();
                closed = true;
            }
        }
    } catch (const std::exception& error) {
        ShowDlg(cDefinitiefHeader, QStringLiteral("Definitieve afsluiting niet uitgevoerd."),
                FailureText(QString(), ReasonOf(error)), mtError, Buttons(mbOK));
    }
    // Reached after a refusal, a cancelled question and a caught exception as well, so no status
    // text stays behind.
    AHooks.ShowStatus(QString());
    return closed;
}
