#include "lines/LinesBulkUpdate.h"

#include "app/Numbers.h"
#include "db/SqliteApi.h"
#include "platform/FileRows.h"
#include "platform/Progress.h"
#include "platform/Strings.h"
#include "platform/TextCodec.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace lines {

namespace {

QString failed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

template <class T> platform::Result<T> failure(const QString& sql, const QString& error) {
    return platform::Result<T>::failure(failed(sql, error));
}

// A rowid as stored: the integer of its text.
db::SqlValue rowidValue(const QString& rowid) {
    return std::int64_t(app::IntegerValue(rowid));
}

// A text column of the current row as a view of the engine's own UTF-16, valid until the next step.
std::u16string_view textView(const Statement& statement, int column) {
    const QStringView text = statement.columnTextView(column);
    return {text.utf16(), std::size_t(text.size())};
}

} // namespace

namespace {

QStringList lineDeletes() {
    // A link left behind would make whatever line takes the id later a member of the deleted line's
    // regional lines, or a regional line of its members: both sides of the links go.
    return {QStringLiteral("DELETE FROM lines WHERE rowid=?1"),
            QStringLiteral("DELETE FROM cdpcoords WHERE line_id=?1"),
            QStringLiteral("DELETE FROM rlLink2D WHERE line_id=?1 OR rline_id=?1")};
}

} // namespace

db::ListedRowsOutcome deleteLine(CSqliteDB& db, const db::ListedRow& line) {
    return db::DeleteListedRows(db, QStringLiteral("lines"), {line}, lineDeletes());
}

platform::Status setSelectedLines(CSqliteDB& db, SetSelectedColumn column, const db::SqlValue& value,
                                  const QStringList& rowids) {
    const char* name = "projection_id";
    switch (column) {
    case SetSelectedColumn::Projection:
        name = "projection_id";
        break;
    case SetSelectedColumn::Year:
        name = "year";
        break;
    case SetSelectedColumn::ProcessingType:
        name = "processingtype_id";
        break;
    case SetSelectedColumn::Client:
        name = "client_id";
        break;
    case SetSelectedColumn::Country:
        name = "country_id";
        break;
    }
    const QString sql = QStringLiteral("UPDATE lines SET %1 = ? WHERE rowid = ?").arg(QLatin1String(name));
    Transaction transaction(db);
    if (!transaction.ok()) return platform::Status::failure(failed(QStringLiteral("BEGIN"), db.m_errorText));
    Statement update(db, sql);
    if (!update.ok()) return platform::Status::failure(failed(sql, update.errorText()));
    // In rowid order: the table's pages are each visited once instead of at random.
    std::vector<std::int64_t> ordered;
    ordered.reserve(std::size_t(rowids.size()));
    for (const QString& rowid : rowids)
        ordered.push_back(app::IntegerValue(rowid));
    std::sort(ordered.begin(), ordered.end());
    for (const std::int64_t rowid : ordered)
        if (update.bindAll({value, rowid}).exec() != 0)
            return platform::Status::failure(failed(sql, update.errorText()));
    if (transaction.commit() != 0)
        return platform::Status::failure(failed(QStringLiteral("COMMIT"), db.m_errorText));
    return {};
}

std::optional<std::int64_t> parseYear(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch()) return std::nullopt;
    return std::int64_t(trimmed.toLongLong());
}

YearFile parseYearFile(const QByteArray& bytes) {
    YearFile file;
    const QStringList rows = platform::splitLines(platform::decodeText(bytes));
    file.rowCount = int(rows.size());
    for (const QString& row : rows) {
        const QStringList words = platform::splitFields(row, u" ");
        if (words.size() == 2) file.entries.emplace_back(words[0], words[1]);
    }
    return file;
}

platform::Result<YearUpdate> updateYears(CSqliteDB& db, const YearFile& file, platform::Progress& progress) {
    // The names of the file, looked up by view: no text is copied while the lines are read. Each name keeps
    // its line and whether that line was written yet: a line is found by its one name only, so a name
    // given twice is the only way to write a line twice.
    struct NameLine {
        std::optional<std::int64_t> rowid;
        bool written = false;
    };
    std::unordered_map<std::u16string_view, NameLine> first;
    first.reserve(file.entries.size());
    for (const auto& entry : file.entries)
        first.emplace(std::u16string_view(QStringView(entry.first).utf16(), std::size_t(entry.first.size())),
                      NameLine());
    // The first line of each of those names in Hungary (country 1), by rowid; the reading stops once every
    // name has its line.
    const QString namesSql =
        QStringLiteral("SELECT rowid, line FROM lines WHERE country_id=1 ORDER BY rowid");
    {
        Statement names(db, namesSql);
        std::size_t missing = first.size();
        int rc = names.ok() ? names.step() : 1;
        while (rc == db::SQLITE_ROW && missing > 0) {
            const auto it = first.find(textView(names, 1));
            if (it != first.end() && !it->second.rowid) {
                it->second.rowid = names.columnInt64(0);
                --missing;
            }
            rc = names.step();
        }
        if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW)
            return failure<YearUpdate>(namesSql, names.errorText());
    }
    Transaction transaction(db);
    if (!transaction.ok()) return failure<YearUpdate>(QStringLiteral("BEGIN"), db.m_errorText);
    const QString updateSql = QStringLiteral("UPDATE lines SET year=? WHERE rowid =?");
    Statement update(db, updateSql);
    if (!update.ok()) return failure<YearUpdate>(updateSql, update.errorText());
    YearUpdate result;
    result.changed.reserve(file.entries.size());
    // A name given twice writes its line twice; the count is of lines, each counted once.
    for (const auto& [name, year] : file.entries) {
        // A Cancel keeps the rows done before it.
        if (!progress.step()) {
            result.cancelled = true;
            break;
        }
        ++result.reached;
        NameLine& line =
            first.find(std::u16string_view(QStringView(name).utf16(), std::size_t(name.size())))->second;
        if (!line.rowid) {
            result.notFound.append(name);
        } else {
            if (update.bindAll({year, *line.rowid}).exec() != 0)
                return failure<YearUpdate>(updateSql, update.errorText());
            if (!line.written) ++result.updated;
            line.written = true;
            result.changed.emplace_back(QString::number(*line.rowid), year);
        }
    }
    if (transaction.commit() != 0) return failure<YearUpdate>(QStringLiteral("COMMIT"), db.m_errorText);
    return result;
}

platform::Status setCountryClientOfProjects(CSqliteDB& db) {
    const QString projectsSql =
        QStringLiteral("SELECT rowid, country_id, client_id FROM projects WHERE projectnumber1 LIKE ('2%')");
    std::vector<std::array<db::SqlValue, 3>> projects;
    {
        Statement query(db, projectsSql);
        int rc = query.ok() ? query.step() : 1;
        while (rc == db::SQLITE_ROW) {
            projects.push_back({query.columnText(1), query.columnText(2), query.columnText(0)});
            rc = query.step();
        }
        if (rc != db::SQLITE_DONE) return platform::Status::failure(failed(projectsSql, query.errorText()));
    }
    Transaction transaction(db);
    if (!transaction.ok()) return platform::Status::failure(failed(QStringLiteral("BEGIN"), db.m_errorText));
    const QString updateSql = QStringLiteral("UPDATE lines SET country_id=?, client_id=? WHERE project_id=?");
    Statement update(db, updateSql);
    if (!update.ok()) return platform::Status::failure(failed(updateSql, update.errorText()));
    for (const auto& p : projects)
        if (update.bindAll({p[0], p[1], p[2]}).exec() != 0)
            return platform::Status::failure(failed(updateSql, update.errorText()));
    if (transaction.commit() != 0)
        return platform::Status::failure(failed(QStringLiteral("COMMIT"), db.m_errorText));
    return {};
}

platform::Result<LinkResult> linkSameNameAcquiredLines(CSqliteDB& db, const std::vector<ListedLine>& lines,
                                                       platform::Progress& progress) {
    // Every acquired line's name once: how many carry it, and the first of them.
    struct Named {
        int count = 0;
        QString rowid;
        QString line;
    };
    // Immediate: the acquired lines read and the lines looked at are what the links are written over.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) return failure<LinkResult>(QStringLiteral("BEGIN"), db.m_errorText);
    const QString alinesSql = QStringLiteral("SELECT rowid, line FROM alines ORDER BY rowid");
    QHash<QString, Named> named;
    {
        Statement query(db, alinesSql);
        int rc = query.ok() ? query.step() : 1;
        while (rc == db::SQLITE_ROW) {
            Named& n = named[query.columnText(1)];
            if (n.count++ == 0) {
                n.rowid = query.columnText(0);
                n.line = query.columnText(1);
            }
            rc = query.step();
        }
        if (rc != db::SQLITE_DONE) return failure<LinkResult>(alinesSql, query.errorText());
    }
    // Only the line listed, still without a link: another program's link is never written over.
    const QString updateSql = QStringLiteral(
        "UPDATE lines SET aline_id=? WHERE rowid=? AND line=? AND (aline_id IS NULL OR aline_id='')");
    Statement update(db, updateSql);
    if (!update.ok()) return failure<LinkResult>(updateSql, update.errorText());
    const QString storedSql = QStringLiteral(
        "SELECT line, aline_id, (SELECT a.line FROM alines a WHERE a.rowid = lines.aline_id) FROM lines "
        "WHERE rowid=?");
    Statement stored(db, storedSql);
    if (!stored.ok()) return failure<LinkResult>(storedSql, stored.errorText());
    LinkResult result;
    for (const ListedLine& line : lines) {
        if (!progress.step()) {
            result.cancelled = true;
            break;
        }
        ++result.reached;
        if (!line.alineId.isEmpty()) continue;
        const auto it = named.constFind(line.line);
        if (it == named.constEnd() || it->count != 1) continue;
        if (update.bindAll({rowidValue(it->rowid), rowidValue(line.rowid), line.line}).exec() != 0)
            return failure<LinkResult>(updateSql, update.errorText());
        if (db.Changes() > 0) {
            result.links.push_back({line.rowid, line.line, it->rowid, it->line});
            continue;
        }
        LinkSkipped skipped{line.rowid, line.line, true, QString(), QString(), QString()};
        stored.bindAll({rowidValue(line.rowid)});
        const int rc = stored.step();
        if (rc == db::SQLITE_ROW) {
            skipped.gone = false;
            skipped.storedLine = stored.columnText(0);
            skipped.alineId = stored.columnText(1);
            skipped.aline = stored.columnText(2);
        } else if (rc != db::SQLITE_DONE) {
            return failure<LinkResult>(storedSql, stored.errorText());
        }
        stored.reset();
        result.skipped.push_back(skipped);
    }
    if (transaction.commit() != 0) return failure<LinkResult>(QStringLiteral("COMMIT"), db.m_errorText);
    return result;
}

} // namespace lines
