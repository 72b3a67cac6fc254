#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

class CSqliteDB;
class QIODevice;

namespace sps {

// What the writers need besides the rows: the creator and time of the creation note, and the Lambert
// zones when the coordinates are to be converted (both zone indexes set and different).
struct SpsWriteOptions {
    QString creatorText;
    std::int64_t unixTime = 0;
    int sourceZone = -1;
    int outputZone = -1;
};

// The local time of a Unix time as "%Y.%m.%d. %H:%M".
QString FormatSpsTimeStamp(std::int64_t unixTime);

// True for a stored header line that a written file leaves out: one holding '|' or beginning with
// "H26 T", "H26_T", "H26 L", "H26 5" or "H2645" (the lines of an earlier column description).
bool IsDroppedSpsHeader(QStringView line);

// Writes the H section: the creation note, the version line, the stored headers of the line or swath and
// the column description of the letter ('R' or 'S': point records, any other letter: relation records)
// and the layout. 1, or 0 with "%s\n%s" in message after a failed query.
int WriteSpsHeaders(QIODevice& out, int version, const SpsWriteOptions& options, const QString& aprojectId,
                    const QString& id, char letter, CSqliteDB& db, QString& message);

// Writes the R ('R') or S ('S') file of the line or swath: the H section, then one record per row (R
// sorted by line, point and index, S in stored order). 1 when at least one record was written; 0 with
// the reason in message otherwise. name is the file named in a refusal.
int WriteSpsPointFile(QIODevice& out, const QString& name, int version, CSqliteDB& db,
                      const QString& aprojectId, const QString& id, char letter,
                      const SpsWriteOptions& options, QString& message);
// The same into a new file at path, which stays only when the writer gave 1.
int WriteSpsPointFile(const QString& path, int version, CSqliteDB& db, const QString& aprojectId,
                      const QString& id, char letter, const SpsWriteOptions& options, QString& message);

// The X file, relations in stored order.
int WriteSpsRelationFile(QIODevice& out, const QString& name, int version, CSqliteDB& db,
                         const QString& aprojectId, const QString& id, const SpsWriteOptions& options,
                         QString& message);
int WriteSpsRelationFile(const QString& path, int version, CSqliteDB& db, const QString& aprojectId,
                         const QString& id, const SpsWriteOptions& options, QString& message);

// The outcome of testing whether the stored values of a line or swath fit the old layout.
struct SpsOldLayoutFit {
    bool fits = true;
    // The first misfit: the field's name, the stored text and the largest width.
    QString field;
    QString value;
    int width = 0;
    // Set when a query failed ("%s\n%s"); fits is then false.
    QString error;
};
// Tests the minimum and the maximum of every width-limited field of the line or swath.
SpsOldLayoutFit CheckSpsOldLayoutFit(CSqliteDB& db, const QString& aprojectId, const QString& id);

} // namespace sps
