#include "Unit_StrCompare.h"

#include <algorithm>

namespace {

bool IsDigit(QChar c) { return c >= '0' && c <= '9'; }

QChar Fold(QChar c) { return c.toCaseFolded(); }

// The letter without its accent ("É" gives "E"); other characters as they are.
QChar Base(QChar c) {
    if (c.unicode() < 0x80 || c.decompositionTag() != QChar::Canonical) {
        return c;
    }
    const QString parts = c.decomposition();
    return parts.isEmpty() ? c : parts.at(0);
}

// Letters compare without their accents first, as a reader expects ("Émile" before
// "Zeno"); of texts equal so, the first accent that differs decides ("Emile" before
// "Émile"). The texts are compared as given (fold them first for a comparison that
// ignores letter case).
int CompareAccentsLast(const QString& A, const QString& B) {
    const qsizetype n = std::min(A.size(), B.size());
    int accentTie = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar a = A[i];
        const QChar b = B[i];
        if (a == b) {
            continue;
        }
        const QChar ba = Base(a);
        const QChar bb = Base(b);
        if (ba != bb) {
            return ba < bb ? -1 : 1;
        }
        if (accentTie == 0) {
            accentTie = a < b ? -1 : 1;
        }
    }
    if (A.size() != B.size()) {
        return A.size() < B.size() ? -1 : 1;
    }
    return accentTie;
}
} // namespace

int CompareText(const QString& A, const QString& B) {
    return CompareAccentsLast(A.toCaseFolded(), B.toCaseFolded());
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

int CompareStr(const QString& A, const QString& B) { return CompareAccentsLast(A, B); }

bool ContainsText(const QString& AText, const QString& ASub) {
    return AText.toCaseFolded().contains(ASub.toCaseFolded());
}

int CompareNaturalText(const QString& A, const QString& B) {
    int i = 0;
    int j = 0;
    const int na = A.size();
    const int nb = B.size();
    int zeroTie = 0; // first difference in leading zeros, used only when all else is equal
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
        QChar ca = Fold(A[i]);
        QChar cb = Fold(B[j]);
        if (ca != cb) {
            const QChar ba = Base(ca);
            const QChar bb = Base(cb);
            if (ba != bb) {
                return ba < bb ? -1 : 1;
            }
            if (accentTie == 0) {
                accentTie = ca < cb ? -1 : 1;
            }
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
