// Widgets on a real device, read back headless: quads land where their rectangles are. And the
// resources and files of widgets: one texture per name, refused kinds, saved widgets reloading.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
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
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/CorpusFile.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{
// Draws widgets on a 64 x 64 device and reads pixels back, then checks how widgets share textures
// and how they load from XML files, well formed or not. The fixture copies one texture into a
// temporary folder, makes that the current folder and installs the device and resource manager
// that widgets reach through global setters. Both must be in place before a widget asks for a
// texture, and are removed again in TearDown. RoundTrip saves one widget and loads another from
// the file; LoadWidget loads from given text and also collects the console lines.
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
        // The temporary folder plays the game folder, so the texture has to lie at the same
        // relative path that kTexture names.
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
        // Deleted while the resource device is still installed; the two globals are cleared only
        // afterwards.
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
    // The top byte is forced to 0xFF so that pixels compare equal to kBlack and kWhite whatever
    // alpha was read back.
    D3DCOLOR Pixel(unsigned x, unsigned y) { return device.ReadPixel(x, y) | 0xFF000000u; }

    TestDevice device{64, 64};
    TempDir dir;
    // Stays null when SetUp skips for want of a device, which makes the delete in TearDown
    // harmless.
    ResourceManager* manager = nullptr;
};

TEST_F(GuiDeviceTest, WidgetsDrawWhereTheirRectanglesAre)
{
    teGuiContainer container;
    auto* box = new teGuiCheckBox;
    // Covers 4 to 20 both ways. The button covers x 36 to 56 and y 4 to 16, so (24, 12) falls in
    // the gap between them.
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
    // The move reaches the quad only in Update. The button then covers y 34 to 46, which takes in
    // (45, 40) and leaves (45, 10).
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
    // Large enough that the strokes are sure to hit some of the sampled pixels.
    label->SetFontSize(48);
    label->SetColor(255, 0, 0, 0);
    label->SetText(L"%s", L"MW");
    container.Add(label);
    auto* button = new teGuiButton;
    button->Create(0, 0, 64, 64);
    container.Add(button);
    auto countBlack = [this] {
        int black = 0;
        // Samples every second pixel from 2 to 60 in both directions, 900 in all.
        for (unsigned y = 2; y < 62; y += 2) // inside the edges
            for (unsigned x = 2; x < 62; x += 2)
                black += Pixel(x, y) == kBlack;
        return black;
    };
    // The first drawing is the control: the white button alone gives no black sample, so black
    // ones in the second drawing can only be text. The label was added before the button and must
    // still be drawn over it.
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
    // Setting the same texture again must not keep the reference of the first call; the count
    // below stays at 1.
    button.SetUpTexture(kTexture, 0);
    teTextureBase* texture = button.GetTexture(TEBS_UP);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetReferenceCount(), 1u);
    EXPECT_EQ(manager->GetResources(RPT_TEXTURES).size(), 1u);

    teGuiCheckBox box;
    box.SetCheckedTexture("Resources\\Textures\\null_diffuse.tga", 0);
    EXPECT_EQ(box.GetTexture(TECBS_CHECKED), texture) << "the narrow form finds the same texture";
    // One reference from the button and one from the check box, on a single shared resource.
    EXPECT_EQ(texture->GetReferenceCount(), 2u);
    box.SetOverTexture(kTexture, 7);
    // Kind 7 is refused although the file exists and is already loaded under kind 0.
    EXPECT_EQ(box.GetTexture(TECBS_OVER), nullptr) << "no texture of an unknown kind";

    button.SetDownTexture(L"Resources\\Textures\\missing.png", 0);
    EXPECT_EQ(button.GetTexture(TEBS_DOWN), nullptr) << "a button needs the file to exist";
    // The failed load leaves no entry behind in the manager.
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
        // Each slot holds its own reference, so one button with the same texture in two slots
        // counts 2.
        button->SetOverTexture(kTexture, 0);
        texture = button->GetTexture(TEBS_UP);
        container.Add(button);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetReferenceCount(), 2u);
    }
    // The pointer is still valid: the manager keeps a texture whose count has dropped to 0, and
    // only TearDown deletes the manager.
    EXPECT_EQ(texture->GetReferenceCount(), 0u);
}

/// Writes the element into "widget.xml" and loads it into loaded.
void RoundTrip(teGuiElement& saved, teGuiElement& loaded)
{
    {
        // The writer lives in its own scope, so it is gone before the file is opened for reading.
        teFileIO file;
        file.Create("widget.xml");
        file.BeginGroup("gui_element");
        saved.Save(file);
        file.EndWrite();
    }
    teFileIO file;
    file.Open("widget.xml");
    // A failed ASSERT returns from this helper only; the calling test goes on with an unloaded
    // widget.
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
    // Corner 3 is the bottom right one: 50 + 46 = 96.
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
    // The bottom edge is 20 + 40 = 60, rebuilt from position and size.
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
    // The bar's right edge is 600 + 493 = 1093.
    EXPECT_EQ(slider2.GetBarRect().right, 1093);
    EXPECT_FLOAT_EQ(slider2.GetCurrent(), 25.f);
    // Compared with the original slider instead of a fixed number, as the knob's place follows
    // from the range and the current value.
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
    // The text rectangle's right edge is 10 + 200 = 210.
    EXPECT_EQ(label2.GetTextRect().right, 210);
    // Each RoundTrip overwrites widget.xml, so at this point it holds the label.
    EXPECT_NE(dir.Read("widget.xml").find("<FontSize>20</FontSize>"), std::string::npos);
}

/// A button layout as the layout editor writes it, with one field's value replaced.
std::string ButtonLayout(const std::string& field = "", const std::string& value = "")
{
    // With the default empty field no name matches and the layout comes out unchanged. The up
    // texture is a valid file by default, which lets tests check that the rest of a button loads.
    const std::pair<const char*, const char*> fields[] = {
        {"ID", "-1"}, {"Selected", "0"}, {"Type", "1"}, {"TabStop", "0"}, {"Position", "(10, 20)"},
        {"Rotation", "0"}, {"Scale", "(1, 1)"}, {"Center", "(50, 25)"}, {"Visible", "1"}, {"size", "(100, 50)"},
        {"oSize", "(100, 50)"}, {"Bounds", "[(10, 20), (10, 70), (110, 20), (110, 70)]"},
        {"utfile", "Resources\\Textures\\null_diffuse.tga"}, {"uttype", "0"}, {"otfile", ""}, {"ottype", "0"},
        {"dtfile", ""}, {"dttype", "0"}, {"usfile", ""}, {"osfile", ""}, {"dsfile", ""}, {"ushfile", ""},
        {"oshfile", ""}, {"dshfile", ""}, {"state", "0"}};
    // The value is put in as it is, without escaping, and as a std::string, so a NUL inside it
    // reaches the file.
    std::string text = "<VivoVuruzoSave>\n\t<gui_element>\n";
    for (const auto& f : fields)
        text += std::string("\t\t<") + f.first + ">" + (field == f.first ? value : f.second) + "</" + f.first + ">\n";
    return text + "\t</gui_element>\n</VivoVuruzoSave>\n";
}

/// Loads the layout text (written to layout.xml) as one widget; the console lines it printed go
/// in lines.
template <class Widget> void LoadWidget(const std::string& text, Widget& widget, std::vector<std::wstring>& lines)
{
    {
        // The scope closes the stream, so the text is on disk before it is read. Binary mode keeps
        // the bytes as given.
        std::ofstream out("layout.xml", std::ios::binary);
        out << text;
    }
    // Capturing starts just before the load, so lines printed earlier are not mixed in.
    teCapturedConsole console;
    teFileIO file;
    file.Open("layout.xml");
    // On failure the helper returns with lines unchanged; a caller that must stop has to check for
    // that itself.
    ASSERT_TRUE(file.FindGroup("gui_element"));
    widget.Load(file);
    lines = console.Take();
}

// A layout's numbers become ints and screen positions: one that is not finite or far beyond any
// screen keeps the field's default, with a line naming the file and field; the rest still loads.
TEST_F(GuiDeviceTest, LayoutNumbersThatNoScreenHoldsKeepTheirDefaults)
{
    struct Case
    {
        const char* field;
        const char* value;
    };
    // Infinities and NaN in either component are covered, and also finite values that cannot be
    // used: 4e12 is a valid float but far above the largest 32-bit int, about 2.1e9, so converting
    // it would be undefined.
    const Case cases[] = {
        {"Position", "(inf, 20)"}, {"Position", "(1e+030, -1e+030)"}, {"Position", "(10, nan)"},
        {"oSize", "(nan, inf)"},   {"oSize", "(4e12, 50)"},          {"size", "(-inf, 50)"},
        {"Rotation", "nan"},       {"Scale", "(1e30, 1)"},           {"Center", "(inf, 0)"},
        {"Bounds", "[(10, 20), (10, nan), (110, 20), (110, 70)]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        teGuiButton button;
        std::vector<std::wstring> lines;
        LoadWidget(ButtonLayout(c.field, c.value), button, lines);
        EXPECT_TRUE(teMentions(lines, L"layout.xml")) << "the file is named";
        // Widens the name character by character, which is enough because the field names are
        // plain ASCII.
        EXPECT_TRUE(teMentions(lines, std::wstring(c.field, c.field + std::strlen(c.field)) + L" holds a number"));
        // All of these are checked in every case, not only the field that was changed, so a bad
        // number cannot slip into a value derived from it.
        for (float n : {button.GetX(), button.GetY(), button.GetRotation(), button.GetScaleX(),
                        button.GetOriginalSize().x, button.GetOriginalSize().y, button.GetSize().x,
                        button.GetBounds()[1].y})
            EXPECT_TRUE(std::isfinite(n) && std::fabs(n) <= teGuiMaxCoordinate) << n;
        EXPECT_NE(button.GetTexture(TEBS_UP), nullptr) << "the rest of the button loads";
    }
    // Values a layout may hold, off screen and negative included, are kept as they are.
    teGuiButton button;
    std::vector<std::wstring> lines;
    LoadWidget(ButtonLayout("Position", "(-500, 1920)"), button, lines);
    // No line at all: being off screen is not an error, only exceeding the limit is.
    EXPECT_TRUE(lines.empty());
    EXPECT_FLOAT_EQ(button.GetX(), -500.f);
    EXPECT_FLOAT_EQ(button.GetY(), 1920.f);
}

// Textures, sounds and shaders named by a layout load from inside the game folder only: absolute
// paths, ".." above the folder and names holding a NUL are refused with the console's own reason.
TEST_F(GuiDeviceTest, LayoutFilesOutsideTheGameFolderAreRefused)
{
    // The two strings with a NUL need explicit lengths, 3 and 38, or the constructor would stop at
    // the NUL. The last one would then be just the valid texture path and would rightly load.
    const std::string hostile[] = {"/etc/passwd", "..\\outside\\secret.png", "../../etc/passwd",
                                   std::string("..\0", 3), std::string("Resources\\Textures\\null_diffuse.tga\0..", 38)};
    for (const char* field : {"utfile", "otfile", "dtfile", "ushfile", "usfile"})
        for (const std::string& path : hostile)
        {
            SCOPED_TRACE(std::string(field) + " = " + path.c_str());
            teGuiButton button;
            std::vector<std::wstring> lines;
            LoadWidget(ButtonLayout(field, path), button, lines);
            EXPECT_TRUE(teMentions(lines, L"Path is outside the game folder"));
            // The line must also name the field, so a user can find the bad entry in the layout.
            EXPECT_TRUE(teMentions(lines, std::wstring(field, field + std::strlen(field))));
            // The up state is left out because ButtonLayout gives it a valid texture whenever
            // another field is being tested.
            for (int state : {TEBS_OVER, TEBS_DOWN})
            {
                EXPECT_EQ(button.GetTexture(state), nullptr);
                EXPECT_EQ(button.GetShader(state), nullptr);
            }
        }
    // Checked after all the loads: a refused shader path must not leave an entry in the manager.
    EXPECT_EQ(manager->GetResources(RPT_PIXELSHADERS).size(), 0u);
}

// A texture named inside the game folder may still be no file: a FIFO or a folder there is
// refused at once (a button texture of /dev/zero once read gigabytes and never returned).
TEST_F(GuiDeviceTest, TexturesThatAreNoRegularFileAreRefusedUnread)
{
    // Opening a FIFO for reading normally blocks until somebody writes to it, so a loader that
    // simply opened the path would hang here. The .png ending means the name alone gives no reason
    // to refuse it.
    ASSERT_EQ(::mkfifo("Resources/Textures/pipe.png", 0600), 0);
    std::filesystem::create_directories("Resources/Textures/folder.png");
    for (const wchar_t* path : {L"Resources\\Textures\\pipe.png", L"Resources\\Textures\\folder.png"})
    {
        teGuiButton button;
        button.Create(0, 0, 10, 10);
        button.SetUpTexture(path, 0);
        const teTextureBase* texture = button.GetTexture(TEBS_UP);
        // The refusal may come at different levels, so any of three results will do: no texture
        // object, one that is not loaded, or one without a device texture.
        EXPECT_TRUE(!texture || !texture->IsLoaded() || texture->GetTexture() == nullptr);
    }
}

// A label's glyphs are drawn whole: a font height no screen shows keeps the default, with a line.
TEST_F(GuiDeviceTest, LabelFontSizesNoScreenShowsKeepTheDefault)
{
    teGuiLabel saved;
    saved.SetRect(10, 20, 200, 30);
    saved.SetFontSize(20);
    teGuiLabel reloaded;
    RoundTrip(saved, reloaded);
    // The saved label serves as a template in which only the font size is replaced, so every other
    // field is known to load.
    const std::string text = dir.Read("widget.xml");
    // 4000000000 fits an unsigned 32-bit number but not a signed one, and -1 becomes a huge size
    // if it is read as unsigned. Zero is refused as well.
    for (const char* size : {"0", "4000000000", "65535", "-1"})
    {
        SCOPED_TRACE(size);
        std::string changed = text;
        const std::string field = "<FontSize>20</FontSize>";
        // Depends on the size 20 saved above; if the text were not found, replace would throw
        // instead of testing an unchanged file.
        changed.replace(changed.find(field), field.size(), std::string("<FontSize>") + size + "</FontSize>");
        teGuiLabel label;
        std::vector<std::wstring> lines;
        // Stops the test if the ASSERT inside LoadWidget fails, since a label that was never
        // loaded would also show the default 12.
        ASSERT_NO_FATAL_FAILURE(LoadWidget(changed, label, lines));
        EXPECT_EQ(label.GetFontSize(), 12u);
        EXPECT_TRUE(teMentions(lines, L"FontSize"));
    }
}

// The layouts that once loaded /etc/passwd as a texture and cast inf to int: both load a button
// with no texture from outside and finite numbers.
TEST_F(GuiDeviceTest, HostileLayoutsLoadWithoutOutsideFilesOrUnboundedNumbers)
{
    for (const char* name : {"gui_layout-texture-path-outside-game-folder.xml",
                             "gui_layout-ubsan-float-cast-overflow-fuzzfind.xml"})
    {
        SCOPED_TRACE(name);
        const std::string text = teCorpusFile("gui_layout", name);
        // An empty text would leave nothing to load, so a missing sample file has to fail here.
        ASSERT_FALSE(text.empty());
        teGuiButton button;
        std::vector<std::wstring> lines;
        LoadWidget(text, button, lines);
        // All three states are checked this time, as these layouts are expected to bring in no
        // texture at all.
        for (int state : {TEBS_UP, TEBS_OVER, TEBS_DOWN})
            EXPECT_EQ(button.GetTexture(state), nullptr);
        for (float n : {button.GetX(), button.GetY(), button.GetOriginalSize().x, button.GetOriginalSize().y})
            EXPECT_TRUE(std::isfinite(n) && std::fabs(n) <= teGuiMaxCoordinate) << n;
    }
    // Nothing may be registered either, not even a texture that failed to load.
    EXPECT_EQ(manager->GetResources(RPT_TEXTURES).size(), 0u);
}
} // namespace
