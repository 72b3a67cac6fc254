#pragma once

#include <QString>
#include <QStringView>

namespace projects {

// The key a reference is matched by: an integer text in its plain form (the engine compares an integer
// column with such a text as a number), any other text as it stands.
QString referenceKey(const QString& text);

} // namespace projects
