/*
 * Turns a workbook into a JSON object and builds a new workbook from such an object. Writing goes
 * straight over the stored sheet data once the results are up to date, so a formula cell gives
 * both its result and its text. Building stores cells through the model calls, then does merges,
 * widths, colours, links and tables sheet by sheet, and recalculates once at the end. An exception
 * during the build closes the half-built workbook and goes on to the caller. The password setter
 * just leaves its text on the workbook data.
 */
#include "Unit_ExcelJson.h"

#include "Unit_XlsxModel.h"

#include <QJsonArray>
#include <algorithm>

QJsonObject WorkbookToJson(const Workbook& AWorkbook) {
    TWorkbookData& Data = WorkbookDataOf(AWorkbook);
    // Must come before the loops: they read the results stored in the cells and evaluate nothing
    // themselves.
    EnsureCalculated(Data);
    QJsonArray Sheets;
    for (const auto& Sheet : Data.Sheets) {
        QJsonObject S;
        S[QStringLiteral("name")] = Sheet->Name;
        // An empty state counts as visible. Any text other than "visible" gives false, so
        // different kinds of hidden sheet look the same in the form.
        S[QStringLiteral("visible")] = Sheet->State.isEmpty() || Sheet->State == QLatin1String("visible");
        QJsonArray Cells;
        QJsonObject Fills, Fonts;
        for (const TRowData& Row : Sheet->Rows)
            for (const TCell& Cell : Row.Cells) {
                const QString Ref = CellAddress(Row.Row, Cell.Col);
                // Colours are gathered before empty cells are skipped, so a cell that has only a
                // format still appears under fills or fonts while "cells" leaves it out. A
                // negative colour means none is set.
                const int Fill = Data.Styles.FillColor(Cell.Style);
                if (Fill >= 0) Fills[Ref] = Fill;
                const int Font = Data.Styles.FontColor(Cell.Style);
                if (Font >= 0) Fonts[Ref] = Font;
                // An empty cell with a formula is kept and comes out below as an empty string, so
                // that its formula is not lost.
                if (Cell.Kind == ckEmpty && Cell.Formula < 0) continue;
                QJsonObject C;
                C[QStringLiteral("ref")] = Ref;
                switch (Cell.Kind) {
                case ckNumber:
                    // The cell kind does not tell dates from numbers: a date is a number whose
                    // style is a date format.
                    C[QStringLiteral("t")] =
                        Data.Styles.IsDate(Cell.Style) ? QStringLiteral("d") : QStringLiteral("n");
                    C[QStringLiteral("v")] = Cell.Num;
                    break;
                case ckBool:
                    C[QStringLiteral("t")] = QStringLiteral("b");
                    C[QStringLiteral("v")] = Cell.Num != 0;
                    break;
                case ckError:
                    C[QStringLiteral("t")] = QStringLiteral("e");
                    C[QStringLiteral("v")] = Data.Strings[size_t(Cell.Str)];
                    break;
                case ckString:
                    C[QStringLiteral("t")] = QStringLiteral("s");
                    C[QStringLiteral("v")] = Data.Strings[size_t(Cell.Str)];
                    break;
                case ckEmpty:
                    C[QStringLiteral("t")] = QStringLiteral("s");
                    C[QStringLiteral("v")] = QString();
                    break;
                }
                // Formula is an index into the sheet's formula list, negative for none. The cell
                // then carries "f" beside the result in "v".
                if (Cell.Formula >= 0) C[QStringLiteral("f")] = Sheet->Formulas[size_t(Cell.Formula)].Text;
                Cells.append(C);
            }
        S[QStringLiteral("cells")] = Cells;
        QJsonArray Merges;
        for (const TRect& M : Sheet->Merges)
            Merges.append(RectAddress(M));
        S[QStringLiteral("merges")] = Merges;
        QJsonObject Widths;
        // UsedRect leaves its argument alone when the sheet has no cells, so this one-cell start
        // is what an empty sheet works with.
        TRect Used{1, 1, 1, 1};
        Sheet->UsedRect(Used);
        // A width record covers the columns Min to Max and can run far past the data, so it is cut
        // at the last used column, though its first column is written in any case. A record for 3
        // to 100 on a sheet used up to column 5 gives C, D and E; on a sheet used up to column 1
        // it gives C alone.
        for (const TColumnInfo& Info : Sheet->Cols)
            if (Info.Width >= 0)
                for (int C = Info.Min; C <= std::min(Info.Max, std::max(Info.Min, Used.C2)); ++C)
                    Widths[ColumnLetters(C)] = Info.Width;
        S[QStringLiteral("widths")] = Widths;
        S[QStringLiteral("fills")] = Fills;
        S[QStringLiteral("fonts")] = Fonts;
        QJsonArray Links;
        for (const THyperlinkData& L : Sheet->Links) {
            QJsonObject Link;
            Link[QStringLiteral("ref")] = RectAddress(L.Ref);
            Link[QStringLiteral("address")] = L.Address;
            Link[QStringLiteral("subaddress")] = L.SubAddress;
            // A link without a text of its own shows what its top left cell holds. CellValue
            // accepts the null that FindCell returns for a missing cell.
            Link[QStringLiteral("text")] =
                L.Display.isEmpty() ? CellValue(Data, Sheet->FindCell(L.Ref.R1, L.Ref.C1)).ToString()
                                    : L.Display;
            Links.append(Link);
        }
        S[QStringLiteral("links")] = Links;
        QJsonArray Tables;
        for (const auto& T : Sheet->Tables) {
            QJsonObject Table;
            Table[QStringLiteral("name")] = T->Name;
            Table[QStringLiteral("ref")] = RectAddress(T->Ref);
            QJsonArray Columns;
            for (const TTableColumn& C : T->Columns)
                Columns.append(C.Name);
            Table[QStringLiteral("columns")] = Columns;
            Tables.append(Table);
        }
        S[QStringLiteral("tables")] = Tables;
        Sheets.append(S);
    }
    QJsonObject Result;
    Result[QStringLiteral("sheets")] = Sheets;
    return Result;
}

namespace {
// A single cell gives a rectangle with equal corners. A missing or non-string value reads as empty
// text, which has no column letters or digits, so it raises the error too.
TRect RectOf(const QJsonValue& AValue) {
    TRect Rect;
    if (!ParseRect(AValue.toString(), Rect))
        throw EExcelError(QStringLiteral("invalid reference \"%1\"").arg(AValue.toString()));
    return Rect;
}
} // namespace

Workbook WorkbookFromJson(ExcelApplication& AExcel, const QJsonObject& AJson) {
    const QJsonArray Sheets = AJson.value(QStringLiteral("sheets")).toArray();
    // Checked before a workbook is added, so a form without sheets leaves nothing to close.
    if (Sheets.isEmpty()) throw EExcelError(QStringLiteral("the form names no sheet"));
    Workbook Book = AExcel.Workbooks().Add();
    try {
        TWorkbookData& Data = WorkbookDataOf(Book);
        for (int I = 0; I < Sheets.size(); ++I) {
            const QJsonObject S = Sheets[I].toObject();
            // The first entry takes over the sheet the new workbook already has; the later ones
            // are added.
            Worksheet Sheet = I == 0 ? Book.Worksheets(1)
                                     : Book.Worksheets().Add(0, S.value(QStringLiteral("name")).toString());
            Sheet.SetName(S.value(QStringLiteral("name")).toString());
            // Uses the form's index for the sheet data as well, which holds as long as an added
            // sheet lands behind the earlier ones.
            TSheetData& SD = *Data.Sheets[size_t(I)];
            for (const QJsonValue& V : S.value(QStringLiteral("cells")).toArray()) {
                const QJsonObject C = V.toObject();
                const TRect Ref = RectOf(C.value(QStringLiteral("ref")));
                // A missing type reads as a string.
                const QString Type = C.value(QStringLiteral("t")).toString(QStringLiteral("s"));
                const QJsonValue Value = C.value(QStringLiteral("v"));
                Variant Cell;
                if (Type == QLatin1String("n"))
                    Cell = Variant(Value.toDouble());
                else if (Type == QLatin1String("b"))
                    Cell = Variant(Value.toBool());
                else if (Type == QLatin1String("d"))
                    Cell = Variant::FromDate(Value.toDouble());
                else if (Type == QLatin1String("e"))
                    Cell = Variant::FromError(Value.toString());
                else if (Type == QLatin1String("s")) {
                    // StoreCellValue removes one leading apostrophe, so a text that starts with
                    // one gets a second here: 'abc goes in as ''abc and is stored as 'abc.
                    const QString Text = Value.toString();
                    // Stored exactly: the writer's apostrophe rule does not apply here.
                    Cell = Variant(Text.startsWith(QLatin1Char('\'')) ? QLatin1Char('\'') + Text : Text);
                } else
                    throw EExcelError(QStringLiteral("unknown cell type \"%1\"").arg(Type));
                // The value has to go in before the formula, because StoreCellValue drops the
                // formula of the cell it writes. If "ref" is a range, its top left cell is the one
                // filled.
                StoreCellValue(Data, SD, Ref.R1, Ref.C1, Cell);
                if (C.contains(QStringLiteral("f")))
                    SetCellFormula(Data, SD, Ref.R1, Ref.C1, C.value(QStringLiteral("f")).toString());
            }
            for (const QJsonValue& M : S.value(QStringLiteral("merges")).toArray())
                Sheet.Range(M.toString()).Merge();
            const QJsonObject Widths = S.value(QStringLiteral("widths")).toObject();
            // The keys are bare column letters; adding row 1 makes an address of them, so "C"
            // becomes "C1".
            for (auto It = Widths.begin(); It != Widths.end(); ++It)
                Sheet.Range(It.key() + QLatin1Char('1')).SetColumnWidth(It.value().toDouble());
            const QJsonObject Fills = S.value(QStringLiteral("fills")).toObject();
            // Keys may name cells that have no entry in "cells", as the writer also records the
            // colours of empty cells.
            for (auto It = Fills.begin(); It != Fills.end(); ++It)
                Sheet.Range(It.key()).Interior().SetColor(It.value().toInt());
            const QJsonObject Fonts = S.value(QStringLiteral("fonts")).toObject();
            for (auto It = Fonts.begin(); It != Fonts.end(); ++It)
                Sheet.Range(It.key()).Font().SetColor(It.value().toInt());
            for (const QJsonValue& V : S.value(QStringLiteral("links")).toArray()) {
                const QJsonObject L = V.toObject();
                Sheet.Range(L.value(QStringLiteral("ref")).toString())
                    .Hyperlinks()
                    .Add(L.value(QStringLiteral("address")).toString(),
                         L.value(QStringLiteral("subaddress")).toString(),
                         L.value(QStringLiteral("text")).toString());
            }
            for (const QJsonValue& V : S.value(QStringLiteral("tables")).toArray()) {
                const QJsonObject T = V.toObject();
                const TRect Ref = RectOf(T.value(QStringLiteral("ref")));
                const QJsonArray Columns = T.value(QStringLiteral("columns")).toArray();
                // Gives the table its header texts before it is created. A header cell that
                // already holds something wins over the name in "columns", and names beyond the
                // table's width are dropped: for B2:D5 with four names, B2, C2 and D2 can be
                // filled and the fourth is ignored.
                for (int C = 0; C < Columns.size() && Ref.C1 + C <= Ref.C2; ++C)
                    if (!SD.FindCell(Ref.R1, Ref.C1 + C) || SD.FindCell(Ref.R1, Ref.C1 + C)->Kind == ckEmpty)
                        StoreCellValue(Data, SD, Ref.R1, Ref.C1 + C, Variant(Columns[C].toString()));
                Sheet.ListObjects().Add(Sheet.Range(T.value(QStringLiteral("ref")).toString()),
                                        T.value(QStringLiteral("name")).toString());
            }
            if (!S.value(QStringLiteral("visible")).toBool(true)) Sheet.SetVisible(false);
        }
        // Waits until all sheets are built, since a formula may refer to a sheet that comes after
        // its own.
        RecalculateWorkbook(Data);
    } catch (...) {
        // The caller gets no workbook when this fails, so it could not close the unfinished one
        // itself.
        Book.Close();
        throw;
    }
    return Book;
}

// Nothing is encrypted at this point; the text is just kept for later.
void SetWorkbookPassword(const Workbook& AWorkbook, const QString& APassword) {
    WorkbookDataOf(AWorkbook).Password = APassword;
}
