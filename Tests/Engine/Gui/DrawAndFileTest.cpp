// Widgets on a real device, read back headless: quads land where their rectangles are. And the
// resources and files of widgets: one texture per name, refused kinds, saved widgets reloading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiCheckBox.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Gui/ProgressBar.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{
constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
const wchar_t* const kTexture = L"Resources\\Textures\\null_diffuse.tga";

class GuiDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!device.Get())
            TE_SKIP_WITHOUT_DEVICE() << "no GL device";
        auto to = std::filesystem::path(dir.Path()) / "Resources" / "Textures" / "null_diffuse.tga";
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TE_SOURCE_DIR) / "Resources/Textures/null_diffuse.tga", to);
        dir.Enter();
        teSetResourceDevice(device.Get());
        manager = new ResourceManager();
        teSetResourceManager(manager);
    }
    void TearDown() override
    {
        delete manager;
        teSetResourceManager(nullptr);
        teSetResourceDevice(nullptr);
    }
    /// Renders the container on a black back buffer.
    void Draw(teGuiContainer& container)
    {
        IDirect3DDevice9* d = device.Get();
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.f, 0);
        d->BeginScene();
        container.Render();
        d->EndScene();
    }
    D3DCOLOR Pixel(unsigned x, unsigned y) { return device.ReadPixel(x, y) | 0xFF000000u; }

    TestDevice device{64, 64};
    TempDir dir;
    ResourceManager* manager = nullptr;
};

TEST_F(GuiDeviceTest, WidgetsDrawWhereTheirRectanglesAre)
{
    teGuiContainer container;
    auto* box = new teGuiCheckBox;
    box->Create(4, 4, 16, 16, 0);
    container.Add(box);
    auto* button = new teGuiButton;
    button->Create(36, 4, 20, 12);
    container.Add(button);
    Draw(container);
    EXPECT_EQ(Pixel(12, 12), kWhite) << "inside the box";
    EXPECT_EQ(Pixel(24, 12), kBlack) << "between the two";
    EXPECT_EQ(Pixel(45, 10), kWhite) << "inside the button";
    EXPECT_EQ(Pixel(45, 40), kBlack) << "below the button";

    button->MoveY(30, false);
    container.Update(0.f);
    box->Hide();
    Draw(container);
    EXPECT_EQ(Pixel(45, 40), kWhite) << "the moved button";
    EXPECT_EQ(Pixel(45, 10), kBlack) << "where it was";
    EXPECT_EQ(Pixel(12, 12), kBlack) << "a hidden box draws nothing";
}

TEST_F(GuiDeviceTest, LabelsDrawTheirTextOverTheWidgetsAddedAfterThem)
{
    teGuiContainer container;
    auto* label = new teGuiLabel;
    label->SetRect(0, 0, 64, 64);
    label->SetFontSize(48);
    label->SetColor(255, 0, 0, 0);
    label->SetText(L"%s", L"MW");
    container.Add(label);
    auto* button = new teGuiButton;
    button->Create(0, 0, 64, 64);
    container.Add(button);
    auto countBlack = [this] {
        int black = 0;
        for (unsigned y = 2; y < 62; y += 2) // inside the edges
            for (unsigned x = 2; x < 62; x += 2)
                black += Pixel(x, y) == kBlack;
        return black;
    };
    label->Hide();
    Draw(container);
    EXPECT_EQ(countBlack(), 0) << "a hidden label draws nothing";
    label->Show();
    Draw(container);
    EXPECT_GT(countBlack(), 0) << "black text over the white button drawn after it";
}

TEST_F(GuiDeviceTest, ATextureSetTwiceIsOneResourceWithOneReference)
{
    teGuiButton button;
    button.Create(0, 0, 10, 10);
    button.SetUpTexture(kTexture, 0);
    button.SetUpTexture(kTexture, 0);
    teTextureBase* texture = button.GetTexture(TEBS_UP);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetReferenceCount(), 1u);
    EXPECT_EQ(manager->GetResources(RPT_TEXTURES).size(), 1u);

    teGuiCheckBox box;
    box.SetCheckedTexture("Resources\\Textures\\null_diffuse.tga", 0);
    EXPECT_EQ(box.GetTexture(TECBS_CHECKED), texture) << "the narrow form finds the same texture";
    EXPECT_EQ(texture->GetReferenceCount(), 2u);
    box.SetOverTexture(kTexture, 7);
    EXPECT_EQ(box.GetTexture(TECBS_OVER), nullptr) << "no texture of an unknown kind";

    button.SetDownTexture(L"Resources\\Textures\\missing.png", 0);
    EXPECT_EQ(button.GetTexture(TEBS_DOWN), nullptr) << "a button needs the file to exist";
    EXPECT_EQ(manager->GetResources(RPT_TEXTURES).size(), 1u);
}

TEST_F(GuiDeviceTest, ReleasedWidgetsGiveTheirReferencesBack)
{
    teTextureBase* texture = nullptr;
    {
        teGuiContainer container;
        auto* button = new teGuiButton;
        button->Create(0, 0, 10, 10);
        button->SetUpTexture(kTexture, 0);
        button->SetOverTexture(kTexture, 0);
        texture = button->GetTexture(TEBS_UP);
        container.Add(button);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(texture->GetReferenceCount(), 0u);
}

/// Writes the element into "widget.xml" and loads it into loaded.
void RoundTrip(teGuiElement& saved, teGuiElement& loaded)
{
    {
        teFileIO file;
        file.Create("widget.xml");
        file.BeginGroup("gui_element");
        saved.Save(file);
        file.EndWrite();
    }
    teFileIO file;
    file.Open("widget.xml");
    ASSERT_TRUE(file.FindGroup("gui_element"));
    loaded.Load(file);
}

TEST_F(GuiDeviceTest, SavedWidgetsReloadWhereAndAsTheyWere)
{
    teGuiButton button;
    button.Create(100, 50, 393, 46);
    button.SetUpTexture(kTexture, 0);
    button.SetButtonState(TEBS_OVER);
    teGuiButton button2;
    RoundTrip(button, button2);
    EXPECT_FLOAT_EQ(button2.GetX(), 100.f);
    EXPECT_FLOAT_EQ(button2.GetOriginalSize().x, 393.f);
    EXPECT_FLOAT_EQ(button2.GetBounds()[3].y, 96.f);
    EXPECT_EQ(button2.GetTexture(TEBS_UP), button.GetTexture(TEBS_UP));
    EXPECT_EQ(button2.GetButtonState(), TEBS_OVER);

    teGuiCheckBox box;
    box.Create(10, 20, 30, 40, 3);
    box.SetName("fog");
    box.SetChecked(true);
    teGuiCheckBox box2;
    RoundTrip(box, box2);
    EXPECT_EQ(box2.GetBounds().left, 10);
    EXPECT_EQ(box2.GetBounds().bottom, 60) << "a box made with Create reloads at its rectangle";
    EXPECT_EQ(box2.GetGroup(), 3);
    EXPECT_EQ(box2.GetName(), "fog");
    EXPECT_TRUE(box2.IsChecked());

    teProgressBar bar;
    bar.Create(5, 6, 200, 20, 0, 50, 25, 5);
    bar.SetFillTexture(kTexture, 2);
    teProgressBar bar2;
    RoundTrip(bar, bar2);
    EXPECT_FLOAT_EQ(bar2.GetSize().x, 200.f) << "the size is not scaled twice";
    EXPECT_FLOAT_EQ(bar2.GetCurrent(), 25.f);
    EXPECT_FLOAT_EQ(bar2.GetMax(), 50.f);
    EXPECT_EQ(bar2.GetFillTextureKind(), 2) << "fType read back";

    teGuiSlider slider;
    slider.Create(600, 100, 493, 23, 50, 31, 0, 100, 25, 1);
    teGuiSlider slider2;
    RoundTrip(slider, slider2);
    EXPECT_EQ(slider2.GetBarRect().left, 600);
    EXPECT_EQ(slider2.GetBarRect().right, 1093);
    EXPECT_FLOAT_EQ(slider2.GetCurrent(), 25.f);
    EXPECT_EQ(slider2.GetKnobRect().left, slider.GetKnobRect().left);

    teGuiLabel label;
    label.SetRect(10, 20, 200, 30);
    label.SetText(L"Hello");
    label.SetFontSize(20);
    label.SetColor(255, 235, 172, 36);
    teGuiLabel label2;
    RoundTrip(label, label2);
    EXPECT_EQ(label2.GetText(), L"Hello");
    EXPECT_EQ(label2.GetFontSize(), 20u);
    EXPECT_EQ(label2.GetTextRect().right, 210);
    EXPECT_NE(dir.Read("widget.xml").find("<FontSize>20</FontSize>"), std::string::npos);
}
} // namespace
