/*
 * Reads and writes two text formats for a 3D bin grid, the LIBRI GR card and the master grid of
 * four corner points, and does the arithmetic between line ranges, corners and directions. Reading
 * goes from bytes to lines to columns, and a file that can't be used comes back as a message for
 * the user. Writing builds the text with plain line feeds, then turns it into CR LF bytes in one
 * place. The corner functions share one order, P1 to P4 at indexes 0 to 3, and depend on it. No
 * state is kept between calls.
 */
#include "projects/GridFiles.h"

#include "app/Numbers.h"
#include "geo/Geometry.h"
#include "platform/FileRows.h"
#include "platform/StrictNumbers.h"
#include "platform/Strings.h"
#include "platform/TextCodec.h"
#include "projects/ProjectValues.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>

#include <cmath>
#include <limits>

namespace projects {

namespace {

// Angles run from 0 up to this value; a negative arc tangent has it added.
constexpr double kFullCircle = 6.283185307;

// The lines of a data file: CR LF, LF and CR end a line; a final line end adds no empty line.
QStringList fileLines(QByteArrayView bytes) {
    return platform::splitLines(platform::decodeText(bytes));
}

// A CR LF data file for other programs in its code page.
QByteArray dataFileBytes(const QString& text) {
    // The text must come in with bare line feeds, as a CR already there would be doubled. The 8
    // spare characters cover the added CRs of the three-line card and the four-line master grid
    // without a second allocation.
    QString converted;
    converted.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) converted += QLatin1Char('\r');
        converted += c;
    }
    return platform::toWindows1250(converted);
}

bool writeAll(QIODevice& out, const QByteArray& bytes) {
    // write returns -1 on an error and may take fewer bytes than offered; both differ from the
    // size and count as failure.
    return out.write(bytes) == bytes.size();
}

QString plainFileName(QString name) {
    // Both kinds of slash are replaced so that a project name such as "A/B" gives the file name
    // part "A_B" and not a folder A.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

// The items of a card line: split at ',' with empty items dropped; exactly two are wanted.
platform::Result<QStringList> twoItems(const QString& line) {
    QStringList items;
    // Dropping empty items means "AZX1,,AZY2" still counts as two, while a line with a third
    // filled item is refused.
    const int count = SplitString(items, line, QLatin1Char(','), 0);
    if (count != 2)
        return platform::Result<QStringList>::failure(
            QStringLiteral("%1\nNumber of column is %2, instead of 2").arg(line).arg(count));
    return items;
}

// The text after the last marker of an item, skip characters after it; none when the item lacks it.
std::optional<QString> afterLast(const QString& item, QChar marker, int skip = 1) {
    // The search runs from the end, so a label before the marker does no harm: in "LIBRI GR
    // AZX1.5" the last X is followed by "1.5". With skip 3, "XOR490325.3" gives "490325.3". A
    // marker with nothing after it gives an empty text, which is still a value and not "none".
    const qsizetype at = item.lastIndexOf(marker);
    if (at < 0) return std::nullopt;
    return item.mid(at + skip).trimmed();
}

// One item of the lines with either order: the X marker gives the first value, the Y marker the
// second; preferY tries Y first (the second item of a line).
bool takeXY(const QString& item, bool preferY, int skip, std::optional<QString>& xValue,
            std::optional<QString>& yValue) {
    // The preference matters only for an item that holds both letters. Two X items in one line
    // both land in xValue, the second replacing the first, and yValue stays unset.
    const QChar first = preferY ? QLatin1Char('Y') : QLatin1Char('X');
    const QChar second = preferY ? QLatin1Char('X') : QLatin1Char('Y');
    for (const QChar marker : {first, second}) {
        if (std::optional<QString> value = afterLast(item, marker, skip)) {
            (marker == QLatin1Char('X') ? xValue : yValue) = std::move(value);
            return true;
        }
    }
    return false;
}

platform::Result<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Result<QByteArray>::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll returns what it could get even when reading breaks off, so the error state is the
    // only sign that the bytes are incomplete.
    if (file.error() != QFileDevice::NoError)
        return platform::Result<QByteArray>::failure(
            QStringLiteral("%1 file read error!\n%2").arg(path, file.errorString()));
    return bytes;
}

// A range text as a decimal integer, the C library's way: 0 when it does not begin with one; clamped
// into 32 bits.
std::int32_t rangeValue(const QString& text) {
    // trunc cuts towards zero, so 12.7 becomes 12 and -3.9 becomes -3. The limits are tested while
    // the value is still a double, because converting one outside the 32-bit range is undefined in
    // C++.
    const double value = std::trunc(app::LeadingNumber(text));
    if (!std::isfinite(value)) return 0;
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t difference(std::int32_t high, std::int32_t low) {
    // The subtraction is done in 64 bits because two 32-bit values can lie further apart than 32
    // bits hold: 2147483647 minus -1 is 2147483648, which is clamped to 2147483647.
    const std::int64_t d = std::int64_t(high) - std::int64_t(low);
    if (d > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (d < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

} // namespace

// LIBRI GR ------------------------------------------------------------------------------------------

QString LibriGrDescription() {
    return QStringLiteral("File format:\nLIBRI GR\t\tAZX1.047097551,AZY5.75958653138\n\t\t\tXOR490325.3,"
                          "YOR409516.3\n\t\t\tDCDP25.0,DLINE25.0");
}

platform::Result<LibriGrValues> ReadLibriGr(QByteArrayView bytes) {
    using R = platform::Result<LibriGrValues>;
    const QStringList lines = fileLines(bytes);
    // A line end after the third line is accepted, but an extra blank line makes four and is
    // refused.
    if (lines.size() != 3)
        return R::failure(QStringLiteral("File shoud contain 3 lines, instead of %1").arg(lines.size()));
    LibriGrValues values;

    // The angles: AZX and AZY in either order.
    platform::Result<QStringList> items = twoItems(lines[0]);
    if (!items) return R::failure(items.message());
    // The second item tries Y first, so the usual X, Y order and the swapped one both work. The
    // values stay texts; whether they are numbers is not checked here.
    for (int i = 0; i < 2; ++i)
        if (!takeXY(items.value()[i], i == 1, 1, values.ilAngle, values.xlAngle))
            return R::failure(QStringLiteral("%1\nCan not find X or Y").arg(items.value()[i]));

    // The origin: XOR and YOR in either order, the number three characters after the marker.
    items = twoItems(lines[1]);
    if (!items) return R::failure(items.message());
    for (int i = 0; i < 2; ++i)
        if (!takeXY(items.value()[i], i == 1, 3, values.origoEasting, values.origoNorthing))
            return R::failure(QStringLiteral("%1\nCan not find X and Y").arg(items.value()[i]));

    // The bin sizes: DCDP then DLINE.
    items = twoItems(lines[2]);
    if (!items) return R::failure(items.message());
    // Unlike the two lines above, the order is fixed: "DCDP25.0" gives "25.0" after its P, and a
    // card with DLINE first is refused because that item has no P.
    values.ilBinSize = afterLast(items.value()[0], QLatin1Char('P'));
    if (!values.ilBinSize) return R::failure(QStringLiteral("%1\nCan not find P").arg(items.value()[0]));
    values.xlBinSize = afterLast(items.value()[1], QLatin1Char('E'));
    if (!values.xlBinSize) return R::failure(QStringLiteral("%1\nCan not find E").arg(items.value()[1]));
    return values;
}

platform::Result<LibriGrValues> ReadLibriGrFile(const QString& path) {
    platform::Result<QByteArray> bytes = readWholeFile(path);
    if (!bytes) return platform::Result<LibriGrValues>::failure(bytes.message());
    return ReadLibriGr(bytes.value());
}

QByteArray FormatLibriGr(const GridNumbers& grid) {
    // The label is padded to 33 characters, and the later lines pad an empty one, so the items
    // start in the same column on all three lines. Angles keep six decimals: 1.047097551 is
    // written as 1.047098.
    QString text = QString::asprintf("%-33sAZX%f,AZY%f\n", "LIBRI GR", grid.ilAngle, grid.xlAngle);
    text += QString::asprintf("%-33sXOR%.2f,YOR%.2f\n", "", grid.origoEasting, grid.origoNorthing);
    text += QString::asprintf("%-33sDCDP%.1f,DLINE%.1f\n", "", grid.ilBinSize, grid.xlBinSize);
    return dataFileBytes(text);
}

bool WriteLibriGr(QIODevice& out, const GridNumbers& grid) {
    return writeAll(out, FormatLibriGr(grid));
}

QString LibriGrFileName(const QString& project) {
    return plainFileName(project) + QStringLiteral("_LIBRI_GR.lgr");
}

// Master grid ---------------------------------------------------------------------------------------

QString MasterGridDescription() {
    const QStringList texts = {
        QStringLiteral("Empty lines and lines beginning with '*' are ignored."),
        QStringLiteral("The valid lines should contain at least 3 columns:\n"),
        QStringLiteral("1. any string which contains character 1,2,3 or 4 denoting points P1,P2,P3,P4"),
        QStringLiteral("2. easting coordinates"),
        QStringLiteral("3. northing coordinates\n"),
        QStringLiteral("More columns are ignored. The columns should be separated by tabulator or spaces.\n"),
        QStringLiteral(
            "P1 is the origo, xline number is increasing P1->P2, inline number is increasing P1->P3"),
        QStringLiteral("The above description meets master grid format created by Omega and Circé."),
    };
    return texts.join(QLatin1Char('\n'));
}

MasterGridPoints ReadMasterGrid(QByteArrayView bytes) {
    MasterGridPoints points;
    const QStringList lines = fileLines(bytes);
    // The index counts skipped lines too, so the number in a refusal matches the line in the file.
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QString& raw = lines[at];
        QString line = raw.trimmed();
        if (line.isEmpty() || line.front() == QLatin1Char('*')) continue;
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        QStringList columns;
        if (SplitString(columns, line, QLatin1Char(' '), 0) < 3) continue;
        int corner = -1;
        // The digits are tried in the order 1 to 4, not in the order they stand in the text: "P21"
        // names corner 1, because '1' is tried before '2'.
        for (int c = 0; c < 4 && corner < 0; ++c)
            if (columns[0].contains(QChar(u'1' + c))) corner = c;
        // This must come before the coordinates are read: a heading of three words without such a
        // digit is passed over, where reading its words as numbers would refuse the whole file.
        if (corner < 0) continue;
        const platform::Result<double> easting = platform::readNumber(columns[1]);
        const platform::Result<double> northing = platform::readNumber(columns[2]);
        if (!easting || !northing) {
            // When both fields are bad the easting is the one reported. The path is left empty
            // because the bytes carry none; ReadMasterGridFile puts it in front.
            points.refusal = platform::fileLineMessage(QString(), int(at + 1), raw,
                                                       (!easting ? easting : northing).message());
            return points;
        }
        points.corners[corner] = {*easting, *northing};
        points.named[corner] = true;
        ++points.pointLines;
    }
    return points;
}

platform::Result<MasterGridPoints> ReadMasterGridFile(const QString& path) {
    platform::Result<QByteArray> bytes = readWholeFile(path);
    if (!bytes) return platform::Result<MasterGridPoints>::failure(bytes.message());
    MasterGridPoints points = ReadMasterGrid(bytes.value());
    // A refusal inside the points becomes a failed result here. A caller that uses ReadMasterGrid
    // directly has to test refusal itself, since corners read before the bad line are still filled
    // in.
    if (!points.refusal.isEmpty())
        return platform::Result<MasterGridPoints>::failure(path + QLatin1Char('\n') + points.refusal);
    return points;
}

QByteArray FormatMasterGrid(const std::array<geo::RealPoint, 4>& corners) {
    QString text;
    // ReadMasterGrid can take these lines back: the digit in 'MG1' names the corner, and the tabs
    // and padding blanks fall away when it splits the columns.
    for (int c = 0; c < 4; ++c)
        text += QString::asprintf("'MG%d'\t%14.2f\t%14.2f\n", c + 1, corners[c].x, corners[c].y);
    return dataFileBytes(text);
}

bool WriteMasterGrid(QIODevice& out, const std::array<geo::RealPoint, 4>& corners) {
    return writeAll(out, FormatMasterGrid(corners));
}

QString MasterGridFileName(const QString& project) {
    return plainFileName(project) + QStringLiteral("_master_grid.txt");
}

// Corners and conversion ----------------------------------------------------------------------------

std::array<GridCorner, 4> GridCorners(const QString& minInline, const QString& maxInline,
                                      const QString& minXline, const QString& maxXline) {
    // The results are offsets from the minimum, not line numbers. Inlines 100 to 150 and xlines
    // 200 to 280 give 50 and 80, so P2 is {0, 80}, P3 is {50, 0} and P4 is {50, 80}. A maximum
    // below its minimum gives a negative offset.
    const std::int32_t inlines = difference(rangeValue(maxInline), rangeValue(minInline));
    const std::int32_t xlines = difference(rangeValue(maxXline), rangeValue(minXline));
    return {GridCorner{0, 0}, GridCorner{0, xlines}, GridCorner{inlines, 0}, GridCorner{inlines, xlines}};
}

std::array<geo::RealPoint, 4> CornerPoints(const std::array<GridCorner, 4>& corners,
                                           const geo::BinGrid& grid) {
    std::array<geo::RealPoint, 4> points;
    for (int c = 0; c < 4; ++c)
        geo::IlXlToEastNorth(corners[c].inline_, corners[c].xline, points[c], grid);
    return points;
}

double GridAngle(const geo::RealPoint& from, const geo::RealPoint& to) {
    // atan2 gives -pi to pi, so the lower half turn has to be shifted: due south is -1.570796 and
    // becomes 4.712389. Two equal points give 0, the same as due east; NoDirectionRefusal is what
    // tells these cases apart.
    double angle = std::atan2(to.y - from.y, to.x - from.x);
    if (angle < 0) angle += kFullCircle;
    return angle;
}

QString NoRangeRefusal(const std::array<GridCorner, 4>& corners, const QString& done) {
    // P4 carries both ranges in the order GridCorners builds, so testing this one corner is
    // enough.
    if (corners[3].inline_ != 0 && corners[3].xline != 0) return QString();
    return QStringLiteral("The inline or xline range of the poligon is 0, the master grid can not be %1!")
        .arg(done);
}

QString NoDirectionRefusal(const std::array<geo::RealPoint, 4>& corners, double ilBinSize, double xlBinSize,
                           const QString& done) {
    // Each coordinate of a master grid file is rounded to the centimetre: two corners one bin apart may
    // come that much nearer.
    constexpr double kRounding = 0.02;
    const struct {
        int corner;
        const char* direction;
        double binSize;
    } sides[] = {{1, "inline", ilBinSize}, {2, "xline", xlBinSize}};
    // P2 is tested before P3 and the first side that fails gives the message. With a bin of 25, a
    // distance of 24.99 passes and one of 24.90 is refused. The zero test comes first so that
    // coinciding corners get their own wording, and it still refuses them when the bin size is 0.
    for (const auto& side : sides) {
        const geo::RealPoint& p = corners[std::size_t(side.corner)];
        const double distance = std::hypot(p.x - corners[0].x, p.y - corners[0].y);
        QString where;
        if (distance == 0.0)
            where = QStringLiteral("P%1 is the same point as P1").arg(side.corner + 1);
        else if (distance < side.binSize - kRounding)
            where = QString::asprintf("P%d lies %.2f m from P1, nearer than a bin of %.2f m", side.corner + 1,
                                      distance, side.binSize);
        if (!where.isEmpty())
            return QStringLiteral("%1: no %2 direction follows, the master grid can not be %3!")
                .arg(where, QLatin1String(side.direction), done);
    }
    return QString();
}

QString ConversionReportName(const QString& project, const QString& zone, std::int64_t unixTime) {
    QString name = project;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // The time in seconds keeps apart the reports of one project and zone made at different
    // moments.
    return QStringLiteral("%1 mastergrid_%2_%3").arg(name, zone).arg(unixTime);
}

QString FormatConversionLine(int corner, const geo::RealPoint& source, const GridCorner& offsets,
                             const geo::RealPoint& target) {
    // The corner index starts at 0 and the label at 1. The line keeps its bare line feed and is
    // not encoded, unlike the output of the two file formats above.
    return QString::asprintf("'MG%d'\t%14.2f\t%14.2f\t0\t%8d\t%8d \t%14.2f\t%14.2f\n", corner + 1, source.x,
                             source.y, int(offsets.inline_), int(offsets.xline), target.x, target.y);
}

bool IntegerPartIsZero(const QString& text) {
    // 0.9 and -0.9 both count as zero, since trunc leaves 0 or -0 and the two compare equal. A
    // value that is not finite counts as zero too, the same rule as in rangeValue.
    const double value = std::trunc(app::LeadingNumber(text));
    return !std::isfinite(value) || value == 0.0;
}

} // namespace projects
