#pragma once

#include "maintenance/CheckHost.h"

#include <QString>

#include <cstdint>
#include <vector>

class CzelmorApp;
class CSqliteDB;

namespace controls {
class ReportFile;
}

namespace maintenance {

// An acquired line as the octal-FFID scan found it.
struct OctalLine {
    std::int64_t rowid = 0;
    QString name;
    // Relation rows of the line with a non-empty FFID.
    int ffids = 0;
    // Every non-empty FFID is at most ten octal digits, so the line can be converted.
    bool convertible = true;
    // An earlier conversion (of either repair) recorded the line with the FFIDs it holds: they are
    // decimal already, and a conversion leaves them as they are.
    bool convertedBefore = false;
    // Why the line's SPS file was not read (missing while the main database holds figures from it, or
    // refused): the line was not checked, and is neither listed as octal nor converted.
    QString notRead;
};

// The checks of relation records that an SPS import stored wrongly: blanks inside FFIDs or source point
// numbers (read with the wrong SPS layout), and FFIDs that may have been recorded in octal, with their
// conversion to decimal. They move the application's SPS connections from file to file.
class RelationChecks {
public:
    RelationChecks(CzelmorApp& app, CheckHost& host);

    // The SPS-version report body: every 2D block file, a line end, every 3D block file (separated mode
    // only).
    CheckEnd CheckSpsVersion(controls::ReportFile& report);
    // One open SPS file.
    CheckEnd CheckSpsVersion2D(controls::ReportFile& report);
    CheckEnd CheckSpsVersion3D(controls::ReportFile& report);

    // The acquired lines, in line-name order, whose non-empty FFIDs hold no digit 8 or 9 (a line without
    // relations among them), the lines an earlier conversion recorded marked as such. Cancelled or Failed
    // when the scan did not reach the end (lines then holds what it found).
    CheckEnd ScanOctalFfids(bool convert, std::vector<OctalLine>& lines);
    // Lines whose FFIDs a conversion changes.
    static int ConvertibleCount(const std::vector<OctalLine>& lines);
    // Lines a conversion leaves alone because an earlier one converted them.
    static int ConvertedBeforeCount(const std::vector<OctalLine>& lines);
    // Lines left unchecked because their SPS file was not read.
    static int NotReadCount(const std::vector<OctalLine>& lines);
    // Writes the check listing's body: the lines converted before are decimal and not listed; the lines
    // not read are named after the list, under why their file was not read.
    static void WriteOctalList(controls::ReportFile& report, const std::vector<OctalLine>& lines);
    // Writes the conversion listing and converts every convertible line through the one recorded
    // conversion of a line (acquisition::ConvertLineFfids), each in a transaction of its own, so that a
    // re-run after a Cancel or a kill leaves the converted lines alone and lists them as such.
    CheckEnd ConvertOctalFfids(controls::ReportFile& report, const std::vector<OctalLine>& lines);

private:
    // Where an acquired line's relations are: in its SPS file, now open on the 2D connection; nowhere (a
    // file never made: the line had no SPS rows); not read (notRead says why); or the file could not be
    // opened (said, and the walk ends there).
    enum class LineFile { Open, NoRelations, NotRead, Failed };
    LineFile openLineFile(std::int64_t rowid, QString& notRead);
    static void writeNotRead(controls::ReportFile& report, const std::vector<OctalLine>& lines);
    void showStatementError(const QString& sql, const QString& message);

    CzelmorApp& m_app;
    CheckHost& m_host;
    QString m_open2D;
    // United mode: the united 2D file was tried once in this walk, and why it was not read.
    bool m_unitedTried = false;
    QString m_unitedNotRead;
};

} // namespace maintenance
