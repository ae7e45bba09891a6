// The placed values of two level records compared field by field (the tests that save, parse or
// rebuild a record check that they come back whole).
#pragma once

#include <gtest/gtest.h>

#include "Editor/LevelRecord.h"

/// Position, scale, rotation, rectangle, extras, value, kind, type and the re-place flag.
inline void ExpectSameValues(const teLevelRecord& a, const teLevelRecord& b)
{
    EXPECT_EQ(a.Pos, b.Pos);
    EXPECT_EQ(a.Scale, b.Scale);
    EXPECT_EQ(a.Rot, b.Rot);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.RECT[i], b.RECT[i]);
    EXPECT_EQ(a.ExtraOne, b.ExtraOne);
    EXPECT_EQ(a.ExtraTwo, b.ExtraTwo);
    EXPECT_EQ(a.Val, b.Val);
    EXPECT_EQ(a.TypeToPlace, b.TypeToPlace);
    EXPECT_EQ(a.Type, b.Type);
    EXPECT_EQ(a.rePlace, b.rePlace);
}
