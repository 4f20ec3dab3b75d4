/*
 * Turns the bytes of a zip package into a list of parts and such a list back into bytes, both in
 * memory through libzip. Reading walks the entries by index, tests the stated sizes before it
 * allocates, and accepts a part only when exactly that many bytes come out. Writing copies each
 * part into a new archive, which is produced when the archive is closed and then read back from a
 * buffer. Failures are raised as EWordError after the libzip objects are released.
 */
#include "Unit_DocxPackage.h"

#include "Unit_Word.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Generous limits that still stop a zip bomb before it fills the memory.
constexpr zip_uint64_t MaxPartSize = zip_uint64_t(256) << 20;
// Four parts of 256 MiB fill this limit exactly and still pass; one byte more is refused.
constexpr zip_uint64_t MaxPackageSize = zip_uint64_t(1) << 30;

// Closes the archive when reading ends by a return or a throw. Discarding writes nothing back,
// which suits an archive opened for reading.
struct TZipHandle {
    zip_t* Zip = nullptr;
    ~TZipHandle() {
        if (Zip) zip_discard(Zip);
    }
};

EWordError Damaged(const QString& AName, const QString& AWhy) {
    return EWordError(QStringLiteral("damaged document %1: %2").arg(AName, AWhy));
}
} // namespace

std::vector<TDocxPart> ReadDocxPackage(const QByteArray& AZip, const QString& AName) {
    zip_error_t Error;
    zip_error_init(&Error);
    // The 0 leaves the bytes with the caller: libzip reads AZip in place, so AZip must outlive
    // Handle.
    zip_source_t* Source = zip_source_buffer_create(AZip.constData(), zip_uint64_t(AZip.size()), 0, &Error);
    if (!Source) throw Damaged(AName, QStringLiteral("cannot read"));
    TZipHandle Handle;
    Handle.Zip = zip_open_from_source(Source, ZIP_RDONLY | ZIP_CHECKCONS, &Error);
    zip_error_fini(&Error);
    if (!Handle.Zip) {
        // An opened archive owns its source; after a failed open it must be released here.
        zip_source_free(Source);
        throw Damaged(AName, QStringLiteral("not a zip package"));
    }
    std::vector<TDocxPart> Parts;
    zip_uint64_t Total = 0;
    const zip_int64_t Count = zip_get_num_entries(Handle.Zip, 0);
    for (zip_int64_t I = 0; I < Count; ++I) {
        zip_stat_t Stat;
        zip_stat_init(&Stat);
        if (zip_stat_index(Handle.Zip, zip_uint64_t(I), 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME) ||
            !(Stat.valid & ZIP_STAT_SIZE))
            throw Damaged(AName, QStringLiteral("unreadable zip entry"));
        // Tested before the resize below, so a false size in the directory cannot claim the
        // memory.
        Total += Stat.size;
        if (Stat.size > MaxPartSize || Total > MaxPackageSize)
            throw Damaged(AName, QStringLiteral("part too large"));
        TDocxPart Part{QString::fromUtf8(Stat.name), QByteArray(),
                       (Stat.valid & ZIP_STAT_MTIME) ? Stat.mtime : 0};
        if (Part.Name.endsWith(QLatin1Char('/'))) continue; // a folder entry
        Part.Data.resize(qsizetype(Stat.size));
        zip_file_t* File = zip_fopen_index(Handle.Zip, zip_uint64_t(I), 0);
        if (!File) throw Damaged(AName, QStringLiteral("cannot open part %1").arg(Part.Name));
        const zip_int64_t Read = Stat.size ? zip_fread(File, Part.Data.data(), Stat.size) : 0;
        char Extra;
        // At the true end this gives 0. A part longer than stated gives 1 and a read error -1, and
        // both are refused.
        const zip_int64_t More = zip_fread(File, &Extra, 1);
        zip_fclose(File);
        if (Read != zip_int64_t(Stat.size) || More != 0)
            throw Damaged(AName, QStringLiteral("cannot read part %1").arg(Part.Name));
        Parts.push_back(std::move(Part));
    }
    return Parts;
}

QByteArray WriteDocxPackage(const std::vector<TDocxPart>& AParts) {
    zip_error_t Error;
    zip_error_init(&Error);
    zip_source_t* Buffer = zip_source_buffer_create(nullptr, 0, 0, &Error);
    if (!Buffer) throw EWordError(QStringLiteral("cannot create a zip package"));
    // Closing or discarding the archive drops one reference; this extra one keeps the written
    // bytes readable afterwards.
    zip_source_keep(Buffer);
    zip_t* Zip = zip_open_from_source(Buffer, ZIP_TRUNCATE, &Error);
    zip_error_fini(&Error);
    if (!Zip) {
        zip_source_free(Buffer);
        throw EWordError(QStringLiteral("cannot create a zip package"));
    }
    for (const TDocxPart& Part : AParts) {
        // The zip must own a copy: the parts may be freed before zip_close writes.
        void* Copy = std::malloc(size_t(std::max<qsizetype>(Part.Data.size(), 1)));
        std::memcpy(Copy, Part.Data.constData(), size_t(Part.Data.size()));
        zip_source_t* Data = zip_source_buffer(Zip, Copy, zip_uint64_t(Part.Data.size()), 1);
        const QByteArray Name = Part.Name.toUtf8();
        const zip_int64_t Index = Data ? zip_file_add(Zip, Name.constData(), Data, ZIP_FL_ENC_UTF_8) : -1;
        if (Index < 0 ||
            (Part.Modified != 0 && zip_file_set_mtime(Zip, zip_uint64_t(Index), Part.Modified, 0) != 0)) {
            // A source that was added belongs to the archive and goes with zip_discard, so it is
            // freed here only when the add failed.
            if (Data && Index < 0) zip_source_free(Data);
            zip_discard(Zip);
            zip_source_free(Buffer);
            throw EWordError(QStringLiteral("cannot add part %1").arg(Part.Name));
        }
    }
    if (zip_close(Zip) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(Zip);
        zip_source_free(Buffer);
        throw EWordError(QStringLiteral("cannot write the zip package"));
    }
    QByteArray Out;
    if (zip_source_open(Buffer) == 0) {
        zip_source_seek(Buffer, 0, SEEK_END);
        const zip_int64_t Size = zip_source_tell(Buffer);
        zip_source_seek(Buffer, 0, SEEK_SET);
        Out.resize(qsizetype(Size));
        zip_source_read(Buffer, Out.data(), zip_uint64_t(Size));
        zip_source_close(Buffer);
    }
    zip_source_free(Buffer);
    if (Out.isEmpty()) throw EWordError(QStringLiteral("cannot write the zip package"));
    return Out;
}
