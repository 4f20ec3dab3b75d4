// How invoices are spread over the lots by their shares and then over the owners.
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"

namespace {
Currency Share(Currency AAmount, uint32_t AShare, uint32_t ATotal) {
    Currency result;
    ShareOfAmount(AAmount, AShare, ATotal, result);
    return result;
}

const TFactuur& InvoiceOf(const QString& AFactuurID) {
    const TFactuur* f = ModelContext().Facturen().Invoice(AFactuurID);
    if (!f) {
        throw EMervaloError(QStringLiteral("Error 512: Index not found"));
    }
    return *f;
}

// A text the record holds already is left as it is: a recalculation mostly gives a line
// the texts it held, and a copy would count the shared text up and the old one down.
bool SharesText(const QString& ACurrent, const QString& AValue) {
    // Two empty texts count as shared too.
    return ACurrent.constData() == AValue.constData() && ACurrent.size() == AValue.size();
}

template <typename L>
void SetText(L& ALine, const QString& (L::*AGet)() const, void (L::*ASet)(const QString&),
             const QString& AValue) {
    if (!SharesText((ALine.*AGet)(), AValue)) {
        (ALine.*ASet)(AValue);
    }
}

// A lot's list of lines rebuilt in place: the n-th line of a recalculation is written
// over the n-th line of the last one, which mostly held the same invoice, so an unchanged
// distribution allocates and copies nothing. A line written over still holds its old
// fields: the caller sets every one. The lines left over are released at the end.
class TLotLines {
public:
    explicit TLotLines(TKavelKostList& AList) : FLines(AList.Lines()) {}
    ~TLotLines() { FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(FUsed), FLines.end()); }
    TLotLines(const TLotLines&) = delete;
    TLotLines& operator=(const TLotLines&) = delete;

    // Room for ACount lines at once, so that a first calculation fills its lines where they
    // stay instead of moving them as the list grows.
    void Reserve(size_t ACount) { FLines.reserve(ACount); }

    TKavelKost& Next() {
        if (FUsed == FLines.size()) {
            FLines.emplace_back();
        }
        return FLines[FUsed++];
    }

private:
    std::vector<TKavelKost>& FLines;
    size_t FUsed = 0;
};

void SetKavelKostLine(TKavelKost& ALine, const TFactuur& AFactuur, const TKavel& AKavel, int AKostIndex,
                      const QString& ABearerID) {
    SetText(ALine, &TKavelKost::FactuurID, &TKavelKost::SetFactuurID, AFactuur.FactuurID());
    SetText(ALine, &TKavelKost::KavelID, &TKavelKost::SetKavelID, AKavel.KavelID());
    SetText(ALine, &TKavelKost::BearerID, &TKavelKost::SetBearerID, ABearerID);
    ALine.SetKostIndex(static_cast<uint8_t>(AKostIndex));
}

// The most lines a lot with these shares can have: one per invoice and class where both
// the amount and the share are not zero.
size_t MostLines(const TFacturen& AFacturen, const std::vector<uint32_t>& AShares) {
    size_t count = 0;
    for (int f = 0; f < AFacturen.Count(); ++f) {
        const std::vector<Currency>& amounts = AFacturen.Factuur(f)->KostVerdeling();
        const size_t classes = std::min(amounts.size(), AShares.size());
        for (size_t i = 0; i < classes; ++i) {
            count += !amounts[i].IsZero() && AShares[i] != 0;
        }
    }
    return count;
}

// An owner's lines rebuilt in place, as a lot's.
class TOwnerLines {
public:
    explicit TOwnerLines(TEigenaar& AOwner) : FLines(&AOwner.KostList().Lines()) {}
    ~TOwnerLines() {
        if (FLines) {
            FLines->erase(FLines->begin() + static_cast<std::ptrdiff_t>(FUsed), FLines->end());
        }
    }
    TOwnerLines(TOwnerLines&& AOther) noexcept
        : FLines(std::exchange(AOther.FLines, nullptr)), FUsed(AOther.FUsed) {}
    TOwnerLines& operator=(const TOwnerLines&) = delete;

    // The owner's line for one invoice and class, its lots or private amount still to set;
    // its position among the lines written.
    size_t Next(const QString& AFactuurID, uint8_t AKostIndex) {
        if (FUsed == FLines->size()) {
            FLines->emplace_back();
        }
        TEigenaarKost& line = (*FLines)[FUsed];
        SetText(line, &TEigenaarKost::FactuurID, &TEigenaarKost::SetFactuurID, AFactuurID);
        line.SetKostIndex(AKostIndex);
        line.SetPrivateKost(Currency());
        return FUsed++;
    }

    // Room for ACount lines more, so that a first calculation fills its lines where they
    // stay instead of moving them as the list grows.
    void Reserve(size_t ACount) {
        if (FLines->capacity() < FUsed + ACount) {
            FLines->reserve(std::max(FUsed + ACount, 2 * FLines->capacity()));
        }
    }

    size_t Written() const { return FUsed; }
    TEigenaarKost& operator[](size_t AIndex) { return (*FLines)[AIndex]; }

private:
    std::vector<TEigenaarKost>* FLines;
    size_t FUsed = 0;
};

// The owner who held the lot on ADate: the seller of the first sale after it; empty when
// the current owner already held it.
QString HolderOn(const TKavel& AKavel, TDate ADate) {
    for (const auto& sale : AKavel.VerkoopList()) {
        if (CompareDatum(sale->VerkoopDatum(), ADate) > 0) {
            return sale->VerkoperID();
        }
    }
    return QString();
}

// Builds the owners' cost lines from the lots' lines: one line per owner, invoice (case
// ignored) and class. An owner's lines are looked up only once a second lot (or a lot's
// seller lines) adds to them; an owner of one lot just receives its lines. At the end
// every owner and former owner holds the lines written to it and nothing else, also when
// the build stops at an owner that does not exist.
class TLineIndex {
public:
    // The lots' lines share the text of their invoice's ID, so most are recognised by it
    // without reading the text.
    TLineIndex(const TFacturen& AFacturen, TEigenaars& AEigenaars) {
        for (int f = 0; f < AFacturen.Count(); ++f) {
            const QString& id = AFacturen.Factuur(f)->FactuurID();
            FShared.insert(id.constData(), {LookUp(id), id.size()});
        }
        FOwners.reserve(static_cast<size_t>(AEigenaars.Count() + AEigenaars.ObsoleteEigenaars().Count()));
        for (int e = 0; e < AEigenaars.Count(); ++e) {
            Add(*AEigenaars.Eigenaar(e));
        }
        // A former owner kept for the history may bear an earlier seller's lines.
        for (int e = 0; e < AEigenaars.ObsoleteEigenaars().Count(); ++e) {
            Add(*AEigenaars.ObsoleteEigenaars().Objects(e));
        }
        for (int f = 0; f < AFacturen.Count(); ++f) {
            const auto& prive = AFacturen.Factuur(f)->PrivateKostverdeling();
            for (auto it = prive.cbegin(); it != prive.cend(); ++it) {
                if (const TEigenaar* owner = AEigenaars.Owner(it.key())) {
                    ++Of(*owner).PrivateLines;
                }
            }
        }
    }

    // The ALines lines that follow come from one more lot (or seller's part of a lot) of
    // AOwner.
    void Begin(const TEigenaar& AOwner, int ALines) {
        FCurrent = &Of(AOwner);
        // The owner's private lines follow its lots' lines.
        FCurrent->Lines.Reserve(static_cast<size_t>(ALines + FCurrent->PrivateLines));
        if (++FCurrent->Sources == 2) {
            for (size_t i = 0; i < FCurrent->Lines.Written(); ++i) {
                const TEigenaarKost& kost = FCurrent->Lines[i];
                FCurrent->Index.insert(Key(kost.FactuurID(), kost.KostIndex()), i);
            }
        }
    }

    void Merge(const TKavelKost& ALine) {
        const bool indexed = FCurrent->Sources > 1;
        if (indexed) {
            const auto found = FCurrent->Index.constFind(Key(ALine.FactuurID(), ALine.KostIndex()));
            if (found != FCurrent->Index.cend()) {
                FCurrent->Lines[*found].KavelList() << ALine.KavelID();
                return;
            }
        }
        const size_t at = FCurrent->Lines.Next(ALine.FactuurID(), ALine.KostIndex());
        TEigenaarKost& kost = FCurrent->Lines[at];
        const QStringList& lots = LotList(ALine.KavelID(), kost.KavelList());
        if (!kost.KavelList().isSharedWith(lots)) {
            kost.KavelList() = lots;
        }
        if (indexed) {
            FCurrent->Index.insert(Key(ALine.FactuurID(), ALine.KostIndex()), at);
        }
    }

    // The owner's private part of an invoice: a line of its own, after the lots' lines.
    void AddPrivate(const TEigenaar& AOwner, const QString& AFactuurID, uint8_t APriveIndex,
                    Currency AAmount) {
        TOwnerLines& lines = Of(AOwner).Lines;
        TEigenaarKost& kost = lines[lines.Next(AFactuurID, APriveIndex)];
        kost.KavelList().clear();
        kost.SetPrivateKost(AAmount);
    }

private:
    struct TOwner {
        explicit TOwner(TEigenaar& AOwner) : Lines(AOwner) {}
        TOwnerLines Lines;
        int Sources = 0;
        int PrivateLines = 0;
        // Of the owner's lines written, by invoice and class.
        QHash<quint64, size_t> Index;
    };

    void Add(TEigenaar& AOwner) {
        FOwnerIndex.insert(&AOwner, FOwners.size());
        FOwners.emplace_back(AOwner);
    }

    TOwner& Of(const TEigenaar& AOwner) { return FOwners[FOwnerIndex.value(&AOwner)]; }

    // A new line's lot list: one list of the lot is shared by all its new lines until one
    // of them receives a second lot. A recalculation adopts the list the lines held.
    const QStringList& LotList(const QString& AKavelID, const QStringList& AHeld) {
        if (FLotList.isEmpty() || !SameString(FLotList.constFirst(), AKavelID)) {
            if (AHeld.size() == 1 && SameString(AHeld.constFirst(), AKavelID)) {
                FLotList = AHeld;
            } else {
                FLotList = QStringList{AKavelID};
            }
        }
        return FLotList;
    }

    quint64 Key(const QString& AID, uint8_t AKostIndex) {
        return (static_cast<quint64>(Ordinal(AID)) << 8) | AKostIndex;
    }

    // One number per invoice ID, the same for IDs that differ only in case.
    int Ordinal(const QString& AID) {
        const auto shared = FShared.constFind(AID.constData());
        return shared != FShared.cend() && shared->second == AID.size() ? shared->first : LookUp(AID);
    }

    int LookUp(const QString& AID) {
        const auto exact = FExact.constFind(AID);
        if (exact != FExact.cend()) {
            return *exact;
        }
        const QString folded = AID.toCaseFolded();
        int ordinal = FFolded.value(folded, -1);
        if (ordinal < 0) {
            ordinal = static_cast<int>(FFolded.size());
            FFolded.insert(folded, ordinal);
        }
        FExact.insert(AID, ordinal);
        return ordinal;
    }

    QHash<const QChar*, std::pair<int, qsizetype>> FShared;
    QHash<QString, int> FExact;
    QHash<QString, int> FFolded;
    std::vector<TOwner> FOwners;
    QHash<const TEigenaar*, size_t> FOwnerIndex;
    TOwner* FCurrent = nullptr;
    QStringList FLotList;
};

// Resolves the invoices and lots of an owner's lines in turn. Consecutive lines mostly
// name the same invoice (its classes) or the same lots, so a repeat reuses the last
// look-up; texts that are equal always resolve alike. It refers to the texts of the last
// line resolved, which must stay as they are while it is in use.
class TLineResolver {
public:
    TLineResolver() {
        const TKostKlassen& klassen = ModelContext().KostKlassen();
        FPriveIndex = klassen.PriveIndex();
        for (int i = 0; i < klassen.Count(); ++i) {
            FQuotiteiten.push_back(klassen.KostKlasse(i)->CalculatedQuotiteit());
        }
    }

    bool IsPrive(uint8_t AKostIndex) const { return AKostIndex == FPriveIndex; }

    // The class's calculated total of shares; a class that is gone raises as always.
    uint32_t Quotiteit(const TEigenaarKost& AKost) const {
        return AKost.KostIndex() < FQuotiteiten.size() ? FQuotiteiten[AKost.KostIndex()] : AKost.Quotiteit();
    }

    const TFactuur& Invoice(const QString& AFactuurID) {
        if (!FFactuurID || !SameString(AFactuurID, *FFactuurID)) {
            FFactuurID = nullptr;
            // An owner's lines mostly follow the invoice list.
            const TFacturen& facturen = ModelContext().Facturen();
            const int i = facturen.FindIndex(AFactuurID, FNextFactuur);
            FFactuur = i >= 0 ? facturen.Factuur(i) : &InvoiceOf(AFactuurID);
            FNextFactuur = i + 1;
            FFactuurID = &AFactuurID;
        }
        return *FFactuur;
    }

    // The sum of the lots' shares in the class, lot by lot as they are looked up.
    uint32_t VerdeelSleutel(const QStringList& AKavelIDs, uint8_t AKostIndex) {
        uint32_t sum = 0;
        if (FKavelIDs && AKavelIDs == *FKavelIDs) {
            for (const TKavel* kavel : FKavels) {
                sum += kavel->KostSleutel(AKostIndex);
            }
            return sum;
        }
        FKavelIDs = nullptr;
        FKavels.clear();
        const TKavels& kavels = ModelContext().Kavels();
        for (const QString& id : AKavelIDs) {
            const TKavel* kavel = kavels.Kavel(id);
            if (!kavel) {
                throw EMervaloError(QStringLiteral("Error 512: Index not found"));
            }
            sum += kavel->KostSleutel(AKostIndex);
            FKavels.push_back(kavel);
        }
        FKavelIDs = &AKavelIDs;
        return sum;
    }

private:
    const TFactuur* FFactuur = nullptr;
    const QString* FFactuurID = nullptr;
    int FNextFactuur = 0;
    std::vector<const TKavel*> FKavels;
    const QStringList* FKavelIDs = nullptr;
    int FPriveIndex = -1;
    std::vector<uint32_t> FQuotiteiten;
};

Currency IndividualKostOf(const TEigenaarKost& AKost, TLineResolver& AResolver) {
    if (AResolver.IsPrive(AKost.KostIndex())) {
        return AKost.PrivateKost();
    }
    // The class total first, then the shares, then the amount: of a stale line (a class,
    // lot or invoice gone) the same fault is reported as always.
    const uint32_t total = AResolver.Quotiteit(AKost);
    const uint32_t shares = AResolver.VerdeelSleutel(AKost.KavelList(), AKost.KostIndex());
    const Currency amount = AResolver.Invoice(AKost.FactuurID()).GetBedrag(AKost.KostIndex());
    return Share(amount, shares, total);
}

// An earlier seller's record: an owner still, or a former owner kept for the history.
TEigenaar* SellerRecord(const TEigenaars& AEigenaars, const QString& AID) {
    if (TEigenaar* owner = AEigenaars.Owner(AID)) {
        return owner;
    }
    const int index = AEigenaars.ObsoleteEigenaars().FindIndex(AID);
    return index < 0 ? nullptr : AEigenaars.ObsoleteEigenaars().Objects(index);
}

TEigenaar& OwnerOfLine(const TEigenaars& AEigenaars, const QString& AID) {
    TEigenaar* owner = AEigenaars.Owner(AID);
    if (!owner) {
        throw EMervaloError(QStringLiteral("Error 17: Een factuur is toegewezen aan eigenaar ") + AID +
                            QStringLiteral(", maar deze bestaat niet."));
    }
    return *owner;
}
} // namespace

Currency TKavelKost::KavelKost() const {
    return Share(InvoiceOf(FFactuurID).GetBedrag(FKostIndex), KostSleutel(), Quotiteit());
}

Currency TKavel::ActualCost() const {
    Currency sum;
    for (int i = 0; i < FKostList.Count(); ++i) {
        sum += FKostList.Objects(i)->KavelKost();
    }
    return sum;
}

Currency TKavel::CalculateAandeel(const TFactuur& AFactuur) const {
    const TKostKlassen& klassen = ModelContext().KostKlassen();
    Currency sum;
    const int classes =
        std::min(static_cast<int>(AFactuur.KostVerdeling().size()), static_cast<int>(FKostsleutels.size()));
    for (int i = 0; i < classes; ++i) {
        const Currency amount = AFactuur.KostVerdeling()[i];
        if (!amount.IsZero() && FKostsleutels[i] != 0) {
            sum += Share(amount, FKostsleutels[i], klassen.KostKlasse(i)->CalculatedQuotiteit());
        }
    }
    return sum;
}

void TKavels::CalculateKavelKosten() {
    const TFacturen& facturen = ModelContext().Facturen();
    const TEigenaars& eigenaars = ModelContext().Eigenaars();
    // Lot by lot: each lot's lines come out in invoice order, then class order.
    for (int k = 0; k < Count(); ++k) {
        TKavel& kavel = *KavelIndex(k);
        TLotLines owned(kavel.KostList());
        TLotLines lastSeller(kavel.VerkoopKostList());
        TLotLines earlierSellers(kavel.EarlierSellerKostList());
        const std::vector<uint32_t>& shares = kavel.KostSleutels();
        if (kavel.KostList().IsEmpty() && kavel.VerkoopKostList().IsEmpty()) {
            owned.Reserve(MostLines(facturen, shares));
        }
        const TDate bought = kavel.AankoopDatum();
        const QString none;
        for (int f = 0; f < facturen.Count(); ++f) {
            const TFactuur& factuur = *facturen.Factuur(f);
            const int classes =
                std::min(static_cast<int>(factuur.KostVerdeling().size()), static_cast<int>(shares.size()));
            // Who bears the invoice is the same for each of its classes: found at its first.
            enum { cUnknown, cOwner, cLastSeller, cEarlierSeller, cNobody } bearer = cUnknown;
            QString holder;
            for (int i = 0; i < classes; ++i) {
                if (factuur.KostVerdeling()[i].IsZero() || shares[i] == 0) {
                    continue;
                }
                if (bearer == cUnknown) {
                    if (CompareDatum(bought, factuur.InvoerDatum()) <= 0) {
                        bearer = cOwner;
                    } else {
                        // Bought after the invoice: the seller who held the lot then bears
                        // it. The last seller's lines make the lot's seller list; an earlier
                        // seller's go apart, and only while that seller's record is kept
                        // (otherwise the lot bears no line for the invoice).
                        holder = HolderOn(kavel, factuur.InvoerDatum());
                        bearer = holder == kavel.VerkoopList().back()->VerkoperID() ? cLastSeller
                                 : SellerRecord(eigenaars, holder)                  ? cEarlierSeller
                                                                                    : cNobody;
                    }
                }
                if (bearer == cNobody) {
                    break;
                }
                TLotLines& list = bearer == cOwner        ? owned
                                  : bearer == cLastSeller ? lastSeller
                                                          : earlierSellers;
                SetKavelKostLine(list.Next(), factuur, kavel, i, bearer == cOwner ? none : holder);
            }
        }
    }
}

void TEigenaars::CreateInvoiceList() {
    TModelContext& context = ModelContext();
    const TKavels& kavels = context.Kavels();
    TLineIndex lines(context.Facturen(), *this);
    for (int k = 0; k < kavels.Count(); ++k) {
        const TKavel& kavel = *kavels.KavelIndex(k);
        if (!kavel.KostList().IsEmpty()) {
            lines.Begin(OwnerOfLine(*this, kavel.EigenaarID()), kavel.KostList().Count());
            for (int l = 0; l < kavel.KostList().Count(); ++l) {
                lines.Merge(*kavel.KostList().Objects(l));
            }
        }
        if (!kavel.VerkoopKostList().IsEmpty()) {
            lines.Begin(OwnerOfLine(*this, kavel.VerkoopList().back()->VerkoperID()),
                        kavel.VerkoopKostList().Count());
            for (int l = 0; l < kavel.VerkoopKostList().Count(); ++l) {
                lines.Merge(*kavel.VerkoopKostList().Objects(l));
            }
        }
        const QString* bearer = nullptr;
        for (int l = 0; l < kavel.EarlierSellerKostList().Count(); ++l) {
            const TKavelKost& line = *kavel.EarlierSellerKostList().Objects(l);
            if (!bearer || *bearer != line.BearerID()) {
                bearer = &line.BearerID();
                TEigenaar* seller = SellerRecord(*this, *bearer);
                lines.Begin(seller ? *seller : OwnerOfLine(*this, *bearer), 1);
            }
            lines.Merge(line);
        }
    }
    const TFacturen& facturen = context.Facturen();
    const auto prive = static_cast<uint8_t>(context.KostKlassen().PriveIndex());
    for (int f = 0; f < facturen.Count(); ++f) {
        const TFactuur& factuur = *facturen.Factuur(f);
        for (auto it = factuur.PrivateKostverdeling().cbegin(); it != factuur.PrivateKostverdeling().cend();
             ++it) {
            lines.AddPrivate(OwnerOfLine(*this, it.key()), factuur.FactuurID(), prive, it.value());
        }
    }
}

Currency TEigenaarKost::RubriekKost() const {
    if (ModelContext().KostKlassen().IsPriveIndex(FKostIndex)) {
        return FPrivateKost;
    }
    return InvoiceOf(FFactuurID).GetBedrag(FKostIndex);
}

Currency TEigenaarKost::IndividualKost() const {
    TLineResolver resolver;
    return IndividualKostOf(*this, resolver);
}

Currency TEigenaar::ActualCost() const {
    Currency booked;
    if (IsExEigenaar() && KostIsOvergedragenNaarBetalingsOverzicht(booked)) {
        return Currency();
    }
    Currency sum;
    TLineResolver resolver;
    for (const TEigenaarKost* kost : FKostList) {
        sum += IndividualKostOf(*kost, resolver);
    }
    return CeilToCent(sum);
}

Currency TEigenaars::Balans() const {
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        sum += Eigenaar(i)->ActualSaldo() - Eigenaar(i)->ActualCost();
    }
    return sum;
}

Currency TEigenaars::Cost() const {
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        sum += Eigenaar(i)->ActualCost();
    }
    return sum;
}

void TKostKlassen::CalculateQuotiteiten() {
    for (int i = 0; i < Count(); ++i) {
        KostKlasse(i)->SetCalculatedQuotiteit(0);
    }
    const TKavels& kavels = ModelContext().Kavels();
    for (int k = 0; k < kavels.Count(); ++k) {
        const std::vector<uint32_t>& shares = kavels.KavelIndex(k)->KostSleutels();
        for (size_t i = 0; i < shares.size(); ++i) {
            if (shares[i] != 0) {
                TKostKlasse* klasse = KostKlasse(static_cast<int>(i));
                klasse->SetCalculatedQuotiteit(klasse->CalculatedQuotiteit() + shares[i]);
            }
        }
    }
}

void TKostKlassen::CalculateGlobalKost() {
    auto addTo = [](TKostKlasse& AKlasse, TFactuur* AFactuur) {
        TBaseStringList<TGlobalKost>& buckets = AKlasse.KostList();
        int i = buckets.FindIndex(AFactuur->MAR());
        if (i < 0) {
            i = buckets.AddObject(AFactuur->MAR(), std::make_unique<TGlobalKost>());
        }
        buckets.Objects(i)->InvoiceList().push_back(AFactuur);
    };
    for (int i = 0; i < Count(); ++i) {
        KostKlasse(i)->KostList().Clear();
    }
    const TFacturen& facturen = ModelContext().Facturen();
    for (int f = 0; f < facturen.Count(); ++f) {
        TFactuur* factuur = facturen.Factuur(f);
        for (size_t i = 0; i < factuur->KostVerdeling().size(); ++i) {
            if (!factuur->KostVerdeling()[i].IsZero()) {
                addTo(*KostKlasse(static_cast<int>(i)), factuur);
            }
        }
        if (!factuur->PrivateKostverdeling().isEmpty()) {
            addTo(*KostKlasse(PriveIndex()), factuur);
        }
    }
}

Currency TKostKlassen::UndistributedCost() const {
    const TFacturen& facturen = ModelContext().Facturen();
    Currency sum;
    for (int f = 0; f < facturen.Count(); ++f) {
        const std::vector<Currency>& amounts = facturen.Factuur(f)->KostVerdeling();
        for (size_t i = 0; i < amounts.size() && static_cast<int>(i) < PriveIndex(); ++i) {
            if (KostKlasse(static_cast<int>(i))->CalculatedQuotiteit() == 0) {
                sum += amounts[i];
            }
        }
    }
    return sum;
}
