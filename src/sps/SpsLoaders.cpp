/*
 * Loads point files (letters S and R) and relation files (X) line by line into database tables
 * through prepared inserts. A record line is trimmed, checked by CSpsCheck, has its numbers scaled
 * to integers by a ValueReader and is then bound and inserted. A load stops at the first fault
 * with a message; result becomes 1 only when the end of the file is reached without one, and -1
 * when the tick callback asks to stop. Rows inserted before a stop are not removed here, and no
 * transaction is opened.
 */
#include "sps/SpsLoaders.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/TextCodec.h"
#include "sps/SpsCheck.h"
#include "sps/SpsLayout.h"
#include "sps/SpsLineReader.h"

#include <cstdlib>

namespace sps {

namespace {

// Records between two calls of the tick callback. Headers and skipped lines do not count towards
// it.
constexpr int kTickEvery = 1000;

QString loadersTextOf(std::string_view bytes) {
    // One byte outside ASCII sends the whole text to the decoder; pure ASCII reads the same in
    // Latin-1. The cast is needed because a signed char is never 0x80 or more.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return platform::decodeText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Cut by readSpsField, so the time of a point record keeps digits that run past its layout
// columns. ValueReader cuts by the layout columns alone.
QString trimmedField(std::string_view line, const SpsColumnLayout& row) {
    return loadersTextOf(trimSps(readSpsField(line, row)));
}

// Reads the scaled values of one record, keeping the first refusal.
class ValueReader {
public:
    // The path is kept as a reference and the line as a view, so a ValueReader must not outlive
    // either. The loaders make a new one for each record and drop it before the next line is read.
    ValueReader(const QString& path, char letter, long long lineNumber, std::string_view line)
        : m_path(path), m_letter(letter), m_lineNumber(lineNumber), m_line(line) {}

    // A blank field gives 0. With factor 100 "101.5" becomes 10150, while "30000000" would become
    // 3000000000, above the 32-bit limit of 2147483647, and is refused.
    std::int64_t scaled(const SpsColumnLayout& row, int factor) {
        const std::string_view field = cutSpsField(m_line, row.first, row.width);
        const platform::Result<std::int32_t> value = ReadSpsScaledValue(field, factor);
        if (value.ok()) return *value;
        refuse(CSpsCheck::inFile(m_path,
                                 QStringLiteral("Too large a number in line %1. of %2 file: %3=%4 does "
                                                "not fit")
                                     .arg(QString::number(m_lineNumber), QString(QLatin1Char(m_letter)),
                                          QString::fromLatin1(row.name), loadersTextOf(trimSps(field)))));
        return 0;
    }
    // A line name: 100 for 2D lines; the value times 100 for 3D, which must be a number also where the
    // layout keeps it as text.
    std::int64_t lineName(const SpsColumnLayout& row, int dimension) {
        if (dimension == 2) return 100;
        const std::string_view field = trimSps(cutSpsField(m_line, row.first, row.width));
        // A blank passes IsSpsNumberField and would be scaled to 0, so it is tested separately: a
        // 3D record must name its line. "12" goes on to scaled and gives 1200.
        if (field.empty() || !IsSpsNumberField(field, SPS_NUMBER_REAL)) {
            refuse(CSpsCheck::inFile(m_path,
                                     spsNotANumberFault(m_lineNumber, m_letter, QString::fromLatin1(row.name),
                                                        loadersTextOf(field))));
            return 0;
        }
        return scaled(row, 100);
    }
    void refuse(QString message) {
        // The fields after a refused one are still read; without this test the message would name
        // the last bad field instead of the first.
        if (m_message.isEmpty()) m_message = std::move(message);
    }
    const QString& message() const { return m_message; }

private:
    const QString& m_path;
    char m_letter;
    long long m_lineNumber;
    std::string_view m_line;
    QString m_message;
};

// A depth "%d" of the value times 10, empty when that is 0.
QString depthText(std::int64_t value) {
    // A blank field, a written zero and a value that rounds to 0 all end up the same: "0.04" times
    // 10 is 0.4 and gives empty text, while "12.3" gives "123".
    return value == 0 ? QString() : QString::number(value);
}

QString insertFailure(const Statement& statement, const SpsLoadContext& context, const QString& path,
                      long long lineNumber) {
    // One arg call with all the texts replaces the markers in a single pass, so a "%1" inside the
    // SQL or the path is left alone.
    return QStringLiteral("%1: %2\n%3\n%4 %5. line")
        .arg(context.database, statement.sql(), statement.errorText(), path, QString::number(lineNumber));
}

} // namespace

QString octalQuestion() {
    return QStringLiteral(
        "Relation file seems to have octal FFID.\nDo you want me to convert them to decimal?");
}

QString InsertSpsHeader(std::string_view line, const SpsLoadContext& context) {
    // Header text from the field is kept as UTF-8 when it is; otherwise it is code page 852 of old
    // recording systems, mapped to 1250. Apostrophes become blanks either way, as they always did.
    const QByteArrayView bytes(line.data(), qsizetype(line.size()));
    QString text;
    // UTF-8 has to be tried first, because its byte patterns can be tested, while nearly any bytes
    // would pass as code page 852. Plain ASCII takes this branch too.
    if (platform::isValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes).replace(QLatin1Char('\''), QLatin1Char(' '));
    } else {
        // The conversion blanks the apostrophes itself, so no replace is needed here.
        const std::string mapped = ConvertCp852ToCp1250(line);
        text = platform::fromWindows1250(QByteArrayView(mapped.data(), qsizetype(mapped.size())));
    }
    Statement insert(*context.db,
                     QStringLiteral("INSERT INTO %1.headers VALUES (?,?,?)").arg(context.schema));
    insert.bindAll({context.aprojectId, context.id, text});
    // A statement that failed to prepare or bind is not run. An empty return means the header was
    // stored.
    if (!insert.ok() || insert.exec() != 0)
        return QStringLiteral("%1: %2\n%3").arg(context.database, insert.sql(), insert.errorText());
    return QString();
}

SpsLoadResult LoadSpsPointFile(const QString& path, char letter, const SpsLoadContext& context) {
    SpsLoadResult result;
    SpsLineReader reader(path);
    if (!reader.open()) {
        result.message = reader.message();
        return result;
    }
    const QString table =
        letter == SPS_RECEIVER_RECORD ? QStringLiteral("receivers") : QStringLiteral("sources");
    // No columns are named, so the bind numbers below must follow the column order of the table,
    // and a column added there needs a change here.
    Statement insert(*context.db, QStringLiteral("INSERT INTO %1.%2 VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                      .arg(context.schema, table));
    if (!insert.ok()) {
        result.message = QStringLiteral("%1: %2\n%3").arg(context.database, insert.sql(), insert.errorText());
        return result;
    }
    const bool old = context.layout == SPS_VERSION_OLD;
    const std::span<const SpsColumnLayout> t = spsPointLayout(context.layout);
    // Rows of the point table by role; the old table has no empty column.
    const int o = old ? -1 : 0;
    // Rows 1 and 2 stand before the empty column and need no shift. The code is t[5] in revision
    // 2.1 and t[4] in the old table, whose last row is t[14].
    const SpsColumnLayout& lineRow = t[1];
    const SpsColumnLayout& pointRow = t[2];
    const SpsColumnLayout& indexRow = t[std::size_t(4 + o)];
    const SpsColumnLayout& codeRow = t[std::size_t(5 + o)];
    const SpsColumnLayout& staticRow = t[std::size_t(6 + o)];
    const SpsColumnLayout& depthRow = t[std::size_t(7 + o)];
    const SpsColumnLayout& datumRow = t[std::size_t(8 + o)];
    const SpsColumnLayout& upholeRow = t[std::size_t(9 + o)];
    const SpsColumnLayout& waterRow = t[std::size_t(10 + o)];
    const SpsColumnLayout& eastRow = t[std::size_t(11 + o)];
    const SpsColumnLayout& northRow = t[std::size_t(12 + o)];
    const SpsColumnLayout& elevRow = t[std::size_t(13 + o)];
    const SpsColumnLayout& dayRow = t[std::size_t(14 + o)];
    const SpsColumnLayout& timeRow = t[std::size_t(15 + o)];

    long long lineNumber = 0;
    std::string_view raw;
    while (reader.next(raw)) {
        // Counted before any line is skipped, so that messages give the line's true place in the
        // file.
        ++lineNumber;
        // Trimming on the left makes columns count from the first character that is not white
        // space, so an indented record is read as if it began in column 0.
        const std::string_view line = trimSps(raw);
        if (line.empty()) continue;
        // Headers are stored from the receiver file alone. In a source file an H line fails the
        // letter test below and is passed over.
        if (line.front() == SPS_HEADER_RECORD && letter == SPS_RECEIVER_RECORD) {
            const QString failed = InsertSpsHeader(line, context);
            if (!failed.isEmpty()) {
                result.message =
                    failed + QStringLiteral("\n%1 %2. line").arg(path, QString::number(lineNumber));
                result.faultLine = {letter, int(lineNumber)};
                return result;
            }
            continue;
        }
        if (line.front() != letter) continue;
        // Reached only when a record of the letter turns up, so a file without any loads under
        // every layout number.
        if (context.layout != SPS_VERSION_OLD && context.layout != SPS_VERSION_REV21) {
            result.message = wrongSpsVersionMessage();
            return result;
        }
        // A record cut short, or one with a number field that is not a number, would be stored changed.
        const QString fault = CSpsCheck::pointFieldFault(line, int(lineNumber), context.layout, letter);
        if (!fault.isEmpty()) {
            result.message = CSpsCheck::inFile(path, fault);
            result.faultLine = {letter, int(lineNumber)};
            return result;
        }
        ValueReader values(path, letter, lineNumber, line);
        const std::int64_t lineName = values.lineName(lineRow, context.dimension);
        const std::int64_t point = values.scaled(pointRow, 100);
        const std::int64_t depth = values.scaled(depthRow, 10);
        const std::int64_t water = values.scaled(waterRow, 10);
        const std::int64_t east = values.scaled(eastRow, 100);
        const std::int64_t north = values.scaled(northRow, 100);
        const std::int64_t elevation = values.scaled(elevRow, 10);
        // A refused value was returned as 0, so this test must come before the binding or that 0
        // would be stored.
        if (!values.message().isEmpty()) {
            result.message = values.message();
            result.faultLine = {letter, int(lineNumber)};
            return result;
        }
        // Line name, point and coordinates are stored times 100, depths and elevation times 10;
        // whoever reads the table must divide by the same factors. The depths go in as text so
        // that 0 can be empty.
        insert.bind(1, context.aprojectId)
            .bind(2, context.id)
            .bind(3, QString::number(lineName))
            .bind(4, point)
            .bind(5, trimmedField(line, indexRow))
            .bind(6, trimmedField(line, codeRow))
            .bind(7, trimmedField(line, staticRow))
            .bind(8, depthText(depth))
            .bind(9, trimmedField(line, datumRow))
            .bind(10, trimmedField(line, upholeRow))
            .bind(11, depthText(water))
            .bind(12, east)
            .bind(13, north)
            .bind(14, elevation)
            .bind(15, trimmedField(line, dayRow))
            .bind(16, trimmedField(line, timeRow));
        if (insert.exec() != 0) {
            result.message = insertFailure(insert, context, path, lineNumber);
            result.faultLine = {letter, int(lineNumber)};
            return result;
        }
        // The record just counted is already inserted when the callback returns false. Without a
        // callback the load runs through.
        if (++result.records % kTickEvery == 0 && context.tick && !context.tick()) {
            result.result = -1;
            return result;
        }
    }
    // next returns false for a read error as well as for the end of the file; without this test a
    // file read in part would count as loaded.
    if (reader.failed()) {
        result.message = reader.message();
        return result;
    }
    result.result = 1;
    return result;
}

SpsLoadResult LoadSpsRelationFile(const QString& path, const SpsLoadContext& context) {
    SpsLoadResult result;
    // The rows are used by the same index in both layouts, so no shift is needed as for points.
    const std::span<const SpsColumnLayout> t = spsRelationLayout(context.layout);
    const SpsColumnLayout& recordRow = t[2];

    // The shape of a record, with the line's number within the file.
    const auto shapeFault = [&](std::string_view line, long long lineNumber) -> QString {
        // front() needs a character, so both passes skip empty lines before they call this. A line
        // of another letter is a fault here, whereas the point loader skips it.
        if (line.front() != SPS_RELATION_RECORD)
            return CSpsCheck::inFile(path, QStringLiteral("%1. line does not start with 'X' in X file")
                                               .arg(QString::number(lineNumber)));
        // The length is that of the trimmed line, so blanks at its end do not count. A line longer
        // than 80 passes.
        if (line.size() < std::size_t(kSpsRecordLength))
            return CSpsCheck::inFile(
                path, QStringLiteral("Length of the %1. line of X file is %2, not 80 characters.")
                          .arg(QString::number(lineNumber), QString::number(line.size())));
        return QString();
    };

    // First pass: every record's shape up to the first field record number with an 8 or a 9, which
    // shows the numbers are decimal.
    bool decimal = false;
    {
        SpsLineReader reader(path);
        if (!reader.open()) {
            result.message = reader.message();
            return result;
        }
        long long lineNumber = 0;
        std::string_view raw;
        while (!decimal && reader.next(raw)) {
            ++lineNumber;
            const std::string_view line = trimSps(raw);
            // Headers are left out, or an 8 or 9 in their text would be taken for a digit of a
            // record number.
            if (line.empty() || line.front() == SPS_HEADER_RECORD) continue;
            const QString fault = shapeFault(line, lineNumber);
            if (!fault.isEmpty()) {
                result.message = fault;
                result.faultLine = {SPS_RELATION_RECORD, int(lineNumber)};
                return result;
            }
            const std::string_view record = cutSpsField(line, recordRow.first, recordRow.width);
            // "1238" settles it as decimal and ends the pass; "377" could be either, so the search
            // goes on.
            decimal = record.find_first_of("89") != std::string_view::npos;
        }
        if (reader.failed()) {
            result.message = reader.message();
            return result;
        }
    }
    // Octal digits end at 7, so only a file without an 8 or 9 is in doubt. The question is put
    // once for the whole file, before anything is inserted; without a callback the numbers stay as
    // written.
    const bool convert = !decimal && context.askOctal && context.askOctal();

    // SpsLineReader only moves forward, so the second pass opens the file anew and counts its
    // lines from 1 again.
    SpsLineReader reader(path);
    if (!reader.open()) {
        result.message = reader.message();
        return result;
    }
    Statement insert(*context.db,
                     QStringLiteral("INSERT INTO %1.relations VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                         .arg(context.schema));
    if (!insert.ok()) {
        result.message = QStringLiteral("%1: %2\n%3").arg(context.database, insert.sql(), insert.errorText());
        return result;
    }
    long long lineNumber = 0;
    std::string_view raw;
    while (reader.next(raw)) {
        ++lineNumber;
        const std::string_view line = trimSps(raw);
        if (line.empty() || line.front() == SPS_HEADER_RECORD) continue;
        // The shape is tested again because the first pass may have stopped before this line. The
        // fields are checked only once the shape is right.
        QString fault = shapeFault(line, lineNumber);
        if (fault.isEmpty()) {
            const QString fields = CSpsCheck::relationFieldFault(line, int(lineNumber), context.layout);
            if (!fields.isEmpty()) fault = CSpsCheck::inFile(path, fields);
        }
        if (!fault.isEmpty()) {
            result.message = fault;
            result.faultLine = {SPS_RELATION_RECORD, int(lineNumber)};
            return result;
        }
        ValueReader values(path, SPS_RELATION_RECORD, lineNumber, line);
        const std::int64_t sourceLine = values.lineName(t[5], context.dimension);
        const std::int64_t sourcePoint = values.scaled(t[6], 100);
        const std::int64_t receiverLine = values.lineName(t[11], context.dimension);
        const std::int64_t fromReceiver = values.scaled(t[12], 100);
        const std::int64_t toReceiver = values.scaled(t[13], 100);
        if (!values.message().isEmpty()) {
            result.message = values.message();
            result.faultLine = {SPS_RELATION_RECORD, int(lineNumber)};
            return result;
        }
        const std::string_view fromChannel = trimSps(cutSpsField(line, t[8].first, t[8].width));
        const std::string_view toChannel = trimSps(cutSpsField(line, t[9].first, t[9].width));
        // The count takes in both end channels and works in either direction: 1 to 120 and 120 to
        // 1 both give 120. Two blank channels read as 0 and give 1.
        const long long rpoints =
            std::llabs(spsLeadingInteger(toChannel) - spsLeadingInteger(fromChannel)) + 1;
        const std::string_view record = trimSps(cutSpsField(line, recordRow.first, recordRow.width));
        // The 17 values follow the column order of the relations table. Value 4 is the record
        // number, where a converted "377" is stored as "255"; otherwise its text is kept as
        // written.
        insert.bind(1, context.aprojectId)
            .bind(2, context.id)
            .bind(3, trimmedField(line, t[1]))
            .bind(4, convert ? OctalTextToDecimal(record) : loadersTextOf(record))
            .bind(5, trimmedField(line, t[3]))
            .bind(6, trimmedField(line, t[4]))
            .bind(7, sourceLine)
            .bind(8, sourcePoint)
            .bind(9, trimmedField(line, t[7]))
            .bind(10, loadersTextOf(fromChannel))
            .bind(11, loadersTextOf(toChannel))
            .bind(12, trimmedField(line, t[10]))
            .bind(13, QString::number(receiverLine))
            .bind(14, QString::number(fromReceiver))
            .bind(15, QString::number(toReceiver))
            .bind(16, trimmedField(line, t[14]))
            .bind(17, std::int64_t(rpoints));
        if (insert.exec() != 0) {
            result.message = insertFailure(insert, context, path, lineNumber);
            result.faultLine = {SPS_RELATION_RECORD, int(lineNumber)};
            return result;
        }
        if (++result.records % kTickEvery == 0 && context.tick && !context.tick()) {
            result.result = -1;
            return result;
        }
    }
    // As in the point loader, this tells a read error from the end of the file before the load is
    // called complete.
    if (reader.failed()) {
        result.message = reader.message();
        return result;
    }
    result.result = 1;
    return result;
}

} // namespace sps
