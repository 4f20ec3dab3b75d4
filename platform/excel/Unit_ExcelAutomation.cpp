/*
 * Opens spreadsheet and csv files as separate workbooks and serves their sheets and cells to a
 * client through the IExcel interfaces. OpenReadOnly wraps an engine workbook in a TWorkbookView,
 * which holds one TSheetView per sheet; a used range is read through TSheetCells, which looks into
 * the sheet's own rows. The adapter owns the open views and the client gets plain pointers, valid
 * until Close. Cells share ownership of the data and can outlive the workbook, provided Close
 * hands them the text pool before it closes the engine workbook.
 */
#include "Unit_ExcelAutomation.h"

#include "Unit_XlsxModel.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A sheet's used range read where the workbook holds it: the statement's cells are
// never copied. The sheet and the workbook's formats stay alive with these cells;
// the workbook's texts are handed over when the workbook closes before them.
class TSheetCells : public IExcelRangeCells {
public:
    // FStrings is set from the member FData, since AData has been moved from by then; FData must
    // therefore stay declared before FStrings.
    TSheetCells(std::shared_ptr<TWorkbookData> AData, std::shared_ptr<TSheetData> ASheet, const TRect& AUsed)
        : FData(std::move(AData)), FSheet(std::move(ASheet)), FUsed(AUsed), FStrings(&FData->Strings) {
        // Each row of the range to its place among the sheet's rows, so that a read
        // finds its row at once.
        FRowAt.assign(size_t(FUsed.R2 - FUsed.R1 + 1), -1);
        for (size_t I = 0; I < FSheet->Rows.size(); ++I) {
            const int Row = FSheet->Rows[I].Row;
            // With a used range starting at row 5, sheet row 7 goes to slot 2. Rows outside the
            // range are left out.
            if (Row >= FUsed.R1 && Row <= FUsed.R2) FRowAt[size_t(Row - FUsed.R1)] = int32_t(I);
        }
    }

    // ARow and AColumn count from 1 at the range's top-left cell: with C1 at 3, column 2 is sheet
    // column 4. The binary search relies on cells sorted by column. A false result leaves AValue
    // untouched.
    bool Find(int ARow, int AColumn, TExcelValueRef& AValue) const override {
        const TRowData* Row = RowOf(ARow);
        if (!Row) return false;
        const int Column = AColumn + FUsed.C1 - 1;
        const auto It = std::lower_bound(Row->Cells.begin(), Row->Cells.end(), Column,
                                         [](const TCell& ACell, int AColumn) { return ACell.Col < AColumn; });
        if (It == Row->Cells.end() || It->Col != Column) return false;
        AValue = ValueOf(*It);
        return true;
    }

    // Searches upward from the bottom row and stops at the first one with content in the leading
    // AColumns columns; 0 means none. A cell holding an empty text counts as no content.
    int LastRowWithin(int AColumns) const override {
        const int LastColumn = FUsed.C1 + AColumns - 1;
        for (int Row = int(FRowAt.size()); Row > 0; --Row) {
            const TRowData* Data = RowOf(Row);
            if (!Data) continue;
            for (const TCell& Cell : Data->Cells) {
                if (Cell.Col > LastColumn) break;
                if (Cell.Kind != ckEmpty &&
                    !(Cell.Kind == ckString && FStrings->View(size_t(Cell.Str)).isEmpty()))
                    return Row;
            }
        }
        return 0;
    }

    // The workbook's texts, taken over from a workbook that closes.
    void KeepStrings(const std::shared_ptr<const TStringPool>& AStrings) {
        FKeptStrings = AStrings;
        FStrings = AStrings.get();
    }

private:
    const TRowData* RowOf(int ARow) const {
        if (ARow < 1 || size_t(ARow) > FRowAt.size() || FRowAt[size_t(ARow) - 1] < 0) return nullptr;
        return &FSheet->Rows[size_t(FRowAt[size_t(ARow) - 1])];
    }
    // The value as CellValue gives it, without building it.
    TExcelValueRef ValueOf(const TCell& ACell) const {
        TExcelValueRef Value;
        switch (ACell.Kind) {
        case ckEmpty:
            break;
        case ckNumber:
            // Dates are stored as numbers, so the cell's style decides, and the workbook's offset
            // is added to a date alone.
            if (FData->Styles.IsDate(ACell.Style)) {
                Value.Kind = TExcelValue::evDate;
                Value.Number = ACell.Num + FData->DateOffset();
            } else {
                Value.Kind = TExcelValue::evNumber;
                Value.Number = ACell.Num;
            }
            break;
        case ckString:
            Value.Kind = TExcelValue::evText;
            Value.Text = FStrings->View(size_t(ACell.Str));
            break;
        case ckBool:
            Value.Kind = TExcelValue::evBool;
            Value.Number = ACell.Num != 0 ? 1 : 0;
            break;
        case ckError:
            Value.Kind = TExcelValue::evError;
            Value.Text = FStrings->View(size_t(ACell.Str));
            break;
        }
        return Value;
    }

    std::shared_ptr<TWorkbookData> FData;
    std::shared_ptr<TSheetData> FSheet;
    TRect FUsed;
    std::vector<int32_t> FRowAt; // index into FSheet->Rows, -1 for a row without cells
    // Points into FData until KeepStrings switches it to the pool that FKeptStrings keeps alive.
    const TStringPool* FStrings;
    std::shared_ptr<const TStringPool> FKeptStrings;
};

class TSheetView : public IExcelWorksheet {
public:
    TSheetView(std::shared_ptr<TWorkbookData> AData, std::shared_ptr<TSheetData> ASheet)
        : FData(std::move(AData)), FSheet(std::move(ASheet)) {}
    QString Name() const override { return FSheet->Name; }
    TExcelRangeValues UsedRangeValues() const override {
        // The cells are read in place later, so formulas must have their values before a range is
        // handed out.
        EnsureCalculated(*FData);
        TRect Used;
        if (!FSheet->UsedRect(Used)) Used = TRect{};
        // A cell reader still held by a client is reused, so KeepStrings has one object per sheet
        // to reach.
        auto Cells = FCells.lock();
        if (!Cells) {
            Cells = std::make_shared<TSheetCells>(FData, FSheet, Used);
            FCells = Cells;
        }
        return TExcelRangeValues(Used.R2 - Used.R1 + 1, Used.C2 - Used.C1 + 1, Cells);
    }
    // Cells handed out and still read get the workbook's texts before it closes.
    void KeepStrings(const std::shared_ptr<const TStringPool>& AStrings) {
        if (const auto Cells = FCells.lock()) Cells->KeepStrings(AStrings);
    }
    bool CellsInUse() const { return !FCells.expired(); }

private:
    std::shared_ptr<TWorkbookData> FData;
    std::shared_ptr<TSheetData> FSheet;
    // Weak, so that its expiry shows when the client has let go of the cells.
    mutable std::weak_ptr<TSheetCells> FCells;
};
} // namespace

class TExcelAutomation::TWorkbookView : public IExcelWorkbook {
public:
    TWorkbookView(TExcelAutomation& AOwner, const Workbook& AWorkbook)
        : FOwner(AOwner), FWorkbook(AWorkbook) {
        const std::shared_ptr<TWorkbookData> Data = SharedDataOf(FWorkbook);
        for (const auto& Sheet : Data->Sheets) {
            FSheets.push_back(std::make_unique<TSheetView>(Data, Sheet));
        }
    }
    int WorksheetCount() const override { return static_cast<int>(FSheets.size()); }
    // Indexes count from 1; anything outside gives null.
    IExcelWorksheet* Worksheet(int AIndex) override {
        return AIndex >= 1 && AIndex <= WorksheetCount() ? FSheets[AIndex - 1].get() : nullptr;
    }
    IExcelWorksheet* WorksheetByName(const QString& AName) override {
        for (auto& sheet : FSheets) {
            if (sheet->Name().compare(AName, Qt::CaseInsensitive) == 0) {
                return sheet.get();
            }
        }
        return nullptr;
    }
    void Close() override {
        if (FWorkbook.IsOpen()) {
            if (std::any_of(FSheets.begin(), FSheets.end(), [](const auto& S) { return S->CellsInUse(); })) {
                // The texts are moved out, not copied, and the sheets are repointed before the
                // workbook closes; cells still held would otherwise read from the pool that was
                // moved from.
                const auto Strings =
                    std::make_shared<const TStringPool>(std::move(WorkbookDataOf(FWorkbook).Strings));
                for (auto& Sheet : FSheets)
                    Sheet->KeepStrings(Strings);
            }
            FWorkbook.Close();
        }
        FOwner.Release(this); // destroys this object
    }

private:
    TExcelAutomation& FOwner;
    ::Workbook FWorkbook;
    std::vector<std::unique_ptr<TSheetView>> FSheets;
};

TExcelAutomation::TExcelAutomation(ExcelApplication& AApplication) : FApplication(AApplication) {}

// Workbooks a client left open are closed with the adapter.
TExcelAutomation::~TExcelAutomation() {
    // Each Close removes its own view from FOpen through Release, which ends the loop and would
    // invalidate an iterator over it.
    while (!FOpen.empty()) {
        FOpen.back()->Close();
    }
}

// Null means that the path is no file or cannot be read.
IExcelWorkbook* TExcelAutomation::OpenReadOnly(const QString& AFileName) {
    const QFileInfo info(AFileName);
    if (!info.isFile()) {
        return nullptr;
    }
    Workbook workbook;
    if (info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
        workbook = FApplication.Workbooks().OpenCsvCopy(AFileName);
    } else {
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        workbook = FApplication.Workbooks().OpenFromBytes(file.readAll(), info.fileName());
    }
    FOpen.push_back(std::make_unique<TWorkbookView>(*this, workbook));
    return FOpen.back().get();
}

void TExcelAutomation::Release(TWorkbookView* AView) {
    for (auto it = FOpen.begin(); it != FOpen.end(); ++it) {
        if (it->get() == AView) {
            // Erasing deletes the view while its Close is still running, so Close may touch no
            // member afterwards.
            FOpen.erase(it);
            return;
        }
    }
}
