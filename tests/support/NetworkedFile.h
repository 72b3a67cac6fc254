#pragma once

#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "db/SqliteDBRecordSetEx.h"
#include "support/LoopbackPeer.h"
#include "support/SqliteTool.h"

#include <QFileInfo>
#include <QString>

#include <memory>

namespace support {

// A networked connection to a database file that the loopback peer serves from the file's folder, with the
// program in network mode (statements read through networked record sets) while it lives.
class NetworkedFile {
public:
    NetworkedFile(const QString& path, const QString& library)
        : m_peer({QFileInfo(path).absolutePath(), QString(), library, 0}),
          m_db(std::make_unique<CSqliteDBEx>(library)) {
        db::registerNetworkedClasses([](const QString& lib) { return std::make_unique<CSqliteDBEx>(lib); },
                                     [] { return std::make_unique<CSqliteDBRecordSetEx>(); });
        db::setNetworkMode(true);
        m_connected = m_db->Connect(QStringLiteral("127.0.0.1"), m_peer.port(), QString(), QString(),
                                    QFileInfo(path).fileName(), QString()) == 0;
    }
    ~NetworkedFile() {
        m_db.reset();
        db::setNetworkMode(false);
    }
    NetworkedFile(const NetworkedFile&) = delete;
    NetworkedFile& operator=(const NetworkedFile&) = delete;

    bool connected() const { return m_connected; }
    std::string errorText() const { return m_db->m_errorText.toStdString(); }
    CSqliteDBEx& db() { return *m_db; }
    // Queries the peer answered so far.
    int queries() const {
        int n = 0;
        for (const auto& r : m_peer.requests())
            n += r.command == CSqliteDBEx::SDX_CMD_QUERY;
        return n;
    }

private:
    LoopbackPeer m_peer;
    std::unique_ptr<CSqliteDBEx> m_db;
    bool m_connected = false;
};

} // namespace support
