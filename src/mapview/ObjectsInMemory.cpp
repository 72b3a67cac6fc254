/*
 * Turns the display lists of a ViewState into plain text tables and keeps the table that ties a
 * command id to its button, file name, title, content test and text function. A caller gets an
 * entry from Listings or Find, asks hasContent, calls text through the entry's pointer and names
 * the result with FileName. The text functions only read the state and keep nothing between calls,
 * so each call shows the lists as they are at that moment. Columns line up through printf widths
 * alone, so a header format and its row format have to be changed together.
 */
#include "mapview/ObjectsInMemory.h"

#include "platform/Strings.h"

#include <unordered_map>

namespace mapview {

namespace {

// The values go straight into a printf style call that converts nothing, so each argument must
// have exactly the type its format names: a 64-bit id goes through ll for %lld and a QString
// through U8 for %s. A wrong pair is undefined behaviour, and since the format is a parameter here
// the compiler may not notice it.
QString rowText(const char* format, auto... values) {
    return QString::asprintf(format, values...);
}

// Text arguments of the formats.
struct U8 {
    // Owns the UTF-8 bytes that c() points into. Used as a temporary inside a rowText call it
    // lives until the whole expression is done, when the text has already been copied; a pointer
    // from c() must not be kept longer than its U8.
    explicit U8(const QString& text) : bytes(text.toUtf8()) {}
    const char* c() const { return bytes.constData(); }
    QByteArray bytes;
};

// std::int64_t is long on some platforms and long long on others, while %lld wants long long on
// each of them.
long long ll(std::int64_t v) {
    return static_cast<long long>(v);
}

// Takes the list itself because capacity and max_size depend on its type and allocator, not only
// on its entries.
template <class List> QString sizeBlock(const List& list) {
    return ObjectsInMemory::SizeBlock(list.size(), list.capacity(), list.max_size());
}

// Brings a stored coordinate to the unit that is printed. With a factor of 100 the stored 12345678
// becomes 123456.78; a factor of 0 counts as 1, so the value comes out undivided instead of as
// infinity.
double perFactor(const ViewState& s, std::int64_t v) {
    return double(v) / (s.m_coordinateFactor != 0 ? s.m_coordinateFactor : 1);
}

// One table for the 2D receivers and the 2D sources, which share the point type. Line and point
// numbers are stored times 100 and divided as integers, so 10150 prints as 101 and the fraction is
// dropped; sps3DPoints prints the same number as 101.50.
QString spsPoints(const ViewState& s, const DisplayList<MapSpsPoint>& points) {
    QString out = sizeBlock(points);
    out += rowText("%4s%12s%12s%12s%12s%12s%12s%12s\n", "", "project_index", "line_index", "line#", "point#",
                   "easting", "northing", "point_code");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const MapSpsPoint& p = points[i];
        out += rowText("%4d.%12d%12d%12d%12d%12.2f%12.2f%12s\n", int(i), p.project_index, p.line_index,
                       p.lineNumber / 100, p.pointNumber / 100, perFactor(s, p.easting),
                       perFactor(s, p.northing), U8(p.point_code).c());
    }
    return out;
}

// The project column is optional, and header and row each need both forms: printf takes its
// arguments by position, so a column missing from one format but not from the argument list would
// shift the values after it. The swath column shows line_index.
QString sps3DPoints(const ViewState& s, const DisplayList<MapSpsPoint>& points, bool withProject) {
    QString out;
    if (withProject)
        out += rowText("%6s%15s%6s%10s%10s%2s%12s%12s\n", "", "project_index", "swath", "line", "point", "x",
                       "easting", "northing");
    else
        out +=
            rowText("%6s%6s%10s%10s%2s%12s%12s\n", "", "swath", "line", "point", "x", "easting", "northing");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const MapSpsPoint& p = points[i];
        if (withProject)
            out += rowText("%5d.%15d%6d%10.2f%10.2f%2d%12.2f%12.2f\n", int(i), p.project_index, p.line_index,
                           p.lineNumber / 100.0, p.pointNumber / 100.0, p.pointIndex, perFactor(s, p.easting),
                           perFactor(s, p.northing));
        else
            out += rowText("%5d.%6d%10.2f%10.2f%2d%12.2f%12.2f\n", int(i), p.line_index, p.lineNumber / 100.0,
                           p.pointNumber / 100.0, p.pointIndex, perFactor(s, p.easting),
                           perFactor(s, p.northing));
    }
    return out;
}

// Serves inlines and xlines alike: first heads the line's own number and second heads other, the
// number in the crossing direction, so the caller swaps the two headings. Rows count from 1 here,
// so row 1 is lines[0].
QString ilXlLines(const ViewState& s, const DisplayList<MapIlXlLine>& lines, const char* first,
                  const char* second) {
    QString out = rowText("%6s%14s%7s%7s%11s%11s%6s%8s%8s\n", "", "project_index", first, second, "easting",
                          "northing", "draw", "connect", "layer");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const MapIlXlLine& l = lines[i];
        out += rowText("%5d.%14d%7d%8.2f%11.2f%11.2f%6d%8d%8d\n", int(i + 1), l.project_index, l.lineNumber,
                       double(l.other), perFactor(s, l.easting), perFactor(s, l.northing), int(l.draw),
                       int(l.connect), l.layer);
    }
    return out;
}

// The tests from here on fill hasContent in kListings. Each looks at one list, though its listing
// may print several: Vectors2D also prints vP2D and vC, but projects without a line in vL do not
// make it available.
bool hasLines(const ViewState& s) {
    return !s.vL.empty();
}
bool hasSpsLines(const ViewState& s) {
    return !s.vAL.empty();
}
// Asks for cloud points only. CdpCloud prints vAL as well, but lines alone do not count as
// content.
bool hasCloud(const ViewState& s) {
    return !s.vector_cloud.empty();
}
// Looks at the projects and not at the points, so a project without envelope points still has a
// listing, with an empty second table.
bool hasEnvelopes2D(const ViewState& s) {
    return !s.m_envelopeProjects2D.empty();
}
bool hasProjects3D(const ViewState& s) {
    return !s.m_projects3D.empty();
}
bool hasSpsProjects3D(const ViewState& s) {
    return !s.m_spsProjects3D.empty();
}
bool hasEnvelopes3D(const ViewState& s) {
    return !s.m_envelopeProjects3D.empty();
}
// Shared by Wells and WellsInFrame without looking at inFrame, so one of the two can pass this
// test and still print only its headings, when all wells belong to the other.
bool hasWells(const ViewState& s) {
    return !s.m_wells.empty();
}
bool hasBorder(const ViewState& s) {
    return !s.m_borderPoints.empty();
}
bool hasPermits(const ViewState& s) {
    return !s.m_permits.empty();
}

// The fields follow the order of ObjectsInMemoryListing, as they are filled by position. Command
// ids must stay unique, because Find stops at the first match. The table has static storage, so
// spans and pointers into it stay valid for the whole run.
constexpr ObjectsInMemoryListing kListings[] = {
    {33748, "2DCDP", "vectors2D_%1.txt", "2D CDP vectors", hasLines, ObjectsInMemory::Vectors2D, true},
    {33745, "2DSPS", "vectors2DSPS_%1.txt", "2D sps vectors", hasSpsLines, ObjectsInMemory::Vectors2DSps,
     true},
    {33671, "2DCDP cloud", "CDP_cloud_%1.txt", "CDP cloud vector", hasCloud, ObjectsInMemory::CdpCloud, true},
    {33754, "2DCDP envelop", "spsenvelop2D_%1.txt", "2D SPS ENVELOPES", hasEnvelopes2D,
     ObjectsInMemory::Envelopes2D, true},
    {33749, "3DPoligons", "poligon3D_%1.text", "3D poligons", hasProjects3D, ObjectsInMemory::Poligons3D,
     true},
    {33750, "3DSPS", "sps3D_%1.txt", "3D SPS", hasSpsProjects3D, ObjectsInMemory::Sps3D, true},
    {33552, "3DSPS envelope", "SPSENVELOPE3D", "3D SPS ENVELOPES", hasEnvelopes3D,
     ObjectsInMemory::Envelopes3D, true},
    {33484, "Wells", "wells_%1.txt", "wells vector", hasWells, ObjectsInMemory::Wells, true},
    {33677, "Wells in frame", "wells in frame_%1.txt", "wells in frame vector", hasWells,
     ObjectsInMemory::WellsInFrame, true},
    {33332, "Border", "border_%1.txt", "border", hasBorder, ObjectsInMemory::Border, true},
    {34378, "Permits", "permits_%1.txt", "permits", hasPermits, ObjectsInMemory::Permits, false},
};

} // namespace

// A view of the static table in its written order; nothing is copied and the caller has nothing to
// free.
std::span<const ObjectsInMemoryListing> ObjectsInMemory::Listings() {
    return kListings;
}

// Walks the few entries in order and returns a pointer into the table, or null for an id that is
// not listed, so the result needs a check before use.
const ObjectsInMemoryListing* ObjectsInMemory::Find(int commandId) {
    for (const ObjectsInMemoryListing& l : kListings)
        if (l.commandId == commandId) return &l;
    return nullptr;
}

// With now = 1000, "border_%1.txt" becomes "border_1000.txt". A name without the place marker is
// returned unchanged, since arg would have nothing to replace and would log a warning; such a
// listing has the same file name every time.
QString ObjectsInMemory::FileName(const ObjectsInMemoryListing& listing, long long now) {
    const QString name = QString::fromLatin1(listing.fileName);
    return name.contains(QLatin1String("%1")) ? name.arg(now) : name;
}

// Works on plain numbers, so it does not depend on a list type; sizeBlock is the way in for a
// whole list. The third line ends with an empty one that sets the block off from the table below.
QString ObjectsInMemory::SizeBlock(std::size_t size, std::size_t capacity, std::size_t maxSize) {
    // Returns the U8 by value so that its bytes live until rowText has read them. Counts above
    // INT64_MAX are capped first, because converted to a signed type they would turn negative.
    const auto thousands = [](std::size_t v) {
        return U8(FormatThousands(v > std::size_t(INT64_MAX) ? INT64_MAX : std::int64_t(v)));
    };
    return rowText("size:\t\t%14s\n", thousands(size).c()) +
           rowText("capacity:\t%14s\n", thousands(capacity).c()) +
           rowText("max_size:\t%14s\n\n", thousands(maxSize).c());
}

// Prints projects, lines and CDP points one after the other, each with its size block. Row numbers
// start at 0, so they equal the entry's place in its vector.
QString ObjectsInMemory::Vectors2D(const ViewState& s) {
    QString out = QStringLiteral("vP2D\n") + sizeBlock(s.vP2D);
    out += rowText("%12s%51s%14s%6s%6s%6s\n", "project", "project_id", "projectnumber", "layer", "draw",
                   "frame");
    for (std::size_t i = 0; i < s.vP2D.size(); ++i) {
        const MapProject2D& p = s.vP2D[i];
        out += rowText("%3d.%-51s%8lld%14d%6d%6d%6d\n", int(i), U8(p.project).c(), ll(p.project_id),
                       p.projectnumber, p.layer, p.draw, p.frame);
    }
    out += QStringLiteral("\n\nvL\n") + sizeBlock(s.vL);
    out += rowText("%13s%20s%14s%11s%6s%6s%9s%6s%6s\n", "linename", "line_id", "vP2D_index", "project_id",
                   "draw", "type", "assigned", "layer", "frame");
    for (std::size_t i = 0; i < s.vL.size(); ++i) {
        const MapLine2D& l = s.vL[i];
        out +=
            rowText("%3d. %-21s%7lld%14d%11lld%6d%6d%9d%6d%6d\n", int(i), U8(l.linename).c(), ll(l.line_id),
                    l.vP2D_index, ll(l.project_id), int(l.draw), l.type, int(l.assigned), l.layer, l.frame);
    }
    out += QStringLiteral("\n\nvC\n") + sizeBlock(s.vC);
    out += rowText("%12s%13s%13s%10s%5s\n", "cdpnumber", "easting", "northing", "vL_index", "type");
    for (std::size_t i = 0; i < s.vC.size(); ++i) {
        const MapCdpPoint& c = s.vC[i];
        // Sets an empty line between neighbouring points of different lines. The check on i keeps
        // the gap off the top and protects the look back at i - 1. The points are not sorted here,
        // so a line whose points are scattered shows up as several groups.
        if (i > 0 && s.vC[i - 1].vL_index != c.vL_index) out += QLatin1Char('\n');
        // These coordinates are printed as the stored integers, without perFactor, so the figures
        // are what the list really holds.
        out += rowText("%3d.%8d%13d%13d%10d%5d\n", int(i), c.cdpnumber, c.easting, c.northing, c.vL_index,
                       c.type);
    }
    return out;
}

// Projects and lines are numbered from 1 in this listing, so row 3 is vP2DSPS[2], while the two
// point tables come from spsPoints and count from 0.
QString ObjectsInMemory::Vectors2DSps(const ViewState& s) {
    QString out = QStringLiteral("vP2DSPS\n") + sizeBlock(s.vP2DSPS);
    out += rowText("%12s%42s%15s%9s\n", "project", "project_id", "projectnumber", "draw");
    for (std::size_t i = 0; i < s.vP2DSPS.size(); ++i) {
        const MapSpsProject2D& p = s.vP2DSPS[i];
        out += rowText("%3d. %-30s%12lld%16d%11d\n", int(i + 1), U8(p.project).c(), ll(p.project_id),
                       p.projectnumber, p.draw);
    }
    out += QStringLiteral("\n\nvAL\n") + sizeBlock(s.vAL);
    out += rowText("%-35s%9s%12s%15s%7s\n", "line", "line_id", "project_id", "project_index", "draw");
    for (std::size_t i = 0; i < s.vAL.size(); ++i) {
        const MapSpsLine2D& l = s.vAL[i];
        out += rowText("%3d. %-30s%8lld%10lld%10d%14d\n", int(i + 1), U8(l.line).c(), ll(l.line_id),
                       ll(l.project_id), l.project_index, l.draw);
    }
    out += QStringLiteral("\n\nvR2D\n") + spsPoints(s, s.vR2D);
    out += QStringLiteral("\n\nvS2D\n") + spsPoints(s, s.vS2D);
    return out;
}

// The line table reads the same vAL as Vectors2DSps but numbers it from 0. Only vAL gets a size
// block; the cloud points follow under their heading alone.
QString ObjectsInMemory::CdpCloud(const ViewState& s) {
    QString out = QStringLiteral("vAL vector\n") + sizeBlock(s.vAL);
    out += rowText("%5s%-20s%8s%6s\n", "", "line", "line_id", "draw");
    for (std::size_t i = 0; i < s.vAL.size(); ++i) {
        const MapSpsLine2D& l = s.vAL[i];
        out += rowText("%3d. %-20s%8lld%6d\n", int(i), U8(l.line).c(), ll(l.line_id), l.draw);
    }
    out += QStringLiteral("\n\nvector_cloud\n\n");
    out += rowText("%7s%10s%12s%12s\n\n", "", "project_index", "easting", "northing");
    for (std::size_t i = 0; i < s.vector_cloud.size(); ++i) {
        const MapCloudPoint& p = s.vector_cloud[i];
        out += rowText("%5d. %10d%12.2f%12.2f\n", int(i), p.project_index, perFactor(s, p.easting),
                       perFactor(s, p.northing));
    }
    return out;
}

// Two tables, projects and then envelope points. Empty lists are no special case: the headings
// stay and the loops print nothing.
QString ObjectsInMemory::Envelopes2D(const ViewState& s) {
    QString out = QStringLiteral("SPS 2D PROJECTS\n\n");
    out += rowText("%5s%-20s%11s%11s%5s\n", "", "project", "projnumber", "project_id", "draw");
    for (std::size_t i = 0; i < s.m_envelopeProjects2D.size(); ++i) {
        const MapEnvelopeProject2D& p = s.m_envelopeProjects2D[i];
        out += rowText("%3d. %-20s%11d%11lld%5d\n", int(i), U8(p.project).c(), p.projnumber, ll(p.project_id),
                       p.draw);
    }
    out += QStringLiteral("\n\n2D SPS ENVELOPES\n\n");
    out += rowText("%6s%12s%12s%12s%5s\n", "", "vAP2D_index", "easting", "northing", "draw");
    for (std::size_t i = 0; i < s.m_envelopePoints2D.size(); ++i) {
        const MapEnvelopePoint2D& p = s.m_envelopePoints2D[i];
        out += rowText("%4d. %12d%12.2f%12.2f%5d\n", int(i), p.vAP2D_index, perFactor(s, p.easting),
                       perFactor(s, p.northing), p.draw);
    }
    return out;
}

// Projects and outline points are printed even when empty, inlines and xlines only when there are
// some.
QString ObjectsInMemory::Poligons3D(const ViewState& s) {
    QString out = QStringLiteral("3D PROJECTS\n\n");
    out += rowText("%5s%-30s%11s%14s%10s%10s%12s%13s%10s%10s%6s%6s%6s%6s%11s%6s%6s%10s%9s%9s%9s\n", "",
                   "project", "project_id", "projectnumber", "ilbinsize", "xlbinsize", "origo_east",
                   "origo_north", "ileasting", "xleasting", "minil", "maxil", "minxl", "maxxl", "#ofppoints",
                   "index", "draw", "ilxl_step", "extra_il", "extra_xl", "layer");
    for (std::size_t i = 0; i < s.m_projects3D.size(); ++i) {
        const MapProject3D& p = s.m_projects3D[i];
        // Bin sizes are stored times 100, so 2500 prints as 25.00. The origin is divided here and
        // not through perFactor, whose integer parameter would cut off a fraction before the
        // division; a factor of 0 again counts as 1.
        out += rowText(
            "%3d. %-30s%11lld%14s%10.2f%10.2f%12.2f%13.2f%10.6f%10.6f%6d%6d%6d%6d%11d%6d%6d%10d%9d%9d%9d\n",
            int(i), U8(p.project).c(), ll(p.project_id), U8(p.projectnumber).c(), p.ilbinsize / 100.0,
            p.xlbinsize / 100.0, p.origo_east / (s.m_coordinateFactor ? s.m_coordinateFactor : 1),
            p.origo_north / (s.m_coordinateFactor ? s.m_coordinateFactor : 1), p.ileasting, p.xleasting,
            p.minil, p.maxil, p.minxl, p.maxxl, p.pointCount, p.index, p.draw, p.ilxl_step, p.extra_il,
            p.extra_xl, p.layer);
    }
    out += QStringLiteral("\n\nPOLIGON CDPPOINTS\n\n");
    out += rowText("%6s%5s%14s%6s%6s%11s%11s%6s%8s\n", "", "", "project_index", "iline", "xline", "easting",
                   "northing", "extra", "connect");
    // Counts the points inside the current project, next to the running number over the whole
    // list.
    int within = 0;
    for (std::size_t i = 0; i < s.m_poligonPoints.size(); ++i) {
        const MapPoligonPoint& p = s.m_poligonPoints[i];
        if (i > 0 && s.m_poligonPoints[i - 1].project_index != p.project_index) {
            out += QLatin1Char('\n');
            within = 0;
        }
        out += rowText("%5d.%4d.%14d%6d%6d%11.2f%11.2f%6d%8d\n", int(i), ++within, p.project_index, p.iline,
                       p.xline, p.easting / 100.0, p.northing / 100.0, int(p.extra), int(p.connect));
    }
    // The section goes with its heading when the list is empty. IL comes first here and XL first
    // in the call below, matching which number is the line's own.
    if (!s.m_inlines.empty())
        out += QStringLiteral("\n\nINLINES\n\n") + ilXlLines(s, s.m_inlines, "IL", "XL");
    if (!s.m_xlines.empty()) out += QStringLiteral("\n\nXLINES\n\n") + ilXlLines(s, s.m_xlines, "XL", "IL");
    return out;
}

// Goes from projects to swathes, receivers and sources. Receivers are printed with their project
// index and sources without, which is the last argument of sps3DPoints.
QString ObjectsInMemory::Sps3D(const ViewState& s) {
    QString out = QStringLiteral("3D SPS PROJECTS\n\n");
    out += rowText("%4s%-30s%11s%6s\n", "", "project", "project_id", "draw");
    for (std::size_t i = 0; i < s.m_spsProjects3D.size(); ++i) {
        const MapSpsProject3D& p = s.m_spsProjects3D[i];
        out += rowText("%2d. %-30s%11lld%6d \n", int(i), U8(p.project).c(), ll(p.project_id), p.draw);
    }
    out += QStringLiteral("\n\nSWATHES\n\n");
    out += rowText("%3s%10s%10s%7s%7s\n", "", "project_index", "swath_id", "swath", "draw");
    for (std::size_t i = 0; i < s.m_swathes.size(); ++i) {
        const MapSwath& w = s.m_swathes[i];
        // swath_id and swath are text in this list, unlike the numeric ids elsewhere, hence U8 and
        // %s.
        out += rowText("%2d.%10d%10s%7s%7d\n", int(i), w.project_index, U8(w.swath_id).c(), U8(w.swath).c(),
                       w.draw);
    }
    out += QStringLiteral("\n\nRECEIVER CDPPOINTS\n\n") + sps3DPoints(s, s.m_receivers3D, true);
    out += QStringLiteral("\n\nSOURCE CDPPOINTS\n\n") + sps3DPoints(s, s.m_sources3D, false);
    // The relation records held for the CDP cloud, when there are any.
    if (!s.m_relations2D.empty()) {
        out += QStringLiteral(
            "\n\nRELATIONS\n\n"
            "swath sline         spoint    sx         rline      rpoint1       rpoint2 rindex\n");
        // Relation rows count from 1, while the tables above them count from 0.
        for (std::size_t i = 0; i < s.m_relations2D.size(); ++i) {
            const MapRelation& r = s.m_relations2D[i];
            out += rowText("%5d. %5lld %10d %10d %1d       %10d %10d %10d %1d  %10d\n", int(i + 1),
                           ll(r.lineIdLess1), r.sourceLine, r.sourcePoint, r.sourceIndex, r.receiverLine,
                           r.firstReceiver, r.lastReceiver, r.receiverIndex, r.receiverPoints);
        }
    }
    return out;
}

// Uses the same project type as Sps3D but a list of its own, so the two listings can show
// different projects.
QString ObjectsInMemory::Envelopes3D(const ViewState& s) {
    QString out = QStringLiteral("3D PROJECTS\n\n");
    out += rowText("%5s,%-30s%10s%6s\n", "", "project", "project_id", "draw");
    for (std::size_t i = 0; i < s.m_envelopeProjects3D.size(); ++i) {
        const MapSpsProject3D& p = s.m_envelopeProjects3D[i];
        out += rowText("%3d. %-30s%10lld%6d \n", int(i), U8(p.project).c(), ll(p.project_id), p.draw);
    }
    out += QStringLiteral("\n\n3D SPS ENVELOPES\n\n");
    out += rowText("%7s%10s%13s%13s\n", "", "project_index", "easting", "northing");
    for (std::size_t i = 0; i < s.m_envelopePoints3D.size(); ++i) {
        const MapEnvelopePoint3D& p = s.m_envelopePoints3D[i];
        out += rowText("%5d. %10d%13.2f%13.2f\n", int(i), p.project_index, perFactor(s, p.easting),
                       perFactor(s, p.northing));
    }
    return out;
}

// Lists the wells outside the frame, each followed by its VSP points.
QString ObjectsInMemory::Wells(const ViewState& s) {
    QString out = QStringLiteral("WELLS\n\n");
    out += rowText("%6s %-15s%8s%7s%12s%12s%12s%12s%6s%6s\n", "", "well", "well_id", "vsp_id", "easting",
                   "northing", "e_bottom", "n_bottom", "draw", "layer");
    for (std::size_t i = 0; i < s.m_wells.size(); ++i) {
        const MapWell& w = s.m_wells[i];
        // Skipped wells still use up their number: the printed number is the index in m_wells, so
        // gaps show where in-frame wells stand.
        if (w.inFrame) continue;
        out += rowText("%5d. %-15s%8lld%7lld%12.1f%12.1f%12.1f%12.1f%6d%6d\n", int(i), U8(w.well).c(),
                       ll(w.well_id), ll(w.vsp_id), perFactor(s, w.easting), perFactor(s, w.northing),
                       perFactor(s, w.e_bottom), perFactor(s, w.n_bottom), w.draw, w.layer);
        // Searches the whole point list for each printed well, so the points need no order, at a
        // cost of wells times points. wellIndex is compared with the index in m_wells, not with a
        // count of printed rows; points of in-frame wells do not appear.
        for (const MapVspPoint& v : s.m_vspPoints)
            if (v.wellIndex == int(i))
                out += rowText("%5d. %5lld. %35.1f%12.1f\n", v.wellIndex, ll(v.vsp_id),
                               perFactor(s, v.easting), perFactor(s, v.northing));
    }
    return out;
}

// The counterpart of Wells for the entries that one skips. The number is the index plus 1, so
// m_wells[4] shows as 5.
QString ObjectsInMemory::WellsInFrame(const ViewState& s) {
    QString out = QStringLiteral("WELLS IN FRAME\n\n");
    out += rowText("%6s %-15s%8s%7s%12s%12s%6s\n", "", "well", "well_id", "vsp_id", "easting", "northing",
                   "draw");
    for (std::size_t i = 0; i < s.m_wells.size(); ++i) {
        const MapWell& w = s.m_wells[i];
        if (!w.inFrame) continue;
        out += rowText("%5d. %-15s%8lld%7lld%12.2f%12.2f%6d\n", int(i + 1), U8(w.well).c(), ll(w.well_id),
                       ll(w.vsp_id), perFactor(s, w.easting), perFactor(s, w.northing), w.draw);
    }
    return out;
}

QString ObjectsInMemory::Border(const ViewState& s) {
    QString out = rowText("%14s%14s%14s%14s\n", "interval_id", "ident", "easting", "northing");
    // The value passes through float before printing and so shows single precision: a stored
    // 654321037 with factor 100 is 6543210.37 but prints as 6543210.50, because floats of that
    // size lie 0.5 apart.
    for (const MapOutlinePoint& p : s.m_borderPoints)
        out += rowText("%14d%14d%14.2f%14.2f\n", p.interval_id, p.ident,
                       double(float(perFactor(s, p.easting))), double(float(perFactor(s, p.northing))));
    return out;
}

QString ObjectsInMemory::Permits(const ViewState& s) {
    QString out = rowText("%-30s %8s %8s %8s\n", "permit", "permit_id", "layer", "draw");
    // Maps a permit id to its row, so that each point finds its permit without a search through
    // the list. emplace leaves an existing key alone, so with a repeated id the first row counts.
    std::unordered_map<RowId, int> indexOf;
    for (std::size_t i = 0; i < s.m_permits.size(); ++i) {
        const MapPermit& p = s.m_permits[i];
        indexOf.emplace(p.permit_id, int(i));
        out += rowText("%-30s %8lld %8d %8d\n", U8(p.permit).c(), ll(p.permit_id), p.layer, p.draw);
    }
    out += rowText("%-8s %15s %15s\n", "index", "easting", "northing");
    for (const MapPermitPoint& p : s.m_permitPoints) {
        // With permits 7 and 9 a point of permit 9 prints index 1, and a point of permit 5, which
        // is not listed, prints -1 instead of being dropped. Coordinates are the stored integers.
        const auto it = indexOf.find(p.permit_id);
        out += rowText("%8d %15d %15d\n", it == indexOf.end() ? -1 : it->second, p.easting, p.northing);
    }
    return out;
}

} // namespace mapview
