// Line-segment files: the level outlines that become closed loops of static segment bodies.
// A file is text, one point per line, three decimal numbers separated by white space (x, y, z;
// z is read and ignored); there is no header and no count, the end of the file ends the list.
//
// The files come from content and scripts, so the reader trusts nothing: the path must stay
// inside the game folder, each line is parsed on its own (a bad line is skipped, the others are
// kept), lines and point counts are bounded, and any fault prints the console warning
// "Warning: <path> not found or is corrupt" once for the file.
#pragma once

#include <string>
#include <vector>

#include "Platform/D3DX9/Math.h"

/// What reading a line-segment file found.
struct teLineSegmentFile
{
    /// Limits of a file, with what happens past them.
    static constexpr int MaxLineLength = 255;       ///< characters; a longer line is a bad line
    static constexpr size_t MaxPoints = 65536;      ///< points; the rest of the file is not read
    static constexpr float MaxCoordinate = 1.0e6f;  ///< metres; a larger |x|, |y| or |z| is a bad number

    std::vector<D3DXVECTOR2> points; ///< (x, y) of every good line, in file order
    bool opened = false;             ///< false: the path is not confined or the file cannot be opened
    int badLines = 0;                ///< lines that are not three numbers within the limits
    bool truncated = false;          ///< more than MaxPoints points: the rest was not read

    /// Reads the file at the engine path (resolved case-insensitively, '\' or '/'). Prints nothing.
    static teLineSegmentFile Read(const char* path);
    /// Parses one line (without or with its line end): true and the point for "x y z".
    static bool ParseLine(const char* line, D3DXVECTOR2& point);

    /// True when the file opened, every line was good and it holds at least two points.
    bool IsSound() const { return opened && badLines == 0 && !truncated && points.size() >= 2; }
};

/// Prints the warning for a line-segment file that is missing or corrupt.
void tePrintLineSegmentWarning(const char* path);
