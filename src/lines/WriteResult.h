#pragma once

#include <QString>

namespace lines {

// How a writing run of an import ended.
struct WriteResult {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome outcome = Outcome::Written;
    QString message; // the failed statement and the engine's text
    int lines = 0;   // lines written (0 unless Written)

    bool ok() const { return outcome == Outcome::Written; }
};

} // namespace lines
