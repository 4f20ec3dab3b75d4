#include "Unit_XlsxModel.h"

void SetCellFormula(TWorkbookData& AData, TSheetData& ASheet, int ARow, int AColumn, const QString& AFileForm) {
    TCell& Cell = ASheet.EnsureCell(ARow, AColumn);
    if (Cell.Formula >= 0)
        ASheet.Formulas[size_t(Cell.Formula)] = TFormulaData{AFileForm, QString(), QString(), -1};
    else {
        Cell.Formula = int(ASheet.Formulas.size());
        ASheet.Formulas.push_back(TFormulaData{AFileForm, QString(), QString(), -1});
    }
    Cell.Kind = ckEmpty;
    Cell.Num = 0;
    AData.HasFormulas = true;
    ASheet.Dirty = true;
}
void RecalculateWorkbook(TWorkbookData&) {}
QString FormulaToFileForm(const TWorkbookData&, const QString& AWritten, const TTableData*) {
    return AWritten.startsWith(QLatin1Char('=')) ? AWritten.mid(1) : AWritten;
}
QString FormulaToWrittenForm(const TWorkbookData&, const QString& AFileForm, const TTableData*) { return AFileForm; }
void ShiftFormulaReferences(TWorkbookData&, const QString&, bool, int, int) {}
QString TranslateFormula(const QString& AFileForm, int, int) { return AFileForm; }
void RenameInFormulas(TWorkbookData&, const QString&, const QString&, bool) {}
