// The container's numbering, order and ownership, and the element base's movers, kinds and
// common keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/FileIO.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Tests/Support/TempDir.h"

namespace
{
// Fills containers with probes that log what is done to them, then checks the order of update,
// drawing and deletion, the ids given out and who deletes an element. Probes write to this global
// log and count their deletions in g_deleted, so the container fixture resets both before each
// test. The remaining tests use elements without a container: defaults and movers, class checks,
// and the common keys written to a file and read back.
std::vector<std::string> g_log;
int g_deleted = 0;

/// Logs its update and drawing under its name and counts its deletion.
template <class Base>
class Probe : public Base
{
public:
    explicit Probe(std::string name) : m_name(std::move(name)) {}
    ~Probe() override
    {
        // Counted in the destructor, so a double deletion or a leak shows up as a wrong total.
        ++g_deleted;
        g_log.push_back("~" + m_name);
    }
    // Neither override calls Base, so container tests exercise only the container's order and need
    // no device or input.
    void Update(float) override { g_log.push_back("update " + m_name); }
    void Render() override { g_log.push_back("render " + m_name); }

private:
    std::string m_name;
};

class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        g_deleted = 0;
    }
};

TEST_F(ContainerTest, LabelsComeAfterWidgetsInUpdateRenderAndDeletion)
{
    {
        // The inner scope destroys the container before the last check, which is how its deletion
        // order gets into the log.
        teGuiContainer container;
        // The label is added first on purpose: the order expected below cannot come from the order
        // of adding.
        container.Add(new Probe<teGuiLabel>("label"));
        container.Add(new Probe<teGuiButton>("button"));
        container.Add(new Probe<teGuiSlider>("slider"));
        EXPECT_EQ(container.GetLabelCount(), 1u);
        EXPECT_EQ(container.GetWidgetCount(), 2u);
        container.Update(0.f);
        container.Render();
        EXPECT_EQ(g_log, (std::vector<std::string>{"update button", "update slider", "update label", "render button",
                                                   "render slider", "render label"}));
        // Leaves only the deletions for the check after the scope.
        g_log.clear();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"~button", "~slider", "~label"}));
}

TEST_F(ContainerTest, IdsCountFromOneAndAreNeverReused)
{
    teGuiContainer container;
    teGuiElement* e[4] = {new Probe<teGuiButton>("a"), new Probe<teGuiLabel>("b"), new Probe<teGuiButton>("c"),
                          new Probe<teGuiButton>("d")};
    for (int i = 0; i < 3; ++i)
        container.Add(e[i]);
    EXPECT_EQ(e[0]->GetID(), 1);
    EXPECT_EQ(e[1]->GetID(), 2);
    EXPECT_EQ(e[2]->GetID(), 3);
    // Remove also deletes the element, so e[1] must not be used after this line.
    container.Remove(e[1]);
    EXPECT_EQ(g_deleted, 1);
    container.Add(e[3]);
    // Only two elements are left in the container, yet the id is 4: ids come from a running
    // counter, not from the current size or a free gap.
    EXPECT_EQ(e[3]->GetID(), 4);
}

TEST_F(ContainerTest, EveryElementIsDeletedExactlyOnce)
{
    auto* foreign = new Probe<teGuiButton>("foreign");
    {
        teGuiContainer container, other;
        auto* twice = new Probe<teGuiButton>("twice");
        container.Add(twice);
        container.Add(twice); // a second Add of the same element is ignored
        EXPECT_EQ(container.GetWidgetCount(), 1u);
        other.Add(foreign);
        container.Remove(foreign); // held by the other container: untouched
        EXPECT_EQ(g_deleted, 0);
        EXPECT_TRUE(other.Contains(foreign));
        // Removing null is accepted and changes nothing.
        container.Remove(nullptr);
        other.Remove(foreign);
        EXPECT_EQ(g_deleted, 1);
        container.Add(new Probe<teGuiLabel>("label"));
    }
    // The three are foreign, deleted by Remove, and twice and the label, deleted with their
    // container. Twice counts once although it was added two times.
    EXPECT_EQ(g_deleted, 3);
}

TEST(GuiElement, NewElementDefaultsAndMovers)
{
    teGuiButton button;
    EXPECT_EQ(button.GetID(), -1);
    EXPECT_EQ(button.GetType(), TEGK_BUTTON);
    EXPECT_FLOAT_EQ(button.GetScaleX(), 1.f);
    EXPECT_FLOAT_EQ(button.GetScaleY(), 1.f);
    EXPECT_TRUE(button.IsVisible());
    for (UINT row = 0; row < 4; ++row)
        for (UINT col = 0; col < 4; ++col)
            EXPECT_EQ(button.GetWorldMatrix()(row, col), row == col ? 1.f : 0.f);
    EXPECT_FALSE(button.IsDirty());
    // The flag tells a relative move from an absolute one: false adds, so 5 + 5 = 10, and true
    // sets, so the next call gives 5 and not 15. Rotate and ScaleY follow the same rule.
    button.MoveX(5.f, false);
    EXPECT_TRUE(button.IsDirty());
    button.MoveX(5.f, false);
    EXPECT_FLOAT_EQ(button.GetX(), 10.f);
    button.MoveX(5.f, true);
    EXPECT_FLOAT_EQ(button.GetX(), 5.f);
    button.Rotate(0.5f, false);
    button.Rotate(0.25f, false);
    EXPECT_FLOAT_EQ(button.GetRotation(), 0.75f);
    button.ScaleY(3.f, true);
    EXPECT_FLOAT_EQ(button.GetScaleY(), 3.f);
}

TEST(GuiElement, IsKindAnswersByClass)
{
    teGuiLabel label;
    teGuiButton button;
    void* out = nullptr;
    EXPECT_TRUE(label.IsKind(TEGK_LABEL, &out));
    EXPECT_EQ(out, static_cast<void*>(&label));
    // Starts as a known non-null address, so the check can tell that a failed IsKind leaves the
    // output alone instead of clearing it.
    void* untouched = &button;
    EXPECT_FALSE(button.IsKind(TEGK_LABEL, &untouched));
    EXPECT_EQ(untouched, static_cast<void*>(&button));
    for (int kind : {TEGK_NONE, TEGK_RADIOBUTTON, TEGK_TEXTBOX})
    {
        EXPECT_FALSE(label.IsKind(kind, nullptr)) << kind;
        EXPECT_FALSE(button.IsKind(kind, nullptr)) << kind;
    }
    EXPECT_TRUE(button.IsKind(TEGK_BUTTON, nullptr));
}

TEST(GuiElement, CommonKeysAreWrittenAsTheFileFormatSaysAndReadBack)
{
    TempDir dir;
    dir.Enter();
    teGuiButton saved;
    saved.SetPosition(12.5f, 40.f);
    saved.SetTabStop(3);
    saved.SetSelected(true);
    saved.Hide();
    {
        teFileIO file;
        file.Create("element.xml");
        file.BeginGroup("gui_element");
        // The qualified call skips the button's own Save, so only the keys common to all elements
        // are written. Load is called the same way below.
        saved.teGuiElement::Save(file);
        file.EndWrite();
    }
    const std::string text = dir.Read("element.xml");
    // The two tabs are the key's depth in the file, inside the root and the gui_element group.
    EXPECT_NE(text.find("\t\t<Position>(12.5, 40)</Position>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Type>1</Type>"), std::string::npos);
    EXPECT_NE(text.find("<Visible>0</Visible>"), std::string::npos);

    teGuiButton loaded;
    // Set before loading to a value the saved button did not have, so a Load that touched the
    // state would be caught.
    loaded.SetState(TEGF_EXCLUDED);
    teFileIO file;
    file.Open("element.xml");
    ASSERT_TRUE(file.FindGroup("gui_element"));
    loaded.teGuiElement::Load(file);
    EXPECT_FLOAT_EQ(loaded.GetX(), 12.5f);
    EXPECT_FLOAT_EQ(loaded.GetY(), 40.f);
    EXPECT_EQ(loaded.GetTabStop(), 3);
    EXPECT_TRUE(loaded.IsSelected());
    EXPECT_FALSE(loaded.IsVisible());
    EXPECT_EQ(loaded.GetState(), TEGF_EXCLUDED) << "State is not part of the file";
}
} // namespace
