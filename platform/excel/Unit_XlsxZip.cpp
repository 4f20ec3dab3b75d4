#include "Unit_XlsxParts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <libdeflate.h>
#include <memory>
#include <mutex>
#include <thread>
#include <zip.h>
#include <zlib.h>

namespace xlsx {

// Limits on the parts of a package. A part is inflated only when the reader needs
// it, and then only when its size, the ratio of its size to its compressed size and
// the total the workbook has inflated stay within these; everything else is copied
// as it is stored when the workbook is saved.
constexpr uint64_t MaxPartSize = uint64_t(256) << 20;
constexpr uint64_t MaxInflatedTotal = uint64_t(512) << 20;
constexpr uint64_t RatioCheckedFrom = uint64_t(16) << 20;
constexpr uint64_t MaxInflationRatio = 200;
constexpr zip_int64_t MaxPartCount = 100000;

struct TZipReader {
    zip_t* Zip = nullptr;
    explicit TZipReader(const QByteArray& AZip) {
        zip_error_t Error;
        zip_error_init(&Error);
        zip_source_t* Source =
            zip_source_buffer_create(AZip.constData(), zip_uint64_t(AZip.size()), 0, &Error);
        if (Source) Zip = zip_open_from_source(Source, ZIP_RDONLY, &Error);
        if (Source && !Zip) zip_source_free(Source);
        zip_error_fini(&Error);
        if (!Zip) Damaged(QStringLiteral("not a zip package"));
    }
    ~TZipReader() { zip_discard(Zip); }
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;
};

} // namespace xlsx

// The package a workbook was read from, open in libzip for as long as the workbook uses
// those bytes. It holds its own reference to them, so that they outlive the reader.
struct TZipSource {
    QByteArray Bytes;
    xlsx::TZipReader Reader;
    explicit TZipSource(const QByteArray& AZip) : Bytes(AZip), Reader(Bytes) {}
};

namespace xlsx {

namespace {
// Every part opened by itself would parse the whole directory again (and libzip turns
// each entry's time into local time as it does, reading the time zone each time).
zip_t* SourceZipOf(TWorkbookData& AData) {
    if (!AData.SourceReader || !AData.SourceReader->Bytes.isSharedWith(AData.SourceZip))
        AData.SourceReader = std::make_shared<TZipSource>(AData.SourceZip);
    return AData.SourceReader->Reader.Zip;
}
} // namespace

// The entries of the package, none of them inflated yet.
std::vector<TPart> ReadZipDirectory(const QByteArray& AZip) {
    TZipReader Reader(AZip);
    std::vector<TPart> Result;
    const zip_int64_t Count = zip_get_num_entries(Reader.Zip, 0);
    if (Count > MaxPartCount) Damaged(QStringLiteral("too many parts"));
    for (zip_int64_t I = 0; I < Count; ++I) {
        zip_stat_t Stat;
        zip_stat_init(&Stat);
        if (zip_stat_index(Reader.Zip, zip_uint64_t(I), 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME) ||
            !(Stat.valid & ZIP_STAT_SIZE) || !(Stat.valid & ZIP_STAT_COMP_SIZE))
            Damaged(QStringLiteral("unreadable zip entry"));
        TPart Part;
        Part.Name = QString::fromUtf8(Stat.name);
        if (Part.Name.endsWith(QLatin1Char('/'))) continue;
        Part.ZipIndex = int(I);
        Part.Size = Stat.size;
        Part.CompressedSize = Stat.comp_size;
        Result.push_back(std::move(Part));
    }
    return Result;
}

namespace {
// APart counted against the limits above, before anything is inflated.
void CountPart(TWorkbookData& AData, const TPart& APart) {
    if (APart.Size > MaxPartSize)
        Damaged(QStringLiteral("part %1 is too large (%2 MiB)").arg(APart.Name).arg(APart.Size >> 20));
    if (APart.Size > RatioCheckedFrom && APart.Size > MaxInflationRatio * APart.CompressedSize)
        Damaged(QStringLiteral("part %1 inflates %2 times its stored size")
                    .arg(APart.Name)
                    .arg(APart.Size / std::max<uint64_t>(1, APart.CompressedSize)));
    if (AData.InflatedBytes + APart.Size > MaxInflatedTotal)
        Damaged(QStringLiteral("the parts to read hold more than %1 MiB").arg(MaxInflatedTotal >> 20));
    AData.InflatedBytes += APart.Size;
}

// A deflated part inflated in one call from its compressed bytes, and its checksum
// compared with the one the directory holds: about a third of what the streaming reader
// of the package costs. False when the part is stored otherwise (stored, encrypted or
// another method), which the streaming reader then reads.
bool InflateWhole(zip_t* AZip, const TPart& APart, QByteArray& AData) {
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_stat_index(AZip, zip_uint64_t(APart.ZipIndex), 0, &Stat) != 0) return false;
    const zip_uint64_t Needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE | ZIP_STAT_SIZE;
    if ((Stat.valid & Needed) != Needed || Stat.comp_method != ZIP_CM_DEFLATE || Stat.size != APart.Size ||
        ((Stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && Stat.encryption_method != ZIP_EM_NONE))
        return false;
    auto Corrupt = [&] { Damaged(QStringLiteral("truncated or corrupt part: %1").arg(APart.Name)); };
    zip_file_t* File = zip_fopen_index(AZip, zip_uint64_t(APart.ZipIndex), ZIP_FL_COMPRESSED);
    if (!File) Damaged(QStringLiteral("unreadable part: %1").arg(APart.Name));
    std::string Compressed(size_t(Stat.comp_size), '\0');
    const zip_int64_t Read = Stat.comp_size ? zip_fread(File, Compressed.data(), Stat.comp_size) : 0;
    zip_fclose(File);
    if (Read != zip_int64_t(Stat.comp_size)) Corrupt();
    AData = QByteArray(qsizetype(APart.Size), Qt::Uninitialized);
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> Inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!Inflater) throw std::bad_alloc();
    // The stored size is checked against what the data inflates to, not trusted: the call
    // fails unless it fills the buffer exactly.
    if (libdeflate_deflate_decompress(Inflater.get(), Compressed.data(), Compressed.size(), AData.data(),
                                      size_t(AData.size()), nullptr) != LIBDEFLATE_SUCCESS ||
        libdeflate_crc32(0, AData.constData(), size_t(AData.size())) != Stat.crc)
        Corrupt();
    return true;
}

QByteArray ReadPart(zip_t* AZip, const TPart& APart) {
    if (QByteArray Whole; InflateWhole(AZip, APart, Whole)) return Whole;
    zip_file_t* File = zip_fopen_index(AZip, zip_uint64_t(APart.ZipIndex), 0);
    if (!File) Damaged(QStringLiteral("unreadable part: %1").arg(APart.Name));
    QByteArray Data(qsizetype(APart.Size), Qt::Uninitialized);
    const zip_int64_t Read = APart.Size ? zip_fread(File, Data.data(), APart.Size) : 0;
    char Extra;
    const zip_int64_t More = zip_fread(File, &Extra, 1);
    zip_fclose(File);
    // The stored size is checked against what the data inflates to, not trusted.
    if (Read != zip_int64_t(APart.Size) || More != 0)
        Damaged(QStringLiteral("truncated or corrupt part: %1").arg(APart.Name));
    return Data;
}
} // namespace

// The bytes of APart as the package holds them, within the limits above.
QByteArray InflatePart(TWorkbookData& AData, const TPart& APart) {
    CountPart(AData, APart);
    return ReadPart(SourceZipOf(AData), APart);
}

void InflateAhead(TWorkbookData& AData, const std::vector<QString>& ANames) {
    std::vector<TPart*> Parts;
    uint64_t Bytes = 0;
    for (const QString& Name : ANames) {
        TPart* Part = AData.FindPart(Name);
        if (!Part || Part->Loaded || std::find(Parts.begin(), Parts.end(), Part) != Parts.end()) continue;
        CountPart(AData, *Part);
        Parts.push_back(Part);
        Bytes += Part->Size;
    }
    // Each thread reads through a directory of its own: libzip shares none between threads.
    const size_t Shares = Bytes < (uint64_t(1) << 20) ? 1 : std::min<size_t>(4, Parts.size());
    ParallelFor(Shares, [&](size_t AShare) {
        std::unique_ptr<TZipReader> Own;
        zip_t* Zip = nullptr;
        if (Shares == 1)
            Zip = SourceZipOf(AData);
        else {
            Own = std::make_unique<TZipReader>(AData.SourceZip);
            Zip = Own->Zip;
        }
        for (size_t I = AShare; I < Parts.size(); I += Shares)
            Parts[I]->Data = ReadPart(Zip, *Parts[I]);
    });
    for (TPart* Part : Parts)
        Part->Loaded = true;
}

// The part named AName with its bytes, inflated on first use; nullptr when the
// package has no such part.
TPart* LoadPart(TWorkbookData& AData, const QString& AName) {
    TPart* Part = AData.FindPart(AName);
    if (!Part) return nullptr;
    if (!Part->Loaded) {
        Part->Data = InflatePart(AData, *Part);
        Part->Loaded = true;
    }
    return Part;
}

// The part's text, inflated for this use alone when it was let go after reading.
QByteArray PartBytes(TWorkbookData& AData, const TPart& APart) {
    return APart.Loaded && !APart.Released ? APart.Data : InflatePart(AData, APart);
}

// A part read once and let go: an unchanged part is copied from the package as stored.
QByteArray TakePart(TPart& APart) {
    QByteArray Data = std::move(APart.Data);
    APart.Data = QByteArray();
    APart.Released = true;
    return Data;
}

TZipWriter::~TZipWriter() {
    if (FSourceZip) zip_discard(FSourceZip);
}

void TZipWriter::Add(const QString& AName, const char* AData, size_t ASize) {
    if (ASize > 0xFFFFFFF0u) throw EExcelError(QStringLiteral("part %1 is too large").arg(AName));
    TQueued Item;
    Item.Entry.Name = AName.toUtf8();
    Item.Entry.Size = uint32_t(ASize);
    Item.Entry.Method = 8;
    Item.Data = AData ? AData : "";
    Item.Size = ASize;
    FQueue.push_back(std::move(Item));
}

void TZipWriter::AddRaw(const QString& AName, const QByteArray& AZip, int AIndex) {
    if (!FSourceZip) {
        zip_error_t Error;
        zip_error_init(&Error);
        zip_source_t* Source =
            zip_source_buffer_create(AZip.constData(), zip_uint64_t(AZip.size()), 0, &Error);
        FSourceZip = Source ? zip_open_from_source(Source, ZIP_RDONLY, &Error) : nullptr;
        if (!FSourceZip) {
            if (Source) zip_source_free(Source);
            throw EExcelError(QStringLiteral("cannot read the package as opened"));
        }
    }
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_stat_index(FSourceZip, zip_uint64_t(AIndex), 0, &Stat) != 0)
        throw EExcelError(QStringLiteral("cannot copy %1").arg(AName));
    const bool Plain = (Stat.valid & ZIP_STAT_COMP_METHOD) &&
                       (Stat.comp_method == ZIP_CM_STORE || Stat.comp_method == ZIP_CM_DEFLATE) &&
                       (Stat.valid & ZIP_STAT_CRC) && (Stat.valid & ZIP_STAT_COMP_SIZE) &&
                       (!(Stat.valid & ZIP_STAT_ENCRYPTION_METHOD) || Stat.encryption_method == ZIP_EM_NONE);
    zip_file_t* File = zip_fopen_index(FSourceZip, zip_uint64_t(AIndex), Plain ? ZIP_FL_COMPRESSED : 0);
    if (!File) throw EExcelError(QStringLiteral("cannot copy %1").arg(AName));
    const zip_uint64_t Length = Plain ? Stat.comp_size : Stat.size;
    std::string Data(size_t(Length), '\0');
    const zip_int64_t Read = Length ? zip_fread(File, Data.data(), Length) : 0;
    zip_fclose(File);
    if (Read != zip_int64_t(Length)) throw EExcelError(QStringLiteral("cannot copy %1").arg(AName));
    TQueued Item;
    Item.Entry.Name = AName.toUtf8();
    if (!Plain) {
        if (Data.size() > 0xFFFFFFF0u) throw EExcelError(QStringLiteral("part %1 is too large").arg(AName));
        Item.Entry.Size = uint32_t(Data.size());
        Item.DeflateStored = true;
    } else {
        Item.Entry.Method = uint16_t(Stat.comp_method);
        Item.Entry.Crc = Stat.crc;
        Item.Entry.Size = uint32_t(Stat.size);
        Item.Entry.CompressedSize = uint32_t(Stat.comp_size);
    }
    Item.Stored = std::move(Data);
    FQueue.push_back(std::move(Item));
}

QByteArray TZipWriter::Finish() {
    DeflateQueued();
    qsizetype Total = 0;
    for (const TQueued& Item : FQueue)
        Total += qsizetype(Item.Stored.size()) + 30 + Item.Entry.Name.size();
    FOut.reserve(Total + qsizetype(FQueue.size()) * 64 + 22);
    for (TQueued& Item : FQueue) {
        Write(Item.Entry, Item.Stored.data(), Item.Stored.size());
        std::string().swap(Item.Stored);
    }
    FQueue.clear();
    const uint32_t Directory = uint32_t(FOut.size());
    for (const TEntry& E : FEntries) {
        Put32(0x02014b50);
        Put16(20); // made by
        Put16(20); // needed
        Put16(0x0800);
        Put16(E.Method);
        Put16(FTime);
        Put16(FDate);
        Put32(E.Crc);
        Put32(E.CompressedSize);
        Put32(E.Size);
        Put16(uint16_t(E.Name.size()));
        Put16(0);
        Put16(0);
        Put16(0);
        Put16(0);
        Put32(0);
        Put32(E.Offset);
        FOut.append(E.Name);
    }
    const uint32_t DirectorySize = uint32_t(FOut.size()) - Directory;
    Put32(0x06054b50);
    Put16(0);
    Put16(0);
    Put16(uint16_t(FEntries.size()));
    Put16(uint16_t(FEntries.size()));
    Put32(DirectorySize);
    Put32(Directory);
    Put16(0);
    if (FEntries.size() > 0xFFFF || FOut.size() > 0xFFFFFFF0ll)
        throw EExcelError(QStringLiteral("the package is too large"));
    return std::move(FOut);
}

void TZipWriter::Put16(uint16_t A) {
    const char B[2] = {char(A & 0xFF), char(A >> 8)};
    FOut.append(B, 2);
}
void TZipWriter::Put32(uint32_t A) {
    const char B[4] = {char(A & 0xFF), char((A >> 8) & 0xFF), char((A >> 16) & 0xFF), char(A >> 24)};
    FOut.append(B, 4);
}

void TZipWriter::Write(TEntry& AEntry, const char* AData, size_t ASize) {
    if (FOut.size() + qsizetype(ASize) > 0xFFFFFFF0ll)
        throw EExcelError(QStringLiteral("the package is too large"));
    AEntry.Offset = uint32_t(FOut.size());
    Put32(0x04034b50);
    Put16(20);
    Put16(0x0800); // names in UTF-8
    Put16(AEntry.Method);
    Put16(FTime);
    Put16(FDate);
    Put32(AEntry.Crc);
    Put32(AEntry.CompressedSize);
    Put32(AEntry.Size);
    Put16(uint16_t(AEntry.Name.size()));
    Put16(0);
    FOut.append(AEntry.Name);
    FOut.append(AData, qsizetype(ASize));
    FEntries.push_back(AEntry);
}

// Raw deflate of one piece; the last piece closes the stream. False when zlib fails,
// so that a part is never written half compressed.
bool TZipWriter::DeflatePiece(const char* AData, size_t ASize, bool ALast, int ALevel, std::string& AOut,
                              unsigned long& ACrc) {
    z_stream Stream{};
    if (deflateInit2(&Stream, ALevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    AOut.resize(deflateBound(&Stream, uLong(ASize)) + 16);
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData));
    Stream.avail_in = uInt(ASize);
    Stream.next_out = reinterpret_cast<Bytef*>(AOut.data());
    Stream.avail_out = uInt(AOut.size());
    const int Result = deflate(&Stream, ALast ? Z_FINISH : Z_SYNC_FLUSH);
    const bool Done = (ALast ? Result == Z_STREAM_END : Result == Z_OK) && Stream.avail_in == 0;
    AOut.resize(AOut.size() - Stream.avail_out);
    deflateEnd(&Stream);
    ACrc = crc32(0, reinterpret_cast<const Bytef*>(AData), uInt(ASize));
    return Done;
}

void ParallelFor(size_t ACount, const std::function<void(size_t)>& AWork) {
    const size_t Threads = std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u), ACount);
    if (Threads <= 1) {
        for (size_t I = 0; I < ACount; ++I)
            AWork(I);
        return;
    }
    std::atomic<size_t> Next{0};
    std::mutex Guard;
    std::exception_ptr First;
    auto Run = [&] {
        for (size_t I; (I = Next++) < ACount;) {
            try {
                AWork(I);
            } catch (...) {
                const std::lock_guard<std::mutex> Lock(Guard);
                if (!First) First = std::current_exception();
                Next = ACount; // the rest is not started
            }
        }
    };
    std::vector<std::thread> Pool;
    for (size_t T = 1; T < Threads; ++T)
        Pool.emplace_back(Run);
    Run();
    for (std::thread& T : Pool)
        T.join();
    if (First) std::rethrow_exception(First);
}

// Every queued part deflated: a small part in one go at the usual level, a large one in
// pieces at the fastest level, all the pieces of all the parts shared among the threads.
void TZipWriter::DeflateQueued() {
    constexpr size_t Piece = size_t(1) << 21;
    struct TPiece {
        size_t Item;
        size_t Offset, Size;
        bool Last;
        int Level;
        std::string Out;
        unsigned long Crc = 0;
    };
    std::vector<TPiece> Pieces;
    size_t Bytes = 0;
    for (size_t I = 0; I < FQueue.size(); ++I) {
        TQueued& Item = FQueue[I];
        if (Item.DeflateStored) {
            Item.Data = Item.Stored.data();
            Item.Size = Item.Stored.size();
        } else if (!Item.Data)
            continue;
        Bytes += Item.Size;
        if (Item.Size <= Piece) {
            Pieces.push_back({I, 0, Item.Size, true, Item.Size > 65536 ? 1 : 6, {}, 0});
            continue;
        }
        for (size_t Offset = 0; Offset < Item.Size; Offset += Piece)
            Pieces.push_back(
                {I, Offset, std::min(Piece, Item.Size - Offset), Offset + Piece >= Item.Size, 1, {}, 0});
    }
    std::atomic<bool> Failed{false};
    auto Work = [&](size_t AIndex) {
        TPiece& P = Pieces[AIndex];
        if (!DeflatePiece(FQueue[P.Item].Data + P.Offset, P.Size, P.Last, P.Level, P.Out, P.Crc))
            Failed = true;
    };
    // Threads pay off only when there is something to share among them.
    if (Bytes < (size_t(1) << 18))
        for (size_t I = 0; I < Pieces.size(); ++I)
            Work(I);
    else
        ParallelFor(Pieces.size(), Work);
    if (Failed) throw EExcelError(QStringLiteral("a part could not be compressed"));
    for (size_t I = 0; I < Pieces.size();) {
        TQueued& Item = FQueue[Pieces[I].Item];
        uLong Crc = Pieces[I].Crc;
        std::string Out = std::move(Pieces[I].Out);
        size_t J = I + 1;
        for (; J < Pieces.size() && Pieces[J].Item == Pieces[I].Item; ++J) {
            Crc = crc32_combine(Crc, Pieces[J].Crc, z_off_t(Pieces[J].Size));
            Out += Pieces[J].Out;
        }
        Item.Entry.Crc = uint32_t(Crc);
        Item.Entry.Method = 8;
        Item.Entry.CompressedSize = uint32_t(Out.size());
        Item.Stored = std::move(Out);
        Item.Data = nullptr;
        Item.DeflateStored = false;
        I = J;
    }
}

} // namespace xlsx
