#pragma once

#include "db/ListedRow.h"

#include <QString>

#include <utility>
#include <vector>

namespace projects {

// One project as the projects window hands it to an editor and reads it back: the fourteen shown values
// with the ids behind them, the dates as Unix seconds, and the client's country.
struct ProjectFields {
    QString rowid;
    QString project;
    QString countryName;
    QString countryId;
    // projectnumber1 and projectnumber2
    QString typeCode;
    QString runningNumber;
    QString projectTypeName;
    QString projectTypeId;
    QString clientName;
    QString clientId;
    QString clientCountryName;
    QString clientCountryId;
    QString projectionName;
    QString projectionId;
    QString leaderName;
    QString leaderId;
    // The other processors' names joined by ','; kept in ppLink, not in the project row.
    QString otherProcessors;
    QString reportNumber;
    // The dates as year.month.day and as Unix seconds ("0" when unset).
    QString startText;
    QString plannedText;
    QString finishedText;
    QString startUnix;
    QString plannedUnix;
    QString finishedUnix;
    QString comment;
    // A project just inserted (its row empty): the editor keeps the preset runningNumber.
    bool isNew = false;
    // When the opening window listed the project, or inserted it: an editor that finds it gone names another
    // user only where another connection wrote the file since.
    db::ListingMark listedAt;
    // The columns the editor wrote into the project row itself while it ran (pickers that write at once,
    // an editor that writes its row on OK), each with the value written: they are part of this edit, not
    // another user's change.
    std::vector<std::pair<QString, QString>> writtenAtOnce;
    // Values the editor put in for columns the row holds empty (a country's first projection), each with its
    // column: not the person's edit, so the field above keeps the stored value, and the projects window
    // stores the default only where the file still holds nothing there. Empty for a user who may not edit.
    std::vector<std::pair<QString, QString>> defaults;
};

} // namespace projects
