/*
 * Moves invoices between the main-data workbook and the model, and makes the public copy of the
 * list. Loading parses each row into a private list first; the context's lists and counters change
 * only after the whole loop has succeeded, and then the overviews are fed. Saving empties the
 * table, rebuilds its class columns, writes one block of rows and then adds links, colours and
 * formulas. The public copy takes its cells from the sheet but its row counts from the context, so
 * the sheet must already hold what the context holds, with carried-over invoices on top.
 */
#include "Unit_MainDataFacturenDB.h"

#include "Unit_Dagboeken.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"
#include "Unit_WorkBooks.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace {

const QString cFacturen = QStringLiteral("Facturen");
// Rows 1 and 2 above the headers hold the colour band and the class sums, so the first invoice is
// in row 4.
constexpr int cFacturenHeaderRow = 3;
// Ten fixed columns come before the classes. The reader, the header check and FillFacturenRow all
// count from here, so a new fixed column must move this value with it.
constexpr int cFirstClassColumn = 11;
constexpr int cFacturenBandColor = 5287936;
constexpr int cCarriedFill = 13172735;
constexpr int cCarriedFont = 8421504;
// The FALSE asks for an exact match, so an unsorted tbl_MAR works too; a number that is not found
// shows as an empty text.
const QString cMARFormula =
    QStringLiteral("=IFERROR(VLOOKUP([@MAR], tbl_MAR[[Referentie]:[Omschrijving Nederlands]],2,FALSE),\"\")");
// A negative amount gives "C"; zero and positive amounts give "D".
const QString cDCFormula = QStringLiteral("=IF([@Factuurbedrag]<0,\"C\", \"D\")");
// Both sides are rounded to cents, so a floating-point residue in the cells does not show as an
// error. Total is the plain value that FillFacturenRow writes, not a formula.
const QString cCheckFormula =
    QStringLiteral("=IF(ROUND([@Factuurbedrag],2)=ROUND([@Total],2),\"Ok\",\"ERROR\")");

// A stop of the load that is shown in a box and then ends the invoice load quietly.
struct TLoadStopped {};

// The exception carries no text because the box has been shown already. LoadFacturenFromDB catches
// it before it touches the context; any code that calls a function that stops this way needs the
// same catch.
[[noreturn]] void StopLoad(const QString& AText) {
    ShowErrorBox(AText);
    throw TLoadStopped{};
}

// Picks the journal by the first letter of the ID, in either case. AID must not be empty, since
// at(0) reads it unchecked; the loader skips blank ID cells before it gets here.
TDagboek* JournalOf(const TDagboeken& ADagboeken, const QString& AID, const QString& APlace) {
    switch (AID.at(0).toUpper().unicode()) {
    case 'C':
        return ADagboeken.FindDagBoek(2, QStringLiteral("KA"));
    case 'D':
        return ADagboeken.FindDagBoek(4, QStringLiteral("DV"));
    case 'F':
        return ADagboeken.FindDagBoek(2, QStringLiteral("FA"));
    default:
        StopLoad(QStringLiteral("Err 191: Invalid Invoice_ID: \"") + AID + QStringLiteral("\".\r") + APlace);
    }
}

// The private cell has two forms. "[2]" announces two shares, which are parsed from AText and must
// then number exactly two. Another non-empty text is itself the key and takes the whole invoice
// amount, so SetFactuurBedrag must have run before this.
void ReadPrivate(TFactuur& AFactuur, const QString& APrive, const QString& AText, const QString& APlace) {
    if (APrive.size() >= 3 && APrive.startsWith(QLatin1Char('[')) && APrive.endsWith(QLatin1Char(']'))) {
        bool ok = false;
        const int count = APrive.mid(1, APrive.size() - 2).toInt(&ok);
        if (!ok) {
            throw EMervaloError(QStringLiteral("Error 514 loading facturen\r") + APlace);
        }
        AFactuur.FillPrivateKostVerdeling(AText);
        if (AFactuur.PrivateKostverdeling().size() != count) {
            throw EMervaloError(QStringLiteral("Error 817 loading facturen\r") + APlace);
        }
    } else if (!APrive.isEmpty()) {
        AFactuur.PrivateKostverdeling().insert(APrive, AFactuur.FactuurBedrag());
    }
}

// Builds one invoice from fixed positions; AClasses must be in sheet order with the private class
// last. It stores nothing outside the returned object, so a throw halfway leaves no trace.
std::unique_ptr<TFactuur> FactuurFromRow(const TModelContext& AContext, const TSheetValues& AValues, int ARow,
                                         const QStringList& AClasses, const QHash<QString, QString>& ALinks) {
    const QString id = AValues.Trimmed(ARow, 1);
    auto f = std::make_unique<TFactuur>();
    f->SetFactuurID(id);
    // An ID without a link gets an empty string, which the writer takes as no link.
    f->SetHyperlink(ALinks.value(id.toCaseFolded()));
    f->SetDagboek(JournalOf(AContext.Dagboeken(), id, AValues.Place(ARow, 1)));
    f->SetInvoerDatum(AValues.Date(ARow, 2));
    f->SetLeverancierID(AValues.Text(ARow, 3));
    f->SetOmschrijving(AValues.Text(ARow, 4));
    f->SetMAR(AValues.Text(ARow, 5));
    // The cell holds a fraction and the invoice a percentage with two decimals: 0.21 becomes
    // round(2100) / 100 = 21, and 0.065 becomes 6.5.
    f->SetBTW(std::round(AValues.Number(ARow, 7) * 100.0 * 100.0) / 100.0);
    f->SetBTWBedrag(AValues.Amount(ARow, 8));
    f->SetFactuurBedrag(AValues.Amount(ARow, 9));
    const int n = AClasses.size();
    QString prive;
    for (int i = 0; i < n; ++i) {
        const int column = cFirstClassColumn + i;
        // Checked for each row against the header row, so a class column that was moved or renamed
        // stops the load before its amounts land under the wrong class.
        if (!SameText(AValues.Trimmed(cFacturenHeaderRow, column), AClasses[i])) {
            StopLoad(QStringLiteral("Kolom ") + ColumnNumberToLetters(column) +
                     QStringLiteral(" in tb_Facturen is niet Kostklasse <") + AClasses[i] +
                     QStringLiteral(">.\r") + AValues.Place(ARow));
        }
        // The last class column holds the private text, not an amount, so KostVerdeling gets n - 1
        // entries, zeros included, and its index stays equal to the class position.
        if (i < n - 1) {
            f->KostVerdeling().push_back(AValues.Amount(ARow, column));
        } else {
            prive = AValues.Trimmed(ARow, column);
        }
    }
    // The private column, from which all later fields are counted. With 4 classes they stand in
    // columns 11 to 14, s is 14, the total is in 16 and the last field in 29.
    const int s = 10 + n;
    ReadPrivate(*f, prive, AValues.Trimmed(ARow, s + 1), AValues.Place(ARow, s));
    // Both dates are needed to make a period; a single one is ignored and the invoice stays
    // without a period.
    if (!AValues.IsBlank(ARow, s + 4) && !AValues.IsBlank(ARow, s + 5)) {
        f->SetPeriode(true);
        f->SetBeginDatum(AValues.Date(ARow, s + 4));
        f->SetEindDatum(AValues.Date(ARow, s + 5));
    }
    f->SetOverdrachtFactuur(AValues.Boolean(ARow, s + 6));
    f->SetInfo(AValues.Text(ARow, s + 7));
    f->SetAfpunting(AValues.Integer(ARow, s + 8));
    f->SetDocNr(AValues.Integer(ARow, s + 9));
    f->SetVervalDatum(AValues.Date(ARow, s + 10));
    f->SetMededeling(AValues.Text(ARow, s + 11));
    f->SetRekeningNummer(AValues.Text(ARow, s + 12));
    f->SetFuture1(AValues.Text(ARow, s + 13));
    f->SetFuture2(AValues.Text(ARow, s + 14));
    f->SetFuture3(AValues.Text(ARow, s + 15));
    return f;
}

// The table's headers around the class columns, as the template has them.
const QStringList cHeadersBeforeClasses = {QStringLiteral("Factuur ID"),
                                           QStringLiteral("InvoerDatum"),
                                           QStringLiteral("Leverancier ID"),
                                           QStringLiteral("Omschrijving"),
                                           QStringLiteral("MAR"),
                                           QStringLiteral("Omschrijving MAR"),
                                           QStringLiteral("BTW"),
                                           QStringLiteral("BTW Bedrag"),
                                           QStringLiteral("Factuurbedrag"),
                                           QStringLiteral("DC")};
// The first entry stands at s + 1 in FactuurFromRow and the last at s + 15. The order here, the
// offsets there and those in FillFacturenRow must change together.
const QStringList cHeadersAfterClasses = {QStringLiteral("Privé Verdeling"),
                                          QStringLiteral("Total"),
                                          QStringLiteral("Controle"),
                                          QStringLiteral("BeginDatum"),
                                          QStringLiteral("EindDatum"),
                                          QStringLiteral("Overdracht"),
                                          QStringLiteral("Info"),
                                          QStringLiteral("Afpunting"),
                                          QStringLiteral("DocNr"),
                                          QStringLiteral("VervalDatum"),
                                          QStringLiteral("Mededeling"),
                                          QStringLiteral("RekeningNummer"),
                                          QStringLiteral("Future1"),
                                          QStringLiteral("Future2"),
                                          QStringLiteral("Future3")};

// The fields are read by position, so every other column must stand where the reader
// expects it. A table whose class columns differ from the classes is left to the class
// check of the rows, which names the class.
void CheckFacturenHeaders(const ListObject& ATable, const QStringList& AClasses) {
    const ListColumns columns = ATable.ListColumns();
    for (int i = 0; i < AClasses.size(); ++i) {
        const int column = cFirstClassColumn + i;
        // The count is tested first, so that a table with too few columns is not asked for one it
        // lacks.
        if (column > columns.Count() || !SameText(columns.Item(column).Name().trimmed(), AClasses[i])) {
            return;
        }
    }
    CheckTableHeaders(ATable, cHeadersBeforeClasses + AClasses + cHeadersAfterClasses);
}

// A document address that names no root is taken from the root of the file system, as
// a path without a drive was taken on the drive of the current directory; web addresses
// and paths with a drive letter stay as they are.
QString RootedAddress(const QString& AAddress) {
    // Static, so the pattern is compiled once and not for each link.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (AAddress.isEmpty() || AAddress.contains(QStringLiteral("://")) ||
        AAddress.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) ||
        drive.match(AAddress).hasMatch() || !QDir::isRelativePath(AAddress)) {
        return AAddress;
    }
    // On a system whose root is "/", "docs/a.pdf" becomes "/docs/a.pdf".
    return QDir::rootPath() + AAddress;
}

// The 1-based position of the table column named exactly AName, 0 when none is.
int ExactColumn(const ListObject& ATable, const QString& AName) {
    // Compares case and spaces too, unlike the header check of the load, so a table can pass there
    // and still be refused by the save.
    const ListColumns columns = ATable.ListColumns();
    for (int i = 1; i <= columns.Count(); ++i) {
        if (columns.Item(i).Name() == AName) {
            return i;
        }
    }
    return 0;
}

// Both ends are included; nothing happens when AFirst is greater than ALast.
void SetWidths(const Worksheet& ASheet, int AFirst, int ALast, double AWidth) {
    for (int c = AFirst; c <= ALast; ++c) {
        ASheet.Columns(c).SetColumnWidth(AWidth);
    }
}

} // namespace

// The counterpart of FactuurFromRow: what is written here must read back to the same invoice.
// ABlock needs at least 26 + AClassAmounts columns.
void FillFacturenRow(VariantArray& ABlock, int ARow, const TFactuur& F, int AClassAmounts) {
    // The private column again: 3 class amounts fill columns 11 to 13 and s is 14, the same as 10
    // + n for the reader's 4 classes.
    const int s = cFirstClassColumn + AClassAmounts;
    ABlock(ARow, 1) = Variant(F.FactuurID());
    ABlock(ARow, 2) = DateValue(F.InvoerDatum());
    ABlock(ARow, 3) = Variant(F.LeverancierID());
    ABlock(ARow, 4) = Variant(F.Omschrijving());
    ABlock(ARow, 5) = Variant(F.MAR());
    // Back from percentage to fraction, 21 to 0.21, as the reader multiplies by 100.
    ABlock(ARow, 7) = Variant(F.BTW() / 100.0);
    ABlock(ARow, 8) = Variant(F.BTWBedrag());
    ABlock(ARow, 9) = Variant(F.FactuurBedrag());
    Currency total;
    for (int i = 0; i < AClassAmounts; ++i) {
        // An invoice may hold fewer amounts than the table has classes; the remaining columns
        // count as zero instead of reading past the end.
        const Currency amount = i < int(F.KostVerdeling().size()) ? F.KostVerdeling()[size_t(i)] : Currency();
        ABlock(ARow, cFirstClassColumn + i) = AmountOrBlank(amount);
        total += amount;
    }
    if (!F.PrivateKostverdeling().isEmpty()) {
        Currency privateTotal;
        const QString text = F.BuildPrivateKostStr(privateTotal);
        // The number of shares goes in brackets, even for a single one, because ReadPrivate
        // compares it with the number it parses from the next column.
        ABlock(ARow, s) = Variant(QStringLiteral("[%1]").arg(F.PrivateKostverdeling().size()));
        ABlock(ARow, s + 1) = Variant(text);
        total += privateTotal;
    } else {
        ABlock(ARow, s) = BlankText();
        ABlock(ARow, s + 1) = BlankText();
    }
    // Class amounts plus private shares; the check formula in the next column compares this with
    // the invoice amount.
    ABlock(ARow, s + 2) = Variant(total);
    // Both dates are blanked without a period, which is how the reader knows that there is none.
    ABlock(ARow, s + 4) = F.Periode() ? DateValue(F.BeginDatum()) : BlankText();
    ABlock(ARow, s + 5) = F.Periode() ? DateValue(F.EindDatum()) : BlankText();
    ABlock(ARow, s + 6) = Variant(F.OverdrachtFactuur());
    ABlock(ARow, s + 7) = Variant(F.Info());
    ABlock(ARow, s + 8) = Variant(F.Afpunting());
    ABlock(ARow, s + 9) = Variant(F.DocNr());
    ABlock(ARow, s + 10) = DateValue(F.VervalDatum());
    ABlock(ARow, s + 11) = Variant(F.Mededeling());
    ABlock(ARow, s + 12) = Variant(RemoveSpaces(F.RekeningNummer()));
    ABlock(ARow, s + 13) = Variant(F.Future1());
    ABlock(ARow, s + 14) = Variant(F.Future2());
    ABlock(ARow, s + 15) = Variant(F.Future3());
}

// Carried-over invoices have TRUE in Overdracht and so stay out of the class sum.
QString FacturenClassSumFormula(const QString& AClass) {
    return QStringLiteral("=SUMIF(tbl_Facturen[Overdracht], FALSE, tbl_Facturen[") +
           StructuredColumn(AClass) + QStringLiteral("])");
}

void LoadFacturenFromDB(TModelContext& AContext, const Workbook& AWorkBook) {
    const auto sheet = CheckedSheet(AWorkBook, cFacturen);
    if (!sheet) {
        return;
    }
    const TSheetValues values(*sheet, QStringLiteral("tbl_Facturen"));
    QHash<QString, QString> links;
    // Without rows below the header the range would run backwards, from row 4 up to row 3.
    if (values.RowCount() > cFacturenHeaderRow) {
        for (const Hyperlink& link :
             sheet->Range(cFacturenHeaderRow + 1, 1, values.RowCount(), 1).Hyperlinks().All()) {
            // Links are matched to invoices by the text they show, ignoring case, and not by their
            // row. When two show the same ID, the first one counts.
            const QString key = link.TextToDisplay.toCaseFolded();
            if (!links.contains(key)) {
                links.insert(key, RootedAddress(link.Address));
            }
        }
    }
    QStringList classes;
    const TKostKlassen& klassen = AContext.KostKlassen();
    for (int i = 0; i < klassen.Count(); ++i) {
        classes.append(klassen.KostKlasse(i)->Naam());
    }

    const ListObjects tables = sheet->ListObjects();
    if (tables.Exists(QStringLiteral("tbl_Facturen"))) {
        const ListObject table = tables.Item(QStringLiteral("tbl_Facturen"));
        CheckFacturenHeaders(table, classes);
        // The loop below skips these rows, so the user is told of them here.
        ReportUnkeyedRows(table, UnkeyedRows(table, {1}), QStringLiteral("Factuur ID"));
    }

    // Collects the rows apart from the context, so that a stop or an error halfway leaves the
    // invoices already loaded as they were.
    TFacturen read;
    // The carried-over invoices are a list of their own: an ID is unique within each.
    TKeyRows seen, seenCarried;
    // Per journal (FA, KA, DV) the highest number held, as the running program counts:
    // the newest booking is the one that may go, and a gap is never filled again.
    int counters[3] = {0, 0, 0};
    try {
        for (int row = cFacturenHeaderRow + 1; row <= values.RowCount(); ++row) {
            if (values.IsBlank(row, 1)) {
                continue;
            }
            std::unique_ptr<TFactuur> f = FactuurFromRow(AContext, values, row, classes, links);
            // Comes after the row is parsed, because only then is it known whether the invoice is
            // carried over and which set its ID belongs to.
            CheckUniqueKey(f->OverdrachtFactuur() ? seenCarried : seen, values, row, 1,
                           QStringLiteral("Factuur ID"));
            // Copied before the invoice is moved into a list, since f can no longer be asked for
            // it then.
            const QString id = f->FactuurID();
            // Carried-over invoices skip the counters below, so their numbers do not push up this
            // year's numbering.
            if (f->OverdrachtFactuur()) {
                read.OverdrachtFacturen().AddObject(id, std::move(f));
                continue;
            }
            const QChar first = id.at(0).toUpper();
            // Slot 0 is F, 1 is C and 2 is D, in the order of the three setters below. Another
            // letter cannot arrive here, as JournalOf has stopped the load by then.
            int& counter = counters[first == QLatin1Char('F') ? 0 : first == QLatin1Char('C') ? 1 : 2];
            counter = CounterWith(counter, id);
            read.AddObject(id, std::move(f));
        }
    } catch (const TLoadStopped&) {
        // Only the stop that was already shown ends quietly; other errors pass on to the caller.
        return;
    }

    TFacturen& facturen = AContext.Facturen();
    ReplaceEntries(facturen, read);
    ReplaceEntries(facturen.OverdrachtFacturen(), read.OverdrachtFacturen());
    facturen.KostKlasse() = classes;
    facturen.SetNumInvoices(counters[0]);
    facturen.SetNumCreditNotes(counters[1]);
    facturen.SetNumDVs(counters[2]);
    // Comes last, because it works from the invoice list that was just replaced.
    AContext.AddFacturenToBetalingsOverzicht(facturen);
}

bool SaveFacturenToWorkBook(TModelContext& AContext, const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const auto sheet = CheckedSheet(AWorkBook, cFacturen, ErrorSavingPrefix(cFacturen));
    if (!sheet) {
        return false;
    }
    const auto table = CheckedTable(*sheet, QStringLiteral("tbl_Facturen"),
                                    MissingTableText(QStringLiteral("tbl_Facturen")));
    if (!table) {
        return false;
    }
    // These table positions also serve as sheet columns below, which holds only while the table
    // begins in column A.
    const int q = ExactColumn(*table, cKostKlasseAlgemeen);
    int s = ExactColumn(*table, cKostKlassePrive);
    if (q == 0 || s <= q) {
        // Without both class columns the table cannot take the invoices; its rows stay.
        ShowErrorBox(ErrorSavingPrefix(cFacturen) +
                     QStringLiteral("Tabel <tbl_Facturen> mist de kolommen \"") + cKostKlasseAlgemeen +
                     QStringLiteral("\" en \"") + cKostKlassePrive +
                     QStringLiteral("\".\rData could not be saved."));
        return false;
    }
    // Rows a user left without an ID are not in the list; they go back below its rows.
    // They move with their columns, by header, when the class columns change.
    const QStringList oldHeaders = HeaderNames(*table);
    // Must be read before the data body is deleted, and together with the old headers, which say
    // what each saved cell belonged to.
    const VariantArray unkeyed = RowsOf(*table, UnkeyedRows(*table, {1}));
    DeleteDataBody(*table);
    AHooks.ProgressStep();

    const QStringList& classes = AContext.Kavels().VarKostKlasse();
    // The private column may have moved, so s is taken anew and every offset below uses the new
    // value. With q = 11 and s = 14, two variable classes stand in columns 12 and 13.
    s = RebuildNamedColumns(*sheet, *table, q + 1, s, classes);
    const int v = classes.size();
    const double classWidth = sheet->Columns(q).ColumnWidth();
    if (v > 0) {
        // Sets the private distribution column too, which the next line then makes twice as wide.
        SetWidths(*sheet, q, s + 1, classWidth);
        sheet->Columns(s + 1).SetColumnWidth(2 * classWidth);
        sheet->Range(cFacturenHeaderRow, q, cFacturenHeaderRow, s + 1)
            .Interior()
            .SetColor(cFacturenBandColor);
        const Range band = sheet->Range(1, q, 1, s + 1);
        band.Merge();
        band.Interior().SetColor(cFacturenBandColor);
    }
    SetWidths(*sheet, s + 2, s + 3, classWidth);
    // The two period dates and the Overdracht column take the width of the entry date column.
    SetWidths(*sheet, s + 4, s + 6, sheet->Columns(2).ColumnWidth());
    sheet->Columns(s + 7).SetColumnWidth(4 * classWidth);

    const TFacturen& facturen = AContext.Facturen();
    const auto& carried = facturen.OverdrachtFacturen();
    const int count = carried.Count() + facturen.Count();
    const int lastColumn = s + 15;
    std::vector<const TFactuur*> rows;
    rows.reserve(size_t(count));
    // Carried-over invoices must come first: the colouring below and SaveFacturenMirror both find
    // them by their count alone.
    for (int i = 0; i < carried.Count(); ++i) {
        rows.push_back(carried.Objects(i));
    }
    for (int i = 0; i < facturen.Count(); ++i) {
        rows.push_back(facturen.Factuur(i));
    }
    VariantArray block(count, lastColumn);
    for (int r = 0; r < count; ++r) {
        // s - q counts the amount columns with "Algemeen" included: 14 - 11 = 3.
        FillFacturenRow(block, r + 1, *rows[size_t(r)], s - q);
    }
    // The kept rows are laid out under the new headers, so their cells follow their columns even
    // where classes were added or removed.
    WriteTableBlock(*sheet, *table, cFacturenHeaderRow,
                    WithRowsBelow(block, UnderHeaders(unkeyed, oldHeaders, HeaderNames(*table))));
    // The links after the block: the block makes room below the table for its rows first.
    for (int r = 0; r < count; ++r) {
        const TFactuur& f = *rows[size_t(r)];
        if (!f.Hyperlink().isEmpty()) {
            sheet->Cells(cFacturenHeaderRow + 1 + r, 1)
                .Hyperlinks()
                .Add(f.Hyperlink(), QString(), f.FactuurID());
        }
    }

    if (carried.Count() > 0) {
        // Two carried-over invoices fill rows 4 and 5, so last is 3 + 2 = 5.
        const int last = cFacturenHeaderRow + carried.Count();
        sheet->Range(cFacturenHeaderRow + 1, 1, last, 10).Interior().SetColor(cCarriedFill);
        sheet->Range(cFacturenHeaderRow + 1, 1, last, s + 8).Font().SetColor(cCarriedFont);
    }
    if (v > 0) {
        VariantArray sums(1, v);
        for (int i = 0; i < v; ++i) {
            sums(1, i + 1) = Variant(FacturenClassSumFormula(classes[i]));
        }
        // Row 2, right above the headers, gets sums for the variable classes only; "Algemeen" and
        // the private column get none here.
        sheet->Range(2, q + 1, 2, q + v).SetFormulas(sums);
    }
    // The block leaves these columns empty, so the formulas follow it. Columns 6 and 10 stand
    // before the classes and are fixed; the check column moves with s.
    SetColumnFormula(*table, 6, cMARFormula);
    SetColumnFormula(*table, 10, cDCFormula);
    SetColumnFormula(*table, s + 3, cCheckFormula);
    AHooks.ProgressStep();
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}

// Run it after SaveFacturenToWorkBook with the same context. If the sheet has other rows than the
// context's lists, the wrong rows are copied, and the total no longer matches them.
void SaveFacturenMirror(ExcelApplication& AExcel, TModelContext& AContext, const Workbook& AWorkBook,
                        const QString& AFolder, const QString& AYearText) {
    const Worksheet source = AWorkBook.Worksheets(cFacturen);
    const TFacturen& facturen = AContext.Facturen();
    const Workbook mirror = AExcel.Workbooks().Add();
    try {
        const Worksheet target = mirror.Worksheets(1);
        target.SetName(cFacturen);
        for (int c = 1; c <= 9; ++c) {
            target.Columns(c).SetColumnWidth(source.Columns(c).ColumnWidth());
        }
        // Formats first, then the values: the copy carries what the sheet shows, not
        // formulas into tables it does not have, nor links to the agent's own files.
        const auto copyValues = [&](int AFirstRow, int ALastRow, int ATargetRow) {
            const Range from = source.Range(AFirstRow, 1, ALastRow, 9);
            from.Copy(target.Cells(ATargetRow, 1), Range::xlPasteFormats);
            // The target has as many rows as the source: source rows 6 to 8 copied to row 4 fill
            // rows 4 to 6.
            target.Range(ATargetRow, 1, ATargetRow + ALastRow - AFirstRow, 9).SetValues(from.Values());
        };
        copyValues(1, cFacturenHeaderRow, 1);
        Currency total;
        // Summed from the list, so carried-over invoices are left out. It goes into I2 after the
        // header rows are copied, or that copy would overwrite it.
        for (int i = 0; i < facturen.Count(); ++i) {
            total += facturen.Factuur(i)->FactuurBedrag();
        }
        target.Range(QStringLiteral("I2")).SetValue(Variant(total));
        // With no invoices the last row would come before the first, so only the header rows are
        // copied.
        if (facturen.Count() > 0) {
            // With 2 carried-over and 3 other invoices, first is 3 + 1 + 2 = 6, and rows 6 to 8
            // are taken.
            const int first = cFacturenHeaderRow + 1 + facturen.OverdrachtCount();
            copyValues(first, first + facturen.Count() - 1, cFacturenHeaderRow + 1);
        }
        // Others read the public list at any time: it is written beside its place and
        // then takes it in one step, so nobody ever finds half a file or loses the old one.
        const QString destination = AFolder + QLatin1Char('/') + AYearText + QStringLiteral("_Facturenlijst");
        // The folder is removed with its contents when this block is left, so the copy must have
        // reached its destination before then.
        QTemporaryDir staging;
        if (!staging.isValid()) {
            throw EMervaloError(FileWriteFailure(destination, staging.errorString()));
        }
        const QString copy = staging.filePath(QStringLiteral("Facturenlijst"));
        mirror.SaveCopyAsUnprotected(copy);
        ReplaceFileFromCopy(copy, destination);
    } catch (...) {
        // The added workbook is closed on failure too, or it would stay open in Excel; the error
        // then goes on unchanged.
        mirror.Close();
        throw;
    }
    mirror.Close();
}
