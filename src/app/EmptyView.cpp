/*
 * Shows a black area and answers a reload or a crossing list with a message, first dropping the
 * requests concerned so that they do not wait for a later call.
 */
#include "app/EmptyView.h"

#include "app/zelmorApp.h"
#include "platform/Ui.h"

#include <QPalette>

namespace app {

EmptyView::EmptyView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("view"));
    // The map's default background.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
}

bool EmptyView::ReloadDisplayedObjects() {
    m_requests.ClearRequests();
    // theApp() is reached only when an application object exists.
    if (hasTheApp()) theApp().m_currentProjectionId.clear();
    platform::ui().messageBox(QStringLiteral("No data to display!"));
    return false;
}

void EmptyView::ListLineCrossings(const QString&) {
    // Only the line list is emptied here; other pending requests stay.
    m_requests.m_lineIdsToDisplay.clear();
    platform::ui().messageBox(QStringLiteral("No coordinates of the selected lines!"));
}

bool EmptyView::canLoad(ObjectKind) const {
    return false;
}

} // namespace app

#include "moc_EmptyView.cpp"
