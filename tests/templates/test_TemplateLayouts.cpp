// The layouts the table readers and writers rely on: sheet names and order,
// table names, header rows, header texts by position, the formulas and
// colours the program names, and the model rows.

#include "TemplateJson.h"

#include "GTestQt.h"

using namespace templates_test;

namespace {

// Expected shape of one table. HeaderRow is the 1-based sheet row of the titles, not an offset.
// Columns is compared as a whole list, so a renamed, moved, added or dropped column fails the
// test.
struct TableLayout {
    const char* Sheet;
    const char* Table;
    int HeaderRow;
    QStringList Columns;
};

// Expected content of one template. File serves both as the name given to the loader and as the
// suffix of the test name, so it may hold only letters, digits and underscores and must be unique
// in the list.
struct TemplateLayout {
    const char* File;
    QStringList Sheets;
    std::vector<TableLayout> Tables;
};

// Repeats a group of column names with a running number, keeping each group together: {"TelInfo",
// "TelNummer"} with 2 gives TelInfo1, TelNummer1, TelInfo2, TelNummer2. The number loop has to be
// the outer one; swapped, all TelInfo columns would come before the first TelNummer. Counting
// starts at 1, and a count of 0 gives an empty list.
QStringList Numbered(const QStringList& APair, int ACount) {
    QStringList out;
    for (int k = 1; k <= ACount; ++k)
        for (const QString& name : APair)
            out << name + QString::number(k);
    return out;
}

// Twenty columns: five phone pairs followed by five mail pairs. The supplier and owner tables both
// include this block, so a change here moves every later column in both. It must be initialised
// before Layouts() runs for the first time, because that call copies it.
const QStringList cPhonesAndMails =
    Numbered({"TelInfo", "TelNummer"}, 5) + Numbered({"MailInfo", "MailAddress"}, 5);

// Builds the expected layouts on the first call and returns the same list afterwards. Column order
// matters beyond this list, since the formula and colour tests address cells by letter: "Algemeen"
// is the 11th invoice column and is therefore checked as column K. A sheet without a table entry,
// such as "Onbekend", is checked for its name and position only.
const std::vector<TemplateLayout>& Layouts() {
    static const std::vector<TemplateLayout> layouts = {
        {"DB_VME_Template",
         {"VME"},
         {{"VME",
           "tbl_VME",
           3,
           {"ID",
            "Naam",
            "Statuut",
            "Straat",
            "Nr",
            "Bus",
            "PostCode",
            "Woonplaats",
            "LandID",
            "Land",
            "KBO",
            "Bank",
            "IBANZicht",
            "NaamZichtRekening",
            "IBANSpaar",
            "NaamSpaarRekening",
            "NewBoekjaarOK",
            "NietGebruikt",
            "MirrorRekeningen",
            "MirrorRekFolder",
            "MirrorFacturen",
            "MirrorFacturenFolder",
            "DefaultInvoiceFolder"}}}},
        {"DB_Leveranciers_Template",
         {"Leveranciers"},
         {{"Leveranciers", "tbl_Leveranciers", 2,
           QStringList{"ID", "Naam", "ShortRef", "Boekingen"} + Numbered({"Rekening"}, 5) +
               QStringList{"Zaakvoerder", "Straat", "Nr", "Bus", "PostCode", "Woonplaats", "LandID", "Land",
                           "URL"} +
               cPhonesAndMails +
               QStringList{"ExtraInfo", "SupplierUsed", "VMEID", "FirstUsed", "TarvoRef", "Removed",
                           "DateRemoved"}}}},
        {"DB_Boekjaren_TEMPLATE",
         {"Boekjaren"},
         {{"Boekjaren",
           "tbl_Boekjaren",
           1,
           {"ID", "OVRDate", "AFSDate", "VoorlopigeAfsluiting", "DatumVoorlopigeAfsluiting",
            "DefinitieveAfsluiting", "DatumDefinitieveAfsluiting"}}}},
        {"DB_VME_MainData_Template",
         {"Kavels", "Rubrieken", "Eigenaars", "MAR", "Facturen", "Dagboeken", "Verkoop", "VerkoopDetails",
          "Afrekening", "Opvraging"},
         {{"Kavels",
           "tbl_Kavels",
           4,
           {"Kavel ID", "Rubriek", "Eigenaar ID", "Naam", "AankoopDatum", "Algemeen"}},
          {"Rubrieken", "tbl_Rubrieken", 2, {"Nr", "Rubriek"}},
          {"Eigenaars", "tbl_Eigenaars", 3,
           QStringList{"Eigenaar ID", "Naam", "NrBus", "Lasthebber", "Straat", "Nr", "Bus", "PostCode",
                       "Woonplaats", "LandID", "Land", "Briefhoofd"} +
               cPhonesAndMails + Numbered({"Rekening"}, 5) +
               QStringList{"Mededeling", "UitnodigingAV", "Communicatie", "ExtraInfo", "TarvoRef",
                           "EigenaarVan", "EigenaarTot", "Obsolete"}},
          {"MAR", "tbl_MAR", 2, {"Referentie", "Omschrijving Nederlands", "Type"}},
          {"Facturen",
           "tbl_Facturen",
           3,
           {"Factuur ID",
            "InvoerDatum",
            "Leverancier ID",
            "Omschrijving",
            "MAR",
            "Omschrijving MAR",
            "BTW",
            "BTW Bedrag",
            "Factuurbedrag",
            "DC",
            "Algemeen",
            "Privé",
            "Privé Verdeling",
            "Total",
            "Controle",
            "BeginDatum",
            "EindDatum",
            "Overdracht",
            "Info",
            "Afpunting",
            "DocNr",
            "VervalDatum",
            "Mededeling",
            "RekeningNummer",
            "Future1",
            "Future2",
            "Future3"}},
          {"Dagboeken",
           "tbl_Dagboeken",
           2,
           {"ID", "Rubriek", "Dagboek", "Omschrijving", "MarRekening", "BankID", "Fixed"}},
          {"Verkoop",
           "tbl_VerkoopHistoriek",
           2,
           {"LotNr", "VerkoperID", "ExID", "VerkoopDatum", "Kavels", "Eindafrekening", "DatumEindafrekening",
            "ExtraInfo", "GarantieFonds"}},
          {"VerkoopDetails",
           "tbl_VerkoopDetails",
           2,
           {"LotNr", "Type", "Referentie", "ID", "Omschrijving", "Bedrag", "AandeelLot", "Rubriek", "Van",
            "TEM", "DagenTotaal", "DagenVerkoper", "TeVerdelen", "Info"}},
          {"Afrekening",
           "tbl_Afrekening",
           2,
           {"Eigenaar ID", "Naam", "VolgNr", "Datum", "Bijdrage", "Kost", "Saldo", "Opvraging", "Balans",
            "Info", "PDFFile", "MailNr", "MailDate"}},
          {"Opvraging",
           "tbl_Opvraging",
           2,
           {"Eigenaar ID", "Naam", "Garantiefonds", "Opvraging", "Voldaan", "BetaalDatum", "Referentie",
            "Mededeling", "DocNr", "Info"}}}},
        {"DB_RekeningOverzicht_TEMPLATE",
         {"ZichtRekening", "SpaarRekening"},
         {{"ZichtRekening",
           "tbl_ZichtRekening",
           4,
           {"ValutaDatum", "Referentie", "Beschrijving", "Bedrag", "Munt", "BoekDatum", "RekeningNr", "Naam",
            "Mededeling", "DocNr", "TarvoDocNr", "Type"}},
          {"SpaarRekening",
           "tbl_SpaarRekening",
           4,
           {"ValutaDatum", "Referentie", "Beschrijving", "Bedrag", "Munt", "BoekDatum", "RekeningNr", "Naam",
            "Mededeling", "DocNr", "TarvoDocNr", "Type"}}}},
        {"DB_BetalingsOverzicht_TEMPLATE",
         {"Index", "Leveranciers", "GrootBoek", "Onbekend", "Template"},
         {{"Index", "tbl_Index", 1, {"Nr", "Tabblad"}},
          {"Leveranciers",
           "tbl_Leveranciers",
           4,
           {"Dagboek", "Datum", "Bedrag", "Omschrijving", "Referentie", "Naam", "RekeningNr", "Mededeling",
            "Leverancier ID", "Info", "Afpunting", "DocNr", "Type"}},
          {"GrootBoek",
           "tbl_GrootBoek",
           4,
           {"Dagboek", "Datum", "Bedrag", "Omschrijving", "Mededeling", "MAR", "Info", "Afpunting", "DocNr",
            "Type"}},
          {"Template",
           "tbl_Template",
           4,
           {"Dagboek", "Datum", "Bedrag", "Omschrijving", "Referentie", "Naam", "RekeningNr", "Mededeling",
            "Info", "Afpunting", "DocNr", "Type"}}}},
    };
    return layouts;
}

// Cells that must carry exactly this formula (the file form).
struct FormulaCell {
    const char* File;
    // Sheet and Ref together address the cell, with Ref in A1 notation.
    const char* Sheet;
    const char* Ref;
    // Written without a leading equals sign and compared character for character, so spacing and
    // letter case count.
    const char* Formula;
};

// Formulas of table rows are checked in the first body row, one below the header: row 5 for
// "Kavels" (header in 4), row 4 for "Facturen" (header in 3), row 3 for the others. F3, I2 and K2
// are totals above their header. The lookups return column 2 of a two-column span, which works
// only while the name directly follows its key. Rounding both amounts to two decimals in O4 keeps
// tiny floating-point differences from showing "ERROR". Raw strings hold the formulas that contain
// quotes.
const std::vector<FormulaCell> cFormulas = {
    {"DB_VME_MainData_Template", "Kavels", "F3", "SUM(tbl_Kavels[Algemeen])"},
    {"DB_VME_MainData_Template", "Kavels", "D5",
     R"(IFERROR(VLOOKUP(tbl_Kavels[[#This Row],[Eigenaar ID]],tbl_Eigenaars[[Eigenaar ID]:[Naam]],2,FALSE),""))"},
    {"DB_VME_MainData_Template", "Afrekening", "B3",
     R"(IFERROR(VLOOKUP(tbl_Afrekening[[#This Row],[Eigenaar ID]],tbl_Eigenaars[[Eigenaar ID]:[Naam]],2,FALSE),""))"},
    {"DB_VME_MainData_Template", "Afrekening", "G3",
     "tbl_Afrekening[[#This Row],[Bijdrage]]-tbl_Afrekening[[#This Row],[Kost]]"},
    {"DB_VME_MainData_Template", "Afrekening", "I3",
     "tbl_Afrekening[[#This Row],[Bijdrage]]-tbl_Afrekening[[#This Row],[Kost]]-"
     "tbl_Afrekening[[#This Row],[Opvraging]]"},
    {"DB_VME_MainData_Template", "Opvraging", "B3",
     R"(IFERROR(VLOOKUP(tbl_Opvraging[[#This Row],[Eigenaar ID]],tbl_Eigenaars[[Eigenaar ID]:[Naam]],2,FALSE),""))"},
    {"DB_VME_MainData_Template", "Facturen", "K2",
     "SUMIF(tbl_Facturen[Overdracht],FALSE,tbl_Facturen[Algemeen])"},
    {"DB_VME_MainData_Template", "Facturen", "I2",
     "SUMIF(tbl_Facturen[Overdracht],FALSE,tbl_Facturen[Factuurbedrag])"},
    {"DB_VME_MainData_Template", "Facturen", "F4",
     R"(IFERROR(VLOOKUP(tbl_Facturen[[#This Row],[MAR]],tbl_MAR[[Referentie]:[Omschrijving Nederlands]],2,FALSE),""))"},
    {"DB_VME_MainData_Template", "Facturen", "J4",
     R"(IF(tbl_Facturen[[#This Row],[Factuurbedrag]]<0,"C","D"))"},
    {"DB_VME_MainData_Template", "Facturen", "O4",
     R"(IF(ROUND(tbl_Facturen[[#This Row],[Factuurbedrag]],2)=ROUND(tbl_Facturen[[#This Row],[Total]],2),"Ok","ERROR"))"},
};

// Compared as a plain integer with what Fills holds, for the band cells and the coloured header
// cells alike.
constexpr qint64 cGreen = 5287936;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TemplateLayout. It makes a failing parameter print as its template name instead of a dump of the
// object's bytes.
void PrintTo(const TemplateLayout& ALayout, std::ostream* AOut) {
    *AOut << ALayout.File;
}

// Carries only the parameter type; each test loads its own workbook.
class Layout : public ::testing::TestWithParam<TemplateLayout> {};

// Replaces the default numeric suffix, so a failure reads
// Templates/Layout.SheetsTablesAndHeaders/DB_VME_Template instead of ending in an index.
std::string LayoutName(const ::testing::TestParamInfo<TemplateLayout>& AInfo) {
    return AInfo.param.File;
}

// Loads a new workbook on each call and returns it by value. Callers keep it in a local variable
// for as long as they use the sheet pointers taken from it.
Workbook MainData() {
    return LoadTemplateSource("DB_VME_MainData_Template");
}

} // namespace

// Works from the outside in: load problems, sheet list, then each table's position and titles. The
// sheet list is compared in order, so swapping two sheets fails even when all of them are present.
TEST_P(Layout, SheetsTablesAndHeaders) {
    const TemplateLayout& layout = GetParam();
    const Workbook book = LoadTemplateSource(layout.File);
    // Stops here on a load problem, since the checks below would only add follow-up failures.
    ASSERT_TRUE(book.Problems.isEmpty()) << book.Problems.join("\n").toStdString();
    EXPECT_EQ(book.SheetNames(), layout.Sheets);
    for (const TableLayout& expected : layout.Tables) {
        // Names the table in each failure message, because the assertions in the loop are the same
        // for all tables.
        SCOPED_TRACE(expected.Table);
        const Sheet* sheet = book.FindSheet(expected.Sheet);
        ASSERT_NE(sheet, nullptr);
        // Fails on an additional table too, which a lookup by name alone would not notice.
        ASSERT_EQ(sheet->Tables.size(), 1u) << "each sheet holds its one table";
        const Table* table = sheet->FindTable(expected.Table);
        ASSERT_NE(table, nullptr);
        const auto range = ParseRange(table->Ref);
        ASSERT_TRUE(range.has_value());
        // A table reference includes its header, so its first row is the header row: "A4:L5" gives
        // 4.
        EXPECT_EQ(range->First.Row, expected.HeaderRow);
        EXPECT_EQ(table->Columns, expected.Columns);
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, Layout, ::testing::ValuesIn(Layouts()), LayoutName);

// A missing sheet ends the whole test, because the next line would dereference null. A differing
// formula is only recorded, so one run reports all the formulas that differ.
TEST(TemplateFormulas, TheNamedFormulasAreInPlace) {
    for (const FormulaCell& expected : cFormulas) {
        // Loaded again for each entry, which keeps the entries independent of their order and lets
        // them name different templates.
        const Workbook book = LoadTemplateSource(expected.File);
        const Sheet* sheet = book.FindSheet(expected.Sheet);
        ASSERT_NE(sheet, nullptr) << expected.Sheet;
        // The conversion to std::string makes this a comparison of text with the expected literal
        // rather than of pointers.
        EXPECT_EQ(sheet->Formula(expected.Ref).toStdString(), expected.Formula)
            << expected.Sheet << "!" << expected.Ref;
    }
}

TEST(TemplateFormulas, FormulaCellsCarryACachedValueOfTheirResult) {
    // A reader that takes row 3 of the lots sheet before any recalculation
    // must see a number there, and the text formulas must not read as numbers.
    const Workbook book = MainData();
    const Sheet* lots = book.FindSheet("Kavels");
    ASSERT_NE(lots, nullptr);
    ASSERT_NE(lots->Cell("F3"), nullptr);
    EXPECT_EQ(lots->Cell("F3")->value("t").toString(), "n");
    EXPECT_EQ(lots->Cell("F3")->value("v").toDouble(), 0.0);
    const Sheet* invoices = book.FindSheet("Facturen");
    ASSERT_NE(invoices, nullptr);
    // The cached texts must agree with the formulas in cFormulas: an amount that is not below zero
    // gives "D", and two equal rounded totals give "Ok".
    EXPECT_EQ(invoices->Cell("J4")->value("v").toString(), "D");
    EXPECT_EQ(invoices->Cell("O4")->value("v").toString(), "Ok");
}

TEST(MainDataTemplate, BandsAndHeaderColours) {
    const Workbook book = MainData();
    const Sheet* lots = book.FindSheet("Kavels");
    ASSERT_NE(lots, nullptr);
    // Column F is "Algemeen", the sixth lots column. Above its header in row 4 stand the band in
    // row 1, the expected total in row 2 and the sum formula in row 3.
    EXPECT_EQ(lots->Fills.value("F1"), cGreen);
    EXPECT_FALSE(lots->Text("F1").isEmpty()) << "the band carries its text";
    EXPECT_TRUE(lots->Text("F2").isEmpty()) << "the expected total is the program's";

    const Sheet* invoices = book.FindSheet("Facturen");
    ASSERT_NE(invoices, nullptr);
    // Band over Algemeen .. the private text column (K .. s + 1 with s = 12).
    EXPECT_EQ(invoices->Merges, QStringList{"K1:M1"});
    // K1 stands for the whole merged band; K3, L3 and M3 are the header cells under it.
    for (const char* ref : {"K1", "K3", "L3", "M3"})
        EXPECT_EQ(invoices->Fills.value(ref), cGreen) << ref;
    // The writer copies widths from these columns, so they must be set.
    for (const char* column : {"B", "K"})
        EXPECT_GT(invoices->Widths.value(column), 0.0) << column;
    const Sheet* owners = book.FindSheet("Eigenaars");
    ASSERT_NE(owners, nullptr);
    // AP is column 42: 26 for the first letter plus 16 for P.
    EXPECT_GT(owners->Widths.value("AP"), 0.0) << "occupant bands take the width of column 42";
}

TEST(MainDataTemplate, UsedWidthsThatReadersTest) {
    // The owners reader counts occupant columns after column 45, the calls
    // reader takes a 10-column used area as the reserve-fund layout, and the
    // association list reads column 23 only when the used area reaches it.
    const Workbook book = MainData();
    // The owner titles add up to 45: 12 leading columns, 20 for phones and mails, 5 accounts and 8
    // closing columns. A stray cell to the right of the table would raise the number and be taken
    // for an occupant column.
    EXPECT_EQ(book.FindSheet("Eigenaars")->UsedColumns(), 45);
    EXPECT_EQ(book.FindSheet("Opvraging")->UsedColumns(), 10);
    // The workbook here is a temporary, which lives until the end of the full expression; keeping
    // the sheet pointer for a later statement would leave it dangling.
    EXPECT_EQ(LoadTemplateSource("DB_VME_Template").FindSheet("VME")->UsedColumns(), 23);
    // No variable cost class in a fresh year: nothing right of "Algemeen".
    EXPECT_EQ(book.FindSheet("Kavels")->UsedColumns(), 6);
}

// Builds a map from the journal name in column C to the number in column A and compares it whole,
// so a missing, additional or renumbered journal fails.
TEST(MainDataTemplate, JournalsOtherPartsLookUp) {
    const Workbook book = MainData();
    const Sheet* sheet = book.FindSheet("Dagboeken");
    ASSERT_NE(sheet, nullptr);
    const auto range = ParseRange(sheet->Tables.at(0).Ref);
    ASSERT_TRUE(range.has_value());
    QMap<QString, int> kinds;
    // Starts at 3 because the header of this table is in row 2. The last row comes from the table
    // reference, so added journals are included.
    for (int row = 3; row <= range->Last.Row; ++row) {
        const QJsonObject* kind = sheet->Cell("A" + QString::number(row));
        ASSERT_NE(kind, nullptr) << row;
        EXPECT_EQ(kind->value("t").toString(), "n");
        // Has to precede the insert: QMap::insert replaces an existing entry silently, and a
        // repeated journal name would then go unnoticed.
        EXPECT_FALSE(kinds.contains(sheet->Text("C" + QString::number(row))));
        kinds.insert(sheet->Text("C" + QString::number(row)), kind->value("v").toInt());
        ASSERT_NE(sheet->Cell("G" + QString::number(row)), nullptr);
        // Column G is "Fixed"; its cell must exist in every journal row and have the type "b", not
        // a number or a text.
        EXPECT_EQ(sheet->Cell("G" + QString::number(row))->value("t").toString(), "b");
    }
    // Several journals share a number, such as "FA" and "KA" with 2, which is why the name and not
    // the number is the key.
    const QMap<QString, int> expected = {{"FA", 2}, {"KA", 2},    {"DV", 4},   {"DVO", 4},
                                         {"FV", 1}, {"ZICHT", 3}, {"SPAAR", 3}};
    EXPECT_EQ(kinds, expected);
}

TEST(MainDataTemplate, ModelRowsAndChartOfAccounts) {
    const Workbook book = MainData();
    const Sheet* types = book.FindSheet("Rubrieken");
    EXPECT_EQ(types->Text("B3"), "Kavel");

    // Account numbers are texts (a number would lose its text order and any
    // leading zero), and every ledger account a journal names is in the chart.
    const Sheet* mar = book.FindSheet("MAR");
    const auto range = ParseRange(mar->Tables.at(0).Ref);
    ASSERT_TRUE(range.has_value());
    QStringList accounts;
    for (int row = 3; row <= range->Last.Row; ++row) {
        // Column A of the chart is "Referentie", the account number that the journals refer to.
        const QJsonObject* account = mar->Cell("A" + QString::number(row));
        ASSERT_NE(account, nullptr) << row;
        EXPECT_EQ(account->value("t").toString(), "s") << row;
        accounts << account->value("v").toString();
    }
    // Without this, an empty chart together with journals that name no account would pass the loop
    // below without checking anything.
    EXPECT_FALSE(accounts.isEmpty());
    const Sheet* journals = book.FindSheet("Dagboeken");
    const auto journalRows = ParseRange(journals->Tables.at(0).Ref);
    ASSERT_TRUE(journalRows.has_value());
    for (int row = 3; row <= journalRows->Last.Row; ++row) {
        const QString account = journals->Text("E" + QString::number(row));
        // Column E may be blank: a journal without a ledger account is allowed, and only a filled
        // one has to occur in the chart.
        if (!account.isEmpty()) {
            EXPECT_TRUE(accounts.contains(account)) << account.toStdString();
        }
    }
}

TEST(AccountOverviewTemplate, HeaderCellsAndOpeningEntry) {
    const Workbook book = LoadTemplateSource("DB_RekeningOverzicht_TEMPLATE");
    // Both account sheets share one layout and one opening entry, so the same checks run on each
    // and the trace tells which one failed.
    for (const char* name : {"ZichtRekening", "SpaarRekening"}) {
        SCOPED_TRACE(name);
        const Sheet* sheet = book.FindSheet(name);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->Text("E2"), "/") << "no update yet";
        EXPECT_TRUE(sheet->Text("C1").isEmpty()) << "no import extension yet";
        EXPECT_EQ(sheet->Tables.at(0).Ref, "A4:L5") << "row 5 is the opening entry";
        EXPECT_EQ(sheet->Text("B5"), "NA");
        EXPECT_EQ(sheet->Text("C5"), "Overdracht vorig boekjaar");
        // The opening amount is zero in the template. The type of the cell is not examined here,
        // only the value it reads as.
        EXPECT_EQ(sheet->Cell("D5")->value("v").toDouble(), 0.0);
        EXPECT_EQ(sheet->Text("E5"), "EUR");
        EXPECT_EQ(sheet->Cell("L5")->value("v").toInt(), 4) << "origin: carried over";
        // No cell may exist in row 6, directly under the opening entry. The anchored pattern
        // matches A6 or AB6 but not A16 or A60.
        EXPECT_EQ(sheet->CellOrder.filter(QRegularExpression("^[A-Z]+6$")).size(), 0);
    }
}

TEST(PaymentOverviewTemplate, ModelSheetIndexAndBackLinks) {
    const Workbook book = LoadTemplateSource("DB_BetalingsOverzicht_TEMPLATE");
    ASSERT_TRUE(book.Problems.isEmpty());
    // Exactly one sheet is hidden, the model; each of the others must be visible.
    for (const Sheet& sheet : book.Sheets)
        EXPECT_EQ(sheet.Visible, sheet.Name != "Template") << sheet.Name.toStdString();
    // "Template" stays last: an owner sheet inserted before it keeps every
    // back link "Index!B<position>" on the sheet's own index row.
    EXPECT_EQ(book.Sheets.back().Name, "Template");

    const Sheet* index = book.FindSheet("Index");
    EXPECT_EQ(index->Tables.at(0).Ref, "A1:B2") << "one model row under a header in row 1";
    ASSERT_EQ(index->Links.size(), 1u);
    EXPECT_EQ(index->Links[0].Ref, "B2");
    // Positions count from 1 and start at 2, because sheet 1 is the index itself. Row 1 of the
    // index is its header, so position and index row coincide: "Leveranciers" is sheet 2 and links
    // to Index!B2, "GrootBoek" is sheet 3 and links to Index!B3.
    for (size_t position = 2; position <= book.Sheets.size(); ++position) {
        const Sheet& sheet = book.Sheets[position - 1];
        if (sheet.Name == "Template") continue;
        ASSERT_EQ(sheet.Links.size(), 1u) << sheet.Name.toStdString();
        EXPECT_EQ(sheet.Links[0].Ref, "A1");
        EXPECT_EQ(sheet.Links[0].SubAddress, "Index!B" + QString::number(position));
    }

    const Sheet* model = book.FindSheet("Template");
    // Twelve columns, A to L, with the header in row 4 and a single opening entry in row 5. The
    // cells below follow that order: D is "Omschrijving", H "Mededeling" and L "Type".
    EXPECT_EQ(model->Tables.at(0).Ref, "A4:L5");
    EXPECT_EQ(model->Text("A5"), "DVO");
    EXPECT_EQ(model->Cell("L5")->value("v").toInt(), 4);
    EXPECT_EQ(model->Text("D5"), "Saldo werkkapitaal bij opening boekjaar");
    EXPECT_EQ(model->Text("H5"), "Overdracht vorig boekjaar");
}
