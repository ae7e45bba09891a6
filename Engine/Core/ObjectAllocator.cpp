/*
 * Serves small requests from per-class page allocators and passes larger ones to the heap. A
 * request's size picks the class through a table, while a released pointer finds its class through
 * its page number, so the stated size is only cross-checked. Both paths run inside a section: the
 * owner thread enters by raising a flag while no other thread is registered, and otherwise the
 * spin lock is taken. New pages are reported back through a listener inside that same section, so
 * the page index changes under the same protection as the free stacks.
 */
#include "Engine/Core/ObjectAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Engine/Core/AssertDialog.h"
#include "Platform/Win32/Thread.h"

#if defined(__SANITIZE_ADDRESS__)
#define TE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TE_POOL_ASAN 1
#endif
#endif
#if defined(TE_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
// Must stay in ascending order and end at kLargestClass: the constructor's table walk moves only
// forward and stops at the last entry.
const uint32_t kClassSizes[teMemoryManager::kClassCount] = {32,   64,   128,  256,  384,   512,   768,
                                                            1024, 2048, 4096, 8192, 16384, 24576, 32768};

/// Alignments are powers of two.
uint32_t RoundUp(uint32_t value, uint32_t alignment)
{
    // For 40 and 16: 55 with its low four bits cleared is 48. The mask works only for powers of
    // two.
    return (value + alignment - 1) & ~(alignment - 1);
}

void* ReadLink(const void* at)
{
    void* next;
    std::memcpy(&next, at, sizeof(next));
    return next;
}

void WriteLink(void* at, void* next)
{
    std::memcpy(at, &next, sizeof(next));
}

// Under AddressSanitizer a free block's object bytes are poisoned, so a use after free of a
// pooled object is reported as it is on the heap; elsewhere these do nothing.
void PoisonObject(void* object, size_t size)
{
#if defined(TE_POOL_ASAN)
    ASAN_POISON_MEMORY_REGION(object, size);
#else
    (void)object;
    (void)size;
#endif
}

void UnpoisonObject(void* object, size_t size)
{
#if defined(TE_POOL_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(object, size);
#else
    (void)object;
    (void)size;
#endif
}
} // namespace

// ---------------------------------------------------------------------------------------------
// ObjectAllocator

ObjectAllocator::ObjectAllocator(uint32_t objectSize, const OAConfig& config) : Config_(config)
{
    uint32_t alignment = Config_.Alignment_;
    // RoundUp's mask needs a power of two, and posix_memalign needs at least pointer alignment, so
    // other values fall back to 16.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        alignment = 16;
    Config_.Alignment_ = alignment;
    if (Config_.PageAlignment_ < alignment || (Config_.PageAlignment_ & (Config_.PageAlignment_ - 1)) != 0)
        Config_.PageAlignment_ = alignment;
    // A page without blocks would leave the stack empty after a successful AllocatePage, and
    // Allocate would then read its missing top.
    if (Config_.ObjectsPerPage_ == 0)
        Config_.ObjectsPerPage_ = 1;
    if (objectSize < sizeof(void*))
        objectSize = sizeof(void*);

    // With header 5, pad 4, object 20 and alignment 16: left is 9, the leading slack 7, so the
    // object starts at 16. The bytes used are 40, the block 48 and the trailing slack 8.
    const uint32_t left = Config_.HeaderBytes_ + Config_.PadBytes_;
    Config_.LeftAlignSize_ = RoundUp(left, alignment) - left;
    const uint32_t used = Config_.LeftAlignSize_ + left + objectSize + Config_.PadBytes_;
    BlockSize_ = RoundUp(used, alignment);
    Config_.InterAlignSize_ = BlockSize_ - used;

    OAStats_.ObjectSize_ = objectSize;
    OAStats_.PageSize_ = PageHeaderSize() + Config_.ObjectsPerPage_ * BlockSize_;
    // The result is not needed here: a failed page leaves the stack empty, and the next Allocate
    // tries again.
    AllocatePage();
}

ObjectAllocator::~ObjectAllocator()
{
    void* page = PageList_;
    while (page)
    {
        // The link lives inside the page, so it is read before the page is freed. Poison is lifted
        // from the whole page first, because the heap takes the memory back as ordinary bytes.
        void* previous = ReadLink(page);
        UnpoisonObject(page, OAStats_.PageSize_);
        std::free(page);
        page = previous;
    }
}

uint32_t ObjectAllocator::PageHeaderSize() const
{
    return RoundUp(sizeof(void*), Config_.Alignment_);
}

bool ObjectAllocator::AllocatePage()
{
    teAssertSite("Source/ObjectAllocator", 30, "ObjectAllocator::AllocatePage",
                 Config_.MaxPages_ == 0 || OAStats_.PagesInUse_ != Config_.MaxPages_,
                 "OAStats_.PagesInUse_ != Config_.MaxPages_", "Out of memory! (Maximum pages has been reached.)");

    // posix_memalign, not aligned_alloc: the page size is no multiple of a large page alignment.
    void* memory = nullptr;
    // A failure leaves the page list, stack and counters as they were, so a later call can try
    // again.
    if (posix_memalign(&memory, Config_.PageAlignment_, OAStats_.PageSize_) != 0)
        return false;
    auto* page = static_cast<unsigned char*>(memory);
    WriteLink(page, PageList_);
    PageList_ = page;
    // Keeps the starts sorted for the binary search in Owns; the heap can return pages in any
    // address order.
    PageStarts_.insert(std::upper_bound(PageStarts_.begin(), PageStarts_.end(), uintptr_t(page)), uintptr_t(page));

    // Room for every block of every page on the free stack, so that Free never allocates.
    FreeList_.reserve(size_t(OAStats_.PagesInUse_ + 1) * Config_.ObjectsPerPage_);
    unsigned char* block = page + PageHeaderSize();
    for (uint32_t i = 0; i < Config_.ObjectsPerPage_; ++i, block += BlockSize_)
    {
        if (Config_.HeaderBytes_ > 0)
            std::memset(block + Config_.LeftAlignSize_, 0, Config_.HeaderBytes_);
        FreeList_.push_back(block + ObjectOffset());
        PoisonObject(FreeList_.back(), OAStats_.ObjectSize_);
    }
    OAStats_.FreeObjects_ += Config_.ObjectsPerPage_;
    OAStats_.PagesInUse_ += 1;
    // Runs before Allocate hands out a block of this page, so the manager has the page indexed
    // before one of its pointers can come back.
    if (Listener_)
        Listener_(ListenerContext_, this, page);
    return true;
}

void ObjectAllocator::SetInUse(void* object, bool inUse)
{
    // Without header bytes there is no room for a flag, and the write below would land in the
    // preceding block or the page link.
    if (Config_.HeaderBytes_ == 0)
        return;
    // The flag is the last header byte, just before the leading pad: with pad 4 and the object at
    // offset 16, it is at offset 11.
    unsigned char* flag = static_cast<unsigned char*>(object) - Config_.PadBytes_ - 1;
    *flag = inUse ? 1 : 0;
}

void* ObjectAllocator::Allocate()
{
    if (FreeList_.empty() && !AllocatePage())
        return nullptr;
    // Last released, first reused, so a recently touched block tends to be handed out while still
    // in cache.
    void* object = FreeList_.back();
    FreeList_.pop_back();
    UnpoisonObject(object, OAStats_.ObjectSize_);
    SetInUse(object, true);
    OAStats_.Allocations_ += 1;
    OAStats_.ObjectsInUse_ += 1;
    OAStats_.FreeObjects_ -= 1;
    OAStats_.MostObjects_ = std::max(OAStats_.MostObjects_, OAStats_.ObjectsInUse_);
    return object;
}

void ObjectAllocator::Free(void* object)
{
    if (!object)
        return;
    // With DebugOn_ off, the caller must have established ownership beforehand, as the manager
    // does through OwnerOf.
    if (Config_.DebugOn_ && !Owns(object))
    {
        teAssert(false, "ObjectAllocator::Free: the pointer is not a block of this allocator");
        return;
    }
    SetInUse(object, false);
    PoisonObject(object, OAStats_.ObjectSize_);
    FreeList_.push_back(object);
    OAStats_.Deallocations_ += 1;
    OAStats_.FreeObjects_ += 1;
    OAStats_.ObjectsInUse_ -= 1;
}

bool ObjectAllocator::Owns(const void* object) const
{
    const uintptr_t p = uintptr_t(object);
    // Finds the first page starting above p; the page before it is the only one that can contain
    // p. No such page means p lies below them all.
    auto it = std::upper_bound(PageStarts_.begin(), PageStarts_.end(), p);
    if (it == PageStarts_.begin())
        return false;
    // The range leaves out the page's own link. With a 16-byte page header, 48-byte blocks and
    // object offset 16, page + 80 gives 64, and 64 % 48 = 16, so it is accepted.
    const uintptr_t start = *(it - 1) + PageHeaderSize();
    const uintptr_t end = start + uintptr_t(Config_.ObjectsPerPage_) * BlockSize_;
    if (p < start || p >= end)
        return false;
    // A page is far below 4 GB, so the offset fits the cheaper 32-bit division.
    return uint32_t(p - start) % BlockSize_ == ObjectOffset();
}

// ---------------------------------------------------------------------------------------------
// Threads other than a manager's owner

namespace
{
/// Threads other than their manager's owner that have used a manager and not ended yet.
std::atomic<int> g_sharingThreads{0};

/// A thread's registration as a sharing thread, given back when the thread ends.
struct SharingRegistration
{
    bool registered = false;
    void Register()
    {
        if (registered)
            return;
        registered = true;
        // The count must rise before the barrier. In the reverse order an owner could still read
        // zero after the barrier and enter without this thread seeing its flag.
        g_sharingThreads.fetch_add(1, std::memory_order_seq_cst);
        FlushProcessWriteBuffers();
    }
    ~SharingRegistration()
    {
        // Once the count is back at zero, owners can skip the lock again.
        if (registered)
            g_sharingThreads.fetch_sub(1, std::memory_order_seq_cst);
    }
};
thread_local SharingRegistration t_sharing;
/// Each thread's own byte: its address tells the threads apart more cheaply than a thread id.
thread_local char t_threadToken;

/// Multiplicative hash of a page number into a table of 2^bits entries.
inline size_t PageSlot(uint64_t pageNumber, size_t mask)
{
    // The mask selects a slot only when the table size is a power of two, which starting at 64 and
    // doubling preserves.
    return size_t((pageNumber * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}
} // namespace

bool teMemoryManager::EnterOwnerSection() const
{
    if (!m_ownerMaySkipLock || &t_threadToken != m_owner)
        return false;
    // The flag goes up before the count is read; reading first would leave a gap in which a thread
    // could register, see no flag and enter as well.
    m_ownerInside.store(true, std::memory_order_relaxed);
    // The heavy barrier of a registering thread orders this store before its wait, or the load
    // below after its count: one of the two threads always sees the other.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (g_sharingThreads.load(std::memory_order_relaxed) == 0)
        return true;
    // The flag must come down before the caller falls back to EnterSharedSection, which waits for
    // it to clear: the owner would otherwise wait for itself forever.
    m_ownerInside.store(false, std::memory_order_release);
    return false;
}

void teMemoryManager::EnterSharedSection() const
{
    // The owner also arrives here when others are registered or skipping is off. It must not
    // register, or its own count would keep it on the locked path.
    if (&t_threadToken != m_owner)
        t_sharing.Register();
    m_lock.lock();
    // An owner section begun before the registration ends in a few instructions.
    while (m_ownerInside.load(std::memory_order_acquire))
        std::this_thread::yield();
}

// ---------------------------------------------------------------------------------------------
// teMemoryManager

teMemoryManager::teMemoryManager()
    : m_owner(&t_threadToken), m_ownerMaySkipLock(WinCanFlushProcessWriteBuffers())
{
    // Must precede the first IndexPage call. The 14 initial pages stay below half of 64, so
    // construction never grows the table.
    m_pageIndex.assign(64, 0);
    OAConfig config;
    config.MaxPages_ = 0;
    config.PadBytes_ = 0;
    config.HeaderBytes_ = 0;
    config.PageAlignment_ = kPageAlignment;
    config.DebugOn_ = false; // the manager checks ownership itself, across all classes
    for (unsigned i = 0; i < kClassCount; ++i)
    {
        // Division rounds down: the 24576-byte class gets 5 blocks, and the 32-byte class 4096.
        config.ObjectsPerPage_ = kPageBytes / kClassSizes[i];
        m_blockDivisor[i] = UINT64_MAX / kClassSizes[i] + 1;
        m_allocators[i] = new ObjectAllocator(kClassSizes[i], config);
        m_firstObjectOffset[i] = m_allocators[i]->FirstObjectOffset();
        m_blocksBytes[i] = m_allocators[i]->BlocksBytes();
        // The first page was made by the constructor, before the listener was set; its blocks
        // are all free, so the free list's head lies in it.
        IndexPage(uintptr_t(m_allocators[i]->GetFreeList()) >> kPageShift, i);
        m_allocators[i]->SetPageListener(&teMemoryManager::OnNewPage, this);
    }
    unsigned c = 0;
    for (unsigned sixteenths = 0; sixteenths <= kLargestClass / 16; ++sixteenths)
    {
        // Size 40 becomes 3 sixteenths, or 48 bytes, and lands in the 64-byte class. Entry 0 maps
        // to the first class, which is how size 0 gets a block.
        while (kClassSizes[c] < sixteenths * 16)
            ++c;
        m_classBySixteenths[sixteenths] = uint8_t(c);
    }
}

teMemoryManager::~teMemoryManager()
{
    for (ObjectAllocator* allocator : m_allocators)
        delete allocator;
}

// Called from AllocatePage while the allocating thread is inside its section, so it takes no lock;
// locking here would deadlock on the held spin lock.
void teMemoryManager::OnNewPage(void* context, const ObjectAllocator* allocator, const void* page)
{
    auto* self = static_cast<teMemoryManager*>(context);
    for (unsigned i = 0; i < self->m_classCount; ++i)
        if (self->m_allocators[i] == allocator)
            self->IndexPage(uintptr_t(page) >> kPageShift, i);
}

void teMemoryManager::IndexPage(uintptr_t pageNumber, unsigned classIndex)
{
    // The 33rd page doubles a 64-entry table, since 33 * 2 exceeds 64. Keeping half the slots
    // empty guarantees that each probe, here and in OwnerOf, reaches an empty one.
    if ((m_pagesIndexed + 1) * 2 > m_pageIndex.size())
    {
        std::vector<uint64_t> old(m_pageIndex.size() * 2, 0);
        old.swap(m_pageIndex);
        // Slots depend on the table size, so the old entries are inserted anew. The count restarts
        // because each recursive call adds one.
        m_pagesIndexed = 0;
        for (uint64_t entry : old)
            if (entry)
                IndexPage(uintptr_t(entry >> 8), unsigned(entry & 0xff) - 1);
    }
    const size_t mask = m_pageIndex.size() - 1;
    size_t slot = PageSlot(pageNumber, mask);
    while (m_pageIndex[slot] != 0)
        slot = (slot + 1) & mask;
    // Adding 1 to the class keeps an entry nonzero even for class 0. Shifting out 18 address bits
    // leaves room for the 8 class bits.
    m_pageIndex[slot] = (uint64_t(pageNumber) << 8) | (classIndex + 1);
    ++m_pagesIndexed;
}

// Reads only the index and per-class tables, never the pointed-to memory, so a foreign pointer can
// be looked up without dereferencing it. The caller must be inside a section, since IndexPage may
// replace the table.
int teMemoryManager::OwnerOf(const void* pointer) const
{
    const uintptr_t address = uintptr_t(pointer);
    const uint64_t pageNumber = address >> kPageShift;
    const size_t mask = m_pageIndex.size() - 1;
    for (size_t slot = PageSlot(pageNumber, mask);; slot = (slot + 1) & mask)
    {
        const uint64_t entry = m_pageIndex[slot];
        if (entry == 0)
            return -1;
        if ((entry >> 8) != pageNumber)
            continue;
        const unsigned c = unsigned(entry & 0xff) - 1;
        const uintptr_t first = (pageNumber << kPageShift) + m_firstObjectOffset[c];
        // Addresses below the first object belong to the page's link.
        if (address < first)
            return -1;
        const uint64_t offset = address - first;
        if (offset >= m_blocksBytes[c])
            return -1;
        // For 32-byte blocks the constant is 2^59. Offset 64 multiplies to 2^65, which wraps to 0
        // and passes; offset 40 wraps to 2^62, above 2^59 - 1, and fails.
        return offset * m_blockDivisor[c] <= m_blockDivisor[c] - 1 ? int(c) : -1;
    }
}

void* teMemoryManager::AllocateLocked(unsigned size)
{
    // The size must be at most kLargestClass, or ClassOf would index past its table.
    return m_allocators[ClassOf(size)]->Allocate();
}

void* teMemoryManager::Allocate(unsigned size)
{
    // Heap sizes touch no manager state, so they need no section.
    if (size > kLargestClass)
        return std::malloc(size);
    if (EnterOwnerSection())
    {
        void* block = AllocateLocked(size);
        // The release store pairs with the acquire load in EnterSharedSection, so a waiting thread
        // sees the finished stack and counters.
        m_ownerInside.store(false, std::memory_order_release);
        return block;
    }
    EnterSharedSection();
    void* block = AllocateLocked(size);
    m_lock.unlock();
    return block;
}

void teMemoryManager::FreeLocked(void* pointer, unsigned size, bool& wrongSize, bool& foreign)
{
    // The address decides, not the size. A 100-byte block released as 30 bytes is found in the
    // 128-byte class, flagged as a wrong size and returned there.
    const int owner = OwnerOf(pointer);
    if (owner >= 0)
    {
        // The first test also keeps ClassOf from being called with a size beyond its table.
        wrongSize = size > kLargestClass || unsigned(owner) != ClassOf(size);
        m_allocators[owner]->Free(pointer);
        return;
    }
    if (size > kLargestClass)
        std::free(pointer);
    else
        foreign = true;
}

void teMemoryManager::Free(void* pointer, unsigned size)
{
    if (!pointer)
        return;
    // Decided inside the section, reported after it: a shown assertion must not hold up the loader.
    bool wrongSize = false, foreign = false;
    if (EnterOwnerSection())
    {
        FreeLocked(pointer, size, wrongSize, foreign);
        m_ownerInside.store(false, std::memory_order_release);
    }
    else
    {
        EnterSharedSection();
        FreeLocked(pointer, size, wrongSize, foreign);
        m_lock.unlock();
    }
    teAssert(!wrongSize, "tePoolDelete: the size is not the one the block was allocated with");
    teAssert(!foreign, "tePoolDelete: the pointer is no block of the pool");
}

const ObjectAllocator* teMemoryManager::GetAllocatorFor(unsigned size) const
{
    // Reads only tables filled by the constructor, so it enters no section.
    return size > kLargestClass ? nullptr : m_allocators[ClassOf(size)];
}

uint32_t teMemoryManager::GetObjectsInUse() const
{
    // One section covers the whole sum, so no class changes while the others are added. Heap
    // blocks above kLargestClass are not counted.
    const bool owner = EnterOwnerSection();
    if (!owner)
        EnterSharedSection();
    uint32_t total = 0;
    for (const ObjectAllocator* allocator : m_allocators)
        total += allocator->GetStats().ObjectsInUse_;
    if (owner)
        m_ownerInside.store(false, std::memory_order_release);
    else
        m_lock.unlock();
    return total;
}

// ---------------------------------------------------------------------------------------------
// The process-wide manager

namespace
{
std::atomic<teMemoryManager*> g_memoryManager{nullptr};
std::mutex g_memoryManagerLock;
} // namespace

teMemoryManager* teGetMemoryManager()
{
    teMemoryManager* manager = g_memoryManager.load(std::memory_order_acquire);
    if (manager)
        return manager;
    std::lock_guard<std::mutex> hold(g_memoryManagerLock);
    // Another thread may have built the manager while this one waited. The mutex already orders
    // this load, so relaxed is enough.
    manager = g_memoryManager.load(std::memory_order_relaxed);
    if (!manager)
    {
        manager = new teMemoryManager;
        // Published only after construction; the release pairs with the acquire loads, so a thread
        // that sees the pointer sees the filled tables.
        g_memoryManager.store(manager, std::memory_order_release);
    }
    return manager;
}

void teDestroyMemoryManager()
{
    std::lock_guard<std::mutex> hold(g_memoryManagerLock);
    // The pointer is cleared before the manager is destroyed, and a second call deletes null,
    // which does nothing.
    delete g_memoryManager.exchange(nullptr, std::memory_order_acq_rel);
}

void* tePoolNew(unsigned size)
{
    // The usual case takes no mutex; only a missing manager goes through teGetMemoryManager.
    teMemoryManager* manager = g_memoryManager.load(std::memory_order_acquire);
    return (manager ? manager : teGetMemoryManager())->Allocate(size);
}

void tePoolDelete(void* pointer, unsigned size)
{
    // Unlike tePoolNew, this does not create a manager, since a new one would own none of the
    // earlier blocks.
    teMemoryManager* manager = g_memoryManager.load(std::memory_order_acquire);
    if (manager)
        manager->Free(pointer, size);
    else if (size > teMemoryManager::kLargestClass)
        std::free(pointer);
}
