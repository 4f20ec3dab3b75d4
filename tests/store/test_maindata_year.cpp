/*
 * Generates a year of data, writes it to the main data and payments workbooks and checks that
 * nothing is lost on the way back. DumpYear turns the registers of the Context into lines of text,
 * and comparing two dumps is how the tests see a difference in any dumped field. The order is
 * fixed: generate, write, then read, because the readers work on the workbooks that WriteYear has
 * filled. The last test hands saved copies to openpyxl and LibreOffice and compares their view
 * with the engine's.
 */
#include "GeneratedYear.h"
#include "Processes.h"
#include "test_maindata_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

class YearRoundTrip : public TablesFixture {
protected:
    // Generates a year, writes it, reads it back from the saved files and compares.
    void RoundTrip(const TYearSize& ASize) {
        // SetUp has filled the journals, so they are emptied to let GenerateYear start from an
        // empty register.
        Context.Dagboeken().Clear();
        Workbook mainData = MainData();
        Workbook payments = BetalingsOverzicht();
        GenerateYear(Context, mainData, ASize);
        // The dump is taken before anything is written or cleared, so it describes the generated
        // data and not something a writer or reader made of it.
        const QStringList before = DumpYear(Context);
        WriteYear(Context, mainData, payments, Hooks);
        // A missing table is reported as a message and not as an exception, so an empty list is
        // needed to know that the writers found their tables.
        EXPECT_TRUE(Messages.Requests().isEmpty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();

        const Workbook mainBack = Reopen(mainData);
        const Workbook paymentsBack = Reopen(payments);
        // Without this the generated records would still be in memory, and a reader that did
        // nothing could pass the comparison.
        Context.ClearRegisters();
        // LoadYear takes three workbooks, but WriteYear fills two; the account overview is
        // therefore the plain template.
        const Workbook accounts = Template(QStringLiteral("DB_RekeningOverzicht_TEMPLATE"));
        LoadYear(Context, TYearWorkbooks{mainBack, paymentsBack, accounts});
        const QStringList after = DumpYear(Context);
        // Equal sizes are required first, so that the loop can index both lists. An ASSERT in this
        // helper leaves RoundTrip at the first line that differs.
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            ASSERT_EQ(after[i], before[i]) << "line " << i;
        }
    }
};

TEST_F(YearRoundTrip, EveryRegisterComesBackFieldByField) {
    RoundTrip(TYearSize{});
}

TEST_F(YearRoundTrip, ALargerAssociationComesBackFieldByField) {
    RoundTrip(TYearSize{150, 120, 40, 1200, 4000});
}

// A cell that cannot be converted ends the reader with the conversion error, and the
// register it fills stays as it was.
TEST_F(YearRoundTrip, AnUnreadableCellLeavesTheRegisterAsItWas) {
    Context.Dagboeken().Clear();
    Workbook mainData = MainData();
    Workbook payments = BetalingsOverzicht();
    GenerateYear(Context, mainData, TYearSize{});
    WriteYear(Context, mainData, payments, Hooks);
    const QStringList before = DumpYear(Context);
    using TReader = std::function<void()>;
    // Each case names a cell to spoil, the workbook it is in (Payments true for the payments
    // workbook) and the reader that has to meet it. The readers capture the open workbooks by
    // reference, so a changed cell is seen without saving.
    const struct {
        const char* Sheet;
        int Row, Column;
        bool Payments;
        TReader Read;
    } cases[] = {
        {"Kavels", 6, 7, false, [&] { LoadKavelsFromDB(Context, mainData); }},
        {"Eigenaars", 5, 43, false, [&] { LoadEigenaarsFromDB(Context.Eigenaars(), mainData); }},
        {"Afrekening", 4, 5, false, [&] { LoadAfrekeningFromDB(Context.Eigenaars(), mainData); }},
        {"Opvraging", 3, 5, false, [&] { LoadOpvragingFromDB(Context.Eigenaars(), mainData); }},
        {"MAR", 4, 3, false, [&] { LoadMARFromDB(Context.MARList(), mainData); }},
        {"Facturen", 7, 9, false, [&] { LoadFacturenFromDB(Context, mainData); }},
        {"VerkoopDetails", 3, 6, false, [&] { LoadVerkoopDetailsFromDB(Context, mainData); }},
        {"E001", 6, 3, true, [&] { LoadBetalingsOverzichtFromDB(Context, payments); }},
        {"GrootBoek", 5, 9, true, [&] { LoadBetalingsOverzichtFromDB(Context, payments); }},
    };
    for (const auto& c : cases) {
        const Range cell = (c.Payments ? payments : mainData)
                               .Worksheets(QString::fromLatin1(c.Sheet))
                               .Cells(c.Row, c.Column);
        // The old value is put back at the end of the round. Two cases use the same payments
        // reader: were the cell on E001 left spoiled, the GrootBoek case could throw because of
        // that cell and prove nothing about its own.
        const Variant kept = cell.Value();
        cell.SetValue(Variant(QStringLiteral("misschien")));
        EXPECT_THROW(c.Read(), EConvertError) << c.Sheet;
        // The dump covers the whole year, so this also shows that the failing reader has not
        // touched the other registers.
        EXPECT_EQ(DumpYear(Context), before) << c.Sheet;
        cell.SetValue(kept);
    }
}

// The saved workbooks read by other programs: openpyxl sees every table with the columns
// the layouts name, and LibreOffice's recomputed totals equal the engine's.
TEST_F(YearRoundTrip, OtherProgramsReadTheSavedTables) {
    Context.Dagboeken().Clear();
    Workbook mainData = MainData();
    Workbook payments = BetalingsOverzicht();
    GenerateYear(Context, mainData, TYearSize{});
    WriteYear(Context, mainData, payments, Hooks);
    QTemporaryDir dir;
    const QString mainPath = dir.filePath(QStringLiteral("DB_MainData.xlsx"));
    const QString paymentsPath = dir.filePath(QStringLiteral("DB_BetalingsOverzicht.xlsx"));
    // Both programs are started without a password, so the copies have to open without one.
    mainData.SaveCopyAsUnprotected(mainPath);
    payments.SaveCopyAsUnprotected(paymentsPath);

    // For each table the script expects a number of columns and, unless None is given, some names
    // that must be among them. The top left cell of a table must hold the name of its first
    // column. Tables outside the expected list are counted as owners' tables, and there must be at
    // least 15.
    const QString script = QStringLiteral(R"(
import sys, openpyxl
expect = {
  'tbl_Rubrieken': (2, None), 'tbl_Kavels': (9, ['Algemeen', 'Lift', 'Verwarming', 'Tuin & Gevel']),
  'tbl_VerkoopHistoriek': (9, ['GarantieFonds']), 'tbl_Eigenaars': (55, ['Naam1', 'Hoedanigheid1', 'Telefoon1', 'Mobiel1', 'Mail1']),
  'tbl_Afrekening': (13, ['Eigenaar ID']), 'tbl_Opvraging': (10, ['Eigenaar ID']),
  'tbl_MAR': (3, ['Referentie', 'Omschrijving Nederlands']), 'tbl_Dagboeken': (7, None),
  'tbl_Facturen': (30, ['Algemeen', 'Lift', 'Verwarming', 'Tuin & Gevel', 'Privé', 'Total']),
  'tbl_VerkoopDetails': (14, None),
  'tbl_Leveranciers': (13, None), 'tbl_GrootBoek': (10, None), 'tbl_Index': (2, None)}
seen = {}
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        for table in ws.tables.values():
            name = table.name
            cols = [c.name for c in table.tableColumns]
            seen[name] = cols
            first, last = table.ref.split(':')
            assert ws[first].value == cols[0], (name, ws[first].value, cols[0])
for name, (count, names) in expect.items():
    assert name in seen, name
    assert len(seen[name]) == count, (name, len(seen[name]), seen[name])
    for n in names or []:
        assert n in seen[name], (name, n)
owners = [n for n in seen if n not in expect]
assert len(owners) >= 15, owners
print('ok')
)");
    // The failure message below prints Out alone, and Python writes a failed assertion to the
    // error channel, so the two are merged.
    const TProcessResult peer = RunPythonScript(script, {mainPath, paymentsPath}, {.MergeChannels = true});
    EXPECT_TRUE(PeerSucceeded(peer)) << peer.Out.toStdString();

    // LibreOffice recomputes the class totals of row 3 of the lots sheet.
    QTemporaryDir profile;
    // A profile directory of its own keeps this run apart from a LibreOffice that is already open.
    // The filter options ask for commas (44), double quotes (34) and UTF-8 (76); the closing 1
    // exports the first sheet, which must be Kavels, to a file that carries the sheet's name.
    const TProcessResult office = RunPeer(
        QStringLiteral("LibreOffice"), QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
         QStringLiteral("--convert-to"),
         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,1"),
         QStringLiteral("--outdir"), dir.path(), mainPath},
        {.TimeoutMs = 180000});
    ASSERT_TRUE(PeerSucceeded(office));
    const QString csv = dir.filePath(QStringLiteral("DB_MainData-Kavels.csv"));
    ASSERT_TRUE(QFileInfo::exists(csv)) << office.Out.toStdString() << office.Err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_GT(rows.size(), 3);
    const QStringList row3 = rows[2].split(QLatin1Char(','));
    const Worksheet kavels = mainData.Worksheets(QStringLiteral("Kavels"));
    // The engine's own totals are recomputed before they are compared.
    mainData.Calculate();
    // Columns 6 to 9 hold the four cost classes. Column 6 is field 5 of the CSV row and cost class
    // 0, column 9 is field 8 and class 3. Each total must agree three ways: LibreOffice, the
    // engine and the cost class in memory.
    for (int c = 6; c <= 9; ++c) {
        ASSERT_GT(row3.size(), c - 1);
        EXPECT_EQ(QString(row3[c - 1]).remove(QLatin1Char('"')).toInt(),
                  kavels.Cells(3, c).Value().ToInteger())
            << c;
        EXPECT_EQ(uint32_t(kavels.Cells(3, c).Value().ToInteger()),
                  Context.KostKlassen().KostKlasse(c - 6)->CalculatedQuotiteit());
    }
}
