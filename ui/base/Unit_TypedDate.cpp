/*
 * Turns a day typed in short form into a date, borrowing a missing month or year from the date
 * already shown. DateAsTyped splits the text, checks the digits and lets QDate judge the result,
 * while DateTypedWhole looks only at lengths and says nothing of validity.
 */
#include "Unit_TypedDate.h"

#include <QStringList>

namespace {
// Empty text passes, so an absent month or year gets through to be filled in later.
bool AllDigits(const QString& AText) {
    for (const QChar c : AText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// A year as typed: four digits, or two for this century; empty keeps the shown one.
std::optional<int> TypedYear(const QString& AText, int AShown) {
    if (AText.isEmpty()) {
        return AShown;
    }
    if (AText.size() == 4) {
        return AText.toInt();
    }
    if (AText.size() == 2) {
        return 2000 + AText.toInt();
    }
    return std::nullopt;
}
} // namespace

std::optional<QDate> DateAsTyped(const QString& ATyped, const QDate& AShown) {
    const QString typed = ATyped.trimmed();
    QString day;
    QString month;
    QString year;
    if (typed.contains(QLatin1Char('/'))) {
        const QStringList parts = typed.split(QLatin1Char('/'));
        if (parts.size() > 3) {
            return std::nullopt;
        }
        day = parts[0];
        // value() gives an empty string for an absent part, so 5/3 keeps the shown year.
        month = parts.value(1);
        year = parts.value(2);
        if (day.size() > 2 || month.size() > 2) {
            return std::nullopt;
        }
    } else {
        switch (typed.size()) {
        case 1:
        case 2:
            day = typed;
            break;
        case 4:
        case 6:
        case 8:
            // 020124 splits into 02, 01 and 24, giving 2 January 2024; four digits leave the year
            // empty.
            day = typed.left(2);
            month = typed.mid(2, 2);
            year = typed.mid(4);
            break;
        default:
            return std::nullopt;
        }
    }
    if (day.isEmpty() || !AllDigits(day) || !AllDigits(month) || !AllDigits(year)) {
        return std::nullopt;
    }
    const std::optional<int> y = TypedYear(year, AShown.year());
    if (!y) {
        return std::nullopt;
    }
    // An impossible day such as 3102 ends as nullopt here.
    const QDate date(*y, month.isEmpty() ? AShown.month() : month.toInt(), day.toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

bool DateTypedWhole(const QString& ATyped) {
    const QStringList parts = ATyped.split(QLatin1Char('/'));
    if (parts.size() == 1) {
        // The text is not trimmed, so a space counts towards the eight.
        return ATyped.size() == 8;
    }
    return parts.size() == 3 && parts[2].size() == 4;
}
