/*
 * Turns an id into its block by integer arithmetic and names the file from that block, so all
 * positive ids of one block share one name.
 */
#include "db/SpsBlocks.h"

namespace db {

int SpsBlockSize(SpsKind kind) {
    return kind == SpsKind::TwoD ? 1000 : 10;
}

SpsBlock SpsBlockOf(SpsKind kind, int id) {
    // For 2D, id 1000 gives 999 / 1000 * 1000 + 1 = 1, while id 1001 gives 1001.
    const long long size = SpsBlockSize(kind);
    // Integer division truncates toward zero, so 0 and small negative ids fall into the first block.
    const long long first = (static_cast<long long>(id) - 1) / size * size + 1;
    return {first, first + size - 1};
}

QString SpsBlockFileName(SpsKind kind, int id) {
    const SpsBlock block = SpsBlockOf(kind, id);
    return QString::asprintf(kind == SpsKind::TwoD ? "2DSPS_%05lld_%05lld.db" : "3DSPS_%05lld_%05lld.db",
                             block.first, block.last);
}

platform::Result<int> ParseSpsId(const QString& text) {
    bool ok = false;
    const int id = text.trimmed().toInt(&ok, 10);
    // Empty text and numbers beyond int also clear ok; the message quotes the text untrimmed.
    if (!ok || id <= 0)
        return platform::Result<int>::failure(QStringLiteral("Wrong SPS id: '%1'!").arg(text));
    return id;
}

} // namespace db
