#include "sps/SpsDelete.h"

#include "db/SpsOwner.h"
#include "db/SpsUnit.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"

namespace sps {

platform::Status DeleteWithSpsRows(CSqliteDB& mainDb, const QString& spsFile, const SpsDeletion& deletion,
                                   const db::spsOwner::AskReplace& askReplace, QString* kept,
                                   db::ListedRowState* left) {
    if (kept) kept->clear();
    if (left) *left = db::ListedRowState();
    // Inside the unit: the owner is still the row the person chose, or nothing goes.
    const auto stillListed = [&]() -> platform::Result<bool> {
        if (deletion.listedTable.isEmpty()) return true;
        const platform::Result<db::ListedRowState> state =
            db::LookAtListedRow(mainDb, deletion.listedTable, deletion.listed);
        if (!state) return platform::Result<bool>::failure(state.message());
        // The program's own change since the listing (a rename in another window) leaves the row chosen:
        // it goes, and nothing is said to be left.
        if (state->stillChosen()) return true;
        if (left) *left = *state;
        return false;
    };
    const auto proceeds = [&]() -> platform::Result<bool> {
        return deletion.proceed ? deletion.proceed(mainDb) : platform::Result<bool>(true);
    };
    const auto run = [&](const QString& sql, const std::vector<db::SqlValue>& values) {
        Statement statement(mainDb, sql);
        if (statement.ok()) statement.bindAll(values);
        if (statement.ok() && statement.exec() == 0) return QString();
        return QStringLiteral("%1\n%2").arg(sql, statement.errorText());
    };
    if (spsFile.isEmpty()) {
        // No SPS file was ever made for the owner: the main database's rows go alone, and nothing was
        // computed from SPS rows that a renewal would have to follow.
        Transaction transaction(mainDb, Transaction::Begin::Immediate);
        if (!transaction.ok())
            return platform::Status::failure(QStringLiteral("BEGIN\n%1").arg(transaction.errorText()));
        const platform::Result<bool> listed = stillListed();
        if (!listed) return platform::Status::failure(listed.message());
        if (!*listed) return {};
        const platform::Result<bool> goOn = proceeds();
        if (!goOn) return platform::Status::failure(goOn.message());
        if (!*goOn) return {};
        for (const QString& sql : deletion.mainStatements) {
            const QString error = run(sql, deletion.mainValues);
            if (!error.isEmpty()) return platform::Status::failure(error);
        }
        if (transaction.commit() != 0)
            return platform::Status::failure(QStringLiteral("COMMIT\n%1").arg(transaction.errorText()));
        return {};
    }
    db::SpsUnit unit(mainDb, spsFile);
    if (!unit.ok()) return platform::Status::failure(unit.errorText());
    const platform::Result<bool> listed = stillListed();
    if (!listed) return platform::Status::failure(listed.message());
    if (!*listed) return {};
    const platform::Result<bool> goOn = proceeds();
    if (!goOn) return platform::Status::failure(goOn.message());
    if (!*goOn) return {};
    // Only the main database's own lines are deleted from the file.
    QString keptText;
    if (const platform::Status owned =
            askReplace ? unit.markWhere(deletion.spsWhere, deletion.spsValues, askReplace, keptText)
                       : unit.markWhere(deletion.spsWhere, deletion.spsValues);
        !owned)
        return owned;
    if (!keptText.isEmpty()) {
        // The person kept the line: the unit rolls back, and both files stay as they were.
        if (kept) *kept = keptText;
        return {};
    }
    for (const char* table : {"receivers", "sources", "relations", "headers"}) {
        const QString error = run(QStringLiteral("DELETE FROM %1.%2 WHERE %3")
                                      .arg(db::SpsUnit::schema(), QLatin1String(table), deletion.spsWhere),
                                  deletion.spsValues);
        if (!error.isEmpty()) return platform::Status::failure(error);
    }
    // The lines go from the file with their marks: an id taken again later (a swath id freed and given to
    // a swath of another project) is another line there, and a unite meets no mark of a line that is gone.
    {
        Statement marks(mainDb,
                        QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                            .arg(db::SpsUnit::schema()));
        if (marks.ok()) marks.bindAll({QString::fromLatin1(db::spsOwner::kTable)});
        const int rc = marks.ok() ? marks.step() : db::SQLITE_MISUSE;
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE)
            return platform::Status::failure(
                QStringLiteral("%1\n%2").arg(marks.renderedSql(), marks.errorText()));
        if (rc == db::SQLITE_ROW) {
            const QString error =
                run(QStringLiteral("DELETE FROM %1.%2 WHERE %3")
                        .arg(db::SpsUnit::schema(), QLatin1String(db::spsOwner::kTable), deletion.spsWhere),
                    deletion.spsValues);
            if (!error.isEmpty()) return platform::Status::failure(error);
        }
    }
    for (const QString& sql : deletion.mainStatements) {
        const QString error = run(sql, deletion.mainValues);
        if (!error.isEmpty()) return platform::Status::failure(error);
    }
    if (deletion.renew)
        if (const QString error = deletion.renew(mainDb); !error.isEmpty())
            return platform::Status::failure(error);
    return unit.commit();
}

} // namespace sps
