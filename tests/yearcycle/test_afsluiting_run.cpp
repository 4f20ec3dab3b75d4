/*
 * Runs VoorlopigeAfsluiting through a closing that succeeds, closings that fail at a chosen step,
 * refusals by its guards, and an undo that fails as well. The recording hooks take the window's
 * place and log saves, opens and reloads, while the fixture's Writes logs the database writes and
 * Messages keeps what the user was told. Each test compares those logs with the years in memory
 * and the folders on disk. Logs, folder and owner are shared by all closings within one test, so
 * what one attempt leaves behind is met by the next.
 */
#include "yearcycle_fixture.h"

#include "Unit_AfsluitingBoekjaar.h"
#include "Unit_Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The window's side of the closing, recorded, on a data folder of its own with the built
// templates; FailOn names a step that raises (FailReported: as a failure already shown).
struct TRecordingAfsluiting : TAfsluitingHooks {
    // Holds the steps in the order reached, including one that raised, because Step appends before
    // it throws.
    QStringList Calls;
    // Matched on the whole text, so naming "save" does not also stop "full save".
    QStringList FailOn;
    bool FailReported = false;
    bool Confirm = true;
    bool Assigned = true;
    TNieuwePeriode Asked;
    QTemporaryDir Root;
    void Step(const QString& ACall) {
        Calls.append(ACall);
        if (FailOn.contains(ACall)) {
            if (FailReported) throw EReportedError(QStringLiteral("failed: ") + ACall);
            throw EMervaloError(QStringLiteral("failed: ") + ACall);
        }
    }
    // Keeps the proposed period and leaves APeriode unchanged, so confirming accepts the proposal
    // as it stands. The dialog is not logged in Calls, and neither are the other two questions the
    // closing asks here, AlleVerrichtingenToegewezen and DataFolders.
    bool AskNieuwePeriode(const QString&, TNieuwePeriode& APeriode) override {
        Asked = APeriode;
        return Confirm;
    }
    bool AlleVerrichtingenToegewezen() override { return Assigned; }
    void SaveAll(bool AFullDB) override {
        Step(AFullDB ? QStringLiteral("full save") : QStringLiteral("save"));
    }
    TDataFolders DataFolders() override {
        return TDataFolders(Root.filePath(QStringLiteral("Database")),
                            qEnvironmentVariable("MERVALO_BIN_DIR") + QStringLiteral("/Templates"));
    }
    void OpenBoekjaarWorkBooks(int ASlot) override { Step(QStringLiteral("open %1").arg(ASlot)); }
    // Only logs the call: no books are read back, so a test that closes again resets the owner's
    // settlement number itself.
    void ReloadActiveBoekjaar() override { Step(QStringLiteral("reload")); }
};

class AfsluitingRun : public YearCycleFixture {
protected:
    TRecordingAfsluiting Run;
    // The day after the year's end, at noon.
    const TDateTime cNow = EncodeDate(2026, 1, 1) + 0.5;
    // Not owning: Context holds the owner after SetUp, and the tests change his settlement number
    // through this pointer.
    TEigenaar* Owner = nullptr;

    // The association's folder and the one the closing makes for the year 2026.
    QString VMEFolder() const { return Run.Root.filePath(QStringLiteral("Database/") + VME->Naam()); }
    // The folder name is the first and last day of the year as yyyymmdd: 1/1/2026 to 31/12/2026
    // gives 20260101-20261231.
    QString NewYear() const { return VMEFolder() + QStringLiteral("/20260101-20261231"); }
    // The marker lies beside the year folders, not inside the new one, so it can outlast the
    // removal of that folder.
    bool Marked() const { return QFileInfo::exists(VMEFolder() + QStringLiteral("/.boekjaarstap")); }

    void SetUp() override {
        YearCycleFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(VMEFolder()));
        auto owner = std::make_unique<TEigenaar>(QStringLiteral("E1"));
        // Number 1 counts as a settlement made; with 0 the closing first asks whether to go on,
        // which would add a message to every test.
        owner->Afrekening().SetVolgNr(1);
        Owner = owner.get();
        Context.Eigenaars().AddEigenaar(std::move(owner));
    }
};

} // namespace

TEST_F(AfsluitingRun, ClosesTheYearAndWritesFlagAndRowLast) {
    ASSERT_TRUE(VoorlopigeAfsluiting(Context, Run, cNow))
        << Run.Calls.join(",").toStdString() << MessageTexts().join("|").toStdString();
    EXPECT_EQ(Run.Asked.OVR2, EncodeDate(2026, 1, 1));
    EXPECT_EQ(Run.Asked.AFS2, EncodeDate(2026, 12, 31));
    EXPECT_EQ(Run.Calls, (QStringList{"save", "open 0", "full save"}));
    EXPECT_EQ(QDir(NewYear()).entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(Marked());
    // The list compares order too: the flag ("update 1 2") and the new row ("add 2") must follow
    // the moves between slots.
    EXPECT_EQ(Writes.Calls, (QStringList{"move 0 1", "laatst 0", "laatst 1", "update 1 2", "add 2"}));
    ASSERT_EQ(VME->AantalBoekjaren(), 2);
    EXPECT_TRUE(Year->VoorlopigeAfsluiting());
    EXPECT_EQ(VME->ActiveBoekjaar(), VME->LastBoekjaar());
    EXPECT_EQ(VME->LastBoekjaar()->OVRDate(), EncodeDate(2026, 1, 1));
    EXPECT_TRUE(Messages.Requests().isEmpty());
}

TEST_F(AfsluitingRun, AFailedStepLeavesTheYearOpenAsItWas) {
    struct Case {
        const char* FailHook;
        const char* FailWrite;
    } cases[] = {
        {"open 0", ""}, {"full save", ""}, {"", "move 0 1"}, {"", "update 1 2"}, {"", "add 2"},
    };
    // The cases run on one fixture, so an incomplete undo shows up in the next case as well: a
    // folder left for 2026 would make that closing refuse because the year already exists.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.FailHook) + c.FailWrite);
        Run.Calls.clear();
        Run.FailOn = QStringList{QString::fromLatin1(c.FailHook)};
        Writes.Calls.clear();
        Writes.FailOn = QString::fromLatin1(c.FailWrite);
        Messages.Clear();
        // What reading the saved year again gives back.
        Owner->Afrekening().SetVolgNr(1);

        EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
        EXPECT_EQ(VME->AantalBoekjaren(), 1);
        // Compares pointers: the active year must be the same object as before, not merely one
        // with equal dates.
        EXPECT_EQ(VME->ActiveBoekjaar(), Year);
        EXPECT_FALSE(Year->VoorlopigeAfsluiting());
        EXPECT_FALSE(Writes.Calls.contains(QStringLiteral("add 2")) &&
                     Writes.FailOn != QLatin1String("add 2"));
        EXPECT_FALSE(QFileInfo::exists(NewYear()));
        EXPECT_FALSE(Marked());
        // Reloading is the last hook of the undo, whichever step failed, so the window ends on the
        // restored year.
        EXPECT_EQ(Run.Calls.last(), QStringLiteral("reload"));
        ASSERT_EQ(Messages.Requests().size(), 1) << MessageTexts().join("|").toStdString();
        EXPECT_TRUE(Messages.Requests()[0].Text.contains(QStringLiteral("failed")));
        EXPECT_TRUE(
            Messages.Requests()[0].Text.contains(QStringLiteral("Het boekjaar blijft open zoals het was.")));
    }
    // A closing after a flag was written takes it back.
    Owner->Afrekening().SetVolgNr(1);
    Writes.Calls.clear();
    Writes.FailOn = QStringLiteral("add 2");
    Run.FailOn.clear();
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
    // The failure comes at "add 2", when the flag is already written, so the undo has database
    // work to reverse; it ends with "move 1 0", the opposite of the first write.
    EXPECT_TRUE(Writes.Calls.contains(QStringLiteral("update 1 2")));
    EXPECT_EQ(Writes.Calls.last(), QStringLiteral("move 1 0"));
    EXPECT_FALSE(Year->VoorlopigeAfsluiting());
}

TEST_F(AfsluitingRun, GuardsRefuseBeforeAnythingChanges) {
    // Today is the year's last day: too early, with the end date in the message.
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, EncodeDate(2025, 12, 31) + 0.9));
    // The moment passed was 31/12/2025 plus 0.9 day, 21:36 that evening: the time of day does not
    // make the year over.
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(
        Messages.Requests()[0].Text,
        QStringLiteral(
            "Een boekjaar kan pas worden afgesloten na het einde van de boekhoudperiode (31/12/2025)!"));

    Messages.Clear();
    Run.Assigned = false;
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Niet alle verrichtingen op de zichtrekening werden "
                             "toegewezen - Betalingsoverzicht te updaten"));

    // Without settlements the closing asks; Cancel stops it, and so does the dialog.
    Messages.Clear();
    // Set back, or the guard on unassigned transactions would refuse before the question about
    // settlements is reached.
    Run.Assigned = true;
    Owner->Afrekening().SetVolgNr(0);
    Messages.Answer(mrCancel);
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Doorgaan met voorlopige afsluiting?"));
    Run.Confirm = false;
    Messages.Answer(mrYes);
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));

    // A folder of the new year's name that is there already is another attempt's: the closing
    // ends after the save, with nothing else done and the folder as it was.
    Run.Confirm = true;
    ASSERT_TRUE(QDir().mkpath(NewYear()));
    QFile kept(NewYear() + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    Messages.Clear();
    Messages.Answer(mrYes);
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
    // The settlement number is still 0, so the first message is the question answered with Yes and
    // the second is the refusal.
    ASSERT_EQ(Messages.Requests().size(), 2) << MessageTexts().join("|").toStdString();
    EXPECT_EQ(Messages.Requests()[1].Title, QStringLiteral("Het nieuwe boekjaar bestaat al."));
    // Calls and Writes were not cleared during this test, so these checks cover the earlier
    // refusals too.
    EXPECT_FALSE(Run.Calls.contains(QStringLiteral("full save")));
    EXPECT_TRUE(Writes.Calls.isEmpty());
    EXPECT_EQ(VME->AantalBoekjaren(), 1);
    EXPECT_FALSE(Year->VoorlopigeAfsluiting());
    EXPECT_EQ(QDir(NewYear()).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
    EXPECT_FALSE(Marked());
}

// An undo step that fails too is told, whether or not the failure itself was already shown,
// and the marker stays for the next start to finish the undo.
TEST_F(AfsluitingRun, AFailedUndoIsReportedAndLeftForTheNextStart) {
    for (const bool reported : {false, true}) {
        SCOPED_TRACE(reported ? "reported" : "not reported");
        Messages.Clear();
        Run.Calls.clear();
        // The first name makes the closing fail and start its undo, the second makes that undo
        // fail.
        Run.FailOn = {QStringLiteral("open 0"), QStringLiteral("reload")};
        Run.FailReported = reported;
        EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
        EXPECT_EQ(VME->AantalBoekjaren(), 1);
        EXPECT_FALSE(Year->VoorlopigeAfsluiting());
        EXPECT_FALSE(QFileInfo::exists(NewYear()));
        EXPECT_TRUE(Marked());
        ASSERT_EQ(Messages.Requests().size(), 1) << MessageTexts().join("|").toStdString();
        const QString text = Messages.Requests()[0].Text;
        // A failure the user has already seen is left out of the text; one not yet shown must be
        // named in it.
        EXPECT_EQ(text.contains(QStringLiteral("failed: open 0")), !reported) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Het ongedaan maken lukte niet volledig: failed: reload.")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("blijft open zoals het was"))) << text.toStdString();
        // Removed so that the next round starts without a marker and Marked() proves that round's
        // own undo left one.
        ASSERT_TRUE(QFile::remove(VMEFolder() + QStringLiteral("/.boekjaarstap")));
    }
}

// The date used, 2 January 2027, lies after the second year's end, so the date guard passes and
// only the state of the first year can cause the refusal.
TEST_F(AfsluitingRun, PreviousYearMustBeDefinitivelyClosed) {
    auto year2 = std::make_unique<TBoekjaar>();
    year2->SetBoekjaarID(2);
    year2->SetPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    TBoekjaar* last = VME->AddBoekjaar(std::move(year2));
    VME->SetActiveBoekjaar(last);
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, EncodeDate(2027, 1, 2)));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title,
              QStringLiteral("Het vorige boekjaar is nog niet definitief gesloten."));
    // Not even the first save ran, so this guard comes before any step.
    EXPECT_TRUE(Run.Calls.isEmpty());
}
