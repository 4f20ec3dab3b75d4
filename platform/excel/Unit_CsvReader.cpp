#include "Unit_CsvReader.h"

#include "Unit_AppLocale.h"
#include "Unit_DateTime.h"
#include "Unit_ExcelErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

// UTF-8 with a byte-order mark, else UTF-8 when the bytes are valid UTF-8, else
// Windows-1252. NUL characters carry nothing in a statement and are dropped.
QString DecodeText(const QByteArray& ABytes) {
    QString text;
    if (ABytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(ABytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(ABytes);
        if (utf8.hasError()) text = FromWindows1252(ABytes);
    }
    text.remove(QChar(0));
    return text;
}

bool IsLineBreak(QChar AChar) {
    return AChar == QLatin1Char('\n') || AChar == QLatin1Char('\r');
}

// The delimiter the first line shows most often outside quotes; ";" wins ties and
// serves a one-column file, as the Belgian list separator.
QChar DetectDelimiter(const QString& AText) {
    const QChar candidates[3] = {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')};
    int counts[3] = {0, 0, 0};
    bool quoted = false;
    for (QChar c : AText) {
        if (c == QLatin1Char('"'))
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

bool AllDigits(QStringView AText) {
    if (AText.isEmpty()) return false;
    for (QChar c : AText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Whole and decimal numbers as the locale writes them: optional "-", digits in
// groups of three with the thousands separator or without, the decimal separator.
// Leading zeros and more than 15 digits keep the text, so that account numbers and
// references never lose digits.
bool TryNumber(QStringView AText, double& AValue) {
    const TAppLocale& locale = AppLocale();
    QStringView rest = AText;
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative) rest = rest.mid(1);
    const qsizetype decimalAt = rest.indexOf(locale.DecimalSeparator);
    const QStringView whole = decimalAt < 0 ? rest : rest.left(decimalAt);
    const QStringView fraction = decimalAt < 0 ? QStringView() : rest.mid(decimalAt + 1);
    if (decimalAt >= 0 && !AllDigits(fraction)) return false;

    QString digits;
    const QList<QStringView> groups = whole.split(locale.ThousandSeparator);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QStringView group = groups[g];
        if (!AllDigits(group)) return false;
        if (groups.size() > 1 && (g == 0 ? group.size() > 3 : group.size() != 3)) return false;
        digits += group;
    }
    if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) return false;
    if (digits.size() + fraction.size() > 15) return false;

    QByteArray plain = digits.toLatin1();
    if (!fraction.isEmpty()) plain += '.' + fraction.toLatin1();
    bool ok = false;
    AValue = plain.toDouble(&ok);
    if (negative && AValue != 0) AValue = -AValue; // "-0" is plain 0
    return ok;
}

// A short date in the locale's order with its separator; two-digit years fall in
// 1930..2029 as spreadsheets place them.
bool TryDate(QStringView AText, double& AValue) {
    const TAppLocale& locale = AppLocale();
    const QList<QStringView> parts = AText.split(locale.DateSeparator);
    if (parts.size() != 3) return false;
    int dayAt = 0, monthAt = 1, yearAt = 2;
    switch (locale.DateOrder()) {
    case TAppLocale::TDateOrder::DMY:
        break;
    case TAppLocale::TDateOrder::MDY:
        dayAt = 1, monthAt = 0;
        break;
    case TAppLocale::TDateOrder::YMD:
        yearAt = 0, monthAt = 1, dayAt = 2;
        break;
    }
    for (const QStringView& part : parts)
        if (!AllDigits(part)) return false;
    const QStringView yearText = parts[yearAt];
    if (parts[dayAt].size() > 2 || parts[monthAt].size() > 2 ||
        (yearText.size() != 2 && yearText.size() != 4))
        return false;
    int year = yearText.toInt();
    if (yearText.size() == 2) year += year < 30 ? 2000 : 1900;
    if (year < 1900) return false;
    TDate date = 0;
    if (!TryEncodeDate(year, parts[monthAt].toInt(), parts[dayAt].toInt(), date)) return false;
    AValue = date;
    return true;
}

TCsvCell TypeField(const QString& AField) {
    TCsvCell cell;
    if (AField.isEmpty()) return cell;
    const QStringView trimmed = QStringView(AField).trimmed();
    if (TryNumber(trimmed, cell.Number))
        cell.Kind = TCsvCell::ckNumber;
    else if (TryDate(trimmed, cell.Number))
        cell.Kind = TCsvCell::ckDate;
    else {
        cell.Kind = TCsvCell::ckText;
        cell.Number = 0;
        cell.Text = AField;
    }
    return cell;
}

// RFC 4180 fields: a field that starts with a quote runs to the closing quote,
// doubled quotes stand for one and line breaks inside are kept (as "\n"); text after
// the closing quote is kept as written. A quote that never closes takes the rest
// of the file. Lines end with CR LF, LF or CR alike.
std::vector<std::vector<TCsvCell>> ParseRows(const QString& AText, QChar ADelimiter) {
    std::vector<std::vector<TCsvCell>> rows;
    const qsizetype n = AText.size();
    const QChar* text = AText.constData();
    std::vector<TCsvCell> row;
    QString field;
    qsizetype i = 0;
    if (n == 0) return rows;
    for (;;) {
        field.clear();
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                const QChar c = text[i];
                if (c == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == QLatin1Char('\r')) {
                    field += QLatin1Char('\n');
                    i += (i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
                    continue;
                }
                field += c;
                ++i;
            }
        }
        const qsizetype start = i;
        while (i < n && text[i] != ADelimiter && !IsLineBreak(text[i]))
            ++i;
        field += QStringView(text + start, i - start);
        row.push_back(TypeField(field));

        if (i < n && text[i] == ADelimiter) {
            ++i;
            if (i < n) continue;
            row.push_back(TCsvCell()); // a delimiter at the very end opens one more field
        }
        if (row.size() == 1 && row[0].Kind == TCsvCell::ckEmpty) row.clear(); // an empty line
        rows.push_back(std::move(row));
        row = {};
        if (i >= n) break;
        i += (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
        if (i >= n) break;
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

} // namespace

TCsvSheet ReadCsvFile(const QString& APath) {
    QFile file(APath);
    if (!QFileInfo(APath).isFile()) throw EExcelNotFound(QStringLiteral("not found: %1").arg(APath));
    if (!file.open(QIODevice::ReadOnly))
        throw EExcelDamagedFile(QStringLiteral("damaged file: %1: %2").arg(APath, file.errorString()));
    const QString text = DecodeText(file.readAll());
    TCsvSheet sheet;
    // Sheet names hold at most 31 characters; a longer file name is cut as Excel does.
    sheet.Name = QFileInfo(APath).completeBaseName().left(31);
    sheet.Rows = ParseRows(text, DetectDelimiter(text));
    return sheet;
}
