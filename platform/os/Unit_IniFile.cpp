/*
 * Holds a settings file in memory as its list of lines and answers each read by scanning them. The
 * constructor loads the file once; reads never go back to disk. Every write checks its input,
 * changes or inserts one entry and saves the whole file at once. Because lines are kept as text,
 * comments, blank lines and unrecognised lines survive a write in their place. If saving fails,
 * the lines return to what they were before.
 */
#include "Unit_IniFile.h"

#include "Unit_Errors.h"
#include "Unit_PrivateFile.h"
#include "Unit_StrCompare.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString SectionName(const QString& ATrimmedLine) {
    // Text after the bracket is ignored, and without a closing bracket the name runs to the end of
    // the line.
    const qsizetype close = ATrimmedLine.indexOf(u']');
    return ATrimmedLine.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool IsSectionLine(const QString& ATrimmedLine) {
    return ATrimmedLine.startsWith(u'[');
}

// The key of a "Key=Value" line; empty for comments, blank lines and lines without "=".
QString KeyOf(const QString& ATrimmedLine, QString* AValue = nullptr) {
    if (ATrimmedLine.startsWith(u';')) return QString();
    // The first "=" splits the line, so "a=b=c" has key "a" and value "b=c". For a line that is no
    // entry AValue stays untouched.
    const qsizetype eq = ATrimmedLine.indexOf(u'=');
    if (eq < 0) return QString();
    if (AValue) *AValue = ATrimmedLine.mid(eq + 1).trimmed();
    return ATrimmedLine.left(eq).trimmed();
}

bool IsQuoted(const QString& AValue) {
    return AValue.size() >= 2 && (AValue.front() == u'"' || AValue.front() == u'\'') &&
           AValue.back() == AValue.front();
}

// Quotes a value that reading would otherwise change (outer blanks or outer quotes).
QString StoredValue(const QString& AValue) {
    // Reading strips one outer pair of quotes, so a value that has its own pair gets a second one
    // here and comes back intact.
    if (AValue != AValue.trimmed() || IsQuoted(AValue)) return u'"' + AValue + u'"';
    return AValue;
}

bool HasLineBreak(const QString& AText) {
    return AText.contains(u'\n') || AText.contains(u'\r');
}

// A name that would read back as something else, or break the file, is refused.
void CheckName(const QString& AName, bool AIsKey) {
    // A leading "[" or ";" would turn a key line into a section or a comment; "=" would end a key
    // early, and "]" a section name.
    const bool bad = AName.isEmpty() || AName.trimmed() != AName || HasLineBreak(AName) ||
                     AName.startsWith(u'[') || AName.startsWith(u';') || AName.contains(AIsKey ? u'=' : u']');
    if (bad)
        throw EMervaloError(QStringLiteral("Invalid settings %1 name \"%2\"")
                                .arg(AIsKey ? QStringLiteral("key") : QStringLiteral("section"), AName));
}

bool ParseInteger(const QString& AText, int& AValue) {
    bool ok = false;
    const int value = AText.toInt(&ok, 10);
    // AValue changes only on success; ReadInteger depends on that to keep its default.
    if (ok) AValue = value;
    return ok;
}

// Code page 1252 at 0x80..0x9F; the other bytes are Latin-1.
constexpr char16_t cCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString DecodeIniText(const QByteArray& AData) {
    if (AData.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(AData.mid(3));
    if (AData.startsWith("\xFF\xFE")) return QStringDecoder(QStringDecoder::Utf16LE)(AData.mid(2));
    if (AData.startsWith("\xFE\xFF")) return QStringDecoder(QStringDecoder::Utf16BE)(AData.mid(2));
    // Without a byte order mark, UTF-8 is tried first and code page 1252 is used only if that
    // fails. Stateless makes a sequence cut off at the end count as an error instead of waiting
    // for more data.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(AData);
    if (!utf8.hasError()) return text;
    // In the code page each byte is one character, so the text gets the byte count as its length
    // and every position is overwritten.
    text.resize(AData.size());
    for (qsizetype i = 0; i < AData.size(); ++i) {
        const auto b = static_cast<unsigned char>(AData[i]);
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? cCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

TIniFile::TIniFile(const QString& AFileName) : FFileName(AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be read must not be replaced by a new one
        // holding only what is written next.
        FUnreadable = file.exists();
        return;
    }
    const QString text = DecodeIniText(file.readAll());
    // One "\r\n" anywhere selects that break for the whole file, so mixed line breaks become
    // uniform at the next save.
    if (text.contains(QStringLiteral("\r\n"))) FLineBreak = QStringLiteral("\r\n");
    QString normalised = text;
    // The pairs must go first; replacing lone "\r" before them would turn each pair into two
    // breaks and add blank lines.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    FLines = normalised.split(u'\n');
    // The final line break gives no line of its own.
    if (!FLines.isEmpty() && FLines.last().isEmpty()) FLines.removeLast();
}

// The first section with a matching name wins; a later one with the same name is not searched.
// AEnd receives the index just past the section's last line, and only when the section is found.
int TIniFile::FindSection(const QString& ASection, int* AEnd) const {
    for (int i = 0; i < FLines.size(); ++i) {
        const QString line = FLines[i].trimmed();
        if (!IsSectionLine(line) || !SameText(SectionName(line), ASection)) continue;
        if (AEnd) {
            int end = i + 1;
            while (end < FLines.size() && !IsSectionLine(FLines[end].trimmed()))
                ++end;
            *AEnd = end;
        }
        return i;
    }
    return -1;
}

int TIniFile::FindKey(const QString& ASection, const QString& AKey) const {
    int end = 0;
    const int start = FindSection(ASection, &end);
    if (start < 0) return -1;
    for (int i = start + 1; i < end; ++i)
        if (SameText(KeyOf(FLines[i].trimmed()), AKey)) return i;
    return -1;
}

bool TIniFile::SectionExists(const QString& ASection) const {
    return FindSection(ASection) >= 0;
}

bool TIniFile::ValueExists(const QString& ASection, const QString& AKey) const {
    return FindKey(ASection, AKey) >= 0;
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const {
    const int line = FindKey(ASection, AKey);
    // The default is for a missing key only: "Key=" reads as an empty text.
    if (line < 0) return ADefault;
    QString value;
    KeyOf(FLines[line].trimmed(), &value);
    return IsQuoted(value) ? value.mid(1, value.size() - 2) : value;
}

int TIniFile::ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const {
    int value = ADefault;
    // A missing key and a text that is not a whole decimal number, or is too large for an int,
    // both leave the default in place.
    ParseInteger(ReadString(ASection, AKey, QString()), value);
    return value;
}

bool TIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const {
    // Any number other than 0 is true, while a word such as "true" is not a number and gives the
    // default.
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue) {
    // All checks come before the first change to FLines, so refused input leaves memory and file
    // alone.
    CheckName(ASection, false);
    CheckName(AKey, true);
    if (HasLineBreak(AValue))
        throw EMervaloError(
            QStringLiteral("A settings value cannot hold a line break (key \"%1\")").arg(AKey));
    const QString newLine = AKey + u'=' + StoredValue(AValue);
    const QStringList before = FLines;
    int end = 0;
    const int start = FindSection(ASection, &end);
    const int existing = FindKey(ASection, AKey);
    if (existing >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling and any blanks around
        // the "=" go.
        FLines[existing] = newLine;
    } else if (start >= 0) {
        // After the section's last non-blank line, so a blank line before the next
        // section stays where it is.
        int at = end;
        // The bound keeps the new line below the section header when the section holds nothing but
        // blank lines.
        while (at > start + 1 && FLines[at - 1].trimmed().isEmpty())
            --at;
        FLines.insert(at, newLine);
    } else {
        // A blank line sets the new section apart, unless the file is empty or already ends with
        // one.
        if (!FLines.isEmpty() && !FLines.last().trimmed().isEmpty()) FLines.append(QString());
        FLines.append(u'[' + ASection + u']');
        FLines.append(newLine);
    }
    try {
        Save();
    } catch (...) {
        // Without this, reads would return a value that was not saved, and the next successful
        // write would store it after all.
        FLines = before;
        throw;
    }
}

void TIniFile::WriteInteger(const QString& ASection, const QString& AKey, int AValue) {
    WriteString(ASection, AKey, QString::number(AValue));
}

void TIniFile::WriteBool(const QString& ASection, const QString& AKey, bool AValue) {
    // Written as a number because ReadBool reads through ReadInteger.
    WriteString(ASection, AKey, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::Save() {
    if (FUnreadable)
        throw EMervaloError(QStringLiteral("Unable to write to ") + FFileName +
                            QStringLiteral(": the file cannot be read"));
    QString text = FLines.join(FLineBreak);
    // Puts back the final line break that the constructor dropped, so repeated load and save adds
    // no lines.
    if (!FLines.isEmpty()) text += FLineBreak;
    // The text goes out as UTF-8 without a byte order mark, whatever encoding it was read in;
    // DecodeIniText recognises it again by its UTF-8 attempt.
    WritePrivateFile(FFileName, text.toUtf8());
}
