#include "db/SqliteDBRecordSetEx.h"

#include "db/SocketStack.h"
#include "db/SqliteDBEx.h"

#include <climits>
#include <string>

CSqliteDBRecordSetEx::~CSqliteDBRecordSetEx() = default;

int CSqliteDBRecordSetEx::Query(const QString& sql, CSqliteDB& db, int skip, int maxRows) {
    auto* remote = dynamic_cast<CSqliteDBEx*>(&db);
    if (!remote) return CSqliteDBRecordSet::Query(sql, db, skip, maxRows);
    remote->CheckSocket();
    if (remote->m_state == 0) {
        // Database code shows nothing; the caller's box shows this text.
        m_errorText = QStringLiteral("No connection to database");
        return SRS_NOT_CONNECTED;
    }
    Clear();
    if (const int refused = CSqliteDBEx::RefuseUnsendable({&sql}, m_errorText)) return refused;

    CSocketStack stack(remote->m_socket, remote->m_timeoutSeconds);
    stack.WriteByte(CSqliteDBEx::SDX_CMD_QUERY);
    stack.WriteString(sql);
    stack.WriteInt(skip);
    stack.WriteInt(maxRows);
    if (const int failed = remote->Exchange(stack, m_errorText)) return failed;

    // Any read past the reply's end, or a count it cannot hold, leaves the set empty.
    auto failed = [&]() {
        Clear();
        return remote->ReplyFailed(stack, m_errorText);
    };
    // Whatever is left of the reply would be read as the answer to the next request.
    auto ended = [&](int result) { return stack.EndReply() ? result : failed(); };
    const int status = stack.ReadInt();
    if (stack.status() != 0) return failed();
    if (status != 0) {
        const QString text = stack.ReadString();
        if (stack.status() != 0) return failed();
        m_errorText = text.isNull() ? QString(QLatin1String("")) : text;
        return ended(status);
    }
    const std::int32_t rows = stack.ReadInt();
    const std::int32_t columns = stack.ReadInt();
    if (stack.status() != 0) return failed();
    if (rows < 0 || columns < 0 || std::int64_t(rows) * std::int64_t(columns) > INT_MAX) {
        stack.Refuse(CSocketStack::SST_TOO_LARGE,
                     QStringLiteral("a reply of %1 rows and %2 columns").arg(rows).arg(columns));
        return failed();
    }
    // Nothing is kept before the counts are known to be possible: a result has at most the engine's
    // number of columns, and when the frame at hand is the reply's last it must hold every value still
    // to come (a name of one byte at least per column, a type of four when there are rows, a cell of one
    // byte at least).
    if (columns > kMaxColumns) {
        stack.Refuse(
            CSocketStack::SST_TOO_LARGE,
            QStringLiteral("a reply of %1 columns, a result has at most %2").arg(columns).arg(kMaxColumns));
        return failed();
    }
    const qint64 least = qint64(columns) * (rows > 0 ? 5 : 1) + qint64(rows) * qint64(columns);
    if (!stack.CanHold(least)) {
        stack.Refuse(CSocketStack::SST_TOO_LARGE,
                     QStringLiteral("a reply of %1 rows and %2 columns needs %3 bytes at least, %4 are left")
                         .arg(rows)
                         .arg(columns)
                         .arg(least)
                         .arg(stack.BytesLeft()));
        return failed();
    }
    if (columns == 0) return ended(SRS_OK);

    m_isEmpty = false;
    for (int c = 0; c < columns; ++c) {
        QString name = stack.ReadString();
        if (stack.status() != 0) return failed();
        m_columnNames.append(name.isNull() ? QString(QLatin1String("")) : name);
    }
    if (rows > 0) {
        for (int c = 0; c < columns; ++c) {
            const std::int32_t type = stack.ReadInt();
            if (stack.status() != 0) return failed();
            if (type < 1 || type > 5) {
                stack.Refuse(CSocketStack::SST_TOO_LARGE,
                             QStringLiteral("column type %1 outside 1 to 5").arg(type));
                return failed();
            }
            m_columnTypes.push_back(unsigned(type));
        }
    }
    beginRows(columns);
    for (std::int32_t r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString cell = stack.ReadString();
            if (stack.status() != 0) return failed();
            // The wire's null string is the engine's NULL.
            appendCell(cell.isNull() ? nullptr : reinterpret_cast<const char16_t*>(cell.utf16()),
                       cell.size());
        }
        if (tooLarge()) {
            stack.Refuse(CSocketStack::SST_TOO_LARGE,
                         QStringLiteral("the query result is too large to keep in memory"));
            return failed();
        }
        m_rowCount = r + 1;
    }
    m_currentRow = 0;
    return ended(SRS_OK);
}
