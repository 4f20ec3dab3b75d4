/*
 * Gives C++ code a model of workbooks, sheets and ranges in the manner of Excel, over data held in
 * memory. The objects handed out are light handles: they share the workbook and sheet data, so
 * copies see the same cells, and cell access first checks that the workbook is open and the sheet
 * not deleted. Writes mark the data dirty, and reads of formulas first bring the calculation up to
 * date. Opening locks the file, decrypts and parses its bytes and registers the result; saving
 * calculates, packs, encrypts and then replaces the file in one step. Work done ahead on other
 * threads is passed on through two shared, guarded stores.
 */
#include "Unit_CsvReader.h"
#include "Unit_MessageService.h"
#include "Unit_OfficeCrypto.h"
#include "Unit_XlsxModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace {

[[noreturn]] void NotOpen() {
    throw EExcelNotOpen(QStringLiteral("not open: the workbook was closed"));
}

// Handles can outlive what they refer to, because they share its ownership; flags, not pointers,
// tell that it is gone. The workbook is tested first: Close marks the sheets deleted too, and the
// user should then hear that the workbook was closed.
TSheetData& CheckedSheet(const std::shared_ptr<TWorkbookData>& AWorkbook,
                         const std::shared_ptr<TSheetData>& ASheet) {
    if (!AWorkbook || !AWorkbook->Open) NotOpen();
    if (!ASheet || ASheet->Deleted)
        throw EExcelNotOpen(QStringLiteral("not open: the worksheet was deleted"));
    return *ASheet;
}

// Rows and columns count from 1 and both ends belong to the range. Testing the first pair against
// 1 and the last pair against the maximum is enough, since last may not lie before first.
void CheckRect(int ARow1, int AColumn1, int ARow2, int AColumn2) {
    if (ARow1 < 1 || AColumn1 < 1 || ARow2 > MaxExcelRows || AColumn2 > MaxExcelColumns || ARow2 < ARow1 ||
        AColumn2 < AColumn1)
        throw EExcelError(QStringLiteral("invalid range: rows %1 to %2, columns %3 to %4")
                              .arg(ARow1)
                              .arg(ARow2)
                              .arg(AColumn1)
                              .arg(AColumn2));
}

// Read-only workbooks may be changed in memory, as Excel allows; only saving over them is
// refused.
void CheckWritable(const TWorkbookData& /*AData*/) {}

// Cells of a range with their positions; only present cells are visited.
template <class F> void ForEachCell(TSheetData& ASheet, const TRect& ARect, F AFunc) {
    // The binary search relies on rows being sorted by number and cells by column. AFunc may
    // change a cell, but must not add or remove rows or cells: that would invalidate the iterators
    // in use here.
    auto It = std::lower_bound(ASheet.Rows.begin(), ASheet.Rows.end(), ARect.R1,
                               [](const TRowData& A, int R) { return A.Row < R; });
    for (; It != ASheet.Rows.end() && It->Row <= ARect.R2; ++It) {
        auto C = std::lower_bound(It->Cells.begin(), It->Cells.end(), ARect.C1,
                                  [](const TCell& A, int Col) { return A.Col < Col; });
        for (; C != It->Cells.end() && C->Col <= ARect.C2; ++C)
            AFunc(It->Row, *C);
    }
}

// Removes cells that hold neither a value, a formula nor a format.
void DropBareCells(TSheetData& ASheet, const TRect& ARect) {
    // Only cells go; a row that loses its last cell stays in the sheet. A negative Formula means
    // the cell has none, and style 0 is the default format, so a cell that still carries a format
    // is kept.
    auto It = std::lower_bound(ASheet.Rows.begin(), ASheet.Rows.end(), ARect.R1,
                               [](const TRowData& A, int R) { return A.Row < R; });
    for (; It != ASheet.Rows.end() && It->Row <= ARect.R2; ++It)
        std::erase_if(It->Cells, [&](const TCell& C) {
            return C.Col >= ARect.C1 && C.Col <= ARect.C2 && C.Kind == ckEmpty && C.Formula < 0 &&
                   C.Style == 0;
        });
}

QString DisplayText(const TWorkbookData& AData, const TCell* ACell) {
    const Variant Value = CellValue(AData, ACell);
    return Value.ToString();
}

} // namespace

// Finds out by trying to take the lock without waiting. A file that cannot be opened, a missing
// one included, counts as locked. The lock belongs to an open descriptor, not to the process, so a
// file this program holds locked through another descriptor also gives true.
bool FileIsLockedByOther(const QString& APath) {
    const int Fd = ::open(QFile::encodeName(APath).constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return true;
    const bool Locked = ::flock(Fd, LOCK_EX | LOCK_NB) != 0;
    ::close(Fd); // closing releases a lock taken here
    return Locked;
}

// ---------------------------------------------------------------- Range

Range::Range(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet, int ARow1,
             int AColumn1, int ARow2, int AColumn2)
    : FWorkbook(std::move(AWorkbook)), FSheet(std::move(ASheet)), FRow1(ARow1), FColumn1(AColumn1),
      FRow2(ARow2), FColumn2(AColumn2) {
    // The one gate for coordinates: Rows, Cells, Offset and Resize do their sums unchecked and
    // rely on this call to raise for a result outside the sheet.
    CheckRect(FRow1, FColumn1, FRow2, FColumn2);
}

TSheetData& Range::Sheet() const {
    return CheckedSheet(FWorkbook, FSheet);
}

::Worksheet Range::Worksheet() const {
    // Called for its check alone, so that no sheet handle is made from a closed workbook or a
    // deleted sheet.
    Sheet();
    return ::Worksheet(FWorkbook, FSheet);
}

::Range Range::Rows(int AIndex) const {
    // AIndex counts from 1 at the range's first row and is not held to the range's height: Rows(3)
    // of B2:C3 is row 2 + 3 - 1 = 4, the row below the block, as B4:C4.
    return ::Range(FWorkbook, FSheet, FRow1 + AIndex - 1, FColumn1, FRow1 + AIndex - 1, FColumn2);
}
::Range Range::Columns(int AIndex) const {
    return ::Range(FWorkbook, FSheet, FRow1, FColumn1 + AIndex - 1, FRow2, FColumn1 + AIndex - 1);
}
QString Range::Address() const {
    return RectAddress({FRow1, FColumn1, FRow2, FColumn2});
}
::Range Range::Cells(int ARow, int AColumn) const {
    return ::Range(FWorkbook, FSheet, FRow1 + ARow - 1, FColumn1 + AColumn - 1, FRow1 + ARow - 1,
                   FColumn1 + AColumn - 1);
}
::Range Range::Offset(int ARows, int AColumns) const {
    // Moves by a distance, so 0 stays in place, while Rows, Columns and Cells count from 1. Moving
    // A1 up by one row gives row 0, which the constructor refuses.
    return ::Range(FWorkbook, FSheet, FRow1 + ARows, FColumn1 + AColumns, FRow2 + ARows, FColumn2 + AColumns);
}
::Range Range::Resize(int ARows, int AColumns) const {
    // The top-left cell stays where it is. A size of 0 puts the last row or column before the
    // first, which the constructor refuses.
    return ::Range(FWorkbook, FSheet, FRow1, FColumn1, FRow1 + ARows - 1, FColumn1 + AColumns - 1);
}

// Gives the value of the top-left cell only, whatever the size of the range; Values reads the
// whole block.
Variant Range::Value() const {
    TSheetData& S = Sheet();
    // Only a formula's value can be out of date.
    const TCell* Cell = S.FindCell(FRow1, FColumn1);
    if (Cell && Cell->Formula >= 0) {
        EnsureCalculated(*FWorkbook);
        // Looked up again because the pointer leads into a vector of cells, which would move if
        // the calculation added to it.
        Cell = S.FindCell(FRow1, FColumn1);
    }
    return CellValue(*FWorkbook, Cell);
}

namespace {
// Formulas of the block computed when values changed since they last were.
void CalculateFormulasIn(TWorkbookData& AData, TSheetData& ASheet, const TRect& ABlock) {
    bool Formulas = false;
    // The block is searched for formulas only when a calculation is pending, and the calculation
    // runs only when one is found: a read of plain values does not pay for it.
    if (AData.NeedsRecalc)
        ForEachCell(ASheet, ABlock,
                    [&](int, const TCell& ACell) { Formulas = Formulas || ACell.Formula >= 0; });
    if (Formulas) EnsureCalculated(AData);
}
} // namespace

namespace {
// The texts of the cells of one large read: a text that many cells share (a currency, a
// journal, a name) is made a string once and shared by their values, instead of once a cell.
class TTextCache {
public:
    // Each string index has one fixed slot, its remainder by 1024, and a later text simply takes
    // the slot over. Indexes 5 and 1029 share slot 5, so alternating between them costs a new
    // string each time but still gives the right text.
    Variant Value(const TWorkbookData& AData, const TCell& ACell) {
        if (ACell.Kind != ckString) return CellValue(AData, &ACell);
        const size_t Slot = size_t(uint32_t(ACell.Str)) % Size;
        if (FIndex[Slot] != ACell.Str) {
            FIndex[Slot] = ACell.Str;
            FText[Slot] = AData.Strings[size_t(ACell.Str)];
        }
        return Variant(FText[Slot]);
    }

private:
    static constexpr size_t Size = 1024;
    // The starting -1 matches no stored string index, so an unused slot is filled before it is
    // read.
    std::vector<int32_t> FIndex = std::vector<int32_t>(Size, -1);
    std::vector<QString> FText = std::vector<QString>(Size);
};
// Below this many cells a read makes its strings directly.
constexpr double cCachedFrom = 256;
} // namespace

VariantArray Range::Values() const {
    TSheetData& S = Sheet();
    // Counted in double because the product can pass the range of int: 200,000 rows by 16,000
    // columns is 3.2 billion cells.
    if (double(RowCount()) * ColumnCount() > 50e6)
        throw EExcelError(QStringLiteral("range %1 is too large to read at once").arg(Address()));
    // Done before the cells are visited, since the visit reads stored values directly and a
    // calculation in the middle of it could disturb the iterators.
    CalculateFormulasIn(*FWorkbook, S, {FRow1, FColumn1, FRow2, FColumn2});
    VariantArray Result(RowCount(), ColumnCount());
    if (double(RowCount()) * ColumnCount() < cCachedFrom) {
        ForEachCell(S, {FRow1, FColumn1, FRow2, FColumn2}, [&](int ARow, const TCell& ACell) {
            // Cells that are absent or hold only a format leave their place in the array as it was
            // created. The array counts from 1: for C5:D9, cell D7 goes to row 7 - 5 + 1 = 3 and
            // column 2.
            if (ACell.Kind != ckEmpty)
                Result(ARow - FRow1 + 1, ACell.Col - FColumn1 + 1) = CellValue(*FWorkbook, &ACell);
        });
        return Result;
    }
    // Lives for this one read, so an index cannot come to mean another text while the cache holds
    // it.
    TTextCache Texts;
    ForEachCell(S, {FRow1, FColumn1, FRow2, FColumn2}, [&](int ARow, const TCell& ACell) {
        if (ACell.Kind != ckEmpty)
            Result(ARow - FRow1 + 1, ACell.Col - FColumn1 + 1) = Texts.Value(*FWorkbook, ACell);
    });
    return Result;
}

// Passes row and column numbers of the sheet, not positions within the range. It builds no array
// and so has no size limit: a whole column costs only the cells present in it. AFunc must not add
// or remove cells of this sheet, as the walk holds iterators into them.
void Range::ForEachStoredValue(const std::function<void(int, int, const Variant&)>& AFunc) const {
    TSheetData& S = Sheet();
    CalculateFormulasIn(*FWorkbook, S, {FRow1, FColumn1, FRow2, FColumn2});
    TTextCache Texts;
    ForEachCell(S, {FRow1, FColumn1, FRow2, FColumn2}, [&](int ARow, const TCell& ACell) {
        if (ACell.Kind != ckEmpty) AFunc(ARow, ACell.Col, Texts.Value(*FWorkbook, ACell));
    });
}

namespace {
// A block written into or directly under a table's last row makes the table grow to
// take it in, as a spreadsheet program does; the new rows get the calculated columns.
void GrowTablesUnder(TWorkbookData& AData, TSheetData& ASheet, const TRect& ABlock) {
    for (const auto& T : ASheet.Tables) {
        // The first row below the header. A table grows only if it has a header and no totals row,
        // and if the block lies within its columns, starts in its body or in the row directly
        // below, and ends beyond its last row. With a table in A1:C10, a block in A11:B12 makes it
        // A1:C12, while a block in A12:B12 leaves a gap at row 11 and changes nothing.
        const int Body1 = T->Ref.R1 + T->HeaderRowCount;
        if (T->HeaderRowCount == 0 || T->TotalsRowCount > 0 || ABlock.C1 < T->Ref.C1 ||
            ABlock.C2 > T->Ref.C2 || ABlock.R1 < Body1 || ABlock.R1 > T->Ref.R2 + 1 || ABlock.R2 <= T->Ref.R2)
            continue;
        // The added rows span the table's full width, not just the block's. If they would run into
        // another table, this one keeps its size.
        if (std::any_of(ASheet.Tables.begin(), ASheet.Tables.end(), [&](const auto& O) {
                return O != T && O->Ref.Overlaps({T->Ref.R2 + 1, T->Ref.C1, ABlock.R2, T->Ref.C2});
            }))
            continue;
        // Kept before the end row is overwritten, because only the rows after it are new and need
        // formulas.
        const int OldLast = T->Ref.R2;
        T->Ref.R2 = ABlock.R2;
        T->Dirty = true;
        const int First = T->Ref.R1 + T->HeaderRowCount;
        // Only the calculated columns are visited, row by row: a table of plain values
        // grows without a look at each of its new cells.
        std::vector<size_t> Calculated;
        for (size_t I = 0; I < T->Columns.size(); ++I)
            if (!T->Columns[I].CalculatedFormula.isEmpty()) Calculated.push_back(I);
        for (int R = OldLast + 1; !Calculated.empty() && R <= T->Ref.R2; ++R)
            for (const size_t I : Calculated) {
                const int C = T->Ref.C1 + int(I);
                // Searched for anew at each position, since storing a formula can insert a cell
                // and move the others.
                const TCell* Cell = ASheet.FindCell(R, C);
                // What the block itself put in a cell wins; only cells without value and formula
                // are filled. The column's formula is written for the first body row, so its
                // relative references move down by R - First: with the body starting at row 2, row
                // 11 moves them by 9.
                if (!Cell || (Cell->Kind == ckEmpty && Cell->Formula < 0))
                    SetCellFormula(AData, ASheet, R, C,
                                   TranslateFormula(T->Columns[I].CalculatedFormula, R - First, 0));
            }
    }
}
} // namespace

// Puts the same value in each cell of the range; SetValues spreads an array over it.
void Range::SetValue(const Variant& AValue) const {
    TSheetData& S = Sheet();
    CheckWritable(*FWorkbook);
    if (double(RowCount()) * ColumnCount() > 50e6)
        throw EExcelError(QStringLiteral("range %1 is too large to write at once").arg(Address()));
    for (int R = FRow1; R <= FRow2; ++R)
        for (int C = FColumn1; C <= FColumn2; ++C)
            StoreCellValue(*FWorkbook, S, R, C, AValue);
    S.Dirty = true;
    // Writing an empty value or an empty text clears cells, and clearing the row under a table
    // must not make the table grow over it.
    if (!AValue.IsEmpty() && !(AValue.IsString() && AValue.ToString().isEmpty()))
        GrowTablesUnder(*FWorkbook, S, {FRow1, FColumn1, FRow2, FColumn2});
}

void Range::SetValues(const VariantArray& AValues) const {
    TSheetData& S = Sheet();
    CheckWritable(*FWorkbook);
    if (double(RowCount()) * ColumnCount() > 50e6)
        throw EExcelError(QStringLiteral("range %1 is too large to write at once").arg(Address()));
    // Cells of the range beyond the array get this error value, as in Excel: a 2 by 2 array given
    // to a 3 by 2 range leaves #N/A in the third row. Array entries beyond the range are ignored.
    const Variant Missing = Variant::FromError(QStringLiteral("#N/A"));
    // Room at once for the rows the block adds below the sheet's last, and for each new
    // row's cells: a large block then costs no copies of rows or cells while it grows.
    const int Below = S.Rows.empty() ? FRow1 : std::max(FRow1, S.Rows.back().Row + 1);
    // Done before a row pointer is taken below, as it can move the rows. With the last row at 10
    // and a block over rows 8 to 15, Below is 11 and room is made for 5 rows.
    if (Below <= FRow2) S.Rows.reserve(S.Rows.size() + size_t(FRow2 - Below + 1));
    for (int R = 1; R <= RowCount(); ++R) {
        // Found anew for each row of the block, because storing the row before may have added to
        // the sheet's rows and moved them. Within a row the same pointer serves each cell.
        TRowData* Row = S.FindRow(FRow1 + R - 1);
        for (int C = 1; C <= ColumnCount(); ++C)
            StoreCellValue(*FWorkbook, S, Row, FRow1 + R - 1, FColumn1 + C - 1,
                           R <= AValues.RowCount() && C <= AValues.ColumnCount() ? AValues(R, C) : Missing,
                           ColumnCount());
    }
    S.Dirty = true;
    // Must come after the values are stored: cells the block filled would otherwise look empty and
    // get the calculated formula of their column.
    GrowTablesUnder(*FWorkbook, S, {FRow1, FColumn1, FRow2, FColumn2});
}

// Reads the top-left cell. A formula is kept without its "=" and in the form of the file, so it is
// converted back to the written form here; a cell without a formula gives the text of its value.
QString Range::Formula() const {
    TSheetData& S = Sheet();
    const TCell* Cell = S.FindCell(FRow1, FColumn1);
    if (!Cell) return QString();
    if (Cell->Formula < 0) return Value().ToString();
    // The table the cell lies in gives the conversion its context; outside a table it stays null.
    const TTableData* Table = nullptr;
    for (const auto& T : S.Tables)
        if (T->Ref.Contains(FRow1, FColumn1)) Table = T.get();
    return QLatin1Char('=') + FormulaToWrittenForm(*FWorkbook, S.Formulas[size_t(Cell->Formula)].Text, Table);
}

// Needs no calculation, as a pending one changes what a formula yields, not whether there is one.
bool Range::HasFormula() const {
    const TCell* Cell = Sheet().FindCell(FRow1, FColumn1);
    return Cell && Cell->Formula >= 0;
}

void Range::SetFormula(const QString& AFormula) const {
    TSheetData& S = Sheet();
    // Text without "=", and a lone "=", is stored as a plain value through SetValue, which also
    // lets a table grow.
    if (!AFormula.startsWith(QLatin1Char('=')) || AFormula.size() < 2) {
        SetValue(Variant(AFormula));
        return;
    }
    const TTableData* Table = nullptr;
    // Touching a table is enough here, while the calculated column below asks for an exact fit. If
    // the range touches more than one table, the last in the list is used.
    for (const auto& T : S.Tables)
        if (T->Ref.Overlaps({FRow1, FColumn1, FRow2, FColumn2})) Table = T.get();
    // Converted once, as the formula of the top-left cell; the other cells get theirs by moving
    // this text.
    const QString FileForm = FormulaToFileForm(*FWorkbook, AFormula, Table);
    // A formula given to a table column's whole body becomes its calculated formula.
    if (Table && Table->HeaderRowCount > 0 && FColumn1 == FColumn2 &&
        FRow1 == Table->Ref.R1 + Table->HeaderRowCount && FRow2 == Table->Ref.R2 - Table->TotalsRowCount) {
        // The table itself can be changed, only this pointer to it is const. For a table in C3:E10
        // with one header row and no totals, the body of column D is D4:D10 and gives index 4 - 3
        // = 1.
        auto& Column = const_cast<TTableData*>(Table)->Columns[size_t(FColumn1 - Table->Ref.C1)];
        Column.CalculatedFormula = FileForm;
        const_cast<TTableData*>(Table)->Dirty = true;
    }
    // A formula of structured and absolute references only (a table column's usual kind)
    // reads the same in every cell: it is not rewritten for each.
    const bool Relative =
        (FRow1 != FRow2 || FColumn1 != FColumn2) && TranslateFormula(FileForm, 1, 1) != FileForm;
    // References move by the cell's distance from the top-left one: A1*2 given to C1:C3 becomes
    // A2*2 in C2 and A3*2 in C3.
    for (int R = FRow1; R <= FRow2; ++R)
        for (int C = FColumn1; C <= FColumn2; ++C)
            SetCellFormula(*FWorkbook, S, R, C,
                           Relative ? TranslateFormula(FileForm, R - FRow1, C - FColumn1) : FileForm);
}

// Visits only the part that the range and the array share, so cells beyond the array keep what
// they hold, where SetValues would give them #N/A. Entries that are not formulas are stored as
// values of their own type.
void Range::SetFormulas(const VariantArray& AFormulas) const {
    TSheetData& S = Sheet();
    for (int R = 1; R <= std::min(RowCount(), AFormulas.RowCount()); ++R)
        for (int C = 1; C <= std::min(ColumnCount(), AFormulas.ColumnCount()); ++C) {
            const QString Text = AFormulas(R, C).ToString();
            const int Row = FRow1 + R - 1, Column = FColumn1 + C - 1;
            if (Text.startsWith(QLatin1Char('=')) && Text.size() > 1) {
                // Looked up per cell because the range can cross a table's edge, and each formula
                // must be converted for the place it goes to.
                const TTableData* Table = nullptr;
                for (const auto& T : S.Tables)
                    if (T->Ref.Contains(Row, Column)) Table = T.get();
                SetCellFormula(*FWorkbook, S, Row, Column, FormulaToFileForm(*FWorkbook, Text, Table));
            } else
                StoreCellValue(*FWorkbook, S, Row, Column, AFormulas(R, C));
        }
}

RangeInterior Range::Interior() const {
    return RangeInterior(*this);
}
RangeFont Range::Font() const {
    return RangeFont(*this);
}
RangeHyperlinks Range::Hyperlinks() const {
    return RangeHyperlinks(*this);
}

namespace {
template <class F>
void RestyleCells(TWorkbookData& /*AData*/, TSheetData& ASheet, const TRect& ARect, F AChange) {
    // The limit is tighter than for reading because a cell is created at each position, even an
    // empty one: without a cell there is nothing to carry the format.
    if (double(ARect.R2 - ARect.R1 + 1) * (ARect.C2 - ARect.C1 + 1) > 5e6)
        throw EExcelError(QStringLiteral("range %1 is too large to format").arg(RectAddress(ARect)));
    for (int R = ARect.R1; R <= ARect.R2; ++R)
        for (int C = ARect.C1; C <= ARect.C2; ++C) {
            TCell& Cell = ASheet.EnsureCell(R, C);
            // The style is an index into the workbook's shared styles. AChange must give the index
            // of a changed style rather than alter the old one, which other cells may use too. The
            // cell reference is not kept past this step, as making the next cell can move this
            // one.
            Cell.Style = AChange(Cell.Style);
        }
    ASheet.Dirty = true;
}
} // namespace

namespace {
// AGetter picks which colour is read, fill or font. An absent cell has the default style 0, and a
// negative answer means that the style sets no such colour, so ADefault is given.
int TopLeftColor(const TWorkbookData& AData, const TSheetData& ASheet, int ARow, int AColumn,
                 int (TStyles::*AGetter)(int) const, int ADefault) {
    const TCell* Cell = ASheet.FindCell(ARow, AColumn);
    const int Bgr = (AData.Styles.*AGetter)(Cell ? Cell->Style : 0);
    return Bgr < 0 ? ADefault : Bgr;
}
} // namespace

// Only the top-left cell is asked, also when the range has mixed colours. Without a fill the
// answer is 16777215, which is 0xFFFFFF, all three channels full.
int RangeInterior::Color() const {
    return TopLeftColor(*FRange.FWorkbook, FRange.Sheet(), FRange.Row(), FRange.Column(), &TStyles::FillColor,
                        16777215);
}
// The mask keeps the 24 colour bits, so a negative number cannot reach the styles and be read back
// as no colour: -1 becomes 0xFFFFFF. The rest of each cell's format is carried over through its
// old style index.
void RangeInterior::SetColor(int ABgr) const {
    TWorkbookData& Data = *FRange.FWorkbook;
    RestyleCells(Data, FRange.Sheet(), {FRange.Row(), FRange.Column(), FRange.LastRow(), FRange.LastColumn()},
                 [&](int AXf) { return Data.Styles.WithFill(AXf, ABgr & 0xFFFFFF); });
}
int RangeFont::Color() const {
    return TopLeftColor(*FRange.FWorkbook, FRange.Sheet(), FRange.Row(), FRange.Column(), &TStyles::FontColor,
                        0);
}
void RangeFont::SetColor(int ABgr) const {
    TWorkbookData& Data = *FRange.FWorkbook;
    RestyleCells(Data, FRange.Sheet(), {FRange.Row(), FRange.Column(), FRange.LastRow(), FRange.LastColumn()},
                 [&](int AXf) { return Data.Styles.WithFont(AXf, ABgr & 0xFFFFFF); });
}

void RangeHyperlinks::Add(const QString& AAddress, const QString& ASubAddress, const QString& ATextToDisplay,
                          const QString& AScreenTip) const {
    TSheetData& S = FRange.Sheet();
    const TRect Anchor{FRange.Row(), FRange.Column(), FRange.Row(), FRange.Column()};
    // A cell has one link at most, so older ones on it go first. One that covered a larger block
    // is removed as a whole, not cut down.
    std::erase_if(S.Links, [&](const THyperlinkData& L) { return L.Ref.Overlaps(Anchor); });
    THyperlinkData Link;
    Link.Ref = Anchor;
    Link.Address = AAddress;
    Link.SubAddress = ASubAddress;
    Link.Display = ATextToDisplay;
    Link.Tooltip = AScreenTip;
    // The list is kept by row and then by column, the order in which All and Item give the links.
    auto Position = std::lower_bound(
        S.Links.begin(), S.Links.end(), Link, [](const THyperlinkData& A, const THyperlinkData& B) {
            return A.Ref.R1 != B.Ref.R1 ? A.Ref.R1 < B.Ref.R1 : A.Ref.C1 < B.Ref.C1;
        });
    S.Links.insert(Position, Link);
    // A display text replaces what the cell held. Without one, existing content stays and only an
    // empty cell gets a text: the address, or the place within the workbook when there is no
    // address.
    if (!ATextToDisplay.isEmpty())
        StoreCellValue(*FRange.FWorkbook, S, Anchor.R1, Anchor.C1, Variant(ATextToDisplay));
    else if (!S.FindCell(Anchor.R1, Anchor.C1) || S.FindCell(Anchor.R1, Anchor.C1)->Kind == ckEmpty)
        StoreCellValue(*FRange.FWorkbook, S, Anchor.R1, Anchor.C1,
                       Variant(AAddress.isEmpty() ? ASubAddress : AAddress));
    S.Dirty = true;
}

std::vector<Hyperlink> RangeHyperlinks::All() const {
    TSheetData& S = FRange.Sheet();
    const TRect Area{FRange.Row(), FRange.Column(), FRange.LastRow(), FRange.LastColumn()};
    std::vector<Hyperlink> Result;
    for (const THyperlinkData& L : S.Links) {
        if (!L.Ref.Overlaps(Area)) continue;
        Hyperlink H;
        H.Anchor = RectAddress(L.Ref);
        H.Address = L.Address;
        H.SubAddress = L.SubAddress;
        H.ScreenTip = L.Tooltip;
        // Called only once a link in the area is found, as the text shown may be the result of a
        // formula.
        EnsureCalculated(*FRange.FWorkbook);
        // The cell shows what it holds: a value typed over a linked cell wins over the
        // display text the link was made with.
        const QString Shown = DisplayText(*FRange.FWorkbook, S.FindCell(L.Ref.R1, L.Ref.C1));
        H.TextToDisplay = Shown.isEmpty() ? L.Display : Shown;
        Result.push_back(H);
    }
    return Result;
}
// Builds the full list for each call, as Item does. To go through the links, call All once and use
// its result.
int RangeHyperlinks::Count() const {
    return int(All().size());
}
Hyperlink RangeHyperlinks::Item(int AIndex) const {
    const std::vector<Hyperlink> Links = All();
    if (AIndex < 1 || AIndex > int(Links.size()))
        throw EExcelNotFound(QStringLiteral("not found: hyperlink %1").arg(AIndex));
    return Links[size_t(AIndex - 1)];
}
// A link that only partly lies in the range is removed whole. The cells keep their text and
// format.
void RangeHyperlinks::Delete() const {
    TSheetData& S = FRange.Sheet();
    const TRect Area{FRange.Row(), FRange.Column(), FRange.LastRow(), FRange.LastColumn()};
    std::erase_if(S.Links, [&](const THyperlinkData& L) { return L.Ref.Overlaps(Area); });
    S.Dirty = true;
}

void Range::Merge() const {
    TSheetData& S = Sheet();
    TRect Area{FRow1, FColumn1, FRow2, FColumn2};
    if (Area.R1 == Area.R2 && Area.C1 == Area.C2) return;
    // Merges that overlap join the new block; repeat until nothing else overlaps.
    for (bool Grew = true; Grew;) {
        Grew = false;
        for (const TRect& M : S.Merges)
            if (M.Overlaps(Area) && !(Area.Contains(M.R1, M.C1) && Area.Contains(M.R2, M.C2))) {
                // Joining can reach a further merge, hence the repeat: A1:B2 with an existing
                // B2:C3 becomes A1:C3, which may now touch one at C3:D4. Merges already inside do
                // not count as growth, so the loop ends.
                Area = {std::min(Area.R1, M.R1), std::min(Area.C1, M.C1), std::max(Area.R2, M.R2),
                        std::max(Area.C2, M.C2)};
                Grew = true;
            }
    }
    // After the loop, the merges that overlap the area lie wholly inside it, so removing them
    // leaves no two merges overlapping because of this call.
    std::erase_if(S.Merges, [&](const TRect& M) { return M.Overlaps(Area); });
    S.Merges.push_back(Area);
    // Only the top-left value stays.
    ForEachCell(S, Area, [&](int ARow, TCell& ACell) {
        if (ARow == Area.R1 && ACell.Col == Area.C1) return;
        // The other cells lose value and formula but stay present with their format.
        ClearCellFormula(S, ACell);
        ACell.Kind = ckEmpty;
    });
    S.Dirty = true;
}

bool Range::MergeCells() const {
    TSheetData& S = Sheet();
    return std::any_of(S.Merges.begin(), S.Merges.end(),
                       [&](const TRect& M) { return M.Contains(FRow1, FColumn1); });
}

::Range Range::MergeArea() const {
    TSheetData& S = Sheet();
    for (const TRect& M : S.Merges)
        if (M.Contains(FRow1, FColumn1)) return ::Range(FWorkbook, FSheet, M.R1, M.C1, M.R2, M.C2);
    return Cells(1, 1);
}

// Answers for the first column only. A negative stored width means none was set, and the sheet's
// default then applies.
double Range::ColumnWidth() const {
    TSheetData& S = Sheet();
    const TColumnInfo* Info = S.ColumnInfo(FColumn1);
    return Info && Info->Width >= 0 ? Info->Width : S.DefaultColWidth;
}

void Range::SetColumnWidth(double AWidth) const {
    TSheetData& S = Sheet();
    // Written as a negated test so that a NaN, for which comparisons are false, is refused as
    // well.
    if (!(AWidth >= 0 && AWidth <= 255))
        throw EExcelError(QStringLiteral("invalid column width %1").arg(AWidth));
    for (int C = FColumn1; C <= FColumn2; ++C) {
        TColumnInfo& Info = S.EnsureColumnInfo(C);
        Info.Width = AWidth;
        Info.CustomWidth = true;
    }
    S.Dirty = true;
}

void Range::AutoFit() const {
    TSheetData& S = Sheet();
    // Limits the work to cells in use: the range is often a whole column, and empty rows cannot
    // widen it.
    TRect Used;
    if (!S.UsedRect(Used)) return;
    const int First = std::max(FColumn1, Used.C1), Last = std::min(FColumn2, Used.C2);
    const TRect Area{std::max(FRow1, Used.R1), First, std::min(FRow2, Used.R2), Last};
    if (First > Last || Area.R1 > Area.R2) return;
    std::vector<int> Longest(size_t(Last - First + 1), 0);
    ForEachCell(S, Area, [&](int, const TCell& ACell) {
        if (ACell.Kind == ckEmpty) return;
        int Length = 0;
        // Text with line breaks is measured by its longest line, as the lines stand below each
        // other in the cell.
        for (const QString& Line : DisplayText(*FWorkbook, &ACell).split(QLatin1Char('\n')))
            Length = std::max(Length, int(Line.size()));
        Longest[size_t(ACell.Col - First)] = std::max(Longest[size_t(ACell.Col - First)], Length);
    });
    for (int C = First; C <= Last; ++C) {
        const int Length = Longest[size_t(C - First)];
        // A column without text in the rows looked at keeps the width it had.
        if (Length == 0) continue;
        // Ten characters give 10 * 1.1 + 1.7 = 12.7. From 231 characters the sum passes 255, the
        // widest a column may be, and is cut to that.
        TColumnInfo& Info = S.EnsureColumnInfo(C);
        // About one character unit per character plus the cell's padding.
        Info.Width = std::min(255.0, std::round((Length * 1.1 + 1.7) * 100) / 100);
        Info.CustomWidth = true;
        Info.BestFit = true;
    }
    S.Dirty = true;
}

void Range::ClearContents() const {
    TSheetData& S = Sheet();
    ForEachCell(S, {FRow1, FColumn1, FRow2, FColumn2}, [&](int, TCell& ACell) {
        ClearCellFormula(S, ACell);
        ACell.Kind = ckEmpty;
        ACell.Num = 0;
    });
    // Cells with a format survive, now empty; those without one have nothing left to keep and are
    // removed.
    DropBareCells(S, {FRow1, FColumn1, FRow2, FColumn2});
    S.Dirty = true;
}

void Range::ClearFormats() const {
    TSheetData& S = Sheet();
    ForEachCell(S, {FRow1, FColumn1, FRow2, FColumn2}, [&](int, TCell& ACell) { ACell.Style = 0; });
    // A cell that existed only to carry its format holds nothing once the style is 0, so it is
    // dropped here.
    DropBareCells(S, {FRow1, FColumn1, FRow2, FColumn2});
    S.Dirty = true;
}

// The two steps together empty the range: the first leaves only formatted empty cells and the
// second resets and drops those. Merges and column widths are not touched.
void Range::Clear() const {
    ClearContents();
    ClearFormats();
    Hyperlinks().Delete();
}

// Compares the sheet's identity and the coordinates, not the contents: equal blocks on two sheets
// are different ranges.
bool Range::operator==(const ::Range& AOther) const {
    return FSheet == AOther.FSheet && FRow1 == AOther.FRow1 && FColumn1 == AOther.FColumn1 &&
           FRow2 == AOther.FRow2 && FColumn2 == AOther.FColumn2;
}

// ---------------------------------------------------------------- Worksheet

Worksheet::Worksheet(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet)
    : FWorkbook(std::move(AWorkbook)), FSheet(std::move(ASheet)) {}

TSheetData& Worksheet::Sheet() const {
    return CheckedSheet(FWorkbook, FSheet);
}

QString Worksheet::Name() const {
    return Sheet().Name;
}

namespace {
// Raises for a name a sheet cannot have, or one another sheet has.
void CheckSheetName(const TWorkbookData& AData, const TSheetData* ASheet, const QString& AName) {
    // A name must not be blank, be longer than 31 characters, contain one of these characters or
    // begin or end with an apostrophe.
    static const QString Forbidden = QStringLiteral(":\\/?*[]");
    if (AName.trimmed().isEmpty() || AName.size() > 31 || AName.startsWith(QLatin1Char('\'')) ||
        AName.endsWith(QLatin1Char('\'')) ||
        std::any_of(AName.begin(), AName.end(), [](QChar C) { return Forbidden.contains(C); }))
        throw EExcelError(QStringLiteral("invalid sheet name \"%1\"").arg(AName));
    const auto Other = AData.FindSheet(AName);
    // A sheet being renamed may meet its own name here, which is no clash. Add passes nullptr
    // because its new sheet is not in the list yet.
    if (Other && Other.get() != ASheet)
        throw EExcelError(QStringLiteral("a sheet named \"%1\" exists already").arg(AName));
}
} // namespace

void Worksheet::SetName(const QString& AName) const {
    TSheetData& S = Sheet();
    CheckSheetName(*FWorkbook, &S, AName);
    // Returns before anything is marked, so setting the same name again does not make the workbook
    // dirty.
    if (S.Name == AName) return;
    // Copied before the name is overwritten: formulas refer to the sheet by name and are rewritten
    // from the old one to the new.
    const QString Old = S.Name;
    S.Name = AName;
    RenameInFormulas(*FWorkbook, Old, AName, true);
    FWorkbook->WorkbookDirty = true;
}

bool Worksheet::Visible() const {
    return Sheet().State.isEmpty() || Sheet().State == QLatin1String("visible");
}

void Worksheet::SetVisible(bool AVisible) const {
    TSheetData& S = Sheet();
    if (AVisible == Visible()) return;
    if (!AVisible) {
        // This sheet is itself still visible here and is counted, so a count of 1 means that it is
        // the last one.
        int VisibleCount = 0;
        for (const auto& Other : FWorkbook->Sheets)
            VisibleCount += Other->State.isEmpty() || Other->State == QLatin1String("visible");
        if (VisibleCount <= 1) throw EExcelError(QStringLiteral("the last visible sheet cannot be hidden"));
    }
    S.State = AVisible ? QString() : QStringLiteral("hidden");
    FWorkbook->WorkbookDirty = true;
}

int Worksheet::Index() const {
    return FWorkbook->SheetIndex(&Sheet()) + 1;
}

::Workbook Worksheet::Parent() const {
    Sheet();
    return ::Workbook(FWorkbook);
}

::Range Worksheet::UsedRange() const {
    // A sheet with nothing in use gives A1 rather than an error, so callers always get a range.
    TRect Used;
    if (!Sheet().UsedRect(Used)) return ::Range(FWorkbook, FSheet, 1, 1, 1, 1);
    return ::Range(FWorkbook, FSheet, Used.R1, Used.C1, Used.R2, Used.C2);
}

::Range Worksheet::UsedRangeFromA1() const {
    // Starts at A1 so that positions in the array of Values equal sheet rows and columns. With
    // data in B3:D9 this is A1:D9, and element (3, 2) is cell B3.
    TRect Used;
    if (!Sheet().UsedRect(Used)) return ::Range(FWorkbook, FSheet, 1, 1, 1, 1);
    return ::Range(FWorkbook, FSheet, 1, 1, Used.R2, Used.C2);
}

::Range Worksheet::Range(const QString& AAddress) const {
    Sheet();
    TRect Rect;
    if (!ParseRect(AAddress.trimmed(), Rect))
        throw EExcelError(QStringLiteral("invalid cell address \"%1\"").arg(AAddress));
    return ::Range(FWorkbook, FSheet, Rect.R1, Rect.C1, Rect.R2, Rect.C2);
}

::Range Worksheet::Range(int ARow1, int AColumn1, int ARow2, int AColumn2) const {
    Sheet();
    // The corners may come in either order: rows 5 and 2 with columns 3 and 1 give A2:C5.
    return ::Range(FWorkbook, FSheet, std::min(ARow1, ARow2), std::min(AColumn1, AColumn2),
                   std::max(ARow1, ARow2), std::max(AColumn1, AColumn2));
}

::Range Worksheet::Cells(int ARow, int AColumn) const {
    return Range(ARow, AColumn, ARow, AColumn);
}
::Range Worksheet::Cells() const {
    // A range is only coordinates, so naming the whole sheet creates no cells.
    return Range(1, 1, MaxExcelRows, MaxExcelColumns);
}
::Range Worksheet::Columns(int AColumn) const {
    return Range(1, AColumn, MaxExcelRows, AColumn);
}
::Range Worksheet::Columns() const {
    return Cells();
}
::Range Worksheet::Rows(int ARow) const {
    return Range(ARow, 1, ARow, MaxExcelColumns);
}

void Worksheet::Delete() const {
    TSheetData& S = Sheet();
    // Hidden sheets are not counted, as a workbook left with only those would have nothing to
    // show.
    int VisibleOthers = 0;
    for (const auto& Other : FWorkbook->Sheets)
        if (Other.get() != &S)
            VisibleOthers += Other->State.isEmpty() || Other->State == QLatin1String("visible");
    if (VisibleOthers == 0) throw EExcelError(QStringLiteral("the last visible sheet cannot be deleted"));
    // S stays valid after this because the handle still shares ownership of the sheet, which the
    // next line writes to. Other handles to it see the mark and raise.
    std::erase_if(FWorkbook->Sheets, [&](const std::shared_ptr<TSheetData>& P) { return P.get() == &S; });
    S.Deleted = true;
    FWorkbook->WorkbookDirty = true;
    // Formulas may refer to the sheet that is gone, so their values are out of date. A workbook
    // without formulas needs no calculation.
    FWorkbook->NeedsRecalc = FWorkbook->HasFormulas;
}

// ---------------------------------------------------------------- Sheets

int Sheets::Count() const {
    // Also serves as the open check for the other methods, which call Count before they touch the
    // data.
    if (!FWorkbook || !FWorkbook->Open) NotOpen();
    return int(FWorkbook->Sheets.size());
}

Worksheet Sheets::Item(int AIndex) const {
    if (AIndex < 1 || AIndex > Count())
        throw EExcelNotFound(QStringLiteral("not found: sheet %1").arg(AIndex));
    return Worksheet(FWorkbook, FWorkbook->Sheets[size_t(AIndex - 1)]);
}

Worksheet Sheets::Item(const QString& AName) const {
    Count();
    const auto Sheet = FWorkbook->FindSheet(AName);
    if (!Sheet) throw EExcelNotFound(QStringLiteral("not found: sheet \"%1\"").arg(AName));
    return Worksheet(FWorkbook, Sheet);
}

bool Sheets::Exists(const QString& AName) const {
    Count();
    return FWorkbook->FindSheet(AName) != nullptr;
}

Worksheet Sheets::Add(int ABefore, const QString& AName) const {
    const int N = Count();
    QString Name = AName;
    // Tries names from the count plus one until one is free: with three sheets it starts at Sheet4
    // and goes on to Sheet5 if that is taken. A given name skips the loop.
    for (int I = N + 1; Name.isEmpty(); ++I)
        if (!FWorkbook->FindSheet(QStringLiteral("Sheet%1").arg(I))) Name = QStringLiteral("Sheet%1").arg(I);
    auto Sheet = std::make_shared<TSheetData>();
    // Checked before the sheet joins the workbook, so a refused name leaves the workbook as it
    // was.
    CheckSheetName(*FWorkbook, nullptr, Name);
    Sheet->Name = Name;
    Sheet->Shell =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData/>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>";
    Sheet->Dirty = true;
    Sheet->PartName = FWorkbook->FreeSheetPart();
    // ABefore is a position counted from 1, so 2 inserts at index 1, before the second sheet. A
    // number outside 1 to N puts the sheet at the end.
    const int At = ABefore >= 1 && ABefore <= N ? ABefore - 1 : N;
    FWorkbook->Sheets.insert(FWorkbook->Sheets.begin() + At, Sheet);
    FWorkbook->WorkbookDirty = true;
    FWorkbook->NeedsRecalc = FWorkbook->HasFormulas;
    return Worksheet(FWorkbook, Sheet);
}

// ---------------------------------------------------------------- Workbook

TWorkbookData& Workbook::Data() const {
    if (!FData || !FData->Open) NotOpen();
    return *FData;
}

bool Workbook::IsOpen() const {
    return FData && FData->Open;
}
QString Workbook::Name() const {
    return Data().Name;
}
QString Workbook::FullName() const {
    return Data().FullName;
}
bool Workbook::ReadOnly() const {
    return Data().ReadOnly;
}
bool Workbook::HasPassword() const {
    return !Data().Password.isEmpty();
}
Sheets Workbook::Worksheets() const {
    Data();
    return Sheets(FData);
}

namespace {
// AEntry added as the newest of AEntries in place of those ASame picks, the oldest beyond
// AKept dropped: the dropped go into ADropped, for their owner to let go of after its guard.
template <class TEntry, class TSame>
void KeepNewest(std::vector<TEntry>& AEntries, TEntry AEntry, const TSame& ASame, size_t AKept,
                std::vector<TEntry>& ADropped) {
    for (auto It = AEntries.begin(); It != AEntries.end();)
        if (ASame(*It)) {
            // Handed over rather than destroyed here: letting go of the last future of a
            // std::async call waits for its thread, and the caller still holds its guard at this
            // point.
            ADropped.push_back(std::move(*It));
            It = AEntries.erase(It);
        } else
            ++It;
    AEntries.push_back(std::move(AEntry));
    // Each call adds one entry, so removing one is enough to return to the limit. New entries go
    // to the back, which makes the front the oldest.
    if (AEntries.size() > AKept) {
        ADropped.push_back(std::move(AEntries.front()));
        AEntries.erase(AEntries.begin());
    }
}

// Packages decrypted before their workbook is opened: those decrypted ahead on threads of
// their own while the program goes on with what it reads first, and the one a save just
// encrypted, which the program opens again at once. The key derivation is most of what an
// encrypted workbook costs to open (and to save), so neither is done twice, and none waits
// for another. A package is taken for the very bytes it came from and the same password
// only, and only once; the newest few are kept. One still being decrypted is waited for
// by whoever takes it.
class TDecryptedPackages {
public:
    // An empty Package stands for a decryption that failed; Take turns it into false.
    struct TDecrypted {
        QByteArray Package;
        officecrypto::TPasswordKeyPtr Key;
    };
    void Put(QByteArray AFile, QString APassword, TDecrypted APackage) {
        // Wraps a finished package in a future that is ready at once, so that Take treats it like
        // one still being decrypted.
        std::promise<TDecrypted> Ready;
        Ready.set_value(std::move(APackage));
        Add(std::move(AFile), std::move(APassword), Ready.get_future().share());
    }
    // AFile decrypted on a thread of its own; a file that fails leaves no package, and
    // its open decrypts it again to say why.
    void Start(QByteArray AFile, QString APassword) {
        // One already on its way (asked for earlier in the start-up) is not begun again.
        {
            // The guard is released before Add below, which takes the same mutex; a std::mutex
            // must not be locked twice by one thread.
            const std::lock_guard<std::mutex> Lock(FGuard);
            if (std::any_of(FEntries.begin(), FEntries.end(),
                            [&](const TEntry& E) { return E.Password == APassword && E.File == AFile; }))
                return;
        }
        // The lambda holds its own copies because the thread can outlive this call. They are made
        // when it is created, so the arguments may be moved afterwards.
        std::shared_future<TDecrypted> Package =
            std::async(std::launch::async, [AFile, APassword]() -> TDecrypted {
                try {
                    TDecrypted Result;
                    Result.Package = officecrypto::DecryptPackage(AFile, APassword, &Result.Key);
                    return Result;
                } catch (...) {
                    return TDecrypted();
                }
            }).share();
        Add(std::move(AFile), std::move(APassword), std::move(Package));
    }
    bool Take(const QByteArray& AFile, const QString& APassword, TDecrypted& APackage) {
        std::shared_future<TDecrypted> Package;
        {
            const std::lock_guard<std::mutex> Lock(FGuard);
            const auto It = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry& E) {
                return E.Password == APassword && E.File == AFile;
            });
            if (It == FEntries.end()) return false;
            // The entry leaves the list before its result is waited for, so no second caller can
            // take the same package.
            Package = std::move(It->Package);
            FEntries.erase(It);
        }
        // Waited for outside the guard: the other packages stay free to take meanwhile.
        APackage = Package.get();
        return !APackage.Package.isEmpty();
    }

private:
    struct TEntry {
        QByteArray File;
        QString Password;
        std::shared_future<TDecrypted> Package;
    };
    void Add(QByteArray AFile, QString APassword, std::shared_future<TDecrypted> APackage) {
        // Declared outside the guarded block so that it is destroyed after the lock is released.
        std::vector<TEntry> Dropped;
        {
            const std::lock_guard<std::mutex> Lock(FGuard);
            // Compares the file only: the same bytes with another password replace the earlier
            // entry instead of standing beside it.
            const auto Same = [&](const TEntry& E) { return E.File == AFile; };
            KeepNewest(FEntries, {AFile, std::move(APassword), std::move(APackage)}, Same, cKept, Dropped);
        }
        // A dropped package still being decrypted is waited for here, outside the guard.
    }
    // More than the workbooks of one fiscal year.
    static constexpr size_t cKept = 32;
    std::mutex FGuard;
    std::vector<TEntry> FEntries;
};

TDecryptedPackages& DecryptedPackages() {
    static TDecryptedPackages Packages;
    return Packages;
}
} // namespace

QByteArray Workbook::SaveToBytes(bool AWithPassword) const {
    TWorkbookData& D = Data();
    // The values of formulas are saved with them, so they must be up to date before the package is
    // written.
    EnsureCalculated(D);
    const QByteArray Zip = SavePackage(D);
    if (AWithPassword && !D.Password.isEmpty()) {
        const QByteArray File = officecrypto::EncryptPackage(Zip, D.Password, &D.PasswordKey);
        // Filed under the encrypted bytes, which are what a later open reads from disk. That open
        // then finds the package and its key without decrypting.
        DecryptedPackages().Put(File, D.Password, {Zip, D.PasswordKey});
        return File;
    }
    return Zip;
}

// Both values are filled in by one arg call, so a path that itself contains "%2" is not taken for
// a place to fill.
QString DamagedFileText(const QString& APath, const QString& AReason) {
    return QStringLiteral("Het bestand \"%1\" is beschadigd en kan niet worden geopend (%2).")
        .arg(APath, AReason);
}

QString WriteFailureReason(const QString& APath, const QString& ASystemText, int AErrno) {
    // Room for the smallest workbook: below it every write of a save fails.
    constexpr qint64 cLeastRoom = 64 * 1024;
    // Asks about the folder, as the file itself may not exist yet. Little free space counts as a
    // full disk even when the error code does not say so.
    const QStorageInfo Disk(QFileInfo(APath).absolutePath());
    if (AErrno == ENOSPC || AErrno == EDQUOT || (Disk.isValid() && Disk.bytesAvailable() < cLeastRoom))
        return QStringLiteral("de schijf is vol");
    return ASystemText;
}

// The reason is added to the sentence only when it says more than the system text, which is passed
// to FailureText anyway and would otherwise be given twice.
QString SaveFailureText(const QString& APath, const QString& ASystemText, int AErrno) {
    const QString why = WriteFailureReason(APath, ASystemText, AErrno);
    return FailureText(QStringLiteral("Het bestand \"%1\" kan niet worden bewaard%2.")
                           .arg(APath, why == ASystemText ? QString() : QStringLiteral(": ") + why),
                       ASystemText);
}

namespace {
void WriteFileAtomically(const QString& APath, const QByteArray& AData) {
    const QFileInfo Info(APath);
    if (Info.exists() && Info.isDir())
        throw EExcelError(
            QStringLiteral("Het bestand \"%1\" kan niet worden bewaard: het is een map.").arg(APath));
    // The data goes to a temporary file that takes the place of the old one only at commit, so a
    // write that fails halfway leaves the old file intact.
    QSaveFile File(APath);
    // Without the fallback, a folder that allows no temporary file gives an error instead of a
    // direct write over the only copy.
    File.setDirectWriteFallback(false);
    // Cleared so that a code left by an earlier call is not taken for the cause of this failure,
    // and read first in the failure branch before other calls can change it.
    errno = 0;
    if (!File.open(QIODevice::WriteOnly) || File.write(AData) != AData.size() || !File.commit()) {
        const int Code = errno;
        throw EExcelError(SaveFailureText(APath, File.errorString(), Code));
    }
}
} // namespace

namespace {
// The workbook's own file, just written anew, becomes the one it holds locked; false when
// it cannot be locked (the old lock then stays).
bool LockNewFile(TWorkbookData& AData) {
    // Saving replaces the file, so the old descriptor holds its lock on the file that was there
    // before. The new one is locked first and the old one closed only then, so a failure here
    // keeps the old lock.
    const int Fd = ::open(QFile::encodeName(AData.FullName).constData(), O_RDONLY | O_CLOEXEC);
    if (Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0) {
        ::close(AData.LockFd);
        AData.LockFd = Fd;
        return true;
    }
    if (Fd >= 0) ::close(Fd);
    return false;
}
} // namespace

void Workbook::SaveCopyAs(const QString& APath) const {
    TWorkbookData& D = Data();
    // The bytes are complete before the target is touched, so an error in calculating or
    // encrypting leaves the file as it was.
    const QByteArray Bytes = SaveToBytes(true);
    WriteFileAtomically(APath, Bytes);
    // Written over its own file: the new file is the one to hold locked, and the one read.
    if (D.LockFd >= 0 && QFileInfo(APath).absoluteFilePath() == D.FullName) {
        D.ReadFingerprint = FingerprintOf(Bytes);
        LockNewFile(D);
    }
}

// Accepts the file now at the workbook's own path as its current one, after it was written by
// other means than SaveCopyAs. It gives false for a read-only workbook, one without a lock,
// another path, or a file that cannot be read or locked.
bool Workbook::TakeSavedFile(const QString& APath) const {
    TWorkbookData& D = Data();
    if (D.ReadOnly || D.LockFd < 0 || QFileInfo(APath).absoluteFilePath() != D.FullName) return false;
    QFile File(D.FullName);
    if (!File.open(QIODevice::ReadOnly)) return false;
    const QByteArray Bytes = File.readAll();
    // Comes before the fingerprint is replaced, so that a failed lock leaves the workbook's state
    // unchanged.
    if (!LockNewFile(D)) return false;
    D.ReadFingerprint = FingerprintOf(Bytes);
    // The package kept for opening the file again is not wanted any more.
    if (!D.Password.isEmpty()) {
        // Taking the entry removes it from the store; the result itself is thrown away.
        TDecryptedPackages::TDecrypted Unused;
        DecryptedPackages().Take(Bytes, D.Password, Unused);
    }
    return true;
}

void Workbook::SaveCopyAsUnprotected(const QString& APath) const {
    WriteFileAtomically(APath, SaveToBytes(false));
}

void Workbook::Calculate() const {
    RecalculateWorkbook(Data());
}

// Declared noexcept because it reports on closing, where a further exception would end the
// program. AReason may be null, in which case only the name is told.
void ReportCloseFailure(const QString& AName, const std::exception* AReason) noexcept {
    try {
        TMessageRequest request;
        request.Caption = QStringLiteral("Mervalo");
        request.Text = QStringLiteral("Werkboek \"") + AName + QStringLiteral("\" kon niet worden gesloten");
        if (AReason) {
            // The program's own exceptions carry their text as a QString; for others, what() is
            // read in the system's local encoding.
            const auto* own = dynamic_cast<const EMervaloError*>(AReason);
            request.Text +=
                QStringLiteral(": ") + (own ? own->Message() : QString::fromLocal8Bit(AReason->what()));
        }
        request.Kind = mtWarning;
        request.Buttons = Btn(mbOK);
        AskMessage(request);
    } catch (...) {
        // Nobody can be told (no memory, or the box itself failed): the close stays
        // unreported rather than end the program.
    }
}

void Workbook::Close() const {
    if (!FData || !FData->Open) return;
    // Set first, so that handles still in use raise from here on. A second Close ends at the test
    // above and does nothing.
    FData->Open = false;
    if (FData->LockFd >= 0) {
        ::flock(FData->LockFd, LOCK_UN);
        ::close(FData->LockFd);
        // Marks that there is no descriptor any more: the system may reuse its number, and closing
        // it again would hit another file.
        FData->LockFd = -1;
    }
    FData->OfficeLock.reset();
    FData->PasswordKey.reset();
    // Sheet handles share ownership, so the sheets can live on after the list is cleared; the mark
    // tells that they no longer belong to a workbook.
    for (const auto& Sheet : FData->Sheets)
        Sheet->Deleted = true;
    FData->Sheets.clear();
    FData->Parts.clear();
    FData->PartIndex.clear();
    FData->Strings.clear();
    FData->StringIndex.clear();
}

// ---------------------------------------------------------------- Workbooks

Workbook Workbooks::Register(std::shared_ptr<TWorkbookData> AData) {
    // Close does not remove a workbook from this list, so closed ones are cleared out when the
    // next one is registered.
    std::erase_if(FOpen, [](const std::shared_ptr<TWorkbookData>& D) { return !D->Open; });
    FOpen.push_back(AData);
    return Workbook(std::move(AData));
}

namespace {
std::shared_ptr<TWorkbookData> LoadWorkbook(const QByteArray& ABytes, const QString& AName,
                                            const QString& APassword) {
    auto Data = std::make_shared<TWorkbookData>();
    Data->FullName = AName;
    Data->Name = QFileInfo(AName).fileName();
    QByteArray Zip = ABytes;
    // An encrypted workbook is a compound file with the package inside, while a plain one is the
    // zip itself and needs no password.
    if (officecrypto::IsCompoundFile(ABytes)) {
        try {
            TDecryptedPackages::TDecrypted Ahead;
            // A package decrypted ahead brings its key along, so a later save has it as well. If
            // there is none, or it failed, the file is decrypted here and a failure raises with
            // its cause.
            if (DecryptedPackages().Take(ABytes, APassword, Ahead)) {
                Zip = std::move(Ahead.Package);
                Data->PasswordKey = std::move(Ahead.Key);
            } else
                Zip = officecrypto::DecryptPackage(ABytes, APassword, &Data->PasswordKey);
        } catch (const EExcelWrongPassword&) {
            throw EExcelWrongPassword(
                QStringLiteral("Verkeerd wachtwoord voor het bestand \"%1\".").arg(AName));
        } catch (const EExcelDamagedFile& E) {
            QString Reason = E.Message();
            // The prefix is 14 characters long; it is cut off because DamagedFileText already says
            // that the file is damaged.
            if (Reason.startsWith(QLatin1String("damaged file: "))) Reason = Reason.mid(14);
            throw EExcelDamagedFile(DamagedFileText(AName, Reason));
        }
        // Kept only after decryption succeeded and only for an encrypted file, so a password given
        // for a plain workbook does not make its saves encrypted.
        Data->Password = APassword;
    }
    LoadPackage(Zip, *Data);
    CalculateMissingValues(*Data);
    return Data;
}

// Workbooks read ahead of their Open, each on a thread of its own: the central save reads
// each workbook it saved while it saves the next. One is taken only for the path, the
// password and the very bytes it was read from, and only once.
class TWorkbooksAhead {
public:
    using TData = std::shared_ptr<TWorkbookData>;
    void Start(const QString& APath, const QString& APassword) {
        QFile File(APath);
        if (!File.open(QIODevice::ReadOnly)) return;
        // Read on the caller's thread, so the file is captured as it is now. Take compares these
        // bytes with those found at opening, and a file changed in between is loaded anew.
        QByteArray Bytes = File.readAll();
        std::shared_future<TData> Data = std::async(std::launch::async, [Bytes, APath, APassword]() -> TData {
                                             try {
                                                 return LoadWorkbook(Bytes, APath, APassword);
                                             } catch (...) {
                                                 // A failure is not reported from this thread: with
                                                 // nullptr, Open loads the file itself and raises
                                                 // there.
                                                 return nullptr;
                                             }
                                         }).share();
        // Declared before the lock, so destroyed after it: locals go in reverse order, and the
        // wait for a dropped thread then happens with the mutex free.
        std::vector<TEntry> Dropped; // one still being read is waited for after the guard
        const std::lock_guard<std::mutex> Lock(FGuard);
        const auto Same = [&](const TEntry& E) { return E.Path == APath; };
        KeepNewest(FEntries, {APath, APassword, std::move(Bytes), std::move(Data)}, Same, cKept, Dropped);
    }
    // What was read ahead of APath from ABytes with APassword, nullptr for nothing.
    TData Take(const QString& APath, const QString& APassword, const QByteArray& ABytes) {
        std::shared_future<TData> Data;
        {
            const std::lock_guard<std::mutex> Lock(FGuard);
            const auto It = std::find_if(FEntries.begin(), FEntries.end(),
                                         [&](const TEntry& E) { return E.Path == APath; });
            if (It == FEntries.end()) return nullptr;
            const bool Same = It->Password == APassword && It->Bytes == ABytes;
            Data = std::move(It->Data);
            // Removed even when password or bytes differ, as an entry for an older state of the
            // file is of no more use. Its future is held by Data, outside the guarded block, so a
            // wait for its thread does not hold up the others.
            FEntries.erase(It);
            if (!Same) return nullptr;
        }
        return Data.get();
    }

private:
    struct TEntry {
        QString Path;
        QString Password;
        QByteArray Bytes;
        std::shared_future<TData> Data;
    };
    // The workbooks of one fiscal year and the suppliers'.
    static constexpr size_t cKept = 4;
    std::mutex FGuard;
    std::vector<TEntry> FEntries;
};

TWorkbooksAhead& WorkbooksAhead() {
    static TWorkbooksAhead Ahead;
    return Ahead;
}

// The cells go straight into the sheet as the file is read: a statement of a
// million lines is held once. Every field is a value: a text that begins with "="
// stays a text, so a statement file cannot carry a formula into the workbook.
std::shared_ptr<TWorkbookData> LoadCsv(const QString& APath) {
    auto Data = std::make_shared<TWorkbookData>();
    Data->FullName = APath;
    Data->Name = QFileInfo(APath).fileName();
    // Starts from an empty new workbook, which supplies the styles and the first sheet that the
    // lines below fill.
    LoadPackage(NewWorkbookPackage(), *Data);
    TSheetData& Sheet = *Data->Sheets.front();
    // A file name may hold characters or a length that a sheet name cannot: "a[1].csv" becomes
    // "a_1_".
    QString Name = QFileInfo(APath).completeBaseName().left(31);
    for (QChar& C : Name)
        if (QStringLiteral(":\\/?*[]").contains(C)) C = QLatin1Char('_');
    Sheet.Name = Name.isEmpty() ? QStringLiteral("Sheet1") : Name;
    int DateStyle = -1;
    std::vector<int> TextAbove; // per column, the text of the last row that had one there
    // Room for the lines and their texts up front (pages not touched cost nothing).
    auto Reserve = [&](size_t ALines, size_t ABytes) {
        // Never more rows than a sheet can have, even if the estimate is higher. The large pages
        // are asked for after this, when the memory exists.
        Sheet.Rows.reserve(std::min(ALines, size_t(MaxExcelRows)));
        AdviseLargePages(Sheet.Rows.data(), Sheet.Rows.capacity() * sizeof(TRowData));
        Data->Strings.reserve(ALines * 4, ABytes);
    };
    ReadCsvCells(APath, Reserve, [&](int ARow, int AColumn, const TCsvValue& ACsv) {
        if (ARow > MaxExcelRows || AColumn > MaxExcelColumns)
            throw EExcelDamagedFile(DamagedFileText(APath, QStringLiteral("too many rows or columns")));
        // A new row begins when the row number differs from the last one stored. The cells are
        // only appended, so they must arrive by row and then by column, the order that later
        // searches rely on.
        if (Sheet.Rows.empty() || Sheet.Rows.back().Row != ARow) {
            // Taken before the new row is added, after which back() is that new row. The width of
            // the line above is a good guess for this one.
            const size_t Width = Sheet.Rows.empty() ? 0 : Sheet.Rows.back().Cells.size();
            Sheet.Rows.emplace_back().Row = ARow;
            Sheet.Rows.back().Cells.reserve(Width);
        }
        TCell Cell;
        Cell.Col = AColumn;
        switch (ACsv.Kind) {
        case TCsvCell::ckEmpty:
            // An empty field makes no cell, though its row has already been added.
            return;
        case TCsvCell::ckDate:
            // The date style is made at the first date and shared by the rest. A date is stored as
            // a number with this style, hence the fall through to the number case.
            if (DateStyle < 0) DateStyle = Data->Styles.WithDateFormat(0);
            Cell.Style = DateStyle;
            [[fallthrough]];
        case TCsvCell::ckNumber:
            Cell.Kind = ckNumber;
            Cell.Num = ACsv.Number;
            break;
        case TCsvCell::ckText: {
            // The same text as the line above (a currency, the own account) is kept once.
            if (size_t(AColumn) > TextAbove.size()) TextAbove.resize(size_t(AColumn), -1);
            int& Above = TextAbove[size_t(AColumn) - 1];
            // Only the text directly above in the column is compared: EUR, EUR, USD, EUR in one
            // column is stored as three texts. A negative index means that the column has had no
            // text yet.
            if (Above < 0 || Data->Strings.View(size_t(Above)) != ACsv.Text) {
                Data->Strings.push_back(ACsv.Text);
                Above = int(Data->Strings.size()) - 1;
            }
            Cell.Kind = ckString;
            Cell.Str = Above;
            break;
        }
        }
        Sheet.Rows.back().Cells.push_back(Cell);
    });
    Sheet.Dirty = true;
    Data->WorkbookDirty = true;
    Data->ReadOnly = true;
    return Data;
}
} // namespace

Workbook Workbooks::Open(const TOpenOptions& AOptions) {
    const QFileInfo Info(AOptions.FileName);
    const QString Path = Info.absoluteFilePath();
    // A file that is already open gives the same workbook again, whatever the options ask, so two
    // handles cannot hold diverging copies.
    for (const auto& D : FOpen)
        if (D->Open && D->FullName == Path) return Workbook(D);
    if (!Info.exists() || Info.isDir())
        throw EExcelNotFound(QStringLiteral("Het bestand \"%1\" bestaat niet.").arg(AOptions.FileName));
    const bool Csv = Info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    // A CSV file is always opened read-only, and a read-only workbook takes no lock.
    const bool ReadOnly = AOptions.ReadOnly || Csv;
    int LockFd = -1;
    if (!ReadOnly) {
        // The lock is taken before the file is read, so that a program using the same locks cannot
        // change it between reading and use.
        LockFd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
        if (LockFd < 0)
            throw EExcelError(
                FailureText(QStringLiteral("Het bestand \"%1\" kan niet worden geopend.").arg(Path),
                            QString::fromLocal8Bit(strerror(errno))));
        if (::flock(LockFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(LockFd);
            throw EExcelError(
                QStringLiteral("Het bestand \"%1\" is in gebruik door een ander programma. Sluit het "
                               "daar en probeer opnieuw.")
                    .arg(Path));
        }
    }
    try {
        std::shared_ptr<TWorkbookData> Data;
        if (Csv)
            Data = LoadCsv(Path);
        else {
            QFile File(Path);
            if (!File.open(QIODevice::ReadOnly))
                throw EExcelError(
                    FailureText(QStringLiteral("Het bestand \"%1\" kan niet worden geopend.").arg(Path),
                                File.errorString()));
            // Declared before the future whose task refers to it, and so destroyed after it. If
            // loading raises, the future's destructor first waits for a running hash. Below 1 MiB
            // the hash is deferred and runs on this thread at get().
            const QByteArray Bytes = File.readAll();
            // The hash of a large file is taken on a thread of its own while the workbook is read.
            std::future<TFileFingerprint> Read =
                std::async(Bytes.size() >= (1 << 20) ? std::launch::async : std::launch::deferred,
                           [&Bytes] { return FingerprintOf(Bytes); });
            Data = WorkbooksAhead().Take(Path, AOptions.Password, Bytes);
            if (!Data) Data = LoadWorkbook(Bytes, Path, AOptions.Password);
            Data->ReadFingerprint = Read.get();
        }
        if (!ReadOnly) {
            Data->OfficeLock = std::make_shared<TOfficeLock>();
            Data->OfficeLock->Take(Path);
        }
        Data->ReadOnly = ReadOnly;
        // From here Close releases the descriptor, through the workbook's data.
        Data->LockFd = LockFd;
        return Register(Data);
    } catch (...) {
        // An exception on the way would otherwise leave the file locked for as long as the program
        // runs.
        if (LockFd >= 0) ::close(LockFd);
        throw;
    }
}

void Workbooks::DecryptAhead(const QStringList& APaths, const QString& APassword) {
    if (APassword.isEmpty()) return;
    for (const QString& P : APaths) {
        QFile File(QFileInfo(P).absoluteFilePath());
        // A file that cannot be read is passed over without an error; this is only preparation,
        // and Open reports it when the file is really asked for.
        if (!File.open(QIODevice::ReadOnly)) continue;
        QByteArray Bytes = File.readAll();
        if (officecrypto::IsCompoundFile(Bytes)) DecryptedPackages().Start(std::move(Bytes), APassword);
    }
}

void Workbooks::OpenAhead(const QString& APath, const QString& APassword) {
    // The path is made absolute because Open looks the entry up by its absolute path.
    WorkbooksAhead().Start(QFileInfo(APath).absoluteFilePath(), APassword);
}

Workbook Workbooks::OpenFromBytes(const QByteArray& AData, const QString& AName, const QString& APassword) {
    auto Data = LoadWorkbook(AData, AName, APassword);
    // There is no file of its own behind these bytes to lock, so the workbook is read-only; AName
    // serves as its name and in error texts.
    Data->ReadOnly = true;
    return Register(Data);
}

// Does not look among the open workbooks as Open does, so each call gives a separate copy, even of
// a file that is already open.
Workbook Workbooks::OpenCsvCopy(const QString& AFileName) {
    const QFileInfo Info(AFileName);
    if (!Info.exists() || Info.isDir()) throw EExcelNotFound(QStringLiteral("not found: %1").arg(AFileName));
    auto Data = LoadCsv(Info.absoluteFilePath());
    Data->ReadOnly = true;
    return Register(Data);
}

Workbook Workbooks::Add() {
    auto Data = std::make_shared<TWorkbookData>();
    // Counts up for each new workbook, so a number is not used again after its workbook is closed.
    // It gets no lock, as it has no file yet.
    Data->FullName = Data->Name = QStringLiteral("Book%1").arg(++FNewCount);
    LoadPackage(NewWorkbookPackage(), *Data);
    return Register(Data);
}

int Workbooks::Count() const {
    // Closed workbooks stay listed until the next one is registered, so only the open ones are
    // counted.
    return int(std::count_if(FOpen.begin(), FOpen.end(), [](const auto& D) { return D->Open; }));
}

Workbook Workbooks::Item(int AIndex) const {
    int I = 0;
    for (const auto& D : FOpen)
        if (D->Open && ++I == AIndex) return Workbook(D);
    throw EExcelNotFound(QStringLiteral("not found: workbook %1").arg(AIndex));
}

void Workbooks::CloseAll() {
    for (const auto& D : FOpen)
        Workbook(D).Close();
    FOpen.clear();
}

// ---------------------------------------------------------------- ExcelApplication

ExcelApplication::ExcelApplication() = default;
// Closes the workbooks even when handles to them still exist elsewhere, which releases the file
// locks; those handles raise from then on.
ExcelApplication::~ExcelApplication() {
    FWorkbooks.CloseAll();
}
QString ExcelApplication::Version() const {
    return QStringLiteral("16.0");
}

TWorkbookData& WorkbookDataOf(const Workbook& AWorkbook) {
    return AWorkbook.Data();
}
std::shared_ptr<TWorkbookData> SharedDataOf(const Workbook& AWorkbook) {
    // Called for its check, so that shared data of a closed workbook is not handed out.
    AWorkbook.Data();
    return AWorkbook.FData;
}
