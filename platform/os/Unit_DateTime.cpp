/*
 * Converts between day serials, calendar dates and Qt's date types. Calendar work is done in whole
 * days from 1970 and shifted by kEpochOffset (-25569) to the serial's own zero day. The fraction
 * of a serial is a time of day counted away from zero, so -1.25 is 06:00 on 1899-12-29; code that
 * joins or splits date and time must keep to that. A Year of 0 from DecodeDate marks a value it
 * refused.
 */
#include "Unit_DateTime.h"

#include "Unit_Errors.h"

#include <cmath>

namespace {
// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so January and February belong to the previous year and the leap
    // day comes last.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: the month term gives 0 for March, 31 for April and 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year blocks of 146097
// days.
TYearMonthDay CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1899-12-30 counted from 1970-01-01.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);
} // namespace

bool IsLeapYear(int AYear) {
    return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
}

int DaysInMonth(int AYear, int AMonth) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (AMonth < 1 || AMonth > 12) {
        return 0;
    }
    return (AMonth == 2 && IsLeapYear(AYear)) ? 29 : days[AMonth - 1];
}

bool IsValidDate(int AYear, int AMonth, int ADay) {
    return AYear >= 1 && AYear <= 9999 && AMonth >= 1 && AMonth <= 12 && ADay >= 1 &&
           ADay <= DaysInMonth(AYear, AMonth);
}

bool TryEncodeDate(int AYear, int AMonth, int ADay, TDate& AResult) {
    if (!IsValidDate(AYear, AMonth, ADay)) {
        return false;
    }
    // 1900-01-01 becomes 2. On failure AResult is left as it was.
    AResult = static_cast<double>(DaysFromCivil(AYear, AMonth, ADay) - kEpochOffset);
    return true;
}

TDate EncodeDate(int AYear, int AMonth, int ADay) {
    TDate result = 0;
    if (!TryEncodeDate(AYear, AMonth, ADay, result)) {
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    }
    return result;
}

TYearMonthDay DecodeDate(TDateTime AValue) {
    // Also keeps the cast to an integer in range. The limit lies beyond 9999-12-31 (2958465), so a
    // year above 9999 can still come out and IncMonth checks the year itself.
    if (!std::isfinite(AValue) || std::fabs(AValue) > 3.0e6) {
        return {};
    }
    return CivilFromDays(static_cast<int64_t>(std::trunc(AValue)) + kEpochOffset);
}

TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMilliSecond) {
    return (((AHour * 60.0 + AMinute) * 60.0 + ASecond) * 1000.0 + AMilliSecond) / 86400000.0;
}

TDate DateOf(TDateTime AValue) {
    return std::trunc(AValue);
}

TDateTime IncMonth(TDateTime AValue, int AMonths) {
    TYearMonthDay ymd = DecodeDate(AValue);
    if (ymd.Year == 0) {
        return AValue;
    }
    // Counting in months carries over years: 2024-01-31 plus 1 gives 24289, which is year 2024,
    // month 2, and the day is clipped to 29.
    int64_t total = static_cast<int64_t>(ymd.Year) * 12 + (ymd.Month - 1) + AMonths;
    int year = static_cast<int>(total / 12);
    int month = static_cast<int>(total % 12) + 1;
    // A move outside years 1 to 9999 returns the value unchanged, where EncodeDate would throw.
    if (year < 1 || year > 9999) {
        return AValue;
    }
    int day = std::min(ymd.Day, DaysInMonth(year, month));
    double time = std::fabs(AValue - std::trunc(AValue));
    TDate date = EncodeDate(year, month, day);
    return date >= 0 ? date + time : date - time;
}

TDateTime FromQDateTime(const QDateTime& AValue) {
    QDate d = AValue.date();
    QTime t = AValue.time();
    TDate date = FromQDate(d);
    double time = t.msecsSinceStartOfDay() / 86400000.0;
    return date >= 0 ? date + time : date - time;
}

TDate FromQDate(const QDate& AValue) {
    // An invalid date becomes 0, but a valid one outside years 1 to 9999 makes EncodeDate throw.
    if (!AValue.isValid()) {
        return 0;
    }
    return EncodeDate(AValue.year(), AValue.month(), AValue.day());
}

QDate ToQDate(TDate AValue) {
    TYearMonthDay ymd = DecodeDate(AValue);
    return QDate(ymd.Year, ymd.Month, ymd.Day);
}

QDateTime ToQDateTime(TDateTime AValue) {
    QDate d = ToQDate(AValue);
    double frac = std::fabs(AValue - std::trunc(AValue));
    int ms = static_cast<int>(std::llround(frac * 86400000.0));
    // Rounding can reach a full day, as 0.9999999999 does; the cap keeps the time at 23:59:59.999
    // on the same date.
    if (ms >= 86400000) {
        ms = 86399999;
    }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms));
}

TDateTime Now() {
    return FromQDateTime(QDateTime::currentDateTime());
}

TDate Today() {
    return DateOf(Now());
}
