#pragma once
// The year's table writers and the central save over the workbook slots.
#include "Unit_SaveAll.h"
#include "Unit_WorkBooks.h"

#include <functional>
#include <vector>

class TEigenaar;

// The year's table writers and the central save over the program's workbook slots.

// Marks a written workbook in the slots' modified list and steps the save's progress.
class TSlotTableHooks : public TTableDBHooks {
public:
    TSlotTableHooks(TWorkBookSlots& ASlots, TSaveAllUI* AUI = nullptr) : FSlots(ASlots), FUI(AUI) {}
    void ProgressStep() override;
    void AddToWorkBookList(const Workbook& AWorkbook) override { FSlots.AddToWorkBookList(AWorkbook); }
    void CloseProgress() override;

private:
    TWorkBookSlots& FSlots;
    TSaveAllUI* FUI;
};

// The writers over the slot of each year. The suppliers' and accounts' writers live with
// their own workbooks: until they are attached a flag of theirs makes the save fail, so
// the flag stays pending.
class TSlotTableWriters : public TYearTableWriters {
public:
    TSlotTableWriters(TModelContext& AContext, TWorkBookSlots& ASlots, TTableDBHooks& AHooks)
        : TYearTableWriters(AContext, AHooks), FSlots(ASlots) {}

    std::function<void()> OnSaveLeveranciers;
    std::function<void(TTypeRekening)> OnSaveRekening;
    // After the invoice table and its public copy, while the year is provisionally and not
    // definitively closed: the carry-over of invoices into the next year (the year cycle
    // attaches it).
    std::function<void(TBoekjaar&)> OnAfterFacturen;

    Workbook MainDataWorkBook(TBoekjaar& ABoekjaar) override;
    Workbook BetalingsOverzichtWorkBook(TBoekjaar& ABoekjaar) override;
    QString BetalingsOverzichtFileName(TBoekjaar& ABoekjaar) override;
    Workbook NextYearMainDataWorkBook() override;
    void SaveLeveranciers() override;
    void SaveRekening(TTypeRekening ARekening) override;
    void AfterFacturen(TBoekjaar& ABoekjaar) override;

private:
    int SlotOf(const TBoekjaar& ABoekjaar) const;
    TWorkBookSlots& FSlots;
};

// The modified-workbook list and the save through a temporary copy of the slots: the one
// adapter of Unit_WorkBooks.h, under the name the year tables' callers use.
using TSlotSaving = TWorkBookSlotsSaving;

// The sale details of a year's workbook; with ASave the workbook is saved to its file at
// once and opened again into its slot. SaveVerkoopDetails does it for the active year,
// saving at once.
void SaveVerkoopDetailsToDB(TModelContext& AContext, TWorkBookSlots& ASlots, TBoekjaar& ABoekjaar, bool ASave,
                            TTableDBHooks& AHooks);
int SaveVerkoopDetails(TModelContext& AContext, TWorkBookSlots& ASlots, TTableDBHooks& AHooks);

// One owner's settlement or call row in the active year's main-data workbook, which is
// opened into its slot when it is not open ("Error 431: <path> does not exist!" when its
// file is missing). 1 when written, -1 when not.
int UpdateAfrekening(TModelContext& AContext, TWorkBookSlots& ASlots, const TEigenaar& AEigenaar,
                     TTableDBHooks& AHooks);
int UpdateOpvraging(TModelContext& AContext, TWorkBookSlots& ASlots, const TEigenaar& AEigenaar,
                    TTableDBHooks& AHooks);
// The rows of AEigenaars' settlements alone written over the active year's main-data
// workbook as it is on disk and saved at once, as after a mailing: the settlements of the
// others, and what else waits for the central save, stay where they are. Raises, saving
// nothing, when an owner has no row in the table yet.
void SaveAfrekeningRowsAtOnce(TModelContext& AContext, TWorkBookSlots& ASlots,
                              const std::vector<const TEigenaar*>& AEigenaars, TTableDBHooks& AHooks);
