/*
 * Answers name look-ups by rowid from hashes filled in advance, with one SelectValue query per key
 * as the fallback. A setter fills its hash from a record set and then raises the loaded flag; a
 * look-up tests that flag first, then whether plainInteger accepts the key. A key missing from a
 * loaded hash is a final empty answer, with no query behind it. The hashes are snapshots, so later
 * changes in the database show only after another fill or clear().
 */
#include "lines/LineReferenceNames.h"

#include "app/zelmorApp.h"
#include "db/SqliteDBRecordSet.h"

#include <limits>

namespace lines {

std::optional<qint64> LineReferenceNames::plainInteger(QStringView key) {
    const qsizetype n = key.size();
    qsizetype i = 0;
    const bool negative = n > 0 && key[0] == QLatin1Char('-');
    if (negative) i = 1;
    // An empty key and a lone "-" end here. The 64-bit maximum has 19 digits, so a longer text
    // cannot fit.
    if (i >= n || n - i > 19) return std::nullopt;
    // "0" passes, while "007", "-0" and "-05" do not.
    if (key[i] == QLatin1Char('0') && (n - i > 1 || negative)) return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = key[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        // Nineteen digits may pass the 64-bit range; such a text is no rowid the engine wrote.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // The magnitude never exceeds the 64-bit maximum, so negating it cannot overflow. The price is
    // that -9223372036854775808 gives nothing and its look-up goes to the database.
    return negative ? -value : value;
}

void LineReferenceNames::setProjects(const CSqliteDBRecordSet& set) {
    m_projects.clear();
    const int rows = set.GetRowCount();
    m_projects.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const std::optional<qint64> id = plainInteger(set.cell(r, 0));
        // The first row of a rowid wins, as the first row of a query would.
        if (id && !m_projects.contains(*id))
            m_projects.insert(*id, {set.cell(r, 1).toString(), set.cell(r, 2).toString()});
    }
    // Set for an empty table too, so that its look-ups answer from the hash instead of querying
    // key by key.
    m_projectsLoaded = true;
}

void LineReferenceNames::setAlines(const CSqliteDBRecordSet& set) {
    m_alines.clear();
    const int rows = set.GetRowCount();
    m_alines.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const std::optional<qint64> id = plainInteger(set.cell(r, 0));
        if (id && !m_alines.contains(*id)) m_alines.insert(*id, set.cell(r, 1).toString());
    }
    m_alinesLoaded = true;
}

void LineReferenceNames::setAlinesUnavailable() {
    m_alines.clear();
    // Only plain integer keys are answered from the empty hash; other text still reaches
    // SelectValue in alineName.
    m_alinesLoaded = true;
}

void LineReferenceNames::clear() {
    m_projects.clear();
    m_alines.clear();
    m_projectsLoaded = false;
    m_alinesLoaded = false;
}

QString LineReferenceNames::projectName(const QString& key) {
    if (key.isEmpty()) return QString();
    if (m_projectsLoaded) {
        if (const std::optional<qint64> id = plainInteger(key)) {
            const auto it = m_projects.constFind(*id);
            return it == m_projects.constEnd() ? QString() : it->first;
        }
    }
    return m_app.SelectValue(QStringLiteral("project"), QStringLiteral("projects"), QStringLiteral("rowid"),
                             key);
}

QString LineReferenceNames::projectNumber(const QString& key) {
    if (key.isEmpty()) return QString();
    if (m_projectsLoaded) {
        if (const std::optional<qint64> id = plainInteger(key)) {
            const auto it = m_projects.constFind(*id);
            return it == m_projects.constEnd() ? QString() : it->second;
        }
    }
    return m_app.SelectValue(QStringLiteral("projectnumber2"), QStringLiteral("projects"),
                             QStringLiteral("rowid"), key);
}

QString LineReferenceNames::alineName(const QString& key) {
    if (key.isEmpty()) return QString();
    if (m_alinesLoaded) {
        if (const std::optional<qint64> id = plainInteger(key)) {
            const auto it = m_alines.constFind(*id);
            return it == m_alines.constEnd() ? QString() : *it;
        }
    }
    return m_app.SelectValue(QStringLiteral("line"), QStringLiteral("alines"), QStringLiteral("rowid"), key);
}

} // namespace lines
