#pragma once

#include <QString>

namespace controls {

// Whether a file may be written at path: true when nothing is there, otherwise the person's answer to
// "%s already exists.\nReplace it?". For every output file whose name a person typed.
bool MayReplace(const QString& path);

} // namespace controls
