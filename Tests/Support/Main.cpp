// Test main: every test program runs headless, so message boxes answer at once.
#include <gtest/gtest.h>

#include "Platform/Win32/MessageBox.h"

int main(int argc, char** argv)
{
    WinSetHeadless(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
