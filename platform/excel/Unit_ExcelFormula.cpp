#include "Unit_XlsxModel.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <unordered_map>

// Formulas: a tokenizer shared by the rewriting functions (structured-reference
// forms, copies, inserted and deleted rows and columns) and a small evaluator that
// computes the cached values a spreadsheet program would show.

namespace {

// ---------------------------------------------------------------- tokens

enum TTokKind {
    tkNumber,
    tkString,
    tkBool,
    tkError,
    tkRef,
    tkStruct,
    tkFunc,
    tkName,
    tkOp,
    tkLParen,
    tkRParen,
    tkComma,
    tkSpace,
    tkBad
};

enum TItem { itData, itThisRow, itHeaders, itAll, itTotals };

struct TToken {
    TTokKind Kind = tkBad;
    int Start = 0, Len = 0;
    QString Text;
    // References
    QString Sheet; // as written, unquoted; empty: the formula's own sheet
    bool HasSheet = false;
    int R1 = 0, C1 = 0, R2 = 0, C2 = 0;
    bool AR1 = false, AC1 = false, AR2 = false, AC2 = false;
    bool WholeColumns = false, WholeRows = false, IsRange = false;
    // Structured references
    QString Table; // empty: the table the formula stands in
    QString Col1, Col2;
    TItem Item = itData;
    double Number = 0;
};

bool IsIdentStart(QChar C) {
    return C.isLetter() || C == QLatin1Char('_') || C == QLatin1Char('\\');
}
bool IsIdentChar(QChar C) {
    return C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('.') || C == QLatin1Char('\\');
}

// "$AB$12" at I: column letters and row digits with their $ marks.
bool LexCellPart(const QString& S, int& I, int* ARow, bool* AAbsRow, int* AColumn, bool* AAbsColumn) {
    int J = I;
    bool AbsC = false, AbsR = false;
    if (J < S.size() && S[J] == QLatin1Char('$')) {
        AbsC = true;
        ++J;
    }
    int Col = 0, Letters = 0;
    while (J < S.size() && S[J].toUpper() >= QLatin1Char('A') && S[J].toUpper() <= QLatin1Char('Z') &&
           Letters < 4) {
        Col = Col * 26 + (S[J].toUpper().unicode() - 'A' + 1);
        ++J;
        ++Letters;
    }
    if (AColumn && (Letters == 0 || Col > MaxExcelColumns)) return false;
    if (!AColumn && Letters) return false;
    if (!AColumn) AbsR = AbsC, AbsC = false;
    if (ARow) {
        if (AColumn && J < S.size() && S[J] == QLatin1Char('$')) {
            AbsR = true;
            ++J;
        }
        int Row = 0, Digits = 0;
        while (J < S.size() && S[J].isDigit() && Digits < 8) {
            Row = Row * 10 + S[J].digitValue();
            ++J;
            ++Digits;
        }
        if (Digits == 0 || Row < 1 || Row > MaxExcelRows) return false;
        *ARow = Row;
        if (AAbsRow) *AAbsRow = AbsR;
    }
    if (AColumn) {
        *AColumn = Col;
        if (AAbsColumn) *AAbsColumn = AbsC;
    }
    I = J;
    return true;
}

// A reference after an optional sheet prefix: A1, A1:B2, A:B, 1:2.
bool LexRef(const QString& S, int I, TToken& T) {
    int J = I;
    int R1 = 0, C1 = 0, R2 = 0, C2 = 0;
    bool AR1 = false, AC1 = false, AR2 = false, AC2 = false;
    auto EndsOk = [&](int K) {
        return K >= S.size() || (!IsIdentChar(S[K]) && S[K] != QLatin1Char('(') && S[K] != QLatin1Char('[') &&
                                 S[K] != QLatin1Char('!'));
    };
    int K = J;
    if (LexCellPart(S, K, &R1, &AR1, &C1, &AC1)) {
        int M = K;
        if (M < S.size() && S[M] == QLatin1Char(':')) {
            ++M;
            if (LexCellPart(S, M, &R2, &AR2, &C2, &AC2) && EndsOk(M)) {
                T.R1 = R1, T.C1 = C1, T.R2 = R2, T.C2 = C2, T.AR1 = AR1, T.AC1 = AC1, T.AR2 = AR2,
                T.AC2 = AC2;
                T.IsRange = true;
                T.Len = M - T.Start;
                return true;
            }
        }
        if (EndsOk(K)) {
            T.R1 = T.R2 = R1, T.C1 = T.C2 = C1, T.AR1 = T.AR2 = AR1, T.AC1 = T.AC2 = AC1;
            T.Len = K - T.Start;
            return true;
        }
    }
    // Whole columns "A:C"
    K = J;
    if (LexCellPart(S, K, nullptr, nullptr, &C1, &AC1) && K < S.size() && S[K] == QLatin1Char(':')) {
        int M = K + 1;
        if (LexCellPart(S, M, nullptr, nullptr, &C2, &AC2) && EndsOk(M)) {
            T.R1 = 1, T.R2 = MaxExcelRows, T.C1 = C1, T.C2 = C2, T.AC1 = AC1, T.AC2 = AC2,
            T.AR1 = T.AR2 = true;
            T.WholeColumns = T.IsRange = true;
            T.Len = M - T.Start;
            return true;
        }
    }
    // Whole rows "2:5"
    K = J;
    if (LexCellPart(S, K, &R1, &AR1, nullptr, nullptr) && K < S.size() && S[K] == QLatin1Char(':')) {
        int M = K + 1;
        if (LexCellPart(S, M, &R2, &AR2, nullptr, nullptr) && EndsOk(M)) {
            T.R1 = R1, T.R2 = R2, T.C1 = 1, T.C2 = MaxExcelColumns, T.AR1 = AR1, T.AR2 = AR2,
            T.AC1 = T.AC2 = true;
            T.WholeRows = T.IsRange = true;
            T.Len = M - T.Start;
            return true;
        }
    }
    return false;
}

QString UnescapeName(const QString& AName) {
    QString Result;
    for (int I = 0; I < AName.size(); ++I) {
        if (AName[I] == QLatin1Char('\'') && I + 1 < AName.size()) ++I;
        Result += AName[I];
    }
    return Result;
}

// The inside of a structured reference's brackets.
bool ParseStructInner(const QString& AInner, TToken& T) {
    QString Inner = AInner.trimmed();
    auto ItemOf = [](const QString& AText, TItem& AItem) {
        const QString U = AText.trimmed().toLower();
        if (U == QLatin1String("#this row"))
            AItem = itThisRow;
        else if (U == QLatin1String("#data"))
            AItem = itData;
        else if (U == QLatin1String("#headers"))
            AItem = itHeaders;
        else if (U == QLatin1String("#all"))
            AItem = itAll;
        else if (U == QLatin1String("#totals"))
            AItem = itTotals;
        else
            return false;
        return true;
    };
    if (Inner.startsWith(QLatin1Char('@'))) {
        T.Item = itThisRow;
        Inner = Inner.mid(1).trimmed();
        if (Inner.startsWith(QLatin1Char('[')))
            return ParseStructInner(Inner, T) && (T.Item = itThisRow, true);
        T.Col1 = T.Col2 = UnescapeName(Inner);
        return true;
    }
    if (!Inner.startsWith(QLatin1Char('['))) {
        if (ItemOf(Inner, T.Item)) return true;
        T.Col1 = T.Col2 = UnescapeName(Inner);
        return true;
    }
    // A list of bracketed parts: [#This Row],[Col] or [A]:[B]
    QStringList Parts;
    QList<QChar> Separators;
    int I = 0;
    while (I < Inner.size()) {
        while (I < Inner.size() && Inner[I].isSpace())
            ++I;
        if (I >= Inner.size()) break;
        if (Inner[I] != QLatin1Char('[')) return false;
        int J = I + 1;
        QString Part;
        while (J < Inner.size() && Inner[J] != QLatin1Char(']')) {
            if (Inner[J] == QLatin1Char('\'') && J + 1 < Inner.size()) ++J;
            Part += Inner[J++];
        }
        if (J >= Inner.size()) return false;
        Parts.append(Part);
        I = J + 1;
        while (I < Inner.size() && Inner[I].isSpace())
            ++I;
        if (I < Inner.size()) {
            if (Inner[I] != QLatin1Char(',') && Inner[I] != QLatin1Char(':')) return false;
            Separators.append(Inner[I]);
            ++I;
        }
    }
    QStringList Columns;
    for (int K = 0; K < Parts.size(); ++K) {
        TItem Item;
        if (Parts[K].startsWith(QLatin1Char('#'))) {
            if (!ItemOf(Parts[K], Item)) return false;
            T.Item = Item;
        } else
            Columns.append(Parts[K]);
    }
    if (Columns.size() > 2) return false;
    if (!Columns.isEmpty()) {
        T.Col1 = Columns.first();
        T.Col2 = Columns.last();
    }
    return true;
}

std::vector<TToken> Tokenize(const QString& S) {
    std::vector<TToken> Tokens;
    int I = 0;
    while (I < S.size()) {
        TToken T;
        T.Start = I;
        const QChar C = S[I];
        if (C.isSpace()) {
            int J = I;
            while (J < S.size() && S[J].isSpace())
                ++J;
            T.Kind = tkSpace;
            T.Len = J - I;
        } else if (C == QLatin1Char('"')) {
            int J = I + 1;
            QString Text;
            bool Closed = false;
            while (J < S.size()) {
                if (S[J] == QLatin1Char('"')) {
                    if (J + 1 < S.size() && S[J + 1] == QLatin1Char('"')) {
                        Text += QLatin1Char('"');
                        J += 2;
                        continue;
                    }
                    Closed = true;
                    ++J;
                    break;
                }
                Text += S[J++];
            }
            T.Kind = Closed ? tkString : tkBad;
            T.Text = Text;
            T.Len = J - I;
        } else if (C == QLatin1Char('#')) {
            static const char* const Errors[] = {"#N/A",   "#REF!", "#DIV/0!", "#VALUE!",
                                                 "#NAME?", "#NUM!", "#NULL!"};
            T.Kind = tkBad;
            T.Len = 1;
            for (const char* E : Errors)
                if (S.mid(I, int(strlen(E))).compare(QLatin1String(E), Qt::CaseInsensitive) == 0) {
                    T.Kind = tkError;
                    T.Text = QLatin1String(E);
                    T.Len = int(strlen(E));
                }
        } else if (C.isDigit() || (C == QLatin1Char('.') && I + 1 < S.size() && S[I + 1].isDigit())) {
            if (LexRef(S, I, T) && T.WholeRows) {
                T.Kind = tkRef;
            } else {
                int J = I;
                while (J < S.size() && (S[J].isDigit() || S[J] == QLatin1Char('.')))
                    ++J;
                if (J < S.size() && (S[J] == QLatin1Char('E') || S[J] == QLatin1Char('e'))) {
                    int K = J + 1;
                    if (K < S.size() && (S[K] == QLatin1Char('+') || S[K] == QLatin1Char('-'))) ++K;
                    if (K < S.size() && S[K].isDigit()) {
                        while (K < S.size() && S[K].isDigit())
                            ++K;
                        J = K;
                    }
                }
                bool Ok = false;
                T.Number = S.mid(I, J - I).toDouble(&Ok);
                T.Kind = Ok ? tkNumber : tkBad;
                T.Len = J - I;
            }
        } else if (C == QLatin1Char('(')) {
            T.Kind = tkLParen, T.Len = 1;
        } else if (C == QLatin1Char(')')) {
            T.Kind = tkRParen, T.Len = 1;
        } else if (C == QLatin1Char(',') || C == QLatin1Char(';')) {
            T.Kind = tkComma, T.Len = 1;
        } else if (QStringLiteral("+-*/^&%").contains(C)) {
            T.Kind = tkOp, T.Len = 1, T.Text = C;
        } else if (C == QLatin1Char('=') || C == QLatin1Char('<') || C == QLatin1Char('>')) {
            T.Kind = tkOp;
            T.Len = 1;
            if (I + 1 < S.size() &&
                (S.mid(I, 2) == QLatin1String("<>") || S.mid(I, 2) == QLatin1String("<=") ||
                 S.mid(I, 2) == QLatin1String(">=")))
                T.Len = 2;
            T.Text = S.mid(I, T.Len);
        } else if (C == QLatin1Char('[') || C == QLatin1Char('\'') || IsIdentStart(C) ||
                   C == QLatin1Char('$')) {
            // A sheet prefix, a reference, a structured reference, a function or a name.
            int J = I;
            QString Sheet;
            bool HasSheet = false;
            if (C == QLatin1Char('\'')) {
                int K = I + 1;
                QString Name;
                while (K < S.size()) {
                    if (S[K] == QLatin1Char('\'')) {
                        if (K + 1 < S.size() && S[K + 1] == QLatin1Char('\'')) {
                            Name += QLatin1Char('\'');
                            K += 2;
                            continue;
                        }
                        break;
                    }
                    Name += S[K++];
                }
                if (K + 1 < S.size() && S[K + 1] == QLatin1Char('!')) {
                    Sheet = Name;
                    HasSheet = true;
                    J = K + 2;
                } else {
                    T.Kind = tkBad;
                    T.Len = std::max(1, K - I);
                    Tokens.push_back(T);
                    I += T.Len;
                    continue;
                }
            } else if (IsIdentStart(C)) {
                int K = I;
                while (K < S.size() &&
                       (IsIdentChar(S[K]) || S[K] == QLatin1Char(' ') ? IsIdentChar(S[K]) : false))
                    ++K;
                if (K < S.size() && S[K] == QLatin1Char('!')) {
                    Sheet = S.mid(I, K - I);
                    HasSheet = true;
                    J = K + 1;
                }
            }
            TToken R;
            R.Start = J;
            if (J < S.size() && LexRef(S, J, R)) {
                R.Start = I;
                R.Len = J - I + R.Len;
                R.Kind = tkRef;
                R.Sheet = Sheet;
                R.HasSheet = HasSheet;
                Tokens.push_back(R);
                I += R.Len;
                continue;
            }
            if (HasSheet) {
                T.Kind = tkBad;
                T.Len = J - I;
                Tokens.push_back(T);
                I = J;
                continue;
            }
            int K = I;
            QString Name;
            if (S[K] != QLatin1Char('[')) {
                while (K < S.size() && IsIdentChar(S[K]))
                    ++K;
                Name = S.mid(I, K - I);
            }
            if (K < S.size() && S[K] == QLatin1Char('[')) {
                int Depth = 0, M = K;
                for (; M < S.size(); ++M) {
                    if (S[M] == QLatin1Char('\'')) {
                        ++M;
                        continue;
                    }
                    if (S[M] == QLatin1Char('['))
                        ++Depth;
                    else if (S[M] == QLatin1Char(']') && --Depth == 0)
                        break;
                }
                T.Len = std::min(M + 1, int(S.size())) - I;
                T.Table = Name;
                T.Kind = M < S.size() && ParseStructInner(S.mid(K + 1, M - K - 1), T) ? tkStruct : tkBad;
            } else if (Name.isEmpty()) {
                T.Kind = tkBad;
                T.Len = 1;
            } else {
                int M = K;
                while (M < S.size() && S[M] == QLatin1Char(' '))
                    ++M;
                T.Len = K - I;
                T.Text = Name;
                if (M < S.size() && S[M] == QLatin1Char('('))
                    T.Kind = tkFunc;
                else if (Name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                         Name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                    T.Kind = tkBool;
                    T.Number = Name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
                } else
                    T.Kind = tkName;
            }
        } else {
            T.Kind = tkBad;
            T.Len = 1;
        }
        Tokens.push_back(T);
        I += std::max(1, T.Len);
    }
    return Tokens;
}

// ---------------------------------------------------------------- writing tokens back

QString QuoteSheet(const QString& AName) {
    bool Plain = !AName.isEmpty() && IsIdentStart(AName[0]);
    for (QChar C : AName)
        Plain = Plain && IsIdentChar(C);
    int Dummy1, Dummy2;
    if (Plain && ParseCellAddress(AName, Dummy1, Dummy2)) Plain = false;
    if (Plain) return AName;
    QString Q = AName;
    Q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + Q + QLatin1Char('\'');
}

QString RefText(const TToken& T) {
    QString Out;
    if (T.HasSheet) Out = QuoteSheet(T.Sheet) + QLatin1Char('!');
    auto Col = [](int C, bool Abs) { return (Abs ? QStringLiteral("$") : QString()) + ColumnLetters(C); };
    auto Row = [](int R, bool Abs) { return (Abs ? QStringLiteral("$") : QString()) + QString::number(R); };
    if (T.WholeColumns) return Out + Col(T.C1, T.AC1) + QLatin1Char(':') + Col(T.C2, T.AC2);
    if (T.WholeRows) return Out + Row(T.R1, T.AR1) + QLatin1Char(':') + Row(T.R2, T.AR2);
    Out += Col(T.C1, T.AC1) + Row(T.R1, T.AR1);
    if (T.IsRange) Out += QLatin1Char(':') + Col(T.C2, T.AC2) + Row(T.R2, T.AR2);
    return Out;
}

QString EscapeName(const QString& AName) {
    QString Out;
    for (QChar C : AName) {
        if (C == QLatin1Char('[') || C == QLatin1Char(']') || C == QLatin1Char('#') || C == QLatin1Char('\''))
            Out += QLatin1Char('\'');
        Out += C;
    }
    return Out;
}

bool NeedsInnerBrackets(const QString& AName) {
    for (QChar C : AName)
        if (!(C.isLetterOrNumber() || C == QLatin1Char('_'))) return true;
    return false;
}

QString ItemText(TItem AItem) {
    switch (AItem) {
    case itThisRow:
        return QStringLiteral("#This Row");
    case itHeaders:
        return QStringLiteral("#Headers");
    case itAll:
        return QStringLiteral("#All");
    case itTotals:
        return QStringLiteral("#Totals");
    case itData:
        return QStringLiteral("#Data");
    }
    return QString();
}

// AShort: the form written inside the table itself ("[@Naam]", "[Naam]").
QString StructText(const TToken& T, const QString& ATable, bool AShort) {
    const QString Prefix = AShort ? QString() : ATable;
    const bool HasCols = !T.Col1.isEmpty();
    const bool Range = HasCols && T.Col1 != T.Col2;
    if (AShort && T.Item == itThisRow && HasCols && !Range)
        return NeedsInnerBrackets(T.Col1) ? QStringLiteral("[@[%1]]").arg(EscapeName(T.Col1))
                                          : QStringLiteral("[@%1]").arg(EscapeName(T.Col1));
    QStringList Parts;
    if (T.Item != itData || !HasCols)
        if (T.Item != itData) Parts.append(QLatin1Char('[') + ItemText(T.Item) + QLatin1Char(']'));
    if (HasCols) {
        if (Range)
            Parts.append(QStringLiteral("[%1]:[%2]").arg(EscapeName(T.Col1), EscapeName(T.Col2)));
        else
            Parts.append(QLatin1Char('[') + EscapeName(T.Col1) + QLatin1Char(']'));
    }
    if (Parts.isEmpty()) return Prefix + QStringLiteral("[]");
    if (Parts.size() == 1 && !Range && T.Item == itData) return Prefix + Parts.first();
    if (Parts.size() == 1 && !HasCols) return Prefix + Parts.first();
    return Prefix + QLatin1Char('[') + Parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Rewrites AText token by token; AChange gives the new text of a token or a null string to keep it.
template <class F> QString Rewrite(const QString& AText, F AChange) {
    const std::vector<TToken> Tokens = Tokenize(AText);
    QString Out;
    int Last = 0;
    for (const TToken& T : Tokens) {
        const QString New = AChange(T);
        if (New.isNull()) continue;
        Out += AText.mid(Last, T.Start - Last) + New;
        Last = T.Start + T.Len;
    }
    return Out + AText.mid(Last);
}

} // namespace

QString FormulaToFileForm(const TWorkbookData&, const QString& AWritten, const TTableData* ATable) {
    const QString Body = AWritten.startsWith(QLatin1Char('=')) ? AWritten.mid(1) : AWritten;
    return Rewrite(Body, [&](const TToken& T) -> QString {
        if (T.Kind != tkStruct || !T.Table.isEmpty() || !ATable) return QString();
        return StructText(T, ATable->Name, false);
    });
}

QString FormulaToWrittenForm(const TWorkbookData&, const QString& AFileForm, const TTableData* ATable) {
    return Rewrite(AFileForm, [&](const TToken& T) -> QString {
        if (T.Kind != tkStruct || !ATable || T.Table.compare(ATable->Name, Qt::CaseInsensitive) != 0)
            return QString();
        if (T.Item == itThisRow || (T.Item == itData && !T.Col1.isEmpty()))
            return StructText(T, ATable->Name, true);
        return QString();
    });
}

QString TranslateFormula(const QString& AFileForm, int ARows, int AColumns) {
    if (ARows == 0 && AColumns == 0) return AFileForm;
    return Rewrite(AFileForm, [&](const TToken& T) -> QString {
        if (T.Kind != tkRef) return QString();
        TToken M = T;
        if (!M.WholeColumns) {
            if (!M.AR1) M.R1 += ARows;
            if (!M.AR2) M.R2 += ARows;
        }
        if (!M.WholeRows) {
            if (!M.AC1) M.C1 += AColumns;
            if (!M.AC2) M.C2 += AColumns;
        }
        if (M.R1 < 1 || M.C1 < 1 || M.R2 > MaxExcelRows || M.C2 > MaxExcelColumns)
            return QStringLiteral("#REF!");
        return RefText(M);
    });
}

QString ShiftFormulaText(const QString& AFileForm, const QString& AFormulaSheet, const QString& ATargetSheet,
                         bool AColumns, int AAt, int ACount) {
    return Rewrite(AFileForm, [&](const TToken& T) -> QString {
        if (T.Kind != tkRef) return QString();
        const QString Sheet = T.HasSheet ? T.Sheet : AFormulaSheet;
        if (Sheet.compare(ATargetSheet, Qt::CaseInsensitive) != 0) return QString();
        TToken M = T;
        int& A = AColumns ? M.C1 : M.R1;
        int& B = AColumns ? M.C2 : M.R2;
        if ((AColumns && M.WholeRows) || (!AColumns && M.WholeColumns)) return QString();
        if (ACount > 0) {
            if (A >= AAt) A += ACount;
            if (B >= AAt) B += ACount;
        } else {
            const int First = AAt, Last = AAt - ACount - 1, N = -ACount;
            if (A >= First && B <= Last) return QStringLiteral("#REF!");
            if (A > Last)
                A -= N;
            else if (A >= First)
                A = First;
            if (B > Last)
                B -= N;
            else if (B >= First)
                B = First - 1;
        }
        if (A < 1 || B > (AColumns ? MaxExcelColumns : MaxExcelRows) || B < A) return QStringLiteral("#REF!");
        return RefText(M);
    });
}

void ShiftFormulaReferences(TWorkbookData& AData, const QString& ASheetName, bool AColumns, int AAt,
                            int ACount) {
    for (const auto& Sheet : AData.Sheets) {
        for (TFormulaData& F : Sheet->Formulas)
            F.Text = ShiftFormulaText(F.Text, Sheet->Name, ASheetName, AColumns, AAt, ACount);
        Sheet->Dirty = true;
    }
}

void RenameInFormulas(TWorkbookData& AData, const QString& AOldName, const QString& ANewName, bool ASheet) {
    auto Change = [&](const QString& AText) {
        return Rewrite(AText, [&](const TToken& T) -> QString {
            if (ASheet && T.Kind == tkRef && T.HasSheet &&
                T.Sheet.compare(AOldName, Qt::CaseInsensitive) == 0) {
                TToken M = T;
                M.Sheet = ANewName;
                return RefText(M);
            }
            if (!ASheet && T.Kind == tkStruct && T.Table.compare(AOldName, Qt::CaseInsensitive) == 0)
                return StructText(T, ANewName, false);
            return QString();
        });
    };
    for (const auto& Sheet : AData.Sheets) {
        bool Changed = false;
        for (TFormulaData& F : Sheet->Formulas) {
            const QString New = Change(F.Text);
            if (New != F.Text) {
                F.Text = New;
                Changed = true;
            }
        }
        for (const auto& Table : Sheet->Tables)
            for (TTableColumn& C : Table->Columns) {
                const QString New = Change(C.CalculatedFormula);
                if (New != C.CalculatedFormula) {
                    C.CalculatedFormula = New;
                    Table->Dirty = true;
                }
            }
        Sheet->Dirty = Sheet->Dirty || Changed;
    }
}

QString EscapeStructuredName(const QString& AName) {
    return EscapeName(AName);
}

QString RenameTableInText(const QString& AFileForm, const QString& AOld, const QString& ANew) {
    return Rewrite(AFileForm, [&](const TToken& T) -> QString {
        if (T.Kind == tkStruct && T.Table.compare(AOld, Qt::CaseInsensitive) == 0)
            return StructText(T, ANew, false);
        return QString();
    });
}

void RenameColumnInFormulas(TWorkbookData& AData, const QString& ATable, const QString& AOld,
                            const QString& ANew) {
    auto Change = [&](const QString& AText) {
        return Rewrite(AText, [&](const TToken& T) -> QString {
            if (T.Kind != tkStruct || T.Table.compare(ATable, Qt::CaseInsensitive) != 0) return QString();
            const bool One = T.Col1.compare(AOld, Qt::CaseInsensitive) == 0;
            const bool Two = T.Col2.compare(AOld, Qt::CaseInsensitive) == 0;
            if (!One && !Two) return QString();
            TToken M = T;
            if (One) M.Col1 = ANew;
            if (Two) M.Col2 = ANew;
            return StructText(M, T.Table, false);
        });
    };
    for (const auto& Sheet : AData.Sheets) {
        for (TFormulaData& F : Sheet->Formulas) {
            const QString New = Change(F.Text);
            if (New != F.Text) {
                F.Text = New;
                Sheet->Dirty = true;
            }
        }
        for (const auto& Table : Sheet->Tables)
            for (TTableColumn& C : Table->Columns)
                if (!C.CalculatedFormula.isEmpty()) C.CalculatedFormula = Change(C.CalculatedFormula);
    }
}

void SetCellFormula(TWorkbookData& AData, TSheetData& ASheet, int ARow, int AColumn,
                    const QString& AFileForm) {
    TCell& Cell = ASheet.EnsureCell(ARow, AColumn);
    const TFormulaData Formula{AFileForm, QString(), QString(), -1};
    if (Cell.Formula >= 0 && ASheet.Formulas[size_t(Cell.Formula)].Type.isEmpty())
        ASheet.Formulas[size_t(Cell.Formula)] = Formula;
    else {
        if (ASheet.Formulas.size() >= size_t(TCell::MaxFormulas))
            throw EExcelError(QStringLiteral("sheet %1 has too many formulas").arg(ASheet.Name));
        Cell.Formula = int(ASheet.Formulas.size());
        ASheet.Formulas.push_back(Formula);
    }
    Cell.Kind = ckEmpty;
    Cell.Num = 0;
    AData.HasFormulas = true;
    AData.NeedsRecalc = true;
    ASheet.Dirty = true;
}

// ---------------------------------------------------------------- evaluation

namespace {

struct TValue {
    enum TKind : uint8_t { vEmpty, vNumber, vString, vBool, vError, vRange } Kind = vEmpty;
    double Num = 0;
    QString Str;
    TSheetData* Sheet = nullptr;
    TRect Rect;
    static TValue Number(double A) {
        TValue V;
        V.Kind = vNumber;
        V.Num = A;
        return V;
    }
    static TValue String(const QString& A) {
        TValue V;
        V.Kind = vString;
        V.Str = A;
        return V;
    }
    static TValue Bool(bool A) {
        TValue V;
        V.Kind = vBool;
        V.Num = A;
        return V;
    }
    static TValue Error(const char* A) {
        TValue V;
        V.Kind = vError;
        V.Str = QLatin1String(A);
        return V;
    }
    static TValue ErrorText(const QString& A) {
        TValue V;
        V.Kind = vError;
        V.Str = A;
        return V;
    }
};

enum TNodeKind : uint8_t { nValue, nRef, nStruct, nFunc, nBinary, nUnary, nPercent, nBad };

struct TNode {
    TNodeKind Kind = nBad;
    TValue Value; // nValue
    TToken Token; // nRef, nStruct
    QString Name; // nFunc (upper case), operator text
    std::vector<int> Args;
    int Depth = 1; // of the tree below, which the evaluator walks recursively
};

struct TAst {
    std::vector<TNode> Nodes;
    int Root = -1;
};

class TParser {
public:
    TParser(const QString& AText, TAst& AAst) : FAst(AAst) {
        for (TToken& T : Tokenize(AText))
            if (T.Kind != tkSpace) FTokens.push_back(std::move(T));
    }
    void Parse() {
        FAst.Root = Comparison();
        if (FPos != FTokens.size() || FBad) FAst.Root = Bad();
    }

private:
    int Add(TNode ANode) {
        for (int Arg : ANode.Args)
            ANode.Depth = std::max(ANode.Depth, FAst.Nodes[size_t(Arg)].Depth + 1);
        // Deeper than any real formula: refused rather than risking the stack.
        if (ANode.Depth > 200) {
            FBad = true;
            ANode.Args.clear();
            ANode.Kind = nBad;
            ANode.Depth = 1;
        }
        FAst.Nodes.push_back(std::move(ANode));
        return int(FAst.Nodes.size()) - 1;
    }
    int Constant(TNode& ANode, const TValue& AValue) {
        ANode.Kind = nValue;
        ANode.Value = AValue;
        return Add(ANode);
    }
    int Bad() {
        FBad = true;
        TNode N;
        N.Kind = nBad;
        return Add(N);
    }
    const TToken* Peek() const { return FPos < FTokens.size() ? &FTokens[FPos] : nullptr; }
    bool PeekOp(const char* AOp) const {
        return Peek() && Peek()->Kind == tkOp && Peek()->Text == QLatin1String(AOp);
    }
    int Binary(const QString& AOp, int ALeft, int ARight) {
        TNode N;
        N.Kind = nBinary;
        N.Name = AOp;
        N.Args = {ALeft, ARight};
        return Add(N);
    }
    // Binary operators by precedence, loosest first; each level reads the next.
    int Comparison() { return Level(0); }
    int Level(size_t ALevel) {
        static const std::vector<std::vector<const char*>> Levels = {
            {"=", "<>", "<", ">", "<=", ">="}, {"&"}, {"+", "-"}, {"*", "/"}, {"^"}};
        if (ALevel >= Levels.size()) return Unary();
        int Left = Level(ALevel + 1);
        for (;;) {
            const auto& Ops = Levels[ALevel];
            if (std::none_of(Ops.begin(), Ops.end(), [&](const char* AOp) { return PeekOp(AOp); }))
                return Left;
            const QString Op = FTokens[FPos++].Text;
            Left = Binary(Op, Left, Level(ALevel + 1));
        }
    }
    int Unary() {
        if (PeekOp("-") || PeekOp("+")) {
            const QString Op = FTokens[FPos++].Text;
            if (++FDepth > 200) return Bad();
            TNode N;
            N.Kind = nUnary;
            N.Name = Op;
            N.Args = {Unary()};
            --FDepth;
            return Add(N);
        }
        int Operand = Primary();
        while (PeekOp("%")) {
            ++FPos;
            TNode N;
            N.Kind = nPercent;
            N.Args = {Operand};
            Operand = Add(N);
        }
        return Operand;
    }
    int Primary() {
        if (++FDepth > 200) return Bad();
        const TToken* T = Peek();
        if (!T) return Bad();
        ++FPos;
        TNode N;
        int Result;
        switch (T->Kind) {
        case tkNumber:
            Result = Constant(N, TValue::Number(T->Number));
            break;
        case tkString:
            Result = Constant(N, TValue::String(T->Text));
            break;
        case tkBool:
            Result = Constant(N, TValue::Bool(T->Number != 0));
            break;
        case tkError:
            Result = Constant(N, TValue::ErrorText(T->Text));
            break;
        case tkRef:
        case tkStruct:
            N.Kind = T->Kind == tkRef ? nRef : nStruct;
            N.Token = *T;
            Result = Add(N);
            break;
        case tkName:
            Result = Constant(N, TValue::Error("#NAME?"));
            break; // defined names are not known here
        case tkLParen:
            Result = Comparison();
            if (!Peek() || Peek()->Kind != tkRParen)
                Result = Bad();
            else
                ++FPos;
            break;
        case tkFunc: {
            N.Kind = nFunc;
            N.Name = T->Text.toUpper();
            if (!Peek() || Peek()->Kind != tkLParen) {
                Result = Bad();
                break;
            }
            ++FPos;
            if (Peek() && Peek()->Kind == tkRParen)
                ++FPos;
            else
                for (;;) {
                    if (Peek() && (Peek()->Kind == tkComma || Peek()->Kind == tkRParen)) {
                        TNode Missing;
                        Missing.Kind = nValue;
                        N.Args.push_back(Add(Missing));
                    } else
                        N.Args.push_back(Comparison());
                    if (Peek() && Peek()->Kind == tkComma) {
                        ++FPos;
                        continue;
                    }
                    if (Peek() && Peek()->Kind == tkRParen) {
                        ++FPos;
                        break;
                    }
                    N.Args.push_back(Bad());
                    break;
                }
            Result = Add(N);
            break;
        }
        default:
            Result = Bad();
            break;
        }
        --FDepth;
        return Result;
    }

    std::vector<TToken> FTokens;
    size_t FPos = 0;
    TAst& FAst;
    bool FBad = false;
    int FDepth = 0;
};

// Thrown when a run needs more steps than its budget allows.
struct TBudgetExceeded {};

class TEvaluator {
public:
    // AOnlyMissing: formulas that carry a value keep it and only those without one are
    // computed. ABudget bounds the steps (a formula computed, a cell read) of the run.
    TEvaluator(TWorkbookData& AData, bool AOnlyMissing, uint64_t ABudget)
        : FData(AData), FOnlyMissing(AOnlyMissing), FBudget(ABudget) {}

    void Run() {
        for (const auto& Sheet : FData.Sheets) {
            std::vector<uint8_t>& States = FState[Sheet.get()];
            States.assign(Sheet->Formulas.size(), 0);
            if (FOnlyMissing)
                for (const TRowData& Row : Sheet->Rows)
                    for (const TCell& Cell : Row.Cells)
                        if (Cell.Formula >= 0 && Cell.Kind != ckEmpty) States[size_t(Cell.Formula)] = 2;
        }
        for (const auto& Sheet : FData.Sheets)
            for (size_t R = 0; R < Sheet->Rows.size(); ++R)
                for (size_t I = 0; I < Sheet->Rows[R].Cells.size(); ++I)
                    if (Sheet->Rows[R].Cells[I].Formula >= 0)
                        Settle({Sheet.get(), Sheet->Rows[R].Row, int(Sheet->Rows[R].Cells[I].Col)});
    }

private:
    struct TPlace {
        TSheetData* Sheet;
        int Row, Column;
    };
    // Thrown when a chain of formulas runs deeper than the stack should go; the cell
    // it reached is computed first and the chain is tried again.
    struct TTooDeep {
        TPlace Place;
    };
    static constexpr int MaxDepth = 128;

    // Computes APlace, computing first the cells a deep chain of references leads to.
    void Settle(const TPlace& APlace) {
        std::vector<TPlace> Pending{APlace};
        while (!Pending.empty()) {
            try {
                FDepth = 0;
                EvaluateCell(*Pending.back().Sheet, Pending.back().Row, Pending.back().Column);
                Pending.pop_back();
            } catch (const TTooDeep& E) {
                for (const auto& [Sheet, Index] : FInProgress)
                    FState[Sheet][Index] = 0;
                FInProgress.clear();
                Pending.push_back(E.Place);
            }
        }
    }

    // Computes one formula cell (at most once per run) and stores its value in the cell.
    void EvaluateCell(TSheetData& ASheet, int ARow, int AColumn) {
        TCell* Cell = ASheet.FindCell(ARow, AColumn);
        if (!Cell || Cell->Formula < 0) return;
        auto& States = FState[&ASheet];
        const size_t Index = size_t(Cell->Formula);
        if (Index >= States.size()) States.resize(ASheet.Formulas.size(), 0);
        if (States[Index] != 0) return; // done, or a circular reference (which reads as 0)
        if (FDepth >= MaxDepth) throw TTooDeep{{&ASheet, ARow, AColumn}};
        Step(FormulaSteps);
        States[Index] = 1;
        FInProgress.emplace_back(&ASheet, Index);
        ++FDepth;
        TValue Result;
        {
            const TFormulaData& F = ASheet.Formulas[Index];
            const std::shared_ptr<const TAst> Ast = Parsed(F.Text);
            const TFrame Frame{&ASheet, ARow, AColumn, TableAt(ASheet, ARow, AColumn)};
            Result = Scalar(Eval(*Ast, Ast->Root, Frame), Frame);
        }
        --FDepth;
        FInProgress.pop_back();
        Cell = ASheet.FindCell(ARow, AColumn); // the rows may have moved while referenced cells were computed
        switch (Result.Kind) {
        case TValue::vNumber:
            Cell->Kind = ckNumber;
            Cell->Num = Result.Num;
            break;
        case TValue::vEmpty:
            Cell->Kind = ckNumber;
            Cell->Num = 0;
            break;
        case TValue::vBool:
            Cell->Kind = ckBool;
            Cell->Num = Result.Num;
            break;
        case TValue::vString:
            Cell->Kind = ckString;
            Cell->Str = FData.AddString(Result.Str);
            break;
        default:
            Cell->Kind = ckError;
            Cell->Str = FData.AddString(Result.Str);
            break;
        }
        States[Index] = 2;
    }

    struct TFrame {
        TSheetData* Sheet;
        int Row, Column;
        const TTableData* Table;
    };

    static const TTableData* TableAt(const TSheetData& ASheet, int ARow, int AColumn) {
        for (const auto& T : ASheet.Tables)
            if (T->Ref.Contains(ARow, AColumn)) return T.get();
        return nullptr;
    }

    // A formula computed weighs as much as reading a few cells: it is parsed (unless
    // the same text was just parsed) and evaluated.
    static constexpr uint64_t FormulaSteps = 10;
    void Step(uint64_t ASteps = 1) {
        FSteps += ASteps;
        if (FSteps > FBudget) throw TBudgetExceeded();
    }

    // Parsed formulas, kept while there are not too many: a sheet of a million
    // different formulas must not hold a million trees. A tree in use stays alive
    // with its user when the cache is emptied.
    std::shared_ptr<const TAst> Parsed(const QString& AText) {
        auto It = FCache.find(AText);
        if (It != FCache.end()) return It->second;
        if (FCache.size() >= 20000) FCache.clear();
        auto Ast = std::make_shared<TAst>();
        TParser(AText, *Ast).Parse();
        FCache.emplace(AText, Ast);
        return Ast;
    }

    TValue CellAt(TSheetData& ASheet, int ARow, int AColumn) {
        Step();
        const TCell* Cell = ASheet.FindCell(ARow, AColumn);
        if (!Cell) return TValue();
        if (Cell->Formula >= 0) {
            EvaluateCell(ASheet, ARow, AColumn);
            Cell = ASheet.FindCell(ARow, AColumn);
        }
        switch (Cell->Kind) {
        case ckNumber:
            return TValue::Number(Cell->Num);
        case ckString:
            return TValue::String(FData.Strings[size_t(Cell->Str)]);
        case ckBool:
            return TValue::Bool(Cell->Num != 0);
        case ckError:
            return TValue::ErrorText(FData.Strings[size_t(Cell->Str)]);
        default:
            return TValue();
        }
    }

    // A range used where one value is wanted: the cell in the formula's own row or column.
    TValue Scalar(const TValue& AValue, const TFrame& AFrame) {
        if (AValue.Kind != TValue::vRange) return AValue;
        const TRect& R = AValue.Rect;
        if (R.R1 == R.R2 && R.C1 == R.C2) return CellAt(*AValue.Sheet, R.R1, R.C1);
        if (AValue.Sheet == AFrame.Sheet) {
            if (R.C1 == R.C2 && AFrame.Row >= R.R1 && AFrame.Row <= R.R2)
                return CellAt(*AValue.Sheet, AFrame.Row, R.C1);
            if (R.R1 == R.R2 && AFrame.Column >= R.C1 && AFrame.Column <= R.C2)
                return CellAt(*AValue.Sheet, R.R1, AFrame.Column);
        }
        return TValue::Error("#VALUE!");
    }

    static bool ToNumber(const TValue& AValue, double& AResult, TValue& AError) {
        switch (AValue.Kind) {
        case TValue::vNumber:
        case TValue::vBool:
            AResult = AValue.Num;
            return true;
        case TValue::vEmpty:
            AResult = 0;
            return true;
        case TValue::vString: {
            bool Ok = false;
            AResult = AValue.Str.trimmed().toDouble(&Ok);
            if (!Ok) AError = TValue::Error("#VALUE!");
            return Ok;
        }
        default:
            AError = AValue.Kind == TValue::vError ? AValue : TValue::Error("#VALUE!");
            return false;
        }
    }

    static QString ToText(const TValue& AValue) {
        switch (AValue.Kind) {
        case TValue::vNumber:
            return Variant(AValue.Num).ToString();
        case TValue::vBool:
            return AValue.Num ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case TValue::vString:
            return AValue.Str;
        default:
            return QString();
        }
    }

    TValue ResolveStruct(const TToken& T, const TFrame& AFrame) {
        const TTableData* Table = nullptr;
        TSheetData* Sheet = nullptr;
        if (T.Table.isEmpty()) {
            Table = AFrame.Table;
            Sheet = AFrame.Sheet;
        } else {
            for (const auto& S : FData.Sheets)
                for (const auto& Tb : S->Tables)
                    if (Tb->Name.compare(T.Table, Qt::CaseInsensitive) == 0) {
                        Table = Tb.get();
                        Sheet = S.get();
                    }
        }
        if (!Table) return TValue::Error("#REF!");
        int C1 = Table->Ref.C1, C2 = Table->Ref.C2;
        if (!T.Col1.isEmpty()) {
            auto Find = [&](const QString& AName) {
                for (size_t I = 0; I < Table->Columns.size(); ++I)
                    if (Table->Columns[I].Name.compare(AName, Qt::CaseInsensitive) == 0)
                        return Table->Ref.C1 + int(I);
                return -1;
            };
            C1 = Find(T.Col1);
            C2 = Find(T.Col2);
            if (C1 < 0 || C2 < 0) return TValue::Error("#REF!");
            if (C2 < C1) std::swap(C1, C2);
        }
        const int Body1 = Table->Ref.R1 + Table->HeaderRowCount;
        const int Body2 = Table->Ref.R2 - Table->TotalsRowCount;
        TValue V;
        V.Kind = TValue::vRange;
        V.Sheet = Sheet;
        switch (T.Item) {
        case itThisRow:
            if (Sheet != AFrame.Sheet || AFrame.Row < Body1 || AFrame.Row > Body2)
                return TValue::Error("#VALUE!");
            V.Rect = {AFrame.Row, C1, AFrame.Row, C2};
            break;
        case itHeaders:
            if (Table->HeaderRowCount == 0) return TValue::Error("#REF!");
            V.Rect = {Table->Ref.R1, C1, Table->Ref.R1, C2};
            break;
        case itAll:
            V.Rect = {Table->Ref.R1, C1, Table->Ref.R2, C2};
            break;
        case itTotals:
            if (Table->TotalsRowCount == 0) return TValue::Error("#REF!");
            V.Rect = {Table->Ref.R2, C1, Table->Ref.R2, C2};
            break;
        case itData:
            if (Body2 < Body1) {
                // An empty body: an empty range that sums to 0.
                V.Rect = {Body1, C1, Body1 - 1, C2};
                return V;
            }
            V.Rect = {Body1, C1, Body2, C2};
            break;
        }
        return V;
    }

    TValue Eval(const TAst& AAst, int ANode, const TFrame& AFrame) {
        const TNode& N = AAst.Nodes[size_t(ANode)];
        switch (N.Kind) {
        case nValue:
            return N.Value;
        case nBad:
            return TValue::Error("#NAME?");
        case nRef: {
            TSheetData* Sheet = AFrame.Sheet;
            if (N.Token.HasSheet) {
                const auto S = FData.FindSheet(N.Token.Sheet);
                if (!S) return TValue::Error("#REF!");
                Sheet = S.get();
            }
            TValue V;
            V.Kind = TValue::vRange;
            V.Sheet = Sheet;
            V.Rect = {std::min(N.Token.R1, N.Token.R2), std::min(N.Token.C1, N.Token.C2),
                      std::max(N.Token.R1, N.Token.R2), std::max(N.Token.C1, N.Token.C2)};
            return V;
        }
        case nStruct:
            return ResolveStruct(N.Token, AFrame);
        case nUnary: {
            const TValue A = Scalar(Eval(AAst, N.Args[0], AFrame), AFrame);
            double X;
            TValue Err;
            if (!ToNumber(A, X, Err)) return Err;
            return TValue::Number(N.Name == QLatin1String("-") ? -X : X);
        }
        case nPercent: {
            const TValue A = Scalar(Eval(AAst, N.Args[0], AFrame), AFrame);
            double X;
            TValue Err;
            if (!ToNumber(A, X, Err)) return Err;
            return TValue::Number(X / 100);
        }
        case nBinary:
            return Binary(N.Name, Scalar(Eval(AAst, N.Args[0], AFrame), AFrame),
                          Scalar(Eval(AAst, N.Args[1], AFrame), AFrame));
        case nFunc:
            return Function(AAst, N, AFrame);
        }
        return TValue::Error("#VALUE!");
    }

    static int Compare(const TValue& A, const TValue& B) {
        // Numbers before texts before booleans, as a spreadsheet orders them; empty is 0 or "".
        auto Rank = [](const TValue& V) {
            return V.Kind == TValue::vString ? 1 : V.Kind == TValue::vBool ? 2 : 0;
        };
        TValue L = A, R = B;
        if (L.Kind == TValue::vEmpty)
            L = R.Kind == TValue::vString ? TValue::String(QString())
                : R.Kind == TValue::vBool ? TValue::Bool(false)
                                          : TValue::Number(0);
        if (R.Kind == TValue::vEmpty)
            R = L.Kind == TValue::vString ? TValue::String(QString())
                : L.Kind == TValue::vBool ? TValue::Bool(false)
                                          : TValue::Number(0);
        if (Rank(L) != Rank(R)) return Rank(L) < Rank(R) ? -1 : 1;
        if (L.Kind == TValue::vString) return L.Str.compare(R.Str, Qt::CaseInsensitive);
        return L.Num < R.Num ? -1 : L.Num > R.Num ? 1 : 0;
    }

    static TValue Binary(const QString& AOp, const TValue& A, const TValue& B) {
        if (A.Kind == TValue::vError) return A;
        if (B.Kind == TValue::vError) return B;
        const QChar Op = AOp[0];
        if (AOp == QLatin1String("&")) return TValue::String(ToText(A) + ToText(B));
        if (Op == QLatin1Char('=') || Op == QLatin1Char('<') || Op == QLatin1Char('>')) {
            const int C = Compare(A, B);
            if (AOp == QLatin1String("=")) return TValue::Bool(C == 0);
            if (AOp == QLatin1String("<>")) return TValue::Bool(C != 0);
            if (AOp == QLatin1String("<")) return TValue::Bool(C < 0);
            if (AOp == QLatin1String(">")) return TValue::Bool(C > 0);
            if (AOp == QLatin1String("<=")) return TValue::Bool(C <= 0);
            return TValue::Bool(C >= 0);
        }
        double X, Y;
        TValue Err;
        if (!ToNumber(A, X, Err) || !ToNumber(B, Y, Err)) return Err;
        switch (Op.unicode()) {
        case '+':
            return TValue::Number(X + Y);
        case '-':
            return TValue::Number(X - Y);
        case '*':
            return TValue::Number(X * Y);
        case '/':
            return Y == 0 ? TValue::Error("#DIV/0!") : TValue::Number(X / Y);
        case '^': {
            const double P = std::pow(X, Y);
            return std::isfinite(P) ? TValue::Number(P) : TValue::Error("#NUM!");
        }
        }
        return TValue::Error("#VALUE!");
    }

    // The (row, column) of every cell of ARect the sheet holds, in order, until AFunc
    // answers false. Nothing is visited for the empty rest of the block.
    template <class F> static bool ForEachStoredCell(TSheetData& ASheet, const TRect& ARect, F AFunc) {
        auto It = std::lower_bound(ASheet.Rows.begin(), ASheet.Rows.end(), ARect.R1,
                                   [](const TRowData& A, int Row) { return A.Row < Row; });
        std::vector<int> Columns;
        for (; It != ASheet.Rows.end() && It->Row <= ARect.R2; ++It) {
            const int Row = It->Row;
            Columns.clear();
            auto C = std::lower_bound(It->Cells.begin(), It->Cells.end(), ARect.C1,
                                      [](const TCell& A, int Col) { return A.Col < Col; });
            for (; C != It->Cells.end() && C->Col <= ARect.C2; ++C)
                Columns.push_back(C->Col);
            // Computing a referenced formula changes values, never which cells exist.
            for (int Col : Columns)
                if (!AFunc(Row, Col)) return false;
        }
        return true;
    }

    // Every value of a range (or the value itself), for SUM and its kind.
    template <class F> bool ForEachValue(const TValue& AValue, F AFunc) {
        if (AValue.Kind != TValue::vRange) return AFunc(AValue, false);
        TSheetData& S = *AValue.Sheet;
        return ForEachStoredCell(
            S, AValue.Rect, [&](int ARow, int AColumn) { return AFunc(CellAt(S, ARow, AColumn), true); });
    }

    // SUMIF's criterion: a value, or a text with a leading comparison and wildcards.
    struct TCriterion {
        QString Op = QStringLiteral("=");
        TValue Value;
        bool Wildcard = false;
        QRegularExpression Pattern;
    };
    static TCriterion MakeCriterion(const TValue& AValue) {
        TCriterion C;
        C.Value = AValue;
        if (AValue.Kind == TValue::vString) {
            QString Text = AValue.Str;
            for (const char* Op : {"<=", ">=", "<>", "<", ">", "="})
                if (Text.startsWith(QLatin1String(Op))) {
                    C.Op = QLatin1String(Op);
                    Text = Text.mid(int(strlen(Op)));
                    break;
                }
            bool Ok = false;
            const double N = Text.toDouble(&Ok);
            if (Ok)
                C.Value = TValue::Number(N);
            else if (Text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                     Text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                C.Value = TValue::Bool(Text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
            else {
                C.Value = TValue::String(Text);
                if (Text.contains(QLatin1Char('*')) || Text.contains(QLatin1Char('?'))) {
                    C.Wildcard = true;
                    QString Pattern;
                    for (int I = 0; I < Text.size(); ++I) {
                        if (Text[I] == QLatin1Char('~') && I + 1 < Text.size())
                            Pattern += QRegularExpression::escape(Text.mid(++I, 1));
                        else if (Text[I] == QLatin1Char('*'))
                            Pattern += QLatin1String(".*");
                        else if (Text[I] == QLatin1Char('?'))
                            Pattern += QLatin1Char('.');
                        else
                            Pattern += QRegularExpression::escape(Text.mid(I, 1));
                    }
                    C.Pattern = QRegularExpression(QRegularExpression::anchoredPattern(Pattern),
                                                   QRegularExpression::CaseInsensitiveOption |
                                                       QRegularExpression::DotMatchesEverythingOption);
                }
            }
        }
        return C;
    }
    static bool Matches(const TCriterion& C, const TValue& V) {
        if (V.Kind == TValue::vError) return false;
        const bool SameKind = (V.Kind == TValue::vString) == (C.Value.Kind == TValue::vString) &&
                              (V.Kind == TValue::vBool) == (C.Value.Kind == TValue::vBool);
        if (C.Op == QLatin1String("=")) {
            if (V.Kind == TValue::vEmpty) return C.Value.Kind == TValue::vString && C.Value.Str.isEmpty();
            if (!SameKind) return false;
            if (C.Wildcard) return C.Pattern.match(V.Str).hasMatch();
            return Compare(V, C.Value) == 0;
        }
        if (C.Op == QLatin1String("<>"))
            return !SameKind || (C.Wildcard ? !C.Pattern.match(V.Str).hasMatch() : Compare(V, C.Value) != 0);
        if (!SameKind || V.Kind == TValue::vEmpty) return false;
        const int R = Compare(V, C.Value);
        if (C.Op == QLatin1String("<")) return R < 0;
        if (C.Op == QLatin1String(">")) return R > 0;
        if (C.Op == QLatin1String("<=")) return R <= 0;
        return R >= 0;
    }

    static QString LookupKey(const TValue& V) {
        switch (V.Kind) {
        case TValue::vNumber:
            return QLatin1Char('n') + QString::number(V.Num, 'g', 17);
        case TValue::vString:
            return QLatin1Char('s') + V.Str.toCaseFolded();
        case TValue::vBool:
            return V.Num ? QStringLiteral("b1") : QStringLiteral("b0");
        default:
            return QString();
        }
    }

    TValue Function(const TAst& AAst, const TNode& N, const TFrame& AFrame) {
        const QString& F = N.Name;
        const size_t Argc = N.Args.size();
        auto Arg = [&](size_t I) { return Eval(AAst, N.Args[I], AFrame); };
        auto ScalarArg = [&](size_t I) { return Scalar(Arg(I), AFrame); };
        auto NumberArg = [&](size_t I, double& X, TValue& Err) { return ToNumber(ScalarArg(I), X, Err); };
        auto BoolOf = [&](const TValue& V, bool& B, TValue& Err) {
            if (V.Kind == TValue::vString) {
                if (V.Str.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
                    B = true;
                    return true;
                }
                if (V.Str.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                    B = false;
                    return true;
                }
                Err = TValue::Error("#VALUE!");
                return false;
            }
            double X;
            if (!ToNumber(V, X, Err)) return false;
            B = X != 0;
            return true;
        };

        if (F == QLatin1String("IF")) {
            if (Argc < 2 || Argc > 3) return TValue::Error("#VALUE!");
            bool Cond;
            TValue Err;
            if (!BoolOf(ScalarArg(0), Cond, Err)) return Err;
            if (Cond) return Arg(1);
            return Argc == 3 ? Arg(2) : TValue::Bool(false);
        }
        if (F == QLatin1String("IFERROR")) {
            if (Argc != 2) return TValue::Error("#VALUE!");
            const TValue V = ScalarArg(0);
            return V.Kind == TValue::vError ? Arg(1) : V;
        }
        if (F == QLatin1String("SUM") || F == QLatin1String("COUNT") || F == QLatin1String("COUNTA") ||
            F == QLatin1String("MIN") || F == QLatin1String("MAX") || F == QLatin1String("AVERAGE")) {
            double Sum = 0, Min = INFINITY, Max = -INFINITY;
            int Count = 0, CountA = 0;
            TValue Error;
            for (size_t I = 0; I < Argc; ++I) {
                const TValue V = Arg(I);
                const bool Ok = ForEachValue(V, [&](const TValue& AItem, bool AInRange) {
                    if (AItem.Kind != TValue::vEmpty) ++CountA;
                    if (AItem.Kind == TValue::vError) {
                        if (F == QLatin1String("COUNT") || F == QLatin1String("COUNTA")) return true;
                        Error = AItem;
                        return false;
                    }
                    double X;
                    if (AItem.Kind == TValue::vNumber ||
                        (!AInRange && (AItem.Kind == TValue::vBool || AItem.Kind == TValue::vString))) {
                        TValue Err;
                        if (!ToNumber(AItem, X, Err)) {
                            if (F == QLatin1String("COUNT")) return true;
                            Error = Err;
                            return false;
                        }
                        Sum += X, Min = std::min(Min, X), Max = std::max(Max, X), ++Count;
                    }
                    return true;
                });
                if (!Ok) return Error;
            }
            if (F == QLatin1String("SUM")) return TValue::Number(Sum);
            if (F == QLatin1String("COUNT")) return TValue::Number(Count);
            if (F == QLatin1String("COUNTA")) return TValue::Number(CountA);
            if (F == QLatin1String("MIN")) return TValue::Number(Count ? Min : 0);
            if (F == QLatin1String("MAX")) return TValue::Number(Count ? Max : 0);
            return Count ? TValue::Number(Sum / Count) : TValue::Error("#DIV/0!");
        }
        if (F == QLatin1String("SUMIF") || F == QLatin1String("COUNTIF")) {
            const bool IsSum = F == QLatin1String("SUMIF");
            if (Argc < 2 || Argc > (IsSum ? 3u : 2u)) return TValue::Error("#VALUE!");
            const TValue Range = Arg(0);
            if (Range.Kind != TValue::vRange) return TValue::Error("#VALUE!");
            const TValue CriterionValue = ScalarArg(1);
            if (CriterionValue.Kind == TValue::vError) return CriterionValue;
            const TCriterion Criterion = MakeCriterion(CriterionValue);
            TValue SumRange = Range;
            if (IsSum && Argc == 3) {
                SumRange = Arg(2);
                if (SumRange.Kind != TValue::vRange) return TValue::Error("#VALUE!");
                // The sum block has the criteria block's shape, from its own top-left cell.
                SumRange.Rect.R2 = SumRange.Rect.R1 + (Range.Rect.R2 - Range.Rect.R1);
                SumRange.Rect.C2 = SumRange.Rect.C1 + (Range.Rect.C2 - Range.Rect.C1);
            }
            // The stored cells of the block; the empty cells it has beyond them are counted,
            // not visited, so a whole-sheet block costs what the sheet holds.
            double Sum = 0, Count = 0, Stored = 0;
            const TRect& R = Range.Rect;
            auto SumCell = [&](int ARow, int AColumn, TValue& AError) {
                const TValue V = CellAt(*SumRange.Sheet, SumRange.Rect.R1 + ARow - R.R1,
                                        SumRange.Rect.C1 + AColumn - R.C1);
                if (V.Kind == TValue::vError) {
                    AError = V;
                    return false;
                }
                if (V.Kind == TValue::vNumber) Sum += V.Num;
                return true;
            };
            TValue Error;
            bool Failed = false;
            ForEachStoredCell(*Range.Sheet, R, [&](int ARow, int AColumn) {
                ++Stored;
                if (!Matches(Criterion, CellAt(*Range.Sheet, ARow, AColumn))) return true;
                ++Count;
                Failed = IsSum && !SumCell(ARow, AColumn, Error);
                return !Failed;
            });
            if (Failed) return Error;
            if (Matches(Criterion, TValue())) {
                Count += double(R.R2 - R.R1 + 1) * double(R.C2 - R.C1 + 1) - Stored;
                // The sum cells beside criteria cells that are not stored.
                if (IsSum) {
                    const TRect& S = SumRange.Rect;
                    ForEachStoredCell(*SumRange.Sheet, S, [&](int ARow, int AColumn) {
                        const int Row = R.R1 + ARow - S.R1, Column = R.C1 + AColumn - S.C1;
                        if (Range.Sheet->FindCell(Row, Column)) return true;
                        Failed = !SumCell(Row, Column, Error);
                        return !Failed;
                    });
                    if (Failed) return Error;
                }
            }
            return TValue::Number(IsSum ? Sum : Count);
        }
        if (F == QLatin1String("ROUND") || F == QLatin1String("ROUNDUP") || F == QLatin1String("ROUNDDOWN")) {
            if (Argc != 2) return TValue::Error("#VALUE!");
            double X, D;
            TValue Err;
            if (!NumberArg(0, X, Err) || !NumberArg(1, D, Err)) return Err;
            const double Scale = std::pow(10.0, std::trunc(D));
            // Decimal rounding the way a spreadsheet does it: half away from zero on the shown digits.
            const double Scaled = std::stod(QString::number(std::fabs(X) * Scale, 'g', 15).toStdString());
            double R = F == QLatin1String("ROUND")     ? std::floor(Scaled + 0.5)
                       : F == QLatin1String("ROUNDUP") ? std::ceil(Scaled)
                                                       : std::floor(Scaled);
            R = std::copysign(R / Scale, X);
            return TValue::Number(R == 0 ? 0.0 : R);
        }
        if (F == QLatin1String("VLOOKUP")) {
            if (Argc < 3 || Argc > 4) return TValue::Error("#VALUE!");
            const TValue Key = ScalarArg(0);
            if (Key.Kind == TValue::vError) return Key;
            const TValue Table = Arg(1);
            if (Table.Kind != TValue::vRange) return TValue::Error("#VALUE!");
            double Column;
            TValue Err;
            if (!NumberArg(2, Column, Err)) return Err;
            const int Offset = int(std::trunc(Column));
            if (Offset < 1) return TValue::Error("#VALUE!");
            if (Offset > Table.Rect.C2 - Table.Rect.C1 + 1) return TValue::Error("#REF!");
            bool Approximate = true;
            if (Argc == 4) {
                const TValue A = ScalarArg(3);
                if (A.Kind != TValue::vEmpty && !BoolOf(A, Approximate, Err)) return Err;
            }
            if (!Approximate) {
                const int Row = ExactRow(Table, Key);
                if (Row < 0) return TValue::Error("#N/A");
                const TValue V = CellAt(*Table.Sheet, Row, Table.Rect.C1 + Offset - 1);
                return V.Kind == TValue::vEmpty ? TValue::Number(0) : V;
            }
            // Sorted lookup: the last row whose key is not greater.
            int Found = -1, Low = Table.Rect.R1, High = Table.Rect.R2;
            while (Low <= High) {
                const int Mid = Low + (High - Low) / 2;
                const TValue V = CellAt(*Table.Sheet, Mid, Table.Rect.C1);
                if (Compare(V, Key) <= 0 && V.Kind != TValue::vEmpty) {
                    Found = Mid;
                    Low = Mid + 1;
                } else
                    High = Mid - 1;
            }
            if (Found < 0) return TValue::Error("#N/A");
            const TValue V = CellAt(*Table.Sheet, Found, Table.Rect.C1 + Offset - 1);
            return V.Kind == TValue::vEmpty ? TValue::Number(0) : V;
        }
        if (F == QLatin1String("AND") || F == QLatin1String("OR")) {
            bool All = true, Any = false;
            TValue Error;
            for (size_t I = 0; I < Argc; ++I) {
                const bool Ok = ForEachValue(Arg(I), [&](const TValue& V, bool AInRange) {
                    if (V.Kind == TValue::vEmpty || (AInRange && V.Kind == TValue::vString)) return true;
                    bool B;
                    if (!BoolOf(V, B, Error)) return false;
                    All = All && B;
                    Any = Any || B;
                    return true;
                });
                if (!Ok) return Error;
            }
            return TValue::Bool(F == QLatin1String("AND") ? All : Any);
        }
        if (F == QLatin1String("NOT")) {
            bool B;
            TValue Err;
            if (Argc != 1 || !BoolOf(ScalarArg(0), B, Err)) return Argc != 1 ? TValue::Error("#VALUE!") : Err;
            return TValue::Bool(!B);
        }
        if (F == QLatin1String("ABS") || F == QLatin1String("INT")) {
            double X;
            TValue Err;
            if (Argc != 1 || !NumberArg(0, X, Err)) return Argc != 1 ? TValue::Error("#VALUE!") : Err;
            return TValue::Number(F == QLatin1String("ABS") ? std::fabs(X) : std::floor(X));
        }
        if (F == QLatin1String("CONCATENATE")) {
            QString Out;
            for (size_t I = 0; I < Argc; ++I) {
                const TValue V = ScalarArg(I);
                if (V.Kind == TValue::vError) return V;
                Out += ToText(V);
            }
            return TValue::String(Out);
        }
        if (F == QLatin1String("TRIM") || F == QLatin1String("UPPER") || F == QLatin1String("LOWER") ||
            F == QLatin1String("LEN")) {
            if (Argc != 1) return TValue::Error("#VALUE!");
            const TValue V = ScalarArg(0);
            if (V.Kind == TValue::vError) return V;
            const QString T = ToText(V);
            if (F == QLatin1String("LEN")) return TValue::Number(double(T.size()));
            if (F == QLatin1String("UPPER")) return TValue::String(T.toUpper());
            if (F == QLatin1String("LOWER")) return TValue::String(T.toLower());
            return TValue::String(T.simplified());
        }
        return TValue::Error("#NAME?");
    }

    // Exact-match VLOOKUP: the first row of the block holding AKey, from an index
    // built once per block and run.
    int ExactRow(const TValue& ATable, const TValue& AKey) {
        const QString Key = LookupKey(AKey);
        if (Key.isEmpty()) return -1;
        TIndexKey IndexKey{ATable.Sheet, ATable.Rect.R1, ATable.Rect.C1, ATable.Rect.R2};
        auto It = FIndexes.find(IndexKey);
        if (It == FIndexes.end()) {
            QHash<QString, int> Index;
            // Stored key cells only, the first row of a key winning.
            const TRect Keys{ATable.Rect.R1, ATable.Rect.C1, ATable.Rect.R2, ATable.Rect.C1};
            ForEachStoredCell(*ATable.Sheet, Keys, [&](int ARow, int AColumn) {
                const QString K = LookupKey(CellAt(*ATable.Sheet, ARow, AColumn));
                if (!K.isEmpty() && !Index.contains(K)) Index.insert(K, ARow);
                return true;
            });
            It = FIndexes.emplace(IndexKey, std::move(Index)).first;
        }
        return It->second.value(Key, -1);
    }

    struct TIndexKey {
        TSheetData* Sheet;
        int R1, C1, R2;
        bool operator==(const TIndexKey&) const = default;
    };
    struct TIndexHash {
        size_t operator()(const TIndexKey& K) const {
            return std::hash<void*>()(K.Sheet) ^
                   (size_t(K.R1) * 31 + size_t(K.C1) * 1000003 + size_t(K.R2) * 7919);
        }
    };

    TWorkbookData& FData;
    std::unordered_map<const TSheetData*, std::vector<uint8_t>> FState;
    std::vector<std::pair<const TSheetData*, size_t>> FInProgress;
    std::unordered_map<QString, std::shared_ptr<const TAst>> FCache;
    std::unordered_map<TIndexKey, QHash<QString, int>, TIndexHash> FIndexes;
    int FDepth = 0;
    const bool FOnlyMissing;
    const uint64_t FBudget;
    uint64_t FSteps = 0;
};

// Steps a recalculation may take: far beyond any workbook of the program, and still
// seconds rather than hours. Opening a file computes only the formulas that carry
// no value, within a smaller budget.
constexpr uint64_t RecalculationBudget = 200000000;
constexpr uint64_t OpenBudget = 1000000;

} // namespace

void RecalculateWorkbook(TWorkbookData& AData) {
    AData.NeedsRecalc = false;
    if (!AData.HasFormulas) return;
    try {
        TEvaluator(AData, false, RecalculationBudget).Run();
    } catch (const TBudgetExceeded&) {
        AData.NeedsRecalc = true;
        throw EExcelError(QStringLiteral("the formulas of %1 need too much computing").arg(AData.Name));
    }
}

void CalculateMissingValues(TWorkbookData& AData) {
    AData.NeedsRecalc = false;
    if (!AData.HasFormulas) return;
    try {
        TEvaluator(AData, true, OpenBudget).Run();
    } catch (const TBudgetExceeded&) {
        throw EExcelDamagedFile(DamagedFileText(AData.FullName, QStringLiteral("its formulas need too much computing")));
    }
}

// Spreads shared formulas into one formula per cell, so that every later change
// handles them alike. The sheet's file stays as read until the sheet changes.
void ExpandSharedFormulas(TSheetData& ASheet) {
    if (std::none_of(ASheet.Formulas.begin(), ASheet.Formulas.end(),
                     [](const TFormulaData& F) { return F.Type == QLatin1String("shared"); }))
        return;
    struct TMaster {
        QString Text;
        int Row, Column;
    };
    std::unordered_map<int, TMaster> Masters;
    for (const TRowData& Row : ASheet.Rows)
        for (const TCell& Cell : Row.Cells)
            if (Cell.Formula >= 0) {
                const TFormulaData& F = ASheet.Formulas[size_t(Cell.Formula)];
                if (F.Type == QLatin1String("shared") && !F.Text.isEmpty() && F.Si >= 0)
                    Masters[F.Si] = {F.Text, Row.Row, int(Cell.Col)};
            }
    for (TRowData& Row : ASheet.Rows)
        for (TCell& Cell : Row.Cells) {
            if (Cell.Formula < 0) continue;
            TFormulaData& F = ASheet.Formulas[size_t(Cell.Formula)];
            if (F.Type != QLatin1String("shared")) continue;
            const auto It = Masters.find(F.Si);
            if (It == Masters.end()) {
                Cell.Formula = -1;
                continue;
            }
            F.Text =
                TranslateFormula(It->second.Text, Row.Row - It->second.Row, Cell.Col - It->second.Column);
            F.Type.clear();
            F.Ref.clear();
            F.Si = -1;
        }
}
