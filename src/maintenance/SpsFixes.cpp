#include "maintenance/SpsFixes.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "db/AppliedFixes.h"
#include "db/SpsBlockWalker.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"
#include "maintenance/SpsMove.h"

#include <QFileInfo>

#include <cstdlib>

namespace maintenance {

namespace {

QString emptied(const QString& column) {
    return QStringLiteral("CASE WHEN trim(%1) = '0' THEN '' ELSE trim(%1) END").arg(column);
}

// The assignments and the condition that finds the rows they change.
QString zeroUpdate(const QString& table) {
    QStringList sets;
    QStringList changed;
    for (const QString& column : SpsFixes::ZeroColumns()) {
        sets.append(QStringLiteral("%1 = %2").arg(column, emptied(column)));
        changed.append(QStringLiteral("%1 IS NOT %2").arg(column, emptied(column)));
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(table, sets.join(QStringLiteral(", ")), changed.join(QStringLiteral(" OR ")));
}

// "%09d" of the whole number (0 for a text that is not one): its first three and its last six characters.
QString dayOfYearUpdate(const QString& table) {
    const QString padded = QStringLiteral("printf('%09d', CAST(dofy_hhmmss AS INTEGER))");
    return QStringLiteral("UPDATE %1 SET dayofyear = substr(%2, 1, 3), hhmmss = substr(%2, -6)")
        .arg(table, padded);
}

QString scaled(const QString& column, int divisor, int decimals) {
    return QStringLiteral("%1 = printf('%.%2f', CAST(%1 AS REAL) / %3)")
        .arg(column)
        .arg(decimals)
        .arg(divisor);
}

QString pointsToReal(const QString& table) {
    const QStringList sets = {
        scaled(QStringLiteral("line_name"), 100, 2),  scaled(QStringLiteral("point_number"), 100, 2),
        scaled(QStringLiteral("point_depth"), 10, 1), scaled(QStringLiteral("water_depth"), 10, 1),
        scaled(QStringLiteral("easting"), 100, 1),    scaled(QStringLiteral("northing"), 100, 1),
        scaled(QStringLiteral("elevation"), 10, 1)};
    return QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
}

QString relationsToReal() {
    QStringList sets;
    for (const char* column :
         {"source_line_name", "source_point_number", "receiver_line_name", "from_receiver", "to_receiver"})
        sets.append(scaled(QString::fromLatin1(column), 100, 2));
    return QStringLiteral("UPDATE relations SET %1").arg(sets.join(QStringLiteral(", ")));
}

// A cell as the copies take it: its text, an empty text for NULL.
QString text(const Statement& statement, int column) {
    const QString value = statement.columnText(column);
    return value.isNull() ? QString(QLatin1String("")) : value;
}

} // namespace

SpsFixes::SpsFixes(CzelmorApp& app, CheckHost& host) : m_app(app), m_host(host) {}

QString SpsFixes::ZeroUpdate(const QString& table) {
    return zeroUpdate(table);
}

QString SpsFixes::PointsToReal(const QString& table) {
    return pointsToReal(table);
}

QString SpsFixes::RelationsToReal() {
    return relationsToReal();
}

const QStringList& SpsFixes::ZeroColumns() {
    static const QStringList columns = {
        QStringLiteral("point_depth"),   QStringLiteral("water_depth"), QStringLiteral("static_correction"),
        QStringLiteral("seismic_datum"), QStringLiteral("uphole_time"), QStringLiteral("dayofyear"),
        QStringLiteral("hhmmss")};
    return columns;
}

std::vector<FixFile> SpsFixes::files(bool twoD, bool threeD) const {
    std::vector<FixFile> out;
    if (m_app.m_separated == 0) return out;
    for (const auto& [wanted, kind] :
         {std::pair{twoD, db::SpsKind::TwoD}, std::pair{threeD, db::SpsKind::ThreeD}}) {
        if (!wanted) continue;
        for (const db::SpsFileVisit& visit : db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, kind))
            out.push_back({kind, visit.name, visit.path, 0, false, {}, false});
    }
    return out;
}

std::unique_ptr<CSqliteDB> SpsFixes::open(const FixFile& file) {
    // The file is taken as it is: older layouts (dofy_hhmmss) do not pass the opening's schema check, and a
    // fix that is answered No must not change the file by laying out indexes. The program's own connection
    // lets the file go; the change waits for the answer on a connection of its own.
    CSqliteDB& own = file.kind == db::SpsKind::TwoD ? *m_app.m_sps2DDb : *m_app.m_sps3DDb;
    const platform::Result<QString> owned = m_app.CheckSpsOwner(file.path);
    if (!owned) {
        m_host.showError(owned.message());
        return nullptr;
    }
    if (!owned->isEmpty()) m_host.showError(*owned);
    own.Close();
    auto db = std::make_unique<CSqliteDB>(own.LibraryPath());
    if (db->Open(file.path, QString()) == 0) return db;
    m_host.showError(formatText("%1\n%2", {file.path, db->m_errorText}));
    return nullptr;
}

bool SpsFixes::count(CSqliteDB& db, const QString& sql, long long& value) {
    QString message;
    if (SpsMove::number(db, sql, {}, value, message)) return true;
    m_host.showError(message);
    return false;
}

bool SpsFixes::run(CSqliteDB& db, const QString& sql, long long& rows) {
    Statement statement(db, sql);
    if (statement.ok() && statement.exec() == 0) {
        rows += db.Changes();
        return true;
    }
    m_host.showError(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
    return false;
}

SpsFixes::~SpsFixes() {
    Discard();
}

void SpsFixes::Discard() {
    // Each guard rolls its file back before its connection closes.
    for (Pending& pending : m_pending) {
        pending.transaction.reset();
        pending.db.reset();
    }
    m_pending.clear();
}

CheckEnd SpsFixes::prepare(std::vector<FixFile>& files, const QString& title,
                           const std::function<bool(CSqliteDB&, FixFile&)>& change) {
    Discard();
    m_title = title;
    ProgressGuard progress(m_host.createProgress());
    progress->start(title, 0, int(files.size()));
    for (FixFile& file : files) {
        progress->setMessage(file.name);
        Pending pending{file.name, open(file), nullptr};
        if (!pending.db) {
            Discard();
            return CheckEnd::Failed;
        }
        pending.transaction = std::make_unique<Transaction>(*pending.db);
        if (!pending.transaction->ok()) {
            m_host.showError(QStringLiteral("BEGIN\n%1").arg(pending.db->m_errorText));
            Discard();
            return CheckEnd::Failed;
        }
        // Only this main database's own lines are repaired: the others are left as they are and listed.
        std::vector<db::spsOwner::LeftLine> left;
        if (const platform::Status owned = db::spsOwner::MarkFileLeaving(*pending.db, *m_app.m_mainDb, left);
            !owned) {
            m_host.showError(owned.message());
            pending.transaction.reset();
            Discard();
            return CheckEnd::Failed;
        }
        file.leftLines.clear();
        file.leftWhole = false;
        for (const db::spsOwner::LeftLine& line : left)
            file.leftLines.append(line.text);
        file.rows = 0;
        // A failed statement leaves every file as it was: the guards roll them back.
        if (!change(*pending.db, file)) {
            pending.transaction.reset();
            Discard();
            return CheckEnd::Failed;
        }
        if (file.skipped)
            pending.transaction.reset();
        else
            m_pending.push_back(std::move(pending));
        if (!progress->step()) {
            Discard();
            return CheckEnd::Cancelled;
        }
    }
    return CheckEnd::Completed;
}

CheckEnd SpsFixes::Commit() {
    m_committed.clear();
    m_left.clear();
    ProgressGuard progress(m_host.createProgress());
    progress->start(m_title, 0, int(m_pending.size()));
    // What a Cancel or a failure leaves as it was: the files from next on.
    const auto leaveFrom = [this](std::size_t next) {
        for (std::size_t k = next; k < m_pending.size(); ++k)
            if (m_pending[k].transaction) m_left.append(m_pending[k].name);
        Discard();
    };
    for (std::size_t k = 0; k < m_pending.size(); ++k) {
        Pending& pending = m_pending[k];
        if (!pending.transaction) continue;
        progress->setMessage(pending.name);
        const int rc = pending.transaction->commit();
        const QString error = pending.transaction->errorText().isEmpty() ? pending.db->m_errorText
                                                                         : pending.transaction->errorText();
        pending.transaction.reset();
        pending.db.reset();
        if (rc != 0) {
            // The failed file is rolled back; so is every file after it.
            m_left.append(pending.name);
            m_host.showError(QStringLiteral("COMMIT\n%1").arg(error));
            leaveFrom(k + 1);
            return CheckEnd::Failed;
        }
        m_committed.append(pending.name);
        // A Cancel keeps the files committed so far, whole, and rolls the others back; after the last file
        // there is nothing left to keep from it.
        if (!progress->step() && k + 1 < m_pending.size()) {
            leaveFrom(k + 1);
            return CheckEnd::Cancelled;
        }
    }
    Discard();
    return CheckEnd::Completed;
}

CheckEnd SpsFixes::PrepareEmptyZeroValues(std::vector<FixFile>& out) {
    out = files(true, true);
    return prepare(out, QStringLiteral("Updateing point_depth..."), [this](CSqliteDB& db, FixFile& file) {
        return run(db, zeroUpdate(QStringLiteral("receivers")), file.rows) &&
               run(db, zeroUpdate(QStringLiteral("sources")), file.rows);
    });
}

CheckEnd SpsFixes::PrepareSeparateDayOfYear(std::vector<FixFile>& out) {
    out = files(false, true);
    // A file without dofy_hhmmss fails here, and nothing is kept anywhere.
    return prepare(out, QStringLiteral("Separating day of year in 3D databases..."),
                   [this](CSqliteDB& db, FixFile& file) {
                       return run(db, dayOfYearUpdate(QStringLiteral("receivers")), file.rows) &&
                              run(db, dayOfYearUpdate(QStringLiteral("sources")), file.rows);
                   });
}

CheckEnd SpsFixes::PrepareConvertToReal(std::vector<FixFile>& out) {
    out = files(true, true);
    return prepare(
        out, QStringLiteral("Converting integers to reals..."), [this](CSqliteDB& db, FixFile& file) {
            // A file converted but for some lines would be misread: it is converted whole or left whole.
            if (!file.leftLines.isEmpty()) {
                file.skipped = true;
                file.leftWhole = true;
                return true;
            }
            long long converted = 0;
            if (!count(
                    db,
                    QStringLiteral("SELECT EXISTS (SELECT 1 FROM receivers WHERE instr(easting, '.') > 0 OR "
                                   "instr(point_number, '.') > 0) OR EXISTS (SELECT 1 FROM sources WHERE "
                                   "instr(easting, '.') > 0 OR instr(point_number, '.') > 0)"),
                    converted))
                return false;
            if (converted == 0) {
                const platform::Result<std::optional<QString>> recorded =
                    db::appliedFixes::Recorded(db, QString::fromLatin1(db::appliedFixes::kCoordinatesToReal));
                if (!recorded) {
                    m_host.showError(recorded.message());
                    return false;
                }
                converted = recorded->has_value() ? 1 : 0;
            }
            file.skipped = converted != 0;
            // A second division would make every other part of the program misread the values.
            if (file.skipped)
                return count(db,
                             QStringLiteral(
                                 "SELECT (SELECT count(*) FROM receivers) + (SELECT count(*) FROM sources) + "
                                 "(SELECT count(*) FROM relations)"),
                             file.rows);
            if (!run(db, pointsToReal(QStringLiteral("receivers")), file.rows) ||
                !run(db, pointsToReal(QStringLiteral("sources")), file.rows) ||
                !run(db, relationsToReal(), file.rows))
                return false;
            // The record commits with the values: a file is converted and known as converted, or neither.
            const QString recorded = db::appliedFixes::Record(
                db, QString::fromLatin1(db::appliedFixes::kCoordinatesToReal), 0, QString::number(file.rows));
            if (!recorded.isEmpty()) m_host.showError(recorded);
            return recorded.isEmpty();
        });
}

bool SpsFixes::PlanBigFile(BigFilePlan& plan) {
    // In united mode the united file stays open; a missing file is named, not made.
    const platform::Status switched = m_app.TrySwitchSps3DDatabase(QStringLiteral("99"));
    if (!switched) {
        m_host.showError(switched.message());
        return false;
    }
    CSqliteDB& db = *m_app.m_sps3DDb;
    if (!db.IsOpen()) {
        m_host.showError(QStringLiteral("SELECT max(rowid) FROM relations\nDatabase not connected"));
        return false;
    }
    plan.name = QFileInfo(db.m_fileName).fileName();
    const QString sql =
        QStringLiteral("SELECT id, field_tape_number, field_record_number, field_record_increment, "
                       "instrument_code, source_line_name, source_point_number, source_point_index, "
                       "from_channel, to_channel, channel_increment, receiver_line_name, from_receiver, "
                       "to_receiver, receiver_index FROM relations WHERE rowid = (SELECT max(rowid) FROM "
                       "relations)");
    Statement last(db, sql);
    const int rc = last.ok() ? last.step() : db::SQLITE_MISUSE;
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        m_host.showError(QStringLiteral("%1\n%2").arg(sql, last.errorText()));
        return false;
    }
    plan.row.assign(1, std::int64_t(99));
    for (int c = 0; c < 15; ++c)
        plan.row.push_back(rc == db::SQLITE_ROW ? text(last, c) : QString(QLatin1String("")));
    const long long from = rc == db::SQLITE_ROW ? app::IntegerValue(last.columnText(8)) : 0;
    const long long to = rc == db::SQLITE_ROW ? app::IntegerValue(last.columnText(9)) : 0;
    plan.row.push_back(std::int64_t(std::llabs(to - from) + 1));
    return true;
}

CheckEnd SpsFixes::BigFile(const BigFilePlan& plan, long long copies, long long& inserted) {
    inserted = 0;
    // The file is taken up again after the question: it is written as it now is at its path.
    if (const platform::Status switched = m_app.TrySwitchSps3DDatabase(QStringLiteral("99")); !switched) {
        m_host.showError(switched.message());
        return CheckEnd::Failed;
    }
    CSqliteDB& db = *m_app.m_sps3DDb;
    // A copy beside the main database that wrote the file adds nothing to it.
    if (const platform::Status writable = m_app.MayWriteSps(db.m_fileName); !writable) {
        m_host.showError(writable.message());
        return CheckEnd::Failed;
    }
    ProgressGuard progress(m_host.createProgress());
    progress->start(QStringLiteral("Inserting records into relations..."), 0, int(copies));
    const QString sql = QStringLiteral("INSERT INTO relations VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Statement insert(db, sql);
    if (!insert.ok()) {
        m_host.showError(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
        return CheckEnd::Failed;
    }
    insert.bindAll(plan.row);
    Transaction transaction(db);
    if (!transaction.ok()) {
        m_host.showError(QStringLiteral("BEGIN\n%1").arg(db.m_errorText));
        return CheckEnd::Failed;
    }
    long long rows = 0;
    CheckEnd end = CheckEnd::Completed;
    for (; rows < copies; ++rows) {
        // Cancel keeps the rows inserted so far.
        if (!progress->step()) {
            end = CheckEnd::Cancelled;
            break;
        }
        if (insert.exec() != 0) {
            // The whole insert goes: the guard rolls it back.
            m_host.showError(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
            return CheckEnd::Failed;
        }
    }
    if (transaction.commit() != 0) {
        m_host.showError(QStringLiteral("COMMIT\n%1").arg(db.m_errorText));
        return CheckEnd::Failed;
    }
    inserted = rows;
    progress->finish();
    long long now = 0;
    QString message;
    if (SpsMove::number(*m_app.m_mainDb, QStringLiteral("SELECT strftime('%s','now')"), {}, now, message))
        db.Execute(QStringLiteral("PRAGMA user_version=%1").arg(now));
    return end;
}

QString SpsFixes::FilesList(const std::vector<FixFile>& files, bool skipped) {
    QStringList lines;
    for (const FixFile& file : files)
        if (file.skipped == skipped && !file.leftWhole)
            lines.append(formatText("%1: %2 rows", {file.name, QString::number(file.rows)}));
    return lines.join(QLatin1Char('\n'));
}

QString SpsFixes::LeftList(const std::vector<FixFile>& files) {
    QStringList lines;
    for (const FixFile& file : files) {
        if (file.leftLines.isEmpty()) continue;
        lines.append(file.leftWhole ? formatText("%1, left whole for these lines:", {file.name})
                                    : formatText("%1:", {file.name}));
        lines.append(file.leftLines);
    }
    return lines.join(QLatin1Char('\n'));
}

long long SpsFixes::RowsOf(const std::vector<FixFile>& files) {
    long long rows = 0;
    for (const FixFile& file : files)
        if (!file.skipped) rows += file.rows;
    return rows;
}

} // namespace maintenance
