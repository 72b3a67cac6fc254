#include "controls/ReportFile.h"

#include "platform/TextCodec.h"

#include <cerrno>
#include <cstring>

namespace controls {

ReportFile::ReportFile(const QString& path, FileEncoding encoding) : m_file(path), m_encoding(encoding) {}

ReportFile::~ReportFile() {
    if (m_file.isOpen()) m_file.close();
}

bool ReportFile::openWith(QIODevice::OpenMode mode) {
    m_writeError = false;
    errno = 0;
    if (m_file.open(mode)) {
        m_errorString.clear();
        return true;
    }
    // The person reads the system's reason, as the C library gives it.
    m_errorString = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : m_file.errorString();
    return false;
}

bool ReportFile::open() {
    return openWith(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool ReportFile::openForAppend() {
    return openWith(QIODevice::WriteOnly | QIODevice::Append);
}

void ReportFile::write(QStringView text) {
    if (!m_file.isOpen()) return;
    QString converted;
    converted.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) converted += QLatin1Char('\r');
        converted += c;
    }
    const QByteArray bytes =
        m_encoding == FileEncoding::Windows1250 ? platform::toWindows1250(converted) : converted.toUtf8();
    if (m_file.write(bytes) != bytes.size()) m_writeError = true;
}

void ReportFile::writeRaw(QByteArrayView bytes) {
    if (!m_file.isOpen()) return;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size()) m_writeError = true;
}

bool ReportFile::close() {
    if (!m_file.isOpen()) return !m_writeError;
    if (!m_file.flush()) m_writeError = true;
    m_file.close();
    return !m_writeError;
}

QString CleanReportFileName(const QString& fileName) {
    QString name = fileName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

QString CentredLine(const QString& line) {
    const qsizetype width = 40 + line.size() / 2;
    return line.rightJustified(width, QLatin1Char(' '));
}

QString FormatListingHeader(const QString& title, const QString& nowDateTime, const QString& version,
                            const QString& database, const QString& dbModificationTime) {
    QString header;
    if (!title.isEmpty()) {
        header += CentredLine(title) + QLatin1Char('\n');
        header += CentredLine(QStringLiteral("Listing date: %1").arg(nowDateTime)) + QLatin1Char('\n');
        header += CentredLine(QStringLiteral("zelmor v. %1").arg(version)) + QLatin1Char('\n');
    }
    // The database line counts its own line end in its length.
    header += CentredLine(QStringLiteral("%1 %2\n").arg(database, dbModificationTime));
    header += QStringLiteral("\n\n");
    return header;
}

} // namespace controls
