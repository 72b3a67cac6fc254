#pragma once

#include <QString>

class QFileInfo;

namespace sps {

// The S or X companion of an R file's name: the extension's first letter replaced by letter in the same
// case (area.r12 gives area.s12, AREA.R12 gives AREA.S12); a name without an extension gets ".letter".
QString companionName(const QFileInfo& info, char letter);

} // namespace sps
