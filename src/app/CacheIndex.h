#pragma once

#include "db/SqliteDBRecordSet.h"

#include <QHash>
#include <QString>
#include <QStringView>

namespace app {

// Hash indexes beside one lookup cache (column 0 the id, column 1 the name), so that turning ids into
// names and back costs no scan per list row. When a value occurs in several rows, the first row wins.
class CacheIndex {
public:
    void rebuild(const CSqliteDBRecordSet& cache);
    void clear();
    // The first row whose cell in column (0 or 1) equals text exactly, or -1. Rebuilds itself when the
    // cache no longer matches what it was built from.
    int find(const CSqliteDBRecordSet& cache, int column, const QString& text);

private:
    int lookup(int column, const QString& text) const;
    bool builtFrom(const CSqliteDBRecordSet& cache) const;

    QHash<QString, int> m_byId;
    QHash<QString, int> m_byName;
    int m_rows = -1;
    int m_columns = -1;
};

} // namespace app
