#include "Unit_DefinitieveAfsluiting.h"

#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"
#include "Unit_VoorlopigeAfsluiting.h"

#include <exception>

namespace {
const QString cDefinitiefHeader = QStringLiteral("Afsluiting Boekjaar");

bool Refuse(const QString& AText, TMsgDlgBtn AButton = mbClose) {
    ShowDlg(cDefinitiefHeader, QString(), AText, mtError, Buttons(AButton));
    return false;
}
} // namespace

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
    if (!AfrekeningenAangemaakt(AContext.Eigenaars())) {
        return Refuse(
            QStringLiteral("De individuele afrekening werd nog niet voor alle mede-eigenaars aangemaakt. "));
    }
    if (!AContext.Facturen().CheckSumOk()) {
        return Refuse(QStringLiteral("De kostverdeling van de facturen is niet correct!\rFactuur ") +
                          AContext.Facturen().ErrFactuur() + QStringLiteral(" na te kijken..."),
                      mbOK);
    }
    if (CompareDatum(AContext.ActiveBoekjaar()->AFSDate(), ATime) != -1) {
        return Refuse(
            QStringLiteral("Definitieve afsluiting kan pas gebeuren na het einde van het boekjaar."));
    }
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
    // A closed year is never written again: what the next year opens with must be right now.
    const QStringList verschillen = AHooks.RekeningOverdrachtVerschillen();
    if (!verschillen.isEmpty()) {
        const int answer = ShowDlg(
            cDefinitiefHeader,
            QStringLiteral("Het volgende boekjaar begint niet met wat dit boekjaar afsluit."),
            verschillen.join(QStringLiteral("\r")) +
                QStringLiteral("\r\rDe saldi opnieuw naar het volgende boekjaar overdragen? Het boekjaar "
                               "wordt nu niet definitief afgesloten; start de afsluiting daarna opnieuw."),
            mtWarning, Buttons(mbYes, mbNo));
        if (answer == mrYes) AHooks.RekeningenOpnieuwOverdragen();
        return false;
    }
    return true;
}

bool DefinitieveAfsluiting(TModelContext& AContext, TDefinitieveAfsluitingHooks& AHooks, TDateTime ATime) {
    TBoekjaar* year = AContext.ActiveBoekjaar();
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
            if (answer == mrYes) {
                // After the flag the year can no longer be saved: what is pending goes first.
                if (AHooks.HasPendingChanges()) {
                    AHooks.SaveAll();
                }
                year->SetDefinitieveAfsluiting(true, DateOf(ATime));
                AHooks.ShowSummary();
                closed = true;
            }
        }
    } catch (const std::exception& error) {
        ShowDlg(cDefinitiefHeader, QStringLiteral("Definitieve afsluiting niet uitgevoerd."),
                FailureText(QString(), ReasonOf(error)), mtError, Buttons(mbOK));
    }
    AHooks.ShowStatus(QString());
    return closed;
}
