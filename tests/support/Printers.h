/*
 * Prints Qt strings as quoted text, from within Qt's own namespace because GoogleTest finds
 * PrintTo through argument-dependent lookup.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <ostream>

// GoogleTest printers for the Qt string types.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(QStringView s, std::ostream* os) { *os << '"' << s.toString().toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
// An empty list prints as [] and a list of one empty string as [""].
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
QT_END_NAMESPACE
