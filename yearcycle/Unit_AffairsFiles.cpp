/*
 * Reads and writes small text files as a whole, and turns dates into text and back in one form
 * that does not depend on the machine's settings. TFileAsRead links a read to a later write: the
 * read stores the bytes it found, the write consults them before it replaces the file and then
 * stores the bytes it wrote, so one object serves a series of writes. The date-and-time functions
 * leave the day to the date functions, so both share one form.
 */
#include "Unit_AffairsFiles.h"

#include "Unit_Errors.h"
#include "Unit_IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

QString ReadAffairsFile(const QString& APath, bool& AExists, TFileAsRead& AFile) {
    QFile file(APath);
    AExists = file.exists();
    if (!AExists) {
        // The absence is recorded too, so AFile describes this path even when there was nothing to
        // read.
        AFile.Read(APath, QByteArray(), false);
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMervaloError(FileReadFailure(APath, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    AFile.Read(APath, bytes);
    return DecodeIniText(bytes);
}

TChangedOnDiskAnswer WriteAffairsFile(const QString& APath, const QString& AText, const QString& ALost,
                                      TFileAsRead& AFile, bool ACopyAside) {
    const TChangedOnDiskAnswer answer =
        AFile.Names(APath) ? AnswerBeforeWrite(AFile, {ALost}) : TChangedOnDiskAnswer::Replace;
    if (answer != TChangedOnDiskAnswer::Replace) {
        return answer;
    }
    const QString& path = APath;
    const QByteArray bytes = AText.toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw EMervaloError(FileWriteFailure(path, file.errorString()));
    }
    // The result is not tested here: QSaveFile remembers a write error and commit then fails.
    file.write(bytes);
    // The old file is copied aside before the new one takes its place.
    if (ACopyAside && QFileInfo::exists(path)) {
        const QString backup = path + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so the earlier backup has to go first.
        QFile::remove(backup);
        if (!QFile::copy(path, backup)) {
            // Without a backup the old file must stay: after cancelWriting the commit below
            // returns false and the failure is raised.
            file.cancelWriting();
        }
    }
    if (!file.commit()) {
        throw EMervaloError(FileWriteFailure(path, file.errorString()));
    }
    AFile.Read(path, bytes);
    return answer;
}

QString FileDateToStr(TDate ADate) {
    const TYearMonthDay ymd = DecodeDate(ADate);
    return QStringLiteral("%1/%2/%3").arg(ymd.Day).arg(ymd.Month).arg(ymd.Year, 4, 10, QLatin1Char('0'));
}

bool FileStrToDate(const QString& AText, TDate& ADate) {
    // Only the digits are bounded here; 31/2/2024 matches and is left to TryEncodeDate.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(AText);
    return m.hasMatch() &&
           TryEncodeDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(), ADate);
}

QString FileDateTimeToStr(TDateTime AValue) {
    const TDate day = std::floor(AValue);
    QString text = FileDateToStr(day);
    // Rounded to whole seconds: a fraction of 0.25 gives 21600, written as " 6:00:00".
    const int seconds = static_cast<int>(std::llround((AValue - day) * 86400.0));
    if (seconds > 0 && seconds < 86400) {
        text += QStringLiteral(" %1:%2:%3")
                    .arg(seconds / 3600)
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

bool FileStrToDateTime(const QString& AText, TDateTime& AValue) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\S+)(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(AText);
    TDate day = 0;
    if (!m.hasMatch() || !FileStrToDate(m.captured(1), day)) {
        return false;
    }
    TDateTime time = 0;
    if (m.hasCaptured(2)) {
        const int h = m.captured(2).toInt();
        const int n = m.captured(3).toInt();
        // Seconds left out count as 0, so "9:05" reads as 9:05:00.
        const int s = m.hasCaptured(4) ? m.captured(4).toInt() : 0;
        if (h > 23 || n > 59 || s > 59) {
            return false;
        }
        time = EncodeTime(h, n, s);
    }
    AValue = day + time;
    return true;
}
