#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class CSqliteDB;

namespace lines {

// The reference columns of a processing project that the line imports take over in project mode.
struct ProjectReferences {
    QString project;
    QString projectNumber; // projectnumber2
    QString countryId;
    QString clientId;
    QString projectionId;

    // Reads the project row (values bound); a failed query gives "statement\nmessage", a missing row its
    // own message.
    static platform::Result<ProjectReferences> load(CSqliteDB& db, const QString& projectId);
};

// The projection systems of a country in the table's order, as (rowid, name) (empty when it has none).
platform::Result<std::vector<std::pair<QString, QString>>> projectionsOfCountry(CSqliteDB& db,
                                                                                const QString& countryId);

// The message shown when a country has no projection system.
QString noProjectionMessage(const QString& countryName);

} // namespace lines
