/*
 * Computes the formula cells of a workbook and writes the results back into those cells. A
 * formula's text goes through Tokenize and TParser into a TAst, and TEvaluator walks that tree; a
 * reference to another formula cell computes that cell first, on demand. Formula states, parsed
 * trees, lookup indexes and the step count live in one TEvaluator, built anew for each run. Run
 * has to fill in the states of all sheets before it settles any cell. Chains that run too deep and
 * runs that cost too much leave through the exceptions TTooDeep and TBudgetExceeded.
 */
#include "Unit_ExcelFormulaTokens.h"
#include "Unit_XlsxModel.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

// The formula evaluator: computes the cached values a spreadsheet program would show,
// for a whole recalculation or only for the formulas a file carries without a value.

using namespace xlsxformula;

namespace {

// Kind decides which fields count: Num for numbers and booleans (0 or 1), Str for texts and error
// texts, Sheet and Rect for a range. A range is only an address; its cells are read when an
// operator or function asks for them.
struct TValue {
    enum TKind : uint8_t { vEmpty, vNumber, vString, vBool, vError, vRange } Kind = vEmpty;
    double Num = 0;
    QString Str;
    // Not owned; set for vRange alone.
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

// An nBad node evaluates to #NAME?.
enum TNodeKind : uint8_t { nValue, nRef, nStruct, nFunc, nBinary, nUnary, nPercent, nBad };

struct TNode {
    TNodeKind Kind = nBad;
    TValue Value; // nValue
    TToken Token; // nRef, nStruct
    QString Name; // nFunc (upper case), operator text
    // Positions in TAst::Nodes instead of pointers, because that vector grows, and may move its
    // nodes, while the parser is still adding to it.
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
        // Spaces are dropped here, so the grammar below never has to step over them.
        for (TToken& T : Tokenize(AText))
            if (T.Kind != tkSpace) FTokens.push_back(std::move(T));
    }
    void Parse() {
        // FBad is sticky: one bad part anywhere turns the whole formula into a single bad root. So
        // do tokens left over, such as the closing parenthesis in 1+2).
        FAst.Root = Comparison();
        if (FPos != FTokens.size() || FBad) FAst.Root = Bad();
    }

private:
    int Add(TNode ANode) {
        // Operands must have been added before their operator, as their depth is read here. In
        // 1+2*3 the constants have depth 1, the product 2 and the sum 3.
        for (int Arg : ANode.Args)
            ANode.Depth = std::max(ANode.Depth, FAst.Nodes[size_t(Arg)].Depth + 1);
        // Deeper than any real formula: refused rather than risking the stack.
        if (ANode.Depth > 200) {
            FBad = true;
            // Without its operands the refused node is a leaf again, so the nodes above it start
            // counting from a small depth.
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
    // Gives a usable node index even on failure, so callers can go on building the tree without
    // checking; FBad remembers the failure.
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
    // Reads one operand from the next tighter level, then loops over operators of its own level,
    // which makes them group from the left: 10-3-2 is (10-3)-2 = 5, and 2^3^2 is (2^3)^2 = 64.
    int Level(size_t ALevel) {
        static const std::vector<std::vector<const char*>> Levels = {
            {"=", "<>", "<", ">", "<=", ">="}, {"&"}, {"+", "-"}, {"*", "/"}, {"^"}};
        // Signs bind tighter than every binary operator, so -2^2 is (-2)^2 = 4.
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
            // Add limits a tree only once its operands exist; this counter limits the parser's own
            // recursion on the way down. The early returns leave FDepth raised, which has no
            // effect on the outcome because Bad has already condemned the formula.
            if (++FDepth > 200) return Bad();
            TNode N;
            N.Kind = nUnary;
            N.Name = Op;
            N.Args = {Unary()};
            --FDepth;
            return Add(N);
        }
        int Operand = Primary();
        // A percent sign follows its operand and may be repeated: 50%% is 0.005. It is taken
        // before a leading sign, so -50% is the negative of 50%.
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
        // The token is consumed before the switch, so each case starts at the one after it. T
        // stays valid because FTokens no longer changes once parsing has begun.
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
        // Parentheses get no node of their own; the order they ask for is already in the shape of
        // the tree.
        case tkLParen:
            Result = Comparison();
            if (!Peek() || Peek()->Kind != tkRParen)
                Result = Bad();
            else
                ++FPos;
            break;
        case tkFunc: {
            N.Kind = nFunc;
            // Upper case here lets the evaluator compare function names exactly.
            N.Name = T->Text.toUpper();
            if (!Peek() || Peek()->Kind != tkLParen) {
                Result = Bad();
                break;
            }
            ++FPos;
            // An empty pair of parentheses means no arguments at all, not one empty argument.
            if (Peek() && Peek()->Kind == tkRParen)
                ++FPos;
            else
                for (;;) {
                    // An argument left out still takes its place, as a constant of kind vEmpty:
                    // IF(A1,,2) has three arguments, the second one empty.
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
                    // Neither a comma nor a closing parenthesis follows the argument: the call is
                    // bad, and leaving the loop here keeps broken text from being read on as
                    // arguments.
                    N.Args.push_back(Bad());
                    break;
                }
            Result = Add(N);
            break;
        }
        // An operator, comma or closing parenthesis cannot start an operand.
        default:
            Result = Bad();
            break;
        }
        --FDepth;
        return Result;
    }

    std::vector<TToken> FTokens;
    // The next token to read; equal to FTokens.size() at the end, where Peek gives null.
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
        // A formula's state is 0 when not computed yet, 1 while being computed and 2 when done.
        // All sheets get their states before the first Settle, because a formula on one sheet can
        // reach formulas on any other.
        for (const auto& Sheet : FData.Sheets) {
            std::vector<uint8_t>& States = FState[Sheet.get()];
            States.assign(Sheet->Formulas.size(), 0);
            // A formula cell that already has a value starts as done, so it is read as it stands
            // and never computed in this run.
            if (FOnlyMissing)
                for (const TRowData& Row : Sheet->Rows)
                    for (const TCell& Cell : Row.Cells)
                        if (Cell.Formula >= 0 && Cell.Kind != ckEmpty) States[size_t(Cell.Formula)] = 2;
        }
        // Rows and cells are reached by index each time, so that no iterator is held while Settle
        // computes.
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
    // Counts formulas that wait for one another through references, not the depth of a single
    // formula's tree.
    static constexpr int MaxDepth = 128;

    // Computes APlace, computing first the cells a deep chain of references leads to.
    void Settle(const TPlace& APlace) {
        // A stack with the cell to compute next on top. In a chain where A1 needs A2 and so on to
        // A300, the first try stops at A129 and the second, from there, at A257. A257 then
        // finishes, A129 finds it done, and A1 finishes last.
        std::vector<TPlace> Pending{APlace};
        while (!Pending.empty()) {
            try {
                FDepth = 0;
                EvaluateCell(*Pending.back().Sheet, Pending.back().Row, Pending.back().Column);
                Pending.pop_back();
            } catch (const TTooDeep& E) {
                // The exception skipped the clean-up at the end of EvaluateCell. The formulas it
                // interrupted go back to state 0; left at 1 they would be taken for circular
                // references when tried again.
                for (const auto& [Sheet, Index] : FInProgress)
                    FState[Sheet][Index] = 0;
                FInProgress.clear();
                Pending.push_back(E.Place);
            }
        }
    }

    // A result as a spreadsheet shows it, to fifteen significant digits: the sum of two
    // amounts in cents is that amount (-33.67), not the binary fraction the subtraction
    // left (-33.670000000000016).
    static double Shown(double AValue) {
        // Zero and non-finite values have no digits to round and pass unchanged.
        if (!std::isfinite(AValue) || AValue == 0) return AValue;
        // Fifteen digits with sign, point and exponent take at most 22 characters, so the buffer
        // cannot run out.
        char Buffer[40];
        const auto End =
            std::to_chars(Buffer, Buffer + sizeof Buffer, AValue, std::chars_format::general, 15);
        // Stays at the unrounded value should the text not be read back.
        double Out = AValue;
        std::from_chars(Buffer, End.ptr, Out);
        return Out;
    }

    // Computes one formula cell (at most once per run) and stores its value in the cell.
    void EvaluateCell(TSheetData& ASheet, int ARow, int AColumn) {
        TCell* Cell = ASheet.FindCell(ARow, AColumn);
        if (!Cell || Cell->Formula < 0) return;
        // This reference survives the recursion below, since an unordered_map does not move its
        // elements when it grows.
        auto& States = FState[&ASheet];
        const size_t Index = size_t(Cell->Formula);
        if (Index >= States.size()) States.resize(ASheet.Formulas.size(), 0);
        if (States[Index] != 0) return; // done, or a circular reference (which reads as 0)
        // Thrown before the state changes, so the cell that was reached is still at 0 when Settle
        // computes it first.
        if (FDepth >= MaxDepth) throw TTooDeep{{&ASheet, ARow, AColumn}};
        Step(FormulaSteps);
        // State 1 makes a reference back to this cell return at once instead of recursing forever.
        // The entry in FInProgress lets Settle undo the mark if the chain is broken off.
        States[Index] = 1;
        FInProgress.emplace_back(&ASheet, Index);
        ++FDepth;
        TValue Result;
        {
            const TFormulaData& F = ASheet.Formulas[Index];
            // Holding the tree by shared pointer matters: computing referenced cells parses more
            // formulas, which may empty the cache while this tree is being walked.
            const std::shared_ptr<const TAst> Ast = Parsed(F.Text);
            const TFrame Frame{&ASheet, ARow, AColumn, TableAt(ASheet, ARow, AColumn)};
            // A formula whose result is a range, such as =A1, is brought down to one value here.
            Result = Scalar(Eval(*Ast, Ast->Root, Frame), Frame);
        }
        --FDepth;
        FInProgress.pop_back();
        Cell = ASheet.FindCell(ARow, AColumn); // the rows may have moved while referenced cells were computed
        switch (Result.Kind) {
        case TValue::vNumber:
            Cell->Kind = ckNumber;
            Cell->Num = Shown(Result.Num);
            break;
        // A formula that refers to an empty cell shows 0, not an empty cell.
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
        // Errors end up here; ranges do not, as Scalar has already replaced them.
        default:
            Cell->Kind = ckError;
            Cell->Str = FData.AddString(Result.Str);
            break;
        }
        // Marked as done only after the value is in the cell, because readers of a done formula
        // take the cell as it is.
        States[Index] = 2;
    }

    // Where the formula stands. The parsed tree holds no position, so cells with the same text
    // share one tree and differ only in this frame.
    struct TFrame {
        TSheetData* Sheet;
        int Row, Column;
        const TTableData* Table;
    };

    // Null outside every table; a structured reference without a table name then gives #REF!.
    static const TTableData* TableAt(const TSheetData& ASheet, int ARow, int AColumn) {
        for (const auto& T : ASheet.Tables)
            if (T->Ref.Contains(ARow, AColumn)) return T.get();
        return nullptr;
    }

    // A formula computed weighs as much as reading a few cells: it is parsed (unless
    // the same text was just parsed) and evaluated.
    static constexpr uint64_t FormulaSteps = 10;
    void Step(uint64_t ASteps = 1) {
        // A formula that reads three plain cells costs 10 + 3 = 13 steps. Reaching the budget
        // exactly is still allowed; one step more ends the run.
        FSteps += ASteps;
        if (FSteps > FBudget) throw TBudgetExceeded();
    }

    // Parsed formulas, kept while there are not too many: a sheet of a million
    // different formulas must not hold a million trees. A tree in use stays alive
    // with its user when the cache is emptied.
    std::shared_ptr<const TAst> Parsed(const QString& AText) {
        auto It = FCache.find(AText);
        if (It != FCache.end()) return It->second;
        // The cache is emptied as a whole; texts that return are simply parsed again.
        if (FCache.size() >= 20000) FCache.clear();
        auto Ast = std::make_shared<TAst>();
        TParser(AText, *Ast).Parse();
        FCache.emplace(AText, Ast);
        return Ast;
    }

    // Reads one cell and computes it first if it holds a formula. The result is never a range, and
    // both a cell that is not stored and a stored empty one give vEmpty. Every read costs a step,
    // also when the cell turns out not to exist.
    TValue CellAt(TSheetData& ASheet, int ARow, int AColumn) {
        Step();
        const TCell* Cell = ASheet.FindCell(ARow, AColumn);
        if (!Cell) return TValue();
        if (Cell->Formula >= 0) {
            EvaluateCell(ASheet, ARow, AColumn);
            // Looked up again, because the first pointer may not hold after the computation.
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
        // A single cell can be read from anywhere, also on another sheet; the row and column rule
        // below applies only within the formula's own sheet.
        if (R.R1 == R.R2 && R.C1 == R.C2) return CellAt(*AValue.Sheet, R.R1, R.C1);
        if (AValue.Sheet == AFrame.Sheet) {
            // With =A1:A10 in row 5 this reads A5; in row 12 there is no cell to pick and the
            // result is #VALUE!.
            if (R.C1 == R.C2 && AFrame.Row >= R.R1 && AFrame.Row <= R.R2)
                return CellAt(*AValue.Sheet, AFrame.Row, R.C1);
            if (R.R1 == R.R2 && AFrame.Column >= R.C1 && AFrame.Column <= R.C2)
                return CellAt(*AValue.Sheet, R.R1, AFrame.Column);
        }
        return TValue::Error("#VALUE!");
    }

    // AError is set only when the answer is false. Booleans count as 0 or 1 and empty as 0.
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
            // The text is read with a decimal point whatever the system's locale: " 12.5 " gives
            // 12.5, while "12,5" and "abc" give #VALUE!.
            AResult = AValue.Str.trimmed().toDouble(&Ok);
            if (!Ok) AError = TValue::Error("#VALUE!");
            return Ok;
        }
        default:
            // An error passes on unchanged, so the first cause stays visible; a range that reaches
            // this point becomes #VALUE!.
            AError = AValue.Kind == TValue::vError ? AValue : TValue::Error("#VALUE!");
            return false;
        }
    }

    // Errors give an empty text here, so callers must test for an error first, as Binary and the
    // text functions do.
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
        // Without a table name the reference means the table around the formula itself.
        if (T.Table.isEmpty()) {
            Table = AFrame.Table;
            Sheet = AFrame.Sheet;
        } else {
            // The tables by name, gathered once a run: a workbook of a sheet per owner has
            // hundreds, and a column formula names one in every row. The last of equal names wins.
            if (FTables.isEmpty())
                for (const auto& S : FData.Sheets)
                    for (const auto& Tb : S->Tables)
                        FTables.insert(Tb->Name.toCaseFolded(), {Tb.get(), S.get()});
            const auto Found = FTables.constFind(T.Table.toCaseFolded());
            if (Found != FTables.constEnd()) {
                Table = Found->first;
                Sheet = Found->second;
            }
        }
        if (!Table) return TValue::Error("#REF!");
        int C1 = Table->Ref.C1, C2 = Table->Ref.C2;
        // Column names become sheet columns: in a table that starts at column 3, its second column
        // is 4. Without a name the range keeps the table's full width.
        if (!T.Col1.isEmpty()) {
            auto Find = [&](const QString& AName) {
                for (size_t I = 0; I < Table->Columns.size(); ++I)
                    if (Table->Columns[I].Name.compare(AName, Qt::CaseInsensitive) == 0)
                        return Table->Ref.C1 + int(I);
                return -1;
            };
            C1 = Find(T.Col1);
            // Looked up whenever Col1 is given, so a token for a single column has to carry the
            // name in both fields.
            C2 = Find(T.Col2);
            if (C1 < 0 || C2 < 0) return TValue::Error("#REF!");
            // The two columns may be named in either order.
            if (C2 < C1) std::swap(C1, C2);
        }
        // A table on rows 1 to 10 with one header row and one totals row has its body on rows 2 to
        // 9.
        const int Body1 = Table->Ref.R1 + Table->HeaderRowCount;
        const int Body2 = Table->Ref.R2 - Table->TotalsRowCount;
        TValue V;
        V.Kind = TValue::vRange;
        V.Sheet = Sheet;
        switch (T.Item) {
        case itThisRow:
            // The formula must stand on the table's sheet, level with a body row; from a header or
            // totals row there is no row to mean.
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
            // The range made here ends one row above its start, so ForEachStoredCell visits
            // nothing in it.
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

    // References come back as ranges without reading a cell. That lets SUM or VLOOKUP work on
    // whole blocks, while operators call Scalar to get one value.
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
            // The corners are put in order, so B5:A1 is the same range as A1:B5; the walks over a
            // range rely on this.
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
            // A plus sign changes no number but still converts: +"3" is the number 3, and +"abc"
            // is #VALUE!.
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
            // Both operands are computed before Binary looks at either, in an order C++ leaves
            // open. When both are errors the left one still wins, as Binary tests it first.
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
        // An empty side takes the kind of the other: it equals 0, an empty text or FALSE. Two
        // empty sides both become 0 and are equal.
        if (L.Kind == TValue::vEmpty)
            L = R.Kind == TValue::vString ? TValue::String(QString())
                : R.Kind == TValue::vBool ? TValue::Bool(false)
                                          : TValue::Number(0);
        if (R.Kind == TValue::vEmpty)
            R = L.Kind == TValue::vString ? TValue::String(QString())
                : L.Kind == TValue::vBool ? TValue::Bool(false)
                                          : TValue::Number(0);
        // Different kinds are never converted: the number 5 and the text "5" are unequal, and 1000
        // comes before "a".
        if (Rank(L) != Rank(R)) return Rank(L) < Rank(R) ? -1 : 1;
        // Only the sign of this result has a meaning, so callers compare it with 0.
        if (L.Kind == TValue::vString) return L.Str.compare(R.Str, Qt::CaseInsensitive);
        return L.Num < R.Num ? -1 : L.Num > R.Num ? 1 : 0;
    }

    static TValue Binary(const QString& AOp, const TValue& A, const TValue& B) {
        if (A.Kind == TValue::vError) return A;
        if (B.Kind == TValue::vError) return B;
        // The first character is enough to recognise all six comparisons and to choose the
        // arithmetic below.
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
        // The right operand is not converted when the left one fails, so Err belongs to the left
        // one then.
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
            // Covers results too large for a double as well as undefined ones: 0^-1 and (-8)^0.5
            // both give #NUM!.
            return std::isfinite(P) ? TValue::Number(P) : TValue::Error("#NUM!");
        }
        }
        return TValue::Error("#VALUE!");
    }

    // The (row, column) of every cell of ARect the sheet holds, in order, until AFunc
    // answers false. Nothing is visited for the empty rest of the block.
    template <class F> static bool ForEachStoredCell(TSheetData& ASheet, const TRect& ARect, F AFunc) {
        // The searches rely on rows sorted by number and cells sorted by column.
        auto It = std::lower_bound(ASheet.Rows.begin(), ASheet.Rows.end(), ARect.R1,
                                   [](const TRowData& A, int Row) { return A.Row < Row; });
        std::vector<int> Columns;
        for (; It != ASheet.Rows.end() && It->Row <= ARect.R2; ++It) {
            const int Row = It->Row;
            // The column numbers are gathered before AFunc runs, so no cell iterator is held while
            // AFunc computes formulas.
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
        // The flag tells AFunc whether the item came from a range. SUM and AND use it to pass over
        // texts in cells that they would convert as direct arguments.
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
        // A criterion that is no text is compared as it is, with the default operator.
        if (AValue.Kind == TValue::vString) {
            QString Text = AValue.Str;
            // The two-character operators come first; otherwise "<=5" would be taken as "<"
            // followed by "=5". The text ">=10" becomes the operator >= with the number 10.
            for (const char* Op : {"<=", ">=", "<>", "<", ">", "="})
                if (Text.startsWith(QLatin1String(Op))) {
                    C.Op = QLatin1String(Op);
                    Text = Text.mid(int(strlen(Op)));
                    break;
                }
            bool Ok = false;
            // Text that reads as a number is compared as one, so the criterion "5" finds cells
            // holding the number 5.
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
                        // A tilde makes the next character literal, so a~*b looks for a real
                        // asterisk; a tilde at the very end stands for itself.
                        if (Text[I] == QLatin1Char('~') && I + 1 < Text.size())
                            Pattern += QRegularExpression::escape(Text.mid(++I, 1));
                        else if (Text[I] == QLatin1Char('*'))
                            Pattern += QLatin1String(".*");
                        else if (Text[I] == QLatin1Char('?'))
                            Pattern += QLatin1Char('.');
                        else
                            Pattern += QRegularExpression::escape(Text.mid(I, 1));
                    }
                    // Anchored, so the pattern must cover the whole text: jan* finds January but
                    // not "in January".
                    C.Pattern = QRegularExpression(QRegularExpression::anchoredPattern(Pattern),
                                                   QRegularExpression::CaseInsensitiveOption |
                                                       QRegularExpression::DotMatchesEverythingOption);
                }
            }
        }
        return C;
    }
    static bool Matches(const TCriterion& C, const TValue& V) {
        // Error cells match no criterion, not even <>, so they neither count nor spoil the total
        // unless they are in the cells to be summed.
        if (V.Kind == TValue::vError) return false;
        // Texts go with texts and booleans with booleans; numbers and empty values form the
        // remaining kind.
        const bool SameKind = (V.Kind == TValue::vString) == (C.Value.Kind == TValue::vString) &&
                              (V.Kind == TValue::vBool) == (C.Value.Kind == TValue::vBool);
        if (C.Op == QLatin1String("=")) {
            // Only an empty text finds empty cells; the criterion 0 does not, although Compare
            // treats the two as equal.
            if (V.Kind == TValue::vEmpty) return C.Value.Kind == TValue::vString && C.Value.Str.isEmpty();
            if (!SameKind) return false;
            if (C.Wildcard) return C.Pattern.match(V.Str).hasMatch();
            return Compare(V, C.Value) == 0;
        }
        // A value of another kind counts as different, so a text cell satisfies <>5.
        if (C.Op == QLatin1String("<>"))
            return !SameKind || (C.Wildcard ? !C.Pattern.match(V.Str).hasMatch() : Compare(V, C.Value) != 0);
        if (!SameKind || V.Kind == TValue::vEmpty) return false;
        const int R = Compare(V, C.Value);
        if (C.Op == QLatin1String("<")) return R < 0;
        if (C.Op == QLatin1String(">")) return R > 0;
        if (C.Op == QLatin1String("<=")) return R <= 0;
        return R >= 0;
    }

    // The leading letter keeps kinds apart: the number 1 becomes n1, the text "1" s1 and TRUE b1.
    // Seventeen digits tell any two different numbers apart. Empty values and errors give an empty
    // key, which ExactRow neither stores nor finds; an empty text gives s and can be found.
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
        // Arguments are computed only when a branch below asks for them, and again each time it
        // asks.
        auto Arg = [&](size_t I) { return Eval(AAst, N.Args[I], AFrame); };
        auto ScalarArg = [&](size_t I) { return Scalar(Arg(I), AFrame); };
        auto NumberArg = [&](size_t I, double& X, TValue& Err) { return ToNumber(ScalarArg(I), X, Err); };
        // Of the texts only TRUE and FALSE are accepted, in any case; other values go through
        // ToNumber, where anything but 0 is true.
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
            // Only the chosen branch is computed, so an error or a circular reference in the other
            // one does no harm. The result may still be a range, which lets SUM(IF(...)) add up a
            // block.
            if (Cond) return Arg(1);
            return Argc == 3 ? Arg(2) : TValue::Bool(false);
        }
        if (F == QLatin1String("IFERROR")) {
            if (Argc != 2) return TValue::Error("#VALUE!");
            const TValue V = ScalarArg(0);
            // The fallback is computed only when the first argument is an error.
            return V.Kind == TValue::vError ? Arg(1) : V;
        }
        if (F == QLatin1String("SUM") || F == QLatin1String("COUNT") || F == QLatin1String("COUNTA") ||
            F == QLatin1String("MIN") || F == QLatin1String("MAX") || F == QLatin1String("AVERAGE")) {
            // The infinities make the first number replace both limits; Count tells afterwards
            // whether there was one, so that MIN and MAX of no numbers give 0.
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
                    // In a range only numbers take part, while a direct argument is converted:
                    // SUM(TRUE,"3") is 4, but the same two values read from cells add up to 0. A
                    // reference to a single cell is a range too.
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
                // The first error ends the function; later arguments are not computed.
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
            // Without a third argument SUMIF adds up the criteria block itself.
            TValue SumRange = Range;
            if (IsSum && Argc == 3) {
                SumRange = Arg(2);
                if (SumRange.Kind != TValue::vRange) return TValue::Error("#VALUE!");
                // The sum block has the criteria block's shape, from its own top-left cell.
                SumRange.Rect.R2 = SumRange.Rect.R1 + (Range.Rect.R2 - Range.Rect.R1);
                // With criteria in A2:A10 and C1 given as the sum range, the block becomes C1:C9,
                // and A5 is paired with C4.
                SumRange.Rect.C2 = SumRange.Rect.C1 + (Range.Rect.C2 - Range.Rect.C1);
            }
            // The stored cells of the block; the empty cells it has beyond them are counted,
            // not visited, so a whole-sheet block costs what the sheet holds.
            double Sum = 0, Count = 0, Stored = 0;
            const TRect& R = Range.Rect;
            // Takes the position of the criteria cell and moves it to the sum block. Texts,
            // booleans and empty cells there add nothing; an error ends the sum.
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
                // For COUNTIF the test stops at IsSum, so no second cell is read.
                Failed = IsSum && !SumCell(ARow, AColumn, Error);
                return !Failed;
            });
            if (Failed) return Error;
            // Asks once whether an empty cell would match; if so, every cell of the block that is
            // not stored matches as well.
            if (Matches(Criterion, TValue())) {
                // For A1:A10 with four stored cells this adds six. The multiplication is done in
                // doubles because a whole sheet, 1048576 by 16384 cells, does not fit an int.
                Count += double(R.R2 - R.R1 + 1) * double(R.C2 - R.C1 + 1) - Stored;
                // The sum cells beside criteria cells that are not stored.
                if (IsSum) {
                    const TRect& S = SumRange.Rect;
                    ForEachStoredCell(*SumRange.Sheet, S, [&](int ARow, int AColumn) {
                        const int Row = R.R1 + ARow - S.R1, Column = R.C1 + AColumn - S.C1;
                        // Stored criteria cells had their turn in the first walk; adding their sum
                        // cells here would count them twice or against the criterion.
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
            // A negative digit count rounds before the decimal point: with -2 the scale is 0.01,
            // so ROUND(1250,-2) turns 12.5 into 13 and then 1300.
            const double Scale = std::pow(10.0, std::trunc(D));
            // Decimal rounding the way a spreadsheet does it: half away from zero on the shown digits.
            const double Scaled = std::stod(QString::number(std::fabs(X) * Scale, 'g', 15).toStdString());
            // Works on the absolute value. In binary 1.005 * 100 falls just under 100.5; the
            // fifteen digits restore 100.5, so ROUND(1.005,2) gives 1.01 and not 1.
            double R = F == QLatin1String("ROUND")     ? std::floor(Scaled + 0.5)
                       : F == QLatin1String("ROUNDUP") ? std::ceil(Scaled)
                                                       : std::floor(Scaled);
            // Putting the sign back last makes negative numbers mirror positive ones:
            // ROUND(-2.5,0) is -3.
            R = std::copysign(R / Scale, X);
            // Replaces a negative zero, as ROUND(-0.2,0) would leave, with plain 0.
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
            // The result column counts from 1 within the block, and a fraction is cut off: 2.9
            // means column 2.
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
                // An empty result cell reads as 0, as it does for a plain reference.
                return V.Kind == TValue::vEmpty ? TValue::Number(0) : V;
            }
            // Sorted lookup: the last row whose key is not greater.
            int Found = -1, Low = Table.Rect.R1, High = Table.Rect.R2;
            // Halving the block needs about 20 reads for a million rows, but it relies on keys in
            // ascending order; on unsorted keys it can end at the wrong row or at none.
            while (Low <= High) {
                const int Mid = Low + (High - Low) / 2;
                const TValue V = CellAt(*Table.Sheet, Mid, Table.Rect.C1);
                // Equal keys move the search downward, so the last of them wins. An empty key cell
                // moves it upward, so unused rows below the data do not hide the rows above.
                if (Compare(V, Key) <= 0 && V.Kind != TValue::vEmpty) {
                    Found = Mid;
                    Low = Mid + 1;
                } else
                    High = Mid - 1;
            }
            // The key comes before the first one in the block.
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
                    // All values are read even when the answer is already settled, so an error
                    // further on still wins: OR(TRUE,1/0) is #DIV/0!.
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
            // The count is tested first, so the argument is never asked for when there is none.
            if (Argc != 1 || !BoolOf(ScalarArg(0), B, Err)) return Argc != 1 ? TValue::Error("#VALUE!") : Err;
            return TValue::Bool(!B);
        }
        if (F == QLatin1String("ABS") || F == QLatin1String("INT")) {
            double X;
            TValue Err;
            if (Argc != 1 || !NumberArg(0, X, Err)) return Argc != 1 ? TValue::Error("#VALUE!") : Err;
            // INT goes down, not toward zero: INT(-2.5) is -3.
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
            // The length is in UTF-16 units, so a character outside the basic plane, such as most
            // emoji, counts as 2.
            if (F == QLatin1String("LEN")) return TValue::Number(double(T.size()));
            if (F == QLatin1String("UPPER")) return TValue::String(T.toUpper());
            if (F == QLatin1String("LOWER")) return TValue::String(T.toLower());
            // Also reduces each inner run of white space to one space: "  a   b " becomes "a b".
            return TValue::String(T.simplified());
        }
        // A function not handled above gives the same error as an unknown name.
        return TValue::Error("#NAME?");
    }

    // Exact-match VLOOKUP: the first row of the block holding AKey, from an index
    // built once per block and run.
    int ExactRow(const TValue& ATable, const TValue& AKey) {
        const QString Key = LookupKey(AKey);
        if (Key.isEmpty()) return -1;
        // The block's last column is left out of the key, because the index covers the first
        // column only; lookups over blocks of different width share it.
        TIndexKey IndexKey{ATable.Sheet, ATable.Rect.R1, ATable.Rect.C1, ATable.Rect.R2};
        auto It = FIndexes.find(IndexKey);
        if (It == FIndexes.end()) {
            // Filled as a local and stored afterwards: reading the key cells can compute formulas
            // that do lookups of their own and add to FIndexes, which could invalidate an iterator
            // held meanwhile.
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
        // Different blocks may share a hash; that costs only time, as the equality above decides.
        size_t operator()(const TIndexKey& K) const {
            return std::hash<void*>()(K.Sheet) ^
                   (size_t(K.R1) * 31 + size_t(K.C1) * 1000003 + size_t(K.R2) * 7919);
        }
    };

    TWorkbookData& FData;
    // One state per formula, at the formula's index in its sheet.
    std::unordered_map<const TSheetData*, std::vector<uint8_t>> FState;
    // The formulas being computed now, outermost first.
    std::vector<std::pair<const TSheetData*, size_t>> FInProgress;
    std::unordered_map<QString, std::shared_ptr<const TAst>> FCache;
    // An index stays right for the whole run because a formula's value is computed at most once in
    // it.
    std::unordered_map<TIndexKey, QHash<QString, int>, TIndexHash> FIndexes;
    QHash<QString, std::pair<const TTableData*, TSheetData*>> FTables; // by case-folded name
    // How many EvaluateCell calls are nested at this moment; Settle resets it for each try.
    int FDepth = 0;
    const bool FOnlyMissing;
    const uint64_t FBudget;
    uint64_t FSteps = 0;
};

// Steps a recalculation may take: far beyond any workbook of the program, and still
// seconds rather than hours. Opening a file computes only the formulas that carry
// no value, within a smaller budget.
constexpr uint64_t RecalculationBudget = 200000000;
// At ten steps or more per formula, this allows at most 100000 formulas without a value, and the
// larger budget at most 20 million.
constexpr uint64_t OpenBudget = 1000000;

} // namespace

void RecalculateWorkbook(TWorkbookData& AData) {
    AData.NeedsRecalc = false;
    if (!AData.HasFormulas) return;
    try {
        TEvaluator(AData, false, RecalculationBudget).Run();
    } catch (const TBudgetExceeded&) {
        // Cells computed before the budget ran out keep their new values, so the workbook is a
        // mixture of old and new; the flag marks it as still to be recalculated.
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
        // Running out while a file is opened is reported as a damaged file, with the path in the
        // text, and not as the plain engine error that a recalculation raises.
        throw EExcelDamagedFile(
            DamagedFileText(AData.FullName, QStringLiteral("its formulas need too much computing")));
    }
}
