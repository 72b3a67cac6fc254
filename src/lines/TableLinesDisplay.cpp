// The processed-lines table's commands that show lines on the map, reached through app::View.
#include "lines/TableLines.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDBRecordSet.h"
#include "lines/LinesListing.h"
#include "platform/Ui.h"

#include <vector>

namespace {

// The acquired line of a processed line.
const QString kAlineSql = QStringLiteral("SELECT aline_id FROM lines WHERE rowid=?");

} // namespace

void CTableLines::OnDisplaySelectedLines() {
    CListCtrlEx& list = *this->list();
    const std::vector<int> selected = list.GetSelectedRows();
    if (selected.empty()) {
        platform::ui().messageBox(QStringLiteral("No line is selected to display!"));
        return;
    }
    app::View* view = app::Windows::view();
    if (!view) return;
    app::DisplayRequests& requests = view->requests();
    CzelmorApp& app = m_app;

    requests.m_lineIdsToDisplay.clear();
    requests.m_spsLinesToDisplay.clear();
    app.m_askProjection = 1;
    // A display that stops half-way leaves nothing behind for the next one to load.
    const auto abandon = [&requests] {
        requests.m_lineIdsToDisplay.clear();
        requests.m_spsLinesToDisplay.clear();
    };
    const bool spsShown = view->canLoad(app::ObjectKind::SpsLines2D);

    // Rows from the top of the list down (the selection comes sorted by display row).
    for (const int row : selected) {
        const QString rowid = list.GetCellText(row, lines::LC_ROWID);
        const QString line = list.GetCellText(row, lines::LC_LINE);
        const QString projection = list.GetCellText(row, lines::LC_PROJECTION);
        const QString projectionId = app.GetProjectionId(projection);
        if (app.CheckProjection(projection, projectionId, line) == 0) {
            abandon();
            return;
        }
        if (app.m_projectionAccepted == 0) continue;
        const std::int64_t lineId = rowid.toLongLong();
        if (list.GetCellText(row, lines::LC_CDPXY).toLongLong() != 0)
            requests.m_lineIdsToDisplay.push_back(lineId);

        if (RunQuery(kAlineSql, {lineId}) == 0) {
            abandon();
            return;
        }
        const QString alineId = recordSet().GetRowCount() > 0 ? recordSet().cell(0, 0).toString() : QString();
        // Acquired lines are collected only where the view can draw their SPS points.
        if (spsShown && !alineId.isEmpty())
            requests.m_spsLinesToDisplay.push_back(app::SpsLineRequest{lineId, alineId.toLongLong(), 0, 0});
    }

    if (!requests.m_spsLinesToDisplay.empty()) {
        const QString question =
            QStringLiteral("%1 out of %2 lines have SPS coordinates. Do you want to display them?")
                .arg(requests.m_spsLinesToDisplay.size())
                .arg(selected.size());
        if (platform::ui().messageBox(question, QString(), platform::MB_YESNO) == platform::IDNO)
            requests.m_spsLinesToDisplay.clear();
    }

    list.SetSortColumns({sortColumn() + 1});

    if (view->ReloadDisplayedObjects()) {
        app.m_reshowParent = 0;
        done(platform::IDOK);
    }
}

void CTableLines::OnDisplayAllLines() {
    list()->selectAll();
    OnDisplaySelectedLines();
}
