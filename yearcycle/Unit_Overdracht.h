#pragma once
// The carry-over of a provisionally closed year into the next year's workbooks.
#include "Unit_Excel.h"
#include "Unit_OverdrachtData.h"
#include "Unit_SaveAll.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TEigenaar;
class TFactuur;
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

    // After an account table of the closed year was written: its balance into the next
    // year's opening row (nothing when the guard fails).
    void CarryRekening(TTypeRekening ARekening) {
        TransferRekeningToLastBoekjaar(ARekening, TOverdrachtData());
    }
    // The opening the next year's account table holds; none when the guard fails or the
    // table has no opening row.
    std::optional<Currency> NextYearRekeningOpening(TTypeRekening ARekening);

    // The closed year's own and carried-over invoices whose period reaches into the next
    // year, at the top of the next year's invoice table (own ones first, each list in its
    // order), replacing the carried-over rows there. Every invoice's distribution is
    // checked before a row changes ("Error 211" names the invoice); a table whose class
    // columns are not the closed year's is reported and left alone.
    void TransferOverdrachtFacturenToLastBoekjaar();
    // One owner's settlement into the next year: the opening row of his sheet and his call
    // for funds. 1 when his sheet starts with a carry-over row, else -1.
    int TransferAfrekeningToLastBoekjaar(const TEigenaar& AEigenaar);
    // Every owner's settlement likewise; with AEigenaarIDs only those current owners (the
    // ex-owners, whose amounts are no settlement's, always).
    void TransferAfrekeningenToLastBoekjaar(const QStringList* AEigenaarIDs = nullptr);
    // The closed year's owners without a sheet in the next year's payment overview, in
    // list order (empty when every owner has one); none when the guard fails.
    std::optional<QStringList> CheckEigenaarsNextBoekjaar();

    // The active year is provisionally, not definitively closed, and the last year follows it.
    bool GuardHolds() const;
    // The next year's workbook of slot 0, opened there when needed; a missing file raises
    // "Error <AErrorNumber>: <path> does not exist!".
    Workbook NextYearWorkBook(TDataBaseFile AKind, int AErrorNumber);

    // Every figure the next year's workbooks carry from this year against what this year
    // now ends with: the openings of both bank accounts and of every owner and former
    // owner, the suppliers' and ledger accounts' carry-over rows, and the carried-over
    // invoices with their distribution. One Dutch line per figure that differs, naming it
    // with both amounts. With ACarry every part that differs is carried again (its
    // workbooks marked for a save). Nothing when the guard fails.
    QStringList OverdrachtVerschillen(bool ACarry);

private:
    // The invoices the next year carries over: those whose period reaches into it.
    std::vector<const TFactuur*> CarriedFacturen() const;
    // The sheet of the owner's opening row in the next year's payment overview.
    QString OwnerSheet(const QString& AEigenaarID) const;
    // The owner's opening amount into his opening row (with a former owner's note).
    void WriteOpening(const Range& ARow, const QString& AEigenaarID, Currency AAmount);
    QStringList OwnerVerschillen(bool ACarry);
    QStringList LeverancierVerschillen(bool ACarry);
    QStringList GrootBoekVerschillen(bool ACarry);
    QStringList FactuurVerschillen(bool ACarry);
    // The owner sheet's first row, when the sheet holds one table whose first row is a
    // carry-over row ("DVO" or "FV"); none otherwise. With ABadSheet, an owner sheet with
    // another number of tables is reported and ABadSheet set.
    std::optional<Range> SettlementRow(const Workbook& AWorkBook, const QString& AEigenaarID,
                                       bool* ABadSheet);
    // Writes the owner's call-for-funds target into the call column of his row of
    // tbl_Opvraging (Voldaan then false); true when the cell changed.
    bool WriteCall(const Range& ARow, int ACallColumn, const TEigenaar& AEigenaar);

    TModelContext& FContext;
    TWorkBookSlots& FSlots;
    TTableDBHooks& FHooks;
};

// Every variable cost class (in order) heads its column after "Algemeen" (column 11) in
// ATable; otherwise false with the name of the first class that does not.
bool CheckFacturenValidExcelFormat(const ListObject& ATable, const QStringList& AVarKostKlassen,
                                   QString& AMismatch);

// Every owner's opening row in the next year's payment overview equals his closing
// balance; otherwise false with the first owner that differs. Owners without a sheet, or
// whose first row is not a carry-over row, are not compared. With ASaveCarries the rows are
// judged as the coming save leaves them: it writes every balance that moved since the
// last carry (ALastCarried; all of them when nothing was carried yet).
bool CheckBalansenOverdrachtOk(TModelContext& AContext, const Workbook& ANextBetalingsOverzicht,
                               QString& AErrEigenaarID, bool ASaveCarries = false,
                               const TOverdrachtData* ALastCarried = nullptr);

// Whether a save carries the owner's balance into his next-year opening row: it does when
// the balance differs from the one it carried last, or when it carried nothing yet.
bool SaveCarriesEigenaarSaldo(const TOverdrachtData* ALastCarried, const QString& AEigenaarID,
                              Currency ASaldo);

// Rows at the top of a table in the next year: the leading carry-over rows are taken out
// (a table's only row is emptied instead, and deleted once other rows stand above it),
// and new rows are put at the top with the formats (and, when asked, the formulas) of
// the row below them.
class TTopRowInserter {
public:
    // AIsCarryOver tells a carry-over row by the row's range.
    TTopRowInserter(const ListObject& ATable, const std::function<bool(const Range&)>& AIsCarryOver,
                    bool AWithFormulas);
    // The new first row, for the caller to fill.
    Range InsertTop();
    // Deletes the old carried row kept at the bottom, or empties it when nothing was inserted.
    void Finish();

private:
    ListObject FTable;
    bool FWithFormulas;
    bool FCleared = false;
};
