/*
 * Holds the rules for a bank transaction entered by hand: its description, the checks on its
 * values, copying them into the transaction, its document number and its booking on an owner or
 * supplier. CheckBankVerrichting stops at the first failing rule and changes nothing, while
 * UpdateVerrichting does no checking, so the check has to come first. Booking and lookup share one
 * convention for the party's key: an owner goes by ID, a supplier by short reference.
 */
#include "Unit_BankVerrichting.h"

#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningSlots.h"
#include "Unit_VME.h"

QString BeschrijvingForBedrag(const QString& ABeschrijving, Currency ABedrag) {
    const QString in = QString::fromLatin1(cBeschrijvingInkomend);
    const QString out = QString::fromLatin1(cBeschrijvingUitgaand);
    // An empty text at amount zero becomes the incoming one, as only a negative amount gives the
    // outgoing text. A transfer text already there is left alone at zero: "Uitgaande
    // overschrijving" stays at 0 and turns into "Inkomende overschrijving" at 25.
    if (ABeschrijving.isEmpty()) {
        return ABedrag < Currency() ? out : in;
    }
    if (ABeschrijving == in && ABedrag < Currency()) {
        return out;
    }
    if (ABeschrijving == out && ABedrag > Currency()) {
        return in;
    }
    return ABeschrijving;
}

TBankVerrichtingCheck CheckBankVerrichting(const TBankVerrichtingValues& AValues,
                                           const TBoekjaar& ABoekjaar) {
    using F = TBankVerrichtingField;
    if (!ABoekjaar.DateInBoekjaar(AValues.BoekDatum)) {
        return {F::Datum, QStringLiteral("Datum ligt niet in het huidige boekjaar!")};
    }
    if (AValues.Referentie.trimmed().isEmpty()) {
        return {F::Referentie, QStringLiteral("Referentie is niet ingevuld!")};
    }
    if (AValues.Bedrag == Currency()) {
        return {F::Bedrag, QStringLiteral("Bedrag dient ingevuld te zijn!")};
    }
    // A fixed counterparty may leave ID and account blank, so those checks are skipped; date,
    // reference and amount have already been required above.
    if (AValues.CounterpartyFixed) {
        return {};
    }
    if (AValues.ID.trimmed().isEmpty()) {
        return {F::ID, QStringLiteral("ID Tegenpartij is niet ingevuld!")};
    }
    if (AValues.RekeningNr.trimmed().isEmpty()) {
        return {F::RekeningNr, QStringLiteral("Rekening tegenpartij is niet gekend!")};
    }
    return {};
}

void UpdateVerrichting(const TBankVerrichtingValues& AValues, TVerrichting& AVerrichting, bool ANew) {
    AVerrichting.SetValutaDatum(AValues.BoekDatum);
    AVerrichting.SetBoekDatum(AValues.BoekDatum);
    AVerrichting.SetReferentie(AValues.Referentie.trimmed());
    AVerrichting.SetBeschrijving(AValues.Beschrijving.trimmed());
    if (!AValues.CounterpartyFixed) {
        AVerrichting.SetRekeningNr(AValues.RekeningNr.trimmed());
        AVerrichting.SetNaam(AValues.Naam.trimmed());
    }
    AVerrichting.SetMededeling(AValues.Mededeling.trimmed());
    AVerrichting.SetBedrag(AValues.Bedrag);
    AVerrichting.SetMunt(QStringLiteral("EUR"));
    // An existing transaction keeps its type and outside number, so adjusting an imported one does
    // not make it manual.
    if (ANew) {
        AVerrichting.SetTarvoDocNumber(0);
        AVerrichting.SetTypeVerrichting(tManueel);
    }
}

QString DagboekOf(TTypeRekening AType) {
    return AType == tSpaarRekening ? QStringLiteral("SPAAR") : QStringLiteral("ZICHT");
}

int NewDocNrOf(TTypeRekening AType) {
    const TModelContext& context = ModelContext();
    // Each type other than tSpaarRekening takes the ZICHT side. Account and journal are chosen by
    // the same test, so the two cannot disagree.
    return (AType == tSpaarRekening ? context.SpaarRekening() : context.ZichtRekening())
        .NewDocNr(DagboekOf(AType));
}

QStringList PartyRekeningen(const TContactSlots& AParty) {
    QStringList result;
    // Slots count from 1 and blank ones are dropped, so positions in the result are not slot
    // numbers: with slots 1 and 3 filled, slot 3 is at index 1.
    for (int i = 1; i <= 5; ++i) {
        if (!AParty.RekeningNummer(i).trimmed().isEmpty()) {
            result << FormatIBAN(AParty.RekeningNummer(i));
        }
    }
    return result;
}

bool AddVerrichtingToTegenpartij(TModelContext& AContext, TCharacter ATegenpartij, const QString& AID,
                                 const TVerrichting& AVerrichting, const QString& ADagboek) {
    if (AID.trimmed().isEmpty()) {
        return false;
    }
    // Stays false for an unknown party, for a kind other than owner or supplier, and when no line
    // comes back, so the save flag below is set only after a line was added.
    bool booked = false;
    if (ATegenpartij == tpEigenaar) {
        if (TEigenaar* owner = AContext.Eigenaars().Owner(AID)) {
            booked = owner->AddVerrichtingToBetalingsOverzicht(
                         ADagboek, AVerrichting, QStringLiteral("Manuele Invoer BankVerrichting"), false) !=
                     nullptr;
        }
    } else if (ATegenpartij == tpLeverancier) {
        int index = -1;
        if (AContext.Leveranciers().FindShortName(AID, index)) {
            booked = AContext.Leveranciers().Leverancier(index)->AddVerrichtingToBetalingsOverzicht(
                         ADagboek, AVerrichting, QStringLiteral("Manuele Invoer BankVerichting"), false) !=
                     nullptr;
        }
    }
    if (booked) {
        AContext.SetSaveOptions({soBetalingsOverzicht});
    }
    return booked;
}

bool FindTegenpartij(const TModelContext& AContext, const QString& ARekeningNr, Currency ABedrag,
                     TCharacter& ATegenpartij, QString& AID) {
    const QStringList owners = AContext.Eigenaars().FindEigenaarsOprekeningNr(ARekeningNr);
    const QStringList suppliers = AContext.Leveranciers().FindLeveranciersOprekeningNr(ARekeningNr);
    auto owner = [&] {
        ATegenpartij = tpEigenaar;
        AID = owners.first();
        return true;
    };
    auto supplier = [&] {
        ATegenpartij = tpLeverancier;
        AID = AContext.Leveranciers().GetShortName(suppliers.first());
        return true;
    };
    // The sign matters only when both an owner and a supplier hold the account: 100 then gives the
    // owner, -100 and 0 the supplier. Among several holders of one kind the first one found is
    // taken.
    if (ABedrag > Currency()) {
        if (!owners.isEmpty()) return owner();
        if (!suppliers.isEmpty()) return supplier();
    } else {
        if (!suppliers.isEmpty()) return supplier();
        if (!owners.isEmpty()) return owner();
    }
    ATegenpartij = tpOnbekend;
    AID.clear();
    return false;
}
