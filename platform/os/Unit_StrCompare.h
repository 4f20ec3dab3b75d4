#pragma once
// Text comparisons that depend neither on ICU nor on the machine's locale.
#include <QString>

// Text comparisons whose results depend on neither ICU nor the machine's locale: one order
// for every list of the program. Symbols and blanks come before digits, digits before
// letters; letters compare without their accents and case first, as a Belgian reader
// orders names ("Émile" before "Zeno"); only texts equal so are ordered by their accents
// ("Emile" before "Émile") and then, where case counts, lower case before upper case.

// Case-insensitive order on Unicode case folding ("Privé" equals "PRIVÉ").
int CompareText(const QString& A, const QString& B);
bool SameText(const QString& A, const QString& B);

// Case-sensitive order: the same, then case (lower first), then code units, so that only
// identical texts are equal.
int CompareStr(const QString& A, const QString& B);

// Natural ("logical") order as a file manager sorts names: runs of digits compare by
// their value, everything else without regard to letter case ("A9" < "A10").
// Equal values with different leading zeros and texts differing only in case are
// ordered deterministically after that, so the order is total.
int CompareNaturalText(const QString& A, const QString& B);

// True when AText contains ASub, letter case ignored.
bool ContainsText(const QString& AText, const QString& ASub);
