// The object factory of the level records: turns one placed-object record (its kind TypeToPlace,
// its variant Type and its values) into live entities in the active world, and writes the id of
// the entity that stands for the record back into it. The level editor calls it for every record
// it places, loads or respawns; the playing levels reach it through their level save files.
//
// While the level editor is active the factory hangs editor marker meshes on objects that would
// otherwise be invisible (lights, triggers, spawners, black holes, walls). Main thread only.
#pragma once

struct teLevelRecord;

/// Builds the record's object; its entity id (also written into the record), or -1 when nothing
/// was built (a kind or Type without an object, a palette index outside its palette, a missing
/// file the object needs); the record is then unchanged.
int CreateObjectFromRecord(teLevelRecord& record);
/// How many values Type takes for the kind: the palette's size for the palette kinds (0 while
/// empty), 1 for the kinds whose objects do not use Type.
int GetVariantCount(int kind);
/// The two level-boundary walls: a bounce-back trigger (10 wide, 200 high) with its wall
/// particles at (leftX, 0) pushing right (20, 0) and one at (rightX, 0) pushing left (-20, 0).
void CreateBounceBackWalls(float leftX, float rightX);
/// Whether the factory builds for the level editor (markers on).
bool teRecordFactoryEditing();
