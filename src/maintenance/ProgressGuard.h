/*
 * Owns a job's progress window for the length of a scope and calls finish() on it in the
 * destructor, so an early return ends it too.
 */
#pragma once

#include "platform/Progress.h"

#include <memory>

namespace maintenance {

// Closes a job's progress window whichever way the job ends.
class ProgressGuard {
public:
    explicit ProgressGuard(std::unique_ptr<platform::Progress> progress) : m_progress(std::move(progress)) {}
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;
    ~ProgressGuard() {
        if (m_progress) m_progress->finish();
    }
    // Needs a non-null progress; only the destructor tests for null.
    platform::Progress& operator*() const { return *m_progress; }
    platform::Progress* operator->() const { return m_progress.get(); }

private:
    std::unique_ptr<platform::Progress> m_progress;
};

} // namespace maintenance
