/*
 * Drives the final closing of a book year through hooks that record saves, and checks the messages
 * shown, the saves, the register writes and the year's closed flag. The fixture prepares one owner
 * with a numbered settlement in a year already provisionally closed, so a run meets no refusal
 * until a test spoils something. Mismatch, SaveFails and the answer queued in Messages steer a
 * run; Run.Calls and Writes.Calls then show how far it got.
 */
#include "yearcycle_fixture.h"

#include "Unit_DefinitieveAfsluiting.h"
#include "Unit_RekeningList.h"

namespace {

// An empty Mismatch means the balances agree; any other text makes the check fail and is handed
// back as the owner's ID.
struct TRecordingDefinitief : TDefinitieveAfsluitingHooks {
    QStringList Calls;
    bool Pending = true;
    bool SaveFails = false;
    QString Mismatch;
    TRecordingWrites* Writes = nullptr;
    bool CheckBalansenOverdrachtOk(QString& AErrEigenaarID) override {
        AErrEigenaarID = Mismatch;
        return Mismatch.isEmpty();
    }
    bool HasPendingChanges() override { return Pending; }
    void SaveAll() override {
        Calls.append(QStringLiteral("save"));
        if (SaveFails) {
            throw EMervaloError(QStringLiteral("disk full"));
        }
        // Reached only when the save did not throw, so after a failed save HasPendingChanges still
        // answers true.
        Pending = false;
    }
};

class DefinitieveAfsluitingRun : public YearCycleFixture {
protected:
    TRecordingDefinitief Run;
    // The quarter day makes this 06:00 on 1 March 2026; the closing date expected later is the
    // bare date, so the time has to be dropped.
    const TDateTime cNow = EncodeDate(2026, 3, 1) + 0.25;

    void SetUp() override {
        YearCycleFixture::SetUp();
        auto owner = std::make_unique<TEigenaar>(QStringLiteral("E1"));
        owner->SetTitel(QStringLiteral("Jan Peeters"));
        owner->Afrekening().SetVolgNr(1);
        Context.Eigenaars().AddEigenaar(std::move(owner));
        Year->SetVoorlopigeAfsluiting(true, EncodeDate(2026, 1, 2));
        // Has to come last, so that nothing recorded during set-up counts among the writes a test
        // expects.
        Writes.Calls.clear();
    }
};

} // namespace

TEST_F(DefinitieveAfsluitingRun, PendingChangesAreSavedBeforeTheYearBecomesReadOnly) {
    Messages.Answer(mrYes);
    EXPECT_TRUE(DefinitieveAfsluiting(Context, Run, cNow));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Boekjaar 2025-2025 definitief aflsuiten?"));
    EXPECT_EQ(Run.Calls, QStringList{"save"});
    EXPECT_EQ(Writes.Calls, QStringList{"update 1 3"});
    EXPECT_TRUE(Year->DefinitieveAfsluiting());
    EXPECT_EQ(Year->DateDefinitieveAfsluiting(), EncodeDate(2026, 3, 1));
}

TEST_F(DefinitieveAfsluitingRun, AFailedSaveKeepsTheYearOpenForItsChanges) {
    Run.SaveFails = true;
    Messages.Answer(mrYes);
    EXPECT_FALSE(DefinitieveAfsluiting(Context, Run, cNow));
    EXPECT_FALSE(Year->DefinitieveAfsluiting());
    // An empty list here shows that saving comes before the register write: the throw ended the
    // run first.
    EXPECT_TRUE(Writes.Calls.isEmpty());
    ASSERT_EQ(Messages.Requests().size(), 2);
    // The box's heading says what did not happen; its text gives the reason as such.
    EXPECT_EQ(Messages.Requests()[1].Title, QStringLiteral("Definitieve afsluiting niet uitgevoerd."));
    EXPECT_EQ(Messages.Requests()[1].Text, QStringLiteral("Technische reden: disk full"));

    // No answers No and Cancel alike: nothing changes.
    Messages.Clear();
    // With saving possible again, only the answer No can keep the year open.
    Run.SaveFails = false;
    Messages.Answer(mrNo);
    EXPECT_FALSE(DefinitieveAfsluiting(Context, Run, cNow));
    EXPECT_FALSE(Year->DefinitieveAfsluiting());
}

TEST_F(DefinitieveAfsluitingRun, ChecksRefuseWithTheirMessage) {
    const QString balans = QStringLiteral(
        "Balans van eigenaar [E1] Jan Peeters is niet in overeenstemming met de gemaakte afrekening.\r"
        "Wellicht zijn er na opmaak van de afrekening nog wijzigingen doorgevoerd in de balans van deze "
        "eigenaar.\r"
        "Afrekening voor Jan Peeters opnieuw aanmaken (of balans aanpassen)");
    struct Case {
        std::function<void()> Arrange;
        TDateTime Now;
        QString Text;
    } cases[] = {
        {[&] { Run.Mismatch = QStringLiteral("E1"); }, cNow, balans},
        {[] {}, EncodeDate(2025, 12, 31) + 0.9,
         QStringLiteral("Definitieve afsluiting kan pas gebeuren na het einde van het boekjaar.")},
        {[&] { Context.Eigenaars().Eigenaar(0)->Afrekening().SetVolgNr(0); }, cNow,
         QStringLiteral("De individuele afrekening werd nog niet voor alle mede-eigenaars aangemaakt. ")},
        {[&] {
             auto t = std::make_unique<TVerrichting>();
             t->SetReferentie(QStringLiteral("ONB1"));
             t->SetBedrag(Currency::FromCents(999));
             Context.ZichtRekening().AddVerrichting(std::move(t));
         },
         cNow,
         QStringLiteral("Er is nog een verrichting die niet aan eigenaar of leverancier werd toegewezen!\r"
                        "Balansen te updaten...")},
    };
    // Arrangements are not undone, so each expected message must win from the faults left by
    // earlier cases: the date (21:36 on the year's last day is still too early) from the mismatch,
    // the missing settlement from the mismatch, and the unassigned transaction from both.
    for (Case& c : cases) {
        c.Arrange();
        Messages.Clear();
        EXPECT_FALSE(DefinitieveAfsluiting(Context, Run, c.Now));
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_EQ(Messages.Requests()[0].Text, c.Text);
        EXPECT_FALSE(Year->DefinitieveAfsluiting());
    }
    // No refused case may have reached the save, although changes were pending throughout.
    EXPECT_TRUE(Run.Calls.isEmpty());
}
