#pragma once

#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"

#include <functional>
#include <memory>

namespace db {

// Makes a connection on the named library (empty: the default one).
using ConnectionFactory = std::function<std::unique_ptr<CSqliteDB>(const QString& library)>;
using RecordSetFactory = std::function<std::unique_ptr<CSqliteDBRecordSet>()>;

// Every connection and record set is created here: the local classes, or the networked ones when
// network mode is on and they are registered.
std::unique_ptr<CSqliteDB> CreateConnection(const QString& library = QString());
std::unique_ptr<CSqliteDBRecordSet> CreateRecordSet();

void setNetworkMode(bool on);
bool networkMode();
void registerNetworkedClasses(ConnectionFactory connections, RecordSetFactory recordSets);

} // namespace db
