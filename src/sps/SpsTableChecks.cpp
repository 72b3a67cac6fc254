#include "sps/SpsTableChecks.h"

#include "app/Numbers.h"
#include "db/ProgressWatch.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "sps/SpsRecordEdits.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace sps {

namespace {

// A receiver point of checks 5 and 6: line and point in stored units (x 100), the index as the number of its
// stored text in the check's own list of index texts.
struct ReceiverKey {
    std::int64_t line = 0;
    std::int64_t point = 0;
    int index = 0;
    bool operator==(const ReceiverKey&) const = default;
};

QString keyText(std::int64_t line, std::int64_t point, const QString& index) {
    return QString::asprintf("%10.2f-%10.2f-", double(line) / 100.0, double(point) / 100.0) + index;
}

struct ReceiverKeyHash {
    std::size_t operator()(const ReceiverKey& key) const {
        std::uint64_t h = std::uint64_t(key.line) * 0x9E3779B97F4A7C15ULL;
        h ^= std::uint64_t(key.point) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
        h ^= std::uint64_t(key.index) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
        return std::size_t(h ^ (h >> 31));
    }
};

// Receiver points as merged intervals per line, index and point residue (mod 100): the points of one class
// lie 100 apart, so an interval stands for every point of its class from its start to its end.
class PointCover {
public:
    // Makes room for that many spans at once: growing by copies of millions of spans stands still for
    // seconds.
    void reserve(std::int64_t spans) { m_spans.reserve(std::size_t(std::max<std::int64_t>(0, spans))); }
    void add(std::int64_t line, int index, std::int64_t from, std::int64_t to) {
        m_spans.push_back({line, index, residue(from), from, to});
    }
    // Sorts and joins the spans, in parts with a call of look() between them: one sort of millions of spans
    // stands still for seconds on a busy machine, with the window unanswered. look() returns false once the
    // run is cancelled: the spans are then left as they are, for nothing reads them after a cancel.
    template <typename Look> void merge(Look&& look) {
        constexpr std::size_t kPart = std::size_t(1) << 16;
        const std::size_t n = m_spans.size();
        for (std::size_t from = 0; from < n; from += kPart) {
            std::sort(m_spans.begin() + std::ptrdiff_t(from),
                      m_spans.begin() + std::ptrdiff_t(std::min(n, from + kPart)));
            if (!look()) return;
        }
        // The sorted parts are merged in rounds between two arrays, a look after every part written: the
        // last merge in place, over every span at once, stood still for seconds. The second array is left
        // unwritten until a round reaches it.
        std::unique_ptr<Span[]> other(n > kPart ? new Span[n] : nullptr);
        Span* source = m_spans.data();
        Span* target = other.get();
        for (std::size_t width = kPart; width < n; width *= 2) {
            for (std::size_t run = 0; run < n; run += 2 * width) {
                const std::size_t middle = std::min(n, run + width), end = std::min(n, run + 2 * width);
                std::size_t a = run, b = middle, out = run;
                while (out < end) {
                    for (const std::size_t stop = std::min(end, out + kPart); out < stop;)
                        target[out++] =
                            b < end && (a == middle || source[b] < source[a]) ? source[b++] : source[a++];
                    if (!look()) return;
                }
            }
            std::swap(source, target);
        }
        // Points of one class 100 apart run on without a gap: joined into the spans' own array, which the
        // joined spans never outrun.
        std::size_t joined = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i % kPart == kPart - 1 && !look()) return;
            const Span& s = source[i];
            Span* last = joined > 0 ? &m_spans[joined - 1] : nullptr;
            if (last && last->sameClass(s) && s.from <= last->to + 100) {
                last->to = std::max(last->to, s.to);
                continue;
            }
            m_spans[joined++] = s;
        }
        other.reset();
        m_spans.resize(joined);
        m_spans.shrink_to_fit();
    }
    bool contains(std::int64_t line, int index, std::int64_t point) const {
        const auto it = first(line, index, point);
        return it != m_spans.end() && it->sameClass({line, index, residue(point), 0, 0}) &&
               it->from <= point && point <= it->to;
    }
    // Calls missing with every point from, from + 100, … up to to that no interval holds, in that order.
    template <typename Missing>
    void gaps(std::int64_t line, int index, std::int64_t from, std::int64_t to, Missing&& missing) const {
        const Span cls{line, index, residue(from), 0, 0};
        auto it = first(line, index, from);
        for (std::int64_t v = from; v <= to;) {
            if (it != m_spans.end() && it->sameClass(cls) && it->from <= v) {
                // Held up to the interval's end: on to the first point after it.
                if (v <= it->to) v += ((it->to - v) / 100 + 1) * 100;
                ++it;
                continue;
            }
            missing(v);
            v += 100;
        }
    }

private:
    struct Span {
        std::int64_t line;
        std::int32_t index;
        std::int32_t residue;
        std::int64_t from;
        std::int64_t to;
        bool operator<(const Span& o) const {
            return std::tie(line, index, residue, from, to) <
                   std::tie(o.line, o.index, o.residue, o.from, o.to);
        }
        bool sameClass(const Span& o) const {
            return line == o.line && index == o.index && residue == o.residue;
        }
    };
    static std::int32_t residue(std::int64_t point) { return std::int32_t(((point % 100) + 100) % 100); }
    // The interval that holds point, or else the first one of its class after it.
    std::vector<Span>::const_iterator first(std::int64_t line, int index, std::int64_t point) const {
        const Span probe{line, index, residue(point), point, point};
        auto it = std::upper_bound(m_spans.begin(), m_spans.end(), probe, [](const Span& a, const Span& b) {
            return std::tie(a.line, a.index, a.residue, a.from) <
                   std::tie(b.line, b.index, b.residue, b.from);
        });
        if (it != m_spans.begin() && std::prev(it)->sameClass(probe) && std::prev(it)->to >= point) --it;
        return it;
    }
    std::vector<Span> m_spans;
};

// One stored cell as SQLite orders it: NULL, then numbers by value, then texts by their bytes.
struct OrderCell {
    int rank = 0;
    double number = 0;
    QByteArray text;
    static OrderCell of(const Statement& s, int column) {
        const int type = s.columnType(column);
        if (type == db::SQLITE_NULL) return {0, 0, {}};
        if (type == db::SQLITE_INTEGER || type == db::SQLITE_FLOAT) return {1, s.columnDouble(column), {}};
        return {type == db::SQLITE_TEXT ? 2 : 3, 0, s.columnText(column).toUtf8()};
    }
    bool operator<(const OrderCell& o) const {
        return std::tie(rank, number, text) < std::tie(o.rank, o.number, o.text);
    }
};

// The three cells of a row as GROUP BY tells them apart: numbers by value (an integer and a real of the same
// value are one), texts by their characters, NULLs alike. insert() is true for a row not seen before; look is
// called between parts of the set's growth, and returns false once the run is cancelled.
class DistinctTriples {
public:
    explicit DistinctTriples(std::function<bool()> look) : m_numbers(std::move(look)) {}
    bool insert(const Statement& s) {
        Numbers numbers;
        if (wholeNumber(s, 0, numbers.v[0]) && wholeNumber(s, 1, numbers.v[1]) &&
            wholeNumber(s, 2, numbers.v[2]))
            return m_numbers.insert(numbers);
        std::string key;
        for (int c = 0; c < 3; ++c)
            appendCell(s, c, key);
        return m_others.insert(std::move(key)).second;
    }

private:
    struct Numbers {
        std::int64_t v[3];
        bool operator==(const Numbers& o) const { return std::equal(v, v + 3, o.v); }
    };
    struct NumbersHash {
        std::size_t operator()(const Numbers& n) const {
            std::uint64_t h = 0x9E3779B97F4A7C15ULL;
            for (const std::int64_t v : n.v) {
                h ^= std::uint64_t(v) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
                h *= 0x94D049BB133111EBULL;
            }
            return std::size_t(h ^ (h >> 31));
        }
    };
    // An integer, or a real of a whole value an integer can hold.
    static bool wholeNumber(const Statement& s, int column, std::int64_t& value) {
        const int type = s.columnType(column);
        if (type == db::SQLITE_INTEGER) {
            value = s.columnInt64(column);
            return true;
        }
        if (type != db::SQLITE_FLOAT) return false;
        const double d = s.columnDouble(column);
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::trunc(d) != d) return false;
        value = std::int64_t(d);
        return true;
    }
    static void appendBytes(std::string& key, const void* data, std::size_t size) {
        key.append(static_cast<const char*>(data), size);
    }
    static void appendCell(const Statement& s, int column, std::string& key) {
        std::int64_t whole = 0;
        const int type = s.columnType(column);
        if (wholeNumber(s, column, whole)) {
            key += 'i';
            appendBytes(key, &whole, sizeof whole);
        } else if (type == db::SQLITE_FLOAT) {
            const double d = s.columnDouble(column);
            key += 'r';
            appendBytes(key, &d, sizeof d);
        } else if (type == db::SQLITE_NULL) {
            key += 'n';
        } else {
            const QString text = s.columnText(column);
            const std::uint32_t size = std::uint32_t(text.size());
            key += type == db::SQLITE_TEXT ? 't' : 'b';
            appendBytes(key, &size, sizeof size);
            appendBytes(key, text.constData(), std::size_t(size) * sizeof(QChar));
        }
    }

    // Open addressing in one array: a set of millions of points is freed at once when the step ends (a
    // node per point took a second to free, with no progress call in it). It grows by moving its points in
    // parts with a look at the window between them, into slots left unwritten until a point goes there.
    class NumberSet {
    public:
        explicit NumberSet(std::function<bool()> look) : m_look(std::move(look)) {}
        bool insert(const Numbers& n) {
            if ((m_size + 1) * 2 > m_capacity) grow();
            std::size_t i = NumbersHash()(n) & (m_capacity - 1);
            while (m_used[i]) {
                if (m_slots[i] == n) return false;
                i = (i + 1) & (m_capacity - 1);
            }
            m_slots[i] = n;
            m_used[i] = 1;
            ++m_size;
            return true;
        }

    private:
        void grow() {
            constexpr std::size_t kPart = std::size_t(1) << 18;
            const std::size_t capacity = std::max<std::size_t>(1024, m_capacity * 2);
            std::unique_ptr<Numbers[]> grown(new Numbers[capacity]);
            std::vector<unsigned char> used(capacity, 0);
            for (std::size_t j = 0; j < m_capacity; ++j) {
                // A cancelled run leaves the set as it was while it has room to spare: its caller stops at
                // its next row, where the growth of millions of points ran on for seconds.
                if (j % kPart == kPart - 1 && !m_look() && m_size * 4 < m_capacity * 3) return;
                if (!m_used[j]) continue;
                std::size_t i = NumbersHash()(m_slots[j]) & (capacity - 1);
                while (used[i])
                    i = (i + 1) & (capacity - 1);
                grown[i] = m_slots[j];
                used[i] = 1;
            }
            m_slots = std::move(grown);
            m_used.swap(used);
            m_capacity = capacity;
        }

        std::function<bool()> m_look;
        std::unique_ptr<Numbers[]> m_slots;
        std::vector<unsigned char> m_used;
        std::size_t m_capacity = 0;
        std::size_t m_size = 0;
    };

    NumberSet m_numbers;
    std::unordered_set<std::string> m_others;
};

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

// Makes the checks' sorts run in parts written to temporary files, so the engine's progress handler is
// called between the parts and a Cancel ends the sort: a sort held in memory (the default of the SQLCipher
// build) is one engine step of many seconds that nothing interrupts. Set only on a connection without
// TEMP objects, outside a transaction (the change drops TEMP objects and is refused inside one), and put
// back when the checks end.
class SortsInParts {
public:
    explicit SortsInParts(CSqliteDB& db) : m_db(db) {
        Statement mode(db, QStringLiteral("PRAGMA temp_store"));
        if (!mode.ok() || mode.step() != db::SQLITE_ROW) return;
        m_old = mode.columnInt(0);
        mode.reset();
        if (m_old == kFile) return;
        Statement temp(db, QStringLiteral("SELECT count() FROM sqlite_temp_master"));
        if (!temp.ok() || temp.step() != db::SQLITE_ROW || temp.columnInt64(0) != 0) return;
        temp.reset();
        m_changed = set(kFile);
    }
    ~SortsInParts() {
        if (m_changed) set(m_old);
    }
    SortsInParts(const SortsInParts&) = delete;
    SortsInParts& operator=(const SortsInParts&) = delete;

private:
    static constexpr int kFile = 1;
    bool set(int mode) {
        Statement s(m_db, QStringLiteral("PRAGMA temp_store = %1").arg(mode));
        return s.ok() && s.step() == db::SQLITE_DONE;
    }

    CSqliteDB& m_db;
    int m_old = 0;
    bool m_changed = false;
};

class Checker {
public:
    Checker(CSqliteDB& db, const QString& aprojectId, const QString& id, const QString& progressText,
            int maxListed, platform::Progress& progress, SpsCheckOutput& out)
        : m_db(db), m_key{spsKeyValue(aprojectId), spsKeyValue(id)}, m_text(progressText), m_max(maxListed),
          m_progress(progress), m_out(out), m_sorts(db), m_watch(db, progress) {}

    bool countRecords() {
        begin(QStringLiteral("%1- checking existence of R,S,X files"), 3);
        const char* tables[3] = {"receivers", "sources", "relations"};
        const char* missing[3] = {" R-file does not exist!\n", " S-file does not exist!\n",
                                  " X-file does not exist!\n"};
        for (int t = 0; t < 3; ++t) {
            // A line another main database wrote into the file has no records here, and is not checked.
            Statement s(m_db, QStringLiteral("SELECT count() FROM %1 WHERE aproject_id = ? AND id = ?%2")
                                  .arg(QLatin1String(tables[t]), db::spsOwner::OwnLinesOnly(m_db)));
            s.bindAll(m_key);
            const int rc = s.ok() ? fetch(s) : db::SQLITE_MISUSE;
            if (rc != db::SQLITE_ROW) return stoppedBy(rc) ? false : failed(s);
            m_rows[t] = s.columnInt64(0);
            if (m_rows[t] == 0) {
                m_out.recordLine = QString::fromLatin1(missing[t]);
                return false;
            }
            if (!advance()) return false;
        }
        m_countLine = QString::asprintf("%10lld%10lld%10lld\n", static_cast<long long>(m_rows[0]),
                                        static_cast<long long>(m_rows[1]), static_cast<long long>(m_rows[2]));
        return true;
    }
    const QString& countLine() const { return m_countLine; }

    // 1: R in load order; (line, point, index) must strictly increase.
    bool receiverOrder() {
        begin(QStringLiteral("%1 - order of receivere points of R"), m_rows[kR]);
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
        while (going() && (rc = fetch(s)) == db::SQLITE_ROW) {
            if (!advance()) break;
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
        begin(QStringLiteral("%1 - uniquness of source points of S"), m_rows[kS]);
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
        while (going() && (rc = fetch(s)) == db::SQLITE_ROW) {
            if (!advance()) break;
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

    // 3: the distinct source points of X, in the order they first appear, against S row by row. X is walked
    // in load order, each point taken where it first appears: no sort of X before its first row.
    bool sourceOrder() {
        begin(QStringLiteral("%1 - order of source points in S and X"), m_rows[kX]);
        ErrorLog log(m_out.errors, m_max);
        Statement sources(m_db,
                          QStringLiteral("SELECT line_name, point_number, point_index FROM sources WHERE "
                                         "aproject_id = ? AND id = ? ORDER BY rowid"));
        sources.bindAll(m_key);
        if (!sources.ok()) return failed(sources);
        Statement x(
            m_db, QStringLiteral(
                      "SELECT source_line_name, source_point_number, source_point_index FROM relations WHERE "
                      "aproject_id = ? AND id = ? ORDER BY rowid"));
        x.bindAll(m_key);
        if (!x.ok()) return failed(x);
        const QString heading =
            QStringLiteral(
                "\n%1: the following source points of X could not found in S in the same order(3):\n")
                .arg(m_text);
        std::int64_t s[3] = {0, 0, 0};
        bool sourcesLeft = true;
        DistinctTriples seen([this] { return look(); });
        int position = 0, rc = db::SQLITE_DONE;
        while (going() && (rc = fetch(x)) == db::SQLITE_ROW) {
            if (!advance()) break;
            if (!seen.insert(x)) continue;
            ++position;
            // S stays on its last row once it is shorter.
            if (sourcesLeft) {
                const int src = fetch(sources);
                if (src == db::SQLITE_ROW) {
                    s[0] = sources.columnInt64(0), s[1] = sources.columnInt64(1),
                    s[2] = sources.columnInt64(2);
                } else if (src == db::SQLITE_DONE) {
                    sourcesLeft = false;
                } else if (stoppedBy(src)) {
                    break;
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
        begin(QStringLiteral("%1 - checking number of channels and number of receiveres in X"), m_rows[kX]);
        ErrorLog log(m_out.errors, m_max);
        Statement s(m_db, QStringLiteral("SELECT field_record_number, from_channel, to_channel, "
                                         "channel_increment, from_receiver, to_receiver "
                                         "FROM relations WHERE aproject_id = ? AND id = ? ORDER BY rowid"));
        s.bindAll(m_key);
        if (!s.ok()) return failed(s);
        QString heading;
        int rc = db::SQLITE_DONE;
        while (going() && (rc = fetch(s)) == db::SQLITE_ROW) {
            if (!advance()) break;
            const std::int64_t ffid = s.columnInt64(0), from = s.columnInt64(1), to = s.columnInt64(2),
                               increment = s.columnInt64(3), fromReceiver = s.columnInt64(4),
                               toReceiver = s.columnInt64(5);
            if (increment == 0) {
                log.addUnheaded(QStringLiteral("\n%1: channel increment is zero in X!").arg(m_text));
                // The rest of X is not looked at: the bar goes to the end of the check.
                toEnd();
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

    // 5 and 6: the receiver points of the X spans against the receivers of R, both ways, each side as merged
    // intervals of integer keys; R and X are streamed, never held as rows.
    bool receiverExistence() {
        // The sort of X returns its first row only once every row is read: the watch keeps the window alive
        // meanwhile and lets Cancel end it.
        begin(QStringLiteral("%1 - create list of receiver points of X"), m_rows[kX]);
        Statement x(
            m_db,
            QStringLiteral(
                "SELECT receiver_line_name, from_receiver, to_receiver, receiver_index FROM relations WHERE "
                "aproject_id = ? AND id = ? ORDER BY receiver_line_name, from_receiver, receiver_index"));
        x.bindAll(m_key);
        if (!x.ok()) return failed(x);
        // Index texts numbered as they come; an integer index is looked up without its text.
        QHash<QString, int> indexIds;
        QStringList indexTexts;
        std::int64_t lastInteger = 0;
        int lastIntegerId = -1;
        const auto indexId = [&](const Statement& s, int column) {
            const bool integer = s.columnType(column) == db::SQLITE_INTEGER;
            if (integer && lastIntegerId >= 0 && s.columnInt64(column) == lastInteger) return lastIntegerId;
            const QString text = s.columnText(column);
            auto found = indexIds.constFind(text);
            if (found == indexIds.constEnd()) {
                indexTexts.append(text);
                found = indexIds.insert(text, int(indexTexts.size() - 1));
            }
            if (integer) lastInteger = s.columnInt64(column), lastIntegerId = found.value();
            return found.value();
        };
        struct XSpan {
            std::int64_t line, from, to;
            int index;
        };
        // Sized once from the count of X: copying millions of spans to grow stood still for seconds.
        std::vector<XSpan> spans;
        spans.reserve(std::size_t(m_rows[kX]));
        PointCover inX;
        inX.reserve(m_rows[kX]);
        int rc = db::SQLITE_DONE;
        while (going() && (rc = fetch(x)) == db::SQLITE_ROW) {
            if (!advance()) break;
            const std::int64_t line = x.columnInt64(0), a = x.columnInt64(1), b = x.columnInt64(2);
            const int index = indexId(x, 3);
            spans.push_back({line, std::min(a, b), std::max(a, b), index});
            inX.add(line, index, std::min(a, b), std::max(a, b));
        }
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW && !stoppedBy(rc)) return failed(x);
        inX.merge([this] { return look(); });

        begin(QStringLiteral("%1 - querying receiver points from R"), m_rows[kR]);
        // Read in load order; the few points missing from X are put in the order of line, point and index
        // afterwards, as the listing gives them.
        Statement r(m_db,
                    QStringLiteral("SELECT line_name, point_number, point_index, point_code FROM receivers "
                                   "WHERE aproject_id = ? AND id = ?"));
        r.bindAll(m_key);
        if (!r.ok()) return failed(r);
        PointCover inR;
        inR.reserve(m_rows[kR]);
        struct Missing {
            OrderCell order[3];
            QString text;
        };
        std::vector<Missing> missingInX;
        std::int64_t missingCount = 0;
        const std::size_t kept = std::size_t(m_max);
        const auto keepFirst = [&missingInX, kept] {
            std::stable_sort(missingInX.begin(), missingInX.end(), [](const Missing& a, const Missing& b) {
                return std::lexicographical_compare(a.order, a.order + 3, b.order, b.order + 3);
            });
            if (missingInX.size() > kept) missingInX.resize(kept);
        };
        while (going() && (rc = fetch(r)) == db::SQLITE_ROW) {
            if (!advance()) break;
            const std::int64_t line = r.columnInt64(0), point = r.columnInt64(1);
            const int index = indexId(r, 2);
            inR.add(line, index, point, point);
            if (inX.contains(line, index, point) || r.columnText(3) == QStringLiteral("KL")) continue;
            ++missingCount;
            missingInX.push_back({{OrderCell::of(r, 0), OrderCell::of(r, 1), OrderCell::of(r, 2)},
                                  keyText(line, point, indexTexts[index])});
            // Only the first ones in listing order are kept; the others are counted.
            if (missingInX.size() > kept + 4096) keepFirst();
        }
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW && !stoppedBy(rc)) return failed(r);
        inR.merge([this] { return look(); });
        keepFirst();

        begin(QStringLiteral("%1 - existence of reciver points of X in R"), std::int64_t(spans.size()));
        ErrorLog xLog(m_out.errors, m_max);
        const QString xHeading =
            QStringLiteral("\n%1: the following receiver points of X do not exist in R(5):\n").arg(m_text);
        // Each missing point is listed once, where X first names it.
        std::unordered_set<ReceiverKey, ReceiverKeyHash> listed;
        for (const XSpan& span : spans) {
            if (!going() || !advance()) break;
            inR.gaps(span.line, span.index, span.from, span.to, [&](std::int64_t v) {
                if (listed.insert({span.line, v, span.index}).second)
                    xLog.add(xHeading, keyText(span.line, v, indexTexts[span.index]) + u'\n');
            });
        }
        xLog.finish(m_out.counts);
        QString rErrors;
        ErrorLog rLog(rErrors, m_max);
        const QString rHeading =
            QStringLiteral("\n%1: the following receiver points of R do not exist in X(6):\n").arg(m_text);
        for (const Missing& missing : missingInX)
            rLog.add(rHeading, missing.text + u'\n');
        for (std::int64_t more = std::int64_t(missingInX.size()); more < missingCount; ++more)
            rLog.add(rHeading, QString());
        // Finished before it joins the errors, so its "more errors" line goes along.
        rLog.finish(m_out.counts);
        m_out.errors += rErrors;
        return true;
    }

    // 7 and 8: neighbours of one source point share the FFID, and neighbours of one FFID the source point.
    bool sourceFfid(bool bySource) {
        begin(bySource ? QStringLiteral("%1 - checking same source points have same FFID in X")
                       : QStringLiteral("%1 - checking same FFID has same source point in X"),
              m_rows[kX]);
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
        while (going() && (rc = fetch(s)) == db::SQLITE_ROW) {
            if (!advance()) break;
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
                        : QStringLiteral("%1 - checking zero coordinates in S"),
              m_rows[receivers ? kR : kS]);
        Statement s(m_db, QStringLiteral("SELECT easting, northing FROM %1 WHERE aproject_id = ? AND id = ?")
                              .arg(receivers ? QStringLiteral("receivers") : QStringLiteral("sources")));
        s.bindAll(m_key);
        if (!s.ok()) return failed(s);
        int count = 0, rc = db::SQLITE_DONE;
        while (going() && (rc = fetch(s)) == db::SQLITE_ROW && advance()) {
            if (app::IntegerValue(s.columnText(0)) == 0) ++count;
            if (app::IntegerValue(s.columnText(1)) == 0) ++count;
        }
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW && !stoppedBy(rc)) return failed(s);
        m_out.counts += QString::asprintf("%6d", count);
        return true;
    }

private:
    bool failed(const Statement& s) {
        m_out.failure = QStringLiteral("%1\n%2").arg(
            spsRenderedSql(s.sql(), m_key), s.errorText().isEmpty() ? m_db.m_errorText : s.errorText());
        return false;
    }
    // A step of the run: its message, and the bar over the rows it walks.
    void begin(const QString& format, std::int64_t rows) {
        m_progress.setMessage(format.arg(m_text));
        m_stepRows = int(std::clamp<std::int64_t>(rows, 0, INT_MAX));
        m_pos = 0;
        m_watch.setPos(0);
        m_progress.setRange(0, m_stepRows);
    }
    // The bar at the end of the step that stops short of its rows.
    void toEnd() {
        m_pos = m_stepRows;
        m_watch.setPos(m_pos);
        m_progress.setPos(m_pos);
    }
    // A look at the window without moving the bar, between parts of work that walks no row; false once the
    // run is cancelled.
    bool look() {
        m_progress.setPos(m_pos);
        return going();
    }
    // The run goes on to the next row.
    bool going() const { return !m_progress.cancelled(); }
    // One row walked; false once the run was cancelled.
    bool advance() {
        m_watch.setPos(++m_pos);
        return m_progress.step();
    }
    // The next row, a Cancel meanwhile ending the statement.
    int fetch(Statement& s) {
        m_watch.setInterrupting(true);
        const int rc = s.step();
        m_watch.setInterrupting(false);
        return rc;
    }
    // The statement was ended by the run's Cancel, not by a fault.
    bool stoppedBy(int rc) const { return rc == db::SQLITE_INTERRUPT && m_progress.cancelled(); }
    // A loop ended by a failed step fails the check; one ended by a cancel still gives its count.
    bool finish(const Statement& s, int rc, const ErrorLog& log) {
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW && !stoppedBy(rc)) return failed(s);
        log.finish(m_out.counts);
        return true;
    }

    CSqliteDB& m_db;
    std::vector<db::SqlValue> m_key;
    QString m_text;
    int m_max;
    platform::Progress& m_progress;
    SpsCheckOutput& m_out;
    SortsInParts m_sorts;
    db::ProgressWatch m_watch;
    QString m_countLine;
    // The rows of R, S and X, counted first.
    enum { kR, kS, kX };
    std::int64_t m_rows[3] = {0, 0, 0};
    // The rows of the step under way and the ones walked.
    int m_stepRows = 0;
    int m_pos = 0;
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
