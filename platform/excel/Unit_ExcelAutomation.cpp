#include "Unit_ExcelAutomation.h"

#include <QFile>
#include <QFileInfo>

namespace {
class TSheetView : public IExcelWorksheet {
public:
    explicit TSheetView(const Worksheet& ASheet) : FSheet(ASheet) {}
    QString Name() const override { return FSheet.Name(); }
    // Straight from the sheet's stored cells: one copy, and nothing for empty cells.
    TExcelRangeValues UsedRangeValues() const override {
        const Range used = FSheet.UsedRange();
        TExcelRangeValues out;
        out.Rows = used.RowCount();
        out.Columns = used.ColumnCount();
        size_t count = 0;
        used.ForEachStoredValue([&](int, int, const Variant&) { ++count; });
        out.Reserve(count);
        used.ForEachStoredValue([&](int ARow, int AColumn, const Variant& AValue) {
            if (!AValue.IsEmpty()) {
                out.Add(ARow - used.Row() + 1, AColumn - used.Column() + 1, ToExcelValue(AValue));
            }
        });
        return out;
    }

private:
    Worksheet FSheet;
};
} // namespace

class TExcelAutomation::TWorkbookView : public IExcelWorkbook {
public:
    TWorkbookView(TExcelAutomation& AOwner, const Workbook& AWorkbook)
        : FOwner(AOwner), FWorkbook(AWorkbook) {
        const Sheets sheets = FWorkbook.Worksheets();
        for (int i = 1; i <= sheets.Count(); ++i) {
            FSheets.push_back(std::make_unique<TSheetView>(sheets.Item(i)));
        }
    }
    int WorksheetCount() const override { return static_cast<int>(FSheets.size()); }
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
    while (!FOpen.empty()) {
        FOpen.back()->Close();
    }
}

IExcelWorkbook* TExcelAutomation::OpenReadOnly(const QString& AFileName) {
    const QFileInfo info(AFileName);
    if (!info.isFile()) {
        return nullptr;
    }
    Workbook workbook;
    if (info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0) {
        workbook = FApplication.Workbooks().Open(TOpenOptions{AFileName, QString(), true});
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
            FOpen.erase(it);
            return;
        }
    }
}

TExcelValue ToExcelValue(const Variant& AValue) {
    TExcelValue v;
    switch (AValue.Kind()) {
    case Variant::vkEmpty:
        break;
    case Variant::vkBool:
        v.Kind = TExcelValue::evBool;
        v.Number = AValue.ToBool() ? 1 : 0;
        break;
    case Variant::vkInteger:
    case Variant::vkDouble:
    case Variant::vkCurrency:
        v.Kind = TExcelValue::evNumber;
        v.Number = AValue.ToDouble();
        break;
    case Variant::vkDate:
        v.Kind = TExcelValue::evDate;
        v.Number = AValue.ToDate();
        break;
    case Variant::vkString:
        v.Kind = TExcelValue::evText;
        v.Text = AValue.ToString();
        break;
    case Variant::vkError:
        v.Kind = TExcelValue::evError;
        v.Text = AValue.ErrorText();
        break;
    }
    return v;
}
