// The level kit: what the level states share when they build their worlds - the HUD reset for a
// level, the level camera, the player with its action, life and weapon, particle planes, a row
// of point lights and the temple props.
//
// Each builder adds what it makes to the active world (the one the calling state's Load has just
// pushed; the player also needs that world's physics world), so they are called between
// GameCore::PushWorld and the end of the state's Load. The world owns everything made here.
// Without an active world the builders make nothing and give null.
#pragma once

#include "Platform/D3DX9/Math.h"

class Entity;
class PlaneEmitter;
class teBasicCamera;
class teMesh;
class tePlayer;
class tePointLight;

/// The HUD for a new level: maximum health and health 150, a full 4 s bullet-time budget
/// refilling 0.25 s per second, the clock at seconds; frozen until the level's Resume. A hold
/// that the last level left behind is released, the level's fading flag cleared and the time
/// scale back at 1.
void ResetHUDForLevel(float seconds);

/// A basic camera, 16:9, far plane 800, near plane 0.1, in the active world's camera list.
teBasicCamera* CreateLevelCamera();

/// The player from "Resources\Entities\player.xml" at (x, y), with its action (acceleration
/// 15, top speed 50, jump 15, 2 shots per second with "Laser.ogg"), "PlayerProjectile", a life
/// of 150 of 150 that does not remove it, gravity and a downward velocity of 10, in the active
/// world's players, in its first form. Null (with a console line) when the file does not make
/// a player.
tePlayer* CreatePlayer(float x, float y);

/// The default ground particle plane: a wide band of fading white sparks behind the level.
void CreateGroundEmitter();
/// The same band at another place.
void CreateGroundEmitter(const D3DXVECTOR3& position);

/// A plane emitter of the given colours (r, g, b, a each), rate (per second), lifetimes
/// (seconds), capacity, plane normal, emission direction, plane size (width, height), speed
/// range (minimum, maximum) and particle size (at birth, at death); built, emitting, in the
/// active world's particle systems.
PlaneEmitter* CreatePlaneEmitter(const D3DXVECTOR3& position, const D3DXCOLOR& startMin, const D3DXCOLOR& startMax,
                                 const D3DXCOLOR& endMin, const D3DXCOLOR& endMax, float rate, float lifetimeMin,
                                 float lifetimeMax, float maxNumber, const D3DXVECTOR3& normal,
                                 const D3DXVECTOR3& direction, const D3DXVECTOR2& planeSize,
                                 const D3DXVECTOR2& speedRange, const D3DXVECTOR2& sizeRange);

/// count point lights along x from start, length / count apart (the last one a spacing short of
/// start.x + length), each of the colour, radius and intensity. Count 0 or less makes none. When
/// made is given, the i-th light is written into made[i] (it must hold count pointers).
void CreateLightRow(const D3DXVECTOR3& start, int count, float length, const D3DXVECTOR3& color, float radius,
                    float intensity, tePointLight** made = nullptr);

/// Temple prop kind 0 to 8 (0 to 3 pyramids circled by blue rotating lights, 4 to 8 plain props)
/// at the position, turned by the rotation (radians), in the active world's general list. Any
/// other kind, negative ones included, makes nothing and gives null.
teMesh* CreateTempleProp(int kind, const D3DXVECTOR3& position, const D3DXVECTOR3& rotation);

/// The first player of the active world's players, or null when there is none.
tePlayer* GetPlayerEntity();
