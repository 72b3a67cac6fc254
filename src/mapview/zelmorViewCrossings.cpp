// CzelmorView: the crossing report of processed lines that a window hands over.
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "mapview/CrossingsHandOver.h"
#include "mapview/DisplayLoader.h"
#include "mapview/LineCrossings.h"
#include "mapview/zelmorView.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <QDir>

using platform::ui;

void CzelmorView::ListLineCrossings(const QString& title) {
    m_state.m_lineIdsToDisplay.clear();
    const QString path =
        QDir(m_app.m_workingDirectory).filePath(QString::fromLatin1(app::kCrossingsHandOverFile));
    platform::Result<std::vector<mapview::RowId>> ids = mapview::ReadCrossingsHandOver(path);
    if (!ids) {
        ui().messageBox(ids.message());
        return;
    }
    m_state.m_lineIdsToDisplay.assign(ids->begin(), ids->end());

    // The chosen lines take the place of the processed lines shown so far.
    m_clickedLine = -1;
    int loaded = 0;
    QString loadError;
    unsigned changed = 0;
    {
        std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
        mapview::DisplayLoader loader(m_state, *m_app.m_mainDb, *progress);
        loaded = loader.ReplaceCdpLines();
        loadError = loader.errorText();
        changed = loader.changedLists();
    }
    m_state.m_lineIdsToDisplay.clear();
    ObjectsChanged(changed);
    // Not redrawn now: the next paint draws the lists as they are.
    m_backBufferValid = false;

    // A report that left out the lines a failed query did not read would look complete.
    if (loaded == 0) {
        ui().messageBox(loadError);
        return;
    }
    if (m_state.vC.empty()) {
        ui().messageBox(QStringLiteral("No coordinates of the selected lines!"));
        return;
    }
    m_state.ComputeExtent();
    ComputeLineCrossings(title);
}

void CzelmorView::ComputeLineCrossings(const QString& title) {
    const QString fileName = QStringLiteral("crossings_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(m_app, fileName, title);
    if (!report) return;
    {
        mapview::LineCrossings crossings(m_state.vL, m_state.vC, m_state.m_coordinateFactor);
        std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
        crossings.write(*report, *progress);
    }
    controls::CloseAndShowListing(m_app, *report, fileName);
}
