#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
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

// The size from which allocateLarge maps a block on its own, in huge pages.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(4) << 20;

// Reserves room for at least `count` records, and never less than a block mapped on its own: a list filled
// by appending, whose length is not known before, then grows in place where it would move into memory
// fresh from the system at each doubling. Only the pages written are ever given memory (in huge pages
// where the system offers them), so the unused room costs only addresses.
template <typename T> void largeReserve(DisplayList<T>& list, std::size_t count) {
    list.reserve(std::max(count, (kLargeBlockBytes + sizeof(T) - 1) / sizeof(T)));
}

// The same memory for a list of plain records that is grown by resize() and then written in place, part by
// part, by several threads: the records it grows by are left as the memory holds them instead of being
// zeroed first in one pass. Whoever grows it writes every new record before anything reads it.
template <typename T> class FillAllocator : public LargeAllocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    FillAllocator() = default;
    template <typename U> FillAllocator(const FillAllocator<U>&) noexcept {}

    // A record made without a value: left unwritten.
    template <typename U> void construct(U*) noexcept {}
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

template <typename T> using FillList = std::vector<T, FillAllocator<T>>;

} // namespace mapview
