/*
 * Checks dates kept as day numbers counted from 30 December 1899, their month arithmetic and their
 * conversion to and from Qt.
 */
#include "Unit_DateTime.h"
#include "Unit_Errors.h"

#include "GTestQt.h"

TEST(DateTime, SerialsMatchSpreadsheetDates) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 3, 1), 61);
    EXPECT_EQ(EncodeDate(2024, 3, 5), 45356);
    // The fraction is the time of day, here 18:00, and must not move the date.
    TYearMonthDay ymd = DecodeDate(45356.75);
    EXPECT_EQ(ymd.Year, 2024);
    EXPECT_EQ(ymd.Month, 3);
    EXPECT_EQ(ymd.Day, 5);
    EXPECT_THROW(EncodeDate(2024, 2, 30), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
}

TEST(DateTime, IncMonthClipsTheDay) {
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 31), -1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2023, 12, 15), 14), EncodeDate(2025, 2, 15));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 15), -13), EncodeDate(2022, 12, 15));
}

TEST(DateTime, QtRoundTrip) {
    QDateTime dt(QDate(2026, 12, 15), QTime(18, 30, 0));
    // 18:30 is 0.7708333... of a day, which a binary fraction cannot hold exactly, so the way back
    // has to round to the same moment.
    EXPECT_EQ(ToQDateTime(FromQDateTime(dt)), dt);
    // An invalid date gives 0, the same number as 30 December 1899.
    EXPECT_EQ(FromQDate(QDate()), 0);
}
