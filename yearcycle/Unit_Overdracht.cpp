#include "Unit_Overdracht.h"

#include "Unit_Eigenaars.h"
#include "Unit_ExcelConnection.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_OverdrachtData.h"
#include "Unit_RekeningList.h"
#include "Unit_StrCompare.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"
#include "Unit_VoorlopigeAfsluiting.h"
#include "Unit_WorkBooks.h"

#include <QFileInfo>
#include <optional>

namespace {

bool FirstColumnIsDVO(const Range& ARow) {
    return SameText(ARow.Cells(1, 1).Value().ToString().trimmed(), QStringLiteral("DVO"));
}

// Table "tbl_" + ASheet of sheet ASheet (case ignored); without it the numbered
// missing-sheet box is shown and the table is left alone.
std::optional<ListObject> NamedTable(const Workbook& AWorkBook, const QString& ASheet, const QString& ANumber) {
    const QString name = QStringLiteral("tbl_") + ASheet;
    const int index = GetSheetIndex(AWorkBook, ASheet);
    if (index < 1 || !AWorkBook.Worksheets(index).ListObjects().Exists(name)) {
        ShowErrorBox(QStringLiteral("Error ") + ANumber + QStringLiteral(": Tab \"") + ASheet +
                     QStringLiteral("\" bestaat niet in ") + AWorkBook.FullName());
        return std::nullopt;
    }
    return AWorkBook.Worksheets(index).ListObjects().Item(name);
}

// The first table of the sheet of that name (case ignored); none without such a sheet.
std::optional<ListObject> SheetTable(const Workbook& AWorkBook, const QString& ASheet) {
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

} // namespace

bool CheckBalansenOverdrachtOk(TModelContext& AContext, const Workbook& ANextBetalingsOverzicht,
                               QString& AErrEigenaarID) {
    AErrEigenaarID.clear();
    TOverdrachtData closing;
    CalculateOverdrachtData(AContext, closing);
    const TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        const QString id = owners.Eigenaar(i)->ID();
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

TTopRowInserter::TTopRowInserter(const ListObject& ATable, bool (*AIsCarryOver)(const Range&), bool AWithFormulas)
    : FTable(ATable), FWithFormulas(AWithFormulas) {
    while (FTable.ListRows().Count() > 0) {
        const Range first = FTable.ListRows().Item(1).Range();
        if (!AIsCarryOver(first)) {
            break;
        }
        if (FTable.ListRows().Count() == 1) {
            first.ClearContents();
            FCleared = true;
            break;
        }
        FTable.ListRows().Item(1).Delete();
    }
}

Range TTopRowInserter::InsertTop() {
    const Range row = FTable.ListRows().Add(1).Range();
    if (FTable.ListRows().Count() == 1) {
        row.ClearFormats();
    } else {
        const Range below = FTable.ListRows().Item(2).Range();
        below.Copy(row, Range::xlPasteFormats);
        if (FWithFormulas) {
            below.Copy(row, Range::xlPasteFormulas);
        }
    }
    return row;
}

void TTopRowInserter::Finish() {
    const int count = FTable.ListRows().Count();
    if (FCleared && count > 1) {
        FTable.ListRows().Item(count).Delete();
    }
    FCleared = false;
}

bool TYearCycleTransfers::GuardHolds() const {
    const TVME* vme = FContext.ActiveVME();
    const TBoekjaar* year = FContext.ActiveBoekjaar();
    if (!vme || !year || !year->VoorlopigeAfsluiting() || year->DefinitieveAfsluiting()) {
        return false;
    }
    return vme->IndexOfBoekjaar(year) + 1 == vme->AantalBoekjaren() - 1;
}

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
    default:
        slot = &FSlots.FWB_BetalingsOverzicht[0];
        id = 3;
        break;
    }
    if (WorkBookIsOpen(FSlots.Excel(), slot->WB)) {
        return slot->WB;
    }
    const TVME* vme = FContext.ActiveVME();
    const QString path = FSlots.Folders().GetFullDBPath(AKind, vme, vme->LastBoekjaar());
    if (!QFileInfo::exists(path)) {
        throw EMervaloError(QStringLiteral("Error %1: ").arg(AErrorNumber) + path + QStringLiteral(" does not exist!"));
    }
    slot->DBPath = path;
    FSlots.ReOpenWorkBook(id, path);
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

bool TYearCycleTransfers::OverdrachtEigenaarsChanged(const TOverdrachtData& ANew, const TOverdrachtData* AOld) {
    if (!GuardHolds()) {
        return false;
    }
    return !AOld || ::OverdrachtEigenaarsChanged(ANew, *AOld);
}

bool TYearCycleTransfers::CompareOverdrachtLeveranciers(const TOverdrachtData& ANew, const TOverdrachtData* AOld) {
    return !GuardHolds() || (AOld && ::CompareOverdrachtLeveranciers(ANew, *AOld));
}

bool TYearCycleTransfers::CompareOverdrachtGrootboek(const TOverdrachtData& ANew, const TOverdrachtData* AOld) {
    return !GuardHolds() || (AOld && ::CompareOverdrachtGrootboek(ANew, *AOld));
}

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
        if (snapshot && snapshot->EigenaarsSaldo().value(key) == amount) {
            continue;
        }
        QString sheet = key;
        if (snapshot && snapshot->EigenaarIDs() && snapshot->EigenaarIDs()->contains(key)) {
            sheet = snapshot->EigenaarIDs()->value(key);
        }
        const std::optional<ListObject> table = SheetTable(wb, sheet);
        if (!table) {
            continue;
        }
        const std::optional<Range> first = FirstRow(*table);
        if (!first || !FirstColumnIsDVO(*first)) {
            continue;
        }
        const Range& row = *first;
        if (row.Cells(1, 3).Value().ToCurrency() != amount) {
            row.Cells(1, 3).SetValue(Variant(amount));
            const int ownerIndex = FContext.Eigenaars().FindIndex(key);
            const TEigenaar* owner = ownerIndex >= 0 ? FContext.Eigenaars().Eigenaar(ownerIndex) : nullptr;
            if (owner && owner->IsExEigenaar()) {
                row.Cells(1, 9).SetValue(Variant(amount.IsZero() ? QStringLiteral("Afrekening voldaan")
                                                                 : QStringLiteral("Afrekening nog te voldoen")));
            }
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

void TYearCycleTransfers::TransferLeveranciersBalansenToLastBoekjaar(const TOverdrachtData& AData) {
    (void)AData;
    if (!GuardHolds()) {
        return;
    }
    const Workbook wb = NextYearWorkBook(dbBetalingsOverzicht, 334);
    const std::optional<ListObject> found = NamedTable(wb, QStringLiteral("Leveranciers"), QStringLiteral("471"));
    if (!found) {
        return;
    }
    const ListObject& table = *found;
    const TBoekjaar& closed = *FContext.ActiveBoekjaar();
    const TBoekjaar& next = *FContext.ActiveVME()->LastBoekjaar();
    const QString omschrijving = QStringLiteral("Openstaand bedrag boekjaar ") + DatumToStr(closed.OVRDate()) +
                                 QStringLiteral(" - ") + DatumToStr(closed.AFSDate());
    const QString mededeling = QStringLiteral("Balans leverancier op ") + DatumToStr(closed.AFSDate());
    TTopRowInserter inserter(table, FirstColumnIsDVO, false);
    const TLeveranciers& suppliers = FContext.Leveranciers();
    TOverdrachtData* snapshot = FContext.OverdrachtBalans();
    if (snapshot) {
        snapshot->LeveranciersSaldo().clear();
    }
    for (int i = suppliers.Count() - 1; i >= 0; --i) {
        const TLeverancier& supplier = *suppliers.Leverancier(i);
        const Currency balans = supplier.BetalingsOverzicht() ? supplier.Balans() : Currency();
        if (balans.IsZero()) {
            continue;
        }
        const Range row = inserter.InsertTop();
        const Variant values[] = {Variant("DVO"), Variant::FromDate(next.OVRDate()), Variant(balans),
                                  Variant(omschrijving), Variant(QString()), Variant(supplier.ShortRef()),
                                  Variant(QString()), Variant(mededeling), Variant(supplier.ID()),
                                  Variant(QString()), Variant(0), Variant(0), Variant(int(tOverdracht))};
        for (int c = 0; c < 13; ++c) {
            row.Cells(1, c + 1).SetValue(values[c]);
        }
        if (snapshot && !supplier.BetalingsOverzicht()->IsEmpty()) {
            snapshot->LeveranciersSaldo().insert(supplier.ID(), balans);
        }
    }
    inserter.Finish();
    FHooks.AddToWorkBookList(wb);
}

void TYearCycleTransfers::TransferGrootBoekBalansenToLastBoekjaar(const TOverdrachtData& AData) {
    (void)AData;
    if (!GuardHolds()) {
        return;
    }
    const Workbook wb = NextYearWorkBook(dbBetalingsOverzicht, 334);
    const std::optional<ListObject> found = NamedTable(wb, QStringLiteral("GrootBoek"), QStringLiteral("764"));
    if (!found) {
        return;
    }
    const ListObject& table = *found;
    const TBoekjaar& closed = *FContext.ActiveBoekjaar();
    const TBoekjaar& next = *FContext.ActiveVME()->LastBoekjaar();
    const QString omschrijving = QStringLiteral("Stand Rekening einde boekjaar ") + DatumToStr(closed.OVRDate()) +
                                 QStringLiteral("-") + DatumToStr(closed.AFSDate());
    const QString mededeling = QStringLiteral("Balans Grootboek Rekening op ") + DatumToStr(closed.AFSDate());
    TTopRowInserter inserter(table, FirstColumnIsDVO, false);
    const TGrootBoekList& ledger = FContext.GrootBoekList();
    TOverdrachtData* snapshot = FContext.OverdrachtBalans();
    if (snapshot) {
        snapshot->GrootBoekSaldo().clear();
    }
    for (int i = ledger.Count() - 1; i >= 0; --i) {
        const TGrootBoekRekening* account = ledger.BetalingsInfo(i);
        const Currency balans = account ? account->Balans() : Currency();
        if (snapshot) {
            snapshot->GrootBoekSaldo().insert(ledger.Strings(i), balans);
        }
        if (balans.IsZero()) {
            continue;
        }
        const Range row = inserter.InsertTop();
        const Variant values[] = {Variant("DVO"),         Variant::FromDate(next.OVRDate()), Variant(balans),
                                  Variant(omschrijving),  Variant(mededeling),                Variant(ledger.Strings(i)),
                                  Variant(QString()),     Variant(0),                         Variant(0),
                                  Variant(int(tOverdracht))};
        for (int c = 0; c < 10; ++c) {
            row.Cells(1, c + 1).SetValue(values[c]);
        }
    }
    inserter.Finish();
    FHooks.AddToWorkBookList(wb);
}

void TYearCycleTransfers::TransferRekeningToLastBoekjaar(TTypeRekening ARekening, const TOverdrachtData& AData) {
    (void)AData;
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
