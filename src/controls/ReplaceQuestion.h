#pragma once

#include <QString>
#include <QStringList>

namespace controls {

// Whether a file may be written at path: true when nothing is there, otherwise the person's answer to
// "%s already exists.\nReplace it?". For every output file whose name a person typed.
bool MayReplace(const QString& path);

// One question for files written together: the one that exists is asked as above; several that exist
// are named one a line and asked with "already exist.\nReplace them?". True when none exists.
bool MayReplace(const QStringList& paths);

} // namespace controls
