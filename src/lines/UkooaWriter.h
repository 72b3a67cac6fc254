#pragma once

#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace lines {

// One CDP as written: the CDP number as stored (text), easting and northing in stored units.
struct UkooaOutRow {
    QString cdp;
    std::int64_t easting = 0;
    std::int64_t northing = 0;
};

// Writes CDP-coordinate rows for other programs: Windows-1250, CR LF, in one of the system's layouts.
class UkooaWriter {
public:
    enum class Layout {
        // Line editor and regional line editor: "%s %s %s %s" (name, CDP, easting, northing in metres).
        Editor,
        // Processed-lines table: "%-19s %13.2f %13.2f", without the CDP number.
        Table,
    };

    UkooaWriter(QIODevice& device, Layout layout);

    // Appends the rows of one line; a failed write returns the device's message.
    platform::Status writeLine(const QString& line, const std::vector<UkooaOutRow>& rows);
    // The text of one row in the layout, without its line end.
    QString formatRow(const QString& line, const UkooaOutRow& row) const;

    // File names of the written files, the names from data cleaned to a plain file name.
    static QString editorFileName(const QString& line);   // "%s_coordinates.uko"
    static QString regionalFileName(const QString& line); // "%s_coordinates.txt"
    static QString tableFileName(const QString& name);    // "%s.ukooa"
    // A name from data usable as one file name: path separators and control characters become '_'.
    static QString plainFileName(const QString& name);

private:
    QIODevice& m_device;
    Layout m_layout;
};

} // namespace lines
