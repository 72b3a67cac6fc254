/*
 * Stores, deletes and lists the poligon of a 3D project and converts between inline-xline numbers
 * and coordinates. A poligon comes from an lgd file, a two-column text file or a rectangle of
 * typed ranges; each way checks its input first, then calls ReplaceVertices and refreshes the
 * editor through poligonChanged. The count, the list and the four range texts mirror the stored
 * vertices, so handlers change them after the database call has succeeded. The listing and
 * conversion tools return at once when the count is zero, and both conversions take their grid
 * from binGrid().
 */
#include "projects/EditProject3D.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/SelectTxtFile.h"
#include "controls/inlineXline.h"
#include "db/SqliteDBRecordSet.h"
#include "geo/Geometry.h"
#include "platform/FileRows.h"
#include "platform/StrictNumbers.h"
#include "platform/Ui.h"
#include "projects/EditMinMaxIlXl.h"
#include "projects/Find3D.h"
#include "projects/LibriGd.h"
#include "projects/Poligon3D.h"
#include "projects/ProjectValues.h"

#include <QFile>
#include <QLineEdit>

#include <algorithm>
#include <memory>

using platform::ui;
namespace poligon3d = projects::poligon3d;

namespace {

// The file the person chose, read whole; none after "%s file open error!".
std::optional<QByteArray> readChosenFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // An empty file gives an empty array, not none. None stands for a file that could not be
    // opened and has been reported already, so the callers just return on it.
    return file.readAll();
}

// A file that gives no point keeps the stored poligon: says so and gives false.
bool pointsRead(bool any, const QString& path) {
    if (!any) ui().messageBox(QStringLiteral("No poligon points were read from %1.").arg(path));
    return any;
}

// Turns the outcome of ReplaceVertices into a yes or no and shows the statement and the database
// error on failure. Callers return on false before they touch the list or the ranges, so the
// editor keeps showing the earlier poligon.
bool written(const std::optional<poligon3d::WriteFailure>& failure) {
    if (!failure) return true;
    ui().messageBox(QStringLiteral("%1\n%2").arg(failure->sql, failure->error));
    return false;
}

} // namespace

void CEditProject3D::wirePoligonCommands() {
    setCommandHandler(ID_READ_LIBRI_GD, [this] { OnReadLibriGd(); });
    setCommandHandler(ID_READ_POLIGON_TEXT, [this] { OnReadPoligonText(); });
    setCommandHandler(ID_POLIGON_FROM_RANGES, [this] { OnCreatePoligonFromRanges(); });
    setCommandHandler(ID_DELETE_POLIGON, [this] { OnDeletePoligon(); });
    setCommandHandler(ID_LIST_POLIGON, [this] { OnListPoligon(); });
    setCommandHandler(ID_COORDINATES_OF_ILXL, [this] { OnCoordinatesOfIlXl(); });
    setCommandHandler(ID_ILXL_OF_POINT, [this] { OnIlXlOfPoint(); });
}

// Asks the count held by the editor, not the database. The tools that use it return without a
// message when it is false.
bool CEditProject3D::OnUpdateNeedsPoligon() const {
    return m_poligonCount != 0;
}

// The grid is built anew from the field texts at each call and nothing is cached, so a changed
// angle, origin or bin size takes effect in the next listing.
geo::BinGrid CEditProject3D::binGrid() const {
    geo::BinGrid grid;
    grid.ilAngle = app::LeadingNumber(m_ilAngle);
    grid.xlAngle = app::LeadingNumber(m_xlAngle);
    grid.originEasting = app::LeadingNumber(m_origoEasting);
    grid.originNorthing = app::LeadingNumber(m_origoNorthing);
    grid.ilBinSize = app::LeadingNumber(m_ilBinSize);
    grid.xlBinSize = app::LeadingNumber(m_xlBinSize);
    return grid;
}

// Common refresh after new vertices are stored. Pass false for reloadRanges when the caller has
// already set the four range texts itself, as OnCreatePoligonFromRanges does; otherwise they are
// loaded again here.
void CEditProject3D::poligonChanged(bool reloadRanges) {
    LoadPoligonList();
    if (reloadRanges) LoadIlXlRanges();
    updateSpsPopup(false);
    ComputePoligonArea();
}

void CEditProject3D::OnReadLibriGd() {
    if (m_app.m_mayEdit == 0) return;
    CSelectTxtFile dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select *.lgd text file containing poligon for project %1").arg(m_project);
    dlg.m_extension = QStringLiteral("lgd");
    dlg.m_description = projects::libriGd::Description();
    // The caption, extension and description are set before this call, so that the dialog's
    // initialisation finds them.
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    const std::optional<QByteArray> bytes = readChosenFile(dlg.m_path);
    if (!bytes) return;
    std::vector<std::pair<db::SqlValue, db::SqlValue>> rows;
    // The texts are bound as they stand; the columns' affinity stores numbers as numbers.
    for (const projects::libriGd::Point& point : projects::libriGd::ParsePoints(*bytes))
        rows.emplace_back(point.inlineText, point.xlineText);
    // This test stands before ReplaceVertices because that call would otherwise be handed an empty
    // set of rows in place of the stored poligon.
    if (!pointsRead(!rows.empty(), dlg.m_path)) return;
    if (!written(poligon3d::ReplaceVertices(*m_app.m_mainDb, m_rowid, rows))) return;
    poligonChanged(true);
    // The controls are filled from the members, so this follows poligonChanged(true), which has
    // just reloaded the ranges; in the other order the old ranges would stay on screen.
    UpdateData(false);
    ui().messageBox(QStringLiteral("%1 points are inserted into poligon table").arg(rows.size()), QString(),
                    platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Same course as OnReadLibriGd, but the parser can also refuse the file. Here the vertices are
// bound as the parser's own values, not as the file's texts.
void CEditProject3D::OnReadPoligonText() {
    if (m_app.m_mayEdit == 0) return;
    CSelectTxtFile dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select poligon file for %1 3D project!").arg(m_project);
    dlg.m_extension = QStringLiteral("txt");
    dlg.m_description = poligon3d::TextDescription();
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    const std::optional<QByteArray> bytes = readChosenFile(dlg.m_path);
    if (!bytes) return;
    const poligon3d::TextRead read = poligon3d::ParseText(*bytes, dlg.m_path);
    // Both refusals end the command before anything is stored. The number of columns is tested
    // first because it has its own message; other reasons arrive as ready text.
    if (read.refusedColumns) {
        ui().messageBox(QStringLiteral("Number of columns is %1 instead of 2.").arg(*read.refusedColumns));
        return;
    }
    if (!read.refusal.isEmpty()) {
        ui().messageBox(read.refusal);
        return;
    }
    // A skipped header is a notice, not an error: the person is told and the reading goes on. It
    // comes after the refusals, so a refused file shows one message.
    if (!read.header.isEmpty()) ui().messageBox(platform::headerSkippedMessage(dlg.m_path, read.header));
    if (!pointsRead(!read.vertices.empty(), dlg.m_path)) return;
    std::vector<std::pair<db::SqlValue, db::SqlValue>> rows;
    for (const poligon3d::Vertex& vertex : read.vertices)
        rows.emplace_back(vertex.il, vertex.xl);
    if (!written(poligon3d::ReplaceVertices(*m_app.m_mainDb, m_rowid, rows))) return;
    poligonChanged(true);
    UpdateData(false);
    ui().messageBox(QStringLiteral("Poligon is read."));
}

void CEditProject3D::OnCreatePoligonFromRanges() {
    if (m_app.m_mayEdit == 0) return;
    // The stored rows are counted here rather than trusting m_poligonCount, since the question
    // whether to overwrite concerns what the database holds.
    if (!RunQuery(QStringLiteral("SELECT count() FROM poligons3D WHERE project_id=?"), {m_rowid})) return;
    const bool hasPoligon = m_set->GetRowCount() > 0 && m_set->cell(0, 0).toString() != QLatin1String("0");
    if (hasPoligon &&
        ui().messageBox(QStringLiteral("Project already has poligon. Do you want it overwrite?"), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    // The dialog starts with the present ranges. After OnDeletePoligon these are empty, and OK
    // with a field left empty is refused below.
    CEditMinMaxIlXl dlg(this);
    dlg.m_minInline = m_minInline;
    dlg.m_maxInline = m_maxInline;
    dlg.m_minXline = m_minXline;
    dlg.m_maxXline = m_maxXline;
    dlg.OnInitDialog();
    // Cancel keeps the old vertices: nothing has been deleted yet.
    if (ui().runModal(dlg) != platform::IDOK) return;
    // The editor's ranges stay those of the stored poligon until the new one is stored: every later tool
    // answers from them.
    const QString* const texts[] = {&dlg.m_minInline, &dlg.m_maxInline, &dlg.m_minXline, &dlg.m_maxXline};
    if (std::any_of(std::begin(texts), std::end(texts), [](const QString* t) { return t->isEmpty(); })) {
        ui().messageBox(QStringLiteral("Min-max values of inlines and xlines not defined!"));
        return;
    }
    // Each range is read whole: "250.5" or "3OO" replaces nothing.
    std::int32_t numbers[4] = {};
    // One order runs through texts, captions, numbers, ranges and statics: smallest inline,
    // largest inline, smallest xline, largest xline. An entry moved in one array has to move in
    // the others, or a number ends up in the wrong field.
    const char* const captions[] = {"inline range", "inline range", "xline range", "xline range"};
    for (int i = 0; i < 4; ++i) {
        // The first text that is not a line number is reported and ends the command; the fields
        // after it are not looked at.
        const auto number = poligon3d::TypedLineNumber(*texts[i]);
        if (!number) {
            ui().messageBox(QStringLiteral("%1: %2").arg(QLatin1String(captions[i]), number.message()));
            return;
        }
        numbers[i] = *number;
    }
    const std::int32_t minIl = numbers[0], maxIl = numbers[1], minXl = numbers[2], maxXl = numbers[3];
    // Both comparisons are strict, so the rectangle has an extent in each direction: inlines
    // 100-300 with xlines 50-50 are refused, as are 300-100 with any xlines.
    if (!(minIl < maxIl && minXl < maxXl)) {
        ui().messageBox(QStringLiteral("min value greater then or equel then max value!"));
        return;
    }
    std::vector<std::pair<db::SqlValue, db::SqlValue>> rows;
    for (const poligon3d::Vertex& vertex : poligon3d::RectangleVertices(minIl, maxIl, minXl, maxXl))
        rows.emplace_back(vertex.il, vertex.xl);
    // Nothing in the editor has changed up to this point, so a failed write leaves the ranges, the
    // list and the count as they were.
    if (!written(poligon3d::ReplaceVertices(*m_app.m_mainDb, m_rowid, rows))) return;
    // The ranges of the rectangle now stored.
    QString* const ranges[] = {&m_minInline, &m_maxInline, &m_minXline, &m_maxXline};
    const int statics[] = {IDC_MIN_INLINE, IDC_MAX_INLINE, IDC_MIN_XLINE, IDC_MAX_XLINE};
    for (int i = 0; i < 4; ++i) {
        *ranges[i] = QString::number(numbers[i]);
        // The statics are set one by one because no UpdateData(false) follows here, unlike after
        // the two file imports.
        setStatic(statics[i], *ranges[i]);
    }
    // False, since the ranges were just set from the numbers that were stored.
    poligonChanged(false);
    // The 5 is part of the text and is not counted from rows; it has to be kept in step with
    // RectangleVertices.
    ui().messageBox(QStringLiteral("5 point are inserted into poligon table"), QString(),
                    platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CEditProject3D::OnDeletePoligon() {
    if (m_app.m_mayEdit == 0) return;
    if (ui().messageBox(QStringLiteral("Do you reallay want to delete poligon?"), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    // The rows go first. If the statement fails, the command ends with the list, the ranges and
    // the count untouched, so the editor still matches the database.
    if (!m_app.ExecuteMainSql(QStringLiteral("DELETE FROM poligons3D WHERE project_id=?"), {m_rowid})) return;
    m_minInline.clear();
    m_maxInline.clear();
    m_minXline.clear();
    m_maxXline.clear();
    for (const int id : {IDC_MIN_INLINE, IDC_MAX_INLINE, IDC_MIN_XLINE, IDC_MAX_XLINE})
        setStatic(id, QString());
    m_poligonList->DeleteAllItems();
    // With the count at zero OnUpdateNeedsPoligon gives false, which stops the listing and
    // conversion tools from working with the emptied ranges.
    m_poligonCount = 0;
}

void CEditProject3D::OnListPoligon() {
    if (!OnUpdateNeedsPoligon()) return;
    const QString fileName = QStringLiteral("%1_poligon_%2.txt").arg(m_project).arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> listing =
        controls::OpenListing(m_app, fileName, QStringLiteral("poligon"));
    if (!listing) return;
    QString text;
    const int rows = std::min(m_poligonCount, m_poligonList->GetItemCount());
    // One vertex to a line in list order, inline and xline as shown with one space between, for
    // example "120 450". No heading is written.
    for (int r = 0; r < rows; ++r)
        text +=
            QStringLiteral("%1 %2\n").arg(m_poligonList->GetCellText(r, 1), m_poligonList->GetCellText(r, 2));
    listing->write(text);
    controls::CloseAndShowListing(m_app, *listing, fileName);
}

void CEditProject3D::OnCoordinatesOfIlXl() {
    // The grid fields are checked only if there is a poligon. Both checks stand before the dialog,
    // so the person is not asked for points that could not be converted.
    if (!OnUpdateNeedsPoligon() || !gridFieldsValid(false)) return;
    CinlineXline dlg(this);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    const std::pair<int, int> points[] = {{dlg.m_p1Inline, dlg.m_p1Crossline},
                                          {dlg.m_p2Inline, dlg.m_p2Crossline},
                                          {dlg.m_p3Inline, dlg.m_p3Crossline},
                                          {dlg.m_p4Inline, dlg.m_p4Crossline}};
    const std::int32_t minIl = poligon3d::Int32Value(m_minInline);
    const std::int32_t maxIl = poligon3d::Int32Value(m_maxInline);
    const std::int32_t minXl = poligon3d::Int32Value(m_minXline);
    const std::int32_t maxXl = poligon3d::Int32Value(m_maxXline);
    for (const auto& [il, xl] : points) {
        // A point without an inline is not asked for.
        if (il == 0) continue;
        // Points are measured against the ranges, limits included, not against the outline. With
        // inlines 100-300 and xlines 50-90, 300-90 passes and 300-91 is refused. One refused point
        // ends the command, before a report has been opened.
        if (il < minIl || il > maxIl || xl < minXl || xl > maxXl) {
            ui().messageBox(QStringLiteral("%1-%2 IL-XL out of poligon!").arg(il).arg(xl));
            return;
        }
    }
    const QString fileName =
        QStringLiteral("%1 ilxl coordinates_%2.txt").arg(m_project).arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> listing = controls::OpenListing(m_app, fileName, QString());
    if (!listing) return;
    const geo::BinGrid grid = binGrid();
    QString text;
    for (int p = 0; p < 4; ++p) {
        const auto& [il, xl] = points[p];
        // Here a zero xline also drops the point. The loop above lets such a point through when
        // the xline range includes 0, so it is left out without a message.
        if (il == 0 || xl == 0) continue;
        geo::RealPoint point;
        geo::IlXlToEastNorth(il, xl, point, grid);
        // The two blank lines at the end belong to the fourth point, so they appear only when that
        // point is printed.
        text += QString::asprintf(p == 3 ? "%8d%8d%14.1f%14.1f\n\n\n" : "%8d%8d%14.1f%14.1f\n", il, xl,
                                  point.x, point.y);
    }
    listing->write(text);
    controls::CloseAndShowListing(m_app, *listing, fileName);
}

// Unlike OnCoordinatesOfIlXl, this opens the report before it shows the dialog, so each early
// return after that has to close the report itself.
void CEditProject3D::OnIlXlOfPoint() {
    if (!OnUpdateNeedsPoligon() || !gridFieldsValid(false)) return;
    const QString fileName =
        QStringLiteral("%1 ilxlnumberofapoint_%2.txt").arg(m_project).arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> listing =
        controls::OpenListing(m_app, fileName, QStringLiteral("IL,XL number of a point"));
    if (!listing) return;
    CFind3D dlg(this);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) {
        listing->close();
        return;
    }
    // The point is read whole, a decimal comma taken as the point.
    const platform::Result<double> easting = platform::readNumber(platform::typedNumberText(dlg.m_easting));
    const platform::Result<double> northing = platform::readNumber(platform::typedNumberText(dlg.m_northing));
    // When both texts fail, only the easting is named. The values are taken out of the results
    // below this test, because a failed result holds a message instead of a number.
    if (!easting || !northing) {
        listing->close();
        ui().messageBox(!easting ? QStringLiteral("easting: %1").arg(easting.message())
                                 : QStringLiteral("northing: %1").arg(northing.message()));
        return;
    }
    const geo::RealPoint point{*easting, *northing};
    QString text = QString::asprintf("project   : %s\n", qUtf8Printable(m_project));
    text += QString::asprintf("easting   : %.1f\n", point.x);
    text += QString::asprintf("northing  : %.1f\n\n", point.y);
    // The ranges of every vertex, whatever order the list shows them in.
    const poligon3d::GridPosition found = poligon3d::LocatePoint(
        point, binGrid(), poligon3d::Int32Value(m_minInline), poligon3d::Int32Value(m_maxInline),
        poligon3d::Int32Value(m_minXline), poligon3d::Int32Value(m_maxXline));
    text +=
        QString::asprintf("IL number   : %4d distance: %.1f m\n", found.inlineNumber, found.inlineDistance);
    text += QString::asprintf("XL number   : %4d distance: %.1f m\n", found.xlineNumber, found.xlineDistance);
    listing->write(text);
    controls::CloseAndShowListing(m_app, *listing, fileName);
}
