/*
 * Checks that a TProgramContext makes itself the global context when it is constructed, and that
 * changes to it and to its records arrive at its hooks and save flags. The hooks record what they
 * receive, so the tests can compare the calls and their order.
 */
#include "Unit_ProgramContext.h"

#include "Unit_Eigenaars.h"
#include "Unit_VME.h"

#include "GTestQt.h"

namespace {
struct RecordingContextHooks : TContextHooks {
    std::vector<uint16_t> seen;
    void SaveOptionsChanged(TSaveOptions AOptions) override { seen.push_back(AOptions.Bits()); }
};
} // namespace

// Flags are added to those already set, and the hook receives the total: 0x2 for soKavels, then
// 0x22 once soFacturen joins. An empty set adds nothing but clears them all, which the hook sees
// as 0.
TEST(ProgramContext, SaveOptionsAccumulateAndReachTheHook) {
    TProgramContext context;
    RecordingContextHooks hooks;
    context.SetHooks(&hooks);
    EXPECT_EQ(&ProgramContext(), &context);
    context.SetSaveOptions({soKavels});
    context.SetSaveOptions({soFacturen});
    EXPECT_EQ(context.SaveOptions().Bits(), 0x22);
    context.SetSaveOptions({});
    EXPECT_TRUE(context.SaveOptions().IsEmpty());
    EXPECT_EQ(hooks.seen, (std::vector<uint16_t>{0x2, 0x22, 0}));
}

namespace {
struct SelectionHooks : TContextHooks {
    std::vector<int> selected;
    void BoekjaarItemSelected(int AIndex) override { selected.push_back(AIndex); }
};
} // namespace

// Records reach the registers and the save flags of the program context.
TEST(ProgramContext, IsTheContextTheRecordsReach) {
    EXPECT_FALSE(HasProgramContext());
    TProgramContext context;
    ASSERT_TRUE(HasProgramContext());
    EXPECT_EQ(&ModelContext(), &context);
    SelectionHooks hooks;
    context.SetHooks(&hooks);

    TVME* vme = context.VMEList().Add(std::make_unique<TVME>(1));
    auto year = std::make_unique<TBoekjaar>();
    year->SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TBoekjaar* active = vme->AddBoekjaar(std::move(year));
    context.SetActiveVME(vme);
    vme->SetActiveBoekjaar(active);
    EXPECT_EQ(context.ActiveBoekjaar(), active);
    EXPECT_EQ(hooks.selected, (std::vector<int>{0}));

    TEigenaars& owners = ProgramContext().Eigenaars();
    TEigenaar* owner = owners.Eigenaar(owners.AddEigenaar(std::make_unique<TEigenaar>(QStringLiteral("E1"))));
    // A new owner's opening entry takes the first day of the active year, so the association and
    // year must be made active before owners are added.
    EXPECT_EQ(owner->OverdrachtVorigBoekjaar()->Datum(), EncodeDate(2025, 1, 1));
    owner->SetMainRekeningNummer(QStringLiteral("BE01"));
    EXPECT_TRUE(context.SaveOptions().Contains(soEigenaars));

    // Without a workbook store, a write that must go at once is refused, not dropped.
    EXPECT_THROW(active->SetVoorlopigeAfsluiting(true, EncodeDate(2026, 1, 2)), EMervaloError);
    // The flag stays false after the exception, so memory does not show a closing that was never
    // stored.
    EXPECT_FALSE(active->VoorlopigeAfsluiting());
}
