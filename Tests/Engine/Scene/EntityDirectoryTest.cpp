/*
 * Checks the id lookup of teEntityDirectory for ordinary ids, for two entities that share one id
 * and for the two reserved ids. The tests own the entities through unique_ptrs and hand raw
 * pointers to the directory. The directory is declared first, so it is destroyed after the
 * entities it may still list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Scene/EntityDirectory.h"
#include "Tests/Engine/Scene/SceneProbes.h"

using probes::ProbeEntity;

namespace
{

TEST(EntityDirectory, FindsInsertedEntitiesAndForgetsErasedOnes)
{
    teEntityDirectory directory;
    std::unique_ptr<ProbeEntity> a(new ProbeEntity), b(new ProbeEntity);
    const int idA = static_cast<int>(a->GetId());
    EXPECT_TRUE(directory.Insert(a.get()));
    EXPECT_TRUE(directory.Insert(b.get()));
    EXPECT_EQ(directory.Find(idA), a.get());
    EXPECT_EQ(directory.Find(static_cast<int>(b->GetId())), b.get());
    EXPECT_EQ(directory.Find(idA + 1000), nullptr);

    directory.Erase(idA);
    EXPECT_EQ(directory.Find(idA), nullptr);
    directory.Erase(idA); // again: nothing
    EXPECT_EQ(directory.Size(), 1u);
    EXPECT_FALSE(directory.Insert(nullptr));
}

TEST(EntityDirectory, LaterEntityOfASharedIdWinsAndErasingTheOtherKeepsIt)
{
    teEntityDirectory directory;
    std::unique_ptr<ProbeEntity> first(new ProbeEntity), second(new ProbeEntity);
    // Both entities now carry one id, so the second Insert takes over the entry of the first.
    second->ForceId(first->GetId());
    const int id = static_cast<int>(first->GetId());
    directory.Insert(first.get());
    directory.Insert(second.get());
    EXPECT_EQ(directory.Find(id), second.get());

    // EraseEntity goes by the stored pointer and not by the id alone; otherwise removing the
    // replaced entity would hide the one that took its place.
    directory.EraseEntity(first.get()); // not the one stored: the entry stays
    EXPECT_EQ(directory.Find(id), second.get());
    directory.EraseEntity(second.get());
    EXPECT_EQ(directory.Find(id), nullptr);
}

TEST(EntityDirectory, ReservedKeysAreNeverStoredNorLookedUp)
{
    teEntityDirectory directory;
    std::unique_ptr<ProbeEntity> normal(new ProbeEntity);
    directory.Insert(normal.get());
    for (unsigned reserved : {0xFFFFFFFFu, 0xFFFFFFFEu})
    {
        SCOPED_TRACE(reserved);
        std::unique_ptr<ProbeEntity> forged(new ProbeEntity);
        forged->ForceId(reserved);
        EXPECT_TRUE(teEntityDirectory::IsReservedId(reserved));
        EXPECT_FALSE(directory.Insert(forged.get()));
        // As an int, 0xFFFFFFFF is -1 and 0xFFFFFFFE is -2.
        EXPECT_EQ(directory.Find(static_cast<int>(reserved)), nullptr);
        directory.Erase(static_cast<int>(reserved));
        directory.EraseEntity(forged.get());
    }
    EXPECT_EQ(directory.Size(), 1u);
    EXPECT_EQ(directory.Find(static_cast<int>(normal->GetId())), normal.get());
}

} // namespace
