#pragma once

#include <cstddef>
#include <vector>

namespace mapview {

// Memory for the display lists. A map of a few million points needs tens of megabytes; such blocks come
// straight from the system and are offered huge pages, so filling them does not fault every 4 KiB page
// in on its own. Small blocks come from the ordinary heap.
void* allocateLarge(std::size_t bytes);
void deallocateLarge(void* block, std::size_t bytes);

template <typename T> class LargeAllocator {
public:
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { deallocateLarge(p, n * sizeof(T)); }

    template <typename U> friend bool operator==(const LargeAllocator&, const LargeAllocator<U>&) noexcept {
        return true;
    }
};

// A growable display list with index access.
template <typename T> using DisplayList = std::vector<T, LargeAllocator<T>>;

} // namespace mapview
