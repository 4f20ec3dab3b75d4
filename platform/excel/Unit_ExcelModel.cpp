/*
 * Finds and creates the rows, cells and column records of a sheet, translates between addresses
 * and numbers, and turns cells into variants and back. Rows and the cells in a row stay in
 * ascending order, because their lookups are binary searches. Cells hold texts and formulas as
 * indexes, into the workbook's string pool and the sheet's formula list. StoreCellValue joins
 * these parts: it finds or makes the cell, drops its formula, writes the value and asks for
 * recalculation where there are formulas. An insertion can move rows and cells in memory, so
 * pointers from earlier lookups must then be taken anew.
 */
#include "Unit_XlsxModel.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <sys/mman.h>

// Column letters have no zero digit, hence the minus one in both steps. For 28 the first pass
// gives 27 % 26 = 1, a B, and leaves 27 / 26 = 1, which gives an A in front: "AB". Zero or a
// negative number gives an empty string.
QString ColumnLetters(int AColumn) {
    QString Result;
    while (AColumn > 0) {
        const int Rem = (AColumn - 1) % 26;
        Result.prepend(QChar('A' + Rem));
        AColumn = (AColumn - 1) / 26;
    }
    return Result;
}

QString CellAddress(int ARow, int AColumn) {
    return ColumnLetters(AColumn) + QString::number(ARow);
}

// Reads optional dollar signs, letters in either case and digits, and writes the results only on
// success. In "$AB$12" the letters give 1, then 1 * 26 + 2 = 28, and the digits give row 12.
bool ParseCellAddress(const QString& AText, int& ARow, int& AColumn) {
    int I = 0;
    const int N = int(AText.size());
    if (I < N && AText[I] == QLatin1Char('$')) ++I;
    int Column = 0;
    while (I < N && AText[I].toUpper() >= QLatin1Char('A') && AText[I].toUpper() <= QLatin1Char('Z')) {
        Column = Column * 26 + (AText[I].toUpper().unicode() - 'A' + 1);
        // Tested after each letter, as the row is after each digit, so a very long text is refused
        // before the number can overflow.
        if (Column > MaxExcelColumns) return false;
        ++I;
    }
    if (I < N && AText[I] == QLatin1Char('$')) ++I;
    const int Digits = I;
    int Row = 0;
    while (I < N && AText[I].isDigit()) {
        Row = Row * 10 + AText[I].digitValue();
        if (Row > MaxExcelRows) return false;
        ++I;
    }
    // Refuses text left over after the digits, a missing letter or digit part, and row 0.
    if (I != N || I == Digits || Column == 0 || Row == 0) return false;
    ARow = Row;
    AColumn = Column;
    return true;
}

// A single cell fills both corners. With a colon the first corner may already be written when the
// second fails to parse, so the results count only after true.
bool ParseRangeAddress(const QString& AText, int& ARow1, int& AColumn1, int& ARow2, int& AColumn2) {
    const int Colon = int(AText.indexOf(QLatin1Char(':')));
    if (Colon < 0) {
        if (!ParseCellAddress(AText, ARow1, AColumn1)) return false;
        ARow2 = ARow1;
        AColumn2 = AColumn1;
        return true;
    }
    if (!ParseCellAddress(AText.left(Colon), ARow1, AColumn1) ||
        !ParseCellAddress(AText.mid(Colon + 1), ARow2, AColumn2))
        return false;
    // Corners may come in either order: "C5:A2" becomes rows 2 to 5 and columns 1 to 3.
    if (ARow2 < ARow1) std::swap(ARow1, ARow2);
    if (AColumn2 < AColumn1) std::swap(AColumn1, AColumn2);
    return true;
}

QString RectAddress(const TRect& ARect) {
    if (ARect.R1 == ARect.R2 && ARect.C1 == ARect.C2) return CellAddress(ARect.R1, ARect.C1);
    return CellAddress(ARect.R1, ARect.C1) + QLatin1Char(':') + CellAddress(ARect.R2, ARect.C2);
}

bool ParseRect(const QString& AText, TRect& ARect) {
    return ParseRangeAddress(AText, ARect.R1, ARect.C1, ARect.R2, ARect.C2);
}

// ---------------------------------------------------------------- TSheetData

namespace {
// Gives the first row at or after ARow, which is also the place to insert it. This needs Rows
// sorted by number; the template serves const and non-const lists.
template <class TRows> auto RowPosition(TRows& ARows, int ARow) {
    return std::lower_bound(ARows.begin(), ARows.end(), ARow,
                            [](const TRowData& A, int R) { return A.Row < R; });
}
template <class TCells> auto CellPosition(TCells& ACells, int AColumn) {
    return std::lower_bound(ACells.begin(), ACells.end(), AColumn,
                            [](const TCell& A, int C) { return A.Col < C; });
}
} // namespace

// Tries the last row first, which spares the search when a sheet is worked through from top to
// bottom. A gap in the numbering gives null.
TRowData* TSheetData::FindRow(int ARow) {
    if (!Rows.empty() && Rows.back().Row == ARow) return &Rows.back();
    auto It = RowPosition(Rows, ARow);
    return It != Rows.end() && It->Row == ARow ? &*It : nullptr;
}

// Appending is the quick path. A row in the middle is inserted at its sorted place, which moves
// the rows behind it and makes pointers to them stale; appending can do the same when the list
// grows.
TRowData& TSheetData::EnsureRow(int ARow) {
    if (Rows.empty() || Rows.back().Row < ARow) {
        Rows.emplace_back();
        Rows.back().Row = ARow;
        return Rows.back();
    }
    auto It = RowPosition(Rows, ARow);
    if (It != Rows.end() && It->Row == ARow) return *It;
    It = Rows.emplace(It);
    It->Row = ARow;
    return *It;
}

// Shares the search with the non-const overload; the cast changes nothing, as that one just looks.
const TCell* TSheetData::FindCell(int ARow, int AColumn) const {
    return const_cast<TSheetData*>(this)->FindCell(ARow, AColumn);
}

TCell* TSheetData::FindCell(int ARow, int AColumn) {
    TRowData* Row = FindRow(ARow);
    return Row ? FindCellIn(*Row, AColumn) : nullptr;
}

TCell* TSheetData::FindCellIn(TRowData& ARow, int AColumn) {
    auto It = CellPosition(ARow.Cells, AColumn);
    return It != ARow.Cells.end() && It->Col == AColumn ? &*It : nullptr;
}

// The column is tested before EnsureRow runs, so a bad column leaves no empty row behind.
TCell& TSheetData::EnsureCell(int ARow, int AColumn) {
    // A cell keeps its column in the bits a sheet's columns need.
    if (AColumn < 1 || AColumn > MaxExcelColumns)
        throw EExcelError(QStringLiteral("column %1 is outside the sheet").arg(AColumn));
    return EnsureCellIn(EnsureRow(ARow), AColumn);
}

// Tests the column again because callers that already hold the row come here directly. The
// returned reference lasts until the next insertion into this row or a move of the row itself.
TCell& TSheetData::EnsureCellIn(TRowData& ARow, int AColumn) {
    if (AColumn < 1 || AColumn > MaxExcelColumns)
        throw EExcelError(QStringLiteral("column %1 is outside the sheet").arg(AColumn));
    if (ARow.Cells.empty() || ARow.Cells.back().Col < AColumn) {
        ARow.Cells.emplace_back();
        ARow.Cells.back().Col = AColumn;
        if (ARow.Style > 0) ARow.Cells.back().Style = ARow.Style;
        return ARow.Cells.back();
    }
    auto It = CellPosition(ARow.Cells, AColumn);
    if (It != ARow.Cells.end() && It->Col == AColumn) return *It;
    It = ARow.Cells.emplace(It);
    It->Col = AColumn;
    return *It;
}

// Rows are sorted, so the first one with cells sets the top and the last one the bottom, while the
// columns need a minimum and maximum over the rows. Cells that are empty but exist count too.
// Without any cell it returns false and leaves ARect as it was.
bool TSheetData::UsedRect(TRect& ARect) const {
    bool Any = false;
    for (const TRowData& Row : Rows) {
        if (Row.Cells.empty()) continue;
        const int First = Row.Cells.front().Col;
        const int Last = Row.Cells.back().Col;
        if (!Any) {
            ARect = {Row.Row, First, Row.Row, Last};
            Any = true;
        } else {
            ARect.C1 = std::min(ARect.C1, First);
            ARect.C2 = std::max(ARect.C2, Last);
            ARect.R2 = Row.Row;
        }
    }
    return Any;
}

const TColumnInfo* TSheetData::ColumnInfo(int AColumn) const {
    for (const TColumnInfo& Info : Cols)
        if (AColumn >= Info.Min && AColumn <= Info.Max) return &Info;
    return nullptr;
}

// Returns a record for this one column, splitting a wider one so that a change does not spread to
// its neighbours. Asking for 4 in a record 2 to 6 gives the pieces 2 to 3, 4 and 5 to 6, all with
// the old settings.
TColumnInfo& TSheetData::EnsureColumnInfo(int AColumn) {
    for (size_t I = 0; I < Cols.size(); ++I) {
        TColumnInfo& Info = Cols[I];
        if (AColumn < Info.Min || AColumn > Info.Max) continue;
        if (Info.Min == AColumn && Info.Max == AColumn) return Info;
        // Info refers into Cols, so the copies must be made before the erase below.
        TColumnInfo Before = Info, Mine = Info, After = Info;
        Before.Max = AColumn - 1;
        Mine.Min = Mine.Max = AColumn;
        After.Min = AColumn + 1;
        std::vector<TColumnInfo> Pieces;
        if (Before.Min <= Before.Max) Pieces.push_back(Before);
        Pieces.push_back(Mine);
        if (After.Min <= After.Max) Pieces.push_back(After);
        Cols.erase(Cols.begin() + long(I));
        Cols.insert(Cols.begin() + long(I), Pieces.begin(), Pieces.end());
        // The wanted piece is second if there is one before it, else first: for column 2 of 2 to 6
        // the piece before would be 2 to 1 and is left out.
        return Cols[I + (Before.Min <= Before.Max ? 1 : 0)];
    }
    TColumnInfo Info;
    Info.Min = Info.Max = AColumn;
    // Finds the first record that ends at or after the column. As no record covers the column,
    // inserting there keeps the list sorted and free of overlaps.
    auto It = std::lower_bound(Cols.begin(), Cols.end(), AColumn,
                               [](const TColumnInfo& S, int C) { return S.Max < C; });
    return *Cols.insert(It, Info);
}

// ---------------------------------------------------------------- TWorkbookData

void AdviseLargePages(const void* AData, size_t ABytes) {
    // Rounds the start up and the end down to multiples of 2 MiB. A buffer from 3 to 7 MiB gets
    // advice for 4 to 6 MiB; one that holds no whole large page gets none.
    constexpr uintptr_t Large = uintptr_t(2) << 20;
    const uintptr_t First = (reinterpret_cast<uintptr_t>(AData) + Large - 1) & ~(Large - 1);
    const uintptr_t End = (reinterpret_cast<uintptr_t>(AData) + ABytes) & ~(Large - 1);
    // Only whole large pages inside the buffer; the advice changes no content, and a
    // system without large pages ignores it.
    if (End > First) madvise(reinterpret_cast<void*>(First), End - First, MADV_HUGEPAGE);
}

// FStarts needs one entry more than there are texts, since the end of one text is the start of the
// next. The advice covers the capacity, as the texts are still to come.
void TStringPool::reserve(size_t ATexts, size_t AChars) {
    FStarts.reserve(ATexts + 1);
    FChars.reserve(AChars);
    AdviseLargePages(FStarts.data(), FStarts.capacity() * sizeof(uint32_t));
    AdviseLargePages(FChars.data(), FChars.capacity() * sizeof(char16_t));
}

// Offsets are 32 bits wide. The sum is taken in 64 bits so that it cannot wrap, and the test comes
// before any change to the pool. Adding "ab" to a pool of 3 characters puts it at 3 and 4 and
// records the end, 5.
void TStringPool::push_back(QStringView AText) {
    if (uint64_t(FChars.size()) + uint64_t(AText.size()) > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    FChars.insert(FChars.end(), AText.utf16(), AText.utf16() + AText.size());
    FStarts.push_back(uint32_t(FChars.size()));
}

// Returns the index of an equal text or appends a new one. The lookup table is built on first use
// and from then on kept in step here.
int TWorkbookData::AddString(const QString& AText) {
    if (StringIndex.isEmpty() && !Strings.empty()) {
        StringIndex.reserve(qsizetype(Strings.size()));
        // Runs backwards because a later insert replaces an earlier one, so the lowest index wins:
        // for "a", "b", "a" the text "a" ends up at 0.
        for (int I = int(Strings.size()) - 1; I >= 0; --I)
            StringIndex.insert(Strings[size_t(I)], I);
    }
    const auto It = StringIndex.constFind(AText);
    if (It != StringIndex.constEnd()) return It.value();
    Strings.push_back(AText);
    StringIndex.insert(AText, int(Strings.size()) - 1);
    return int(Strings.size()) - 1;
}

// Keeps positions, with the first part of a name winning as in the plain search of FindPart. It
// has to run again when Parts changes, because FindPart relies on a filled index alone and does
// not fall back to searching.
void TWorkbookData::IndexParts() {
    PartIndex.clear();
    PartIndex.reserve(qsizetype(Parts.size()));
    for (size_t I = 0; I < Parts.size(); ++I)
        if (!PartIndex.contains(Parts[I].Name)) PartIndex.insert(Parts[I].Name, int(I));
}

const TPart* TWorkbookData::FindPart(const QString& AName) const {
    if (AName.isEmpty()) return nullptr;
    if (!PartIndex.isEmpty()) {
        const auto It = PartIndex.constFind(AName);
        return It == PartIndex.constEnd() ? nullptr : &Parts[size_t(It.value())];
    }
    for (const TPart& Part : Parts)
        if (Part.Name == AName) return &Part;
    return nullptr;
}

TPart* TWorkbookData::FindPart(const QString& AName) {
    return const_cast<TPart*>(static_cast<const TWorkbookData*>(this)->FindPart(AName));
}

int TWorkbookData::SheetIndex(const TSheetData* ASheet) const {
    for (size_t I = 0; I < Sheets.size(); ++I)
        if (Sheets[I].get() == ASheet) return int(I);
    return -1;
}

// Counts both the stored parts and the names given to sheets, since a fresh sheet can have a name
// before it has a part. With sheet1 and sheet3 taken the result is sheet2.
QString TWorkbookData::FreeSheetPart() const {
    QSet<QString> Used;
    for (const TPart& Part : Parts)
        Used.insert(Part.Name);
    for (const auto& S : Sheets)
        Used.insert(S->PartName);
    for (int I = 1;; ++I) {
        const QString Part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(I);
        if (!Used.contains(Part)) return Part;
    }
}

std::shared_ptr<TSheetData> TWorkbookData::FindSheet(const QString& AName) const {
    for (const auto& Sheet : Sheets)
        if (QString::compare(Sheet->Name, AName, Qt::CaseInsensitive) == 0) return Sheet;
    return nullptr;
}

// Searches all sheets, without regard to case. ASheet may be null and is written only when a table
// is found.
std::shared_ptr<TTableData> TWorkbookData::FindTable(const QString& AName, TSheetData** ASheet) const {
    for (const auto& Sheet : Sheets)
        for (const auto& Table : Sheet->Tables)
            if (QString::compare(Table->Name, AName, Qt::CaseInsensitive) == 0) {
                if (ASheet) *ASheet = Sheet.get();
                return Table;
            }
    return nullptr;
}

// ---------------------------------------------------------------- cell values

Variant CellValue(const TWorkbookData& AData, const TCell* ACell) {
    if (!ACell) return Variant();
    switch (ACell->Kind) {
    case ckEmpty:
        return Variant();
    case ckNumber:
        // Dates are stored without the workbook's date offset; StoreCellValue takes it off and
        // this puts it back.
        if (AData.Styles.IsDate(ACell->Style)) return Variant::FromDate(ACell->Num + AData.DateOffset());
        return Variant(ACell->Num);
    case ckString:
        return Variant(AData.Strings[size_t(ACell->Str)]);
    case ckBool:
        return Variant(ACell->Num != 0);
    case ckError:
        return Variant::FromError(AData.Strings[size_t(ACell->Str)]);
    }
    return Variant();
}

// The formula's entry stays in the list, because other cells refer to entries by index and an
// erase would shift them.
void ClearCellFormula(TSheetData& ASheet, TCell& ACell) {
    if (ACell.Formula < 0) return;
    TFormulaData& F = ASheet.Formulas[size_t(ACell.Formula)];
    // A shared formula's master holds the text of the whole block: spread it first.
    if (F.Type == QLatin1String("shared") && !F.Text.isEmpty()) {
        F.Type.clear();
        F.Ref.clear();
    }
    ACell.Formula = -1;
}

void StoreCellValue(TWorkbookData& AData, TSheetData& ASheet, int ARow, int AColumn, const Variant& AValue) {
    TRowData* Row = ASheet.FindRow(ARow);
    StoreCellValue(AData, ASheet, Row, ARow, AColumn, AValue, 0);
}

// ARowData is the caller's row for ARow, null if there is none yet. It is set when the row is
// created and looked up again if the rows may have moved, so a caller filling a row can pass it on
// to the next cell and skip the search. AWidth is a hint for how many cells to reserve in a new
// row; 0 gives no hint.
void StoreCellValue(TWorkbookData& AData, TSheetData& ASheet, TRowData*& ARowData, int ARow, int AColumn,
                    const Variant& AValue, int AWidth) {
    ASheet.Dirty = true;
    AData.NeedsRecalc = AData.NeedsRecalc || AData.HasFormulas;
    QString Text;
    if (AValue.Kind() == Variant::vkString) {
        Text = AValue.ToString();
        // A value is never a formula, whatever it begins with: user and imported text
        // stays text. Formulas come only through the formula calls.
        if (Text.startsWith(QLatin1Char('\''))) Text.remove(0, 1);
    }
    // An empty string clears the cell, and so does a lone apostrophe, since nothing is left of it.
    const bool Empty = AValue.IsEmpty() || (AValue.Kind() == Variant::vkString && Text.isEmpty());
    TCell* Existing = ARowData ? ASheet.FindCellIn(*ARowData, AColumn) : nullptr;
    // Clearing a cell that does not exist creates neither the cell nor its row.
    if (Empty && !Existing) return;
    if (!Existing && !ARowData) {
        ARowData = &ASheet.EnsureRow(ARow);
        if (ARowData->Cells.empty() && AWidth > 0) ARowData->Cells.reserve(size_t(AWidth));
    }
    TCell& Cell = Existing ? *Existing : ASheet.EnsureCellIn(*ARowData, AColumn);
    ClearCellFormula(ASheet, Cell);
    if (Empty) {
        // The cleared cell stays in its row and keeps its style.
        Cell.Kind = ckEmpty;
        Cell.Num = 0;
        return;
    }
    switch (AValue.Kind()) {
    case Variant::vkBool:
        Cell.Kind = ckBool;
        Cell.Num = AValue.ToBool() ? 1 : 0;
        break;
    case Variant::vkString:
        Cell.Kind = ckString;
        Cell.Str = AData.AddString(Text);
        break;
    case Variant::vkError:
        Cell.Kind = ckError;
        Cell.Str = AData.AddString(AValue.ErrorText());
        break;
    case Variant::vkDate:
        Cell.Kind = ckNumber;
        Cell.Num = AValue.ToDouble() - AData.DateOffset();
        // Without a date format the cell would read back as a plain number; one that already has
        // such a format keeps it.
        if (!AData.Styles.IsDate(Cell.Style)) Cell.Style = AData.Styles.WithDateFormat(Cell.Style);
        break;
    default:
        Cell.Kind = ckNumber;
        Cell.Num = AValue.ToDouble();
        break;
    }
    // A header cell of a table names its column.
    for (const auto& T : ASheet.Tables)
        if (T->HeaderRowCount > 0 && ARow == T->Ref.R1 && AColumn >= T->Ref.C1 && AColumn <= T->Ref.C2) {
            FixTableHeaders(AData, ASheet);
            ARowData = ASheet.FindRow(ARow); // the fix may have moved the rows
            break;
        }
}
