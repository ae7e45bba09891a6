// The lava corridor the fire level and the long race level share: the row of 400 warm lights
// along the front, the four glowing particle planes, the two backdrop floors on their columns
// behind the course, and the raised floor hung on its chains.
//
// Each builder adds what it makes to the active world (called from a state's Load after its
// world is pushed); the world owns everything. Without an active world they make nothing.
#pragma once

#include "Platform/D3DX9/Math.h"

class teMesh;
class tePointLight;

/// The corridor's lava colour.
extern const D3DXVECTOR3 vxLavaColour;

/// The lava corridor's sizes.
constexpr int vxCorridorFrontLights = 400; ///< along the course, 12.5 apart from x -2500
constexpr int vxCorridorBackdropLights = 100; ///< along each backdrop floor, 50 apart
constexpr int vxCorridorColumns = 20; ///< under each backdrop floor, 250 apart
constexpr int vxCorridorChains = 13; ///< under the raised floor

/// A mesh from its description at (x, y, z), scaled on all axes when the scale is not 1, in the
/// active world's general list.
teMesh* vxAddCorridorMesh(const wchar_t* description, float x, float y, float z, float scale);

/// A particle plane of lava sparks rising at 1 to 8: the corridor's colours (their end alpha as
/// given), its own position, rate, lifetimes, capacity, plane size and particle sizes.
void vxAddLavaPlane(const D3DXVECTOR3& position, float endAlpha, float rate, float lifeMin, float lifeMax,
                    float capacity, const D3DXVECTOR2& plane, const D3DXVECTOR2& sizes);

/// The whole corridor: the front lights (intensity 3, radius 70, at y 3, z -8; written into
/// frontLights when given), planes 1 to 3, the lower backdrop (z -300, its lights of the given
/// intensity), the back backdrop (z -500, lights of intensity 3) and plane 4.
void vxBuildLavaCorridor(tePointLight** frontLights, float lowerBackdropIntensity);

/// The raised floor mesh at x -300, y 60 and its 13 chains, spread over the mesh's own x extent
/// (x0 to x1, in the mesh's frame, written out) from x0 - 300. Null without a world.
teMesh* vxAddRaisedFloor(float* x0, float* x1);
