#pragma once
// Dates and times as day numbers, the way spreadsheets count them.
#include <QDateTime>
#include <cstdint>

// A date and time as a day number counted from 30 December 1899, the serial that
// spreadsheets use from March 1900 on; the fraction is the time of day. 0 = no date.
using TDateTime = double;
using TDate = double;

struct TYearMonthDay {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

bool IsLeapYear(int AYear);
int DaysInMonth(int AYear, int AMonth);
bool IsValidDate(int AYear, int AMonth, int ADay); // years 1 to 9999

// Raises EConvertError for a date outside years 1 to 9999.
TDate EncodeDate(int AYear, int AMonth, int ADay);
bool TryEncodeDate(int AYear, int AMonth, int ADay, TDate& AResult);
TYearMonthDay DecodeDate(TDateTime AValue);
TDateTime EncodeTime(int AHour, int AMinute, int ASecond, int AMilliSecond = 0);

// The whole-day part (truncated toward zero, as day serials are).
TDate DateOf(TDateTime AValue);

// AValue moved by AMonths calendar months, the day clipped to the month's length;
// the time of day is kept.
TDateTime IncMonth(TDateTime AValue, int AMonths);

TDateTime Now();
TDate Today();

TDateTime FromQDateTime(const QDateTime& AValue);
QDateTime ToQDateTime(TDateTime AValue);
TDate FromQDate(const QDate& AValue);
QDate ToQDate(TDate AValue);
