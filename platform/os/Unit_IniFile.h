#pragma once
// Settings files read and written as .ini files.
#include <QString>
#include <QStringList>

// A settings file read and written the way Windows private-profile files are:
// "[Section]" lines, "Key=Value" lines, ";" comment lines; section and key names
// compared without regard to letter case; the first section and the first key of a
// name win; values trimmed and freed of one pair of enclosing quotes. Names are kept
// exactly as written ("ShowVMEs@Startup", "UseTLS/SSL"): nothing is escaped or grouped.
//
// The file is read once when the object is made (a missing or unreadable file reads
// as empty; an unreadable one is never written). Every write changes the one line
// concerned, keeps every other line as it was and replaces the file at once
// (owner-only permissions).
class TIniFile {
public:
    explicit TIniFile(const QString& AFileName);

    const QString& FileName() const { return FFileName; }

    bool SectionExists(const QString& ASection) const;
    bool ValueExists(const QString& ASection, const QString& AKey) const;
    // ADefault when the section or key is absent; an empty value reads as "".
    QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
    // ADefault when absent or not a decimal integer.
    int ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const;
    // An integer other than 0 is true; ADefault when absent or not an integer.
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;

    // Raise EMervaloError when the file cannot be written (the object then keeps its
    // former contents) or when a name or value holds a line break, or a name cannot
    // be written unambiguously.
    void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
    void WriteInteger(const QString& ASection, const QString& AKey, int AValue);
    // "1" or "0".
    void WriteBool(const QString& ASection, const QString& AKey, bool AValue);

private:
    // Index of the "[Section]" line, -1 when absent; AEnd receives the index after the
    // section's last line.
    int FindSection(const QString& ASection, int* AEnd = nullptr) const;
    int FindKey(const QString& ASection, const QString& AKey) const;
    void Save();

    QString FFileName;
    QStringList FLines;
    QString FLineBreak = QStringLiteral("\n");
    bool FUnreadable = false;
};

// The text of a settings file: UTF-8 or UTF-16 with a byte-order mark, UTF-8 without
// one, and otherwise the Windows ANSI code page 1252 of files written on Windows.
QString DecodeIniText(const QByteArray& AData);
