#pragma once

#include "db/SqliteDBRecordSet.h"

// The complete result of one query that the database server ran, in the same members as a local
// result. Given a local connection it queries locally.
class CSqliteDBRecordSetEx : public CSqliteDBRecordSet {
public:
    CSqliteDBRecordSetEx() = default;
    ~CSqliteDBRecordSetEx() override;

    using CSqliteDBRecordSet::Query;
    // The server's status, a client status ("Socket error: %d" in m_errorText), or 2 when the
    // connection has no server.
    int Query(const QString& sql, CSqliteDB& db, int skip = 0, int maxRows = INT_MAX) override;
};
