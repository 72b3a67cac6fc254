/*
 * Composes the main window's title from the application's state; UpdateTitle refreshes the
 * modification time first, because FormatTitle only reads what is already held.
 */
#include "app/Title.h"

#include "app/zelmorApp.h"

#include <QWidget>

namespace app {

QString FormatTitle(const CzelmorApp& app) {
    const QString format =
        app.m_separated == 1
            ? QStringLiteral("zelmor v. %1 - Seismic processing database (%2 %3) - %4 (%5)")
            : QStringLiteral("zelmor v. %1 - Seismic processing database (%2-UNITED-%3) - %4 (%5)");
    // One arg call fills all places in a single pass, so a "%1" inside a path or name is not
    // replaced again.
    QString title = format.arg(QString::fromLatin1(CzelmorApp::kVersion), app.m_seismicDatabase,
                               app.m_dbModificationTime, app.m_userName, app.m_groupName);
    if (!app.m_regionalProject.isEmpty())
        title = QStringLiteral("%1 - regional project: %2").arg(title, app.m_regionalProject);
    return title;
}

void UpdateTitle(CzelmorApp& app, QWidget* mainWindow) {
    app.RefreshDbModificationTime();
    app.m_message = FormatTitle(app);
    if (mainWindow) mainWindow->setWindowTitle(app.m_message);
}

} // namespace app
