/*
 * Pairs of neighbouring points with the same valid line index form the segments, and report()
 * tests them pair by pair with intersect() and turns a hit into a CDP number on either line with
 * interpolate(). The rows are laid out by pad() and format() with bare line feeds, and fileBytes()
 * converts the finished text at the end. The functions share no state. The work grows with the
 * square of the number of points, so inputs have to stay moderate.
 */
#pragma once

// The crossing report computed the plain way: every segment of a line against every segment of every line
// with another rowid, in list order. The engine must write the same bytes; the tests and the benchmark
// compare against it.

#include "mapview/LargeAllocator.h"
#include "mapview/MapRecords.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace crossingsoracle {

// Output beyond 511 characters is cut by vsnprintf and the bytes are read as Latin-1, so line
// names go through pad() instead.
inline QString format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return QString::fromLatin1(buffer);
}

// "%-*s": the text padded with blanks to width characters.
inline QString pad(const QString& text, int width) {
    QString s = text;
    // A text longer than width comes back whole, not cut.
    while (s.size() < width)
        s += QLatin1Char(' ');
    return s;
}

inline int interpolate(const mapview::DisplayList<mapview::MapCdpPoint>& vC, std::size_t i, double X,
                       double Y) {
    // Widened before subtracting, since the difference of two ints can exceed 32 bits.
    const long long dx = (long long)vC[i + 1].easting - vC[i].easting;
    const long long dy = (long long)vC[i + 1].northing - vC[i].northing;
    const long long dc = (long long)vC[i + 1].cdpnumber - vC[i].cdpnumber;
    double r;
    // Dividing by the longer axis keeps the divisor away from zero unless both points coincide,
    // and intersect() has already refused such a segment.
    if (std::llabs(dx) >= std::llabs(dy))
        r = dc * (X - vC[i].easting) / dx + vC[i].cdpnumber + 0.5;
    else
        r = dc * (Y - vC[i].northing) / dy + vC[i].cdpnumber + 0.5;
    // The clamp must come before the conversion, because converting an out-of-range double to int
    // is undefined.
    r = std::trunc(r);
    return r < INT_MIN ? INT_MIN : r > INT_MAX ? INT_MAX : int(r);
}

inline bool intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double& X, double& Y) {
    const double dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    const double den = dx1 * dy2 - dx2 * dy1;
    // The cross product of the directions is 0 for parallel, collinear and zero-length segments.
    if (std::fabs(den) < 1e-5) return false;
    const double c1 = x1 * y2 - x2 * y1;
    const double c2 = x3 * y4 - x4 * y3;
    // For (0,100)-(200,100) and (100,0)-(100,200), den is 40000, c1 is -20000 and c2 is 20000,
    // which gives X = 100 and Y = 100.
    X = (c2 * dx1 - c1 * dx2) / den;
    Y = -(c1 * dy2 - c2 * dy1) / den;
    // The 0.1 margin also gives a horizontal or vertical segment, whose box has no height or
    // width, some room for rounding.
    const bool onFirst = std::min(x1, x2) - 0.1 <= X && X <= std::max(x1, x2) + 0.1 &&
                         std::min(y1, y2) - 0.1 <= Y && Y <= std::max(y1, y2) + 0.1;
    const bool onSecond = std::min(x3, x4) - 0.1 <= X && X <= std::max(x3, x4) + 0.1 &&
                          std::min(y3, y4) - 0.1 <= Y && Y <= std::max(y3, y4) + 0.1;
    return onFirst && onSecond;
}

// Header and blocks, with "\n" line ends; stops before line stopBefore (a cancel there).
inline QString report(const mapview::DisplayList<mapview::MapLine2D>& vL,
                      const mapview::DisplayList<mapview::MapCdpPoint>& vC, int factor,
                      std::size_t stopBefore = SIZE_MAX) {
    int W = 16;
    for (const mapview::MapLine2D& l : vL)
        W = std::max(W, int(l.linename.size()));
    QString out = pad(QStringLiteral("line"), W) + format(" %10s ", "cdp") +
                  pad(QStringLiteral("crossing line"), W) +
                  format(" %10s %10s %10s\n\n", "cdp", "easting", "northing");
    const std::size_t n = vC.size();
    // The index is checked against both ends of vL here, so the loops below may use it as a
    // subscript.
    const auto segment = [&](std::size_t i) {
        return i + 1 < n && vC[i].vL_index == vC[i + 1].vL_index && vC[i].vL_index >= 0 &&
               std::size_t(vC[i].vL_index) < vL.size();
    };
    for (std::size_t k = 0; k < vL.size() && k < stopBefore; ++k) {
        out += pad(vL[k].linename, W);
        int rows = 0;
        int lastC1 = 0, lastC2 = 0, lastLine = -1;
        if (n == 1) {
            out += QStringLiteral("    no crossing\n");
            continue;
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // Lines are told apart by rowid and not by list position, so two entries with one
            // rowid get the same rows and are not crossed with each other.
            if (!segment(i) || vL[std::size_t(vC[i].vL_index)].line_id != vL[k].line_id) continue;
            for (std::size_t m = 0; m + 1 < n; ++m) {
                if (!segment(m) || vL[std::size_t(vC[m].vL_index)].line_id == vL[k].line_id) continue;
                double X = 0, Y = 0;
                if (!intersect(vC[i].easting, vC[i].northing, vC[i + 1].easting, vC[i + 1].northing,
                               vC[m].easting, vC[m].northing, vC[m + 1].easting, vC[m + 1].northing, X, Y))
                    continue;
                const int c1 = interpolate(vC, i, X, Y);
                const int c2 = interpolate(vC, m, X, Y);
                // The comparison is with the last written row alone: a repeat that comes after a
                // different row is written again.
                if (rows != 0 && c1 == lastC1 && c2 == lastC2 && vC[m].vL_index == lastLine) continue;
                if (rows != 0) out += pad(QStringLiteral(" "), W);
                out += format(" %10d ", c1) + pad(vL[std::size_t(vC[m].vL_index)].linename, W) +
                       format(" %10d %10.1f %10.1f\n", c2, X / factor, Y / factor);
                lastC1 = c1;
                lastC2 = c2;
                lastLine = vC[m].vL_index;
                ++rows;
            }
        }
        if (rows == 0) out += QStringLiteral("    no crossing\n");
    }
    return out;
}

// The bytes of a report text as the file holds them: UTF-8, CR LF.
inline QByteArray fileBytes(QString text) {
    // The text must hold bare line feeds; an existing CR LF would become CR CR LF.
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8();
}

} // namespace crossingsoracle
