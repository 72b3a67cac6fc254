#include "controls/ReplaceQuestion.h"

#include "platform/Ui.h"

#include <QFileInfo>

namespace controls {

bool MayReplace(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    return platform::ui().messageBox(QStringLiteral("%1 already exists.\nReplace it?").arg(path), QString(),
                                     platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

} // namespace controls
