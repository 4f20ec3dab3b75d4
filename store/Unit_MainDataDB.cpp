/*
 * Loads and saves three tables: the rubrieken, the lots with their share in each cost class, and
 * the sales of those lots. The cost classes are not fixed: loading takes them from the headers of
 * the lot table, and saving rebuilds those columns from the class names in memory. The position of
 * a class links its column, its share within a lot and its entry in the class list, so the three
 * orders must stay equal. A sale of several lots is one row on the sheet but one record per lot in
 * memory, split on load and joined again by sale number on save. Loads work on local lists and
 * replace the model's content last, so an exception halfway leaves the old content standing.
 */
#include "Unit_MainDataDB.h"

#include "Unit_Dagboeken.h"
#include "Unit_Errors.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

const QString cRubrieken = QStringLiteral("Rubrieken");
const QString cKavels = QStringLiteral("Kavels");
const QString cVerkoop = QStringLiteral("Verkoop");
constexpr int cKavelsBandColor = 5287936;
// The sixth fixed column holds the shares of the general class, so loops over shares start at this
// column and the variable classes one further, at column 7.
constexpr int cKavelsFixedColumns = 6;
// The three rows above the header belong to the classes: row 1 is the coloured band, row 2 the
// total of each class and row 3 its calculated total.
constexpr int cKavelsHeaderRow = 4;
// Finds the owner's name by exact match on the owner ID and shows an empty text when the ID is not
// found, instead of an error value.
const QString cKavelsOwnerNameFormula =
    QStringLiteral("=IFERROR(VLOOKUP([@[Eigenaar ID]],tbl_Eigenaars[[Eigenaar ID]:[Naam]],2,FALSE),\"\")");

QString NoShareText(const QString& AText) {
    return QStringLiteral("\"%1\" is geen quotiteit (een geheel getal van 0 tot 4294967295)").arg(AText);
}

// A share (and a class total) is a whole number that 32 bits without sign hold: a
// negative or larger one is bad stored data, never taken modulo 2^32.
uint32_t KeyOf(const TSheetValues& AValues, int ARow, int AColumn) {
    // A blank cell is a share of 0; the save turns shares back into cells with IntegerOrBlank.
    if (AValues.IsBlank(ARow, AColumn)) return 0;
    const int64_t share = AValues.Integer64(ARow, AColumn);
    // Compared in 64 bits, before the cast narrows the value: 4294967295 still passes, 4294967296
    // and -1 are refused.
    if (share < 0 || share > std::numeric_limits<uint32_t>::max())
        AValues.Refuse(ARow, AColumn, NoShareText(AValues.Text(ARow, AColumn)));
    return static_cast<uint32_t>(share);
}

// The shares of one class must add up to a total that a share can hold.
void CheckClassTotals(const TKavels& AKavels) {
    // Summed in 64 bits so that an excess shows instead of wrapping: 4294967295 + 1 gives
    // 4294967296 here, but 0 in 32 bits. Entry i is the running total of class i over the lots
    // seen so far.
    std::vector<uint64_t> totals;
    for (int k = 0; k < AKavels.Count(); ++k) {
        const std::vector<uint32_t>& shares = AKavels.KavelIndex(k)->KostSleutels();
        totals.resize(std::max(totals.size(), shares.size()));
        for (size_t i = 0; i < shares.size(); ++i) {
            totals[i] += shares[i];
            if (totals[i] > std::numeric_limits<uint32_t>::max())
                throw EConvertError(cMainDataFileName + QStringLiteral(", blad \"Kavels\": het totaal ") +
                                    NoShareText(QString::number(totals[i])) + QLatin1Char('.'));
        }
    }
}

const QStringList cVerkoopColumns = {
    "LotNr",          "VerkoperID",          "ExID",     "VerkoopDatum", "Kavels",
    "Eindafrekening", "DatumEindafrekening", "ExtraInfo"};
const QString cVerkoopFondsColumn = QStringLiteral("GarantieFonds");

// The sale table holds the fund each sale moved (a table of an earlier year may not).
bool VerkoopHasFonds(const Worksheet& ASheet) {
    // Goes by the number of columns alone: more than the eight standard ones means that a fund
    // column is there. Load and save both ask this, so a table of eight columns is read and
    // written as eight.
    const ListObjects tables = ASheet.ListObjects();
    return tables.Exists(QStringLiteral("tbl_VerkoopHistoriek")) &&
           tables.Item(QStringLiteral("tbl_VerkoopHistoriek")).ListColumns().Count() > cVerkoopColumns.size();
}

// Appends the sale records of sheet "Verkoop" to the lots they name.
void ReadVerkoopHistoriek(const TSheetValues& AValues, TKavels& AKavels, bool AWithFonds) {
    // The header is on sheet row 2, so the sales start at row 3. A row that names no lots is
    // passed over.
    for (int row = 3; row <= AValues.RowCount(); ++row) {
        const QString ids = AValues.Trimmed(row, 5);
        if (ids.isEmpty()) {
            continue;
        }
        // "A|B" gives lots A and B a record each, with the same sale number and data; empty parts,
        // as in "A||B", are dropped.
        for (const QString& id : ids.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            TKavel* kavel = AKavels.Kavel(id);
            if (!kavel) {
                throw EMervaloError(QStringLiteral("Error 410: Kavel ID [") + id +
                                    QStringLiteral("] mismatch bij het inlezen van de kavel-gegevens \r") +
                                    AValues.Place(row, 5));
            }
            auto sale = std::make_unique<TVerkoopData>();
            sale->SetLotNr(AValues.Integer(row, 1));
            sale->SetVerkoperID(AValues.Text(row, 2));
            sale->SetExID(AValues.Text(row, 3));
            sale->SetVerkoopDatum(AValues.Date(row, 4));
            sale->SetEindafrekening(AValues.Boolean(row, 6));
            sale->SetDatumEindafrekening(AValues.Date(row, 7));
            sale->SetExtraInfo(AValues.Text(row, 8));
            // A blank cell leaves the fund unset, which is kept apart from an amount of 0.
            if (AWithFonds && !AValues.IsBlank(row, 9)) {
                sale->SetGarantieFonds(AValues.Amount(row, 9));
            }
            kavel->VerkoopList().push_back(std::move(sale));
        }
    }
    // A lot's sales in the order they were made (numbered in turn), whatever the order of
    // the rows: a lot sold twice in a year stands in two rows, the later sale's row may
    // come first.
    for (int k = 0; k < AKavels.Count(); ++k) {
        auto& sales = AKavels.KavelIndex(k)->VerkoopList();
        // Stable, so records with an equal number stay in row order.
        std::stable_sort(sales.begin(), sales.end(),
                         [](const auto& A, const auto& B) { return A->LotNr() < B->LotNr(); });
    }
}

// Takes the total of a class from row 2 and its calculated total from row 3 of its column, both
// above the table's header.
std::unique_ptr<TKostKlasse> ClassFromSheet(const TSheetValues& AValues, const QString& AName, int AColumn,
                                            bool AFixed) {
    auto klasse = std::make_unique<TKostKlasse>(AName, KeyOf(AValues, 2, AColumn), AFixed);
    klasse->SetCalculatedQuotiteit(KeyOf(AValues, 3, AColumn));
    return klasse;
}

} // namespace

// Refers to the column by its header, so the sum follows the table as it grows or shrinks.
QString KavelsClassSumFormula(const QString& AClass) {
    return QStringLiteral("=SUM(tbl_Kavels[") + StructuredColumn(AClass) + QStringLiteral("])");
}

void LoadRubriekenFromDB(TRubrieken& ARubrieken, const Workbook& AWorkBook) {
    const auto sheet = CheckedSheet(AWorkBook, cRubrieken);
    if (!sheet) {
        return;
    }
    CheckTableHeaders(*sheet, QStringLiteral("tbl_Rubrieken"), {"Nr", "Rubriek"});
    const TSheetValues values(*sheet, QStringLiteral("tbl_Rubrieken"));
    TRubrieken read;
    for (int row = 3; row <= values.RowCount(); ++row) {
        // Only the name is read. The number in column 1 is ignored, because the save numbers the
        // names afresh by position.
        if (!values.IsBlank(row, 2)) {
            read.Add(values.Text(row, 2));
        }
    }
    // The entry "Kavel" must exist: when the table lacks it, it is added at the end of the list
    // and reaches the sheet with the next save.
    if (read.FindIndex(QStringLiteral("Kavel")) < 0) {
        read.Add(QStringLiteral("Kavel"));
    }
    ReplaceEntries(ARubrieken, read);
}

// False when the table could not be made ready for writing; nothing is then written or listed as
// modified.
bool SaveRubriekenToWorkBook(const TRubrieken& ARubrieken, const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const auto write = BeginTableWrite(AWorkBook, cRubrieken, QStringLiteral("tbl_Rubrieken"), AHooks,
                                       ErrorSavingPrefix(cRubrieken));
    if (!write) {
        return false;
    }
    VariantArray block(ARubrieken.Count(), 2);
    for (int i = 0; i < ARubrieken.Count(); ++i) {
        block(i + 1, 1) = Variant(i + 1);
        block(i + 1, 2) = Variant(ARubrieken.Strings(i));
    }
    WriteTableBlock(write->Sheet, write->Table, 2, block);
    AHooks.ProgressStep();
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}

// Both sheets are looked up before any lot is built, and without either of them the model keeps
// its present lots and classes.
void LoadKavelsFromDB(TModelContext& AContext, const Workbook& AWorkBook) {
    const auto kavelSheet = CheckedSheet(AWorkBook, cKavels);
    if (!kavelSheet) {
        return;
    }
    const TSheetValues values(*kavelSheet, QStringLiteral("tbl_Kavels"));
    const auto verkoopSheet = CheckedSheet(AWorkBook, cVerkoop);
    if (!verkoopSheet) {
        return;
    }
    const TSheetValues sales(*verkoopSheet, QStringLiteral("tbl_VerkoopHistoriek"));
    const bool withFonds = VerkoopHasFonds(*verkoopSheet);
    CheckTableHeaders(*verkoopSheet, QStringLiteral("tbl_VerkoopHistoriek"),
                      withFonds ? cVerkoopColumns + QStringList{cVerkoopFondsColumn} : cVerkoopColumns);
    // A lot whose ID was cleared is reported with the sale that names it, when one does:
    // one box for one fault.
    std::optional<ListObject> kavelTable;
    std::vector<int> unkeyed;
    if (kavelSheet->ListObjects().Exists(QStringLiteral("tbl_Kavels"))) {
        kavelTable = kavelSheet->ListObjects().Item(QStringLiteral("tbl_Kavels"));
        unkeyed = UnkeyedRows(*kavelTable, {1});
    }

    // The class columns are the table's own: a note beside the table is no class.
    const int lastColumn = TableWidth(*kavelSheet, QStringLiteral("tbl_Kavels"), values);
    QStringList classes;
    for (int column = cKavelsFixedColumns + 1; column <= lastColumn; ++column) {
        const QString name = values.Trimmed(cKavelsHeaderRow, column);
        if (!name.isEmpty()) {
            classes.append(name);
        }
    }
    const int v = classes.size();
    // The fixed columns come first; every header after them names a class.
    CheckTableHeaders(
        *kavelSheet, QStringLiteral("tbl_Kavels"),
        QStringList{"Kavel ID", "Rubriek", "Eigenaar ID", "Naam", "AankoopDatum", cKostKlasseAlgemeen} +
            classes);

    TKavels kavels;
    TKeyRows seen;
    for (int row = cKavelsHeaderRow + 1; row <= values.RowCount(); ++row) {
        const QString id = values.Trimmed(row, 1);
        if (id.isEmpty()) {
            continue;
        }
        CheckUniqueKey(seen, values, row, 1, QStringLiteral("Kavel ID"));
        auto kavel = std::make_unique<TKavel>(id);
        kavel->SetRubriek(values.Text(row, 2));
        kavel->SetEigenaarID(values.Text(row, 3));
        // Starts at the general class, so a lot gets v + 1 shares. With two variable classes
        // columns 6, 7 and 8 become shares 0, 1 and 2.
        for (int column = cKavelsFixedColumns; column <= cKavelsFixedColumns + v; ++column) {
            kavel->KostSleutels().push_back(KeyOf(values, row, column));
        }
        kavels.AddObject(id, std::move(kavel));
    }
    // Checked while the lots are still local, so a total that is too large stops the load before
    // the model changes.
    CheckClassTotals(kavels);
    kavels.Sort();
    try {
        ReadVerkoopHistoriek(sales, kavels, withFonds);
    } catch (const EMervaloError& e) {
        // Without rows lacking an ID there is nothing to add, and the message goes on as it came.
        // Otherwise both are joined in one text, since the report below is no longer reached.
        if (unkeyed.empty()) throw;
        throw EMervaloError(e.Message() + QStringLiteral("\r") +
                            UnkeyedRowsText(*kavelTable, unkeyed, QStringLiteral("Kavel ID")));
    }
    if (kavelTable) ReportUnkeyedRows(*kavelTable, unkeyed, QStringLiteral("Kavel ID"));

    TKostKlassen klassen;
    klassen.AddKostKlasse(ClassFromSheet(values, cKostKlasseAlgemeen, cKavelsFixedColumns, true));
    klassen.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlassePrive, 0, true));
    // Runs backwards because each class is inserted at position 1, right behind the general one.
    // For classes A and B the list grows from general, private to general, B, private and then to
    // general, A, B, private. Class i thus matches share i of a lot, and the private class, which
    // has no column, stays last.
    for (int i = v - 1; i >= 0; --i) {
        klassen.InsertObject(1, classes[i],
                             ClassFromSheet(values, classes[i], cKavelsFixedColumns + 1 + i, false));
    }

    ReplaceEntries(AContext.Kavels(), kavels);
    // The local lot list never received the class names, so they are set on the model's list after
    // its entries are replaced.
    AContext.Kavels().VarKostKlasse() = classes;
    ReplaceEntries(AContext.KostKlassen(), klassen);
}

bool SaveKavelsToWorkBook(TModelContext& AContext, const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const auto sheet = CheckedSheet(AWorkBook, cKavels, ErrorSavingPrefix(cKavels));
    if (!sheet) {
        return false;
    }
    // Sheet and table are both established before the first change, so a false answer here means
    // that nothing was touched.
    const auto table =
        CheckedTable(*sheet, QStringLiteral("tbl_Kavels"), MissingTableText(QStringLiteral("tbl_Kavels")));
    if (!table) {
        return false;
    }
    const TKavels& kavels = AContext.Kavels();
    const TKostKlassen& klassen = AContext.KostKlassen();
    const QStringList& classes = kavels.VarKostKlasse();
    const int v = classes.size();
    const int lastColumn = cKavelsFixedColumns + v;

    // Rows without a lot ID are saved from the delete that follows and return below the lots.
    const VariantArray unkeyed = RowsOf(*table, UnkeyedRows(*table, {1}));
    DeleteDataBody(*table);
    // Replaces the columns from 7 to the table's last by one per class name, in list order. The
    // block, the totals and the formulas below all count on that order.
    RebuildNamedColumns(*sheet, *table, cKavelsFixedColumns + 1, table->ListColumns().Count() + 1, classes);
    if (v > 0) {
        sheet->Range(cKavelsHeaderRow, cKavelsFixedColumns + 1, cKavelsHeaderRow, lastColumn)
            .Interior()
            .SetColor(cKavelsBandColor);
        // Starts at column 6, one before the header colouring, so with two variable classes the
        // band covers columns 6 to 8 and the coloured headers 7 and 8.
        const Range band = sheet->Range(1, cKavelsFixedColumns, 1, lastColumn);
        band.Merge();
        band.Interior().SetColor(cKavelsBandColor);
    }

    VariantArray quotiteiten(1, v + 1);
    // Writes v + 1 totals: the general class and the variable ones. The private class sits at
    // position v + 1 and is left out.
    for (int i = 0; i <= v; ++i) {
        quotiteiten(1, i + 1) = IntegerOrBlank(klassen.KostKlasse(i)->Quotiteit());
    }
    sheet->Range(2, cKavelsFixedColumns, 2, lastColumn).SetValues(quotiteiten);
    AHooks.ProgressStep();

    VariantArray block(kavels.Count(), lastColumn);
    for (int r = 0; r < kavels.Count(); ++r) {
        const TKavel& kavel = *kavels.KavelIndex(r);
        // Column 4 is skipped in each row: the owner's name comes from a formula set after the
        // block.
        block(r + 1, 1) = Variant(kavel.KavelID());
        block(r + 1, 2) = Variant(kavel.Rubriek());
        block(r + 1, 3) = Variant(kavel.EigenaarID());
        block(r + 1, 5) = DateOrBlank(kavel.AankoopDatum());
        for (int i = 0; i <= v; ++i) {
            block(r + 1, cKavelsFixedColumns + i) = IntegerOrBlank(kavel.KostSleutel(i));
        }
    }
    WriteTableBlock(*sheet, *table, cKavelsHeaderRow, WithRowsBelow(block, unkeyed));
    AHooks.ProgressStep();

    if (v > 0) {
        VariantArray sums(1, v);
        for (int i = 0; i < v; ++i) {
            sums(1, i + 1) = Variant(KavelsClassSumFormula(classes[i]));
        }
        // Only the variable classes get a sum here, so the formulas begin at column 7. Loading
        // reads this row back as the calculated totals.
        sheet->Range(3, cKavelsFixedColumns + 1, 3, lastColumn).SetFormulas(sums);
    }
    // Must follow the block, which has nothing in column 4 and would otherwise be written over the
    // formula.
    SetColumnFormula(*table, 4, cKavelsOwnerNameFormula);

    SaveKavelVerkoopData(kavels, AWorkBook, AHooks);
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}

// Rewrites the sale table from the records kept with the lots. Answers 1 when it was written and 0
// when the table is missing; a missing sheet raises instead.
int SaveKavelVerkoopData(const TKavels& AKavels, const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const Sheets sheets = AWorkBook.Worksheets();
    // The second test compares the sheet's own name letter for letter, so a name that differs only
    // in case is refused too.
    if (!sheets.Exists(cVerkoop) || sheets.Item(cVerkoop).Name() != cVerkoop) {
        throw EMervaloError(QStringLiteral("Error 261: Active sheet error in excel"));
    }
    const Worksheet sheet = sheets.Item(cVerkoop);
    const auto table = CheckedTable(sheet, QStringLiteral("tbl_VerkoopHistoriek"),
                                    MissingTableText(QStringLiteral("tbl_Verkoophistoriek")));
    if (!table) {
        return 0;
    }
    DeleteDataBody(*table);

    struct TSaleRow {
        // Points into the lot's own sale list; the lots stay unchanged while the rows are in use.
        const TVerkoopData* First;
        QString Kavels;
    };
    std::vector<TSaleRow> rows;
    // Holds positions in the rows vector rather than pointers, which would not survive the vector
    // growing.
    QHash<QString, size_t> rowOfLotNr;
    for (int k = 0; k < AKavels.Count(); ++k) {
        const TKavel& kavel = *AKavels.KavelIndex(k);
        for (const auto& sale : kavel.VerkoopList()) {
            const QString lotNr = QString::number(sale->LotNr());
            const auto found = rowOfLotNr.constFind(lotNr);
            if (found == rowOfLotNr.constEnd()) {
                rowOfLotNr.insert(lotNr, rows.size());
                rows.push_back(TSaleRow{sale.get(), kavel.KavelID()});
            } else {
                // The reverse of the split on load: sale 7 on lot A starts a row with "A", and the
                // same number on lot B makes it "A|B". The other cells come from the record met
                // first.
                rows[*found].Kavels += QLatin1Char('|') + kavel.KavelID();
            }
        }
    }

    const bool withFonds = VerkoopHasFonds(sheet);
    VariantArray block(int(rows.size()), withFonds ? 9 : 8);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        const TVerkoopData& sale = *rows[i].First;
        block(r, 1) = Variant(sale.LotNr());
        block(r, 2) = Variant(sale.VerkoperID());
        block(r, 3) = Variant(sale.ExID());
        block(r, 4) = DateValue(sale.VerkoopDatum());
        block(r, 5) = Variant(rows[i].Kavels);
        block(r, 6) = Variant(sale.Eindafrekening());
        block(r, 7) = DateValue(sale.DatumEindafrekening());
        block(r, 8) = Variant(sale.ExtraInfo());
        if (withFonds) {
            // An unset fund is written as an empty text, so that it does not show up as an amount
            // of 0.
            block(r, 9) = sale.GarantieFonds() ? Variant(*sale.GarantieFonds()) : Variant(QString());
        }
    }
    WriteTableBlock(sheet, *table, 2, block);
    AHooks.AddToWorkBookList(AWorkBook);
    return 1;
}
