#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class CConvert;

namespace projects {

// The CDP-coordinate files a 2D project writes for other programs, row by row into Windows-1250 bytes
// with CR LF line ends:
// - Ukooa: "%-19s%6s%20.2f%15.2f" (line name, CDP number as stored, easting and northing in metres);
// - Circe: "%-19s%20.2f%15.2f   123" (point name "%s_%d" of line name and CDP number, then the fixed code).
class ProjectCdpWriter {
public:
    enum class Layout { Ukooa, Circe };

    explicit ProjectCdpWriter(Layout layout) : m_layout(layout) {}

    // The line whose rows follow.
    void beginLine(const QString& line);
    // One row; cdpText is the CDP number as stored, the coordinates are metres.
    void addRow(QStringView cdpText, double easting, double northing);
    // The same with an integer CDP number.
    void addRow(std::int64_t cdp, double easting, double northing);

    // The bytes written so far; takeBytes hands them over and starts again.
    const std::string& bytes() const { return m_out; }
    std::string takeBytes();

private:
    void appendRow(std::string_view cdpField, std::int64_t cdp, double easting, double northing);

    Layout m_layout;
    std::string m_line; // the line name in Windows-1250
    std::string m_out;
};

// The text of one row, without its line end.
QString FormatUkooaRow(const QString& line, const QString& cdpText, double easting, double northing);
QString FormatCirceRow(const QString& line, const QString& cdpText, double easting, double northing);

// "%s_UKOOA_%s.uko_%I64d.txt" of the project name, the zone or projection name and the Unix time.
QString ProjectUkooaFileName(const QString& project, const QString& zone, std::int64_t unixTime);
// "%s_CIRCE.txt".
QString CirceFileName(const QString& project);
// "linesOfProject %s_%I64d.txt".
QString ProjectListFileName(const QString& project, std::int64_t unixTime);

// The values of the project block of "List of project", as the editor shows them.
struct ProjectListValues {
    QString project;
    QString country;
    QString projection;
    QString task;
    QString projectNumber;
    QString typeCode;
    QString client;
    QString leader;
    QString startDate;
    QString plannedDate;
    QString endDate;
    QString reportNumber;
    int lineCount = 0;
    QString records;
    QString gfpLength;
    QString cdpLength;
    QString comment;
};

// The project block: each label left-aligned in 26 characters, a blank and the value, with the line ends
// that group the block.
QString FormatProjectBlock(const ProjectListValues& values);

} // namespace projects
