/*
 * Checks the fields of an invoice entry and turns them into bookings that stay apart from the
 * registers until they are confirmed. Input is meant to pass ValidateInvoice first, which looks
 * suppliers up through the batch, so that one made in the same run is accepted too. TFactuurBatch
 * then collects new suppliers, new bookings and at most one changed booking. FillFactuur is the
 * one place where fields become booking data, shared by AddInvoice, Preview and Commit. Commit
 * moves everything into the registers, suppliers before bookings, while Discard drops it. The free
 * functions propose values for the fields: date, cost class, VAT and the completed supplier name.
 */
#include "Unit_FactuurIngaveLogic.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

#include <QFileInfo>
#include <cmath>

// Throws for an index outside the three journals, so callers that build a number or a booking stop
// before they store anything.
QString InvoerDagboekCode(int ADagboek) {
    switch (ADagboek) {
    case idFactuur:
        return QStringLiteral("FA");
    case idCreditnota:
        return QStringLiteral("KA");
    case idDiverseVerrichting:
        return QStringLiteral("DV");
    default:
        throw std::runtime_error("Geen dagboek geselecteerd");
    }
}

// Derives the index by trying each code, which keeps InvoerDagboekCode the single list of codes.
// The loop bound has to match that switch, since an index beyond it throws instead of giving -1.
int InvoerDagboekIndex(const QString& ACode) {
    for (int i = 0; i < 3; ++i) {
        if (InvoerDagboekCode(i) == ACode) {
            return i;
        }
    }
    return -1;
}

namespace {
QString Quoted(const QString& AText) {
    return QLatin1Char('"') + AText + QLatin1Char('"');
}
// An information message gets an OK button, the other kinds a Close button.
TInvoerFout Fout(TInvoerVeld AVeld, const QString& AText, TMsgDlgType AKind) {
    return {AVeld, AText, AKind, AKind == mtInformation ? Buttons(mbOK) : Buttons(mbClose)};
}
} // namespace

// Stops at the first failure, so the trimming of description and account in AInvoer happens only
// once the checks before them have passed. A missing cost class is no failure here; NietsVerdeeld
// detects that case separately.
std::optional<TInvoerFout> ValidateInvoice(TFactuurInvoer& AInvoer, const TModelContext& AContext,
                                           const TFactuurBatch& ABatch) {
    const TBoekjaar* year = AContext.ActiveBoekjaar();
    // Without an active book year no date is acceptable, and the same message is given.
    if (!year || !year->DateInBoekjaar(AInvoer.InvoerDatum)) {
        return Fout(TInvoerVeld::Datum, QStringLiteral("Datum ligt niet in het huidige boekjaar!"),
                    mtInformation);
    }
    // The typed text only selects the message: an empty field is a warning, while text without a
    // known supplier ID behind it is an error.
    if (AInvoer.LeverancierID.isEmpty() || !ABatch.FindSupplier(AInvoer.LeverancierID)) {
        if (AInvoer.LeverancierText.trimmed().isEmpty()) {
            return Fout(TInvoerVeld::Leverancier, QStringLiteral("Leverancier is niet ingevuld."), mtWarning);
        }
        return Fout(TInvoerVeld::Leverancier,
                    QStringLiteral("Leverancier ") + Quoted(AInvoer.LeverancierText) +
                        QStringLiteral(" bestaat niet!"),
                    mtError);
    }
    AInvoer.Omschrijving = AInvoer.Omschrijving.trimmed();
    if (AInvoer.Omschrijving.isEmpty()) {
        return Fout(TInvoerVeld::Omschrijving, QStringLiteral("Omschrijving is nog niet ingevuld."),
                    mtWarning);
    }
    AInvoer.MAR = AInvoer.MAR.trimmed();
    if (!AContext.MARList().MAR(AInvoer.MAR)) {
        if (AInvoer.MAR.isEmpty()) {
            return Fout(TInvoerVeld::Rekening, QStringLiteral("Rekeningstelsel is niet ingevuld."),
                        mtWarning);
        }
        return Fout(TInvoerVeld::Rekening,
                    QStringLiteral("Rekeningstelsel ") + Quoted(AInvoer.MAR) +
                        QStringLiteral(" bestaat niet!"),
                    mtError);
    }
    if (AInvoer.FactuurBedrag.IsZero()) {
        return Fout(TInvoerVeld::Bedrag, QStringLiteral("Factuurbedrag is niet ingevuld."), mtWarning);
    }
    // The sign rules cover invoices and credit notes only; a DV booking may carry either sign.
    // Zero has already been refused for all three journals.
    if (AInvoer.Dagboek == idFactuur && AInvoer.FactuurBedrag < Currency()) {
        return Fout(TInvoerVeld::Bedrag, QStringLiteral("Bedrag van een factuur kan niet negatief zijn."),
                    mtWarning);
    }
    if (AInvoer.Dagboek == idCreditnota && AInvoer.FactuurBedrag > Currency()) {
        return Fout(TInvoerVeld::Bedrag, QStringLiteral("Bedrag van een Creditnota dient negatief te zijn."),
                    mtWarning);
    }
    const TKostKlassen& klassen = AContext.KostKlassen();
    // The owner matters only when the private class is chosen, so whatever PrivaatID holds under
    // another class goes unchecked.
    if (AInvoer.KostKlasseIndex >= 0 && klassen.IsPriveIndex(AInvoer.KostKlasseIndex)) {
        // Trimmed in a local copy, unlike description and account; FillFactuur therefore trims the
        // ID again when it stores it.
        const QString id = AInvoer.PrivaatID.trimmed();
        if (id != cMeerdereEigenaars && !AContext.Eigenaars().IsEigenaar(id)) {
            if (id.isEmpty()) {
                return Fout(TInvoerVeld::PrivaatID, QStringLiteral("Eigenaar ID is niet ingevuld."),
                            mtWarning);
            }
            return Fout(TInvoerVeld::PrivaatID,
                        QStringLiteral("Eigenaar ID ") + Quoted(id) + QStringLiteral(" bestaat niet!"),
                        mtError);
        }
    }
    return std::nullopt;
}

void BerekenBTW(Currency ABedrag, double APercent, Currency& ANetto, Currency& ABTW) {
    // Exact integer arithmetic on the 1/10000 units with the rate in hundredths of a
    // percent, so that 121 at 21 % gives exactly 21.
    const int64_t rate = std::llround(APercent * 100); // 21 % -> 2100
    // The amount including VAT stands for 100 % plus the rate. For 106 at 6 % the rate is 600 and
    // denom 10600: 1060000 units * 10000 / 10600 gives 1000000 units, a net of 100, and 1000000 *
    // 600 / 10000 gives 60000 units, a VAT of 6.
    const int64_t denom = 10000 + rate;
    // Rounds the magnitude and puts the sign back afterwards, so a credit note gets exactly the
    // mirrored figures of its invoice. A tie goes to the even quotient: 25 / 10 gives 2 and 35 /
    // 10 gives 4. The numerator is 128 bits wide because units times 10000 can exceed 64 bits.
    auto roundHalfEven = [](__int128 ANum, int64_t ADen) -> int64_t {
        const bool negative = (ANum < 0) != (ADen < 0);
        __int128 n = ANum < 0 ? -ANum : ANum;
        const __int128 d = ADen < 0 ? -ADen : ADen;
        __int128 q = n / d;
        const __int128 r = n % d;
        if (2 * r > d || (2 * r == d && (q & 1))) {
            ++q;
        }
        return static_cast<int64_t>(negative ? -q : q);
    };
    // A rate of -100 % makes the divisor zero; net and VAT are then both zero.
    ANetto = denom == 0 ? Currency()
                        : Currency::FromUnits(roundHalfEven(__int128(ABedrag.Units()) * 10000, denom));
    // VAT is computed from the net already rounded, not as the amount minus the net.
    ABTW = Currency::FromUnits(roundHalfEven(__int128(ANetto.Units()) * rate, 10000));
}

// The last invoice is the last one by position in the register, which need not be the one with the
// latest date.
TDate DefaultInvoerDatum(const TFacturen& AFacturen, TDate ABegin, TDate AEinde, TDate AToday) {
    if (AFacturen.Count() > 0) {
        return AFacturen.Factuur(AFacturen.Count() - 1)->InvoerDatum();
    }
    return AToday >= ABegin && AToday <= AEinde ? AToday : ABegin;
}

int ProposeKostKlasse(const QStringList& AKlassen, const QString& AFileName, const QString& AOmschrijving) {
    const QString file = AFileName.toLower();
    const QString description = AOmschrijving.toLower();
    // Starts at 1, so the first class is never proposed. Where several names occur, the lowest
    // index wins.
    for (int i = 1; i < AKlassen.size(); ++i) {
        const QString name = AKlassen[i].toLower();
        // An empty name has to be skipped, because every string contains the empty string and that
        // class would always match.
        if (!name.isEmpty() && (file.contains(name) || description.contains(name))) {
            return i;
        }
    }
    return -1;
}

namespace {
int ItemEqual(const QStringList& AItems, const QString& AText) {
    for (int i = 0; i < AItems.size(); ++i) {
        if (SameText(AItems[i], AText)) {
            return i;
        }
    }
    return -1;
}
int ItemStartingWith(const QStringList& AItems, const QString& APrefix) {
    for (int i = 0; i < AItems.size(); ++i) {
        if (AItems[i].startsWith(APrefix, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}
} // namespace

// Works out the field's new content after a keystroke. With the items Bakker and Boter, typing "B"
// yields "Bakker" with the caret at 1. Typing "o" next passes in "Boakker" with caret 2; the "a"
// at the caret is dropped, "Bokker" equals no item, and the prefix "Bo" then selects "Boter" with
// the caret still at 2.
TTypeAhead TypeAheadStep(const QString& AText, int ACaret, bool ACompleted, const QStringList& AItems) {
    TTypeAhead out;
    out.Completed = ACompleted;
    const int p = ACaret;
    QString s = AText.trimmed();
    // The tail behind the caret came from an earlier completion, so a typed character has pushed
    // it one place to the right. Removing the character at the caret makes typing overwrite the
    // completion instead of inserting into it.
    if (ACompleted && p >= 0 && p < s.size()) {
        s.remove(p, 1);
    }
    out.Text = s;
    auto select = [&](int AIndex) {
        out.ItemIndex = AIndex;
        out.Text = AItems[AIndex];
    };
    if (const int i = ItemEqual(AItems, s); i >= 0) {
        select(i);
        // The text counts as completed only while part of it still lies behind the caret.
        out.Completed = p > 0 && p < s.size();
    } else if (p >= s.size()) {
        const QString prefix = s.left(p);
        // The test for an empty prefix is needed since every item starts with the empty string;
        // clearing the field would otherwise select the first item.
        if (const int j = ItemStartingWith(AItems, prefix); j >= 0 && !prefix.isEmpty()) {
            select(j);
            out.Completed = true;
        } else {
            out.Text = prefix;
            out.Completed = false;
        }
    } else if (ACompleted) {
        // The caret is inside a completed text that no longer fits an item, so only the part
        // before the caret counts as typed. An exact match on it goes before a longer item that
        // merely starts with it.
        const QString prefix = s.left(p);
        if (const int j = ItemEqual(AItems, prefix); j >= 0) {
            select(j);
        } else if (const int k = ItemStartingWith(AItems, prefix); k >= 0) {
            select(k);
            out.Completed = true;
        } else {
            out.Text = prefix;
            out.Completed = false;
        }
    }
    // The resulting text can be shorter than the caret position that came in, for instance after
    // trimming.
    out.Caret = std::min<int>(p, out.Text.size());
    return out;
}

// The counters are indexed by TInvoerDagboek and are read once; from then on the batch advances
// its own copy and leaves the register's counts alone.
TFactuurBatch::TFactuurBatch(TModelContext& AContext) : FContext(AContext) {
    const TFacturen& facturen = AContext.Facturen();
    FCounters[0] = facturen.NumInvoices();
    FCounters[1] = facturen.NumCreditNotes();
    FCounters[2] = facturen.NumDVs();
}

// Defined here because the header only forward declares TFactuur and TLeverancier, and the
// unique_ptr members need the complete types to delete them.
TFactuurBatch::~TFactuurBatch() = default;

// Reserves nothing: repeated calls give the same number until AddInvoice advances the counter.
QString TFactuurBatch::NextNumber(int ADagboek) const {
    const QString code = InvoerDagboekCode(ADagboek);
    const TBoekjaar* year = FContext.ActiveBoekjaar();
    return FactuurNummer(code, year ? year->OVRJaar() : 0, NextSequence(ADagboek));
}

int TFactuurBatch::NextSequence(int ADagboek) const {
    // The journal's counter proposes the number; one that a booking already holds (a gap
    // in the stored numbering) is passed over, so that no two bookings share an ID.
    const QString code = InvoerDagboekCode(ADagboek);
    const TBoekjaar* year = FContext.ActiveBoekjaar();
    int sequence = FCounters[ADagboek] + 1;
    // Only registered bookings are looked up; the ones waiting in this batch are covered by the
    // counter. With the counter at 4 and number 5 already registered, the result is 6.
    while (FContext.Facturen().Invoice(FactuurNummer(code, year ? year->OVRJaar() : 0, sequence))) {
        ++sequence;
    }
    return sequence;
}

// The register goes before the suppliers of this run. The pointer is not owned by the caller.
TLeverancier* TFactuurBatch::FindSupplier(const QString& AID) const {
    if (AID.isEmpty()) {
        return nullptr;
    }
    if (TLeverancier* l = FContext.Leveranciers().Supplier(AID)) {
        return l;
    }
    for (const auto& l : FNewSuppliers) {
        if (SameText(l->ID(), AID)) {
            return l.get();
        }
    }
    return nullptr;
}

// The returned pointer survives later additions, as the vector may move its unique_ptrs but not
// the suppliers they point to.
TLeverancier* TFactuurBatch::AddNewSupplier(std::unique_ptr<TLeverancier> ALeverancier) {
    FNewSuppliers.push_back(std::move(ALeverancier));
    return FNewSuppliers.back().get();
}

// Counts the class amounts that are not zero plus every owner entry, zero or not. One class and
// one owner make 2 and are kept; a single class makes 1, and FillFactuur may rebuild it.
bool KeepsSplit(const TFactuur& AFactuur) {
    int used = static_cast<int>(AFactuur.PrivateKostverdeling().size());
    for (Currency c : AFactuur.KostVerdeling()) {
        used += c.IsZero() ? 0 : 1;
    }
    return used >= 2;
}

bool NietsVerdeeld(const TFactuurInvoer& AInvoer, const TFactuur* AChanged) {
    return AInvoer.KostKlasseIndex < 0 && !AInvoer.FactuurBedrag.IsZero() &&
           !(AChanged && KeepsSplit(*AChanged));
}

// Any difference counts, above or below: a kept split of 60 and 40 answers true for 120 as well as
// for 90, and false for 100.
bool KeptSplitFallsShort(const TFactuur& AFactuur, Currency ABedrag) {
    return KeepsSplit(AFactuur) && AFactuur.TotalKostVerdeelSleutels() + AFactuur.TotalKostPrive() != ABedrag;
}

void TFactuurBatch::FillFactuur(TFactuur& AFactuur, const TFactuurInvoer& AInvoer) const {
    const TKostKlassen& klassen = FContext.KostKlassen();
    // The last class has no slot here, since private costs are stored per owner: five classes give
    // four slots. The max keeps an empty class list from turning into a huge unsigned size.
    const size_t classes = static_cast<size_t>(std::max(0, klassen.Count() - 1));
    // A booking split in the distribution dialog keeps its split.
    if (!KeepsSplit(AFactuur)) {
        // Clearing first removes the earlier class or owner, so one that was replaced does not
        // keep its amount. With no class chosen the booking ends up with zeros only.
        AFactuur.KostVerdeling().assign(classes, Currency());
        AFactuur.PrivateKostverdeling().clear();
        if (AInvoer.KostKlasseIndex >= 0 && klassen.IsPriveIndex(AInvoer.KostKlasseIndex)) {
            AFactuur.PrivateKostverdeling().insert(AInvoer.PrivaatID.trimmed(), AInvoer.FactuurBedrag);
        } else if (AInvoer.KostKlasseIndex >= 0 && static_cast<size_t>(AInvoer.KostKlasseIndex) < classes) {
            AFactuur.KostVerdeling()[static_cast<size_t>(AInvoer.KostKlasseIndex)] = AInvoer.FactuurBedrag;
        }
    }
    // Number and journal are not among the fields written, so a changed booking keeps both.
    AFactuur.SetHyperlink(AInvoer.Hyperlink);
    AFactuur.SetInvoerDatum(AInvoer.InvoerDatum);
    AFactuur.SetLeverancierID(AInvoer.LeverancierID);
    AFactuur.SetOmschrijving(AInvoer.Omschrijving);
    AFactuur.SetMAR(AInvoer.MAR);
    AFactuur.SetFactuurBedrag(AInvoer.FactuurBedrag);
    AFactuur.SetBTW(AInvoer.BTW);
    AFactuur.SetBTWBedrag(AInvoer.BTWBedrag);
    AFactuur.SetPeriode(AInvoer.Periode);
    AFactuur.SetBeginDatum(AInvoer.BeginDatum);
    AFactuur.SetEindDatum(AInvoer.EindDatum);
    AFactuur.SetInfo(AInvoer.Info);
}

TFactuur* TFactuurBatch::AddInvoice(const TFactuurInvoer& AInvoer) {
    auto factuur = std::make_unique<TFactuur>();
    factuur->SetFactuurID(NextNumber(AInvoer.Dagboek));
    const uint8_t kind = AInvoer.Dagboek == idDiverseVerrichting ? 4 : 2;
    factuur->SetDagboek(FContext.Dagboeken().FindDagBoek(kind, InvoerDagboekCode(AInvoer.Dagboek)));
    FillFactuur(*factuur, AInvoer);
    // Must follow NextNumber, which needs the old counter. Storing the sequence found, rather than
    // adding one, also takes the counter past numbers that were skipped: from 4 with 5 taken it
    // goes to 6.
    FCounters[AInvoer.Dagboek] = NextSequence(AInvoer.Dagboek);
    FInvoices.push_back(std::move(factuur));
    return FInvoices.back().get();
}

// Only remembers the change; AFactuur stays untouched and must remain alive until Commit or
// Discard. A second call replaces the first. ASplit is copied, so the caller may drop its own.
void TFactuurBatch::ChangeInvoice(TFactuur& AFactuur, const TFactuurInvoer& AInvoer, const TFactuur* ASplit) {
    FChanged = &AFactuur;
    FChangedInvoer = AInvoer;
    FChangedSplit = ASplit ? ASplit->Copy() : nullptr;
}

std::unique_ptr<TFactuur> TFactuurBatch::Preview(const TFactuur& AFactuur,
                                                 const TFactuurInvoer& AInvoer) const {
    std::unique_ptr<TFactuur> preview = AFactuur.Copy();
    FillFactuur(*preview, AInvoer);
    return preview;
}

QString TFactuurBatch::ConfirmText() const {
    if (Count() == 1) {
        return QStringLiteral("De aangemaakte transactie bekrachtigen?");
    }
    return QStringLiteral("De %1 aangemaakte transacties bekrachtigen?").arg(Count());
}

// The account is recorded for each booking, but the first-use marks are set once and later
// bookings leave them as they are.
void TFactuurBatch::MarkSupplierUsed(TLeverancier& ALeverancier, const QString& AMAR) {
    ALeverancier.AddStandaardBoeking(AMAR);
    if (!ALeverancier.SupplierUsed()) {
        ALeverancier.SetSupplierUsed(true);
        if (const TVME* vme = FContext.ActiveVME()) {
            ALeverancier.SetVMEID(vme->ID());
        }
        if (const TBoekjaar* year = FContext.ActiveBoekjaar()) {
            ALeverancier.SetFirstUsed(year->BoekJaarAsString(1));
        }
        FContext.SetSaveOptions(TSaveOptions{soLeveranciers});
    }
}

std::vector<TFactuur*> TFactuurBatch::Commit() {
    TLeveranciers& leveranciers = FContext.Leveranciers();
    // New suppliers go in first, because the bookings below look their supplier up in the
    // register.
    if (!FNewSuppliers.empty()) {
        for (auto& l : FNewSuppliers) {
            leveranciers.AddLeverancier(std::move(l));
        }
        FNewSuppliers.clear();
        leveranciers.SortOnReference();
        FContext.SetSaveOptions(TSaveOptions{soLeveranciers});
    }
    std::vector<TFactuur*> added;
    for (auto& f : FInvoices) {
        // Taken before the call, since f may already be moved from by the time another argument of
        // that call is evaluated.
        const QString id = f->FactuurID();
        TFactuur* factuur = FContext.Facturen().AddFactuur(id, std::move(f));
        added.push_back(factuur);
        if (TLeverancier* l = leveranciers.Supplier(factuur->LeverancierID())) {
            l->AddFactuurToBetalingsOverzicht(*factuur, true);
            MarkSupplierUsed(*l, factuur->MAR());
        }
    }
    // The entries have given up their bookings and are null by now; clearing also brings Count
    // back to 0.
    FInvoices.clear();
    if (FChanged) {
        // FillFactuur overwrites the supplier ID, so the old one has to be kept to find the
        // overview line it left.
        const QString before = FChanged->LeverancierID();
        FillFactuur(*FChanged, FChangedInvoer);
        // Has to come after FillFactuur, which may reset the distribution to a single class or
        // owner.
        if (FChangedSplit) {
            FChanged->KostVerdeling() = FChangedSplit->KostVerdeling();
            FChanged->PrivateKostverdeling() = FChangedSplit->PrivateKostverdeling();
            FChangedSplit.reset();
        }
        if (!SameText(before, FChanged->LeverancierID())) {
            // The overview line moves with the booking to its new supplier.
            if (leveranciers.Supplier(before)) {
                leveranciers.RemoveFactuurFromBetalingsOverzicht(before, FChanged->FactuurID());
            }
        }
        if (TLeverancier* l = leveranciers.Supplier(FChanged->LeverancierID())) {
            l->AddFactuurToBetalingsOverzicht(*FChanged, false);
            MarkSupplierUsed(*l, FChanged->MAR());
        }
        FChanged = nullptr;
    }
    FContext.SetSaveOptions(TSaveOptions{soFacturen});
    return added;
}

void TFactuurBatch::Discard() {
    FInvoices.clear();
    FNewSuppliers.clear();
    // FChangedInvoer can stay filled, because Commit reads it only while FChanged is set.
    FChanged = nullptr;
    FChangedSplit.reset();
}
