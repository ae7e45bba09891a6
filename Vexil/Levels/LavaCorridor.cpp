/*
 * Fills the active world with the scenery of a lava corridor, using the light rows and plane
 * emitters of the level kit. The main builder checks for a world once, then lays the front lights,
 * the spark planes and two backdrops. Meshes go through one helper that files them with the world,
 * so its callers may drop the returned pointer. The raised floor relies on that helper's null
 * result when there is no world.
 */
#include "Vexil/Levels/LavaCorridor.h"

#include "Engine/Render/Mesh.h"
#include "Engine/Scene/World.h"
#include "Vexil/Levels/LevelKit.h"

const D3DXVECTOR3 vxLavaColour(0.7f, 0.5f, 0.01f);

teMesh* vxAddCorridorMesh(const wchar_t* description, float x, float y, float z, float scale)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return nullptr;
    auto* mesh = new teMesh();
    mesh->LoadMesh(description);
    // A scale of 1 keeps whatever scale the mesh has after loading.
    if (scale != 1.f)
        mesh->SetScale(scale, scale, scale);
    mesh->SetPositionX(x, true);
    mesh->SetPositionZ(z, true);
    mesh->SetPositionY(y, true);
    world->AddEntity(mesh, ET_GENERAL);
    return mesh;
}

void vxAddLavaPlane(const D3DXVECTOR3& position, float endAlpha, float rate, float lifeMin, float lifeMax,
                    float capacity, const D3DXVECTOR2& plane, const D3DXVECTOR2& sizes)
{
    // Start alpha is fixed at 1 and both end colours take endAlpha, so the caller decides only how
    // opaque a spark ends.
    CreatePlaneEmitter(position, D3DXCOLOR(0.6f, 0.f, 0.f, 1.f), D3DXCOLOR(1.f, 112.f / 255.f, 16.f / 255.f, 1.f),
                       D3DXCOLOR(0.8f, 144.f / 255.f, 16.f / 255.f, endAlpha),
                       D3DXCOLOR(1.f, 2.f / 3.f, 32.f / 255.f, endAlpha), rate, lifeMin, lifeMax, capacity,
                       D3DXVECTOR3(0.f, 1.f, 0.f), D3DXVECTOR3(0.f, 1.f, 0.f), plane, D3DXVECTOR2(1.f, 8.f), sizes);
}

namespace
{
/// A backdrop: the floor slab at (z, floorY), its row of lights at lightY and its columns.
void AddBackdrop(float z, float floorY, float lightY, float lightIntensity, float columnY)
{
    vxAddCorridorMesh(L"Resources\\Levels\\zizizid\\floor.xml", 0.f, floorY, z, 1.f);
    CreateLightRow(D3DXVECTOR3(-2500.f, lightY, z), vxCorridorBackdropLights, 5000.f, vxLavaColour, 100.f,
                   lightIntensity);
    // Twenty columns 250 apart run from x -2500 to 2250; the last of the 100 lights stands at
    // 2450.
    for (int i = 0; i < vxCorridorColumns; ++i)
        vxAddCorridorMesh(L"Resources\\Levels\\zizizid\\column.xml", -2500.f + 250.f * static_cast<float>(i), columnY,
                          z, 0.5f);
}
} // namespace

void vxBuildLavaCorridor(tePointLight** frontLights, float lowerBackdropIntensity)
{
    if (!teWorld::GetActive())
        return;
    // 5000 / 400 puts the lights 12.5 apart, the last at x 2487.5. A given frontLights needs room
    // for 400 pointers.
    CreateLightRow(D3DXVECTOR3(-2500.f, 3.f, -8.f), vxCorridorFrontLights, 5000.f, vxLavaColour, 70.f, 3.f,
                   frontLights);
    vxAddLavaPlane(D3DXVECTOR3(0.f, 1.9f, -10.f), 0.f, 2048.f, 3.f, 4.5f, 10000.f, D3DXVECTOR2(1000.f, 5.f),
                   D3DXVECTOR2(4.f, 8.f));
    vxAddLavaPlane(D3DXVECTOR3(0.f, 70.f, -300.f), 1.f, 100.f, 3.f, 4.5f, 1000.f, D3DXVECTOR2(1000.f, 5.f),
                   D3DXVECTOR2(8.f, 16.f));
    vxAddLavaPlane(D3DXVECTOR3(0.f, -125.f, -200.f), 1.f, 100.f, 6.f, 10.f, 500.f, D3DXVECTOR2(1000.f, 500.f),
                   D3DXVECTOR2(8.f, 32.f));
    AddBackdrop(-300.f, 70.f, 65.f, lowerBackdropIntensity, -35.f);
    AddBackdrop(-500.f, 50.f, 45.f, 3.f, -55.f);
    vxAddLavaPlane(D3DXVECTOR3(0.f, 50.f, -500.f), 1.f, 100.f, 3.f, 4.5f, 1000.f, D3DXVECTOR2(1000.f, 5.f),
                   D3DXVECTOR2(8.f, 16.f));
}

teMesh* vxAddRaisedFloor(float* x0, float* x1)
{
    teMesh* floor = vxAddCorridorMesh(L"Resources\\Levels\\zizizid\\floor_2.xml", -300.f, 60.f, 0.f, 1.f);
    if (!floor)
        return nullptr;
    // The box is in the mesh's own frame, so the chains add the floor's x of -300 themselves.
    // Thirteen chains leave twelve gaps, hence the 12: an extent of -120 to 120 gives steps of 20,
    // from x -420 to -180. Moving the floor means changing both numbers.
    const teBoxRecord& box = floor->GetLocalBox();
    *x0 = box.v[0];
    *x1 = box.v[3];
    for (int i = 0; i < vxCorridorChains; ++i)
        vxAddCorridorMesh(L"Resources\\Levels\\zizizid\\floor_2_chains.xml",
                          *x0 - 300.f + static_cast<float>(i) * (*x1 - *x0) / 12.f, 0.f, 0.f, 1.f);
    return floor;
}
