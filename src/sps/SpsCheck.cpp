#include "sps/SpsCheck.h"

#include "platform/TextCodec.h"
#include "sps/SpsLayout.h"
#include "sps/SpsLineReader.h"

#include <algorithm>

namespace sps {

namespace {

QString letterText(char c) {
    return QString::fromLatin1(&c, 1);
}

QString firstCharText(std::string_view line) {
    return platform::fromWindows1250(
        QByteArrayView(line.data(), qsizetype(std::min<std::size_t>(1, line.size()))));
}

} // namespace

QString CSpsCheck::pointLineFault(std::string_view line, int number, int layout, char letter) {
    const auto n = [number] { return QString::number(number); };
    if (line.front() != letter)
        return QStringLiteral("%1. line begins with %2 in %3 file")
            .arg(n(), firstCharText(line), letterText(letter));
    if (line.size() > std::size_t(kSpsRecordLength))
        return QStringLiteral("%1. line length is %2 in %3 file")
            .arg(n(), QString::number(line.size()), letterText(letter));
    if (!HasValidSpsCharacters(line))
        return QStringLiteral("wrong character in line %1. of %2 file").arg(n(), letterText(letter));
    if (!ValidateSpsPointLine(line, layout))
        return QStringLiteral("Characters are not continues in an item in line %1. of %2 file")
            .arg(n(), letterText(letter));
    const QString missing = FindMissingSpsPointField(line, layout);
    if (!missing.isEmpty())
        return QStringLiteral("Missing items in line %1. of %2 file: %3")
            .arg(n(), letterText(letter), missing);
    return QString();
}

QString CSpsCheck::relationLineFault(std::string_view line, int number, int layout, QString* notice) {
    const auto n = [number] { return QString::number(number); };
    if (line.front() != SPS_RELATION_RECORD)
        return QStringLiteral("%1. line start with %2 in X").arg(n(), firstCharText(line));
    if (line.size() != std::size_t(kSpsRecordLength))
        return QStringLiteral("%1. line length is %2 in X").arg(n(), QString::number(line.size()));
    if (!HasValidSpsCharacters(line)) return QStringLiteral("wrong character in line %1. of X").arg(n());
    if (!ValidateSpsRelationLine(line, layout))
        return QStringLiteral("Characters are not continues in an item in line %1. of X file").arg(n());
    const QString missing = FindMissingSpsRelationField(line, layout);
    if (!missing.isEmpty())
        return QStringLiteral("Missing item in line %1. of X file: %2!").arg(n(), missing);
    if (!CheckSpsChannelCount(line, layout, notice))
        return QStringLiteral("Number of channels!= number of receivers in line %1 of X file").arg(n());
    return QString();
}

template <typename Fault> int CSpsCheck::checkFile(const QString& path, Fault&& fault) {
    m_message.clear();
    m_line.clear();
    m_fileError = false;
    SpsLineReader reader(path);
    if (!reader.open()) {
        m_message = reader.message();
        m_fileError = true;
        return 0;
    }
    int number = 0;
    std::string_view raw;
    while (reader.next(raw)) {
        const std::string_view line = trimSps(raw);
        // Empty lines are not counted; header lines are counted and not tested.
        if (line.empty()) continue;
        ++number;
        if (line.front() == SPS_HEADER_RECORD) continue;
        QString message = fault(line, number);
        if (!message.isEmpty()) {
            m_message = std::move(message);
            m_line = platform::decodeText(QByteArrayView(line.data(), qsizetype(line.size())));
            return 0;
        }
    }
    if (reader.failed()) {
        m_message = reader.message();
        m_fileError = true;
        return 0;
    }
    return 1;
}

int CSpsCheck::CheckPointFile(const QString& path, int layout, char letter) {
    m_notice.clear();
    return checkFile(path, [&](std::string_view line, int number) {
        return pointLineFault(line, number, layout, letter);
    });
}

int CSpsCheck::CheckPointFile(const QString& path, int layout, char letter, QString& message, QString& line) {
    const int result = CheckPointFile(path, layout, letter);
    message = m_message;
    line = m_line;
    return result;
}

int CSpsCheck::CheckRelationFile(const QString& path, int layout) {
    m_notice.clear();
    return checkFile(path, [&](std::string_view line, int number) {
        return relationLineFault(line, number, layout, &m_notice);
    });
}

int CSpsCheck::CheckRelationFile(const QString& path, int layout, QString& message, QString& line) {
    const int result = CheckRelationFile(path, layout);
    message = m_message;
    line = m_line;
    return result;
}

int CSpsCheck::CheckFiles(const QString& rPath, const QString& sPath, const QString& xPath, int layout) {
    QString message, line, notice;
    bool fileError = false;
    int ok = 1;
    const auto keep = [&](int result) {
        if (result) return;
        ok = 0;
        message = m_message;
        line = m_line;
        fileError = m_fileError;
    };
    keep(CheckPointFile(rPath, layout, SPS_RECEIVER_RECORD));
    keep(CheckPointFile(sPath, layout, SPS_SOURCE_RECORD));
    keep(CheckRelationFile(xPath, layout));
    m_message = message;
    m_line = line;
    m_fileError = fileError;
    return ok;
}

int CSpsCheck::CheckFiles(const QString& rPath, const QString& sPath, const QString& xPath, int layout,
                          QString& message, QString& line) {
    const int result = CheckFiles(rPath, sPath, xPath, layout);
    message = m_message;
    line = m_line;
    return result;
}

} // namespace sps
