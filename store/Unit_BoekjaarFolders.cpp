/*
 * Turns the subfolder names of an association's folder into periods and keeps those found among
 * its fiscal years. A name must first have the right form, then both halves must be real dates,
 * and only then is the period looked up in the year list.
 */
#include "Unit_BoekjaarFolders.h"

#include "Unit_VME.h"

#include <QDir>
#include <QRegularExpression>

bool IsBoekjaarFolderName(const QString& AName) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{8}-[0-9]{8}$"));
    // The length test is needed because $ also matches before a final line break, which would let
    // an 18-character name through.
    return AName.length() == 17 && pattern.match(AName).hasMatch();
}

namespace {
bool DateOfDigits(QStringView ADigits, TDate& ADate) {
    return TryEncodeDate(ADigits.mid(0, 4).toInt(), ADigits.mid(4, 2).toInt(), ADigits.mid(6, 2).toInt(),
                         ADate);
}
} // namespace

bool BoekjaarFolderPeriod(const QString& AName, TDate& ABegin, TDate& AEnd) {
    if (!IsBoekjaarFolderName(AName)) {
        return false;
    }
    const QStringView name(AName);
    // In "20250101-20251231" the dates start at positions 0 and 9, past the hyphen. ABegin may
    // already be set when the end date fails, so the outputs count only on true.
    return DateOfDigits(name.mid(0, 8), ABegin) && DateOfDigits(name.mid(9, 8), AEnd);
}

QStringList MatchBoekjaarFolders(const QString& AVMEFolder, const TVME& AVME) {
    QStringList labels;
    const QStringList folders = QDir(AVMEFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        TBoekjaar period;
        TDate begin = 0;
        TDate end = 0;
        if (!BoekjaarFolderPeriod(folder, begin, end)) {
            continue;
        }
        period.SetOVRDate(begin);
        period.SetAFSDate(end);
        if (AVME.BoekjaarInList(period, -1) >= 0) {
            labels << period.BoekJaarAsString(1);
        }
    }
    return labels;
}
