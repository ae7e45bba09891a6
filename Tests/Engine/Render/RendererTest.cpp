// The renderer's own logic against a recording device: render-state groups, the cached binds, the
// lost/reset registry and the reset that follows it, wireframe, the frame's order of calls and the
// letterbox of the final pass.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/ILostReset.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/World.h"
#include "FakeDevice.h"

namespace
{
/// Fake device objects: only their addresses matter to the renderer.
IDirect3DVertexBuffer9* FakeBuffer(uintptr_t n) { return reinterpret_cast<IDirect3DVertexBuffer9*>(n); }
IDirect3DBaseTexture9* FakeTexture(uintptr_t n) { return reinterpret_cast<IDirect3DBaseTexture9*>(n); }

// Gives each test a fresh 800 by 600 fake device and a renderer on top of it. The tests act on the
// renderer and then read the device's recorded calls, its state table or the renderer's getters.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake device makes no textures, so the render targets report their failure.
        teConsoleCapture(true);
        teSetRendererLinks(teDefaultRendererLinks());
        device.reset(new FakeDevice(800, 600));
        renderer.reset(new teRenderer(device.get()));
        // Construction itself talks to the device, so the log is emptied here and a test's call
        // counts start from zero.
        device->ClearLog();
    }

    void TearDown() override
    {
        renderer.reset();
        teSetRendererLinks(teDefaultRendererLinks());
        // Takes the text captured during the test and drops it before capture is switched off, so
        // it does not carry over into the next test.
        teConsoleTakeCaptured();
        teConsoleCapture(false);
    }

    // Declared before the renderer, so that even plain member destruction, which runs in reverse
    // order, would destroy the renderer while its device is still there.
    std::unique_ptr<FakeDevice> device;
    std::unique_ptr<teRenderer> renderer;
};

// --- Construction -----------------------------------------------------------------------------

TEST_F(RendererTest, ConstructionPublishesTheRendererWithItsOverlayCameraAndDefaults)
{
    EXPECT_EQ(teGetRenderer(), renderer.get());
    teBasicCamera* overlay = renderer->GetOverlayCamera();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(renderer->GetCurrentCamera(), overlay);
    EXPECT_EQ(overlay->GetCameraType(), CT_AIM);
    EXPECT_FLOAT_EQ(overlay->GetPosition()->z, -1.1f);
    EXPECT_FALSE(renderer->IsDeferredShading());
    EXPECT_FALSE(renderer->IsWireframe());
    EXPECT_EQ(renderer->GetLetterboxMode(), 2);
    EXPECT_EQ(renderer->GetBackBuffer(), &device->backBuffer);
    // The fake surface counts its references: exactly one is held while the renderer lives, and
    // the destruction test expects it to be given back.
    EXPECT_EQ(device->backBuffer.References(), 1u);
    const D3DVIEWPORT9& viewport = renderer->GetScreenViewport()->GetDeviceViewport();
    EXPECT_EQ(viewport.Width, 800u);
    EXPECT_EQ(viewport.Height, 600u);
    for (int slot = 0; slot < TSC_COUNT; ++slot)
        EXPECT_EQ(renderer->GetCachedId(static_cast<teStateCacheSlot>(slot)), 0);
}

TEST_F(RendererTest, DestructionReleasesTheBackBufferAndClearsThePublishedRenderer)
{
    renderer.reset();
    EXPECT_EQ(teGetRenderer(), nullptr);
    EXPECT_EQ(device->backBuffer.References(), 0u);
}

// --- Render-state groups ----------------------------------------------------------------------

TEST_F(RendererTest, PoppedGroupRestoresEveryStateItChangedAndOnlyThose)
{
    device->renderStates[D3DRS_ZENABLE] = 1;
    device->renderStates[D3DRS_CULLMODE] = D3DCULL_CW;
    device->renderStates[D3DRS_ALPHAREF] = 4;
    device->renderStates[D3DRS_LIGHTING] = 0;
    // A copy of the whole state table, so the later comparison also catches a pop that touches a
    // state the group never pushed, such as D3DRS_LIGHTING.
    const auto before = device->renderStates;

    // A group is opened with Begin, filled with Push, and closed with Commit, after which the
    // device must hold the new values. The matching Pop brings back the old ones.
    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_ZENABLE, 0);
    renderer->PushRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    renderer->PushRenderState(D3DRS_ALPHAREF, 200);
    renderer->CommitRenderStates();
    EXPECT_EQ(device->renderStates[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(device->renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(device->renderStates[D3DRS_ALPHAREF], 200u);
    EXPECT_EQ(renderer->GetRenderStateDepth(), 1u);

    // Cleared after the commit, so the three SetRenderState calls counted below belong to the pop
    // alone.
    device->ClearLog();
    renderer->PopRenderStates();
    EXPECT_EQ(device->renderStates, before);
    EXPECT_EQ(device->Calls("SetRenderState").size(), 3u) << "only the pushed states are set back";
    EXPECT_EQ(renderer->GetRenderStateDepth(), 0u);
}

// ZENABLE goes from 1 to 0 to 2 inside one group. The pop must give 1, so the second push may not
// replace the saved value with the intermediate 0.
TEST_F(RendererTest, StatePushedTwiceInOneGroupComesBackToItsValueBeforeTheGroup)
{
    device->renderStates[D3DRS_ZENABLE] = 1;
    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_ZENABLE, 0);
    renderer->PushRenderState(D3DRS_ZENABLE, 2);
    renderer->CommitRenderStates();
    renderer->PopRenderStates();
    EXPECT_EQ(device->renderStates[D3DRS_ZENABLE], 1u);
}

TEST_F(RendererTest, NestedGroupsPopLastInFirstOut)
{
    device->renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    device->renderStates[D3DRS_ZENABLE] = 1;

    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    renderer->CommitRenderStates();
    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
    renderer->PushRenderState(D3DRS_ZENABLE, 0);
    renderer->CommitRenderStates();

    // The inner pop returns the fill mode to WIREFRAME, the value the outer group set, and not to
    // the original SOLID. That one comes back with the second pop.
    renderer->PopRenderStates();
    EXPECT_EQ(device->renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_WIREFRAME));
    EXPECT_EQ(device->renderStates[D3DRS_ZENABLE], 1u);
    renderer->PopRenderStates();
    EXPECT_EQ(device->renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));

    device->ClearLog();
    renderer->PopRenderStates();
    EXPECT_TRUE(device->log.empty()) << "popping an empty stack does nothing";
}

// --- Cached binds -----------------------------------------------------------------------------

struct BindCase
{
    const char* name;
    // The name under which the fake device logs the call; the test counts the log entries that
    // match it.
    const char* deviceCall;
    // A plain function pointer, so the lambdas in the table cannot capture anything and receive
    // the renderer as an argument.
    void (*bind)(teRenderer&, int id);
    // Null for the two shader binds, which are tested without a slot invalidation of their own;
    // the expected totals then come out one lower.
    void (*invalidate)(teRenderer&);
};

// Each entry passes the same object pointer whatever the id, so a second device call for another
// id shows that the cache compares ids and not pointers. The vertex declaration is absent because
// it binds on every call and has its own test.
const BindCase kBindCases[] = {
    {"stream source", "SetStreamSource", [](teRenderer& r, int id) { r.SetStreamSource(FakeBuffer(0x10), 36, id); },
     [](teRenderer& r) { r.InvalidateStreamSource(); }},
    {"indices", "SetIndices",
     [](teRenderer& r, int id) { r.SetIndices(reinterpret_cast<IDirect3DIndexBuffer9*>(0x20), id); },
     [](teRenderer& r) { r.InvalidateIndices(); }},
    {"texture", "SetTexture", [](teRenderer& r, int id) { r.SetTexture(FakeTexture(0x30), 0, id, false); },
     [](teRenderer& r) { r.InvalidateTexture(); }},
    {"material", "SetMaterial", [](teRenderer& r, int id) { r.SetMaterial(nullptr, id, false); },
     [](teRenderer& r) { r.InvalidateMaterial(); }},
    {"pixel shader", "SetPixelShader",
     [](teRenderer& r, int id) { r.SetPixelShader(reinterpret_cast<IDirect3DPixelShader9*>(0x40), id); }, nullptr},
    {"vertex shader", "SetVertexShader",
     [](teRenderer& r, int id) { r.SetVertexShader(reinterpret_cast<IDirect3DVertexShader9*>(0x50), id); },
     nullptr},
};

TEST_F(RendererTest, CachedBindsSkipRepeatsUntilInvalidated)
{
    for (const BindCase& c : kBindCases)
    {
        SCOPED_TRACE(c.name);
        renderer->InvalidateStateCache();
        device->ClearLog();

        // The device calls add up as follows: ids 7, 7, 8 give 1, 1, 2. A slot invalidation
        // followed by 8 gives 3, and the full invalidation then gives 4, or 3 for an entry without
        // its own invalidation.
        c.bind(*renderer, 7);
        c.bind(*renderer, 7);
        EXPECT_EQ(device->Calls(c.deviceCall).size(), 1u) << "the same id binds once";
        c.bind(*renderer, 8);
        EXPECT_EQ(device->Calls(c.deviceCall).size(), 2u) << "another id binds";

        if (c.invalidate)
        {
            c.invalidate(*renderer);
            c.bind(*renderer, 8);
            EXPECT_EQ(device->Calls(c.deviceCall).size(), 3u) << "its own invalidation forces the next bind";
        }
        renderer->InvalidateStateCache();
        c.bind(*renderer, 8);
        EXPECT_EQ(device->Calls(c.deviceCall).size(), c.invalidate ? 4u : 3u)
            << "InvalidateStateCache forces the next bind";

        renderer->InvalidateStateCache();
        device->ClearLog();
        // Invalidation sets the slots to 0, so id 0 looks like a repeat and the bind is skipped. A
        // caller that needs its object bound must therefore use a nonzero id or a forced bind.
        c.bind(*renderer, 0);
        EXPECT_TRUE(device->Calls(c.deviceCall).empty()) << "id 0 after an invalidation is already cached";
    }
}

TEST_F(RendererTest, InvalidateStateCacheForgetsEverySlot)
{
    // Every bind uses a nonzero id, and the texture goes to stage 2, so no slot can pass the final
    // check merely because it was 0 all along. Null objects will do, since the cache works on the
    // ids.
    renderer->SetStreamSource(FakeBuffer(1), 24, 3);
    renderer->SetIndices(nullptr, 4);
    renderer->SetVertexDeclaration(nullptr, 5);
    renderer->SetTexture(FakeTexture(1), 2, 6, false);
    renderer->SetMaterial(nullptr, 7, false);
    renderer->SetPixelShader(nullptr, 8);
    renderer->SetVertexShader(nullptr, 9);
    EXPECT_EQ(renderer->GetCachedId(TSC_TEXTURE_STAGE), 2);
    EXPECT_EQ(renderer->GetCachedId(TSC_VERTEX_DECLARATION), 5);
    renderer->InvalidateStateCache();
    for (int slot = 0; slot < TSC_COUNT; ++slot)
        EXPECT_EQ(renderer->GetCachedId(static_cast<teStateCacheSlot>(slot)), 0) << "slot " << slot;
}

TEST_F(RendererTest, TextureBindsAgainOnAnotherStageAndAForcedBindCachesNothing)
{
    // The texture cache compares the id together with the stage: id 5 on stage 0 and then on stage
    // 1 makes two device calls.
    renderer->SetTexture(FakeTexture(1), 0, 5, false);
    renderer->SetTexture(FakeTexture(1), 1, 5, false);
    EXPECT_EQ(device->Calls("SetTexture").size(), 2u);

    renderer->SetTexture(FakeTexture(1), 1, 5, true);
    renderer->SetTexture(FakeTexture(1), 1, 5, true);
    EXPECT_EQ(device->Calls("SetTexture").size(), 4u) << "forced binds always reach the device";
    // After a forced bind both texture slots are 0, so a following unforced bind with a nonzero id
    // reaches the device again.
    EXPECT_EQ(renderer->GetCachedId(TSC_TEXTURE), 0);
    EXPECT_EQ(renderer->GetCachedId(TSC_TEXTURE_STAGE), 0);
}

// Unlike the texture slot, the material slot becomes -1 after a forced bind. With 0 there, the
// unforced bind of id 0 that follows would be taken for a repeat and skipped.
TEST_F(RendererTest, ForcedMaterialCachesMinusOneSoAnyIdBindsNext)
{
    renderer->SetMaterial(nullptr, 0, true);
    EXPECT_EQ(renderer->GetCachedId(TSC_MATERIAL), -1);
    renderer->SetMaterial(nullptr, 0, false);
    EXPECT_EQ(device->Calls("SetMaterial").size(), 2u);
    EXPECT_EQ(renderer->GetCachedId(TSC_MATERIAL), 0);
}

// The id is stored in its slot but does not suppress anything: the same id given twice makes two
// device calls.
TEST_F(RendererTest, VertexDeclarationAlwaysBinds)
{
    renderer->SetVertexDeclaration(nullptr, 3);
    renderer->SetVertexDeclaration(nullptr, 3);
    EXPECT_EQ(device->Calls("SetVertexDeclaration").size(), 2u);
    EXPECT_EQ(renderer->GetCachedId(TSC_VERTEX_DECLARATION), 3);
}

TEST_F(RendererTest, StreamSourceBindsStreamZeroAtOffsetZeroWithTheStride)
{
    renderer->SetStreamSource(FakeBuffer(0x10), 36, 1);
    ASSERT_EQ(device->Calls("SetStreamSource").size(), 1u);
    // The logged arguments are stream 0, the buffer address, byte offset 0 and stride 36. The
    // cache id 1 stays inside the renderer.
    EXPECT_EQ(device->Calls("SetStreamSource")[0], "SetStreamSource 0 0x10 0 36");
}

// --- Lost and reset ---------------------------------------------------------------------------

class Recorder : public teILostReset
{
public:
    // Several recorders write to one list owned by the test, which makes the order between objects
    // visible.
    Recorder(std::vector<std::string>* events, std::string name) : m_events(events), m_name(std::move(name)) {}
    void OnLostDevice() override
    {
        m_events->push_back(m_name + " lost");
        if (onLost)
            onLost();
    }
    void OnResetDevice() override { m_events->push_back(m_name + " reset"); }
    // Optional hook that runs after the event is recorded, letting a test change the registry in
    // the middle of a broadcast.
    std::function<void()> onLost;

private:
    std::vector<std::string>* m_events;
    std::string m_name;
};

TEST_F(RendererTest, RegistryTellsEveryObjectOnceInRegistrationOrderAroundAReset)
{
    std::vector<std::string> events;
    Recorder a(&events, "a"), b(&events, "b"), c(&events, "c"), gone(&events, "gone");
    renderer->RegisterLostReset(&a);
    renderer->RegisterLostReset(&gone);
    renderer->RegisterLostReset(&b);
    // Registering "a" a second time adds no second entry and does not move it: it is still told
    // once, and first. Unregistering "gone" twice is equally harmless.
    renderer->RegisterLostReset(&a);
    renderer->RegisterLostReset(&c);
    renderer->UnregisterLostReset(&gone);
    renderer->UnregisterLostReset(&gone);

    renderer->OnDeviceLost();
    renderer->OnDeviceReset();
    EXPECT_EQ(events, (std::vector<std::string>{"a lost", "b lost", "c lost", "a reset", "b reset", "c reset"}));

    // The recorders are locals that die before TearDown destroys the renderer, so they are taken
    // out of the registry while they still exist.
    renderer->UnregisterLostReset(&a);
    renderer->UnregisterLostReset(&b);
    renderer->UnregisterLostReset(&c);
}

TEST_F(RendererTest, ObjectUnregisteredDuringTheBroadcastIsNotToldAnyMore)
{
    std::vector<std::string> events;
    Recorder a(&events, "a"), b(&events, "b");
    // "a" is told first and removes "b" from within its own callback. The broadcast must therefore
    // allow unregistering on the same thread and notice entries that vanish while it runs.
    a.onLost = [&] { renderer->UnregisterLostReset(&b); };
    renderer->RegisterLostReset(&a);
    renderer->RegisterLostReset(&b);
    renderer->OnDeviceLost();
    EXPECT_EQ(events, (std::vector<std::string>{"a lost"}));
    renderer->UnregisterLostReset(&a);
}

TEST_F(RendererTest, DeviceLostReleasesTheBackBufferAndForgetsTheCache)
{
    renderer->SetStreamSource(FakeBuffer(1), 24, 3);
    // Bound on stage 1 so that the stage slot holds a nonzero value that the loss has to clear.
    renderer->SetTexture(FakeTexture(1), 1, 4, false);
    renderer->OnDeviceLost();
    EXPECT_EQ(renderer->GetBackBuffer(), nullptr);
    EXPECT_EQ(device->backBuffer.References(), 0u);
    EXPECT_EQ(renderer->GetCachedId(TSC_STREAM_SOURCE), 0);
    EXPECT_EQ(renderer->GetCachedId(TSC_TEXTURE), 0);
    EXPECT_EQ(renderer->GetCachedId(TSC_TEXTURE_STAGE), 0);
}

TEST_F(RendererTest, DeviceResetSizesTheViewportToTheRealBackBuffer)
{
    renderer->OnDeviceLost();
    // The size changes between loss and reset, so the new viewport has to come from the back
    // buffer itself and not from the 800 by 600 the device was created with.
    device->backBuffer.Resize(1280, 1024);
    renderer->OnDeviceReset();
    EXPECT_EQ(renderer->GetBackBuffer(), &device->backBuffer);
    EXPECT_EQ(device->backBuffer.References(), 1u);
    const D3DVIEWPORT9& viewport = renderer->GetScreenViewport()->GetDeviceViewport();
    EXPECT_EQ(viewport.Width, 1280u);
    EXPECT_EQ(viewport.Height, 1024u);
}

// Direct3D 9 takes float render states such as the fog distances as raw bits in a DWORD.
// Bits(120.f) is 0x42F00000, whereas a numeric conversion would give 120. Copying the bytes avoids
// reading a float through a pointer of another type.
DWORD Bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(RendererTest, DeviceResetSetsTheDefaultStatesInOrderAndLoadsTheCamera)
{
    teBasicCamera camera(CT_AIM);
    renderer->SetCamera(&camera);
    renderer->OnDeviceLost();
    device->ClearLog();
    renderer->OnDeviceReset();

    // The first number in a SetRenderState line is the D3DRENDERSTATETYPE value, for example 7 for
    // D3DRS_ZENABLE and 22 for D3DRS_CULLMODE. The list is exact, so both writes to state 34 must
    // appear, and the later one is the value that stays. The two transforms at the end, projection
    // (3) and then view (2), come from rendering the camera.
    const std::vector<std::string> expected = {
        "SetRenderState 7 1",
        "SetRenderState 137 0",
        "SetRenderState 22 2",
        "SetRenderState 139 " + std::to_string(0xFF646464u),
        "SetRenderState 143 1",
        "SetRenderState 27 1",
        "SetRenderState 19 5",
        "SetRenderState 20 6",
        "SetSamplerState 0 7 2",
        "SetRenderState 34 " + std::to_string(0xFFFF0084u),
        "SetRenderState 34 " + std::to_string(0xFF000000u),
        "SetRenderState 140 3",
        "SetRenderState 36 " + std::to_string(Bits(120.f)),
        "SetRenderState 37 " + std::to_string(Bits(145.f)),
        "SetRenderState 15 1",
        "SetRenderState 24 4",
        "SetRenderState 25 5",
        "SetTextureStageState 0 4 4",
        "SetTextureStageState 0 5 0",
        "SetTextureStageState 0 6 2",
        "SetTransform 3",
        "SetTransform 2",
    };
    std::vector<std::string> states;
    // Keeps the state, sampler, stage and transform calls in their logged order and drops the
    // rest, so other device calls made during the reset do not affect the comparison.
    for (const std::string& line : device->log)
        if (line.rfind("SetRenderState", 0) == 0 || line.rfind("SetSamplerState", 0) == 0 ||
            line.rfind("SetTextureStageState", 0) == 0 || line.rfind("SetTransform", 0) == 0)
            states.push_back(line);
    EXPECT_EQ(states, expected);
    EXPECT_EQ(renderer->GetCurrentCamera(), &camera);
    EXPECT_FALSE(camera.HasChanged()) << "the camera was rendered";
}

TEST_F(RendererTest, GuardedDefaultStatesWaitForAUsableDevice)
{
    renderer->OnDeviceLost();
    // With the device reporting that it still needs a reset, the guarded setter skips its call.
    // State 7 stands for the guarded group and state 15 for the states written after it.
    device->cooperativeLevel = D3DERR_DEVICENOTRESET;
    device->ClearLog();
    renderer->OnDeviceReset();
    EXPECT_TRUE(device->Calls("SetRenderState 7").empty()) << "the first eight go through the guarded setter";
    EXPECT_EQ(device->Calls("SetRenderState 15").size(), 1u) << "the rest go to the device directly";
}

// The loader thread builds objects (and so registers them) while the main thread broadcasts.
TEST_F(RendererTest, RegistryStaysWholeWhileAnotherThreadRegisters)
{
    constexpr int kObjects = 400;
    std::vector<std::string> told; // written by the broadcasts, on this thread only
    std::vector<std::unique_ptr<Recorder>> objects;
    // All objects are built before the thread starts, so the loader only reads this vector and the
    // registered addresses stay valid.
    for (int i = 0; i < kObjects; ++i)
        objects.emplace_back(new Recorder(&told, "o"));

    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < kObjects; ++i)
        {
            renderer->RegisterLostReset(objects[i].get());
            // Every third object is removed and added again, so entries also disappear and move
            // while a broadcast may be walking the registry. Each object still ends up registered
            // once.
            if (i % 3 == 0)
            {
                renderer->UnregisterLostReset(objects[i].get());
                renderer->RegisterLostReset(objects[i].get());
            }
        }
        done = true;
    });
    while (!done)
        renderer->OnDeviceReset();
    // The loader has to be finished before the registry is checked, and joining also keeps the
    // objects and the flag alive for as long as the thread uses them.
    loader.join();

    for (auto& object : objects)
        EXPECT_TRUE(renderer->IsRegisteredLostReset(object.get()));
    // Drops the reset events gathered during the race, so the single lost broadcast must give
    // exactly 400 entries: fewer means a lost registration, more a duplicate.
    told.clear();
    renderer->OnDeviceLost();
    EXPECT_EQ(told.size(), static_cast<size_t>(kObjects)) << "each object is told exactly once";
    for (auto& object : objects)
        renderer->UnregisterLostReset(object.get());
}

// --- Wireframe --------------------------------------------------------------------------------

TEST_F(RendererTest, WireframeFollowsTheDeviceFillMode)
{
    // One row gives the device's fill mode and the renderer's flag before a request, and both
    // after it, with the number of device writes the request may make.
    struct Case
    {
        DWORD deviceMode;
        bool request;
        bool flagBefore;
        bool flagAfter;
        DWORD modeAfter;
        size_t sets;
    };
    // A request takes effect only if the device is in the opposite mode. In the second row the
    // device is already in wireframe, so asking for wireframe writes nothing and even leaves the
    // flag false.
    const Case cases[] = {
        {D3DFILL_SOLID, true, false, true, D3DFILL_WIREFRAME, 1},
        {D3DFILL_WIREFRAME, true, false, false, D3DFILL_WIREFRAME, 0},
        {D3DFILL_WIREFRAME, false, true, false, D3DFILL_SOLID, 1},
        {D3DFILL_SOLID, false, true, true, D3DFILL_SOLID, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.deviceMode << " request " << c.request);
        // Bring the flag to its starting value through the device, then set the device's mode.
        device->renderStates[D3DRS_FILLMODE] = c.flagBefore ? D3DFILL_SOLID : D3DFILL_WIREFRAME;
        // The mode set just above is the opposite of what this call asks for, which is what makes
        // the flag change; otherwise the request would be ignored.
        renderer->SetWireframe(c.flagBefore);
        ASSERT_EQ(renderer->IsWireframe(), c.flagBefore);
        device->renderStates[D3DRS_FILLMODE] = c.deviceMode;
        device->ClearLog();

        renderer->SetWireframe(c.request);
        EXPECT_EQ(renderer->IsWireframe(), c.flagAfter);
        EXPECT_EQ(device->renderStates[D3DRS_FILLMODE], c.modeAfter);
        EXPECT_EQ(device->Calls("SetRenderState").size(), c.sets);
    }
}

// --- Frame ------------------------------------------------------------------------------------

TEST_F(RendererTest, DrawRunsItsStepsInOrderAndRestoresItsStates)
{
    teRendererLinks links;
    // Writes a marker into the device's own log, so the moment the layers are drawn can be ordered
    // against the device calls.
    links.drawLayers = [this] { device->log.push_back("layers"); };
    teSetRendererLinks(links);
    device->renderStates[D3DRS_CULLMODE] = D3DCULL_CW;
    device->renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    // The fill mode is now 2 (wireframe). Draw switches it to 3 (solid) for the pass and must put
    // back 2, the value it found, and not the solid mode set before.
    renderer->SetWireframe(true);
    device->ClearLog();

    renderer->Draw();
    std::vector<std::string> order;
    for (const std::string& line : device->log)
        if (line.rfind("SetRenderState", 0) == 0 || line.rfind("SetRenderTarget", 0) == 0 ||
            line.rfind("Clear", 0) == 0 || line == "BeginScene" || line == "EndScene" || line == "layers" ||
            line.rfind("SetViewport", 0) == 0)
            order.push_back(line);
    // The states are restored in reverse: cull 22 and fill 8 are set, then 8 and 22 put back.
    // Clear flags 0x3 mean colour and depth, before the scene begins; 0x2 is depth alone, just
    // before the layers, so that they are not hidden by earlier depth values.
    const std::vector<std::string> expected = {
        "SetRenderState 22 1",   "SetRenderState 8 3", "SetRenderTarget 0 back", "Clear 0 0x3 0xff000000 1",
        "BeginScene",            "SetViewport 0 0 800 600", "Clear 0 0x2 0 1",    "layers",
        "EndScene",              "SetRenderState 8 2", "SetRenderState 22 2",
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(renderer->GetRenderStateDepth(), 0u);
}

TEST_F(RendererTest, UpdateLoadsTheCameraAndMakesItCurrent)
{
    teBasicCamera camera(CT_AIM);
    renderer->SetCamera(&camera);
    EXPECT_EQ(renderer->GetCurrentCamera(), &camera);
    // Makes another camera current, so that finding `camera` current after Update proves that
    // Update put it back.
    renderer->SetCurrentCamera(renderer->GetOverlayCamera());
    device->ClearLog();

    renderer->Update(0.25f);
    EXPECT_FLOAT_EQ(renderer->GetFrameTime(), 0.25f);
    EXPECT_EQ(renderer->GetCurrentCamera(), &camera);
    EXPECT_EQ(device->Calls("SetTransform 3").size(), 1u) << "projection";
    EXPECT_EQ(device->Calls("SetTransform 2").size(), 1u) << "view, the camera having changed";
    EXPECT_FALSE(camera.HasChanged());

    device->ClearLog();
    renderer->Update(0.25f);
    EXPECT_TRUE(device->Calls("SetTransform 2").empty()) << "an unchanged view is not loaded again";
    EXPECT_EQ(device->Calls("SetTransform 3").size(), 1u) << "the projection is loaded every frame";
    // The camera is a local, so the renderer has to let go of it before it goes out of scope.
    renderer->SetCamera(nullptr);
}

// Counts its Render calls, which shows whether Update reached the world's entities and how often.
class CountingEntity : public Entity
{
public:
    void Render() override { ++renders; }
    int renders = 0;
};

TEST_F(RendererTest, UpdateDrawsTheWorldInsideOneScene)
{
    teWorld world;
    auto* entity = new CountingEntity;
    world.AddEntity(entity, ET_GENERAL);
    renderer->SetWorld(&world);
    device->ClearLog();

    renderer->Update(0.f);
    EXPECT_EQ(entity->renders, 1);
    EXPECT_EQ(device->Calls("BeginScene").size(), 1u);
    EXPECT_EQ(device->Calls("EndScene").size(), 1u);
    // Detaches the world before the local goes out of scope. The next Update must then leave the
    // count at 1.
    renderer->SetWorld(nullptr);
    renderer->Update(0.f);
    EXPECT_EQ(entity->renders, 1);
}

TEST_F(RendererTest, FinalPassLetterboxesOnlyInFullScreenWithMode1Or2)
{
    struct Case
    {
        bool fullscreen;
        int mode;
        bool letterboxed;
    };
    const Case cases[] = {{true, 1, true}, {true, 2, true}, {true, 0, false}, {true, 3, false},
                          {false, 1, false}, {false, 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fullscreen " << c.fullscreen << " mode " << c.mode);
        // Runs the fixture's steps by hand to give each case a new renderer and device. The
        // framework's own TearDown cleans up after the last case.
        TearDown();
        SetUp();
        teRendererLinks links;
        links.isFullscreen = [&c] { return c.fullscreen; };
        teSetRendererLinks(links);
        teBasicCamera camera(CT_AIM);
        // Starts at 4:3 so that a change to 16:9 can be put down to the letterboxed pass; in the
        // other cases the ratio must stay as it was.
        camera.SetAspectRatio(CAR_4_TO_3, 0.f);
        renderer->SetCamera(&camera);
        renderer->SetLetterboxMode(c.mode);
        device->ClearLog();

        renderer->Draw();
        const std::vector<std::string> viewports = device->Calls("SetViewport");
        ASSERT_EQ(viewports.size(), 1u);
        // The letterbox rectangle is 1280 by 720 from row 152 even on this 800 by 600 device, so
        // it does not follow the back buffer's size, while the full viewport does.
        EXPECT_EQ(viewports[0], c.letterboxed ? "SetViewport 0 152 1280 720" : "SetViewport 0 0 800 600");
        EXPECT_FLOAT_EQ(camera.GetAspectRatio(), c.letterboxed ? teCameraAspect16To9 : teCameraAspect4To3);
        renderer->SetCamera(nullptr);
    }
}

// The Enable and Disable calls and the setter all write one flag. Each call asks for the opposite
// of the current value (false, true, false, true, false), so a call without effect would show up
// in a check.
TEST_F(RendererTest, DeferredFlagSelectsTheTechniqueSwitch)
{
    renderer->EnableDeferredShading();
    EXPECT_TRUE(renderer->IsDeferredShading());
    renderer->SetDeferredShading(false);
    EXPECT_FALSE(renderer->IsDeferredShading());
    renderer->SetDeferredShading(true);
    renderer->DisableDeferredShading();
    EXPECT_FALSE(renderer->IsDeferredShading());
}
} // namespace
