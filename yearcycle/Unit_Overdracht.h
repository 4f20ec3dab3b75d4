#pragma once
#include "Unit_Excel.h"
#include "Unit_SaveAll.h"

class TModelContext;
class TTableDBHooks;
class TWorkBookSlots;

// The carry-over of a provisionally closed year into the next year's workbooks (slot 0):
// the owners' opening rows, the suppliers' and ledger accounts' carry-over rows and the
// opening balance of both bank accounts. Writers never save; they mark the workbooks they
// change, and the central save that called them saves them.
class TYearCycleTransfers : public TOverdrachtTransfers {
public:
    TYearCycleTransfers(TModelContext& AContext, TWorkBookSlots& ASlots, TTableDBHooks& AHooks)
        : FContext(AContext), FSlots(ASlots), FHooks(AHooks) {}

    std::unique_ptr<TOverdrachtData> BuildOverdrachtData() override;
    bool OverdrachtEigenaarsChanged(const TOverdrachtData& ANew, const TOverdrachtData* AOld) override;
    bool CompareOverdrachtLeveranciers(const TOverdrachtData& ANew, const TOverdrachtData* AOld) override;
    bool CompareOverdrachtGrootboek(const TOverdrachtData& ANew, const TOverdrachtData* AOld) override;
    void TransferEigenaarsBalansenToLastBoekjaar(const TOverdrachtData& AData) override;
    void TransferLeveranciersBalansenToLastBoekjaar(const TOverdrachtData& AData) override;
    void TransferGrootBoekBalansenToLastBoekjaar(const TOverdrachtData& AData) override;
    void TransferRekeningToLastBoekjaar(TTypeRekening ARekening, const TOverdrachtData& AData) override;

    // The active year is provisionally, not definitively closed, and the last year follows it.
    bool GuardHolds() const;
    // The next year's workbook of slot 0, opened there when needed; a missing file raises
    // "Error <AErrorNumber>: <path> does not exist!".
    Workbook NextYearWorkBook(TDataBaseFile AKind, int AErrorNumber);

private:
    TModelContext& FContext;
    TWorkBookSlots& FSlots;
    TTableDBHooks& FHooks;
};

// Every owner's opening row in the next year's payment overview equals his closing
// balance; otherwise false with the first owner that differs. Owners without a sheet, or
// whose first row is not a carry-over row, are not compared.
bool CheckBalansenOverdrachtOk(TModelContext& AContext, const Workbook& ANextBetalingsOverzicht,
                               QString& AErrEigenaarID);

// Rows at the top of a table in the next year: the leading carry-over rows are taken out
// (a table's only row is emptied instead, and deleted once other rows stand above it),
// and new rows are put at the top with the formats (and, when asked, the formulas) of
// the row below them.
class TTopRowInserter {
public:
    // AIsCarryOver tells a carry-over row by the row's range.
    TTopRowInserter(const ListObject& ATable, bool (*AIsCarryOver)(const Range&), bool AWithFormulas);
    // The new first row, for the caller to fill.
    Range InsertTop();
    // Deletes the emptied row when other rows now stand above it.
    void Finish();

private:
    ListObject FTable;
    bool FWithFormulas;
    bool FCleared = false;
};
