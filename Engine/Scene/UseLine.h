// The control-point polyline shared by the Bezier path component and the level editors, with its
// text form: "<Size%d" with the point count, ",%f,%f,%f" per point (x, y, z), then ">", and no
// line end. The class that mixes it in owns nothing more: it hands out the point storage kept
// here (GetPoints) and appends to it (AddPoint).
#pragma once

#include <cstdio>
#include <vector>

#include "Platform/D3DX9/Math.h"

/// Most points ReadText trusts from a file; a larger count is refused.
constexpr int teUseLineMaxPoints = 65536;
/// Largest coordinate of a point ReadText takes, in world units: far beyond any level.
constexpr float teUseLineMaxCoordinate = 1.0e6f;

class teUseLine
{
public:
    /// Frees the point storage.
    virtual ~teUseLine();
    /// The point storage (supplied by the class that mixes the polyline in).
    virtual std::vector<D3DXVECTOR3>& GetPoints() = 0;
    /// Appends one point (supplied by the class that mixes the polyline in).
    virtual void AddPoint(const D3DXVECTOR3& point) = 0;
    /// Writes the text form to the stdio stream. False when the output failed.
    virtual bool WriteText(FILE* file);
    /// Reads the text form and appends its points to the existing ones. A count that is negative
    /// or above teUseLineMaxPoints, a short list, a coordinate that is not finite or beyond
    /// teUseLineMaxCoordinate, or a missing ">" appends nothing, prints a console error and
    /// answers false.
    virtual bool ReadText(FILE* file);
    /// Removes every point.
    virtual void ClearPoints();

protected:
    std::vector<D3DXVECTOR3> m_points;
};
