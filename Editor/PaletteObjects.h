// The props of the palettes: static props (a mesh and a fixed outline body), physics props (a
// mesh on a moving body) and shatterable props (pieces, each a mesh and an outline, that burst
// apart). Each has an old-format builder (a position and a palette index, used by the old
// editor's factory) and a record builder (a level record whose Type is the index).
//
// A prop's files are its palette Name + ".xml" (the mesh description) and + ".csd" (the outline,
// read by LoadCollisionPolygon's reader). A shatterable entry's Name is its piece list file: the
// piece count on the first line, then two lines per piece - the piece's mesh description and its
// outline. Bad input builds less, never more: a palette index outside the palette, a physics prop
// without outline or a missing piece list builds nothing (-1); a piece whose outline cannot be read
// is left out; a list that claims more pieces than it holds stops at its end. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct teLevelRecord;

/// Most pieces a piece list may claim.
constexpr int teShatterMaxPieces = 256;

/// A piece list file's (mesh path, outline path) pairs; false when it cannot be read. A count
/// that is negative or above teShatterMaxPieces reads no pieces.
bool teReadShatterList(const std::wstring& path, std::vector<std::pair<std::string, std::string>>& pieces);

/// Old format: position (x, y, z); the palette entry's scale. The entity id, or -1.
int CreateStaticObject(float* x, float* y, float* z, int* index);
int CreatePhysicsObject(float* x, float* y, float* z, int* index);
int CreateShatterObject(float* x, float* y, float* z, int* index);

/// Record form: Pos, the record's Scale and Rot; Type is the palette index. The entity id (also
/// written into the record), or -1.
int CreateStaticObjectFromRecord(teLevelRecord& record);
int CreatePhysicsObjectFromRecord(teLevelRecord& record);
int CreateShatterObjectFromRecord(teLevelRecord& record);
