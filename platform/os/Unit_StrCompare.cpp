#include "Unit_StrCompare.h"

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }

bool IsDigit(QChar c) { return c >= '0' && c <= '9'; }

QChar Fold(QChar c) { return c.toCaseFolded(); }
} // namespace

int CompareText(const QString& A, const QString& B) {
    return Sign(QString::compare(A.toCaseFolded(), B.toCaseFolded(), Qt::CaseSensitive));
}

bool SameText(const QString& A, const QString& B) { return CompareText(A, B) == 0; }

int CompareStr(const QString& A, const QString& B) { return Sign(QString::compare(A, B, Qt::CaseSensitive)); }

bool ContainsText(const QString& AText, const QString& ASub) {
    return AText.toCaseFolded().contains(ASub.toCaseFolded());
}

int CompareNaturalText(const QString& A, const QString& B) {
    int i = 0;
    int j = 0;
    const int na = A.size();
    const int nb = B.size();
    int zeroTie = 0; // first difference in leading zeros, used only when all else is equal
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
            return ca < cb ? -1 : 1;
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
    if (zeroTie != 0) {
        return zeroTie;
    }
    return CompareStr(A, B);
}
