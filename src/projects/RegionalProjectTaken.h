#pragma once

#include "platform/Result.h"

#include <QString>

class CzelmorApp;

namespace app {
struct DisplayRequests;
}

namespace projects {

// Makes the project of rowid the map's regional project as the file stores it: the id and the stored name,
// never a name a window shows and has not stored, so the map's later checks compare what is stored with
// what is stored. A project not stored with the regional type code is not taken. Gives whether it was
// taken, or the engine's text.
platform::Result<bool> TakeRegionalProject(CzelmorApp& app, app::DisplayRequests& requests,
                                           const QString& rowid);

} // namespace projects
