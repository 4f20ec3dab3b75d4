/*
 * Carries the figures a provisionally closed year ends with into the workbooks of the year after
 * it, and reports where the two differ. GuardHolds decides first whether the next year may be
 * touched, NextYearWorkBook then gives the workbook, and a changed workbook is handed to
 * AddToWorkBookList; nothing is saved here. The transfers write, while the methods ending in
 * Verschillen compare the same figures and, when asked to carry, write them again. Where the
 * context holds a snapshot of what was carried, the balance transfers keep it in step.
 */
#include "Unit_Overdracht.h"

#include "Unit_Eigenaars.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_Leveranciers.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_MainDataFacturenDB.h"
#include "Unit_ModelContext.h"
#include "Unit_OverdrachtData.h"
#include "Unit_RekeningList.h"
#include "Unit_StrCompare.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"
#include "Unit_VoorlopigeAfsluiting.h"
#include "Unit_WorkBooks.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <optional>

namespace {

// Recognises a carried-over row. The loops over such rows stop at the first row that fails this
// test, so carried rows have to stand together at the top of their table.
bool FirstColumnIsDVO(const Range& ARow) {
    return SameText(ARow.Cells(1, 1).Value().ToString().trimmed(), QStringLiteral("DVO"));
}

// Table "tbl_" + ASheet of sheet ASheet (case ignored); without it the numbered
// missing-sheet box is shown and the table is left alone.
std::optional<ListObject> NamedTable(const Workbook& AWorkBook, const QString& ASheet,
                                     const QString& ANumber) {
    const QString name = QStringLiteral("tbl_") + ASheet;
    const int index = GetSheetIndex(AWorkBook, ASheet);
    // Sheets are counted from 1, so an index below 1 means the sheet was not found. It is tested
    // first because Worksheets(index) needs a valid number.
    if (index < 1 || !AWorkBook.Worksheets(index).ListObjects().Exists(name)) {
        ShowErrorBox(QStringLiteral("Error ") + ANumber + QStringLiteral(": Tab \"") + ASheet +
                     QStringLiteral("\" bestaat niet in ") + AWorkBook.FullName());
        return std::nullopt;
    }
    return AWorkBook.Worksheets(index).ListObjects().Item(name);
}

// The first table of the sheet of that name (case ignored); none without such a sheet.
std::optional<ListObject> SheetTable(const Workbook& AWorkBook, const QString& ASheet) {
    // Unlike NamedTable this stays silent and takes the table by position, whatever its name, so
    // callers can simply pass over an owner without a sheet.
    const int index = GetSheetIndex(AWorkBook, ASheet);
    if (index < 1 || AWorkBook.Worksheets(index).ListObjects().Count() < 1) {
        return std::nullopt;
    }
    return AWorkBook.Worksheets(index).ListObjects().Item(1);
}

// A table's first data row; none when the table has no rows.
std::optional<Range> FirstRow(const ListObject& ATable) {
    if (!ATable.HasDataBody() || ATable.ListRows().Count() < 1) {
        return std::nullopt;
    }
    return ATable.ListRows().Item(1).Range();
}

// The journal of a settlement's carry-over row: "DVO", or "FV" when the row was made by
// the final settlement of a sale.
bool IsSettlementRow(const Range& ARow) {
    const QString journal = ARow.Cells(1, 1).Value().ToString().trimmed();
    return journal == QLatin1String("DVO") || journal == QLatin1String("FV");
}

// The sheets of a payment-overview workbook that are not an owner's.
bool IsOwnerSheetName(const QString& AName) {
    // The answer is true for every name outside this list, also for a sheet that belongs to
    // nobody, so TransferAfrekeningenToLastBoekjaar still looks the name up among the owners.
    for (const char* other : {"Index", "Leveranciers", "GrootBoek", "Template", "Onbekend"}) {
        if (SameText(AName, QLatin1String(other))) {
            return false;
        }
    }
    return true;
}

// Column 11 holds an invoice's general cost share and the classes follow it in the order of the
// year's list. With three classes the shares fill columns 11 to 14.
constexpr int cFirstClassColumn = 11;
constexpr int cCarriedFill = 13172735;
constexpr int cCarriedFont = 8421504;

// The call column of tbl_Opvraging: 4 when a reserve-fund column precedes it.
int CallColumn(const ListObject& ATable) {
    // Nine columns mean there is no reserve-fund column and the call stands in column 3; any other
    // count gives column 4. WriteCall also writes the column to the right of it.
    return ATable.ListColumns().Count() == 9 ? 3 : 4;
}

// The owner's call for funds as the next year opens: an ex-owner's balance, an owner's
// settlement balance as his settlement asked it, to the cent.
Currency CallTarget(const TEigenaar& AEigenaar) {
    // This is the amount for the call table, while SettledOpening gives the one for the opening
    // row. For a former owner both are the same balance; for a current owner they come from two
    // different figures of his settlement.
    return AEigenaar.IsExEigenaar() ? SaldoBijAfsluiting(AEigenaar) : AEigenaar.Afrekening().AskedBalans();
}

// The next year's opening of an owner after his settlement: the settlement's balance, a
// former owner's balance as the year closes (his final settlements each cover one sale).
Currency SettledOpening(const TEigenaar& AEigenaar) {
    return AEigenaar.IsExEigenaar() ? SaldoBijAfsluiting(AEigenaar) : AEigenaar.Afrekening().Saldo();
}

std::optional<ListObject> OpvragingTable(const Workbook& AWorkBook) {
    const int index = GetSheetIndex(AWorkBook, QStringLiteral("Opvraging"));
    // GetSheetIndex ignores case, so the name is compared once more: a sheet named "opvraging" is
    // refused here.
    if (index < 1 || AWorkBook.Worksheets(index).Name() != QLatin1String("Opvraging") ||
        !AWorkBook.Worksheets(index).ListObjects().Exists(QStringLiteral("tbl_Opvraging"))) {
        ShowErrorBox(QStringLiteral("Tab \"Opvraging\" bestaat niet in DB_MainData.xlsx"));
        return std::nullopt;
    }
    return AWorkBook.Worksheets(index).ListObjects().Item(QStringLiteral("tbl_Opvraging"));
}

} // namespace

// The class at index i has to be the header of column 12 + i, so the order of the classes counts
// as well as their names. AMismatch gets the first class that is absent or stands elsewhere and
// stays empty on success; an empty class list passes.
bool CheckFacturenValidExcelFormat(const ListObject& ATable, const QStringList& AVarKostKlassen,
                                   QString& AMismatch) {
    AMismatch.clear();
    const ListColumns columns = ATable.ListColumns();
    for (int i = 0; i < AVarKostKlassen.size(); ++i) {
        const int column = cFirstClassColumn + 1 + i;
        // The count is tested before Item(column) is asked for, so a table with too few columns
        // gives a mismatch and no access past its end.
        if (column > columns.Count() ||
            !SameText(columns.Item(column).Name().trimmed(), AVarKostKlassen[i])) {
            AMismatch = AVarKostKlassen[i];
            return false;
        }
    }
    return true;
}

// Tells whether a balance still has to be carried. Without an earlier state the answer is yes for
// each owner. An owner absent from that state reads as zero, so a new owner with a balance of zero
// counts as carried already.
bool SaveCarriesEigenaarSaldo(const TOverdrachtData* ALastCarried, const QString& AEigenaarID,
                              Currency ASaldo) {
    return !ALastCarried || ALastCarried->EigenaarsSaldo().value(AEigenaarID) != ASaldo;
}

// Works out the closing balances afresh and stops at the first owner whose opening row holds
// another amount. An owner without a sheet, without rows or whose first row is not "DVO" is passed
// over and does not fail the check.
bool CheckBalansenOverdrachtOk(TModelContext& AContext, const Workbook& ANextBetalingsOverzicht,
                               QString& AErrEigenaarID, bool ASaveCarries,
                               const TOverdrachtData* ALastCarried) {
    AErrEigenaarID.clear();
    TOverdrachtData closing;
    CalculateOverdrachtData(AContext, closing);
    const TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const QString id = owners.Eigenaar(i)->ID();
        // When the coming save carries balances, one that differs from the last carried state will
        // still be written, so a different amount in the workbook is no error yet.
        if (ASaveCarries && SaveCarriesEigenaarSaldo(ALastCarried, id, closing.EigenaarsSaldo().value(id))) {
            continue;
        }
        const std::optional<ListObject> table = SheetTable(ANextBetalingsOverzicht, id);
        const std::optional<Range> first = table ? FirstRow(*table) : std::nullopt;
        if (first && FirstColumnIsDVO(*first) &&
            first->Cells(1, 3).Value().ToCurrency() != closing.EigenaarsSaldo().value(id)) {
            AErrEigenaarID = id;
            return false;
        }
    }
    return true;
}

// The constructor already changes the table: it deletes carried rows from the top until it meets a
// row AIsCarryOver refuses, and carried rows below that one stay. Any check that can refuse the
// transfer therefore has to come before the inserter is made.
TTopRowInserter::TTopRowInserter(const ListObject& ATable,
                                 const std::function<bool(const Range&)>& AIsCarryOver, bool AWithFormulas)
    : FTable(ATable), FWithFormulas(AWithFormulas) {
    while (FTable.ListRows().Count() > 0) {
        const Range first = FTable.ListRows().Item(1).Range();
        if (!AIsCarryOver(first)) {
            break;
        }
        // With three carried rows and nothing else, two are deleted and the third is kept with
        // FCleared set.
        if (FTable.ListRows().Count() == 1) {
            // A table keeps one row. The last carried row stays whole until Finish: the rows
            // inserted above it take their formulas from it.
            FCleared = true;
            break;
        }
        FTable.ListRows().Item(1).Delete();
    }
}

// Each call puts its row above the one before, so callers walk their lists from last to first to
// end up with the rows in list order.
Range TTopRowInserter::InsertTop() {
    const Range row = FTable.ListRows().Add(1).Range();
    // A row that is alone in the table has no neighbour to take formats or formulas from, so it
    // only loses its own formats.
    if (FTable.ListRows().Count() == 1) {
        row.ClearFormats();
    } else {
        const Range below = FTable.ListRows().Item(2).Range();
        below.Copy(row, Range::xlPasteFormats);
        // Pasting formulas brings the plain values of the row below along as well, so the caller
        // has to overwrite each column that holds no formula.
        if (FWithFormulas) {
            below.Copy(row, Range::xlPasteFormulas);
        }
    }
    return row;
}

// Has to follow the last InsertTop. A row kept by the constructor was the only one, so insertions
// pushed it to the end: with two rows inserted the count is 3 and row 3 is deleted. With none
// inserted it is still the only row and is emptied instead. Resetting FCleared makes a second call
// do nothing.
void TTopRowInserter::Finish() {
    const int count = FTable.ListRows().Count();
    if (FCleared) {
        if (count > 1) {
            FTable.ListRows().Item(count).Delete();
        } else {
            FTable.ListRows().Item(1).Range().ClearContents();
        }
    }
    FCleared = false;
}

// The active year must be closed provisionally but not definitively, and exactly one year may
// follow it. With four years counted from 0 the active one has to be number 2, which makes
// LastBoekjaar the year right after it. The transfers rely on this answer when they use the active
// year and association without testing for null.
bool TYearCycleTransfers::GuardHolds() const {
    const TVME* vme = FContext.ActiveVME();
    const TBoekjaar* year = FContext.ActiveBoekjaar();
    if (!vme || !year || !year->VoorlopigeAfsluiting() || year->DefinitieveAfsluiting()) {
        return false;
    }
    return vme->IndexOfBoekjaar(year) + 1 == vme->AantalBoekjaren() - 1;
}

// Gives the next year's workbook of one kind, opening it when its slot is not open yet. Call it
// only after GuardHolds, since the association is used without a null test. AErrorNumber serves
// the messages only, so the user can tell which transfer failed.
Workbook TYearCycleTransfers::NextYearWorkBook(TDataBaseFile AKind, int AErrorNumber) {
    TWorkBook* slot = nullptr;
    int id = 0;
    switch (AKind) {
    case dbMaindata:
        slot = &FSlots.FWB_MainData[0];
        id = 1;
        break;
    case dbRekeningOverzicht:
        slot = &FSlots.FWB_RekeningOverzicht[0];
        id = 2;
        break;
    // Any kind other than the two above is taken as the payment overview.
    default:
        slot = &FSlots.FWB_BetalingsOverzicht[0];
        id = 3;
        break;
    }
    // An open slot is returned as it is, without a look at its path, so the first slot of each
    // kind has to hold the next year's workbook.
    if (WorkBookIsOpen(FSlots.Excel(), slot->WB)) {
        return slot->WB;
    }
    const TVME* vme = FContext.ActiveVME();
    const QString path = FSlots.Folders().GetFullDBPath(AKind, vme, vme->LastBoekjaar());
    if (!QFileInfo::exists(path)) {
        throw EMervaloError(QStringLiteral("Error %1: ").arg(AErrorNumber) + path +
                            QStringLiteral(" does not exist!"));
    }
    slot->DBPath = path;
    FSlots.ReOpenWorkBook(id, path);
    // The outcome of the opening is read from the slot, so the slot is tested again; raising here
    // keeps a transfer from writing to a workbook that is not open.
    if (!WorkBookIsOpen(FSlots.Excel(), slot->WB)) {
        throw EMervaloError(QStringLiteral("Error %1: ").arg(AErrorNumber) + path +
                            QStringLiteral(" cannot be opened!"));
    }
    return slot->WB;
}

std::unique_ptr<TOverdrachtData> TYearCycleTransfers::BuildOverdrachtData() {
    auto data = std::make_unique<TOverdrachtData>();
    CalculateOverdrachtData(FContext, *data);
    return data;
}

bool TYearCycleTransfers::OverdrachtEigenaarsChanged(const TOverdrachtData& ANew,
                                                     const TOverdrachtData* AOld) {
    // With the guard down there is nothing to carry, so the answer is false; with the guard up and
    // no earlier state it is true.
    if (!GuardHolds()) {
        return false;
    }
    return !AOld || ::OverdrachtEigenaarsChanged(ANew, *AOld);
}

bool TYearCycleTransfers::CompareOverdrachtLeveranciers(const TOverdrachtData& ANew,
                                                        const TOverdrachtData* AOld) {
    // The answers run the other way from OverdrachtEigenaarsChanged: true when the guard is down,
    // false when there is no earlier state. CompareOverdrachtGrootboek follows the same rule.
    return !GuardHolds() || (AOld && ::CompareOverdrachtLeveranciers(ANew, *AOld));
}

bool TYearCycleTransfers::CompareOverdrachtGrootboek(const TOverdrachtData& ANew,
                                                     const TOverdrachtData* AOld) {
    return !GuardHolds() || (AOld && ::CompareOverdrachtGrootboek(ANew, *AOld));
}

// Writes the owners' opening amounts in two steps of filtering: a balance the snapshot already has
// is skipped without opening its sheet, and a cell that already holds the right amount is not
// written. The workbook is reported only when a cell really changed.
void TYearCycleTransfers::TransferEigenaarsBalansenToLastBoekjaar(const TOverdrachtData& AData) {
    if (!GuardHolds()) {
        return;
    }
    const Workbook wb = NextYearWorkBook(dbBetalingsOverzicht, 334);
    TOverdrachtData* snapshot = FContext.OverdrachtBalans();
    bool written = false;
    for (auto it = AData.EigenaarsSaldo().cbegin(); it != AData.EigenaarsSaldo().cend(); ++it) {
        const QString& key = it.key();
        const Currency amount = it.value();
        if (snapshot && !SaveCarriesEigenaarSaldo(snapshot, key, amount)) {
            continue;
        }
        const std::optional<ListObject> table = SheetTable(wb, OwnerSheet(key));
        if (!table) {
            continue;
        }
        const std::optional<Range> first = FirstRow(*table);
        // An owner skipped here, or for want of a sheet, does not reach the snapshot update below,
        // so his balance is tried again on the next run.
        if (!first || !FirstColumnIsDVO(*first)) {
            continue;
        }
        if (first->Cells(1, 3).Value().ToCurrency() != amount) {
            WriteOpening(*first, key, amount);
            written = true;
        }
        // The snapshot follows what the next year now holds, so a balance that returns
        // to an earlier amount is written again.
        if (snapshot) {
            snapshot->EigenaarsSaldo().insert(key, amount);
        }
    }
    if (written) {
        FHooks.AddToWorkBookList(wb);
    }
}

// The snapshot can map an owner's ID to a sheet of another name. Without a snapshot, a map or an
// entry for him, the ID itself is the sheet name.
QString TYearCycleTransfers::OwnerSheet(const QString& AEigenaarID) const {
    const TOverdrachtData* snapshot = FContext.OverdrachtBalans();
    if (snapshot && snapshot->EigenaarIDs() && snapshot->EigenaarIDs()->contains(AEigenaarID)) {
        return snapshot->EigenaarIDs()->value(AEigenaarID);
    }
    return AEigenaarID;
}

// Writes the amount in column 3 and, for a former owner, a text in column 9 that follows from it:
// zero says the settlement is paid, any other amount that it is still open. For an ID that is no
// longer in the register only the amount is written.
void TYearCycleTransfers::WriteOpening(const Range& ARow, const QString& AEigenaarID, Currency AAmount) {
    ARow.Cells(1, 3).SetValue(Variant(AAmount));
    const int ownerIndex = FContext.Eigenaars().FindIndex(AEigenaarID);
    const TEigenaar* owner = ownerIndex >= 0 ? FContext.Eigenaars().Eigenaar(ownerIndex) : nullptr;
    if (owner && owner->IsExEigenaar()) {
        ARow.Cells(1, 9).SetValue(Variant(AAmount.IsZero() ? QStringLiteral("Afrekening voldaan")
                                                           : QStringLiteral("Afrekening nog te voldoen")));
    }
}

// Updates the suppliers' carried rows in place: first the balances are gathered, then existing
// rows are corrected or removed, then missing rows are added on top. The amounts come from the
// supplier register and not from the argument, which is why LeverancierVerschillen can pass an
// empty one.
void TYearCycleTransfers::TransferLeveranciersBalansenToLastBoekjaar(const TOverdrachtData& /*AData*/) {
    if (!GuardHolds()) {
        return;
    }
    const Workbook wb = NextYearWorkBook(dbBetalingsOverzicht, 334);
    const std::optional<ListObject> found =
        NamedTable(wb, QStringLiteral("Leveranciers"), QStringLiteral("471"));
    if (!found) {
        return;
    }
    const ListObject& table = *found;
    const TBoekjaar& closed = *FContext.ActiveBoekjaar();
    const TBoekjaar& next = *FContext.ActiveVME()->LastBoekjaar();
    const TLeveranciers& suppliers = FContext.Leveranciers();
    // Each supplier's balance as the closed year now ends.
    QMap<QString, Currency> balances;
    TOverdrachtData* snapshot = FContext.OverdrachtBalans();
    if (snapshot) {
        // The snapshot is emptied and filled again, so a supplier whose balance has become zero
        // disappears from it.
        snapshot->LeveranciersSaldo().clear();
    }
    for (int i = 0; i < suppliers.Count(); ++i) {
        const TLeverancier& supplier = *suppliers.Leverancier(i);
        // A supplier without a payment overview counts as zero and is skipped below, so the
        // overview can be used without a null test once a balance is found.
        const Currency balans = supplier.BetalingsOverzicht() ? supplier.Balans() : Currency();
        if (balans.IsZero()) {
            continue;
        }
        balances.insert(supplier.ID(), balans);
        if (snapshot && !supplier.BetalingsOverzicht()->IsEmpty()) {
            snapshot->LeveranciersSaldo().insert(supplier.ID(), balans);
        }
    }
    // The carry-over rows at the top stay as they were read, the amount of a supplier whose
    // balance changed excepted; a supplier whose balance is gone loses his row.
    bool written = false;
    QSet<QString> carried;
    // The loop header does not advance r: after a deletion the next row has moved up to the same
    // number. When row 2 is deleted, the old row 3 is looked at as row 2.
    for (int r = 1; r <= table.ListRows().Count();) {
        const Range row = table.ListRows().Item(r).Range();
        if (!FirstColumnIsDVO(row)) {
            break;
        }
        const QString id = row.Cells(1, 9).Value().ToString().trimmed();
        // A second row for the same supplier is removed as well; only the first one is kept and
        // corrected.
        if (!balances.contains(id) || carried.contains(id)) {
            // A table keeps one row, so the last one is emptied instead of deleted. Its first cell
            // is then no longer "DVO", and the next pass ends the loop.
            if (table.ListRows().Count() == 1) {
                row.ClearContents();
            } else {
                table.ListRows().Item(r).Delete();
            }
            written = true;
            continue;
        }
        carried.insert(id);
        if (row.Cells(1, 3).Value().ToCurrency() != balances.value(id)) {
            row.Cells(1, 3).SetValue(Variant(balances.value(id)));
            written = true;
        }
        ++r;
    }
    // A supplier without one gets his row at the top, as the closing writes it.
    TTopRowInserter inserter(
        table, [](const Range&) { return false; }, false);
    // The inserter's test refuses every row, so it deleted nothing and the rows kept above stay.
    // Walking backwards leaves the new rows in register order, on top of the kept ones.
    for (int i = suppliers.Count() - 1; i >= 0; --i) {
        const TLeverancier& supplier = *suppliers.Leverancier(i);
        if (!balances.contains(supplier.ID()) || carried.contains(supplier.ID())) {
            continue;
        }
        const Range row = inserter.InsertTop();
        // The values stand in column order. Column 1 with "DVO", column 3 with the amount and
        // column 9 with the supplier's ID are what the loop above and CarryOverRows read back, so
        // their places have to stay the same.
        const Variant values[] = {
            Variant("DVO"),
            Variant::FromDate(next.OVRDate()),
            Variant(balances.value(supplier.ID())),
            Variant(LeverancierOverdrachtOmschrijving(closed.OVRDate(), closed.AFSDate())),
            Variant(QString()),
            Variant(QString()),
            Variant(QString()),
            Variant(LeverancierOverdrachtMededeling(closed.AFSDate())),
            Variant(supplier.ID()),
            Variant(QString()),
            Variant(0),
            Variant(0),
            Variant(int(tOverdracht))};
        for (int c = 0; c < 13; ++c) {
            row.Cells(1, c + 1).SetValue(values[c]);
        }
        written = true;
    }
    inserter.Finish();
    if (written) {
        FHooks.AddToWorkBookList(wb);
    }
}

// Replaces the ledger's carried rows as a whole: the inserter removes the old ones and each
// account with a balance gets a new row. The amounts come from the ledger itself, so the argument
// is not used.
void TYearCycleTransfers::TransferGrootBoekBalansenToLastBoekjaar(const TOverdrachtData& /*AData*/) {
    if (!GuardHolds()) {
        return;
    }
    const Workbook wb = NextYearWorkBook(dbBetalingsOverzicht, 334);
    const std::optional<ListObject> found =
        NamedTable(wb, QStringLiteral("GrootBoek"), QStringLiteral("764"));
    if (!found) {
        return;
    }
    const ListObject& table = *found;
    const TBoekjaar& closed = *FContext.ActiveBoekjaar();
    const TBoekjaar& next = *FContext.ActiveVME()->LastBoekjaar();
    const QString omschrijving = QStringLiteral("Stand Rekening einde boekjaar ") +
                                 DatumToStr(closed.OVRDate()) + QStringLiteral("-") +
                                 DatumToStr(closed.AFSDate());
    const QString mededeling = QStringLiteral("Balans Grootboek Rekening op ") + DatumToStr(closed.AFSDate());
    TTopRowInserter inserter(table, FirstColumnIsDVO, false);
    const TGrootBoekList& ledger = FContext.GrootBoekList();
    TOverdrachtData* snapshot = FContext.OverdrachtBalans();
    if (snapshot) {
        snapshot->GrootBoekSaldo().clear();
    }
    // Going from the last account to the first leaves the rows in ledger order, because each one
    // is inserted at the top.
    for (int i = ledger.Count() - 1; i >= 0; --i) {
        const TGrootBoekRekening* account = ledger.BetalingsInfo(i);
        const Currency balans = account ? account->Balans() : Currency();
        // The snapshot also takes accounts with a zero balance, while the workbook only gets rows
        // for the others.
        if (snapshot) {
            snapshot->GrootBoekSaldo().insert(ledger.Strings(i), balans);
        }
        if (balans.IsZero()) {
            continue;
        }
        const Range row = inserter.InsertTop();
        // CarryOverRows reads the amount back from column 3 and the account from column 6, so
        // these places must not shift.
        const Variant values[] = {
            Variant("DVO"),      Variant::FromDate(next.OVRDate()), Variant(balans),    Variant(omschrijving),
            Variant(mededeling), Variant(ledger.Strings(i)),        Variant(QString()), Variant(0),
            Variant(0),          Variant(int(tOverdracht))};
        for (int c = 0; c < 10; ++c) {
            row.Cells(1, c + 1).SetValue(values[c]);
        }
    }
    inserter.Finish();
    // The rows were made anew even when the amounts are equal, so the workbook is reported without
    // a test for changes.
    FHooks.AddToWorkBookList(wb);
}

// Gives the amount in the account's first row, which is column 4 here and not 3 as in the payment
// overview. No value means the guard is down, the table is missing or it has no rows; an opening
// of zero is a real value.
std::optional<Currency> TYearCycleTransfers::NextYearRekeningOpening(TTypeRekening ARekening) {
    if (!GuardHolds()) {
        return std::nullopt;
    }
    const Workbook wb = NextYearWorkBook(dbRekeningOverzicht, 332);
    const QString sheet =
        ARekening == tZichtRekening ? QStringLiteral("ZichtRekening") : QStringLiteral("SpaarRekening");
    const std::optional<ListObject> table = NamedTable(wb, sheet, QStringLiteral("761"));
    const std::optional<Range> first = table ? FirstRow(*table) : std::nullopt;
    if (!first) {
        return std::nullopt;
    }
    return first->Cells(1, 4).Value().ToCurrency();
}

void TYearCycleTransfers::TransferRekeningToLastBoekjaar(TTypeRekening ARekening,
                                                         const TOverdrachtData& /*AData*/) {
    if (!GuardHolds()) {
        return;
    }
    const Workbook wb = NextYearWorkBook(dbRekeningOverzicht, 332);
    const bool zicht = ARekening == tZichtRekening;
    const QString sheet = zicht ? QStringLiteral("ZichtRekening") : QStringLiteral("SpaarRekening");
    const std::optional<ListObject> table = NamedTable(wb, sheet, QStringLiteral("761"));
    if (!table) {
        return;
    }
    const std::optional<Range> first = FirstRow(*table);
    if (!first) {
        return;
    }
    const Range& row = *first;
    const Currency balans = zicht ? FContext.ZichtRekening().Balans() : FContext.SpaarRekening().Balans();
    // An equal amount is not written, so the workbook is not reported without need. The snapshot
    // below is set either way, since the next year holds this balance in both cases.
    if (row.Cells(1, 4).Value().ToCurrency() != balans) {
        row.Cells(1, 4).SetValue(Variant(balans));
        FHooks.AddToWorkBookList(wb);
    }
    if (TOverdrachtData* snapshot = FContext.OverdrachtBalans()) {
        if (zicht) {
            snapshot->SetSaldoZichtrekening(balans);
        } else {
            snapshot->SetSaldoSpaarRekening(balans);
        }
    }
}

namespace {

// What the next year holds of a figure, against what the closed year ends with.
struct TCarried {
    // An empty value means there is no such figure or row, which is something else than an amount
    // of zero.
    std::optional<Currency> Closing, Opening;
};

QString AmountOrNothing(const std::optional<Currency>& AAmount) {
    return AAmount ? BedragToCurrStr(*AAmount) : QStringLiteral("niets");
}

// "<party>: 2025 eindigt op € 1,00, 2026 begint met € 2,00." for a balance.
QString BalansLine(const QString& AParty, const TModelContext& AContext, const TCarried& AFigure) {
    // Both years and the association are used without a null test; OverdrachtVerschillen checks
    // GuardHolds before any line is made.
    return AParty + QStringLiteral(": ") + AContext.ActiveBoekjaar()->BoekJaarAsString(0) +
           QStringLiteral(" eindigt op ") + AmountOrNothing(AFigure.Closing) + QStringLiteral(", ") +
           AContext.ActiveVME()->LastBoekjaar()->BoekJaarAsString(0) + QStringLiteral(" begint met ") +
           AmountOrNothing(AFigure.Opening) + QLatin1Char('.');
}

// "<party>: 2025 draagt € 1,00 over, 2026 heeft € 2,00." for an invoice's amount.
QString FactuurLine(const QString& AParty, const TModelContext& AContext, const TCarried& AFigure) {
    return AParty + QStringLiteral(": ") + AContext.ActiveBoekjaar()->BoekJaarAsString(0) +
           QStringLiteral(" draagt ") + AmountOrNothing(AFigure.Closing) + QStringLiteral(" over, ") +
           AContext.ActiveVME()->LastBoekjaar()->BoekJaarAsString(0) + QStringLiteral(" heeft ") +
           AmountOrNothing(AFigure.Opening) + QLatin1Char('.');
}

bool Differs(const TCarried& AFigure) {
    // Comparing the amounts alone is not enough. No closing figure against an opening row of 0,00
    // gives 0 on both sides, yet it differs because only one of them exists. Two absent figures
    // are equal.
    return AFigure.Closing.value_or(Currency()) != AFigure.Opening.value_or(Currency()) ||
           AFigure.Closing.has_value() != AFigure.Opening.has_value();
}

// The amounts of the carry-over rows ("DVO") at the top of a table, by the ID in AIDColumn.
QMap<QString, Currency> CarryOverRows(const ListObject& ATable, int AIDColumn) {
    QMap<QString, Currency> rows;
    for (int r = 1; r <= ATable.ListRows().Count(); ++r) {
        const Range row = ATable.ListRows().Item(r).Range();
        if (!FirstColumnIsDVO(row)) {
            break;
        }
        // A new key starts at zero and rows with the same ID add up: two rows of 100,00 and 50,00
        // for one supplier count as 150,00.
        rows[row.Cells(1, AIDColumn).Value().ToString().trimmed()] += row.Cells(1, 3).Value().ToCurrency();
    }
    return rows;
}

// The column of that header in ATable; 0 without one.
int ColumnNamed(const ListObject& ATable, const QString& AName) {
    // Columns are counted from 1, which leaves 0 free to mean that the header was not found. With
    // two equal headers the first one counts.
    const ListColumns columns = ATable.ListColumns();
    for (int c = 1; c <= columns.Count(); ++c) {
        if (SameText(columns.Item(c).Name().trimmed(), AName)) {
            return c;
        }
    }
    return 0;
}

} // namespace

// Collects one line for each figure that differs, from the bank accounts to the invoices. The
// guard is tested here for the four methods called below, which do not test it themselves. With
// ACarry the figures are written again after they were compared, so the lines still tell what
// stood in the next year before.
QStringList TYearCycleTransfers::OverdrachtVerschillen(bool ACarry) {
    if (!GuardHolds()) {
        return {};
    }
    QStringList lines;
    for (const TTypeRekening type : {tZichtRekening, tSpaarRekening}) {
        const TCarried figure{type == tZichtRekening ? FContext.ZichtRekening().Balans()
                                                     : FContext.SpaarRekening().Balans(),
                              NextYearRekeningOpening(type)};
        // An account whose sheet is missing or empty has no opening and gives no line; Differs
        // alone would have reported it as a difference.
        if (figure.Opening && Differs(figure)) {
            lines << BalansLine(type == tZichtRekening ? QStringLiteral("ZichtRekening")
                                                       : QStringLiteral("SpaarRekening"),
                                FContext, figure);
            if (ACarry) CarryRekening(type);
        }
    }
    lines << OwnerVerschillen(ACarry);
    lines << LeverancierVerschillen(ACarry);
    lines << GrootBoekVerschillen(ACarry);
    lines << FactuurVerschillen(ACarry);
    return lines;
}

QStringList TYearCycleTransfers::OwnerVerschillen(bool ACarry) {
    QStringList lines;
    // The lot costs and after them the owners' invoice lists are made again before the first
    // balance is read, so the comparison does not rest on older results.
    FContext.Kavels().CalculateKavelKosten();
    FContext.Eigenaars().CreateInvoiceList();
    const Workbook wb = NextYearWorkBook(dbBetalingsOverzicht, 334);
    TOverdrachtData* snapshot = FContext.OverdrachtBalans();
    bool written = false;
    const TEigenaars& owners = FContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const TEigenaar& owner = *owners.Eigenaar(i);
        const std::optional<ListObject> table = SheetTable(wb, OwnerSheet(owner.ID()));
        const std::optional<Range> first = table ? FirstRow(*table) : std::nullopt;
        // An opening row is the carry's ("DVO"); a former owner's final settlement writes
        // his ("FV") with his balance as the year closes, as well.
        if (!first || !(FirstColumnIsDVO(*first) || (owner.IsExEigenaar() && IsSettlementRow(*first)))) {
            continue;
        }
        // Both amounts are filled in here, so Differs comes down to comparing them, and the
        // closing amount can be taken out below without a test.
        const TCarried figure{SaldoBijAfsluiting(owner), first->Cells(1, 3).Value().ToCurrency()};
        if (!Differs(figure)) {
            continue;
        }
        lines << BalansLine(
            (owner.IsExEigenaar() ? QStringLiteral("Ex-eigenaar [") : QStringLiteral("Eigenaar [")) +
                owner.ID() + QStringLiteral("] ") + owner.Titel(),
            FContext, figure);
        if (ACarry) {
            WriteOpening(*first, owner.ID(), *figure.Closing);
            // The snapshot takes the carried amount too; otherwise a later transfer would compare
            // the balance with an outdated one.
            if (snapshot) snapshot->EigenaarsSaldo().insert(owner.ID(), *figure.Closing);
            written = true;
        }
    }
    if (written) {
        FHooks.AddToWorkBookList(wb);
    }
    return lines;
}

// Compares in two passes: first each supplier in the register with his carried rows, then the rows
// whose ID no supplier has. Suppliers compare as equal when they have neither a balance nor a row.
QStringList TYearCycleTransfers::LeverancierVerschillen(bool ACarry) {
    const Workbook wb = NextYearWorkBook(dbBetalingsOverzicht, 334);
    const std::optional<ListObject> table =
        NamedTable(wb, QStringLiteral("Leveranciers"), QStringLiteral("471"));
    if (!table) {
        return {};
    }
    const QMap<QString, Currency> rows = CarryOverRows(*table, 9);
    QStringList lines;
    QSet<QString> seen;
    const TLeveranciers& suppliers = FContext.Leveranciers();
    for (int i = 0; i < suppliers.Count(); ++i) {
        const TLeverancier& supplier = *suppliers.Leverancier(i);
        seen.insert(supplier.ID());
        const Currency balans = supplier.BetalingsOverzicht() ? supplier.Balans() : Currency();
        TCarried figure;
        // A zero balance stays an absent figure, because the transfer writes no row for it. A row
        // of 0,00 that still stands in the next year is therefore reported.
        if (!balans.IsZero()) figure.Closing = balans;
        if (rows.contains(supplier.ID())) figure.Opening = rows.value(supplier.ID());
        if (Differs(figure)) {
            lines << BalansLine(QStringLiteral("Leverancier [") + supplier.ID() + QStringLiteral("] ") +
                                    supplier.Naam(),
                                FContext, figure);
        }
    }
    // A row of an unknown supplier has no closing figure, so its line says that this year ends
    // with nothing.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (!seen.contains(it.key())) {
            lines << BalansLine(QStringLiteral("Leverancier [") + it.key() + QLatin1Char(']'), FContext,
                                TCarried{std::nullopt, it.value()});
        }
    }
    // One transfer corrects the whole table, so it runs once after the comparison and not for each
    // line. The rows of unknown suppliers are removed by it as well.
    if (ACarry && !lines.isEmpty()) TransferLeveranciersBalansenToLastBoekjaar(TOverdrachtData());
    return lines;
}

QStringList TYearCycleTransfers::GrootBoekVerschillen(bool ACarry) {
    const Workbook wb = NextYearWorkBook(dbBetalingsOverzicht, 334);
    const std::optional<ListObject> table =
        NamedTable(wb, QStringLiteral("GrootBoek"), QStringLiteral("764"));
    if (!table) {
        return {};
    }
    QMap<QString, Currency> rows = CarryOverRows(*table, 6);
    QStringList lines;
    const TGrootBoekList& ledger = FContext.GrootBoekList();
    for (int i = 0; i < ledger.Count(); ++i) {
        const TGrootBoekRekening* account = ledger.BetalingsInfo(i);
        const Currency balans = account ? account->Balans() : Currency();
        TCarried figure;
        if (!balans.IsZero()) figure.Closing = balans;
        // take() removes the row from the map once its account is found, so the rows still there
        // after the loop belong to accounts the ledger does not have.
        if (rows.contains(ledger.Strings(i))) figure.Opening = rows.take(ledger.Strings(i));
        if (Differs(figure)) {
            lines << BalansLine(QStringLiteral("Grootboekrekening ") + ledger.Strings(i), FContext, figure);
        }
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        lines << BalansLine(QStringLiteral("Grootboekrekening ") + it.key(), FContext,
                            TCarried{std::nullopt, it.value()});
    }
    // The transfer reads the ledger itself, so an empty argument is enough.
    if (ACarry && !lines.isEmpty()) TransferGrootBoekBalansenToLastBoekjaar(TOverdrachtData());
    return lines;
}

QStringList TYearCycleTransfers::FactuurVerschillen(bool ACarry) {
    const Workbook wb = NextYearWorkBook(dbMaindata, 329);
    const int index = GetSheetIndex(wb, QStringLiteral("Facturen"));
    if (index < 1 || !wb.Worksheets(index).ListObjects().Exists(QStringLiteral("tbl_facturen"))) {
        return {};
    }
    const ListObject table = wb.Worksheets(index).ListObjects().Item(QStringLiteral("tbl_facturen"));
    // The column is looked up by its header and not by a calculated position, so the carried rows
    // are found even when the next year has other cost classes.
    const int overdrachtColumn = ColumnNamed(table, QStringLiteral("Overdracht"));
    if (overdrachtColumn < 1) {
        return {};
    }
    // The carried-over rows of the next year, by invoice: the amount, and each class's part
    // where the columns are this year's classes.
    const QStringList& classes = FContext.Kavels().VarKostKlasse();
    QString mismatch;
    // When the classes do not match, the columns behind the amount cannot be compared one to one,
    // and for each invoice only its total is checked.
    const bool classesMatch = CheckFacturenValidExcelFormat(table, classes, mismatch);
    QMap<QString, Range> rows;
    for (int r = 1; r <= table.ListRows().Count(); ++r) {
        const Range row = table.ListRows().Item(r).Range();
        if (row.Cells(1, overdrachtColumn).Value().ToBool()) {
            // The rows are kept by invoice ID; of two carried rows with the same ID the lower one
            // is kept.
            rows.insert(row.Cells(1, 1).Value().ToString().trimmed(), row);
        }
    }
    QStringList lines;
    for (const TFactuur* factuur : CarriedFacturen()) {
        const QString party = QStringLiteral("Factuur ") + factuur->FactuurID();
        const auto found = rows.constFind(factuur->FactuurID());
        if (found == rows.cend()) {
            lines << FactuurLine(party, FContext, TCarried{factuur->FactuurBedrag(), std::nullopt});
            continue;
        }
        // The row is copied out before remove(), because the iterator is no longer valid once its
        // entry is gone. What is left in the map at the end are rows of invoices that should not
        // be carried.
        const Range row = found.value();
        rows.remove(factuur->FactuurID());
        const TCarried amount{factuur->FactuurBedrag(), row.Cells(1, 9).Value().ToCurrency()};
        if (Differs(amount)) {
            lines << FactuurLine(party, FContext, amount);
        }
        if (!classesMatch) {
            continue;
        }
        // The loop runs one step further than the class list because step 0 is the general share.
        // With two classes it reads columns 11, 12 and 13, and step 2 is named after classes[1].
        for (int i = 0; i <= int(classes.size()); ++i) {
            // An invoice whose distribution is shorter than the class list counts as zero for the
            // classes it lacks.
            const TCarried part{i < int(factuur->KostVerdeling().size()) ? factuur->KostVerdeling()[size_t(i)]
                                                                         : Currency(),
                                row.Cells(1, cFirstClassColumn + i).Value().ToCurrency()};
            if (Differs(part)) {
                lines << FactuurLine(party + QStringLiteral(", kostklasse ") +
                                         (i == 0 ? QStringLiteral("Algemeen") : classes[i - 1]),
                                     FContext, part);
            }
        }
        Currency privateTotal;
        const QString privateText = factuur->PrivateKostverdeling().isEmpty()
                                        ? QString()
                                        : factuur->BuildPrivateKostStr(privateTotal);
        // With three classes this is 11 + 3 + 1 = 15, so the text of the private costs is read
        // from column 16. TransferOverdrachtFacturenToLastBoekjaar comes to the same 15 in its own
        // way.
        const int s = cFirstClassColumn + int(classes.size()) + 1;
        if (privateText.trimmed() != row.Cells(1, s + 1).Value().ToString().trimmed()) {
            lines << party + QStringLiteral(": de private kosten in ") +
                         FContext.ActiveVME()->LastBoekjaar()->BoekJaarAsString(0) + QStringLiteral(" (\"") +
                         row.Cells(1, s + 1).Value().ToString().trimmed() +
                         QStringLiteral("\") zijn niet die van ") +
                         FContext.ActiveBoekjaar()->BoekJaarAsString(0) + QStringLiteral(" (\"") +
                         privateText.trimmed() + QStringLiteral("\").");
        }
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        lines << FactuurLine(QStringLiteral("Factuur ") + it.key(), FContext,
                             TCarried{std::nullopt, it.value().Cells(1, 9).Value().ToCurrency()});
    }
    // The transfer replaces all carried invoices at once, including rows reported above as having
    // no invoice in this year.
    if (ACarry && !lines.isEmpty()) TransferOverdrachtFacturenToLastBoekjaar();
    return lines;
}

// Both the comparison and the transfer take their invoices from here, so they agree on what has to
// be carried. The pointers lead to invoices that stay in the register, so the list may not outlive
// a change there.
std::vector<const TFactuur*> TYearCycleTransfers::CarriedFacturen() const {
    const TFacturen& facturen = FContext.Facturen();
    const TBoekjaar& next = *FContext.ActiveVME()->LastBoekjaar();
    // In the order of insertion at the top: the year's own invoices from the last to the
    // first, then the carried-over ones likewise; so the rows stand as the closing puts
    // them, the carried-over ones first, each part in its own order.
    std::vector<const TFactuur*> carried;
    // Own invoices A, B and carried ones C, D give the list B, A, D, C. Inserted one after the
    // other at the top, they end up in the table as C, D, A, B.
    for (int i = facturen.Count() - 1; i >= 0; --i) {
        carried.push_back(facturen.Factuur(i));
    }
    const auto& overdracht = facturen.OverdrachtFacturen();
    for (int i = overdracht.Count() - 1; i >= 0; --i) {
        carried.push_back(overdracht.Objects(i));
    }
    // Only invoices whose period test against the next year's opening and closing dates succeeds
    // are kept; erase_if leaves their order as it was.
    std::erase_if(carried, [&](const TFactuur* AFactuur) {
        return !IsFactuurInPeriode(*AFactuur, next.OVRDate(), next.AFSDate());
    });
    return carried;
}

// Works in a fixed order: every distribution is checked, the workbook and its columns are checked,
// and only then does the inserter remove the old carried rows and the new ones are written. Each
// refusal thus comes while the next year's table is still untouched.
void TYearCycleTransfers::TransferOverdrachtFacturenToLastBoekjaar() {
    if (!GuardHolds()) {
        return;
    }
    const std::vector<const TFactuur*> carried = CarriedFacturen();
    // A distribution that does not add up stops before anything changed in the next year.
    for (const TFactuur* factuur : carried) {
        if (!factuur->SomVerdelingOk()) {
            throw EMervaloError(
                QStringLiteral(
                    "Error 211: Factuurbedrag en Verdeling van het bedrag stemmen niet overeen! (Factuur ") +
                factuur->FactuurID() + QStringLiteral(")"));
        }
    }

    const Workbook wb = NextYearWorkBook(dbMaindata, 329);
    const int index = GetSheetIndex(wb, QStringLiteral("Facturen"));
    if (index < 1 || !wb.Worksheets(index).ListObjects().Exists(QStringLiteral("tbl_facturen"))) {
        ShowErrorBox(QStringLiteral("Error 764: Tab \"Facturen\" bestaat niet in ") + wb.FullName());
        return;
    }
    const ListObject table = wb.Worksheets(index).ListObjects().Item(QStringLiteral("tbl_facturen"));
    const QStringList& classes = FContext.Kavels().VarKostKlasse();
    // With three classes n is 5, s is 15 and the "Overdracht" column is 21, which is s + 6. The
    // rows written below are s + 15 = 30 columns wide.
    const int n = int(classes.size()) + 2;
    const int s = cFirstClassColumn + n - 1;
    const int overdrachtColumn = cFirstClassColumn + n + 5;
    QString mismatch;
    const bool classesMatch = CheckFacturenValidExcelFormat(table, classes, mismatch);
    // The number of columns is tested before the header is read, so a table that is too narrow is
    // refused without asking for a column it does not have.
    if (!classesMatch || table.ListColumns().Count() < overdrachtColumn ||
        !SameText(table.ListColumns().Item(overdrachtColumn).Name().trimmed(),
                  QStringLiteral("Overdracht"))) {
        // The invoices would land in other classes' columns: nothing is carried, and the
        // user learns why the next year no longer follows.
        ShowErrorBox(
            QStringLiteral("Overgedragen facturen niet bijgewerkt in ") + wb.FullName() +
            QStringLiteral(": de kolommen van tbl_Facturen komen niet overeen met de kostklassen van het "
                           "boekjaar") +
            (classesMatch ? QStringLiteral(" (kolom \"Overdracht\").")
                          : QStringLiteral(" (kostklasse \"") + mismatch + QStringLiteral("\").")));
        return;
    }

    // The constructor deletes the old carried rows at this point. It recognises them by the value
    // in the "Overdracht" column, not by "DVO", and new rows take over the formulas of the row
    // below.
    TTopRowInserter inserter(
        table,
        [overdrachtColumn](const Range& ARow) { return ARow.Cells(1, overdrachtColumn).Value().ToBool(); },
        true);
    VariantArray values(1, s + 15);
    for (const TFactuur* factuur : carried) {
        // The mark for a carried invoice is set on a copy, so the closed year's own invoice does
        // not become a carried one.
        const std::unique_ptr<TFactuur> copy = factuur->Copy();
        copy->SetOverdrachtFactuur(true);
        FillFacturenRow(values, 1, *copy, n - 1);
        const Range row = inserter.InsertTop();
        // The row has just received the values of its neighbour along with the formulas, so each
        // other column has to be written, also when its value is empty. With three classes the
        // columns left alone are 6, 10 and 18.
        for (int c = 1; c <= s + 15; ++c) {
            // The formula columns keep the formulas the row took from the one below.
            if (c != 6 && c != 10 && c != s + 3) {
                row.Cells(1, c).SetValue(values(1, c));
            }
        }
        if (!factuur->Hyperlink().isEmpty()) {
            row.Cells(1, 1).Hyperlinks().Add(factuur->Hyperlink(), QString(), factuur->FactuurID());
        }
        row.Resize(1, 10).Interior().SetColor(cCarriedFill);
        row.Font().SetColor(cCarriedFont);
    }
    // Only now can the old row that was kept as the source of the formulas go; before this point
    // the first inserted row still needed it.
    inserter.Finish();
    FHooks.AddToWorkBookList(wb);
}

// Finds the opening row a settlement may change, or nothing when the owner has no sheet, no rows
// or a first row of another journal. A sheet without exactly one table is reported only when
// ABadSheet is given, and the flag is never set back to false, so the caller has to start it at
// false.
std::optional<Range> TYearCycleTransfers::SettlementRow(const Workbook& AWorkBook, const QString& AEigenaarID,
                                                        bool* ABadSheet) {
    const int index = GetSheetIndex(AWorkBook, AEigenaarID);
    if (index < 1) {
        return std::nullopt;
    }
    const Worksheet sheet = AWorkBook.Worksheets(index);
    if (sheet.ListObjects().Count() != 1) {
        if (ABadSheet) {
            *ABadSheet = true;
            ShowErrorBox(
                QStringLiteral("Tab \"") + sheet.Name() + QStringLiteral("\" in ") + AWorkBook.FullName() +
                QStringLiteral(" bevat niet precies een tabel: de overdracht werd niet bijgewerkt."));
        }
        return std::nullopt;
    }
    const std::optional<Range> first = FirstRow(sheet.ListObjects().Item(1));
    if (!first || !IsSettlementRow(*first)) {
        return std::nullopt;
    }
    return first;
}

// Leaves a call alone when its amount is already right, so the cell beside it keeps its value. A
// changed amount also sets that cell to false. The result tells the caller whether the workbook
// has to be reported.
bool TYearCycleTransfers::WriteCall(const Range& ARow, int ACallColumn, const TEigenaar& AEigenaar) {
    const Currency target = CallTarget(AEigenaar);
    if (ARow.Cells(1, ACallColumn).Value().ToCurrency() == target) {
        return false;
    }
    ARow.Cells(1, ACallColumn).SetValue(Variant(target));
    ARow.Cells(1, ACallColumn + 1).SetValue(Variant(false));
    return true;
}

// Carries the settlement of one owner: his opening row in the payment overview and his call in the
// main data. The result is 1 as soon as his opening row was found, even if its amount was right
// already, and -1 when the guard is down or there is no such row.
int TYearCycleTransfers::TransferAfrekeningToLastBoekjaar(const TEigenaar& AEigenaar) {
    if (!GuardHolds()) {
        return -1;
    }
    int result = -1;
    const Workbook overview = NextYearWorkBook(dbBetalingsOverzicht, 331);
    bool badSheet = false;
    const std::optional<Range> row = SettlementRow(overview, AEigenaar.ID(), &badSheet);
    // A sheet that does not hold exactly one table stops everything for this owner, so his call
    // does not move while his opening stays behind.
    if (badSheet) {
        return result;
    }
    if (row) {
        result = 1;
        const Currency saldo = SettledOpening(AEigenaar);
        if (row->Cells(1, 3).Value().ToCurrency() != saldo) {
            row->Cells(1, 3).SetValue(Variant(saldo));
            FHooks.AddToWorkBookList(overview);
        }
    }

    const Workbook mainData = NextYearWorkBook(dbMaindata, 391);
    const std::optional<ListObject> table = OpvragingTable(mainData);
    if (!table) {
        return result;
    }
    const int index = FContext.Eigenaars().FindIndex(AEigenaar.ID());
    if (index < 0) {
        throw EMervaloError(QStringLiteral("Error 268: Eigenaar ") + AEigenaar.ID() +
                            QStringLiteral(" non existant!"));
    }
    const int r = RowOfOwner(*table, index, AEigenaar.ID());
    // Without a row for this owner in the call table nothing is written, and no row is added for
    // him.
    if (r > 0 && WriteCall(table->ListRows().Item(r).Range(), CallColumn(*table), AEigenaar)) {
        FHooks.AddToWorkBookList(mainData);
    }
    return result;
}

// Does the same for many owners at once, but starts from the sheets and rows of the next year and
// looks up the owner for each. What has no owner in the register is passed over without a message.
void TYearCycleTransfers::TransferAfrekeningenToLastBoekjaar(const QStringList* AEigenaarIDs) {
    if (!GuardHolds()) {
        return;
    }
    const TEigenaars& owners = FContext.Eigenaars();
    // Former owners are taken along whatever the list says, and without a list each owner is. The
    // list therefore only limits the current owners; an empty one leaves just the former owners.
    const auto carried = [&](const TEigenaar& AEigenaar) {
        return AEigenaar.IsExEigenaar() || !AEigenaarIDs ||
               AEigenaarIDs->contains(AEigenaar.ID(), Qt::CaseInsensitive);
    };
    const Workbook overview = NextYearWorkBook(dbBetalingsOverzicht, 334);
    bool written = false;
    for (int i = 1; i <= overview.Worksheets().Count(); ++i) {
        const QString name = overview.Worksheets(i).Name();
        const int index = IsOwnerSheetName(name) ? owners.FindIndex(name) : -1;
        if (index < 0 || !carried(*owners.Eigenaar(index))) {
            continue;
        }
        const TEigenaar& owner = *owners.Eigenaar(index);
        // Without a flag to set, a sheet with no table or several tables is skipped silently, and
        // the other owners are still carried.
        const std::optional<Range> row = SettlementRow(overview, name, nullptr);
        const Currency target = SettledOpening(owner);
        if (row && row->Cells(1, 3).Value().ToCurrency() != target) {
            row->Cells(1, 3).SetValue(Variant(target));
            written = true;
        }
    }
    if (written) {
        FHooks.AddToWorkBookList(overview);
    }

    const Workbook mainData = NextYearWorkBook(dbMaindata, 392);
    const std::optional<ListObject> table = OpvragingTable(mainData);
    if (!table) {
        return;
    }
    const int callColumn = CallColumn(*table);
    // The flag is used again for the second workbook, so it is reset here; otherwise a change in
    // the payment overview would also report the main data.
    written = false;
    for (int r = 1; r <= table->ListRows().Count(); ++r) {
        const Range row = table->ListRows().Item(r).Range();
        const int index = owners.FindIndex(row.Cells(1, 1).Value().ToString().trimmed());
        if (index >= 0 && carried(*owners.Eigenaar(index))) {
            // WriteCall stands before the || on purpose of order: the other way round, the first
            // change would keep it from being called for the rows that follow.
            written = WriteCall(row, callColumn, *owners.Eigenaar(index)) || written;
        }
    }
    if (written) {
        FHooks.AddToWorkBookList(mainData);
    }
}

// No value means the guard is down and nothing was checked, while an empty list means that every
// owner has a sheet in the next year. Callers have to keep these two apart.
std::optional<QStringList> TYearCycleTransfers::CheckEigenaarsNextBoekjaar() {
    if (!GuardHolds()) {
        return std::nullopt;
    }
    const Workbook overview = NextYearWorkBook(dbBetalingsOverzicht, 331);
    QStringList sheets;
    for (int i = 1; i <= overview.Worksheets().Count(); ++i) {
        const QString name = overview.Worksheets(i).Name();
        if (IsOwnerSheetName(name)) {
            sheets << name;
        }
    }
    QStringList missing;
    const TEigenaars& owners = FContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const QString& id = owners.Eigenaar(i)->ID();
        // Case is ignored, so an owner "a01" with a sheet "A01" is not reported as missing.
        if (!sheets.contains(id, Qt::CaseInsensitive)) {
            missing << id;
        }
    }
    return missing;
}
