#pragma once

#include "db/ListedRow.h"
#include "db/Statement.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace lines {

// Deletes the line listed, its CDP coordinates and every rlLink2D row naming it (as a member of regional
// lines, or as the regional line of its members) in one transaction, while it is still the line the person
// chose (db::DeleteListedRows: the program's own rename since is no reason to leave it); a failure deletes
// nothing.
db::ListedRowsOutcome deleteLine(CSqliteDB& db, const db::ListedRow& line);

// The lines columns the "Set selected" commands write.
enum class SetSelectedColumn { Projection, Year, ProcessingType, Client, Country };
// Sets column to value on every line of rowids in one transaction; a failure rolls everything back.
platform::Status setSelectedLines(CSqliteDB& db, SetSelectedColumn column, const db::SqlValue& value,
                                  const QStringList& rowids);

// A typed year: optional sign and digits, blanks around trimmed; nothing for any other text.
std::optional<std::int64_t> parseYear(const QString& text);

// The rows of a year file: (line name, year) of every row that splits at blanks into exactly two words,
// and the number of rows of the file (empty ones too).
struct YearFile {
    std::vector<std::pair<QString, QString>> entries;
    int rowCount = 0;
};
YearFile parseYearFile(const QByteArray& bytes);

// What "Update year from text file" did.
struct YearUpdate {
    // Lines given a year, each once however often the file names it.
    int updated = 0;
    bool cancelled = false;
    // Rows of the file taken up before a Cancel (all of them without one).
    int reached = 0;
    // Names with no line of country 1, in file order.
    QStringList notFound;
    // (rowid, year) of every line updated, in file order.
    std::vector<std::pair<QString, QString>> changed;
};
// Gives the first line of country 1 of each name (in rowid order) the year of its row, in one transaction;
// the progress steps before each entry, and a Cancel keeps the rows done before it. A failure rolls back.
platform::Result<YearUpdate> updateYears(CSqliteDB& db, const YearFile& file, platform::Progress& progress);

// Gives the lines of every 2D project the country and client of the project, in one transaction.
platform::Status setCountryClientOfProjects(CSqliteDB& db);

// A listed line: its rowid, name and acquired-line link (empty when it has none).
struct ListedLine {
    QString rowid;
    QString line;
    QString alineId;
};
struct LineLink {
    QString rowid;
    QString line;
    QString alineId;
    QString aline;
};
// A listed line the link left as another program stored it since the list was read.
struct LinkSkipped {
    QString rowid;
    QString line;
    bool gone = false;  // deleted
    QString storedLine; // the name stored now
    QString alineId;    // the link stored now
    QString aline;
};
struct LinkResult {
    std::vector<LineLink> links;
    std::vector<LinkSkipped> skipped;
    bool cancelled = false;
    // Lines taken up before a Cancel (all of them without one).
    int reached = 0;
};
// Links each line without a link to the one acquired line of exactly its name, in one transaction; lines
// whose name has no or several acquired lines stay unlinked. The acquired lines and each line are looked at
// inside the transaction: a line deleted, renamed or linked by another program since it was listed is left
// as stored and given in skipped, never counted. The progress steps before each line; a Cancel keeps the
// links so far.
platform::Result<LinkResult> linkSameNameAcquiredLines(CSqliteDB& db, const std::vector<ListedLine>& lines,
                                                       platform::Progress& progress);

} // namespace lines
