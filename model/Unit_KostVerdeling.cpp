// How invoices are spread over the lots by their shares and then over the owners.
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

// A recalculation writes millions of these: every byte of a line is memory fetched from
// the system on the first calculation after a load.
static_assert(sizeof(TKavelKost) <= 16 && sizeof(TEigenaarKost) <= 24);

namespace {
// The lists' look-up maps made now, on this thread: a look-up makes a list's map when it
// is out of date, which runs side by side must not do.
void MakeLookupMaps(const TModelContext& AContext) {
    AContext.Facturen().FindIndex(QString());
    AContext.Facturen().OverdrachtFacturen().FindIndex(QString());
    AContext.Kavels().FindIndex(QString());
    AContext.Eigenaars().FindIndex(QString());
    AContext.Eigenaars().ObsoleteEigenaars().FindIndex(QString());
}

// Runs ABody(i) for every i below ACount, on the machine's cores side by side when AWork
// (the lines the runs handle) is large enough to pay for the threads, else in order on
// this thread. The runs must be independent of each other and only read what they share
// (the registers' look-up maps are made before they start).
// When runs raise, the fault of the lowest i is raised again once all have stopped: the
// one a run in order would have met first.
template <typename F> void SideBySide(size_t ACount, size_t AWork, const F& ABody) {
    // Below this many lines per thread a thread's start costs more than it saves. At most
    // four threads: more gain little on a desktop's cores, and on a busy machine each one
    // more is one more that can be held up while the others wait for it at the end.
    constexpr size_t cWorkPerThread = 100000;
    const size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    const size_t threads = std::min({cores, ACount, AWork / cWorkPerThread});
    if (threads <= 1) {
        for (size_t i = 0; i < ACount; ++i) {
            ABody(i);
        }
        return;
    }
    MakeLookupMaps(ModelContext());
    std::atomic<size_t> next{0};
    std::mutex lock;
    size_t faultAt = ACount;
    std::exception_ptr fault;
    const auto work = [&] {
        for (size_t i = next++; i < ACount; i = next++) {
            try {
                ABody(i);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(lock);
                if (i < faultAt) {
                    faultAt = i;
                    fault = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            // No thread to be had: the threads started and this one do the rest.
            break;
        }
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (fault) {
        std::rethrow_exception(fault);
    }
}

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

// A lot's list of lines rebuilt in place: the n-th line of a recalculation is written
// over the n-th line of the last one, so an unchanged distribution allocates nothing. A
// line written over still holds its old fields: the caller sets every one. The lines left
// over are released at the end.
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
    TKavelKostList::TLines& FLines;
    size_t FUsed = 0;
};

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
    size_t Next(TLineText AFactuurID, uint8_t AKostIndex) {
        if (FUsed == FLines->size()) {
            FLines->emplace_back();
        }
        TEigenaarKost& line = (*FLines)[FUsed];
        line.SetFactuurText(AFactuurID);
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
    TEigenaarKostList::TLines* FLines;
    size_t FUsed = 0;
};

// The first sale after ADate, whose seller held the lot on that date; -1 when there is
// none and the current owner already held it.
int SaleAfter(const TKavel& AKavel, TDate ADate) {
    const auto& sales = AKavel.VerkoopList();
    for (size_t s = 0; s < sales.size(); ++s) {
        if (CompareDatum(sales[s]->VerkoopDatum(), ADate) > 0) {
            return static_cast<int>(s);
        }
    }
    return -1;
}

// An earlier seller's record: an owner still, or a former owner kept for the history.
TEigenaar* SellerRecord(const TEigenaars& AEigenaars, const QString& AID) {
    if (TEigenaar* owner = AEigenaars.Owner(AID)) {
        return owner;
    }
    const int index = AEigenaars.ObsoleteEigenaars().FindIndex(AID);
    return index < 0 ? nullptr : AEigenaars.ObsoleteEigenaars().Objects(index);
}

// Builds the owners' cost lines from the lots' lines: one line per owner, invoice (case
// ignored) and class. An owner's lines are looked up only once a second lot (or a lot's
// seller lines) adds to them; an owner of one lot just receives its lines. Each owner's
// lines are built apart from every other's, so owners can be built side by side, each
// with its own TMerge. At the end every owner and former owner holds the lines written to
// it and nothing else, also when the build stops at an owner that does not exist.
class TLineIndex {
    struct TOwner {
        explicit TOwner(TEigenaar& AOwner) : Lines(AOwner) {}
        TOwnerLines Lines;
        int Sources = 0;
        int PrivateLines = 0;
        size_t Expected = 0;
        // Of the owner's lines written, by invoice and class.
        QHash<quint64, size_t> Index;
    };

public:
    TLineIndex(const TFacturen& AFacturen, const TKavels& AKavels, TEigenaars& AEigenaars) {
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
                    ++FOwners[IndexOf(*owner)].PrivateLines;
                }
            }
        }
        // The lines each owner receives at most, so that its list is made once at its size.
        auto expect = [&](const TEigenaar* AOwner, int ALines) {
            if (AOwner) {
                FOwners[IndexOf(*AOwner)].Expected += static_cast<size_t>(ALines);
            }
        };
        for (int k = 0; k < AKavels.Count(); ++k) {
            const TKavel& kavel = *AKavels.KavelIndex(k);
            expect(AEigenaars.Owner(kavel.EigenaarID()), kavel.KostList().Count());
            if (!kavel.VerkoopKostList().IsEmpty()) {
                expect(AEigenaars.Owner(kavel.VerkoopList().back()->VerkoperID()),
                       kavel.VerkoopKostList().Count());
            }
            TLineText bearer;
            const TEigenaar* seller = nullptr;
            for (const TKavelKost& line : kavel.EarlierSellerKostList().Lines()) {
                if (!seller || !(line.BearerText() == bearer)) {
                    bearer = line.BearerText();
                    seller = SellerRecord(AEigenaars, bearer.Value());
                }
                expect(seller, 1);
            }
        }
    }

    size_t Owners() const { return FOwners.size(); }
    // The owner's place among the owners and former owners.
    size_t IndexOf(const TEigenaar& AOwner) const { return FOwnerIndex.value(&AOwner); }

    // The merging of lines into one owner's lines, with what it looks up again and again.
    class TMerge {
    public:
        explicit TMerge(TLineIndex& AIndex) : FIndex(AIndex) {}

        // The ALines lines that follow come from one more lot (or seller's part of a lot)
        // of the owner at AOwner.
        void Begin(size_t AOwner, int ALines) {
            FCurrent = &FIndex.FOwners[AOwner];
            // The owner's private lines follow its lots' lines.
            FCurrent->Lines.Reserve(
                std::max(static_cast<size_t>(ALines), FCurrent->Sources ? 0 : FCurrent->Expected) +
                static_cast<size_t>(FCurrent->PrivateLines));
            if (++FCurrent->Sources == 2) {
                for (size_t i = 0; i < FCurrent->Lines.Written(); ++i) {
                    const TEigenaarKost& kost = FCurrent->Lines[i];
                    FCurrent->Index.insert(Key(kost.FactuurText(), kost.KostIndex()), i);
                }
            }
        }

        void Merge(const TKavelKost& ALine) {
            const bool indexed = FCurrent->Sources > 1;
            if (indexed) {
                const auto found = FCurrent->Index.constFind(Key(ALine.FactuurText(), ALine.KostIndex()));
                if (found != FCurrent->Index.cend()) {
                    TEigenaarKost& kost = FCurrent->Lines[*found];
                    kost.SetKavelLots(Extended(kost.KavelLots(), ALine.KavelText()));
                    return;
                }
            }
            const size_t at = FCurrent->Lines.Next(ALine.FactuurText(), ALine.KostIndex());
            FCurrent->Lines[at].SetKavelLots(LotList(ALine.KavelText()));
            if (indexed) {
                FCurrent->Index.insert(Key(ALine.FactuurText(), ALine.KostIndex()), at);
            }
        }

    private:
        // A new line's lot list: the lot alone.
        TLineLots LotList(TLineText AKavelID) {
            if (!(FLotKavel == AKavelID) || FLotList.IsEmpty()) {
                FLotKavel = AKavelID;
                FLotList = TLineLots(QStringList{AKavelID.Value()});
            }
            return FLotList;
        }

        // A merged line's lot list with one more lot: the same few lists grow the same way
        // line after line.
        TLineLots Extended(TLineLots ALots, TLineText AKavelID) {
            const std::pair<size_t, size_t> key{ALots.Key(), AKavelID.Key()};
            const auto found = FExtended.constFind(key);
            if (found != FExtended.cend()) {
                return *found;
            }
            const TLineLots lots = WithLot(ALots, AKavelID.Value());
            FExtended.insert(key, lots);
            return lots;
        }

        quint64 Key(TLineText AID, uint8_t AKostIndex) {
            return (static_cast<quint64>(Ordinal(AID)) << 8) | AKostIndex;
        }

        // One number per invoice ID, the same for IDs that differ only in case.
        int Ordinal(TLineText AID) {
            const auto known = FByText.constFind(AID.Key());
            if (known != FByText.cend()) {
                return *known;
            }
            const QString folded = AID.Value().toCaseFolded();
            int ordinal = FFolded.value(folded, -1);
            if (ordinal < 0) {
                ordinal = static_cast<int>(FFolded.size());
                FFolded.insert(folded, ordinal);
            }
            FByText.insert(AID.Key(), ordinal);
            return ordinal;
        }

        TLineIndex& FIndex;
        TOwner* FCurrent = nullptr;
        QHash<size_t, int> FByText;
        QHash<QString, int> FFolded;
        TLineText FLotKavel;
        TLineLots FLotList;
        QHash<std::pair<size_t, size_t>, TLineLots> FExtended;
    };

    // The owner's private part of an invoice: a line of its own, after the lots' lines.
    void AddPrivate(const TEigenaar& AOwner, TLineText AFactuurID, uint8_t APriveIndex, Currency AAmount) {
        TOwnerLines& lines = FOwners[IndexOf(AOwner)].Lines;
        TEigenaarKost& kost = lines[lines.Next(AFactuurID, APriveIndex)];
        kost.SetKavelLots(TLineLots());
        kost.SetPrivateKost(AAmount);
    }

private:
    void Add(TEigenaar& AOwner) {
        FOwnerIndex.insert(&AOwner, FOwners.size());
        FOwners.emplace_back(AOwner);
    }

    std::vector<TOwner> FOwners;
    QHash<const TEigenaar*, size_t> FOwnerIndex;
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
                sum += ShareOf(*kavel, AKostIndex);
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
            sum += ShareOf(*kavel, AKostIndex);
            FKavels.push_back(kavel);
        }
        FKavelIDs = &AKavelIDs;
        return sum;
    }

private:
    // The lot's share in the class, refused past its classes as TKavel::KostSleutel does;
    // here in line, as it is asked once per line and lot.
    static uint32_t ShareOf(const TKavel& AKavel, uint8_t AKostIndex) {
        const std::vector<uint32_t>& shares = AKavel.KostSleutels();
        if (AKostIndex >= shares.size()) {
            throw EArgumentOutOfRange();
        }
        return shares[AKostIndex];
    }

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
    return Share(InvoiceOf(FactuurID()).GetBedrag(FKostIndex), KostSleutel(), Quotiteit());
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
    std::vector<TLineText> invoiceIDs;
    invoiceIDs.reserve(static_cast<size_t>(facturen.Count()));
    // Of each invoice its day and the classes it has an amount in, in class order: every
    // lot asks for both, and most classes of an invoice are empty.
    std::vector<double> invoiceDays;
    invoiceDays.reserve(static_cast<size_t>(facturen.Count()));
    std::vector<uint32_t> charged;
    std::vector<size_t> chargedFrom{0};
    chargedFrom.reserve(static_cast<size_t>(facturen.Count()) + 1);
    for (int f = 0; f < facturen.Count(); ++f) {
        const TFactuur& factuur = *facturen.Factuur(f);
        invoiceIDs.emplace_back(factuur.FactuurID());
        invoiceDays.push_back(std::trunc(factuur.InvoerDatum()));
        const std::vector<Currency>& amounts = factuur.KostVerdeling();
        for (size_t i = 0; i < amounts.size(); ++i) {
            if (!amounts[i].IsZero()) {
                charged.push_back(static_cast<uint32_t>(i));
            }
        }
        chargedFrom.push_back(charged.size());
    }
    // Who bears an invoice of a lot bought after it, per sale of the lot.
    enum TBearer { cOwner, cLastSeller, cEarlierSeller, cNobody };
    // Lot by lot, each lot's lines in invoice order, then class order; a lot writes only
    // its own lines, so the lots are done side by side.
    const auto lot = [&](size_t AKavel) {
        TKavel& kavel = *KavelIndex(static_cast<int>(AKavel));
        TLotLines owned(kavel.KostList());
        TLotLines lastSeller(kavel.VerkoopKostList());
        TLotLines earlierSellers(kavel.EarlierSellerKostList());
        const std::vector<uint32_t>& shares = kavel.KostSleutels();
        if (kavel.KostList().IsEmpty() && kavel.VerkoopKostList().IsEmpty()) {
            owned.Reserve(MostLines(facturen, shares));
        }
        const double boughtDay = std::trunc(kavel.AankoopDatum());
        const TLineText kavelID(kavel.KavelID());
        // The bearer of each sale's seller, found at the first invoice that falls to him.
        std::vector<std::pair<TBearer, TLineText>> sellers(kavel.VerkoopList().size() + 1,
                                                           {cNobody, TLineText()});
        std::vector<bool> known(sellers.size(), false);
        for (int f = 0; f < facturen.Count(); ++f) {
            const size_t invoice = static_cast<size_t>(f);
            // Who bears the invoice is the same for each of its classes: found at its first.
            bool found = false;
            TBearer bearer = cNobody;
            TLineText holder;
            for (size_t c = chargedFrom[invoice]; c < chargedFrom[invoice + 1]; ++c) {
                const uint32_t i = charged[c];
                if (i >= shares.size()) {
                    break;
                }
                if (shares[i] == 0) {
                    continue;
                }
                if (!found) {
                    found = true;
                    // The days compared as CompareDatum compares them.
                    if (!(boughtDay > invoiceDays[invoice])) {
                        bearer = cOwner;
                    } else {
                        // Bought after the invoice: the seller who held the lot then bears
                        // it. The last seller's lines make the lot's seller list; an earlier
                        // seller's go apart, and only while that seller's record is kept
                        // (otherwise the lot bears no line for the invoice).
                        const int sale = SaleAfter(kavel, facturen.Factuur(f)->InvoerDatum());
                        const size_t slot = sale < 0 ? sellers.size() - 1 : static_cast<size_t>(sale);
                        if (!known[slot]) {
                            known[slot] = true;
                            const QString id = sale < 0 ? QString() : kavel.VerkoopList()[slot]->VerkoperID();
                            sellers[slot] = {id == kavel.VerkoopList().back()->VerkoperID() ? cLastSeller
                                             : SellerRecord(eigenaars, id)                  ? cEarlierSeller
                                                                                            : cNobody,
                                             TLineText(id)};
                        }
                        bearer = sellers[slot].first;
                        holder = sellers[slot].second;
                    }
                }
                if (bearer == cNobody) {
                    break;
                }
                TLotLines& list = bearer == cOwner        ? owned
                                  : bearer == cLastSeller ? lastSeller
                                                          : earlierSellers;
                list.Next().Set(invoiceIDs[static_cast<size_t>(f)], kavelID, holder, static_cast<uint8_t>(i));
            }
        }
    };
    SideBySide(static_cast<size_t>(Count()), static_cast<size_t>(Count()) * charged.size(), lot);
}

void TEigenaars::CreateInvoiceList() {
    TModelContext& context = ModelContext();
    const TKavels& kavels = context.Kavels();
    TLineIndex lines(context.Facturen(), kavels, *this);
    // Where each owner's lines come from, in lot order: a lot's own lines, its last
    // seller's, or a run of one earlier seller's. The lots are gone through up to the
    // first whose bearer is not an owner; the lines before it are built all the same.
    struct TSource {
        const TKavelKostList::TLines* Lines;
        size_t From;
        size_t To;
    };
    std::vector<std::vector<TSource>> sources(lines.Owners());
    QString unknown;
    size_t lotLines = 0;
    const auto add = [&](const TEigenaar* AOwner, const QString& AID, const TKavelKostList::TLines& ALines,
                         size_t AFrom, size_t ATo) {
        if (!AOwner) {
            unknown = AID;
            return false;
        }
        sources[lines.IndexOf(*AOwner)].push_back({&ALines, AFrom, ATo});
        lotLines += ATo - AFrom;
        return true;
    };
    for (int k = 0; k < kavels.Count() && unknown.isNull(); ++k) {
        const TKavel& kavel = *kavels.KavelIndex(k);
        const TKavelKostList::TLines& owned = kavel.KostList().Lines();
        if (!owned.empty() && !add(Owner(kavel.EigenaarID()), kavel.EigenaarID(), owned, 0, owned.size())) {
            break;
        }
        const TKavelKostList::TLines& sold = kavel.VerkoopKostList().Lines();
        if (!sold.empty()) {
            const QString& seller = kavel.VerkoopList().back()->VerkoperID();
            if (!add(Owner(seller), seller, sold, 0, sold.size())) {
                break;
            }
        }
        const TKavelKostList::TLines& earlier = kavel.EarlierSellerKostList().Lines();
        for (size_t from = 0, to = 0; from < earlier.size(); from = to) {
            const TLineText bearer = earlier[from].BearerText();
            for (to = from + 1; to < earlier.size() && earlier[to].BearerText() == bearer; ++to) {
            }
            if (!add(SellerRecord(*this, bearer.Value()), bearer.Value(), earlier, from, to)) {
                break;
            }
        }
    }
    // Each owner's lines only read the lots' lines: the owners are built side by side.
    SideBySide(sources.size(), lotLines, [&](size_t AOwner) {
        TLineIndex::TMerge merge(lines);
        for (const TSource& source : sources[AOwner]) {
            merge.Begin(AOwner, static_cast<int>(source.To - source.From));
            for (size_t i = source.From; i < source.To; ++i) {
                merge.Merge((*source.Lines)[i]);
            }
        }
    });
    if (!unknown.isNull()) {
        OwnerOfLine(*this, unknown);
    }
    const TFacturen& facturen = context.Facturen();
    const auto prive = static_cast<uint8_t>(context.KostKlassen().PriveIndex());
    for (int f = 0; f < facturen.Count(); ++f) {
        const TFactuur& factuur = *facturen.Factuur(f);
        if (factuur.PrivateKostverdeling().isEmpty()) {
            continue;
        }
        const TLineText id(factuur.FactuurID());
        for (auto it = factuur.PrivateKostverdeling().cbegin(); it != factuur.PrivateKostverdeling().cend();
             ++it) {
            lines.AddPrivate(OwnerOfLine(*this, it.key()), id, prive, it.value());
        }
    }
}

Currency TEigenaarKost::RubriekKost() const {
    if (ModelContext().KostKlassen().IsPriveIndex(FKostIndex)) {
        return FPrivateKost;
    }
    return InvoiceOf(FactuurID()).GetBedrag(FKostIndex);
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

std::vector<Currency> TEigenaars::ActualCosts() const {
    std::vector<Currency> costs(static_cast<size_t>(Count()));
    size_t lines = 0;
    for (int i = 0; i < Count(); ++i) {
        lines += Eigenaar(i)->KostList().size();
    }
    // Each owner's cost only reads the registers: the owners are done side by side.
    SideBySide(costs.size(), lines,
               [&](size_t AOwner) { costs[AOwner] = Eigenaar(static_cast<int>(AOwner))->ActualCost(); });
    return costs;
}

Currency TEigenaars::Balans() const {
    const std::vector<Currency> costs = ActualCosts();
    Currency sum;
    for (int i = 0; i < Count(); ++i) {
        sum += Eigenaar(i)->ActualSaldo() - costs[static_cast<size_t>(i)];
    }
    return sum;
}

Currency TEigenaars::Cost() const {
    Currency sum;
    for (Currency cost : ActualCosts()) {
        sum += cost;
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
