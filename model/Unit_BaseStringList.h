#pragma once
// The keyed list every register is built on, with the key order of the registers.
#include "Unit_Errors.h"
#include "Unit_StrCompare.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Collation of keys: the program's one text order (CompareText and CompareStr), named
// after the list's case rule. CompareCollatedText is equal exactly when SameText is;
// CompareCollatedStr then lets lower case go before upper case, so only identical texts
// are equal.
int CompareCollatedText(const QString& A, const QString& B);
int CompareCollatedStr(const QString& A, const QString& B);

// The platform's list errors, with the texts a register reports.
QString ListIndexErrorText(int AIndex);
inline const QString cListDuplicatesErrorText = QStringLiteral("String list does not allow duplicates");
inline const QString cListSortedErrorText = QStringLiteral("Operation not allowed on sorted list");

// A read of an index the record does not have (a lot's share past its classes).
class EArgumentOutOfRange : public EListError {
public:
    EArgumentOutOfRange() : EListError(QStringLiteral("Argument out of range")) {}
};

// Equal texts; a text shared with the other (a copy of it) is recognised without reading
// its characters. Equal code units are equal texts, so a plain comparison of the units
// answers as QString's own and costs less on the short keys of the lists.
inline bool SameString(const QString& A, const QString& B) {
    return A.size() == B.size() &&
           (A.constData() == B.constData() ||
            std::memcmp(A.constData(), B.constData(), static_cast<size_t>(A.size()) * sizeof(QChar)) == 0);
}

// The object of a list that holds keys only.
struct TKeyOnly {};

// An ordered list of (key, record) entries, the base of every register. It owns its
// records: deleting an entry or clearing the list releases the record; Extract hands a
// record back to the caller. New lists are unsorted, refuse duplicates only while
// sorted, and compare keys without regard to case.
template <typename T> class TBaseStringList {
public:
    TBaseStringList() = default;
    virtual ~TBaseStringList() = default;
    TBaseStringList(const TBaseStringList&) = delete;
    TBaseStringList& operator=(const TBaseStringList&) = delete;

    int Count() const { return static_cast<int>(FEntries.size()); }
    bool IsEmpty() const { return FEntries.empty(); }

    const QString& Strings(int AIndex) const { return FEntries[Checked(AIndex)].Key; }
    // Changing a key of a sorted list would break its order, as on the platform's lists.
    void SetStrings(int AIndex, const QString& AKey) {
        const size_t i = Checked(AIndex);
        if (FSorted) {
            throw EListError(cListSortedErrorText);
        }
        FEntries[i].Key = AKey;
        FIndexValid = false;
    }

    T* Objects(int AIndex) const { return FEntries[Checked(AIndex)].Object.get(); }
    // Replaces the record at AIndex; the old one is released.
    void SetObject(int AIndex, std::unique_ptr<T> AObject) {
        FEntries[Checked(AIndex)].Object = std::move(AObject);
    }

    // Appends (or, while sorted, inserts in order) and answers the entry's index.
    int AddObject(const QString& AKey, std::unique_ptr<T> AObject) {
        int at = Count();
        if (FSorted) {
            bool found = false;
            at = SortedPosition(AKey, found);
            if (found && FRefuseDuplicates) {
                throw EListError(cListDuplicatesErrorText);
            }
        }
        FEntries.insert(FEntries.begin() + at, TEntry{AKey, std::move(AObject)});
        if (at == Count() - 1 && FIndexValid) {
            const QString key = IndexKey(AKey);
            if (!FIndex.contains(key)) {
                FIndex.insert(key, at);
            }
            if (!FExactIndex.contains(AKey)) {
                FExactIndex.insert(AKey, FIndex.value(key));
            }
        } else {
            FIndexValid = false;
        }
        return at;
    }
    int Add(const QString& AKey) { return AddObject(AKey, nullptr); }

    void InsertObject(int AIndex, const QString& AKey, std::unique_ptr<T> AObject) {
        if (FSorted) {
            throw EListError(cListSortedErrorText);
        }
        if (AIndex < 0 || AIndex > Count()) {
            throw EListError(ListIndexErrorText(AIndex));
        }
        FEntries.insert(FEntries.begin() + AIndex, TEntry{AKey, std::move(AObject)});
        FIndexValid = false;
    }

    // The register deletion: false for an empty key; raises AErrorPrefix + AKey +
    // " bestaat niet." for a key not in the list; otherwise deletes the entry.
    bool DeleteKey(const QString& AKey, const QString& AErrorPrefix) {
        if (AKey.isEmpty()) {
            return false;
        }
        const int i = FindIndex(AKey);
        if (i < 0) {
            throw EMervaloError(AErrorPrefix + AKey + QStringLiteral(" bestaat niet."));
        }
        Delete(i);
        return true;
    }

    void Delete(int AIndex) {
        const size_t i = Checked(AIndex);
        // Taking the last entry keeps the index, as appending does: a list emptied from its
        // end would otherwise rebuild it at every look-up.
        if (FIndexValid && AIndex == Count() - 1) {
            const QString key = IndexKey(FEntries[i].Key);
            if (FIndex.value(key, -1) == AIndex) {
                FIndex.remove(key);
                FExactIndex.remove(FEntries[i].Key);
            }
            FEntries.pop_back();
            return;
        }
        FEntries.erase(FEntries.begin() + i);
        FIndexValid = false;
    }
    // Takes the entry out and gives its record to the caller.
    std::unique_ptr<T> Extract(int AIndex) {
        const size_t i = Checked(AIndex);
        std::unique_ptr<T> object = std::move(FEntries[i].Object);
        FEntries.erase(FEntries.begin() + i);
        FIndexValid = false;
        return object;
    }
    virtual void Clear() {
        FEntries.clear();
        FIndexValid = false;
    }
    // Empties the list like Clear, but appends its records to ARecords, in list order.
    void ExtractAll(std::vector<std::unique_ptr<T>>& ARecords) {
        for (TEntry& e : FEntries) {
            ARecords.push_back(std::move(e.Object));
        }
        FEntries.clear();
        FIndexValid = false;
    }

    // The index of the first entry whose key equals AName under the list's case rule;
    // -1 when there is none. A sorted list is searched by halving.
    int FindIndex(const QString& AName) const {
        if (FSorted) {
            bool found = false;
            const int at = SortedPosition(AName, found);
            return found ? at : -1;
        }
        if (Count() < cIndexedCount) {
            for (int i = 0; i < Count(); ++i) {
                if (SameKey(FEntries[i].Key, AName)) {
                    return i;
                }
            }
            return -1;
        }
        if (!FIndexValid) {
            RebuildIndex();
        }
        // A key written as stored needs no folding.
        const auto exact = FExactIndex.constFind(AName);
        return exact != FExactIndex.cend() ? *exact : FIndex.value(IndexKey(AName), -1);
    }
    // FindIndex for a key that is probably written as stored at AHint (the entry after the
    // one found last, when keys are looked up in list order); the answer is the same.
    int FindIndex(const QString& AName, int AHint) const {
        if (!FSorted && Count() >= cIndexedCount && AHint >= 0 && AHint < Count() &&
            SameString(FEntries[AHint].Key, AName)) {
            if (!FIndexValid) {
                RebuildIndex();
            }
            // With no two keys equal under the case rule, the entry is the only match.
            if (FIndex.size() == Count()) {
                return AHint;
            }
        }
        return FindIndex(AName);
    }
    int IndexOfObject(const T* AObject) const {
        for (int i = 0; i < Count(); ++i) {
            if (FEntries[i].Object.get() == AObject) {
                return i;
            }
        }
        return -1;
    }

    bool Sorted() const { return FSorted; }
    void SetSorted(bool AValue) {
        if (AValue && !FSorted) {
            SortEntries([this](const QString& A, const QString& B) { return CompareKeys(A, B); });
        }
        FSorted = AValue;
    }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool AValue) {
        FCaseSensitive = AValue;
        FIndexValid = false;
        if (FSorted) {
            SortEntries([this](const QString& A, const QString& B) { return CompareKeys(A, B); });
        }
    }
    bool RefusesDuplicates() const { return FRefuseDuplicates; }
    void SetRefuseDuplicates(bool AValue) { FRefuseDuplicates = AValue; }

    // Sorts by key under the list's case rule; a list may order itself otherwise.
    virtual void Sort() {
        SortEntries([this](const QString& A, const QString& B) { return CompareKeys(A, B); });
    }
    // Sorts by the records; equal records keep their order. A list kept in order and then
    // added to (an account after an import, or after one manual entry) sorts only what
    // follows its ordered head and merges it in: the order a sort of the whole gives, in a
    // time linear in the head.
    void SortByObjects(const std::function<int(const T*, const T*)>& ACompare) {
        const auto less = [&](const TEntry& A, const TEntry& B) {
            return ACompare(A.Object.get(), B.Object.get()) < 0;
        };
        const auto tail = std::is_sorted_until(FEntries.begin(), FEntries.end(), less);
        if (tail == FEntries.end()) {
            return; // in order already: nothing moves, the key index stands
        }
        std::stable_sort(tail, FEntries.end(), less);
        std::inplace_merge(FEntries.begin(), tail, FEntries.end(), less);
        FIndexValid = false;
    }

    void Exchange(int AIndex1, int AIndex2) {
        std::swap(FEntries[Checked(AIndex1)], FEntries[Checked(AIndex2)]);
        FIndexValid = false;
    }

    void Move(int ACurIndex, int ANewIndex) {
        if (ACurIndex == ANewIndex) {
            return;
        }
        TEntry entry = std::move(FEntries[Checked(ACurIndex)]);
        FEntries.erase(FEntries.begin() + ACurIndex);
        FEntries.insert(FEntries.begin() + Checked(ANewIndex, 1), std::move(entry));
        FIndexValid = false;
    }

    int CompareKeys(const QString& A, const QString& B) const {
        return FCaseSensitive ? CompareCollatedStr(A, B) : CompareCollatedText(A, B);
    }
    bool SameKey(const QString& A, const QString& B) const {
        return FCaseSensitive ? A == B : SameText(A, B);
    }

protected:
    struct TEntry {
        QString Key;
        std::unique_ptr<T> Object;
    };

    void SortEntries(const std::function<int(const QString&, const QString&)>& ACompare) {
        std::stable_sort(FEntries.begin(), FEntries.end(),
                         [&](const TEntry& A, const TEntry& B) { return ACompare(A.Key, B.Key) < 0; });
        FIndexValid = false;
    }

    // AExtra admits the position just past the end (an insert point).
    size_t Checked(int AIndex, int AExtra = 0) const {
        if (AIndex < 0 || AIndex >= Count() + AExtra) {
            throw EListError(ListIndexErrorText(AIndex));
        }
        return static_cast<size_t>(AIndex);
    }

    std::vector<TEntry> FEntries;

private:
    // The first position whose key is not before AKey; AFound when that key equals it.
    int SortedPosition(const QString& AKey, bool& AFound) const {
        auto it =
            std::lower_bound(FEntries.begin(), FEntries.end(), AKey,
                             [this](const TEntry& E, const QString& K) { return CompareKeys(E.Key, K) < 0; });
        AFound = it != FEntries.end() && CompareKeys(it->Key, AKey) == 0;
        return static_cast<int>(it - FEntries.begin());
    }

    // Large unsorted lists find keys through a map of each key's first index, rebuilt after
    // any change other than an append.
    static constexpr int cIndexedCount = 32;
    QString IndexKey(const QString& AKey) const { return FCaseSensitive ? AKey : AKey.toCaseFolded(); }
    void RebuildIndex() const {
        FIndex.clear();
        FExactIndex.clear();
        for (int i = Count() - 1; i >= 0; --i) {
            FIndex.insert(IndexKey(FEntries[i].Key), i);
        }
        for (const TEntry& e : FEntries) {
            if (!FExactIndex.contains(e.Key)) {
                FExactIndex.insert(e.Key, FIndex.value(IndexKey(e.Key)));
            }
        }
        FIndexValid = true;
    }

    mutable QHash<QString, int> FIndex;
    mutable QHash<QString, int> FExactIndex;
    mutable bool FIndexValid = false;
    bool FSorted = false;
    bool FRefuseDuplicates = true;
    bool FCaseSensitive = false;
};
