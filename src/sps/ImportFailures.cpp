/*
 * Collects the outcome of an import run unit by unit and turns it into the closing text. Loaded
 * and failed units count as handled; skipped and cancelled ones only move the tally, and refused
 * ones are kept apart because they were not tried.
 */
#include "sps/ImportFailures.h"

namespace sps {

namespace {
// More names than this make a box nobody reads: the rest are counted.
constexpr qsizetype kNamesShown = 10;
} // namespace

void ImportFailures::failed(const QString& name, const QString& reason) {
    ++m_handled;
    ++m_tally.reached;
    // Tested before the append, so the reason kept belongs to m_names.front(), which
    // closingMessage pairs it with.
    if (m_names.isEmpty()) m_firstReason = reason;
    m_names.append(name);
}

void ImportFailures::stoppedByCancel(const QString& name) {
    m_tally.cancelled = true;
    m_tally.stopped = name;
    ++m_tally.reached;
}

void ImportFailures::refused(const QString& name, const QString& reason) {
    // The first line says what is wrong; the rest (the file's path) is in the row's cell.
    m_refused.append(QStringLiteral("%1: %2").arg(name, reason.section(QLatin1Char('\n'), 0, 0)));
}

QString ImportFailures::closingMessage(const QString& unit, const QString& units) const {
    QString message = platform::runClosingHead(m_tally, {unit, units, QStringLiteral("imported")});
    if (!m_names.isEmpty()) {
        // With 13 failures the first ten names are joined and " and 3 more" follows. After 20
        // loaded and 13 failed, m_handled is 33 and the text says 13 of 33.
        QString names = m_names.mid(0, kNamesShown).join(QStringLiteral(", "));
        if (m_names.size() > kNamesShown)
            names += QStringLiteral(" and %1 more").arg(m_names.size() - kNamesShown);
        message += QStringLiteral("\n\n%1 of %2 %3 failed (not imported): %4")
                       .arg(m_names.size())
                       .arg(m_handled)
                       .arg(units, names);
        if (!m_firstReason.isEmpty())
            message += QStringLiteral("\nReason for %1 %2: %3").arg(unit, m_names.front(), m_firstReason);
    }
    if (!m_refused.isEmpty()) {
        message += QStringLiteral("\n\n%1 %2 failed the check (not imported):\n%3")
                       .arg(m_refused.size())
                       .arg(m_refused.size() == 1 ? unit : units,
                            m_refused.mid(0, kNamesShown).join(QLatin1Char('\n')));
        if (m_refused.size() > kNamesShown)
            message += QStringLiteral("\nand %1 more").arg(m_refused.size() - kNamesShown);
    }
    return message;
}

} // namespace sps
