#include "maintenance/SpsFileWalk.h"

#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/SqliteDB.h"
#include "maintenance/CheckText.h"

#include <QFileInfo>

namespace maintenance {

SpsFileWalk::SpsFileWalk(CzelmorApp& app, db::SpsKind kind, QStringList& unopened)
    : m_app(app), m_kind(kind), m_unopened(unopened) {}

CSqliteDB& SpsFileWalk::connection() const {
    return m_kind == db::SpsKind::TwoD ? *m_app.m_sps2DDb : *m_app.m_sps3DDb;
}

bool SpsFileWalk::networked() const {
    return m_app.m_networkMode != 0;
}

bool SpsFileWalk::unlisted() {
    if (!networked() || m_app.m_separated == 0) return false;
    // A folder here of the server's folder's name may hold other files, or none: it is not looked at.
    notCheckedLine(formatText(
        "The %1 files on the server were not checked: the networked connection cannot "
        "list them.",
        {m_kind == db::SpsKind::TwoD ? QStringLiteral("2DSPS_*.db") : QStringLiteral("3DSPS_*.db")}));
    return true;
}

std::vector<db::SpsFileVisit> SpsFileWalk::files() {
    if (unlisted()) return {};
    std::vector<db::SpsFileVisit> files;
    for (const db::SpsFileVisit& file :
         db::SpsBlockWalker::files(m_app.m_dbDirectory, m_kind, m_app.m_separated != 0))
        // The united file of a server is the one the program opened there at start-up.
        if ((file.united && networked()) || QFileInfo(file.path).isFile()) files.push_back(file);
    return files;
}

bool SpsFileWalk::open(const db::SpsFileVisit& file) {
    CSqliteDB& db = connection();
    // The united file may already be the open SPS database (a networked one by its bare name).
    if (file.united && db.IsOpen() &&
        (db.m_fileName == file.path || (networked() && db.m_fileName == file.name)))
        return takeUpUnited(file.name);
    return openBlock(file.name, file.path);
}

bool SpsFileWalk::takeUpUnited(const QString& name) {
    if (m_app.m_separated != 0 || !connection().IsOpen()) return true;
    // The switch takes the file up (CzelmorApp::TakeUpSps) and says why one it cannot open again is not
    // read; that one is left closed.
    if (m_kind == db::SpsKind::TwoD)
        m_app.SwitchSps2DDatabase(QString());
    else
        m_app.SwitchSps3DDatabase(QString());
    if (connection().IsOpen()) return true;
    notChecked(name, QStringLiteral("it cannot be opened"));
    return false;
}

bool SpsFileWalk::openBlock(const QString& name, const QString& path) {
    if (!m_unopened.contains(path)) {
        if (m_kind == db::SpsKind::TwoD ? m_app.OpenSps2DDatabase(path) : m_app.OpenSps3DDatabase(path))
            return true;
        m_unopened.append(path);
    }
    notChecked(name, QStringLiteral("it cannot be opened"));
    return false;
}

void SpsFileWalk::read(const QString& name) {
    if (!m_failed.contains(name)) m_read.insert(name);
}

void SpsFileWalk::notChecked(const QString& name, const QString& why) {
    notCheckedLine(formatText("%1 was not checked: %2.", {name, why}));
}

void SpsFileWalk::fail(const QString& name) {
    m_read.remove(name);
    m_failed.insert(name);
    notChecked(name, QStringLiteral("a statement on it failed"));
}

void SpsFileWalk::notCheckedLine(const QString& line) {
    if (!m_unchecked.contains(line)) m_unchecked.append(line);
}

void SpsFileWalk::writeEnd(controls::ReportFile& report, bool found, const QString& all,
                           const QString& checked) const {
    for (const QString& line : m_unchecked)
        report.write(line + QLatin1Char('\n'));
    if (found) return;
    if (m_unchecked.isEmpty())
        report.write(all);
    else if (!m_read.isEmpty())
        report.write(formatText(checked, {QString::number(m_read.size())}));
}

} // namespace maintenance
