/*
 * Tests R, S and X files line by line and keeps the first fault found in a file. The public file
 * checks go through checkFile, which reads the lines and passes each record to a line test. The
 * line tests run from coarse to fine: record letter, length, characters, field shape, required
 * fields, numbers and, for relations, the channel count. Results are 1 for a pass and 0 for a
 * fault or a read failure, with the details in members that the next file check resets.
 */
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

// Takes at most one byte, so an empty line gives an empty text instead of a read past its end.
QString firstCharText(std::string_view line) {
    return platform::fromWindows1250(
        QByteArrayView(line.data(), qsizetype(std::min<std::size_t>(1, line.size()))));
}

QString textOf(std::string_view bytes) {
    return platform::decodeText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// The row is the field's index in the layout table and gives both its name and its trimmed text
// for the message.
QString notANumber(const SpsRecordFields& fields, int number, char letter, int row) {
    return spsNotANumberFault(number, letter, QString::fromLatin1(fields.table()[std::size_t(row)].name),
                              textOf(fields.trimmed(std::size_t(row))));
}

bool knownLayout(int layout) {
    return layout == SPS_VERSION_OLD || layout == SPS_VERSION_REV21;
}

// The field faults of a record already cut in its table's columns: a required field that is blank, then
// a number field that is not a number. A layout number other than 1 or 2 has none.
QString missingFieldOf(const SpsRecordFields& fields, int layout) {
    return knownLayout(layout) ? FindMissingSpsField(fields) : QString();
}

// Blank required fields are reported before non-numeric ones, so a line with both faults names the
// missing field. The search for a non-number gives a row index, or -1 when there is none.
QString pointFieldFaultOf(const SpsRecordFields& fields, int number, int layout, char letter) {
    const QString missing = missingFieldOf(fields, layout);
    if (!missing.isEmpty())
        return QStringLiteral("Missing items in line %1. of %2 file: %3")
            .arg(QString::number(number), letterText(letter), missing);
    const int row = knownLayout(layout) ? FindNonNumericSpsField(fields) : -1;
    if (row >= 0) return notANumber(fields, number, letter, row);
    return QString();
}

QString relationFieldFaultOf(const SpsRecordFields& fields, int number, int layout) {
    const QString missing = missingFieldOf(fields, layout);
    if (!missing.isEmpty())
        return QStringLiteral("Missing item in line %1. of X file: %2!")
            .arg(QString::number(number), missing);
    // Before the channel count, which reads the channels as numbers.
    const int row = knownLayout(layout) ? FindNonNumericSpsField(fields) : -1;
    if (row >= 0) return notANumber(fields, number, SPS_RELATION_RECORD, row);
    return QString();
}

} // namespace

// The line must not be empty, because front() is read at once; checkFile skips empty lines before
// it calls this. An empty result means the line passed.
QString CSpsCheck::pointLineFault(std::string_view line, int number, int layout, char letter) {
    const auto n = [number] { return QString::number(number); };
    if (line.front() != letter)
        return QStringLiteral("%1. line begins with %2 in %3 file")
            .arg(n(), firstCharText(line), letterText(letter));
    // Only an upper limit: a point record may be shorter than the full length, unlike a relation
    // record.
    if (line.size() > std::size_t(kSpsRecordLength))
        return QStringLiteral("%1. line length is %2 in %3 file")
            .arg(n(), QString::number(line.size()), letterText(letter));
    if (!HasValidSpsCharacters(line))
        return QStringLiteral("wrong character in line %1. of %2 file").arg(n(), letterText(letter));
    // Each field is cut once for all the tests of the line.
    const SpsRecordFields fields(line, spsPointLayout(layout));
    if (!ValidateSpsFields(fields))
        return QStringLiteral("Characters are not continues in an item in line %1. of %2 file")
            .arg(n(), letterText(letter));
    return pointFieldFaultOf(fields, number, layout, letter);
}

// Runs only the field tests, without those for letter, length, characters and field shape, so it
// suits a line whose form is already known.
QString CSpsCheck::pointFieldFault(std::string_view line, int number, int layout, char letter) {
    return pointFieldFaultOf(SpsRecordFields(line, spsPointLayout(layout)), number, layout, letter);
}

QString CSpsCheck::relationLineFault(std::string_view line, int number, int layout, QString* notice) {
    const auto n = [number] { return QString::number(number); };
    if (line.front() != SPS_RELATION_RECORD)
        return QStringLiteral("%1. line start with %2 in X").arg(n(), firstCharText(line));
    // A relation record needs exactly the full length; both shorter and longer lines are refused.
    if (line.size() != std::size_t(kSpsRecordLength))
        return QStringLiteral("%1. line length is %2 in X").arg(n(), QString::number(line.size()));
    if (!HasValidSpsCharacters(line)) return QStringLiteral("wrong character in line %1. of X").arg(n());
    const SpsRecordFields fields(line, spsRelationLayout(layout));
    if (!ValidateSpsFields(fields))
        return QStringLiteral("Characters are not continues in an item in line %1. of X file").arg(n());
    QString fault = relationFieldFaultOf(fields, number, layout);
    if (!fault.isEmpty()) return fault;
    // Comes last because it needs channel fields that are present and numeric. The notice pointer
    // is handed through for it to fill, separately from the returned fault.
    if (!CheckSpsChannelCount(line, layout, notice))
        return QStringLiteral("Number of channels!= number of receivers in line %1 of X file").arg(n());
    return QString();
}

QString CSpsCheck::relationFieldFault(std::string_view line, int number, int layout) {
    return relationFieldFaultOf(SpsRecordFields(line, spsRelationLayout(layout)), number, layout);
}

QString CSpsCheck::inFile(const QString& path, const QString& reason) {
    return reason + QLatin1Char('\n') + path;
}

QString CSpsCheck::unreadable(char letter, const QString& readerMessage) {
    return QStringLiteral("%1 file can not be read\n%2").arg(letterText(letter), readerMessage);
}

// Stops at the first faulty record, so later faults show up only after that one is corrected and
// the file is checked again. A file with nothing but empty and header lines passes.
template <typename Fault> int CSpsCheck::checkFile(const QString& path, char letter, Fault&& fault) {
    // All fault details are reset first, so a pass leaves none from an earlier file.
    m_message.clear();
    m_line.clear();
    m_faultLine = {};
    m_fileError = false;
    SpsLineReader reader(path);
    if (!reader.open()) {
        m_message = unreadable(letter, reader.message());
        // Tells a file that could not be read from one with a bad record; m_line and m_faultLine
        // stay empty in this case.
        m_fileError = true;
        return 0;
    }
    int number = 0;
    std::string_view raw;
    while (reader.next(raw)) {
        // Lines are numbered within the file as an editor numbers them; empty and header lines are not
        // tested.
        ++number;
        const std::string_view line = trimSps(raw);
        if (line.empty() || line.front() == SPS_HEADER_RECORD) continue;
        const QString message = fault(line, number);
        if (!message.isEmpty()) {
            m_message = inFile(path, message);
            m_line = textOf(line);
            m_faultLine = {letter, number};
            return 0;
        }
    }
    // The loop ends both at the end of the file and on a read error. Without this test a file read
    // only in part would pass.
    if (reader.failed()) {
        m_message = unreadable(letter, reader.message());
        m_fileError = true;
        return 0;
    }
    return 1;
}

int CSpsCheck::CheckPointFile(const QString& path, int layout, char letter) {
    m_notice.clear();
    return checkFile(path, letter, [&](std::string_view line, int number) {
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
    // Cleared here rather than in checkFile, so a notice from an earlier file cannot remain; the
    // line test then writes to m_notice while the file is read.
    m_notice.clear();
    return checkFile(path, SPS_RELATION_RECORD, [&](std::string_view line, int number) {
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
    SpsFileLine faultLine;
    int ok = 1;
    // Copies the details out after each failure, because the next checkFile call clears the
    // members and a passing file would erase them.
    const auto keep = [&](int result) {
        if (result) return;
        ok = 0;
        message = m_message;
        line = m_line;
        fileError = m_fileError;
        faultLine = m_faultLine;
    };
    keep(CheckPointFile(rPath, layout, SPS_RECEIVER_RECORD));
    keep(CheckPointFile(sPath, layout, SPS_SOURCE_RECORD));
    // Runs last, and each point check clears m_notice, so the notice left after CheckFiles is the
    // one from the X file.
    keep(CheckRelationFile(xPath, layout));
    // Puts the kept details back; when all three files passed, these are the empty initial values.
    m_message = message;
    m_line = line;
    m_fileError = fileError;
    m_faultLine = faultLine;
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
