/*
 * Reads and writes the account sheets of a fiscal year's workbook. RekeningOverzichtSlot finds the
 * year's slot and opens its file when needed; the save and header functions work on that slot and
 * end in FinishAccountWrite, which either marks the workbook or saves it and makes the public
 * copy. Rows pass through ReadVerrichting on the way in and PutVerrichting on the way out, which
 * share one set of column numbers. The lists being saved come from the context, whichever year the
 * workbook belongs to.
 */
#include "Unit_RekeningOverzichtDB.h"

#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Helpers.h"
#include "Unit_MessageService.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFileInfo>

QString RekeningSheetName(TTypeRekening AType) {
    return RekeningDB_TabName(AType == tSpaarRekening ? SpaarRekening : ZichtRekening);
}

// Needs a year that the association knows, otherwise it raises. A missing file raises before the
// slot is touched, and workbook and path are stored together because FinishAccountWrite later
// saves to the slot's DBPath. The result refers to the slot itself, not to a copy.
TWorkBook& TWorkBookSlots::RekeningOverzichtSlot(const TVME& AVME, const TBoekjaar& ABoekjaar) {
    const int index = AVME.GetBoekjaarDBIndex(&ABoekjaar);
    if (index < 0) throw EMervaloError(QStringLiteral("Error 367: Boekjaar non existant!"));
    TWorkBook& slot = FWB_RekeningOverzicht[size_t(index)];
    if (!WorkBookIsOpen(FExcel, slot.WB)) {
        const QString path = FFolders.GetFullDBPath(dbRekeningOverzicht, &AVME, &ABoekjaar);
        if (!QFileInfo::exists(path))
            throw EMervaloError(QStringLiteral("Error 391: ") + path + QStringLiteral(" does not exist!"));
        slot = {OpenData(path), path};
    }
    return slot;
}

namespace {

Variant LastUpdatedValue(TDate ADate) {
    // Both 0 and cEmptyDate or below give "/"; a value such as 45000 is written as a date.
    return ADate == 0 || ADate <= cEmptyDate ? Variant(QStringLiteral("/")) : DateValue(ADate);
}

} // namespace

namespace {

enum : int {
    // Columns count from 1, so cType and with it cRekeningColumns come to 12. The order must stay
    // equal to that of cAccountHeaders, since cells are read and written by these numbers.
    cValutaDatum = 1,
    cReferentie,
    cBeschrijving,
    cBedrag,
    cMunt,
    cBoekDatum,
    cRekeningNr,
    cTegenpartijNaam,
    cMededeling,
    cDocNr,
    cTarvoDocNr,
    cType,
    cRekeningColumns = cType
};
constexpr int cRekeningHeaderRow = 4;
constexpr int cOpeningRow = 5;
const QStringList cAccountHeaders = {"ValutaDatum", "Referentie", "Beschrijving", "Bedrag",
                                     "Munt",        "BoekDatum",  "RekeningNr",   "Naam",
                                     "Mededeling",  "DocNr",      "TarvoDocNr",   "Type"};

// A date cell, or a text that reads as a date; false for anything else ("/" included).
bool CellDate(const Variant& AValue, TDate& ADate) {
    // A boolean is kept out of the numeric branch, so TRUE is not taken for a day number. ADate is
    // left alone when the result is false; LoadRekeningFromDB depends on that to keep the year
    // start.
    if (AValue.Kind() == Variant::vkDate || (AValue.IsNumeric() && AValue.Kind() != Variant::vkBool)) {
        ADate = DateOf(AValue.ToDate());
        return true;
    }
    const QString text = AValue.ToString().trimmed();
    if (!IsValidDatum(text)) return false;
    ADate = DateOf(StrToDatum(text));
    return true;
}

// A document number: blank is 0, anything but a whole number raises.
int DocNumber(const TSheetValues& ARows, int ARow, int AColumn) {
    const Variant& value = ARows.Cell(ARow, AColumn);
    // Cells that are not text go through Integer. Text is trimmed first: " 12 " gives 12 and a
    // cell of spaces gives 0, while "12a" is refused.
    if (!value.IsString()) return ARows.Integer(ARow, AColumn);
    const QString text = value.ToString().trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        ARows.Refuse(ARow, AColumn, QStringLiteral("\"") + text + QStringLiteral("\" is geen geheel getal"));
    return number;
}

// ARow counts in whatever range ARows was built from: sheet rows in LoadRekeningFromDB, table rows
// in LoadSpaarRekeningLaatsteBoekjaar. ABlankOrigin is used only where the type cell is blank.
std::unique_ptr<TVerrichting> ReadVerrichting(const TSheetValues& ARows, int ARow,
                                              TTypeVerrichting ABlankOrigin) {
    auto v = std::make_unique<TVerrichting>(DocNumber(ARows, ARow, cDocNr));
    v->SetValutaDatum(ARows.Date(ARow, cValutaDatum));
    v->SetReferentie(ARows.Text(ARow, cReferentie));
    v->SetBeschrijving(ARows.Text(ARow, cBeschrijving));
    v->SetBedrag(ARows.Amount(ARow, cBedrag));
    v->SetMunt(ARows.Text(ARow, cMunt));
    v->SetBoekDatum(ARows.Date(ARow, cBoekDatum));
    v->SetRekeningNr(ARows.Text(ARow, cRekeningNr));
    v->SetNaam(ARows.Text(ARow, cTegenpartijNaam));
    v->SetMededeling(ARows.Text(ARow, cMededeling));
    v->SetTarvoDocNumber(ARows.Integer(ARow, cTarvoDocNr));
    v->SetTypeVerrichting(ARows.IsBlank(ARow, cType) ? ABlankOrigin
                                                     : TypeVerrichtingFromInt(ARows.Integer(ARow, cType)));
    return v;
}

// The account numbers as the sheet shows them; the rows of one statement mostly repeat
// the last number, which is then formatted once.
class TIbanTexts {
public:
    const QString& Formatted(const QString& ANumber) {
        // FValid makes the first call format even an empty number, which would otherwise equal the
        // initial FNumber. The numbers A, A, B, A are formatted three times, as only the last one
        // is remembered. The returned reference changes with the next different number, so use it
        // at once.
        if (!FValid || ANumber != FNumber) {
            FNumber = ANumber;
            FText = FormatIBAN(ANumber);
            FValid = true;
        }
        return FText;
    }

private:
    QString FNumber, FText;
    bool FValid = false;
};

void PutVerrichting(VariantArray& ARows, int ARow, const TVerrichting& v, TIbanTexts& AIbans) {
    ARows(ARow, cValutaDatum) = DateOrBlank(v.ValutaDatum());
    ARows(ARow, cReferentie) = Variant(v.Referentie());
    ARows(ARow, cBeschrijving) = Variant(v.Beschrijving());
    ARows(ARow, cBedrag) = Variant(v.Bedrag());
    ARows(ARow, cMunt) = Variant(v.Munt());
    ARows(ARow, cBoekDatum) = DateOrBlank(v.BoekDatum());
    ARows(ARow, cRekeningNr) = Variant(AIbans.Formatted(v.RekeningNr()));
    ARows(ARow, cTegenpartijNaam) = Variant(v.Naam());
    ARows(ARow, cMededeling) = Variant(v.Mededeling());
    ARows(ARow, cDocNr) = Variant(int(v.DocNr()));
    ARows(ARow, cTarvoDocNr) = Variant(int(v.TarvoDocNumber()));
    ARows(ARow, cType) = Variant(int(v.TypeVerrichting()));
}

TRekeningList& ContextList(TModelContext& AContext, TTypeRekening AType) {
    return AType == tSpaarRekening ? AContext.SpaarRekening() : AContext.ZichtRekening();
}

// AYearStart: a "/" in E2 (never brought up to date) is read as the year's first day; while
// the account stays there, the cell keeps its "/".
void WriteHeaderCells(const Worksheet& ASheet, const TRekeningList& AList, const TVME& AVME,
                      bool AWithLastUpdate, TDate AYearStart = 0) {
    ASheet.Range(QStringLiteral("B1")).SetValue(TextValue(AVME.Bank()));
    ASheet.Range(QStringLiteral("C1")).SetValue(Variant(AList.DefaultFileExt()));
    ASheet.Range(QStringLiteral("B2")).SetValue(Variant(RemoveSpaces(AList.RekeningNummer())));
    if (!AWithLastUpdate) return;
    const Range cell = ASheet.Range(QStringLiteral("E2"));
    TDate stored = 0;
    // Example with a year start of 1 January: loading turns "/" into 1 January, which compares
    // equal here, so the "/" stays. A list date of 15 March differs and is written. A cell that
    // already holds a date is overwritten in either case.
    if (!CellDate(cell.Value(), stored) && CompareDatum(AList.LaatstBijgewerkt(), AYearStart) == 0) return;
    cell.SetValue(LastUpdatedValue(AList.LaatstBijgewerkt()));
}

// The reduced copy of an account sheet in the association's public folder: no origin,
// document numbers, message or counterparty name, no password, no extension.
void WritePublicCopy(TWorkBookSlots& AWorkBooks, const Worksheet& ASheet, const TVME& AVME,
                     const TBoekjaar& ABoekjaar) {
    if (!AVME.MirrorRekeningen() || !QFileInfo(AVME.MirrorRekFolder()).isDir()) return;
    Workbook copy = AWorkBooks.Excel().Workbooks().Add();
    try {
        // The copy goes in front, which pushes the new workbook's first sheet to position 2, where
        // it is deleted. Copying first matters, as Excel does not let the last sheet of a workbook
        // be deleted.
        const Worksheet sheet = ASheet.CopyBefore(copy.Worksheets(1));
        copy.Worksheets(2).Delete();
        sheet.SetName(ASheet.Name());
        // Columns go from right to left, 12 down to 8, because each deletion shifts the columns to
        // its right; removing 8 first would turn 9 into 8.
        for (int column : {cType, cTarvoDocNr, cDocNr, cMededeling, cTegenpartijNaam})
            sheet.Columns(column).Delete();
        // A folder picked without a trailing separator still holds the copy.
        const QString target =
            QDir(AVME.MirrorRekFolder()).filePath(ABoekjaar.BoekJaarAsString(0) + u'_' + ASheet.Name());
        AWorkBooks.SaveWBToCloudFolder(copy, target);
    } catch (...) {
        // After a failure the unfinished copy must not stay open in Excel; the error still goes on
        // to the caller.
        if (!copy.IsNull() && copy.IsOpen()) copy.Close();
        throw;
    }
}

// Saves the slot's workbook at once, then the public copy; or marks it. The saved workbook
// stays open as read from its new file: opening the file again would only read back, at
// the cost of a whole load, what the workbook holds (it is opened again only where it
// was closed, as when the user keeps a file another program changed).
void FinishAccountWrite(TWorkBookSlots& AWorkBooks, TWorkBook& ASlot, const QString& ASheetName,
                        const TVME& AVME, const TBoekjaar& ABoekjaar, bool ASaveNow, TTableDBHooks& AHooks) {
    if (!ASaveNow) {
        AHooks.AddToWorkBookList(ASlot.WB);
        return;
    }
    const QString path = ASlot.DBPath;
    Workbook workbook = ASlot.WB;
    const int id = AWorkBooks.SaveWBKeepingItOpen(workbook, path);
    // A negative id skips the reopening. The public copy below takes its sheet from ASlot.WB
    // rather than from the local handle, so it follows the workbook the slot holds by then.
    if (id >= 0) AWorkBooks.ReOpenWorkBook(id, path);
    WritePublicCopy(AWorkBooks, ASlot.WB.Worksheets(ASheetName), AVME, ABoekjaar);
}

std::optional<Worksheet> AccountSheet(const Workbook& AWorkBook, TTypeRekening AType) {
    return CheckedSheet(AWorkBook, RekeningSheetName(AType), QString(), AWorkBook.Name());
}

bool WriteHeader(TWorkBookSlots& AWorkBooks, const TVME& AVME, const TBoekjaar& ABoekjaar,
                 TTypeRekening AType, bool ASave, TTableDBHooks& AHooks) {
    TWorkBook& slot = AWorkBooks.RekeningOverzichtSlot(AVME, ABoekjaar);
    const std::optional<Worksheet> sheet = AccountSheet(slot.WB, AType);
    if (!sheet) return false;
    // The false keeps E2 out of this write. The list is the context's even when ABoekjaar is
    // another year, which is how the last year's sheet gets the same header.
    WriteHeaderCells(*sheet, ContextList(AWorkBooks.Context(), AType), AVME, false);
    AHooks.ProgressStep();
    FinishAccountWrite(AWorkBooks, slot, sheet->Name(), AVME, ABoekjaar, ASave, AHooks);
    return true;
}

bool ProvisionallyClosed(const TBoekjaar* AYear) {
    return AYear && AYear->VoorlopigeAfsluiting() && !AYear->DefinitieveAfsluiting();
}

TVME& ActiveVME(const TModelContext& AContext) {
    if (!AContext.ActiveVME()) throw EMervaloError(QStringLiteral("No association is open."));
    return *AContext.ActiveVME();
}

} // namespace

void LoadRekeningFromDB(TRekeningList& AList, TTypeRekening AType, const Workbook& AWorkBook,
                        const TVME& AVME, const TBoekjaar& AActiveBoekjaar) {
    const std::optional<Worksheet> sheet = AccountSheet(AWorkBook, AType);
    if (!sheet) return;
    CheckTableHeaders(*sheet, QStringLiteral("tbl_") + sheet->Name(), cAccountHeaders);
    const TSheetValues cells(*sheet, QStringLiteral("tbl_") + sheet->Name());
    const TDate begin = DateOf(AActiveBoekjaar.OVRDate());
    TDate lastUpdate = begin;
    // The date never lies before the year start: with a start of 1 January, a cell of 20 December
    // becomes 1 January and one of 15 March stays.
    if (CellDate(cells.Cell(2, 5), lastUpdate)) lastUpdate = std::max(lastUpdate, begin);
    const bool savings = AType == tSpaarRekening;
    if (RemoveSpaces(AVME.IBANZicht()).isEmpty()) {
        TMessageRequest request;
        request.Caption = cProgramName;
        request.Text = QStringLiteral("IBAN RekeningNummer van ") + sheet->Name() +
                       QStringLiteral(" is onbekend.\rGelieve gegevens VME in te vullen!");
        request.Kind = mtWarning;
        request.Buttons = Btn(mbOK);
        AskMessage(request);
    }
    // Everything is read before the list changes, so a bad row leaves it as it was.
    std::vector<std::unique_ptr<TVerrichting>> rows;
    for (int r = cOpeningRow + 1; r <= cells.RowCount(); ++r)
        if (!cells.IsBlank(r, cReferentie)) rows.push_back(ReadVerrichting(cells, r, tBankImport));
    // Converted before Clear for the same reason as the rows, since a raise after it would leave
    // the list without its old entries.
    const Currency opening = cells.Amount(cOpeningRow, cBedrag);
    const int openingTarvo = cells.Integer(cOpeningRow, cTarvoDocNr);

    AList.Clear();
    AList.SetTypeRekening(savings ? tSpaarRekening : tZichtRekening);
    AList.SetRekeningNaam(savings ? AVME.NaamSpaarRekening() : AVME.NaamZichtRekening());
    AList.SetRekeningNummer(RemoveSpaces(savings ? AVME.IBANSpaar() : AVME.IBANZicht()));
    AList.LoadLaatstBijgewerkt(lastUpdate);
    AList.SetDefaultFileExt(RemoveSpaces(cells.Text(1, 3)));
    TVerrichting& o = AList.OverdrachtVorigBoekjaar();
    // Dates, reference, description, document number and type of the opening entry are set here,
    // not taken from row 5; its amount, currency, account number, name, message and outside
    // document number come from the row.
    o.SetValutaDatum(begin);
    o.SetBoekDatum(begin);
    o.SetReferentie(QStringLiteral("NA"));
    o.SetBeschrijving(QStringLiteral("Overdracht vorig boekjaar"));
    o.SetBedrag(opening);
    o.SetMunt(cells.Text(cOpeningRow, cMunt));
    o.SetRekeningNr(cells.Text(cOpeningRow, cRekeningNr));
    // The row's own texts: a save that nothing changed writes the row back as it was.
    o.SetNaam(cells.Text(cOpeningRow, cTegenpartijNaam));
    o.SetMededeling(cells.Text(cOpeningRow, cMededeling));
    o.SetDocNr(0);
    o.SetTarvoDocNumber(openingTarvo);
    o.SetTypeVerrichting(tOverdracht);
    for (auto& row : rows)
        AList.AddVerrichting(std::move(row));
}

bool SaveRekeningToDB(TWorkBookSlots& AWorkBooks, const TBoekjaar& ABoekjaar, TTypeRekening AType,
                      bool ASaveNow, TTableDBHooks& AHooks) {
    const TVME& vme = ActiveVME(AWorkBooks.Context());
    TWorkBook& slot = AWorkBooks.RekeningOverzichtSlot(vme, ABoekjaar);
    const std::optional<Worksheet> sheet = AccountSheet(slot.WB, AType);
    if (!sheet) return false;
    const QString tableName = QStringLiteral("tbl_") + sheet->Name();
    TRekeningList& list = ContextList(AWorkBooks.Context(), AType);
    // This sorts the context's own list, so the new order remains after the call, even when the
    // table check below fails.
    list.SortOnDate();
    const std::optional<ListObject> table =
        CheckedTable(*sheet, tableName, MissingTableText(tableName, cRekeningOverzichtFileName));
    if (!table) return false;
    WriteHeaderCells(*sheet, list, vme, true, DateOf(ABoekjaar.OVRDate()));
    DeleteDataBody(*table);
    AHooks.ProgressStep();
    // One row more than the list, for the opening entry. With three transactions the block has
    // four rows: the opening entry in row 1 and transaction i in row i + 2. Block row 1 lands on
    // sheet row 5, just under the header row passed to WriteTableBlock.
    VariantArray block(list.Count() + 1, cRekeningColumns);
    TIbanTexts ibans;
    PutVerrichting(block, 1, list.OverdrachtVorigBoekjaar(), ibans);
    for (int i = 0; i < list.Count(); ++i)
        PutVerrichting(block, i + 2, *list.Verrichting(i), ibans);
    WriteTableBlock(*sheet, *table, cRekeningHeaderRow, block);
    AHooks.ProgressStep();
    FinishAccountWrite(AWorkBooks, slot, sheet->Name(), vme, ABoekjaar, ASaveNow, AHooks);
    return true;
}

void UpDateRekeningHeaderinDB(TWorkBookSlots& AWorkBooks, const TBoekjaar& ABoekjaar, TTypeRekening AType,
                              bool ASave, TTableDBHooks& AHooks) {
    const TModelContext& context = AWorkBooks.Context();
    const TVME& vme = ActiveVME(context);
    WriteHeader(AWorkBooks, vme, ABoekjaar, AType, ASave, AHooks);
    const TBoekjaar* last = vme.LastBoekjaar();
    // Years are compared by address, so ABoekjaar must be the association's own object; a copy of
    // the last year would have its header written twice.
    if (ProvisionallyClosed(context.ActiveBoekjaar()) && last && last != &ABoekjaar)
        WriteHeader(AWorkBooks, vme, *last, AType, ASave, AHooks);
}

std::unique_ptr<TRekeningList> LoadSpaarRekeningLaatsteBoekjaar(TWorkBookSlots& AWorkBooks) {
    const TModelContext& context = AWorkBooks.Context();
    const TVME* vme = context.ActiveVME();
    const TBoekjaar* year = context.ActiveBoekjaar();
    if (!vme || !ProvisionallyClosed(year)) return nullptr;
    const TBoekjaar* last = vme->LastBoekjaar();
    // With the active year at index 2, only a last year at index 3 passes; an active year that is
    // itself the last one gives nullptr.
    if (!last || vme->IndexOfBoekjaar(last) != vme->IndexOfBoekjaar(year) + 1) return nullptr;
    const TWorkBook& slot = AWorkBooks.RekeningOverzichtSlot(*vme, *last);
    const std::optional<Worksheet> sheet = AccountSheet(slot.WB, tSpaarRekening);
    if (!sheet) return nullptr;
    const QString tableName = QStringLiteral("tbl_") + sheet->Name();
    const std::optional<ListObject> table =
        CheckedTable(*sheet, tableName, MissingTableText(tableName, cRekeningOverzichtFileName));
    if (!table) return nullptr;
    CheckTableHeaders(*table, cAccountHeaders);

    auto list = std::make_unique<TRekeningList>(tSpaarRekening);
    list->SetRekeningNaam(vme->NaamSpaarRekening());
    list->SetRekeningNummer(RemoveSpaces(vme->IBANSpaar()));
    TDate lastUpdate = cEmptyDate;
    // A "/" becomes cEmptyDate here, where LoadRekeningFromDB would use the year start.
    if (!CellDate(sheet->Range(QStringLiteral("E2")).Value(), lastUpdate)) lastUpdate = cEmptyDate;
    list->LoadLaatstBijgewerkt(lastUpdate);
    if (table->HasDataBody()) {
        const TSheetValues rows(*table);
        // Built from the table, the values count from its first data row, so the opening entry is
        // row 1 here and not row 5. Clone copies it, since the temporary ends with this statement.
        list->OverdrachtVorigBoekjaar().Clone(*ReadVerrichting(rows, 1, tUndefined));
        for (int r = 2; r <= rows.RowCount(); ++r)
            if (!rows.IsBlank(r, cReferentie)) list->AddVerrichting(ReadVerrichting(rows, r, tUndefined));
    }
    return list;
}

void TWorkBookSlots::WriteLaatstBijgewerkt(TTypeRekening ARekening, TDate ADate) {
    const TVME* vme = FContext.ActiveVME();
    const int index = vme ? vme->DBIndex() : -1;
    if (index < 0) return;
    TWorkBook& slot = FWB_RekeningOverzicht[size_t(index)];
    // Unlike RekeningOverzichtSlot, this does not open a closed workbook; the call then ends
    // without writing.
    if (!WorkBookIsOpen(FExcel, slot.WB)) return;
    const std::optional<Worksheet> sheet =
        CheckedSheet(slot.WB, RekeningSheetName(ARekening), QString(), cRekeningOverzichtFileName);
    if (!sheet) return;
    sheet->Range(QStringLiteral("E2")).SetValue(LastUpdatedValue(ADate));
    AddToWorkBookList(slot.WB);
}
