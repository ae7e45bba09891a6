/*
 * Checks the profiler's named sections: how spans are timed, how rows are ordered and what unknown
 * names do. The fixture creates the single teProfiler instance on a fake clock and adds five
 * sections; tests then advance time with Sleep between BeginSection and EndSection and read the
 * result in seconds. The last test runs without the fixture, since it needs the instance to be
 * gone.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Profiler.h"
#include "Platform/Win32/MessageBox.h"
#include "Platform/Win32/Time.h"

namespace
{

// Added in this order by SetUp; the order test expects the rows to come back the same way.
const wchar_t* const kFrameSections[] = {L"INPUT", L"AUDIO", L"NETWORKING", L"MESSAGE SYSTEM",
                                         L"GARBAGE COLLECTION"};

class ProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock makes a Sleep count as exactly its length, so spans can be compared
        // within a microsecond.
        WinUseFakeClock(true, 1000000);
        teProfiler::Create();
        profiler = teProfiler::GetInstance();
        for (const wchar_t* name : kFrameSections)
            profiler->AddSection(name);
    }
    void TearDown() override
    {
        teProfiler::Destroy();
        WinUseFakeClock(false);
    }

    // Only for sections that exist: FindSection answers null for an unknown name.
    float TimeOf(const wchar_t* name) const { return profiler->FindSection(name)->GetTime(); }

    teProfiler* profiler = nullptr;
};

TEST_F(ProfilerTest, SectionsTimeTheWorkBetweenBeginAndEnd)
{
    ASSERT_EQ(profiler->GetSectionCount(), 5);
    profiler->BeginSection(L"INPUT");
    Sleep(4);
    profiler->EndSection(L"INPUT");
    profiler->BeginSection(L"AUDIO");
    Sleep(1);
    // NETWORKING runs inside AUDIO, and the outer span includes the inner one: 1 + 10 = 11 ms.
    profiler->BeginSection(L"NETWORKING");
    Sleep(10);
    profiler->EndSection(L"NETWORKING");
    profiler->EndSection(L"AUDIO");
    EXPECT_NEAR(TimeOf(L"INPUT"), 0.004f, 1e-6f);
    EXPECT_NEAR(TimeOf(L"NETWORKING"), 0.010f, 1e-6f);
    EXPECT_NEAR(TimeOf(L"AUDIO"), 0.011f, 1e-6f);
    EXPECT_EQ(TimeOf(L"MESSAGE SYSTEM"), 0.f);

    // A section timed twice shows its last span.
    profiler->BeginSection(L"INPUT");
    Sleep(2);
    profiler->EndSection(L"INPUT");
    EXPECT_NEAR(TimeOf(L"INPUT"), 0.002f, 1e-6f);
}

TEST_F(ProfilerTest, SectionsKeepTheirIdOrderAndNamesAreUnique)
{
    profiler->AddSection(L"PHYSICS");
    profiler->BeginSection(L"PHYSICS");
    Sleep(3);
    profiler->AddSection(L"PHYSICS"); // exists: ends its timing, adds no row
    EXPECT_EQ(profiler->GetSectionCount(), 6);
    EXPECT_NEAR(TimeOf(L"PHYSICS"), 0.003f, 1e-6f);

    std::vector<std::wstring> order;
    for (const auto& entry : profiler->GetSections())
        order.push_back(entry.second->GetName());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"INPUT", L"AUDIO", L"NETWORKING", L"MESSAGE SYSTEM",
                                                L"GARBAGE COLLECTION", L"PHYSICS"}));
    // Six live objects for six rows: the repeated AddSection left no extra section behind.
    EXPECT_EQ(teProfilerSection::GetLiveCount(), 6);
}

TEST_F(ProfilerTest, UnknownNamesChangeNothing)
{
    profiler->BeginSection(L"LUA");
    Sleep(5);
    profiler->EndSection(L"LUA");
    EXPECT_EQ(profiler->FindSection(L"LUA"), nullptr);
    EXPECT_EQ(profiler->GetSectionCount(), 5);
}

TEST_F(ProfilerTest, StartsHiddenAndShowHideToggle)
{
    EXPECT_FALSE(profiler->IsVisible());
    profiler->Show();
    EXPECT_TRUE(profiler->IsVisible());
    profiler->Hide();
    EXPECT_FALSE(profiler->IsVisible());
}

TEST(ProfilerInstance, WithoutAProfilerGetInstanceAssertsAndAnswersNull)
{
    // Makes sure no instance is left, whatever ran before.
    teProfiler::Destroy();
    const int boxes = WinMessageBoxCount();
    EXPECT_EQ(teProfiler::GetInstance(), nullptr);
    EXPECT_EQ(WinMessageBoxCount(), boxes + 1);
    EXPECT_NE(WinLastMessageBox().text.find(L"Profiler not Initialized"), std::wstring::npos);
    EXPECT_NE(WinLastMessageBox().text.find(L"teProfiler::GetInstance"), std::wstring::npos);
    EXPECT_EQ(teProfilerSection::GetLiveCount(), 0);
}

} // namespace
