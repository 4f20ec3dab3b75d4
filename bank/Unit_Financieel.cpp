/*
 * Books a movement entered by hand on the current or the savings account, together with its
 * counterpart. DeriveFinancieel turns the input into journal, sign and counterparty; the numbering
 * and the booking both start from it and so agree on the account. The expected order is
 * CheckFinancieel, FinancieelDocNr, then NieuweVerrichtingToewijzen, which takes the number as
 * given and repeats none of the checks. A current-account movement can add a line to an owner or
 * supplier, while a savings movement against the current account adds a mirrored movement there.
 */
#include "Unit_Financieel.h"

#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzicht.h"
#include "Unit_VME.h"

// Every account type other than tSpaarRekening counts as the current account.
bool SameAccount(const TFinancieelInput& AInput) {
    return (AInput.Rekening == tSpaarRekening && AInput.Kind == fkSpaar) ||
           (AInput.Rekening != tSpaarRekening && AInput.Kind == fkZicht);
}

TFinancieelBooking DeriveFinancieel(const TFinancieelInput& AInput) {
    const bool spaar = AInput.Rekening == tSpaarRekening;
    const bool zichtNaarSpaar = !spaar && AInput.Kind == fkSpaar;
    TFinancieelBooking b;
    // A movement between the two accounts is always booked from the savings side, whichever
    // account it was entered on. Entering -100 on the current account against savings therefore
    // becomes 100 in SPAAR, with the sign turned on the next line.
    b.DagBoek = spaar || AInput.Kind == fkSpaar ? QStringLiteral("SPAAR") : QStringLiteral("ZICHT");
    b.Bedrag = zichtNaarSpaar ? -AInput.Bedrag : AInput.Bedrag;
    b.Tegenpartij = zichtNaarSpaar ? 0 : int(AInput.Kind);
    // Within one account there is no counterparty, so its account number and name stay empty.
    if (SameAccount(AInput)) {
        return b;
    }
    // Seen from savings, the counterparty is the current account. When the entry was made on that
    // account, its number is IBANRekening; when it was made on savings, it is IBANTegen.
    if (zichtNaarSpaar) {
        b.Rekeningtegenpartij = AInput.IBANRekening;
        b.Naamtegenpartij = QStringLiteral("Zichtrekening");
    } else if (AInput.Kind == fkZicht || AInput.Kind == fkSpaar) {
        b.Rekeningtegenpartij = AInput.IBANTegen;
        b.Naamtegenpartij = QStringLiteral("Zichtrekening");
    } else {
        // The chosen account number is used only when Include is set. An owner's name gets the ID
        // in front, so ID A1 gives a name that starts with [A1].
        b.Rekeningtegenpartij = AInput.Include ? AInput.SelectedIBAN : QString();
        b.Naamtegenpartij = AInput.Kind == fkEigenaar
                                ? QStringLiteral("[") + AInput.ID + QStringLiteral("] ") + AInput.Naam
                                : AInput.Naam;
    }
    return b;
}

QString CheckFinancieel(const TModelContext& AContext, const TFinancieelInput& AInput) {
    const TBoekjaar* year = AContext.ActiveBoekjaar();
    if (!year || !year->DateInBoekjaar(AInput.BoekDatum)) {
        return QStringLiteral("Datum ligt niet in het huidige boekjaar!");
    }
    if (AInput.Bedrag == Currency()) {
        return QStringLiteral("Bedrag dient ingevuld te zijn!");
    }
    // A negative amount takes money out of savings, and that may not go straight to an owner or
    // supplier. Deposits from them pass, and so does a withdrawal to the current account.
    if (AInput.Rekening == tSpaarRekening && AInput.Bedrag < Currency() &&
        (AInput.Kind == fkEigenaar || AInput.Kind == fkLeverancier)) {
        return QStringLiteral("Opname Spaarrekening dient steeds via Zichtrekening te verlopen!");
    }
    return QString();
}

int FinancieelDocNr(const TModelContext& AContext, const TFinancieelInput& AInput) {
    // The number must come from the account the movement lands in: an entry on the current account
    // against savings takes a savings number.
    const QString dagboek = DeriveFinancieel(AInput).DagBoek;
    return (dagboek == QLatin1String("SPAAR") ? AContext.SpaarRekening() : AContext.ZichtRekening())
        .NewDocNr(dagboek);
}

TRekeningList* NieuweVerrichtingToewijzen(TModelContext& AContext, const TFinancieelInput& AInput,
                                          int ADocNr) {
    const TFinancieelBooking b = DeriveFinancieel(AInput);
    const bool spaar = b.DagBoek == QLatin1String("SPAAR");
    if (!spaar && b.DagBoek != QLatin1String("ZICHT")) {
        return nullptr;
    }
    TRekeningList& list = spaar ? AContext.SpaarRekening() : AContext.ZichtRekening();
    auto v = std::make_unique<TVerrichting>(ADocNr);
    v->SetValutaDatum(AInput.BoekDatum);
    v->SetBoekDatum(AInput.BoekDatum);
    v->SetReferentie(b.DagBoek);
    v->SetBeschrijving(QStringLiteral("Manuele Ingave"));
    v->SetBedrag(b.Bedrag);
    v->SetMunt(QString());
    v->SetRekeningNr(b.Rekeningtegenpartij);
    v->SetNaam(b.Naamtegenpartij);
    v->SetMededeling(AInput.Mededeling.trimmed());
    v->SetTarvoDocNumber(0);
    v->SetTypeVerrichting(tManueel);
    // The list now owns the movement and v is empty, so the steps below work through the returned
    // pointer.
    TVerrichting* booked = list.AddVerrichting(std::move(v));
    TSaveOptions options{spaar ? soSpaarrekening : soZichtRekening};
    // Owners and suppliers get a line from current-account movements only; a savings movement
    // leaves their overviews alone. If the ID is not found, line stays null, the movement itself
    // remains booked and the overviews are not flagged.
    if (!spaar) {
        TBetalingsInfo* line = nullptr;
        if (b.Tegenpartij == fkEigenaar) {
            if (TEigenaar* owner = AContext.Eigenaars().Owner(AInput.ID))
                line = owner->AddVerrichtingToBetalingsOverzicht(b.DagBoek, *booked, QString(), true);
        } else if (b.Tegenpartij == fkLeverancier) {
            if (TLeverancier* supplier = AContext.Leveranciers().Supplier(AInput.ID))
                line = supplier->AddVerrichtingToBetalingsOverzicht(b.DagBoek, *booked, QString(), true);
        }
        if (line) options |= TSaveOptions{soBetalingsOverzicht};
    } else if (b.Tegenpartij == fkZicht) {
        // The mirror takes the current account's own next number, so that no number
        // stands twice in that account.
        TRekeningList& zicht = AContext.ZichtRekening();
        auto mirror = std::make_unique<TVerrichting>(zicht.NewDocNr(QStringLiteral("ZICHT")));
        mirror->SetValutaDatum(booked->ValutaDatum());
        mirror->SetBoekDatum(booked->BoekDatum());
        mirror->SetReferentie(QStringLiteral("SPAAR"));
        mirror->SetBeschrijving(booked->Beschrijving());
        mirror->SetMededeling(booked->Mededeling());
        mirror->SetTypeVerrichting(booked->TypeVerrichting());
        // What enters savings leaves the current account: 100 booked there is mirrored as -100
        // here. The account number and name that follow are those of savings, the counterparty as
        // seen from this side.
        mirror->SetBedrag(-booked->Bedrag());
        mirror->SetRekeningNr(list.RekeningNummer());
        mirror->SetNaam(list.RekeningNaam());
        // Each side names the other's number, so that an edit of either finds its pair.
        LinkTegenboeking(*booked, *zicht.AddVerrichting(std::move(mirror)));
        options |= TSaveOptions{soZichtRekening};
    }
    // The options were collected along the way, so only the registers that really changed are
    // flagged.
    AContext.SetSaveOptions(options);
    return &list;
}

int FinancieelKindOfKey(const QString& AText) {
    // Exactly one character is accepted, in either case: both e and E give fkEigenaar, while an
    // empty text or EL gives -1, as does a letter without a kind.
    if (AText.size() != 1) {
        return -1;
    }
    switch (AText[0].toUpper().unicode()) {
    case 'E':
        return fkEigenaar;
    case 'L':
        return fkLeverancier;
    case 'S':
        return fkSpaar;
    case 'Z':
        return fkZicht;
    default:
        return -1;
    }
}
