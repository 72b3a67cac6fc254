#pragma once

#include <QtGlobal>

#include <functional>

namespace support {

// A full disk without root: body runs in a forked child whose files may not grow past limit bytes
// (RLIMIT_FSIZE). SIGXFSZ is ignored there, so a write past the limit fails with EFBIG as a write to a
// full file system fails. The child reports through its exit code: body's result (0..255), or -1 when
// the child did not end normally. Nothing body changes in memory reaches the test; only its files do.
int RunWithFileSizeLimit(qint64 limit, const std::function<int()>& body);

} // namespace support
