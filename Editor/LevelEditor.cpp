/*
 * Edits a level in place: every frame HandleInput runs a fixed chain of handlers, and the first
 * one that claims the frame ends the chain. The selected record in m_records is the data being
 * edited. A handler writes a new value into it and pushes the same value into the live entity,
 * light or rigid body, which is looked up by entity id each time. The record template holds what
 * the next click places. Enter builds the panel and swaps in an editor camera, and Leave undoes
 * the swap but keeps the panel for the next visit. Shutdown drops everything, so the next Enter
 * starts from the beginning.
 */
#include "Editor/LevelEditor.h"

#include <cmath>
#include <vector>

#include "Editor/Editor.h"
#include "Editor/EditorObject.h"
#include "Editor/Palettes.h"
#include "Editor/RecordFactory.h"
#include "Editor/SubEditors.h"
#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/MathHelpers.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Core/WindowsConsole.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/UseLine.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/DirectiveTrigger.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/Entities/TriggerKinds.h"
#include "Vexil/GameplayController.h"
#include "Vexil/Levels/LevelKit.h"

namespace
{
constexpr float kDeadZone = 0.00048875809f;
constexpr int kCameraCategory = 11;
constexpr int kComponentPhysics = 2;
constexpr int kComponentBezier = 16;
/// The groups and roles of the panel's buttons.
constexpr int kGroupObject = 13;
// These numbers must equal the positions of the names in FillDictionaries: ADD_OBJECT is the
// fifteenth name there, so 14, and ED_SAVE_BUTTON the nineteenth, so 18. A name inserted in the
// middle of that list shifts every role after it.
constexpr int kRoleAddObject = 14;
constexpr int kRoleParticleEditor = 15;
constexpr int kRoleObjectEditor = 16;
constexpr int kRoleComponentEditor = 17;
constexpr int kRoleSaveButton = 18;
constexpr int kTemporaryRows = 20;

// The limits themselves count as rest: a delta of exactly kDeadZone gives false.
bool Outside(float value) { return value > kDeadZone || value < -kDeadZone; }

InputManager* Input() { return teGetInputManager(); }
// Without an input manager this and the helpers below report keys and buttons as up and the deltas
// as zero, so the handlers need no null tests of their own.
bool Pressed(int key) { return Input() && Input()->IsKeyPressed(key); }
bool Held(int key) { return Input() && Input()->IsKeyDown(key); }
bool MousePressed(int button) { return Input() && Input()->IsMouseButtonPressed(button); }
bool MouseHeld(int button) { return Input() && Input()->IsMouseButtonDown(button); }
float DeltaX() { return Input() ? Input()->GetMouseDeltaX() : 0.f; }
float DeltaY() { return Input() ? Input()->GetMouseDeltaY() : 0.f; }
float DeltaZ() { return Input() ? Input()->GetMouseDeltaZ() : 0.f; }

// Zero without a game core, which turns every camera step scaled by it into no movement.
float FrameTime()
{
    GameCore* core = teGetGameCore();
    return core ? core->GetFrameTime() : 0.f;
}

teScreenViewport* Viewport()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetScreenViewport() : nullptr;
}

COORD Cursor()
{
    WindowManager* window = teGetWindowManager();
    return window ? window->GetMousePosition() : COORD{0, 0};
}

// A negative id, such as the -1 of an empty selection, gives null without asking the world.
// Entities are looked up again on each use, so a record whose entity has gone yields null and not
// a stale pointer.
Entity* Find(int id)
{
    teWorld* world = teWorld::GetActive();
    return world && id >= 0 ? world->FindEntity(id) : nullptr;
}

// Null also stands for "no physics component"; callers use that as the test for whether a body has
// to be kept in step with the entity.
teRigidBody* BodyOf(Entity* entity)
{
    if (!entity)
        return nullptr;
    auto* physics = dynamic_cast<tePhysicsComponent*>(entity->GetComponent(kComponentPhysics));
    return physics ? physics->GetBody() : nullptr;
}

/// The pieces of a shatterable prop that are still in the active world.
std::vector<Entity*> PiecesOf(Entity* object)
{
    // Ids whose entity can no longer be found are skipped, and an object that is no teShatter
    // gives an empty list, so callers can loop without testing.
    std::vector<Entity*> pieces;
    if (auto* shatter = dynamic_cast<teShatter*>(object))
        for (int id : shatter->GetPieces())
            if (Entity* piece = Find(id))
                pieces.push_back(piece);
    return pieces;
}

/// The debug volumes a selected object's meshes show: bit 0 the box, bit 1 the sphere.
constexpr unsigned kSelectionBounds = 3u;

/// The debug volume bits of the entity (when it is a mesh) and of every mesh of its model.
void SetMeshBounds(Entity* entity, unsigned bits)
{
    if (!entity)
        return;
    if (auto* mesh = dynamic_cast<teMesh*>(entity))
        mesh->SetDebugBounds(bits);
    auto* model = dynamic_cast<teModelComponent*>(entity->GetComponent(CT_MODEL));
    // An entity without a model component gives a count of 0, so the loop never touches the null
    // model.
    const int count = model ? model->GetChildCount() : 0;
    for (int i = 0; i < count; ++i)
        if (auto* mesh = dynamic_cast<teMesh*>(model->GetChild(static_cast<unsigned>(i))))
            mesh->SetDebugBounds(bits);
}

void ShowConsole()
{
    WindowManager* window = teGetWindowManager();
    if (teWindowsConsole* console = window ? window->GetConsole() : nullptr)
        if (!console->IsShown())
            console->Show();
}

/// The point light of a light record's object: the wrapped one of an editor proxy, or itself.
tePointLight* LightOf(Entity* entity)
{
    if (auto* proxy = dynamic_cast<EditorObject<tePointLight>*>(entity))
        return proxy->GetObject();
    return dynamic_cast<tePointLight*>(entity);
}
} // namespace

// Made on the first call and kept until the program ends, so the panel and m_firstEntry outlive
// each visit to the editor.
teLevelEditor& teLevelEditor::Get()
{
    static teLevelEditor editor;
    return editor;
}

// The position of a name is its number: "LIGHT" becomes 2, "OBJECT_EDITOR" 16. HandleButtons
// compares a clicked role with the kRole constants and stores other roles as TypeToPlace, which is
// compared with the TRK_ kinds, so the order of the list has to agree with both.
void teLevelEditor::FillDictionaries()
{
    static const char* const kNames[] = {"PICKABLE",       "PLATFORM",       "LIGHT",           "MARBLE",
                                         "TRIGGER",        "EFFECT",         "STATIC_OBJECT",   "PHYSICS_OBJECT",
                                         "SHATTER",        "PARTICLES",      "ENEMY",           "PLAYER",
                                         "BREAKABLE",      "OBJECT",         "ADD_OBJECT",      "PARTICLE_EDITOR",
                                         "OBJECT_EDITOR",  "COMPONENT_EDITOR", "ED_SAVE_BUTTON"};
    m_kinds.clear();
    for (int i = 0; i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i)
        m_kinds[kNames[i]] = i;
    m_buttonKeys = teButtonKeys();
}

// Needs m_buttonKeys and m_kinds, so FillDictionaries has to run first. Any earlier panel is
// replaced, not added to.
void teLevelEditor::LoadButtonFile()
{
    // Without a readable file (or with a wrong header) the editor works with an empty panel.
    m_panel = std::make_unique<teEditorPanel>();
    teReadButtonFile(L"EditorFiles\\Buttons.tup", *m_panel, m_buttonKeys, m_kinds, teButtonPlacement::ByGroup,
                     teEditorScreenWidth());
}

// Only the first entry, or the first after Shutdown, reads the button file and resets the
// template; later entries show the panel that Leave hid. The template itself is asked for on every
// entry because Leave drops it.
void teLevelEditor::Enter()
{
    m_active = true;
    m_records.MakeTemplate();
    if (m_firstEntry)
    {
        FillDictionaries();
        m_records.GetTemplate()->Reset();
        LoadButtonFile();
        // Shutdown sets m_firstEntry again, so the palettes have a test of their own and are not
        // read a second time.
        if (!ArePalettesLoaded())
        {
            LoadStaticPalette();
            LoadPhysicsPalette();
            LoadShatterPalette();
        }
    }
    if (!m_panel)
        m_panel = std::make_unique<teEditorPanel>();
    m_panel->ShowAll();

    DropEditorCamera(true);
    teScreenViewport* viewport = Viewport();
    teWorld* world = teWorld::GetActive();
    if (viewport && world)
    {
        // The world keeps its cameras until it goes: the camera of an earlier entry into the same
        // world is taken again, otherwise a new one is made.
        teBasicCamera* camera = GetEditorCamera();
        if (!camera)
        {
            camera = new teBasicCamera(CT_BASIC);
            camera->SetAspectRatio(CAR_16_TO_9, 0.f);
            camera->SetFarPlane(800.f);
            camera->SetNearPlane(0.1f);
            world->AddEntity(camera, kCameraCategory);
        }
        camera->SetRotation(0.f, 0.f, 0.f);
        // The editor's view opens where the level's camera stood, but with its rotation set to
        // zero.
        if (teBasicCamera* current = viewport->GetCamera())
            camera->SetPosition(*current->GetPosition());
        camera->Update(0.f);
        // The level's camera has to be read before SetCamera replaces it; DropEditorCamera hands
        // it back to the viewport later.
        m_savedCamera = viewport->GetCamera();
        m_editorCamera = camera;
        // The id and the world are kept beside the pointer so that GetEditorCamera can tell
        // whether the camera still exists without following the pointer.
        m_editorCameraId = camera->GetId();
        m_cameraWorld = world;
        viewport->SetCamera(camera);
    }
    Select(-1);
    m_firstEntry = false;

    // The panel receives the label, while this pointer is kept for changing its text; Shutdown
    // clears the pointer together with the panel.
    m_typeLabel = new teGuiLabel;
    m_typeLabel->SetColor(255, 255, 255, 255);
    m_typeLabel->SetFontSize(30);
    m_typeLabel->ResetFont();
    m_typeLabel->SetRect(8, 200, 720, 30);
    m_panel->AddOwnLabel(m_typeLabel);
    RefreshTypeLabel();
}

// Gives the stored camera only when the active world is the one it was added to and that world
// still finds the same object under its id. Until then the pointer is merely compared, so a camera
// destroyed with its world is never followed.
teBasicCamera* teLevelEditor::GetEditorCamera() const
{
    teWorld* world = teWorld::GetActive();
    if (!m_editorCamera || world != m_cameraWorld || !world)
        return nullptr;
    for (Entity* camera : {world->FindEntity(m_editorCameraId)})
        if (camera == m_editorCamera)
            return m_editorCamera;
    return nullptr;
}

// With restore set, the level's camera goes back into the viewport. Call it while the camera's
// world is still active, since otherwise there is nothing to remove and only the fields are
// cleared.
void teLevelEditor::DropEditorCamera(bool restore)
{
    if (teBasicCamera* camera = GetEditorCamera())
    {
        teScreenViewport* viewport = Viewport();
        // Restored only while the viewport still shows the editor camera, so a camera that
        // something else has set in the meantime stays. This comes before RemoveEntity so that the
        // viewport is not left showing a removed camera.
        if (restore && viewport && viewport->GetCamera() == camera)
            viewport->SetCamera(m_savedCamera);
        // The pointer, id and world stay set on this path; GetEditorCamera checks them against the
        // world again at the next use.
        m_cameraWorld->RemoveEntity(m_editorCameraId);
    }
    else
    {
        // A camera of a world that has gone went with it, and so did the level camera it replaced.
        m_editorCamera = nullptr;
        m_cameraWorld = nullptr;
        m_editorCameraId = -1;
    }
    m_savedCamera = nullptr;
}

// The panel is hidden and not destroyed, and m_firstEntry stays false, so coming back does not
// read the files again.
void teLevelEditor::Leave()
{
    m_active = false;
    DropEditorCamera(true);
    m_records.DropTemplate();
    // Besides emptying the selection this switches off the debug volumes on the meshes that were
    // selected.
    Select(-1);
    if (m_panel)
    {
        m_panel->RemoveTemporaryLabels();
        m_panel->HideAll();
    }
    teComponentEditor::Get().Close();
    teParticleEditor::Get().Close();
    teObjectEditor::Get().Disable();
    if (m_typeLabel)
        m_typeLabel->Hide();
    // Ends any drag that was under way, so the next visit does not begin by finalizing a body for
    // a button released long ago.
    m_dragIdle = true;
    m_spaceHeld = false;
    m_valueLabelsRecord = -1;
}

void teLevelEditor::Update(float dt)
{
    if (!m_active || !m_panel)
        return;
    m_panel->Refresh();
    m_panel->Update(dt);
}

void teLevelEditor::DrawPanel()
{
    if (m_active && m_panel)
        m_panel->Render();
}

void teLevelEditor::Shutdown()
{
    DropEditorCamera(true);
    // Done before the records are cleared, while the selected entity can still be found and its
    // debug volumes turned off.
    Select(-1);
    // The records name objects of worlds that are going: forget them and their markers now.
    m_records.ClearAll();
    m_panel.reset();
    m_typeLabel = nullptr;
    m_records.DropTemplate();
    m_active = false;
    // With the panel gone, the next Enter has to build the dictionaries and the panel from the
    // start.
    m_firstEntry = true;
}

void teLevelEditor::RefreshTypeLabel()
{
    const teLevelRecord* templ = m_records.GetTemplate();
    if (m_typeLabel)
        m_typeLabel->SetText(L"Object Type: %d", templ ? templ->Type : 0);
}

// Finds where the ray through a screen pixel meets the plane z = 0. With the ray origin at z = -20
// and direction (0.1, 0, 0.5), t is 40 and the point lies 4 units along x from the origin. The
// point may have been written even when the result is false, so use it only on true.
bool teLevelEditor::GroundPoint(int x, int y, D3DXVECTOR3& point) const
{
    teScreenViewport* viewport = Viewport();
    teBasicCamera* camera = viewport ? viewport->GetCamera() : nullptr;
    WindowManager* window = teGetWindowManager();
    if (!camera || !window)
        return false;
    const RECT rect = window->GetScreenRect();
    teRay ray;
    teScreenToWorldRay(static_cast<float>(x), static_cast<float>(y), static_cast<float>(rect.right - rect.left),
                       static_cast<float>(rect.bottom - rect.top), *camera->GetProjectionMatrix(),
                       *camera->GetViewMatrix(), ray);
    // A ray parallel to the plane never meets it, and the division below would be by zero.
    if (ray.direction.z == 0.f)
        return false;
    const float t = -(ray.origin.z / ray.direction.z);
    if (t < 0.f)
        return false; // the plane is behind the camera
    point = D3DXVECTOR3(ray.origin.x + t * ray.direction.x, ray.origin.y + t * ray.direction.y, 0.f);
    // An almost parallel ray can make t so large that the products overflow; such a point is
    // refused.
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// True says that the pixel had a ground point and PlaceTemplate was called, not that an object
// came of it.
bool teLevelEditor::PlaceAtMouse(int x, int y)
{
    D3DXVECTOR3 point;
    if (!GroundPoint(x, y, point))
        return false;
    PlaceTemplate(point);
    return true;
}

// ---- The input chain ---------------------------------------------------------------------------

void teLevelEditor::HandleInput()
{
    if (!m_active)
        return;
    RunInputChain();
    // Loading, respawning and clearing drop the selection inside the records.
    ShowSelectionBounds();
}

// The order decides who gets an ambiguous input, as || stops at the first true. With an object
// selected, left Ctrl and a left click add a path point, and HandleMouseEdit never sees that
// click. Moving a handler changes which gesture wins.
void teLevelEditor::RunInputChain()
{
    if (HandleFileKeys() || HandlePathKeys() || HandleSubEditorKeys() || HandleButtons() || HandleTypeKeys() ||
        HandleMouseEdit() || HandleCameraInput())
        return;
    // While either of these editors is on, clicks neither place nor delete objects.
    if (teParticleEditor::Get().IsActive() || teObjectEditor::Get().IsEnabled())
        return;
    if (teComponentEditor::Get().IsOpen())
        teComponentEditor::Get().HandleInput();
    else
        HandlePlacementClick();
}

bool teLevelEditor::HandleFileKeys()
{
    WindowManager* window = teGetWindowManager();
    teWindowsConsole* console = window ? window->GetConsole() : nullptr;
    // The click that closes the console is used up here, so it does not also select or place
    // something behind it.
    if (console && console->IsShown() && MousePressed(TEM_LEFT))
    {
        console->Hide();
        return true;
    }
    // Does not claim the frame: the handlers after it still run, and they find the selection
    // already dropped.
    if (Pressed(TEK_RETURN))
        RespawnAll();
    if (!Held(TEK_LCONTROL) && !Held(TEK_RCONTROL))
        return false;
    if (Pressed(TEK_S))
    {
        QuickSave(m_records.GetCurrentPath());
        return true;
    }
    // Claimed with Ctrl held, so the L that loads never reaches the lock toggle in
    // HandleMouseEdit.
    if (Pressed(TEK_L))
    {
        QuickLoad(m_records.GetCurrentPath(), false);
        return true;
    }
    return false;
}

// Only the left Ctrl key counts here, whereas the file keys take either. A right click removes a
// path whether or not anything is selected; adding a point needs a selection.
bool teLevelEditor::HandlePathKeys()
{
    if (!Held(TEK_LCONTROL))
        return false;
    const COORD cursor = Cursor();
    if (MousePressed(TEM_RIGHT))
    {
        RemovePathAt(cursor.X, cursor.Y);
        return true;
    }
    if (!Selected())
        return false;
    if (MousePressed(TEM_LEFT))
        AddPathPointAt(cursor.X, cursor.Y);
    // With a selection the frame is claimed even without a click, so holding Ctrl suspends
    // dragging, the sub-editor keys and camera movement. Without one the chain goes on and a left
    // click works as usual.
    return true;
}

// Q and W each switch one editor on and the other off, so the component editor and the object
// editor are not both left on by these keys.
bool teLevelEditor::HandleSubEditorKeys()
{
    if (Pressed(TEK_Q))
    {
        teObjectEditor::Get().Enable();
        teComponentEditor::Get().Close();
        return true;
    }
    if (Pressed(TEK_W))
    {
        teComponentEditor::Get().Open();
        teObjectEditor::Get().Disable();
        return true;
    }
    if (Pressed(TEK_ESCAPE))
    {
        teComponentEditor::Get().Close();
        teObjectEditor::Get().Disable();
        return true;
    }
    return false;
}

bool teLevelEditor::HandleButtons()
{
    if (!MousePressed(TEM_LEFT) || !m_panel || !m_panel->IsMouseOverButton())
        return false;
    // Taken before Select(-1) empties the selection, because the particle editor needs the object
    // that was selected when its button was clicked.
    Entity* before = SelectedObject();
    Select(-1);
    const int role = m_panel->GetClickedRole();
    teLevelRecord* templ = m_records.GetTemplate();
    switch (role)
    {
    case kRoleAddObject:
        teComponentEditor::Get().Close();
        teParticleEditor::Get().Close();
        teObjectEditor::Get().Disable();
        m_panel->ShowAll();
        return true;
    case kRoleParticleEditor:
        // With nothing selected, or no emitter to take, nothing opens, but the click is still
        // claimed and so cannot place an object.
        if (before && teParticleEditor::Get().TakeEmitterOf(before))
        {
            if (tePlayer* player = GetPlayerEntity())
                player->MorphToLightSphere();
            teComponentEditor::Get().Close();
            teObjectEditor::Get().Disable();
            teParticleEditor::Get().Open();
            m_panel->HideGroup(kRoleAddObject);
            if (templ)
                templ->TypeToPlace = TRK_NONE;
        }
        return true;
    case kRoleObjectEditor:
        teComponentEditor::Get().Close();
        teObjectEditor::Get().Enable();
        teParticleEditor::Get().Close();
        m_panel->HideGroup(kRoleAddObject);
        // TRK_NONE stops both placement clicks and the variant keys until a kind is chosen again.
        if (templ)
            templ->TypeToPlace = TRK_NONE;
        return true;
    case kRoleComponentEditor:
        teComponentEditor::Get().Open();
        teObjectEditor::Get().Disable();
        teParticleEditor::Get().Close();
        m_panel->HideGroup(kGroupObject);
        if (templ)
            templ->TypeToPlace = TRK_NONE;
        return true;
    // Leaves the switch without returning, so the template below takes this role too; what was
    // chosen before is no longer placed by the next click.
    case kRoleSaveButton:
        ShowConsole();
        break;
    default:
        break;
    }
    // Any other role chooses what the next click places (a role that is no kind places nothing).
    if (templ)
    {
        templ->TypeToPlace = role;
        // The number of variants differs from kind to kind, so a variant kept from the previous
        // kind could be out of range.
        templ->Type = 0;
    }
    return true;
}

// Steps the template's variant round in a ring. With 3 variants, period goes 0, 1, 2, 0 and comma
// goes from 0 to 2. With a count of 0 both keys leave it at 0. If both are pressed in one frame,
// period wins.
bool teLevelEditor::HandleTypeKeys()
{
    teLevelRecord* templ = m_records.GetTemplate();
    if (!templ || templ->TypeToPlace == TRK_NONE)
        return false;
    const int count = GetVariantCount(templ->TypeToPlace);
    if (Pressed(TEK_PERIOD))
    {
        templ->Type += 1;
        if (templ->Type >= count)
            templ->Type = 0;
    }
    else if (Pressed(TEK_COMMA))
    {
        templ->Type -= 1;
        if (templ->Type < 0)
            templ->Type = count > 0 ? count - 1 : 0;
    }
    else
        return false;
    RefreshTypeLabel();
    return true;
}

bool teLevelEditor::HandleCameraInput()
{
    teScreenViewport* viewport = Viewport();
    teBasicCamera* camera = GetEditorCamera();
    // Only a camera that is actually on screen is moved. The gestures are still claimed without
    // one, so they do not fall through to placement.
    if (camera && (!viewport || viewport->GetCamera() != camera))
        camera = nullptr;
    const float t = FrameTime();
    const float dx = DeltaX();
    const float dy = DeltaY();
    if (Held(TEK_LALT) && MouseHeld(TEM_MIDDLE))
    {
        // The sign is turned for x and kept for y: a delta of 10 in a frame time of 0.02 gives -4
        // for x, while the same delta gives +4 for y.
        if (camera && Outside(dx))
            camera->SetPositionX(-20.f * dx * t, false);
        if (camera && Outside(dy))
            camera->SetPositionY(20.f * dy * t, false);
        return true;
    }
    if (Held(TEK_LALT) && MouseHeld(TEM_RIGHT))
    {
        if (camera && Outside(dy))
            camera->SetPositionZ(-35.f * dy * t, false);
        return true;
    }
    // The wheel reaches this point only when HandleMouseEdit has not claimed the frame; during a
    // drag it changes the object's height or values instead.
    const float dz = DeltaZ();
    if (!Outside(dz))
        return false;
    if (camera)
        camera->SetPositionZ(-20.f * dz * t, false);
    return true;
}

// The last step of the chain, so its result is not used. A left press that grabbed an unlocked
// object was claimed by HandleMouseEdit and does not get here.
bool teLevelEditor::HandlePlacementClick()
{
    const COORD cursor = Cursor();
    const bool overPanel = m_panel && m_panel->IsMouseOverButton();
    if (MousePressed(TEM_LEFT))
    {
        const teLevelRecord* templ = m_records.GetTemplate();
        if (overPanel || !templ || templ->TypeToPlace == TRK_NONE)
        {
            Select(-1);
            return false;
        }
        PlaceAtMouse(cursor.X, cursor.Y);
    }
    if (MousePressed(TEM_RIGHT))
    {
        if (overPanel)
        {
            Select(-1);
            return false;
        }
        DeleteAt(cursor.X, cursor.Y);
    }
    return false;
}

// ---- Mouse editing -----------------------------------------------------------------------------

Entity* teLevelEditor::SelectedObject() const
{
    return Find(m_records.GetSelection());
}

// Entities without a record, which the editor does not manage, cannot be selected; hitting one
// empties the selection just as hitting nothing does.
bool teLevelEditor::SelectByEntity(int id)
{
    if (id >= 0 && m_records.FindByEntity(id))
    {
        Select(id);
        return true;
    }
    Select(-1);
    return false;
}

// Narrows the world's pick for objects that stand through the plane z = 0: the ground point under
// the cursor must also lie within the box in x and y. For a box from -1 to 1 on both axes, a click
// whose ground point is (1.5, 0) gives -1 even if the ray hit the object's side. Other objects,
// and rays without a ground point, keep the plain pick.
int teLevelEditor::PickAt(int x, int y) const
{
    teWorld* world = teWorld::GetActive();
    const int id = world ? world->PickEntity(x, y) : -1;
    Entity* picked = Find(id);
    D3DXVECTOR3 boxMin, boxMax, point;
    if (picked && picked->GetPickBox(&boxMin, &boxMax) && boxMin.z <= 0.f && boxMax.z >= 0.f && GroundPoint(x, y, point) &&
        (point.x < boxMin.x || point.x > boxMax.x || point.y < boxMin.y || point.y > boxMax.y))
        return -1;
    return id;
}

bool teLevelEditor::SelectAt(int x, int y)
{
    if (!SelectByEntity(PickAt(x, y)))
        return false;
    GrabSelected(x, y);
    return true;
}

// Remembers how far the object's origin is from the point that was grabbed, so it does not jump to
// the cursor. A record at (10, 5) grabbed at (9.5, 5.25) gives (0.5, -0.25), which MoveSelected
// adds to every later ground point.
void teLevelEditor::GrabSelected(int x, int y)
{
    const teLevelRecord* record = Selected();
    D3DXVECTOR3 point;
    m_grabOffset = D3DXVECTOR2(0.f, 0.f);
    if (record && GroundPoint(x, y, point))
        m_grabOffset = D3DXVECTOR2(record->Pos.x - point.x, record->Pos.y - point.y);
}

void teLevelEditor::Select(int id)
{
    m_records.Select(id);
    ShowSelectionBounds();
}

// Compares the selection with the one whose volumes are shown and acts only on a change. It can
// therefore run every frame and also catches selections that the records dropped themselves. A
// previous entity that has gone is simply not found.
void teLevelEditor::ShowSelectionBounds()
{
    const int selection = m_records.GetSelection();
    if (selection == m_boundsShown)
        return;
    SetMeshBounds(Find(m_boundsShown), 0u);
    SetMeshBounds(Find(selection), kSelectionBounds);
    m_boundsShown = selection;
}

// Runs in three phases: a press selects, holding the button edits, and letting go finishes the
// body and removes the value labels. It claims the frame only while an edit is being made.
bool teLevelEditor::HandleMouseEdit()
{
    const COORD cursor = Cursor();
    if (MousePressed(TEM_LEFT))
        SelectAt(cursor.X, cursor.Y);
    // Fetched after SelectAt, because the press may just have changed or emptied the selection.
    teLevelRecord* record = Selected();
    if (record && MouseHeld(TEM_LEFT))
    {
        if (m_panel && m_panel->IsMouseOverButton())
        {
            Select(-1);
            return false;
        }
        // Marks that an edit has begun; the first frame after release sees it and finalizes the
        // body once, not every idle frame.
        m_dragIdle = false;
        Entity* object = SelectedObject();
        // Pressing L during a drag toggles the lock and lets go of the object, so the same drag
        // does not move it any further.
        if (Pressed(TEK_L) && object)
        {
            object->SetLocked(!object->IsLocked());
            Select(-1);
            return false;
        }
        if (object && object->IsLocked())
        {
            // Holding L while clicking a locked object unlocks it and editing carries on; without
            // L the object is let go at once.
            if (Held(TEK_L))
                object->SetLocked(false);
            if (object->IsLocked())
            {
                Select(-1);
                return false;
            }
        }
        const float dx = DeltaX();
        const float dy = DeltaY();
        const float dz = DeltaZ();
        // Alt is tested before Space because Alt with Space picks the second set of values; tested
        // the other way round, Space would rotate the object instead.
        if (Held(TEK_LALT))
        {
            m_spaceHeld = Held(TEK_SPACE);
            EditValues(dy, dx, dz, m_spaceHeld);
            return true;
        }
        if (Held(TEK_LSHIFT))
        {
            ScaleSelected(dx, dy, dz);
            return true;
        }
        if (Held(TEK_SPACE))
        {
            RotateSelected(dy, dx, dz);
            return true;
        }
        // Only the record's height changes here; MoveSelected below carries it to the body and the
        // entity. R comes after the wheel, so it wins when both happen in one frame.
        if (Outside(dz))
            record->Pos.z += FrameTime() * dz;
        if (Pressed(TEK_R))
            record->Pos.z = 0.f;
        MoveSelected(cursor.X, cursor.Y);
        return true;
    }
    // The button is held but nothing is selected. This is not a release, so the end-of-drag work
    // below has to wait.
    if (MouseHeld(TEM_LEFT))
        return false;
    // Shatterable props are left out because ScaleSelected already finalizes each piece's body as
    // it goes.
    if (!m_dragIdle && record && record->TypeToPlace != TRK_SHATTER)
        if (teRigidBody* body = BodyOf(SelectedObject()))
            body->Finalize();
    m_dragIdle = true;
    m_spaceHeld = false;
    if (m_panel && m_valueLabelsRecord != -1)
        m_panel->RemoveTemporaryLabels();
    m_valueLabelsRecord = -1;
    return false;
}

void teLevelEditor::MoveSelected(int x, int y)
{
    teLevelRecord* record = Selected();
    D3DXVECTOR3 point;
    if (!record || !GroundPoint(x, y, point))
        return;
    record->Pos.x = point.x + m_grabOffset.x;
    record->Pos.y = point.y + m_grabOffset.y;
    Entity* object = SelectedObject();
    if (!object)
        return;
    if (teRigidBody* body = BodyOf(object))
    {
        // The two-dimensional call sets only x and y; the whole record position, height included,
        // is written next, and the transform is refreshed last so that it sees both.
        body->SetPosition(D3DXVECTOR2(record->Pos.x, record->Pos.y));
        body->position = record->Pos;
        body->UpdateTransform();
    }
    // Physics is paused while editing: the object is placed at once as well.
    object->SetPosition(record->Pos);
    if (record->TypeToPlace != TRK_SHATTER)
        return;
    // The pieces of a shatterable prop go with it.
    const D3DXVECTOR3 at = *object->GetPosition();
    for (Entity* piece : PiecesOf(object))
    {
        if (teRigidBody* body = BodyOf(piece))
        {
            body->SetPosition(D3DXVECTOR2(at.x, at.y));
            body->position = at;
            body->UpdateTransform();
        }
        piece->SetPosition(at);
    }
}

void teLevelEditor::ScaleSelected(float a, float b, float c)
{
    teLevelRecord* record = Selected();
    Entity* object = SelectedObject();
    if (!record || !object)
        return;
    if (record->TypeToPlace == TRK_SHATTER)
    {
        // A shatterable prop is its pieces: each is scaled, its outline with it, and finished.
        for (Entity* piece : PiecesOf(object))
        {
            const D3DXVECTOR3 scale = *piece->GetScale();
            piece->SetScale(scale.x + 0.002f * a, scale.y + 0.002f * b, scale.z + 0.002f * c);
            // The record has one scale for the whole prop, so after the loop it holds that of the
            // last piece.
            record->Scale = *piece->GetScale();
            if (teRigidBody* body = BodyOf(piece))
            {
                if (auto* polygon = dynamic_cast<teShapePolygon*>(body->shape))
                    polygon->SetScale(piece->GetScale()->x, piece->GetScale()->y);
                body->Finalize();
            }
        }
        return;
    }
    const D3DXVECTOR3 scale = *object->GetScale();
    object->SetScale(scale.x + 0.002f * a, scale.y + 0.002f * b, scale.z + 0.002f * c);
    // Only polygon outlines follow the scale; other shapes stay as they are. The body is finalized
    // when the mouse button is released, not here.
    if (teRigidBody* body = BodyOf(object))
        if (auto* polygon = dynamic_cast<teShapePolygon*>(body->shape))
            polygon->SetScale(object->GetScale()->x, object->GetScale()->y);
    record->Scale = *object->GetScale();
}

// An object with a body turns about z alone, and the new angle is copied into the body's state so
// that the two agree. One without a body turns about all three axes. A delta of 100 adds 0.1 about
// z and 0.2 about x or y. Shatterable props are not turned.
void teLevelEditor::RotateSelected(float a, float b, float c)
{
    teLevelRecord* record = Selected();
    Entity* object = SelectedObject();
    if (!record || !object || record->TypeToPlace == TRK_SHATTER)
        return;
    const D3DXVECTOR3 rot = *object->GetRotation();
    if (teRigidBody* body = BodyOf(object))
    {
        object->SetRotation(rot.x, rot.y, rot.z + 0.001f * c);
        body->state[TE_STATE_ANGLE] = object->GetRotation()->z;
        body->UpdateTransform();
    }
    else
        object->SetRotation(rot.x + 0.002f * a, rot.y + 0.002f * b, rot.z + 0.001f * c);
    record->Rot = *object->GetRotation();
}

void teLevelEditor::ShowValueLabels()
{
    teLevelRecord* record = Selected();
    if (!record || !m_panel)
        return;
    m_panel->RemoveTemporaryLabels();
    // The two arrays pair up by index, so they must stay the same length and in the same order.
    // The labels are given the addresses of the record's fields, not copies of the values.
    float* bound[] = {&record->Val,        &record->ExtraOne.x, &record->ExtraOne.y, &record->ExtraOne.z,
                      &record->ExtraTwo.x, &record->ExtraTwo.y, &record->ExtraTwo.z};
    const wchar_t* formats[] = {L"Val %f",      L"extra1.x %f", L"extra1.y %f", L"extra1.z %f",
                                L"extra2.x %f", L"extra2.y %f", L"extra2.z %f"};
    const int width = teEditorScreenWidth();
    for (int i = 0; i < 7; ++i)
    {
        tePanelRect rect;
        // Rows fill downwards, then a new column starts to the left. On a screen 1280 wide the
        // first label is at (1030, 20) and the seventh at (1030, 230); a twenty-first would begin
        // the next column at x = 780.
        rect.x = width - 250 - 250 * (i / kTemporaryRows);
        rect.y = 20 + 35 * (i % kTemporaryRows);
        m_panel->AddLabel(rect, formats[i], bound[i]);
    }
}

// Turns mouse movement into the values that suit the selected kind of record. The callers' order
// is vertical, horizontal, wheel, which the locals below put back under their usual names. The
// flag second picks the other set of values for lights, enemy spawners and some triggers.
void teLevelEditor::EditValues(float a, float b, float c, bool second)
{
    teLevelRecord* record = Selected();
    if (!record)
        return;
    // Labels are rebuilt only when a different record is edited, not on every frame of the drag.
    if (m_valueLabelsRecord != record->EntityId)
    {
        ShowValueLabels();
        m_valueLabelsRecord = record->EntityId;
    }
    const float dx = b;
    const float dy = a;
    const float dz = c;
    Entity* object = SelectedObject();
    switch (record->TypeToPlace)
    {
    case TRK_LIGHT:
        if (tePointLight* light = LightOf(object))
        {
            if (!second)
            {
                const D3DXVECTOR3 colour = light->GetColor();
                // Steps from the light's present colour, and a channel that has fallen below zero
                // is put back to 0 on the next call. With 0.01 and a delta of -0.02 it becomes
                // -0.01, then 0 on the following call whatever the delta is.
                auto step = [](float& value, float current, float delta) { value = value >= 0.f ? current + delta : 0.f; };
                step(record->ExtraTwo.x, colour.x, 0.002f * dy);
                step(record->ExtraTwo.y, colour.y, 0.002f * dx);
                step(record->ExtraTwo.z, colour.z, 0.001f * dz);
                light->SetColor(record->ExtraTwo.x, record->ExtraTwo.y, record->ExtraTwo.z);
            }
            else
            {
                // Starts from the light's own intensity and radius, so the record takes on what
                // the light really has.
                record->Val = light->GetIntensity() + 0.002f * dx;
                record->ExtraOne.x = light->GetRadius() + 0.002f * dz;
                light->SetIntensity(record->Val);
                light->SetRadius(record->ExtraOne.x);
            }
        }
        break;
    case TRK_TRIGGER:
        EditTriggerValues(*record, object, dx, dy, dz, second);
        break;
    case TRK_EFFECT:
        // The record changes for every effect, but only a waterfall shows the new value at once.
        record->Val += 0.0001f * dz;
        if (auto* waterfall = dynamic_cast<teWaterfallObject*>(object))
            waterfall->SetIndexOfRefraction(record->Val);
        break;
    case TRK_ENEMY:
    {
        auto* trigger = dynamic_cast<teTrigger*>(object);
        if (record->Type != 1)
            break;
        if (!second)
        {
            // Truncation makes the budget move in whole steps: a wheel delta of 120 gives 1, and
            // anything under 100 gives 0.
            record->Val += std::trunc(0.01f * dz);
            if (trigger)
                trigger->SetSpawnBudget(static_cast<int>(std::trunc(record->Val)));
        }
        else
        {
            record->ExtraOne.x += 0.002f * dx;
            record->ExtraOne.y -= 0.002f * dy;
            // Keeps the spawn mode between 0 and 3: a step up from 3 stays at 3 and does not wrap
            // round.
            record->ExtraOne.z = std::fmin(3.f, std::fmax(0.f, record->ExtraOne.z + std::trunc(0.01f * dz)));
            if (trigger && trigger->GetSpawner())
                trigger->GetSpawner()->SetOffset(record->ExtraOne.x, record->ExtraOne.y);
            if (trigger)
                trigger->SetSpawnMode(static_cast<int>(std::trunc(record->ExtraOne.z)));
        }
        break;
    }
    default:
        break;
    }
}

void teLevelEditor::EditTriggerValues(teLevelRecord& record, Entity* object, float dx, float dy, float dz, bool second)
{
    switch (record.Type)
    {
    case 1:
        if (auto* bounce = dynamic_cast<teBounceBackTrigger*>(object))
        {
            // Starts from the trigger's own impulse; if the object is not this kind of trigger,
            // the record is left alone.
            const D3DXVECTOR2 impulse = bounce->GetImpulse();
            record.ExtraOne.x = impulse.x + 0.002f * dx;
            record.ExtraOne.y = impulse.y + 0.002f * dy;
            bounce->SetImpulse(D3DXVECTOR2(record.ExtraOne.x, record.ExtraOne.y));
        }
        break;
    case 2:
    case 3:
    case 6:
        // Three trigger types share the one value, and the casts find out which setting it drives.
        // The record is stepped even when none of them fits.
        record.Val += 0.0001f * dz;
        if (auto* gravity = dynamic_cast<teGravityTrigger*>(object))
            gravity->SetStrength(record.Val);
        else if (auto* slowMo = dynamic_cast<teSlowMoTrigger*>(object))
            slowMo->SetTimeScale(record.Val);
        else if (auto* directive = dynamic_cast<teDirectiveTrigger*>(object))
            directive->SetSpeed(record.Val);
        break;
    case 5:
    case 8:
        record.ExtraOne.x += 0.002f * dx;
        record.ExtraOne.y += 0.002f * dy;
        if (auto* magnetic = dynamic_cast<teMagneticTrigger*>(object))
            magnetic->SetForce(D3DXVECTOR2(record.ExtraOne.x, record.ExtraOne.y));
        else if (auto* door = dynamic_cast<teGhostDoorTrigger*>(object))
            door->SetImpulse(D3DXVECTOR2(record.ExtraOne.x, record.ExtraOne.y));
        break;
    case 7:
    {
        // The post-processor trigger's blends are set up by the factory; the values are kept in
        // the record and reach the trigger when the level is built again.
        D3DXVECTOR3& blend = second ? record.ExtraTwo : record.ExtraOne;
        // Vertical movement drives x and horizontal movement drives y, as with the light colours;
        // the wheel is twenty times finer.
        blend.x += 0.002f * dy;
        blend.y += 0.002f * dx;
        blend.z += 0.0001f * dz;
        break;
    }
    default:
        break;
    }
}

// Deletes through the selection, so only an entity with a record can go. A locked one is kept and
// is left selected.
void teLevelEditor::DeleteAt(int x, int y)
{
    if (!SelectByEntity(PickAt(x, y)))
        return;
    Entity* object = SelectedObject();
    if (object && object->IsLocked())
        return;
    // Copied out first, because the id is needed for both the world and the record search, and the
    // selection is emptied only at the end.
    const int id = m_records.GetSelection();
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(id);
    auto& list = m_records.GetRecords();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->EntityId == id)
        {
            if (it->Markers)
                it->Markers->Clear();
            list.erase(it);
            // The loop has to stop here: erase has made the iterator invalid, so advancing it
            // would be an error.
            break;
        }
    Select(-1);
}

// A path is kept in one of two places: a type 0 platform carries it as a component, while a type 6
// trigger is itself the line. Null means that this record takes no path points.
teUseLine* teLevelEditor::PathOf(const teLevelRecord& record, Entity* object)
{
    if (!object)
        return nullptr;
    if (record.TypeToPlace == TRK_PLATFORM && record.Type == 0)
        return dynamic_cast<teUseLine*>(object->GetComponent(kComponentBezier));
    if (record.TypeToPlace == TRK_TRIGGER && record.Type == 6)
        return dynamic_cast<teUseLine*>(object);
    return nullptr;
}

void teLevelEditor::RemovePathAt(int x, int y)
{
    // The path's point markers are what the click hits: the first record with a marker point
    // under the cursor loses its whole path.
    D3DXVECTOR3 point;
    if (!GroundPoint(x, y, point))
        return;
    for (teLevelRecord& record : m_records.GetRecords())
    {
        if (!record.Markers)
            continue;
        for (const D3DXVECTOR3& marker : record.Markers->GetPoints())
        {
            const float ddx = marker.x - point.x;
            const float ddy = marker.y - point.y;
            // Compares squares, so the hit radius is 1 unit: an offset of (0.6, 0.7) gives 0.85
            // and hits, while (0.8, 0.7) gives 1.13 and misses.
            if (ddx * ddx + ddy * ddy > 1.f)
                continue;
            // Destroys the list that the inner loop is walking, marker included, so nothing below
            // may use either and the function must return without another pass.
            record.Markers.reset();
            Entity* object = Find(record.EntityId);
            if (object)
            {
                if (auto* bezier = dynamic_cast<teUseLine*>(object->GetComponent(kComponentBezier)))
                    bezier->ClearPoints();
                else if (auto* own = dynamic_cast<teUseLine*>(object))
                    own->ClearPoints();
            }
            return;
        }
    }
}

void teLevelEditor::AddPathPointAt(int x, int y)
{
    teLevelRecord* record = Selected();
    D3DXVECTOR3 point;
    if (!record || !GroundPoint(x, y, point))
        return;
    teUseLine* line = PathOf(*record, SelectedObject());
    if (!line)
        return;
    // Marker drawings are made only with the first point; records without a path keep a null
    // pointer, which RemovePathAt skips.
    if (!record->Markers)
        record->Markers = std::make_unique<teEditorDraw>();
    line->AddPoint(point);
    if (line->GetPoints().empty())
        return;
    // The markers use the point as the line has stored it and not the clicked one, so the drawing
    // matches the real path.
    const D3DXVECTOR3 stored = line->GetPoints().back();
    record->Markers->AddPoint(stored);
    // The first point has nothing to be joined to; from the second on, each new point gets a line
    // from the one before.
    if (record->Markers->GetPoints().size() >= 2)
        record->Markers->AddLine(record->Markers->PreviousPoint(), stored);
}

// Hands the editor to the gameplay controller and the console as callbacks. Each one looks up its
// singleton when it is called, so connecting does not yet create the editor.
void teConnectLevelEditor()
{
    vxEditorCalls calls;
    calls.enter = [] {
        // The flag is set before Enter and cleared after Leave, so edit mode counts as on
        // throughout both calls.
        SetEditModeFlag();
        teLevelEditor::Get().Enter();
    };
    calls.leave = [] {
        teLevelEditor::Get().Leave();
        ClearEditModeFlag();
    };
    calls.handleInput = [] { teLevelEditor::Get().HandleInput(); };
    calls.clearRecords = [] { teEditor::Get().ClearRecords(); };
    vxGameplayController::SetEditorCalls(calls);

    teConsoleCommandHooks& console = teGetConsoleCommandHooks();
    console.editorSave = [](const std::wstring& path) { return teEditor::Get().SaveLevel(path); };
    console.editorLoad = [](const std::wstring& path) { return teEditor::Get().LoadLevel(path); };
}
