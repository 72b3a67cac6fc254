#pragma once

#include "db/SpsBlockWalker.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class CzelmorApp;
class CSqliteDB;

namespace controls {
class ReportFile;
}

namespace maintenance {

// A check's walk over the SPS database files of one kind: which files there are, opening each on the
// application's connection, and the report's word on them: every file not read is named with the reason,
// and the closing line claims only the files read. In network mode the block files lie on the server, which
// a networked connection cannot list (and opening a block by name would make it there): they are named as
// not checked, all together.
class SpsFileWalk {
public:
    // unopened: the files that could not be opened earlier in the same run; they are not tried again.
    SpsFileWalk(CzelmorApp& app, db::SpsKind kind, QStringList& unopened);

    // True, naming them as not checked, when the files are block files on a server.
    bool unlisted();
    // The files to visit: the existing block files in separated mode, the united file otherwise (when it
    // exists here, or in network mode on the server). None when unlisted().
    std::vector<db::SpsFileVisit> files();
    // Opens file on the application's connection unless that holds it already (then taken up: see
    // takeUpUnited); false, naming the file as not checked, when it cannot be opened (the opening has said
    // why).
    bool open(const db::SpsFileVisit& file);
    // The block file of path (its name given) the same way, for a check that goes by ids.
    bool openBlock(const QString& name, const QString& path);
    // United mode: the open united file (its name given) taken up before it is read or written, so that
    // the check reads the file now at its path and repairs it as its rights now allow
    // (CzelmorApp::TakeUpSps); false, naming it as not checked, when it cannot be opened again (said).
    // True when nothing is open, which the check's statements say.
    bool takeUpUnited(const QString& name);
    // A file read to its end.
    void read(const QString& name);
    // Names file as not checked: why is "it cannot be opened", "the check was cancelled", ...
    void notChecked(const QString& name, const QString& why);
    // Names file as not checked after a statement on it failed (its box was shown); failed() then holds.
    void fail(const QString& name);
    bool failed(const QString& name) const { return m_failed.contains(name); }
    // A line of its own about what was not checked.
    void notCheckedLine(const QString& line);

    // The closing lines: every file not read, then all when every file was read and nothing was found, or
    // checked (%1: the number of files read) when only some were. Nothing is claimed for no file read.
    void writeEnd(controls::ReportFile& report, bool found, const QString& all, const QString& checked) const;

private:
    CSqliteDB& connection() const;
    bool networked() const;

    CzelmorApp& m_app;
    db::SpsKind m_kind;
    QStringList& m_unopened;
    QSet<QString> m_read;
    QSet<QString> m_failed;
    QStringList m_unchecked;
};

} // namespace maintenance
