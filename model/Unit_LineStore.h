#pragma once
// The storage of the cost lines. A recalculation of a large association makes a few
// million lines at once; their IDs are few and short. A line therefore holds its IDs as
// small handles on one shared copy of each text, which it copies and compares as a number
// without counting references, and the line arrays come from large blocks of memory that
// the system can back with large pages: handing out fresh memory page by page cost more
// than working out the distribution.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <new>

// The shared copies of one kind (texts or lists of texts), numbered from 1 in the order
// they were made. They stay side by side in one range reserved at the first, so a copy
// keeps its place and is found from its number alone. The copies stay for the life of the
// program: a handle on one never dangles, whatever became of the record it was taken from,
// and the distinct IDs of a session are few. Set once, when the first copy of the kind is
// made (under the copies' lock); read without it, as a copy never moves.
template <typename T> inline const T* GSharedCopies = nullptr;
// The number of the one shared copy of AValue, made on first use. Raises
// ESharedCopiesExhausted when the range cannot be reserved or is full.
uint32_t SharedCopy(const QString& AValue);
uint32_t SharedCopy(const QStringList& AValue);

// The shared copies of the line IDs got no room: the system refused the range of addresses,
// or the range is full. A lack of memory still, so whoever handles std::bad_alloc handles it.
class ESharedCopiesExhausted : public std::bad_alloc {
public:
    explicit ESharedCopiesExhausted(const char* AWhy) : FWhy(AWhy) {}
    const char* what() const noexcept override { return FWhy; }

private:
    const char* FWhy;
};

// An ID (a QString) or a list of lot IDs (a QStringList) held by a cost line: the number of
// its shared copy, 0 for an empty value. Equal values give the same handle, so comparing
// handles compares the values with letter case.
template <typename T> class TLineShared {
public:
    TLineShared() = default;
    explicit TLineShared(const T& AValue) : FCopy(AValue.isEmpty() ? 0 : SharedCopy(AValue)) {}

    const T& Value() const { return FCopy == 0 ? cNone : GSharedCopies<T>[FCopy]; }
    bool IsEmpty() const { return FCopy == 0; }
    bool operator==(const TLineShared& AOther) const { return FCopy == AOther.FCopy; }
    // A number for hashing, the same for equal handles.
    size_t Key() const { return FCopy; }

private:
    static inline constinit const T cNone{};
    uint32_t FCopy = 0;
};

using TLineText = TLineShared<QString>;
using TLineLots = TLineShared<QStringList>;

// The list with one more lot at its end.
TLineLots WithLot(const TLineLots& ALots, const QString& AKavelID);

// Memory for the line arrays. A large array is placed in a block of a few tens of
// megabytes that the system is asked to back with large pages; a block goes back to the
// system when the last array in it is released. A small array takes ordinary memory.
void* AllocateLines(size_t ABytes);
void ReleaseLines(void* AAt, size_t ABytes);
// The blocks held now, and the bytes of the arrays in them: for a test of the release.
size_t LineBlocksHeld();
size_t LineBytesInBlocks();

template <typename T> class TLineAllocator {
public:
    using value_type = T;
    TLineAllocator() = default;
    template <typename U> TLineAllocator(const TLineAllocator<U>&) {}
    T* allocate(size_t ACount) { return static_cast<T*>(AllocateLines(ACount * sizeof(T))); }
    void deallocate(T* AAt, size_t ACount) { ReleaseLines(AAt, ACount * sizeof(T)); }
    template <typename U> bool operator==(const TLineAllocator<U>&) const { return true; }
};
