/*
 * Return types for operations that can fail without throwing: one carries a value, the other only
 * success. Callers test ok() first and read message() on failure.
 */
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace platform {

// A value, or the message that says why there is none.
template <typename T> class Result {
public:
    // Implicit, so a function can return the plain value. In a Result<QString> a returned text is
    // therefore a success; an error text must go through failure().
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString message) {
        Result r;
        r.m_message = std::move(message);
        return r;
    }
    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Needs ok(): dereferencing the empty optional is undefined behaviour.
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    const QString& message() const { return m_message; }

private:
    // Private, so that outside code gets a valueless Result only through failure().
    Result() = default;
    std::optional<T> m_value;
    QString m_message;
};

// Success, or a message.
class Status {
public:
    Status() = default;
    static Status failure(QString message) {
        Status s;
        s.m_failed = true;
        s.m_message = std::move(message);
        return s;
    }
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& message() const { return m_message; }

private:
    // Kept apart from the message, so a failure with an empty message is still a failure.
    bool m_failed = false;
    QString m_message;
};

} // namespace platform
