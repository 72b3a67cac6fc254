#pragma once

#include "mapview/DisplayedNames.h"

#include <QString>

class CzelmorApp;

namespace mapexport {

// The client of a processing project as the application knows it: the project's client_id from the
// main database, named through the clients cache.
class ProjectClient {
public:
    static QString Name(CzelmorApp& app, mapview::RowId projectId);
    // The look-up in the form the displayed-names operations take.
    static mapview::DisplayedNames::ClientOfProject Lookup(CzelmorApp& app);
};

} // namespace mapexport
