/*
 * Lists the recorded sales of lots, works out how costs and provisions split between seller and
 * buyer, books that split and can undo a sale. BuildVerkoopList comes first: it fills in each
 * record's lot, key and buyer, and the functions that take a list rely on those fields. SaleTotals
 * adds up the stored lines of a sale, and UpdateVerdelingVerkoop turns the balance into a pair of
 * opposite bookings. UndoVerkoop checks everything before it changes anything, then reverses lots,
 * fund, bookings and lines. The records stay owned by their lots, so a list must be rebuilt after
 * an undo.
 */
#include "Unit_VerkoopHistoriekLogic.h"

#include "Unit_Dagboeken.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"
#include "Unit_VerkoopDetails.h"
#include "Unit_VerkoopKavelLogic.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
// Both texts are written into each booking and are also how IsVerdelingVerkoop finds it again.
// With another wording, bookings already stored would no longer be recognised and the sale would
// be booked a second time.
const QString cVerkoopInfo = QStringLiteral("Verkoop Kavel");
// Eight characters long, which the left(8) and mid(8) in IsVerdelingVerkoop count on.
const QString cLotNrPrefix = QStringLiteral("Lot Nr: ");

// AShare / ADagen x ADays, to 1/10000 with ties to even.
Currency DayShare(Currency AShare, int ADagen, int ADays) {
    // A period without days would divide by zero, so it gives a share of 0, as does a seller
    // without days.
    if (ADagen <= 0 || ADays == 0) {
        return {};
    }
    return MulDivCurrency(AShare, ADays, ADagen);
}

TEigenaar* OwnerIgnoringCase(const TEigenaars& AEigenaars, const QString& AID) {
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        if (AEigenaars.Strings(i).compare(AID, Qt::CaseInsensitive) == 0) {
            return AEigenaars.Eigenaar(i);
        }
    }
    return nullptr;
}

// Compares without regard to case, unlike GeneralKeys, which wants the exact ID. UndoVerkoop uses
// it to see whether the buyer still owns anything.
bool OwnsLot(const TKavels& AKavels, const QString& AID) {
    for (int i = 0; i < AKavels.Count(); ++i) {
        if (AKavels.KavelIndex(i)->EigenaarID().compare(AID, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Adds key 0 of the lots this owner holds at this moment, so the result changes as soon as a lot
// gets another owner.
uint64_t GeneralKeys(const TKavels& AKavels, const QString& AID) {
    uint64_t keys = 0;
    for (int i = 0; i < AKavels.Count(); ++i) {
        if (AKavels.KavelIndex(i)->EigenaarID() == AID) {
            keys += AKavels.KavelIndex(i)->GetVerdeelSleutel(0);
        }
    }
    return keys;
}

int Warn(const QString& AText, TMsgDlgType AKind = mtWarning) {
    return ShowDlg(QString(), QString(), AText, AKind, Btn(mbClose));
}

bool Confirm(const QString& AText) {
    return ShowDlg(QString(), QString(), AText, mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) == mrYes;
}

// The checks of every record of the sale, before anything changes; the first failure is
// shown and answers false.
bool UndoAllowed(const TModelContext& AContext, const std::vector<TVerkoopData*>& ASale, int ALotNr) {
    const QString n = QString::number(ALotNr);
    for (const TVerkoopData* record : ASale) {
        const TKavel* kavel = AContext.Kavels().Kavel(record->KavelID());
        // The record came from this lot's own list, so a missing lot or an empty list means the
        // data contradict each other. That raises an error instead of a message.
        if (!kavel || kavel->VerkoopList().empty()) {
            throw EMervaloError(QStringLiteral("Error 672: Empty Saleslist."));
        }
        const TVerkoopData& last = *kavel->VerkoopList().back();
        // Only the latest sale of a lot can be undone, because UndoVerkoop removes the last entry
        // of its list. If a lot went from A to B in sale 3 and from B to C in sale 5, undoing sale
        // 3 stops here and names sale 5.
        if (last.LotNr() != ALotNr || CompareDatum(last.VerkoopDatum(), record->VerkoopDatum()) != 0) {
            Warn(QStringLiteral("Verkoop Lot ") + n + QStringLiteral(" kan niet ongedaan gemaakt worden.\r") +
                 QStringLiteral("Kavel ") + kavel->KavelID() +
                 QStringLiteral(" werd reeds doorverkocht (Lot Nr. ") + QString::number(last.LotNr()) +
                 QStringLiteral(")."));
            return false;
        }
        // ExID is the owner the lot goes back to, so without it there is nobody to return the lot
        // to.
        if (record->ExID().trimmed().isEmpty()) {
            Warn(QStringLiteral("Error 212: Sales data error"), mtError);
            return false;
        }
        // An ID that opens with a brace is the kind ExecuteVerkoop gives a seller left without
        // lots. The undo gives him his former ID back, which must not belong to another owner by
        // now.
        if (record->VerkoperID().startsWith(QLatin1Char('{'))) {
            if (const TEigenaar* other = OwnerIgnoringCase(AContext.Eigenaars(), record->ExID())) {
                Warn(QStringLiteral("Vorige ID  ") + record->ExID() + QStringLiteral(" van ") +
                     AContext.Eigenaars().FindEigenaar(record->VerkoperID()) +
                     QStringLiteral(" is reeds toegekend aan ") + other->Titel());
                return false;
            }
        }
    }
    // One question is put at most: a final settlement on any record replaces the plain question
    // with a sterner one. No and Cancel both count as a refusal.
    for (const TVerkoopData* record : ASale) {
        if (record->Eindafrekening()) {
            return Confirm(QStringLiteral("Eindafrekening Lot ") + n +
                           QStringLiteral(" is reeds gemaakt.\r") +
                           QStringLiteral("Verkoop toch ongedaan maken?"));
        }
    }
    return Confirm(QStringLiteral("Verkoop Lot Nr. ") + n + QStringLiteral(" ongedaan maken?"));
}
} // namespace

std::vector<TVerkoopData*> BuildVerkoopList(const TKavels& AKavels) {
    std::vector<TVerkoopData*> list;
    for (int i = 0; i < AKavels.Count(); ++i) {
        const TKavel& kavel = *AKavels.KavelIndex(i);
        const auto& sales = kavel.VerkoopList();
        for (size_t s = 0; s < sales.size(); ++s) {
            TVerkoopData* sale = sales[s].get();
            sale->SetKavelID(kavel.KavelID());
            sale->SetVerdeelSleutel(static_cast<int32_t>(kavel.GetVerdeelSleutel(0)));
            // A lot's sales stand in order of time, so the buyer in one sale is the seller in the
            // next, and the buyer in the last is the present owner. With sellers A and B and owner
            // C, the first sale gets buyer B and the second gets buyer C.
            sale->SetNieuweEigenaarID(s + 1 == sales.size() ? kavel.EigenaarID()
                                                            : sales[s + 1]->VerkoperID());
            list.push_back(sale);
        }
    }
    // The order decides which record is the front of a sale and in which order the lot IDs appear
    // in the booking text.
    std::stable_sort(list.begin(), list.end(), [](const TVerkoopData* A, const TVerkoopData* B) {
        if (A->LotNr() != B->LotNr()) {
            return A->LotNr() < B->LotNr();
        }
        if (A->VerdeelSleutel() != B->VerdeelSleutel()) {
            return A->VerdeelSleutel() > B->VerdeelSleutel();
        }
        return A->KavelID() < B->KavelID();
    });
    return list;
}

std::vector<TVerkoopData*> RecordsOfSale(const std::vector<TVerkoopData*>& AList, int ALotNr) {
    std::vector<TVerkoopData*> sale;
    std::copy_if(AList.begin(), AList.end(), std::back_inserter(sale),
                 [ALotNr](const TVerkoopData* A) { return A->LotNr() == ALotNr; });
    return sale;
}

QStringList KavelIDsOfSale(const std::vector<TVerkoopData*>& AList, int ALotNr) {
    QStringList ids;
    for (const TVerkoopData* record : RecordsOfSale(AList, ALotNr)) {
        ids << record->KavelID();
    }
    return ids;
}

// Each lot's part is worked out and rounded by itself before it is added. An amount of 1000 in a
// class with 10000 keys, for lots with keys 250 and 50, gives 25 + 5 = 30.
Currency CalculateVolgensQuotiteit(const TModelContext& AContext, const std::vector<TVerkoopData*>& AList,
                                   Currency ABedrag, int ALotNr, int ARubriek) {
    const TKostKlassen& klassen = AContext.KostKlassen();
    // The range check must come before KostKlasse is asked for the class. A class outside the list
    // gives 0.
    if (ARubriek < 0 || ARubriek >= klassen.Count()) {
        return {};
    }
    const uint32_t quotiteit = klassen.KostKlasse(ARubriek)->CalculatedQuotiteit();
    if (quotiteit == 0) {
        return {};
    }
    Currency sum;
    for (const TVerkoopData* record : RecordsOfSale(AList, ALotNr)) {
        if (const TKavel* kavel = AContext.Kavels().Kavel(record->KavelID())) {
            sum +=
                MulDivCurrency(ABedrag, kavel->GetVerdeelSleutel(static_cast<uint8_t>(ARubriek)), quotiteit);
        }
    }
    return sum;
}

bool AandeelGroterDanProvisie(Currency AShare, Currency ABedrag) {
    // Against a provision of -50 a share of -60 goes too far and one of -40 does not. Against 50,
    // a share of 60 does.
    return ABedrag < Currency() ? AShare < ABedrag : AShare > ABedrag;
}

Currency ProvisieLijnBedrag(const TVerkoopDetails& ADetails, int ALotNr, const QString& ANr, bool AAandeel) {
    for (int i = 0; i < ADetails.Count(); ++i) {
        const TVerkoopDetail& d = *ADetails.Objects(i);
        if (d.LotNr() == ALotNr && d.ProvType() == QLatin1String("P") && d.Referentie() == ANr) {
            return AAandeel ? d.AandeelLot() : d.Bedrag();
        }
    }
    return Currency();
}

TProvisieResult CalculateProvisie(Currency AShare, TDate AVan, TDate ATem, TDate AOvergang) {
    TProvisieResult result;
    // A date of 0 stands for no date. One missing date is enough to count the whole share, and
    // HasDates then stays false.
    if (AVan == 0 || ATem == 0) {
        result.TeVerdelen = AShare;
        return result;
    }
    // The time of day is cut off, so that the differences below are whole days.
    const int van = static_cast<int>(std::floor(AVan)), tem = static_cast<int>(std::floor(ATem)),
              overgang = static_cast<int>(std::floor(AOvergang));
    result.HasDates = true;
    // First and last day both count, hence the + 1. From day 100 to day 130 is 31 days; with the
    // transfer on day 110 the seller has days 100 to 109, so 10 days, and a share of 310 gives him
    // 100.
    result.DagenTotaal = tem - van + 1;
    // The transfer day itself falls to the buyer. Seller's days are counted only when the period
    // starts before that day and ends on or after it; otherwise they are 0 and so is TeVerdelen.
    result.DagenVerkoper = (van < overgang && tem >= overgang) ? overgang - van : 0;
    result.TeVerdelen = DayShare(AShare, result.DagenTotaal, result.DagenVerkoper);
    return result;
}

void SaleTotals(const TModelContext& AContext, int ALotNr, Currency& AFacturen, Currency& AProvisie) {
    // Both results are cleared first, so the caller's old values never count. They may hold
    // partial sums when an unknown line type raises the error.
    AFacturen = {};
    AProvisie = {};
    const TVerkoopDetails& details = AContext.VerkoopDetails();
    for (int i = 0; i < details.Count(); ++i) {
        const TVerkoopDetail& d = *details.Objects(i);
        if (d.LotNr() != ALotNr) {
            continue;
        }
        if (d.ProvType() == QLatin1String("F")) {
            AFacturen += d.TeVerdelen();
        } else if (d.ProvType() == QLatin1String("P")) {
            AProvisie += d.TeVerdelen();
        } else {
            throw EMervaloError(QStringLiteral("Error 311: Verkoopdetail ID bestaat niet."));
        }
    }
}

namespace {
// Every mark must match before a line counts as a booking of this sale, since
// RemoveVerdelingVerkoop deletes what is recognised here. The number is compared as a whole text,
// so sale 1 does not match "Lot Nr: 12".
bool IsVerdelingVerkoop(const TBetalingsInfo& ALine, int ALotNr) {
    return ALine.Info() == cVerkoopInfo && ALine.Dagboek() && ALine.Dagboek()->ID() == 4 &&
           ALine.TypeVerrichting() == tVerdelingVerkoop && ALine.Referentie().left(8) == cLotNrPrefix &&
           ALine.Referentie().mid(8).trimmed() == QString::number(ALotNr);
}

// The owner's one booking of the sale when it is this one already.
bool BookedAs(const TEigenaar& AEigenaar, int ALotNr, Currency AAmount, const QString& AOmschrijving,
              TDate ADatum) {
    const TBetalingsInfo* found = nullptr;
    for (const auto& line : AEigenaar.BetalingsOverzicht()) {
        if (IsVerdelingVerkoop(*line, ALotNr)) {
            // Two bookings of the same sale for one owner never count as correct; the caller then
            // removes both and books anew.
            if (found) {
                return false;
            }
            found = line.get();
        }
    }
    return found && found->Bedrag() == AAmount && found->Omschrijving() == AOmschrijving &&
           CompareDatum(found->Datum(), ADatum) == 0;
}
} // namespace

int RemoveVerdelingVerkoop(TEigenaar& AEigenaar, int ALotNr) {
    TBetalingsOverzicht& overzicht = AEigenaar.BetalingsOverzicht();
    int removed = 0;
    // Runs from the end, so a deletion does not shift the lines still to be visited.
    for (int i = overzicht.Count() - 1; i >= 0; --i) {
        if (IsVerdelingVerkoop(*overzicht.BetalingsInfo(i), ALotNr)) {
            overzicht.Delete(i);
            ++removed;
        }
    }
    return removed;
}

bool UpdateVerdelingVerkoop(TModelContext& AContext, const std::vector<TVerkoopData*>& AList, int ALotNr,
                            bool& AChanged) {
    AChanged = false;
    const std::vector<TVerkoopData*> sale = RecordsOfSale(AList, ALotNr);
    if (sale.empty()) {
        return false;
    }
    TEigenaars& eigenaars = AContext.Eigenaars();
    // Seller and buyer are read from the first record alone, as ExecuteVerkoop gives all lots of a
    // sale the same two.
    TEigenaar* verkoper = eigenaars.Owner(sale.front()->VerkoperID());
    TEigenaar* koper = eigenaars.Owner(sale.front()->NieuweEigenaarID());
    Currency facturen, provisie;
    SaleTotals(AContext, ALotNr, facturen, provisie);
    // Invoices of 500 against provisions of 200 give 300: +300 for the seller and -300 for the
    // buyer.
    const Currency balans = facturen - provisie;
    // For lots A1 and A2 the text becomes "Verkoop Kavels (A1, A2)". BookedAs compares it, so a
    // change in the lots or in their order leads to a new booking.
    QString omschrijving = KavelWord(static_cast<int>(sale.size()));
    omschrijving.prepend(QStringLiteral("Verkoop "));
    omschrijving +=
        QStringLiteral(" (") + KavelIDsOfSale(AList, ALotNr).join(QStringLiteral(", ")) + QLatin1Char(')');
    // The sale is booked once, whichever command books it: a pair that already says what
    // the sale's lines say stays, with its document number.
    if (!balans.IsZero() && verkoper && koper &&
        BookedAs(*verkoper, ALotNr, balans, omschrijving, sale.front()->VerkoopDatum()) &&
        BookedAs(*koper, ALotNr, -balans, omschrijving, sale.front()->VerkoopDatum())) {
        return true;
    }
    // Old bookings go even when nothing replaces them: a balance that has become 0, or a missing
    // seller or buyer, leaves the sale unbooked.
    int removed = 0;
    for (TEigenaar* owner : {verkoper, koper}) {
        if (owner) {
            removed += RemoveVerdelingVerkoop(*owner, ALotNr);
        }
    }
    bool booked = false;
    if (!balans.IsZero() && verkoper && koper) {
        // Both lines share one document number, drawn only once it is certain that the pair will
        // be made.
        const int docNr = AContext.CreateNewDocNr(4, QString());
        TDagboek* dagboek = AContext.Dagboeken().FindDagBoek(4, QStringLiteral("DV"));
        for (auto [owner, amount] : {std::pair{verkoper, balans}, std::pair{koper, -balans}}) {
            auto line = std::make_unique<TBetalingsInfo>();
            line->SetDagboek(dagboek);
            line->SetDatum(sale.front()->VerkoopDatum());
            line->SetBedrag(amount);
            line->SetOmschrijving(omschrijving);
            line->SetReferentie(cLotNrPrefix + QString::number(ALotNr));
            line->SetMededeling(QStringLiteral("Verdeling nav verkoop kavel"));
            line->SetInfo(cVerkoopInfo);
            line->SetAfpunting(0);
            line->SetDocNr(docNr);
            line->SetTypeVerrichting(tVerdelingVerkoop);
            owner->BetalingsOverzicht().Add(std::move(line));
        }
        booked = true;
    }
    AChanged = removed > 0 || booked;
    if (AChanged) {
        AContext.SetSaveOptions({soBetalingsOverzicht});
    }
    return true;
}

bool BookVerdelingVerkoop(TModelContext& AContext, int ALotNr) {
    bool changed = false;
    // Builds a fresh list because the buyers must be filled in from the present owners.
    return UpdateVerdelingVerkoop(AContext, BuildVerkoopList(AContext.Kavels()), ALotNr, changed);
}

void BookVerdelingenVerkoop(TModelContext& AContext) {
    const std::vector<TVerkoopData*> list = BuildVerkoopList(AContext.Kavels());
    // A sale of several lots has several records; the set brings each number up once, in rising
    // order. One list serves all sales, as booking changes no sale record.
    std::set<int> lotNrs;
    for (const TVerkoopData* record : list) {
        lotNrs.insert(record->LotNr());
    }
    for (const int lotNr : lotNrs) {
        bool changed = false;
        UpdateVerdelingVerkoop(AContext, list, lotNr, changed);
    }
}

// Must run while the sold lots still stand in the buyer's name, because it counts keys by present
// owner.
Currency MovedGarantieFonds(const TModelContext& AContext, const std::vector<TVerkoopData*>& ASale) {
    if (ASale.empty()) {
        return {};
    }
    const TEigenaars& eigenaars = AContext.Eigenaars();
    const TEigenaar* verkoper = eigenaars.Owner(ASale.front()->VerkoperID());
    const TEigenaar* koper = eigenaars.Owner(ASale.front()->NieuweEigenaarID());
    uint64_t sold = 0;
    for (const TVerkoopData* record : ASale) {
        // A negative key would turn into a huge number in the unsigned sum, so it counts as 0.
        sold += static_cast<uint64_t>(std::max(0, record->VerdeelSleutel()));
    }
    const uint64_t kept = verkoper ? GeneralKeys(AContext.Kavels(), verkoper->ID()) : 0;
    if (verkoper && kept > 0) {
        // The seller kept fund - share, the share in cents: the share lies within
        // total / kept cents of left x sold / kept, so the one found nearest to that
        // which the sale would have moved from left + share is the one it moved.
        const uint64_t total = kept + sold;
        const Currency left = verkoper->GarantieFonds();
        // With 700 left, 700 keys kept and 300 sold, the guess is 700 x 300 / 700 = 300.00, or
        // 30000 cents. GarantieFondsShare then confirms it: 300 of 1000 keys from a fund of 1000
        // is 300.
        const int64_t guess =
            RoundCurrencyHalfAway(
                MulDivCurrency(left, static_cast<int64_t>(sold), static_cast<int64_t>(kept)), 2)
                .Units() /
            100;
        const auto reach = static_cast<int64_t>(total / kept) + 2;
        // Tries the guess first and then one cent further on both sides each time, so the nearest
        // fitting share wins.
        for (int64_t d = 0; d <= reach; ++d) {
            for (const int64_t cents : {guess + d, guess - d}) {
                const Currency share = Currency::FromCents(cents);
                if (GarantieFondsShare(left + share, sold, total) == share) {
                    return share;
                }
            }
        }
        // No share fits when keys or funds have changed since the sale; the proportional guess is
        // then the answer.
        return Currency::FromCents(guess);
    }
    if (!koper) {
        return {};
    }
    // The buyer's keys include the sold ones here, so they form the total. A fund of 400 on 1000
    // keys, 250 of them sold, gives 100.
    return GarantieFondsShare(koper->GarantieFonds(), sold, GeneralKeys(AContext.Kavels(), koper->ID()));
}

bool UndoVerkoop(TModelContext& AContext, const std::vector<TVerkoopData*>& AList, int ALotNr) {
    const std::vector<TVerkoopData*> sale = RecordsOfSale(AList, ALotNr);
    if (sale.empty() || !UndoAllowed(AContext, sale, ALotNr)) {
        return false;
    }
    TEigenaars& eigenaars = AContext.Eigenaars();
    TKavels& kavels = AContext.Kavels();
    // These IDs are copies on purpose: removing the sale records further on destroys the objects
    // they are read from.
    const QString verkoperID = sale.front()->VerkoperID();
    const QString exID = sale.front()->ExID();
    const QString koperID = kavels.Kavel(sale.back()->KavelID())->EigenaarID();
    TEigenaar* verkoper = eigenaars.Owner(verkoperID);
    TEigenaar* koper = eigenaars.Owner(koperID);
    // The fund goes back as the sale moved it; only a sale of an earlier year's table, which
    // kept no amount, is worked back from the funds as they stand.
    const std::optional<Currency> kept = sale.front()->GarantieFonds();
    // Settled before any lot changes hands, since MovedGarantieFonds counts the keys of the
    // present owners.
    const Currency share = kept ? *kept : MovedGarantieFonds(AContext, sale);
    for (TEigenaar* owner : {verkoper, koper}) {
        if (owner && RemoveVerdelingVerkoop(*owner, ALotNr) > 0) {
            AContext.SetSaveOptions({soBetalingsOverzicht});
        }
    }

    for (const TVerkoopData* record : sale) {
        TKavel* kavel = kavels.Kavel(record->KavelID());
        kavel->SetEigenaarID(record->ExID());
        // UndoAllowed has shown that the last entry is this sale. From here on the pointers in
        // sale and AList for this sale point to destroyed records and must not be read.
        kavel->VerkoopList().pop_back();
    }
    if (verkoper && verkoperID.startsWith(QLatin1Char('{'))) {
        ChangeEigenaarID(*verkoper, exID);
    }
    // The amount moves only when both owners exist, so the two funds together stay equal.
    if (verkoper && koper && !share.IsZero()) {
        verkoper->SetGarantieFonds(verkoper->GarantieFonds() + share);
        koper->SetGarantieFonds(koper->GarantieFonds() - share);
        AContext.SetSaveOptions({soOpvraging});
    }

    // Asked after the lots went back, because OwnsLot looks at present owners. Refusing only keeps
    // the buyer in the list; the undo itself goes on.
    if (koper && !OwnsLot(kavels, koperID) &&
        ShowDlg(QString(), QString(),
                QStringLiteral("Koper [") + koperID + QStringLiteral("] - ") + koper->Titel() +
                    QStringLiteral(" heeft geen eigendom meer\rKoper verwijderen uit de eigenaarslijst?"),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) == mrYes) {
        TFacturen& facturen = AContext.Facturen();
        for (int i = 0; i < facturen.Count(); ++i) {
            // The buyer's entries in the private cost splits go before the owner does, so no
            // invoice keeps a share for a deleted ID.
            facturen.Factuur(i)->PrivateKostverdeling().remove(koperID);
        }
        eigenaars.DeleteEigenaar(koperID);
        AContext.SetSaveOptions({soFacturen});
    }
    eigenaars.SortEigenaars();
    DeleteSaleDetails(AContext.VerkoopDetails(), ALotNr);
    AContext.SetSaveOptions({soKavels, soEigenaars, soVerkoopDetails, soVerkoop});
    return true;
}
