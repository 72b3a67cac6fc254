/*
 * Computes midpoints between the source and receiver points of a 2D line, following the relation
 * rows read from an SPS database. The constructor indexes the points in ViewState by line row id
 * and point number, LoadLineRelations appends the relations, and AddMidpoints joins the two into
 * vector_cloud. The indexes hold positions in vS2D and vR2D, so these vectors must stay unchanged
 * from construction to the last AddMidpoints call.
 */
#include "mapview/CdpCloud.h"

#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/DisplayLoaderSupport.h"
#include "platform/Progress.h"

#include <functional>

namespace mapview {

namespace {

std::size_t mix(std::size_t seed, std::uint64_t v) {
    return seed ^ (std::hash<std::uint64_t>()(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

RowId lineRowid(const ViewState& s, std::int32_t lineIndex) {
    return lineIndex >= 0 && std::size_t(lineIndex) < s.vAL.size() ? s.vAL[std::size_t(lineIndex)].line_id
                                                                   : -1;
}

} // namespace

std::size_t CdpCloud::KeyHash::operator()(const SourceKey& k) const {
    std::size_t h = mix(0, std::uint64_t(std::get<0>(k)));
    h = mix(h, std::uint32_t(std::get<1>(k)));
    return mix(h, std::uint32_t(std::get<2>(k)));
}

std::size_t CdpCloud::KeyHash::operator()(const ReceiverKey& k) const {
    return mix(mix(0, std::uint64_t(k.first)), std::uint32_t(k.second));
}

CdpCloud::CdpCloud(const ViewState& s) {
    for (std::size_t i = 0; i < s.vS2D.size(); ++i) {
        const MapSpsPoint& p = s.vS2D[i];
        m_sources[SourceKey(lineRowid(s, p.line_index), p.pointNumber, p.pointIndex)].push_back(i);
    }
    // Sources sharing a key are all kept, but a receiver lookup uses one point, and receivers with
    // point index 0 are left out.
    for (std::size_t i = 0; i < s.vR2D.size(); ++i) {
        const MapSpsPoint& p = s.vR2D[i];
        if (p.pointIndex == 0) continue;
        m_receivers.emplace(ReceiverKey(lineRowid(s, p.line_index), p.pointNumber), i);
    }
}

bool CdpCloud::LoadLineRelations(ViewState& s, CSqliteDB* sps, RowId alineId, platform::Progress& progress,
                                 QString& error) {
    progress.start(QStringLiteral("Loading SPS X data..."), 0, 0);
    loading::ProgressFinisher finisher(progress);
    // A line another main database wrote into the file has no relations here.
    if (!sps || db::spsOwner::IsOtherLine(*sps, std::int64_t(alineId))) return true;
    Statement st(*sps, QString::fromLatin1(kRelationsSql));
    if (!st.ok()) {
        error = loading::withKey(QString::fromLatin1(kRelationsSql), alineId) + QLatin1Char('\n') +
                st.errorText();
        return false;
    }
    st.bind(1, std::int64_t(alineId));
    int rc;
    while ((rc = st.step()) == db::SQLITE_ROW) {
        MapRelation r;
        r.lineIdLess1 = st.columnInt64(0) - 1;
        r.sourceLine = loading::toInt32(st.columnInt64(1));
        r.sourcePoint = loading::toInt32(st.columnInt64(2));
        r.sourceIndex = loading::toInt32(st.columnInt64(3));
        r.receiverLine = loading::toInt32(st.columnInt64(4));
        r.firstReceiver = loading::toInt32(st.columnInt64(5));
        r.lastReceiver = loading::toInt32(st.columnInt64(6));
        r.receiverIndex = loading::toInt32(st.columnInt64(7));
        r.receiverPoints = loading::toInt32(st.columnInt64(8));
        s.m_relations2D.push_back(r);
        // Stopping here keeps the rows read so far and reports no error, so a true result does not
        // prove that the list is complete.
        if (!progress.step()) return true;
    }
    // The loop also ends on a failed step, so anything but SQLITE_DONE is an error; rows already
    // appended remain.
    if (rc != db::SQLITE_DONE) {
        error = loading::withKey(QString::fromLatin1(kRelationsSql), alineId) + QLatin1Char('\n') +
                st.errorText();
        return false;
    }
    return true;
}

// Every relation is matched against lineIndex without looking at its sourceLine or receiverLine,
// so m_relations2D must hold only this line's relations. Midpoints added before a stop stay in
// vector_cloud.
bool CdpCloud::AddMidpoints(ViewState& s, int lineIndex, platform::Progress& progress) const {
    const RowId line = lineRowid(s, lineIndex);
    for (const MapRelation& r : s.m_relations2D) {
        if (!progress.step()) return false;
        const auto sources = m_sources.find(SourceKey(line, r.sourcePoint, r.sourceIndex));
        if (sources == m_sources.end()) continue;
        for (const std::size_t si : sources->second) {
            const MapSpsPoint& source = s.vS2D[si];
            for (std::int64_t k = 0; k < r.receiverPoints; ++k) {
                // Receiver numbers go in steps of 100, up or down: first 1000, last 1300 and 4
                // points give 1000, 1100, 1200, 1300. The count ends the run, not lastReceiver.
                const std::int64_t wanted =
                    r.firstReceiver < r.lastReceiver ? r.firstReceiver + 100 * k : r.firstReceiver - 100 * k;
                // Later numbers lie even further out, so the run ends here, whereas a number
                // without a receiver is just skipped.
                if (wanted < INT32_MIN || wanted > INT32_MAX) break;
                const auto receiver = m_receivers.find(ReceiverKey(line, std::int32_t(wanted)));
                if (receiver == m_receivers.end()) continue;
                const MapSpsPoint& t = s.vR2D[receiver->second];
                MapCloudPoint c;
                c.project_index = source.project_index;
                c.line_index = lineIndex;
                c.draw = 1;
                // The sum of two 32-bit values can overflow, hence 64 bits; the half is cut toward
                // zero, so 101 and 104 give 102.
                c.easting = std::int32_t((std::int64_t(source.easting) + t.easting) / 2);
                c.northing = std::int32_t((std::int64_t(source.northing) + t.northing) / 2);
                s.vector_cloud.push_back(c);
            }
        }
    }
    return true;
}

} // namespace mapview
