// The editor's markers in the running game: with the level editor on, a row of records whose
// objects have no look of their own - a light, the nine trigger kinds, a black hole, a brick wall
// and an enemy spawner - and a path with its point and segment markers, drawn by the real renderer
// on the headless device. Each marker wears its own colours; without the editor the same records
// leave the picture nearly empty. With TE_MARKERS_SNAPSHOT set to a folder the frames are written
// there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Editor/Editor.h"
#include "Editor/RecordFactory.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameFixture.h"
#include "Tests/Support/BackBuffer.h"

namespace
{
class MarkerRow : public GameState
{
public:
    void Load() override
    {
        m_world = new teWorld;
        teGetGameCore()->PushWorld(m_world);
        m_world->CreatePhysicsWorld();
        float x = -24.f;
        const auto place = [&](int kind, int type, float width, float height) {
            teLevelRecord r;
            r.TypeToPlace = kind;
            r.Type = type;
            r.Pos = D3DXVECTOR3(x, 4.f, 0.f);
            r.Scale = D3DXVECTOR3(width, height, 1.f);
            r.ExtraOne = D3DXVECTOR3(6.f, 0.f, 0.f);
            r.Val = 1.f;
            CreateObjectFromRecord(r);
            x += width + 1.5f;
        };
        place(TRK_LIGHT, 0, 1.f, 1.f);
        for (int type = 0; type < 9; ++type)
            place(TRK_TRIGGER, type, 2.f, 3.f);
        place(TRK_PARTICLES, 0, 2.f, 2.f);
        place(TRK_ENEMY, 1, 2.f, 3.f);
        path.AddPoint(D3DXVECTOR3(-20.f, -4.f, 0.f));
        path.AddPoint(D3DXVECTOR3(-8.f, -2.f, 0.f));
        path.AddLine(path.PreviousPoint(), D3DXVECTOR3(-8.f, -2.f, 0.f));
        path.AddPoint(D3DXVECTOR3(4.f, -4.f, 0.f));
        path.AddLine(path.PreviousPoint(), D3DXVECTOR3(4.f, -4.f, 0.f));

        auto* light = new teDirectionalLight();
        light->SetPosition(-10.f, 30.f, -40.f);
        m_world->AddEntity(light, ET_LIGHT);
        m_camera = new teBasicCamera(CT_AIM);
        m_camera->SetAspectRatio(CAR_16_TO_9, 0.f);
        m_camera->SetPosition(0.f, 2.f, -40.f);
        m_camera->SetAim(0.f, 1.f, 0.f);
        m_world->AddCamera(m_camera);
    }
    void Init() override {}
    void Resume() override
    {
        if (teRenderer* renderer = teGetRenderer())
        {
            renderer->SetCamera(m_camera);
            renderer->SetWorld(m_world);
        }
    }
    void HandleInput() override {}
    void Update(float) override {}
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    void Unload() override
    {
        path.Clear();
        if (teRenderer* renderer = teGetRenderer())
        {
            renderer->SetWorld(nullptr);
            renderer->SetCamera(nullptr);
        }
        teGetGameCore()->PopWorld();
        m_world = nullptr;
    }

    teEditorDraw path;

private:
    teWorld* m_world = nullptr;
    teBasicCamera* m_camera = nullptr;
};

size_t Hues(const std::vector<uint32_t>& frame)
{
    std::set<uint32_t> hues;
    for (uint32_t pixel : frame)
        hues.insert(((pixel >> 22) & 3) << 4 | ((pixel >> 14) & 3) << 2 | ((pixel >> 6) & 3));
    return hues.size();
}

void Snapshot(const std::vector<uint32_t>& frame, unsigned width, unsigned height, const char* name)
{
    const char* folder = std::getenv("TE_MARKERS_SNAPSHOT");
    if (!folder)
        return;
    teWritePng(std::string(folder) + "/" + name + ".png", frame, width, height);
}

class MarkerRowTest : public GameFixture
{
protected:
    void TearDown() override
    {
        teLevelEditor::Get().SetActive(false);
        GameFixture::TearDown();
    }
    std::vector<uint32_t> Draw(bool editing, const char* name)
    {
        teLevelEditor::Get().SetActive(editing);
        MarkerRow* row = editing ? &edited : &played;
        teGetGameStateManager()->ChangeState(row);
        for (int i = 0; i < 20; ++i)
            Frame();
        unsigned width = 0, height = 0;
        std::vector<uint32_t> frame = teReadBackBuffer(&width, &height);
        Snapshot(frame, width, height, name);
        return frame;
    }
    MarkerRow played, edited; // outlive the frame shell's teardown, which unloads them
};
} // namespace

TEST_F(MarkerRowTest, TheEditorsMarkersAreDrawnInTheirOwnColours)
{
    const std::vector<uint32_t> plain = Draw(false, "markers_off");
    const std::vector<uint32_t> marked = Draw(true, "markers_on");
    ASSERT_FALSE(marked.empty());
    EXPECT_GT(Hues(marked), 10u) << "the markers' colours show";
    EXPECT_GT(Hues(marked), Hues(plain) + 4) << "without the editor the same records show little";
}
