// Entry point of the test programs that use the toolkit: the application object
// exists before any test runs; Qt draws offscreen, on the tests' own screen,
// unless told otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/ez.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", KORVANE_TEST_PLATFORM, 0);
    ::testing::InitGoogleTest(&argc, argv);
    EZ_INITAPP(argc, argv);
    return RUN_ALL_TESTS();
}
