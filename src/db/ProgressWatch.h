#pragma once

class CSqliteDB;

namespace platform {
class Progress;
}

namespace db {

// Keeps a progress window handling its events while statements on one connection run (a sort of many
// rows returns nothing for seconds), and lets its Cancel interrupt the statement being stepped. The
// engine's progress handler is installed for the guard's life and removed when it goes.
class ProgressWatch {
public:
    // Engine steps between two looks at the progress window.
    static constexpr int kEngineSteps = 4096;

    ProgressWatch(CSqliteDB& db, platform::Progress& progress, int engineSteps = kEngineSteps);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // The position the bar keeps while a statement runs.
    void setPos(int pos) { m_pos = pos; }
    // While on, a Cancel ends the running statement with SQLITE_INTERRUPT; while off, the statement runs on
    // and the window still handles its events.
    void setInterrupting(bool on) { m_interrupting = on; }
    // A Cancel interrupted a statement.
    bool interrupted() const { return m_interrupted; }

private:
    static int onProgress(void* self);

    CSqliteDB& m_db;
    platform::Progress& m_progress;
    int m_pos = 0;
    bool m_installed = false;
    bool m_interrupting = false;
    bool m_interrupted = false;
};

} // namespace db
