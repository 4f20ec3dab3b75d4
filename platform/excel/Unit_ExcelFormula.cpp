/*
 * Splits formula text into tokens that know their start and length, then edits a formula by
 * replacing some tokens and copying everything between them from the source. The change functions
 * hand a lambda to Rewrite, which calls Tokenize and asks the lambda about each token; RefText and
 * StructText turn a changed token back into text. Reading and writing must therefore stay in step:
 * what the writers produce has to tokenize to the same reference. Formulas are stored in file
 * form, without a leading equals sign and with table names spelt out. Shared formulas need
 * expanding before other edits, because their followers depend on the master's text and position.
 */
#include "Unit_ExcelFormulaTokens.h"
#include "Unit_XlsxModel.h"

#include <algorithm>
#include <unordered_map>

// Formulas: the tokenizer and the rewriting functions (structured-reference forms,
// copies, inserted and deleted rows and columns). The evaluator that computes the
// cached values sits in Unit_ExcelEvaluator.cpp and reads formulas through the same tokens.

using namespace xlsxformula;

namespace {

// ---------------------------------------------------------------- tokens

bool IsIdentStart(QChar C) {
    // Digits are left out, so text such as 2:5 or 12.5 goes to the number branch of Tokenize. A
    // backslash may open a name in Excel.
    return C.isLetter() || C == QLatin1Char('_') || C == QLatin1Char('\\');
}
// Digits and the dot count only after the first character. Q1.Total therefore stays one name,
// while .5 is still read as a number.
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
    // Letters count in base 26 with A as 1, so AB gives 1 * 26 + 2 = 28. Reading stops after four
    // letters, which keeps the value small until it is compared with the column limit.
    int Col = 0, Letters = 0;
    while (J < S.size() && S[J].toUpper() >= QLatin1Char('A') && S[J].toUpper() <= QLatin1Char('Z') &&
           Letters < 4) {
        Col = Col * 26 + (S[J].toUpper().unicode() - 'A' + 1);
        ++J;
        ++Letters;
    }
    if (AColumn && (Letters == 0 || Col > MaxExcelColumns)) return false;
    if (!AColumn && Letters) return false;
    // With no column expected, the $ read above belongs to the row, as in $2:$5.
    if (!AColumn) AbsR = AbsC, AbsC = false;
    if (ARow) {
        if (AColumn && J < S.size() && S[J] == QLatin1Char('$')) {
            AbsR = true;
            ++J;
        }
        int Row = 0, Digits = 0;
        // Stopping after eight digits keeps Row at 99999999 or less, so it cannot overflow an int
        // before the limit check.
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
    // T.Start must be set beforehand, because every length is counted from it. The forms are tried
    // in turn from the same position: cell or cell range, whole columns, whole rows. T is changed
    // only when the result is true, so after a failure the caller can go on using it.
    int J = I;
    int R1 = 0, C1 = 0, R2 = 0, C2 = 0;
    bool AR1 = false, AC1 = false, AR2 = false, AC2 = false;
    // A match counts only if the reference really ends there. LOG10( is a function, A1B is a name
    // and Q1! is a sheet prefix, though all three begin like a cell address.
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
        // When no valid second corner follows, the first cell stands alone and a colon after it is
        // left for the next token. Both corners get the same cell, so later code can treat a
        // single cell as a range of one.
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
            // The row span is filled in and marked absolute so that the reference is a complete
            // rectangle. WholeColumns tells RefText to leave the row numbers out again, and tells
            // the shifting code not to move them.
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

// An apostrophe makes the next character literal: a'#b becomes a#b, and two apostrophes become
// one. One at the very end has nothing to escape and is kept.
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
    // Accepts three shapes: @ with a column, one bare keyword or column, and a list of bracketed
    // parts. On false, T may already be partly filled, and Tokenize then marks the token as bad.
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
        // For [@[First Name]] the remainder is [First Name], which goes through this function
        // again as a bracketed list. The item is set once more afterwards, so the @ wins over a
        // keyword inside that list.
        if (Inner.startsWith(QLatin1Char('[')))
            return ParseStructInner(Inner, T) && (T.Item = itThisRow, true);
        T.Col1 = T.Col2 = UnescapeName(Inner);
        return true;
    }
    if (!Inner.startsWith(QLatin1Char('['))) {
        // Without inner brackets the text is either one keyword or one column name. Empty brackets
        // end up with empty column names, which StructText takes to mean that no column was given.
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
        // An escaped bracket must not end the part, so the character after an apostrophe is taken
        // as it is. Parts are thereby stored unescaped and need no UnescapeName afterwards.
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
    // [A]:[B] gives Col1 A and Col2 B, while a single column fills both with the same name.
    // StructText tells a column range from one column by comparing the two.
    if (!Columns.isEmpty()) {
        T.Col1 = Columns.first();
        T.Col2 = Columns.last();
    }
    return true;
}

} // namespace

namespace xlsxformula {

// The tokens come out in text order, without gaps or overlaps, and include spaces. Text that
// cannot be read becomes tkBad instead of stopping the scan, so Rewrite can still copy it
// unchanged. The order of the tests matters: references are tried before names, since A1 would
// pass as either.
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
                    // A doubled quote stands for one quote and does not close the string: "a""b"
                    // gives the text a"b. Len counts the characters in the formula, so it differs
                    // from the length of Text. A string without a closing quote runs to the end
                    // and is marked bad.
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
            // No entry is the beginning of another, so at most one can match. Text takes the
            // spelling from the table, whatever the case in the formula, and a # that matches
            // nothing stays a bad token of one character.
            for (const char* E : Errors)
                if (S.mid(I, int(strlen(E))).compare(QLatin1String(E), Qt::CaseInsensitive) == 0) {
                    T.Kind = tkError;
                    T.Text = QLatin1String(E);
                    T.Len = int(strlen(E));
                }
        } else if (C.isDigit() || (C == QLatin1Char('.') && I + 1 < S.size() && S[I + 1].isDigit())) {
            // A digit can open a whole-row reference. Reading the number first would split 2:5
            // into the number 2 and a colon that no branch accepts.
            if (LexRef(S, I, T) && T.WholeRows) {
                T.Kind = tkRef;
            } else {
                int J = I;
                while (J < S.size() && (S[J].isDigit() || S[J] == QLatin1Char('.')))
                    ++J;
                if (J < S.size() && (S[J] == QLatin1Char('E') || S[J] == QLatin1Char('e'))) {
                    int K = J + 1;
                    if (K < S.size() && (S[K] == QLatin1Char('+') || S[K] == QLatin1Char('-'))) ++K;
                    // The exponent is taken only if a digit follows. 1.5E+3 is read whole as 1500,
                    // but in 1E the number ends before the E.
                    if (K < S.size() && S[K].isDigit()) {
                        while (K < S.size() && S[K].isDigit())
                            ++K;
                        J = K;
                    }
                }
                bool Ok = false;
                // The loop above also accepts several dots, as in 1.2.3. The conversion fails on
                // such text, and the token becomes tkBad.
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
                // Inside a quoted sheet name a doubled apostrophe stands for one, so 'It''s'!
                // names the sheet It's.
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
            // LexRef counts from R.Start, so the token begins after the prefix and is widened
            // afterwards. For Data!B2 at position 0, J is 5 and LexRef finds length 2; the final
            // token starts at 0 with length 7.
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
            // Only the prefix is marked bad, and scanning goes on behind the exclamation mark.
            // Data!Total therefore gives the bad token Data! followed by the name Total.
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
                // Depth finds the bracket that closes the outer pair, so T[[#This Row],[A]] ends
                // at its last character. Escaped characters are skipped and do not count as
                // brackets. If the text runs out first, M may lie past the end, which is why the
                // length is capped below.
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
                // Spaces may stand between a function name and its parenthesis, but Len covers
                // only the name and they become a token of their own. The parenthesis is checked
                // before TRUE and FALSE, so TRUE() is a function and a bare TRUE is a boolean.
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
        // At least one character is consumed on each pass, so the loop ends even after a token
        // with no length.
        I += std::max(1, T.Len);
    }
    return Tokens;
}

} // namespace xlsxformula

namespace {

// ---------------------------------------------------------------- writing tokens back

QString QuoteSheet(const QString& AName) {
    // A name is written without quotes only if it looks like an identifier and cannot be read as a
    // cell address. A sheet called Q1 is therefore written as 'Q1', as is one with a space in it.
    // Apostrophes inside the quotes are doubled, matching what Tokenize undoes.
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

// Builds the text from the token's fields, not from the source, so lower-case column letters come
// out in the form ColumnLetters gives. The row span of whole columns and the column span of whole
// rows are left out.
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

// The counterpart of UnescapeName: a column named a#b is written a'#b. Without the apostrophe, a
// bracket in a name would upset the depth count in Tokenize.
QString EscapeName(const QString& AName) {
    QString Out;
    for (QChar C : AName) {
        if (C == QLatin1Char('[') || C == QLatin1Char(']') || C == QLatin1Char('#') || C == QLatin1Char('\''))
            Out += QLatin1Char('\'');
        Out += C;
    }
    return Out;
}

// Decides between [@Price] and [@[First Name]]: anything other than letters, digits and
// underscores calls for the inner pair.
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
    // The comparison is case-sensitive, so Col1 and Col2 have to be changed together when a single
    // column is renamed.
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
    // With table T and no keyword, no column gives T[] and one column gives T[A]. A keyword alone
    // gives T[#All]. Everything else gets an outer pair of brackets, as in T[[A]:[B]] or T[[#This
    // Row],[A]]. The #Data keyword is left out, since data is what a reference without a keyword
    // means.
    if (Parts.isEmpty()) return Prefix + QStringLiteral("[]");
    if (Parts.size() == 1 && !Range && T.Item == itData) return Prefix + Parts.first();
    if (Parts.size() == 1 && !HasCols) return Prefix + Parts.first();
    return Prefix + QLatin1Char('[') + Parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Rewrites AText token by token; AChange gives the new text of a token or a null string to keep it.
template <class F> QString Rewrite(const QString& AText, F AChange) {
    // Text between changed tokens is copied from AText, so spacing, strings and untouched
    // references keep their exact spelling. This relies on the tokens being in order and not
    // overlapping.
    const std::vector<TToken> Tokens = Tokenize(AText);
    QString Out;
    int Last = 0;
    for (const TToken& T : Tokens) {
        const QString New = AChange(T);
        // Null is the signal to keep the token. An empty string that is not null would delete it.
        if (New.isNull()) continue;
        Out += AText.mid(Last, T.Start - Last) + New;
        Last = T.Start + T.Len;
    }
    return Out + AText.mid(Last);
}

} // namespace

// Fills in the table name where a reference leaves it out. Inside table T, =[@Price] becomes
// T[[#This Row],[Price]]. Without a table such references stay as they are, and only the equals
// sign is removed.
QString FormulaToFileForm(const TWorkbookData&, const QString& AWritten, const TTableData* ATable) {
    const QString Body = AWritten.startsWith(QLatin1Char('=')) ? AWritten.mid(1) : AWritten;
    return Rewrite(Body, [&](const TToken& T) -> QString {
        if (T.Kind != tkStruct || !T.Table.isEmpty() || !ATable) return QString();
        return StructText(T, ATable->Name, false);
    });
}

// Drops the table's own name where the short form is understood: T[[#This Row],[Price]] becomes
// [@Price]. References to other tables keep their name, as do #Headers, #Totals and #All. No
// equals sign is added.
QString FormulaToWrittenForm(const TWorkbookData&, const QString& AFileForm, const TTableData* ATable) {
    return Rewrite(AFileForm, [&](const TToken& T) -> QString {
        if (T.Kind != tkStruct || !ATable || T.Table.compare(ATable->Name, Qt::CaseInsensitive) != 0)
            return QString();
        if (T.Item == itThisRow || (T.Item == itData && !T.Col1.isEmpty()))
            return StructText(T, ATable->Name, true);
        return QString();
    });
}

// Moves the relative parts of each reference as copying a cell does. With one row and one column,
// A1+$B$2 becomes B2+$B$2. Whole columns ignore the row offset and whole rows ignore the column
// offset.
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
        // A reference pushed off the sheet is replaced completely, including its sheet prefix.
        if (M.R1 < 1 || M.C1 < 1 || M.R2 > MaxExcelRows || M.C2 > MaxExcelColumns)
            return QStringLiteral("#REF!");
        return RefText(M);
    });
}

// Adjusts references after rows or columns were inserted (ACount above zero) or deleted (below
// zero) from AAt on. Unlike in TranslateFormula, $ marks make no difference here, because the
// cells themselves have moved. A reference without a prefix belongs to AFormulaSheet.
QString ShiftFormulaText(const QString& AFileForm, const QString& AFormulaSheet, const QString& ATargetSheet,
                         bool AColumns, int AAt, int ACount) {
    return Rewrite(AFileForm, [&](const TToken& T) -> QString {
        if (T.Kind != tkRef) return QString();
        const QString Sheet = T.HasSheet ? T.Sheet : AFormulaSheet;
        if (Sheet.compare(ATargetSheet, Qt::CaseInsensitive) != 0) return QString();
        TToken M = T;
        // A and B refer into M, so the same arithmetic serves rows and columns and its results
        // land in the token that is written.
        int& A = AColumns ? M.C1 : M.R1;
        int& B = AColumns ? M.C2 : M.R2;
        if ((AColumns && M.WholeRows) || (!AColumns && M.WholeColumns)) return QString();
        if (ACount > 0) {
            // Inserting 2 rows at row 3 turns A2:A5 into A2:A7, since only the end lies at or
            // after the insertion. A3:A5 moves as a whole to A5:A7.
            if (A >= AAt) A += ACount;
            if (B >= AAt) B += ACount;
        } else {
            // First to Last is the deleted block: AAt 3 and ACount -2 give rows 3 to 4. A
            // reference wholly inside it is lost. Otherwise an end behind the block moves up and
            // an end inside it shrinks to the edge, so A2:A6 becomes A2:A4 and A3:A6 becomes
            // A3:A4.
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

// Goes through all sheets, because a formula anywhere may refer to the changed one. Only formula
// text is adjusted; the cells are not moved here. Every sheet is marked dirty, even if none of its
// formulas changed.
void ShiftFormulaReferences(TWorkbookData& AData, const QString& ASheetName, bool AColumns, int AAt,
                            int ACount) {
    for (const auto& Sheet : AData.Sheets) {
        for (TFormulaData& F : Sheet->Formulas)
            F.Text = ShiftFormulaText(F.Text, Sheet->Name, ASheetName, AColumns, AAt, ACount);
        Sheet->Dirty = true;
    }
}

// ASheet selects whether the names are those of a sheet or of a table. For a sheet only explicit
// prefixes need changing, since a reference without one follows its own sheet. Formulas of
// calculated table columns are covered too.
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
            // Comparing first keeps a sheet that never mentions the old name from being marked
            // dirty.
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

// Makes the escaping used by StructText available outside the unnamed namespace.
QString EscapeStructuredName(const QString& AName) {
    return EscapeName(AName);
}

// Does for a single text what RenameInFormulas does for tables across the workbook. The text must
// name the table, as file form does.
QString RenameTableInText(const QString& AFileForm, const QString& AOld, const QString& ANew) {
    return Rewrite(AFileForm, [&](const TToken& T) -> QString {
        if (T.Kind == tkStruct && T.Table.compare(AOld, Qt::CaseInsensitive) == 0)
            return StructText(T, ANew, false);
        return QString();
    });
}

// Only references that carry the table's name are matched, so the formulas must be in file form; a
// bare [Price] would be passed over.
void RenameColumnInFormulas(TWorkbookData& AData, const QString& ATable, const QString& AOld,
                            const QString& ANew) {
    auto Change = [&](const QString& AText) {
        return Rewrite(AText, [&](const TToken& T) -> QString {
            if (T.Kind != tkStruct || T.Table.compare(ATable, Qt::CaseInsensitive) != 0) return QString();
            const bool One = T.Col1.compare(AOld, Qt::CaseInsensitive) == 0;
            const bool Two = T.Col2.compare(AOld, Qt::CaseInsensitive) == 0;
            if (!One && !Two) return QString();
            TToken M = T;
            // Each end is checked separately: renaming A to X turns T[[A]:[B]] into T[[X]:[B]].
            // For a single column both ends match and change together, so it is not written as a
            // range.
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

// Takes the formula in file form. The cell holds only an index into the sheet's formula list, so
// the list may grow without upsetting other cells.
void SetCellFormula(TWorkbookData& AData, TSheetData& ASheet, int ARow, int AColumn,
                    const QString& AFileForm) {
    TCell& Cell = ASheet.EnsureCell(ARow, AColumn);
    const TFormulaData Formula{AFileForm, QString(), QString(), -1};
    // A plain entry is overwritten in place. An entry with a type, such as a shared master, is
    // left alone and the cell gets a new one.
    if (Cell.Formula >= 0 && ASheet.Formulas[size_t(Cell.Formula)].Type.isEmpty())
        ASheet.Formulas[size_t(Cell.Formula)] = Formula;
    else {
        // Checked before the cell's formula and value are touched, so they are unchanged when this
        // throws.
        if (ASheet.Formulas.size() >= size_t(TCell::MaxFormulas))
            throw EExcelError(QStringLiteral("sheet %1 has too many formulas").arg(ASheet.Name));
        Cell.Formula = int(ASheet.Formulas.size());
        ASheet.Formulas.push_back(Formula);
    }
    // The old value no longer fits the formula, so it is cleared and the workbook flagged for
    // recalculation.
    Cell.Kind = ckEmpty;
    Cell.Num = 0;
    AData.HasFormulas = true;
    AData.NeedsRecalc = true;
    ASheet.Dirty = true;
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
    // Keyed by the shared index. The text is copied because the second pass rewrites the entries
    // while followers still need the master's original.
    std::unordered_map<int, TMaster> Masters;
    // The masters are collected in a pass of their own, so a follower is resolved wherever its
    // master lies. The entry that carries text is the master, and its cell gives the position that
    // offsets are measured from.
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
                // Without a master there is no text to derive, so the cell loses its formula but
                // keeps its value. The entry stays in the list, since removing it would shift the
                // indexes of other cells.
                Cell.Formula = -1;
                continue;
            }
            // With the master A2*2 in B2, the cell B5 lies 3 rows lower and gets A5*2. The master
            // itself has offset 0 and keeps its text.
            F.Text =
                TranslateFormula(It->second.Text, Row.Row - It->second.Row, Cell.Col - It->second.Column);
            // With the type cleared the entry counts as a plain formula, which SetCellFormula may
            // then overwrite in place.
            F.Type.clear();
            F.Ref.clear();
            F.Si = -1;
        }
}
