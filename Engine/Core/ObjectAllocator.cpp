#include "Engine/Core/ObjectAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Engine/Core/AssertDialog.h"

namespace
{
const uint32_t kClassSizes[teMemoryManager::kClassCount] = {32,   64,   128,  256,  384,   512,   768,
                                                            1024, 2048, 4096, 8192, 16384, 24576, 32768};

uint32_t RoundUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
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
} // namespace

// ---------------------------------------------------------------------------------------------
// ObjectAllocator

ObjectAllocator::ObjectAllocator(uint32_t objectSize, const OAConfig& config) : Config_(config)
{
    uint32_t alignment = Config_.Alignment_;
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        alignment = 16;
    Config_.Alignment_ = alignment;
    if (Config_.ObjectsPerPage_ == 0)
        Config_.ObjectsPerPage_ = 1;
    if (objectSize < sizeof(void*))
        objectSize = sizeof(void*);

    const uint32_t left = Config_.HeaderBytes_ + Config_.PadBytes_;
    Config_.LeftAlignSize_ = RoundUp(left, alignment) - left;
    const uint32_t used = Config_.LeftAlignSize_ + left + objectSize + Config_.PadBytes_;
    BlockSize_ = RoundUp(used, alignment);
    Config_.InterAlignSize_ = BlockSize_ - used;

    OAStats_.ObjectSize_ = objectSize;
    OAStats_.PageSize_ = PageHeaderSize() + Config_.ObjectsPerPage_ * BlockSize_;
    AllocatePage();
}

ObjectAllocator::~ObjectAllocator()
{
    void* page = PageList_;
    while (page)
    {
        void* previous = ReadLink(page);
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

    auto* page = static_cast<unsigned char*>(std::aligned_alloc(Config_.Alignment_, OAStats_.PageSize_));
    if (!page)
        return false;
    WriteLink(page, PageList_);
    PageList_ = page;
    PageStarts_.insert(std::upper_bound(PageStarts_.begin(), PageStarts_.end(), uintptr_t(page)), uintptr_t(page));

    unsigned char* block = page + PageHeaderSize();
    for (uint32_t i = 0; i < Config_.ObjectsPerPage_; ++i, block += BlockSize_)
    {
        if (Config_.HeaderBytes_ > 0)
            std::memset(block + Config_.LeftAlignSize_, 0, Config_.HeaderBytes_);
        void* object = block + ObjectOffset();
        WriteLink(object, FreeList_);
        FreeList_ = object;
    }
    OAStats_.FreeObjects_ += Config_.ObjectsPerPage_;
    OAStats_.PagesInUse_ += 1;
    return true;
}

void ObjectAllocator::SetInUse(void* object, bool inUse)
{
    if (Config_.HeaderBytes_ == 0)
        return;
    unsigned char* flag = static_cast<unsigned char*>(object) - Config_.PadBytes_ - 1;
    *flag = inUse ? 1 : 0;
}

void* ObjectAllocator::Allocate()
{
    if (!FreeList_ && !AllocatePage())
        return nullptr;
    void* object = FreeList_;
    FreeList_ = ReadLink(object);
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
    if (Config_.DebugOn_ && !Owns(object))
    {
        teAssert(false, "ObjectAllocator::Free: the pointer is not a block of this allocator");
        return;
    }
    SetInUse(object, false);
    WriteLink(object, FreeList_);
    FreeList_ = object;
    OAStats_.Deallocations_ += 1;
    OAStats_.FreeObjects_ += 1;
    OAStats_.ObjectsInUse_ -= 1;
}

bool ObjectAllocator::Owns(const void* object) const
{
    const uintptr_t p = uintptr_t(object);
    auto it = std::upper_bound(PageStarts_.begin(), PageStarts_.end(), p);
    if (it == PageStarts_.begin())
        return false;
    const uintptr_t start = *(it - 1) + PageHeaderSize();
    const uintptr_t end = start + uintptr_t(Config_.ObjectsPerPage_) * BlockSize_;
    if (p < start || p >= end)
        return false;
    // A page is far below 4 GB, so the offset fits the cheaper 32-bit division.
    return uint32_t(p - start) % BlockSize_ == ObjectOffset();
}

// ---------------------------------------------------------------------------------------------
// teMemoryManager

teMemoryManager::teMemoryManager()
{
    OAConfig config;
    config.MaxPages_ = 0;
    config.PadBytes_ = 0;
    config.HeaderBytes_ = 0;
    config.DebugOn_ = false; // the manager checks ownership itself, across all classes
    for (unsigned i = 0; i < kClassCount; ++i)
    {
        config.ObjectsPerPage_ = kPageBytes / kClassSizes[i];
        m_allocators[i] = new ObjectAllocator(kClassSizes[i], config);
    }
    m_lookup = new ObjectAllocator*[m_tableSize];
    unsigned c = 0;
    for (unsigned size = 0; size < m_tableSize; ++size)
    {
        while (kClassSizes[c] < size)
            ++c;
        m_lookup[size] = m_allocators[c];
    }
}

teMemoryManager::~teMemoryManager()
{
    for (ObjectAllocator* allocator : m_allocators)
        delete allocator;
    delete[] m_lookup;
}

void* teMemoryManager::Allocate(unsigned size)
{
    if (size > kLargestClass)
        return std::malloc(size);
    std::lock_guard<SpinLock> hold(m_lock);
    return m_lookup[size]->Allocate();
}

ObjectAllocator* teMemoryManager::FindOwner(const void* pointer) const
{
    for (ObjectAllocator* allocator : m_allocators)
        if (allocator->Owns(pointer))
            return allocator;
    return nullptr;
}

void teMemoryManager::Free(void* pointer, unsigned size)
{
    if (!pointer)
        return;
    // Decided under the lock, reported after it: a shown assertion must not hold up the loader.
    bool wrongSize = false, foreign = false;
    {
        std::lock_guard<SpinLock> hold(m_lock);
        ObjectAllocator* allocator = size > kLargestClass ? nullptr : m_lookup[size];
        if (!allocator || !allocator->Owns(pointer))
        {
            ObjectAllocator* owner = FindOwner(pointer);
            wrongSize = owner != nullptr;
            foreign = !owner && allocator;
            allocator = owner;
        }
        if (allocator)
            allocator->Free(pointer);
        else if (!foreign)
            std::free(pointer);
    }
    teAssert(!wrongSize, "tePoolDelete: the size is not the one the block was allocated with");
    teAssert(!foreign, "tePoolDelete: the pointer is no block of the pool");
}

const ObjectAllocator* teMemoryManager::GetAllocatorFor(unsigned size) const
{
    return size > kLargestClass ? nullptr : m_lookup[size];
}

uint32_t teMemoryManager::GetObjectsInUse() const
{
    std::lock_guard<SpinLock> hold(m_lock);
    uint32_t total = 0;
    for (const ObjectAllocator* allocator : m_allocators)
        total += allocator->GetStats().ObjectsInUse_;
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
    manager = g_memoryManager.load(std::memory_order_relaxed);
    if (!manager)
    {
        manager = new teMemoryManager;
        g_memoryManager.store(manager, std::memory_order_release);
    }
    return manager;
}

void teDestroyMemoryManager()
{
    std::lock_guard<std::mutex> hold(g_memoryManagerLock);
    delete g_memoryManager.exchange(nullptr, std::memory_order_acq_rel);
}

void* tePoolNew(unsigned size)
{
    return teGetMemoryManager()->Allocate(size);
}

void tePoolDelete(void* pointer, unsigned size)
{
    teMemoryManager* manager = g_memoryManager.load(std::memory_order_acquire);
    if (manager)
        manager->Free(pointer, size);
    else if (size > teMemoryManager::kLargestClass)
        std::free(pointer);
}
