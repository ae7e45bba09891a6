// A memory budget for the image decoders: while a teDecodeBudget lives, every block the decoder
// takes through these allocation functions on the same thread counts against its limit, and one
// past it fails (the decoder then reports that it ran out of memory) instead of taking gigabytes
// for a few hundred bytes of damaged file. Each block carries its size in a small header in front
// of it. Used by the PNG decoder (libpng's allocator) and stb_image (TGA and BMP); the JPEG
// decoder sets libjpeg's own limit and takes only the header reads' budget from here.
#pragma once

#include <cstddef>

/// The budget of the decoder called on this thread until destruction; nothing may be taken
/// through the functions below outside one. Not nestable.
class teDecodeBudget
{
public:
    explicit teDecodeBudget(size_t bytes);
    ~teDecodeBudget();
    teDecodeBudget(const teDecodeBudget&) = delete;
    teDecodeBudget& operator=(const teDecodeBudget&) = delete;
};

/// The budget for reading only a file's header (its size and channels): twice the file, for the
/// compressed chunks a header may carry, and 4 MiB for the decoder's own tables.
inline size_t teHeaderBudget(size_t fileBytes) { return 2 * fileBytes + (4u << 20); }

/// malloc within the current budget; null when the block would exceed it.
void* teDecodeBudgetMalloc(size_t size);
/// realloc within the current budget; null (p left as it was) when growing would exceed it.
void* teDecodeBudgetRealloc(void* p, size_t size);
/// Frees a block of the functions above (null is ignored).
void teDecodeBudgetFree(void* p);
