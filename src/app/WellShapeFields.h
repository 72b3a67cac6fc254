#pragma once

#include <QString>
#include <QStringList>

namespace app {

// What the DXF wells page hands the well-shape picker (the caption and the shape names in index order)
// and reads back after OK: the chosen index and name.
struct WellShapeFields {
    QString title;
    QStringList shapeNames;
    int shapeIndex = 0;
    QString shapeName;
};

} // namespace app
