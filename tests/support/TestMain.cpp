// The GoogleTest entry point of every test executable that needs no Qt.

#include "TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const korvo::test::ScopedStateHome stateHome;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
