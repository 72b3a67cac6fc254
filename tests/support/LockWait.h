#pragma once

#include "db/DatabaseFile.h"
#include "platform/Ui.h"
#include "support/ProcessState.h"

#include <string>
#include <utility>

namespace support {

// Sets how long connections opened from now on wait for another program's lock (db::SetLockWaitMs), and
// puts the wait back when it goes: a test that holds a lock on purpose to see a refusal lowers it, so that
// it does not wait the program's few seconds each time.
class LockWait {
public:
    explicit LockWait(int waitMs) : m_before(db::SetLockWaitMs(waitMs)) {}
    ~LockWait() { db::SetLockWaitMs(m_before); }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

private:
    int m_before;
};

// Shows a wait for another program's lock longer than a moment in the Ui's progress window, as the program
// does (db::SetLockWaitWindow), while it lives: a test cancels the wait through the Ui's progress.
class LockWaitShown {
public:
    LockWaitShown()
        : m_before(db::SetLockWaitWindow([] { return platform::ui().createProgress(nullptr); })) {}
    ~LockWaitShown() { db::SetLockWaitWindow(std::move(m_before)); }
    LockWaitShown(const LockWaitShown&) = delete;
    LockWaitShown& operator=(const LockWaitShown&) = delete;

private:
    db::LockWaitWindow m_before;
};

// A test that leaves the wait changed is named, as for every other process-wide setting.
inline const bool kLockWaitProbed = addStateProbe(
    "the lock wait", [] { return std::to_string(db::LockWaitMs()); },
    [] { db::SetLockWaitMs(db::kLockWaitMs); });

} // namespace support
