#include "app/CacheIndex.h"

namespace app {

void CacheIndex::clear() {
    m_byId.clear();
    m_byName.clear();
    m_rows = -1;
    m_columns = -1;
}

void CacheIndex::rebuild(const CSqliteDBRecordSet& cache) {
    clear();
    m_rows = cache.GetRowCount();
    m_columns = cache.columnCount();
    if (m_columns < 2) return;
    m_byId.reserve(m_rows);
    m_byName.reserve(m_rows);
    // Walking backwards lets the first row of a repeated value overwrite the later ones.
    for (int r = m_rows - 1; r >= 0; --r) {
        m_byId.insert(cache.cell(r, 0).toString(), r);
        m_byName.insert(cache.cell(r, 1).toString(), r);
    }
}

bool CacheIndex::builtFrom(const CSqliteDBRecordSet& cache) const {
    return m_rows == cache.GetRowCount() && m_columns == cache.columnCount();
}

int CacheIndex::lookup(int column, const QString& text) const {
    const QHash<QString, int>& index = column == 0 ? m_byId : m_byName;
    const auto it = index.constFind(text);
    return it == index.constEnd() ? -1 : it.value();
}

int CacheIndex::find(const CSqliteDBRecordSet& cache, int column, const QString& text) {
    if (cache.columnCount() < 2 || cache.GetRowCount() == 0) return -1;
    if (!builtFrom(cache)) rebuild(cache);
    int row = lookup(column, text);
    // A hit must still hold the text; otherwise the cache was refilled behind the index.
    if (row >= 0 && cache.cell(row, column) != text) {
        rebuild(cache);
        row = lookup(column, text);
    }
    return row;
}

} // namespace app
