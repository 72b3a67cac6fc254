/*
 * Loads one line's elevation profile or spread from an SPS database into the view state, and
 * supplies the axis ticks, record lookups and text listings that go with them. Both loaders clear
 * their lists, query, fill them and then set the same four extent fields, so the latest successful
 * load decides the scale. LoadSpread reads source codes and relation rows first, turns rows into
 * records with places for their receivers, and only then writes the receivers in parallel. Results
 * come back as an outcome with a message; the lookups and listings work on whatever the last load
 * left in the state.
 */
#include "mapview/Profiles.h"

#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/DisplayLoaderSupport.h"
#include "mapview/Parallel.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mapview {

using loading::toInt32;
using loading::withKey;

namespace {

QString failure(const char* sql, RowId id, const QString& engine) {
    return withKey(QString::fromLatin1(sql), id) + QLatin1Char('\n') + engine;
}

// A range of one value gets a unit on each side, so that the mapping has something to divide by.
void widen(int& low, int& high) {
    // A range of 5 to 5 becomes 4 to 6; at the limits of int only the other side moves. Callers
    // must have taken in at least one value, because a range still at its INT_MAX and INT_MIN
    // start would stay upside down.
    if (low < high) return;
    if (low > INT_MIN) --low;
    if (high < INT_MAX) ++high;
}

// Returns 1 when the query ran to its end and 0 with error set otherwise. Rows are added as they
// are read, so after a failure out may hold a part of them and the caller has to clear it.
int readElevations(CSqliteDB& db, const char* sql, RowId id, DisplayList<ElevationPoint>& out,
                   QString& error) {
    Statement st(db, QString::fromLatin1(sql));
    if (!st.ok()) {
        error = failure(sql, id, st.errorText());
        return 0;
    }
    st.bind(1, std::int64_t(id));
    int rc;
    while ((rc = st.step()) == db::SQLITE_ROW) {
        ElevationPoint p;
        p.pointNumber = toInt32(st.columnInt64(0));
        p.elevation = toInt32(st.columnInt64(1));
        p.pointIndex = toInt32(st.columnInt64(2));
        // A zero point number or elevation counts as no value. Kept, it would pull the extents
        // computed in LoadElevations to 0 and squeeze the real profile.
        if (p.pointNumber != 0 && p.elevation != 0) out.push_back(p);
    }
    // The loop ends on anything but a row, so only this test tells a finished query from one that
    // broke off halfway.
    if (rc != db::SQLITE_DONE) {
        error = failure(sql, id, st.errorText());
        return 0;
    }
    return 1;
}

} // namespace

// Without a database the queries are skipped and the call ends with the message for no elevations.
// The extents change only when something is shown.
ProfileResult Profiles::LoadElevations(ViewState& s, CSqliteDB* sps, RowId alineId) {
    ProfileResult r;
    s.m_elevationReceivers.clear();
    s.m_elevationSources.clear();
    if (sps) {
        // Sources are not queried once the receivers have failed. Both lists are cleared again on
        // failure, so half a profile is never left in the state.
        if (!readElevations(*sps, kReceiversSql, alineId, s.m_elevationReceivers, r.message) ||
            !readElevations(*sps, kSourcesSql, alineId, s.m_elevationSources, r.message)) {
            s.m_elevationReceivers.clear();
            s.m_elevationSources.clear();
            r.outcome = ProfileResult::Outcome::QueryFailed;
            return r;
        }
    }
    // One of the two lists is enough for a profile; only when both are empty is there nothing to
    // show.
    if (s.m_elevationReceivers.empty() && s.m_elevationSources.empty()) {
        r.message = QString::fromLatin1(kNoElevations);
        return r;
    }
    // The easting fields take point numbers and the northing fields elevations. Starting from
    // reversed limits, the first point sets both ends, and running over both lists puts receivers
    // and sources on one scale.
    s.m_minEasting = s.m_minNorthing = INT_MAX;
    s.m_maxEasting = s.m_maxNorthing = INT_MIN;
    for (const auto* list : {&s.m_elevationReceivers, &s.m_elevationSources})
        for (const ElevationPoint& p : *list) {
            s.m_minEasting = std::min(s.m_minEasting, p.pointNumber);
            s.m_maxEasting = std::max(s.m_maxEasting, p.pointNumber);
            s.m_minNorthing = std::min(s.m_minNorthing, p.elevation);
            s.m_maxNorthing = std::max(s.m_maxNorthing, p.elevation);
        }
    widen(s.m_minEasting, s.m_maxEasting);
    widen(s.m_minNorthing, s.m_maxNorthing);
    r.outcome = ProfileResult::Outcome::Shown;
    return r;
}

// The current record is -1 from the start and becomes 0 only at the very end, so each early return
// leaves no record selected.
ProfileResult Profiles::LoadSpread(ViewState& s, CSqliteDB* sps, RowId alineId) {
    ProfileResult r;
    s.m_spreadSources.clear();
    s.m_spreadReceivers.clear();
    s.m_currentSpreadRecord = -1;
    // A line another main database wrote into the file has no spreads here.
    if (!sps || db::spsOwner::IsOtherLine(*sps, std::int64_t(alineId))) {
        r.message = QString::fromLatin1(kNoSpreads);
        return r;
    }
    // The codes of the line's sources, read once: the first row of each point number and index counts.
    QHash<QPair<std::int64_t, std::int64_t>, QString> codes;
    {
        // This statement lives in its own block, so it is finished before the relation query is
        // prepared.
        Statement st(*sps, QString::fromLatin1(kSourceCodesSql));
        if (!st.ok()) {
            r.outcome = ProfileResult::Outcome::QueryFailed;
            r.message = failure(kSourceCodesSql, alineId, st.errorText());
            return r;
        }
        st.bind(1, std::int64_t(alineId));
        int rc;
        while ((rc = st.step()) == db::SQLITE_ROW) {
            const QPair<std::int64_t, std::int64_t> key(st.columnInt64(0), st.columnInt64(1));
            // QHash::insert would replace an earlier value, so the test is what keeps the first
            // row's code.
            if (!codes.contains(key)) codes.insert(key, st.columnText(2));
        }
        if (rc != db::SQLITE_DONE) {
            r.outcome = ProfileResult::Outcome::QueryFailed;
            r.message = failure(kSourceCodesSql, alineId, st.errorText());
            return r;
        }
    }
    // The line's relation rows are read first, as they come; then each row's record and the place of its
    // receivers in the list are set, the list is sized once, and the receivers are written in parts by
    // several threads (a line's spread is millions of receivers, and most of writing them is the memory).
    struct RelationRow {
        std::int64_t fromChannel;
        std::int64_t toChannel;
        int fromReceiver;
        int toReceiver;
        int sourcePoint;
        int sourceIndex;
        int ffid;
        int record;
        std::size_t at; // the first receiver's place in the list
    };
    // Read into one block reserved for the rows of most lines at once (largeReserve): grown by doubling,
    // the list wrote its rows again and again into memory fresh from the system, whose small pages each
    // cost a fault, and that took most of the read.
    DisplayList<RelationRow> rows;
    largeReserve(rows, 0);
    Statement st(*sps, QString::fromLatin1(kRelationsSql));
    if (!st.ok()) {
        r.outcome = ProfileResult::Outcome::QueryFailed;
        r.message = failure(kRelationsSql, alineId, st.errorText());
        return r;
    }
    st.bind(1, std::int64_t(alineId));
    int rc;
    // The two zeros stand for record and at, which can only be set once the rows are walked in
    // order below.
    while ((rc = st.step()) == db::SQLITE_ROW)
        rows.push_back(RelationRow{st.columnInt64(0), st.columnInt64(1), toInt32(st.columnInt64(2)),
                                   toInt32(st.columnInt64(3)), toInt32(st.columnInt64(4)),
                                   toInt32(st.columnInt64(5)), toInt32(st.columnInt64(6)), 0, 0});
    if (rc != db::SQLITE_DONE) {
        r.outcome = ProfileResult::Outcome::QueryFailed;
        r.message = failure(kRelationsSql, alineId, st.errorText());
        return r;
    }
    // One receiver every 100 (a whole point) from the lower end to the upper; y falls as the point number
    // rises, so a row's extents come from its two ends.
    auto receiversOf = [](const RelationRow& row) {
        // From 10100 to 10550 this gives 450 / 100 + 1 = 5 receivers, the last at 10500; equal
        // ends give 1, and the order of the ends does not matter. The difference is taken in 64
        // bits because two ints far apart can exceed 32.
        return std::size_t((std::int64_t(std::max(row.fromReceiver, row.toReceiver)) -
                            std::min(row.fromReceiver, row.toReceiver)) /
                               100 +
                           1);
    };
    int receiverMinPoint = INT_MAX;
    int receiverMaxPoint = INT_MIN;
    int receiverMinY = INT_MAX;
    int receiverMaxY = INT_MIN;
    std::size_t total = 0;
    // A line has at most one record per relation row.
    s.m_spreadSources.reserve(rows.size());
    for (RelationRow& row : rows) {
        // Only the last record is compared, so consecutive rows of one source share a record, and
        // a source that comes back after another one gets a second record. The result therefore
        // depends on the order in which the query delivers its rows. The FFID is taken from the
        // first row of the run.
        if (s.m_spreadSources.empty() || s.m_spreadSources.back().sourcePoint != row.sourcePoint ||
            s.m_spreadSources.back().pointIndex != row.sourceIndex) {
            SpreadSource source;
            source.sourcePoint = row.sourcePoint;
            source.pointIndex = row.sourceIndex;
            // value returns an empty string for a source without a code, so a missing code is no
            // failure.
            source.pointCode = codes.value(QPair<std::int64_t, std::int64_t>(row.sourcePoint, row.sourceIndex));
            source.ffid = row.ffid;
            s.m_spreadSources.push_back(source);
        }
        row.record = int(s.m_spreadSources.size()) - 1;
        // A running sum gives each row its own stretch of the list: rows of 5 and 3 receivers get
        // places 0 and 5, with a total of 8. Since the stretches never overlap, the threads can
        // write without a lock.
        row.at = total;
        const std::size_t count = receiversOf(row);
        total += count;
        const std::int64_t first = std::min(row.fromReceiver, row.toReceiver);
        // Computed from the count and not taken from the upper end, which need not lie a multiple
        // of 100 above the lower.
        const std::int64_t lastPoint = first + std::int64_t(count - 1) * 100;
        receiverMinPoint = std::min(receiverMinPoint, int(first));
        receiverMaxPoint = std::max(receiverMaxPoint, int(lastPoint));
        // y is source point minus receiver point, times 100. Source 10300 with receivers 10100 to
        // 10500 gives y from 20000 down to -20000, so the last point gives the minimum and the
        // first the maximum.
        receiverMinY = std::min(receiverMinY, toInt32((std::int64_t(row.sourcePoint) - lastPoint) * 100));
        receiverMaxY = std::max(receiverMaxY, toInt32((std::int64_t(row.sourcePoint) - first) * 100));
    }
    // Sized once before the threads start; the pointer taken next stays valid because nothing
    // resizes the list while they write.
    s.m_spreadReceivers.resize(total);
    SpreadReceiver* const receivers = s.m_spreadReceivers.data();
    // Writes the receivers of the rows from up to, but not including, to. It only reads rows and
    // touches nothing but their own stretches, as runInParts demands of its parts.
    auto write = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const RelationRow& row = rows[k];
            const std::size_t count = receiversOf(row);
            const std::int64_t first = std::min(row.fromReceiver, row.toReceiver);
            const std::int64_t lastPoint = first + std::int64_t(count - 1) * 100;
            // toChannel only sets the direction; how many channels there are follows from the
            // receivers. Five receivers from channel 1 toward 5 get 1, 2, 3, 4, 5, and from 5
            // toward 1 the reverse.
            const std::int64_t step = row.fromChannel < row.toChannel ? 1 : -1;
            const std::int64_t lastChannel = row.fromChannel + std::int64_t(count - 1) * step;
            const std::int64_t firstY = (std::int64_t(row.sourcePoint) - first) * 100;
            const std::int64_t lastY = (std::int64_t(row.sourcePoint) - lastPoint) * 100;
            SpreadReceiver* out = receivers + row.at;
            // Channel and y each run in one direction, so testing their two ends covers every
            // value between them.
            if (std::max(row.fromChannel, lastChannel) <= INT_MAX &&
                std::min(row.fromChannel, lastChannel) >= INT_MIN && firstY <= INT_MAX && lastY >= INT_MIN) {
                // Every value of the row fits: plain 32-bit steps.
                const int channelStep = int(step);
                int point = int(first);
                int y = int(firstY);
                int channel = int(row.fromChannel);
                for (std::size_t i = 0; i < count; ++i, point += 100, y -= 10000, channel += channelStep)
                    out[i] = SpreadReceiver{point, y, row.record, channel};
            } else {
                // Some value leaves the int range, so the counters stay in 64 bits and channel and
                // y go through toInt32 one by one. The point needs no such step, as it lies
                // between the row's two int ends.
                std::int64_t channel = row.fromChannel;
                std::int64_t point = first;
                for (std::size_t i = 0; i < count; ++i, point += 100, channel += step)
                    out[i] = SpreadReceiver{int(point), toInt32((std::int64_t(row.sourcePoint) - point) * 100),
                                            row.record, toInt32(channel)};
            }
        }
    };
    // Parts of about equal numbers of receivers, each a run of whole rows; a small spread is written here.
    constexpr std::size_t kSmall = std::size_t(1) << 18;
    // Below 262,144 receivers there is one part and no thread is started; from there on up to four
    // are used, as the processor allows.
    const int parts = total < kSmall ? 1 : processorThreads(4);
    // Part p takes the rows from bounds[p] up to bounds[p + 1]. With every entry starting at
    // rows.size(), the last part reaches the end without further care.
    std::vector<std::size_t> bounds(std::size_t(parts) + 1, rows.size());
    bounds[0] = 0;
    // k carries on from part to part because at only rises. With 400,000 receivers in 4 parts the
    // goals are 100,000, 200,000 and 300,000, and each cut falls on the first row starting at or
    // after its goal. One very long row can leave later parts empty, and write then does nothing.
    for (int p = 1, k = 0; p < parts; ++p) {
        const std::size_t goal = total / std::size_t(parts) * std::size_t(p);
        while (std::size_t(k) < rows.size() && rows[std::size_t(k)].at < goal)
            ++k;
        bounds[std::size_t(p)] = std::size_t(k);
    }
    // Capturing by reference works because runInParts returns only after all parts have ended.
    runInParts(parts, [&](int p) { write(bounds[std::size_t(p)], bounds[std::size_t(p) + 1]); });
    // No relation rows means no records, and the extents stay as they were.
    if (s.m_spreadSources.empty()) {
        r.message = QString::fromLatin1(kNoSpreads);
        return r;
    }
    s.m_minEasting = s.m_minNorthing = INT_MAX;
    s.m_maxEasting = s.m_maxNorthing = INT_MIN;
    // Sources widen only the point range; the vertical range comes from the receivers' y alone.
    for (const SpreadSource& p : s.m_spreadSources) {
        s.m_minEasting = std::min(s.m_minEasting, p.sourcePoint);
        s.m_maxEasting = std::max(s.m_maxEasting, p.sourcePoint);
    }
    if (!s.m_spreadReceivers.empty()) {
        s.m_minEasting = std::min(s.m_minEasting, receiverMinPoint);
        s.m_maxEasting = std::max(s.m_maxEasting, receiverMaxPoint);
        s.m_minNorthing = std::min(s.m_minNorthing, receiverMinY);
        s.m_maxNorthing = std::max(s.m_maxNorthing, receiverMaxY);
    }
    if (s.m_spreadReceivers.empty()) s.m_minNorthing = s.m_maxNorthing = 0;
    widen(s.m_minEasting, s.m_maxEasting);
    widen(s.m_minNorthing, s.m_maxNorthing);
    s.m_currentSpreadRecord = 0;
    r.outcome = ProfileResult::Outcome::Shown;
    return r;
}

// A line without a row is not an error: name becomes empty and the outcome is Shown. rc starts as
// an error so that a failed prepare takes the same path as a failed step. On failure name is left
// untouched.
ProfileResult Profiles::LineName(CSqliteDB& mainDb, RowId alineId, QString& name) {
    ProfileResult r;
    Statement st(mainDb, QString::fromLatin1(kLineSql));
    int rc = db::SQLITE_ERROR;
    if (st.ok()) {
        st.bind(1, std::int64_t(alineId));
        rc = st.step();
    }
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        r.outcome = ProfileResult::Outcome::QueryFailed;
        r.message = failure(kLineSql, alineId, st.errorText());
        return r;
    }
    name = rc == db::SQLITE_ROW ? st.columnText(0) : QString();
    r.outcome = ProfileResult::Outcome::Shown;
    return r;
}

namespace {

// A tenth of the range, the power of ten it is rounded to, and the step.
void tickStep(int from, int to, int& unit, int& step) {
    // A range of 12345 has a tenth of 1234; the unit grows to 1000, where 1234 / 1000 is no longer
    // above 10, and the step is 1234 - 234 = 1000. A range of 50 gives unit 1 and step 5. A range
    // below 10 gives step 0, which callers must catch before looping.
    const std::int64_t span = (std::int64_t(to) - from) / 10;
    std::int64_t u = 1;
    if (span > 10) {
        u = 10;
        while (span / u > 10)
            u *= 10;
    }
    unit = int(std::min<std::int64_t>(u, INT_MAX));
    step = int(span - span % u);
}

} // namespace

std::vector<int> Profiles::AxisTicks(int from, int to) {
    int unit = 1, step = 0;
    tickStep(from, to, unit, step);
    std::vector<int> ticks;
    // Rounds the start to the unit, toward zero: from 10150 to 22495 the ticks run 10000, 11000
    // and so on to 22000. The first tick can thus lie below a positive from, and above a negative
    // one. The upper end itself gets no tick.
    std::int64_t tick = std::int64_t(from) - from % unit;
    // A step of 0 would keep the loop below from ever ending, so a very short range gets its
    // single rounded tick.
    if (step <= 0) return {int(tick)};
    for (; tick < to; tick += step)
        ticks.push_back(int(tick));
    return ticks;
}

// Ticks run outward from 0 so that 0 is a tick when the range reaches above it. For -20000 to
// 20000 the step is 4000: first 0, 4000 up to 16000, then -4000 down to -16000. The result is
// therefore not in ascending order.
std::vector<int> Profiles::SpreadTicks(int lower, int upper) {
    int unit = 1, step = 0;
    tickStep(lower, upper, unit, step);
    std::vector<int> ticks;
    if (upper > 0) {
        ticks.push_back(0);
        for (std::int64_t t = step; step > 0 && t < upper; t += step)
            ticks.push_back(int(t));
    }
    const std::int64_t limit = std::int64_t(lower) - lower % unit;
    if (step <= 0) {
        if (0 > limit) ticks.push_back(0);
        return ticks;
    }
    for (std::int64_t t = -std::int64_t(step); t > limit; t -= step)
        ticks.push_back(int(t));
    return ticks;
}

// The index returned is a record number like m_currentSpreadRecord. The first match counts, and -1
// means there is none. storedPoint is in hundredths, as ParseSourcePoint delivers it.
int Profiles::FindSourcePoint(const ViewState& s, int storedPoint) {
    for (std::size_t i = 0; i < s.m_spreadSources.size(); ++i)
        if (s.m_spreadSources[i].sourcePoint == storedPoint) return int(i);
    return -1;
}

// Like FindSourcePoint, it returns the first record when several share the FFID.
int Profiles::FindFfid(const ViewState& s, int ffid) {
    for (std::size_t i = 0; i < s.m_spreadSources.size(); ++i)
        if (s.m_spreadSources[i].ffid == ffid) return int(i);
    return -1;
}

bool Profiles::ParseSourcePoint(const QString& text, int& stored) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return false;
    // Rounding matters because decimals are inexact in binary: 1.15 * 100 gives
    // 114.99999999999999, which a bare cast would turn into 114 instead of 115.
    const double scaled = std::round(value * 100.0);
    // Tested before the cast, since converting a double outside the int range is undefined.
    if (scaled < INT_MIN || scaled > INT_MAX) return false;
    stored = int(scaled);
    return true;
}

// Receiver points are divided as integers and source points with decimals, so 10150 prints as 101
// in the first table and 101.50 in the second. Elevations are stored in tenths: 1234 prints as
// 123.4.
QString Profiles::ElevationListing(const ViewState& s) {
    QString out = QStringLiteral("ord. receiverpoint ix       elevation\n");
    for (std::size_t i = 0; i < s.m_elevationReceivers.size(); ++i) {
        const ElevationPoint& p = s.m_elevationReceivers[i];
        out += QString::asprintf("%4d %13d %d %10.1f\n", int(i), p.pointNumber / 100, p.pointIndex,
                                 p.elevation / 10.0);
    }
    out += QStringLiteral("\n\nord.   sourcepoint ix    elevation\n");
    for (std::size_t i = 0; i < s.m_elevationSources.size(); ++i) {
        const ElevationPoint& p = s.m_elevationSources[i];
        out += QString::asprintf("%4d %13.2f %d %10.1f\n", int(i), p.pointNumber / 100.0, p.pointIndex,
                                 p.elevation / 10.0);
    }
    return out;
}

// Records are numbered from 0, so the indexS column of the receiver table names a row of the first
// table. Point numbers stay in stored hundredths here, unlike in ElevationListing.
QString Profiles::SpreadListing(const ViewState& s) {
    QString out = QString::asprintf("%4s %10s %12s %4s %4s\n", "ord.", "ffid", "sp", "ix", "code");
    for (std::size_t i = 0; i < s.m_spreadSources.size(); ++i) {
        const SpreadSource& p = s.m_spreadSources[i];
        out += QString::asprintf("%4d %10d %12d %4d %4s\n", int(i), p.ffid, p.sourcePoint, p.pointIndex,
                                 p.pointCode.toUtf8().constData());
    }
    out += QString::asprintf("\n\n%4s %10s %12s %6s\n", "ord.", "rp", "trc#", "indexS");
    for (std::size_t i = 0; i < s.m_spreadReceivers.size(); ++i) {
        const SpreadReceiver& p = s.m_spreadReceivers[i];
        out += QString::asprintf("%4d %10d %12d %6d\n", int(i), p.pointNumber, p.y / 1000, p.recordIndex);
    }
    return out;
}

} // namespace mapview
