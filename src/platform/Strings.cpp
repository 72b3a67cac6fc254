/*
 * Cuts, formats and matches short texts with helpers that keep no state between calls; bytes in a
 * narrow string are decoded by the platform codec.
 */
#include "platform/Strings.h"

#include "platform/TextCodec.h"

#include <QFileInfo>

int SplitString(QStringList& parts, QStringView text, QChar separator, int keepEmpty) {
    // text must not view a string held in parts, since clearing may free it.
    parts.clear();
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n) {
        const qsizetype s = text.indexOf(separator, p);
        if (s < 0)
            break;
        // "a,,b" gives "a", "b", or "a", "", "b" with keepEmpty.
        if (s > p || keepEmpty)
            parts.append(text.mid(p, s - p).toString());
        p = s + 1;
    }
    if (p < n)
        parts.append(text.mid(p).toString());
    return int(parts.size());
}

QString FormatThousands(std::int64_t value) {
    QString text = QString::number(value);
    // The sign is no digit: -123456 becomes "-123,456", never "-,123,456".
    const qsizetype firstDigit = (value < 0) ? 1 : 0;
    for (qsizetype pos = text.size() - 3; pos > firstDigit; pos -= 3)
        text.insert(pos, QLatin1Char(','));
    return text;
}

void SplitPath(const QString& path, QString& drive, QString& directory, QString& name, QString& extension) {
    drive.clear();
    directory.clear();
    name.clear();
    extension.clear();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    // QFileInfo gives "." as the path of a bare name; the test leaves directory empty instead.
    if (path.contains(QLatin1Char('/')))
        directory = info.path();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        name = fileName;
    } else {
        // "a.tar.gz" splits into "a.tar" and "gz"; ".profile" has an empty name.
        name = fileName.left(dot);
        extension = fileName.mid(dot + 1);
    }
}

QString WithExtension(const QString& name, QStringView extension) {
    // extension must bring its own dot: "a" with "kml" gives "akml".
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension.toString();
}

int MonthNumber(QStringView text) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (text == QLatin1String(months[i]))
            return i + 1;
    return 13;
}

QString AnsiToCString(const char* text) {
    if (!text)
        return QString();
    // The view's length comes from scanning to the terminating zero.
    return platform::fromWindows1250(QByteArrayView(text));
}
