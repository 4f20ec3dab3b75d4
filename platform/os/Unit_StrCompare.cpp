#include "Unit_StrCompare.h"

#include <algorithm>

namespace {

bool IsDigit(QChar c) {
    return c >= '0' && c <= '9';
}

QChar Fold(QChar c) {
    return c.toCaseFolded();
}

// The letter without its accent ("É" gives "E"); other characters as they are.
QChar Base(QChar c) {
    if (c.unicode() < 0x80 || c.decompositionTag() != QChar::Canonical) {
        return c;
    }
    const QString parts = c.decomposition();
    return parts.isEmpty() ? c : parts.at(0);
}

// Symbols and blanks before digits before letters, as a regional ordering has it.
int CharClass(QChar c) {
    if (c.isLetter()) {
        return 2;
    }
    return c.isDigit() ? 1 : 0;
}

// The first level of the one comparison: class, then the letter without accent or case.
int CompareLetters(QChar a, QChar b) {
    const int ca = CharClass(a);
    const int cb = CharClass(b);
    if (ca != cb) {
        return ca < cb ? -1 : 1;
    }
    const QChar ba = Base(Fold(a));
    const QChar bb = Base(Fold(b));
    return ba == bb ? 0 : (ba < bb ? -1 : 1);
}

// Lower case before upper case; other characters rank with lower case.
int CaseRank(QChar c) {
    return c.isUpper() ? 1 : 0;
}

// The later levels, used only between texts equal at the first: the first accent that
// differs ("Emile" before "Emile" with an accent), then, where case counts, the first
// difference in case (lower first) and at last the code units, so only identical texts
// are equal.
int CompareTies(const QString& A, const QString& B, bool ACaseSensitive) {
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar a = Fold(A[i]);
        const QChar b = Fold(B[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    if (!ACaseSensitive) {
        return 0;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (CaseRank(A[i]) != CaseRank(B[i])) {
            return CaseRank(A[i]) < CaseRank(B[i]) ? -1 : 1;
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (A[i] != B[i]) {
            return A[i] < B[i] ? -1 : 1;
        }
    }
    return 0;
}

// The one comparison of texts in the program.
int Collate(const QString& A, const QString& B, bool ACaseSensitive) {
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (const int r = CompareLetters(A[i], B[i])) {
            return r;
        }
    }
    if (A.size() != B.size()) {
        return A.size() < B.size() ? -1 : 1;
    }
    return CompareTies(A, B, ACaseSensitive);
}
} // namespace

int CompareText(const QString& A, const QString& B) {
    return Collate(A, B, false);
}

bool SameText(const QString& A, const QString& B) {
    // Plain ASCII texts are compared letter by letter, without folded copies: a register
    // look-up compares one text with many keys. Any other letter takes the full rule.
    if (A.size() == B.size()) {
        qsizetype i = 0;
        for (; i < A.size(); ++i) {
            const char16_t a = A[i].unicode();
            const char16_t b = B[i].unicode();
            if (a >= 0x80 || b >= 0x80) {
                break;
            }
            const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; };
            if (lower(a) != lower(b)) {
                return false;
            }
        }
        if (i == A.size()) {
            return true;
        }
    }
    return CompareText(A, B) == 0;
}

int CompareStr(const QString& A, const QString& B) {
    return Collate(A, B, true);
}

bool ContainsText(const QString& AText, const QString& ASub) {
    return AText.toCaseFolded().contains(ASub.toCaseFolded());
}

int CompareNaturalText(const QString& A, const QString& B) {
    int i = 0;
    int j = 0;
    const int na = A.size();
    const int nb = B.size();
    int zeroTie = 0;   // first difference in leading zeros, used only when all else is equal
    int accentTie = 0; // first difference in accents, used only when the letters are equal
    while (i < na && j < nb) {
        if (IsDigit(A[i]) && IsDigit(B[j])) {
            int si = i;
            int sj = j;
            while (si < na && A[si] == '0') {
                ++si;
            }
            while (sj < nb && B[sj] == '0') {
                ++sj;
            }
            int ei = si;
            int ej = sj;
            while (ei < na && IsDigit(A[ei])) {
                ++ei;
            }
            while (ej < nb && IsDigit(B[ej])) {
                ++ej;
            }
            int lenA = ei - si;
            int lenB = ej - sj;
            if (lenA != lenB) {
                return lenA < lenB ? -1 : 1;
            }
            for (int k = 0; k < lenA; ++k) {
                if (A[si + k] != B[sj + k]) {
                    return A[si + k] < B[sj + k] ? -1 : 1;
                }
            }
            if (zeroTie == 0 && (si - i) != (sj - j)) {
                zeroTie = (si - i) < (sj - j) ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        if (const int r = CompareLetters(A[i], B[j])) {
            return r;
        }
        const QChar ca = Fold(A[i]);
        const QChar cb = Fold(B[j]);
        if (ca != cb && accentTie == 0) {
            accentTie = ca < cb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < na) {
        return 1;
    }
    if (j < nb) {
        return -1;
    }
    if (accentTie != 0) {
        return accentTie;
    }
    if (zeroTie != 0) {
        return zeroTie;
    }
    return CompareStr(A, B);
}
