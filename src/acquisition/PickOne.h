#pragma once

#include <QString>

class CzelmorApp;
class QWidget;

namespace acquisition {

// CSelectOne over one column of a main-database table under caption, preset with value; on OK rowid and
// value hold the choice (both empty after Clear). False on Cancel.
bool PickOne(CzelmorApp& app, QWidget* parent, const QString& caption, const QString& table,
             const QString& column, QString& rowid, QString& value);

} // namespace acquisition
