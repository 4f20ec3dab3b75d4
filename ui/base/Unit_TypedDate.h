#pragma once
// What a date typed into a date field means, without the field.
#include <QDate>
#include <QString>

#include <optional>

// The date ATyped stands for, typed the way it is read: day, month and year with "/"
// between them ("20/06/2025", "3/2/2025"), or the digits alone ("20062025", "200625").
// A part left out is taken from AShown, the date the field showed ("3/2" is the 3rd of
// February of its year, "20" the 20th of its month); a two-digit year is in this century.
// Empty when the text is no date: 31/2, a month 13, letters, a part too long.
std::optional<QDate> DateAsTyped(const QString& ATyped, const QDate& AShown);

// ATyped holds a whole date and nothing more can be typed after it: three parts with a
// four-digit year, or eight digits.
bool DateTypedWhole(const QString& ATyped);
