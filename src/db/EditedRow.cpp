#include "db/EditedRow.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"

namespace db {

EditedRow::Read EditedRow::read(CSqliteDB& db, const QString& table, std::int64_t rowid,
                                const QStringList& columns) {
    m_table = table;
    m_rowid = rowid;
    m_columns = columns;
    m_values.clear();
    m_shown.clear();
    m_ownWrites.clear();
    m_errorText.clear();
    m_readAt = MarkListing(db);
    QStringList quoted;
    for (const QString& c : columns)
        quoted << quoteIdentifier(c);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                            .arg(quoted.join(QStringLiteral(", ")), quoteIdentifier(table));
    Statement statement(db, sql);
    if (!statement.ok()) {
        m_errorText = sql + QLatin1Char('\n') + statement.errorText();
        return Read::Failed;
    }
    statement.bindAll({rowid});
    const int rc = statement.step();
    if (rc == SQLITE_DONE) return Read::Gone;
    if (rc != SQLITE_ROW) {
        m_errorText = StatementWithValues(sql, {rowid}) + QLatin1Char('\n') + statement.errorText();
        return Read::Failed;
    }
    for (int i = 0; i < columns.size(); ++i) {
        m_values.push_back(statement.columnValue(i));
        m_shown << StoredText(m_values.back());
    }
    return Read::Found;
}

int EditedRow::indexOf(const QString& column) const {
    return int(m_columns.indexOf(column));
}

QString EditedRow::text(const QString& column) const {
    const int i = indexOf(column);
    return i < 0 || i >= m_shown.size() ? QString() : m_shown[i];
}

std::vector<ColumnEdit> EditedRow::edits(const TypedValues& typed) const {
    std::vector<ColumnEdit> edits;
    for (const auto& [column, value] : typed) {
        const int i = indexOf(column);
        if (i < 0 || i >= int(m_values.size()) || value == m_shown[i]) continue;
        // A text control gives back line ends, separators and no-break spaces its own way: what it made of
        // the text shown is the text shown, untouched.
        if (value == AsTextControlGivesBack(m_shown[i])) continue;
        // The column turns the text into what it stores (WriteRowEdit).
        edits.push_back({column, m_values[std::size_t(i)], value});
    }
    return edits;
}

std::vector<ColumnEdit> EditedRow::fills(const TypedValues& typed, const TypedValues& defaults) const {
    const std::vector<ColumnEdit> edited = edits(typed);
    std::vector<ColumnEdit> fills;
    for (const auto& [column, value] : defaults) {
        const int i = indexOf(column);
        if (i < 0 || i >= int(m_values.size()) || value.isEmpty() || !IsEmptyValue(m_values[std::size_t(i)]))
            continue;
        // A field the person changed is theirs, whatever the editor had put in.
        bool personal = false;
        for (const ColumnEdit& e : edited)
            personal = personal || e.column == column;
        if (!personal) fills.push_back({column, m_values[std::size_t(i)], value, true});
    }
    return fills;
}

RowEditOutcome EditedRow::write(CSqliteDB& db, const TypedValues& typed, const TypedValues& defaults) {
    std::vector<ColumnEdit> written = edits(typed);
    for (ColumnEdit& fill : fills(typed, defaults))
        written.push_back(std::move(fill));
    // The values another program's change leaves are read by this write: later writes compare against them.
    const ListingMark writing = MarkListing(db);
    const RowEditOutcome outcome = WriteRowEdit(db, m_table, m_rowid, written, m_readAt);
    if (outcome.kind == RowEditOutcome::Kind::Written)
        // The row now holds the person's values: a later edit in the same editor is written against them.
        for (const ColumnEdit& e : outcome.changed) {
            const int i = indexOf(e.column);
            if (i < 0) continue;
            m_values[std::size_t(i)] = e.after;
            m_shown[i] = StoredText(e.after);
        }
    if (outcome.kind == RowEditOutcome::Kind::ChangedElsewhere)
        for (int k = 0; k < outcome.otherColumns.size(); ++k) {
            const int i = indexOf(outcome.otherColumns[k]);
            if (i >= 0) m_values[std::size_t(i)] = outcome.otherValues[std::size_t(k)];
        }
    if (outcome.kind == RowEditOutcome::Kind::ChangedElsewhere) m_readAt = writing;
    // Another program's value where the editor had only put in a default: the row holds it now.
    for (int k = 0; k < outcome.keptColumns.size(); ++k) {
        const int i = indexOf(outcome.keptColumns[k]);
        if (i < 0) continue;
        m_values[std::size_t(i)] = outcome.keptValues[std::size_t(k)];
        m_shown[i] = StoredText(outcome.keptValues[std::size_t(k)]);
    }
    return outcome;
}

void EditedRow::wrote(const QString& column, const SqlValue& value) {
    const int i = indexOf(column);
    if (i < 0 || i >= int(m_values.size())) return;
    m_ownWrites.push_back({column, m_values[std::size_t(i)], value});
    m_values[std::size_t(i)] = value;
    m_shown[i] = StoredText(value);
}

QString NotWrittenText(const QString& what, const std::vector<ColumnEdit>& edits) {
    QStringList parts;
    for (const ColumnEdit& e : edits)
        parts << QStringLiteral("%1 %2").arg(e.column, literal(e.after));
    // Where no value is known, the row itself is what was not written.
    if (parts.isEmpty()) return QStringLiteral("Not written: %1").arg(what);
    return QStringLiteral("Not written: %1").arg(parts.join(QStringLiteral(", ")));
}

} // namespace db
