// The Grid popup of the 3D project editor: the bin grid read from LIBRI GR and master grid files, converted
// between the French Lambert zones, and written back out.
#include "projects/EditProject3D.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "controls/ReplaceQuestion.h"
#include "controls/ReportFile.h"
#include "controls/SelectTxtFile.h"
#include "db/SqliteDBRecordSet.h"
#include "geo/Convert.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"
#include "projects/GridFiles.h"
#include "projects/ProjectValues.h"
#include "reference/SelectProjection.h"

#include <QDir>

#include <functional>
#include <optional>

using platform::ui;

namespace {

projects::GridNumbers numbersOf(const CEditProject3D& d) {
    const geo::BinGrid grid = d.binGrid();
    return {grid.ilAngle,        grid.xlAngle,   grid.originEasting,
            grid.originNorthing, grid.ilBinSize, grid.xlBinSize};
}

bool origoDefined(const CEditProject3D& d) {
    if (projects::IntegerPartIsZero(d.m_origoEasting) || projects::IntegerPartIsZero(d.m_origoNorthing)) {
        ui().messageBox(QStringLiteral("Origo is not defined!"));
        return false;
    }
    return true;
}

// Writes a data file of the working directory whole, its bytes made once it is open, and shows it. A file
// of that name is replaced only on Yes; a file that cannot be written is named with the system's reason,
// and the file that stood there stays as it was.
void writeDataFile(CzelmorApp& app, const QString& fileName, const std::function<QByteArray()>& bytes) {
    const QString path = QDir(app.m_workingDirectory).filePath(fileName);
    if (!controls::MayReplace(path)) return;
    platform::WholeFile file(path);
    if (!file.open()) {
        ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(path, file.reason()));
        return;
    }
    file.write(bytes());
    if (!file.commit()) {
        ui().messageBox(QStringLiteral("%1 file write error!\n%2").arg(path, file.reason()));
        return;
    }
    controls::ShowListing(app, fileName);
}

// The corners of the poligon's ranges on the held grid; none, after saying why, when no inline or xline
// direction would follow from them (the master grid could not be read back).
std::optional<std::array<geo::RealPoint, 4>>
directedCorners(const std::array<projects::GridCorner, 4>& corners, const geo::BinGrid& grid,
                const QString& done) {
    QString refusal = projects::NoRangeRefusal(corners, done);
    const std::array<geo::RealPoint, 4> points = projects::CornerPoints(corners, grid);
    if (refusal.isEmpty())
        refusal = projects::NoDirectionRefusal(points, grid.ilBinSize, grid.xlBinSize, done);
    if (!refusal.isEmpty()) {
        ui().messageBox(refusal);
        return std::nullopt;
    }
    return points;
}

} // namespace

void CEditProject3D::wireGridCommands() {
    setCommandHandler(ID_READ_LIBRI_GR, [this] { OnReadLibriGr(); });
    setCommandHandler(ID_READ_MASTER_GRID, [this] { OnReadMasterGrid(); });
    setCommandHandler(ID_CONVERT_ORIGO, [this] { OnConvertOrigo(); });
    setCommandHandler(ID_CONVERT_MASTER_GRID, [this] { OnConvertMasterGrid(); });
    setCommandHandler(ID_CREATE_LIBRI_GR, [this] { OnCreateLibriGr(); });
    setCommandHandler(ID_CREATE_MASTER_GRID, [this] { OnCreateMasterGrid(); });
}

bool CEditProject3D::takeGrid(bool computeArea) {
    UpdateAngleCheck();
    m_gridDefined = 1;
    updateSpsPopup(false);
    if (computeArea) {
        ComputePoligonArea();
        UpdateAngleCheck();
    }
    UpdateData(false);
    return SaveGrid() != 0;
}

// Reading ---------------------------------------------------------------------------------------------

void CEditProject3D::OnReadLibriGr() {
    if (m_app.m_mayEdit == 0) return;
    CSelectTxtFile pick(m_app, this);
    pick.m_caption = QStringLiteral("Select *.lgr text file containing grid for project %1").arg(m_project);
    pick.m_extension = QStringLiteral("lgr");
    pick.m_description = projects::LibriGrDescription();
    if (ui().runModal(pick) != platform::IDOK) return;

    // The whole file is checked first: a refused file changes no field.
    const platform::Result<projects::LibriGrValues> read = projects::ReadLibriGrFile(pick.m_path);
    if (!read) {
        ui().messageBox(read.message());
        return;
    }
    const std::pair<const std::optional<QString>*, QString*> fields[] = {
        {&read->ilAngle, &m_ilAngle},           {&read->xlAngle, &m_xlAngle},
        {&read->origoEasting, &m_origoEasting}, {&read->origoNorthing, &m_origoNorthing},
        {&read->ilBinSize, &m_ilBinSize},       {&read->xlBinSize, &m_xlBinSize}};
    for (const auto& [value, member] : fields)
        if (*value) *member = **value;
    // Success is told only when the grid was stored.
    if (takeGrid(false))
        ui().messageBox(QStringLiteral("Grid is read."), QString(), platform::MB_ICONINFORMATION);
}

void CEditProject3D::OnReadMasterGrid() {
    if (m_app.m_mayEdit == 0) return;
    CSelectTxtFile pick(m_app, this);
    pick.m_caption = QStringLiteral("Select master grid file for %1 3D project!").arg(m_project);
    pick.m_extension = QStringLiteral("txt");
    pick.m_description = projects::MasterGridDescription();
    if (ui().runModal(pick) != platform::IDOK) return;

    const platform::Result<projects::MasterGridPoints> read = projects::ReadMasterGridFile(pick.m_path);
    if (!read) {
        ui().messageBox(read.message());
        return;
    }
    if (read->pointLines != 4) {
        ui().messageBox(QStringLiteral("Could not read 4 coordinate-pairs, only %1").arg(read->pointLines));
        return;
    }
    // The origin and both directions need P1, P2 and P3; a file naming one twice lacks another.
    for (int c = 0; c < 3; ++c)
        if (!read->named[c]) {
            ui().messageBox(QStringLiteral("P%1 is not defined in the master grid file!").arg(c + 1));
            return;
        }
    const auto& p = read->corners;
    // A corner at P1 (or within a bin of it) gives no direction, only an angle of 0: the grid stays.
    const geo::BinGrid held = binGrid();
    const QString refusal =
        projects::NoDirectionRefusal(p, held.ilBinSize, held.xlBinSize, QStringLiteral("read"));
    if (!refusal.isEmpty()) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(pick.m_path, refusal));
        return;
    }
    m_origoEasting = QString::asprintf("%12.1f", p[0].x);
    m_origoNorthing = QString::asprintf("%12.1f", p[0].y);
    m_ilAngle = QString::asprintf("%f", projects::GridAngle(p[0], p[1]));
    m_xlAngle = QString::asprintf("%f", projects::GridAngle(p[0], p[2]));
    takeGrid(true);
}

// Converting ------------------------------------------------------------------------------------------

bool CEditProject3D::conversionSourceZone(int& source) {
    if (!origoDefined(*this)) return false;
    source = geo::LambertZoneFromName(m_projectionName);
    if (source < 0) {
        ui().messageBox(QStringLiteral("Only French projection system can be converted presently!"));
        return false;
    }
    return true;
}

bool CEditProject3D::chooseTargetZone(int source, int& target, QString& projectionRowid) {
    CSelectProjection dlg(this);
    dlg.m_inputProjection = m_projectionName;
    dlg.m_inputZone = source;
    if (ui().runModal(dlg) != platform::IDOK) return false;
    target = dlg.m_outputZone;
    CConvert convert;
    if (target == source || !convert.SelectZones(source, target)) return false;
    // The converted grid belongs to the target zone's projection system of the project's country; without
    // one the grid would be stored with the old zone's id.
    const QString zone = convert.target().name;
    if (!RunQuery(QStringLiteral("SELECT rowid FROM projections WHERE country_id=? AND projection=? ORDER BY "
                                 "rowid LIMIT 1"),
                  {m_countryId, zone}))
        return false;
    if (m_set->GetRowCount() == 0) {
        ui().messageBox(QStringLiteral("%1 has no %2 projection system, the grid is not converted!")
                            .arg(m_country, zone));
        return false;
    }
    projectionRowid = m_set->cell(0, 0).toString();
    return true;
}

void CEditProject3D::OnConvertOrigo() {
    if (m_app.m_mayEdit == 0) return;
    int source = -1, target = -1;
    QString rowid;
    // Nothing is converted from a field that is not wholly a number.
    if (!conversionSourceZone(source) || !gridFieldsValid(false) || !chooseTargetZone(source, target, rowid))
        return;
    CConvert convert;
    convert.SelectZones(source, target);
    double x = app::LeadingNumber(m_origoEasting), y = app::LeadingNumber(m_origoNorthing);
    convert.ConvertPoint(x, y);
    m_origoEasting = QString::asprintf("%.2f", x);
    m_origoNorthing = QString::asprintf("%.2f", y);
    SelectProjection(convert.target().name, rowid);
    // The converted grid's projection is the person's choice.
    m_projectionDefault->touch();
    UpdateData(false);
}

void CEditProject3D::OnConvertMasterGrid() {
    if (m_app.m_mayEdit == 0) return;
    int source = -1, target = -1;
    QString rowid;
    if (!conversionSourceZone(source) || !gridFieldsValid(false)) return;
    const std::array<projects::GridCorner, 4> corners =
        projects::GridCorners(m_minInline, m_maxInline, m_minXline, m_maxXline);
    // Coinciding corners give no direction.
    const std::optional<std::array<geo::RealPoint, 4>> directed =
        directedCorners(corners, binGrid(), QStringLiteral("converted"));
    if (!directed) return;
    if (!chooseTargetZone(source, target, rowid)) return;
    CConvert convert;
    convert.SelectZones(source, target);
    const QString zone = convert.target().name;
    const QString fileName = projects::ConversionReportName(m_project, zone, m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(m_app, fileName, QString());
    if (!report) return;

    const std::array<geo::RealPoint, 4>& points = *directed;
    std::array<geo::RealPoint, 4> converted = points;
    for (int c = 0; c < 4; ++c) {
        convert.ConvertPoint(converted[c].x, converted[c].y);
        report->write(projects::FormatConversionLine(c, points[c], corners[c], converted[c]));
    }
    SelectProjection(zone, rowid);
    m_projectionDefault->touch();
    m_origoEasting = QString::asprintf("%.2f", converted[0].x);
    m_origoNorthing = QString::asprintf("%.2f", converted[0].y);
    m_ilAngle = QString::asprintf("%f", projects::GridAngle(converted[0], converted[1]));
    m_xlAngle = QString::asprintf("%f", projects::GridAngle(converted[0], converted[2]));
    takeGrid(true);

    if (!report->close()) {
        ui().messageBox(QStringLiteral("%1 file write error!").arg(report->path()));
        return;
    }
    controls::ShowListing(m_app, fileName);
}

// Writing ---------------------------------------------------------------------------------------------

void CEditProject3D::OnCreateLibriGr() {
    if (!origoDefined(*this)) return;
    // The file holds the grid fields as typed: each must be wholly a number.
    for (const auto& [id, member] : m_gridMembers)
        *member = controlText(id);
    if (!gridFieldsValid(false)) return;
    // The name is cleaned like the master grid's: a '/' would point into a folder.
    writeDataFile(m_app, projects::LibriGrFileName(m_project), [this] {
        UpdateData(true);
        return projects::FormatLibriGr(numbersOf(*this));
    });
}

void CEditProject3D::OnCreateMasterGrid() {
    if (!origoDefined(*this) || !gridFieldsValid(false)) return;
    // The fields as they are held; the controls are not read back. Corners that give no direction make a
    // file that "Read master grid file" refuses: none is written.
    const std::optional<std::array<geo::RealPoint, 4>> points =
        directedCorners(projects::GridCorners(m_minInline, m_maxInline, m_minXline, m_maxXline), binGrid(),
                        QStringLiteral("created"));
    if (!points) return;
    // The file's centimetres must still give both directions (bins of a few centimetres would not).
    const QByteArray bytes = projects::FormatMasterGrid(*points);
    const geo::BinGrid grid = binGrid();
    const QString unreadable = projects::NoDirectionRefusal(
        projects::ReadMasterGrid(bytes).corners, grid.ilBinSize, grid.xlBinSize, QStringLiteral("created"));
    if (!unreadable.isEmpty()) {
        ui().messageBox(unreadable);
        return;
    }
    writeDataFile(m_app, projects::MasterGridFileName(m_project), [&bytes] { return bytes; });
}
