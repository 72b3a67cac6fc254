#pragma once

#include "platform/Progress.h"

#include <QString>

#include <memory>

namespace maintenance {

// What a check needs from the window that runs it: a progress window for the long checks and a box for
// a statement that failed.
class CheckHost {
public:
    virtual ~CheckHost() = default;
    // A new progress window; it appears when the check starts it.
    virtual std::unique_ptr<platform::Progress> createProgress() = 0;
    // Shows text ("%s\n%s": the statement, then the engine's message) and returns after OK.
    virtual void showError(const QString& text) = 0;
};

// How a check ended.
enum class CheckEnd {
    Completed, // every row visited
    Cancelled, // left after Cancel in its progress window; finished as after a normal end
    Failed,    // ended by a failed query or statement (its box was shown)
};

} // namespace maintenance
