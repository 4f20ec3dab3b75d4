/*
 * Implements the tables of a sheet as small handle objects over shared workbook, sheet and table
 * data. A handle owns no copy of the table: its methods go through ListObject::Table(), which
 * raises once the workbook is closed or the table is gone. Row and column handles add just a
 * 1-based position within the table. Edits that change the column layout first settle the cells,
 * the rectangle Ref and the Columns list, and then call FixTableHeaders, which brings header
 * cells, stored column names and formulas back into agreement. That function pairs Columns[I] with
 * sheet column Ref.C1 + I, so both must be up to date before it runs.
 */
#include "Unit_XlsxModel.h"

#include <QSet>
#include <algorithm>

// Tables (list objects): the block, its header names, its calculated columns.

namespace {

[[noreturn]] void NoTable(const QString& AWhat) {
    throw EExcelNotFound(QStringLiteral("not found: %1").arg(AWhat));
}

bool ValidTableName(const QString& AName) {
    if (AName.isEmpty() || AName.size() > 255 ||
        !(AName[0].isLetter() || AName[0] == QLatin1Char('_') || AName[0] == QLatin1Char('\\')))
        return false;
    for (QChar C : AName)
        if (!(C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('.') ||
              C == QLatin1Char('\\')))
            return false;
    // A name that parses as a cell address, such as AB12, or that is just R or C in either case is
    // refused, because a formula could not tell it from a reference. Row and Column only receive
    // the parse result and are not used.
    int Row, Column;
    return !ParseCellAddress(AName, Row, Column) &&
           AName.compare(QLatin1String("R"), Qt::CaseInsensitive) != 0 &&
           AName.compare(QLatin1String("C"), Qt::CaseInsensitive) != 0;
}

QString HeaderText(const TWorkbookData& AData, const TSheetData& ASheet, int ARow, int AColumn) {
    return CellValue(AData, ASheet.FindCell(ARow, AColumn)).ToString();
}

void WriteHeader(TWorkbookData& AData, TSheetData& ASheet, int ARow, int AColumn, const QString& AName) {
    TCell& Cell = ASheet.EnsureCell(ARow, AColumn);
    // A header must be constant text, so a formula in the cell goes first. Str then holds an index
    // into the workbook's string list, not the text itself.
    ClearCellFormula(ASheet, Cell);
    Cell.Kind = ckString;
    Cell.Str = AData.AddString(AName);
    ASheet.Dirty = true;
}

// The calculated formulas of a table given to one body row.
void FillCalculatedColumns(TWorkbookData& AData, TSheetData& ASheet, const TTableData& ATable, int ARow) {
    // CalculatedFormula is stored as it reads in the first body row and is moved down by the
    // distance to ARow. With the header in row 3, First is 4; for ARow 7 the shift is 3 rows, so
    // A4*2 becomes A7*2.
    const int First = ATable.Ref.R1 + ATable.HeaderRowCount;
    for (size_t I = 0; I < ATable.Columns.size(); ++I)
        if (!ATable.Columns[I].CalculatedFormula.isEmpty())
            SetCellFormula(AData, ASheet, ARow, ATable.Ref.C1 + int(I),
                           TranslateFormula(ATable.Columns[I].CalculatedFormula, ARow - First, 0));
}

} // namespace

void FixTableHeaders(TWorkbookData& AData, TSheetData& ASheet) {
    for (const auto& Table : ASheet.Tables) {
        if (Table->HeaderRowCount == 0) continue;
        QSet<QString> Seen;
        for (size_t I = 0; I < Table->Columns.size(); ++I) {
            TTableColumn& Column = Table->Columns[I];
            const int Col = Table->Ref.C1 + int(I);
            // The cell text wins over the stored name. A blank cell gets the stored name back, and
            // when that is empty too, a name from the position: the third column becomes Column3.
            QString Name = HeaderText(AData, ASheet, Table->Ref.R1, Col).trimmed().isEmpty()
                               ? (Column.Name.isEmpty() ? QStringLiteral("Column%1").arg(I + 1) : Column.Name)
                               : HeaderText(AData, ASheet, Table->Ref.R1, Col);
            // A repeated name gets a number, as a spreadsheet program does.
            const QString Base = Name;
            // Names are compared without regard to case. Headers Price, price, Price2 become
            // Price, price2 and then Price22, since Price2 is already taken by that time and the
            // number is appended to the full original text.
            for (int N = 2; Seen.contains(Name.toCaseFolded()); ++N)
                Name = Base + QString::number(N);
            Seen.insert(Name.toCaseFolded());
            const TCell* Header = ASheet.FindCell(Table->Ref.R1, Col);
            // A header that is not a string is rewritten as one even when it reads the same: the
            // number 2024 becomes the text 2024.
            if (!Header || Header->Kind != ckString || AData.Strings[size_t(Header->Str)] != Name)
                WriteHeader(AData, ASheet, Table->Ref.R1, Col, Name);
            if (Column.Name != Name) {
                // Formulas are searched by the old name, so this comes before Column.Name is
                // overwritten. A column without a name yet cannot be referred to, so there is
                // nothing to rename.
                if (!Column.Name.isEmpty()) RenameColumnInFormulas(AData, Table->Name, Column.Name, Name);
                Column.Name = Name;
                Table->Dirty = true;
            }
            if (Column.Id <= 0) {
                int Id = 0;
                for (const TTableColumn& C : Table->Columns)
                    Id = std::max(Id, C.Id);
                Column.Id = Id + 1;
            }
        }
    }
}

// ---------------------------------------------------------------- ListObjects

ListObjects::ListObjects(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet)
    : FWorkbook(std::move(AWorkbook)), FSheet(std::move(ASheet)) {}

// Other methods here call this just for its check that the sheet is still open, and drop the
// result.
int ListObjects::Count() const {
    ::Worksheet(FWorkbook, FSheet).Name(); // raises when closed or deleted
    return int(FSheet->Tables.size());
}

ListObject ListObjects::Item(int AIndex) const {
    if (AIndex < 1 || AIndex > Count()) NoTable(QStringLiteral("table %1").arg(AIndex));
    return ListObject(FWorkbook, FSheet, FSheet->Tables[size_t(AIndex - 1)]);
}

ListObject ListObjects::Item(const QString& AName) const {
    Count();
    for (const auto& T : FSheet->Tables)
        if (T->Name.compare(AName, Qt::CaseInsensitive) == 0) return ListObject(FWorkbook, FSheet, T);
    NoTable(QStringLiteral("table \"%1\"").arg(AName));
}

bool ListObjects::Exists(const QString& AName) const {
    Count();
    return std::any_of(FSheet->Tables.begin(), FSheet->Tables.end(),
                       [&](const auto& T) { return T->Name.compare(AName, Qt::CaseInsensitive) == 0; });
}

ListObject ListObjects::Add(const Range& ARange, const QString& AName) const {
    Count();
    if (!(ARange.Worksheet() == ::Worksheet(FWorkbook, FSheet)))
        throw EExcelError(QStringLiteral("the table's range lies on another sheet"));
    const TRect Ref{ARange.Row(), ARange.Column(), ARange.LastRow(), ARange.LastColumn()};
    if (ARange.IsEntireColumns() || ARange.IsEntireRows())
        throw EExcelError(QStringLiteral("a table cannot cover whole rows or columns"));
    for (const auto& T : FSheet->Tables)
        if (T->Ref.Overlaps(Ref))
            throw EExcelError(
                QStringLiteral("the range %1 overlaps table %2").arg(ARange.Address(), T->Name));
    for (const TRect& M : FSheet->Merges)
        if (M.Overlaps(Ref))
            throw EExcelError(QStringLiteral("a table cannot hold merged cells (%1)").arg(RectAddress(M)));
    QString Name = AName;
    // Runs only when no name was given and takes the first free number: with Table1 and Table2
    // present, N stops at 3.
    for (int N = 1; Name.isEmpty(); ++N)
        if (!FWorkbook->FindTable(QStringLiteral("Table%1").arg(N))) Name = QStringLiteral("Table%1").arg(N);
    if (!ValidTableName(Name)) throw EExcelError(QStringLiteral("invalid table name \"%1\"").arg(Name));
    if (FWorkbook->FindTable(Name) || FWorkbook->FindSheet(Name))
        throw EExcelError(QStringLiteral("the name \"%1\" is taken").arg(Name));
    auto Table = std::make_shared<TTableData>();
    Table->Name = Name;
    Table->Ref = Ref;
    Table->Id = FWorkbook->NextTableId++;
    Table->Dirty = true;
    Table->Columns.resize(size_t(Ref.C2 - Ref.C1 + 1));
    // Names stay empty here; FixTableHeaders fills them from the cells. A range over columns 4 to
    // 6 gives three entries with ids 1 to 3.
    for (size_t I = 0; I < Table->Columns.size(); ++I)
        Table->Columns[I].Id = int(I) + 1;
    // The table has to be in the list first, because FixTableHeaders works through the sheet's
    // list. All checks that can refuse the table lie above this point, so a refusal leaves the
    // sheet unchanged.
    FSheet->Tables.push_back(Table);
    FixTableHeaders(*FWorkbook, *FSheet);
    FSheet->Dirty = true;
    return ListObject(FWorkbook, FSheet, Table);
}

// ---------------------------------------------------------------- ListObject

ListObject::ListObject(std::shared_ptr<TWorkbookData> AWorkbook, std::shared_ptr<TSheetData> ASheet,
                       std::shared_ptr<TTableData> ATable)
    : FWorkbook(std::move(AWorkbook)), FSheet(std::move(ASheet)), FTable(std::move(ATable)) {}

TTableData& ListObject::Table() const {
    ::Worksheet(FWorkbook, FSheet).Name(); // raises when closed or deleted
    // The shared pointer keeps the data alive after a delete, so a valid pointer proves nothing.
    // Being in the sheet's list, compared by pointer, is what counts.
    if (std::find(FSheet->Tables.begin(), FSheet->Tables.end(), FTable) == FSheet->Tables.end())
        throw EExcelNotOpen(QStringLiteral("not open: the table was deleted"));
    return *FTable;
}

QString ListObject::Name() const {
    return Table().Name;
}

void ListObject::SetName(const QString& AName) const {
    TTableData& T = Table();
    if (T.Name == AName) return;
    if (!ValidTableName(AName)) throw EExcelError(QStringLiteral("invalid table name \"%1\"").arg(AName));
    const auto Other = FWorkbook->FindTable(AName);
    // Finding this very table is no clash, so a lookup that returns it for a new spelling of its
    // own name does not block the rename.
    if ((Other && Other != FTable) || FWorkbook->FindSheet(AName))
        throw EExcelError(QStringLiteral("the name \"%1\" is taken").arg(AName));
    const QString Old = T.Name;
    T.Name = AName;
    T.Dirty = true;
    RenameInFormulas(*FWorkbook, Old, AName, false);
}

::Range ListObject::Range() const {
    const TTableData& T = Table();
    return ::Range(FWorkbook, FSheet, T.Ref.R1, T.Ref.C1, T.Ref.R2, T.Ref.C2);
}

::Range ListObject::HeaderRowRange() const {
    const TTableData& T = Table();
    if (T.HeaderRowCount == 0) NoTable(QStringLiteral("header row of %1").arg(T.Name));
    return ::Range(FWorkbook, FSheet, T.Ref.R1, T.Ref.C1, T.Ref.R1, T.Ref.C2);
}

bool ListObject::HasDataBody() const {
    return Table().BodyRows() > 0;
}

::Range ListObject::DataBodyRange() const {
    const TTableData& T = Table();
    if (T.BodyRows() <= 0) throw EExcelError(QStringLiteral("table %1 has no rows").arg(T.Name));
    // With Ref over rows 3 to 8, one header row and one totals row, the body is rows 4 to 7.
    return ::Range(FWorkbook, FSheet, T.Ref.R1 + T.HeaderRowCount, T.Ref.C1, T.Ref.R2 - T.TotalsRowCount,
                   T.Ref.C2);
}

::ListRows ListObject::ListRows() const {
    return ::ListRows(*this);
}
::ListColumns ListObject::ListColumns() const {
    return ::ListColumns(*this);
}
::Worksheet ListObject::Worksheet() const {
    Table();
    return ::Worksheet(FWorkbook, FSheet);
}

void ListObject::Resize(const ::Range& ARange) const {
    TTableData& T = Table();
    if (!(ARange.Worksheet() == ::Worksheet(FWorkbook, FSheet)))
        throw EExcelError(QStringLiteral("a table cannot move to another sheet"));
    const TRect Ref{ARange.Row(), ARange.Column(), ARange.LastRow(), ARange.LastColumn()};
    if (Ref.R1 != T.Ref.R1 || Ref.R2 < Ref.R1 + T.TotalsRowCount || ARange.IsEntireColumns() ||
        ARange.IsEntireRows())
        throw EExcelError(QStringLiteral("table %1 cannot be resized to %2: the header row must stay")
                              .arg(T.Name, ARange.Address()));
    for (const auto& Other : FSheet->Tables)
        if (Other != FTable && Other->Ref.Overlaps(Ref))
            throw EExcelError(
                QStringLiteral("the range %1 overlaps table %2").arg(ARange.Address(), Other->Name));
    // Columns keep their settings by position where they stay; new ones take their header cells.
    std::vector<TTableColumn> Columns;
    // The count starts from the old columns, including those about to be dropped, so a new column
    // does not get the id of a dropped one.
    int Id = 0;
    for (const TTableColumn& C : T.Columns)
        Id = std::max(Id, C.Id);
    for (int Col = Ref.C1; Col <= Ref.C2; ++Col) {
        // Resizing columns 3 to 5 into 4 to 7 keeps the old entries at index 1 and 2 for columns 4
        // and 5, and creates fresh ones for 6 and 7. A new range beside the old one keeps none.
        if (Col >= T.Ref.C1 && Col <= T.Ref.C2)
            Columns.push_back(T.Columns[size_t(Col - T.Ref.C1)]);
        else {
            TTableColumn C;
            C.Id = ++Id;
            Columns.push_back(C);
        }
    }
    T.Columns = std::move(Columns);
    T.Ref = Ref;
    T.Dirty = true;
    FixTableHeaders(*FWorkbook, *FSheet);
    FSheet->Dirty = true;
    FWorkbook->NeedsRecalc = FWorkbook->HasFormulas;
}

void ListObject::Delete() const {
    Table();
    // Only the table goes; its cells stay as they are. Other handles to it raise from now on
    // through Table().
    std::erase(FSheet->Tables, FTable);
    FSheet->Dirty = true;
    FWorkbook->NeedsRecalc = FWorkbook->HasFormulas;
}

// ---------------------------------------------------------------- rows and columns

int ListRows::Count() const {
    return std::max(0, FTable.Table().BodyRows());
}

ListRow ListRows::Item(int AIndex) const {
    if (AIndex < 1 || AIndex > Count())
        NoTable(QStringLiteral("row %1 of table %2").arg(AIndex).arg(FTable.Name()));
    return ListRow(FTable, AIndex);
}

ListRow ListRows::Add(int APosition) const {
    TTableData& T = FTable.Table();
    TSheetData& S = *FTable.FSheet;
    TWorkbookData& D = *FTable.FWorkbook;
    const int Rows = Count();
    // Zero, a negative number or a position past the end means append. A position equal to the row
    // count still inserts before the last row.
    const int Position = APosition <= 0 || APosition > Rows ? Rows + 1 : APosition;
    const int First = T.Ref.R1 + T.HeaderRowCount;
    const int At = First + Position - 1;
    // Checked before the shift, so a refusal leaves the cells in place.
    if (T.Ref.R2 + 1 > MaxExcelRows)
        throw EExcelError(QStringLiteral("table %1 cannot grow beyond the last row").arg(T.Name));
    // Only the table's own columns move. With the header in row 3 and three body rows, appending
    // gives Position 4 and At 7; a totals row standing there moves down to row 8.
    ShiftRows(D, S, At, 1, T.Ref.C1, T.Ref.C2);
    T.Ref.R2 += 1;
    T.Dirty = true;
    // The new row takes the formats of its neighbour in the body, and the calculated columns.
    const int Model = Position > 1 ? At - 1 : (Rows > 0 ? At + 1 : -1);
    // The model is the row above, or for a new first row the former first row, which the shift has
    // put at At + 1. An empty body has no model, so the header's format is not spread into the
    // body.
    if (Model > 0)
        for (int C = T.Ref.C1; C <= T.Ref.C2; ++C)
            if (const TCell* From = S.FindCell(Model, C); From && From->Style != 0)
                S.EnsureCell(At, C).Style = S.FindCell(Model, C)->Style;
    FillCalculatedColumns(D, S, T, At);
    return ListRow(FTable, Position);
}

int ListRow::Index() const {
    return FIndex;
}

::Range ListRow::Range() const {
    const TTableData& T = FTable.Table();
    const int Row = T.Ref.R1 + T.HeaderRowCount + FIndex - 1;
    return ::Range(FTable.FWorkbook, FTable.FSheet, Row, T.Ref.C1, Row, T.Ref.C2);
}

void ListRow::Delete() const {
    TTableData& T = FTable.Table();
    // The handle keeps a position, not the row itself, so the body may have become shorter since
    // it was obtained.
    if (FIndex < 1 || FIndex > T.BodyRows())
        NoTable(QStringLiteral("row %1 of table %2").arg(FIndex).arg(T.Name));
    Range().Delete();
}

int ListColumns::Count() const {
    return int(FTable.Table().Columns.size());
}

ListColumn ListColumns::Item(int AIndex) const {
    if (AIndex < 1 || AIndex > Count())
        NoTable(QStringLiteral("column %1 of table %2").arg(AIndex).arg(FTable.Name()));
    return ListColumn(FTable, AIndex);
}

ListColumn ListColumns::Item(const QString& AName) const {
    const TTableData& T = FTable.Table();
    for (size_t I = 0; I < T.Columns.size(); ++I)
        if (T.Columns[I].Name.compare(AName, Qt::CaseInsensitive) == 0) return ListColumn(FTable, int(I) + 1);
    NoTable(QStringLiteral("column \"%1\" of table %2").arg(AName, T.Name));
}

ListColumn ListColumns::Add(int APosition) const {
    TTableData& T = FTable.Table();
    TSheetData& S = *FTable.FSheet;
    TWorkbookData& D = *FTable.FWorkbook;
    const int N = Count();
    const int Position = APosition <= 0 || APosition > N ? N + 1 : APosition;
    const int At = T.Ref.C1 + Position - 1;
    if (T.Ref.C2 + 1 > MaxExcelColumns)
        throw EExcelError(QStringLiteral("table %1 cannot grow beyond the last column").arg(T.Name));
    ShiftColumns(D, S, At, 1, T.Ref.R1, T.Ref.R2);
    int Id = 0;
    for (const TTableColumn& C : T.Columns)
        Id = std::max(Id, C.Id);
    TTableColumn Column;
    Column.Id = Id + 1;
    // Numbering starts behind the current count: in a table of three columns Column4 is tried
    // first, then Column5 if that name is taken.
    for (int K = N + 1; Column.Name.isEmpty(); ++K) {
        const QString Name = QStringLiteral("Column%1").arg(K);
        if (std::none_of(T.Columns.begin(), T.Columns.end(), [&](const TTableColumn& C) {
                return C.Name.compare(Name, Qt::CaseInsensitive) == 0;
            }))
            Column.Name = Name;
    }
    T.Columns.insert(T.Columns.begin() + (Position - 1), Column);
    T.Ref.C2 += 1;
    T.Dirty = true;
    WriteHeader(D, S, T.Ref.R1, At, Column.Name);
    // Formats of the neighbouring column, as an inserted column gets them.
    const int Model = Position > 1 ? At - 1 : At + 1;
    for (int R = T.Ref.R1; R <= T.Ref.R2; ++R)
        if (const TCell* From = S.FindCell(R, Model); From && From->Style != 0) {
            // The style is read before EnsureCell, so the copy does not rely on From staying valid
            // while a cell is added.
            const int Style = From->Style;
            S.EnsureCell(R, At).Style = Style;
        }
    FixTableHeaders(D, S);
    return ListColumn(FTable, Position);
}

// Raises when the position no longer exists. Other methods of this class call it for that check
// alone.
QString ListColumn::Name() const {
    const TTableData& T = FTable.Table();
    if (FIndex < 1 || FIndex > int(T.Columns.size())) NoTable(QStringLiteral("column %1").arg(FIndex));
    return T.Columns[size_t(FIndex - 1)].Name;
}

void ListColumn::SetName(const QString& AName) const {
    TTableData& T = FTable.Table();
    Name();
    if (AName.trimmed().isEmpty()) throw EExcelError(QStringLiteral("a table column needs a name"));
    for (size_t I = 0; I < T.Columns.size(); ++I)
        if (int(I) != FIndex - 1 && T.Columns[I].Name.compare(AName, Qt::CaseInsensitive) == 0)
            throw EExcelError(QStringLiteral("table %1 has a column \"%2\" already").arg(T.Name, AName));
    // The header cell is written first because FixTableHeaders takes names from the cells. It then
    // sees that the stored name differs and renames the column in formulas too.
    if (T.HeaderRowCount > 0)
        WriteHeader(*FTable.FWorkbook, *FTable.FSheet, T.Ref.R1, T.Ref.C1 + FIndex - 1, AName);
    FixTableHeaders(*FTable.FWorkbook, *FTable.FSheet);
    T.Columns[size_t(FIndex - 1)].Name = AName; // also when there is no header row
    T.Dirty = true;
}

int ListColumn::Index() const {
    return FIndex;
}

::Range ListColumn::Range() const {
    const TTableData& T = FTable.Table();
    Name();
    return ::Range(FTable.FWorkbook, FTable.FSheet, T.Ref.R1, T.Ref.C1 + FIndex - 1, T.Ref.R2,
                   T.Ref.C1 + FIndex - 1);
}

::Range ListColumn::DataBodyRange() const {
    const ::Range Body = FTable.DataBodyRange();
    Name();
    return Body.Columns(FIndex);
}

void ListColumn::Delete() const {
    TTableData& T = FTable.Table();
    Name();
    // A table cannot be left without columns, so removing the last one removes the table. The
    // cells are cleared first, since Range() raises once the table has left the sheet's list.
    if (T.Columns.size() == 1) {
        FTable.Range().Clear();
        FTable.Delete();
        return;
    }
    const int Col = T.Ref.C1 + FIndex - 1;
    // Closes the gap within the table's rows only. The entry and Ref.C2 follow before
    // FixTableHeaders runs, or the remaining entries would be matched with the wrong header cells.
    ShiftColumns(*FTable.FWorkbook, *FTable.FSheet, Col, -1, T.Ref.R1, T.Ref.R2);
    T.Columns.erase(T.Columns.begin() + (FIndex - 1));
    T.Ref.C2 -= 1;
    T.Dirty = true;
    FixTableHeaders(*FTable.FWorkbook, *FTable.FSheet);
}
