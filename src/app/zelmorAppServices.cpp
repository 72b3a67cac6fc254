// CzelmorApp: values and lists from the main database, VSP codes, dates and times, file copies.
#include "app/zelmorApp.h"

#include "app/Numbers.h"
#include "platform/WholeFile.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

namespace {

// Fetches single values and comma-separated lists from the main database, lets SQLite do the date
// and time conversions, translates VSP codes and copies files. Single values go through
// SelectCell, which takes the first cell of m_querySet, or an empty string when there is none.
// Even a call that only asks for the time overwrites m_sql and the rows in m_querySet, so a caller
// looping over that set must finish first. StartTimer has to run before GetElapsedTime.
QString cellOrEmpty(const CSqliteDBRecordSet& set) {
    if (set.GetRowCount() == 0 || set.columnCount() == 0) return QString();
    return set.cell(0, 0).toString();
}

QString dotted(QString text) {
    return text.replace(QLatin1Char('-'), QLatin1Char('.'));
}

} // namespace

// False means that the query failed, true with an empty cell that it found nothing. The cell is
// overwritten either way, so callers may ignore the result.
bool CzelmorApp::SelectCell(const QString& sql, const std::vector<db::SqlValue>& values, QString& cell) {
    m_sql = sql;
    if (!Query(*m_querySet, *m_mainDb, m_sql, values)) {
        cell.clear();
        return false;
    }
    cell = cellOrEmpty(*m_querySet);
    return true;
}

// SQL takes no parameters for column and table names, so these go into the text and must be plain
// identifiers; the key is bound.
QString CzelmorApp::SelectValue(QString column, QString table, QString keyColumn, QString key) {
    if (key.isEmpty()) return QString();
    QString cell;
    SelectCell(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(column, table, keyColumn), {key}, cell);
    return cell;
}

// Rows 3, 7 and 12 give 3,7,12; no rows give an empty string.
QString CzelmorApp::JoinColumn0(const CSqliteDBRecordSet& set) const {
    QStringList values;
    if (set.columnCount() > 0)
        for (int r = 0; r < set.GetRowCount(); ++r)
            values.append(set.cell(r, 0).toString());
    return values.join(QLatin1Char(','));
}

QString CzelmorApp::GetAprojectIdsOfProject(QString projectId) {
    m_sql = QStringLiteral("SELECT DISTINCT swathes.aproject_id FROM (swathes, link3Dpps ) WHERE "
                           "swathes.rowid=link3Dpps.swath_id AND link3Dpps.project_id = ?");
    // Cleared first, so that a failed query does not return the list of an earlier call.
    m_message.clear();
    if (QueryMainSql(m_sql, {projectId})) m_message = JoinColumn0(*m_querySet);
    return m_message;
}

QString CzelmorApp::GetLineIdsOfAline(QString alineId) {
    m_sql = QStringLiteral("SELECT rowid FROM lines WHERE aline_id = ?");
    m_message.clear();
    if (QueryMainSql(m_sql, {alineId})) m_message = JoinColumn0(*m_querySet);
    return m_message;
}

QString CzelmorApp::GetOtherProcessorNames(QString projectId, QString processorId) {
    m_sql = QStringLiteral("SELECT processors.processor FROM processors,ppLink WHERE ppLink.project_id=? AND "
                           "processors.rowid=ppLink.processor_id AND ppLink.processor_id!=?");
    if (!QueryMainSql(m_sql, {projectId, processorId})) return QString();
    QString names;
    for (int r = 0; r < m_querySet->GetRowCount(); ++r) {
        if (r > 0) names += QLatin1Char(',');
        names += m_querySet->cell(r, 0);
        // White space at the end of the list so far goes after every name.
        qsizetype end = names.size();
        // Only the end is trimmed: "ABC  " and "XY " give "ABC,XY", while blanks before a name
        // stay. A comma is not white space, so a blank name still leaves its separator.
        while (end > 0 && names.at(end - 1).isSpace())
            --end;
        names.truncate(end);
    }
    m_querySet->Clear();
    return names;
}

// ----- VSP codes

QString CzelmorApp::GetOffsetTypeName(QString code) {
    // Codes outside 1 to 4, 0 among them, give an empty name. GetOffsetTypeCode holds the same
    // table the other way round; change both together.
    switch (app::IntegerValue(code)) {
    case 1:
        return QStringLiteral("zero offset");
    case 2:
        return QStringLiteral("small offset");
    case 3:
        return QStringLiteral("offset");
    case 4:
        return QStringLiteral("walk away");
    default:
        return QString();
    }
}

QString CzelmorApp::GetSourceTypeName(QString code) {
    switch (app::IntegerValue(code)) {
    case 1:
        return QStringLiteral("shooting");
    case 2:
        return QStringLiteral("vibrator");
    case 3:
        return QStringLiteral("air gun");
    default:
        return QString();
    }
}

// An empty name gives 0, which GetOffsetTypeName turns back into an empty name. A name not listed
// gives an empty string instead, so the two cases can be told apart. The comparison is exact,
// including case.
QString CzelmorApp::GetOffsetTypeCode(QString name) {
    if (name.isEmpty()) return QStringLiteral("0");
    if (name == QLatin1String("zero offset")) return QStringLiteral("1");
    if (name == QLatin1String("small offset")) return QStringLiteral("2");
    if (name == QLatin1String("offset")) return QStringLiteral("3");
    if (name == QLatin1String("walk away")) return QStringLiteral("4");
    return QString();
}

QString CzelmorApp::GetSourceTypeCode(QString name) {
    if (name.isEmpty()) return QStringLiteral("0");
    if (name == QLatin1String("shooting")) return QStringLiteral("1");
    if (name == QLatin1String("vibrator")) return QStringLiteral("2");
    if (name == QLatin1String("air gun")) return QStringLiteral("3");
    return QString();
}

// ----- dates and times

QString CzelmorApp::UnixToDate(QString unixTime) {
    // Zero counts as no date, matching the 0 that DateToUnix gives for an empty one; otherwise it
    // would show as a day around 1 January 1970.
    if (unixTime.isEmpty() || app::IntegerValue(unixTime) == 0) return QString();
    QString cell;
    if (!SelectCell(QStringLiteral("SELECT date(?,'unixepoch','localtime')"), {unixTime}, cell))
        return QString();
    return dotted(cell).replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString CzelmorApp::UnixToDateTime(QString unixTime) {
    if (unixTime.isEmpty() || app::IntegerValue(unixTime) == 0) return QString();
    QString cell;
    if (!SelectCell(QStringLiteral("SELECT datetime(?,'unixepoch','localtime')"), {unixTime}, cell))
        return QString();
    // The hyphens must become dots before the blank becomes a hyphen: 2024-03-05 14:07:09 turns
    // into 2024.03.05-14:07:09. In the other order the new hyphen would become a dot too.
    return dotted(cell).replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString CzelmorApp::DateToUnix(QString date) {
    if (date.isEmpty()) return QStringLiteral("0");
    // Month and day may come with one digit; the engine needs two.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch match =
        form.match(QString(date).replace(QLatin1Char('.'), QLatin1Char('-')));
    const QString wrong = QStringLiteral("Wrong date: %1").arg(date);
    // The pattern checks only the shape; QDate rejects days that do not exist, such as 2024-02-30.
    if (!match.hasMatch() ||
        !QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()).isValid()) {
        ShowMessage(wrong);
        return QStringLiteral("0");
    }
    const QString day = QStringLiteral("%1-%2-%3 00:00:00.000")
                            .arg(match.captured(1), match.captured(2).rightJustified(2, QLatin1Char('0')),
                                 match.captured(3).rightJustified(2, QLatin1Char('0')));
    QString cell;
    // The utc modifier reads the text as local time, so the result is local midnight, the inverse
    // of localtime in UnixToDate. Two hours ahead of UTC, that is 22:00 UTC the day before. A
    // failed query gives an empty string, a wrong date 0.
    if (!SelectCell(QStringLiteral("SELECT strftime('%s', ?,'utc')"), {day}, cell)) return QString();
    cell = cell.trimmed();
    if (cell.isEmpty()) {
        ShowMessage(wrong);
        return QStringLiteral("0");
    }
    return cell;
}

QString CzelmorApp::GetCurrentYear() {
    QString cell;
    SelectCell(QStringLiteral("SELECT strftime('%Y','now','localtime')"), {}, cell);
    return cell;
}

QString CzelmorApp::GetTodayDate() {
    QString cell;
    SelectCell(QStringLiteral("SELECT date('now','localtime')"), {}, cell);
    return dotted(cell);
}

QString CzelmorApp::GetTodayDateDmy() {
    QString cell;
    SelectCell(QStringLiteral("SELECT strftime( '%d.%m.%Y','now','localtime')"), {}, cell);
    return dotted(cell);
}

// The blank between date and time stays here, where UnixToDateTime puts a hyphen.
QString CzelmorApp::GetNowDateTime() {
    QString cell;
    SelectCell(QStringLiteral("SELECT datetime('now','localtime')"), {}, cell);
    return dotted(cell);
}

void CzelmorApp::StartTimer() {
    QString cell;
    if (SelectCell(QStringLiteral("SELECT strftime('%s','now' )"), {}, cell))
        m_timerStart = app::IntegerValue(cell);
}

long long CzelmorApp::GetUnixTimeNow() {
    QString cell;
    if (!SelectCell(QStringLiteral("SELECT strftime('%s','now' )"), {}, cell)) return 0;
    return app::IntegerValue(cell);
}

QString CzelmorApp::GetElapsedTime() {
    QString cell;
    if (!SelectCell(QStringLiteral("SELECT strftime('%s','now' )"), {}, cell)) return QString();
    const long long elapsed = app::IntegerValue(cell) - m_timerStart;
    // The difference is formatted as a UTC time of day: 3725 seconds give 01:02:05, and localtime
    // would add the zone's offset. Hours start again at 0 after a day, so 90000 seconds give
    // 01:00:00.
    SelectCell(QStringLiteral("SELECT strftime( '%H:%M:%S', ?, 'unixepoch')"),
               {db::SqlValue(std::int64_t(elapsed))}, cell);
    return cell;
}

// ----- files

int CzelmorApp::CopyFileChunked(QString source, QString destination) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("Couldn't open source file: %1").arg(in.errorString()));
        return 0;
    }
    // The destination appears only once it is complete, its last chunk checked like every other; a
    // failed copy leaves the file that stood there as it was and no partial file.
    platform::WholeFile out(destination);
    if (!out.open()) {
        ShowMessage(QStringLiteral("Couldn't open destination file: %1").arg(out.errorString()));
        return 0;
    }
    m_copyBuffer.resize(kCopyChunk);
    for (;;) {
        // A read may return less than was asked, so only the bytes got are written. An empty
        // source ends the loop at once and still commits an empty file.
        const qint64 got = in.read(m_copyBuffer.data(), kCopyChunk);
        if (got < 0) {
            out.cancel();
            ShowMessage(QStringLiteral("Couldn't read source file: %1").arg(in.errorString()));
            return 0;
        }
        if (got == 0) break;
        if (!out.write(QByteArrayView(m_copyBuffer.data(), got))) {
            out.cancel();
            ShowMessage(QStringLiteral("Couldn't write destination file: %1").arg(out.errorString()));
            return 0;
        }
    }
    // Success is reported only after the commit, which can fail although every write went well.
    if (!out.commit()) {
        ShowMessage(QStringLiteral("Couldn't write destination file: %1").arg(out.errorString()));
        return 0;
    }
    return 1;
}
