#include "platform/FileRows.h"

#include "platform/StrictNumbers.h"

namespace platform {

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
