#include "Unit_BaseStringList.h"

namespace {
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Symbols and blanks, then digits, then letters.
int CharClass(QChar c) {
    if (c.isLetter()) {
        return 2;
    }
    return c.isDigit() ? 1 : 0;
}

int CompareChars(QChar a, QChar b) {
    const int ca = CharClass(a);
    const int cb = CharClass(b);
    if (ca != cb) {
        return ca < cb ? -1 : 1;
    }
    return Sign(static_cast<int>(a.unicode()) - static_cast<int>(b.unicode()));
}

// Lower case before upper case; other characters rank with lower case.
int CaseRank(QChar c) {
    return c.isUpper() ? 1 : 0;
}
} // namespace

int CompareCollatedText(const QString& A, const QString& B) {
    const QString a = A.toCaseFolded();
    const QString b = B.toCaseFolded();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (int r = CompareChars(a[i], b[i])) {
            return r;
        }
    }
    return Sign(static_cast<int>(a.size() - b.size()));
}

int CompareCollatedStr(const QString& A, const QString& B) {
    if (int r = CompareCollatedText(A, B)) {
        return r;
    }
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (A[i] == B[i]) {
            continue;
        }
        if (CaseRank(A[i]) != CaseRank(B[i])) {
            return CaseRank(A[i]) < CaseRank(B[i]) ? -1 : 1;
        }
        return A[i] < B[i] ? -1 : 1;
    }
    return Sign(static_cast<int>(A.size() - B.size()));
}

QString ListIndexErrorText(int AIndex) {
    return QStringLiteral("List index out of bounds (%1)").arg(AIndex);
}
