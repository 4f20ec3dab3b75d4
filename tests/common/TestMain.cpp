#include "TestApp.h"
#include "TestAppPrivate.h"

#include "GTestQt.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef MERVALO_TEST_APPLICATION_FIRST
    TestApp();
#endif
    const int result = RUN_ALL_TESTS();
    RemoveTestApp();
    return result;
}
