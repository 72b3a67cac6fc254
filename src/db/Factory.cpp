/*
 * Picks the class of each new connection or record set from a mode flag and two registered
 * factories shared by the whole process, read at every call, so a switch affects only objects made
 * afterwards.
 */
#include "db/Factory.h"

namespace db {

namespace {
bool g_networkMode = false;
ConnectionFactory g_networkedConnections;
RecordSetFactory g_networkedRecordSets;
} // namespace

std::unique_ptr<CSqliteDB> CreateConnection(const QString& library) {
    // An empty factory tests false, so network mode without registration still yields a local
    // connection.
    std::unique_ptr<CSqliteDB> connection =
        g_networkMode && g_networkedConnections
            ? g_networkedConnections(library)
            : (library.isEmpty() ? std::make_unique<CSqliteDB>() : std::make_unique<CSqliteDB>(library));
    return connection;
}

std::unique_ptr<CSqliteDBRecordSet> CreateRecordSet() {
    if (g_networkMode && g_networkedRecordSets)
        return g_networkedRecordSets();
    return std::make_unique<CSqliteDBRecordSet>();
}

void setNetworkMode(bool on) { g_networkMode = on; }
bool networkMode() { return g_networkMode; }

// Replaces both factories at once; an empty one returns its kind to the local class.
void registerNetworkedClasses(ConnectionFactory connections, RecordSetFactory recordSets) {
    g_networkedConnections = std::move(connections);
    g_networkedRecordSets = std::move(recordSets);
}

} // namespace db
