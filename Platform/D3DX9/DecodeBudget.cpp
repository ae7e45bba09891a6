/*
 * Counts the bytes a thread's decoder holds against the limit set by the budget object, and
 * returns null for a request past it. Each block stores its size in the 16 bytes before the
 * pointer handed out, which is how freeing and resizing correct the count. Pointers from here must
 * therefore go back only here.
 */
#include "Platform/D3DX9/DecodeBudget.h"

#include <cstdlib>
#include <cstring>

namespace
{
/// Bytes the current call may still take, and those it holds.
thread_local size_t t_budget = 0;
thread_local size_t t_held = 0;
constexpr size_t kHeader = 16; // keeps the blocks 16-byte aligned
} // namespace

teDecodeBudget::teDecodeBudget(size_t bytes)
{
    t_budget = bytes;
    t_held = 0;
}

teDecodeBudget::~teDecodeBudget()
{
    t_budget = 0;
}

void* teDecodeBudgetMalloc(size_t size)
{
    // Subtracting after the first test avoids wrap-around: with a budget of 100 and 60 held, 40
    // bytes pass and 41 fail.
    if (size > t_budget || t_held > t_budget - size)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    t_held += size;
    return block + kHeader;
}

void teDecodeBudgetFree(void* p)
{
    if (!p)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    t_held -= size;
    std::free(block);
}

void* teDecodeBudgetRealloc(void* p, size_t size)
{
    if (!p)
        return teDecodeBudgetMalloc(size);
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    size_t old;
    std::memcpy(&old, block, sizeof old);
    if (size > old && (size - old > t_budget || t_held > t_budget - (size - old)))
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    t_held = t_held - old + size;
    return grown + kHeader;
}
