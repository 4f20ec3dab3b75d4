#include "Unit_BaseStringList.h"

// The program's one comparison; the register lists only name it after their case rule.
int CompareCollatedText(const QString& A, const QString& B) {
    return CompareText(A, B);
}

int CompareCollatedStr(const QString& A, const QString& B) {
    return CompareStr(A, B);
}

QString ListIndexErrorText(int AIndex) {
    return QStringLiteral("List index out of bounds (%1)").arg(AIndex);
}
