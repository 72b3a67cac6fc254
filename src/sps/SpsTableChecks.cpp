#include "sps/SpsTableChecks.h"

#include "app/Numbers.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "sps/SpsRecordEdits.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sps {

namespace {

// A receiver point of checks 5 and 6: line and point in stored units (x 100), the index as stored.
struct ReceiverKey {
    std::int64_t line = 0;
    std::int64_t point = 0;
    QString index;
    bool operator==(const ReceiverKey&) const = default;
    QString text() const {
        return QString::asprintf("%10.2f-%10.2f-", double(line) / 100.0, double(point) / 100.0) + index;
    }
};

size_t qHash(const ReceiverKey& key, size_t seed = 0) {
    return ::qHash(key.line, seed) ^ ::qHash(key.point, seed * 31 + 1) ^ ::qHash(key.index, seed);
}

// The errors of one check: the first ones listed under the heading, all of them counted.
class ErrorLog {
public:
    ErrorLog(QString& out, int maxListed) : m_out(out), m_max(std::max(0, maxListed)) {}
    void add(const QString& heading, const QString& lines) {
        if (m_count < m_max) {
            if (m_count == 0) m_out += heading;
            m_out += lines;
        }
        ++m_count;
    }
    // Counts a listed error with its own text and no heading.
    void addUnheaded(const QString& text) {
        m_out += text;
        ++m_count;
        ++m_unheaded;
    }
    void finish(QString& counts) const {
        counts += QString::asprintf("%6d", m_count);
        const int unlisted = m_count - m_unheaded - m_max;
        if (unlisted > 0) m_out += QString::asprintf("%d more errors...\n", unlisted);
    }

private:
    QString& m_out;
    int m_max;
    int m_count = 0;
    int m_unheaded = 0;
};

QString hundredths(std::int64_t value) {
    return QString::asprintf("%.2f", double(value) / 100.0);
}

class Checker {
public:
    Checker(CSqliteDB& db, const QString& aprojectId, const QString& id, const QString& progressText,
            int maxListed, platform::Progress& progress, SpsCheckOutput& out)
        : m_db(db), m_key{spsKeyValue(aprojectId), spsKeyValue(id)}, m_text(progressText), m_max(maxListed),
          m_progress(progress), m_out(out) {}

    bool countRecords() {
        m_progress.setMessage(QStringLiteral("%1- checking existence of R,S,X files").arg(m_text));
        std::int64_t counts[3] = {0, 0, 0};
        const char* tables[3] = {"receivers", "sources", "relations"};
        const char* missing[3] = {" R-file does not exist!\n", " S-file does not exist!\n",
                                  " X-file does not exist!\n"};
        for (int t = 0; t < 3; ++t) {
            Statement s(m_db, QStringLiteral("SELECT count() FROM %1 WHERE aproject_id = ? AND id = ?")
                                  .arg(QLatin1String(tables[t])));
            s.bindAll(m_key);
            if (!s.ok() || s.step() != db::SQLITE_ROW) return failed(s);
            counts[t] = s.columnInt64(0);
            if (counts[t] == 0) {
                m_out.recordLine = QString::fromLatin1(missing[t]);
                return false;
            }
            if (!m_progress.step() || m_progress.cancelled()) return false;
        }
        m_countLine = QString::asprintf("%10lld%10lld%10lld\n", static_cast<long long>(counts[0]),
                                        static_cast<long long>(counts[1]), static_cast<long long>(counts[2]));
        return true;
    }
    const QString& countLine() const { return m_countLine; }

    // 1: R in load order; (line, point, index) must strictly increase.
    bool receiverOrder() {
        begin(QStringLiteral("%1 - order of receivere points of R"));
        ErrorLog log(m_out.errors, m_max);
        Statement s(m_db, QStringLiteral("SELECT line_name, point_number, point_index FROM receivers WHERE "
                                         "aproject_id = ? AND id = ? ORDER BY rowid"));
        s.bindAll(m_key);
        if (!s.ok()) return failed(s);
        const QString heading =
            QStringLiteral("\n%1: the following receiver points are not in increasing order(1):\n")
                .arg(m_text);
        double line = 0, point = 0;
        std::int64_t index = 0;
        int position = 0, rc = db::SQLITE_DONE;
        while (going() && (rc = s.step()) == db::SQLITE_ROW) {
            ++position;
            const double l = s.columnDouble(0), p = s.columnDouble(1);
            const std::int64_t i = s.columnInt64(2);
            if (position > 1) {
                const bool increasing = l != line ? l > line : (p != point ? p > point : i > index);
                if (!increasing)
                    log.add(heading, QString::asprintf("%5d. %.2f %.2f %1lld\n", position - 1, line / 100.0,
                                                       point / 100.0, static_cast<long long>(index)) +
                                         QString::asprintf("%5d. %.2f %.2f %1lld\n\n", position, l / 100.0,
                                                           p / 100.0, static_cast<long long>(i)));
            }
            line = l, point = p, index = i;
        }
        return finish(s, rc, log);
    }

    // 2: S sorted by its point; no two neighbours alike.
    bool sourceUniqueness() {
        begin(QStringLiteral("%1 - uniquness of source points of S"));
        ErrorLog log(m_out.errors, m_max);
        Statement s(m_db, QStringLiteral("SELECT line_name, point_number, point_index FROM sources WHERE "
                                         "aproject_id = ? AND id = ? ORDER BY line_name, point_number, "
                                         "point_index"));
        s.bindAll(m_key);
        if (!s.ok()) return failed(s);
        const QString heading =
            QStringLiteral("\n%1: the following source points are not unique(2):\n").arg(m_text);
        std::int64_t previous[3] = {0, 0, 0};
        bool first = true;
        int rc = db::SQLITE_DONE;
        while (going() && (rc = s.step()) == db::SQLITE_ROW) {
            const std::int64_t current[3] = {s.columnInt64(0), s.columnInt64(1), s.columnInt64(2)};
            if (!first && std::equal(current, current + 3, previous))
                log.add(heading,
                        QString::asprintf("%10.2f %10.2f %1lld\n", double(current[0]) / 100.0,
                                          double(current[1]) / 100.0, static_cast<long long>(current[2])));
            std::copy(current, current + 3, previous);
            first = false;
        }
        return finish(s, rc, log);
    }

    // 3: the distinct source points of X, in the order they first appear, against S row by row.
    bool sourceOrder() {
        begin(QStringLiteral("%1 - order of source points in S and X"));
        ErrorLog log(m_out.errors, m_max);
        Statement sources(m_db,
                          QStringLiteral("SELECT line_name, point_number, point_index FROM sources WHERE "
                                         "aproject_id = ? AND id = ? ORDER BY rowid"));
        sources.bindAll(m_key);
        if (!sources.ok()) return failed(sources);
        Statement x(
            m_db, QStringLiteral(
                      "SELECT source_line_name, source_point_number, source_point_index FROM relations WHERE "
                      "aproject_id = ? AND id = ? GROUP BY source_line_name, source_point_number, "
                      "source_point_index "
                      "ORDER BY min(rowid)"));
        x.bindAll(m_key);
        if (!x.ok()) return failed(x);
        const QString heading =
            QStringLiteral(
                "\n%1: the following source points of X could not found in S in the same order(3):\n")
                .arg(m_text);
        std::int64_t s[3] = {0, 0, 0};
        bool sourcesLeft = true;
        int position = 0, rc = db::SQLITE_DONE;
        while (going() && (rc = x.step()) == db::SQLITE_ROW) {
            ++position;
            // S stays on its last row once it is shorter.
            if (sourcesLeft) {
                const int src = sources.step();
                if (src == db::SQLITE_ROW) {
                    s[0] = sources.columnInt64(0), s[1] = sources.columnInt64(1),
                    s[2] = sources.columnInt64(2);
                } else if (src == db::SQLITE_DONE) {
                    sourcesLeft = false;
                } else {
                    return failed(sources);
                }
            }
            const std::int64_t line = x.columnInt64(0), point = x.columnInt64(1), index = x.columnInt64(2);
            if (line != s[0] || point != s[1] || index != s[2])
                log.add(heading, QStringLiteral("%1. %2-%3-%4\n")
                                     .arg(position, 5)
                                     .arg(hundredths(line), hundredths(point))
                                     .arg(index));
        }
        return finish(x, rc, log);
    }

    // 4: channels and receivers of every X row agree; a zero channel increment ends the check.
    bool channelCount() {
        begin(QStringLiteral("%1 - checking number of channels and number of receiveres in X"));
        ErrorLog log(m_out.errors, m_max);
        Statement s(m_db, QStringLiteral("SELECT field_record_number, from_channel, to_channel, "
                                         "channel_increment, from_receiver, to_receiver "
                                         "FROM relations WHERE aproject_id = ? AND id = ? ORDER BY rowid"));
        s.bindAll(m_key);
        if (!s.ok()) return failed(s);
        QString heading;
        int rc = db::SQLITE_DONE;
        while (going() && (rc = s.step()) == db::SQLITE_ROW) {
            const std::int64_t ffid = s.columnInt64(0), from = s.columnInt64(1), to = s.columnInt64(2),
                               increment = s.columnInt64(3), fromReceiver = s.columnInt64(4),
                               toReceiver = s.columnInt64(5);
            if (increment == 0) {
                log.addUnheaded(QStringLiteral("\n%1: channel increment is zero in X!").arg(m_text));
                break;
            }
            const std::int64_t channels = (std::llabs(to - from) + 1) / increment;
            const auto receivers = std::int64_t(double(std::llabs(toReceiver - fromReceiver)) / 100.0 + 1.0);
            if (channels == receivers) continue;
            if (heading.isEmpty())
                heading = QStringLiteral("\n%1: the number of channels and number of receivers are not equal "
                                         "(channel increment=%2)(4):\n")
                              .arg(m_text)
                              .arg(increment);
            log.add(heading,
                    QString::asprintf("ffid=%5lld channels: %5lld-%-5lld=%-5lld recivers: %.2f-%.2f=%-5lld\n",
                                      static_cast<long long>(ffid), static_cast<long long>(from),
                                      static_cast<long long>(to), static_cast<long long>(channels),
                                      double(fromReceiver) / 100.0, double(toReceiver) / 100.0,
                                      static_cast<long long>(receivers)));
        }
        return finish(s, rc, log);
    }

    // 5 and 6: the receiver points of the X spans against the receivers of R, both ways, as sets of keys.
    bool receiverExistence() {
        begin(QStringLiteral("%1 - create list of receiver points of X"));
        Statement x(
            m_db,
            QStringLiteral(
                "SELECT receiver_line_name, from_receiver, to_receiver, receiver_index FROM relations WHERE "
                "aproject_id = ? AND id = ? ORDER BY receiver_line_name, from_receiver, receiver_index"));
        x.bindAll(m_key);
        if (!x.ok()) return failed(x);
        std::vector<ReceiverKey> spanKeys;
        QSet<ReceiverKey> inX;
        int rc = db::SQLITE_DONE;
        while (going() && (rc = x.step()) == db::SQLITE_ROW) {
            const std::int64_t line = x.columnInt64(0), a = x.columnInt64(1), b = x.columnInt64(2);
            const QString index = x.columnText(3);
            for (std::int64_t v = std::min(a, b); v <= std::max(a, b); v += 100) {
                ReceiverKey key{line, v, index};
                if (inX.contains(key)) continue;
                inX.insert(key);
                spanKeys.push_back(std::move(key));
            }
        }
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW) return failed(x);

        m_progress.setMessage(QStringLiteral("%1 - querying receiver points from R").arg(m_text));
        Statement r(m_db,
                    QStringLiteral("SELECT line_name, point_number, point_index, point_code FROM receivers "
                                   "WHERE aproject_id = ? AND id = ? ORDER BY line_name, point_number, "
                                   "point_index"));
        r.bindAll(m_key);
        if (!r.ok()) return failed(r);
        QSet<ReceiverKey> inR;
        QString missingInX;
        ErrorLog rLog(missingInX, m_max);
        const QString rHeading =
            QStringLiteral("\n%1: the following receiver points of R do not exist in X(6):\n").arg(m_text);
        while (going() && (rc = r.step()) == db::SQLITE_ROW) {
            ReceiverKey key{r.columnInt64(0), r.columnInt64(1), r.columnText(2)};
            if (r.columnText(3) != QStringLiteral("KL") && !inX.contains(key))
                rLog.add(rHeading, key.text() + u'\n');
            inR.insert(std::move(key));
        }
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW) return failed(r);

        m_progress.setMessage(QStringLiteral("%1 - existence of reciver points of X in R").arg(m_text));
        ErrorLog xLog(m_out.errors, m_max);
        const QString xHeading =
            QStringLiteral("\n%1: the following receiver points of X do not exist in R(5):\n").arg(m_text);
        for (const ReceiverKey& key : spanKeys) {
            if (!going()) break;
            if (!inR.contains(key)) xLog.add(xHeading, key.text() + u'\n');
        }
        xLog.finish(m_out.counts);
        m_out.errors += missingInX;
        rLog.finish(m_out.counts);
        return true;
    }

    // 7 and 8: neighbours of one source point share the FFID, and neighbours of one FFID the source point.
    bool sourceFfid(bool bySource) {
        begin(bySource ? QStringLiteral("%1 - checking same source points have same FFID in X")
                       : QStringLiteral("%1 - checking same FFID has same source point in X"));
        ErrorLog log(m_out.errors, m_max);
        Statement s(
            m_db,
            QStringLiteral(
                "SELECT field_record_number, source_line_name, source_point_number, source_point_index "
                "FROM relations WHERE aproject_id = ? AND id = ? ORDER BY %1")
                .arg(bySource ? QStringLiteral("source_line_name, source_point_number, source_point_index")
                              : QStringLiteral("field_record_number")));
        s.bindAll(m_key);
        if (!s.ok()) return failed(s);
        const QString heading =
            bySource ? QStringLiteral("\n%1: the following source points have different FFID(7):\n")
                     : QStringLiteral("\n%1: the following FFIDs have different source points(8):\n");
        const auto row = [](const std::int64_t v[4], const char* end) {
            return QString::asprintf("ffid=%5lld %.2f %.2f %1lld", static_cast<long long>(v[0]),
                                     double(v[1]) / 100.0, double(v[2]) / 100.0,
                                     static_cast<long long>(v[3])) +
                   QString::fromLatin1(end);
        };
        std::int64_t previous[4] = {0, 0, 0, 0};
        bool first = true;
        int rc = db::SQLITE_DONE;
        while (going() && (rc = s.step()) == db::SQLITE_ROW) {
            const std::int64_t current[4] = {s.columnInt64(0), s.columnInt64(1), s.columnInt64(2),
                                             s.columnInt64(3)};
            if (!first) {
                const bool sameSource = std::equal(current + 1, current + 4, previous + 1);
                const bool sameFfid = current[0] == previous[0];
                if (bySource ? (sameSource && !sameFfid) : (sameFfid && !sameSource))
                    log.add(heading.arg(m_text), row(previous, "\n") + row(current, "\n\n"));
            }
            std::copy(current, current + 4, previous);
            first = false;
        }
        return finish(s, rc, log);
    }

    // 9 and 10: every zero easting and northing counts one error.
    bool zeroCoordinates(bool receivers) {
        begin(receivers ? QStringLiteral("%1 - checking zero coordinates in R")
                        : QStringLiteral("%1 - checking zero coordinates in S"));
        Statement s(m_db, QStringLiteral("SELECT easting, northing FROM %1 WHERE aproject_id = ? AND id = ?")
                              .arg(receivers ? QStringLiteral("receivers") : QStringLiteral("sources")));
        s.bindAll(m_key);
        if (!s.ok()) return failed(s);
        int count = 0, rc = db::SQLITE_DONE;
        // The count of S runs to its end even after a cancel.
        while ((receivers ? going() : (m_progress.step(), true)) && (rc = s.step()) == db::SQLITE_ROW) {
            if (app::IntegerValue(s.columnText(0)) == 0) ++count;
            if (app::IntegerValue(s.columnText(1)) == 0) ++count;
        }
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW) return failed(s);
        m_out.counts += QString::asprintf("%6d", count);
        return true;
    }

private:
    bool failed(const Statement& s) {
        m_out.failure = QStringLiteral("%1\n%2").arg(
            spsRenderedSql(s.sql(), m_key), s.errorText().isEmpty() ? m_db.m_errorText : s.errorText());
        return false;
    }
    void begin(const QString& format) {
        m_progress.setMessage(format.arg(m_text));
        m_progress.setPos(0);
    }
    // One row more, unless the run was cancelled.
    bool going() {
        if (m_progress.cancelled()) return false;
        return m_progress.step();
    }
    // A loop ended by a failed step fails the check; one ended by a cancel still gives its count.
    bool finish(const Statement& s, int rc, const ErrorLog& log) {
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW) return failed(s);
        log.finish(m_out.counts);
        return true;
    }

    CSqliteDB& m_db;
    std::vector<db::SqlValue> m_key;
    QString m_text;
    int m_max;
    platform::Progress& m_progress;
    SpsCheckOutput& m_out;
    QString m_countLine;
};

} // namespace

SpsCheckOutput RunSpsTableChecks(CSqliteDB& db, const QString& aprojectId, const QString& id,
                                 const QString& label, const QString& progressText, int maxListed,
                                 platform::Progress& progress) {
    SpsCheckOutput out;
    Checker checker(db, aprojectId, id, progressText, maxListed, progress, out);
    if (!checker.countRecords()) return out;
    out.recordLine = label + checker.countLine();
    // A step whose query fails ends the chain; the others go on after a cancel with the counts so far.
    checker.receiverOrder() && checker.sourceUniqueness() && checker.sourceOrder() &&
        checker.channelCount() && checker.receiverExistence() && checker.sourceFfid(true) &&
        checker.sourceFfid(false) && checker.zeroCoordinates(true) && checker.zeroCoordinates(false);
    return out;
}

} // namespace sps
