/*
 * Reads and writes compound files, the container of storages and streams, entirely in memory. The
 * reader's constructor checks the header, then loads the allocation table, the directory and the
 * mini stream in that order, since each is found through the one before, and finally flattens the
 * directory tree into a map of paths; Stream then follows a sector chain and returns the bytes.
 * The writer collects a tree of named nodes with AddStream, and Save computes the whole layout
 * before it writes a byte. Damaged input raises an error through ThrowDamagedFile, while bad
 * arguments to the writer raise EExcelError.
 */
#include "Unit_CompoundFile.h"

#include "Unit_ExcelErrors.h"

#include <QtEndian>
#include <algorithm>
#include <functional>

namespace {

// Marks in the allocation tables, all above any real sector number. kNoStream has the same value
// as kFreeSect but stands in directory links, not in tables.
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// Streams of at least this size have sectors of their own; smaller ones share the mini stream in
// sectors of 1 << 6 = 64 bytes.
constexpr uint32_t kMiniCutoff = 4096;
constexpr int kMiniShift = 6;
// The allocation table sectors listed in the header itself. They start at offset 76, and 76 + 109
// * 4 = 512 fills it exactly.
constexpr int kHeaderDifat = 109;
constexpr int kEntrySize = 128;
constexpr uint8_t kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5;
// The literal has a closing zero as a ninth byte, so its users pass the length 8.
const char kMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The Get functions check each offset against the data, so a field that lies beyond the end raises
// an error instead of reading foreign memory.
uint16_t Get16(const QByteArray& AData, qsizetype AOffset) {
    if (AOffset < 0 || AOffset + 2 > AData.size())
        ThrowDamagedFile(QStringLiteral("compound file cut short"));
    return qFromLittleEndian<quint16>(AData.constData() + AOffset);
}

uint32_t Get32(const QByteArray& AData, qsizetype AOffset) {
    if (AOffset < 0 || AOffset + 4 > AData.size())
        ThrowDamagedFile(QStringLiteral("compound file cut short"));
    return qFromLittleEndian<quint32>(AData.constData() + AOffset);
}

uint64_t Get64(const QByteArray& AData, qsizetype AOffset) {
    if (AOffset < 0 || AOffset + 8 > AData.size())
        ThrowDamagedFile(QStringLiteral("compound file cut short"));
    return qFromLittleEndian<quint64>(AData.constData() + AOffset);
}

// The Put functions check no bounds: Save gives the buffer its full size before the first of them
// runs.
void Put16(QByteArray& AData, qsizetype AOffset, uint16_t AValue) {
    qToLittleEndian<quint16>(AValue, AData.data() + AOffset);
}
void Put32(QByteArray& AData, qsizetype AOffset, uint32_t AValue) {
    qToLittleEndian<quint32>(AValue, AData.data() + AOffset);
}
void Put64(QByteArray& AData, qsizetype AOffset, uint64_t AValue) {
    qToLittleEndian<quint64>(AValue, AData.data() + AOffset);
}

std::vector<uint32_t> Words(const QByteArray& ABytes) {
    // One to three bytes left over at the end are dropped.
    std::vector<uint32_t> result(size_t(ABytes.size() / 4));
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = Get32(ABytes, qsizetype(i * 4));
    return result;
}

// Walks a chain through ATable up to AWanted links. A sector met twice is a cycle;
// a link outside the table is damage too.
std::vector<uint32_t> WalkChain(const std::vector<uint32_t>& ATable, uint32_t AStart, size_t AWanted) {
    std::vector<uint32_t> chain;
    std::vector<bool> seen(ATable.size(), false);
    uint32_t current = AStart;
    // The result may be shorter than AWanted, and callers that need a length must check it.
    // Passing the table's size asks for the whole chain, as one without a cycle cannot have more
    // links. With the table {1, 2, end} and start 0, AWanted 3 gives 0, 1, 2 and AWanted 2 gives
    // 0, 1.
    while (chain.size() < AWanted && current != kEndOfChain) {
        // This also catches the marks for free and table sectors, whose values exceed any index.
        if (current >= ATable.size())
            ThrowDamagedFile(QStringLiteral("sector chain leaves the allocation table"));
        if (seen[current]) ThrowDamagedFile(QStringLiteral("cycle in a sector chain"));
        seen[current] = true;
        chain.push_back(current);
        current = ATable[current];
    }
    return chain;
}

// The key form of FPaths. Storing and looking up must both use it, or paths in another letter case
// are not found.
QString UpperPath(const QString& APath) {
    return APath.toUpper();
}

// Directory order within one storage: shorter names first, then by upper case.
bool EntryNameLess(const QString& A, const QString& B) {
    // Thus "Z" comes before "AA". Readers search the tree by this order, so a plain alphabetical
    // sort would hide entries from them.
    if (A.size() != B.size()) return A.size() < B.size();
    return A.toUpper() < B.toUpper();
}

} // namespace

// ---------------------------------------------------------------- reader

TCompoundFileReader::TCompoundFileReader(const QByteArray& AData) : FData(AData) {
    // At least 512 bytes means that all header fields read below exist.
    if (FData.size() < 512 || FData.left(8) != QByteArray(kMagic, 8))
        ThrowDamagedFile(QStringLiteral("not a compound file"));
    const uint16_t major = Get16(FData, 26);
    FSectorShift = Get16(FData, 30);
    // The version fixes the sector size: 512 bytes for 3 and 4096 for 4. Later code relies on the
    // shift being one of these two.
    if (!((major == 3 && FSectorShift == 9) || (major == 4 && FSectorShift == 12)))
        ThrowDamagedFile(QStringLiteral("unsupported compound file version %1").arg(major));
    if (Get16(FData, 28) != 0xFFFE || Get16(FData, 32) != kMiniShift)
        ThrowDamagedFile(QStringLiteral("compound file header is not valid"));
    FMiniCutoff = Get32(FData, 56);
    if (FMiniCutoff != kMiniCutoff) ThrowDamagedFile(QStringLiteral("compound file header is not valid"));
    if (FData.size() < (qsizetype(1) << FSectorShift))
        ThrowDamagedFile(QStringLiteral("compound file cut short"));

    // The order matters: the directory is a chain in the table that ReadFat loads, and the mini
    // stream is found through the directory.
    ReadFat(FData);
    ReadDirectory(Get32(FData, 48));

    const uint32_t miniFatStart = Get32(FData, 60);
    // Either mark means that the file has no mini allocation table.
    if (miniFatStart != kEndOfChain && miniFatStart != kFreeSect) {
        QByteArray bytes;
        for (uint32_t sector : WalkChain(FFat, miniFatStart, FFat.size()))
            bytes += SectorBytes(sector);
        FMiniFat = Words(bytes);
    }
    // The root has no stream of its own; its start and size describe the mini stream.
    // ReadDirectory has made sure that entry 0 exists and is the root.
    const TEntry& root = FEntries[0];
    if (root.Size > 0) FMiniStream = ReadChain(root.Start, root.Size);

    std::vector<bool> visited(FEntries.size(), false);
    // Marked beforehand, so a link back to the root counts as a cycle.
    visited[0] = true;
    CollectPaths(root.Child, QString(), visited);
}

// The sectors behind the header, a partial last one included: 1300 bytes with 512-byte sectors
// give 1299 >> 9 = 2.
uint32_t TCompoundFileReader::SectorCount() const {
    const qsizetype sectorSize = qsizetype(1) << FSectorShift;
    return uint32_t((FData.size() - sectorSize + sectorSize - 1) >> FSectorShift);
}

// The header takes the place of one sector, hence the + 1: sector 0 starts at 512 or 4096. A last
// sector cut by the end of the file comes back short, so callers check the length they need.
QByteArray TCompoundFileReader::SectorBytes(uint32_t ASector) const {
    if (ASector >= SectorCount())
        ThrowDamagedFile(QStringLiteral("sector %1 lies beyond the end of the file").arg(ASector));
    const qsizetype sectorSize = qsizetype(1) << FSectorShift;
    return FData.mid((qsizetype(ASector) + 1) * sectorSize, sectorSize);
}

void TCompoundFileReader::ReadFat(const QByteArray& AHeader) {
    const uint32_t fatCount = Get32(AHeader, 44);
    // The count comes from the file; limiting it to the sectors present also limits the memory
    // reserved below.
    if (fatCount == 0 || fatCount > SectorCount())
        ThrowDamagedFile(QStringLiteral("allocation table size is not valid"));
    std::vector<uint32_t> locations;
    for (int i = 0; i < kHeaderDifat && locations.size() < fatCount; ++i)
        locations.push_back(Get32(AHeader, 76 + 4 * i));
    // The last word of a list sector links to the next one, so 512 bytes hold 127 locations.
    const uint32_t perDifat = (uint32_t(1) << FSectorShift) / 4 - 1;
    uint32_t difat = Get32(AHeader, 68);
    uint32_t steps = 0;
    while (locations.size() < fatCount) {
        if (difat == kEndOfChain || difat == kFreeSect)
            ThrowDamagedFile(QStringLiteral("allocation table list cut short"));
        // WalkChain cannot follow this list because its table is not loaded yet. A list with more
        // steps than the file has sectors must repeat itself.
        if (++steps > SectorCount()) ThrowDamagedFile(QStringLiteral("cycle in the allocation table list"));
        const QByteArray sector = SectorBytes(difat);
        if (sector.size() != (qsizetype(1) << FSectorShift))
            ThrowDamagedFile(QStringLiteral("compound file cut short"));
        for (uint32_t i = 0; i < perDifat && locations.size() < fatCount; ++i)
            locations.push_back(Get32(sector, 4 * i));
        difat = Get32(sector, 4 * perDifat);
    }
    // The shift less 2 turns sectors into words: three sectors of 512 bytes give 3 << 7 = 384
    // entries.
    FFat.reserve(size_t(fatCount) << (FSectorShift - 2));
    for (uint32_t location : locations) {
        const QByteArray sector = SectorBytes(location);
        if (sector.size() != (qsizetype(1) << FSectorShift))
            ThrowDamagedFile(QStringLiteral("compound file cut short"));
        const std::vector<uint32_t> words = Words(sector);
        // The sectors are joined in the order of the list, which makes the index in FFat the
        // sector number.
        FFat.insert(FFat.end(), words.begin(), words.end());
    }
}

void TCompoundFileReader::ReadDirectory(uint32_t AStart) {
    QByteArray bytes;
    for (uint32_t sector : WalkChain(FFat, AStart, FFat.size()))
        bytes += SectorBytes(sector);
    const qsizetype count = bytes.size() / kEntrySize;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype base = i * kEntrySize;
        TEntry entry;
        entry.Type = uint8_t(bytes[base + 66]);
        const uint16_t nameBytes = Get16(bytes, base + 64);
        // Type 0 is an unused slot, and its name is not checked. It is still stored, because links
        // address entries by position.
        if (entry.Type != 0) {
            // The length counts bytes including the closing zero: "Root Entry" has 22, and 22 / 2
            // - 1 gives its 10 characters.
            if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0)
                ThrowDamagedFile(QStringLiteral("directory entry name is not valid"));
            entry.Name = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + base),
                                            nameBytes / 2 - 1);
        }
        entry.Left = Get32(bytes, base + 68);
        entry.Right = Get32(bytes, base + 72);
        entry.Child = Get32(bytes, base + 76);
        entry.Start = Get32(bytes, base + 116);
        // With 512-byte sectors only the low half of the size field is used; the high half is
        // ignored.
        entry.Size = FSectorShift == 9 ? Get32(bytes, base + 120) : Get64(bytes, base + 120);
        FEntries.push_back(entry);
    }
    if (FEntries.empty() || FEntries[0].Type != kTypeRoot)
        ThrowDamagedFile(QStringLiteral("compound file has no root entry"));
}

// The entries of a storage form a binary tree through Left/Right; a storage's
// own entries hang below it through Child. An entry met twice means a loop.
void TCompoundFileReader::CollectPaths(uint32_t AChild, const QString& APrefix, std::vector<bool>& AVisited) {
    // A list of pending entries instead of recursion, so a tree that degenerates into one long
    // line does not use up the call stack.
    std::vector<std::pair<uint32_t, QString>> pending{{AChild, APrefix}};
    while (!pending.empty()) {
        // A copy, since pop_back destroys the element.
        auto [id, prefix] = pending.back();
        pending.pop_back();
        if (id == kNoStream) continue;
        if (id >= FEntries.size()) ThrowDamagedFile(QStringLiteral("directory link out of range"));
        if (AVisited[id]) ThrowDamagedFile(QStringLiteral("cycle in the directory"));
        AVisited[id] = true;
        const TEntry& entry = FEntries[id];
        // Siblings keep the prefix, while the entries below a storage get its path and a slash:
        // stream "B" in storage "A" becomes "A/B".
        pending.emplace_back(entry.Left, prefix);
        pending.emplace_back(entry.Right, prefix);
        const QString path = prefix + entry.Name;
        if (entry.Type == kTypeStream)
            FPaths[UpperPath(path)] = {path, id};
        else if (entry.Type == kTypeStorage)
            pending.emplace_back(entry.Child, path + QLatin1Char('/'));
    }
}

QByteArray TCompoundFileReader::ReadChain(uint32_t AStart, uint64_t ASize) const {
    // Checked before the reserve, so a damaged size cannot ask for a huge buffer.
    if (ASize > uint64_t(FData.size())) ThrowDamagedFile(QStringLiteral("stream larger than the file"));
    // Rounded up to whole sectors: 1000 bytes need (1000 + 511) >> 9 = 2.
    const size_t wanted = size_t((ASize + (uint64_t(1) << FSectorShift) - 1) >> FSectorShift);
    QByteArray result;
    result.reserve(qsizetype(ASize));
    for (uint32_t sector : WalkChain(FFat, AStart, wanted))
        result += SectorBytes(sector);
    // Too few bytes means that the chain ended early or its last sector is cut off; a surplus is
    // only the filling of the last sector.
    if (uint64_t(result.size()) < ASize) ThrowDamagedFile(QStringLiteral("stream cut short"));
    result.truncate(qsizetype(ASize));
    return result;
}

bool TCompoundFileReader::HasStream(const QString& APath) const {
    return FPaths.count(UpperPath(APath)) > 0;
}

// The size alone decides where the data lies: in regular sectors from the cutoff upwards,
// otherwise in the mini stream. An empty stream returns before its start sector is looked at.
QByteArray TCompoundFileReader::Stream(const QString& APath) const {
    const auto found = FPaths.find(UpperPath(APath));
    if (found == FPaths.end()) ThrowDamagedFile(QStringLiteral("stream %1 is missing").arg(APath));
    const TEntry& entry = FEntries[found->second.second];
    if (entry.Size == 0) return QByteArray();
    if (entry.Size >= FMiniCutoff) return ReadChain(entry.Start, entry.Size);
    const size_t wanted = size_t((entry.Size + 63) >> kMiniShift);
    QByteArray result;
    for (uint32_t sector : WalkChain(FMiniFat, entry.Start, wanted)) {
        // Mini sectors count from the start of the mini stream, which has no header to skip,
        // unlike SectorBytes.
        const qsizetype offset = qsizetype(sector) << kMiniShift;
        if (offset >= FMiniStream.size()) ThrowDamagedFile(QStringLiteral("mini sector out of range"));
        result += FMiniStream.mid(offset, 64);
    }
    if (uint64_t(result.size()) < entry.Size) ThrowDamagedFile(QStringLiteral("stream cut short"));
    result.truncate(qsizetype(entry.Size));
    return result;
}

QStringList TCompoundFileReader::StreamPaths() const {
    QStringList result;
    // The paths in their stored spelling, not the upper-case keys.
    for (const auto& item : FPaths)
        result << item.second.first;
    return result;
}

// ---------------------------------------------------------------- writer

TCompoundFileWriter::TCompoundFileWriter(int AMajorVersion) : FMajorVersion(AMajorVersion) {
    if (AMajorVersion != 3 && AMajorVersion != 4)
        throw EExcelError(QStringLiteral("compound file version must be 3 or 4"));
    // The root is node 0; AddStream starts its descent there and Save its directory.
    TNode root;
    root.Name = QStringLiteral("Root Entry");
    root.IsStorage = true;
    FNodes.push_back(root);
}

// Ignores letter case, as the reader's lookup does, so two names that differ only in case count as
// one. Gives -1 when there is none.
int TCompoundFileWriter::ChildNamed(int AParent, const QString& AName) const {
    for (int child : FNodes[size_t(AParent)].Children)
        if (FNodes[size_t(child)].Name.compare(AName, Qt::CaseInsensitive) == 0) return child;
    return -1;
}

// Creates the storages missing on the way and puts the data into the last part. After "A/B", the
// path "a/C" uses the same storage, while "A/b" and "A/B/C" both throw: the first names an
// existing entry, the second treats a stream as a storage.
void TCompoundFileWriter::AddStream(const QString& APath, const QByteArray& AData) {
    const QStringList names = APath.split(QLatin1Char('/'));
    int parent = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // 31 characters and the closing zero fill the 64 bytes of a directory name.
        if (name.isEmpty() || name.size() > 31 || name.contains(QLatin1Char('\\')) ||
            name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('!')))
            throw EExcelError(QStringLiteral("not a valid compound file name: %1").arg(APath));
        const bool last = i == names.size() - 1;
        int node = ChildNamed(parent, name);
        if (node >= 0 && (last || !FNodes[size_t(node)].IsStorage))
            throw EExcelError(QStringLiteral("compound file name used twice: %1").arg(APath));
        if (node < 0) {
            TNode added;
            added.Name = name;
            added.IsStorage = !last;
            if (last) added.Data = AData;
            FNodes.push_back(added);
            node = int(FNodes.size() - 1);
            FNodes[size_t(parent)].Children.push_back(node);
        }
        parent = node;
    }
}

// Works in stages: order the directory, gather the small streams, count the sectors, assign them,
// then write. The nodes stay unchanged, so more streams can be added and Save called again.
QByteArray TCompoundFileWriter::Save() const {
    const int shift = FMajorVersion == 3 ? 9 : 12;
    const uint32_t sectorSize = uint32_t(1) << shift;
    const uint32_t perSector = sectorSize / 4;

    // Directory: entry i describes node order[i]; each storage's children become a
    // balanced tree, the deepest level red so that the red-black rules hold.
    struct TDirEntry {
        int Node = -1;
        uint32_t Left = kNoStream, Right = kNoStream, Child = kNoStream;
        // 1 is black and 0 is red.
        uint8_t Color = 1;
        uint32_t Start = kEndOfChain;
        uint64_t Size = 0;
    };
    std::vector<TDirEntry> dir;
    std::vector<uint32_t> dirOfNode(FNodes.size(), kNoStream);
    // Gives a node its directory position, then does the same for its children, and only then
    // links them, since the links need the children's positions. Entries are reached by index
    // because the recursion grows dir and may move it.
    std::function<void(int)> place = [&](int ANode) {
        dirOfNode[size_t(ANode)] = uint32_t(dir.size());
        dir.push_back(TDirEntry{ANode});
        std::vector<int> children = FNodes[size_t(ANode)].Children;
        std::sort(children.begin(), children.end(), [&](int A, int B) {
            return EntryNameLess(FNodes[size_t(A)].Name, FNodes[size_t(B)].Name);
        });
        for (int child : children)
            place(child);
        // The number of levels in the balanced tree: 5 children go 5, 2, 1 and give 3.
        int depthMax = 0;
        for (size_t n = children.size(); n > 0; n /= 2)
            ++depthMax;
        std::function<uint32_t(int, int, int)> build = [&](int ALow, int AHigh, int ADepth) -> uint32_t {
            if (ALow > AHigh) return kNoStream;
            const int mid = (ALow + AHigh) / 2;
            const uint32_t id = dirOfNode[size_t(children[size_t(mid)])];
            // With 5 children the middle one is on top, 0 and 3 below it, and 1 and 4 on the last
            // level, which is red. Every path then has the same number of black entries, and a
            // single child stays black.
            dir[id].Color = (ADepth == depthMax - 1 && ADepth > 0) ? 0 : 1;
            dir[id].Left = build(ALow, mid - 1, ADepth + 1);
            dir[id].Right = build(mid + 1, AHigh, ADepth + 1);
            return id;
        };
        const uint32_t top = build(0, int(children.size()) - 1, 0);
        dir[dirOfNode[size_t(ANode)]].Child = top;
    };
    place(0);

    // Streams below the cutoff go into the mini stream in 64-byte sectors.
    QByteArray miniStream;
    std::vector<uint32_t> miniFat;
    std::vector<int> bigStreams; // dir indexes
    for (size_t i = 0; i < dir.size(); ++i) {
        const TNode& node = FNodes[size_t(dir[i].Node)];
        if (node.IsStorage) continue;
        dir[i].Size = uint64_t(node.Data.size());
        // An empty stream keeps size 0 and the end mark as its start, and takes no sector.
        if (node.Data.isEmpty()) continue;
        if (uint64_t(node.Data.size()) >= kMiniCutoff) {
            bigStreams.push_back(int(i));
            continue;
        }
        const uint32_t first = uint32_t(miniFat.size());
        const uint32_t count = uint32_t((node.Data.size() + 63) / 64);
        // A stream of 130 bytes needs 3 mini sectors; if 5 is the first, the entries are 6, 7 and
        // the end mark.
        for (uint32_t k = 0; k < count; ++k)
            miniFat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
        dir[i].Start = first;
        QByteArray padded = node.Data;
        // Filled up to whole mini sectors, so the next stream starts where its number says.
        padded.append(QByteArray(qsizetype(count) * 64 - padded.size(), '\0'));
        miniStream += padded;
    }
    auto sectorsFor = [&](uint64_t ABytes) { return uint32_t((ABytes + sectorSize - 1) / sectorSize); };
    const uint32_t dirSectors = sectorsFor(uint64_t(dir.size()) * kEntrySize);
    const uint32_t miniFatSectors = sectorsFor(uint64_t(miniFat.size()) * 4);
    const uint32_t miniStreamSectors = sectorsFor(uint64_t(miniStream.size()));
    uint64_t dataSectors = uint64_t(dirSectors) + miniFatSectors + miniStreamSectors;
    for (int i : bigStreams)
        dataSectors += sectorsFor(dir[size_t(i)].Size);

    // The table must also cover its own sectors and those of its list, so its size is raised until
    // it fits. With 512-byte sectors, 127 data sectors need one table sector (128 entries for 128
    // sectors), and 128 need two.
    uint32_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        // The table sectors beyond the header's 109, at 127 per list sector of 512 bytes, rounded
        // up: 110 to 236 need one and 237 needs two.
        difatSectors = fatSectors > uint32_t(kHeaderDifat)
                           ? (fatSectors - kHeaderDifat + perSector - 2) / (perSector - 1)
                           : 0;
        if (uint64_t(fatSectors) * perSector >= dataSectors + fatSectors + difatSectors) break;
        ++fatSectors;
    }
    const uint32_t total = uint32_t(dataSectors) + fatSectors + difatSectors;
    std::vector<uint32_t> fat(size_t(fatSectors) * perSector, kFreeSect);
    uint32_t next = 0;
    // Hands out consecutive sectors. With AMark 0 they form a chain: 3 sectors from 4 on get 5, 6
    // and the end mark; otherwise each entry gets the mark. A count of 0 gives the end mark, which
    // the header and the root entry use for "none".
    auto allocate = [&](uint32_t ACount, uint32_t AMark) -> uint32_t {
        if (ACount == 0) return kEndOfChain;
        const uint32_t first = next;
        for (uint32_t k = 0; k < ACount; ++k)
            fat[next + k] = AMark != 0 ? AMark : (k + 1 < ACount ? next + k + 1 : kEndOfChain);
        next += ACount;
        return first;
    };
    // Everything allocated here must have been counted in total, or the entries and the data would
    // run past their buffers.
    const uint32_t fatStart = allocate(fatSectors, kFatSect);
    const uint32_t difatStart = allocate(difatSectors, kDifSect);
    const uint32_t dirStart = allocate(dirSectors, 0);
    const uint32_t miniFatStart = allocate(miniFatSectors, 0);
    const uint32_t miniStreamStart = allocate(miniStreamSectors, 0);
    for (int i : bigStreams)
        dir[size_t(i)].Start = allocate(sectorsFor(dir[size_t(i)].Size), 0);
    // The root entry carries the mini stream, where the reader looks for it.
    dir[0].Start = miniStreamStart;
    dir[0].Size = uint64_t(miniStream.size());

    // One sector more for the header. The zero bytes also serve as the filling behind names and
    // streams, so nothing pads these later.
    QByteArray out(qsizetype(total + 1) * sectorSize, '\0');
    auto sectorOffset = [&](uint32_t ASector) { return (qsizetype(ASector) + 1) * sectorSize; };

    out.replace(0, 8, QByteArray(kMagic, 8));
    Put16(out, 24, 0x003E);
    Put16(out, 26, uint16_t(FMajorVersion));
    Put16(out, 28, 0xFFFE);
    Put16(out, 30, uint16_t(shift));
    Put16(out, 32, kMiniShift);
    // Version 3 has no count of directory sectors and requires 0 here.
    Put32(out, 40, FMajorVersion == 4 ? dirSectors : 0);
    Put32(out, 44, fatSectors);
    Put32(out, 48, dirStart);
    Put32(out, 56, kMiniCutoff);
    Put32(out, 60, miniFatStart);
    Put32(out, 64, miniFatSectors);
    Put32(out, 68, difatStart);
    Put32(out, 72, difatSectors);
    for (uint32_t i = 0; i < uint32_t(kHeaderDifat); ++i)
        Put32(out, 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSect);
    for (uint32_t d = 0; d < difatSectors; ++d) {
        const qsizetype base = sectorOffset(difatStart + d);
        for (uint32_t k = 0; k < perSector - 1; ++k) {
            // The list goes on after the header's 109: the second list sector starts at 109 + 127
            // = 236 with 512-byte sectors.
            const uint32_t index = kHeaderDifat + d * (perSector - 1) + k;
            Put32(out, base + 4 * k, index < fatSectors ? fatStart + index : kFreeSect);
        }
        Put32(out, base + 4 * (perSector - 1), d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }
    // The table sectors are consecutive, so the whole table can be written as one run.
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(out, sectorOffset(fatStart) + qsizetype(i) * 4, fat[i]);

    for (size_t i = 0; i < dirSectors * (sectorSize / kEntrySize); ++i) {
        const qsizetype base = sectorOffset(dirStart) + qsizetype(i) * kEntrySize;
        // The last directory sector is filled up with unused slots. Type 0 comes from the zero
        // bytes, but a link of 0 would point to the root, so the links need their own mark.
        if (i >= dir.size()) {
            Put32(out, base + 68, kNoStream);
            Put32(out, base + 72, kNoStream);
            Put32(out, base + 76, kNoStream);
            continue;
        }
        const TDirEntry& entry = dir[i];
        const TNode& node = FNodes[size_t(entry.Node)];
        out.replace(base, node.Name.size() * 2,
                    QByteArray(reinterpret_cast<const char*>(node.Name.utf16()), node.Name.size() * 2));
        // Counts the closing zero, which the buffer already holds; the reader takes it off again.
        Put16(out, base + 64, uint16_t((node.Name.size() + 1) * 2));
        out[base + 66] = char(i == 0 ? kTypeRoot : node.IsStorage ? kTypeStorage : kTypeStream);
        out[base + 67] = char(entry.Color);
        Put32(out, base + 68, entry.Left);
        Put32(out, base + 72, entry.Right);
        Put32(out, base + 76, entry.Child);
        // Only streams and the root own data, so the other storages get 0 as their start.
        Put32(out, base + 116, node.IsStorage && i != 0 ? 0 : entry.Start);
        Put64(out, base + 120, entry.Size);
    }
    for (size_t i = 0; i < miniFat.size(); ++i)
        Put32(out, sectorOffset(miniFatStart) + qsizetype(i) * 4, miniFat[i]);
    // Entries behind the last mini sector are marked free; left at zero, they would read as links
    // to mini sector 0.
    for (uint32_t k = miniFat.size(); k < miniFatSectors * perSector; ++k)
        Put32(out, sectorOffset(miniFatStart) + qsizetype(k) * 4, kFreeSect);
    // Without small streams miniStreamStart is the end mark, from which no offset may be computed.
    if (!miniStream.isEmpty()) out.replace(sectorOffset(miniStreamStart), miniStream.size(), miniStream);
    for (int i : bigStreams) {
        const QByteArray& data = FNodes[size_t(dir[size_t(i)].Node)].Data;
        // Replaces as many bytes as it inserts, so the buffer keeps its size and the offsets stay
        // right.
        out.replace(sectorOffset(dir[size_t(i)].Start), data.size(), data);
    }
    return out;
}
