#pragma once

#include "db/SpsBlocks.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"

#include <QString>
#include <QStringList>

#include <functional>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace maintenance {

// The copying of SPS rows between database files inside SQLite, shared by uniting and separating: files
// attached to one connection, column lists by name from the schema, a progress handler that lets Cancel
// end a long statement.
class SpsMove {
public:
    // Engine steps between two looks at the progress window.
    static constexpr int kProgressSteps = 20000;

    // Lets the progress window handle its events while a statement on db runs; its Cancel interrupts the
    // statement. Removed again when the guard goes. pos is where the bar stands meanwhile.
    class CancelWatch {
    public:
        CancelWatch(CSqliteDB& db, platform::Progress& progress, int pos);
        ~CancelWatch();
        CancelWatch(const CancelWatch&) = delete;
        CancelWatch& operator=(const CancelWatch&) = delete;
        bool cancelled() const { return m_cancelled; }

    private:
        static int onProgress(void* self);
        CSqliteDB& m_db;
        platform::Progress& m_progress;
        int m_pos;
        bool m_cancelled = false;
    };

    // The tables of a schema ("main" or an attached name) in the order of its listing, SQLite's own left
    // out; false with the message after a failure.
    static bool tables(CSqliteDB& db, const QString& schema, QStringList& names, QString& message);
    // The column names of a table of a schema; false with the message after a failure.
    static bool columns(CSqliteDB& db, const QString& schema, const QString& table, QStringList& names,
                        QString& message);
    // Whether an index of a table of a schema (not a partial one) starts with column, so that a range of
    // that column is read along the index; false with the message after a failure.
    static bool leadingIndex(CSqliteDB& db, const QString& schema, const QString& table,
                             const QString& column, bool& indexed, QString& message);
    // The CREATE statement of a table of a schema, checked to be one CREATE TABLE statement.
    static bool createStatement(CSqliteDB& db, const QString& schema, const QString& table, QString& sql,
                                QString& message);
    // The columns of target that source has too, each quoted and joined with ",".
    static QString commonColumns(const QStringList& target, const QStringList& source);
    // A whole-number key above 0 (stored as an integer or a whole real) for the key column.
    static QString validKey(const QString& column);
    // Removes a database file that is being built with its journal and log (db::RemoveDatabaseFile).
    static void removeWithJournal(const QString& path);
    // Runs sql with values on db; false with "%s\n%s" (statement, engine message) in message.
    static bool run(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values,
                    QString& message);
    // The first cell of a query as a whole number; false with the message after a failure.
    static bool number(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values,
                       long long& value, QString& message);
};

} // namespace maintenance
