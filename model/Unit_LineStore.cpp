#include "Unit_LineStore.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

namespace {
struct THashText {
    size_t operator()(const QString& AText) const { return qHash(AText); }
};
struct THashLots {
    size_t operator()(const QStringList& ALots) const { return qHashRange(ALots.cbegin(), ALots.cend()); }
};

// Room for this many bytes of copies of each kind is reserved; only what is used is backed
// by memory.
constexpr size_t cCopiesRange = size_t(256) << 20;

template <typename T, typename H> class TSharedCopies {
public:
    uint32_t Number(const T& AValue) {
        std::lock_guard<std::mutex> lock(FLock);
        const auto known = FNumbers.find(AValue);
        if (known != FNumbers.end()) {
            return known->second;
        }
        if (!FSlots) {
            void* range = mmap(nullptr, cCopiesRange, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (range == MAP_FAILED) {
                throw ESharedCopiesExhausted("the shared copies of the line IDs could not reserve their "
                                             "range of addresses");
            }
            FSlots = static_cast<T*>(range);
            GSharedCopies<T> = FSlots;
        }
        // Number 0 stands for the empty value and has no copy.
        const size_t number = FNumbers.size() + 1;
        if ((number + 1) * sizeof(T) > cCopiesRange) {
            throw ESharedCopiesExhausted("the shared copies of the line IDs fill their range of addresses");
        }
        new (FSlots + number) T(AValue);
        FNumbers.emplace(AValue, static_cast<uint32_t>(number));
        return static_cast<uint32_t>(number);
    }

private:
    std::mutex FLock;
    T* FSlots = nullptr;
    std::unordered_map<T, uint32_t, H> FNumbers;
};

template <typename T, typename H> TSharedCopies<T, H>& Copies() {
    static auto* copies = new TSharedCopies<T, H>;
    return *copies;
}

// Large pages are 2 MB on the systems the program runs on; a block is a whole number of
// them, placed on their boundary, or the system cannot back it with them.
constexpr size_t cLargePage = size_t(2) << 20;
constexpr size_t cBlockSize = 16 * cLargePage;
// Below this an array takes ordinary memory, where released room is reused at once.
constexpr size_t cSmallArray = size_t(64) << 10;
constexpr size_t cAlignment = 64;

size_t RoundUp(size_t AValue, size_t AUnit) {
    return (AValue + AUnit - 1) / AUnit * AUnit;
}

struct TBlock {
    char* Start;
    size_t Size;
    // The first byte not handed out yet; room released inside the block is not reused.
    size_t Used;
    size_t Arrays;
    size_t Bytes;
};

class TLineBlocks {
public:
    void* Allocate(size_t ABytes) {
        const size_t bytes = RoundUp(ABytes, cAlignment);
        std::lock_guard<std::mutex> lock(FLock);
        TBlock* block = Current();
        if (!block || block->Size - block->Used < bytes) {
            block = Map(std::max(bytes, cBlockSize));
            if (!block) {
                throw std::bad_alloc();
            }
        }
        void* at = block->Start + block->Used;
        block->Used += bytes;
        ++block->Arrays;
        block->Bytes += bytes;
        return at;
    }

    void Release(void* AAt, size_t ABytes) {
        const size_t bytes = RoundUp(ABytes, cAlignment);
        std::lock_guard<std::mutex> lock(FLock);
        for (size_t i = 0; i < FBlocks.size(); ++i) {
            TBlock& block = FBlocks[i];
            if (static_cast<char*>(AAt) >= block.Start &&
                static_cast<char*>(AAt) < block.Start + block.Size) {
                block.Bytes -= bytes;
                if (--block.Arrays == 0) {
                    if (block.Start == FCurrent) {
                        FCurrent = nullptr;
                    }
                    munmap(block.Start, block.Size);
                    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
    }

    size_t Held() {
        std::lock_guard<std::mutex> lock(FLock);
        return FBlocks.size();
    }

    size_t Bytes() {
        std::lock_guard<std::mutex> lock(FLock);
        size_t sum = 0;
        for (const TBlock& block : FBlocks) {
            sum += block.Bytes;
        }
        return sum;
    }

private:
    TBlock* Current() {
        for (TBlock& block : FBlocks) {
            if (block.Start == FCurrent) {
                return &block;
            }
        }
        return nullptr;
    }

    // A new block becomes the one arrays are handed out from, unless it was made for one
    // array larger than a block.
    TBlock* Map(size_t ABytes) {
        const size_t size = RoundUp(ABytes, cLargePage);
        // Mapped with room to spare, then trimmed to the large-page boundary.
        const size_t mapped = size + cLargePage;
        void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) {
            return nullptr;
        }
        char* const begin = static_cast<char*>(raw);
        char* const start = reinterpret_cast<char*>(RoundUp(reinterpret_cast<size_t>(begin), cLargePage));
        if (start > begin) {
            munmap(begin, static_cast<size_t>(start - begin));
        }
        char* const end = start + size;
        if (begin + mapped > end) {
            munmap(end, static_cast<size_t>(begin + mapped - end));
        }
        // Only advice: without large pages the block works as well, just slower to fill.
        madvise(start, size, MADV_HUGEPAGE);
        FBlocks.push_back({start, size, 0, 0, 0});
        if (size <= cBlockSize) {
            FCurrent = start;
        }
        return &FBlocks.back();
    }

    std::mutex FLock;
    std::vector<TBlock> FBlocks;
    // The start of the block arrays are handed out from; nullptr for none.
    char* FCurrent = nullptr;
};

TLineBlocks& Blocks() {
    static TLineBlocks* blocks = new TLineBlocks;
    return *blocks;
}
} // namespace

uint32_t SharedCopy(const QString& AValue) {
    return Copies<QString, THashText>().Number(AValue);
}

uint32_t SharedCopy(const QStringList& AValue) {
    return Copies<QStringList, THashLots>().Number(AValue);
}

TLineLots WithLot(const TLineLots& ALots, const QString& AKavelID) {
    QStringList lots = ALots.Value();
    lots << AKavelID;
    return TLineLots(lots);
}

void* AllocateLines(size_t ABytes) {
    return ABytes < cSmallArray ? ::operator new(ABytes) : Blocks().Allocate(ABytes);
}

void ReleaseLines(void* AAt, size_t ABytes) {
    if (ABytes < cSmallArray) {
        ::operator delete(AAt, ABytes);
    } else {
        Blocks().Release(AAt, ABytes);
    }
}

size_t LineBlocksHeld() {
    return Blocks().Held();
}

size_t LineBytesInBlocks() {
    return Blocks().Bytes();
}
