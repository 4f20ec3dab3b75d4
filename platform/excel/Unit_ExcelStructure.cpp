/*
 * Moves cells when rows, columns or blocks are inserted or deleted, and copies ranges and whole
 * sheets, also between workbooks. A shift collects the surviving cells with their new positions,
 * lets Rebuild sort them into fresh rows, then maps merges, links, tables and widths by the same
 * arithmetic. A positive count inserts and a negative one deletes. The copies first bring results
 * up to date and, between workbooks, carry texts and formats into the target's own lists, where
 * the indexes differ. A shift replaces the sheet's rows, so row and cell pointers taken before it
 * are stale.
 */
#include "Unit_XlsxModel.h"

#include <QSet>
#include <algorithm>
#include <sstream>

// Moving blocks of cells: inserted and deleted rows and columns, with everything
// that points at cells (merges, links, widths, tables, formulas) moved along.

namespace {

// A cell on its way to a new place. It knows its column but not its row, so the target row travels
// beside it.
struct TPlaced {
    int Row;
    TCell Cell;
};

// Where a row or column AIndex goes; -1 when it is deleted.
int MapIndex(int AIndex, int AAt, int ACount) {
    // Inserting 2 at 5 sends 5 to 7 and leaves 4. Deleting 3 at 5 has Last = 7: 4 stays, 6 gives
    // -1 and 8 moves to 5. The result is not held to the sheet's size, which is left to the
    // callers.
    if (ACount > 0) return AIndex >= AAt ? AIndex + ACount : AIndex;
    const int Last = AAt - ACount - 1;
    if (AIndex < AAt) return AIndex;
    if (AIndex <= Last) return -1;
    return AIndex + ACount;
}

// The span A..B moved the same way; false when it is deleted whole.
bool MapSpan(int& A, int& B, int AAt, int ACount) {
    // An insertion inside the span moves just its end, so the span grows: 3 to 6 with 2 inserted
    // at 5 becomes 3 to 8.
    if (ACount > 0) {
        if (A >= AAt) A += ACount;
        if (B >= AAt) B += ACount;
        return true;
    }
    const int Last = AAt - ACount - 1;
    if (A >= AAt && B <= Last) return false;
    // An end inside the deleted block snaps to the block's edge. With 5 to 7 deleted, 3 to 6
    // becomes 3 to 4, 6 to 10 becomes 5 to 7, and 3 to 10 becomes 3 to 7.
    if (A > Last)
        A += ACount;
    else if (A >= AAt)
        A = AAt;
    if (B > Last)
        B += ACount;
    else if (B >= AAt)
        B = AAt - 1;
    return B >= A;
}

// The band lies across the direction of the move: rows when columns move, columns when rows move.
// A rectangle that reaches outside it is not in the band, even if part of it is.
bool InBand(const TRect& ARect, bool AColumns, int ABand1, int ABand2) {
    return AColumns ? ARect.R1 >= ABand1 && ARect.R2 <= ABand2 : ARect.C1 >= ABand1 && ARect.C2 <= ABand2;
}

// Copies the row's format without its cells, which Rebuild adds from its own list.
TRowData AttributesOf(const TRowData& ARow, int ANewRow) {
    TRowData A;
    A.Row = ANewRow;
    A.Style = ARow.Style;
    A.Height = ARow.Height;
    A.CustomHeight = ARow.CustomHeight;
    A.Hidden = ARow.Hidden;
    A.OutlineLevel = ARow.OutlineLevel;
    return A;
}

// Merges and links inside the moving band follow it; those deleted whole go.
void MoveMergesAndLinks(TSheetData& ASheet, bool AColumns, int ABand1, int ABand2, int AAt, int ACount) {
    // Returns false when the rectangle is to be removed: deleted whole, or pushed past the edge of
    // the sheet. One that is not wholly in the band stays where it is.
    auto MapRect = [&](TRect& R) {
        if (!InBand(R, AColumns, ABand1, ABand2)) return true;
        int& A = AColumns ? R.C1 : R.R1;
        int& B = AColumns ? R.C2 : R.R2;
        return MapSpan(A, B, AAt, ACount) && B <= (AColumns ? MaxExcelColumns : MaxExcelRows);
    };
    // A merge shrunk to one cell joins nothing and goes too: A3:A4 with row 4 deleted would be A3
    // alone. A link on one cell is still a link and stays.
    std::erase_if(ASheet.Merges, [&](TRect& R) { return !MapRect(R) || (R.R1 == R.R2 && R.C1 == R.C2); });
    std::erase_if(ASheet.Links, [&](THyperlinkData& L) { return !MapRect(L.Ref); });
}

// Tables inside the moving band that lie wholly past the moved place go along; a
// table the place falls in is the caller's to resize.
void MoveTablesPast(TSheetData& ASheet, bool AColumns, int ABand1, int ABand2, int AAt, int ACount) {
    // The first index that lies past the place. An insertion at 5 moves tables from 5 on; a
    // deletion of 3 rows at 5 moves those from 8 on.
    const int From = ACount > 0 ? AAt : AAt - ACount;
    for (const auto& T : ASheet.Tables) {
        int& A = AColumns ? T->Ref.C1 : T->Ref.R1;
        int& B = AColumns ? T->Ref.C2 : T->Ref.R2;
        if (!InBand(T->Ref, AColumns, ABand1, ABand2) || A < From) continue;
        A += ACount;
        B += ACount;
        T->Dirty = true;
    }
}

// Joins the cells and the row formats into one list of rows, in the ascending order the lookups of
// the sheet depend on. A row that has neither a cell nor a format is not created.
void Rebuild(TSheetData& ASheet, std::vector<TPlaced>& ACells, std::vector<TRowData>& ARowAttributes) {
    // Stable, so that of two cells with the same place the one collected first comes first; the
    // loop below keeps that one and skips the other.
    std::stable_sort(ACells.begin(), ACells.end(), [](const TPlaced& A, const TPlaced& B) {
        return A.Row != B.Row ? A.Row < B.Row : A.Cell.Col < B.Cell.Col;
    });
    std::sort(ARowAttributes.begin(), ARowAttributes.end(),
              [](const TRowData& A, const TRowData& B) { return A.Row < B.Row; });
    std::vector<TRowData> Rows;
    size_t I = 0, J = 0;
    while (I < ACells.size() || J < ARowAttributes.size()) {
        // A list that has run out answers with a row beyond the sheet, so the other one decides
        // the next row.
        const int Next = std::min(I < ACells.size() ? ACells[I].Row : MaxExcelRows + 1,
                                  J < ARowAttributes.size() ? ARowAttributes[J].Row : MaxExcelRows + 1);
        TRowData Row;
        if (J < ARowAttributes.size() && ARowAttributes[J].Row == Next) Row = std::move(ARowAttributes[J++]);
        Row.Row = Next;
        while (I < ACells.size() && ACells[I].Row == Next) {
            if (Row.Cells.empty() || Row.Cells.back().Col != ACells[I].Cell.Col)
                Row.Cells.push_back(ACells[I].Cell);
            ++I;
        }
        Rows.push_back(std::move(Row));
    }
    ASheet.Rows = std::move(Rows);
}

} // namespace

// Rows AAt.. move by ACount (a negative count deletes rows AAt..AAt-ACount-1), in
// columns AC1..AC2 only; the whole width also moves row formats, and formulas anywhere.
void ShiftRows(TWorkbookData& AData, TSheetData& ASheet, int AAt, int ACount, int AC1, int AC2) {
    // Only a shift over the full width moves whole rows; a narrower one moves cells past
    // neighbours that stay.
    const bool Whole = AC1 == 1 && AC2 == MaxExcelColumns;
    std::vector<TPlaced> Cells;
    std::vector<TRowData> Attributes;
    for (TRowData& Row : ASheet.Rows) {
        const int Target = MapIndex(Row.Row, AAt, ACount);
        // Row formats follow their row in a whole shift and stay put in a partial one. A deleted
        // row has target -1 and fails the test, and a row pushed off the sheet is dropped as well.
        if (Row.HasAttributes() && (Whole ? Target : Row.Row) > 0 &&
            (Whole ? Target : Row.Row) <= MaxExcelRows)
            Attributes.push_back(AttributesOf(Row, Whole ? Target : Row.Row));
        for (TCell& Cell : Row.Cells) {
            const bool Moves = Cell.Col >= AC1 && Cell.Col <= AC2;
            const int NewRow = Moves ? Target : Row.Row;
            // Leaves out deleted cells and those pushed past the last row; their contents are lost
            // without an error.
            if (NewRow < 1 || NewRow > MaxExcelRows) continue;
            Cells.push_back({NewRow, Cell});
        }
    }
    Rebuild(ASheet, Cells, Attributes);

    MoveMergesAndLinks(ASheet, false, AC1, AC2, AAt, ACount);
    if (!Whole) MoveTablesPast(ASheet, false, AC1, AC2, AAt, ACount);
    if (Whole) {
        std::erase_if(ASheet.Tables, [&](const std::shared_ptr<TTableData>& T) {
            const int Header = T->Ref.R1;
            // Looks at the header row before MapSpan below changes the table's rectangle. A table
            // without a header row goes only when all its rows are deleted.
            if (MapIndex(Header, AAt, ACount) < 0 && T->HeaderRowCount > 0)
                return true; // the header row went: so does the table
            T->Dirty = true;
            return !MapSpan(T->Ref.R1, T->Ref.R2, AAt, ACount);
        });
        // Left to whole shifts: after a partial one a reference could cover both moved and unmoved
        // cells.
        ShiftFormulaReferences(AData, ASheet.Name, false, AAt, ACount);
    }
    ASheet.Dirty = true;
    AData.NeedsRecalc = AData.HasFormulas;
}

// Columns AAt.. move by ACount in rows AR1..AR2 only; the whole height also moves
// widths, table columns and formulas.
void ShiftColumns(TWorkbookData& AData, TSheetData& ASheet, int AAt, int ACount, int AR1, int AR2) {
    // The counterpart of ShiftRows for the other direction. Row formats stay with their rows here,
    // whether or not the shift covers the full height.
    const bool Whole = AR1 == 1 && AR2 == MaxExcelRows;
    std::vector<TPlaced> Cells;
    std::vector<TRowData> Attributes;
    for (TRowData& Row : ASheet.Rows) {
        if (Row.HasAttributes()) Attributes.push_back(AttributesOf(Row, Row.Row));
        const bool Moves = Row.Row >= AR1 && Row.Row <= AR2;
        // Works on a copy of the cell, because its column is rewritten before it is collected.
        for (TCell Cell : Row.Cells) {
            if (Moves) {
                Cell.Col = MapIndex(Cell.Col, AAt, ACount);
                if (Cell.Col < 1 || Cell.Col > MaxExcelColumns) continue;
            }
            Cells.push_back({Row.Row, Cell});
        }
    }
    Rebuild(ASheet, Cells, Attributes);

    MoveMergesAndLinks(ASheet, true, AR1, AR2, AAt, ACount);
    if (!Whole) MoveTablesPast(ASheet, true, AR1, AR2, AAt, ACount);
    if (Whole) {
        std::vector<TColumnInfo> Cols;
        // Width records are spans and are mapped like merges: one cut by an insertion grows, one
        // deleted whole goes. What then reaches past the last column is trimmed, or dropped if
        // nothing is left.
        for (TColumnInfo Info : ASheet.Cols) {
            if (!MapSpan(Info.Min, Info.Max, AAt, ACount)) continue;
            Info.Max = std::min(Info.Max, MaxExcelColumns);
            if (Info.Min <= Info.Max) Cols.push_back(Info);
        }
        ASheet.Cols = std::move(Cols);
        std::erase_if(ASheet.Tables, [&](const std::shared_ptr<TTableData>& T) {
            // The old first column is kept because the table's columns are numbered from it below;
            // the rectangle is updated only after they are done.
            const int C1 = T->Ref.C1;
            int A = T->Ref.C1, B = T->Ref.C2;
            if (!MapSpan(A, B, AAt, ACount)) return true;
            if (ACount < 0) {
                // Table columns in the deleted block go.
                std::vector<TTableColumn> Kept;
                for (size_t I = 0; I < T->Columns.size(); ++I)
                    if (MapIndex(C1 + int(I), AAt, ACount) > 0) Kept.push_back(T->Columns[I]);
                T->Columns = std::move(Kept);
            } else if (AAt > C1 && AAt <= T->Ref.C2) {
                // Reached when the insertion falls inside the table; at its first column the whole
                // table just moves. New columns get ids above the highest in use. With columns 3
                // to 6 and 2 inserted at 5, they go in at positions 2 and 3, and the table then
                // spans 3 to 8. Their names are not set here; Range::Insert calls FixTableHeaders
                // afterwards.
                int Id = 0;
                for (const TTableColumn& C : T->Columns)
                    Id = std::max(Id, C.Id);
                for (int K = 0; K < ACount; ++K) {
                    TTableColumn Column;
                    Column.Id = ++Id;
                    T->Columns.insert(T->Columns.begin() + (AAt - C1) + K, Column);
                }
            }
            T->Ref.C1 = A, T->Ref.C2 = B;
            T->Dirty = true;
            return T->Columns.empty();
        });
        ShiftFormulaReferences(AData, ASheet.Name, true, AAt, ACount);
    }
    ASheet.Dirty = true;
    AData.NeedsRecalc = AData.HasFormulas;
}

void Range::Delete() const {
    TSheetData& S = Sheet();
    // Whole rows or columns take everything with them, other blocks pull up just the cells below.
    // The negative count asks for a deletion.
    if (IsEntireRows())
        ShiftRows(*FWorkbook, S, FRow1, -RowCount(), 1, MaxExcelColumns);
    else if (IsEntireColumns())
        ShiftColumns(*FWorkbook, S, FColumn1, -ColumnCount(), 1, MaxExcelRows);
    else {
        // Cells below move up; a table whose rows these are shrinks.
        for (const auto& T : S.Tables)
            if (T->Ref.C1 == FColumn1 && T->Ref.C2 == FColumn2 && FRow1 > T->Ref.R1 && FRow2 <= T->Ref.R2) {
                // Applies when the block has exactly the table's columns and lies below its first
                // row: B4:D5 deleted from a table B2:D10 leaves B2:D8. ShiftRows does not resize
                // it again, since MoveTablesPast skips a table that begins above the deleted rows.
                T->Ref.R2 -= RowCount();
                T->Dirty = true;
            }
        ShiftRows(*FWorkbook, S, FRow1, -RowCount(), FColumn1, FColumn2);
    }
    FixTableHeaders(*FWorkbook, S);
}

void Range::Insert() const {
    // A block that is neither whole rows nor whole columns pushes the cells below it down, within
    // its own columns.
    TSheetData& S = Sheet();
    if (IsEntireColumns())
        ShiftColumns(*FWorkbook, S, FColumn1, ColumnCount(), 1, MaxExcelRows);
    else if (IsEntireRows())
        ShiftRows(*FWorkbook, S, FRow1, RowCount(), 1, MaxExcelColumns);
    else
        ShiftRows(*FWorkbook, S, FRow1, RowCount(), FColumn1, FColumn2);
    FixTableHeaders(*FWorkbook, S);
}

// ---------------------------------------------------------------- copies

int TStyles::ImportXf(const TStyles& AFrom, int AXf) {
    // Within one set of styles an index already means the same format. An index of 0 or outside
    // the source's list becomes 0.
    if (&AFrom == this) return AXf;
    if (AXf <= 0 || AXf >= int(AFrom.Xfs.size())) return 0;
    // The key joins the format's index with the address of the source styles, so the many cells
    // that share a format in a copy also share one imported format.
    const auto Key = std::make_pair(AXf, int64_t(reinterpret_cast<intptr_t>(&AFrom)) ^ (int64_t(7) << 56));
    if (auto It = Derived.find(Key); It != Derived.end()) return It->second;
    return Derived[Key] = CopyXfFrom(AFrom, AXf);
}

void Range::Copy(const ::Range& ADestination, TPasteType AType) const {
    TSheetData& From = Sheet();
    TSheetData& To = ADestination.Sheet();
    TWorkbookData& Source = *FWorkbook;
    TWorkbookData& Target = *ADestination.FWorkbook;
    // Must run before the cells are read: a paste of values takes the results stored in them.
    EnsureCalculated(Source);
    const bool Values = AType == xlPasteAll || AType == xlPasteAllUsingSourceTheme ||
                        AType == xlPasteValues || AType == xlPasteFormulas;
    const bool Formulas =
        AType == xlPasteAll || AType == xlPasteAllUsingSourceTheme || AType == xlPasteFormulas;
    const bool Formats =
        AType == xlPasteAll || AType == xlPasteAllUsingSourceTheme || AType == xlPasteFormats;
    // The same offset serves cells, formulas, merges and links. Copying B2:C3 to E5 gives 3 for
    // both, so the last cell lands in F6. Only the far corner needs a test, and it comes before
    // the first write.
    const int DRow = ADestination.Row() - FRow1, DCol = ADestination.Column() - FColumn1;
    if (FRow2 + DRow > MaxExcelRows || FColumn2 + DCol > MaxExcelColumns)
        throw EExcelError(
            QStringLiteral("the copy of %1 does not fit at %2").arg(Address(), ADestination.Address()));
    // Read everything first: source and destination may overlap.
    struct TItem {
        int Row, Col;
        Variant Value;
        QString Formula;
        int Style;
    };
    std::vector<TItem> Items;
    for (int R = FRow1; R <= FRow2; ++R)
        for (int C = FColumn1; C <= FColumn2; ++C) {
            const TCell* Cell = From.FindCell(R, C);
            // A missing cell is collected as well, as an empty value with style 0, so pasting it
            // clears what stands at its place in the destination.
            TItem Item{R + DRow, C + DCol, CellValue(Source, Cell), QString(), Cell ? int(Cell->Style) : 0};
            if (Cell && Cell->Formula >= 0)
                Item.Formula = TranslateFormula(From.Formulas[size_t(Cell->Formula)].Text, DRow, DCol);
            Items.push_back(std::move(Item));
        }
    for (TItem& Item : Items) {
        // Without Formulas a formula cell is pasted as its result. A string gets an apostrophe in
        // front because StoreCellValue takes one off; otherwise a text such as 'x would lose its
        // own.
        if (Values) {
            if (Formulas && !Item.Formula.isEmpty())
                SetCellFormula(Target, To, Item.Row, Item.Col, Item.Formula);
            else if (Item.Value.IsString())
                StoreCellValue(Target, To, Item.Row, Item.Col,
                               Variant(QLatin1Char('\'') + Item.Value.ToString()));
            else
                StoreCellValue(Target, To, Item.Row, Item.Col, Item.Value);
        }
        // Formats come after values, because storing a date may give the cell a date format, which
        // the source's style then has to replace.
        if (Formats) {
            const int Style = Target.Styles.ImportXf(Source.Styles, Item.Style);
            TCell* Cell = To.FindCell(Item.Row, Item.Col);
            // Style 0 resets an existing cell but is no reason to create one.
            if (Cell || Style != 0) (Cell ? *Cell : To.EnsureCell(Item.Row, Item.Col)).Style = Style;
        }
    }
    // Merges and links go along only when both contents and formats are pasted.
    if (Formats && Values) {
        const TRect Area{ADestination.Row(), ADestination.Column(), FRow2 + DRow, FColumn2 + DCol};
        std::erase_if(To.Merges, [&](const TRect& M) { return M.Overlaps(Area); });
        // Loops over a copy of the list: source and destination may be the same sheet, and adding
        // to a vector while walking it would break the loop. A merge has to lie wholly inside the
        // range to be copied.
        for (const TRect& M : std::vector<TRect>(From.Merges))
            if (M.R1 >= FRow1 && M.R2 <= FRow2 && M.C1 >= FColumn1 && M.C2 <= FColumn2)
                To.Merges.push_back({M.R1 + DRow, M.C1 + DCol, M.R2 + DRow, M.C2 + DCol});
        // A link counts as inside when its top left cell is, and its copy covers that one cell.
        // Links already touching the cell are removed first, so that the new one stands alone
        // there.
        for (const THyperlinkData& L : std::vector<THyperlinkData>(From.Links))
            if (L.Ref.R1 >= FRow1 && L.Ref.R1 <= FRow2 && L.Ref.C1 >= FColumn1 && L.Ref.C1 <= FColumn2) {
                THyperlinkData Copy = L;
                Copy.Ref = {L.Ref.R1 + DRow, L.Ref.C1 + DCol, L.Ref.R1 + DRow, L.Ref.C1 + DCol};
                std::erase_if(To.Links, [&](const THyperlinkData& O) { return O.Ref.Overlaps(Copy.Ref); });
                To.Links.push_back(Copy);
            }
    }
    To.Dirty = true;
    FixTableHeaders(Target, To);
}

namespace {
QString FreeSheetName(const TWorkbookData& AData, const QString& AName) {
    if (!AData.FindSheet(AName)) return AName;
    for (int N = 2;; ++N) {
        const QString Suffix = QStringLiteral(" (%1)").arg(N);
        // Sheet names may have 31 characters, so the name is shortened to make room for the
        // suffix: with " (2)" the first 27 characters are kept.
        const QString Name = AName.left(31 - int(Suffix.size())) + Suffix;
        if (!AData.FindSheet(Name)) return Name;
    }
}

QString FreeTableName(const TWorkbookData& AData, const QString& AName) {
    // Table names are unique without regard to case. Gathered once: the copies of one
    // sheet number their tables on, and each copy would search every table per number.
    QSet<QString> Used;
    for (const auto& Sheet : AData.Sheets)
        for (const auto& Table : Sheet->Tables)
            Used.insert(Table->Name.toCaseFolded());
    if (!Used.contains(AName.toCaseFolded())) return AName;
    // The number is put behind the whole name, digits included: if "Table1" is taken, "Table12" is
    // tried first.
    for (int N = 2;; ++N)
        if (!Used.contains((AName + QString::number(N)).toCaseFolded())) return AName + QString::number(N);
}

// The sheet part without what refers to parts the copy does not take along.
std::string CopyableShell(const std::string& AShell) {
    pugi::xml_document Doc;
    // A part that cannot be parsed is handed on unchanged.
    if (!Doc.load_buffer(AShell.data(), AShell.size(), pugi::parse_default | pugi::parse_declaration))
        return AShell;
    pugi::xml_node Root = Doc.document_element();
    for (pugi::xml_node N = Root.first_child(); N;) {
        // Taken before the node can be removed, as a removed node no longer leads to its sibling.
        pugi::xml_node Next = N.next_sibling();
        // Set when the element or one of its direct children has an attribute with ":id" in its
        // name, as r:id on a drawing. The whole element goes then, since that id belongs to the
        // relations of the original sheet. Deeper levels are not looked at.
        bool HasRel = false;
        for (pugi::xml_attribute A = N.first_attribute(); A; A = A.next_attribute())
            HasRel = HasRel || std::string(A.name()).find(":id") != std::string::npos;
        for (pugi::xml_node C = N.first_child(); C && !HasRel; C = C.next_sibling())
            for (pugi::xml_attribute A = C.first_attribute(); A; A = A.next_attribute())
                HasRel = HasRel || std::string(A.name()).find(":id") != std::string::npos;
        if (HasRel) Root.remove_child(N);
        N = Next;
    }
    // Otherwise the copy would be marked as selected together with the sheet it came from.
    for (pugi::xml_node View = Root.child("sheetViews").child("sheetView"); View;
         View = View.next_sibling("sheetView"))
        View.remove_attribute("tabSelected");
    std::ostringstream Out;
    Doc.save(Out, "", pugi::format_raw, pugi::encoding_utf8);
    return Out.str();
}
} // namespace

std::shared_ptr<TSheetData> CopySheetInto(TWorkbookData& ASource, const TSheetData& AFrom,
                                          TWorkbookData& ATarget, int AAt) {
    EnsureCalculated(ASource);
    auto Copy = std::make_shared<TSheetData>();
    // Chosen while the copy is not yet in the target, so it cannot collide with itself.
    Copy->Name = FreeSheetName(ATarget, AFrom.Name);
    Copy->State = AFrom.State;
    // Cells keep their formula indexes, which stay right because the formula list is copied whole
    // and in the same order.
    Copy->Rows = AFrom.Rows;
    Copy->Formulas = AFrom.Formulas;
    Copy->Merges = AFrom.Merges;
    Copy->Cols = AFrom.Cols;
    Copy->Links = AFrom.Links;
    Copy->DefaultColWidth = AFrom.DefaultColWidth;
    Copy->Shell = CopyableShell(AFrom.Shell);
    Copy->Dirty = true;
    // In one workbook the copied string and style indexes still hold. In another they point into
    // different lists and have to be translated, for cells as well as column records.
    const bool Same = &ASource == &ATarget;
    for (TRowData& Row : Copy->Rows)
        for (TCell& Cell : Row.Cells) {
            if (!Same) {
                // Str is used by strings and errors only; the other kinds have no pool entry to
                // carry over.
                if (Cell.Kind == ckString || Cell.Kind == ckError)
                    Cell.Str = ATarget.AddString(ASource.Strings[size_t(Cell.Str)]);
                Cell.Style = ATarget.Styles.ImportXf(ASource.Styles, Cell.Style);
            }
        }
    if (!Same)
        for (TColumnInfo& Info : Copy->Cols)
            if (Info.Style >= 0) Info.Style = ATarget.Styles.ImportXf(ASource.Styles, Info.Style);
    Copy->PartName = ATarget.FreeSheetPart();
    // The clamp turns -1, which SheetIndex gives for an unknown sheet, into the front, and a place
    // past the end into the end.
    ATarget.Sheets.insert(ATarget.Sheets.begin() + std::clamp(AAt, 0, int(ATarget.Sheets.size())), Copy);
    for (const auto& Table : AFrom.Tables) {
        // The copy is already among the target's sheets, so the tables added in earlier rounds
        // count as taken when FreeTableName looks for the next name.
        auto T = std::make_shared<TTableData>(*Table);
        T->Name = FreeTableName(ATarget, Table->Name);
        T->Id = ATarget.NextTableId++;
        // Cut loose from the original's part and stored XML, which describe the table under its
        // old name and id.
        T->PartName.clear();
        T->OriginalXml.clear();
        T->Dirty = true;
        Copy->Tables.push_back(T);
        // With "Sales" copied as "Sales2", the copied formulas and calculated columns would
        // otherwise go on reading the original table.
        if (T->Name != Table->Name) {
            // The copy's own formulas point at its own table.
            for (TFormulaData& F : Copy->Formulas)
                F.Text = RenameTableInText(F.Text, Table->Name, T->Name);
            for (TTableColumn& C : T->Columns)
                C.CalculatedFormula = RenameTableInText(C.CalculatedFormula, Table->Name, T->Name);
        }
    }
    // Copied formulas can be the first in the target, so the flag is raised before it decides on
    // recalculation.
    ATarget.HasFormulas = ATarget.HasFormulas || !Copy->Formulas.empty();
    ATarget.NeedsRecalc = ATarget.HasFormulas;
    ATarget.WorkbookDirty = true;
    return Copy;
}

::Worksheet Worksheet::CopyBefore(const ::Worksheet& ABefore) const {
    TSheetData& S = Sheet();
    ABefore.Sheet();
    // The copy takes the index of ABefore, which moves one place to the right.
    const int At = ABefore.FWorkbook->SheetIndex(ABefore.FSheet.get());
    return ::Worksheet(ABefore.FWorkbook, CopySheetInto(*FWorkbook, S, *ABefore.FWorkbook, At));
}

::Worksheet Worksheet::CopyTo(const ::Workbook& ATarget) const {
    TSheetData& S = Sheet();
    TWorkbookData& Target = WorkbookDataOf(ATarget);
    // The number of sheets as position puts the copy behind the last one.
    auto Copy = CopySheetInto(*FWorkbook, S, Target, int(Target.Sheets.size()));
    return ::Worksheet(SharedDataOf(ATarget), Copy);
}
