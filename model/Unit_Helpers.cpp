/*
 * Converts dates, amounts and texts between what the user reads or types and what the program
 * stores, and supplies comparisons for sorting and a cleanup of old files. Both directions take
 * their notation from AppLocale(), so a displayed value can be read back. DatePartsToDate serves
 * StrToDatum, which raises on a bad date, and CompareOnDate, which counts it as 0. TryStrToBedrag
 * does the reading of amounts; StrToBedrag adds the message, and TypedOrStored relies on
 * formatting an amount and reading it back.
 */
#include "Unit_Helpers.h"

#include "Unit_AppLocale.h"
#include "Unit_Errors.h"
#include "Unit_MailMessage.h"
#include "Unit_MessageService.h"
#include "Unit_StrCompare.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {
// Takes ASCII digits only: no sign, no spaces. At most nine digits are accepted, because 999999999
// still fits an int and ten digits may not. AValue is written only on success.
bool ParseUInt(const QString& AText, int& AValue) {
    if (AText.isEmpty() || AText.size() > 9) {
        return false;
    }
    int v = 0;
    for (QChar c : AText) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c.unicode() - '0');
    }
    AValue = v;
    return true;
}

// Day, month and year from three parts in the locale's order.
bool DatePartsToDate(const QStringList& AParts, TAppLocale::TDateOrder AOrder, TDate& AResult) {
    if (AParts.size() != 3) {
        return false;
    }
    int v[3];
    for (int i = 0; i < 3; ++i) {
        if (!ParseUInt(AParts[i].trimmed(), v[i])) {
            return false;
        }
    }
    int d = v[0], m = v[1], y = v[2];
    // The digits are counted in the text because the number cannot show them: "24" becomes 2024,
    // while "0024" stays 24.
    int yearDigits = AParts[2].trimmed().size();
    if (AOrder == TAppLocale::TDateOrder::MDY) {
        m = v[0];
        d = v[1];
    } else if (AOrder == TAppLocale::TDateOrder::YMD) {
        y = v[0];
        m = v[1];
        d = v[2];
        yearDigits = AParts[0].trimmed().size();
    }
    // One- and two-digit years are read in this century (dates are written with four).
    if (yearDigits <= 2) {
        y += 2000;
    }
    return TryEncodeDate(y, m, d, AResult);
}

QString GroupThousands(const QString& ADigits, QChar ASeparator) {
    QString out;
    int n = ADigits.size();
    for (int i = 0; i < n; ++i) {
        out += ADigits[i];
        int rest = n - i - 1;
        // A separator follows when the digits still to come are a multiple of three: "1234567"
        // gets one after the 1 (6 left) and after the 4 (3 left), giving "1.234.567" with a point.
        // The text must hold digits only, without a sign.
        if (rest > 0 && rest % 3 == 0) {
            out += ASeparator;
        }
    }
    return out;
}
} // namespace

TDate StrToDatum(const QString& AText) {
    const QString text = AText.trimmed();
    if (text.isEmpty()) {
        return 0;
    }
    TDate result = 0;
    if (!DatePartsToDate(text.split('/'), AppLocale().DateOrder(), result)) {
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(AText));
    }
    return result;
}

QString DatumToStr(TDate ADate) {
    if (ADate == 0) {
        return QString();
    }
    TYearMonthDay ymd = DecodeDate(ADate);
    QString out;
    const QString f = AppLocale().ShortDateFormat;
    // Walks the format in runs of one letter, case ignored. For 5 March 2024 "dd/MM/yyyy" gives
    // "05/03/2024" and "d-M-yy" gives "5/3/24".
    for (int i = 0; i < f.size();) {
        QChar c = f[i].toLower();
        int run = 1;
        while (i + run < f.size() && f[i + run].toLower() == c) {
            ++run;
        }
        if (c == 'd') {
            out += QString::number(ymd.Day).rightJustified(run >= 2 ? 2 : 1, '0');
        } else if (c == 'm') {
            out += QString::number(ymd.Month).rightJustified(run >= 2 ? 2 : 1, '0');
        } else if (c == 'y') {
            out += run <= 2 ? QString::number(ymd.Year % 100).rightJustified(2, '0')
                            : QString::number(ymd.Year).rightJustified(4, '0');
        } else {
            // Any separator in the format is shown as "/", the one StrToDatum reads.
            out += QString(run, QLatin1Char('/'));
        }
        i += run;
    }
    return out;
}

bool IsValidDatum(const QString& AText) {
    static const QRegularExpression pattern(QStringLiteral("[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4}"));
    // The pattern may match inside a longer text, so the split and ParseUInt below still have to
    // refuse something like "x1/2/2024", whose first part is not a number.
    if (!pattern.match(AText).hasMatch()) {
        return false;
    }
    const QStringList parts = AText.split('/');
    if (parts.size() != 3) {
        return false;
    }
    int v[3];
    for (int i = 0; i < 3; ++i) {
        // Spaces around a part are read as StrToDatum reads them.
        if (!ParseUInt(parts[i].trimmed(), v[i])) {
            return false;
        }
    }
    return IsValidDate(v[2], v[1], v[0]);
}

int CompareDatum(TDate A, TDate B) {
    // The time is the fraction of a date, so 45000.25 and 45000.75 are the same day.
    double a = std::trunc(A);
    double b = std::trunc(B);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int64_t YearsMonthsDaysBetween(int& AYears, int& AMonths, int& ADays, TDate AFrom, TDate ATo) {
    // Taken before the dates are swapped, so the day count keeps its sign; the parts below are
    // worked out on a positive span and negated at the end.
    const int64_t result = static_cast<int64_t>(std::trunc(ATo - AFrom));
    const bool past = ATo < AFrom;
    const TDate from = past ? ATo : AFrom;
    const TDate to = past ? AFrom : ATo;
    // Years and months are estimated from average lengths (30.4375 is 365.25 / 12), and the days
    // are what remains after stepping over them on the calendar. From 1 January 2024 to 15 March
    // 2025 is 439 days: 1 year, then 73 days from 1 January 2025 make 2 months, and 14 days remain
    // from 1 March.
    AYears = static_cast<int>(std::trunc(std::fabs(to - from) / 365.25));
    const TDate m = IncMonth(from, 12 * AYears);
    AMonths = static_cast<int>(std::trunc(std::fabs(to - m) / 30.4375));
    ADays = static_cast<int>(std::trunc(to - IncMonth(m, AMonths)));
    if (past) {
        AYears = -AYears;
        AMonths = -AMonths;
        ADays = -ADays;
    }
    return result;
}

QString GetTimeStamp() {
    // Case matters in this format: MM is the month, mm the minutes, and HH the 24-hour clock.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool TryStrToBedrag(const QString& AText, Currency& AResult) {
    const TAppLocale& loc = AppLocale();
    QString s = AText;
    // The symbol goes before the thousand separators do: a symbol that contains that character
    // would no longer be found afterwards.
    if (!loc.CurrencyString.isEmpty()) {
        int p = s.indexOf(loc.CurrencyString);
        if (p >= 0) {
            s.remove(p, loc.CurrencyString.size());
            s = s.trimmed();
        }
    }
    s.remove(loc.ThousandSeparator);
    s = s.trimmed();
    const int nf = loc.NegCurrFormat;
    // Parentheses mean a negative amount only under these formats, and the first ")" must be the
    // last character: "(12,50)" becomes "-12,50".
    if ((nf == 0 || nf == 4 || nf == 14 || nf == 15) && s.startsWith('(') && s.indexOf(')') == s.size() - 1) {
        s = QStringLiteral("-") + s.mid(1, s.size() - 2).trimmed();
    }
    s.remove(' ');
    s = s.trimmed();
    // A single character that is not a digit, such as a lone "-", counts as zero and not as an
    // error.
    if (s.size() == 1 && !(s[0] >= '0' && s[0] <= '9')) {
        s = QStringLiteral("0");
    }
    AResult = Currency();
    if (s.isEmpty()) {
        return true;
    }
    if (TryParseCurrency(s, loc.DecimalSeparator, AResult)) {
        return true;
    }
    // Set to zero again, so the caller gets 0 whatever the failed parse left behind.
    AResult = Currency();
    return false;
}

Currency StrToBedrag(const QString& AText) {
    Currency result;
    if (!TryStrToBedrag(AText, result)) {
        ShowMessage(QStringLiteral("Conversion error for Currency ") + AText);
    }
    return result;
}

bool HasCurrencySymbol(const QString& AText) {
    return !AppLocale().CurrencyString.isEmpty() && AText.contains(AppLocale().CurrencyString);
}

bool IsValidFloatStr(const QString& AText) {
    QString s = AText.trimmed();
    if (s.startsWith('-')) {
        s.remove(0, 1);
    }
    // Tested after the minus is taken off, so "-" alone is refused as well.
    if (s.isEmpty()) {
        return false;
    }
    const QChar sep = AppLocale().DecimalSeparator;
    for (QChar c : s) {
        if (!((c >= '0' && c <= '9') || c == sep)) {
            return false;
        }
    }
    return true;
}

Currency TypedOrStored(Currency AStored, Currency ATyped) {
    // Compares what was typed with the stored amount as it reads back from the screen. A stored
    // 12.3412 is shown as 12,34: typing 12,34 keeps 12.3412, and typing 12,35 replaces it.
    return StrToBedrag(BedragToCurrStr(AStored)) == ATyped ? AStored : ATyped;
}

QString BedragToEditStr(Currency AValue, int ADecimals) {
    return AValue.ToPlainString(ADecimals).replace(QLatin1Char('.'), AppLocale().DecimalSeparator);
}

QString BedragToStr(Currency AValue, int ADecimals) {
    const TAppLocale& loc = AppLocale();
    QString plain = AValue.ToPlainString(ADecimals);
    bool negative = plain.startsWith('-');
    // The sign comes off before grouping, which would count it as a digit: "-123456" would turn
    // into "-.123.456".
    if (negative) {
        plain.remove(0, 1);
    }
    int dot = plain.indexOf('.');
    QString whole = dot < 0 ? plain : plain.left(dot);
    QString out = GroupThousands(whole, loc.ThousandSeparator);
    if (dot >= 0) {
        out += loc.DecimalSeparator + plain.mid(dot + 1);
    }
    return negative ? QStringLiteral("-") + out : out;
}

QString BedragToCurrStr(Currency AValue) {
    const TAppLocale& loc = AppLocale();
    // The amount is formatted without its sign so that the sign can stand after a leading symbol.
    // With "€", -1234.56 becomes "€-1.234,56" for format 0, "-1.234,56€" for 1, "-1.234,56 €" for
    // 3 and "€ -1.234,56" for the rest.
    QString number = BedragToStr(AValue < Currency() ? -AValue : AValue, 2);
    QString sign = AValue < Currency() ? QStringLiteral("-") : QString();
    switch (loc.CurrencyFormat) {
    case 0:
        return loc.CurrencyString + sign + number;
    case 1:
        return sign + number + loc.CurrencyString;
    case 3:
        return sign + number + ' ' + loc.CurrencyString;
    default:
        return loc.CurrencyString + ' ' + sign + number;
    }
}

QString RemoveSpaces(const QString& AText) {
    QString s = AText;
    s.remove(' ');
    return s;
}

QString FormatIBAN(const QString& AText) {
    QString s = RemoveSpaces(AText);
    if (s.size() <= 7) {
        return s;
    }
    // One group fewer than fits, so the tail holds four to seven characters and no short group is
    // left at the end: 18 characters are split 4, 4, 4 and 6.
    const int groups = s.size() / 4 - 1;
    QString out;
    for (int g = 0; g < groups; ++g) {
        out += s.mid(g * 4, 4) + ' ';
    }
    out += s.mid(groups * 4);
    return out;
}

QString StripLeadingZeros(const QString& AText) {
    int i = 0;
    // A zero is dropped only while another digit follows it: "007" gives "7" and "00,5" gives
    // "0,5".
    while (i + 1 < AText.size() && AText[i] == '0' && AText[i + 1].isDigit()) {
        ++i;
    }
    return AText.mid(i);
}

bool IsAllDigits(const QString& AText) {
    // A blank text passes, so a caller that needs a number must test for that itself.
    if (AText.trimmed().isEmpty()) {
        return true;
    }
    for (QChar c : AText) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

QString PunctuationToSpaces(const QString& AText) {
    QString s = AText;
    for (QChar& c : s) {
        if (c == '(' || c == '-' || c == ')' || c == ';' || c == ',') {
            c = ' ';
        }
    }
    return s.trimmed();
}

std::optional<QStringList> SplitWords(const QString& AText, int AMinLength, bool AStripPunctuation) {
    QString s = AStripPunctuation ? PunctuationToSpaces(AText) : AText.trimmed();
    if (s.isEmpty()) {
        return std::nullopt;
    }
    QStringList words;
    int p;
    // The text starts without a space and the spaces after each word are skipped, so no empty word
    // arises. With a minimum length of 3, "de blauwe deur" gives "blauwe" and "deur". When every
    // word is too short the result is an empty list, not nullopt.
    while ((p = s.indexOf(' ')) >= 0) {
        QString word = s.left(p);
        if (word.size() >= AMinLength) {
            words << word;
        }
        s = s.mid(p + 1);
        int k = 0;
        while (k < s.size() && s[k] == ' ') {
            ++k;
        }
        s = s.mid(k);
    }
    if (s.size() >= AMinLength) {
        words << s;
    }
    return words;
}

bool MatchWords(const QString& AWords, const QString& AText, bool AMatchAll) {
    std::optional<QStringList> words = SplitWords(AWords, 1, false);
    // No search words means no restriction, so this comes before the test for a blank text.
    if (!words || words->isEmpty()) {
        return true;
    }
    if (AText.trimmed().isEmpty()) {
        return false;
    }
    for (const QString& w : *words) {
        bool found = ContainsText(AText, w);
        if (AMatchAll && !found) {
            return false;
        }
        if (!AMatchAll && found) {
            return true;
        }
    }
    // The loop ran to its end: either every word was found (AMatchAll) or none was.
    return AMatchAll;
}

void SortDelimitedText(const QString& AText, QChar ADelimiter, QString& AResult) {
    // Cleared before AText is read, so the two must not be the same string.
    AResult.clear();
    const QString text = AText.trimmed();
    if (text.isEmpty()) {
        return;
    }
    QStringList unique;
    for (QString part : text.split(ADelimiter)) {
        int k = 0;
        while (k < part.size() && part[k] == ' ') {
            ++k;
        }
        part = part.mid(k);
        bool seen = false;
        for (const QString& u : unique) {
            // The first spelling of a part is kept and later ones that differ only in case are
            // dropped: "b, A,a" gives "A, b". The result is joined with ", " whatever ADelimiter
            // was.
            if (SameText(u, part)) {
                seen = true;
                break;
            }
        }
        if (!seen) {
            unique << part;
        }
    }
    std::stable_sort(unique.begin(), unique.end(),
                     [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    AResult = unique.join(QStringLiteral(", "));
}

QString ColumnNumberToLetters(int ANumber) {
    QString out;
    while (ANumber > 0) {
        // There is no letter for zero, hence the minus 1: 26 gives "Z", and 28 gives "B" (27 % 26
        // = 1) with "A" put before it. Zero or less gives an empty text.
        int rem = (ANumber - 1) % 26;
        out.prepend(QChar('A' + rem));
        ANumber = (ANumber - 1) / 26;
    }
    return out;
}

QString FileNameFromPath(const QString& APath) {
    QString s = APath;
    // Both kinds of slash count as separators; a path that ends in one gives an empty name.
    s.replace('/', '\\');
    int p = s.lastIndexOf('\\');
    return p < 0 ? s : s.mid(p + 1);
}

bool IsValidMailAddress(const QString& AText) {
    // The rule the message builder applies when the mail goes out, on every address
    // the client will read from the text: what passes here is never refused there.
    const QStringList addresses = SplitMailAddresses(AText.trimmed());
    // Without this an empty list would pass, as the loop would find nothing to refuse.
    if (addresses.isEmpty()) {
        return false;
    }
    for (const QString& address : addresses) {
        if (!IsSendableMailAddress(address)) {
            return false;
        }
    }
    return true;
}

void DeleteOldFiles(const QString& AFolder, int AMonths, const QString& AExt, const QString& ANamePart) {
    QDir dir(AFolder);
    if (!dir.exists()) {
        return;
    }
    const TDate limit = IncMonth(Today(), -AMonths);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        if (!AExt.isEmpty()) {
            int dot = name.lastIndexOf('.');
            // The dot is part of the extension, so AExt must be given with it, as in ".log".
            QString ext = dot < 0 ? QString() : name.mid(dot);
            if (!SameText(ext, AExt)) {
                continue;
            }
        }
        if (!ANamePart.isEmpty() && !name.contains(ANamePart, Qt::CaseSensitive)) {
            continue;
        }
        // Linux keeps a birth time only on some file systems, and a file copied with its
        // times kept is born after its last change: the earlier of the two dates it.
        QDateTime created = info.lastModified();
        if (info.birthTime().isValid() && info.birthTime() < created) {
            created = info.birthTime();
        }
        // Only days before the limit go: with 3 months on 15 June, a file of 14 March is deleted
        // and one of 15 March stays.
        if (CompareDatum(FromQDateTime(created.toLocalTime()), limit) < 0) {
            QFile::remove(info.absoluteFilePath());
        }
    }
}

int CompareNatural(const QString& A, const QString& B) {
    return CompareNaturalText(A.trimmed(), B.trimmed());
}

int CompareOnDate(const QString& A, const QString& B) {
    // Reads the date before the first "|". A part that is not a date counts as 0 instead of
    // raising, so one bad row cannot break off a sort.
    auto dateOf = [](const QString& s) -> TDate {
        const QString part = s.section('|', 0, 0);
        TDate d = 0;
        if (!DatePartsToDate(part.trimmed().split('/'), AppLocale().DateOrder(), d)) {
            return 0;
        }
        return d;
    };
    return CompareDatum(dateOf(A), dateOf(B));
}

int CompareVerrichtingen(const TVerrichting& A, const TVerrichting& B) {
    int r = CompareDatum(A.BoekDatum(), B.BoekDatum());
    if (r != 0) {
        return r;
    }
    // Same day: the reference decides, then the amount. Unlike CompareBetalingsInfo, this order
    // has no special place for opening lines.
    r = CompareText(A.Referentie(), B.Referentie());
    if (r != 0) {
        return r;
    }
    return A.Bedrag() < B.Bedrag() ? -1 : (A.Bedrag() > B.Bedrag() ? 1 : 0);
}

// The same order for lists of pointers; neither may be null.
int CompareVerrichtingenInList(const TVerrichting* A, const TVerrichting* B) {
    return CompareVerrichtingen(*A, *B);
}
