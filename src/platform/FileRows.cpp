#include "platform/FileRows.h"

#include "platform/StrictNumbers.h"

namespace platform {

namespace {

// The quoted field that starts at from (blanks before its quote allowed): its text, and in end where the
// field stops (a separator or the line's end). False when no such field starts there.
bool quotedField(QStringView line, qsizetype from, QStringView separators, QString& text, qsizetype& end) {
    const qsizetype n = line.size();
    qsizetype k = from;
    while (k < n && line[k] == u' ')
        ++k;
    if (k >= n || line[k] != u'"') return false;
    text.clear();
    for (++k; k < n; ++k) {
        if (line[k] != u'"') {
            text += line[k];
            continue;
        }
        if (k + 1 < n && line[k + 1] == u'"') {
            text += u'"';
            ++k;
            continue;
        }
        // The closing quote: only blanks may stand between it and the next separator.
        qsizetype after = k + 1;
        while (after < n && line[after] == u' ' && !separators.contains(line[after]))
            ++after;
        if (after < n && !separators.contains(line[after])) return false;
        end = after;
        return true;
    }
    return false;
}

} // namespace

QStringList splitFields(QStringView line, QStringView separators) {
    QStringList fields;
    const qsizetype n = line.size();
    const bool quotes = line.contains(QLatin1Char('"'));
    // A single separator, the usual case, is compared directly instead of searched for at every character.
    const bool single = separators.size() == 1;
    const QChar only = single ? separators.front() : QChar();
    const auto isSeparator = [&](QChar c) { return single ? c == only : separators.contains(c); };
    qsizetype p = 0;
    QString text;
    while (true) {
        while (p < n && isSeparator(line[p]))
            ++p;
        if (p >= n) break;
        qsizetype end = p;
        if (quotes && quotedField(line, p, separators, text, end)) {
            fields.append(text);
            p = end;
            continue;
        }
        while (end < n && !isSeparator(line[end]))
            ++end;
        fields.append(line.mid(p, end - p).toString());
        p = end;
    }
    return fields;
}

QString fileLineMessage(const QString& fileName, int lineNumber, const QString& line, const QString& why) {
    const QString head = fileName.isEmpty() ? QString() : fileName + QLatin1Char('\n');
    return head + QStringLiteral("%1. line:\n%2\n%3").arg(QString::number(lineNumber), line, why);
}

bool isHeaderLine(const QStringList& fields, std::initializer_list<int> numberFields) {
    if (numberFields.size() == 0) return false;
    for (const int f : numberFields) {
        if (f < 0 || f >= fields.size()) return false;
        const QString field = fields[f].trimmed();
        if (isDecimalNumber(field)) return false;
        bool letter = false;
        for (const QChar c : field)
            letter = letter || c.isLetter();
        if (!letter) return false;
    }
    return true;
}

QString headerSkippedMessage(const QString& fileName, const QString& line) {
    return QStringLiteral("%1: its first line is a header, it was not read:\n%2").arg(fileName, line);
}

} // namespace platform
