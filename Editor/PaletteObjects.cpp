/*
 * Builds static, physics and shatterable props from palette entries. The creators look up the
 * entry by index and describe the placement either from loose arguments or from a level record,
 * then hand both to the matching build function. For static and physics props the entry's name is
 * the stem of a mesh file (.xml) and an outline file (.csd); for shatterable ones it is the path
 * of a piece list. The result is the entity id or -1, and the record versions also store the id in
 * the record.
 */
#include "Editor/PaletteObjects.h"

#include <cstdio>

#include "Editor/LevelRecord.h"
#include "Editor/Palettes.h"
#include "Editor/RecordFactory.h"
#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/MeshObject.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Path.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Levels/CollisionPolygonFile.h"

namespace
{
/// The placement of a prop, from the old-format arguments or from a record.
struct Placement
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 scale;
    D3DXVECTOR3 rotation;
    // True for a placement from a record. The build functions then apply the rotation and, for
    // bodies, use different depth or collision settings.
    bool record = false;
};

const tePaletteEntry* EntryAt(const std::vector<tePaletteEntry>& palette, int index)
{
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index.
    return index >= 0 && static_cast<size_t>(index) < palette.size() ? &palette[static_cast<size_t>(index)] : nullptr;
}

// Copies character by character without decoding, which suits plain ASCII names.
std::wstring Widen(const std::string& narrow) { return std::wstring(narrow.begin(), narrow.end()); }

// Opens the file just to see whether it is there. A path that resolves to nothing counts as
// missing.
bool OutlineExists(const std::wstring& path)
{
    const std::string resolved = WinResolveConfinedPath(path);
    FILE* file = resolved.empty() ? nullptr : WinFopen(resolved.c_str(), "r");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

/// The entity's polygon from the outline, scaled by the entity's scale; null when unreadable.
teShapePolygon* ReadOutline(const std::wstring& path, const D3DXVECTOR3& scale)
{
    // The caller receives the polygon and passes it on to vxAddBody. Just x and y of the scale are
    // used, as the outline is flat.
    auto* polygon = new teShapePolygon();
    if (!teReadCollisionPolygon(path, *polygon))
    {
        delete polygon;
        return nullptr;
    }
    polygon->SetScale(scale.x, scale.y);
    return polygon;
}

// The outline is optional here: without one, or with an unreadable one, the prop stays in the
// world as a mesh with no body and its id is still returned.
int BuildStatic(const tePaletteEntry& entry, const Placement& at)
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return -1;
    auto* prop = new MeshObject;
    prop->SetPosition(at.position);
    prop->SetScale(at.scale);
    if (at.record)
        prop->SetRotation(at.rotation);
    vxAddMeshChild(prop, Widen(entry.Name) + L".xml");
    world->AddEntity(prop, ET_GENERAL);
    const std::wstring outline = Widen(entry.Name) + L".csd";
    if (!OutlineExists(outline))
        return static_cast<int>(prop->GetId());
    if (teShapePolygon* polygon = ReadOutline(outline, at.scale))
    {
        vxBodySpec spec;
        // Density 0 makes the body a fixed one.
        spec.density = 0.f;
        spec.group = 31;
        spec.friction = entry.Friction;
        spec.restitution = entry.Restitution;
        // From loose arguments the body is put at depth 0 while the mesh keeps its own: a prop at
        // (2, 3, 7) gets its body at (2, 3, 0). A record's depth is used as it is.
        spec.position = at.record ? at.position : D3DXVECTOR3(at.position.x, at.position.y, 0.f);
        spec.angle = at.record ? at.rotation.z : 0.f;
        if (teRigidBody* body = vxAddBody(prop, polygon, spec))
            body->UpdateTransform();
    }
    return static_cast<int>(prop->GetId());
}

// Unlike a static prop, a physics prop needs its outline. It is found and read before the prop is
// created, so those failures leave no entity to remove.
int BuildPhysics(const tePaletteEntry& entry, const Placement& at)
{
    teWorld* world = teWorld::GetActive();
    const std::wstring outline = Widen(entry.Name) + L".csd";
    if (!world || !OutlineExists(outline))
        return -1;
    teShapePolygon* polygon = ReadOutline(outline, at.scale);
    if (!polygon)
        return -1;
    auto* prop = new MeshObject;
    prop->SetScale(at.scale);
    if (at.record)
        prop->SetRotation(at.rotation);
    vxBodySpec spec;
    teAssert(entry.Density >= 0.f, "Attempting to set a negative density!");
    // A negative density would give the body a negative mass: it is kept at 0 (a fixed body).
    spec.density = entry.Density < 0.f ? 0.f : entry.Density;
    // Props from records use another group than those from loose arguments, and their mask has bit
    // 20 in addition.
    spec.group = at.record ? 31 : 24;
    spec.mask = vxGroupBit(0) | vxGroupBit(1) | vxGroupBit(2) | vxGroupBit(3) | vxGroupBit(24) | vxGroupBit(27) |
                vxGroupBit(31) | (at.record ? vxGroupBit(20) : 0u);
    spec.friction = entry.Friction;
    spec.restitution = entry.Restitution;
    spec.position = at.position;
    spec.angle = at.record ? at.rotation.z : 0.f;
    // The body is added before the prop enters the world, so on failure the prop can simply be
    // deleted.
    if (!vxAddBody(prop, polygon, spec))
    {
        delete prop;
        return -1;
    }
    world->AddEntity(prop, ET_GENERAL);
    vxAddMeshChild(prop, Widen(entry.Name) + L".xml");
    return static_cast<int>(prop->GetId());
}

int BuildShatter(const tePaletteEntry& entry, const Placement& at, bool marker)
{
    teWorld* world = teWorld::GetActive();
    std::vector<std::pair<std::string, std::string>> pieces;
    // The name is used as the list's path with no extension added. A list that opens but has no
    // usable count still succeeds, which gives a shatter object without pieces.
    if (!world || !teReadShatterList(Widen(entry.Name), pieces))
        return -1;
    auto* shatter = new teShatter;
    shatter->SetPosition(at.position);
    shatter->SetScale(at.scale);
    if (at.record)
        shatter->SetRotation(at.rotation);
    for (const auto& piece : pieces)
    {
        // A fresh polygon for each piece. No scale is applied to it here, unlike in ReadOutline.
        teShapePolygon polygon;
        if (!teReadCollisionPolygon(Widen(piece.second), polygon))
            continue; // a piece without its outline is left out (the reader has said so)
        shatter->AddPiece(Widen(piece.first), entry.Density < 0.f ? 0.f : entry.Density, entry.Restitution,
                          entry.Friction, polygon);
    }
    if (marker)
    {
        vxAddMeshChild(shatter, L"Resources\\Meshes\\Editor\\black_hole.xml");
        // Replaces the placement's scale set above, once the pieces have been added.
        shatter->SetScale(1.f, 2.f, 2.f);
    }
    world->AddEntity(shatter, ET_GENERAL);
    return static_cast<int>(shatter->GetId());
}

// The scale comes from the palette entry, since loose arguments carry none. The record flag stays
// false, so the rotation is not read.
Placement FromArguments(const float* x, const float* y, const float* z, const tePaletteEntry& entry)
{
    Placement at;
    at.position = D3DXVECTOR3(*x, *y, *z);
    at.scale = D3DXVECTOR3(entry.Scale[0], entry.Scale[1], entry.Scale[2]);
    return at;
}

Placement FromRecord(const teLevelRecord& record)
{
    Placement at;
    at.position = record.Pos;
    at.scale = record.Scale;
    at.rotation = record.Rot;
    at.record = true;
    return at;
}

bool ValidArguments(const float* x, const float* y, const float* z, const int* index)
{
    return x && y && z && index;
}

// On failure the record is left as it was, keeping its earlier id and flag.
int Record(teLevelRecord& record, int id)
{
    if (id < 0)
        return -1;
    record.EntityId = id;
    record.rePlace = true;
    return id;
}
} // namespace

// The list is a count followed by two lines per piece, first the mesh and then the outline. False
// means the file could not be opened; other faults give a warning and the pieces read so far.
bool teReadShatterList(const std::wstring& path, std::vector<std::pair<std::string, std::string>>& pieces)
{
    pieces.clear();
    const std::string resolved = WinResolveConfinedPath(path);
    FILE* file = resolved.empty() ? nullptr : WinFopen(resolved.c_str(), "r");
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} piece list <{f=10;}%s{end}> cannot be read.\n",
                                    path.c_str());
        return false;
    }
    int count = 0;
    // The blank after %d skips the white space behind the number, line end included, so the first
    // readLine starts at the first mesh name.
    if (std::fscanf(file, "%d ", &count) != 1 || count < 0 || count > teShatterMaxPieces)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} piece list <{f=10;}%s{end}> has no usable piece count "
                                    L"(0 to %d).\n",
                                    path.c_str(), teShatterMaxPieces);
        // With a count of 0 the loop below does not run, and the file is still closed on the
        // common path.
        count = 0;
    }
    const auto readLine = [file](std::string& line) {
        line.clear();
        int c = std::fgetc(file);
        if (c == EOF)
            return false;
        // Characters past 4096 are read but dropped, so an overlong line cannot shift the pairing
        // of the lines after it.
        for (; c != EOF && c != '\n'; c = std::fgetc(file))
            if (line.size() < 4096)
                line.push_back(static_cast<char>(c));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    for (int i = 0; i < count; ++i)
    {
        std::string mesh, outline;
        // A piece is stored when both its lines were read. A count of 3 with five lines after it
        // gives two pieces and the message "ends after 2 of its 3".
        if (!readLine(mesh) || !readLine(outline))
        {
            WindowManager::ConsolePrint(L"{f=14;}Warning:{end} piece list <{f=10;}%s{end}> ends after %d of its %d "
                                        L"pieces.\n",
                                        path.c_str(), i, count);
            break;
        }
        pieces.emplace_back(std::move(mesh), std::move(outline));
    }
    std::fclose(file);
    return true;
}

int CreateStaticObject(float* x, float* y, float* z, int* index)
{
    // The index is read only after the pointers have been checked; a null pointer and an unknown
    // index both end in -1.
    const tePaletteEntry* entry = ValidArguments(x, y, z, index) ? EntryAt(StaticPalette(), *index) : nullptr;
    return entry ? BuildStatic(*entry, FromArguments(x, y, z, *entry)) : -1;
}

int CreatePhysicsObject(float* x, float* y, float* z, int* index)
{
    const tePaletteEntry* entry = ValidArguments(x, y, z, index) ? EntryAt(PhysicsPalette(), *index) : nullptr;
    return entry ? BuildPhysics(*entry, FromArguments(x, y, z, *entry)) : -1;
}

int CreateShatterObject(float* x, float* y, float* z, int* index)
{
    const tePaletteEntry* entry = ValidArguments(x, y, z, index) ? EntryAt(ShatterPalette(), *index) : nullptr;
    // The marker mesh follows the palette's edit mode here, while the record version asks
    // teRecordFactoryEditing.
    return entry ? BuildShatter(*entry, FromArguments(x, y, z, *entry), IsEditModeSet()) : -1;
}

int CreateStaticObjectFromRecord(teLevelRecord& record)
{
    const tePaletteEntry* entry = EntryAt(StaticPalette(), record.Type);
    if (!entry)
        return -1;
    const int id = BuildStatic(*entry, FromRecord(record));
    // Stores the id alone and leaves rePlace as it was, so this does not go through Record as the
    // physics and shatter versions do.
    if (id >= 0)
        record.EntityId = id;
    return id;
}

int CreatePhysicsObjectFromRecord(teLevelRecord& record)
{
    const tePaletteEntry* entry = EntryAt(PhysicsPalette(), record.Type);
    // Record passes a -1 from the build straight through, so the caller sees the same failure
    // value in both cases.
    return entry ? Record(record, BuildPhysics(*entry, FromRecord(record))) : -1;
}

int CreateShatterObjectFromRecord(teLevelRecord& record)
{
    const tePaletteEntry* entry = EntryAt(ShatterPalette(), record.Type);
    return entry ? Record(record, BuildShatter(*entry, FromRecord(record), teRecordFactoryEditing())) : -1;
}
