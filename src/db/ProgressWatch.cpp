#include "db/ProgressWatch.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "platform/Progress.h"

namespace db {

ProgressWatch::ProgressWatch(CSqliteDB& db, platform::Progress& progress, int engineSteps)
    : m_db(db), m_progress(progress) {
    const SqliteApi* api = m_db.Api();
    // A connection that cannot prepare (a networked one) runs its statements elsewhere.
    if (!api || !api->progress_handler || !m_db.m_db) return;
    api->progress_handler(m_db.m_db, engineSteps, &ProgressWatch::onProgress, this);
    m_installed = true;
}

ProgressWatch::~ProgressWatch() {
    if (m_installed) m_db.Api()->progress_handler(m_db.m_db, 0, nullptr, nullptr);
}

int ProgressWatch::onProgress(void* self) {
    auto* watch = static_cast<ProgressWatch*>(self);
    // Setting the position the bar has lets the window handle its events without moving the bar.
    watch->m_progress.setPos(watch->m_pos);
    if (!watch->m_interrupting || !watch->m_progress.cancelled()) return 0;
    watch->m_interrupted = true;
    return 1;
}

} // namespace db
