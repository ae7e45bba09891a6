/*
 * Checks the assertion dialog without anyone clicking: a preset answer stands in for the button,
 * and the last message box is read back as a record. The preset is shared by the process, so a
 * test that sets it here returns it to 0.
 */
#include <gtest/gtest.h>

#include "Engine/Core/AssertDialog.h"

namespace
{

// A single assertion site called repeatedly, so that what Ignore switches off can be seen on later
// calls.
int CheckedHalf(int value)
{
    teAssert(value % 2 == 0, "odd value");
    return value / 2;
}

TEST(AssertDialog, BoxCarriesTheTitleTextAndRenamedButtons)
{
    WinSetHeadlessMessageBoxAnswer(IDRETRY);
    bool enabled = true;
    EXPECT_FALSE(teAssertDialog("Source/ObjectAllocator", 30, "ObjectAllocator::AllocatePage",
                                "OAStats_.PagesInUse_ != Config_.MaxPages_",
                                "Out of memory! (Maximum pages has been reached.)", &enabled));
    const WinMessageBoxRecord& box = WinLastMessageBox();
    EXPECT_EQ(box.caption, L"Tupa is Angry");
    EXPECT_EQ(box.text, L"Out of memory! (Maximum pages has been reached.)\n\n\nFile: Source/ObjectAllocator\n\n"
                        L"Line: 30\n\nFunction: ObjectAllocator::AllocatePage\n\n"
                        L"Condition: OAStats_.PagesInUse_ != Config_.MaxPages_\n\n");
    EXPECT_EQ(box.buttons[0], L"Break");
    EXPECT_EQ(box.buttons[1], L"Continue");
    EXPECT_EQ(box.buttons[2], L"Ignore");
    EXPECT_TRUE(enabled); // Continue asks again next time

    // Without a message the condition becomes the heading and its own line is dropped.
    teAssertDialog("f.cpp", 7, "F", "x > 0", nullptr, &enabled);
    EXPECT_EQ(WinLastMessageBox().text, L"x > 0\n\n\nFile: f.cpp\nLine: 7\nFunction: F\n");
    WinSetHeadlessMessageBoxAnswer(0);
}

// True asks the caller to break; only Ignore clears the flag.
TEST(AssertDialog, AnswersMapToBreakContinueIgnore)
{
    bool enabled = true;
    WinSetHeadlessMessageBoxAnswer(IDABORT);
    EXPECT_TRUE(teAssertDialog("f", 1, "g", "c", "m", &enabled));
    EXPECT_TRUE(enabled);
    WinSetHeadlessMessageBoxAnswer(IDIGNORE);
    EXPECT_FALSE(teAssertDialog("f", 1, "g", "c", "m", &enabled));
    EXPECT_FALSE(enabled);
    WinSetHeadlessMessageBoxAnswer(0);
}

// The limit covers the whole text, so the file and line details are lost too.
TEST(AssertDialog, LongMessagesAreCutTo299Characters)
{
    std::string message(400, 'm');
    bool enabled = true;
    teAssertDialog("f", 1, "g", "c", message.c_str(), &enabled);
    EXPECT_EQ(WinLastMessageBox().text, std::wstring(299, L'm'));
}

TEST(AssertDialog, IgnoreSilencesTheSiteAndTheSiteCarriesOn)
{
    WinSetHeadlessMessageBoxAnswer(IDIGNORE);
    // The count runs on across tests, so only differences are compared.
    int before = WinMessageBoxCount();
    EXPECT_EQ(CheckedHalf(3), 1);
    EXPECT_EQ(WinMessageBoxCount(), before + 1);
    EXPECT_EQ(CheckedHalf(5), 2);
    EXPECT_EQ(WinMessageBoxCount(), before + 1); // silent after Ignore
    EXPECT_EQ(CheckedHalf(4), 2);
    WinSetHeadlessMessageBoxAnswer(0);
}

TEST(AssertDialogDeathTest, BreakWithoutADebuggerEndsTheProcess)
{
    // This style runs the test afresh in a child process, where the answer is set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            WinSetHeadlessMessageBoxAnswer(IDABORT);
            CheckedHalf(1);
        },
        "");
}

} // namespace
