/*
 * Gives each editor test a fresh world with physics and drives the editor through simulated input.
 * Keys and mouse buttons are set through the input test seam, while mouse moves are posted as
 * window messages; Pump then delivers the messages and runs one frame. The editor, its records and
 * the palettes are reset both before and after a test, so nothing carries over. EditorLevel adds a
 * playing screen and a camera on top.
 */
#include "Tests/Editor/EditorWorld.h"

#include <filesystem>

#include "Editor/EditorPanel.h"
#include "Editor/Palettes.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Platform/Input/InputTestSeam.h"
#include "Vexil/GameplayController.h"

void EditorWorld::SetUp()
{
    GameFixture::SetUp();
    // A skip in the base SetUp returns only from that call, so it has to be checked again here.
    if (IsSkipped())
        return;
    namespace fs = std::filesystem;
    // The test works on its own copy, so changes made there leave the source tree alone.
    fs::copy(fs::path(TE_SOURCE_DIR) / "EditorFiles", fs::path(dir.Path()) / "EditorFiles",
             fs::copy_options::recursive);
    teResetPalettes();
    editor().SetActive(false);
    records().ClearAll();
    records().DropTemplate();
    world = new teWorld;
    core.PushWorld(world);
    world->CreatePhysicsWorld();
}

void EditorWorld::TearDown()
{
    records().ClearAll();
    records().DropTemplate();
    editor().SetActive(false);
    teResetPalettes();
    GameFixture::TearDown();
}

// The new world gets no level camera here; MakeLevelCamera adds one to the current world.
void EditorWorld::ReplaceWorld()
{
    core.PopWorld();
    world = new teWorld;
    core.PushWorld(world);
    world->CreatePhysicsWorld();
}

void EditorWorld::Settle()
{
    world->Update(0.f);
    world->CollectGarbage();
}

void EditorWorld::Pump()
{
    MSG message;
    // The null window takes messages for every window of this thread. The queue is emptied first,
    // so the frame already sees a posted mouse move.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Frame();
}

void EditorWorld::MoveTo(int x, int y)
{
    // The low word holds x and the high word y: (20, 30) packs to 30 * 65536 + 20 = 1966100. The
    // mask keeps a negative x from overwriting y.
    PostMessageW(teGetWindowManager()->GetHWND(), WM_MOUSEMOVE, 0, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)));
    Pump();
}

// Press and release each get a frame of their own, so a second Tap counts as a new press.
void EditorWorld::Tap(int key)
{
    InputTestSetKey(key, true);
    Pump();
    InputTestSetKey(key, false);
    Pump();
}

void EditorWorld::Click(int x, int y, int button)
{
    // The move has its own frame, so the cursor is in place before the button goes down.
    MoveTo(x, y);
    InputTestSetMouseButton(button, true);
    Pump();
    InputTestSetMouseButton(button, false);
    Pump();
}

bool EditorWorld::ButtonCentre(int role, int& x, int& y)
{
    for (const teEditorPanel::ButtonEntry& entry : editor().GetPanel()->GetButtons())
        if (entry.role == role)
        {
            // Corners 0 and 3 are diagonal opposites, so their midpoint is the centre: (20, 20)
            // and (170, 50) give (95, 35).
            const D3DXVECTOR2* bounds = entry.button->GetBounds();
            x = static_cast<int>((bounds[0].x + bounds[3].x) / 2.f);
            y = static_cast<int>((bounds[0].y + bounds[3].y) / 2.f);
            return true;
        }
    return false;
}

bool EditorWorld::ClickButton(int role)
{
    int x = 0, y = 0;
    if (!ButtonCentre(role, x, y))
        return false;
    Click(x, y);
    return true;
}

bool EditorWorld::InCategory(Entity* entity, int category) const
{
    for (Entity* listed : world->GetCategoryEntities(category))
        if (listed == entity)
            return true;
    return false;
}

void EditorPlayingScreen::HandleInput()
{
    LevelHandleInput();
}

void EditorLevel::SetUp()
{
    EditorWorld::SetUp();
    if (IsSkipped())
        return;
    teGetGameStateManager()->ChangeState(&m_screen);
    // Applied at once, so the screen is current before the first frame.
    teGetGameStateManager()->ApplyPendingChanges();
    MakeLevelCamera();
    // Drawn, the world's meshes' boxes follow their owners, which is what picking tests.
    teGetRenderer()->SetWorld(world);
}

void EditorLevel::MakeLevelCamera()
{
    levelCamera = new teBasicCamera(CT_BASIC);
    levelCamera->SetPosition(0.f, 0.f, 20.f);
    world->AddEntity(levelCamera, 11);
    levelCamera->Update(0.f);
    teGetRenderer()->GetScreenViewport()->SetCamera(levelCamera);
}

void EditorLevel::TearDown()
{
    // TearDown also runs after a skipped SetUp, hence the checks. Editor mode is left by its own
    // key while the screen and world still exist to handle it.
    if (!IsSkipped() && vxGameplayController::GetInstance().IsEditorActive())
        Tap(TEK_0);
    // The renderer lets go of the world before the base fixtures take it down.
    if (!IsSkipped())
        teGetRenderer()->SetWorld(nullptr);
    EditorWorld::TearDown();
}
