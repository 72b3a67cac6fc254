#pragma once

#include "maintenance/CheckHost.h"

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class CzelmorApp;

namespace controls {
class ReportFile;
}

namespace maintenance {

// A receiver point: its number (stored times 100) and its index text.
struct ReceiverKey {
    std::int64_t number = 0;
    QString index;
    bool operator==(const ReceiverKey& other) const { return number == other.number && index == other.index; }
};

struct ReceiverKeyHash {
    size_t operator()(const ReceiverKey& key) const noexcept;
};

// Lists the receiver points that the relation records of acquired 2D lines name but the lines' receiver
// tables lack, every point or only their number per line. Points are compared by number and index, so a
// receiver stored as "10100.0" or as a real still counts.
class MissingPointsCheck {
public:
    MissingPointsCheck(CzelmorApp& app, controls::ReportFile& report, CheckHost& host, bool countOnly);

    // Walks every 2D block file (separated mode only) under its own progress window.
    CheckEnd Run();

    // The expected points of one line's relations (from, to, index) in first-met order, each once.
    struct Relation {
        std::int64_t from;
        std::int64_t to;
        QString index;
    };
    static std::vector<ReceiverKey> ExpectedPoints(const std::vector<Relation>& relations);
    // A stored point number as a whole number; false for a text that is no whole number.
    static bool StoredNumber(int type, std::int64_t integer, double real, const QString& text,
                             std::int64_t& number);

private:
    // One line: false after a failed query (shown).
    bool checkLine(std::int64_t id, const QString& name);
    void write(const QString& text);

    CzelmorApp& m_app;
    controls::ReportFile& m_report;
    CheckHost& m_host;
    bool m_countOnly;
    platform::Progress* m_progress = nullptr;
    bool m_headingPending = true;
    QString m_lastLine;
};

} // namespace maintenance
