/*
 * Compares two rows cell by cell; when all shared cells tie, the row with fewer cells comes first.
 */
#include "Unit_RowOrder.h"

#include "Unit_StrCompare.h"

#include <algorithm>

bool RowTextLess(const QStringList& A, const QStringList& B) {
    const int n = std::min(A.size(), B.size());
    for (int i = 0; i < n; ++i) {
        const int c = CompareText(A[i], B[i]);
        if (c != 0) {
            return c < 0;
        }
    }
    return A.size() < B.size();
}
