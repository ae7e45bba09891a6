// What a script sees of the engine besides the constant tables: free functions and classes.
//
// luabind checks every argument against the declared types; a call that matches no declaration
// fails as a Lua error ("No matching overload found"), which the host reports.
//
// The maths helpers work on vectors and matrices that live in Lua: TUPAVector4 and TUPAMatrix
// return values owned by the script's state (freed with it), and the maths types are registered
// as opaque classes (no constructor, no members) only so that such values can be handed back.
//
// CreateEntity hands the new entity to the script's state: the script holds an opaque value
// (a userdata with no members) and the state deletes the entity when the value is collected or
// the state closes, since no world takes it.
//
// Bound elsewhere once the engine has them (calls from a script fail as calls of nil until then):
// - the classes BoundingSphere, BoundingBox and AABB: need teBoundingSphere, teBoundingBox, teAABB.
#include "Engine/Script/LuaScript.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Engine/Core/Random.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/BoundingVolumes.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Platform/D3DX9/Math.h"
#include "Platform/Win32/Console.h"
#include "Platform/Win32/Debug.h"

namespace
{
/// The value's first significant digit, rounded (sign, point and exponent dropped), and a line
/// feed, to the debugger output.
void PrintOut(float value)
{
    char digits[32] = {};
    int point = 0;
    int negative = 0;
    if (ecvt_r(value, 1, &point, &negative, digits, sizeof digits) != 0)
        return;
    // glibc answers "10" where rounding carries into a new digit (0.096 -> "10", point moved);
    // the first character is the one digit.
    std::string line(digits, digits[0] ? 1 : 0);
    line.push_back('\n');
    OutputDebugStringA(line.c_str());
}

D3DXVECTOR4 TUPAVector4()
{
    return D3DXVECTOR4();
}

D3DXMATRIX TUPAMatrix()
{
    return D3DXMATRIX();
}

void TUPAVec3Transform(D3DXVECTOR4& out, const D3DXVECTOR3& v, D3DXMATRIX& m)
{
    D3DXVec3Transform(&out, &v, &m);
}

void TUPAMatrixRotationZ(D3DXMATRIX& m, float angle)
{
    D3DXMatrixRotationZ(&m, angle);
}

void TUPAMatrixRotationY(D3DXMATRIX& m, float angle)
{
    D3DXMatrixRotationY(&m, angle);
}

void TUPAMatrixRotationX(D3DXMATRIX& m, float angle)
{
    D3DXMatrixRotationX(&m, angle);
}

void TUPAVec3Scale(D3DXVECTOR3& out, const D3DXVECTOR3& v, float s)
{
    out.x = v.x * s;
    out.y = v.y * s;
    out.z = v.z * s;
}

/// Metatable of the values CreateEntity returns.
const char* const EntityHandleType = "teEntityHandle";

/// __gc of an entity value: the state owns the entity (nothing else holds it).
int CollectEntityHandle(lua_State* state)
{
    Entity** slot = static_cast<Entity**>(luaL_checkudata(state, 1, EntityHandleType));
    Entity* entity = *slot;
    *slot = nullptr;
    delete entity;
    return 0;
}

/// Makes the metatable of entity values in the state (once per state).
void RegisterEntityHandleType(lua_State* state)
{
    if (luaL_newmetatable(state, EntityHandleType))
    {
        lua_pushcfunction(state, &CollectEntityHandle);
        lua_setfield(state, -2, "__gc");
        // Scripts cannot reach or replace the metatable (and so cannot run __gc twice).
        lua_pushboolean(state, 0);
        lua_setfield(state, -2, "__metatable");
    }
    lua_pop(state, 1);
}

/// CreateEntity(name): a new entity of the registered type, or nil for a name no type has.
/// Anything but one string argument is a Lua error.
int LuaCreateEntity(lua_State* state)
{
    if (lua_gettop(state) != 1 || lua_type(state, 1) != LUA_TSTRING)
        return luaL_error(state, "CreateEntity expects one type name (a string)");
    size_t length = 0;
    const char* name = lua_tolstring(state, 1, &length);
    // The slot exists before the entity, so a failing allocation of the userdata cannot lose it.
    Entity** slot = static_cast<Entity**>(lua_newuserdata(state, sizeof(Entity*)));
    *slot = nullptr;
    Entity* entity = nullptr;
    try
    {
        entity = teCreateEntity(std::string(name, length));
    }
    catch (...)
    {
        entity = nullptr;
    }
    if (!entity)
    {
        lua_pushnil(state);
        return 1;
    }
    *slot = entity;
    luaL_setmetatable(state, EntityHandleType);
    return 1;
}

/// Loads a line-segment file into the active world's physics world, when both exist; creates
/// neither.
void LuaCreatePhysicsLineSegmentsFromFile(const char* path)
{
    teWorld* world = teWorld::GetActive();
    if (!path || !world)
        return;
    tePhysicsWorld* physics = world->GetPhysicsWorld();
    if (!physics)
        return;
    physics->CreateLineSegmentsFromFile(path, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

/// A number written to a COORD field keeps the low 16 bits of its integer part, read back as a
/// signed 16-bit value. NaN and infinities store 0.
SHORT ToCoordField(double number)
{
    if (!std::isfinite(number))
        return 0;
    double low = std::fmod(std::trunc(number), 65536.0);
    if (low < 0.0)
        low += 65536.0;
    return static_cast<SHORT>(static_cast<uint16_t>(low));
}

/// The record behind "COORD": a new one starts at (0, 0) rather than with whatever the memory held.
struct teLuaCoord : COORD
{
    teLuaCoord() : COORD{} {}
};

int GetCoordX(const teLuaCoord& c)
{
    return c.X;
}

void SetCoordX(teLuaCoord& c, double number)
{
    c.X = ToCoordField(number);
}

int GetCoordY(const teLuaCoord& c)
{
    return c.Y;
}

void SetCoordY(teLuaCoord& c, double number)
{
    c.Y = ToCoordField(number);
}
} // namespace

void teLuaScript::RegisterFunctions()
{
    using luabind::def;
    RegisterEntityHandleType(m_state);
    lua_register(m_state, "CreateEntity", &LuaCreateEntity);
    luabind::module(m_state)
    [
        def("PrintOut", &PrintOut)
    ];
    luabind::module(m_state)
    [
        def("TUPAVector4", &TUPAVector4),
        def("TUPAMatrix", &TUPAMatrix),
        def("TUPAVec3Transform", &TUPAVec3Transform),
        def("TUPAMatrixRotationZ", &TUPAMatrixRotationZ),
        def("TUPAMatrixRotationY", &TUPAMatrixRotationY),
        def("TUPAMatrixRotationX", &TUPAMatrixRotationX),
        def("TUPAVec3Scale", &TUPAVec3Scale)
    ];
}

void teLuaScript::RegisterClasses()
{
    using luabind::class_;
    using luabind::constructor;
    luabind::module(m_state)
    [
        class_<teLuaCoord>("COORD")
            .def(constructor<>())
            .property("X", &GetCoordX, &SetCoordX)
            .property("Y", &GetCoordY, &SetCoordY)
    ];
    luabind::module(m_state)
    [
        class_<teRandom>("Random")
            .def(constructor<uint32_t>())
            .def("Initialize", &teRandom::Initialize)
            .def("RandInt", &teRandom::RandInt)
            .def("RandFloat", &teRandom::RandFloat)
    ];
    luabind::module(m_state)
    [
        class_<teBoundingSphere>("BoundingSphere"),
        class_<teBoundingBox>("BoundingBox"),
        class_<teAABB>("AABB"),
        class_<D3DXVECTOR3>("D3DXVECTOR3"),
        class_<D3DXVECTOR4>("D3DXVECTOR4"),
        class_<D3DXMATRIX>("D3DXMATRIX")
    ];
}

void teLuaScript::RegisterLevelFunctions()
{
    // The level functions act on the active world (the top of GameCore's world stack).
    luabind::module(m_state)
    [
        luabind::def("teSpawnStaticMesh", &teSpawnStaticMesh),
        luabind::def("teCreatePhysicsLineSegmentsFromFile", &LuaCreatePhysicsLineSegmentsFromFile)
    ];
}
