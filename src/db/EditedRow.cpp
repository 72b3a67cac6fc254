#include "db/EditedRow.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"

namespace db {

namespace {

// The typed text in the kind of the stored value where it reads exactly as one; a text otherwise.
SqlValue typedLike(const QString& typed, const SqlValue& stored) {
    bool ok = false;
    if (std::holds_alternative<std::int64_t>(stored)) {
        const qlonglong v = typed.toLongLong(&ok);
        if (ok) return std::int64_t(v);
    } else if (std::holds_alternative<double>(stored)) {
        const double v = typed.toDouble(&ok);
        if (ok) return v;
    }
    return typed;
}

} // namespace

EditedRow::Read EditedRow::read(CSqliteDB& db, const QString& table, std::int64_t rowid,
                                const QStringList& columns) {
    m_table = table;
    m_rowid = rowid;
    m_columns = columns;
    m_values.clear();
    m_shown.clear();
    m_errorText.clear();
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
        const SqlValue& stored = m_values[std::size_t(i)];
        edits.push_back({column, stored, typedLike(value, stored)});
    }
    return edits;
}

RowEditOutcome EditedRow::write(CSqliteDB& db, const TypedValues& typed) {
    const std::vector<ColumnEdit> written = edits(typed);
    const RowEditOutcome outcome = WriteRowEdit(db, m_table, m_rowid, written);
    if (outcome.kind == RowEditOutcome::Kind::Written)
        // The row now holds the person's values: a later edit in the same editor is written against them.
        for (const ColumnEdit& e : written) {
            const int i = indexOf(e.column);
            m_values[std::size_t(i)] = e.after;
            m_shown[i] = StoredText(e.after);
        }
    if (outcome.kind == RowEditOutcome::Kind::ChangedElsewhere)
        for (int k = 0; k < outcome.otherColumns.size(); ++k) {
            const int i = indexOf(outcome.otherColumns[k]);
            if (i >= 0) m_values[std::size_t(i)] = outcome.otherValues[std::size_t(k)];
        }
    return outcome;
}

QString StoredText(const SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return QString::number(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        // As the engine writes a real: 15 significant digits, and a point even for a whole number.
        QString text = QString::number(*d, 'g', 15);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
            !text.contains(QLatin1Char('n')))
            text += QStringLiteral(".0");
        return text;
    }
    if (const auto* s = std::get_if<QString>(&value)) return *s;
    return QString();
}

QString NotWrittenText(const std::vector<ColumnEdit>& edits) {
    QStringList parts;
    for (const ColumnEdit& e : edits)
        parts << QStringLiteral("%1 %2").arg(e.column, literal(e.after));
    return QStringLiteral("Not written: %1").arg(parts.join(QStringLiteral(", ")));
}

} // namespace db
