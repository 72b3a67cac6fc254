// The projects window's commands on its selected projects: the crossings of their lines, list reports,
// and their objects on the map, reached through app::View.
#include "projects/TableProjects.h"

#include "app/MissingSpsFiles.h"
#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/SearchByList.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "geo/Hull.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "projects/CrossingsHandOver.h"
#include "projects/Envelopes.h"
#include "projects/ProjectsListing.h"
#include "projects/RegionalProjectTaken.h"

#include <vector>

using platform::ui;

namespace {

// Looks at the first character alone: "2" and "2R" pass, while a code with a '2' further on or an
// empty code does not.
bool is2D(const QString& typeCode) {
    return typeCode.startsWith(QLatin1Char('2'));
}

// The cells of the last query's rows, copied before the next query reuses the record set.
std::vector<QStringList> copyRows(const CSqliteDBRecordSet& set) {
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(set.GetRowCount()));
    for (int r = 0; r < set.GetRowCount(); ++r) {
        // Cells keep the column order of the SELECT, so callers pick them by position; a change to
        // a query's column list must be followed in the indexes its caller uses.
        QStringList cells;
        for (int c = 0; c < set.columnCount(); ++c)
            cells.append(set.cell(r, c).toString());
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace

void CTableProjects::enableMapCommands() {
    // The envelope and list commands work on the database and the grid, so they are set before the
    // view is asked for and exist without a map.
    setCommandHandler(ID_ENVELOP_SELECTED, [this] { CreateSpsEnvelopes(); });
    setCommandHandler(ID_ENVELOP_ALL, [this] { OnCreateAllSpsEnvelopes(); });
    setCommandHandler(ID_LIST_ALL, [this] { OnListAll(); });
    setCommandHandler(ID_LIST_SELECTED, [this] { OnListSelected(); });
    setCommandHandler(ID_LIST_FROMTEXTFILE, [this] { OnListFromTextFile(); });
    const app::View* view = app::Windows::view();
    // The map shows projects only where there is a map, and each kind only once the map loads it.
    if (!view) return;
    // OnListLineCrossings hands its result to the view, so the command is offered only if the view
    // can list crossings.
    if (view->canListCrossings()) setCommandHandler(ID_CROSSINGS_SELECTED, [this] { OnListLineCrossings(); });
    setCommandHandler(ID_DISPLAY_SELECTED, [this] { OnDisplaySelectedProjects(); });
    setCommandHandler(ID_DISPLAY_ALL, [this] { OnDisplayAllProjects(); });
    // One command serves both kinds, so either is enough to offer it. OnDisplaySpsCoordinates asks
    // canLoad again for each kind and collects just what the map can draw.
    if (view->canLoad(app::ObjectKind::SpsLines2D) || view->canLoad(app::ObjectKind::Swathes))
        setCommandHandler(ID_DISPLAY_SPS_SELECTED, [this] { OnDisplaySpsCoordinates(); });
    if (view->canLoad(app::ObjectKind::Envelopes2D)) {
        setCommandHandler(ID_DISPLAY_ENVELOP_SELECTED, [this] { OnDisplaySelectedEnvelopes(); });
        setCommandHandler(ID_DISPLAY_ENVELOP_ALL, [this] { OnDisplayAllEnvelopes(); });
    }
}

// Envelopes ---------------------------------------------------------------------------------------

void CTableProjects::CreateSpsEnvelopes() {
    // Works project by project: collects the receiver points of the project's lines, computes
    // their convex hull and stores it as the project's envelope. With nothing selected the loop
    // does not run and an empty transaction is committed.
    const std::vector<int> selected = list()->GetSelectedRows();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Creating SPS-contoures of 2D projects..."), 0, list()->GetItemCount());
    CSqliteDB& db = *m_app.m_mainDb;
    // One transaction for speed: each project is replaced whole or not at all (a savepoint of its own), and
    // the projects done before a Cancel or a failure are committed.
    Transaction transaction(db);
    if (!transaction.ok()) {
        progress->finish();
        ui().messageBox(QStringLiteral("BEGIN\n%1").arg(db.m_errorText));
        return;
    }
    // The hull gets a progress that shows nothing, so the window's own progress counts projects
    // and not the steps inside one hull.
    CHull hull;
    platform::NullProgress hullProgress;
    QStringList leftAsTheyWere;
    // The message that ends the command, shown once the finished projects are committed.
    const auto createEnvelopes = [&]() -> QString {
        // A return in this loop leaves the lambda, not the command: the commit and the messages
        // below still run. An empty string means finished, cancelled, or failed with the message
        // already shown.
        for (const int row : selected) {
            // A Cancel between projects keeps the projects done.
            if (!progress->step()) return QString();
            // 2D and 2D regional projects: a '2' anywhere in the type code.
            if (!list()->GetCellText(row, projects::PC_TYPECODE).contains(QLatin1Char('2'))) continue;
            const QString projectId = list()->GetCellText(row, projects::PC_ROWID);
            // A failed query has shown its message.
            if (!RunQuery(QStringLiteral("SELECT rowid FROM lines WHERE project_id=?"), {projectId}))
                return QString();
            QStringList lineIds;
            // The ids are copied out because they are walked twice, first to look for missing SPS
            // files and then to read the receivers, while the record set is reused by the next
            // query.
            for (int r = 0; r < recordSet().GetRowCount(); ++r)
                lineIds.append(recordSet().cell(r, 0).toString());
            // A project with a line whose SPS file is missing keeps its stored envelope, and is named.
            const auto missing = projects::MissingLineSpsFiles(m_app, lineIds);
            if (!missing) return missing.message();
            if (!missing->empty()) {
                for (const projects::MissingLineFile& m : *missing)
                    leftAsTheyWere.append(app::MissingSpsFileEntry(
                        QStringLiteral("%1, line %2")
                            .arg(list()->GetCellText(row, projects::PC_PROJECT), m.line),
                        m.file));
                continue;
            }
            // The points of all lines go into one vector, so the hull encloses the whole project
            // and not each line separately.
            std::vector<geo::IntPoint> points;
            for (const QString& lineId : lineIds)
                if (const platform::Status read = projects::AppendLineReceivers(m_app, lineId, true, points);
                    !read)
                    return read.message();
            // Without points there is no hull to compute. This also covers a project without
            // lines, and a stored envelope is left as it is.
            if (points.empty()) continue;
            const geo::HullResult ring = hull.ComputeConvexHull(points, hullProgress);
            // Failed carries a message to show. Any other result that is not ok has none, so the
            // command ends silently, still keeping the projects done before it.
            if (ring.status == geo::HullStatus::Failed) return ring.message;
            if (!ring.ok()) return QString();
            const projects::EnvelopeResult stored =
                projects::ReplaceEnvelope(db, projectId.toLongLong(), *ring.hull, nullptr);
            if (stored.outcome == projects::EnvelopeOutcome::Failed) return stored.message;
        }
        return QString();
    };
    // The commit comes before the message boxes, so no transaction stays open while a box waits
    // for an answer. The messages are independent: a run can stop with an error, still commit, and
    // also name the projects it left unchanged.
    const QString message = createEnvelopes();
    const int committed = transaction.commit();
    progress->finish();
    if (!message.isEmpty()) ui().messageBox(message);
    if (committed != 0) ui().messageBox(QStringLiteral("COMMIT\n%1").arg(transaction.errorText()));
    if (!leftAsTheyWere.isEmpty()) ui().messageBox(app::LeftAsTheyWere(leftAsTheyWere));
}

void CTableProjects::OnCreateAllSpsEnvelopes() {
    // CreateSpsEnvelopes takes its rows from the selection, so selecting must come first. The
    // selection is not put back afterwards.
    OnSelectAll();
    CreateSpsEnvelopes();
}

// Crossings ---------------------------------------------------------------------------------------

void CTableProjects::OnListLineCrossings() {
    // Goes over the selection twice: the first pass checks type and projection and builds the
    // title, the second collects the line ids. A project that does not fit therefore stops the
    // command before any line is queried or anything is written.
    const std::vector<int> selected = list()->GetSelectedRows();
    app::View* view = app::Windows::view();
    if (selected.empty() || !view) return;
    QString projection;
    QString names;
    for (const int row : selected) {
        const QString name = list()->GetCellText(row, projects::PC_PROJECT);
        if (!is2D(list()->GetCellText(row, projects::PC_TYPECODE))) {
            ui().messageBox(QStringLiteral("%1 project is not 2D type!").arg(name));
            return;
        }
        const QString rowProjection = list()->GetCellText(row, projects::PC_PROJECTION);
        // The first projection name that is not empty becomes the reference for the rows after it.
        // Names are compared, not projection ids.
        if (projection.isEmpty())
            projection = rowProjection;
        else if (rowProjection != projection) {
            ui().messageBox(QStringLiteral("Selected projects have different projection system!"));
            return;
        }
        // Builds the title part by part: projects A, B and C give "A and B and C".
        names += names.isEmpty() ? name : QStringLiteral(" and %1").arg(name);
    }
    // Every line first: a failed query leaves the last hand-over as it was.
    QStringList lineIds;
    for (const int row : selected) {
        if (!RunQuery(QStringLiteral("SELECT rowid FROM lines WHERE project_id=?"),
                      {list()->GetCellText(row, projects::PC_ROWID)}))
            return;
        for (int r = 0; r < recordSet().GetRowCount(); ++r)
            lineIds.append(recordSet().cell(r, 0).toString());
    }
    // ListLineCrossings below receives nothing but a title; the line ids travel in this file. It
    // must be written completely before the call, and a failed write ends the command.
    const platform::Status written =
        projects::WriteCrossingsHandOver(projects::CrossingsHandOverPath(m_app.m_workingDirectory), lineIds);
    if (!written) {
        ui().messageBox(written.message());
        return;
    }
    view->ListLineCrossings(QStringLiteral("Line crossings of %1").arg(names));
}

// List reports ------------------------------------------------------------------------------------

void CTableProjects::OnListAll() {
    controls::ListAllRows(m_app, QStringLiteral("projects"), filter().text, *list());
}

// The title tells how the selection relates to the grid: with the filter text "Active" and 120
// listed rows it reads "Active (selected from 120 projects)".
void CTableProjects::OnListSelected() {
    controls::ListSelectedRows(
        m_app, QStringLiteral("projects"),
        QStringLiteral("%1 (selected from %2 projects)").arg(filter().text).arg(list()->GetItemCount()),
        *list());
}

void CTableProjects::OnListFromTextFile() {
    // Zero means there is nothing to report, so the command ends here. Otherwise the rows are now
    // selected in the grid, and OnListSelected reports them like a selection made by hand.
    if (controls::SelectRowsFromTextFile(m_app, *list(), projects::PC_PROJECT,
                                         QStringLiteral("processing projects")) == 0)
        return;
    OnListSelected();
}

// Display -----------------------------------------------------------------------------------------

bool CTableProjects::requestSwathes(const QString& rowid, app::DisplayRequests& requests) {
    // Appends the swathes linked to one project to the requests and returns false when the query
    // fails. It never clears what is there, so several projects can be gathered in turn; clearing
    // is up to the caller. The joins go from the link to the swath, in the order in which the
    // links are stored.
    if (!RunQuery(QStringLiteral("SELECT s.rowid, s.aproject_id, s.swath FROM link3Dpps k JOIN swathes s "
                                 "ON s.rowid = k.swath_id WHERE k.project_id=? ORDER BY k.rowid"),
                  {rowid}))
        return false;
    const std::vector<QStringList> links = copyRows(recordSet());
    for (std::size_t k = 0; k < links.size(); ++k) {
        // Entries follow runs of equal acquisition projects, not distinct ones. Swathes of
        // acquisition projects 7, 7, 9, 7 make three entries (7, 9, 7), and with an empty list at
        // the start the swathes get the indexes 0, 0, 1, 2.
        const QStringList& swath = links[k];
        const std::int64_t aprojectId = swath[1].toLongLong();
        // A new acquisition project entry at each project's first swath and at each change.
        if (k == 0 || requests.m_spsProjects3D.empty() ||
            requests.m_spsProjects3D.back().project_id != aprojectId)
            requests.m_spsProjects3D.push_back(app::SpsProjectRequest{
                m_app.SelectValue(QStringLiteral("project"), QStringLiteral("aprojects3D"),
                                  QStringLiteral("rowid"), swath[1]),
                aprojectId, 1});
        // The first member is the position in m_spsProjects3D of the entry the swath belongs to,
        // here the last one pushed. It counts whatever that list already held, so entries must not
        // be removed or reordered while swathes refer to them.
        requests.m_swathesToDisplay.push_back(
            app::SwathRequest{std::int32_t(requests.m_spsProjects3D.size() - 1), swath[0], swath[2], 1});
    }
    return true;
}

void CTableProjects::OnDisplaySelectedProjects() {
    if (list()->GetSelectedCount() == 0) {
        ui().messageBox(QStringLiteral("No project selected!"));
        return;
    }
    app::View* view = app::Windows::view();
    if (!view) return;
    // This is the view's own object, not a copy: what the loop collects is already in place when
    // ReloadDisplayedObjects is called at the end.
    app::DisplayRequests& requests = view->requests();
    const auto emptyRequests = [&requests] {
        requests.m_lineIdsToDisplay.clear();
        requests.m_swathesToDisplay.clear();
        requests.m_projectIdsToDisplay3D.clear();
        requests.m_spsLinesToDisplay.clear();
        requests.m_wellIdsToDisplay.clear();
    };
    // The loop below only appends, so leftovers of an earlier command would be displayed together
    // with this selection.
    emptyRequests();
    // A display that stops half-way leaves nothing behind for the next reload; a cancelled projection
    // question also forgets the map's projection.
    const auto abandon = [&] {
        emptyRequests();
        m_app.m_currentProjectionId.clear();
    };
    // Asked once for the whole run. A kind the map cannot load is not collected, so the user is
    // not asked about objects that could not be drawn.
    const bool cdpLines = view->canLoad(app::ObjectKind::CdpLines);
    const bool spsLines = view->canLoad(app::ObjectKind::SpsLines2D);
    const bool grids = view->canLoad(app::ObjectKind::Projects3D);
    const bool swathes = view->canLoad(app::ObjectKind::Swathes);
    const bool wells = view->canLoad(app::ObjectKind::Wells);

    // In name order.
    list()->SetSortColumns({projects::PC_PROJECT + 1});
    // The row numbers are read after the sort because they are positions in the displayed order;
    // numbers taken before it would point at other projects.
    const std::vector<int> selected = list()->GetSelectedRows();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Prepearing projects to display..."), 0, int(selected.size()));
    m_app.m_askProjection = 1;
    bool emptyRun = false;
    int swathCount = 0;
    QString lastRowid, lastTypeCode;
    for (const int row : selected) {
        const QString rowid = list()->GetCellText(row, projects::PC_ROWID);
        const QString name = list()->GetCellText(row, projects::PC_PROJECT);
        const QString typeCode = list()->GetCellText(row, projects::PC_TYPECODE);
        const QString projection = list()->GetCellText(row, projects::PC_PROJECTION);
        const QString projectionId = m_app.GetProjectionId(projection);
        // Remembered before the Cancel test and the skips below, so after the loop they name the
        // last row reached, whether or not anything was collected from it.
        lastRowid = rowid;
        lastTypeCode = typeCode;
        // Cancel ends the collecting, not the command: what was gathered so far goes on to the
        // questions and the display.
        if (!progress->step()) break;
        if (rowid.isEmpty()) continue;
        // Becomes true only while the map has no current projection. Collecting a CDP line, an SPS
        // line or a swath sets it back to false; 3D projects and wells do not touch it and are
        // tested through their own lists after the loop.
        if (m_app.m_currentProjectionId.isEmpty()) emptyRun = true;
        // An empty type code gives a null character, which matches none of the branches below, so
        // such a project adds nothing.
        const QChar kind = typeCode.isEmpty() ? QChar() : typeCode.front();
        if (kind == QLatin1Char('2') || kind == QLatin1Char('3')) {
            // The answer has two levels: a result of 0 stops the whole command, while
            // m_projectionAccepted at 0 leaves out just this project. Type 'V' is not checked here
            // because its wells carry projections of their own.
            if (m_app.CheckProjection(projection, projectionId, name) == 0) {
                progress->finish();
                abandon();
                return;
            }
            if (m_app.m_projectionAccepted == 0) continue;
        }
        if (kind == QLatin1Char('2')) {
            if (!RunQuery(QStringLiteral("SELECT rowid, cdpcoords, aline_id FROM lines WHERE project_id=?"),
                          {rowid})) {
                progress->finish();
                emptyRequests();
                return;
            }
            for (const QStringList& line : copyRows(recordSet())) {
                if (m_app.CheckProjection(projection, projectionId, name) == 0) {
                    progress->finish();
                    abandon();
                    return;
                }
                if (m_app.m_projectionAccepted == 0) continue;
                const std::int64_t lineId = line[0].toLongLong();
                // The two tests are independent, so one line can be requested twice. A row with
                // rowid 5, cdpcoords 1 and aline_id 12 puts 5 into the CDP list and {5, 12, 0, 0}
                // into the SPS list, provided the map loads both kinds.
                if (cdpLines && line[1].toLongLong() != 0) {
                    requests.m_lineIdsToDisplay.push_back(lineId);
                    emptyRun = false;
                }
                // Acquired lines are collected only where the view can draw their SPS points.
                if (spsLines && !line[2].isEmpty()) {
                    requests.m_spsLinesToDisplay.push_back(
                        app::SpsLineRequest{lineId, line[2].toLongLong(), 0, 0});
                    emptyRun = false;
                }
            }
        } else if (kind == QLatin1Char('3')) {
            if (!grids && !swathes) continue;
            // ?1 appears in both subqueries, so the single bound rowid serves both counts, and the
            // query gives one row even when both are 0.
            if (!RunQuery(QStringLiteral("SELECT (SELECT count() FROM grids3d WHERE project_id=?1), "
                                         "(SELECT count() FROM poligons3d WHERE project_id=?1)"),
                          {rowid})) {
                progress->finish();
                emptyRequests();
                return;
            }
            // A project without a grid is left out entirely, its swathes included. One with a grid
            // but no polygon is not requested as a 3D project, but its swathes still are.
            if (recordSet().cell(0, 0).toLongLong() == 0) continue;
            if (grids && recordSet().cell(0, 1).toLongLong() != 0) {
                if (m_app.CheckProjection(projection, projectionId, name) == 0) {
                    progress->finish();
                    abandon();
                    return;
                }
                if (m_app.m_projectionAccepted)
                    requests.m_projectIdsToDisplay3D.push_back(rowid.toLongLong());
            }
            if (!swathes) continue;
            // requestSwathes reports success, not a number, so the growth of the list tells how
            // many swathes this project added: from 4 to 10 means 6.
            const std::size_t before = requests.m_swathesToDisplay.size();
            if (!requestSwathes(rowid, requests)) {
                progress->finish();
                emptyRequests();
                return;
            }
            swathCount += int(requests.m_swathesToDisplay.size() - before);
            if (requests.m_swathesToDisplay.size() != before) emptyRun = false;
        } else if (kind == QLatin1Char('V')) {
            if (!wells) continue;
            if (!RunQuery(
                    QStringLiteral("SELECT w.rowid, w.well, w.projection_id FROM ppLinkVSP k JOIN avsp a ON "
                                   "a.rowid = k.avsp_id JOIN wells w ON w.rowid = a.well_id "
                                   "WHERE k.project_id=? ORDER BY k.rowid"),
                    {rowid})) {
                progress->finish();
                emptyRequests();
                return;
            }
            // Each well is checked with its own projection and name, not those of the project.
            // Refusing one well leaves out that well alone, while a result of 0 abandons
            // everything collected.
            for (const QStringList& well : copyRows(recordSet())) {
                if (m_app.CheckProjection(m_app.GetProjectionName(well[2]), well[2], well[1]) == 0) {
                    progress->finish();
                    abandon();
                    return;
                }
                if (m_app.m_projectionAccepted) requests.m_wellIdsToDisplay.push_back(well[0].toLongLong());
            }
        }
    }
    progress->finish();

    // The questions wait until the progress is closed and the totals are known. A No drops that
    // kind alone; the rest is still displayed.
    if (!requests.m_spsLinesToDisplay.empty() &&
        ui().messageBox(QStringLiteral("%1 lines have SPS coordinates. Do you want to display them?")
                            .arg(requests.m_spsLinesToDisplay.size()),
                        QString(), platform::MB_YESNO) == platform::IDNO)
        requests.m_spsLinesToDisplay.clear();
    if (!requests.m_swathesToDisplay.empty() &&
        ui().messageBox(
            QStringLiteral("%1 swathes are in the selected projects. Do you want to display them?")
                .arg(swathCount),
            QString(), platform::MB_YESNO) == platform::IDNO) {
        requests.m_swathesToDisplay.clear();
        // The entries go together with the swathes, since the swathes were what referred to them
        // by index.
        requests.m_spsProjects3D.clear();
    }
    // emptyRun records what was found, not what was kept, so answering No to the questions above
    // does not by itself lead to this message.
    if (requests.m_projectIdsToDisplay3D.empty() && requests.m_wellIdsToDisplay.empty() && emptyRun) {
        ui().messageBox(QStringLiteral("The selected projects have no coordinates!"));
        requests.m_wellIdsToDisplay.clear();
        m_app.m_currentProjectionId.clear();
        return;
    }
    // The map takes the project as stored, whatever the grid showed of it.
    if (lastTypeCode == QStringLiteral("2R")) {
        // Only the last row reached counts: a 2R project followed by a plain 2D one is not taken.
        // A failure is shown, but the display goes on.
        const platform::Result<bool> taken = projects::TakeRegionalProject(m_app, requests, lastRowid);
        if (!taken) ui().messageBox(taken.message());
    }
    // Puts back the window's own sort column in place of the name order used for collecting.
    list()->SetSortColumns({sortColumn() + 1});
    // The window is closed first and the map reloaded after it, whatever the reload returns.
    // OnDisplaySpsCoordinates does it the other way round.
    done(platform::IDOK);
    view->ReloadDisplayedObjects();
}

void CTableProjects::OnDisplayAllProjects() {
    OnSelectAll();
    OnDisplaySelectedProjects();
}

void CTableProjects::OnDisplaySpsCoordinates() {
    // Collects SPS lines and swathes alone, with the same requestSwathes as the full display but
    // without asking whether to show them.
    app::View* view = app::Windows::view();
    if (!view) return;
    app::DisplayRequests& requests = view->requests();
    const auto emptyRequests = [&requests] {
        requests.m_swathesToDisplay.clear();
        requests.m_projectIdsToDisplay3D.clear();
        requests.m_spsLinesToDisplay.clear();
    };
    emptyRequests();
    const bool spsLines = view->canLoad(app::ObjectKind::SpsLines2D);
    const bool swathes = view->canLoad(app::ObjectKind::Swathes);

    list()->SetSortColumns({projects::PC_PROJECT + 1});
    const std::vector<int> selected = list()->GetSelectedRows();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Prepearing projects to display..."), 0, int(selected.size()));
    m_app.m_askProjection = 1;
    QString lastRowid, lastTypeCode;
    for (const int row : selected) {
        const QString rowid = list()->GetCellText(row, projects::PC_ROWID);
        const QString name = list()->GetCellText(row, projects::PC_PROJECT);
        const QString typeCode = list()->GetCellText(row, projects::PC_TYPECODE);
        const QString projection = list()->GetCellText(row, projects::PC_PROJECTION);
        lastRowid = rowid;
        lastTypeCode = typeCode;
        if (!progress->step()) break;
        if (rowid.isEmpty()) continue;
        const QChar kind = typeCode.isEmpty() ? QChar() : typeCode.front();
        // Other kinds are passed over before the projection check, so the user is never asked
        // about a project that could not add anything here.
        if (kind != QLatin1Char('2') && kind != QLatin1Char('3')) continue;
        if (m_app.CheckProjection(projection, m_app.GetProjectionId(projection), name) == 0) {
            progress->finish();
            emptyRequests();
            return;
        }
        if (m_app.m_projectionAccepted == 0) continue;
        if (kind == QLatin1Char('2') && spsLines) {
            if (!RunQuery(QStringLiteral("SELECT rowid, aline_id FROM lines WHERE project_id=?"), {rowid})) {
                progress->finish();
                emptyRequests();
                return;
            }
            for (const QStringList& line : copyRows(recordSet()))
                if (!line[1].isEmpty())
                    requests.m_spsLinesToDisplay.push_back(
                        app::SpsLineRequest{line[0].toLongLong(), line[1].toLongLong(), 0, 0});
        } else if (kind == QLatin1Char('3') && swathes) {
            if (!requestSwathes(rowid, requests)) {
                progress->finish();
                emptyRequests();
                return;
            }
        }
    }
    progress->finish();
    // An empty selection ends here too, as the loop then collects nothing. The current projection
    // is forgotten because no object is displayed in it.
    if (requests.m_spsLinesToDisplay.empty() && requests.m_swathesToDisplay.empty()) {
        ui().messageBox(QStringLiteral("The selected projects have no SPS coordinates!"));
        m_app.m_currentProjectionId.clear();
        return;
    }
    // The map takes the project as stored, whatever the grid showed of it.
    if (lastTypeCode == QStringLiteral("2R")) {
        const platform::Result<bool> taken = projects::TakeRegionalProject(m_app, requests, lastRowid);
        if (!taken) ui().messageBox(taken.message());
    }
    list()->SetSortColumns({sortColumn() + 1});
    // The window closes only when the reload succeeds; otherwise it stays open with its list.
    if (view->ReloadDisplayedObjects()) {
        m_app.m_reshowParent = 0;
        done(platform::IDOK);
    }
}

void CTableProjects::OnDisplaySelectedEnvelopes() {
    app::View* view = app::Windows::view();
    if (!view) return;
    list()->SetSortColumns({projects::PC_PROJECT + 1});
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No project selected!"));
        return;
    }
    // A reference to the view's list, filled in place. It is cleared only once a selection is
    // known to exist, so the message above leaves an earlier request untouched.
    std::vector<std::int64_t>& requested = view->requests().m_envelopeProjectIdsToDisplay2D;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Prepearing contoures to display..."), 0, int(selected.size()));
    requested.clear();
    for (const int row : selected) {
        // Cancel stops collecting; the projects accepted so far are still displayed.
        if (!progress->step()) break;
        // Stricter than CreateSpsEnvelopes, which accepts a '2' anywhere in the code: here it must
        // come first.
        if (!is2D(list()->GetCellText(row, projects::PC_TYPECODE))) continue;
        const QString projection = list()->GetCellText(row, projects::PC_PROJECTION);
        if (m_app.CheckProjection(projection, m_app.GetProjectionId(projection),
                                  list()->GetCellText(row, projects::PC_PROJECT)) == 0) {
            progress->finish();
            // Stopping at the projection question also drops the projects already accepted, so a
            // later reload finds no half-made request.
            requested.clear();
            return;
        }
        // Just the project id is handed over; whether an envelope is stored for it is not looked
        // up here.
        if (m_app.m_projectionAccepted)
            requested.push_back(list()->GetCellText(row, projects::PC_ROWID).toLongLong());
    }
    progress->finish();
    if (requested.empty()) {
        ui().messageBox(QStringLiteral("No 2D SPS contoures found."));
        return;
    }
    done(platform::IDOK);
    view->ReloadDisplayedObjects();
}

void CTableProjects::OnDisplayAllEnvelopes() {
    // The display reads the selection, so this has to come first; projects that are not 2D are
    // then passed over one by one.
    OnSelectAll();
    OnDisplaySelectedEnvelopes();
}
