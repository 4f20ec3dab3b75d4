/*
 * Moves three registers of the fixture's Context, the accounts, the journals and the sale details,
 * through a workbook built from the main data template. Accounts and sale details are saved,
 * reopened from the saved bytes and loaded back, while the journals are read straight from the
 * template. A deleted table is reported through the message service and a cell of the wrong kind
 * through an exception; for the journals both leave the count of the register as it was.
 */
#include "test_maindata_fixture.h"

#include "Unit_Dagboeken.h"
#include "Unit_MAR.h"
#include "Unit_MainDataMARDB.h"
#include "Unit_MainDataVerkoopDetailsDB.h"
#include "Unit_VerkoopDetails.h"

using MainDataRegisters = TablesFixture;

TEST_F(MainDataRegisters, ChartOfAccountsSortsAsTextAndSkipsBlankAccounts) {
    Workbook wb = MainData();
    TMARList& mar = Context.MARList();
    for (const char* account : {"700", "6000", "61"}) {
        auto m =
            std::make_unique<TMAR>(QString::fromLatin1(account), QStringLiteral("'t rekening ") + account);
        mar.AddObject(QString::fromLatin1(account), std::move(m));
    }
    // Index 1 is 6000 here, the second account added. After the load the text order is 6000, 61,
    // 700, so the same account is found at index 0, where its type is checked.
    mar.MARIndex(1)->SetRekeningType(1);
    ASSERT_TRUE(SaveMARToWorkBook(mar, wb, Hooks));
    const Worksheet sheet = wb.Worksheets(QStringLiteral("MAR"));
    EXPECT_EQ(BodyRows(sheet.ListObjects().Item(1)), 3) << "the template's accounts are replaced";
    // A description without an account, written after the save so that the reader meets it; the
    // count of 3 below shows that it adds no entry.
    sheet.Cells(6, 2).SetValue(Variant(QStringLiteral("omschrijving zonder rekening")));

    mar.Clear();
    LoadMARFromDB(mar, Reopen(wb));
    ASSERT_EQ(mar.Count(), 3);
    EXPECT_EQ(mar.Strings(0), QStringLiteral("6000"));
    EXPECT_EQ(mar.Strings(1), QStringLiteral("61"));
    EXPECT_EQ(mar.Strings(2), QStringLiteral("700"));
    EXPECT_EQ(mar.MARIndex(0)->RekeningType(), 1);
    EXPECT_EQ(mar.MARIndex(2)->Omschrijving(), QStringLiteral("'t rekening 700")) << "the apostrophe stays";
}

TEST_F(MainDataRegisters, JournalsOfTheTemplateAndAKindThatIsNoNumber) {
    Workbook wb = MainData();
    TDagboeken& journals = Context.Dagboeken();
    // SetUp has already filled these journals, so they are cleared to make sure that the codes
    // found below come from the template.
    journals.Clear();
    LoadDagboekenFromDB(journals, wb);
    struct {
        const char* Code;
        int Kind;
    } expected[] = {{"FA", 2}, {"KA", 2}, {"DV", 4}, {"DVO", 4}, {"FV", 1}, {"ZICHT", 3}, {"SPAAR", 3}};
    for (const auto& e : expected) {
        const TDagboek* d = journals.FindDagBoek(QString::fromLatin1(e.Code));
        ASSERT_NE(d, nullptr) << e.Code;
        EXPECT_EQ(d->ID(), e.Kind) << e.Code;
    }
    const int count = journals.Count();
    wb.Worksheets(QStringLiteral("Dagboeken")).Cells(3, 1).SetValue(Variant(QStringLiteral("twee")));
    EXPECT_THROW(LoadDagboekenFromDB(journals, wb), EConvertError);
    EXPECT_EQ(journals.Count(), count);

    wb.Worksheets(QStringLiteral("Dagboeken")).ListObjects().Item(1).Delete();
    LoadDagboekenFromDB(journals, wb);
    // The whole list is compared, so the failed conversion before it has left no message of its
    // own.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral(
                                  "Tabel <tbl_dagboeken> not defined in Excel File DB_MainData.xlsx!?")});
    EXPECT_EQ(journals.Count(), count);
}

TEST_F(MainDataRegisters, SaleDetailsKeepOnlyLinesOfExistingSales) {
    SetClasses({});
    TKavel* lot = AddLot(QStringLiteral("A1"), QStringLiteral("E01"), {10});
    auto sale = std::make_unique<TVerkoopData>();
    // The number that detail lines are matched on: the lines of 4 find this sale, the line of 9
    // finds none.
    sale->SetLotNr(4);
    lot->VerkoopList().push_back(std::move(sale));

    TVerkoopDetails& details = Context.VerkoopDetails();
    const struct {
        int LotNr;
        const char* Type;
    } lines[] = {{4, "F"}, {4, "p "}, {4, "PF"}, {4, ""}, {9, "P"}};
    for (const auto& l : lines) {
        auto d = std::make_unique<TVerkoopDetail>();
        d->SetLotNr(l.LotNr);
        d->SetProvType(QString::fromLatin1(l.Type));
        d->SetReferentie(QStringLiteral("F2025%1").arg(l.LotNr));
        d->SetBedrag(Currency::FromUnits(1234567));
        d->SetAandeelLot(Currency::FromUnits(-12));
        d->SetDateVan(EncodeDate(2025, 1, 1));
        d->SetDateTEM(EncodeDate(2025, 12, 31));
        d->SetDagenTotaal(365);
        d->SetDagenVerkoper(120);
        d->SetTeVerdelen(Currency::FromUnits(55));
        d->SetExtraInfo(QStringLiteral("i"));
        details.AddDetail(std::move(d));
    }
    Workbook wb = MainData();
    ASSERT_TRUE(SaveVerkoopDetailsToWorkBook(details, wb, Hooks));
    EXPECT_EQ(BodyRows(wb.Worksheets(QStringLiteral("VerkoopDetails")).ListObjects().Item(1)), 5);

    // The load replaces the five lines in memory instead of adding to them. For sale 4 both "F"
    // and "p " pass, so lower case and a trailing blank do not disqualify a type.
    LoadVerkoopDetailsFromDB(Context, Reopen(wb));
    ASSERT_EQ(details.Count(), 2) << "types PF and empty and the line of sale 9 are dropped";
    EXPECT_EQ(details.Strings(0), QStringLiteral("4"));
    EXPECT_EQ(details.Objects(1)->ProvType(), QStringLiteral("p ")) << "the type is kept as read";
    const TVerkoopDetail& d = *details.Objects(0);
    EXPECT_EQ(d.Bedrag(), Currency::FromUnits(1234567));
    EXPECT_EQ(d.AandeelLot(), Currency::FromUnits(-12));
    EXPECT_EQ(d.DateTEM(), EncodeDate(2025, 12, 31));
    EXPECT_EQ(d.DagenVerkoper(), 120);
    EXPECT_EQ(d.TeVerdelen(), Currency::FromUnits(55));

    // The same workbook is saved again with fewer lines, so its table has to shrink from 5 rows to
    // 2, and then to 0, without old rows staying behind.
    ASSERT_TRUE(SaveVerkoopDetailsToWorkBook(details, wb, Hooks));
    EXPECT_EQ(BodyRows(wb.Worksheets(QStringLiteral("VerkoopDetails")).ListObjects().Item(1)), 2);
    details.Clear();
    ASSERT_TRUE(SaveVerkoopDetailsToWorkBook(details, wb, Hooks));
    EXPECT_EQ(BodyRows(wb.Worksheets(QStringLiteral("VerkoopDetails")).ListObjects().Item(1)), 0);

    wb.Worksheets(QStringLiteral("VerkoopDetails")).ListObjects().Item(1).Delete();
    // The earlier saves may have marked the workbook too, so the count is taken here and must not
    // move when the save is refused.
    const int marked = Hooks.Marked;
    EXPECT_FALSE(SaveVerkoopDetailsToWorkBook(details, wb, Hooks));
    EXPECT_EQ(MessageTexts().last(),
              QStringLiteral("Tabel <tbl_VerkoopDetails> no longer defined in Excel File "
                             "DB_MainData.xlsx!?\rData could not be saved."));
    EXPECT_EQ(Hooks.Marked, marked);
}
