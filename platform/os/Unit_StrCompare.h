#pragma once
#include <QString>

// Text comparisons whose results depend on neither ICU nor the machine's locale. Letters
// compare without their accents first, as a Belgian reader orders names ("Émile" before
// "Zeno"), and only texts equal so are ordered by their accents ("Emile" before "Émile").

// Case-insensitive order on Unicode case folding ("Privé" equals "PRIVÉ").
int CompareText(const QString& A, const QString& B);
bool SameText(const QString& A, const QString& B);

// Case-sensitive order: accents second, then code units.
int CompareStr(const QString& A, const QString& B);

// Natural ("logical") order as a file manager sorts names: runs of digits compare by
// their value, everything else without regard to letter case ("A9" < "A10").
// Equal values with different leading zeros and texts differing only in case are
// ordered deterministically after that, so the order is total.
int CompareNaturalText(const QString& A, const QString& B);

// True when AText contains ASub, letter case ignored.
bool ContainsText(const QString& AText, const QString& ASub);
