#include "mapview/LargeAllocator.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace mapview {

namespace {

// From this size on a block is mapped on its own.
constexpr std::size_t kLargeBlock = kLargeBlockBytes;
// The size of a huge page on x86-64 and most other systems.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// A mapped block's length: whole huge pages.
std::size_t mappedLength(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes < kLargeBlock) return ::operator new(bytes);
    // The block starts on a huge page and is whole huge pages long, so every part of it can be given one:
    // a fresh page costs the system a fault and clearing it, and the small pages at the ends of a block
    // that starts anywhere took most of the faults of filling it. The extra huge page mapped to find the
    // start is given back at once.
    const std::size_t length = mappedLength(bytes);
    if (length < bytes) throw std::bad_alloc();
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* const first = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(first);
    char* const block = first + (kHugePage - address % kHugePage) % kHugePage;
    if (block > first) munmap(first, std::size_t(block - first));
    char* const end = first + length + kHugePage;
    if (end > block + length) munmap(block + length, std::size_t(end - (block + length)));
    // Only a hint: without transparent huge pages the block simply keeps small pages.
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void deallocateLarge(void* block, std::size_t bytes) {
    if (!block) return;
    if (bytes < kLargeBlock)
        ::operator delete(block);
    else
        munmap(block, mappedLength(bytes));
}

} // namespace mapview
