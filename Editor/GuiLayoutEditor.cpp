/*
 * Runs a game state in which GUI buttons are created, edited in tweak bars, saved to an XML layout
 * and loaded back. Load builds the world, container, camera and main bar, and the other methods
 * work on these until Unload takes them down in roughly reverse order. A new button, whether
 * created or read from a file, goes into m_buttons, into the container and to AddButtonBar, which
 * binds a bar to the button's own fields. Edits therefore land directly in the button, and Update
 * or ApplyState then passes them through its setters. Because the bars hold raw pointers into the
 * buttons, RemoveButtons deletes the bars first.
 */
#include "Editor/GuiLayoutEditor.h"

#include <cstdio>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/World.h"
#include "Platform/TweakBar/AntTweakBar.h"
#include "Platform/Win32/Path.h"

namespace
{
// The "Type" value LoadLayout accepts; elements with another value are skipped.
constexpr int kPushButton = 1;

// Typing in a bar changes just the stored file names; this hands them to the button's setters.
// state is 0 for up, 1 for over and anything else for down, but it also indexes three-element
// arrays, so it must stay within 0 to 2.
void ApplyState(teGuiButton* button, int state)
{
    std::string* texture[] = {button->GetUpTextureFilePtr(), button->GetOverTextureFilePtr(),
                              button->GetDownTextureFilePtr()};
    std::string* sound[] = {button->GetUpSoundFilePtr(), button->GetOverSoundFilePtr(), button->GetDownSoundFilePtr()};
    std::string* shader[] = {button->GetUpShaderFilePtr(), button->GetOverShaderFilePtr(),
                             button->GetDownShaderFilePtr()};
    // The wide copies are made before any setter runs, so a setter that rewrites the button's
    // stored name cannot change the text it is being given.
    const std::wstring t = teStringToWString(*texture[state]);
    const std::wstring s = teStringToWString(*sound[state]);
    const std::wstring h = teStringToWString(*shader[state]);
    if (state == 0)
    {
        button->SetUpTexture(t.c_str(), 0);
        button->SetUpSound(s.c_str());
        button->SetUpShader(h.c_str());
    }
    else if (state == 1)
    {
        button->SetOverTexture(t.c_str(), 0);
        button->SetOverSound(s.c_str());
        button->SetOverShader(h.c_str());
    }
    else
    {
        button->SetDownTexture(t.c_str(), 0);
        button->SetDownSound(s.c_str());
        button->SetDownShader(h.c_str());
    }
}

/// The layout file of a typed name, or "" (console error) when it would leave the game folder.
std::string LayoutFile(const std::string& name, const char* what)
{
    // The extension is always appended: "menu" gives "menu.xml", and a typed "menu.xml" gives
    // "menu.xml.xml".
    const std::string file = name + ".xml";
    // The emptiness test looks at name, because file holds at least ".xml" by now. For the same
    // reason an empty return value can only mean refusal.
    if (name.empty() || !WinIsConfinedPath(file))
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} GUI layout <{f=10;}%s{end}> not %s: the name must be a "
                                    L"file inside the game folder",
                                    teStringToWString(file).c_str(), teStringToWString(what).c_str());
        return "";
    }
    return file;
}
} // namespace

teGameStateGuiEditor& teGameStateGuiEditor::Get()
{
    // Built on the first call and kept at one address until the program exits, which the bars rely
    // on: they store this and pointers to its members.
    static teGameStateGuiEditor editor;
    return editor;
}

void teGameStateGuiEditor::Load()
{
    if (teGetDevice() && TwInit(TW_OPENGL, nullptr))
    {
        // Remembers that TwInit succeeded, so that Draw and Unload call TwDraw and TwTerminate
        // only in that case.
        m_startedTweakBars = true;
        if (WindowManager* window = teGetWindowManager())
        {
            const RECT rect = window->GetScreenRect();
            TwWindowSize(rect.right - rect.left, rect.bottom - rect.top);
        }
    }
    TwDefine(" GLOBAL iconalign=horizontal ");
    GameCore* core = teGetGameCore();
    if (core)
    {
        // The world goes on before the container, and Unload pops them the other way round.
        core->PushWorld(new teWorld);
        m_container = core->PushGuiContainer();
        m_camera = new teBasicCamera(CT_BASIC);
        m_camera->SetAspectRatio(CAR_16_TO_9, 0.f);
        m_camera->SetPositionY(1.f, false);
        m_camera->SetRotationX(-1.5707964f, true);
        m_camera->Update(0.f);
        core->GetActiveWorld()->AddCamera(m_camera);
    }
    m_mainBar = TwNewBar("GUI Elements");
    // The bar keeps the address of m_elementCount and shows its current value, which Update
    // refreshes from the button list.
    TwAddVarRO(m_mainBar, "gObjects", TW_TYPE_INT32, &m_elementCount, "group=Information label='Number of Elements'");
    TwAddVarRW(m_mainBar, "gFilename", TW_TYPE_STDSTRING, &m_name, "group=General label='Name'");
    // AntTweakBar takes a plain function pointer, so the lambda captures nothing and gets the
    // editor back from the client data, here this.
    TwAddButton(
        m_mainBar, "createButton", [](void* self) { static_cast<teGameStateGuiEditor*>(self)->CreateButton(); }, this,
        "group=Create");
    TwAddVarRW(m_mainBar, "gSaveFilename", TW_TYPE_STDSTRING, &m_saveName, "group=Save label='File Name'");
    TwAddButton(
        m_mainBar, "saveGuiButton", [](void* self) { static_cast<teGameStateGuiEditor*>(self)->SaveLayout(); }, this,
        "group=Save label='Save Interface'");
    TwAddVarRW(m_mainBar, "gLoadFilename", TW_TYPE_STDSTRING, &m_loadName, "group=Load label='File Name'");
    TwAddButton(
        m_mainBar, "loadGuiButton", [](void* self) { static_cast<teGameStateGuiEditor*>(self)->LoadLayout(); }, this,
        "group=Load label='Load Interface'");
}

void teGameStateGuiEditor::Resume()
{
    // Points the renderer at this state's camera and at the active world, or at no world when
    // there is no game core.
    if (teRenderer* renderer = teGetRenderer())
    {
        renderer->SetCamera(m_camera);
        GameCore* core = teGetGameCore();
        renderer->SetWorld(core ? core->GetActiveWorld() : nullptr);
    }
}

void teGameStateGuiEditor::HandleInput()
{
    InputManager* input = teGetInputManager();
    if (input && input->IsKeyDown(TEK_ESCAPE))
        if (GameStateManager* states = teGetGameStateManager())
            states->PopState();
}

void teGameStateGuiEditor::Update(float)
{
    m_elementCount = static_cast<int>(m_buttons.size());
    // The position bars write X and Y straight into the button's fields. Feeding the values back
    // through SetPosition each frame lets the setter act on them.
    for (teGuiButton* button : m_buttons)
        button->SetPosition(button->GetX(), button->GetY());
}

void teGameStateGuiEditor::Draw()
{
    if (m_startedTweakBars)
        TwDraw();
}

void teGameStateGuiEditor::CreateButton()
{
    // Without a container there is nothing to hold the button; this is the case before Load and
    // again after Unload.
    if (!m_container)
        return;
    auto* button = new teGuiButton;
    button->Create(0, 0, 198, 60);
    button->SetUpTexture(L"Resources\\Gui\\accept_up.png", 0);
    button->SetDownTexture(L"Resources\\Gui\\accept_down.png", 0);
    button->SetOverTexture(L"Resources\\Gui\\accept_over.png", 0);
    m_buttons.push_back(button);
    m_container->Add(button);
    AddButtonBar(button);
}

void teGameStateGuiEditor::AddButtonBar(teGuiButton* button)
{
    // The id ties everything together: for id 7 the bar is "Button 7", the main bar's entry is
    // "Open Button 7" and the key in m_bars is 7. RemoveButtons rebuilds the entry's name from
    // that key, so both places must use the same format.
    const int id = button->GetID();
    char name[64];
    std::snprintf(name, sizeof name, "Button %i", id);
    TwBar* bar = TwNewBar(name);
    struct Slot
    {
        const char* name;
        std::string* (teGuiButton::*field)();
        const char* def;
    };
    // A row with a name binds a string field, and a row without one stands for the group's update
    // button. The groups must stay in the order up, over, down, since the state number is found by
    // counting the unnamed rows.
    const Slot strings[] = {
        {"uptex", &teGuiButton::GetUpTextureFilePtr, "group='Up' label='Texture'"},
        {"upsnd", &teGuiButton::GetUpSoundFilePtr, "group='Up' label='Sound'"},
        {"upshd", &teGuiButton::GetUpShaderFilePtr, "group='Up' label='Shader'"},
        {nullptr, nullptr, "group='Up' label='Update State'"},
        {"overtex", &teGuiButton::GetOverTextureFilePtr, "group='Over' label='Texture'"},
        {"oversnd", &teGuiButton::GetOverSoundFilePtr, "group='Over' label='Sound'"},
        {"overshd", &teGuiButton::GetOverShaderFilePtr, "group='Over' label='Shader'"},
        {nullptr, nullptr, "group='Over' label='Update State'"},
        {"downtex", &teGuiButton::GetDownTextureFilePtr, "group='Down' label='Texture'"},
        {"downsnd", &teGuiButton::GetDownSoundFilePtr, "group='Down' label='Sound'"},
        {"downshd", &teGuiButton::GetDownShaderFilePtr, "group='Down' label='Shader'"},
        {nullptr, nullptr, "group='Down' label='Update State'"},
    };
    const char* updates[] = {"upupdate", "overupdate", "downupdate"};
    // The client data slot is taken by the button, so the state is fixed in a separate function
    // for each of the three.
    const TwButtonCallback apply[] = {[](void* b) { ApplyState(static_cast<teGuiButton*>(b), 0); },
                                      [](void* b) { ApplyState(static_cast<teGuiButton*>(b), 1); },
                                      [](void* b) { ApplyState(static_cast<teGuiButton*>(b), 2); }};
    int state = 0;
    for (const Slot& slot : strings)
    {
        if (slot.name)
            TwAddVarRW(bar, slot.name, TW_TYPE_STDSTRING, (button->*slot.field)(), slot.def);
        else
        {
            // The fourth row uses state 0 ("upupdate"), the eighth state 1 and the twelfth state
            // 2.
            TwAddButton(bar, updates[state], apply[state], button, slot.def);
            ++state;
        }
    }
    TwAddVarRW(bar, "posX", TW_TYPE_FLOAT, button->GetXPtr(), "group=Position label='X'");
    TwAddVarRW(bar, "posY", TW_TYPE_FLOAT, button->GetYPtr(), "group=Position label='Y'");
    TwAddVarRW(bar, "rot", TW_TYPE_FLOAT, button->GetRotationPtr(), "group=Rotation label='Rotation' precision=3 step=0.001");
    TwAddVarRW(bar, "scaleX", TW_TYPE_FLOAT, button->GetScaleXPtr(), "group=Scale    label='X'        precision=2 step=0.01");
    TwAddVarRW(bar, "scaleY", TW_TYPE_FLOAT, button->GetScaleYPtr(), "group=Scale    label='Y'        precision=2 step=0.01");
    // The size goes through the button's setters; the layer binds the fields it reads back.
    TwAddVarRW(bar, "boundLeft", TW_TYPE_FLOAT, button->GetSizeXPtr(), "group=Bounds   label='Right'");
    TwAddVarRW(bar, "boundBottom", TW_TYPE_FLOAT, button->GetSizeYPtr(), "group=Bounds   label='Bottom'");
    char def[128];
    // Nests the three state groups under one heading; for id 7 the first text is "'Button 7'/'Up'
    // group='Appearance'". It comes after the variables because adding them is what creates the
    // groups.
    for (const char* group : {"Up", "Over", "Down"})
    {
        std::snprintf(def, sizeof def, "'%s'/'%s' group='Appearance'", name, group);
        TwDefine(def);
    }
    TwAddVarRW(bar, "tabStop", TW_TYPE_INT32, button->GetTabStopPtr(), "group=Behaviour label='Tab Stop'");
    for (const char* group : {"Bounds", "Position", "Rotation", "Scale"})
    {
        std::snprintf(def, sizeof def, "'%s'/%s group='Layout'", name, group);
        TwDefine(def);
    }
    m_bars[id] = bar;
    char open[64];
    std::snprintf(open, sizeof open, "Open Button %i", id);
    TwAddButton(
        m_mainBar, open,
        [](void* idField) {
            // The id is read through the pointer at the time of the click, so the button must
            // outlive this entry. RemoveButtons keeps to that by removing the entry before the
            // button.
            char text[64];
            std::snprintf(text, sizeof text, "'Button %i' iconified=false", *static_cast<int*>(idField));
            TwDefine(text);
        },
        button->GetIDPtr(), "group=Elements");
}

bool teGameStateGuiEditor::SaveLayout()
{
    const std::string file = LayoutFile(m_saveName, "saved");
    if (file.empty())
        return false;
    // File errors arrive as thrown text. EndWrite is inside the block too, so a failure while
    // finishing the file is also reported and returns false.
    try
    {
        teFileIO io;
        io.Create(file.c_str());
        for (teGuiButton* button : m_buttons)
        {
            // Opens the group that LoadLayout searches for. Buttons are written in list order, so
            // loading recreates them in the same order.
            io.BeginGroup("gui_element");
            button->Save(io);
        }
        io.EndWrite();
    }
    catch (const char* error)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} GUI layout <{f=10;}%s{end}> not saved: %s",
                                    teStringToWString(file).c_str(), teStringToWString(error).c_str());
        return false;
    }
    return true;
}

void teGameStateGuiEditor::RemoveButtons()
{
    // Bars and their main bar entries go before the buttons, because both hold pointers into them.
    // Unload must call this while m_mainBar and m_container are still set.
    for (auto& [id, bar] : m_bars)
    {
        TwDeleteBar(bar);
        char open[64];
        std::snprintf(open, sizeof open, "Open Button %i", id);
        if (m_mainBar)
            TwRemoveVar(m_mainBar, open);
    }
    m_bars.clear();
    for (teGuiButton* button : m_buttons)
        if (m_container)
            m_container->Remove(button);
    m_buttons.clear();
}

bool teGameStateGuiEditor::LoadLayout()
{
    const std::string file = LayoutFile(m_loadName, "loaded");
    if (file.empty() || !m_container)
        return false;
    teFileIO io;
    try
    {
        // Opening comes before RemoveButtons, so a missing or unreadable file leaves the current
        // layout on screen.
        io.Open(file.c_str());
    }
    catch (const char* error)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} GUI layout <{f=10;}%s{end}> not loaded: %s",
                                    teStringToWString(file).c_str(), teStringToWString(error).c_str());
        return false;
    }
    // The file replaces what is shown.
    RemoveButtons();
    try
    {
        while (io.FindGroup("gui_element"))
        {
            // Starts at a value that is not kPushButton, so an element whose type is left unset is
            // skipped.
            int type = 0;
            io.GetData("Type", type);
            if (type != kPushButton)
                continue;
            auto* button = new teGuiButton;
            // The button is loaded before its bar is made, so the bar's name and key come from the
            // id it has after reading.
            button->Load(io);
            m_buttons.push_back(button);
            m_container->Add(button);
            AddButtonBar(button);
        }
    }
    catch (const char* error)
    {
        // A failure here keeps what was already added: if the third button fails, the first two
        // stay and the function still returns true.
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} GUI layout <{f=10;}%s{end}> read only in part: %s",
                                    teStringToWString(file).c_str(), teStringToWString(error).c_str());
    }
    io.Close();
    return true;
}

void teGameStateGuiEditor::Unload()
{
    RemoveButtons();
    if (m_mainBar)
        TwDeleteBar(m_mainBar);
    m_mainBar = nullptr;
    if (GameCore* core = teGetGameCore())
    {
        // The buttons were taken out of the container above, so it is popped without them.
        core->PopGuiContainer();
        core->PopWorld();
    }
    // Cleared pointers make CreateButton and LoadLayout return early until Load runs again.
    m_container = nullptr;
    m_camera = nullptr;
    // Shuts the library down last, after the bars have been deleted, and clears the flag so that a
    // later Load starts afresh.
    if (m_startedTweakBars)
        TwTerminate();
    m_startedTweakBars = false;
}
