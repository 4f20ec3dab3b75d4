#include "yearcycle_fixture.h"

#include "Unit_AfsluitingBoekjaar.h"
#include "Unit_Helpers.h"

namespace {

// The window's side of the closing, recorded; AFailOn names a step that raises.
struct TRecordingAfsluiting : TAfsluitingHooks {
    QStringList Calls;
    QString FailOn;
    bool Confirm = true;
    bool Assigned = true;
    bool FolderRefused = false;
    TNieuwePeriode Asked;
    void Step(const QString& ACall) {
        Calls.append(ACall);
        if (ACall == FailOn) {
            throw EMervaloError(QStringLiteral("failed: ") + ACall);
        }
    }
    bool AskNieuwePeriode(const QString&, TNieuwePeriode& APeriode) override {
        Asked = APeriode;
        return Confirm;
    }
    bool AlleVerrichtingenToegewezen() override { return Assigned; }
    void SaveAll(bool AFullDB) override {
        Step(AFullDB ? QStringLiteral("full save") : QStringLiteral("save"));
    }
    bool CreateNewBoekjaarFolder(const QString&, TDate AOVR, TDate AAFS) override {
        Step(QStringLiteral("folder ") + DatumToStr(AOVR) + QLatin1Char('-') + DatumToStr(AAFS));
        return !FolderRefused;
    }
    void RemoveNewBoekjaarFolder(const QString&, TDate, TDate) override {
        Calls.append(QStringLiteral("remove folder"));
    }
    void OpenBoekjaarWorkBooks(int ASlot) override { Step(QStringLiteral("open %1").arg(ASlot)); }
    void ReloadActiveBoekjaar() override { Calls.append(QStringLiteral("reload")); }
};

class AfsluitingRun : public YearCycleFixture {
protected:
    TRecordingAfsluiting Run;
    // The day after the year's end, at noon.
    const TDateTime cNow = EncodeDate(2026, 1, 1) + 0.5;
    TEigenaar* Owner = nullptr;

    void SetUp() override {
        YearCycleFixture::SetUp();
        auto owner = std::make_unique<TEigenaar>(QStringLiteral("E1"));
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
    EXPECT_EQ(Run.Calls, (QStringList{"save", "folder 1/1/2026-31/12/2026", "open 0", "full save"}));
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
        bool FolderMade;
    } cases[] = {
        {"open 0", "", true},     {"full save", "", true}, {"", "move 0 1", true},
        {"", "update 1 2", true}, {"", "add 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.FailHook) + c.FailWrite);
        Run.Calls.clear();
        Run.FailOn = QString::fromLatin1(c.FailHook);
        Writes.Calls.clear();
        Writes.FailOn = QString::fromLatin1(c.FailWrite);
        Messages.Clear();
        // What reading the saved year again gives back.
        Owner->Afrekening().SetVolgNr(1);

        EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
        EXPECT_EQ(VME->AantalBoekjaren(), 1);
        EXPECT_EQ(VME->ActiveBoekjaar(), Year);
        EXPECT_FALSE(Year->VoorlopigeAfsluiting());
        EXPECT_FALSE(Writes.Calls.contains(QStringLiteral("add 2")) &&
                     Writes.FailOn != QLatin1String("add 2"));
        EXPECT_EQ(Run.Calls.contains(QStringLiteral("remove folder")), c.FolderMade);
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
    EXPECT_TRUE(Writes.Calls.contains(QStringLiteral("update 1 2")));
    EXPECT_EQ(Writes.Calls.last(), QStringLiteral("move 1 0"));
    EXPECT_FALSE(Year->VoorlopigeAfsluiting());
}

TEST_F(AfsluitingRun, GuardsRefuseBeforeAnythingChanges) {
    // Today is the year's last day: too early, with the end date in the message.
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, EncodeDate(2025, 12, 31) + 0.9));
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
    Run.Assigned = true;
    Owner->Afrekening().SetVolgNr(0);
    Messages.Answer(mrCancel);
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Doorgaan met voorlopige afsluiting?"));
    Run.Confirm = false;
    Messages.Answer(mrYes);
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));

    // A refused folder ends the closing after the save, with nothing else done.
    Run.Confirm = true;
    Run.FolderRefused = true;
    Messages.Answer(mrYes);
    EXPECT_FALSE(VoorlopigeAfsluiting(Context, Run, cNow));
    EXPECT_FALSE(Run.Calls.contains(QStringLiteral("full save")));
    EXPECT_TRUE(Writes.Calls.isEmpty());
    EXPECT_EQ(VME->AantalBoekjaren(), 1);
    EXPECT_FALSE(Year->VoorlopigeAfsluiting());
}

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
    EXPECT_TRUE(Run.Calls.isEmpty());
}
