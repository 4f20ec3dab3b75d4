/*
 * Moves the payment lines of owners, suppliers and ledger accounts between the model and an Excel
 * workbook with one sheet per owner and one each for suppliers and ledger. Loading collects all
 * lines in local holders first and replaces the overviews only after the last sheet was read.
 * Saving first brings the set of owner sheets and the index in line with the owners, then writes
 * owners, suppliers and ledger in that order. Both directions rely on the same fixed columns, and
 * the carried-over opening line of an owner travels as his first row.
 */
#include "Unit_BetalingsOverzichtDB.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace {

const QString cIndex = QStringLiteral("Index");
const QString cTemplate = QStringLiteral("Template");
const QString cLeveranciers = QStringLiteral("Leveranciers");
const QString cGrootBoek = QStringLiteral("GrootBoek");
// Each table has its headers in row 4 and its first line in row 5. The read loops start there, and
// the links in the index point to A5, so a move of the tables has to be made in all three places.
constexpr int cOverzichtHeaderRow = 4;
constexpr int cFirstRow = 5;
constexpr int cOwnerColumns = 12;
constexpr int cSupplierColumns = 13;
constexpr int cLedgerColumns = 10;
// The order of these names is the column order that the reading and writing code addresses by
// number. A column added or moved here also changes the column count above, the numbers in the
// read loop and those in the matching fill code.
const QStringList cOwnerOverzichtHeaders = {"Dagboek",    "Datum",     "Bedrag",     "Omschrijving",
                                            "Referentie", "Naam",      "RekeningNr", "Mededeling",
                                            "Info",       "Afpunting", "DocNr",      "Type"};
const QStringList cSupplierHeaders = {"Dagboek",   "Datum",      "Bedrag",     "Omschrijving",   "Referentie",
                                      "Naam",      "RekeningNr", "Mededeling", "Leverancier ID", "Info",
                                      "Afpunting", "DocNr",      "Type"};
const QStringList cLedgerHeaders = {"Dagboek", "Datum", "Bedrag",    "Omschrijving", "Mededeling",
                                    "MAR",     "Info",  "Afpunting", "DocNr",        "Type"};

using TLines = std::vector<std::unique_ptr<TBetalingsInfo>>;

// Cell D1 of the index sheet, written by the save and read by HoldsCallMarks.
constexpr int cCallMarksRow = 1;
constexpr int cCallMarksColumn = 4;

bool IsOneOf(const QString& AName, std::initializer_list<const char*> ANames) {
    return std::any_of(ANames.begin(), ANames.end(),
                       [&](const char* n) { return SameText(AName, QLatin1String(n)); });
}

QString JournalCode(const TBetalingsInfo& ALine) {
    // A line may have no journal; its code is then an empty text instead of a call through a null
    // pointer.
    return ALine.Dagboek() ? ALine.Dagboek()->Dagboek() : QString();
}

// The fields every layout shares: journal, date, amount, description.
void ReadCommon(const TModelContext& AContext, const TSheetValues& AValues, int ARow, TBetalingsInfo& ALine) {
    ALine.SetDagboek(AContext.Dagboeken().FindDagBoek(AValues.Trimmed(ARow, 1)));
    ALine.SetDatum(AValues.Date(ARow, 2));
    ALine.SetBedrag(AValues.Amount(ARow, 3));
    ALine.SetOmschrijving(AValues.Text(ARow, 4));
}

void WriteCommon(VariantArray& ABlock, int ARow, const TBetalingsInfo& ALine) {
    ABlock(ARow, 1) = Variant(JournalCode(ALine));
    ABlock(ARow, 2) = DateValue(ALine.Datum());
    ABlock(ARow, 3) = Variant(ALine.Bedrag());
    ABlock(ARow, 4) = Variant(ALine.Omschrijving());
}

// What one owner's sheet gave, held apart until the other sheets were read too. Owner points into
// the context and is not owned; the lines are owned here until the load moves them into the
// overview.
struct TOwnerRead {
    TEigenaar* Owner;
    std::unique_ptr<TBetalingsInfo> Opening; // nullptr when row 5 is no opening line
    TLines Lines;
};

TOwnerRead ReadOwnerSheet(const TModelContext& AContext, TEigenaar& AOwner, const TSheetValues& AValues) {
    TOwnerRead read{&AOwner, nullptr, {}};
    for (int row = cFirstRow; row <= AValues.RowCount(); ++row) {
        // A row with an empty first column is taken as no line, wherever it stands, and reading
        // goes on below it.
        if (AValues.IsBlank(row, 1)) {
            continue;
        }
        const TTypeVerrichting type = TypeVerrichtingFromInt(AValues.Integer(row, 12));
        auto line = std::make_unique<TBetalingsInfo>();
        ReadCommon(AContext, AValues, row, *line);
        line->SetReferentie(AValues.Text(row, 5));
        line->SetNaam(AValues.Text(row, 6));
        line->SetRekeningNr(AValues.Text(row, 7));
        line->SetMededeling(AValues.Text(row, 8));
        line->SetInfo(AValues.Text(row, 9));
        line->SetAfpunting(AValues.Integer(row, 10));
        line->SetDocNr(AValues.Integer(row, 11));
        line->SetTypeVerrichting(type);
        // Four things make a row the opening line: it is the first data row, its type is
        // tOverdracht, its journal reads DVO, and the owner has an object to receive it. The last
        // test matters because the load later assigns through that pointer. A row that misses one
        // of them stays an ordinary line, so nothing read is dropped.
        if (row == cFirstRow && type == tOverdracht && AValues.Trimmed(row, 1) == QLatin1String("DVO") &&
            AOwner.OverdrachtVorigBoekjaar()) {
            read.Opening = std::move(line);
        } else {
            read.Lines.push_back(std::move(line));
        }
    }
    return read;
}

// Writes the columns in the numbering ReadOwnerSheet uses, with the type as its integer value. The
// save uses it for the opening line as well as for the ordinary ones, so both have the same
// layout.
void FillOwnerRow(VariantArray& ABlock, int ARow, const TBetalingsInfo& ALine) {
    WriteCommon(ABlock, ARow, ALine);
    ABlock(ARow, 5) = Variant(ALine.Referentie());
    ABlock(ARow, 6) = Variant(ALine.Naam());
    ABlock(ARow, 7) = Variant(ALine.RekeningNr());
    ABlock(ARow, 8) = Variant(ALine.Mededeling());
    ABlock(ARow, 9) = Variant(ALine.Info());
    ABlock(ARow, 10) = Variant(ALine.Afpunting());
    ABlock(ARow, 11) = Variant(ALine.DocNr());
    ABlock(ARow, 12) = Variant(int(ALine.TypeVerrichting()));
}

// An owner ID names a sheet of its own only when it is a valid sheet name that no other
// owner, and no sheet the workbook keeps for itself, shares without regard to case.
bool CheckOwnerSheetNames(const TEigenaars& AEigenaars, const QString& AFileName) {
    // Excel refuses these characters in a sheet name, as well as names longer than 31 characters
    // or with an apostrophe at either end. An ID such as "A/1" is therefore reported here, before
    // a sheet would have to be renamed to it.
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    QHash<QString, QString> seen;
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        const QString id = AEigenaars.Strings(i);
        const bool badChar = std::any_of(id.begin(), id.end(), [](QChar c) { return forbidden.contains(c); });
        if (id.trimmed().isEmpty() || id.size() > 31 || badChar || id.startsWith(QLatin1Char('\'')) ||
            id.endsWith(QLatin1Char('\'')) ||
            IsOneOf(id, {"Index", "Leveranciers", "GrootBoek", "Template", "Onbekend"})) {
            ShowErrorBox(QStringLiteral("Error: Eigenaar ID \"") + id +
                         QStringLiteral("\" kan geen tabblad zijn in ") + AFileName +
                         QStringLiteral("\rData could not be saved."));
            return false;
        }
        // Excel treats sheet names that differ only in case as the same, so the folded ID is the
        // key and the ID as written is the value. With "a1" and "A1" in the list, the second finds
        // the first and the message can show both spellings.
        const QString folded = id.toCaseFolded();
        const auto other = seen.constFind(folded);
        if (other != seen.constEnd()) {
            ShowErrorBox(QStringLiteral("Error: Eigenaar ID \"") + *other + QStringLiteral("\" en \"") + id +
                         QStringLiteral("\" verschillen enkel in hoofdletters en delen een tabblad in ") +
                         AFileName + QStringLiteral("\rData could not be saved."));
            return false;
        }
        seen.insert(folded, id);
    }
    return true;
}

std::optional<std::pair<Worksheet, ListObject>>
SheetAndTable(const Workbook& AWorkBook, const QString& ASheet, const QString& ATableName,
              const QString& AMissingTable, const QString& AFileName) {
    // Either both the sheet and its table come back or nothing does. A missing sheet is reported
    // here, while the text for a missing table is handed to CheckedTable; the callers only have to
    // stop on an empty answer.
    if (!AWorkBook.Worksheets().Exists(ASheet)) {
        ShowErrorBox(QStringLiteral("Error: ") + MissingSheetText(ASheet, AFileName));
        return std::nullopt;
    }
    const Worksheet sheet = AWorkBook.Worksheets(ASheet);
    const auto table = CheckedTable(sheet, ATableName, AMissingTable);
    if (!table) {
        return std::nullopt;
    }
    return std::make_pair(sheet, *table);
}

void WriteLines(const Worksheet& ASheet, const ListObject& ATable, const VariantArray& ABlock) {
    // The old rows go before the new block is written, since the new list can be shorter than the
    // one in the table.
    DeleteDataBody(ATable);
    WriteTableBlock(ASheet, ATable, cOverzichtHeaderRow, ABlock);
}

// Lines with the ID of the party they belong to (a supplier or a ledger account).
using TOwnedLines = std::vector<std::pair<QString, const TBetalingsInfo*>>;
using TFillOwnedLine = std::function<void(VariantArray&, int, const QString&, const TBetalingsInfo&)>;

// Writes the lines in the one order of payment lines: the shared first columns, then
// the table's own through AFill.
void WriteSortedLines(const std::pair<Worksheet, ListObject>& ATable, TOwnedLines ALines, int AColumns,
                      const TFillOwnedLine& AFill) {
    // ALines is a copy of pointers, so sorting it leaves the order in the overviews untouched. The
    // stable sort keeps lines that compare equal in the order they were collected, so the same
    // data gives the same sheet at each save.
    std::stable_sort(ALines.begin(), ALines.end(), [](const auto& A, const auto& B) {
        return CompareBetalingsInfo(A.second, B.second) < 0;
    });
    VariantArray block(int(ALines.size()), AColumns);
    for (size_t i = 0; i < ALines.size(); ++i) {
        // The block counts its rows from 1 and the vector from 0.
        const int r = int(i) + 1;
        WriteCommon(block, r, *ALines[i].second);
        AFill(block, r, ALines[i].first, *ALines[i].second);
    }
    WriteLines(ATable.first, ATable.second, block);
}

} // namespace

// This text is stored in workbooks and compared in full, case included. After a change to it,
// HoldsCallMarks would answer false for books that were marked with the old wording.
const QString cCallMarksFact = QStringLiteral("Betalingen afgepunt per opvraging");

// Tells whether a save by SaveBetalingsOverzichtToWorkBook marked this workbook. Without an index
// sheet the answer is false and the cell is not touched.
bool HoldsCallMarks(const Workbook& AWorkBook) {
    const Sheets sheets = AWorkBook.Worksheets();
    return sheets.Exists(cIndex) &&
           sheets.Item(cIndex).Cells(cCallMarksRow, cCallMarksColumn).Value().ToString() == cCallMarksFact;
}

// Works in two phases so that an exception while reading, such as the one for an unknown supplier,
// leaves the overviews in the context as they were. New checks that can throw belong in the first
// phase, before the owners' overviews are cleared.
void LoadBetalingsOverzichtFromDB(TModelContext& AContext, const Workbook& AWorkBook) {
    const TLeveranciers& suppliers = AContext.Leveranciers();
    const Sheets sheets = AWorkBook.Worksheets();
    const TEigenaars& eigenaars = AContext.Eigenaars();

    std::vector<TOwnerRead> owners;
    for (int i = 0; i < eigenaars.Count(); ++i) {
        TEigenaar& owner = *eigenaars.Eigenaar(i);
        if (sheets.Exists(owner.ID())) {
            const Worksheet sheet = sheets.Item(owner.ID());
            // An owner's sheet holds one table, named as its copy of the model sheet was;
            // what stands below it is no payment line.
            QString table;
            if (sheet.ListObjects().Count() > 0) {
                CheckTableHeaders(sheet.ListObjects().Item(1), cOwnerOverzichtHeaders);
                table = sheet.ListObjects().Item(1).Name();
            }
            owners.push_back(ReadOwnerSheet(AContext, owner, TSheetValues(sheet, table)));
        } else {
            // An owner without a sheet still gets an entry, with no lines, so the second phase
            // empties his overview too instead of leaving old lines in it.
            owners.push_back(TOwnerRead{&owner, nullptr, {}});
        }
    }

    const bool hasSuppliers = sheets.Exists(cLeveranciers);
    std::vector<std::pair<TLeverancier*, std::unique_ptr<TBetalingsInfo>>> supplierLines;
    if (hasSuppliers) {
        CheckTableHeaders(sheets.Item(cLeveranciers), QStringLiteral("tbl_Leveranciers"), cSupplierHeaders);
        const TSheetValues values(sheets.Item(cLeveranciers), QStringLiteral("tbl_Leveranciers"));
        for (int row = cFirstRow; row <= values.RowCount(); ++row) {
            const QString id = values.Trimmed(row, 9);
            if (id.isEmpty()) {
                continue;
            }
            TLeverancier* supplier = suppliers.Supplier(id);
            // An unknown supplier stops the load, unlike an unknown ledger account further down. A
            // supplier that has no overview counts as unknown here, because the second phase adds
            // the line through that pointer.
            if (!supplier || !supplier->BetalingsOverzicht()) {
                throw EMervaloError(QStringLiteral("Error 518: Error in ") + cBetalingsOverzichtFileName +
                                    QStringLiteral(": Leverancier \"") + id +
                                    QStringLiteral("\" is onbekend! \r") + values.Place(row, 9));
            }
            auto line = std::make_unique<TBetalingsInfo>();
            ReadCommon(AContext, values, row, *line);
            line->SetReferentie(values.Text(row, 5));
            line->SetNaam(values.Text(row, 6));
            line->SetRekeningNr(values.Text(row, 7));
            line->SetMededeling(values.Text(row, 8));
            line->SetInfo(values.Text(row, 10));
            line->SetAfpunting(values.Integer(row, 11));
            line->SetDocNr(values.Integer(row, 12));
            line->SetTypeVerrichting(TypeVerrichtingFromInt(values.Integer(row, 13)));
            supplierLines.emplace_back(supplier, std::move(line));
        }
    }

    const bool hasLedger = sheets.Exists(cGrootBoek);
    TGrootBoekList ledger;
    // An account the chart does not hold (an older year, a hand edit) is reported once,
    // where it was first met; its lines are read under that number all the same, so the
    // association opens and the account can be added to the chart again.
    QStringList unknown;
    if (hasLedger) {
        CheckTableHeaders(sheets.Item(cGrootBoek), QStringLiteral("tbl_GrootBoek"), cLedgerHeaders);
        const TSheetValues values(sheets.Item(cGrootBoek), QStringLiteral("tbl_GrootBoek"));
        for (int row = cFirstRow; row <= values.RowCount(); ++row) {
            const QString account = values.Trimmed(row, 6);
            if (account.isEmpty()) {
                continue;
            }
            // The second test looks in the list being built. Once the first line of an unknown
            // account has been added there, its later lines are no longer reported: three rows
            // with the same unknown account give one message, with the place of the first.
            if (!AContext.MARList().MAR(account) && ledger.FindIndex(account) < 0) {
                unknown << QStringLiteral("Grootboek Rekening \"") + account +
                               QStringLiteral("\" is niet gedefinieerd! ") + values.Place(row, 6);
            }
            auto line = std::make_unique<TBetalingsInfo>();
            ReadCommon(AContext, values, row, *line);
            line->SetMededeling(values.Text(row, 5));
            line->SetInfo(values.Text(row, 7));
            line->SetAfpunting(values.Integer(row, 8));
            line->SetDocNr(values.Integer(row, 9));
            line->SetTypeVerrichting(TypeVerrichtingFromInt(values.Integer(row, 10)));
            line->SetMAR(account);
            ledger.AddBoeking(account, std::move(line));
        }
    }

    // Everything was read: now the overviews change.
    for (TOwnerRead& read : owners) {
        read.Owner->BetalingsOverzicht().Clear();
        // The values are copied into the object the owner already has, so it stays the same
        // object. When no opening line was read, its present content is kept.
        if (read.Opening) {
            *read.Owner->OverdrachtVorigBoekjaar() = *read.Opening;
        }
        for (auto& line : read.Lines) {
            read.Owner->BetalingsOverzicht().Add(std::move(line));
        }
    }
    // All supplier overviews are emptied before the lines are added, which also clears suppliers
    // that no longer appear on the sheet. When the sheet is absent, the supplier overviews stay as
    // they were and only a warning is shown.
    if (hasSuppliers) {
        for (int i = 0; i < suppliers.Count(); ++i) {
            if (TBetalingsOverzicht* overzicht = suppliers.Leverancier(i)->BetalingsOverzicht()) {
                overzicht->Clear();
            }
        }
        for (auto& [supplier, line] : supplierLines) {
            supplier->BetalingsOverzicht()->Add(std::move(line));
        }
    } else {
        ShowWarningBox(QStringLiteral("Warning: ") +
                       MissingSheetText(cLeveranciers, cBetalingsOverzichtFileName));
    }
    if (hasLedger) {
        // The ledger is replaced only when its sheet was there; otherwise the bookings in the
        // context remain. The unknown accounts are shown after the replacement, when their lines
        // can already be found under those numbers.
        ReplaceEntries(AContext.GrootBoekList(), ledger);
        if (!unknown.isEmpty()) {
            ShowWarningBox(unknown.join(QLatin1Char('\r')) +
                           (unknown.size() == 1
                                ? QStringLiteral("\rDe lijnen staan onder dit nummer; voeg de "
                                                 "rekening toe in het Rekeningstelsel.")
                                : QStringLiteral("\rDe lijnen staan onder deze nummers; voeg de "
                                                 "rekeningen toe in het Rekeningstelsel.")));
        }
    } else {
        ShowErrorBox(QStringLiteral("Error: ") + MissingSheetText(cGrootBoek, cBetalingsOverzichtFileName));
    }
}

// Makes the sheets follow the owner list: sheets of IDs no longer in it are deleted, missing ones
// are copied from the model sheet, and the index table is rebuilt from the result. The checks that
// answer false come before the first deletion, so a refusal leaves the workbook unchanged.
bool UpdateBetalingsOverzichtIndex(TModelContext& AContext, const Workbook& AWorkBook,
                                   const QString& AFileName, TTableDBHooks& AHooks) {
    const Sheets sheets = AWorkBook.Worksheets();
    if (!sheets.Exists(cIndex) || sheets.Item(cIndex).Name() != cIndex) {
        ShowErrorBox(MissingSheetText(cIndex, AFileName) + QStringLiteral("\rFile corrupted ?"));
        return false;
    }
    const Worksheet indexSheet = sheets.Item(cIndex);
    if (!indexSheet.ListObjects().Exists(QStringLiteral("tbl_Index"))) {
        ShowErrorBox(QStringLiteral("Tabel <tbl_Index> not defined in Excel File ") + AFileName +
                     QStringLiteral("!?\rFile corruped"));
        return false;
    }
    const ListObject index = indexSheet.ListObjects().Item(QStringLiteral("tbl_Index"));
    const TEigenaars& eigenaars = AContext.Eigenaars();
    if (!CheckOwnerSheetNames(eigenaars, AFileName)) {
        return false;
    }

    // Counting down keeps the positions still to visit valid: after sheet 4 of 5 is deleted, the
    // old sheet 5 moves to 4, but it has been handled and the loop goes on with 3.
    for (int i = sheets.Count(); i >= 1; --i) {
        const Worksheet sheet = sheets.Item(i);
        const QString name = sheet.Name();
        // These names are compared without case, so "Grootboek" also protects the sheet that is
        // called "GrootBoek" elsewhere.
        if (!IsOneOf(name, {"Index", "Leveranciers", "Grootboek", "Template", "Onbekend"}) &&
            !eigenaars.IsEigenaar(name)) {
            sheet.Delete();
        }
    }
    AHooks.ProgressStep();

    const Worksheet model = sheets.Item(cTemplate);
    // Excel gives a copy the visibility of its source, so the model sheet is shown while the owner
    // sheets are made from it and hidden again afterwards.
    model.SetVisible(true);
    for (int i = 0; i < eigenaars.Count(); ++i) {
        const TEigenaar& owner = *eigenaars.Eigenaar(i);
        // An existing sheet keeps its place and its table; only the title in A2 is refreshed,
        // since it can change while the ID stays the same.
        if (sheets.Exists(owner.ID())) {
            sheets.Item(owner.ID()).Range(QStringLiteral("A2")).SetValue(TextValue(owner.Titel()));
            continue;
        }
        const Worksheet copy = model.CopyBefore(sheets.Item(GetSheetInsertIndex(AWorkBook, owner.ID())));
        copy.SetName(owner.ID());
        copy.Range(QStringLiteral("A2")).SetValue(TextValue(owner.Titel()));
    }
    model.SetVisible(false);
    AHooks.ProgressStep();

    // One old row is left on purpose, so the table is not empty while the new rows are added. It
    // stays the first row, because the new ones are added at the end, and it is removed after the
    // loop.
    while (index.ListRows().Count() > 1) {
        index.ListRows().Item(1).Delete();
    }
    for (int i = 2; i <= sheets.Count(); ++i) {
        const Worksheet sheet = sheets.Item(i);
        const QString name = sheet.Name();
        if (SameText(name, cIndex) || SameText(name, cTemplate)) {
            continue;
        }
        sheet.Range(QStringLiteral("A1"))
            .Hyperlinks()
            .Add(QString(), QStringLiteral("Index!B%1").arg(i), cIndex);
        const ListRow row = index.ListRows().Add();
        // A quote inside a quoted sheet name is written twice, or the link finds no sheet.
        QString quoted = name;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        row.Range().Cells(1, 2).Hyperlinks().Add(QString(),
                                                 QLatin1Char('\'') + quoted + QStringLiteral("'!A5"), name);
        AHooks.ProgressStep();
    }
    // Removes the old row kept above, but only when new rows were added; with no sheet to list, it
    // remains as the single row.
    if (index.ListRows().Count() > 1) {
        index.ListRows().Item(1).Delete();
    }
    return true;
}

// Answers true only when the owner, supplier and ledger tables were all written. A false answer
// after the name check can come when some sheets have already been changed, so the caller should
// not treat the workbook as untouched. The workbook is handed to AddToWorkBookList at the very
// end, which a failed save does not reach.
bool SaveBetalingsOverzichtToWorkBook(TModelContext& AContext, const Workbook& AWorkBook,
                                      const QString& AFileName, TTableDBHooks& AHooks) {
    const TEigenaars& eigenaars = AContext.Eigenaars();
    // Owner IDs that cannot each have a sheet of their own stop the save before any
    // sheet is touched; a missing index is reported and the owner sheets decide.
    if (!CheckOwnerSheetNames(eigenaars, AFileName)) {
        return false;
    }
    UpdateBetalingsOverzichtIndex(AContext, AWorkBook, AFileName, AHooks);

    const Sheets sheets = AWorkBook.Worksheets();
    // What is written now is marked: older books had every payment taken as used at their load.
    if (sheets.Exists(cIndex)) {
        sheets.Item(cIndex).Cells(cCallMarksRow, cCallMarksColumn).SetValue(Variant(cCallMarksFact));
    }
    for (int i = 0; i < eigenaars.Count(); ++i) {
        const TEigenaar& owner = *eigenaars.Eigenaar(i);
        const QString tab = QStringLiteral("Error: Tab \"") + owner.ID() + QLatin1Char('"');
        if (!sheets.Exists(owner.ID())) {
            ShowErrorBox(tab + QStringLiteral(" bestaat niet in ") + AFileName);
            return false;
        }
        const Worksheet sheet = sheets.Item(owner.ID());
        // The table of an owner's sheet is taken by position and not by name, so there must be
        // exactly one for the lines to land in the right place.
        if (sheet.ListObjects().Count() != 1) {
            ShowErrorBox(tab + QStringLiteral(" is inconsistent in ") + AFileName);
            return false;
        }
        const ListObject table = sheet.ListObjects().Item(1);
        const TBetalingsOverzicht& lines = owner.BetalingsOverzicht();
        const TBetalingsInfo* opening = owner.OverdrachtVorigBoekjaar();
        // One extra row is reserved for the opening line when there is one: 20 lines and an
        // opening make a block of 21 rows. It is filled first and so ends up in row 5, the only
        // row where ReadOwnerSheet accepts it as the opening. The other lines follow in the order
        // of the overview, without sorting.
        VariantArray block(lines.Count() + (opening ? 1 : 0), cOwnerColumns);
        int row = 1;
        if (opening) {
            FillOwnerRow(block, row++, *opening);
        }
        for (const auto& line : lines) {
            FillOwnerRow(block, row++, *line);
        }
        WriteLines(sheet, table, block);
        AHooks.ProgressStep();
    }

    const auto supplierTable = SheetAndTable(
        AWorkBook, cLeveranciers, QStringLiteral("tbl_Leveranciers"),
        MissingTableText(QStringLiteral("tbl_Leverabciers"), cBetalingsOverzichtFileName), AFileName);
    if (!supplierTable) {
        return false;
    }
    TOwnedLines supplierLines;
    const TLeveranciers& suppliers = AContext.Leveranciers();
    for (int i = 0; i < suppliers.Count(); ++i) {
        const TLeverancier& supplier = *suppliers.Leverancier(i);
        if (!supplier.BetalingsOverzicht()) {
            continue;
        }
        for (const auto& line : *supplier.BetalingsOverzicht()) {
            // Invoice lines are left off the sheet, but each must still refer to an invoice in the
            // context. If one does not, the save ends with an exception before the supplier table
            // is changed, though the owner tables have been written by then.
            if (line->TypeVerrichting() == tInvoice) {
                if (!AContext.Facturen().Invoice(line->Referentie())) {
                    throw EMervaloError(QStringLiteral("Error 101: incorrecte betalingsinfo"));
                }
                continue;
            }
            supplierLines.emplace_back(supplier.ID(), line.get());
        }
    }
    // The lines of all suppliers are sorted as one list, so those of one supplier need not stand
    // together. The ID in column 9 is what ties a line to its supplier when the sheet is loaded.
    WriteSortedLines(*supplierTable, std::move(supplierLines), cSupplierColumns,
                     [](VariantArray& ABlock, int r, const QString& AID, const TBetalingsInfo& ALine) {
                         ABlock(r, 5) = Variant(ALine.Referentie());
                         ABlock(r, 6) = Variant(ALine.Naam());
                         ABlock(r, 7) = Variant(ALine.RekeningNr());
                         ABlock(r, 8) = Variant(ALine.Mededeling());
                         ABlock(r, 9) = Variant(AID);
                         ABlock(r, 10) = Variant(ALine.Info());
                         ABlock(r, 11) = Variant(ALine.Afpunting());
                         ABlock(r, 12) = Variant(ALine.DocNr());
                         ABlock(r, 13) = Variant(int(ALine.TypeVerrichting()));
                     });
    AHooks.ProgressStep();

    const auto ledger = SheetAndTable(
        AWorkBook, cGrootBoek, QStringLiteral("tbl_GrootBoek"),
        MissingTableText(QStringLiteral("tbl_GrootBoek"), cBetalingsOverzichtFileName), AFileName);
    if (!ledger) {
        return false;
    }
    TOwnedLines bookings;
    const TGrootBoekList& accounts = AContext.GrootBoekList();
    // The account number comes from the list entry that holds the line and goes to column 6, where
    // the load reads it back. The collected pointers refer to lines the accounts still own, so the
    // list must not change before the table is written.
    for (int i = 0; i < accounts.Count(); ++i) {
        for (const auto& line : accounts.BetalingsInfo(i)->BetalingsOverzicht()) {
            bookings.emplace_back(accounts.Strings(i), line.get());
        }
    }
    WriteSortedLines(*ledger, std::move(bookings), cLedgerColumns,
                     [](VariantArray& ABlock, int r, const QString& AAccount, const TBetalingsInfo& ALine) {
                         ABlock(r, 5) = Variant(ALine.Mededeling());
                         ABlock(r, 6) = Variant(AAccount);
                         ABlock(r, 7) = Variant(ALine.Info());
                         ABlock(r, 8) = Variant(ALine.Afpunting());
                         ABlock(r, 9) = Variant(ALine.DocNr());
                         ABlock(r, 10) = Variant(int(ALine.TypeVerrichting()));
                     });
    AHooks.ProgressStep();
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}
