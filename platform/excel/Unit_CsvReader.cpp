#include "Unit_CsvReader.h"

#include "Unit_AppLocale.h"
#include "Unit_DateTime.h"
#include "Unit_ExcelErrors.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>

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

// True when ABytes is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const QByteArray& ABytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(ABytes.constData());
    const auto* end = p + ABytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        char32_t code = 0, least = 0;
        if ((c & 0xE0) == 0xC0)
            more = 1, code = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0)
            more = 2, code = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0)
            more = 3, code = c & 0x07, least = 0x10000;
        else
            return false;
        if (end - p <= more) return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[k] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += more + 1;
    }
    return true;
}

bool IsLineBreak(char AChar) {
    return AChar == '\n' || AChar == '\r';
}

// The delimiter the first line shows most often outside quotes; ";" wins ties and
// serves a one-column file, as the Belgian list separator. The delimiters, quotes and
// line ends are ASCII, so the bytes are read as they are whatever the encoding.
char DetectDelimiter(const QByteArray& AText) {
    const char candidates[3] = {';', ',', '\t'};
    int counts[3] = {0, 0, 0};
    bool quoted = false;
    for (char c : AText) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && IsLineBreak(c))
            break;
        else if (!quoted)
            for (int k = 0; k < 3; ++k)
                if (c == candidates[k]) ++counts[k];
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best]) best = k;
    return candidates[best];
}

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

TCsvCell TypeField(const QString& AField, const TTyping& ATyping) {
    TCsvCell cell;
    if (AField.isEmpty()) return cell;
    const QStringView trimmed = QStringView(AField).trimmed();
    if (TryNumber(trimmed, ATyping, cell.Number) || TryEuroAmount(trimmed, ATyping, cell.Number))
        cell.Kind = TCsvCell::ckNumber;
    else if (TryDate(trimmed, ATyping, cell.Number) || TryIsoDate(trimmed, cell.Number))
        cell.Kind = TCsvCell::ckDate;
    else {
        cell.Kind = TCsvCell::ckText;
        cell.Number = 0;
        cell.Text = QString(AField.constData(), AField.size()); // its own copy: the field's text is reused
    }
    return cell;
}

// RFC 4180 fields: a field that starts with a quote runs to the closing quote,
// doubled quotes stand for one and line breaks inside are kept (as "\n"); text after
// the closing quote is kept as written. A quote that never closes takes the rest
// of the file. Lines end with CR LF, LF or CR alike. AField gets each field's text,
// AEndRow the end of each line.
template <class FField, class FEnd>
void ParseFields(const QByteArray& ABytes, bool AUtf8, char ADelimiter, FField AField, FEnd AEndRow) {
    const qsizetype n = ABytes.size();
    const char* text = ABytes.constData();
    std::string field;
    qsizetype i = 0;
    if (n == 0) return;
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
            decoded = AUtf8 ? QString::fromUtf8(field.data(), qsizetype(field.size()))
                            : FromWindows1252(QByteArray::fromRawData(field.data(), qsizetype(field.size())));
        AField(decoded);
    };
    for (;;) {
        field.clear();
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                const char c = text[i];
                if (c == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == '\r') {
                    field += '\n';
                    i += (i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
                    continue;
                }
                field += c;
                ++i;
            }
        }
        const qsizetype start = i;
        while (i < n && text[i] != ADelimiter && !IsLineBreak(text[i]))
            ++i;
        field.append(text + start, size_t(i - start));
        giveField();

        if (i < n && text[i] == ADelimiter) {
            ++i;
            if (i < n) continue;
            field.clear();
            giveField(); // a delimiter at the very end opens one more field
        }
        AEndRow();
        if (i >= n) break;
        i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        if (i >= n) break;
    }
}

// The file's bytes without a byte-order mark and without NUL characters (which carry
// nothing in a statement), and whether they are UTF-8: with a mark, or when valid,
// else Windows-1252.
QByteArray ReadBytes(const QString& APath, bool& AUtf8) {
    QFile file(APath);
    if (!QFileInfo(APath).isFile()) throw EExcelNotFound(QStringLiteral("not found: %1").arg(APath));
    if (!file.open(QIODevice::ReadOnly))
        throw EExcelDamagedFile(QStringLiteral("damaged file: %1: %2").arg(APath, file.errorString()));
    QByteArray bytes = file.readAll();
    bytes.removeIf([](char c) { return c == 0; });
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        AUtf8 = true;
    } else
        AUtf8 = IsUtf8(bytes);
    return bytes;
}

} // namespace

TCsvSheet ReadCsvFile(const QString& APath) {
    bool utf8 = false;
    const QByteArray bytes = ReadBytes(APath, utf8);
    TCsvSheet sheet;
    // Sheet names hold at most 31 characters; a longer file name is cut as Excel does.
    sheet.Name = QFileInfo(APath).completeBaseName().left(31);
    // Statement files are written by Belgian banks: their numbers and dates keep the
    // Belgian form whatever the user's own regional settings are.
    const TTyping typing = TypingOf(TAppLocale{});
    std::vector<TCsvCell> row;
    ParseFields(
        bytes, utf8, DetectDelimiter(bytes),
        [&](const QString& AField) { row.push_back(TypeField(AField, typing)); },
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
                  const std::function<void(int, int, const TCsvCell&)>& AFunc) {
    bool utf8 = false;
    const QByteArray bytes = ReadBytes(APath, utf8);
    ASize(size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1, size_t(bytes.size()));
    // Statement files are written by Belgian banks: their numbers and dates keep the
    // Belgian form whatever the user's own regional settings are.
    const TTyping typing = TypingOf(TAppLocale{});
    int row = 1, column = 0;
    ParseFields(
        bytes, utf8, DetectDelimiter(bytes),
        [&](const QString& AField) {
            ++column;
            if (AField.isEmpty()) return;
            const TCsvCell cell = TypeField(AField, typing);
            if (cell.Kind != TCsvCell::ckEmpty) AFunc(row, column, cell);
        },
        [&] { ++row, column = 0; });
}
