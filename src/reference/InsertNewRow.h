#pragma once

#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <vector>

class CzelmorApp;

namespace reference {

// Inserts a new row of a reference table into the main database with an id that no stored row refers to
// (db::InsertAboveReferences); a failure is shown in a box. 1 when the row is stored, 0 otherwise.
int InsertNewRow(CzelmorApp& app, const QString& table, const QStringList& columns,
                 const std::vector<db::SqlValue>& values);

} // namespace reference
