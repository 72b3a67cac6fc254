/*
 * Turns a text file of line names into new rows of the lines table. Reading a file fills a table
 * with one row per name, then counts the stored lines of that name under the chosen references, so
 * these must be set before reading. Rows counted 0 start checked. Executing counts each checked
 * name again inside the write transaction and inserts what is still missing; the table and the
 * check marks change only after the commit. The check marks are matched to table rows by index
 * alone, so both are emptied and refilled together.
 */
#include "lines/LineNameImport.h"

#include "db/Statement.h"
#include "lines/NewLineRowid.h"
#include "lines/ProjectReferences.h"
#include "lines/UkooaFormat.h"
#include "platform/FileRows.h"

#include <QFile>

#include <map>
#include <set>

namespace lines {

namespace {

// Both texts go in with one arg call, so a percent sign and digit inside the SQL is not taken for
// a place marker.
QString statementFailure(const Statement& statement) {
    return QStringLiteral("%1\n%2").arg(statement.sql(), statement.errorText());
}

} // namespace

LineNameImport::LineNameImport(CSqliteDB& db) : m_db(db) {}

// Needs the project id set first. A failed load returns before any member is assigned, so the
// earlier project values stay.
platform::Status LineNameImport::loadProject() {
    platform::Result<ProjectReferences> project = ProjectReferences::load(m_db, m_projectId);
    if (!project) return platform::Status::failure(project.message());
    m_project = project->project;
    m_projectNumber = project->projectNumber;
    m_countryId = project->countryId;
    m_clientId = project->clientId;
    m_projectionId = project->projectionId;
    m_year = m_projectNumber.left(4);
    return {};
}

// The project is not asked for, because lines can also be stored without one.
bool LineNameImport::referencesChosen() const {
    return !m_countryId.isEmpty() && !m_clientId.isEmpty() && !m_projectionId.isEmpty();
}

// Names come back in file order with repeats kept; execute is what inserts a repeated name once.
QStringList LineNameImport::namesOf(QByteArrayView bytes, QStringList* cut) {
    const FileTextDecoder decoder(bytes);
    QStringList names;
    forEachRow(bytes, [&](std::string_view row) {
        const QString text = decoder.decode(row).trimmed();
        if (text.isEmpty()) return true;
        const QStringList fields = platform::splitFields(text, u" \t");
        names.append(fields.front());
        if (cut && fields.size() > 1) cut->append(QStringLiteral("%1 \u2192 %2").arg(text, names.back()));
        return true;
    });
    return names;
}

QString LineNameImport::cutRowsMessage(const QString& fileName) const {
    if (m_cut.isEmpty()) return QString();
    // A long list is cut short; the count says how many there are.
    constexpr qsizetype kShown = 20;
    // With 25 cut rows the message lists 20 and ends with "... and 5 more", while its heading
    // still says 25.
    QString shown = m_cut.mid(0, kShown).join(QLatin1Char('\n'));
    if (m_cut.size() > kShown) shown += QStringLiteral("\n... and %1 more").arg(m_cut.size() - kShown);
    return QStringLiteral("%1 rows of %2 hold a blank: the line name taken from each is its first word:\n%3")
        .arg(QString::number(m_cut.size()), fileName, shown);
}

// Empties only what came from the file; the project and the chosen references stay for the next
// reading.
void LineNameImport::clear() {
    m_table.clear();
    m_checked.clear();
    m_cut.clear();
}

platform::Status LineNameImport::readFile(const QString& path) {
    // Cleared before opening, so a file that cannot be read leaves an empty list, not the names of
    // the file before it.
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Status::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so the file itself must be asked; otherwise
    // a partly read file would pass as a shorter list.
    if (file.error() != QFileDevice::NoError)
        return platform::Status::failure(
            QStringLiteral("%1 file read error!\n%2").arg(path, file.errorString()));
    return readContents(bytes);
}

platform::Status LineNameImport::readContents(QByteArrayView bytes) {
    clear();
    for (const QString& name : namesOf(bytes, &m_cut))
        m_table.appendRow({name});
    // Sized before lookUp, which writes the marks by row index. Rows a failed lookup does not
    // reach stay unchecked.
    m_checked.assign(std::size_t(rowCount()), 0);
    return lookUp();
}

// The order of the question marks must match bindCount. Without a project the count takes in lines
// of every project, so a name stored in one project under the same references counts as found.
QString LineNameImport::countSql() const {
    QString sql = QStringLiteral("SELECT count() FROM lines WHERE line=?");
    if (projectMode()) sql += QStringLiteral(" AND project_id=?");
    sql += QStringLiteral(" AND country_id=? AND client_id=? AND projection_id=?");
    return sql;
}

// The running index closes the gap when there is no project: the references are parameters 3 to 5
// with a project and 2 to 4 without.
void LineNameImport::bindCount(Statement& count, const QString& name) const {
    int p = 1;
    count.bind(p++, name);
    if (projectMode()) count.bind(p++, m_projectId);
    count.bind(p++, m_countryId);
    count.bind(p++, m_clientId);
    count.bind(p++, m_projectionId);
}

QString LineNameImport::skippedMessage(const QStringList& names) {
    WriteResult result;
    result.skipped = names;
    return skippedMessage(result);
}

QString LineNameImport::skippedMessage(const WriteResult& result) {
    // The count goes in first and the names last, so a "%1" or "%2" inside a name is never
    // replaced. Both wordings must keep %1 for the count and %2 for the names.
    return db::SaidBy(
               result.skippedBy,
               QStringLiteral("%1 of the checked lines were stored by another user since the file was "
                              "read and are not inserted again:\n%2"),
               QStringLiteral("%1 of the checked lines were stored since the file was read and are not "
                              "inserted again:\n%2"))
        .arg(result.skipped.size())
        .arg(result.skipped.join(QLatin1Char('\n')));
}

platform::Status LineNameImport::lookUp() {
    // The mark must come before the first count: a write landing between a count and a later mark
    // would not show as made since the reading.
    m_lookedUpAt = db::MarkListing(m_db);
    Statement count(m_db, countSql());
    if (!count.ok()) return platform::Status::failure(statementFailure(count));
    for (int r = 0; r < rowCount(); ++r) {
        bindCount(count, cell(r, ColLine));
        // A count query gives a row even when nothing matches, so any other result is an error; 1
        // stands in for one when binding failed.
        const int rc = count.ok() ? count.step() : 1;
        if (rc != db::SQLITE_ROW) return platform::Status::failure(statementFailure(count));
        const int found = count.columnInt(0);
        // SQLite refuses new bindings on a stepped statement until it is reset, so this comes
        // before the next name is bound.
        count.reset();
        m_table.setCell(r, ColInDatabase, QString::number(found));
        m_table.setCell(r, ColAction, found == 0 ? kInsert : kSkip);
        m_checked[std::size_t(r)] = found == 0;
    }
    return {};
}

bool LineNameImport::setChecked(int row, bool checked) {
    // An empty count, left by a failed lookup, differs from "0" too, so such a row is refused like
    // one already stored.
    if (checked && cell(row, ColInDatabase) != QStringLiteral("0")) checked = false;
    m_checked[std::size_t(row)] = checked;
    if (checked)
        m_table.setCell(row, ColAction, kInsert);
    else if (!cell(row, ColInDatabase).isEmpty())
        m_table.setCell(row, ColAction, kSkip);
    return checked;
}

bool LineNameImport::canExecute() const {
    for (char c : m_checked) {
        if (c) return true;
    }
    return false;
}

WriteResult LineNameImport::execute(const std::vector<int>& order) {
    std::vector<int> rows;
    if (order.empty()) {
        for (int r = 0; r < rowCount(); ++r)
            rows.push_back(r);
    } else {
        rows = order;
    }
    // The range tests stand before the index into m_checked, which must not be reached with a bad
    // row. With 4 rows of which only row 2 is checked, the order {5,-1,2} leaves {2}.
    std::erase_if(rows, [&](int r) { return r < 0 || r >= rowCount() || !m_checked[std::size_t(r)]; });
    WriteResult result;
    if (rows.empty()) return result;

    // Immediate takes SQLite's write lock at BEGIN, so no other connection can store a name
    // between its second count and its insert.
    Transaction transaction(m_db, Transaction::Begin::Immediate);
    if (!transaction.ok())
        return WriteResult{WriteResult::Outcome::Failed,
                           QStringLiteral("BEGIN\n%1").arg(transaction.errorText()), 0};
    Statement insert(m_db,
                     QStringLiteral("INSERT INTO lines (line,country_id,client_id,projection_id,project_id,"
                                    " year,rowid) VALUES(?,?,?,?,?,?,?)"));
    if (!insert.ok()) return WriteResult{WriteResult::Outcome::Failed, statementFailure(insert), 0};
    Statement count(m_db, countSql());
    if (!count.ok()) return WriteResult{WriteResult::Outcome::Failed, statementFailure(count), 0};
    // Free-mode lines get the empty text as project and year, as the other windows write them.
    const QString projectId = m_projectId.isEmpty() ? QStringLiteral("") : m_projectId;
    // The literal is empty but not null, unlike a QString that was never set.
    const QString year = m_year.isEmpty() ? QStringLiteral("") : m_year;

    std::set<QString> inserted;
    std::vector<int> inserting;
    // Names counted again under this write's lock: a line of that name stored since the reading is not
    // doubled.
    std::map<QString, int> storedMeanwhile;
    for (int r : rows) {
        const QString name = cell(r, ColLine);
        // A repeated name must be passed over before counting: the count would find the line this
        // transaction has just inserted and report it as stored by someone else.
        if (inserted.count(name) || storedMeanwhile.count(name)) continue;
        bindCount(count, name);
        if (count.step() != db::SQLITE_ROW)
            return WriteResult{WriteResult::Outcome::Failed, statementFailure(count), 0};
        const int stored = count.columnInt(0);
        count.reset();
        if (stored > 0) {
            storedMeanwhile[name] = stored;
            result.skipped.append(name);
            continue;
        }
        const platform::Result<std::int64_t> rowid = newLineRowid(m_db);
        if (!rowid) return WriteResult{WriteResult::Outcome::Failed, rowid.message(), 0};
        insert.bindAll({name, m_countryId, m_clientId, m_projectionId, projectId, year, *rowid});
        if (insert.exec() != 0) return WriteResult{WriteResult::Outcome::Failed, statementFailure(insert), 0};
        inserted.insert(name);
        inserting.push_back(r);
    }
    // Who stored the names skipped: looked at under the write's lock, before its own commit.
    if (!result.skipped.isEmpty()) result.skippedBy = db::WrittenSince(m_db, m_lookedUpAt);
    if (transaction.commit() != 0)
        return WriteResult{WriteResult::Outcome::Failed,
                           QStringLiteral("COMMIT\n%1").arg(transaction.errorText()), 0};

    for (int r : inserting)
        m_table.setCell(r, ColStatus, kCompleted);
    // Goes over the whole list, since a name may stand in rows that were not written. If "A1" is
    // in rows 2 and 7, both counted 0, row 2 alone reads completed, but both end at 1, "skip" and
    // unchecked.
    for (int r = 0; r < rowCount(); ++r) {
        const QString name = cell(r, ColLine);
        const auto meanwhile = storedMeanwhile.find(name);
        if (meanwhile != storedMeanwhile.end()) {
            m_table.setCell(r, ColInDatabase, QString::number(meanwhile->second));
        } else if (inserted.count(name)) {
            const QString counted = cell(r, ColInDatabase);
            // One line per name was inserted, so adding 1 replaces another query. A row never
            // counted stays empty, as its total is unknown.
            if (!counted.isEmpty()) m_table.setCell(r, ColInDatabase, QString::number(counted.toInt() + 1));
        } else {
            continue;
        }
        m_table.setCell(r, ColAction, kSkip);
        m_checked[std::size_t(r)] = 0;
    }
    result.lines = int(inserting.size());
    return result;
}

} // namespace lines
