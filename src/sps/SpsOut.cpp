/*
 * Exports one 2D line or 3D swath as three files and carries the answers of the first dialog over
 * to later calls. CreateFiles finds the owner's SPS database and the projection zone, asks once
 * for folder and layout, picks free file names, tests the data against the old layout and then
 * writes receivers, sources and relations. The answers live partly in this object (m_asked,
 * m_convert) and partly in the application, so a run needs one CSpsOut for its calls, with
 * m_fileIndex 1 on the first. An empty m_aprojectId means 2D, and a 2D call leaves "0" there, so
 * it has to be emptied again before the next one.
 */
#include "sps/SpsOut.h"

#include "app/MissingSpsFiles.h"
#include "app/zelmorApp.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "geo/Convert.h"
#include "platform/Ui.h"
#include "sps/SPSParam1.h"
#include "sps/SPSParam2.h"
#include "sps/SpsLayout.h"
#include "sps/SpsWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// A name from the data as one plain file name.
QString plainName(QString name) {
    // A separator left in the name would make QDir::filePath point into a subfolder: "A/B" becomes
    // "A_B".
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0) c = QLatin1Char('_');
    return name;
}

} // namespace

CSpsOut::CSpsOut(CzelmorApp& app, QWidget* parent) : m_app(app), m_parent(parent) {}

// Only reports the misfit; CreateFiles makes the version change the message announces when
// FitsOldLayout passes the 0 on.
int FitsSpsFieldWidth(const QString& value, int width, const QString& field) {
    if (value.size() <= width) return 1;
    platform::ui().messageBox(
        QStringLiteral("%1=%2 > %3\nSPS version number changed to 2.1!!").arg(field, value).arg(width));
    return 0;
}

QString CSpsOut::MakeUniqueFileName(const QString& path) {
    if (!QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    const QDir dir = info.dir();
    // Everything before the last dot is the base, so "A.1.R" gives "A.1(0).R" and a swath file
    // "P.R5" gives "P(0).R5".
    const QString name = info.completeBaseName();
    const QString extension = info.suffix();
    for (int n = 0;; ++n) {
        const QString candidate = dir.filePath(QStringLiteral("%1(%2).%3").arg(name).arg(n).arg(extension));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

// Reads m_aprojectId to tell 3D from 2D, so it must run before CreateFiles puts "0" there for a 2D
// line. A missing row is no failure: the projection id is then empty and the zone comes from
// whatever name that id gives.
bool CSpsOut::findSourceZone() {
    const bool is3D = !m_aprojectId.isEmpty();
    m_sql = is3D ? QStringLiteral("SELECT projection_id FROM aprojects3D WHERE rowid=?")
                 : QStringLiteral("SELECT projection_id FROM alines WHERE rowid=?");
    Statement s(*m_app.m_mainDb, m_sql);
    s.bindAll({is3D ? m_aprojectId : m_lineId});
    const int rc = s.ok() ? s.step() : db::SQLITE_ERROR;
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        platform::ui().messageBox(QStringLiteral("%1\n%2").arg(m_sql, s.errorText()));
        return false;
    }
    const QString projectionId = rc == db::SQLITE_ROW ? s.columnText(0) : QString();
    m_projectionName = m_app.GetProjectionName(projectionId);
    m_sourceZone = geo::LambertZoneFromName(m_projectionName);
    return true;
}

// Needs m_connection, m_aprojectId and m_id already set for the line or swath. A failed query also
// gives 0, so after its message the export goes on in the newer layout instead of stopping.
int CSpsOut::FitsOldLayout() {
    const sps::SpsOldLayoutFit fit = sps::CheckSpsOldLayoutFit(*m_connection, m_aprojectId, m_id);
    if (fit.fits) return 1;
    if (!fit.error.isEmpty()) {
        platform::ui().messageBox(fit.error);
        return 0;
    }
    return FitsSpsFieldWidth(fit.value, fit.width, fit.field);
}

CSpsOut::Result CSpsOut::CreateFiles() {
    // The first call of a run empties the list of written file names and forgets the earlier
    // answers; later calls append to the list.
    if (m_fileIndex == 1) {
        m_app.m_sharedStrings.clear();
        m_asked = false;
    }
    // The rows to write live in the line's or project's SPS file: a missing one is named before anything
    // is asked or written, and not made.
    const bool threeD = !m_aprojectId.isEmpty();
    const platform::Result<CSqliteDB*> sps =
        threeD ? app::OwnerSps(m_app, db::SpsKind::ThreeD, m_aprojectId,
                               QStringLiteral("%1-%2").arg(m_projectName, m_swathName))
               : app::OwnerSps(m_app, db::SpsKind::TwoD, m_lineId, m_lineName);
    if (!sps) {
        platform::ui().messageBox(sps.message());
        return Result::Failed;
    }
    if (!findSourceZone()) return Result::Failed;

    // The first line or swath that gets this far asks, so a run never writes with answers of another run.
    if (!m_asked) {
        // Cleared before asking, so a run without conversion does not inherit the setting from an
        // earlier run of the same object.
        m_convert = false;
        QString folder;
        // A negative zone index means the projection has no known zone to convert from, so the
        // dialog without an output zone is shown.
        if (m_sourceZone >= 0 && m_offerConversion) {
            CSPSParam2 dlg(m_app, m_parent);
            dlg.m_folder = m_app.m_workingDirectory;
            dlg.m_projectionName = m_projectionName;
            dlg.m_sourceZone = m_sourceZone;
            dlg.OnInitDialog();
            // m_asked is still false here, so a cancelled dialog leaves no answers marked as
            // given.
            if (platform::ui().runModal(dlg) != platform::IDOK) return Result::Cancelled;
            folder = dlg.m_folder;
            m_versionIndex = dlg.m_versionIndex;
            m_outputZone = dlg.m_outputZone;
            m_convert = true;
        } else {
            CSPSParam1 dlg(m_app, m_parent);
            dlg.m_folder = m_app.m_workingDirectory;
            dlg.OnInitDialog();
            if (platform::ui().runModal(dlg) != platform::IDOK) return Result::Cancelled;
            folder = dlg.m_folder;
            m_versionIndex = dlg.m_versionIndex;
            // Without conversion the output zone simply repeats the source zone; m_convert decides
            // whether the writer is given either.
            m_outputZone = m_sourceZone;
        }
        m_asked = true;
        m_app.m_spsOutSourceZone = m_sourceZone;
        m_app.m_spsOutZone = m_outputZone;
        m_app.m_spsOutVersion = m_versionIndex;
        m_app.m_spsOutFolder = folder;
    } else {
        // The zone of this line or project stays the source of a conversion.
        m_outputZone = m_app.m_spsOutZone;
        m_versionIndex = m_app.m_spsOutVersion;
    }
    const QDir folder(m_app.m_spsOutFolder);

    // Project "P" with swath "5" gives P.R5, P.S5 and P.X5; line "L1" gives L1.R, L1.S and L1.X.
    if (!m_aprojectId.isEmpty()) {
        const QString name = plainName(m_projectName);
        const QString swath = plainName(m_swathName);
        m_receiverFile = folder.filePath(QStringLiteral("%1.R%2").arg(name, swath));
        m_sourceFile = folder.filePath(QStringLiteral("%1.S%2").arg(name, swath));
        m_relationFile = folder.filePath(QStringLiteral("%1.X%2").arg(name, swath));
        m_id = m_swathId;
    } else {
        const QString name = plainName(m_lineName);
        m_receiverFile = folder.filePath(name + QStringLiteral(".R"));
        m_sourceFile = folder.filePath(name + QStringLiteral(".S"));
        m_relationFile = folder.filePath(name + QStringLiteral(".X"));
        m_id = m_lineId;
        m_aprojectId = QStringLiteral("0");
    }
    // Each name is made free on its own, so the numbers can differ: if only L1.R exists, the set
    // is L1(0).R, L1.S and L1.X.
    m_receiverFile = MakeUniqueFileName(m_receiverFile);
    m_sourceFile = MakeUniqueFileName(m_sourceFile);
    m_relationFile = MakeUniqueFileName(m_relationFile);
    m_connection = *sps;

    // The fit is tested only when the old layout was chosen. The switch is stored in the
    // application too, so later lines of the run are also written in the newer layout, even those
    // that would fit the old one.
    if (m_versionIndex == 0 && !FitsOldLayout()) {
        m_versionIndex = 1;
        m_app.m_spsOutVersion = 1;
    }

    m_creatorText = QStringLiteral("zelmor v. %1").arg(QLatin1String(CzelmorApp::kVersion));
    sps::SpsWriteOptions options;
    // One options object serves the three files, so their creation notes carry the same time.
    options.creatorText = m_creatorText;
    options.unixTime = m_unixTime ? m_unixTime : QDateTime::currentSecsSinceEpoch();
    if (m_convert) {
        options.sourceZone = m_sourceZone;
        options.outputZone = m_outputZone;
    }
    // The dialog index counts from 0 and the writer's version from 1: index 0 is version 1, index
    // 1 is version 2.
    const int version = m_versionIndex + 1;
    QString message;
    const auto listed = [this](const QString& path) {
        m_app.m_sharedStrings.append(QFileInfo(path).fileName());
    };
    // The first failure ends the call. Files finished before it stay on disk and in the list,
    // while the failed one is not listed.
    if (!sps::WriteSpsPointFile(m_receiverFile, version, *m_connection, m_aprojectId, m_id, 'R', options,
                                message)) {
        platform::ui().messageBox(message);
        return Result::Failed;
    }
    listed(m_receiverFile);
    if (!sps::WriteSpsPointFile(m_sourceFile, version, *m_connection, m_aprojectId, m_id, 'S', options,
                                message)) {
        platform::ui().messageBox(message);
        return Result::Failed;
    }
    listed(m_sourceFile);
    if (!sps::WriteSpsRelationFile(m_relationFile, version, *m_connection, m_aprojectId, m_id, options,
                                   message)) {
        platform::ui().messageBox(message);
        return Result::Failed;
    }
    listed(m_relationFile);
    return Result::Written;
}
