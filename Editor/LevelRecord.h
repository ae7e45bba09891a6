// teLevelRecord: one object the level editor has placed, as the level save file keeps it - the
// kind and variant, the placement, the kind's own values - and, at run time only, the id of the
// object in the active world and the markers of its path.
//
// A record has one owner of its markers: records move (the live list, the placement template,
// a respawn hand the markers on); a copy (CopyValues) carries the values without markers.
#pragma once

#include <cstdint>
#include <memory>

#include "Editor/Paths.h"
#include "Platform/D3DX9/Math.h"

/// The kinds of object a record builds (its TypeToPlace).
enum teRecordKind
{
    TRK_NONE = -1,
    TRK_PICKABLE = 0,
    TRK_PLATFORM = 1,
    TRK_LIGHT = 2,
    TRK_MARBLE = 3,
    TRK_TRIGGER = 4,
    TRK_EFFECT = 5,
    TRK_STATIC_OBJECT = 6,
    TRK_PHYSICS_OBJECT = 7,
    TRK_SHATTER = 8,
    TRK_PARTICLES = 9,
    TRK_ENEMY = 10,
    TRK_PLAYER = 11,
    TRK_BREAKABLE = 12,
    TRK_COUNT = 13,
};

struct teLevelRecord
{
    D3DXVECTOR3 Pos{0.f, 0.f, 0.f};
    D3DXVECTOR3 Scale{1.f, 1.f, 1.f};
    D3DXVECTOR3 Rot{0.f, 0.f, 0.f}; ///< radians
    int32_t RECT[4] = {0, 0, 0, 0}; ///< carried and saved, never changed by the editor
    D3DXVECTOR3 ExtraOne{0.f, 0.f, 0.f};
    D3DXVECTOR3 ExtraTwo{0.f, 0.f, 0.f};
    float Val = 0.f;
    int32_t TypeToPlace = TRK_NONE;
    int32_t EntityId = -1; ///< run time only: the object in the active world
    int32_t Type = 0;      ///< variant, or index into the kind's palette
    uint32_t ID = 0;       ///< running placement number
    bool rePlace = false;  ///< a respawn builds the object anew
    std::unique_ptr<teEditorDraw> Markers; ///< owned, run time only; null: no path markers

    teLevelRecord() = default;
    teLevelRecord(teLevelRecord&&) = default;
    teLevelRecord& operator=(teLevelRecord&&) = default;
    teLevelRecord(const teLevelRecord&) = delete;
    teLevelRecord& operator=(const teLevelRecord&) = delete;

    /// Every field back to the defaults (the markers are deleted, which removes their entities).
    void Reset() { *this = teLevelRecord(); }
    /// A record with the same values and no markers.
    teLevelRecord CopyValues() const
    {
        teLevelRecord copy;
        CopyValuesTo(copy);
        return copy;
    }
    /// Every field but the markers into target (whose markers stay).
    void CopyValuesTo(teLevelRecord& target) const
    {
        target.Pos = Pos;
        target.Scale = Scale;
        target.Rot = Rot;
        for (int i = 0; i < 4; ++i)
            target.RECT[i] = RECT[i];
        target.ExtraOne = ExtraOne;
        target.ExtraTwo = ExtraTwo;
        target.Val = Val;
        target.TypeToPlace = TypeToPlace;
        target.EntityId = EntityId;
        target.Type = Type;
        target.ID = ID;
        target.rePlace = rePlace;
    }
};
