// Pooled memory. Entities, components, bodies and the engine's other small objects come from a
// manager of 14 size classes instead of the general heap; each class is an ObjectAllocator, a
// fixed-size block allocator that takes memory in pages of about 128 KB and keeps its free blocks
// on a singly linked list threaded through the free blocks themselves. Pages only grow: memory
// goes back to the heap when the manager is destroyed, all at once.
//
// Layout on a 64-bit build: links are pointers (8 bytes) and every object is 16-byte aligned. A
// page starts with its link to the previous page, padded to 16 bytes, followed by its blocks; a
// block is [alignment slack][header bytes][pad bytes][object][pad bytes][slack], each block a
// multiple of 16 bytes. With no header and no pad (the manager's classes, all multiples of 16) a
// block is exactly the class size, so a 32-byte class page is 16 + 4096 x 32 = 131088 bytes.
//
// Sizes are trusted only as far as they can be checked: a block handed back with a size of the
// wrong class is found in the class that owns it (the check is asserted and the block goes home),
// and a pointer no class owns is never put on a free list.
//
// Threads: the manager takes a lock around every allocation and release (a short spin lock), so
// the background loader and the main thread may use it at once. A lone ObjectAllocator takes none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <thread>
#include <vector>

/// Configuration of one ObjectAllocator; copied at construction.
struct OAConfig
{
    uint32_t ObjectsPerPage_ = 4;
    /// 0 = no limit. Reaching the limit is asserted, and the page is made all the same.
    uint32_t MaxPages_ = 0;
    /// Checks every released pointer against the pages (a block boundary of this allocator).
    bool DebugOn_ = true;
    /// Bytes before and after each object.
    uint32_t PadBytes_ = 0;
    /// Bytes before each block's pad; zeroed when the page is made; the last one is the in-use flag.
    uint32_t HeaderBytes_ = 0;
    /// Object alignment in bytes (a power of two, at least the pointer size).
    uint32_t Alignment_ = 16;
    /// Computed: slack before the header so that the object is aligned.
    uint32_t LeftAlignSize_ = 0;
    /// Computed: slack after the trailing pad so that the next block is aligned.
    uint32_t InterAlignSize_ = 0;
};

/// Counters of one ObjectAllocator (all bytes and counts, 32-bit).
struct OAStats
{
    uint32_t ObjectSize_ = 0;
    uint32_t FreeObjects_ = 0;
    uint32_t ObjectsInUse_ = 0;
    uint32_t PagesInUse_ = 0;
    uint32_t PageSize_ = 0;
    uint32_t MostObjects_ = 0;
    uint32_t Allocations_ = 0;
    uint32_t Deallocations_ = 0;
};

/// Fixed-size block allocator. Not thread-safe on its own (the manager locks around it).
class ObjectAllocator
{
public:
    /// objectSize is raised to the pointer size when smaller. Makes the first page at once.
    ObjectAllocator(uint32_t objectSize, const OAConfig& config);
    /// Frees every page; objects still allocated are not destroyed.
    ~ObjectAllocator();
    ObjectAllocator(const ObjectAllocator&) = delete;
    ObjectAllocator& operator=(const ObjectAllocator&) = delete;

    /// A free block (a new page when none is left); null only when the heap has no page to give.
    /// The block's contents are not cleared. Constant time except when a page is made.
    void* Allocate();
    /// Returns a block to the free list. With DebugOn_ a pointer that is not one of this
    /// allocator's blocks is asserted and ignored. Null does nothing.
    void Free(void* object);
    /// Makes one page and puts its blocks on the free list (the page's last block first out).
    /// Returns false when the heap has no memory for it.
    bool AllocatePage();

    /// Whether the pointer is the start of one of this allocator's blocks. Logarithmic in pages.
    bool Owns(const void* object) const;

    const OAStats& GetStats() const { return OAStats_; }
    const OAConfig& GetConfig() const { return Config_; }
    /// Bytes from one block to the next.
    uint32_t GetBlockSize() const { return BlockSize_; }
    /// The head of the free list: the block the next Allocate hands out (null when none is free).
    const void* GetFreeList() const { return FreeList_; }

private:
    /// Offset of the object inside its block, and of the page's first block inside the page.
    uint32_t ObjectOffset() const { return Config_.LeftAlignSize_ + Config_.HeaderBytes_ + Config_.PadBytes_; }
    uint32_t PageHeaderSize() const;
    void SetInUse(void* object, bool inUse);

    void* FreeList_ = nullptr; ///< first free object; its first 8 bytes hold the next one
    void* PageList_ = nullptr; ///< newest page; its first 8 bytes hold the previous one
    OAConfig Config_;
    OAStats OAStats_;
    uint32_t BlockSize_ = 0;
    /// Start addresses of the pages, sorted, for Owns.
    std::vector<uintptr_t> PageStarts_;
};

/// The engine's pooled memory: 14 size classes from 32 to 32768 bytes; larger sizes go to the heap.
class teMemoryManager
{
public:
    static const unsigned kClassCount = 14;
    static const unsigned kLargestClass = 32768;
    /// Bytes each class page holds at most (objects per page = this / class size).
    static const unsigned kPageBytes = 131072;

    /// Builds the 14 allocators (each with its first page) and the lookup table.
    teMemoryManager();
    /// Frees every page of every class. Objects still allocated are not destroyed.
    ~teMemoryManager();
    teMemoryManager(const teMemoryManager&) = delete;
    teMemoryManager& operator=(const teMemoryManager&) = delete;

    /// A block of size's class (size 0 counts as 1), or heap memory for sizes above 32768.
    /// 16-byte aligned, contents not cleared; null only when the heap is exhausted. Thread-safe.
    void* Allocate(unsigned size);
    /// Gives back a block with the size passed to Allocate. A block of the pool returns to the class
    /// that owns it, whatever the size says (a wrong size is asserted); a pointer that no class
    /// owns and whose size is pooled is asserted and left alone. Null does nothing. Thread-safe.
    void Free(void* pointer, unsigned size);

    /// The class allocator that serves a size, or null above 32768.
    const ObjectAllocator* GetAllocatorFor(unsigned size) const;
    const ObjectAllocator* GetAllocator(unsigned index) const { return m_allocators[index]; }
    unsigned GetClassCount() const { return m_classCount; }
    /// Sum of every class's objects in use (a snapshot).
    uint32_t GetObjectsInUse() const;

private:
    ObjectAllocator* FindOwner(const void* pointer) const;

    ObjectAllocator* m_allocators[kClassCount]; ///< owned, smallest class first
    unsigned m_classCount = kClassCount;
    ObjectAllocator** m_lookup = nullptr; ///< owned array, indexed by size 0..32768
    unsigned m_tableSize = kLargestClass + 1;
    /// A spin lock that yields: the sections it guards are a few loads and stores (a page is
    /// made at most once per 128 KB), and uncontended it is much cheaper than a mutex (Bench/Pool.cpp).
    struct SpinLock
    {
        std::atomic<bool> held{false};
        void lock()
        {
            while (held.exchange(true, std::memory_order_acquire))
                while (held.load(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        void unlock() { held.store(false, std::memory_order_release); }
    };
    mutable SpinLock m_lock;
};

/// The process-wide manager, made on first use: static objects and tests may pool memory before
/// GameCore exists, and GameCore::CreateManagers calls this to make (or adopt) it. Thread-safe.
teMemoryManager* teGetMemoryManager();
/// GameCore::Shutdown's pool step: destroys the process-wide manager and every page. Every pooled
/// object must be gone by then. A later tePoolNew makes a new manager; a tePoolDelete while there
/// is none frees heap sizes (above 32768) and leaves pooled sizes alone, since their pages are gone.
void teDestroyMemoryManager();

/// Allocate on the process-wide manager. Pass the same size to tePoolDelete.
void* tePoolNew(unsigned size);
/// Free on the process-wide manager with the size that was passed to tePoolNew.
void tePoolDelete(void* pointer, unsigned size);
