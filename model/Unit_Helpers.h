#pragma once
// Dates, amounts and texts converted as the whole program converts them.
#include "UnitConstants.h"

#include <QString>
#include <QStringList>
#include <optional>

// Dates, amounts and texts as the whole program converts them, on AppLocale().

// Dates -------------------------------------------------------------------------
// 0 for a blank text; otherwise day, month and year in the locale's order with "/"
// between them. Raises EConvertError for a text that is not a date.
TDate StrToDatum(const QString& AText);
// Empty for 0; otherwise the locale's short date with "/" (so it always reads back).
QString DatumToStr(TDate ADate);
bool IsValidDatum(const QString& AText);
inline bool IsDatum(const QString& AText) {
    return IsValidDatum(AText);
}
// -1, 0 or 1 by calendar day; the time of day is ignored.
int CompareDatum(TDate A, TDate B);
// Whole days from AFrom to ATo (negative when ATo lies before AFrom). For a date in
// the past the years, months and days are those of the mirrored span, negated.
int64_t YearsMonthsDaysBetween(int& AYears, int& AMonths, int& ADays, TDate AFrom, TDate ATo);
// yyyymmddhhnnss of the local clock.
QString GetTimeStamp();

// Amounts -----------------------------------------------------------------------
// Never raises: a text that is not an amount gives 0 and, when it was not empty,
// the message "Conversion error for Currency " + the text.
Currency StrToBedrag(const QString& AText);
// The same reading without a word: false (and 0) for a text that is not an amount; an
// empty one is 0.
bool TryStrToBedrag(const QString& AText, Currency& AResult);
bool HasCurrencySymbol(const QString& AText);
bool IsValidFloatStr(const QString& AText);
// The amount with two decimals and the locale's separators ("1.234,56").
QString BedragToStr(Currency AValue, int ADecimals = 2);
// As BedragToStr, with the locale's currency symbol in its place ("€ 1.234,56").
QString BedragToCurrStr(Currency AValue);
// What a field that showed AStored as currency text holds when the user left ATyped in it:
// AStored itself while ATyped is the amount as shown (a stored amount may have more decimals
// than the field shows), ATyped otherwise.
Currency TypedOrStored(Currency AStored, Currency ATyped);
// The amount as an amount editor shows it: the locale's decimal separator, no grouping
// and no symbol ("1234,56").
QString BedragToEditStr(Currency AValue, int ADecimals = 2);

// Account numbers and texts ---------------------------------------------------
QString RemoveSpaces(const QString& AText);
QString FormatIBAN(const QString& AText);
// A number's text without its leading zeros; a zero that is the number ("0", "0,5") stays.
QString StripLeadingZeros(const QString& AText);
bool IsAllDigits(const QString& AText);
QString PunctuationToSpaces(const QString& AText);
// No value (nil) for a blank text.
std::optional<QStringList> SplitWords(const QString& AText, int AMinLength, bool AStripPunctuation);
bool MatchWords(const QString& AWords, const QString& AText, bool AMatchAll);
void SortDelimitedText(const QString& AText, QChar ADelimiter, QString& AResult);
QString ColumnNumberToLetters(int ANumber);
QString FileNameFromPath(const QString& APath);
// Every address of the text (split on "," or ";" as the mail client does) passes the
// rule the message builder sends by; at least one address.
bool IsValidMailAddress(const QString& AText);

// Files -----------------------------------------------------------------------
// Deletes the files directly in AFolder older than AMonths months whose extension
// equals AExt (case ignored, when given) and whose name contains ANamePart (when given).
void DeleteOldFiles(const QString& AFolder, int AMonths, const QString& AExt, const QString& ANamePart);

// Sort comparisons ---------------------------------------------------------------
int CompareNatural(const QString& A, const QString& B);
int CompareOnDate(const QString& A, const QString& B);
int CompareVerrichtingen(const TVerrichting& A, const TVerrichting& B);
int CompareVerrichtingenInList(const TVerrichting* A, const TVerrichting* B);
