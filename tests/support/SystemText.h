#pragma once

#include <QString>

#include <cstring>

namespace support {

// The text the system gives for an error code in the process's language ("No such file or directory" in
// English, "Nincs ilyen fájl vagy könyvtár" in Hungarian): what a message that names the system's reason
// shows, whatever the desktop's locale.
inline QString systemText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace support
