/*
 * Reads and writes meeting documents as one line of text each, and works on the folders in their
 * links. Loading splits each line into fields, makes a document of a line with exactly four and
 * sets other non-blank lines aside; saving builds the text from both. Escaping and splitting are
 * each other's inverse and must change together, or saved names and links would not read back the
 * same. The list also carries what was read of the file, filled by loading and handed on by saving
 * for the check on changes on disk.
 */
#include "Unit_VerslagenAV.h"

#include "Unit_AffairsFiles.h"
#include "Unit_Helpers.h"
#include "Unit_StrCompare.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString cNoDateText = QStringLiteral("0/0/0000");

int LastSeparator(const QString& ALink) {
    return std::max(ALink.lastIndexOf(QLatin1Char('\\')), ALink.lastIndexOf(QLatin1Char('/')));
}

// One trailing separator is cut off first, so that "C:\" gives the single part "C:" without an
// empty part after it.
QStringList FolderParts(const QString& AFolder) {
    QString folder = AFolder;
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder.split(QRegularExpression(QStringLiteral("[\\\\/]")));
}

QString LocalPath(const QString& APath) {
    QString path = APath;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

TDocInfo::TDocInfo(const QString& ADocName, const QString& ADocDate, const QString& ADocLink)
    : FDocument(ADocName), FDocDate(IsValidDatum(ADocDate) ? StrToDatum(ADocDate) : cNoDocDate),
      FDocLink(ADocLink) {}

QString TDocInfo::DocDateText() const {
    return FDocDate == cNoDocDate ? QString() : DatumToStr(FDocDate);
}

namespace {
// A "|" inside a field is written as "\|", and a run of backslashes right before a "|"
// or the field's end is doubled, so that every field reads back whole. Backslashes
// elsewhere (the folders of a path) stay as they are, as lines written before read.
QString EscapeDocLinkField(const QString& AField) {
    QString out;
    out.reserve(AField.size() + 2);
    // Counts the backslashes not yet written, as only the next other character or the end tells
    // whether they must be doubled. The loop runs one step past the last character to write out a
    // run that ends the field. The field a\|b becomes a\\\|b: its backslash doubled, then one more
    // for the "|".
    qsizetype run = 0;
    for (qsizetype i = 0; i <= AField.size(); ++i) {
        const bool end = i == AField.size();
        const QChar c = end ? QChar() : AField[i];
        if (!end && c == u'\\') {
            ++run;
            continue;
        }
        const bool doubled = end || c == u'|';
        out += QString(doubled ? 2 * run : run, u'\\');
        run = 0;
        if (end) break;
        if (c == u'|') out += u'\\';
        out += c;
    }
    return out;
}

QStringList SplitDocLinkLine(const QString& ALine) {
    QStringList fields(1);
    qsizetype run = 0;
    for (qsizetype i = 0; i <= ALine.size(); ++i) {
        const bool end = i == ALine.size();
        const QChar c = end ? QChar() : ALine[i];
        if (!end && c == u'\\') {
            ++run;
            continue;
        }
        if (end || c == u'|') {
            // In a\\\|b the run is 3: half of it, rounded down to 1, is written and the odd one
            // makes the "|" plain text, which gives a\|b back. After an even run the "|" separates
            // two fields.
            const bool escaped = !end && run % 2 == 1;
            fields.back() += QString(run / 2, u'\\');
            if (escaped) {
                fields.back() += u'|';
            } else if (!end) {
                fields.append(QString());
            }
        } else {
            fields.back() += QString(run, u'\\');
            fields.back() += c;
        }
        run = 0;
    }
    return fields;
}
} // namespace

bool ParseDocLinkLine(const QString& ALine, TDocList& AList) {
    const QStringList f = SplitDocLinkLine(ALine);
    if (f.size() != 4) {
        return false;
    }
    // An empty date stays 0 and text that is no date becomes cNoDocDate. DocLinkLine writes the
    // two differently, so a save keeps them apart.
    TDate date = 0;
    if (!f[2].isEmpty() && !FileStrToDate(f[2], date)) {
        date = cNoDocDate;
    }
    AList.AddObject(f[0], std::make_unique<TDocInfo>(f[1], date, f[3]));
    return true;
}

QString DocLinkLine(const QString& AYearID, const TDocInfo& ADoc) {
    const TDate date = ADoc.DocDate();
    const QString dateText = date == 0 ? QString() : date == cNoDocDate ? cNoDateText : FileDateToStr(date);
    return QStringList{EscapeDocLinkField(AYearID), EscapeDocLinkField(ADoc.Document()), dateText,
                       EscapeDocLinkField(ADoc.DocLink())}
        .join(QLatin1Char('|'));
}

void LoadDocLinks(const QString& APath, TDocList& AList) {
    AList.Clear();
    AList.DamagedLines.clear();
    bool exists = false;
    const QString text = ReadAffairsFile(APath, exists, AList.File);
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n")))) {
        // Blank lines, such as the empty piece after the last line break, are not kept; otherwise
        // each load and save would add another.
        if (!ParseDocLinkLine(line, AList) && !line.trimmed().isEmpty()) {
            AList.DamagedLines << line;
        }
    }
}

TChangedOnDiskAnswer SaveDocLinks(const QString& APath, TDocList& AList, bool ACopyAside) {
    QString text;
    for (int i = 0; i < AList.Count(); ++i) {
        text += DocLinkLine(AList.Strings(i), *AList.Objects(i)) + QStringLiteral("\r\n");
    }
    for (const QString& line : AList.DamagedLines) {
        text += line + QStringLiteral("\r\n");
    }
    const TChangedOnDiskAnswer answer = WriteAffairsFile(
        APath, text, QStringLiteral("documenten van de algemene vergaderingen"), AList.File, ACopyAside);
    // The user kept the file on disk, so the changes made to the list in memory are dropped here.
    if (answer == TChangedOnDiskAnswer::Reload) {
        LoadDocLinks(APath, AList);
    }
    return answer;
}

QString DocLinkFileName(const QString& ALink) {
    return ALink.mid(LastSeparator(ALink) + 1);
}

QString DocLinkFolder(const QString& ALink) {
    const int at = LastSeparator(ALink);
    return at < 0 ? QString() : ALink.left(at);
}

QString CommonDocFolder(const TDocList& AList) {
    if (AList.IsEmpty()) {
        return QString();
    }
    const QString first = DocLinkFolder(AList.Objects(0)->DocLink());
    const QStringList firstParts = FolderParts(first);
    qsizetype shared = firstParts.size();
    for (int i = 1; i < AList.Count(); ++i) {
        const QStringList parts = FolderParts(DocLinkFolder(AList.Objects(i)->DocLink()));
        qsizetype n = 0;
        while (n < shared && n < parts.size() && SameText(parts[n], firstParts[n])) {
            ++n;
        }
        shared = n;
    }
    // The text of the first link up to the end of its last shared part.
    qsizetype length = -1;
    // Starts at -1 because the shared parts have one separator fewer than there are parts: "C:"
    // and "AV" give -1 + 3 + 3 = 5, the length of "C:\AV".
    for (qsizetype p = 0; p < shared; ++p) {
        length += firstParts[p].size() + 1;
    }
    return shared == 0 ? QString() : first.left(length);
}

int RelocateDocLinks(TDocList& AList, const QString& AOld, const QString& ANew) {
    int changed = 0;
    for (int i = 0; i < AList.Count(); ++i) {
        TDocInfo& doc = *AList.Objects(i);
        QString folder = DocLinkFolder(doc.DocLink());
        // An empty AOld would be found at position 0 of every folder and put ANew in front of it,
        // so it counts as not found.
        const qsizetype at = AOld.isEmpty() ? -1 : folder.indexOf(AOld);
        if (at < 0) {
            continue;
        }
        folder.replace(at, AOld.size(), ANew);
        // With AOld "C:\AV" and ANew "/data/AV", the link "C:\AV\2020\v.pdf" becomes
        // "/data/AV/2020/v.pdf". Slashes are converted after the replacement, as AOld is searched
        // for in the link as written.
        const QString moved = LocalPath(folder) + QLatin1Char('/') + DocLinkFileName(doc.DocLink());
        if (QFileInfo(moved).isFile() && moved != doc.DocLink()) {
            doc.SetDocLink(QDir::cleanPath(moved));
            ++changed;
        }
    }
    return changed;
}
