// Pooled memory. Entities, components, bodies and the engine's other small objects come from a
// manager of 14 size classes instead of the general heap; each class is an ObjectAllocator, a
// fixed-size block allocator that takes memory in pages of about 128 KB. Pages only grow: memory
// goes back to the heap when the manager is destroyed, all at once. The free blocks are kept on a
// stack of their addresses beside the pages, not threaded through the blocks: releasing and
// reusing a block then touches no memory of the block itself (the caller's first write does).
// Under AddressSanitizer the object bytes of free blocks are poisoned, so a use after free of a
// pooled object is reported as one on the heap is.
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
// The manager finds the class of a released block in constant time: its pages are aligned to
// 256 KB (kPageAlignment), so a block's address shifted right by 18 bits names its page, and a
// small open-addressed table maps that page number to the class; the offset in the page must
// then be a whole number of blocks (a multiply, no division).
//
// Threads: the thread that made a manager (its owner: the main thread for the process-wide one)
// allocates and releases without a lock while no other thread has used the manager's kind of
// memory. Any other thread registers itself once (a process-wide count, given back when the
// thread ends) and passes an asymmetric barrier (FlushProcessWriteBuffers), after which every thread, the owner
// included, takes the manager's spin lock; the owner's lock-free section is fenced against that
// barrier, so no two threads are ever inside at once. Where that barrier cannot reach every
// thread, the owner always locks. A lone ObjectAllocator takes no lock.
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
    /// Alignment of each page's start (0: the object alignment); a power of two.
    uint32_t PageAlignment_ = 0;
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

    /// Called with each new page's start address once the page is made (the manager indexes its
    /// pages this way). Not retained beyond the allocator's life.
    using PageListener = void (*)(void* context, const ObjectAllocator* allocator, const void* page);
    void SetPageListener(PageListener listener, void* context)
    {
        Listener_ = listener;
        ListenerContext_ = context;
    }
    /// Offset of the first block's object from the page start, and the bytes the blocks span.
    uint32_t FirstObjectOffset() const { return PageHeaderSize() + ObjectOffset(); }
    uint32_t BlocksBytes() const { return Config_.ObjectsPerPage_ * BlockSize_; }
    const OAStats& GetStats() const { return OAStats_; }
    const OAConfig& GetConfig() const { return Config_; }
    /// Bytes from one block to the next.
    uint32_t GetBlockSize() const { return BlockSize_; }
    /// The head of the free list: the block the next Allocate hands out (null when none is free).
    const void* GetFreeList() const { return FreeList_.empty() ? nullptr : FreeList_.back(); }

private:
    /// Offset of the object inside its block, and of the page's first block inside the page.
    uint32_t ObjectOffset() const { return Config_.LeftAlignSize_ + Config_.HeaderBytes_ + Config_.PadBytes_; }
    uint32_t PageHeaderSize() const;
    void SetInUse(void* object, bool inUse);

    std::vector<void*> FreeList_; ///< free objects; the last is handed out next
    void* PageList_ = nullptr; ///< newest page; its first 8 bytes hold the previous one
    OAConfig Config_;
    OAStats OAStats_;
    uint32_t BlockSize_ = 0;
    /// Start addresses of the pages, sorted, for Owns.
    std::vector<uintptr_t> PageStarts_;
    PageListener Listener_ = nullptr;
    void* ListenerContext_ = nullptr;
};

/// The engine's pooled memory: 14 size classes from 32 to 32768 bytes; larger sizes go to the heap.
class teMemoryManager
{
public:
    static const unsigned kClassCount = 14;
    static const unsigned kLargestClass = 32768;
    /// Bytes each class page holds at most (objects per page = this / class size).
    static const unsigned kPageBytes = 131072;
    /// Every class page starts on a multiple of this (it is larger than any class page).
    static const unsigned kPageShift = 18;
    static const unsigned kPageAlignment = 1u << kPageShift;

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
    /// Index of the class serving a size of at most 32768 bytes.
    unsigned ClassOf(unsigned size) const { return m_classBySixteenths[(size + 15) >> 4]; }
    /// The class whose page holds the pointer when it is the start of one of its blocks, or -1.
    int OwnerOf(const void* pointer) const;
    void* AllocateLocked(unsigned size);
    void FreeLocked(void* pointer, unsigned size, bool& wrongSize, bool& foreign);
    static void OnNewPage(void* context, const ObjectAllocator* allocator, const void* page);
    void IndexPage(uintptr_t pageNumber, unsigned classIndex);

    ObjectAllocator* m_allocators[kClassCount]; ///< owned, smallest class first
    unsigned m_classCount = kClassCount;
    /// Class index for every size rounded up to 16 bytes: (size + 15) / 16 in 0..2048.
    uint8_t m_classBySixteenths[kLargestClass / 16 + 1];
    /// Per class: Lemire's divisibility constant of its block size (offset * c <= c - 1 exactly
    /// when the offset is a multiple of the block size).
    uint64_t m_blockDivisor[kClassCount];
    /// Per class: the first object's offset in a page, and the bytes its blocks span.
    uint32_t m_firstObjectOffset[kClassCount];
    uint32_t m_blocksBytes[kClassCount];
    /// Page number (address >> kPageShift) to class, open addressing with linear probing: an
    /// entry is pageNumber << 8 | (class + 1); 0 is empty. At most half full.
    std::vector<uint64_t> m_pageIndex;
    unsigned m_pagesIndexed = 0;
    /// The thread that made the manager, and whether it is inside a lock-free section.
    const char* m_owner; ///< the owner thread's own thread-local byte
    /// Whether the owner's lock-free sections can be fenced here (FlushProcessWriteBuffers works).
    bool m_ownerMaySkipLock = false;
    mutable std::atomic<bool> m_ownerInside{false};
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
    /// Whether the calling thread may skip the lock (it owns the manager and no other thread has
    /// registered); on true, m_ownerInside is set and must be cleared when the section ends.
    bool EnterOwnerSection() const;
    /// Registers a thread other than the owner (once per thread), takes the lock and waits out an
    /// owner section begun before the registration.
    void EnterSharedSection() const;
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
