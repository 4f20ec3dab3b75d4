/*
 * Checks and books two kinds of entry made outside the bank: a miscellaneous booking, which puts
 * one line on one party, and an internal transfer, which puts opposite amounts on two parties. The
 * check functions change nothing and report the first field that fails. The booking functions do
 * not run those checks themselves, so the caller has to do so beforehand. Both bookings build
 * their lines with NewDVLine and hand them to AppendToParty, which picks the register by the kind
 * of party. The change is then flagged through SetSaveOptions.
 */
#include "Unit_Bookings.h"

#include "Unit_Dagboeken.h"
#include "Unit_DateTime.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_PaymentLineActions.h"
#include "Unit_VME.h"

namespace {
const QString cDatumFout = QStringLiteral("Datum ligt niet in het huidige boekjaar!");
const QString cBedragFout = QStringLiteral("Bedrag dient ingevuld te zijn!");

bool DateOutsideYear(const TModelContext& AContext, TDate ADate) {
    const TBoekjaar* year = AContext.ActiveBoekjaar();
    // Without an active year every date counts as outside, so both checks refuse the booking.
    return !year || !year->DateInBoekjaar(ADate);
}

// Fills what miscellaneous bookings and both halves of a transfer have in common; the caller still
// sets description, name, type and account. The document number is taken as given, so the two
// halves of a transfer carry the same one.
std::unique_ptr<TBetalingsInfo> NewDVLine(const TModelContext& AContext, TDate ADatum, Currency ABedrag,
                                          const QString& AMededeling, const QString& AInfo, int ADocNr) {
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(AContext.Dagboeken().FindDagBoek(4, QStringLiteral("DV")));
    // DateOf drops the time of day, so the line holds a whole day.
    line->SetDatum(DateOf(ADatum));
    line->SetBedrag(ABedrag);
    line->SetMededeling(AMededeling.trimmed());
    line->SetInfo(AInfo.trimmed());
    line->SetAfpunting(0);
    line->SetDocNr(ADocNr);
    return line;
}

// The party's name on its lines: an owner's title, a supplier's short reference.
QString PartyNaam(const TModelContext& AContext, TCharacter AKind, const QString& AID) {
    if (AKind == tpEigenaar) {
        const TEigenaar* owner = AContext.Eigenaars().Owner(AID);
        return owner ? owner->Titel() : QString();
    }
    if (AKind == tpLeverancier) {
        return AContext.Leveranciers().GetShortName(AID);
    }
    // A ledger account gets no name on its lines; the transfer puts its number in the MAR field
    // instead.
    return QString();
}

// Takes over the line in every case. When no party is found, the line is destroyed on return and
// the caller gets nullptr, so a caller must use the returned pointer and not the one it moved
// from.
TBetalingsInfo* AppendToParty(TModelContext& AContext, TCharacter AKind, const QString& AID,
                              std::unique_ptr<TBetalingsInfo> ALine) {
    if (AKind == tpEigenaar) {
        if (TEigenaar* owner = AContext.Eigenaars().Owner(AID)) {
            return owner->BetalingsOverzicht().Add(std::move(ALine));
        }
    } else if (AKind == tpLeverancier) {
        TLeverancier* supplier = AContext.Leveranciers().Supplier(AID);
        // A supplier without a payment overview is treated like a missing one, as there is nowhere
        // to put the line.
        if (supplier && supplier->BetalingsOverzicht()) {
            return supplier->BetalingsOverzicht()->Add(std::move(ALine));
        }
    } else if (AKind == tpGrootBoekRekening && !AID.trimmed().isEmpty()) {
        return AContext.GrootBoekList().AddBoeking(AID.trimmed(), std::move(ALine));
    }
    return nullptr;
}

// The word that names a side in a transfer's description, followed by its ID (a
// supplier by its short reference).
QString SideText(const TModelContext& AContext, const TOverboekingSide& ASide) {
    switch (ASide.Kind) {
    case tpEigenaar:
        return QStringLiteral("Eigenaar ") + ASide.ID;
    case tpLeverancier:
        return QStringLiteral("Leverancier ") + AContext.Leveranciers().GetShortName(ASide.ID);
    default:
        return QStringLiteral("Rekening ") + ASide.ID;
    }
}
} // namespace

QString PartyKindWord(TCharacter AKind) {
    switch (AKind) {
    case tpEigenaar:
        return QStringLiteral("Eigenaar");
    case tpLeverancier:
        return QStringLiteral("Leverancier");
    case tpGrootBoekRekening:
        return QStringLiteral("Grootboekrekening");
    default:
        return QStringLiteral("tegenpartij");
    }
}

bool PartyExists(const TModelContext& AContext, TCharacter AKind, const QString& AID) {
    if (AID.trimmed().isEmpty()) {
        return false;
    }
    switch (AKind) {
    case tpEigenaar:
        return AContext.Eigenaars().Owner(AID) != nullptr;
    case tpLeverancier:
        return AContext.Leveranciers().Supplier(AID) != nullptr;
    case tpGrootBoekRekening:
        // The account is looked up in the chart of accounts and not among the ledger accounts that
        // hold lines, so an account without bookings can still be chosen. Its number is trimmed
        // first, as AppendToParty does, while owner and supplier IDs are used as they come.
        return AContext.MARList().MAR(AID.trimmed()) != nullptr;
    default:
        return false;
    }
}

TBookingCheck CheckInvoerDV(const TModelContext& AContext, const TDVValues& AValues) {
    using F = TBookingField;
    if (DateOutsideYear(AContext, AValues.Datum)) {
        return {F::Datum, cDatumFout};
    }
    // A ledger account is refused here even when it exists: this booking goes to an owner or a
    // supplier. The message then uses the general word, "tegenpartij dient ingevuld te zijn!",
    // because naming the ledger would suggest that filling one in helps.
    if (AValues.Tegenpartij == tpGrootBoekRekening ||
        !PartyExists(AContext, AValues.Tegenpartij, AValues.ID)) {
        return {F::Tegenpartij,
                PartyKindWord(AValues.Tegenpartij == tpGrootBoekRekening ? tpOnbekend : AValues.Tegenpartij) +
                    QStringLiteral(" dient ingevuld te zijn!")};
    }
    // Only zero counts as not filled in; a negative amount passes.
    if (AValues.Bedrag == Currency()) {
        return {F::Bedrag, cBedragFout};
    }
    return {};
}

bool NotShowAllowed(const TModelContext& AContext, TCharacter AKind) {
    return AKind == tpEigenaar && AContext.ActiveVME() && AContext.ActiveVME()->AantalBoekjaren() == 1;
}

QString DVAlgemeneRekening(const TModelContext& AContext, const QString& ALeverancierID) {
    const TLeverancier* supplier = AContext.Leveranciers().Supplier(ALeverancierID);
    if (!supplier) {
        return QString();
    }
    // All accounts are tested before the first is returned. With two accounts of which the second
    // is not in the chart, the error is raised although the first could have been used.
    for (int i = 0; i < supplier->NumBoekingen(); ++i) {
        const QString account = supplier->Boeking(i);
        if (!AContext.MARList().MAR(account)) {
            throw EMervaloError(QStringLiteral("Error 162: MAR nummer ") + account +
                                QStringLiteral(" bestaat niet."));
        }
    }
    // An empty result means that the supplier has no recent account, or above, that there is no
    // such supplier.
    return supplier->NumBoekingen() > 0 ? supplier->Boeking(0) : QString();
}

TBetalingsInfo* BookDV(TModelContext& AContext, const TDVValues& AValues) {
    auto line =
        NewDVLine(AContext, AValues.Datum, AValues.Bedrag, AValues.Mededeling, AValues.Info, AValues.DocNr);
    line->SetOmschrijving(QStringLiteral("Manuele invoer Diverse Verrichting"));
    line->SetNaam(PartyNaam(AContext, AValues.Tegenpartij, AValues.ID));
    // The rule is applied again to the ticked option, so a supplier's line never gets the blind
    // type, whatever AValues asks for.
    const bool blind = AValues.NotShowInAfrekening && NotShowAllowed(AContext, AValues.Tegenpartij);
    line->SetTypeVerrichting(blind ? tManueel_Blind : tManueel);
    line->SetMAR(AValues.AlgemeneRekening.trimmed());
    TBetalingsInfo* booked = AppendToParty(AContext, AValues.Tegenpartij, AValues.ID, std::move(line));
    // When the party was not found nothing has changed, so nothing is flagged for saving.
    if (booked) {
        AContext.SetSaveOptions({soBetalingsOverzicht});
    }
    return booked;
}

void UpdateDV(TModelContext& AContext, TBetalingsInfo& ALine, const TDVValues& AValues) {
    // A split of the line, when it was booked before splits were numbered, is known by the
    // data the edit changes.
    for (int i = 0; i < AContext.Leveranciers().Count(); ++i) {
        TLeverancier* supplier = AContext.Leveranciers().Leverancier(i);
        // The caller names no party, so the line is sought by its pointer in every supplier's
        // overview. NumberOldSplit must get it before the setters below overwrite the old data. A
        // line that no supplier holds skips this step.
        if (supplier->BetalingsOverzicht() && supplier->BetalingsOverzicht()->IndexOf(&ALine) >= 0) {
            NumberOldSplit(AContext, supplier->ID(), ALine);
        }
    }
    // DocNr, Tegenpartij, ID and NotShowInAfrekening of AValues are not read here, so changing
    // them in an edit has no effect.
    ALine.SetDatum(DateOf(AValues.Datum));
    ALine.SetBedrag(AValues.Bedrag);
    ALine.SetMAR(AValues.AlgemeneRekening.trimmed());
    ALine.SetMededeling(AValues.Mededeling.trimmed());
    ALine.SetInfo(AValues.Info.trimmed());
    AContext.SetSaveOptions({soBetalingsOverzicht});
}

TBookingCheck CheckInterneOverboeking(const TModelContext& AContext,
                                      const TInterneOverboekingValues& AValues) {
    using F = TBookingField;
    if (AValues.Bedrag == Currency()) {
        return {F::Bedrag, cBedragFout};
    }
    if (DateOutsideYear(AContext, AValues.BoekDatum)) {
        return {F::Datum, cDatumFout};
    }
    // A side counts as filled only when its party exists: a booking on a party that is
    // not there would take one half of the transfer away and leave the books unbalanced.
    if (!PartyExists(AContext, AValues.Van.Kind, AValues.Van.ID)) {
        return {F::Van, PartyKindWord(AValues.Van.Kind) + QStringLiteral(" dient ingevuld te zijn!")};
    }
    if (!PartyExists(AContext, AValues.Naar.Kind, AValues.Naar.ID)) {
        return {F::Naar, PartyKindWord(AValues.Naar.Kind) + QStringLiteral(" dient ingevuld te zijn!")};
    }
    return {};
}

// An amount of 100 puts -100 on Van and 100 on Naar, so the two lines together come to zero. Each
// description names the opposite side, which lets a reader of one party's lines see where the
// money went or came from.
void BookInterneOverboeking(TModelContext& AContext, const TInterneOverboekingValues& AValues) {
    const bool naarGrootboek = AValues.Naar.Kind == tpGrootBoekRekening;
    auto make = [&](Currency ABedrag, const QString& AOmschrijving, const TOverboekingSide& ASide) {
        auto line =
            NewDVLine(AContext, AValues.BoekDatum, ABedrag, AValues.Mededeling, AValues.Info, AValues.DocNr);
        line->SetOmschrijving(AOmschrijving);
        line->SetTypeVerrichting(TInterneOverboeking);
        line->SetNaam(PartyNaam(AContext, ASide.Kind, ASide.ID));
        // On the ledger side the line carries its own account number as MAR; lines of owners and
        // suppliers get no MAR from a transfer.
        if (ASide.Kind == tpGrootBoekRekening) {
            line->SetMAR(ASide.ID.trimmed());
        }
        return line;
    };
    auto source =
        make(-AValues.Bedrag, QStringLiteral("Interne Overboeking naar ") + SideText(AContext, AValues.Naar),
             AValues.Van);
    // The source line also records the ledger account that received the amount, next to the
    // mention in its description.
    if (naarGrootboek) {
        source->SetRekeningNr(AValues.Naar.ID.trimmed());
    }
    auto target =
        make(AValues.Bedrag, QStringLiteral("Interne Overboeking van ") + SideText(AContext, AValues.Van),
             AValues.Naar);
    // Both lines are complete before either is appended, so an exception while building one leaves
    // the books untouched. The results are not looked at: a side that does not exist would drop
    // its half unnoticed, which is what CheckInterneOverboeking guards against.
    AppendToParty(AContext, AValues.Van.Kind, AValues.Van.ID, std::move(source));
    AppendToParty(AContext, AValues.Naar.Kind, AValues.Naar.ID, std::move(target));
    AContext.SetSaveOptions({soBetalingsOverzicht});
}
