/*
 * Moves suppliers between the rows of one sheet table and two lists in memory, current and
 * obsolete. Loading fills local lists and hands them over only at the end, with a read-incomplete
 * flag raised on the current list in between; the full save and the single-cell update both look
 * at that flag first and write nothing while it is set. A full save empties the table and writes
 * it back as one block, so the old row order and the rows without a key have to be collected
 * before the delete. Reading, writing and the header check all rest on the same column positions.
 */
#include "Unit_LeveranciersDB.h"

#include "Unit_ExcelConnection.h"
#include "Unit_Leveranciers.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Columns by position.
enum : int {
    // Positions count from 1, and a repeated group has only its first column here. Account k
    // stands in cRekening1 + k - 1, so 5 to 9; phones and mails take two columns per entry, so 19
    // to 28 and 29 to 38. A position changed here must change in LeveranciersHeaders too, and the
    // last one has to equal cLeveranciersColumns, the width of the block that is written.
    cID = 1,
    cNaam = 2,
    cShortRef = 3,
    cBoekingen = 4,
    cRekening1 = 5,
    cZaakvoerder = 10,
    cStraat = 11,
    cNr = 12,
    cBus = 13,
    cPostCode = 14,
    cWoonplaats = 15,
    cLandID = 16,
    cLand = 17,
    cURL = 18,
    cTel1 = 19,
    cMail1 = 29,
    cExtraInfo = 39,
    cSupplierUsed = 40,
    cVMEID = 41,
    cFirstUsed = 42,
    cTarvoRef = 43,
    cRemoved = 44,
    cDateRemoved = 45
};

// Turns one table row into a supplier; ID and reference go in through the constructor, the rest
// through setters. WriteSupplier is its mirror, so a column added to one belongs in the other as
// well.
std::unique_ptr<TLeverancier> ReadSupplier(const TSheetValues& ARows, int ARow) {
    auto text = [&](int AColumn) { return ARows.Text(ARow, AColumn); };
    auto supplier = std::make_unique<TLeverancier>(text(cID), text(cShortRef));
    TLeverancier& s = *supplier;
    s.SetNaam(text(cNaam));
    s.SetBoekingen(text(cBoekingen));
    for (int k = 1; k <= 5; ++k) {
        s.SetRekeningNummer(k, text(cRekening1 + k - 1));
        // Info and number alternate: for k = 3 the phone info is in column 19 + 4 = 23 and the
        // number in 24, the mail info in 33 and the address in 34.
        s.SetTelInfo(k, text(cTel1 + 2 * (k - 1)));
        s.SetTelNummer(k, text(cTel1 + 2 * (k - 1) + 1));
        s.SetMailInfo(k, text(cMail1 + 2 * (k - 1)));
        s.SetMailAddress(k, text(cMail1 + 2 * (k - 1) + 1));
    }
    s.SetZaakvoerder(text(cZaakvoerder));
    s.SetStraat(text(cStraat));
    s.SetNr(text(cNr));
    s.SetBus(text(cBus));
    s.SetPostCode(text(cPostCode));
    s.SetWoonplaats(text(cWoonplaats));
    s.SetLandID(text(cLandID));
    s.SetLand(text(cLand));
    s.SetURL(text(cURL));
    s.SetExtraInfo(text(cExtraInfo));
    s.SetSupplierUsed(ARows.Boolean(ARow, cSupplierUsed));
    // The first-use marks count only for a used supplier: otherwise the cells are not even read
    // and the values become -1 and empty. SupplierUsed must therefore be set before these two
    // lines.
    s.SetVMEID(s.SupplierUsed() ? ARows.Integer(ARow, cVMEID) : -1);
    s.SetFirstUsed(s.SupplierUsed() ? text(cFirstUsed) : QString());
    s.SetTarvoRef(text(cTarvoRef));
    s.SetRemoved(ARows.Boolean(ARow, cRemoved));
    s.SetDateRemoved(ARows.Date(ARow, cDateRemoved));
    return supplier;
}

// Fills row ARow of the array only; the sheet changes when the caller writes the whole block.
void WriteSupplier(VariantArray& ARows, int ARow, const TLeverancier& s) {
    auto put = [&](int AColumn, const Variant& AValue) { ARows(ARow, AColumn) = AValue; };
    put(cID, Variant(s.ID()));
    put(cNaam, Variant(s.Naam()));
    put(cShortRef, Variant(s.ShortRef()));
    put(cBoekingen, Variant(s.Boekingen()));
    for (int k = 1; k <= 5; ++k) {
        put(cRekening1 + k - 1, Variant(s.RekeningNummer(k)));
        put(cTel1 + 2 * (k - 1), Variant(s.TelInfo(k)));
        put(cTel1 + 2 * (k - 1) + 1, Variant(s.TelNummer(k)));
        put(cMail1 + 2 * (k - 1), Variant(s.MailInfo(k)));
        put(cMail1 + 2 * (k - 1) + 1, Variant(s.MailAddress(k)));
    }
    put(cZaakvoerder, Variant(s.Zaakvoerder()));
    put(cStraat, Variant(s.Straat()));
    put(cNr, Variant(s.Nr()));
    put(cBus, Variant(s.Bus()));
    put(cPostCode, Variant(s.PostCode()));
    put(cWoonplaats, Variant(s.Woonplaats()));
    put(cLandID, Variant(s.LandID()));
    put(cLand, Variant(s.Land()));
    put(cURL, Variant(s.URL()));
    put(cExtraInfo, Variant(s.ExtraInfo()));
    put(cSupplierUsed, Variant(s.SupplierUsed()));
    put(cVMEID, Variant(int(s.VMEID())));
    put(cFirstUsed, Variant(s.FirstUsed()));
    put(cTarvoRef, Variant(s.TarvoRef()));
    put(cRemoved, Variant(s.Removed()));
    put(cDateRemoved, DateOrBlank(s.DateRemoved()));
}

// The first booking of a supplier marks the association and year of its first use.
void MarkFirstUse(TLeverancier& ASupplier, const TVME* AVME, const TBoekjaar* AYear) {
    // A supplier already marked keeps its first association and year, however often it is saved
    // later.
    if (ASupplier.SupplierUsed()) return;
    const TBetalingsOverzicht* overview = ASupplier.BetalingsOverzicht();
    if (overview && !overview->IsEmpty() && AVME && AYear) {
        ASupplier.SetSupplierUsed(true);
        ASupplier.SetVMEID(AVME->ID());
        ASupplier.SetFirstUsed(AYear->BoekJaarAsString(1));
    } else {
        // Without bookings, or without an active association or year, the marks go back to the
        // same -1 and empty text that ReadSupplier gives an unused supplier.
        ASupplier.SetVMEID(-1);
        ASupplier.SetFirstUsed(QString());
    }
}

// Hands the sheet back through ASheet because the save needs it beside the table to write its
// block. The result is empty when either of the two is not found.
std::optional<ListObject> SuppliersTable(const Workbook& AWorkBook, std::optional<Worksheet>& ASheet) {
    ASheet = CheckedSheet(AWorkBook, cLeveranciersSheet, QString(), cLeveranciersFileName);
    if (!ASheet) return std::nullopt;
    return CheckedTable(*ASheet, cLeveranciersTable,
                        MissingTableText(cLeveranciersTable, cLeveranciersFileName));
}

} // namespace

// The order must follow the column positions above: 4 + 5 + 9 + 10 + 10 + 7 names make the 45
// columns.
QStringList LeveranciersHeaders() {
    QStringList names = {"ID", "Naam", "ShortRef", "Boekingen"};
    for (int k = 1; k <= 5; ++k)
        names << QStringLiteral("Rekening%1").arg(k);
    names << "Zaakvoerder"
          << "Straat"
          << "Nr"
          << "Bus"
          << "PostCode"
          << "Woonplaats"
          << "LandID"
          << "Land"
          << "URL";
    for (int k = 1; k <= 5; ++k)
        names << QStringLiteral("TelInfo%1").arg(k) << QStringLiteral("TelNummer%1").arg(k);
    for (int k = 1; k <= 5; ++k)
        names << QStringLiteral("MailInfo%1").arg(k) << QStringLiteral("MailAddress%1").arg(k);
    names << "ExtraInfo"
          << "SupplierUsed"
          << "VMEID"
          << "FirstUsed"
          << "TarvoRef"
          << "Removed"
          << "DateRemoved";
    return names;
}

void LoadLeveranciersFromDB(TLeveranciers& ALeveranciers, TLeveranciers& AObsolete, const Workbook& AWorkBook,
                            const TBoekjaar* AActiveBoekjaar) {
    std::optional<Worksheet> sheet;
    const std::optional<ListObject> table = SuppliersTable(AWorkBook, sheet);
    if (!table) return;
    // Until the whole table is read, no save writes this list over its workbook.
    ALeveranciers.SetReadIncomplete(true);
    // The suppliers are read once, at start-up.
    CheckTableHeaders(*table, LeveranciersHeaders(), QStringLiteral("start Mervalo opnieuw"));
    // A table without rows counts as completely read, so the flag is lowered again and a later
    // save is allowed.
    if (!table->HasDataBody()) {
        ALeveranciers.SetReadIncomplete(false);
        return;
    }
    const TSheetValues rows(*table);
    ReportUnkeyedRows(*table, UnkeyedRows(*table, {cID, cShortRef}), QStringLiteral("ID of referentie"));
    TLeveranciers current, obsolete;
    std::vector<std::unique_ptr<TLeverancier>> removedKept;
    for (int r = 1; r <= rows.RowCount(); ++r) {
        // One of the two keys is enough to keep a row; it is skipped only when ID and reference
        // are both blank.
        if (rows.IsBlank(r, cID) && rows.IsBlank(r, cShortRef)) continue;
        std::unique_ptr<TLeverancier> supplier = ReadSupplier(rows, r);
        if (!supplier->Removed()) {
            current.AddLeverancier(std::move(supplier));
        } else if (!AActiveBoekjaar || AActiveBoekjaar->DateInBoekjaar(supplier->DateRemoved())) {
            // Held back until all rows are read, since a current supplier with the same reference
            // may stand further down the table.
            removedKept.push_back(std::move(supplier));
        } else {
            obsolete.AddLeverancier(std::move(supplier));
        }
    }
    // References are unique among current suppliers only: a removed supplier whose
    // reference was taken again leaves it to the current one and is obsolete.
    for (std::unique_ptr<TLeverancier>& supplier : removedKept) {
        int index = -1;
        // Looked up before the move below, while the supplier still owns its reference. The search
        // runs in the list this loop itself is filling.
        const bool taken = current.FindShortName(supplier->ShortRef(), index);
        (taken ? obsolete : current).AddLeverancier(std::move(supplier));
    }
    current.SortOnReference();
    ReplaceEntries(ALeveranciers, current);
    ReplaceEntries(AObsolete, obsolete);
    // An exception anywhere above skips this line, so the flag stays up and keeps a partial read
    // from being saved.
    ALeveranciers.SetReadIncomplete(false);
}

bool SaveLeveranciersToDB(TWorkBookSlots& AWorkBooks, Workbook& AWorkBook, bool ASave,
                          TTableDBHooks& AHooks) {
    const TModelContext& context = AWorkBooks.Context();
    if (context.Leveranciers().ReadIncomplete()) {
        ShowErrorBox(cLeveranciersFileName + QStringLiteral(" was not read completely: the suppliers are not "
                                                            "written over it.\rData could not be saved."));
        return false;
    }
    std::optional<Worksheet> sheet;
    const std::optional<ListObject> table = SuppliersTable(AWorkBook, sheet);
    if (!table) return false;
    // Copied out before the table is emptied; these rows belong to no supplier in memory and are
    // put back below the suppliers at the end.
    const VariantArray unkeyed = RowsOf(*table, UnkeyedRows(*table, {cID, cShortRef}));
    // The suppliers keep the rows they had, in the order of the table; new ones follow,
    // current ones before removed ones.
    QHash<QString, int> rowOfID;
    if (table->HasDataBody()) {
        const VariantArray ids = table->DataBodyRange().Columns(cID).Values();
        for (int r = 1; r <= ids.RowCount(); ++r) {
            // Trimmed and case-folded, exactly as in the look-up below. When an ID occurs twice
            // the later row replaces the earlier one in the map.
            rowOfID.insert(ids(r, 1).ToString().trimmed().toCaseFolded(), r);
        }
    }
    DeleteDataBody(*table);
    AHooks.ProgressStep();

    const TLeveranciers* lists[] = {&context.Leveranciers(), &context.ObsoleteLeveranciers()};
    std::vector<std::pair<int, TLeverancier*>> ordered;
    for (const TLeveranciers* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            TLeverancier* supplier = list->Leverancier(i);
            // 0 means that the ID was not in the table. It then gets the largest int as its sort
            // key: suppliers with rows 3, none and 1 come out as 1, 3, new.
            const int was = rowOfID.value(supplier->ID().trimmed().toCaseFolded(), 0);
            ordered.emplace_back(was > 0 ? was : std::numeric_limits<int>::max(), supplier);
        }
    }
    // All new suppliers share one key, so only a stable sort keeps them in list order, current
    // before obsolete.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    VariantArray block(int(ordered.size()), cLeveranciersColumns);
    int row = 0;
    for (const auto& [was, supplier] : ordered) {
        // Has to come before WriteSupplier, so that the row carries the marks just set in memory.
        MarkFirstUse(*supplier, context.ActiveVME(), context.ActiveBoekjaar());
        WriteSupplier(block, ++row, *supplier);
    }
    // The 2 is the sheet row of the table's header.
    WriteTableBlock(*sheet, *table, 2, WithRowsBelow(block, unkeyed));
    AHooks.ProgressStep();

    if (ASave) {
        AWorkBooks.SaveWBToCloudFolder(AWorkBook, AWorkBooks.Folders().GetFullDBPath(dbLeveranciers));
        AWorkBooks.OpenLeveranciersWorkBook();
    } else {
        AHooks.AddToWorkBookList(AWorkBook);
    }
    return true;
}

// Changes the one bookings cell of a supplier without rewriting the table, opening the workbook
// into its slot first when it is not open.
void TWorkBookSlots::UpdateLeveranciersBoekingenDB(const QString& AID, const QString& ABoekingen) {
    // A table the program could not read is not written to, not even one cell.
    if (FContext.Leveranciers().ReadIncomplete()) return;
    if (!WorkBookIsOpen(FExcel, FWB_Leveranciers.WB)) {
        const QString path = FFolders.GetFullDBPath(dbLeveranciers);
        FWB_Leveranciers = {OpenData(path), path};
    }
    std::optional<Worksheet> sheet;
    const std::optional<ListObject> table = SuppliersTable(FWB_Leveranciers.WB, sheet);
    if (!table || !table->HasDataBody()) return;
    const Range body = table->DataBodyRange();
    const VariantArray ids = body.Columns(cID).Values();
    for (int r = 1; r <= ids.RowCount(); ++r) {
        if (SameText(ids(r, 1).ToString(), AID)) {
            // Only the first matching row is written. The workbook is listed as modified only
            // then; an unknown ID changes nothing.
            body.Cells(r, cBoekingen).SetValue(Variant(ABoekingen));
            AddToWorkBookList(FWB_Leveranciers.WB);
            return;
        }
    }
}
