/*
 * Finds a project's client name in two steps, from the project row to its client_id and from there
 * to the name.
 */
#include "export/ProjectClient.h"

#include "app/zelmorApp.h"

namespace mapexport {

QString ProjectClient::Name(CzelmorApp& app, mapview::RowId projectId) {
    const QString clientId = app.SelectValue(QStringLiteral("client_id"), QStringLiteral("projects"),
                                             QStringLiteral("rowid"), QString::number(projectId));
    return app.GetClientName(clientId);
}

mapview::DisplayedNames::ClientOfProject ProjectClient::Lookup(CzelmorApp& app) {
    // The function holds app by reference, so app must outlive it.
    return [&app](mapview::RowId projectId) { return Name(app, projectId); };
}

} // namespace mapexport
