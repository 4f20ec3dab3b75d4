/*
 * Exercises the path of invoices between the in-memory context and the "Facturen" worksheet, plus
 * the separate public list built from that sheet. A fixture fills the context with carried-over
 * invoices, an invoice, a credit note and a third kind of booking, and the tests save them to a
 * workbook first. They then check cells directly, or alter cells and load the sheet back to see
 * what the context holds. Rows are addressed by fixed position, headers in row 3 and data from row
 * 4, so the order in which the fixture adds invoices matters to the assertions.
 */
#include "Processes.h"
#include "test_maindata_fixture.h"

#include "Unit_Dagboeken.h"
#include "Unit_Facturen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MainDataFacturenDB.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

namespace {

// Builds an invoice with fixed details and sets its amount to the sum of the class amounts, so
// {100, 50, 0} gives 150. The first amount belongs to "Algemeen", the others follow the order of
// the cost classes. The returned pointer is borrowed: the list owns the invoice, so the pointer
// must not be used once the list is cleared.
TFactuur* AddInvoice(TProgramContext& AContext, const QString& AID, std::vector<int> AClassAmounts,
                     bool ACarried) {
    auto f = std::make_unique<TFactuur>();
    f->SetFactuurID(AID);
    f->SetInvoerDatum(EncodeDate(2025, 2, 10));
    f->SetLeverancierID(QStringLiteral("L01"));
    f->SetOmschrijving(QStringLiteral("onderhoud ") + AID);
    f->SetMAR(QStringLiteral("6110"));
    f->SetBTW(21);
    // Currency units are ten-thousandths, so 210000 is 21.00. The amount is fixed and does not
    // follow from the class amounts.
    f->SetBTWBedrag(Currency::FromUnits(210000));
    Currency total;
    for (int amount : AClassAmounts) {
        f->KostVerdeling().push_back(Currency::FromInt(amount));
        total += Currency::FromInt(amount);
    }
    f->SetFactuurBedrag(total);
    f->SetOverdrachtFactuur(ACarried);
    f->SetDocNr(7);
    f->SetVervalDatum(EncodeDate(2025, 3, 10));
    // Entered with spaces on purpose: the sheet is expected to hold the number without them.
    f->SetRekeningNummer(QStringLiteral("BE68 5390 0754 7034"));
    f->SetInfo(QStringLiteral("info"));
    TFacturen& list = AContext.Facturen();
    // Carried-over invoices live in a list of their own inside the same TFacturen, so they do not
    // count towards Count() of the main list.
    TBaseStringList<TFactuur>& target = ACarried ? list.OverdrachtFacturen() : list;
    return target.Objects(target.AddObject(AID, std::move(f)));
}

} // namespace

// Shared starting point for the tests. The sheet rows that follow from it are 4 and 5 for the
// carried-over invoices, 6 for F20250001, 7 for C20250001 and 8 for D20250001; adding an invoice
// here shifts the rows the tests name.
class MainDataInvoices : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        // Two classes mean three amounts per invoice, because "Algemeen" comes before them.
        SetClasses({QStringLiteral("Lift"), QStringLiteral("Verwarming")});
        AddInvoice(Context, QStringLiteral("F20240009"), {10, 0, 0}, true);
        AddInvoice(Context, QStringLiteral("F20240010"), {20, 0, 0}, true);
        TFactuur* f = AddInvoice(Context, QStringLiteral("F20250001"), {100, 50, 0}, false);
        // Only this invoice gets a document link and a period, so the tests can tell a filled
        // field from one left at its default.
        f->SetHyperlink(QStringLiteral("/srv/facturen/F20250001.pdf"));
        f->SetPeriode(true);
        f->SetBeginDatum(EncodeDate(2025, 1, 1));
        f->SetEindDatum(EncodeDate(2025, 12, 31));
        TFactuur* c = AddInvoice(Context, QStringLiteral("C20250001"), {-30, 0, -5}, false);
        // Private shares are kept per owner ID, outside the class amounts: -1.25 for E01 and -0.25
        // for E02.
        c->PrivateKostverdeling().insert(QStringLiteral("E01"), Currency::FromUnits(-12500));
        c->PrivateKostverdeling().insert(QStringLiteral("E02"), Currency::FromUnits(-2500));
        // AddInvoice summed the classes only, giving -35. The private shares of -1.50 have to be
        // added by hand to reach the -36.50 that the tests expect as total.
        c->SetFactuurBedrag(c->FactuurBedrag() + Currency::FromUnits(-15000));
        AddInvoice(Context, QStringLiteral("D20250001"), {0, 0, 0}, false);
        // The invoices name their supplier by ID only. The supplier itself must exist here,
        // because AddedToOverzicht looks it up and dereferences the result without a check.
        Context.Leveranciers().AddLeverancier(
            std::make_unique<TLeverancier>(QStringLiteral("L01"), QStringLiteral("L")));
    }
    // The invoice lines the load entered in the supplier's overview.
    int AddedToOverzicht() const {
        return Context.Leveranciers().Supplier(QStringLiteral("L01"))->BetalingsOverzicht()->Count();
    }
};

// Checks the sheet by position after a save with two classes, then saves into the same workbook
// with one class to see the columns close up. Header indexes count from 0 and cell columns from 1,
// so headers[15] is column 16, or P.
TEST_F(MainDataInvoices, LayoutFollowsTheCostClasses) {
    Workbook wb = MainData();
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Facturen"));
    const ListObject table = sheet.ListObjects().Item(1);
    const QStringList headers = Headers(table);
    ASSERT_EQ(headers.size(), 29);
    EXPECT_EQ(headers.mid(10, 4), (QStringList{"Algemeen", "Lift", "Verwarming", "Privé"}));
    EXPECT_EQ(headers[15], QStringLiteral("Total"));
    EXPECT_EQ(headers[19], QStringLiteral("Overdracht"));
    EXPECT_FALSE(sheet.Cells(4, 17).Formula().isEmpty()) << "the check formula in Q";
    // The sum above each class column leaves out the carried-over rows. For Lift that leaves the
    // 50 of F20250001.
    EXPECT_EQ(sheet.Cells(2, 12).Formula(),
              QStringLiteral("=SUMIF(tbl_Facturen[Overdracht], FALSE, tbl_Facturen[Lift])"));
    EXPECT_EQ(sheet.Cells(1, 11).MergeArea().Address(), QStringLiteral("K1:O1"));
    EXPECT_EQ(sheet.Cells(3, 13).Interior().Color(), 5287936);
    EXPECT_EQ(sheet.Columns(15).ColumnWidth(), 2 * sheet.Columns(11).ColumnWidth());
    EXPECT_EQ(BodyRows(table), 5);
    EXPECT_EQ(Text(sheet, 4, 1), QStringLiteral("F20240009")) << "carried-over invoices first";
    // Row 5 is the last carried-over invoice and row 6 the first of the year, so this pair of
    // colour checks pins where the marking stops.
    EXPECT_EQ(sheet.Cells(5, 10).Interior().Color(), 13172735);
    EXPECT_EQ(sheet.Cells(5, 20).Font().Color(), 8421504);
    EXPECT_NE(sheet.Cells(6, 1).Interior().Color(), 13172735);
    // With several owners the "Privé" column holds their number in brackets, here E01 and E02. The
    // shares themselves are text in the column after it.
    EXPECT_EQ(Text(sheet, 7, 14), QStringLiteral("[2]"));
    EXPECT_EQ(sheet.Cells(7, 16).Value().ToCurrency(), Currency::FromUnits(-365000))
        << "classes plus the private total";
    EXPECT_TRUE(sheet.Cells(8, 11).Value().IsEmpty()) << "an amount of 0 is written blank";
    EXPECT_EQ(Text(sheet, 6, 24 + 2), QStringLiteral("BE68539007547034"));
    const std::vector<Hyperlink> links = sheet.Range(4, 1, 8, 1).Hyperlinks().All();
    ASSERT_EQ(links.size(), 1u) << "only invoices with a document carry a link";
    EXPECT_EQ(links[0].Anchor, QStringLiteral("A6"));

    // A class removed: "Privé" and everything after it move one column left.
    SetClasses({QStringLiteral("Verwarming")});
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    // The same table handle is read after the second save, so it has to follow the resized table.
    // One class fewer takes 29 headers to 28 and moves "Privé" from index 13 to 12.
    EXPECT_EQ(Headers(table).size(), 28);
    EXPECT_EQ(Headers(table)[12], QStringLiteral("Privé"));
}

// Edits a saved sheet the way a user could, reloads it into an emptied list and compares the
// fields. The edits cover forms that the save did not write itself: a bare owner ID, a blank
// number and two kinds of link.
TEST_F(MainDataInvoices, InvoicesRoundTrip) {
    Workbook wb = MainData();
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Facturen"));
    // An owner ID instead of a bracketed count gives that owner the whole invoice amount. Column 9
    // is set to 40 below, so E03 must come back with 40.
    sheet.Cells(8, 14).SetValue(Variant(QStringLiteral("E03"))); // one owner bears D20250001 alone
    sheet.Cells(8, 9).SetValue(Variant(Currency::FromInt(40)));
    // A blank cell must load as document number 0, not as the 7 the fixture gave.
    sheet.Cells(8, 23).SetValue(Variant(QString())); // a blank document number
    sheet.Cells(7, 1).Hyperlinks().Add(QStringLiteral("facturen/C20250001.pdf"), QString(),
                                       QStringLiteral("C20250001"));
    // A link with a scheme must come back unchanged, whereas the relative path above gains a
    // leading slash.
    sheet.Cells(8, 1).Hyperlinks().Add(QStringLiteral("https://example.org/D"), QString(),
                                       QStringLiteral("D20250001"));

    TFacturen& facturen = Context.Facturen();
    // Emptied first, so that what is found afterwards can only come from the workbook.
    facturen.Clear();
    LoadFacturenFromDB(Context, Reopen(wb));
    EXPECT_EQ(AddedToOverzicht(), 3) << "the year's invoices, not the carried-over ones";
    ASSERT_EQ(facturen.Count(), 3);
    ASSERT_EQ(facturen.OverdrachtCount(), 2);
    // These three are the highest number per journal, not a tally of invoices; here both readings
    // give 1.
    EXPECT_EQ(facturen.NumInvoices(), 1);
    EXPECT_EQ(facturen.NumCreditNotes(), 1);
    EXPECT_EQ(facturen.NumDVs(), 1);
    const TFactuur& f = *facturen.Invoice(QStringLiteral("F20250001"));
    EXPECT_EQ(f.Hyperlink(), QStringLiteral("/srv/facturen/F20250001.pdf"));
    EXPECT_EQ(f.DagboekCode(), QStringLiteral("FA"));
    // The third class was written as a blank cell, and must return as a zero amount so that the
    // list keeps one entry per class.
    EXPECT_EQ(f.KostVerdeling(),
              (std::vector<Currency>{Currency::FromInt(100), Currency::FromInt(50), Currency()}));
    EXPECT_TRUE(f.Periode());
    EXPECT_EQ(f.EindDatum(), EncodeDate(2025, 12, 31));
    EXPECT_DOUBLE_EQ(f.BTW(), 21.0);
    EXPECT_EQ(f.BTWBedrag(), Currency::FromUnits(210000));
    EXPECT_EQ(f.VervalDatum(), EncodeDate(2025, 3, 10));
    EXPECT_EQ(f.DocNr(), 7);
    EXPECT_EQ(f.LeverancierID(), QStringLiteral("L01"));
    const TFactuur& c = *facturen.Invoice(QStringLiteral("C20250001"));
    EXPECT_EQ(c.Hyperlink(), QStringLiteral("/facturen/C20250001.pdf")) << "a path without a root gets one";
    EXPECT_EQ(facturen.Invoice(QStringLiteral("D20250001"))->Hyperlink(),
              QStringLiteral("https://example.org/D"));
    EXPECT_EQ(c.DagboekCode(), QStringLiteral("KA"));
    EXPECT_EQ(c.PrivateKostverdeling().value(QStringLiteral("E01")), Currency::FromUnits(-12500));
    EXPECT_EQ(c.PrivateKostverdeling().size(), 2);
    const TFactuur& d = *facturen.Invoice(QStringLiteral("D20250001"));
    EXPECT_EQ(d.DagboekCode(), QStringLiteral("DV"));
    EXPECT_EQ(d.PrivateKostverdeling().value(QStringLiteral("E03")), Currency::FromInt(40));
    EXPECT_EQ(d.DocNr(), 0);
    EXPECT_FALSE(d.Periode());
    EXPECT_TRUE(facturen.OverdrachtFacturen().Objects(0)->OverdrachtFactuur());

    // Written back, a single owner becomes a count of one with its private text.
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    EXPECT_EQ(Text(sheet, 8, 14), QStringLiteral("[1]"));
    EXPECT_FALSE(Text(sheet, 8, 15).isEmpty());
}

// Journals whose numbers have gaps, as an older year or a hand edit leaves them: each
// journal's counter is its highest number held, carried-over invoices left out, so its
// newest booking is the one that may go and the next number follows it.
TEST_F(MainDataInvoices, EachJournalCountsFromItsHighestNumberHeld) {
    // The numbers are out of order on purpose: 13 is followed by 3, so taking the last one read
    // would give the wrong counter. Together with the three from the fixture they make nine
    // invoices for the year.
    for (const char* id : {"F20250002", "F20250010", "F20250013", "F20250003", "C20250004", "DV20250002"}) {
        AddInvoice(Context, QString::fromLatin1(id), {1, 0, 0}, false);
    }
    // If carried-over invoices counted, this one would push the invoice counter from 13 to 99.
    AddInvoice(Context, QStringLiteral("F20240099"), {1, 0, 0}, true);
    Workbook wb = MainData();
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    TFacturen& facturen = Context.Facturen();
    facturen.Clear();
    LoadFacturenFromDB(Context, Reopen(wb));
    ASSERT_EQ(facturen.Count(), 9);
    EXPECT_EQ(facturen.NumInvoices(), 13);
    EXPECT_EQ(facturen.NumCreditNotes(), 4);
    EXPECT_EQ(facturen.NumDVs(), 2);
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // others may then be plain braces.
    for (auto [id, newest] : {std::pair{"F20250013", true},
                              {"F20250010", false},
                              {"F20250003", false},
                              {"C20250004", true},
                              {"C20250001", false},
                              {"DV20250002", true}}) {
        // Newest means the highest number within the invoice's own journal. F20250003 was added
        // after F20250013 and still is not the last, while C20250004 is the last of the credit
        // notes.
        EXPECT_EQ(facturen.IsLastInList(facturen.Invoice(QString::fromLatin1(id))), newest) << id;
    }
    EXPECT_EQ(FactuurNummer(QStringLiteral("FA"), 2025, facturen.NumInvoices() + 1), "F20250014");
}

// Damages one cell at a time and restores it before the next kind of error. A bad ID or header is
// reported as a message and the load returns; a bad "Privé" value throws. In both cases the
// invoice list must keep its count.
TEST_F(MainDataInvoices, BadRowsStopTheLoadWithTheirMessage) {
    Workbook wb = MainData();
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Facturen"));
    const int before = Context.Facturen().Count();

    sheet.Cells(4, 1).SetValue(Variant(QStringLiteral("X1")));
    LoadFacturenFromDB(Context, wb);
    // Each numbered text keeps its words and gets the place of the row after it.
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].startsWith(QStringLiteral("Err 191: Invalid Invoice_ID: \"X1\".\r")));
    EXPECT_TRUE(MessageTexts()[0].endsWith(QStringLiteral("blad \"Facturen\", rij 4, kolom A (Factuur ID)")))
        << MessageTexts()[0].toStdString();
    // The context was not cleared before this load, so an unchanged count means the failed load
    // neither emptied nor extended the list.
    EXPECT_EQ(Context.Facturen().Count(), before);
    EXPECT_EQ(AddedToOverzicht(), 0);
    sheet.Cells(4, 1).SetValue(Variant(QStringLiteral("F20240009")));

    // The headers of the class columns are compared with the class names, so that amounts cannot
    // land under another class. The message names the first data row, although the altered header
    // is in row 3.
    sheet.Cells(3, 12).SetValue(Variant(QStringLiteral("Liften")));
    LoadFacturenFromDB(Context, wb);
    EXPECT_TRUE(MessageTexts().last().startsWith(
        QStringLiteral("Kolom L in tb_Facturen is niet Kostklasse <Lift>.\r")));
    EXPECT_TRUE(MessageTexts().last().endsWith(QStringLiteral("blad \"Facturen\", rij 4")));
    EXPECT_EQ(AddedToOverzicht(), 0);
    sheet.Cells(3, 12).SetValue(Variant(QStringLiteral("Lift")));

    const struct {
        const char* Prive;
        const char* Error;
    } cases[] = {{"[x]", "Error 514 loading facturen"}, {"[3]", "Error 817 loading facturen"}};
    // "[x]" holds no number, and "[3]" contradicts the two owners listed in the text beside it.
    // Row 7 is not restored between the cases, since each one overwrites the same cell.
    for (const auto& c : cases) {
        sheet.Cells(7, 14).SetValue(Variant(QString::fromLatin1(c.Prive)));
        try {
            LoadFacturenFromDB(Context, wb);
            // Reached only when nothing was thrown; FAIL then leaves the test at once.
            FAIL() << c.Prive;
        } catch (const EMervaloError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(c.Error) + u'\r')) << e.what();
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("blad \"Facturen\", rij 7, kolom N (Privé)")))
                << e.what();
        }
        // The rows above row 7 are valid, so this also shows that a load that breaks off halfway
        // leaves no part of its rows in the list.
        EXPECT_EQ(Context.Facturen().Count(), before);
    }
}

// Reads the public list back as a workbook of its own. It starts at F20250001 in row 4 because the
// carried-over invoices are left out, and it holds values where the source sheet has formulas.
TEST_F(MainDataInvoices, MirrorHoldsTheYearsInvoicesAsValues) {
    Workbook wb = MainData();
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    QTemporaryDir folder;
    SaveFacturenMirror(Excel, Context, wb, folder.path(), QStringLiteral("2025-2025"));
    const QString path = folder.filePath(QStringLiteral("2025-2025_Facturenlijst"));
    ASSERT_TRUE(QFileInfo::exists(path));
    const Workbook mirror = Excel.Workbooks().Open(path, QString(), true);
    const Worksheet sheet = mirror.Worksheets(1);
    EXPECT_EQ(sheet.Name(), QStringLiteral("Facturen"));
    EXPECT_EQ(Text(sheet, 4, 1), QStringLiteral("F20250001"));
    EXPECT_EQ(Text(sheet, 6, 1), QStringLiteral("D20250001"));
    EXPECT_TRUE(Text(sheet, 7, 1).isEmpty());
    // 150 for the invoice, -36.50 for the credit note and 0 for the third booking make 113.50, or
    // 1135000 units.
    EXPECT_EQ(sheet.Cells(2, 9).Value().ToCurrency(), Currency::FromUnits(1135000));
    EXPECT_FALSE(sheet.Cells(4, 6).HasFormula()) << "no lookup into a table the copy does not have";
    EXPECT_EQ(sheet.Range(1, 1, 10, 9).Hyperlinks().Count(), 0) << "no links to the agent's own files";
    EXPECT_EQ(Excel.Workbooks().Count(), 2) << "the temporary workbook is closed";
}

// The public list takes its place in one step: the file that stood there is replaced,
// never written over (a reader holding it keeps the old list whole).
TEST_F(MainDataInvoices, TheMirrorReplacesTheOldListInOneStep) {
    Workbook wb = MainData();
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("2025-2025_Facturenlijst"));
    {
        // The inner block closes the file at its end, so the old text is on disk before the link
        // is made and the list replaced.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the list of yesterday");
    }
    const QString reader = folder.filePath(QStringLiteral("held-by-a-reader"));
    // A hard link is a second name for the same file contents. Writing over the old list would
    // change what this name shows; putting a new file in its place leaves it untouched.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(reader).constData()), 0);
    SaveFacturenMirror(Excel, Context, wb, folder.path(), QStringLiteral("2025-2025"));
    QFile held(reader);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_EQ(held.readAll(), QByteArray("the list of yesterday"));
    const Workbook mirror = Excel.Workbooks().Open(path, QString(), true);
    EXPECT_EQ(mirror.Worksheets(1).Name(), QStringLiteral("Facturen"));
    // The two entries are the new list and the hard link. Hidden files are included so that a
    // leftover with a leading dot would be counted too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no staging file left";
}

namespace {
// The invoice table of AWorkbook as openpyxl reads it from the saved file: each data row
// as header -> value.
std::vector<QJsonObject> InvoiceRowsWithPeer(const Workbook& AWorkbook) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DB_MainData.xlsx"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AWorkbook.SaveToBytes(false));
    // Closed before the script starts, so that buffered bytes are written out and the script sees
    // the whole file.
    file.close();
    const TProcessResult peer =
        RunPythonFile(QStringLiteral("openpyxl (read_tables.py)"),
                      QStringLiteral("tests/store/data/read_tables.py"), {path}, {.TimeoutMs = 60000});
    EXPECT_TRUE(PeerSucceeded(peer));
    const QJsonObject table = QJsonDocument::fromJson(peer.Out)["tables"]["tbl_Facturen"].toObject();
    const QJsonArray header = table["header"].toArray();
    std::vector<QJsonObject> rows;
    for (const QJsonValue row : table["rows"].toArray()) {
        QJsonObject byHeader;
        for (int c = 0; c < header.size(); ++c) {
            byHeader.insert(header[c].toString(), row.toArray()[c]);
        }
        rows.push_back(byHeader);
    }
    return rows;
}
} // namespace

// A row whose ID a user cleared stays in the table; when the classes change, each of its
// values moves with its column, so that the row reads again once its ID is typed back.
TEST_F(MainDataInvoices, ARowWithoutItsIDMovesWithItsColumnsThroughAClassChange) {
    // The rows read here are the baseline for both class changes; the iterator kept points into
    // this vector, which must therefore stay unchanged until the end of the test.
    Workbook wb = MainData();
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    const std::vector<QJsonObject> before = InvoiceRowsWithPeer(wb);
    const auto kept = std::find_if(before.begin(), before.end(), [](const QJsonObject& R) {
        return R["Factuur ID"].toString() == QStringLiteral("F20250001");
    });
    ASSERT_NE(kept, before.end());
    const Worksheet sheet = wb.Worksheets(QStringLiteral("Facturen"));
    // Data starts at row 4, so the position in the list converts directly: index 2 gives row 6.
    const int row = 4 + int(kept - before.begin());
    // Link and value are cleared separately, so that the cell keeps no trace of the document.
    sheet.Cells(row, 1).Hyperlinks().Delete();
    sheet.Cells(row, 1).SetValue(Variant(QString()));
    // Loading takes the invoice out of the context, since its row has no ID any more. Otherwise
    // the next save would write it again as an ordinary row and the test would prove nothing.
    LoadFacturenFromDB(Context, wb);
    ASSERT_EQ(Context.Facturen().FindIndex(QStringLiteral("F20250001")), -1);

    // Every field but the ID and the computed ones, under its header.
    const auto expectKept = [&](const QStringList& AGone) {
        const std::vector<QJsonObject> after = InvoiceRowsWithPeer(wb);
        // The description identifies the row, as its ID is blank and its position may change with
        // each save.
        const auto found = std::find_if(after.begin(), after.end(), [](const QJsonObject& R) {
            return R["Omschrijving"].toString() == QStringLiteral("onderhoud F20250001");
        });
        ASSERT_NE(found, after.end());
        for (auto it = kept->begin(); it != kept->end(); ++it) {
            const QString name = it.key();
            // Formulas arrive as text starting with "=" and may change when columns move, so they
            // are not compared.
            if (name == QStringLiteral("Factuur ID") || it.value().toString().startsWith(u'=')) continue;
            if (AGone.contains(name)) {
                EXPECT_FALSE(found->contains(name)) << name.toStdString();
            } else {
                EXPECT_EQ(found->value(name), it.value()) << name.toStdString();
            }
        }
    };
    // "Dak" comes between the two existing classes, so "Verwarming" and everything after it move
    // one column to the right while "Lift" stays. The second change removes "Lift" and moves them
    // back.
    SetClasses({QStringLiteral("Lift"), QStringLiteral("Dak"), QStringLiteral("Verwarming")});
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    expectKept({});
    SetClasses({QStringLiteral("Dak"), QStringLiteral("Verwarming")});
    ASSERT_TRUE(SaveFacturenToWorkBook(Context, wb, Hooks));
    expectKept({QStringLiteral("Lift")});

    // The ID typed back: the invoice reads as it was, less the class that went.
    const ListObject table = sheet.ListObjects().Item(1);
    // Looked up again after the saves: the row without an ID now stands last in the table, no
    // longer at the row computed above.
    const int last = table.Range().LastRow();
    ASSERT_EQ(Text(sheet, last, 4), QStringLiteral("onderhoud F20250001")) << "kept below the list";
    sheet.Cells(last, 1).SetValue(Variant(QStringLiteral("F20250001")));
    // Drops earlier messages, so that the check after the load speaks for this load alone.
    Messages.Clear();
    LoadFacturenFromDB(Context, Reopen(wb));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(u'\n').toStdString();
    const int at = Context.Facturen().FindIndex(QStringLiteral("F20250001"));
    ASSERT_GE(at, 0);
    const TFactuur& f = *Context.Facturen().Factuur(at);
    EXPECT_FALSE(f.OverdrachtFactuur());
    EXPECT_EQ(f.DocNr(), 7);
    EXPECT_EQ(f.Info(), QStringLiteral("info"));
    EXPECT_EQ(f.RekeningNummer(), QStringLiteral("BE68539007547034"));
    EXPECT_EQ(f.VervalDatum(), EncodeDate(2025, 3, 10));
    EXPECT_EQ(f.EindDatum(), EncodeDate(2025, 12, 31));
    // The invoice had 100 under "Algemeen" and 50 under "Lift". With that column gone the 50 has
    // no place to return to, and the new "Dak" must add nothing.
    Currency classes;
    for (const Currency& amount : f.KostVerdeling()) {
        classes += amount;
    }
    EXPECT_EQ(classes, Currency::FromInt(100)) << "Algemeen alone: Lift went";
}
