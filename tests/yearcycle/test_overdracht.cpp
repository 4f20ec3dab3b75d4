/*
 * Checks how a provisionally closed 2025 passes its balances, invoices and settlements on to the
 * workbooks of 2026. SetUp builds both years in one context: it writes the 2026 books, takes a
 * snapshot of the balances carried and then returns to 2025. A test changes the 2025 registers and
 * either runs CentralSave, which decides from the snapshot what to carry, or calls a transfer
 * directly. The results are read from the cells of Next and NextMain, and Hooks.Marked counts how
 * often a workbook was marked as changed.
 */
#include "yearcycle_fixture.h"

#include "Unit_BetalingsOverzichtDB.h"
#include "Unit_Facturen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_MainDataFacturenDB.h"
#include "Unit_Overdracht.h"
#include "Unit_OverdrachtData.h"
#include "Unit_VoorlopigeAfsluiting.h"
#include "Unit_WorkBooks.h"

#include <QDir>
#include <map>
#include <vector>

namespace {

// With writers that do nothing, a save leaves the closed year's own books alone, so whatever
// changes in a workbook comes from the transfers.
struct TNoWriters : TSaveAllWriters {
    void RunWriter(TSaveOption, TBoekjaar&) override {}
};
// Reports no modified and no open workbook, so the saving step of SaveAll finds no work and the
// test touches no cloud folder.
struct TNothingToSave : TWorkbookSaving {
    int ModifiedCount() const override { return 0; }
    Workbook FirstModified() const override { return Workbook(); }
    void RemoveFirstModified() override {}
    bool WorkBookIsOpen(const Workbook&) const override { return false; }
    QString GetWorkBookDisplayName(const QString& AName) const override { return AName; }
    int SaveWBToCloudFolder(const Workbook&, const QString&) override { return -1; }
    void ReOpenWorkBook(int, const QString&) override {}
};

// A provisionally closed 2025 and its next year 2026 whose payment overview was written
// by the closing; the snapshot is the one a switch from 2026 to 2025 takes.
class OverdrachtFixture : public YearCycleFixture {
protected:
    // These refer to the same workbooks as the slots do, so a test reads here what a transfer
    // wrote through its slot.
    Workbook Next;
    Workbook Accounts;
    Workbook NextMain;
    std::unique_ptr<TWorkBookSlots> Slots;
    // A plain pointer to the year appended in SetUp; the fixture doesn't delete it.
    TBoekjaar* NextYear = nullptr;

    // The order is fixed by the one context both years share: fill 2025, turn its registers over
    // into 2026, write the 2026 books, take the snapshot, and only then make 2025 active and fill
    // it again. A step moved across the turnover would write or record the figures of the wrong
    // year.
    void SetUp() override {
        YearCycleFixture::SetUp();
        Slots = std::make_unique<TWorkBookSlots>(Excel, TDataFolders(Root(), Root()), QString(), Context);
        GenerateClosedYear();
        NextYear = VME->AppendNieuwBoekjaar(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
        VME->SetActiveBoekjaar(NextYear);
        // Changes the registers in place: the closing figures of 2025 become the opening lines of
        // 2026. The 2025 data is gone from the context after this and is generated anew below.
        TransformRegistersToNewYear(
            Context, {Year->OVRDate(), Year->AFSDate(), NextYear->OVRDate(), NextYear->AFSDate()},
            EncodeDate(2026, 1, 5));
        Next = BetalingsOverzicht();
        ASSERT_TRUE(SaveBetalingsOverzichtToWorkBook(Context, Next,
                                                     QStringLiteral("DB_BetalingsOverzicht.xlsx"), Hooks));
        // Slot 0 is where the transfers find the next year's workbook; the main data and account
        // books below go in the same way.
        Slots->FWB_BetalingsOverzicht[0].WB = Next;
        // The next year's own invoice stays below whatever is carried over.
        auto own = std::make_unique<TFactuur>();
        own->SetFactuurID(QStringLiteral("F2026-0001"));
        own->SetInvoerDatum(EncodeDate(2026, 1, 3));
        own->SetLeverancierID(Context.Leveranciers().Leverancier(0)->ID());
        own->KostVerdeling().push_back(Currency::FromCents(5000));
        // Equals the single cost part of 50,00, so the distribution adds up. A carried invoice
        // that doesn't add up is stopped with an error, as a later test shows.
        own->SetFactuurBedrag(Currency::FromCents(5000));
        Context.Facturen().AddFactuur(QStringLiteral("F2026-0001"), std::move(own));
        NextMain = MainData();
        ASSERT_TRUE(SaveFacturenToWorkBook(Context, NextMain, Hooks));
        ASSERT_TRUE(SaveOpvragingToWorkBook(Context.Eigenaars(), NextMain, Hooks));
        Slots->FWB_MainData[0].WB = NextMain;
        Accounts = Template(QStringLiteral("DB_RekeningOverzicht_TEMPLATE"));
        Slots->FWB_RekeningOverzicht[0].WB = Accounts;
        auto snapshot = std::make_unique<TOverdrachtData>();
        // The owner IDs are created before the snapshot is filled. It is taken while the registers
        // still hold 2026, so it records the balances as they were carried.
        snapshot->CreateEigenaarIDs();
        FillOverdrachtData(Context, *snapshot);
        Context.SetOverdrachtBalans(std::move(snapshot));

        VME->SetActiveBoekjaar(Year);
        // Relies on the generator giving the same year as the first time. Were the figures
        // different, a save without changes would already find something to carry.
        GenerateClosedYear();
        Year->SetVoorlopigeAfsluiting(true, EncodeDate(2026, 1, 5));
        // Writing the books above has marked them; the count starts again so that tests see only
        // their own marks.
        Hooks.Marked = 0;
    }
    QString Root() const { return QDir::tempPath(); }

    // Empties the registers first, so a second run doesn't add to the first. The sales are taken
    // off each lot in both runs, which keeps the two fillings of 2025 alike.
    void GenerateClosedYear() {
        Context.ClearRegisters();
        GenerateYear(Context, MainData(), TYearSize{});
        for (int i = 0; i < Context.Kavels().Count(); ++i) {
            Context.Kavels().KavelIndex(i)->VerkoopList().clear();
        }
    }

    // Runs the central save with silent parts but real transfers. The transfers object is new on
    // each call; what lasts between two saves is in the context, its registers and snapshot, and
    // in the slots' workbooks. A full save carries over even where no change is pending, and
    // doesn't stop at an owner the next year lacks.
    void CentralSave(bool AFullDB = false) {
        TSaveAllUI ui;
        TNoWriters writers;
        TNothingToSave saving;
        TYearCycleTransfers transfers(Context, *Slots, Hooks);
        TSaveAll(Context, TSaveAllParts{ui, writers, saving, &transfers}).SaveAll(AFullDB);
    }
    // Calculated from the registers at the moment of the call, so it includes a line the test has
    // just booked. The result goes into a local object and leaves the snapshot in the context as
    // it is.
    Currency Closing(const QString& AOwner) {
        TOverdrachtData data;
        CalculateOverdrachtData(Context, data);
        return data.EigenaarsSaldo().value(AOwner);
    }
    // The opening balance is the first row of the first table on a sheet, and a sheet is named
    // after its owner's ID.
    Range OpeningRow(const QString& ASheet) const {
        return Next.Worksheets(ASheet).ListObjects().Item(1).ListRows().Item(1).Range();
    }
    Currency OpeningCell(const QString& ASheet) const {
        return OpeningRow(ASheet).Cells(1, 3).Value().ToCurrency();
    }
    ListObject Invoices() const {
        return NextMain.Worksheets(QStringLiteral("Facturen")).ListObjects().Item(1);
    }
    // "ID" for each row of the next year's invoice table, with "*" for a carried-over one.
    QStringList InvoiceRows() const {
        const ListObject table = Invoices();
        // Found by its heading and not by a fixed number, as the cost classes take up a run of
        // columns from 11 on.
        const int overdracht = table.ListColumns().Item(QStringLiteral("Overdracht")).Index();
        QStringList rows;
        for (int r = 1; r <= table.ListRows().Count(); ++r) {
            const Range row = table.ListRows().Item(r).Range();
            rows << row.Cells(1, 1).Value().ToString() +
                        (row.Cells(1, overdracht).Value().ToBool() ? "*" : "");
        }
        return rows;
    }
    ListObject Calls() const {
        return NextMain.Worksheets(QStringLiteral("Opvraging")).ListObjects().Item(1);
    }
    Currency Call(const QString& AID) const {
        const ListObject table = Calls();
        // The table comes in two layouts: with 9 columns the amount is in column 3, otherwise in
        // column 4.
        const int column = table.ListColumns().Count() == 9 ? 3 : 4;
        for (int r = 1; r <= table.ListRows().Count(); ++r) {
            const Range row = table.ListRows().Item(r).Range();
            if (row.Cells(1, 1).Value().ToString() == AID) {
                return row.Cells(1, column).Value().ToCurrency();
            }
        }
        // Without this failure the zero returned below would pass for a call of nothing.
        ADD_FAILURE() << "no call row for " << AID.toStdString();
        return Currency();
    }
    // Keeps only the rows whose first column is "DVO", the carried ones, and leaves the next
    // year's own payments out. AIDColumn says where the sheet holds the ID, 9 for the suppliers,
    // and each entry reads as ID, equals sign and amount, in table order.
    QStringList CarryOverRows(const QString& ASheet, int AIDColumn) const {
        const ListObject table = Next.Worksheets(ASheet).ListObjects().Item(1);
        QStringList rows;
        for (int r = 1; r <= table.ListRows().Count(); ++r) {
            const Range row = table.ListRows().Item(r).Range();
            if (row.Cells(1, 1).Value().ToString() == QLatin1String("DVO")) {
                rows << row.Cells(1, AIDColumn).Value().ToString() + QLatin1Char('=') +
                            row.Cells(1, 3).Value().ToCurrency().ToPlainString(2);
            }
        }
        return rows;
    }
};

} // namespace

TEST_F(OverdrachtFixture, ASaveWithoutChangesWritesNothing) {
    const QStringList suppliers = CarryOverRows(QStringLiteral("Leveranciers"), 9);
    CentralSave();
    // No workbook may even be marked, not just end up with the same cells.
    EXPECT_EQ(Hooks.Marked, 0);
    EXPECT_EQ(CarryOverRows(QStringLiteral("Leveranciers"), 9), suppliers);
}

TEST_F(OverdrachtFixture, ALateChangeReachesTheNextYearsOpeningRows) {
    TEigenaar& owner = *Context.Eigenaars().Eigenaar(0);
    const QString id = owner.ID();
    // A bank line of 100,00 dated in the closed year raises this owner's closing balance after it
    // was carried over.
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    line->SetBedrag(Currency::FromCents(10000));
    line->SetDatum(EncodeDate(2025, 12, 30));
    owner.BetalingsOverzicht().Add(std::move(line));
    TLeverancier& supplier = *Context.Leveranciers().Leverancier(0);
    auto invoice = std::make_unique<TBetalingsInfo>();
    // The supplier's balance moves by -7,77, so the carried supplier rows must follow as well.
    invoice->SetBedrag(Currency::FromCents(-777));
    supplier.BetalingsOverzicht()->Add(std::move(invoice));
    // Counted before the save to check that the next year's own rows survive: with 20 rows, 5 of
    // them carried, and 6 balances to carry, 20 - 5 + 6 = 21 rows must be left.
    const int rowsBefore =
        Next.Worksheets(QStringLiteral("Leveranciers")).ListObjects().Item(1).ListRows().Count();
    const int carriedBefore = int(CarryOverRows(QStringLiteral("Leveranciers"), 9).size());

    CentralSave();

    EXPECT_EQ(OpeningCell(id), Closing(id));
    QStringList expected;
    for (int i = 0; i < Context.Leveranciers().Count(); ++i) {
        const TLeverancier& l = *Context.Leveranciers().Leverancier(i);
        // A supplier with a zero balance gets no row, and the rows follow the order of the
        // register.
        if (!l.Balans().IsZero()) {
            expected << l.ID() + QLatin1Char('=') + l.Balans().ToPlainString(2);
        }
    }
    EXPECT_EQ(CarryOverRows(QStringLiteral("Leveranciers"), 9), expected);
    EXPECT_EQ(Next.Worksheets(QStringLiteral("Leveranciers")).ListObjects().Item(1).ListRows().Count(),
              rowsBefore - carriedBefore + int(expected.size()));
    EXPECT_GT(Hooks.Marked, 0);

    // Back to the earlier amount: the next year follows again.
    owner.BetalingsOverzicht().Delete(owner.BetalingsOverzicht().Count() - 1);
    CentralSave();
    EXPECT_EQ(OpeningCell(id), Closing(id));

    // What the next year holds survives the save as a file does.
    const Workbook reopened = Reopen(Next);
    EXPECT_EQ(reopened.Worksheets(id)
                  .ListObjects()
                  .Item(1)
                  .ListRows()
                  .Item(1)
                  .Range()
                  .Cells(1, 3)
                  .Value()
                  .ToCurrency(),
              Closing(id));
}

// A full save of the closed year writes the suppliers' carry-over rows of the next year only
// where the closed year changed: a row whose balance stayed is left as it was read (text,
// name, a note the user added there, its place), a changed balance changes the amount alone,
// a supplier who owes nothing any more loses his row and one who now owes gets the row the
// closing writes.
TEST_F(OverdrachtFixture, AFullSaveLeavesTheSuppliersCarryOverRowsItDoesNotChange) {
    const ListObject table = Next.Worksheets(QStringLiteral("Leveranciers")).ListObjects().Item(1);
    // Reads the live table anew on each call and returns the carried rows twice: by supplier ID
    // for comparing cells, and as a list of IDs for comparing places. Cells are counted from 0
    // here, so cells[8] is column 9, the ID.
    const auto rows = [&] {
        std::map<QString, QStringList> byID;
        QStringList order;
        for (int r = 1; r <= table.ListRows().Count(); ++r) {
            const Range row = table.ListRows().Item(r).Range();
            if (row.Cells(1, 1).Value().ToString() != QLatin1String("DVO")) continue;
            QStringList cells;
            for (int c = 1; c <= 13; ++c)
                cells << row.Cells(1, c).Value().ToString();
            byID[cells[8]] = cells;
            order << cells[8];
        }
        return std::make_pair(byID, order);
    };
    TLeveranciers& suppliers = Context.Leveranciers();
    std::vector<TLeverancier*> owing;
    for (int i = 0; i < suppliers.Count(); ++i) {
        TLeverancier* supplier = suppliers.Leverancier(i);
        // A supplier may have no payment overview, so that is tested before his balance is asked.
        if (supplier->BetalingsOverzicht() && !supplier->Balans().IsZero()) owing.push_back(supplier);
    }
    ASSERT_GE(owing.size(), 3u);
    // A supplier the closed year gets only after its closing.
    auto late = std::make_unique<TLeverancier>(QStringLiteral("L99"), QStringLiteral("LAAT"));
    // The new supplier needs an overview of his own, because book adds its line through this
    // pointer.
    late->SetBetalingsOverzicht(std::make_unique<TBetalingsOverzicht>());
    // Taken before the move; the register owns the supplier from then on and this pointer still
    // leads to him.
    TLeverancier* settledBefore = late.get();
    suppliers.AddLeverancier(std::move(late));
    // Three suppliers who owe something get one part each: left alone, changed, and brought to
    // zero.
    TLeverancier& untouched = *owing[0];
    TLeverancier& changed = *owing[1];
    TLeverancier& settled = *owing[2];
    // The user's note on the untouched supplier's row in the next year.
    for (int r = 1; r <= table.ListRows().Count(); ++r) {
        const Range row = table.ListRows().Item(r).Range();
        if (row.Cells(1, 9).Value().ToString() == untouched.ID())
            row.Cells(1, 10).SetValue(Variant("nagekeken"));
    }
    // Read after the note was added, so the note is part of what must still be there, and before
    // the bookings, so the amounts are the carried ones.
    const auto [before, orderBefore] = rows();
    ASSERT_EQ(before.count(untouched.ID()), 1u);
    // Books one bank line inside the closed year on a supplier, which moves his balance by that
    // amount.
    const auto book = [&](TLeverancier& ASupplier, Currency AAmount) {
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
        line->SetDatum(EncodeDate(2025, 12, 30));
        line->SetBedrag(AAmount);
        ASupplier.BetalingsOverzicht()->Add(std::move(line));
    };
    book(changed, Currency::FromCents(-1234));
    // The opposite of his balance brings it to exactly zero, and with that his row has to go.
    book(settled, -settled.Balans());
    book(*settledBefore, Currency::FromCents(-4321));

    CentralSave(true);

    const auto [after, orderAfter] = rows();
    EXPECT_EQ(after.at(untouched.ID()), before.at(untouched.ID()));
    QStringList expectChanged = before.at(changed.ID());
    // Only the amount in column 3 may differ. It goes through a Variant so that it gets the same
    // text as the cell read back.
    expectChanged[2] = Variant(changed.Balans()).ToString();
    EXPECT_EQ(after.at(changed.ID()), expectChanged);
    EXPECT_EQ(after.count(settled.ID()), 0u);
    ASSERT_EQ(after.count(settledBefore->ID()), 1u);
    const QStringList added = after.at(settledBefore->ID());
    EXPECT_EQ(added[2], Variant(settledBefore->Balans()).ToString());
    // Written as the closing writes a supplier's row: its texts and an empty name.
    const QStringList model = before.at(untouched.ID());
    // Compares only the columns a new row has in common with another supplier's. The amount at 2,
    // the ID at 8 and the note at 9 belong to a single row and are left out.
    for (int c : {0, 1, 3, 4, 5, 6, 7, 12})
        EXPECT_EQ(added[c], model[c]) << c;
    // The rows that were there keep their places, the new one above them.
    QStringList expectedOrder = orderBefore;
    expectedOrder.removeAll(settled.ID());
    // Of the old order only the settled supplier is missing, and the new row stands on top.
    expectedOrder.prepend(settledBefore->ID());
    EXPECT_EQ(orderAfter, expectedOrder);
}

TEST_F(OverdrachtFixture, AnOwnerTheNextYearLacksStopsTheSaveWithPendingChangesKept) {
    auto late = std::make_unique<TEigenaar>(QStringLiteral("E999"));
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    line->SetBedrag(Currency::FromCents(2500));
    late->BetalingsOverzicht().Add(std::move(line));
    Context.Eigenaars().AddEigenaar(std::move(late));
    // A pending change for the payment overview, so the test can see whether the failed save still
    // keeps it for a next attempt.
    Context.SetSaveOptions(TSaveOptions{soBetalingsOverzicht});

    try {
        CentralSave();
        FAIL() << "the save must stop";
    } catch (const EMervaloError& error) {
        EXPECT_TRUE(
            QString::fromUtf8(error.what()).startsWith(QStringLiteral("Error 610: E999 no longer exists!")));
    }
    EXPECT_TRUE(Context.SaveOptions().Contains(soBetalingsOverzicht));
    // The save stops before a workbook of the next year is touched, so no half of the carry-over
    // is left behind.
    EXPECT_EQ(Hooks.Marked, 0);
    // A full save carries what it can; the owner without a sheet gets nothing.
    EXPECT_NO_THROW(CentralSave(true));
    // The sheet isn't created on the way either; the owner is simply passed over.
    EXPECT_FALSE(Next.Worksheets().Exists(QStringLiteral("E999")));
}

TEST_F(OverdrachtFixture, DefinitiveClosingCheckFindsAnOpeningRowBehindItsOwner) {
    QString id;
    // Compares the opening rows with the closing balances and names the owner who differs in id,
    // which is empty when all agree.
    EXPECT_TRUE(CheckBalansenOverdrachtOk(Context, Next, id));
    EXPECT_TRUE(id.isEmpty());
    TEigenaar& owner = *Context.Eigenaars().Eigenaar(2);
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    // A single cent is enough: the opening row must equal the balance exactly.
    line->SetBedrag(Currency::FromCents(-1));
    owner.BetalingsOverzicht().Add(std::move(line));
    EXPECT_FALSE(CheckBalansenOverdrachtOk(Context, Next, id));
    EXPECT_EQ(id, owner.ID());
    // Judged as the coming save leaves the next year, the booking is carried and passes.
    EXPECT_TRUE(CheckBalansenOverdrachtOk(Context, Next, id, true, Context.OverdrachtBalans()));
    EXPECT_TRUE(id.isEmpty());
    // The save carries it over, and the check passes again.
    CentralSave();
    // This is the plain check again, without allowing for a coming save, so the booking must
    // really be in the opening row now.
    EXPECT_TRUE(CheckBalansenOverdrachtOk(Context, Next, id));
    // A row the save will not write (the balance is the one carried last) still refuses,
    // whether or not a save is coming.
    OpeningRow(owner.ID()).Cells(1, 3).SetValue(Variant(Currency::FromCents(777)));
    // 7,77 is written straight into the cell, so the registers and the snapshot still agree with
    // each other. A save sees no change and won't mend the row, which is why announcing one makes
    // no difference to the check.
    for (const bool saveCarries : {false, true}) {
        EXPECT_FALSE(CheckBalansenOverdrachtOk(Context, Next, id, saveCarries, Context.OverdrachtBalans()));
        EXPECT_EQ(id, owner.ID());
    }
}

TEST_F(OverdrachtFixture, InvoicesReachingIntoTheNextYearReplaceItsCarriedRows) {
    // The closed year's invoices as they stand now: one more reaches into 2026, one no longer.
    TFacturen& facturen = Context.Facturen();
    // This invoice now runs from November 2025 to March 2026, so part of it falls in the next
    // year.
    TFactuur& longer = *facturen.Factuur(0);
    longer.SetPeriode(true);
    longer.SetBeginDatum(EncodeDate(2025, 11, 1));
    longer.SetEindDatum(EncodeDate(2026, 3, 31));
    QStringList expected;
    for (int i = 0; i < facturen.Count(); ++i) {
        // An invoice is carried when it has a period and that period ends on or after 1 January
        // 2026. The expected rows follow the register's order.
        if (facturen.Factuur(i)->EindDatum() >= EncodeDate(2026, 1, 1) && facturen.Factuur(i)->Periode()) {
            expected << facturen.Factuur(i)->FactuurID() + QLatin1Char('*');
        }
    }
    // chopped(1) takes the "*" off to get the ID back. Ending on 31 December 2025 is the last date
    // that doesn't reach into the next year, so this invoice drops out.
    TFactuur& ended = *facturen.Factuur(facturen.FindIndex(expected.last().chopped(1)));
    ended.SetEindDatum(EncodeDate(2025, 12, 31));
    expected.removeLast();
    ASSERT_GE(expected.size(), 3);
    // The next year's own invoice has no mark and stays below the carried ones.
    expected << QStringLiteral("F2026-0001");

    TYearCycleTransfers transfers(Context, *Slots, Hooks);
    transfers.TransferOverdrachtFacturenToLastBoekjaar();
    EXPECT_EQ(InvoiceRows(), expected);
    // The rows are replaced in one go, with one mark for the workbook.
    EXPECT_EQ(Hooks.Marked, 1);
    // The same rows again at the next save.
    transfers.TransferOverdrachtFacturenToLastBoekjaar();
    // A repeated carry-over replaces the carried rows and doesn't add them a second time.
    EXPECT_EQ(InvoiceRows(), expected);

    // Cells, formulas, link and colours as the invoice table's own writer leaves them.
    const Worksheet sheet = NextMain.Worksheets(QStringLiteral("Facturen"));
    const ListObject table = Invoices();
    const Range first = table.ListRows().Item(1).Range();
    // Column 9 has the invoice amount, column 10 a formula, and the cost classes start at column
    // 11.
    EXPECT_EQ(first.Cells(1, 9).Value().ToCurrency(), longer.FactuurBedrag());
    EXPECT_EQ(first.Cells(1, 11).Value().ToCurrency(), longer.KostVerdeling()[0]);
    EXPECT_TRUE(first.Cells(1, 10).HasFormula());
    // The first table row is row 4 of the sheet. With four rows expected the last is row 4 + 4 - 1
    // = 7, the next year's own invoice, which must not have the fill of the carried ones.
    EXPECT_EQ(sheet.Cells(4, 1).Interior().Color(), 13172735);
    EXPECT_EQ(first.Font().Color(), 8421504);
    EXPECT_NE(sheet.Cells(4 + int(expected.size()) - 1, 1).Interior().Color(), 13172735);

    // What the next year reads back: the carried invoices and its own one, whole.
    const QString longerID = longer.FactuurID();
    const QString longerLink = longer.Hyperlink();
    Context.ClearRegisters();
    GenerateYear(Context, MainData(), TYearSize{});
    LoadFacturenFromDB(Context, Reopen(NextMain));
    // Loading replaces the generated invoices and splits the table: the own invoice goes to the
    // main list, the carried ones to OverdrachtFacturen.
    ASSERT_EQ(Context.Facturen().Count(), 1);
    EXPECT_EQ(Context.Facturen().Factuur(0)->FactuurID(), QStringLiteral("F2026-0001"));
    const TFactuur* back = Context.Facturen().OverdrachtFacturen().Objects(0);
    EXPECT_EQ(back->FactuurID(), longerID);
    EXPECT_EQ(back->Hyperlink(), longerLink);
    EXPECT_EQ(back->EindDatum(), EncodeDate(2026, 3, 31));
    // The cost parts read back still add up to the invoice amount, so no class was lost on the way
    // through the workbook.
    EXPECT_TRUE(back->SomVerdelingOk());
}

TEST_F(OverdrachtFixture, InvoicesThatCannotBeCarriedLeaveTheNextYearAsItWas) {
    const QStringList before = InvoiceRows();
    // Break spoils one condition just before the transfer. An empty Message means that an error
    // must be thrown; otherwise it is text the message box has to contain.
    struct TCase {
        const char* Name;
        std::function<void()> Break;
        QString Message; // the box, or the error when empty
    };
    TFactuur& carried = *Context.Facturen().Factuur(Context.Facturen().FindIndex(before.first().chopped(1)));
    // The second case renames a column in the next year's table and nothing puts the name back, so
    // it has to come last. The first is undone below by restoring the amount.
    const TCase cases[] = {
        {"a distribution that does not add up",
         [&] { carried.SetFactuurBedrag(carried.FactuurBedrag() + Currency::FromCents(1)); }, QString()},
        {"another cost class in the next year",
         [&] { Invoices().ListColumns().Item(12).SetName(QStringLiteral("Lift oud")); },
         QStringLiteral("kostklasse \"") + Context.Kavels().VarKostKlasse().first()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Currency amount = carried.FactuurBedrag();
        c.Break();
        Messages.Clear();
        TYearCycleTransfers transfers(Context, *Slots, Hooks);
        if (c.Message.isEmpty()) {
            try {
                transfers.TransferOverdrachtFacturenToLastBoekjaar();
                ADD_FAILURE() << "the carry-over must stop";
            } catch (const EMervaloError& error) {
                // The error names the invoice, so the user can find the one whose parts don't add
                // up.
                EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Error 211: ")));
                EXPECT_TRUE(error.Message().contains(carried.FactuurID()));
            }
            carried.SetFactuurBedrag(amount);
        } else {
            transfers.TransferOverdrachtFacturenToLastBoekjaar();
            ASSERT_EQ(MessageTexts().size(), 1);
            EXPECT_TRUE(MessageTexts().first().contains(c.Message)) << MessageTexts().first().toStdString();
        }
        // With either obstacle the old carried rows are still there: the transfer tests everything
        // before it removes a row.
        EXPECT_EQ(InvoiceRows(), before);
        EXPECT_EQ(Hooks.Marked, 0);
    }
}

TEST_F(OverdrachtFixture, SettlementsReachTheOpeningRowsAndCallsOfTheNextYear) {
    TEigenaars& owners = Context.Eigenaars();
    std::vector<TEigenaar*> current;
    for (int i = 0; i < owners.Count() && current.size() < 2; ++i) {
        // Former owners are passed over, because they are carried by their closing balance and not
        // by their settlement.
        if (!owners.Eigenaar(i)->IsExEigenaar()) {
            current.push_back(owners.Eigenaar(i));
        }
    }
    ASSERT_EQ(current.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        TAfrekening& a = current[size_t(k)]->Afrekening();
        // The cent added for the second owner makes the two settlements differ, so a mix-up of
        // owners would show.
        a.SetBijdrage(Currency::FromCents(120000 + k));
        a.SetKost(Currency::FromCents(95050));
        a.SetOpvraging(Currency::FromCents(-30000));
    }
    const TAfrekening& first = current[0]->Afrekening();
    const QString secondID = current[1]->ID();
    // The second owner's figures before the runs, to show that a transfer for one owner leaves the
    // others alone.
    const Currency secondCall = Call(secondID);
    const Currency secondOpening = OpeningCell(secondID);

    TYearCycleTransfers transfers(Context, *Slots, Hooks);
    // The settlement goes to two places: its Saldo to the opening row and its Balans to the call.
    // These are in two workbooks, hence the two marks checked below.
    EXPECT_EQ(transfers.TransferAfrekeningToLastBoekjaar(*current[0]), 1);
    EXPECT_EQ(OpeningCell(current[0]->ID()), first.Saldo());
    EXPECT_EQ(Call(current[0]->ID()), first.Balans());
    EXPECT_EQ(Call(secondID), secondCall);
    EXPECT_EQ(Hooks.Marked, 2);

    // All owners' run carries only the settlements it made.
    const QStringList firstOnly{current[0]->ID()};
    const QStringList secondOnly{secondID};
    // The list names the owners whose settlement was made in this run. The second has one too, but
    // isn't named here, so his row and call stay.
    transfers.TransferAfrekeningenToLastBoekjaar(&firstOnly);
    EXPECT_EQ(OpeningCell(secondID), secondOpening);
    EXPECT_EQ(Call(secondID), secondCall);
    transfers.TransferAfrekeningenToLastBoekjaar(&secondOnly);
    EXPECT_EQ(OpeningCell(secondID), current[1]->Afrekening().Saldo());
    EXPECT_EQ(Call(secondID), current[1]->Afrekening().Balans());

    // An owner sheet that holds another table besides is reported and left alone.
    const Worksheet sheet = Next.Worksheets(current[0]->ID());
    sheet.Cells(1, 30).SetValue(Variant(QStringLiteral("Extra")));
    // With a second table on the sheet the transfer can't rely on the sheet's layout and refuses
    // it.
    sheet.ListObjects().Add(sheet.Range(1, 30, 2, 30), QStringLiteral("tbl_Extra"));
    const Currency written = OpeningCell(current[0]->ID());
    const Currency called = Call(current[0]->ID());
    // A different settlement, so that a carry-over made in spite of the refusal would change the
    // cells read above.
    current[0]->Afrekening().SetBijdrage(Currency::FromCents(1));
    Messages.Clear();
    // -1 means not carried. The sheet is tested before anything is written, so the opening row and
    // the call can't get out of step.
    EXPECT_EQ(transfers.TransferAfrekeningToLastBoekjaar(*current[0]), -1);
    EXPECT_EQ(MessageTexts().size(), 1);
    EXPECT_EQ(OpeningCell(current[0]->ID()), written);
    EXPECT_EQ(Call(current[0]->ID()), called) << "the call is not reached either";

    // An owner added after the closing has no sheet in the next year.
    EXPECT_EQ(transfers.CheckEigenaarsNextBoekjaar(), QStringList());
    AddOwner(QStringLiteral("E999"));
    // Lists the owners without a sheet in the next year, so the caller can know of them before a
    // transfer returns -1.
    EXPECT_EQ(transfers.CheckEigenaarsNextBoekjaar(), QStringList{QStringLiteral("E999")});
    EXPECT_EQ(transfers.TransferAfrekeningToLastBoekjaar(
                  *owners.Eigenaar(owners.FindIndex(QStringLiteral("E999")))),
              -1);
}

// A former owner's final settlement records one sale of his; the next year opens and
// calls him with his balance as the year closes, whichever run carries it, and the
// definitive closing's check finds that same figure.
TEST_F(OverdrachtFixture, AFormerOwnersSettlementCarriesHisClosingBalanceThatTheCheckFinds) {
    TEigenaar* former = nullptr;
    for (int i = 0; i < Context.Eigenaars().Count(); ++i) {
        // No break, so the last former owner found is the one used.
        if (Context.Eigenaars().Eigenaar(i)->IsExEigenaar()) former = Context.Eigenaars().Eigenaar(i);
    }
    ASSERT_NE(former, nullptr);
    // A cost of his own, and a settlement of one of his sales only.
    TFactuur& invoice = *Context.Facturen().Factuur(0);
    invoice.PrivateKostverdeling().insert(former->ID(), Currency::FromCents(4321));
    // The total rises by the same 43,21 as his private part, so the invoice still adds up and can
    // be carried.
    invoice.SetFactuurBedrag(invoice.FactuurBedrag() + Currency::FromCents(4321));
    former->Afrekening().SetBijdrage(Currency::FromCents(100));
    former->Afrekening().SetKost(Currency::FromCents(5000));
    const Currency closing = Closing(former->ID());
    // The three figures must differ, or the test couldn't tell whether the closing balance, the
    // actual one or the settlement's was carried.
    ASSERT_NE(closing, former->ActualSaldo());
    ASSERT_NE(closing, former->Afrekening().Saldo());

    // The all-owners run carries every former owner besides the settlements it made.
    TYearCycleTransfers transfers(Context, *Slots, Hooks);
    // An empty list: the run made no settlement at all, and still the former owner has to be
    // carried.
    const QStringList none;
    transfers.TransferAfrekeningenToLastBoekjaar(&none);
    EXPECT_EQ(OpeningCell(former->ID()), closing);
    // A former owner gets his closing balance in both places, where a current owner gets Saldo in
    // one and Balans in the other.
    EXPECT_EQ(Call(former->ID()), closing);
    QString id;
    EXPECT_TRUE(CheckBalansenOverdrachtOk(Context, Next, id)) << id.toStdString();

    // Another figure in his opening row blocks the closing; his own settlement's carry-over
    // writes the closing balance again and clears it.
    Next.Worksheets(former->ID())
        .ListObjects()
        .Item(1)
        .ListRows()
        .Item(1)
        .Range()
        .Cells(1, 3)
        .SetValue(Variant(former->Afrekening().Saldo()));
    // The settlement's own Saldo in the opening row is a plausible but wrong figure: the check
    // goes by the closing balance.
    EXPECT_FALSE(CheckBalansenOverdrachtOk(Context, Next, id));
    EXPECT_EQ(id, former->ID());
    // Even when started for his settlement alone, the transfer writes the closing balance, so both
    // routes give the figure the check expects.
    EXPECT_EQ(transfers.TransferAfrekeningToLastBoekjaar(*former), 1);
    EXPECT_EQ(OpeningCell(former->ID()), closing);
    EXPECT_TRUE(CheckBalansenOverdrachtOk(Context, Next, id)) << id.toStdString();
}

TEST_F(OverdrachtFixture, CarriedInvoiceRowsKeepTheirFormulasWhenTheTableHoldsNothingElse) {
    TYearCycleTransfers transfers(Context, *Slots, Hooks);
    transfers.TransferOverdrachtFacturenToLastBoekjaar();
    // The next year's own invoice goes: only carried rows are left for the next save.
    const ListObject table = Invoices();
    // The one row that is not carried is the next year's own invoice, and it is the last of the
    // table.
    const int carried = table.ListRows().Count() - 1;
    ASSERT_GE(carried, 1);
    table.ListRows().Item(carried + 1).Delete();
    // Now the carried rows are replaced while no other row is left to take formulas from. Removing
    // them all before the new ones are written would lose the formulas of columns 6 and 10.
    transfers.TransferOverdrachtFacturenToLastBoekjaar();
    ASSERT_EQ(Invoices().ListRows().Count(), carried);
    for (int r = 1; r <= carried; ++r) {
        const Range row = Invoices().ListRows().Item(r).Range();
        for (const int column : {6, 10}) {
            EXPECT_TRUE(row.Cells(1, column).HasFormula()) << "row " << r << " column " << column;
        }
    }
}
