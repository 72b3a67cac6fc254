#pragma once

#include <cstdint>

namespace mapview {

// Whether a point number falls on the annotation step (a step of 0: never), asked for every point of a
// line. A division at every point costs more than the rest of the point, so the step's reciprocal is
// taken once: n is a multiple of d exactly when n * ceil(2^64 / d), taken modulo 2^64, is below
// ceil(2^64 / d), for every 32-bit n and d > 0. Negative numbers and steps count by their size, as the
// remainder does.
class AnnotationStep {
public:
    explicit AnnotationStep(int step)
        : m_on(step != 0), m_reciprocal(m_on ? ~std::uint64_t(0) / magnitude(step) + 1 : 0) {}

    // Whether any number is annotated.
    bool any() const { return m_on; }

    bool operator()(std::int32_t number) const {
        return m_on && magnitude(number) * m_reciprocal <= m_reciprocal - 1;
    }

private:
    static std::uint64_t magnitude(std::int32_t v) {
        return v < 0 ? std::uint64_t(0) - std::uint64_t(std::int64_t(v)) : std::uint64_t(v);
    }

    bool m_on;
    std::uint64_t m_reciprocal;
};

} // namespace mapview
