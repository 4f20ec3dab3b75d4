/*
 * Tests TBoekjaar, a period with labels and closing marks, and TVME, which holds a row of such
 * periods. The plain tests build their own objects and check returned values. The Boekjaren tests
 * use the fixture's Context, which records writes as short texts, so they also check what is
 * stored and in which order. Slots count back from the newest year, so adding a year shifts the
 * older ones.
 */
#include "model_fixture.h"

#include "Unit_AppLocale.h"

namespace {
std::unique_ptr<TBoekjaar> MakeYear(int AFrom, int ATo) {
    auto y = std::make_unique<TBoekjaar>();
    y->SetPeriod(EncodeDate(AFrom, 1, 1), EncodeDate(ATo, 12, 31));
    return y;
}
} // namespace

TEST(Boekjaar, Labels) {
    TBoekjaar y;
    y.SetPeriod(EncodeDate(2025, 7, 1), EncodeDate(2026, 6, 30));
    EXPECT_EQ(y.BoekJaarAsString(0), QStringLiteral("2025-2026"));
    EXPECT_EQ(y.BoekJaarAsString(1), QStringLiteral("01/07/2025-30/06/2026"));
    EXPECT_EQ(y.BoekJaarAsString(2), QString());
    EXPECT_EQ(y.FolderName(), QStringLiteral("20250701-20260630"));
    EXPECT_EQ(y.OVRJaar(), 2025);
    EXPECT_EQ(y.AFSJaar(), 2026);
    y.SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    EXPECT_EQ(y.BoekJaarAsString(0), QStringLiteral("2025-2025"));
    EXPECT_FALSE(y.VoorlopigeAfsluiting());
    EXPECT_FALSE(y.DefinitieveAfsluiting());
}

TEST(Boekjaar, DateInBoekjaarByCalendarDay) {
    TBoekjaar y;
    y.SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    // A TDate counts days with the time as a fraction: 31 December + 0.75 is 18:00 on the last day
    // and still inside, while 2024-12-31 + 0.99 is 23:45 on the day before the start and must not
    // round up into the period.
    const std::pair<TDate, bool> cases[] = {
        {EncodeDate(2025, 1, 1), true},          {EncodeDate(2025, 12, 31), true},
        {EncodeDate(2025, 12, 31) + 0.75, true}, {EncodeDate(2024, 12, 31) + 0.99, false},
        {EncodeDate(2026, 1, 1), false},
    };
    for (auto [date, inside] : cases) {
        EXPECT_EQ(y.DateInBoekjaar(date), inside) << date;
    }
}

TEST(VME, NewAssociation) {
    TVME vme(7);
    EXPECT_EQ(vme.ID(), 7);
    EXPECT_EQ(vme.Statuut(), QStringLiteral("VME"));
    EXPECT_TRUE(vme.StartKapitaal());
    EXPECT_TRUE(vme.NewBoekjaarOK());
    EXPECT_EQ(vme.PeriodiekeBetaling(), pbBestendigeOpdracht);
    EXPECT_EQ(vme.LastBoekjaar(), nullptr);
    EXPECT_EQ(vme.GetBoekjaarDBIndex(nullptr), -1);

    TVMEList list;
    EXPECT_EQ(list.NewRef(), 1);
    list.Add(std::make_unique<TVME>(4));
    EXPECT_EQ(list.NewRef(), 5);
    EXPECT_EQ(list.FindVME(4)->ID(), 4);
    EXPECT_EQ(list.FindVME(5), nullptr);
}

TEST(VME, WorkbookSlotsOfTheYears) {
    TVME vme(1);
    std::vector<TBoekjaar*> years;
    for (int y = 2022; y <= 2025; ++y) {
        years.push_back(vme.AddBoekjaar(MakeYear(y, y)));
    }
    std::vector<int> dbSlots;
    for (TBoekjaar* y : years) {
        dbSlots.push_back(vme.GetBoekjaarDBIndex(y));
    }
    // The slot is the distance from the last year, capped at 2: distances 3, 2, 1, 0 give 2, 2, 1,
    // 0. A year outside the list gives -1.
    EXPECT_EQ(dbSlots, (std::vector<int>{2, 2, 1, 0}));
    TBoekjaar stranger;
    EXPECT_EQ(vme.GetBoekjaarDBIndex(&stranger), -1);

    TVME single(2);
    EXPECT_EQ(single.GetBoekjaarDBIndex(single.AddBoekjaar(MakeYear(2025, 2025))), 0);
}

TEST(VME, BoekjaarInList) {
    TVME vme(1);
    vme.AddBoekjaar(MakeYear(2024, 2024));
    vme.AddBoekjaar(MakeYear(2025, 2025));
    auto probe = MakeYear(2025, 2025);
    // Years match by their dates, not by address, as the probe is a separate object. Index -1
    // searches the whole list; another index looks at that place alone, so 0 (2024) and 5 (past
    // the end) find nothing.
    EXPECT_EQ(vme.BoekjaarInList(*probe, -1), 1);
    EXPECT_EQ(vme.BoekjaarInList(*probe, 1), 1);
    EXPECT_EQ(vme.BoekjaarInList(*probe, 0), -1);
    EXPECT_EQ(vme.BoekjaarInList(*probe, 5), -1);
    probe->SetAFSDate(EncodeDate(2025, 12, 30));
    EXPECT_EQ(vme.BoekjaarInList(*probe, -1), -1);
    EXPECT_EQ(TVME(2).BoekjaarInList(*probe, -1), -1);
}

class Boekjaren : public ModelFixture {};

TEST_F(Boekjaren, AddNieuwBoekjaarShiftsTheSlotsOfTheActiveYear) {
    struct Case {
        int years;  // the association holds this many years
        int active; // index of the active year
        std::vector<QString> writes;
    };
    // With two years, slot 1 moves to 2 first, so that it is vacated before slot 0 moves there.
    // With three years the active one is already in slot 2, and a close takes the place of that
    // first move.
    const Case cases[] = {
        {0, -1, {"add 1"}},
        {1, 0, {"move 0>1", "add 2"}},
        {2, 0, {"move 1>2", "move 0>1", "add 3"}},
        {3, 0, {"close 1", "move 0>1", "add 4"}},
    };
    for (const Case& c : cases) {
        TVME vme(9);
        for (int i = 0; i < c.years; ++i) {
            vme.AddBoekjaar(MakeYear(2020 + i, 2020 + i))->SetBoekjaarID(i + 1);
        }
        if (c.active >= 0) {
            vme.SetActiveBoekjaar(vme.Boekjaar(c.active));
        }
        // Drops what the setup may have recorded, so that only the writes of the add are compared.
        Context.Writes.clear();
        TBoekjaar* added = vme.AddNieuwBoekjaar(EncodeDate(2030, 1, 1), EncodeDate(2030, 12, 31));
        EXPECT_EQ(Context.Writes, c.writes) << c.years;
        EXPECT_EQ(added->BoekjaarID(), c.years + 1);
        EXPECT_EQ(vme.LastBoekjaar(), added);
        EXPECT_EQ(added->OVRDate(), EncodeDate(2030, 1, 1));
    }
}

TEST_F(Boekjaren, ClosingIsWrittenAtOnce) {
    Year->SetVoorlopigeAfsluiting(true, EncodeDate(2026, 1, 15));
    Year->SetDefinitieveAfsluiting(true, EncodeDate(2026, 3, 1));
    EXPECT_EQ(Context.Writes, (std::vector<QString>{"update 1 kind 2", "update 1 kind 3"}));
    EXPECT_TRUE(Year->VoorlopigeAfsluiting());
    EXPECT_EQ(Year->DateDefinitieveAfsluiting(), EncodeDate(2026, 3, 1));
}

TEST_F(Boekjaren, ActiveYearIsTheLastOnlyWhenChosenAsSuch) {
    Context.SetBoekjaarItemCount(1);
    VME->SetActiveBoekjaar(Year);
    EXPECT_EQ(Context.BoekjaarItemIndex(), 0);
    EXPECT_TRUE(VME->ActiveBoekjaarIsLastBoekJaar());
    EXPECT_EQ(VME->DBIndex(), 0);

    TBoekjaar* next = VME->AddNieuwBoekjaar(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    Context.SetBoekjaarItemCount(2);
    // Adding a year does not make it active: the old one stays active and slips from slot 0 to 1.
    EXPECT_FALSE(VME->ActiveBoekjaarIsLastBoekJaar());
    EXPECT_EQ(VME->DBIndex(), 1);
    VME->SetActiveBoekjaar(next);
    EXPECT_TRUE(VME->ActiveBoekjaarIsLastBoekJaar());
    VME->SetActiveBoekjaar(nullptr);
    EXPECT_EQ(Context.BoekjaarItemIndex(), -1);
    EXPECT_FALSE(VME->ActiveBoekjaarIsLastBoekJaar());
}
