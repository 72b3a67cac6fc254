#include "mapview/LargeAllocator.h"

#include <new>

#include <sys/mman.h>

namespace mapview {

namespace {

// From this size on a block is mapped on its own.
constexpr std::size_t kLargeBlock = std::size_t(4) << 20;

} // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes < kLargeBlock) return ::operator new(bytes);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    // Only a hint: without transparent huge pages the block simply keeps small pages.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void deallocateLarge(void* block, std::size_t bytes) {
    if (!block) return;
    if (bytes < kLargeBlock)
        ::operator delete(block);
    else
        munmap(block, bytes);
}

} // namespace mapview
