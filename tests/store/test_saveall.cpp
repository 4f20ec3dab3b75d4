/*
 * Runs the central save against fakes that write down what it asks of them. A run applies the
 * docked form, creates the progress window, runs the flagged writers, carries balances over to the
 * next year and saves the modified workbooks one by one. The fakes share no state with each other:
 * the tests fill the save flags in Context and the workbook queue in Saving, call SaveAll, and
 * read back the recorded calls and their order. Flags are emptied by a run that succeeds and kept
 * by one that throws, so successive runs in one test build on each other.
 */
#include "test_maindata_fixture.h"

#include "Unit_OverdrachtData.h"
#include "Unit_SaveAll.h"

#include <deque>

namespace {

// Events keeps calls of different kinds in one list, so a test can check their order. Max starts
// at -1, which tells a maximum that was never set from one set to 0.
struct TRecordingUI : TSaveAllUI {
    QStringList Events;
    int Max = -1;
    bool Shown = false;
    bool Closed = false;
    bool ShuttingDownNow = false;
    bool ApplyDockedForm() override {
        Events.append(QStringLiteral("docked"));
        return true;
    }
    bool ShuttingDown() const override { return ShuttingDownNow; }
    void CreateProgress(const QString& AHeader, const QString& AVME, const QString& AYear) override {
        Events.append(QStringLiteral("create ") + AHeader + QLatin1Char('|') + AVME + QLatin1Char('|') +
                      AYear);
    }
    void ShowProgress() override { Shown = true; }
    void SetProgressMax(int AMax) override { Max = AMax; }
    void SetProgressText(const QString& AText) override {
        if (!AText.isEmpty()) {
            Events.append(AText);
        }
    }
    void CloseProgress() override { Closed = true; }
    void ShowStatus(int APanel, const QString& AText) override {
        Events.append(QStringLiteral("status %1 '%2'").arg(APanel).arg(AText));
    }
};

struct TRecordingWriters : TSaveAllWriters {
    std::vector<TSaveOption> Calls;
    // Called from inside a writer, so a test can act while a save is under way; left empty, the
    // call is only recorded.
    std::function<void(TSaveOption)> OnRun;
    void RunWriter(TSaveOption AWriter, TBoekjaar&) override {
        Calls.push_back(AWriter);
        if (OnRun) {
            OnRun(AWriter);
        }
    }
};

// List stands for the queue of modified workbooks, with the next one to save at the front.
struct TFakeSaving : TWorkbookSaving {
    std::deque<Workbook> List;
    QStringList Saved;
    QStringList Reopened;
    QString FailOn;
    int ModifiedCount() const override { return int(List.size()); }
    Workbook FirstModified() const override { return List.front(); }
    void RemoveFirstModified() override { List.pop_front(); }
    bool WorkBookIsOpen(const Workbook& AWorkBook) const override { return AWorkBook.IsOpen(); }
    QString GetWorkBookDisplayName(const QString& AName) const override { return AName; }
    int SaveWBToCloudFolder(const Workbook& AWorkBook, const QString& ADestination) override {
        // Throws before anything is recorded or popped, so the workbook that failed stays at the
        // front of the queue.
        if (AWorkBook.Name() == FailOn) {
            throw EMervaloError(QStringLiteral("copy failed"));
        }
        Saved.append(ADestination);
        // Pops the front whichever workbook was passed, so the caller must pass the one
        // FirstModified gave.
        List.pop_front();
        return Saved.size();
    }
    void ReOpenWorkBook(int, const QString& ADestination) override { Reopened.append(ADestination); }
};

// Changed steers the comparisons of owners and suppliers together. The ledger always compares
// equal, so "ledger" can only be recorded when a save transfers without regard to the comparison.
struct TFakeTransfers : TOverdrachtTransfers {
    QStringList Calls;
    bool Changed = false;
    std::unique_ptr<TOverdrachtData> BuildOverdrachtData() override {
        Calls.append(QStringLiteral("build"));
        return std::make_unique<TOverdrachtData>();
    }
    bool OverdrachtEigenaarsChanged(const TOverdrachtData&, const TOverdrachtData*) override {
        return Changed;
    }
    bool CompareOverdrachtLeveranciers(const TOverdrachtData&, const TOverdrachtData*) override {
        // Negated because this comparison answers true for equal, where the one for owners answers
        // true for changed.
        return !Changed;
    }
    bool CompareOverdrachtGrootboek(const TOverdrachtData&, const TOverdrachtData*) override { return true; }
    void TransferEigenaarsBalansenToLastBoekjaar(const TOverdrachtData&) override { Calls.append("owners"); }
    void TransferLeveranciersBalansenToLastBoekjaar(const TOverdrachtData&) override {
        Calls.append("suppliers");
    }
    void TransferGrootBoekBalansenToLastBoekjaar(const TOverdrachtData&) override { Calls.append("ledger"); }
    void TransferRekeningToLastBoekjaar(TTypeRekening ARekening, const TOverdrachtData&) override {
        Calls.append(ARekening == tZichtRekening ? QStringLiteral("zicht") : QStringLiteral("spaar"));
    }
};

} // namespace

class CentralSave : public TablesFixture {
protected:
    TRecordingUI UI;
    TRecordingWriters Writers;
    TFakeSaving Saving;
    TFakeTransfers Transfers;
    // Declared after the fakes because members are built in order of declaration: the parts must
    // exist before they are handed over.
    TSaveAll Save{Context, TSaveAllParts{UI, Writers, Saving, &Transfers}};

    void SetUp() override {
        TablesFixture::SetUp();
        OverdrachtBalans(); // the snapshot the program keeps of the next year
    }
    void OverdrachtBalans() {
        auto snapshot = std::make_unique<TOverdrachtData>();
        snapshot->SetSaldoZichtrekening(Currency());
        // BuildOverdrachtData returns fresh data without this 1, so the savings balance differs
        // from the snapshot while the current account balance of zero does not.
        snapshot->SetSaldoSpaarRekening(Currency::FromInt(1));
        Context.SetOverdrachtBalans(std::move(snapshot));
    }
    Workbook Modified() {
        Workbook wb = Excel.Workbooks().Add();
        Saving.List.push_back(wb);
        return wb;
    }
    void Owners(int ACount) {
        for (int i = 1; i <= ACount; ++i) {
            // Pads the number to two digits: E01, E02, up to E10 for ten owners.
            AddOwner(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')));
        }
    }
};

// The docked form is applied and the progress window created even when nothing is pending; the
// window is just not shown.
TEST_F(CentralSave, NothingPendingWritesNothing) {
    EXPECT_TRUE(Save.SaveAll(false));
    EXPECT_TRUE(Writers.Calls.empty());
    EXPECT_FALSE(UI.Shown);
    EXPECT_TRUE(Saving.Saved.isEmpty());
    EXPECT_EQ(UI.Events.first(), QStringLiteral("docked"));
    EXPECT_EQ(UI.Events[1], QStringLiteral("create Data Bewaren|VME Residentie Test|01/01/2025-31/12/2025"));
}

// The order is the save's own, not that of the flags: the third case names soVerkoopDetails first
// and gets it last. soVerkoop runs only when soKavels does not, so a full save leaves it out even
// though it is flagged.
TEST_F(CentralSave, WritersRunInTheirOrderWhenFlagged) {
    const struct {
        TSaveOptions Flags;
        bool Full;
        std::vector<TSaveOption> Expected;
    } cases[] = {
        {{soVerkoop}, false, {soVerkoop}},
        {{soKavels, soVerkoop}, false, {soKavels}},
        {{soVerkoopDetails, soRubrieken, soOpvraging}, false, {soRubrieken, soOpvraging, soVerkoopDetails}},
        {{soVerkoop},
         true,
         {soRubrieken, soKavels, soEigenaars, soOpvraging, soAfrekening, soLeveranciers, soMAR, soFacturen,
          soZichtRekening, soSpaarrekening, soBetalingsOverzicht, soVerkoopDetails}},
    };
    for (const auto& c : cases) {
        Writers.Calls.clear();
        UI.Events.clear();
        Context.SetSaveOptions(c.Flags);
        ASSERT_TRUE(Save.SaveAll(c.Full));
        EXPECT_EQ(Writers.Calls, c.Expected) << c.Flags.Bits() << c.Full;
        EXPECT_TRUE(Context.SaveOptions().IsEmpty());
        EXPECT_EQ(UI.Events.contains(QStringLiteral("Writing GarantieFonds...")),
                  c.Full || c.Flags.Contains(soOpvraging));
        EXPECT_EQ(UI.Events.last(), QStringLiteral("status 0 ''"));
    }
}

TEST_F(CentralSave, BarMaximumCountsFlagsOwnersAndWorkbooks) {
    Owners(10);
    for (int i = 0; i < 3; ++i) {
        Modified();
    }
    Context.SetSaveOptions({soEigenaars, soBetalingsOverzicht});
    ASSERT_TRUE(Save.SaveAll(false));
    // Two flags count 2 each, ten owners 2 each, then a fixed 4 and one for each of the three
    // workbooks: 4 + 20 + 4 + 3 = 31.
    EXPECT_EQ(UI.Max, 2 * 2 + 2 * 10 + 4 + 3);
    EXPECT_TRUE(UI.Shown);
    EXPECT_EQ(Saving.Saved.size(), 3);
    EXPECT_EQ(Saving.Reopened.size(), 3);

    Modified();
    Modified();
    ASSERT_TRUE(Save.SaveAll(true));
    // The first save emptied the queue, so only the two new workbooks count: 26 + 20 + 2 = 48.
    EXPECT_EQ(UI.Max, 26 + 20 + 2);
    EXPECT_EQ(SaveAllProgressMax(true, {}, 0, 0), 26);
}

TEST_F(CentralSave, AClosedWorkbookIsDroppedAndTheOthersSaved) {
    // The queue holds a handle to the same workbook, so closing it here makes the queued one
    // closed too.
    Modified().Close();
    const Workbook open = Modified();
    Context.SetSaveOptions({soMAR});
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_EQ(Saving.Saved, QStringList{open.FullName()});
    EXPECT_TRUE(Saving.List.empty());
    EXPECT_TRUE(UI.Closed);

    UI.ShuttingDownNow = true;
    Modified();
    ASSERT_TRUE(Save.SaveAll(false, QStringLiteral("Applicatie Afsluiten"), false));
    // The 1 is left from the first save; the second adds nothing to it.
    EXPECT_EQ(Saving.Reopened.size(), 1) << "no reopening while shutting down";
}

TEST_F(CentralSave, CarryOverOnlyWhileProvisionallyClosed) {
    Context.SetSaveOptions({soEigenaars});
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_TRUE(Transfers.Calls.isEmpty());

    Year->SetVoorlopigeAfsluiting(true);
    Context.SetSaveOptions({soEigenaars});
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_EQ(Transfers.Calls, (QStringList{"build", "spaar"})) << "only the savings balance differs";

    Transfers.Calls.clear();
    Transfers.Changed = true;
    // No flags are set any more, yet the transfers run: they depend on the year's closing state
    // and the comparisons, not on the flags.
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_EQ(Transfers.Calls, (QStringList{"build", "owners", "suppliers", "spaar"}));

    Transfers.Calls.clear();
    ASSERT_TRUE(Save.SaveAll(true));
    // A full save transfers the ledger and the current account too, though neither differs.
    EXPECT_EQ(Transfers.Calls, (QStringList{"build", "owners", "suppliers", "ledger", "zicht", "spaar"}));

    Transfers.Calls.clear();
    // The provisional closing is still set here; the definitive one overrides it, even for a full
    // save.
    Year->SetDefinitieveAfsluiting(true);
    ASSERT_TRUE(Save.SaveAll(true));
    EXPECT_TRUE(Transfers.Calls.isEmpty());
}

// The error reaches the caller, but the progress window is closed, the status cleared and the
// running state reset first. The flags stay as they were, so the retry repeats both writers and
// saves the two workbooks still queued: 1 + 2 = 3.
TEST_F(CentralSave, AFailedSaveKeepsWhatWasNotSaved) {
    const Workbook first = Modified();
    const Workbook second = Modified();
    const Workbook third = Modified();
    Saving.FailOn = second.Name();
    Context.SetSaveOptions({soFacturen, soMAR});
    EXPECT_THROW(Save.SaveAll(false), EMervaloError);
    EXPECT_EQ(Saving.Saved, QStringList{first.FullName()});
    ASSERT_EQ(Saving.List.size(), 2u);
    EXPECT_EQ(Saving.List[0], second);
    EXPECT_EQ(Saving.List[1], third);
    EXPECT_EQ(Context.SaveOptions(), (TSaveOptions{soFacturen, soMAR}));
    EXPECT_TRUE(UI.Closed);
    EXPECT_EQ(UI.Events.last(), QStringLiteral("status 0 ''"));
    EXPECT_FALSE(Save.Running());

    Saving.FailOn.clear();
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_EQ(Saving.Saved.size(), 3);
    EXPECT_TRUE(Context.SaveOptions().IsEmpty());
}

TEST_F(CentralSave, ASaveDoesNotStartWhileOneRuns) {
    // Starts as true so that the false checked below can only come from the inner call.
    bool inner = true;
    Writers.OnRun = [&](TSaveOption) { inner = Save.SaveAll(true); };
    Context.SetSaveOptions({soMAR});
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_FALSE(inner);
    EXPECT_EQ(Writers.Calls.size(), 1u);
}

// The header falls back to the program's name with an empty year, and the modified workbooks are
// saved all the same.
TEST_F(CentralSave, WithoutAnAssociationNoWriterRuns) {
    Context.SetActiveVME(nullptr);
    Context.SetSaveOptions({soMAR});
    Modified();
    ASSERT_TRUE(Save.SaveAll(false));
    EXPECT_TRUE(Writers.Calls.empty());
    EXPECT_EQ(UI.Events[1], QStringLiteral("create Data Bewaren|Mervalo|"));
    EXPECT_EQ(Saving.Saved.size(), 1);
}
