#pragma once

#include "db/ListedRow.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace lines {

// How a writing run of an import ended.
struct WriteResult {
    enum class Outcome { Written, Cancelled, Failed };
    WriteResult() = default;
    WriteResult(Outcome outcome_, QString message_, int lines_)
        : outcome(outcome_), message(std::move(message_)), lines(lines_) {}

    Outcome outcome = Outcome::Written;
    QString message; // the failed statement and the engine's text
    int lines = 0;   // lines written (0 unless Written)
    // Names not written because they were stored since they were listed.
    QStringList skipped;
    // Who wrote the file since the listing, where names were skipped: another user only where another
    // connection wrote it meanwhile.
    db::WritesSince skippedBy = db::WritesSince::Other;

    bool ok() const { return outcome == Outcome::Written; }
};

} // namespace lines
