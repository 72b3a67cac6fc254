#pragma once

#include "geo/GeoTypes.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QIODevice;

namespace projects {

// The bin grid of a 3D project as the editor's six fields hold it (metres and radians).
struct GridNumbers {
    double ilAngle = 0.0;
    double xlAngle = 0.0;
    double origoEasting = 0.0;
    double origoNorthing = 0.0;
    double ilBinSize = 0.0;
    double xlBinSize = 0.0;
};

// The texts a LIBRI GR file gives for the editor's grid fields. A field the file does not name (a first
// line of two AZX items, say) stays unset and keeps its value in the editor.
struct LibriGrValues {
    std::optional<QString> ilAngle;
    std::optional<QString> xlAngle;
    std::optional<QString> origoEasting;
    std::optional<QString> origoNorthing;
    std::optional<QString> ilBinSize;
    std::optional<QString> xlBinSize;
};

// The text a LIBRI GR file chooser shows about the format.
QString LibriGrDescription();

// Reads a LIBRI GR bin-grid card: exactly three lines, each two comma-separated items (empty items
// dropped) whose markers give the values: AZX and AZY (in either order), XOR and YOR (in either order),
// DCDP then DLINE. The whole file is checked before anything is returned; a refusal gives the message.
platform::Result<LibriGrValues> ReadLibriGr(QByteArrayView bytes);
// The same from a file; an unreadable file gives "%s file open error!\n%s".
platform::Result<LibriGrValues> ReadLibriGrFile(const QString& path);

// The three lines of a LIBRI GR card, Windows-1250 with CR LF.
QByteArray FormatLibriGr(const GridNumbers& grid);
bool WriteLibriGr(QIODevice& out, const GridNumbers& grid);

// "%s_LIBRI_GR.lgr" of the project name made a plain file name.
QString LibriGrFileName(const QString& project);

// The four corners of a master grid, P1 to P4, and which of them a file named.
struct MasterGridPoints {
    std::array<geo::RealPoint, 4> corners;
    std::array<bool, 4> named{};
    // Lines that named a corner, a corner named twice counted twice.
    int pointLines = 0;
    // A corner whose coordinates are not wholly numbers refuses the file: the line and the field.
    QString refusal;
};

// The text a master grid file chooser shows about the format.
QString MasterGridDescription();

// Reads the point lines of a master grid file: lines trimmed, empty and '*' lines skipped, tabs as blanks,
// at least three columns; the first column names the corner by the first of '1', '2', '3', '4' it holds,
// the second and third are easting and northing, each wholly a number (else refusal names the line and the
// field, and the file is refused). A later line naming the same corner replaces it.
MasterGridPoints ReadMasterGrid(QByteArrayView bytes);
platform::Result<MasterGridPoints> ReadMasterGridFile(const QString& path);

// The four "'MG1'\t%14.2f\t%14.2f" lines, Windows-1250 with CR LF.
QByteArray FormatMasterGrid(const std::array<geo::RealPoint, 4>& corners);
bool WriteMasterGrid(QIODevice& out, const std::array<geo::RealPoint, 4>& corners);

// "%s_master_grid.txt" of the project name made a plain file name.
QString MasterGridFileName(const QString& project);

// The inline and xline offsets of the corners P1 to P4 from the poligon's ranges (empty texts count 0):
// P1 the origin, xlines increase P1->P2, inlines P1->P3.
struct GridCorner {
    std::int32_t inline_ = 0;
    std::int32_t xline = 0;
};
std::array<GridCorner, 4> GridCorners(const QString& minInline, const QString& maxInline,
                                      const QString& minXline, const QString& maxXline);

// The easting and northing of the corners on a grid.
std::array<geo::RealPoint, 4> CornerPoints(const std::array<GridCorner, 4>& corners,
                                           const geo::BinGrid& grid);

// The direction from one point to another, counter-clockwise from east, from 0 up to 6.283185307.
double GridAngle(const geo::RealPoint& from, const geo::RealPoint& to);

// "The inline or xline range of the poligon is 0, the master grid can not be <done>!" when either range of
// the corners is 0 (no poligon, or a poligon of one inline or xline), else empty.
QString NoRangeRefusal(const std::array<GridCorner, 4>& corners, const QString& done);

// Why no direction follows from P1 to P2 (the inline direction, P2 one in-line bin away per xline) or to P3
// (the xline direction, one xline bin per inline): the corner is P1 itself, or nearer to it than one bin
// less the centimetres a master grid file rounds to. The message ends "the master grid can not be <done>!";
// empty when both directions follow.
QString NoDirectionRefusal(const std::array<geo::RealPoint, 4>& corners, double ilBinSize, double xlBinSize,
                           const QString& done);

// "%s mastergrid_%s_%I64d" of the project name ('/' as '_'), the target zone and the Unix time.
QString ConversionReportName(const QString& project, const QString& zone, std::int64_t unixTime);

// One corner's line of the conversion report, "\n" ended: label, source point, '0', the offsets, the
// converted point.
QString FormatConversionLine(int corner, const geo::RealPoint& source, const GridCorner& offsets,
                             const geo::RealPoint& target);

// The integer part of a field's number is 0 (an empty or non-numeric field included).
bool IntegerPartIsZero(const QString& text);

} // namespace projects
