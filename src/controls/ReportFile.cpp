/*
 * Writes a report through a pending platform::WholeFile and lays out the header of a listing. Both
 * open calls go through start(); write() and writeRaw() then add to the pending file until close()
 * commits it or discard() cancels it. A failed write is remembered in m_writeError and reported by
 * close(), so callers need not check each write.
 */
#include "controls/ReportFile.h"

#include "platform/TextCodec.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

namespace controls {

ReportFile::ReportFile(const QString& path, FileEncoding encoding) : m_path(path), m_encoding(encoding) {}

ReportFile::~ReportFile() {
    if (isOpen()) close();
}

bool ReportFile::start(bool keepOldContent) {
    m_writeError = false;
    m_errorString.clear();
    m_file = std::make_unique<platform::WholeFile>(m_path);
    if (!m_file->open()) {
        m_errorString = m_file->reason();
        m_file.reset();
        return false;
    }
    if (!keepOldContent || !QFileInfo::exists(m_path)) return true;
    // An append cannot be whole in place: the old content goes first into the new file.
    QFile old(m_path);
    if (!old.open(QIODevice::ReadOnly)) {
        m_errorString = old.errorString();
        m_file->cancel();
        // Without m_file, isOpen() is false and later writes do nothing.
        m_file.reset();
        return false;
    }
    for (;;) {
        const QByteArray chunk = old.read(1 << 20);
        if (chunk.isEmpty()) break;
        if (!m_file->write(chunk)) break;
    }
    // An empty chunk means either the end of the file or a read error, so the error state decides.
    if (old.error() != QFileDevice::NoError || m_file->failed()) {
        m_errorString = m_file->failed() ? m_file->reason() : old.errorString();
        m_file->cancel();
        m_file.reset();
        return false;
    }
    return true;
}

bool ReportFile::open() {
    return start(false);
}

bool ReportFile::openForAppend() {
    return start(true);
}

void ReportFile::write(QStringView text) {
    if (!isOpen()) return;
    QString converted;
    converted.reserve(text.size() + 16);
    for (const QChar c : text) {
        // Expects bare "\n" line ends: text that already holds "\r\n" would come out as CR CR LF.
        if (c == QLatin1Char('\n')) converted += QLatin1Char('\r');
        converted += c;
    }
    const QByteArray bytes =
        m_encoding == FileEncoding::Windows1250 ? platform::toWindows1250(converted) : converted.toUtf8();
    if (!m_file->write(bytes)) m_writeError = true;
}

void ReportFile::writeRaw(QByteArrayView bytes) {
    if (!isOpen()) return;
    if (!m_file->write(bytes)) m_writeError = true;
}

bool ReportFile::close() {
    // A repeated close() finds no file and gives the first call's result again.
    if (!m_file) return !m_writeError;
    if (!m_file->commit()) {
        m_writeError = true;
        m_errorString = m_file->reason();
    }
    m_file.reset();
    return !m_writeError;
}

void ReportFile::discard() {
    if (m_file) m_file->cancel();
    m_file.reset();
}

QString CleanReportFileName(const QString& fileName) {
    QString name = fileName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

QString CentredLine(const QString& line) {
    // A line of 20 characters gets width 50: 30 spaces, then the text in columns 31 to 50. From 80
    // characters on, the width is no more than the length and nothing is padded.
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
    // The database line has already ended itself, so both of these make empty lines.
    header += QStringLiteral("\n\n");
    return header;
}

} // namespace controls
