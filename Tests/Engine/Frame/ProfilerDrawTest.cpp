// The profiler's overlay on the real device with a renderer and "profiler.fx", read back
// headless: rows spread over the screen height, bars as long as their share of the frame, labels
// with the times, and the darkened background only while the overlay is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Engine/Core/Profiler.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Text.h"
#include "Platform/Win32/Time.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

const wchar_t* const kFrameSections[] = {L"INPUT", L"AUDIO", L"NETWORKING", L"MESSAGE SYSTEM",
                                         L"GARBAGE COLLECTION"};

class ProfilerDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device.reset(new TestDevice(kWidth, kHeight));
        if (!device->Get())
            TE_SKIP_WITHOUT_DEVICE() << "no GL device";
        const std::filesystem::path to = std::filesystem::path(dir.Path()) / "Resources/Shaders/Effects/profiler.fx";
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TE_SOURCE_DIR) / "Resources/Shaders/Effects/profiler.fx", to);
        dir.Enter();
        WinUseFakeClock(true, 1000000);
        teSetResourceDevice(device->Get());
        manager.reset(new ResourceManager());
        teSetResourceManager(manager.get());
        renderer.reset(new teRenderer(device->Get()));
        teProfiler::Create();
        profiler = teProfiler::GetInstance();
        for (const wchar_t* name : kFrameSections)
            profiler->AddSection(name);
    }
    void TearDown() override
    {
        teProfiler::Destroy();
        renderer.reset();
        teSetRendererLinks(teDefaultRendererLinks());
        manager.reset();
        teSetResourceManager(nullptr);
        teSetResourceDevice(nullptr);
        device.reset();
        WinUseFakeClock(false);
    }

    const teProfilerSection* Section(const wchar_t* name) const { return profiler->FindSection(name); }

    TempDir dir;
    std::unique_ptr<TestDevice> device;
    std::unique_ptr<ResourceManager> manager;
    std::unique_ptr<teRenderer> renderer;
    teProfiler* profiler = nullptr;
};

TEST_F(ProfilerDrawTest, RowsAreSpreadEvenlyOverTheScreenHeight)
{
    const float spacing = 600.f / 11.f;
    int row = 0;
    for (const wchar_t* name : kFrameSections)
    {
        const teProfilerSection* section = Section(name);
        ASSERT_NE(section, nullptr);
        const float y = spacing * (1 + 2 * row++);
        EXPECT_NEAR(section->GetRowPosition().y, y, 1e-3) << row;
        EXPECT_EQ(section->GetRowPosition().x, 0.f);
        EXPECT_NEAR(section->GetBarSize().y, spacing, 1e-4);
        EXPECT_EQ(section->GetNameLabel()->GetRect().top, static_cast<LONG>(static_cast<int>(y) - 11));
        EXPECT_EQ(section->GetTimeLabel()->GetRect().top, static_cast<LONG>(static_cast<int>(y) + 3));
        EXPECT_EQ(section->GetNameLabel()->GetRect().right - section->GetNameLabel()->GetRect().left, 170);
        EXPECT_EQ(section->GetNameLabel()->GetText(), name);
        EXPECT_EQ(section->GetNameLabel()->GetColor(), 0xB4FFFFFFu);
        EXPECT_EQ(section->GetColor()[3], 0.75f);
        EXPECT_EQ(section->GetScreenSize().x, 800.f);
    }
    EXPECT_NEAR(Section(L"GARBAGE COLLECTION")->GetRowPosition().y, 490.9f, 0.05f);
    profiler->AddSection(L"INPUT");
    EXPECT_EQ(profiler->GetSectionCount(), 5) << "a known name adds no row";
}

TEST_F(ProfilerDrawTest, BarsShowTheirShareOfTheFrameAndLabelsTheTime)
{
    profiler->BeginSection(L"INPUT");
    WinAdvanceFakeClockSeconds(0.004);
    profiler->EndSection(L"INPUT");

    profiler->Draw(0.016f); // hidden: nothing changes
    EXPECT_EQ(Section(L"INPUT")->GetTimeLabel()->GetText(), L"0.000000 s");

    profiler->Show();
    device->Get()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.f, 0);
    device->Get()->BeginScene();
    profiler->Draw(0.016f);
    device->Get()->EndScene();
    const teProfilerSection* input = Section(L"INPUT");
    EXPECT_NEAR(input->GetBarSize().x, 200.f, 0.01f);
    EXPECT_EQ(input->GetTimeLabel()->GetText(), L"0.004000 s");
    EXPECT_EQ(input->GetTime(), 0.f) << "the time starts over after each draw";
    EXPECT_FALSE(teText::IsSpriteBatchOpen());

    // The white screen is darkened to grey; the bar's colour covers it up to x 200 on its row.
    const unsigned rowY = static_cast<unsigned>(input->GetRowPosition().y);
    const D3DCOLOR grey = device->ReadPixel(700, rowY);
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>((grey >> 16) & 0xFF), 128, 2);
    const float* c = input->GetColor();
    const D3DCOLOR bar = device->ReadPixel(190, rowY);
    const int expectedRed = static_cast<int>(255.f * (c[0] * 0.75f + 0.25f * 128.f / 255.f));
    EXPECT_NEAR(static_cast<int>((bar >> 16) & 0xFF), expectedRed, 3);
    EXPECT_EQ(device->ReadPixel(210, rowY), grey) << "the bar ends at its share of the screen width";

    // A frame without a frame time draws empty bars, not infinite ones.
    profiler->Draw(0.f);
    EXPECT_EQ(Section(L"INPUT")->GetBarSize().x, 0.f);
}

} // namespace
