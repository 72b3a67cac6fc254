#pragma once

#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"

#include <functional>
#include <memory>

namespace db {

using ConnectionFactory = std::function<std::unique_ptr<CSqliteDB>()>;
using RecordSetFactory = std::function<std::unique_ptr<CSqliteDBRecordSet>()>;

// Every connection and record set is created here: the local classes, or the networked ones when
// network mode is on and they are registered.
std::unique_ptr<CSqliteDB> CreateConnection();
std::unique_ptr<CSqliteDBRecordSet> CreateRecordSet();

void setNetworkMode(bool on);
bool networkMode();
void registerNetworkedClasses(ConnectionFactory connections, RecordSetFactory recordSets);

} // namespace db
