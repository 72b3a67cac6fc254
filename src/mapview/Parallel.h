#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace mapview {

// The threads a job that divides into parts may take: the processor's threads, at most `most`, at least 1.
inline int processorThreads(int most) {
    const unsigned threads = std::thread::hardware_concurrency();
    return std::max(1, std::min(most, threads == 0 ? 1 : int(std::min(threads, 64u))));
}

// Runs part(0) .. part(parts - 1) at once, each in a thread of its own but part 0, which the caller runs,
// and returns when all have run. A part whose thread cannot be had runs in the caller after part 0. The
// parts must not throw and must not touch what another part writes.
template <typename Part> void runInParts(int parts, const Part& part) {
    if (parts < 1) return;
    std::vector<std::thread> threads;
    int started = 1;
    try {
        threads.reserve(std::size_t(parts - 1));
        for (; started < parts; ++started)
            threads.emplace_back([&part, started] { part(started); });
    } catch (const std::system_error&) {
        // No more threads to be had.
    } catch (const std::bad_alloc&) {
    }
    part(0);
    for (int k = started; k < parts; ++k)
        part(k);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace mapview
