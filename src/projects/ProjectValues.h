#pragma once

#include <QString>
#include <QStringView>

namespace projects {

// The number a text begins with, as the C library reads it; 0 when it begins with none.
double numberValue(QStringView text);

// The key a reference is matched by: an integer text in its plain form (the engine compares an integer
// column with such a text as a number), any other text as it stands.
QString referenceKey(const QString& text);

} // namespace projects
