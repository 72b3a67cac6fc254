#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace support {

// Gives an environment variable a value (or takes it away) while the guard lives, then puts back what the
// process had: the earlier value, or no variable at all. The C library reads TZ only when tzset() tells it
// to, so every change of TZ, either way, is followed by tzset(); without it localtime_r keeps the zone it
// read last while Qt, which reads the variable afresh, goes by another one.
class ScopedEnv {
public:
    // A null value removes the variable while the guard lives.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* earlier = std::getenv(name)) m_earlier = std::string(earlier);
        apply(value);
    }
    ~ScopedEnv() { apply(m_earlier ? m_earlier->c_str() : nullptr); }

    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Another value for the rest of the guard's life; what is put back stays the value found first.
    void set(const char* value) { apply(value); }

    // The value the variable had when the guard came (empty when it had none).
    std::string earlier() const { return m_earlier.value_or(std::string()); }

private:
    void apply(const char* value) {
        if (value)
            setenv(m_name.c_str(), value, 1);
        else
            unsetenv(m_name.c_str());
        if (m_name == "TZ") tzset();
    }

    std::string m_name;
    std::optional<std::string> m_earlier;
};

} // namespace support
