#pragma once

#include "mapview/MapRecords.h"
#include "platform/Progress.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cstdint>

// Helpers shared by the loaders of the display lists.
namespace mapview::loading {

// The statement as the person reads it in an error message: the key written in place of its parameter.
inline QString withKey(const QString& sql, RowId key) {
    QString text = sql;
    return text.replace(QLatin1Char('?'), QString::number(key));
}

inline QString withKey(const QString& sql, const QString& key) {
    QString text = sql;
    return text.replace(QLatin1Char('?'), QStringLiteral("'%1'").arg(key));
}

inline std::int32_t toInt32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Closes the progress window however the loader ends.
class ProgressFinisher {
public:
    explicit ProgressFinisher(platform::Progress& progress) : m_progress(progress) {}
    ~ProgressFinisher() { m_progress.finish(); }
    ProgressFinisher(const ProgressFinisher&) = delete;
    ProgressFinisher& operator=(const ProgressFinisher&) = delete;

private:
    platform::Progress& m_progress;
};

} // namespace mapview::loading
