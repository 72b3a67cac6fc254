/*
 * Reads text files whose rows hold a name and two numbers, in steps that a caller chains.
 * ReadRows() yields the non-empty rows with their places in the file, ReadNumberRows() splits and
 * scales them until the first row it cannot take, and UpholeOf() makes a map record of one result.
 * A faulty row comes back as text in refusal, and showing it is left to the caller.
 */
#include "mapview/TextFileObjects.h"

#include "platform/FileRows.h"
#include "platform/Result.h"
#include "platform/StrictNumbers.h"
#include "platform/TextCodec.h"

#include <QFile>

namespace mapview::textfile {

bool ReadRows(const QString& path, QStringList& rows, QList<int>* lineNumbers) {
    // Emptied before the file is opened, so a failed read leaves no rows of an earlier call.
    rows.clear();
    if (lineNumbers) lineNumbers->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = platform::splitLines(platform::decodeText(file.readAll()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        rows.append(lines[i]);
        if (lineNumbers) lineNumbers->append(int(i + 1));
    }
    return true;
}

QStringList Columns(const QString& row) {
    return platform::splitFields(row, u"\t,; ");
}

QString ColumnCountMessage(const QString& row, int columns) {
    return QStringLiteral("%1\nNumber of columns %2 instead of 3.").arg(row).arg(columns);
}

NumberRows ReadNumberRows(const QStringList& rows, const QList<int>& lineNumbers, int factor,
                          const QString& fileName) {
    NumberRows read;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& row = rows[i];
        const QStringList columns = Columns(row);
        if (columns.size() != 3) {
            read.refusal = ColumnCountMessage(row, int(columns.size()));
            return read;
        }
        // Only the first row can be a spreadsheet's header; a word further down is a fault of the file.
        if (i == 0 && platform::isHeaderLine(columns, {1, 2})) {
            read.header = row;
            continue;
        }
        NumberRow out;
        out.name = columns[0];
        for (int c = 1; c <= 2; ++c) {
            const platform::Result<std::int32_t> value = platform::readScaledValue(columns[c], factor);
            if (!value) {
                // When lineNumbers is too short, the position among the rows stands in, which
                // equals the file's line only if no empty line came before.
                const int line = i < lineNumbers.size() ? lineNumbers[i] : int(i + 1);
                read.refusal = platform::fileLineMessage(fileName, line, row, value.message());
                return read;
            }
            (c == 1 ? out.first : out.second) = *value;
        }
        read.rows.push_back(out);
    }
    return read;
}

MapUphole UpholeOf(const NumberRow& row) {
    MapUphole uphole;
    uphole.uphole = row.name;
    uphole.easting = row.first;
    uphole.northing = row.second;
    uphole.uphole_id = 0;
    uphole.draw = 1;
    return uphole;
}

} // namespace mapview::textfile
