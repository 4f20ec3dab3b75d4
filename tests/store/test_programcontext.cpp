#include "Unit_ProgramContext.h"

#include <gtest/gtest.h>

namespace {
struct RecordingHooks : TContextHooks {
    std::vector<uint16_t> seen;
    void SaveOptionsChanged(TSaveOptions AOptions) override { seen.push_back(AOptions.Bits()); }
};
} // namespace

TEST(ProgramContext, SaveOptionsAccumulateAndReachTheHook) {
    TProgramContext context;
    RecordingHooks hooks;
    context.SetHooks(&hooks);
    EXPECT_EQ(&ProgramContext(), &context);
    context.SetSaveOptions({soKavels});
    context.SetSaveOptions({soFacturen});
    EXPECT_EQ(context.SaveOptions().Bits(), 0x22);
    context.SetSaveOptions({});
    EXPECT_TRUE(context.SaveOptions().IsEmpty());
    EXPECT_EQ(hooks.seen, (std::vector<uint16_t>{0x2, 0x22, 0}));
}
