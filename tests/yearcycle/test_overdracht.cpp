#include "yearcycle_fixture.h"

#include "Unit_BetalingsOverzichtDB.h"
#include "Unit_Leveranciers.h"
#include "Unit_Overdracht.h"
#include "Unit_OverdrachtData.h"
#include "Unit_VoorlopigeAfsluiting.h"
#include "Unit_WorkBooks.h"

#include <QDir>

namespace {

struct TNoWriters : TSaveAllWriters {
    void RunWriter(TSaveOption, TBoekjaar&) override {}
};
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
    Workbook Next;
    Workbook Accounts;
    std::unique_ptr<TWorkBookSlots> Slots;
    TBoekjaar* NextYear = nullptr;

    void SetUp() override {
        YearCycleFixture::SetUp();
        Slots = std::make_unique<TWorkBookSlots>(Excel, TDataFolders(Root(), Root()), QString(), Context);
        GenerateClosedYear();
        NextYear = VME->AppendNieuwBoekjaar(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
        VME->SetActiveBoekjaar(NextYear);
        TransformRegistersToNewYear(Context, {Year->OVRDate(), Year->AFSDate(), NextYear->OVRDate(),
                                              NextYear->AFSDate()}, EncodeDate(2026, 1, 5));
        Next = BetalingsOverzicht();
        ASSERT_TRUE(SaveBetalingsOverzichtToWorkBook(Context, Next, QStringLiteral("DB_BetalingsOverzicht.xlsx"), Hooks));
        Slots->FWB_BetalingsOverzicht[0].WB = Next;
        Accounts = Template(QStringLiteral("DB_RekeningOverzicht_TEMPLATE"));
        Slots->FWB_RekeningOverzicht[0].WB = Accounts;
        auto snapshot = std::make_unique<TOverdrachtData>();
        snapshot->CreateEigenaarIDs();
        FillOverdrachtData(Context, *snapshot);
        Context.SetOverdrachtBalans(std::move(snapshot));

        VME->SetActiveBoekjaar(Year);
        GenerateClosedYear();
        Year->SetVoorlopigeAfsluiting(true, EncodeDate(2026, 1, 5));
        Hooks.Marked = 0;
    }
    QString Root() const { return QDir::tempPath(); }

    void GenerateClosedYear() {
        Context.ClearRegisters();
        GenerateYear(Context, MainData(), TYearSize{});
        for (int i = 0; i < Context.Kavels().Count(); ++i) {
            Context.Kavels().KavelIndex(i)->VerkoopList().clear();
        }
    }

    void CentralSave(bool AFullDB = false) {
        TSaveAllUI ui;
        TNoWriters writers;
        TNothingToSave saving;
        TYearCycleTransfers transfers(Context, *Slots, Hooks);
        TSaveAll(Context, TSaveAllParts{ui, writers, saving, &transfers}).SaveAll(AFullDB);
    }
    Currency Closing(const QString& AOwner) {
        TOverdrachtData data;
        CalculateOverdrachtData(Context, data);
        return data.EigenaarsSaldo().value(AOwner);
    }
    Currency OpeningCell(const QString& ASheet) const {
        return Next.Worksheets(ASheet).ListObjects().Item(1).ListRows().Item(1).Range().Cells(1, 3).Value().ToCurrency();
    }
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
    EXPECT_EQ(Hooks.Marked, 0);
    EXPECT_EQ(CarryOverRows(QStringLiteral("Leveranciers"), 9), suppliers);
}

TEST_F(OverdrachtFixture, ALateChangeReachesTheNextYearsOpeningRows) {
    TEigenaar& owner = *Context.Eigenaars().Eigenaar(0);
    const QString id = owner.ID();
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    line->SetBedrag(Currency::FromCents(10000));
    line->SetDatum(EncodeDate(2025, 12, 30));
    owner.BetalingsOverzicht().Add(std::move(line));
    TLeverancier& supplier = *Context.Leveranciers().Leverancier(0);
    auto invoice = std::make_unique<TBetalingsInfo>();
    invoice->SetBedrag(Currency::FromCents(-777));
    supplier.BetalingsOverzicht()->Add(std::move(invoice));
    const int rowsBefore = Next.Worksheets(QStringLiteral("Leveranciers")).ListObjects().Item(1).ListRows().Count();
    const int carriedBefore = int(CarryOverRows(QStringLiteral("Leveranciers"), 9).size());

    CentralSave();

    EXPECT_EQ(OpeningCell(id), Closing(id));
    QStringList expected;
    for (int i = 0; i < Context.Leveranciers().Count(); ++i) {
        const TLeverancier& l = *Context.Leveranciers().Leverancier(i);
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
    EXPECT_EQ(reopened.Worksheets(id).ListObjects().Item(1).ListRows().Item(1).Range().Cells(1, 3).Value().ToCurrency(),
              Closing(id));
}

TEST_F(OverdrachtFixture, AnOwnerTheNextYearLacksStopsTheSaveWithPendingChangesKept) {
    auto late = std::make_unique<TEigenaar>(QStringLiteral("E999"));
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    line->SetBedrag(Currency::FromCents(2500));
    late->BetalingsOverzicht().Add(std::move(line));
    Context.Eigenaars().AddEigenaar(std::move(late));
    Context.SetSaveOptions(TSaveOptions{soBetalingsOverzicht});

    try {
        CentralSave();
        FAIL() << "the save must stop";
    } catch (const EMervaloError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Error 610: E999 no longer exists!")));
    }
    EXPECT_TRUE(Context.SaveOptions().Contains(soBetalingsOverzicht));
    EXPECT_EQ(Hooks.Marked, 0);
    // A full save carries what it can; the owner without a sheet gets nothing.
    EXPECT_NO_THROW(CentralSave(true));
    EXPECT_FALSE(Next.Worksheets().Exists(QStringLiteral("E999")));
}

TEST_F(OverdrachtFixture, DefinitiveClosingCheckFindsAnOpeningRowBehindItsOwner) {
    QString id;
    EXPECT_TRUE(CheckBalansenOverdrachtOk(Context, Next, id));
    EXPECT_TRUE(id.isEmpty());
    TEigenaar& owner = *Context.Eigenaars().Eigenaar(2);
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
    line->SetBedrag(Currency::FromCents(-1));
    owner.BetalingsOverzicht().Add(std::move(line));
    EXPECT_FALSE(CheckBalansenOverdrachtOk(Context, Next, id));
    EXPECT_EQ(id, owner.ID());
    // The save carries it over, and the check passes again.
    CentralSave();
    EXPECT_TRUE(CheckBalansenOverdrachtOk(Context, Next, id));
}
