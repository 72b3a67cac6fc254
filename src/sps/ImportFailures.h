#pragma once

#include <QString>
#include <QStringList>

namespace sps {

// The lines or swaths an SPS import run could not load, told in the box that closes the run.
class ImportFailures {
public:
    // A line or swath the run loaded.
    void loaded() { ++m_handled; }
    // A line or swath the run tried and could not load, with why.
    void failed(const QString& name, const QString& reason);
    // A picked line or swath that failed its check, and so was not tried, with the check's message.
    void refused(const QString& name, const QString& reason);

    int handled() const { return m_handled; }
    const QStringList& names() const { return m_names; }
    // Nothing failed and nothing was refused.
    bool empty() const { return m_names.isEmpty() && m_refused.isEmpty(); }

    // "Completed!", followed when any failed by how many of the handled ones failed, their names and the
    // first one's reason, then by the refused ones, each with the first line of its reason; unit and units
    // name what was loaded ("line", "lines").
    QString closingMessage(const QString& unit, const QString& units) const;

private:
    int m_handled = 0;
    QStringList m_names;
    QString m_firstReason;
    // "name: reason" of each refused one.
    QStringList m_refused;
};

} // namespace sps
