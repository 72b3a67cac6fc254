#pragma once

#include "db/SqliteDBRecordSet.h"

// The complete result of one query that the database server ran, in the same members as a local
// result. Given a local connection it queries locally.
class CSqliteDBRecordSetEx : public CSqliteDBRecordSet {
public:
    // The most columns a result can have (the engine's own limit); a reply announcing more is refused.
    static constexpr int kMaxColumns = 32767;

    CSqliteDBRecordSetEx() = default;
    ~CSqliteDBRecordSetEx() override;

    using CSqliteDBRecordSet::Query;
    // The server's status, a client status ("Socket error: %d" in m_errorText), or 2 when the
    // connection has no server. A reply whose counts it cannot hold, or with anything left over after
    // its last value, fails with a client status and drops the connection.
    int Query(const QString& sql, CSqliteDB& db, int skip = 0, int maxRows = INT_MAX) override;
};
