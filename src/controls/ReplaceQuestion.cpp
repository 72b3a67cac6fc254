/*
 * Asks before existing files are overwritten and leaves the writing to the caller. Any answer but
 * Yes counts as a refusal.
 */
#include "controls/ReplaceQuestion.h"

#include "platform/Ui.h"

#include <QFileInfo>

namespace controls {

bool MayReplace(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    return platform::ui().messageBox(QStringLiteral("%1 already exists.\nReplace it?").arg(path), QString(),
                                     platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

bool MayReplace(const QStringList& paths) {
    QStringList existing;
    for (const QString& path : paths)
        if (QFileInfo::exists(path)) existing.append(path);
    // A single existing file goes to the other overload, which looks for it again, so one that
    // vanished meanwhile raises no question.
    if (existing.size() <= 1) return existing.isEmpty() || MayReplace(existing.front());
    return platform::ui().messageBox(
               QStringLiteral("%1\nalready exist.\nReplace them?").arg(existing.join(QLatin1Char('\n'))),
               QString(), platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

} // namespace controls
