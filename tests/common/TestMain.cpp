#include "TestApp.h"
#include "TestAppPrivate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// CTest runs a long program in parts through gtest's sharding variables. gtest has chosen
// this part's tests before the environments are set up; from then on the variables go, so
// that a test's child (the program run again on one test of its own) runs what it is
// asked, not a part of it.
class TForgetShards : public testing::Environment {
public:
    void SetUp() override {
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }
};
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new TForgetShards);
#ifdef MERVALO_TEST_APPLICATION_FIRST
    TestApp();
#endif
    const int result = RUN_ALL_TESTS();
    RemoveTestApp();
    return result;
}
