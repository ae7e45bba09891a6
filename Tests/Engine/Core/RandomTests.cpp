// The random generator against the standard library's MT19937 loaded with the engine's seeding,
// the integer and float ranges (with the empty and full int ranges), copies, two threads; and the
// pooled data table.
#include "Engine/Core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "Engine/Core/DataTable.h"
#include "Engine/Core/ObjectAllocator.h"

namespace
{
/// The standard generator with its state seeded the engine's way: i is added to the shifted word
/// before the exclusive or. The text form is the 624 words and the index (624: regenerate next).
std::mt19937 EngineSeeded(uint32_t seed)
{
    std::vector<uint32_t> s(624);
    s[0] = seed;
    for (uint32_t i = 1; i < 624; ++i)
        s[i] = 1812433253u * (s[i - 1] ^ ((s[i - 1] >> 30) + i));
    std::stringstream text;
    for (uint32_t v : s)
        text << v << ' ';
    text << 624;
    std::mt19937 g;
    text >> g;
    EXPECT_FALSE(text.fail());
    return g;
}
} // namespace

TEST(RandomTest, SequencesFollowMT19937WithTheEngineSeeding)
{
    for (uint32_t seed : {0u, 1u, 5489u, 0xDEADBEEFu, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(seed);
        teRandom r(seed);
        EXPECT_TRUE(r.IsSeeded());
        std::mt19937 expected = EngineSeeded(seed);
        for (int i = 0; i < 1500; ++i) // past two regenerations
            ASSERT_EQ(r.NextUInt32(), expected()) << "draw " << i;
        // The published seeding gives another sequence.
        teRandom again(seed);
        EXPECT_NE(again.NextUInt32(), std::mt19937(seed)());
    }
}

TEST(RandomTest, InitializeRestartsTheSequence)
{
    teRandom r(42);
    const uint32_t first = r.NextUInt32();
    for (int i = 0; i < 700; ++i)
        r.NextUInt32();
    r.Initialize(42);
    EXPECT_EQ(r.NextUInt32(), first);
    r.Initialize(43);
    EXPECT_EQ(r.NextUInt32(), EngineSeeded(43)());
}

TEST(RandomTest, RandIntTakesOneDrawModuloTheRange)
{
    const struct
    {
        int min, max;
    } cases[] = {{0, 9}, {-5, 5}, {5, 5}, {-100, -90}, {0, INT_MAX}, {INT_MIN, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        teRandom r(7);
        std::mt19937 draws = EngineSeeded(7);
        const uint64_t range = uint64_t(int64_t(c.max) - int64_t(c.min)) + 1;
        for (int i = 0; i < 200; ++i)
        {
            const int v = r.RandInt(c.min, c.max);
            EXPECT_EQ(v, int(int64_t(c.min) + int64_t(draws() % range)));
            EXPECT_GE(v, c.min);
            EXPECT_LE(v, c.max);
        }
    }

    teRandom r(11);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(r.RandInt(0, 9));
    EXPECT_EQ(seen.size(), 10u);
}

TEST(RandomTest, RandIntWithTheFullOrAnEmptyRangeIsDefined)
{
    teRandom r(3);
    std::mt19937 draws = EngineSeeded(3);
    // 2^32 values: the draw itself, shifted to start at INT_MIN.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(r.RandInt(INT_MIN, INT_MAX), int(int64_t(INT_MIN) + int64_t(draws())));
    // max < min gives min and still takes its draw, so the sequence stays in step.
    EXPECT_EQ(r.RandInt(10, 3), 10);
    draws();
    EXPECT_EQ(r.NextUInt32(), draws());
}

TEST(RandomTest, RandFloatStaysInTheHalfOpenRange)
{
    teRandom r(99);
    std::mt19937 draws = EngineSeeded(99);
    for (int i = 0; i < 500; ++i)
    {
        const float v = r.RandFloat(-2.0f, 6.0f);
        EXPECT_FLOAT_EQ(v, -2.0f + float(draws()) * 8.0f * 2.3283064e-10f);
        EXPECT_GE(v, -2.0f);
        EXPECT_LT(v, 6.0f);
    }

    // Seed 18571's draw 748 is 4294967191, which as a float is 2^32: the plain formula gives 1.
    std::mt19937 edge = EngineSeeded(18571);
    edge.discard(748);
    ASSERT_EQ(edge(), 4294967191u);
    teRandom e(18571);
    for (int i = 0; i < 748; ++i)
        e.NextUInt32();
    const float top = e.RandFloat(0.0f, 1.0f);
    EXPECT_LT(top, 1.0f);
    EXPECT_GT(top, 0.9999f);

    EXPECT_EQ(r.RandFloat(3.0f, 3.0f), 3.0f);
}

TEST(RandomTest, CopiesContinueTheSameSequence)
{
    teRandom a(5);
    a.NextUInt32();
    teRandom b(a);
    teRandom c(1);
    c = a;
    for (int i = 0; i < 700; ++i)
    {
        const uint32_t v = a.NextUInt32();
        ASSERT_EQ(b.NextUInt32(), v);
        ASSERT_EQ(c.NextUInt32(), v);
    }
}

TEST(RandomTest, TwoThreadsDrawTheOneThreadSequenceBetweenThem)
{
    teRandom shared(2024);
    const int perThread = 20000;
    std::vector<uint32_t> mine, theirs;
    std::thread loader([&] {
        for (int i = 0; i < perThread; ++i)
            theirs.push_back(shared.NextUInt32());
    });
    for (int i = 0; i < perThread; ++i)
        mine.push_back(shared.NextUInt32());
    loader.join();

    std::vector<uint32_t> all = mine;
    all.insert(all.end(), theirs.begin(), theirs.end());
    std::sort(all.begin(), all.end());
    std::mt19937 expected = EngineSeeded(2024);
    std::vector<uint32_t> reference;
    for (int i = 0; i < 2 * perThread; ++i)
        reference.push_back(expected());
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(all, reference);
}

TEST(DataTableTest, TablesLiveInThePool)
{
    teMemoryManager* pool = teGetMemoryManager();
    const uint32_t before = pool->GetObjectsInUse();
    teDataTable* table = new teDataTable;
    EXPECT_TRUE(pool->GetAllocatorFor(sizeof(teDataTable))->Owns(table));
    EXPECT_EQ(pool->GetObjectsInUse(), before + 1);
    for (int i = 0; i < teDataTable::kMapCount; ++i)
        EXPECT_TRUE(table->GetMap(i).empty());
    delete table;
    EXPECT_EQ(pool->GetObjectsInUse(), before);
    teDataTable* quiet = new (std::nothrow) teDataTable;
    ASSERT_NE(quiet, nullptr);
    delete quiet;
}
