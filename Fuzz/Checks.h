// The checks the fuzz targets share: a number read from a file that is not finite or beyond its
// reader's range, or a file name kept from outside the game folder, is a find and aborts the run.
#pragma once

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>

#include "Platform/D3DX9/Math.h"
#include "Platform/Win32/Path.h"

namespace fuzz
{

/// Aborts unless n is finite and |n| <= limit (no limit but finiteness by default).
inline void CheckFinite(float n, double limit = std::numeric_limits<double>::infinity())
{
    if (!std::isfinite(n) || std::fabs(n) > limit)
        std::abort();
}

/// CheckFinite on each number of the list.
inline void CheckFinite(std::initializer_list<float> numbers,
                        double limit = std::numeric_limits<double>::infinity())
{
    for (float n : numbers)
        CheckFinite(n, limit);
}

inline void CheckFinite(const D3DXVECTOR3& v, double limit = std::numeric_limits<double>::infinity())
{
    CheckFinite({v.x, v.y, v.z}, limit);
}

inline void CheckFinite(const D3DXCOLOR& c)
{
    CheckFinite({c.r, c.g, c.b, c.a});
}

/// Aborts when any of the file names (borrowed, not retained) leads outside the game folder.
inline void CheckConfined(std::initializer_list<const std::string*> files)
{
    for (const std::string* file : files)
        if (!WinIsConfinedPath(*file))
            std::abort();
}

} // namespace fuzz
