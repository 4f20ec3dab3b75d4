/*
 * Reads and writes the tables of the workbooks, and words the messages a user gets when a sheet,
 * table, header or cell is not as expected. Reading goes through TSheetValues, which holds one
 * array of values and turns array positions back into sheet places for its messages. Writing needs
 * a fixed order: BeginTableWrite sets the rows without a key aside and empties the body, the
 * caller builds its block, and WriteTableBlock puts that under the header and resizes the table.
 * The Checked functions report a missing sheet or table in a box and answer empty, while bad
 * cells, duplicate keys and wrong headers throw.
 */
#include "Unit_TableDB.h"

#include "UnitConstants.h"
#include "Unit_MessageService.h"
#include "Unit_StrCompare.h"

#include <algorithm>

namespace {

void ShowBox(const QString& AText, TMsgDlgType AKind) {
    TMessageRequest request;
    request.Caption = cProgramName;
    request.Text = AText;
    request.Kind = AKind;
    request.Buttons = Buttons(mbClose);
    // The answer is dropped: Close is the only button, so there is no choice to pass on.
    AskMessage(request);
}

} // namespace

void ShowErrorBox(const QString& AText) {
    ShowBox(AText, mtError);
}

void ShowWarningBox(const QString& AText) {
    ShowBox(AText, mtWarning);
}

void ShowInformationBox(const QString& AText) {
    if (!AText.isEmpty()) {
        ShowBox(AText, mtInformation);
    }
}

QString MissingSheetText(const QString& ASheet, const QString& AFileName) {
    return QStringLiteral("Tab \"") + ASheet + QStringLiteral("\" bestaat niet in ") + AFileName;
}

QString MissingTableText(const QString& ATable, const QString& AFileName) {
    return QStringLiteral("Tabel <") + ATable + QStringLiteral("> no longer defined in Excel File ") +
           AFileName + QStringLiteral("!?\rData could not be saved.");
}

QString ErrorSavingPrefix(const QString& ASheet) {
    return QStringLiteral("Error saving ") + ASheet + QStringLiteral("!\r");
}

std::optional<Worksheet> CheckedSheet(const Workbook& AWorkbook, const QString& ASheet,
                                      const QString& APrefix, const QString& AFileName) {
    const Sheets sheets = AWorkbook.Worksheets();
    if (sheets.Exists(ASheet)) {
        Worksheet sheet = sheets.Item(ASheet);
        // The found sheet's own name is compared as well, so a lookup that ignores letter case
        // still cannot hand back "facturen" for "Facturen". Such a sheet falls through to the
        // missing-sheet box.
        if (sheet.Name() == ASheet) {
            return sheet;
        }
    }
    ShowErrorBox(APrefix + MissingSheetText(ASheet, AFileName));
    return std::nullopt;
}

std::optional<ListObject> CheckedTable(const Worksheet& ASheet, const QString& ATable,
                                       const QString& AMissingText) {
    const ListObjects tables = ASheet.ListObjects();
    if (!tables.Exists(ATable)) {
        ShowErrorBox(AMissingText);
        return std::nullopt;
    }
    return tables.Item(ATable);
}

// The area starts at A1, so array rows and columns equal sheet rows and columns and both offsets
// stay 0.
TSheetValues::TSheetValues(const Worksheet& ASheet)
    : FValues(ASheet.UsedRangeFromA1().Values()), FFile(ASheet.Parent().Name()), FSheet(ASheet.Name()) {}

// The whole used area is read first; the table then only narrows what RowCount and ColumnCount
// report. Values past those limits remain in FValues, but Cell answers them as empty.
TSheetValues::TSheetValues(const Worksheet& ASheet, const QString& ATable) : TSheetValues(ASheet) {
    const ListObjects tables = ASheet.ListObjects();
    if (!tables.Exists(ATable)) {
        // The limits keep the sheet's maximum here, and FFirstTableColumn stays 0, which tells
        // Place that there are no headers to name.
        return;
    }
    const ListObject table = tables.Item(ATable);
    const Range area = table.Range();
    // Both limits are sheet numbers. A table in B3:F20 gives row limit 20 and column limit 6, and
    // cells above or to the left of it stay readable.
    FRowLimit = area.LastRow();
    FColumnLimit = area.LastColumn();
    FHeaders = HeaderNames(table);
    FFirstTableColumn = area.Column();
}

// A table with only a header has no body range to read, so it becomes an empty array with RowCount
// 0. File, sheet and headers are still filled in.
TSheetValues::TSheetValues(const ListObject& ATable)
    : FValues(ATable.HasDataBody() ? ATable.DataBodyRange().Values() : VariantArray()),
      FFile(ATable.Worksheet().Parent().Name()), FSheet(ATable.Worksheet().Name()) {
    const Range area = ATable.Range();
    FRowOffset = area.Row(); // the header row: body row 1 is the next one
    // A table starting in sheet column C (3) gets offset 2, so that array column 1 is reported as
    // C again.
    FColumnOffset = area.Column() - 1;
    FHeaders = HeaderNames(ATable);
    // Array column 1 is the table's first column here, wherever the table stands on the sheet.
    FFirstTableColumn = 1;
}

const Variant& TSheetValues::Cell(int ARow, int AColumn) const {
    // RowCount and ColumnCount include the table limits, so this also hides what lies below or
    // beside the table. The answer is a reference into this object, to FEmpty or to FValues, and
    // must not outlive it.
    if (ARow < 1 || AColumn < 1 || ARow > RowCount() || AColumn > ColumnCount()) {
        return FEmpty;
    }
    return FValues(ARow, AColumn);
}

// Turns an array position into a sheet place. For a body read from a table with its header in row
// 4 and its first column in C, Place(2, 3) gives row 2 + 4 = 6, column 3 + 2 = 5, so E, and the
// third header.
QString TSheetValues::Place(int ARow, int AColumn) const {
    QString text = FFile.isEmpty() ? QString() : FFile + QStringLiteral(", ");
    if (!FSheet.isEmpty()) {
        text += QStringLiteral("blad \"") + FSheet + QStringLiteral("\", ");
    }
    text += QStringLiteral("rij ") + QString::number(ARow + FRowOffset);
    if (AColumn > 0) {
        text += QStringLiteral(", kolom ") + ColumnLetters(AColumn + FColumnOffset);
        const int header = AColumn - FFirstTableColumn;
        // A cell to the left of the table or past its last header is named by its letters alone.
        if (FFirstTableColumn > 0 && header >= 0 && header < FHeaders.size()) {
            text += QStringLiteral(" (") + FHeaders[header] + QLatin1Char(')');
        }
    }
    return text;
}

void TSheetValues::Refuse(int ARow, int AColumn, const QString& AText) const {
    throw EConvertError(Place(ARow, AColumn) + QStringLiteral(": ") + AText + QLatin1Char('.'));
}

// The shared path of the typed readers: a blank text gives the zero value of the converter's
// result type, and a failed conversion is raised again with the cell's place in front. Both
// returns must have the same type for the deduced result.
template <class TConvert> auto TSheetValues::Converted(int ARow, int AColumn, TConvert AConvert) const {
    const Variant& value = Cell(ARow, AColumn);
    using TResult = decltype(AConvert(value));
    // Only a text of nothing but white space is caught here; an unset cell goes on to the
    // conversion.
    if (value.IsString() && value.ToString().trimmed().isEmpty()) {
        return TResult();
    }
    try {
        return AConvert(value);
    } catch (const EConvertError& e) {
        // Refuse does not return, so no value is needed after the catch.
        Refuse(ARow, AColumn, e.Message());
    }
}

int TSheetValues::Integer(int ARow, int AColumn) const {
    return Converted(ARow, AColumn, [](const Variant& AValue) { return AValue.ToInteger(); });
}

int64_t TSheetValues::Integer64(int ARow, int AColumn) const {
    return Converted(ARow, AColumn, [](const Variant& AValue) { return AValue.ToInt64(); });
}

double TSheetValues::Number(int ARow, int AColumn) const {
    return Converted(ARow, AColumn, [](const Variant& AValue) { return AValue.ToDouble(); });
}

Currency TSheetValues::Amount(int ARow, int AColumn) const {
    return Converted(ARow, AColumn, [](const Variant& AValue) { return AValue.ToCurrency(); });
}

TDate TSheetValues::Date(int ARow, int AColumn) const {
    const TDate day = Converted(ARow, AColumn, [](const Variant& AValue) { return DateOf(AValue.ToDate()); });
    // Day numbers below 0 lie before 30/12/1899: a typing error, never a date of these books.
    if (day < 0) {
        // Raised outside Converted, whose catch would put the cell's place in front a second time.
        Refuse(ARow, AColumn,
               QStringLiteral("\"") + Text(ARow, AColumn) + QStringLiteral("\" is geen datum"));
    }
    return day;
}

bool TSheetValues::Boolean(int ARow, int AColumn) const {
    return Converted(ARow, AColumn, [](const Variant& AValue) { return AValue.ToBool(); });
}

// Keys are compared trimmed and case-folded, so "a1 " and "A1" are the same key. A blank key
// counts as a key too: the second blank row would be refused, so a reader has to skip rows without
// a key before calling this.
void CheckUniqueKey(TKeyRows& ASeen, const TSheetValues& AValues, int ARow, int AColumn,
                    const QString& AKeyName) {
    const QString key = AValues.Trimmed(ARow, AColumn).toCaseFolded();
    const auto found = ASeen.constFind(key);
    if (found != ASeen.constEnd()) {
        throw EMervaloError(AValues.Place(ARow, AColumn) + QStringLiteral(": ") + AKeyName +
                            QStringLiteral(" \"") + AValues.Trimmed(ARow, AColumn) +
                            QStringLiteral("\" staat ook in rij ") + QString::number(found.value()) +
                            QStringLiteral(". Geef elke rij een eigen ") + AKeyName + QLatin1Char('.'));
    }
    // The sheet row is kept, not the array row, because a later message quotes it to the user.
    ASeen.insert(key, AValues.SheetRow(ARow));
}

// Walks both lists to the end of the longer one and throws at the first position where they
// differ, so one message names one column even when several are wrong.
void CheckTableHeaders(const ListObject& ATable, const QStringList& AExpected, const QString& ARemedy) {
    const QStringList actual = HeaderNames(ATable);
    const Worksheet sheet = ATable.Worksheet();
    const QString where = QStringLiteral(" in tabel ") + ATable.Name() + QStringLiteral(" op blad \"") +
                          sheet.Name() + QStringLiteral("\" van ") + sheet.Parent().Name();
    const auto same = [](const QString& A, const QString& B) {
        return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
    };
    const auto contains = [&](const QStringList& AList, const QString& AName) {
        return std::any_of(AList.begin(), AList.end(), [&](const QString& N) { return same(N, AName); });
    };
    for (int i = 0; i < std::max(actual.size(), AExpected.size()); ++i) {
        if (i < actual.size() && i < AExpected.size() && same(actual[i], AExpected[i])) {
            continue;
        }
        QString text;
        // A missing column is tested first because it shifts all columns after it. With A, B, C
        // expected and A, C found, position 1 reports B as missing instead of C as misplaced.
        if (i < AExpected.size() && !contains(actual, AExpected[i])) {
            text = QStringLiteral("De kolom \"") + AExpected[i] + QStringLiteral("\" ontbreekt");
        } else if (i < actual.size() && !contains(AExpected, actual[i])) {
            // With A, B expected and A, X, B found, position 1 gets here: B does exist further on,
            // and X is the name nobody expects. The letters are the sheet's, counted from the
            // table's own first column.
            text = QStringLiteral("De kolom \"") + actual[i] + QStringLiteral("\" (kolom ") +
                   ColumnLetters(ATable.Range().Column() + i) + QStringLiteral(") is onbekend");
        } else {
            // Both names are known, so the order is wrong or a name occurs twice. With A, B
            // expected and B, A found, B is reported at the first position.
            text = QStringLiteral("De kolom \"") + (i < actual.size() ? actual[i] : AExpected[i]) +
                   QStringLiteral("\" staat niet op zijn plaats (kolom ") +
                   ColumnLetters(ATable.Range().Column() + i) + QLatin1Char(')');
        }
        throw EMervaloError(text + where + QStringLiteral(". Herstel de tabel en ") + ARemedy +
                            QLatin1Char('.'));
    }
}

void CheckTableHeaders(const Worksheet& ASheet, const QString& ATable, const QStringList& AExpected,
                       const QString& ARemedy) {
    const ListObjects tables = ASheet.ListObjects();
    if (tables.Exists(ATable)) {
        CheckTableHeaders(tables.Item(ATable), AExpected, ARemedy);
    }
}

namespace {
// A value typed into the cell: no formula result, no blank text.
bool HoldsTypedValue(const Range& ACell) {
    if (ACell.HasFormula()) {
        return false;
    }
    const Variant value = ACell.Value();
    return !value.IsEmpty() && !(value.IsString() && value.ToString().trimmed().isEmpty());
}
} // namespace

// Marks each body row that has text in at least one key column, then looks in the others for a
// typed value. With AKeyColumns empty no row is marked, and every row with typed data is returned.
std::vector<int> UnkeyedRows(const ListObject& ATable, const std::vector<int>& AKeyColumns) {
    std::vector<int> rows;
    if (!ATable.HasDataBody()) {
        return rows;
    }
    // The key columns first, in one read each; only a row without a key is read whole.
    const Range body = ATable.DataBodyRange();
    // One flag per body row: row r of the body is at index r - 1.
    std::vector<bool> keyed(size_t(body.RowCount()), false);
    for (int column : AKeyColumns) {
        const TSheetValues keys(ATable.ListColumns().Item(column).DataBodyRange().Values());
        for (int r = 1; r <= keys.RowCount(); ++r) {
            if (!keys.IsBlank(r, 1)) {
                keyed[size_t(r - 1)] = true;
            }
        }
    }
    for (int r = 1; r <= body.RowCount(); ++r) {
        if (keyed[size_t(r - 1)]) {
            continue;
        }
        for (int c = 1; c <= body.ColumnCount(); ++c) {
            if (HoldsTypedValue(body.Cells(r, c))) {
                // Callers get sheet rows: with the body starting in row 5, body row 3 is sheet row
                // 5 + 3 - 1 = 7. One typed cell is enough, and the break keeps the row from being
                // listed twice.
                rows.push_back(body.Row() + r - 1);
                break;
            }
        }
    }
    return rows;
}

void ReportUnkeyedRows(const ListObject& ATable, const std::vector<int>& ARows, const QString& AKeyName) {
    if (!ARows.empty()) {
        ShowWarningBox(UnkeyedRowsText(ATable, ARows, AKeyName));
    }
}

QString UnkeyedRowsText(const ListObject& ATable, const std::vector<int>& ARows, const QString& AKeyName) {
    if (ARows.empty()) {
        return QString();
    }
    QStringList numbers;
    for (int row : ARows) {
        numbers.append(QString::number(row));
    }
    return (ATable.Worksheet().Parent().Name() + QStringLiteral(", blad \"") + ATable.Worksheet().Name() +
            QStringLiteral("\", ") + (ARows.size() == 1 ? QStringLiteral("rij ") : QStringLiteral("rijen ")) +
            numbers.join(QStringLiteral(", ")) + QStringLiteral(": gegevens zonder ") + AKeyName +
            QStringLiteral(".\rDeze rijen worden niet ingelezen; ze blijven bij het bewaren in de tabel "
                           "staan tot ze hersteld zijn."));
}

void ReportUnkeyedRows(const Worksheet& ASheet, const QString& ATable, const QString& AKeyName) {
    const ListObjects tables = ASheet.ListObjects();
    if (tables.Exists(ATable)) {
        const ListObject table = tables.Item(ATable);
        ReportUnkeyedRows(table, UnkeyedRows(table, {1}), AKeyName);
    }
}

// ARows must be sheet row numbers, as UnkeyedRows gives them, and the rows must still be in place
// when this runs. An empty list gives an array of 0 rows, which WithRowsBelow leaves out.
VariantArray RowsOf(const ListObject& ATable, const std::vector<int>& ARows) {
    const Range area = ATable.Range();
    VariantArray rows(int(ARows.size()), area.ColumnCount());
    const Worksheet sheet = ATable.Worksheet();
    for (size_t i = 0; i < ARows.size(); ++i) {
        const VariantArray row = sheet.Range(ARows[i], area.Column(), ARows[i], area.LastColumn()).Values();
        for (int c = 1; c <= area.ColumnCount(); ++c) {
            rows(int(i) + 1, c) = row(1, c);
        }
    }
    return rows;
}

QStringList HeaderNames(const ListObject& ATable) {
    QStringList names;
    const ListColumns columns = ATable.ListColumns();
    for (int i = 1; i <= columns.Count(); ++i) {
        names << columns.Item(i).Name();
    }
    return names;
}

VariantArray UnderHeaders(const VariantArray& ARows, const QStringList& AFrom, const QStringList& ATo) {
    VariantArray result(ARows.RowCount(), int(ATo.size()));
    for (int to = 1; to <= int(ATo.size()); ++to) {
        const QString name = ATo[to - 1].trimmed();
        int from = 0;
        // The search stops at the first match, so of two equal headers in AFrom the left one
        // supplies the values.
        for (int c = 1; c <= int(AFrom.size()) && from == 0; ++c) {
            if (SameText(AFrom[c - 1].trimmed(), name)) from = c;
        }
        // A header beyond the width of ARows has no values behind it; reading there would go
        // outside the array, so the target column stays unset.
        if (from == 0 || from > ARows.ColumnCount()) continue;
        for (int r = 1; r <= ARows.RowCount(); ++r) {
            result(r, to) = ARows(r, from);
        }
    }
    return result;
}

VariantArray WithRowsBelow(const VariantArray& ABlock, const VariantArray& ARows) {
    if (ARows.RowCount() == 0) {
        return ABlock;
    }
    // The wider of the two sets the width, so neither loses a column: a block of 10 by 5 with rows
    // of 2 by 7 becomes 12 by 7. Short rows from ARows are filled with blank text, while the extra
    // cells beside ABlock stay unset.
    const int width = std::max(ABlock.ColumnCount(), ARows.ColumnCount());
    VariantArray result(ABlock.RowCount() + ARows.RowCount(), width);
    for (int r = 1; r <= ABlock.RowCount(); ++r) {
        for (int c = 1; c <= ABlock.ColumnCount(); ++c) {
            result(r, c) = ABlock(r, c);
        }
    }
    for (int r = 1; r <= ARows.RowCount(); ++r) {
        for (int c = 1; c <= width; ++c) {
            result(ABlock.RowCount() + r, c) = c <= ARows.ColumnCount() ? ARows(r, c) : BlankText();
        }
    }
    return result;
}

int TableWidth(const Worksheet& ASheet, const QString& ATable, const TSheetValues& AValues) {
    const ListObjects tables = ASheet.ListObjects();
    return tables.Exists(ATable) ? tables.Item(ATable).ListColumns().Count() : AValues.ColumnCount();
}

// An empty text, not an unset value. The typed readers of TSheetValues turn it back into 0, which
// is what the Blank forms below stand for.
Variant BlankText() {
    return Variant(QString());
}

Variant DateValue(TDate ADate) {
    return Variant::FromDate(DateOf(ADate));
}

// Day 0 counts as no date, although it is a day of the calendar (30/12/1899).
Variant DateOrBlank(TDate ADate) {
    return ADate == 0 ? BlankText() : DateValue(ADate);
}

Variant AmountOrBlank(Currency AValue) {
    return AValue == Currency() ? BlankText() : Variant(AValue);
}

Variant IntegerOrBlank(int64_t AValue) {
    return AValue == 0 ? BlankText() : Variant(AValue);
}

// Both checks come before the first change, so a caller that gets an empty answer has an untouched
// workbook and no progress step was counted.
std::optional<TTableWrite> BeginTableWrite(const Workbook& AWorkBook, const QString& ASheet,
                                           const QString& ATable, TTableDBHooks& AHooks,
                                           const QString& APrefix, const std::vector<int>& AKeyColumns) {
    const auto sheet = CheckedSheet(AWorkBook, ASheet, APrefix);
    if (!sheet) {
        return std::nullopt;
    }
    const auto table = CheckedTable(*sheet, ATable, MissingTableText(ATable));
    if (!table) {
        return std::nullopt;
    }
    // The rows must be copied before the body is deleted, since RowsOf reads them from the sheet.
    // Without key columns UnkeyedRows would return every row with typed data, and the old body
    // would come back below the new one, so it is not asked.
    VariantArray unkeyed =
        AKeyColumns.empty() ? VariantArray() : RowsOf(*table, UnkeyedRows(*table, AKeyColumns));
    DeleteDataBody(*table);
    AHooks.ProgressStep();
    return TTableWrite{*sheet, *table, std::move(unkeyed)};
}

void DeleteDataBody(const ListObject& ATable) {
    if (!ATable.HasDataBody()) {
        return;
    }
    // Deleting the body moves what lies below the table up; inserting as many empty
    // cells again puts it back where the user left it.
    const Range body = ATable.DataBodyRange();
    const Worksheet sheet = ATable.Worksheet();
    // The corners are noted before the delete, because the insert needs them when the body is
    // gone. For a body in A5:D9, five rows go and A5:D9 is inserted again, so a note in A11 moves
    // to A6 and back to A11.
    const int first = body.Row(), last = body.LastRow(), left = body.Column(), right = body.LastColumn();
    body.Delete();
    sheet.Range(first, left, last, right).Insert();
}

namespace {
// The first row from AFirstRow on that holds a value or a formula in columns
// AFirstColumn..ALastColumn, MaxExcelRows + 1 when none does.
int FirstOccupiedRow(const Worksheet& ASheet, int AFirstRow, int AFirstColumn, int ALastColumn) {
    // Starting one past the last row lets std::min pick the first hit, and leaves an answer
    // greater than any row a table can end in when there is none.
    int first = MaxExcelRows + 1;
    const Range used = ASheet.UsedRangeFromA1();
    // When the used area ends above AFirstRow there is nothing to search, and the range below
    // would run backwards.
    if (used.LastRow() >= AFirstRow) {
        ASheet.Range(AFirstRow, AFirstColumn, used.LastRow(), ALastColumn)
            .ForEachStoredValue([&](int ARow, int, const Variant& AValue) {
                if (!AValue.IsEmpty()) first = std::min(first, ARow);
            });
    }
    return first;
}
} // namespace

// "'t Hof" is written as "''t Hof"; the engine drops the first mark and the cell holds "'t Hof"
// again. Other texts go through unchanged.
Variant TextValue(const QString& AText) {
    return Variant(AText.startsWith(u'\'') ? u'\'' + AText : AText);
}

namespace {
bool StartsWithApostrophe(const Variant& AValue) {
    return AValue.Kind() == Variant::vkString && AValue.ToString().startsWith(u'\'');
}

bool AnyLeadingApostrophe(const VariantArray& ABlock) {
    for (int r = 1; r <= ABlock.RowCount(); ++r) {
        for (int c = 1; c <= ABlock.ColumnCount(); ++c) {
            if (StartsWithApostrophe(ABlock(r, c))) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

// The block is taken by value, so the marks go into a copy and the caller's own block keeps its
// texts.
VariantArray KeepLeadingApostrophes(VariantArray ABlock) {
    // Read through the const accessor: the other one gives every empty cell a value.
    const VariantArray& cells = ABlock;
    for (int r = 1; r <= ABlock.RowCount(); ++r) {
        for (int c = 1; c <= ABlock.ColumnCount(); ++c) {
            if (StartsWithApostrophe(cells(r, c))) {
                ABlock(r, c) = TextValue(cells(r, c).ToString());
            }
        }
    }
    return ABlock;
}

// Expects the old body to be emptied already (BeginTableWrite or DeleteDataBody). Rows still
// standing there would count as the user's cells and be pushed below the new table instead of
// being replaced. The table must start in sheet column 1, as the ranges here do.
void WriteTableBlock(const Worksheet& ASheet, const ListObject& ATable, int AHeaderRow,
                     const VariantArray& ABlock) {
    if (ABlock.RowCount() == 0) {
        return;
    }
    const int lastRow = AHeaderRow + ABlock.RowCount();
    // A block narrower than the table leaves the table's other columns in place.
    const int columns = std::max(ABlock.ColumnCount(), ATable.ListColumns().Count());
    // What a user put below the table moves down just enough to stay below it.
    const int occupied = FirstOccupiedRow(ASheet, AHeaderRow + 1, 1, columns);
    // With the header in row 4 and 10 rows to write, the last row is 14. A note in row 12 makes
    // rows 12 to 14 be inserted, which moves it to row 15, just under the table. A note in row 15
    // or lower stays put.
    if (occupied <= lastRow) {
        ASheet.Range(occupied, 1, lastRow, columns).Insert();
    }
    // The block is copied only when a text in it needs its mark: a copy of a large block
    // costs as much as writing it.
    const Range target = ASheet.Range(AHeaderRow + 1, 1, lastRow, ABlock.ColumnCount());
    if (AnyLeadingApostrophe(ABlock)) {
        target.SetValues(KeepLeadingApostrophes(ABlock));
    } else {
        target.SetValues(ABlock);
    }
    // The header row belongs to the table's range, so the resize starts there and not at the first
    // written row.
    ATable.Resize(ASheet.Range(AHeaderRow, 1, lastRow, columns));
}

// Because the table starts in sheet column 1, table and sheet column numbers are the same and are
// used for both here. With AFirst 5, AEnd 7 and three names, columns 5 and 6 are deleted, new ones
// are inserted at 5, 6 and 7, and the answer is 8.
int RebuildNamedColumns(const Worksheet& ASheet, const ListObject& ATable, int AFirst, int AEnd,
                        const QStringList& ANames) {
    QStringList present;
    for (int c = AFirst; c < AEnd; ++c) {
        present.append(ATable.ListColumns().Item(c).Name());
    }
    // Names are compared exactly, in order and letter case. A change of case alone therefore
    // rebuilds the columns, and their old contents go with them.
    if (present == ANames) {
        return AEnd;
    }
    // With AEnd equal to AFirst there are no columns to delete, and the range would run backwards.
    if (AEnd > AFirst) {
        ASheet.Range(1, AFirst, MaxExcelRows, AEnd - 1).Delete();
    }
    int at = AFirst;
    for (const QString& name : ANames) {
        // The count before the insert shows afterwards whether the table took the new column in.
        const int before = ATable.ListColumns().Count();
        ASheet.Columns(at).Insert();
        // A column inserted just right of the table is not yet the table's.
        if (ATable.ListColumns().Count() == before) {
            const Range area = ATable.Range();
            // The table is widened by one column so that it includes the new one; without this,
            // Item(at) below would ask for a column the table does not have.
            ATable.Resize(ASheet.Range(area.Row(), area.Column(), area.LastRow(), area.LastColumn() + 1));
        }
        ATable.ListColumns().Item(at).SetName(name);
        ++at;
    }
    return at;
}

void SetColumnFormula(const ListObject& ATable, int AColumn, const QString& AFormula) {
    if (ATable.HasDataBody()) {
        ATable.ListColumns().Item(AColumn).DataBodyRange().SetFormula(AFormula);
    }
}

QString StructuredColumn(const QString& AName) {
    // The test runs on the name before escaping. Letters are meant in the Unicode sense, so "Café"
    // stays plain, while a space or a hyphen already calls for brackets.
    const bool plain = std::all_of(AName.begin(), AName.end(), [](QChar ACh) {
        return ACh.isLetterOrNumber() || ACh == QLatin1Char('_');
    });
    const QString escaped = EscapeStructuredName(AName);
    return plain ? escaped : QLatin1Char('[') + escaped + QLatin1Char(']');
}
