#pragma once

#include "platform/RunClosing.h"

#include <QString>
#include <QStringList>

namespace sps {

// The lines or swaths an SPS import run could not load, and how far a Cancel let it get, told in the box
// that closes the run.
class ImportFailures {
public:
    // How many lines or swaths the run was asked to load.
    void setPicked(int picked) { m_tally.picked = picked; }
    // A line or swath the run loaded.
    void loaded() {
        ++m_handled;
        ++m_tally.done;
        ++m_tally.reached;
    }
    // A line or swath the run tried and could not load, with why.
    void failed(const QString& name, const QString& reason);
    // A line or swath the run took up and left as it was, with nothing to load.
    void skipped() { ++m_tally.reached; }
    // The line or swath a Cancel stopped half way: it is as it was, and is not counted as failed.
    void stoppedByCancel(const QString& name);
    // A Cancel between two lines or swaths.
    void cancelled() { m_tally.cancelled = true; }
    // A picked line or swath that failed its check, and so was not tried, with the check's message.
    void refused(const QString& name, const QString& reason);

    int handled() const { return m_handled; }
    const QStringList& names() const { return m_names; }
    const platform::RunTally& tally() const { return m_tally; }
    // Nothing failed, nothing was refused and no Cancel left anything undone.
    bool empty() const {
        return m_names.isEmpty() && m_refused.isEmpty() && !platform::stoppedShort(m_tally);
    }

    // The run's head ("Completed!", or the Cancel with how far the run got), followed when any failed by
    // how many of the handled ones failed, their names and the first one's reason, then by the refused
    // ones, each with the first line of its reason; unit and units name what was loaded ("line", "lines").
    QString closingMessage(const QString& unit, const QString& units) const;

private:
    int m_handled = 0;
    platform::RunTally m_tally;
    QStringList m_names;
    QString m_firstReason;
    // "name: reason" of each refused one.
    QStringList m_refused;
};

} // namespace sps
