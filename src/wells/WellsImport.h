#pragma once

#include "db/ListedRow.h"
#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace wells {

// What the three-column import works on: wells or upholes. Table and name column come only from here.
enum class ImportMode { Wells, Upholes };
QString ImportTable(ImportMode mode);
QString ImportNameColumn(ImportMode mode);

// A row of a three-column file: a name without blanks (apostrophes made blanks), its place in stored
// units exactly as the file gives it, and metres as "%.1f" for the list only.
struct ReadRow {
    QString name;
    QString easting;
    QString northing;
    std::int64_t storedEasting = 0;
    std::int64_t storedNorthing = 0;
};

// The rows of a three-column file up to its first line of another field count (TAB and ';' read as
// blanks; empty lines skipped; a field in double quotes is the text inside). stopped tells whether such a
// line ended the reading. Every coordinate is read strictly: a field that is not wholly a number refuses
// the file (refusal names the file, the line and the field, and no row is kept). A first line whose
// coordinates are words is a header: header holds it and it is not read. A name on more than one line is
// one row, read from its last line, where its first line stood; repeated says so.
struct ThreeColumnRead {
    std::vector<ReadRow> rows;
    // "<name>: lines 2, 5" for every name given on more than one line.
    QStringList repeated;
    bool stopped = false;
    QString badLine;
    int fieldCount = 0;
    QString refusal;
    QString header;
};
ThreeColumnRead ReadThreeColumns(const QString& text, int factor, const QString& fileName = QString());
// "<file>: a name given on more than one line is read from its last line:\n<repeated, one a line>"
QString RepeatedNamesMessage(const QString& fileName, const QStringList& repeated);

// A read row beside the stored rows of the same name in the projection system.
struct ComparedRow {
    ReadRow row;
    // The first stored row of that name, or empty.
    QString rowid;
    // "%.1f" of the distance to it, "0" when at the same place, empty when none is stored.
    QString distance;
    // How many rows of that name are stored.
    QString comment;
    bool checked = true;
    // The place of the first stored row as read (the write moves it only while it is still there).
    db::SqlValue storedEasting;
    db::SqlValue storedNorthing;
    // When it was compared: a row found otherwise at the write is another program's doing only where
    // another connection wrote the file since.
    db::ListingMark comparedAt;
};
// Compares one row; false with "sql\nerror" on a failed query.
bool CompareRow(CSqliteDB& db, ImportMode mode, const QString& projectionId, const ReadRow& row, int factor,
                ComparedRow& out, QString& error);

// Inserts the rows without a stored match and moves the matched ones to their new place, in one
// transaction. Only checked rows are written; updated counts the stored rows whose place changed. Each row is
// looked at again inside the write: a name stored since the comparison is not inserted, and a compared row
// deleted, renamed or moved since is not moved; skipped names each, and another program as the one who did
// it only where another connection wrote the file since the comparison.
struct ImportWrite {
    bool ok = false;
    QString error;
    int inserted = 0;
    int updated = 0;
    // "<name>: why", one for every checked row not written.
    QStringList skipped;
};
ImportWrite WriteComparedRows(CSqliteDB& db, ImportMode mode, const QString& countryId,
                              const QString& projectionId, const std::vector<ComparedRow>& rows);
// "%d well are inserted, %d wells are updated" and its other three forms.
QString ImportSummary(int inserted, int updated);
// The summary, and the rows skipped with why when there are any.
QString ImportSummary(const ImportWrite& written);

// A row the five-column import refused: the line as read, and why ("unknown country name \"%s\"" and the
// like, joined by "; ").
struct RefusedRow {
    QString line;
    QString reason;
};

// The five-column wells import: name, country, projection system, easting and northing (stored units),
// TAB separated, a field in double quotes the text inside. Names already stored, and rows whose country,
// projection system or coordinates are unknown, are skipped. A line of another field count ends the
// reading; the rows before it are kept. A first line whose coordinates are words is a header and is not
// read. A well named on more than one line is read from its last line only. A failed statement keeps
// nothing.
struct FiveColumnImport {
    bool ok = true;
    QString error;
    // Lines of the file, empty ones included.
    int lines = 0;
    // The wells the file names before a line of another field count: each name once, the header not.
    int wells = 0;
    // The header line passed over, or empty.
    QString header;
    // Lines passed over because a later line names the same well.
    QStringList superseded;
    // Lines taken from the file before a Cancel or a line of another field count ended the reading.
    int linesRead = 0;
    int inserted = 0;
    QStringList existing;
    std::vector<RefusedRow> refused;
    // The field count of the line that ended the reading, or 0.
    int wrongFieldCount = 0;
    bool cancelled = false;
    // The wells of the file whose line a Cancel left unread.
    int wellsNotReached = 0;
};
using NameLookup = std::function<QString(const QString& name)>;
FiveColumnImport ImportFiveColumns(CSqliteDB& db, const QString& text, const NameLookup& countryId,
                                   const NameLookup& projectionId, platform::Progress& progress);
// The skipped report's body after its header: the stored names, the refused rows with their reasons, and
// the lines a Cancel left unread. Empty when there is nothing to report.
QString FormatSkipped(const FiveColumnImport& import);

} // namespace wells
