// The 2D project editor's envelope commands: the project's outline from the SPS receivers of its lines.
#include "projects/EditProject2D.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "geo/Hull.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "projects/Envelopes.h"

using platform::ui;

// Both commands take the same path: collectEnvelopePoints reads the receivers, CHull turns them
// into a ring, and ReplaceEnvelope stores that ring under m_projectId. Each step runs only when
// the one before it succeeded, so ReplaceEnvelope is not called until a complete new ring exists.
void CEditProject2D::enableEnvelopeCommands() {
    setCommandHandler(ID_CONVEX_ENVELOPE, [this] { OnCreateConvexEnvelope(); });
    setCommandHandler(ID_CONCAVE_ENVELOPE, [this] { OnCreateConcaveEnvelope(); });
}

// Appends the receivers of every listed line, selected or not, to points, and hands skipKl on to
// each read. On false the caller must simply stop: points may hold only some of the lines, and a
// failed read or an empty result has already been reported here.
bool CEditProject2D::collectEnvelopePoints(const QString& title, bool skipKl,
                                           std::vector<geo::IntPoint>& points) {
    const int rows = m_list->GetItemCount();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(title, 0, rows);
    for (int r = 0; r < rows; ++r) {
        // A Cancel keeps the stored envelope: an outline of part of the lines would be wrong.
        if (!progress->step()) {
            progress->finish();
            return false;
        }
        const platform::Status read =
            projects::AppendLineReceivers(m_app, m_list->GetCellText(r, LC_ROWID), skipKl, points);
        if (!read) {
            progress->finish();
            ui().messageBox(read.message());
            return false;
        }
    }
    progress->finish();
    // An empty list ends here too: with 0 rows the loop never runs.
    if (points.empty()) {
        ui().messageBox(QStringLiteral("No SPS coordinates of the selected project"));
        return false;
    }
    return true;
}

void CEditProject2D::OnCreateConvexEnvelope() {
    std::vector<geo::IntPoint> points;
    if (!collectEnvelopePoints(QStringLiteral("Creating contour of 2D SPS receivers..."), true, points))
        return;
    CHull hull;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    const geo::HullResult ring = hull.ComputeConvexHull(points, *progress);
    progress->finish();
    // Only Failed has a message to show; a result without a ring for another reason ends the
    // command silently. ring.hull may be dereferenced only after ok().
    if (ring.status == geo::HullStatus::Failed) ui().messageBox(ring.message);
    if (!ring.ok()) return;
    const projects::EnvelopeResult stored =
        projects::ReplaceEnvelope(*m_app.m_mainDb, m_projectId.toLongLong(), *ring.hull, nullptr);
    if (stored.outcome == projects::EnvelopeOutcome::Failed) ui().messageBox(stored.message);
}

// Unlike the convex command this one passes skipKl as false, and its second progress window
// follows the storing of the points, because ComputeConcaveEnvelope takes no progress object.
void CEditProject2D::OnCreateConcaveEnvelope() {
    std::vector<geo::IntPoint> points;
    if (!collectEnvelopePoints(QStringLiteral("Creating concave contour of 2D SPS receivers..."), false,
                               points))
        return;
    CHull hull;
    const geo::HullResult ring = hull.ComputeConcaveEnvelope(points);
    if (ring.status == geo::HullStatus::Failed) ui().messageBox(ring.message);
    if (!ring.ok()) return;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Insertin contoure points into database..."), 0, int(ring.hull->size()));
    const projects::EnvelopeResult stored =
        projects::ReplaceEnvelope(*m_app.m_mainDb, m_projectId.toLongLong(), *ring.hull, progress.get());
    progress->finish();
    if (stored.outcome == projects::EnvelopeOutcome::Failed) ui().messageBox(stored.message);
}
