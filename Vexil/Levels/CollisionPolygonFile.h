// The polygon outline file (".csd"): one point a line, three decimal numbers x, y and z (z is
// ignored), listed in the reverse of the order in which the polygon takes them. Platforms, tube
// corners, props and the city levels read their outlines from it. A polygon holds at most 16
// vertices: further lines are cut with a console warning.
#pragma once

#include <string>

class teShapePolygon;

/// Reads the outline into the polygon (appending, last line first). Stops at the end of the file,
/// at the first line without three numbers or at the first point with a number that is not finite
/// or beyond 1e6 (with a console warning). Returns false, with a console warning and no vertex
/// added, when the file cannot be opened or is not a regular file of at most 1 MB. The path is an
/// engine path inside the game folder.
bool teReadCollisionPolygon(const std::wstring& path, teShapePolygon& polygon);
/// A new polygon shape with the outline; no vertices when the file cannot be read. Owned by the
/// caller (null only when the pool is exhausted).
teShapePolygon* LoadCollisionPolygon(const std::wstring& path);
