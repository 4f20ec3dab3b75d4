/*
 * Pins the numbers behind the enums and the save-option set, then checks how a TVerrichting is
 * copied into a TBetalingsInfo and how an extension list turns into file-dialog filters. The
 * expected values are literals, so inserting or reordering a member makes a test fail instead of
 * quietly shifting the numbers.
 */
#include "UnitConstants.h"

#include "GTestQt.h"

TEST(Vocabulary, StoredOrdinalsAndSaveBits) {
    // Each option is one bit: 0x1804 is bits 2, 11 and 12, and 0x22 below is bits 1 and 5.
    EXPECT_EQ((TSaveOptions{soEigenaars, soAfrekening, soOpvraging}).Bits(), 0x1804);
    EXPECT_EQ((TSaveOptions{soKavels, soFacturen}).Bits(), 0x22);
    EXPECT_EQ(static_cast<int>(TInterneOverboeking), 9);
    EXPECT_EQ(static_cast<int>(GrootBoek), 13);
    EXPECT_EQ(TypeVerrichtingFromInt(42), tUndefined);
    TSaveOptions s;
    s.Include(soMAR);
    s |= TSaveOptions{soVerkoop};
    s.Exclude(soMAR);
    EXPECT_EQ(s, TSaveOptions{soVerkoop});
    // FromBits drops bits that belong to no option; bits 0 to 12 remain, which gives 0x1FFF.
    EXPECT_EQ(TSaveOptions::FromBits(0xFFFF).Bits(), 0x1FFF);
}

TEST(Vocabulary, VerrichtingAndBetalingsInfo) {
    TVerrichting v(7);
    EXPECT_EQ(v.TypeVerrichting(), tBankImport);
    EXPECT_EQ(v.DocNr(), 7);
    EXPECT_EQ(v.Bedrag(), Currency());
    v.SetBoekDatum(45000);
    v.SetBedrag(Currency::FromInt(12));
    v.SetBeschrijving("huur");
    TVerrichting copy;
    copy.Clone(v);
    EXPECT_EQ(copy.Beschrijving(), "huur");
    EXPECT_EQ(copy.TypeVerrichting(), tBankImport);

    TDagboek journal;
    TBetalingsInfo line;
    line.SetDagboek(&journal);
    line.SetAfpunting(5);
    line.SetInfo("keep");
    line.SetMAR("4000");
    // The update takes over date, description and number from v, but must leave the four fields
    // set just above as they were.
    line.UpdateVerrichting(v);
    EXPECT_EQ(line.Dagboek(), &journal);
    EXPECT_EQ(line.Afpunting(), 5);
    EXPECT_EQ(line.Info(), "keep");
    EXPECT_EQ(line.MAR(), "4000");
    EXPECT_EQ(line.Datum(), 45000);
    EXPECT_EQ(line.Omschrijving(), "huur");
    EXPECT_EQ(line.DocNr(), 7);
}

TEST(Vocabulary, ExtListFilterAndIndex) {
    struct Case {
        const char* list;
        const char* filter;
        int filterIndex;
        const char* ext;
        int index;
    } cases[] = {
        {"", "All files (*.*)|*.*", 1, ".csv", 1},
        {".csv;.xlsx", "All files (*.*)|*.*|Excel files (*.xlsx)|*.xlsx|Delimited Text files (*.csv)|*.csv",
         2, ".xlsx", 2},
        {".csv;.xlsx", nullptr, 2, ".CSV", 3},
        {".csv;.xlsx", nullptr, 2, ".txt", 2}, // not in the list: FilterIndex
        {".xls;.csv", "All files (*.*)|*.*|Delimited Text files (*.csv)|*.csv", 2, ".xls", 1},
    };
    for (const Case& c : cases) {
        TExtList list(QString::fromUtf8(c.list));
        if (c.filter) {
            EXPECT_EQ(list.Filter(), QString::fromUtf8(c.filter)) << c.list;
        }
        EXPECT_EQ(list.FilterIndex(), c.filterIndex) << c.list;
        // Indexes count from 1, with "All files" first. An extension that is in the list but has
        // no filter entry of its own, such as .xls, gets 1.
        EXPECT_EQ(list.getFilterIndex(QString::fromUtf8(c.ext)), c.index) << c.list << " " << c.ext;
    }
    TExtList list(".csv;.xlsx");
    EXPECT_TRUE(list.IsValid(".XLSX"));
    EXPECT_FALSE(list.IsValid(".txt"));
    EXPECT_EQ(list.NameFilters().size(), 3);
}
