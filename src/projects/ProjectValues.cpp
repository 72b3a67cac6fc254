#include "projects/ProjectValues.h"

#include "app/Numbers.h"

#include <cstdlib>

namespace projects {

QString referenceKey(const QString& text) {
    // The common case, a key already written as a plain integer, is its own key without parsing or a copy.
    if (app::IsPlainInteger(text)) return text;
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : text;
}

} // namespace projects
