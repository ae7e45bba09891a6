// Pooled memory: the size classes and their pages, reuse order, growth, heap sizes, checks on
// released pointers, many mixed objects, two threads, and the process-wide manager.
#include "Engine/Core/ObjectAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Win32/MessageBox.h"

namespace
{
/// Headless boxes answer "Continue", so an assertion site stays enabled for the next check.
class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override { WinSetHeadlessMessageBoxAnswer(IDRETRY); }
    void TearDown() override { WinSetHeadlessMessageBoxAnswer(0); }

    bool AssertionShown(int before) const
    {
        return WinMessageBoxCount() > before && WinLastMessageBox().caption == L"Tupa is Angry";
    }

    uint32_t InUse(unsigned size) const { return pool.GetAllocatorFor(size)->GetStats().ObjectsInUse_; }

    teMemoryManager pool;
};
} // namespace

TEST_F(PoolTest, ClassesHaveTheirPageSizesAndAlignedBlocks)
{
    const unsigned sizes[] = {32, 64, 128, 256, 384, 512, 768, 1024, 2048, 4096, 8192, 16384, 24576, 32768};
    ASSERT_EQ(pool.GetClassCount(), 14u);
    for (unsigned i = 0; i < 14; ++i)
    {
        const ObjectAllocator* a = pool.GetAllocator(i);
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(a->GetStats().ObjectSize_, sizes[i]);
        EXPECT_EQ(a->GetConfig().ObjectsPerPage_, 131072 / sizes[i]);
        EXPECT_EQ(a->GetBlockSize(), sizes[i]);
        // A 16-byte page link, then the blocks.
        EXPECT_EQ(a->GetStats().PageSize_, 16 + (131072 / sizes[i]) * sizes[i]);
        EXPECT_EQ(a->GetStats().PagesInUse_, 1u);
        EXPECT_EQ(a->GetStats().FreeObjects_, 131072 / sizes[i]);
    }
    EXPECT_EQ(pool.GetAllocator(0)->GetStats().PageSize_, 131088u);
    EXPECT_EQ(pool.GetAllocator(4)->GetStats().PageSize_, 16u + 341u * 384u);
}

TEST_F(PoolTest, SizesMapToTheSmallestClassThatHoldsThem)
{
    const struct
    {
        unsigned size, classSize;
    } cases[] = {{0, 32},    {1, 32},     {32, 32},     {33, 64},       {200, 256},   {257, 384},
                 {385, 512}, {769, 1024}, {24576, 24576}, {24577, 32768}, {32768, 32768}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        const ObjectAllocator* a = pool.GetAllocatorFor(c.size);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetStats().ObjectSize_, c.classSize);
        void* p = pool.Allocate(c.size);
        EXPECT_TRUE(a->Owns(p));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(a->GetStats().ObjectsInUse_, 1u);
        pool.Free(p, c.size);
        EXPECT_EQ(a->GetStats().ObjectsInUse_, 0u);
    }
    EXPECT_EQ(pool.GetAllocatorFor(32769), nullptr);
}

TEST_F(PoolTest, LargeSizesComeFromTheHeap)
{
    const uint32_t before = pool.GetObjectsInUse();
    auto* p = static_cast<unsigned char*>(pool.Allocate(32769));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xab, 32769); // the whole size is usable
    EXPECT_EQ(pool.GetObjectsInUse(), before);
    for (unsigned i = 0; i < 14; ++i)
        EXPECT_FALSE(pool.GetAllocator(i)->Owns(p));
    const int boxes = WinMessageBoxCount();
    pool.Free(p, 32769); // back to free(); the sanitizer would object to anything else
    EXPECT_EQ(WinMessageBoxCount(), boxes);
}

TEST_F(PoolTest, PagesGrowAndTheLastFreedBlockIsReusedFirst)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 4097; ++i)
        blocks.push_back(pool.Allocate(32));
    const OAStats& stats = pool.GetAllocatorFor(32)->GetStats();
    EXPECT_EQ(stats.PagesInUse_, 2u);
    EXPECT_EQ(stats.ObjectsInUse_, 4097u);
    EXPECT_EQ(stats.MostObjects_, 4097u);
    EXPECT_EQ(stats.FreeObjects_, 2u * 4096u - 4097u);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());

    // A page hands out its blocks from the last one down.
    const ptrdiff_t step = static_cast<char*>(blocks[0]) - static_cast<char*>(blocks[1]);
    EXPECT_EQ(step, 32);

    pool.Free(blocks[10], 32);
    pool.Free(blocks[20], 32);
    EXPECT_EQ(pool.Allocate(32), blocks[20]);
    EXPECT_EQ(pool.Allocate(32), blocks[10]);
    EXPECT_EQ(stats.Allocations_, 4099u);
    EXPECT_EQ(stats.Deallocations_, 2u);
    for (void* p : blocks)
        pool.Free(p, 32);
    EXPECT_EQ(stats.ObjectsInUse_, 0u);
    EXPECT_EQ(stats.PagesInUse_, 2u); // pages only grow
}

TEST_F(PoolTest, NullReleaseDoesNothing)
{
    const OAStats before = pool.GetAllocatorFor(64)->GetStats();
    pool.Free(nullptr, 64);
    pool.Free(nullptr, 40000);
    EXPECT_EQ(pool.GetAllocatorFor(64)->GetStats().Deallocations_, before.Deallocations_);
    EXPECT_EQ(pool.GetAllocatorFor(64)->GetStats().FreeObjects_, before.FreeObjects_);
}

TEST_F(PoolTest, WrongSizeIsAssertedAndTheBlockGoesToItsOwnClass)
{
    void* p = pool.Allocate(100); // 128-byte class
    int boxes = WinMessageBoxCount();
    pool.Free(p, 40); // claims the 64-byte class
    EXPECT_TRUE(AssertionShown(boxes));
    EXPECT_EQ(InUse(100), 0u);
    EXPECT_EQ(pool.GetAllocatorFor(40)->GetStats().Deallocations_, 0u);
    EXPECT_EQ(pool.Allocate(100), p);

    // A pooled block released with a heap size is not handed to free().
    boxes = WinMessageBoxCount();
    pool.Free(p, 50000);
    EXPECT_TRUE(AssertionShown(boxes));
    EXPECT_EQ(InUse(100), 0u);
}

TEST_F(PoolTest, PointersThatAreNoBlockAreAssertedAndLeftAlone)
{
    alignas(16) unsigned char outside[64];
    void* inside = pool.Allocate(64);
    const struct
    {
        const char* name;
        void* pointer;
    } cases[] = {
        {"not pool memory", outside},
        {"inside a block", static_cast<unsigned char*>(inside) + 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const OAStats before = pool.GetAllocatorFor(64)->GetStats();
        const int boxes = WinMessageBoxCount();
        pool.Free(c.pointer, 64);
        EXPECT_TRUE(AssertionShown(boxes));
        EXPECT_EQ(pool.GetAllocatorFor(64)->GetStats().FreeObjects_, before.FreeObjects_);
    }
    pool.Free(inside, 64);
    EXPECT_EQ(InUse(64), 0u);
}

TEST_F(PoolTest, ManyMixedObjectsKeepTheirContents)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<unsigned> small(1, 900), any(1, 40000);
    struct Live
    {
        unsigned char* p;
        unsigned size;
        unsigned char fill;
    };
    std::vector<Live> live;
    auto check = [](const Live& l) {
        for (unsigned i = 0; i < l.size; ++i)
            if (l.p[i] != l.fill)
                return false;
        return true;
    };
    for (int round = 0; round < 6000; ++round)
    {
        if (!live.empty() && rng() % 3 == 0)
        {
            const size_t k = rng() % live.size();
            ASSERT_TRUE(check(live[k])) << "block of " << live[k].size << " bytes was overwritten";
            pool.Free(live[k].p, live[k].size);
            live[k] = live.back();
            live.pop_back();
            continue;
        }
        const unsigned size = rng() % 20 == 0 ? any(rng) : small(rng);
        Live l{static_cast<unsigned char*>(pool.Allocate(size)), size, static_cast<unsigned char>(rng())};
        ASSERT_NE(l.p, nullptr);
        std::memset(l.p, l.fill, size);
        live.push_back(l);
    }
    for (const Live& l : live)
    {
        EXPECT_TRUE(check(l));
        pool.Free(l.p, l.size);
    }
    EXPECT_EQ(pool.GetObjectsInUse(), 0u);
}

TEST_F(PoolTest, TwoThreadsShareTheManager)
{
    auto work = [this](unsigned seed) {
        std::mt19937 rng(seed);
        std::vector<std::pair<void*, unsigned>> mine;
        for (int i = 0; i < 20000; ++i)
        {
            if (!mine.empty() && rng() % 2 == 0)
            {
                pool.Free(mine.back().first, mine.back().second);
                mine.pop_back();
            }
            else
            {
                const unsigned size = 1 + rng() % 300;
                void* p = pool.Allocate(size);
                std::memset(p, 0x5a, size);
                mine.emplace_back(p, size);
            }
        }
        for (auto& m : mine)
            pool.Free(m.first, m.second);
    };
    std::thread loader(work, 1u);
    work(2u);
    loader.join();
    EXPECT_EQ(pool.GetObjectsInUse(), 0u);
}

TEST_F(PoolTest, BlocksCrossBetweenThreadsThatComeAndGo)
{
    // The owner's lock-free path must give way whenever another thread is inside, and come back
    // once it has ended: blocks made on one thread are released on the other, the pool grows
    // pages on both, and the owner keeps working between the loaders.
    std::vector<std::pair<void*, unsigned>> handedOver;
    std::mutex handOver;
    for (int loaderRun = 0; loaderRun < 3; ++loaderRun)
    {
        std::atomic<bool> done{false};
        std::thread loader([&] {
            std::mt19937 rng(100 + loaderRun);
            for (int i = 0; i < 30000; ++i)
            {
                const unsigned size = 1 + rng() % 2000;
                auto* p = static_cast<unsigned char*>(pool.Allocate(size));
                p[0] = p[size - 1] = 0x3c;
                std::lock_guard<std::mutex> hold(handOver);
                if (rng() % 2 && !handedOver.empty())
                {
                    pool.Free(handedOver.back().first, handedOver.back().second);
                    handedOver.pop_back();
                }
                handedOver.emplace_back(p, size);
            }
            done = true;
        });
        std::mt19937 rng(7 + loaderRun);
        while (!done)
        {
            const unsigned size = 1 + rng() % 500;
            void* p = pool.Allocate(size);
            std::lock_guard<std::mutex> hold(handOver);
            if (!handedOver.empty())
            {
                pool.Free(handedOver.back().first, handedOver.back().second);
                handedOver.pop_back();
            }
            pool.Free(p, size);
        }
        loader.join();
        // Alone again: the owner's own work with the blocks the loader left.
        for (int i = 0; i < 1000 && !handedOver.empty(); ++i)
        {
            pool.Free(handedOver.back().first, handedOver.back().second);
            handedOver.pop_back();
        }
    }
    const int boxes = WinMessageBoxCount();
    for (auto& h : handedOver)
        pool.Free(h.first, h.second);
    EXPECT_EQ(WinMessageBoxCount(), boxes); // no release was taken for a wrong size or a stranger
    EXPECT_EQ(pool.GetObjectsInUse(), 0u);
}

TEST_F(PoolTest, HeadersCarryTheInUseFlagAndPageLimitsAreAsserted)
{
    OAConfig config;
    config.ObjectsPerPage_ = 2;
    config.MaxPages_ = 1;
    config.HeaderBytes_ = 4;
    config.PadBytes_ = 8;
    ObjectAllocator a(20, config);
    // 4 slack + 4 header + 8 pad put the object at 16; 16 + 20 + 8 = 44 rounds to 48.
    EXPECT_EQ(a.GetConfig().LeftAlignSize_, 4u);
    EXPECT_EQ(a.GetConfig().InterAlignSize_, 4u);
    EXPECT_EQ(a.GetBlockSize(), 48u);
    EXPECT_EQ(a.GetStats().PageSize_, 16u + 2u * 48u);

    auto* p = static_cast<unsigned char*>(a.Allocate());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(p[-9], 1); // the header's last byte, before the 8 pad bytes
    a.Free(p);
    EXPECT_EQ(p[-9], 0);

    void* first = a.Allocate();
    void* second = a.Allocate();
    const int boxes = WinMessageBoxCount();
    void* third = a.Allocate(); // a second page past the limit: asserted, made all the same
    EXPECT_TRUE(AssertionShown(boxes));
    EXPECT_NE(WinLastMessageBox().text.find(L"Out of memory! (Maximum pages has been reached.)"), std::wstring::npos);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(a.GetStats().PagesInUse_, 2u);
    a.Free(first);
    a.Free(second);
    a.Free(third);
    EXPECT_EQ(a.GetStats().ObjectsInUse_, 0u);
}

TEST(PoolProcessTest, ThePoolWorksBeforeAndAfterTheGameOwnsIt)
{
    // Run apart: other tests of this program may hold blocks of the process-wide manager.
    EXPECT_EXIT(
        {
            void* early = tePoolNew(48); // no GameCore: the manager is made on first use
            teMemoryManager* manager = teGetMemoryManager();
            bool ok = early && manager->GetAllocatorFor(48)->Owns(early);
            tePoolDelete(early, 48);
            ok = ok && manager->GetObjectsInUse() == 0;
            void* large = tePoolNew(70000);
            teDestroyMemoryManager();
            tePoolDelete(large, 70000); // heap sizes still go to free()
            tePoolDelete(early, 48);    // pooled sizes with no manager are left alone
            void* again = tePoolNew(48);
            ok = ok && again && teGetMemoryManager()->GetObjectsInUse() == 1;
            tePoolDelete(again, 48);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

#if defined(__SANITIZE_ADDRESS__)
#define TE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TE_TEST_ASAN 1
#endif
#endif

namespace
{
/// A pooled object of `size` bytes, released, then touched through `use`.
template <class Use>
void TouchAfterRelease(unsigned size, Use use)
{
    teMemoryManager pool;
    auto* object = static_cast<volatile unsigned char*>(pool.Allocate(size));
    object[0] = 1;
    pool.Free(const_cast<unsigned char*>(object), size);
    use(object);
}
} // namespace

// A use after free of a pooled block is reported by AddressSanitizer as one on the heap is; a block
// handed out again is whole and usable.
TEST(PoolSanitizerTest, UseAfterFreeOfAPooledObjectIsReported)
{
#if !defined(TE_TEST_ASAN)
    GTEST_SKIP() << "only a sanitizer build can see a use after free";
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(TouchAfterRelease(32, [](volatile unsigned char* p) { p[0] = 2; }), "use-after-poison");
    EXPECT_DEATH(TouchAfterRelease(200, [](volatile unsigned char* p) { p[199] = 2; }), "use-after-poison");
    EXPECT_DEATH(TouchAfterRelease(4096, [](volatile unsigned char* p) { (void)p[2048]; }), "use-after-poison");
    EXPECT_DEATH(
        {
            ObjectAllocator alone(24, OAConfig());
            auto* p = static_cast<volatile unsigned char*>(alone.Allocate());
            alone.Free(const_cast<unsigned char*>(p));
            p[8] = 1;
        },
        "use-after-poison");

    teMemoryManager pool;
    void* first = pool.Allocate(64);
    pool.Free(first, 64);
    auto* again = static_cast<unsigned char*>(pool.Allocate(64));
    ASSERT_EQ(again, first);
    std::memset(again, 7, 64);
    EXPECT_EQ(again[63], 7);
    pool.Free(again, 64);
#endif
}
