/*
 * Finds the points and line ends that fall inside a box and writes the text that describes each of
 * them. Hits walks the lists of a ViewState and returns a kind, a list position and a location per
 * match; Text uses the kind and position to go back to the same list and format the record. Where
 * NeedsDatabase is true, Text gives an empty string, and LineText, WellText or PoligonText builds
 * the text from the state plus fields the caller supplies. A hit holds a position and not the
 * record, so it is good only while the lists stay unchanged.
 */
#include "mapview/ObjectInfo.h"

#include "mapview/IlXlDensity.h"

namespace mapview {

namespace {

// Left and top count as inside, right and bottom do not, so boxes that share an edge never both
// claim a point. The box must have left < right and top < bottom as numbers: an empty box, or one
// with its top in the north, matches nothing.
bool inside(const MapRect& box, int x, int y) {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// Guards the references that records hold to other lists. The index is taken signed so that a
// negative one is refused before the unsigned comparison with the size.
template <typename List> bool validIndex(const List& list, std::int64_t i) {
    return i >= 0 && std::uint64_t(i) < list.size();
}

// Every point of a list inside the box, in list order.
template <typename List, typename PointOf>
void collect(std::vector<InfoHit>& hits, InfoKind kind, const List& list, const MapRect& box,
             PointOf pointOf) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const MapPoint p = pointOf(list[i]);
        // The hit keeps the position in the full list, not among the matches, because the text
        // methods subscript the same list with it.
        if (inside(box, p.x, p.y)) hits.push_back(InfoHit{kind, i, p});
    }
}

// Whole metres (or other units) of a stored value, truncated toward zero.
int divided(int value, int factor) {
    // With factor 100, 12399 gives 123 and -12399 gives -123; a factor of 0 leaves the stored
    // value as it is instead of dividing by zero.
    return factor != 0 ? value / factor : value;
}

// As divided, but the fraction is kept: 12350 with factor 100 gives 123.5.
double dividedReal(double value, int factor) {
    return factor != 0 ? value / factor : value;
}

// The line of an inline or crossline end answers only where the density rule draws it.
bool ilXlAnswers(const ViewState& s, const MapIlXlLine& r, bool isInline) {
    // The project index is checked here because the next line subscripts with it; a line whose
    // project can't be found gives no hit.
    if (r.draw != 1 || !validIndex(s.m_projects3D, r.project_index)) return false;
    return IlXlLineShown(s.m_projects3D[std::size_t(r.project_index)], r.lineNumber, isInline);
}

// The first line of a 2D SPS point's text: its project, or its acquired line when it has none.
QString sps2DName(const ViewState& s, const MapSpsPoint& p) {
    // A negative project index selects the acquired line. An index past the end of the projects
    // does not fall back to the line but gives an empty name.
    if (p.project_index >= 0)
        return validIndex(s.vP2DSPS, p.project_index) ? s.vP2DSPS[std::size_t(p.project_index)].project
                                                      : QString();
    return validIndex(s.vAL, p.line_index) ? s.vAL[std::size_t(p.line_index)].line : QString();
}

// The names are reached in two steps, from the point to its swath and from the swath to its
// project. If the swath is not found both names stay empty; if only the project is not found, the
// swath is still shown.
QString sps3DText(const ViewState& s, const MapSpsPoint& p, bool receiver) {
    QString project, swath;
    if (validIndex(s.m_swathes, p.line_index)) {
        const MapSwath& w = s.m_swathes[std::size_t(p.line_index)];
        swath = w.swath;
        if (validIndex(s.m_spsProjects3D, w.project_index))
            project = s.m_spsProjects3D[std::size_t(w.project_index)].project;
    }
    // Both formats are filled from one argument list, so they must keep the same conversions in
    // the same order; only the wording may differ.
    const char* format =
        receiver ? "%s\nsswath:\t\t%s\nreceiver line:\t%.2f\nreceiver point:\t%.2f\nindex:\t\t %d\npoint "
                   "code:\t%s\n\neasting:\t\t%.1f\nnorthing:\t\t%.1f\nelevation:\t\t%.1f"
                 : "%s\nswath:\t\t%s\nsource line:\t%.2f\nsource point:\t%.2f\nindex:\t\t%d\npoint "
                   "code:\t%s\n\neasting:\t\t%.1f\nnorthing:\t\t%.1f\nelevation:\t\t%.1f";
    // A factor of 0 is replaced by 1, which shows the stored value undivided. With factor 10 a
    // stored easting of 5000005 reads 500000.5.
    const float f = float(s.m_coordinateFactor != 0 ? s.m_coordinateFactor : 1);
    const float ef = float(s.m_elevationFactor != 0 ? s.m_elevationFactor : 1);
    // The UTF-8 temporaries live until the end of the full expression, so the pointers stay valid
    // while asprintf reads them; storing a constData() pointer in a variable first would leave it
    // dangling.
    return QString::asprintf(format, project.toUtf8().constData(), swath.toUtf8().constData(),
                             double(float(p.lineNumber) / 100.0f), double(float(p.pointNumber) / 100.0f),
                             p.pointIndex, p.point_code.toUtf8().constData(), double(float(p.easting) / f),
                             double(float(p.northing) / f), double(float(p.elevation) / ef));
}

// Unlike the 3D text, coordinates and elevation are shown as whole units, cut by divided, while
// the point number keeps two decimals: 12350 reads 123.50.
QString sps2DText(const ViewState& s, const MapSpsPoint& p, bool receiver) {
    const char* format =
        receiver ? "%s\nreceiver point: %.2f\nindex:\t %d\neasting:\t%d\nnorthing:\t%d\nelevation:\t%d"
                 : "%s\nsource point: %.2f\nindex:\t%d\neasting:\t%d\nnorthing:\t%d\nelevation:\t%d";
    return QString::asprintf(
        format, sps2DName(s, p).toUtf8().constData(), double(float(p.pointNumber) / 100.0f), p.pointIndex,
        divided(p.easting, s.m_coordinateFactor), divided(p.northing, s.m_coordinateFactor),
        divided(p.elevation, s.m_elevationFactor));
}

} // namespace

// The hits come grouped by kind in the order of the calls below, and in list order within a kind.
// The box must be in the stored units of the list it is tested against: point number across and
// elevation upwards for the elevation lists, easting and northing for the map lists.
std::vector<InfoHit> ObjectInfo::Hits(const ViewState& s, const MapRect& box) {
    std::vector<InfoHit> hits;
    collect(hits, InfoKind::ElevationReceiver, s.m_elevationReceivers, box, [](const ElevationPoint& p) {
        return MapPoint{p.pointNumber, p.elevation};
    });
    collect(hits, InfoKind::ElevationSource, s.m_elevationSources, box, [](const ElevationPoint& p) {
        return MapPoint{p.pointNumber, p.elevation};
    });
    collect(hits, InfoKind::SpreadReceiver, s.m_spreadReceivers, box, [](const SpreadReceiver& p) {
        return MapPoint{p.pointNumber, p.y};
    });
    // Of a run of sources with one FFID (several receiver lines of one shot) every other one is told.
    int lastFfid = 0;
    for (std::size_t i = 0; i < s.m_spreadSources.size(); ++i) {
        const SpreadSource& p = s.m_spreadSources[i];
        // Sources outside the box leave lastFfid alone, so a run is counted over the sources
        // inside the box only.
        if (!inside(box, p.sourcePoint, p.y)) continue;
        // Clearing lastFfid after a skip lets the next source of the same shot be told again:
        // FFIDs 7, 7, 7, 8 give hits for the first, the third and the fourth.
        if (p.ffid == lastFfid) {
            lastFfid = 0;
            continue;
        }
        lastFfid = p.ffid;
        hits.push_back(InfoHit{InfoKind::SpreadSource, i, MapPoint{p.sourcePoint, p.y}});
    }
    // Generic, so it serves each list whose records have an easting and a northing.
    const auto mapPoint = [](const auto& p) { return MapPoint{p.easting, p.northing}; };
    if (s.m_drawn2DLines) collect(hits, InfoKind::CdpPoint, s.vC, box, mapPoint);
    if (s.m_drawnWells) collect(hits, InfoKind::Well, s.m_wells, box, mapPoint);
    if (s.m_drawnUpholes) collect(hits, InfoKind::Uphole, s.m_upholes, box, mapPoint);
    // The flag beside each list picks the show switch, the density rule and the kind of hit, so it
    // must match its list.
    const std::pair<const DisplayList<MapIlXlLine>*, bool> ilXl[] = {{&s.m_inlines, true},
                                                                     {&s.m_xlines, false}};
    for (const auto& [list, isInline] : ilXl) {
        if (!(isInline ? s.m_showInlines : s.m_showXlines)) continue;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const MapIlXlLine& r = (*list)[i];
            if (inside(box, r.easting, r.northing) && ilXlAnswers(s, r, isInline))
                hits.push_back(InfoHit{isInline ? InfoKind::InlineEnd : InfoKind::XlineEnd, i,
                                       MapPoint{r.easting, r.northing}});
        }
    }
    if (s.m_drawnPoligons3D) collect(hits, InfoKind::PoligonPoint, s.m_poligonPoints, box, mapPoint);
    if (s.m_drawnReceivers2D) collect(hits, InfoKind::Receiver2D, s.vR2D, box, mapPoint);
    if (s.m_drawnSources2D) collect(hits, InfoKind::Source2D, s.vS2D, box, mapPoint);
    if (s.m_drawnReceivers3D) collect(hits, InfoKind::Receiver3D, s.m_receivers3D, box, mapPoint);
    if (s.m_drawnSources3D) collect(hits, InfoKind::Source3D, s.m_sources3D, box, mapPoint);
    return hits;
}

// These are the kinds for which Text has no text of its own; keep this in step with the last cases
// of its switch.
bool ObjectInfo::NeedsDatabase(InfoKind kind) {
    return kind == InfoKind::CdpPoint || kind == InfoKind::Well || kind == InfoKind::PoligonPoint;
}

// The index is used as it comes, without a check here, so the hit must come from Hits on the same,
// unchanged state.
QString ObjectInfo::Text(const ViewState& s, const InfoHit& hit) {
    const std::size_t i = hit.index;
    const int f = s.m_coordinateFactor;
    switch (hit.kind) {
    case InfoKind::ElevationReceiver: {
        const ElevationPoint& p = s.m_elevationReceivers[i];
        // The receiver number is divided as an integer, so 12399 reads 123, while the source text
        // below keeps the decimals. The elevation is divided by a fixed 10 and not by the state's
        // factor: 1234 reads 123.4.
        return QString::asprintf("receiver point:\t%d\nindex:\t\t%d\nelevation:\t\t%.1f", p.pointNumber / 100,
                                 p.pointIndex, double(float(p.elevation) / 10.0f));
    }
    case InfoKind::ElevationSource: {
        const ElevationPoint& p = s.m_elevationSources[i];
        return QString::asprintf("source point:\t%.2f\nindex:\t\t%d\nelevation:\t\t%.1f",
                                 double(float(p.pointNumber) / 100.0f), p.pointIndex,
                                 double(float(p.elevation) / 10.0f));
    }
    case InfoKind::SpreadReceiver: {
        const SpreadReceiver& p = s.m_spreadReceivers[i];
        // A receiver whose record index leads to no source is still described, with the values of
        // a default-constructed source.
        const SpreadSource source = validIndex(s.m_spreadSources, p.recordIndex)
                                        ? s.m_spreadSources[std::size_t(p.recordIndex)]
                                        : SpreadSource();
        return QString::asprintf("receiver point:\t%d\nsource point:\t%.2f\nffid:\t\t%d\nchannel#:\t\t%d",
                                 p.pointNumber / 100, double(float(source.sourcePoint) / 100.0f), source.ffid,
                                 p.channel);
    }
    case InfoKind::SpreadSource: {
        const SpreadSource& p = s.m_spreadSources[i];
        return QString::asprintf("source point:\t%.2f\nindex:\t\t%d\npoint code:\t%s\nffid:\t\t%d",
                                 double(float(p.sourcePoint) / 100.0f), p.pointIndex,
                                 p.pointCode.toUtf8().constData(), p.ffid);
    }
    case InfoKind::Uphole: {
        const MapUphole& u = s.m_upholes[i];
        return QString::asprintf("Uphole:\t%s\neasting:\t%d\nnorthing:\t%d\nyear:\t%s\ncomment:\t%s",
                                 u.uphole.toUtf8().constData(), divided(u.easting, f), divided(u.northing, f),
                                 u.year.toUtf8().constData(), u.comment.toUtf8().constData());
    }
    case InfoKind::InlineEnd: {
        const MapIlXlLine& r = s.m_inlines[i];
        return QString::asprintf("IL:\t%d\nE:\t%d\nN:\t%d", r.lineNumber, divided(r.easting, f),
                                 divided(r.northing, f));
    }
    case InfoKind::XlineEnd: {
        const MapIlXlLine& r = s.m_xlines[i];
        // The index shown is the position in the crossline list, not a stored field.
        return QString::asprintf("XL:\t%d\nE:\t%d\nN:\t%d\nconnect:\t%s\nindex:\t%d", r.lineNumber,
                                 divided(r.easting, f), divided(r.northing, f), r.connect ? "TRUE" : "FALSE",
                                 int(i));
    }
    case InfoKind::Receiver2D:
        return sps2DText(s, s.vR2D[i], true);
    case InfoKind::Source2D:
        return sps2DText(s, s.vS2D[i], false);
    case InfoKind::Receiver3D:
        return sps3DText(s, s.m_receivers3D[i], true);
    case InfoKind::Source3D:
        return sps3DText(s, s.m_sources3D[i], false);
    // Listed by name instead of under a default, so that a compiler that checks switches over
    // enums can point out a kind added later.
    case InfoKind::CdpPoint:
    case InfoKind::Well:
    case InfoKind::PoligonPoint:
        break;
    }
    return QString();
}

// The hit must be of kind CdpPoint: its index is applied to vC without a look at the kind. The
// point supplies the CDP number and position, the caller the rest.
QString ObjectInfo::LineText(const ViewState& s, const InfoHit& hit, const LineInfo& info) {
    const MapCdpPoint& p = s.vC[hit.index];
    const int f = s.m_coordinateFactor;
    return QString::asprintf("project:\t\t%s\nline:\t\t%s\ntype:\t\t%s\ndate:\t\t%s\nprojectnumber:\t%s\n"
                             "client:\t\t%s\nCDP:\t\t%d\neasting:\t\t%d\nnorthing:\t\t%d\nprojection:\t%s ",
                             info.project.toUtf8().constData(), info.line.toUtf8().constData(),
                             info.type.toUtf8().constData(), info.date.toUtf8().constData(),
                             info.projectnumber.toUtf8().constData(), info.client.toUtf8().constData(),
                             p.cdpnumber, divided(p.easting, f), divided(p.northing, f),
                             info.projection.toUtf8().constData());
}

// For hits of kind Well only. The name and position come from the state, the comment, VSP name and
// year from the caller.
QString ObjectInfo::WellText(const ViewState& s, const InfoHit& hit, const QString& comment,
                             const QString& vspName, const QString& year) {
    const MapWell& w = s.m_wells[hit.index];
    const int f = s.m_coordinateFactor;
    return QString::asprintf(
        "Well name:\t%s\nesting:\t\t%d\nnorthing:\t\t%d\ncomment:\t\t%s\n\nVSP name:\t%s\n"
        "Year:\t\t%s",
        w.well.toUtf8().constData(), divided(w.easting, f), divided(w.northing, f),
        comment.toUtf8().constData(), vspName.toUtf8().constData(), year.toUtf8().constData());
}

QString ObjectInfo::PoligonText(const ViewState& s, const InfoHit& hit, const PoligonInfo& info) {
    const MapPoligonPoint& p = s.m_poligonPoints[hit.index];
    const int f = s.m_coordinateFactor;
    QString bin, origo, ilEast, xlEast;
    // Without a grid the four strings stay empty, and their labels are still printed with nothing
    // after them.
    if (info.hasGrid) {
        // Bin sizes are held in hundredths, so 2500 by 1250 reads 25.00x12.50 meter.
        bin = QString::asprintf("%.2fx%.2f meter", info.ilBinSize / 100.0, info.xlBinSize / 100.0);
        origo =
            QString::asprintf("(%.2f,%.2f)", dividedReal(info.origoEast, f), dividedReal(info.origoNorth, f));
        // Held in millionths: 500000 reads 0.500000.
        ilEast = QString::asprintf("%.6f", info.ilEasting / 1000000.0);
        xlEast = QString::asprintf("%.6f", info.xlEasting / 1000000.0);
    }
    const QString inlines = QString::asprintf("%d-%d", info.minInline, info.maxInline);
    const QString xlines = QString::asprintf("%d-%d", info.minXline, info.maxXline);
    const QString point = QString::asprintf("IL= %d XL= %d", p.iline, p.xline);
    // The parts built above go in as strings, so the format has one fixed set of arguments with or
    // without a grid.
    return QString::asprintf(
        "\tPOLIGON POINT OF 3D PROJECT\n\nProject:\t\t%s\nClient:\t\t%s\nProcessing:\t%s\nInline:\t\t%s\n"
        "Xline:\t\t%s\nBin:\t\t%s\nOrigo:\t\t%s\nIL_east:\t\t%s\nXL_east:\t\t%s\nPoligon point:\t%s\n"
        "easting:\t\t%d\nnorthing:\t\t%d",
        info.project.toUtf8().constData(), info.client.toUtf8().constData(),
        info.processing.toUtf8().constData(), inlines.toUtf8().constData(), xlines.toUtf8().constData(),
        bin.toUtf8().constData(), origo.toUtf8().constData(), ilEast.toUtf8().constData(),
        xlEast.toUtf8().constData(), point.toUtf8().constData(), divided(p.easting, f),
        divided(p.northing, f));
}

} // namespace mapview
