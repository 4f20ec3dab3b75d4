#pragma once
// The formula tokenizer that the formula rewriting and the evaluator share. Not for use
// outside the engine.
#include <QString>
#include <vector>

namespace xlsxformula {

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

std::vector<TToken> Tokenize(const QString& S);

} // namespace xlsxformula
