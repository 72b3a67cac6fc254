/*
 * Writes CDP coordinates as fixed-width rows of Windows-1250 bytes and composes the file names and
 * the project text block that go with them. beginLine stores the line name, each addRow turns its
 * CDP number into a field text and an integer for appendRow, and takeBytes hands over the
 * collected rows. beginLine has to come first, or the rows carry an empty name. Names are
 * converted before they are padded, so widths count output bytes. The single-row functions run the
 * same writer, so their text follows the same layout.
 */
#include "projects/ProjectCdpFiles.h"

#include "platform/TextCodec.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace projects {

namespace {

// Appends text padded with blanks to width characters: right-aligned, or left-aligned for a negative
// width; a longer text is written whole.
void appendPadded(std::string& out, std::string_view text, int width) {
    const bool left = width < 0;
    const std::size_t w = std::size_t(left ? -width : width);
    // Comparing first keeps the unsigned subtraction from wrapping: "ab" at width 6 gets 4 blanks,
    // a text of 6 or more gets none.
    const std::size_t fill = text.size() < w ? w - text.size() : 0;
    if (!left) out.append(fill, ' ');
    out.append(text);
    if (left) out.append(fill, ' ');
}

// "%*.2f" in the C locale, rounded as printf rounds.
void appendFixed2(std::string& out, double value, int width) {
    char buffer[64];
    // to_chars ignores the locale, so the separator is a point on every machine. The buffer has
    // room for 60 digits before the point beside sign, point and two decimals; a value that does
    // not fit is reported through ec and its field reads "nan".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string_view text(buffer, std::size_t(result.ptr - buffer));
    if (result.ec != std::errc()) text = "nan";
    appendPadded(out, text, width);
}

std::string windows1250(QStringView text) {
    std::string out;
    platform::appendWindows1250(out, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return out;
}

// The integer a text begins with, as atoi reads it, limited to 32 bits.
std::int64_t leadingCdp(QStringView text) {
    // Blanks, one sign, then digits up to the first other character: " -12a" gives -12, "A12"
    // gives 0.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::int64_t value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' gives no digit
    // value; the test below 128 ends the number there.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Stopping here keeps a long digit string from overflowing 64 bits. 2147483648 itself
        // passes, because with a minus sign it is a valid 32-bit value; the clamp settles the
        // rest.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) break;
    }
    value = negative ? -value : value;
    return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

// Works on a copy and puts '_' for path separators and control characters, so a project called
// "A/B" gives one file name, "A_B", and not a folder and a file.
QString plainName(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    return out;
}

} // namespace

void ProjectCdpWriter::beginLine(const QString& line) {
    m_line = windows1250(line);
}

// Ukooa prints cdpField and ignores cdp, Circe the reverse: for line L1 and the stored number
// "12a", Ukooa writes "L1" and "   12a", Circe the joined name "L1_12".
void ProjectCdpWriter::appendRow(std::string_view cdpField, std::int64_t cdp, double easting,
                                 double northing) {
    if (m_layout == Layout::Ukooa) {
        appendPadded(m_out, m_line, -19);
        appendPadded(m_out, cdpField, 6);
    } else {
        std::string name = m_line;
        name += '_';
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, cdp);
        name.append(buffer, result.ptr);
        // Padded as one field: "L1_12" gets 14 blanks. A name over 19 bytes is not cut and moves
        // the coordinates to the right.
        appendPadded(m_out, name, -19);
    }
    appendFixed2(m_out, easting, 20);
    appendFixed2(m_out, northing, 15);
    if (m_layout == Layout::Circe) m_out += "   123";
    m_out += "\r\n";
}

void ProjectCdpWriter::addRow(QStringView cdpText, double easting, double northing) {
    appendRow(windows1250(cdpText), leadingCdp(cdpText), easting, northing);
}

void ProjectCdpWriter::addRow(std::int64_t cdp, double easting, double northing) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, cdp);
    // Only the Circe name uses the limited value, matching the text overload: 3000000000 appears
    // in full in a Ukooa row and as 2147483647 in a Circe name.
    const std::int64_t atoiValue = std::clamp<std::int64_t>(cdp, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max());
    appendRow(std::string_view(buffer, std::size_t(result.ptr - buffer)), atoiValue, easting, northing);
}

std::string ProjectCdpWriter::takeBytes() {
    std::string out;
    // The swap leaves the buffer empty but keeps m_line, so more rows of the same line may follow.
    out.swap(m_out);
    return out;
}

namespace {

QString formatRow(ProjectCdpWriter::Layout layout, const QString& line, const QString& cdpText,
                  double easting, double northing) {
    ProjectCdpWriter writer(layout);
    writer.beginLine(line);
    writer.addRow(cdpText, easting, northing);
    std::string bytes = writer.takeBytes();
    // Drops the CR LF that appendRow puts after each row, so there are at least two bytes to
    // remove.
    bytes.resize(bytes.size() - 2);
    return platform::fromWindows1250(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

} // namespace

QString FormatUkooaRow(const QString& line, const QString& cdpText, double easting, double northing) {
    return formatRow(ProjectCdpWriter::Layout::Ukooa, line, cdpText, easting, northing);
}

QString FormatCirceRow(const QString& line, const QString& cdpText, double easting, double northing) {
    return formatRow(ProjectCdpWriter::Layout::Circe, line, cdpText, easting, northing);
}

QString ProjectUkooaFileName(const QString& project, const QString& zone, std::int64_t unixTime) {
    // One arg call with all values replaces the markers in a single pass, so a "%2" inside a
    // project name stays as it is.
    return plainName(QStringLiteral("%1_UKOOA_%2.uko_%3.txt").arg(project, zone, QString::number(unixTime)));
}

QString CirceFileName(const QString& project) {
    return plainName(project) + QStringLiteral("_CIRCE.txt");
}

QString ProjectListFileName(const QString& project, std::int64_t unixTime) {
    return plainName(QStringLiteral("linesOfProject %1_%2.txt").arg(project, QString::number(unixTime)));
}

QString FormatProjectBlock(const ProjectListValues& v) {
    QString block;
    // ends counts the line feeds after the value: 2 leaves one blank line below it, 3 leaves two.
    auto line = [&block](const char* label, const QString& value, int ends) {
        block += QString::fromLatin1(label).leftJustified(26, QLatin1Char(' ')) + QLatin1Char(' ') + value;
        block += QString(ends, QLatin1Char('\n'));
    };
    line("Project:", v.project, 1);
    line("Country:", v.country, 1);
    line("Projection sytem:", v.projection, 1);
    line("Task:", v.task, 1);
    line("Zedovudado project number:", v.projectNumber + v.typeCode, 1);
    line("Client:", v.client, 1);
    line("Project leader:", v.leader, 2);
    line("Start of project:", v.startDate, 1);
    line("Planned deadline:", v.plannedDate, 1);
    line("Finished:", v.endDate, 2);
    line("Report number:", v.reportNumber, 2);
    line("Number of lines:", QString::number(v.lineCount), 1);
    line("Number of records:", v.records, 1);
    line("GFP length:", v.gfpLength + QStringLiteral(" meter"), 1);
    line("CDP length:", v.cdpLength + QStringLiteral(" meter"), 1);
    line("Comment:", v.comment, 3);
    return block;
}

} // namespace projects
