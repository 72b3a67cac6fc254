#pragma once

#include "platform/Profile.h"

#include <QString>

#include <concepts>
#include <functional>
#include <utility>

namespace support {

// Puts a process-wide setting back as it was when the guard goes, so that a test leaves no setting changed
// for the tests after it: a Profile entry (its text, or its absence), or a setting held in memory, through
// the setter that gives it its value.
class SettingGuard {
public:
    SettingGuard(const QString& section, const QString& key) {
        if (!platform::Profile::contains(section, key)) {
            m_restore = [section, key] { platform::Profile::remove(section, key); };
            return;
        }
        m_restore = [section, key, value = platform::Profile::getString(section, key)] {
            platform::Profile::writeString(section, key, value);
        };
    }
    template <class Value, class Setter>
    requires std::invocable<Setter, const Value&> SettingGuard(Value value, Setter setter)
        : m_restore([value = std::move(value), setter] { setter(value); }) {}
    ~SettingGuard() { m_restore(); }

    SettingGuard(const SettingGuard&) = delete;
    SettingGuard& operator=(const SettingGuard&) = delete;

private:
    std::function<void()> m_restore;
};

} // namespace support
