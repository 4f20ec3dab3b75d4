#include "Unit_CsvReader.h"

#include "Unit_AppLocale.h"
#include "Unit_DateTime.h"
#include "Unit_ExcelErrors.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unused codes
// map to the C1 controls of the same value, as Windows itself does.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(const QByteArray& ABytes) {
    QString text(ABytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < ABytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(ABytes[i]);
        out[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return text;
}

// Whether a byte stream fed in pieces is well-formed UTF-8 (no overlong forms, no
// surrogates); a sequence may be split between two pieces.
class TUtf8Check {
public:
    void Feed(const char* AData, size_t ASize) {
        const auto* p = reinterpret_cast<const unsigned char*>(AData);
        size_t i = 0;
        while (i < ASize && FValid) {
            if (FMore == 0) {
                // Statement files are mostly ASCII: eight bytes at a time.
                while (i + 8 <= ASize) {
                    uint64_t word;
                    std::memcpy(&word, p + i, 8);
                    if (word & 0x8080808080808080ULL) break;
                    i += 8;
                }
                if (i == ASize) break;
                const unsigned char c = p[i++];
                if (c < 0x80) continue;
                if ((c & 0xE0) == 0xC0)
                    FMore = 1, FCode = c & 0x1F, FLeast = 0x80;
                else if ((c & 0xF0) == 0xE0)
                    FMore = 2, FCode = c & 0x0F, FLeast = 0x800;
                else if ((c & 0xF8) == 0xF0)
                    FMore = 3, FCode = c & 0x07, FLeast = 0x10000;
                else
                    FValid = false;
                continue;
            }
            const unsigned char c = p[i++];
            if ((c & 0xC0) != 0x80) {
                FValid = false;
                break;
            }
            FCode = (FCode << 6) | (c & 0x3F);
            if (--FMore == 0 && (FCode < FLeast || FCode > 0x10FFFF || (FCode >= 0xD800 && FCode <= 0xDFFF)))
                FValid = false;
        }
    }
    // At the end of the stream: a sequence cut off by the end is not valid.
    bool Valid() const { return FValid && FMore == 0; }

private:
    bool FValid = true;
    int FMore = 0;
    char32_t FCode = 0, FLeast = 0;
};

bool IsLineBreak(char AChar) {
    return AChar == '\n' || AChar == '\r';
}

// The delimiter the first line shows most often outside quotes; ";" wins ties and
// serves a one-column file, as the Belgian list separator. The delimiters, quotes and
// line ends are ASCII, so the bytes are read as they are whatever the encoding.
class TDelimiterCount {
public:
    void Feed(const char* AData, size_t ASize) {
        for (size_t i = 0; i < ASize && !FDone; ++i) {
            const char c = AData[i];
            if (c == '"')
                FQuoted = !FQuoted;
            else if (!FQuoted && IsLineBreak(c))
                FDone = true;
            else if (!FQuoted)
                for (int k = 0; k < 3; ++k)
                    if (c == kCandidates[k]) ++FCounts[k];
        }
    }
    char Delimiter() const {
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (FCounts[k] > FCounts[best]) best = k;
        return kCandidates[best];
    }

private:
    static constexpr char kCandidates[3] = {';', ',', '\t'};
    int FCounts[3] = {0, 0, 0};
    bool FQuoted = false, FDone = false;
};

// The locale's separators and date order, looked up once per file.
struct TTyping {
    QChar Decimal, Thousand, DateSeparator;
    TAppLocale::TDateOrder Order;
};

TTyping TypingOf(const TAppLocale& ALocale) {
    return TTyping{ALocale.DecimalSeparator, ALocale.ThousandSeparator, ALocale.DateSeparator,
                   ALocale.DateOrder()};
}

bool IsDigit(QChar AChar) {
    return AChar >= QLatin1Char('0') && AChar <= QLatin1Char('9');
}

// Whole and decimal numbers as the locale writes them: optional "-", digits in
// groups of three with the thousands separator or without, the decimal separator.
// Leading zeros and more than 15 digits keep the text, so that account numbers and
// references never lose digits.
bool TryNumber(QStringView AText, const TTyping& ATyping, double& AValue) {
    char plain[24]; // at most 15 digits, the point and the end
    int length = 0, digits = 0, groupDigits = 0, groups = 0;
    const qsizetype n = AText.size();
    const bool negative = n > 0 && AText[0] == QLatin1Char('-');
    qsizetype i = negative ? 1 : 0;
    for (; i < n && AText[i] != ATyping.Decimal; ++i) {
        const QChar c = AText[i];
        if (c == ATyping.Thousand) {
            if (groupDigits == 0 || (groups == 0 ? groupDigits > 3 : groupDigits != 3)) return false;
            ++groups;
            groupDigits = 0;
            continue;
        }
        if (!IsDigit(c) || ++digits > 15) return false;
        ++groupDigits;
        plain[length++] = char(c.unicode());
    }
    if (groupDigits == 0 || (groups > 0 && groupDigits != 3)) return false;
    if (digits > 1 && plain[0] == '0') return false;
    if (i < n) {
        if (++i == n) return false;
        plain[length++] = '.';
        for (; i < n; ++i) {
            if (!IsDigit(AText[i]) || ++digits > 15) return false;
            plain[length++] = char(AText[i].unicode());
        }
    }
    // from_chars reads the same whatever the process locale says.
    if (std::from_chars(plain, plain + length, AValue).ec != std::errc()) return false;
    if (negative && AValue != 0) AValue = -AValue; // "-0" is plain 0
    return true;
}

// A short date in the locale's order with its separator; two-digit years fall in
// 1930..2029 as spreadsheets place them.
bool TryDate(QStringView AText, const TTyping& ATyping, double& AValue) {
    int values[3] = {0, 0, 0}, sizes[3] = {0, 0, 0};
    int part = 0;
    for (QChar c : AText) {
        if (c == ATyping.DateSeparator) {
            if (sizes[part] == 0 || ++part > 2) return false;
            continue;
        }
        if (!IsDigit(c) || ++sizes[part] > 4) return false;
        values[part] = values[part] * 10 + (c.unicode() - '0');
    }
    if (part != 2 || sizes[2] == 0) return false;
    int dayAt = 0, monthAt = 1, yearAt = 2;
    switch (ATyping.Order) {
    case TAppLocale::TDateOrder::DMY:
        break;
    case TAppLocale::TDateOrder::MDY:
        dayAt = 1, monthAt = 0;
        break;
    case TAppLocale::TDateOrder::YMD:
        yearAt = 0, monthAt = 1, dayAt = 2;
        break;
    }
    if (sizes[dayAt] > 2 || sizes[monthAt] > 2 || (sizes[yearAt] != 2 && sizes[yearAt] != 4)) return false;
    int year = values[yearAt];
    if (sizes[yearAt] == 2) year += year < 30 ? 2000 : 1900;
    if (year < 1900) return false;
    TDate date = 0;
    if (!TryEncodeDate(year, values[monthAt], values[dayAt], date)) return false;
    AValue = date;
    return true;
}

// An ISO date, yyyy-mm-dd, which a spreadsheet reads as a date whatever its locale.
bool TryIsoDate(QStringView AText, double& AValue) {
    const qsizetype first = AText.indexOf(QLatin1Char('-'));
    const qsizetype second = AText.indexOf(QLatin1Char('-'), first + 1);
    if (first != 4 || second < 6 || second > 7 || AText.size() - second - 1 < 1 ||
        AText.size() - second - 1 > 2)
        return false;
    int values[3] = {0, 0, 0}, part = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (i == first || i == second) {
            ++part;
            continue;
        }
        if (!IsDigit(AText[i])) return false;
        values[part] = values[part] * 10 + (AText[i].unicode() - '0');
    }
    TDate date = 0;
    if (values[0] < 1900 || !TryEncodeDate(values[0], values[1], values[2], date)) return false;
    AValue = date;
    return true;
}

// An amount with the euro sign before or after it ("€ 12,50", "-€ 12,50", "12,50 €"),
// read as the number it shows.
bool TryEuroAmount(QStringView AText, const TTyping& ATyping, double& AValue) {
    const QChar euro(0x20AC);
    if (!AText.contains(euro)) return false;
    bool negative = false;
    QStringView rest = AText;
    if (rest.startsWith(QLatin1Char('-')) && rest.size() > 1 && rest[1] == euro) {
        negative = true;
        rest = rest.mid(1);
    }
    if (rest.startsWith(euro))
        rest = rest.mid(1).trimmed();
    else if (rest.endsWith(euro))
        rest = rest.chopped(1).trimmed();
    else
        return false;
    if (rest.isEmpty() || rest.contains(euro) || (negative && rest.startsWith(QLatin1Char('-'))))
        return false;
    if (!TryNumber(rest, ATyping, AValue)) return false;
    if (negative && AValue != 0) AValue = -AValue;
    return true;
}

// The kind and number of a field; a text is the field as written, untrimmed.
TCsvValue TypeField(QStringView AField, const TTyping& ATyping) {
    TCsvValue value;
    if (AField.isEmpty()) return value;
    const QStringView trimmed = AField.trimmed();
    if (TryNumber(trimmed, ATyping, value.Number) || TryEuroAmount(trimmed, ATyping, value.Number))
        value.Kind = TCsvCell::ckNumber;
    else if (TryDate(trimmed, ATyping, value.Number) || TryIsoDate(trimmed, value.Number))
        value.Kind = TCsvCell::ckDate;
    else {
        value.Kind = TCsvCell::ckText;
        value.Number = 0;
        value.Text = AField;
    }
    return value;
}

// The file's bytes in blocks, without a byte-order mark and without NUL characters
// (which carry nothing in a statement): a statement of a million lines is never held
// whole beside the cells it becomes.
class TByteBlocks {
public:
    explicit TByteBlocks(const QString& APath) : FFile(APath) {
        if (!QFileInfo(APath).isFile()) throw EExcelNotFound(QStringLiteral("not found: %1").arg(APath));
        if (!FFile.open(QIODevice::ReadOnly))
            throw EExcelDamagedFile(DamagedFileText(APath, FFile.errorString()));
        FBuffer.resize(CsvBlockBytes);
        // The mark is looked for in the first three bytes that are not NUL.
        while (FSize < 3 && ReadMore()) {
        }
        if (FSize >= 3 && std::memcmp(FBuffer.data(), "\xEF\xBB\xBF", 3) == 0) {
            FPos = 3;
            FBom = true;
        }
    }
    bool HasBom() const { return FBom; }
    // True while a byte is left at Current(); reads the next block when this one is done.
    bool More() {
        if (FPos < FSize) return true;
        FPos = FSize = 0;
        while (FSize == 0 && ReadMore()) {
        }
        return FSize > 0;
    }
    char Current() const { return FBuffer[FPos]; }
    void Skip() { ++FPos; }
    // The unread rest of the block, and moving past part of it.
    const char* Rest() const { return FBuffer.data() + FPos; }
    size_t RestSize() const { return FSize - FPos; }
    void Advance(size_t ACount) { FPos += ACount; }

private:
    // Appends the next block after what is held; false at the end of the file.
    bool ReadMore() {
        if (FSize == FBuffer.size()) return false;
        const qint64 read = FFile.read(FBuffer.data() + FSize, qint64(FBuffer.size() - FSize));
        if (read <= 0) return false;
        char* first = FBuffer.data() + FSize;
        FSize = size_t(std::remove(first, first + read, '\0') - FBuffer.data());
        return true;
    }
    QFile FFile;
    std::vector<char> FBuffer;
    size_t FPos = 0, FSize = 0;
    bool FBom = false;
};

// What a first pass over the file tells: its encoding (UTF-8 with a mark, or when
// valid, else Windows-1252), its delimiter and about how many lines it has.
struct TCsvShape {
    bool Utf8 = false;
    char Delimiter = ';';
    size_t Lines = 1, Bytes = 0;
};

TCsvShape ShapeOf(const QString& APath) {
    TByteBlocks blocks(APath);
    TUtf8Check utf8;
    TDelimiterCount delimiter;
    TCsvShape shape;
    while (blocks.More()) {
        const char* data = blocks.Rest();
        const size_t size = blocks.RestSize();
        if (!blocks.HasBom()) utf8.Feed(data, size);
        delimiter.Feed(data, size);
        shape.Lines += size_t(std::count(data, data + size, '\n'));
        shape.Bytes += size;
        blocks.Advance(size);
    }
    shape.Utf8 = blocks.HasBom() || utf8.Valid();
    shape.Delimiter = delimiter.Delimiter();
    return shape;
}

// RFC 4180 fields: a field that starts with a quote runs to the closing quote,
// doubled quotes stand for one and line breaks inside are kept (as "\n"); text after
// the closing quote is kept as written. A quote that never closes takes the rest
// of the file. Lines end with CR LF, LF or CR alike. AField gets each field's text,
// AEndRow the end of each line.
template <class FField, class FEnd>
void ParseFields(TByteBlocks& ABytes, const TCsvShape& AShape, FField AField, FEnd AEndRow) {
    if (!ABytes.More()) return;
    const char delimiter = AShape.Delimiter;
    std::string field;
    // One text reused for every field: most fields are plain ASCII and cost no allocation.
    QString decoded;
    auto giveField = [&] {
        const bool ascii = std::all_of(field.begin(), field.end(), [](char c) { return c >= 0; });
        if (ascii) {
            decoded.resize(qsizetype(field.size()));
            QChar* out = decoded.data();
            for (size_t k = 0; k < field.size(); ++k)
                out[k] = QLatin1Char(field[k]);
        } else
            decoded = AShape.Utf8
                          ? QString::fromUtf8(field.data(), qsizetype(field.size()))
                          : FromWindows1252(QByteArray::fromRawData(field.data(), qsizetype(field.size())));
        AField(QStringView(decoded));
    };
    // Appends the bytes up to the first that AStop accepts (or the end of the file)
    // to the field; true when such a byte was found.
    auto appendUntil = [&](auto AStop) {
        while (ABytes.More()) {
            const char* data = ABytes.Rest();
            const size_t size = ABytes.RestSize();
            size_t k = 0;
            while (k < size && !AStop(data[k]))
                ++k;
            field.append(data, k);
            ABytes.Advance(k);
            if (k < size) return true;
        }
        return false;
    };
    for (;;) {
        field.clear();
        if (ABytes.Current() == '"') {
            ABytes.Skip();
            while (appendUntil([](char c) { return c == '"' || c == '\r'; })) {
                const char c = ABytes.Current();
                ABytes.Skip();
                if (c == '"') {
                    if (ABytes.More() && ABytes.Current() == '"') {
                        field += '"';
                        ABytes.Skip();
                        continue;
                    }
                    break;
                }
                field += '\n';
                if (ABytes.More() && ABytes.Current() == '\n') ABytes.Skip();
            }
        }
        appendUntil([delimiter](char c) { return c == delimiter || IsLineBreak(c); });
        giveField();

        if (ABytes.More() && ABytes.Current() == delimiter) {
            ABytes.Skip();
            if (ABytes.More()) continue;
            field.clear();
            giveField(); // a delimiter at the very end opens one more field
        }
        AEndRow();
        if (!ABytes.More()) break;
        const char lineEnd = ABytes.Current();
        ABytes.Skip();
        if (lineEnd == '\r' && ABytes.More() && ABytes.Current() == '\n') ABytes.Skip();
        if (!ABytes.More()) break;
    }
}

} // namespace

TCsvSheet ReadCsvFile(const QString& APath) {
    const TCsvShape shape = ShapeOf(APath);
    TByteBlocks bytes(APath);
    TCsvSheet sheet;
    // Sheet names hold at most 31 characters; a longer file name is cut as Excel does.
    sheet.Name = QFileInfo(APath).completeBaseName().left(31);
    // Statement files are written by Belgian banks: their numbers and dates keep the
    // Belgian form whatever the user's own regional settings are.
    const TTyping typing = TypingOf(TAppLocale{});
    std::vector<TCsvCell> row;
    ParseFields(
        bytes, shape,
        [&](QStringView AField) {
            const TCsvValue value = TypeField(AField, typing);
            row.push_back(TCsvCell{value.Kind, value.Number, value.Text.toString()});
        },
        [&] {
            if (row.size() == 1 && row[0].Kind == TCsvCell::ckEmpty) row.clear(); // an empty line
            sheet.Rows.push_back(std::move(row));
            row = {};
        });
    while (!sheet.Rows.empty() && sheet.Rows.back().empty())
        sheet.Rows.pop_back();
    return sheet;
}

void ReadCsvCells(const QString& APath, const std::function<void(size_t, size_t)>& ASize,
                  const std::function<void(int, int, const TCsvValue&)>& AFunc) {
    const TCsvShape shape = ShapeOf(APath);
    ASize(shape.Lines, shape.Bytes);
    TByteBlocks bytes(APath);
    // Statement files are written by Belgian banks: their numbers and dates keep the
    // Belgian form whatever the user's own regional settings are.
    const TTyping typing = TypingOf(TAppLocale{});
    int row = 1, column = 0;
    ParseFields(
        bytes, shape,
        [&](QStringView AField) {
            ++column;
            if (AField.isEmpty()) return;
            const TCsvValue value = TypeField(AField, typing);
            if (value.Kind != TCsvCell::ckEmpty) AFunc(row, column, value);
        },
        [&] { ++row, column = 0; });
}
