#include "Unit_TableDB.h"

#include "UnitConstants.h"
#include "Unit_MessageService.h"

#include <algorithm>

namespace {

void ShowBox(const QString& AText, TMsgDlgType AKind) {
    TMessageRequest request;
    request.Caption = cProgramName;
    request.Text = AText;
    request.Kind = AKind;
    request.Buttons = Buttons(mbClose);
    AskMessage(request);
}

} // namespace

void ShowErrorBox(const QString& AText) {
    ShowBox(AText, mtError);
}

void ShowWarningBox(const QString& AText) {
    ShowBox(AText, mtWarning);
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

TSheetValues::TSheetValues(const Worksheet& ASheet) : FValues(ASheet.UsedRangeFromA1().Values()) {}

const Variant& TSheetValues::Cell(int ARow, int AColumn) const {
    if (ARow < 1 || AColumn < 1 || ARow > FValues.RowCount() || AColumn > FValues.ColumnCount()) {
        return FEmpty;
    }
    return FValues(ARow, AColumn);
}

int TSheetValues::Integer(int ARow, int AColumn) const {
    const Variant& value = Cell(ARow, AColumn);
    if (value.IsString() && value.ToString().trimmed().isEmpty()) {
        return 0;
    }
    return value.ToInteger();
}

Currency TSheetValues::Amount(int ARow, int AColumn) const {
    const Variant& value = Cell(ARow, AColumn);
    if (value.IsString() && value.ToString().trimmed().isEmpty()) {
        return Currency();
    }
    return value.ToCurrency();
}

TDate TSheetValues::Date(int ARow, int AColumn) const {
    const Variant& value = Cell(ARow, AColumn);
    if (value.IsString() && value.ToString().trimmed().isEmpty()) {
        return 0;
    }
    return DateOf(value.ToDate());
}

bool TSheetValues::Boolean(int ARow, int AColumn) const {
    const Variant& value = Cell(ARow, AColumn);
    if (value.IsString() && value.ToString().trimmed().isEmpty()) {
        return false;
    }
    return value.ToBool();
}

int TableWidth(const Worksheet& ASheet, const QString& ATable, const TSheetValues& AValues) {
    const ListObjects tables = ASheet.ListObjects();
    return tables.Exists(ATable) ? tables.Item(ATable).ListColumns().Count() : AValues.ColumnCount();
}

Variant BlankText() {
    return Variant(QString());
}

Variant DateValue(TDate ADate) {
    return Variant::FromDate(DateOf(ADate));
}

Variant DateOrBlank(TDate ADate) {
    return ADate == 0 ? BlankText() : DateValue(ADate);
}

Variant AmountOrBlank(Currency AValue) {
    return AValue == Currency() ? BlankText() : Variant(AValue);
}

Variant IntegerOrBlank(int64_t AValue) {
    return AValue == 0 ? BlankText() : Variant(AValue);
}

std::optional<TTableWrite> BeginTableWrite(const Workbook& AWorkBook, const QString& ASheet,
                                           const QString& ATable, TTableDBHooks& AHooks,
                                           const QString& APrefix) {
    const auto sheet = CheckedSheet(AWorkBook, ASheet, APrefix);
    if (!sheet) {
        return std::nullopt;
    }
    const auto table = CheckedTable(*sheet, ATable, MissingTableText(ATable));
    if (!table) {
        return std::nullopt;
    }
    DeleteDataBody(*table);
    AHooks.ProgressStep();
    return TTableWrite{*sheet, *table};
}

void DeleteDataBody(const ListObject& ATable) {
    if (ATable.HasDataBody()) {
        ATable.DataBodyRange().Delete();
    }
}

Variant TextValue(const QString& AText) {
    return Variant(AText.startsWith(u'\'') ? u'\'' + AText : AText);
}

VariantArray KeepLeadingApostrophes(VariantArray ABlock) {
    for (int r = 1; r <= ABlock.RowCount(); ++r) {
        for (int c = 1; c <= ABlock.ColumnCount(); ++c) {
            Variant& cell = ABlock(r, c);
            if (cell.Kind() == Variant::vkString && cell.ToString().startsWith(u'\'')) {
                cell = TextValue(cell.ToString());
            }
        }
    }
    return ABlock;
}

void WriteTableBlock(const Worksheet& ASheet, const ListObject& ATable, int AHeaderRow,
                     const VariantArray& ABlock) {
    if (ABlock.RowCount() == 0) {
        return;
    }
    const int lastRow = AHeaderRow + ABlock.RowCount();
    ASheet.Range(AHeaderRow + 1, 1, lastRow, ABlock.ColumnCount()).SetValues(KeepLeadingApostrophes(ABlock));
    // A block narrower than the table leaves the table's other columns in place.
    const int columns = std::max(ABlock.ColumnCount(), ATable.ListColumns().Count());
    ATable.Resize(ASheet.Range(AHeaderRow, 1, lastRow, columns));
}

void SetColumnFormula(const ListObject& ATable, int AColumn, const QString& AFormula) {
    if (ATable.HasDataBody()) {
        ATable.ListColumns().Item(AColumn).DataBodyRange().SetFormula(AFormula);
    }
}

QString StructuredColumn(const QString& AName) {
    const bool plain = std::all_of(AName.begin(), AName.end(), [](QChar ACh) {
        return ACh.isLetterOrNumber() || ACh == QLatin1Char('_');
    });
    const QString escaped = EscapeStructuredName(AName);
    return plain ? escaped : QLatin1Char('[') + escaped + QLatin1Char(']');
}
