#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>

class CSqliteDB;
class QIODevice;

namespace platform {
class Progress;
}

namespace reference {

// The group code of a DXF-style line: its leading integer after blanks; 0 when it starts with none.
int GroupCode(QStringView line);
// The C-locale number at the start of text (after blanks); 0 when there is none.
double NumberPrefix(QStringView text);
// The integer at the start of text (after blanks), digits after a decimal point ignored; 0 when none.
std::int64_t IntegerPrefix(QStringView text);

// What a conversion into a point list did.
struct PointListResult {
    int count = 0;
    bool cancelled = false;
};

// Polylines (POLYLINE, VERTEX, SEQEND on the layer "Coastline") of DXF lines into rows of index,
// easting and northing, each polyline closed by its first vertex; other entity types and layers are
// noted. Written in Windows-1250 with CR LF.
PointListResult WriteCoastlineList(const QStringList& lines, QIODevice& out, platform::Progress& progress);
// Lightweight polylines of 100 or more vertices into rows of polyline, vertex, easting and northing.
PointListResult WriteRiverList(const QStringList& lines, QIODevice& out, platform::Progress& progress);

// What an import into the database did. A failed or cancelled import has written nothing.
struct ImportResult {
    enum Status { Imported, Cancelled, Failed };
    Status status = Failed;
    // Rows inserted: border points with the closing point of each piece, river points.
    int count = 0;
    // The text to show for a failure.
    QString message;
    // A first line passed over as a header, or empty.
    QString header;
};

// Border pieces of group-code and value lines into borders for the projection system, in one
// transaction. Group codes are whole numbers and coordinates whole decimal numbers (stored times factor,
// rounded), or the file is refused naming its line and the field.
ImportResult ImportBorder(CSqliteDB& db, const QStringList& lines, std::int64_t projectionId, int factor,
                          platform::Progress& progress, const QString& fileName = QString());

// Asked when points of the file are stored already (same river and point numbers): stored of total.
// True replaces them; false imports nothing.
using RiverReplaceQuestion = std::function<bool(int stored, int total)>;
// Four-column river points of a text file's bytes (river number, point number, easting, northing; every
// field wholly a number, or the file is refused naming its line and the field) into rivers for the
// projection system, in one transaction; a first line whose coordinates are words is a header and is
// not read. The progress steps once per line. Points whose river and point numbers are stored already
// are replaced when mayReplace says so, otherwise nothing is imported (Cancelled).
ImportResult ImportRivers(CSqliteDB& db, QByteArrayView bytes, std::int64_t projectionId, int factor,
                          platform::Progress& progress, const QString& fileName = QString(),
                          const RiverReplaceQuestion& mayReplace = nullptr);

} // namespace reference
