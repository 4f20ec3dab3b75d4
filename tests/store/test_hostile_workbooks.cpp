// Workbooks a user changed in a spreadsheet, and texts an outsider chose: each is loaded
// and saved through the program's own year load and save, and an independent reader
// (openpyxl) then looks at the file.
#include "Processes.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Kavels.h"
#include "Unit_MAR.h"
#include "Unit_OfficeCrypto.h"
#include "Unit_RekeningList.h"
#include "Unit_YearLoad.h"
#include "test_maindata_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

namespace {

const QString cPassword = QStringLiteral("hostile;2025");

// Every cell of every sheet of APath as openpyxl reads it without computing anything,
// after msoffcrypto decrypted an encrypted file: "Sheet!A1" -> [type, value]. Type "f"
// is a formula, "s" a text.
QJsonObject CellsWithPeer(const QString& APath) {
    const TProcessResult peer = RunPythonFile(QStringLiteral("openpyxl after msoffcrypto (read_tables.py)"),
                                              QStringLiteral("tests/store/data/read_tables.py"),
                                              {QStringLiteral("--cells"), APath, cPassword});
    EXPECT_TRUE(PeerSucceeded(peer));
    return QJsonDocument::fromJson(peer.Out).object();
}

const QStringList cHostileTexts = {QStringLiteral("=1+1"),
                                   QStringLiteral("=HYPERLINK(\"http://x.test\",\"klik\")"),
                                   QStringLiteral("'x"), QStringLiteral("+1"), QStringLiteral("@A1")};

// The workbook written as the program stores its data workbooks: encrypted with a password.
void SaveEncrypted(const Workbook& AWorkbook, const QString& APath) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(officecrypto::EncryptPackage(AWorkbook.SaveToBytes(false), cPassword));
}

} // namespace

class HostileWorkbooks : public TablesFixture {
protected:
    Workbook MainDataFile;
    Workbook PaymentsFile;

    void SetUp() override {
        TablesFixture::SetUp();
        Context.Dagboeken().Clear();
        MainDataFile = MainData();
        PaymentsFile = BetalingsOverzicht();
        GenerateYear(Context, MainDataFile, TYearSize{});
        WriteYear(Context, MainDataFile, PaymentsFile, Hooks);
        ASSERT_TRUE(Messages.Requests().isEmpty());
    }

    Worksheet Sheet(const char* AName) const { return MainDataFile.Worksheets(QString::fromLatin1(AName)); }
    int LastRow(const char* ASheet, const char* ATable) const {
        return Sheet(ASheet).ListObjects().Item(QString::fromLatin1(ATable)).Range().LastRow();
    }

    // The year loaded from the saved bytes of both workbooks; the message of a load that
    // stopped, or the boxes it showed, joined.
    QString LoadSaved(Workbook& AMain, Workbook& APayments) {
        AMain = Reopen(MainDataFile);
        APayments = Reopen(PaymentsFile);
        Context.ClearRegisters();
        Messages.Clear();
        QStringList texts;
        try {
            LoadYear(Context, TYearWorkbooks{AMain, APayments,
                                             Template(QStringLiteral("DB_RekeningOverzicht_TEMPLATE"))});
        } catch (const EMervaloError& e) {
            texts.append(e.Message());
        }
        Boxes = int(Messages.Requests().size() + texts.size());
        return (MessageTexts() + texts).join(QLatin1Char('\n'));
    }
    // The boxes the last LoadSaved showed, and the stop it ended with.
    int Boxes = 0;
};

// Hostile changes made with a spreadsheet: the load either goes on (and a save keeps what
// the user put there) or stops with a message that names the place.
TEST_F(HostileWorkbooks, EachChangeIsReportedWhereItIsAndNothingOutsideTheTablesIsLost) {
    const int lastInvoice = LastRow("Facturen", "tbl_Facturen");
    const int lastOwner = LastRow("Eigenaars", "tbl_Eigenaars");
    const QString note = QStringLiteral("Nota: nakijken met boekhouder");
    const QString clearedRowText = Sheet("Facturen").Cells(5, 4).Value().ToString();
    const QString clearedAccountText = Sheet("MAR").Cells(4, 2).Value().ToString();
    // The row of the first lot that was sold this year.
    const int soldLotRow = [&] {
        const Worksheet kavels = Sheet("Kavels");
        for (int row = 3; row <= LastRow("Kavels", "tbl_Kavels"); ++row) {
            const TKavel* kavel = Context.Kavels().Kavel(kavels.Cells(row, 1).Value().ToString());
            if (kavel && !kavel->VerkoopList().empty()) return row;
        }
        return 0;
    }();
    ASSERT_GT(soldLotRow, 0);
    const auto put = [&](const char* ASheet, int ARow, int AColumn, const Variant& AValue) {
        Sheet(ASheet).Cells(ARow, AColumn).SetValue(AValue);
    };
    const struct {
        const char* Name;
        std::function<void()> Change;
        // Parts the message must hold; none when the load must go on without a word.
        QStringList Message;
        // "Sheet!A1" cells that must hold these texts in the file after the save.
        std::vector<std::pair<QString, QString>> Kept;
        // Texts that must stand somewhere in that sheet after the save.
        std::vector<std::pair<QString, QString>> KeptInSheet;
        // The boxes and stops the one change gives, when it is counted.
        int Boxes = 0;
    } cases[] = {
        {"note below the invoices",
         [&] { put("Facturen", lastInvoice + 2, 4, Variant(note)); },
         {},
         {{QStringLiteral("Facturen!D%1").arg(lastInvoice + 2), note}},
         {}},
        {"note beside the invoices",
         [&] { put("Facturen", 4, 32, Variant(note)); },
         {},
         {{QStringLiteral("Facturen!AF4"), note}},
         {}},
        {"note in the key column below the invoices",
         [&] { put("Facturen", lastInvoice + 2, 1, Variant(note)); },
         {},
         {{QStringLiteral("Facturen!A%1").arg(lastInvoice + 2), note}},
         {}},
        {"note below the owners",
         [&] { put("Eigenaars", lastOwner + 3, 2, Variant(note)); },
         {},
         {{QStringLiteral("Eigenaars!B%1").arg(lastOwner + 3), note}},
         {}},
        {"invoice ID cleared, link kept",
         [&] { put("Facturen", 5, 1, Variant(QString())); },
         {"Facturen", "rij 5", "Factuur ID"},
         {},
         {{QStringLiteral("Facturen"), clearedRowText}}},
        {"invoice ID and link cleared",
         [&] {
             Sheet("Facturen").Cells(5, 1).Hyperlinks().Delete();
             put("Facturen", 5, 1, Variant(QString()));
         },
         {"Facturen", "rij 5"},
         {},
         {{QStringLiteral("Facturen"), clearedRowText}}},
        {"ledger account key cleared",
         [&] { put("MAR", 4, 1, Variant(QString())); },
         {"blad \"MAR\", rij 4: gegevens zonder Referentie"},
         {},
         {{QStringLiteral("MAR"), clearedAccountText}}},
        // The owner's settlement row names an owner the load no longer has: it stops there.
        {"owner ID cleared",
         [&] { put("Eigenaars", 5, 1, Variant(QString())); },
         {"blad \"Eigenaars\", rij 5: gegevens zonder Eigenaar ID", "Error 627", "blad \"Afrekening\""},
         {},
         {}},
        {"column deleted",
         [&] {
             Sheet("Facturen").ListObjects().Item("tbl_Facturen").ListColumns().Item("Mededeling").Delete();
         },
         {"\"Mededeling\" ontbreekt", "tbl_Facturen"},
         {},
         {}},
        {"column added",
         [&] { Sheet("Facturen").ListObjects().Item("tbl_Facturen").ListColumns().Add().SetName("Extra"); },
         {"\"Extra\"", "onbekend", "tbl_Facturen"},
         {},
         {}},
        {"text as an amount",
         [&] { put("Facturen", 6, 9, Variant(QStringLiteral("abc"))); },
         {"blad \"Facturen\", rij 6, kolom I (Factuurbedrag)", "\"abc\" is geen bedrag"},
         {},
         {}},
        {"1e308 as an amount",
         [&] { put("Facturen", 6, 9, Variant(1e308)); },
         {"blad \"Facturen\", rij 6, kolom I (Factuurbedrag)", "is geen bedrag"},
         {},
         {}},
        {"negative date",
         [&] { put("Facturen", 6, 2, Variant(-5.0)); },
         {"blad \"Facturen\", rij 6, kolom B (InvoerDatum)", "is geen datum"},
         {},
         {}},
        {"duplicate owner ID",
         [&] { put("Eigenaars", 5, 1, Sheet("Eigenaars").Cells(4, 1).Value()); },
         {"blad \"Eigenaars\", rij 5", "staat ook in rij 4"},
         {},
         {},
         1},
        {"duplicate owner ID in the settlements",
         [&] { put("Afrekening", 4, 1, Sheet("Afrekening").Cells(3, 1).Value()); },
         {"blad \"Afrekening\", rij 4", "staat ook in rij 3"},
         {},
         {},
         1},
        {"column added to the owners",
         [&] { Sheet("Eigenaars").ListObjects().Item("tbl_Eigenaars").ListColumns().Add().SetName("Extra"); },
         {"ZQK-002", "blad \"Eigenaars\", rij 3", "\"Extra\"", "onbekend"},
         {},
         {},
         1},
        // The sale names a lot whose ID was cleared: one box names both places.
        {"lot ID cleared, its sale kept",
         [&] { put("Kavels", soldLotRow, 1, Variant(QString())); },
         {"Error 410", "blad \"Verkoop\", rij", "kolom E",
          QStringLiteral("blad \"Kavels\", rij %1: gegevens zonder Kavel ID").arg(soldLotRow)},
         {},
         {},
         1},
    };
    const QByteArray mainBytes = MainDataFile.SaveToBytes(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MainDataFile = Excel.Workbooks().OpenFromBytes(mainBytes, QStringLiteral("DB_MainData.xlsx"));
        c.Change();
        Workbook main, payments;
        const QString message = LoadSaved(main, payments);
        if (c.Boxes > 0) {
            EXPECT_EQ(Boxes, c.Boxes) << message.toStdString();
        }
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        }
        for (const QString& part : c.Message) {
            EXPECT_TRUE(message.contains(part)) << message.toStdString() << " lacks " << part.toStdString();
        }
        if (!c.Message.isEmpty() && c.Kept.empty() && c.KeptInSheet.empty()) {
            continue; // the load stopped: nothing is saved
        }
        WriteYear(Context, main, payments, Hooks);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DB_MainData.xlsx"));
        SaveEncrypted(main, path);
        const QJsonObject cells = CellsWithPeer(path);
        for (const auto& [ref, text] : c.Kept) {
            EXPECT_EQ(cells.value(ref).toArray().at(1).toString(), text) << ref.toStdString();
        }
        for (const auto& [sheet, text] : c.KeptInSheet) {
            bool found = false;
            for (auto it = cells.begin(); it != cells.end(); ++it) {
                found = found ||
                        (it.key().startsWith(sheet + u'!') && it.value().toArray().at(1).toString() == text);
            }
            EXPECT_TRUE(found) << text.toStdString() << " is gone from " << sheet.toStdString();
        }
        // Every invoice and owner of the load is in the file once more.
        for (int i = 0; i < Context.Facturen().Count(); ++i) {
            const QString id = Context.Facturen().Factuur(i)->FactuurID();
            bool found = false;
            for (auto it = cells.begin(); it != cells.end(); ++it) {
                found = found || (it.key().startsWith(QStringLiteral("Facturen!A")) &&
                                  it.value().toArray().at(1).toString() == id);
            }
            EXPECT_TRUE(found) << id.toStdString();
        }
        main.Close();
        payments.Close();
        MainDataFile.Close();
    }
}

// A column renamed in a table the year's load reads stops its reader before anything is
// read: the message names the column, the table, its sheet and the workbook, and every
// register holds what it held.
TEST_F(HostileWorkbooks, ARenamedColumnStopsEachReaderAndLeavesTheRegisters) {
    Workbook main, payments;
    ASSERT_TRUE(LoadSaved(main, payments).isEmpty());
    Workbook accounts = Template(QStringLiteral("DB_RekeningOverzicht_TEMPLATE"));
    // A line more in each account than its sheet holds: a reader that went on would drop it.
    Context.ZichtRekening().AddVerrichting(std::make_unique<TVerrichting>(1));
    Context.SpaarRekening().AddVerrichting(std::make_unique<TVerrichting>(2));
    // The lines point at their journals: journals read anew would leave them pointing at
    // the old ones, so the rest is compared only while the journals are the same.
    const auto journals = [&] {
        QStringList dump;
        for (int i = 0; i < Context.Dagboeken().Count(); ++i) {
            dump << QStringLiteral("dagboek:%1:%2")
                        .arg(Context.Dagboeken().Strings(i))
                        .arg(quintptr(Context.Dagboeken().Objects(i)));
        }
        return dump;
    };
    const QStringList journalsBefore = journals();
    const auto registers = [&] {
        if (journals() != journalsBefore) {
            return journals();
        }
        QStringList dump = journalsBefore + DumpYear(Context);
        for (int i = 0; i < Context.GrootBoekList().Count(); ++i) {
            dump << QStringLiteral("grootboek:%1:%2")
                        .arg(Context.GrootBoekList().Strings(i))
                        .arg(Context.GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht().Count());
        }
        dump << QStringLiteral("rekeningen:%1:%2")
                    .arg(Context.ZichtRekening().Count())
                    .arg(Context.SpaarRekening().Count());
        return dump;
    };
    const QStringList before = registers();
    ASSERT_GT(Context.Eigenaars().Count(), 0);
    ASSERT_GT(Context.GrootBoekList().Count(), 0);
    const QString owner = Context.Eigenaars().Eigenaar(0)->ID();
    const struct {
        TYearTable Table;
        Workbook* Book;
        QString Sheet;
        const char* Column;
    } cases[] = {
        {TYearTable::Rubrieken, &main, QStringLiteral("Rubrieken"), "Rubriek"},
        {TYearTable::Dagboeken, &main, QStringLiteral("Dagboeken"), "Omschrijving"},
        {TYearTable::Betalingsoverzicht, &payments, owner, "Mededeling"},
        {TYearTable::Betalingsoverzicht, &payments, QStringLiteral("Leveranciers"), "Leverancier ID"},
        {TYearTable::Betalingsoverzicht, &payments, QStringLiteral("GrootBoek"), "MAR"},
        {TYearTable::Zichtrekening, &accounts, QStringLiteral("ZichtRekening"), "Bedrag"},
        {TYearTable::Spaarrekening, &accounts, QStringLiteral("SpaarRekening"), "Bedrag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sheet.toStdString());
        const ListObject table = c.Book->Worksheets(c.Sheet).ListObjects().Item(1);
        const QString column = QString::fromLatin1(c.Column);
        table.ListColumns().Item(column).SetName(QStringLiteral("Gewijzigd"));
        try {
            LoadYearTable(Context, c.Table, TYearWorkbooks{main, payments, accounts});
            ADD_FAILURE() << "read";
        } catch (const EMervaloError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("De kolom \"%1\" ontbreekt in tabel %2 op blad \"%3\" van %4. "
                                     "Herstel de tabel en open de vereniging opnieuw.")
                          .arg(column, table.Name(), c.Sheet, c.Book->Name()));
        }
        EXPECT_EQ(registers(), before);
        table.ListColumns().Item(QStringLiteral("Gewijzigd")).SetName(column);
    }
}

// Texts that a spreadsheet would take for a formula or a mark are stored as the texts they
// are by every table writer, and read back unchanged.
TEST_F(HostileWorkbooks, TextsThatLookLikeFormulasStayTexts) {
    ASSERT_GE(Context.Facturen().Count(), 1);
    ASSERT_GE(Context.Eigenaars().Count(), 1);
    ASSERT_GE(Context.Kavels().Count(), 1);
    ASSERT_GE(Context.MARList().Count(), 1);
    const int n = cHostileTexts.size();
    for (int i = 0; i < std::min(n, Context.Facturen().Count()); ++i) {
        Context.Facturen().Factuur(i)->SetOmschrijving(cHostileTexts[i]);
        Context.Facturen().Factuur(i)->SetMededeling(cHostileTexts[(i + 1) % n]);
    }
    for (int i = 0; i < std::min(n, Context.Eigenaars().Count()); ++i) {
        Context.Eigenaars().Eigenaar(i)->SetStraat(cHostileTexts[i]);
    }
    Context.Kavels().KavelIndex(0)->SetRubriek(cHostileTexts[0]);
    WriteYear(Context, MainDataFile, PaymentsFile, Hooks);
    Workbook main, payments;
    EXPECT_TRUE(LoadSaved(main, payments).isEmpty());
    const QStringList before = DumpYear(Context);
    for (const QString& text : cHostileTexts) {
        EXPECT_TRUE(before.join(QLatin1Char('\n')).contains(text)) << text.toStdString();
    }
    // Saved by the program from what it read, and read once more: nothing changed.
    MainDataFile = main;
    PaymentsFile = payments;
    WriteYear(Context, MainDataFile, PaymentsFile, Hooks);
    EXPECT_TRUE(LoadSaved(main, payments).isEmpty());
    const QStringList after = DumpYear(Context);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].toStdString(), before[i].toStdString());
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DB_MainData.xlsx"));
    SaveEncrypted(MainDataFile, path);
    const QJsonObject cells = CellsWithPeer(path);
    for (const QString& text : cHostileTexts) {
        int asText = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QJsonArray cell = it.value().toArray();
            if (cell.at(1).toString() == text) {
                EXPECT_EQ(cell.at(0).toString(), QStringLiteral("s")) << it.key().toStdString();
                ++asText;
            }
        }
        EXPECT_GE(asText, 1) << text.toStdString();
    }
}

// The grid export writes what the grid shows, also a text that begins with "=".
TEST_F(HostileWorkbooks, TheGridExportWritesTexts) {
    TTextGrid grid = {{QStringLiteral("Naam"), QStringLiteral("Mededeling")}};
    for (const QString& text : cHostileTexts) {
        grid.push_back({text, text});
    }
    QTemporaryDir dir;
    QString file;
    ExportGridToExcel(Excel, grid, file, dir.path());
    ASSERT_FALSE(file.isEmpty());
    const QJsonObject cells = CellsWithPeer(file);
    for (int i = 0; i < cHostileTexts.size(); ++i) {
        const QJsonArray cell = cells.value(QStringLiteral("Sheet1!A%1").arg(i + 2)).toArray();
        EXPECT_EQ(cell.at(0).toString(), QStringLiteral("s")) << cHostileTexts[i].toStdString();
        EXPECT_EQ(cell.at(1).toString(), cHostileTexts[i]);
    }
}

// A note typed under an owner's payment table is no payment line: the overview does not
// show it, and a save leaves it where it was without a line for it in the table.
TEST_F(HostileWorkbooks, ANoteUnderAnOwnersPaymentTableStaysANote) {
    Workbook main, payments;
    ASSERT_TRUE(LoadSaved(main, payments).isEmpty());
    const TEigenaar* owner = Context.Eigenaars().Eigenaar(0);
    const QString id = owner->ID();
    const int lines = owner->BetalingsOverzicht().Count();
    main.Close();
    payments.Close();

    const Worksheet sheet = PaymentsFile.Worksheets(id);
    const int last = sheet.ListObjects().Item(1).Range().LastRow();
    const QString note = QStringLiteral("Nota: betaalt via zoon");
    sheet.Cells(last + 2, 3).SetValue(Variant(note));
    const QString message = LoadSaved(main, payments);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    ASSERT_NE(Context.Eigenaars().Owner(id), nullptr);
    EXPECT_EQ(Context.Eigenaars().Owner(id)->BetalingsOverzicht().Count(), lines);

    WriteYear(Context, main, payments, Hooks);
    const Worksheet saved = payments.Worksheets(id);
    EXPECT_EQ(saved.ListObjects().Item(1).Range().LastRow(), last);
    EXPECT_EQ(saved.Cells(last + 2, 3).Value().ToString(), note);
    main.Close();
    payments.Close();
}
