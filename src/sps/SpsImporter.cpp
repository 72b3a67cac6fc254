/*
 * Imports the receiver, source and relation files of one 2D line or 3D swath as a single change
 * written through the main connection, to which the SPS file is attached. InsertFiles drives it:
 * it picks the SPS database, opens a unit or nests in the caller's, settles the row id, marks the
 * line as owned, clears the old rows, loads the three files, stores the figures and only then
 * commits. The small SQL helpers return 1 or 0 and leave the reason in m_message, so a step can
 * stop the import by passing the 0 on.
 */
#include "sps/SpsImporter.h"

#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "db/ReferenceIds.h"
#include "platform/Progress.h"
#include "sps/SpsLoaders.h"

#include <QFileInfo>

#include <optional>

namespace sps {

CSpsImporter::CSpsImporter(CzelmorApp& app)
    : m_spsSet(std::make_unique<CSqliteDBRecordSet>()), m_mainSet(std::make_unique<CSqliteDBRecordSet>()),
      m_app(app) {}

CSqliteDB& CSpsImporter::mainDb() const {
    return *m_app.m_mainDb;
}

// QFileInfo takes the suffix after the last dot, so "north.R12" gives "R12" and then "12", and
// "north.R 7" gives "7". A file without an extension, or with one of a single character, yields an
// empty name.
QString CSpsImporter::swathNameOf(const QString& receiverFile) {
    const QString suffix = QFileInfo(receiverFile).suffix().mid(1);
    qsizetype i = 0;
    while (i < suffix.size() && suffix[i].isSpace())
        ++i;
    return suffix.mid(i);
}

int CSpsImporter::failWith(const Statement& statement) {
    // Returning 0 from here lets a caller write "return failWith(s)". The text is copied while the
    // statement still exists, since the caller's statement is gone once it returns.
    m_message = QStringLiteral("%1\n%2").arg(statement.sql(), statement.errorText());
    return 0;
}

int CSpsImporter::ExecuteSpsSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    m_sql = sql;
    // m_spsDb starts as null and is set by InsertFiles, so a call made before that ends here with
    // a message and not in a null dereference.
    if (!m_spsDb) {
        m_message = QStringLiteral("%1\n%2").arg(sql, QStringLiteral("Database not connected"));
        return 0;
    }
    Statement s(*m_spsDb, sql);
    s.bindAll(values);
    if (!s.ok() || s.exec() != 0) return failWith(s);
    return 1;
}

int CSpsImporter::ExecuteMainSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    m_sql = sql;
    Statement s(mainDb(), sql);
    s.bindAll(values);
    if (!s.ok() || s.exec() != 0) return failWith(s);
    return 1;
}

// Common body of the two public query methods, which differ only in the record set and connection
// they pass. A result set holds one query at a time, so a caller has to copy out what it needs
// before querying the same connection again.
int CSpsImporter::query(CSqliteDBRecordSet& set, CSqliteDB* db, const QString& sql,
                        const std::vector<db::SqlValue>& values) {
    m_sql = sql;
    if (!db) {
        m_message = QStringLiteral("%1\n%2").arg(sql, QStringLiteral("Database not connected"));
        return 0;
    }
    Statement s(*db, sql);
    s.bindAll(values);
    if (!s.ok()) return failWith(s);
    // The record set runs the statement here, so the error text is taken from the set and not from
    // the statement, as failWith would do.
    if (set.Query(s) != CSqliteDBRecordSet::SRS_OK) {
        m_message = QStringLiteral("%1\n%2").arg(sql, set.m_errorText);
        return 0;
    }
    return 1;
}

int CSpsImporter::QuerySpsDatabase(const QString& sql, const std::vector<db::SqlValue>& values) {
    return query(*m_spsSet, m_spsDb, sql, values);
}

int CSpsImporter::QueryMainDatabase(const QString& sql, const std::vector<db::SqlValue>& values) {
    return query(*m_mainSet, &mainDb(), sql, values);
}

int CSpsImporter::ClearLineData(const QString& id) {
    // A table name cannot be a bound parameter, so it is put into the text from this fixed list
    // while the id is bound. The deletes run on the main connection under the SPS schema name and
    // so belong to the same unit as the later inserts. A failure at the third table leaves the
    // first two emptied until the unit or savepoint is undone.
    for (const char* table : {"receivers", "sources", "relations", "headers"})
        if (!ExecuteMainSql(QStringLiteral("DELETE FROM %1.%2 WHERE id=?")
                                .arg(db::SpsUnit::schema(), QLatin1String(table)),
                            {id}))
            return 0;
    return 1;
}

int CSpsImporter::UpdateStatistics(const QString& aprojectId, const QString& id) {
    // The figures are computed from the rows already stored for this id, read through the main
    // connection. This has to run after the load and before the commit, or the figures would
    // describe the old rows or be stored apart from the new ones.
    const platform::Result<AcquisitionFigures> figures =
        ComputeAcquisitionFigures(mainDb(), aprojectId, id, m_app.m_coordinateFactor, db::SpsUnit::schema());
    if (!figures) {
        m_message = figures.message();
        return 0;
    }
    const AcquisitionFigures& f = *figures;
    m_numberOfRecords = f.numberOfRecords;
    m_tracesPerRecord = f.tracesPerRecord;
    m_numberOfReceivers = f.numberOfReceivers;
    m_numberOfSources = f.numberOfSources;
    m_numberOfReceiverLines = f.numberOfReceiverLines;
    m_minReceiverPoint = f.minReceiverPoint;
    m_maxReceiverPoint = f.maxReceiverPoint;
    m_receiverGap = f.receiverGap;
    m_minSourcePoint = f.minSourcePoint;
    m_maxSourcePoint = f.maxSourcePoint;

    if (m_dimension == QLatin1String("3D")) {
        if (!ExecuteMainSql(QStringLiteral("UPDATE swathes SET aproject_id=?, swath=?, numberofffids=?, "
                                           "numberofsources=?, numberofreceivers=?, numberofrl=?, "
                                           "tracesperrecord=?, gfpgap=? WHERE rowid = ?"),
                            {aprojectId, m_swathName, std::int64_t(f.numberOfRecords),
                             std::int64_t(f.numberOfSources), std::int64_t(f.numberOfReceivers),
                             std::int64_t(f.numberOfReceiverLines), std::int64_t(f.tracesPerRecord),
                             std::int64_t(f.receiverGap), id}))
            return 0;
        // The delete goes by project and not by swath: a change to one swath drops the contour
        // rows of the whole project.
        if (!ExecuteMainSql(QStringLiteral("DELETE FROM contoures3D WHERE project_id= ?"), {aprojectId}))
            return 0;
    } else {
        if (!ExecuteMainSql(
                QStringLiteral("UPDATE alines SET numberofrecords=?, mingfp=?, maxgfp=?, gfpgap=?, "
                               "tracesperrecord=?, numberofgfps=?, numberofsources=?, minsrp=?, "
                               "maxsrp=?, gfplength=?, srplength=? WHERE rowid =?"),
                {std::int64_t(f.numberOfRecords), f.minReceiverPoint, f.maxReceiverPoint,
                 std::int64_t(f.receiverGap), std::int64_t(f.tracesPerRecord),
                 std::int64_t(f.numberOfReceivers), std::int64_t(f.numberOfSources), f.minSourcePoint,
                 f.maxSourcePoint, f.gfpLength(), f.srpLength(), id}))
            return 0;
    }
    return 1;
}

CSpsImporter::Outcome CSpsImporter::InsertFiles(platform::Progress& progress) {
    m_message.clear();
    // Both results of an earlier call are reset first, so a failure that names no file line does
    // not show the previous one.
    m_faultLine = {};
    // Checked before the log or any database is opened, so an unknown version leaves nothing
    // behind. The layout lookups would otherwise treat such a number as revision 2.1.
    if (m_spsVersion != SPS_VERSION_OLD && m_spsVersion != SPS_VERSION_REV21) {
        m_message = wrongSpsVersionMessage();
        return Outcome::Failed;
    }
    const bool threeD = m_dimension != QLatin1String("2D");
    // The log holds the listing header only; without it nothing is imported.
    const auto log =
        controls::OpenListing(m_app, QStringLiteral("insertsps_%1.txt").arg(m_app.GetUnixTimeNow()),
                              QStringLiteral("Inserting SPS files for a selected line or swath"));
    if (!log) {
        m_message = QStringLiteral("insertsps log file open error!");
        return Outcome::Failed;
    }

    platform::Status switched;
    if (!threeD) {
        // A caller's unit holds the block file already: a switch would only reopen the SPS connection.
        if (!m_unit) switched = m_app.TrySwitchSps2DDatabase(m_lineId, db::SpsOpening::Create);
        // The application object keeps ownership of the connection; m_spsDb only borrows it and is
        // fetched again on each import, because a switch may have replaced it.
        m_spsDb = m_app.m_sps2DDb.get();
        // A 2D line has no 3D project, so project 0 goes into both the ownership mark and the load
        // context.
        m_aprojectId = QStringLiteral("0");
        m_id = m_lineId;
    } else {
        switched = m_app.TrySwitchSps3DDatabase(m_aprojectId, db::SpsOpening::Create);
        m_spsDb = m_app.m_sps3DDb.get();
        m_swathName = swathNameOf(m_receiverFile);
    }
    // The switch opened (and, when new, made: this is an import) the SPS file and checked its tables; the
    // unit attaches it to the main connection.
    std::optional<db::SpsUnit> own;
    // unit points either at the caller's unit or at own, which is declared outside the block below
    // so that it outlives every use of the pointer. Past these checks just one of own and item is
    // filled, and the final release or commit relies on that. Leaving early commits neither of
    // them.
    db::SpsUnit* unit = m_unit;
    if (!unit) {
        if (!switched) {
            m_message = switched.message();
            return Outcome::NotOpened;
        }
        if (!m_spsDb || !m_spsDb->IsOpen()) {
            m_message = QStringLiteral("%1\nDatabase not connected")
                            .arg(m_spsDb && !m_spsDb->m_fileName.isEmpty() ? m_spsDb->m_fileName
                                                                           : QStringLiteral("SPS database"));
            return Outcome::NotOpened;
        }
        own.emplace(mainDb(), m_spsDb->m_fileName);
        if (!own->ok()) {
            m_message = own->errorText();
            return Outcome::Failed;
        }
        unit = &*own;
    }
    // Inside a caller's unit the load is a savepoint: a failure undoes this line alone.
    std::optional<db::Savepoint> item;
    if (m_unit) {
        item.emplace(mainDb(), QStringLiteral("spsload"));
        if (!item->ok()) {
            m_message = item->errorText();
            return Outcome::Failed;
        }
    }

    if (threeD) {
        // The project was chosen when the window opened; another program may have deleted it since. A swath
        // is never written under a project that is gone.
        if (!QueryMainDatabase(QStringLiteral("SELECT count() FROM aprojects3D WHERE rowid=?"), {m_aprojectId}))
            return Outcome::Failed;
        // count() gives one row even when nothing matches, so it is the value in the cell that
        // tells whether the project exists. The row count only guards the reading of that cell.
        const bool projectStored = m_mainSet->GetRowCount() > 0 && m_mainSet->cell(0, 0).toLongLong() > 0;
        m_mainSet->Clear();
        if (!projectStored) {
            m_message = QStringLiteral("The 3D project %1 is no longer in the database (deleted by another "
                                       "program): the swath is not imported.")
                            .arg(m_aprojectId);
            return Outcome::Failed;
        }
        // A swath is identified by project and name. Importing "north.R12" again into the same
        // project finds the row named "12" and keeps its rowid, so whatever refers to the swath
        // stays valid; only an unknown name gets a new row.
        const QString find = QStringLiteral("SELECT rowid FROM swathes WHERE aproject_id=? AND swath=?");
        if (!QueryMainDatabase(find, {m_aprojectId, m_swathName})) return Outcome::Failed;
        if (m_mainSet->GetRowCount() > 0) {
            m_id = m_mainSet->cell(0, 0).toString();
        } else {
            // An id no project link of a deleted swath refers to.
            const platform::Result<std::int64_t> id =
                db::IdAboveReferences(mainDb(), QStringLiteral("swathes"));
            if (!id) {
                m_message = id.message();
                return Outcome::Failed;
            }
            // Only the identity is written now, because the loaders and the mark need an id.
            // UpdateStatistics fills in the figures once the rows are stored.
            if (!ExecuteMainSql(
                    QStringLiteral("INSERT INTO swathes ( rowid, aproject_id, swath ) VALUES ( ?,?,? )"),
                    {id.value(), m_aprojectId, m_swathName}))
                return Outcome::Failed;
            m_id = QString::number(mainDb().LastInsertRowid());
        }
        m_mainSet->Clear();
    }

    // The line's rows are replaced only where they are this main database's own.
    const db::spsOwner::Line line{threeD ? db::SpsKind::ThreeD : db::SpsKind::TwoD, m_id.toLongLong(),
                                  m_aprojectId.toLongLong(), threeD ? m_swathName : QString()};
    // Marking comes before ClearLineData, so a line that is refused loses no rows. A refusal is
    // put to the person only when the marks differ and a callback is set; any other refusal falls
    // through to the failure below with its message unchanged.
    platform::Status owned = unit->mark(line);
    if (!owned && unit->differs() && m_askReplace) {
        // A write the person started on this line: what each file holds is said, and the answer decides.
        const QString held = owned.message().section(QLatin1Char('\n'), 0, 0);
        if (!m_askReplace(QStringLiteral("%1\nReplace it with the files being imported? No leaves both files "
                                         "as they are.")
                              .arg(held))) {
            m_message = QStringLiteral("%1\nThe line was kept as it is; nothing was written.").arg(held);
            return Outcome::Kept;
        }
        // The second call states the person's consent explicitly and can still fail, so its status
        // replaces the first one and is checked below.
        owned = unit->mark(line, db::spsOwner::Differing::Replace);
    }
    if (!owned) {
        m_message = owned.message();
        return Outcome::Failed;
    }

    // The range is estimated from the bytes of all three files: 810000 bytes give 10 + 1 = 11
    // steps. The added one keeps the upper bound above zero when the files together are smaller
    // than 81000 bytes.
    const qint64 bytes =
        QFileInfo(m_receiverFile).size() + QFileInfo(m_sourceFile).size() + QFileInfo(m_relationFile).size();
    progress.start(QStringLiteral("Inserting SPS files..."), 0, int(bytes / 81000) + 1);
    bool cancelled = false;
    SpsLoadContext context;
    // The loaders get the main connection and the schema name, not m_spsDb. Rows written through
    // m_spsDb would fall outside the unit and would survive its rollback.
    context.db = &mainDb();
    context.schema = db::SpsUnit::schema();
    context.database = QFileInfo(unit->file()).completeBaseName();
    context.aprojectId = m_aprojectId;
    context.id = m_id;
    context.dimension = threeD ? 3 : 2;
    context.layout = m_spsVersion;
    context.askOctal = m_askOctal;
    // The loaders call this while they work and stop when it returns false. The flag is never
    // reset, so one cancel also holds for later ticks, and it is what tells Cancelled from Failed
    // after the load.
    context.tick = [&] {
        if (!progress.step() || progress.cancelled()) cancelled = true;
        return !cancelled;
    };
    const auto loaded = [&](const SpsLoadResult& r) {
        if (r.result == 1) return true;
        m_message = r.message;
        m_faultLine = r.faultLine;
        return false;
    };
    // The && chain fixes the order and stops at the first failure: old rows go first so that they
    // cannot mix with new ones, then receivers, sources and relations. m_message and m_faultLine
    // therefore describe the step that failed.
    const bool rowsIn = ClearLineData(m_id) &&
                        loaded(LoadSpsPointFile(m_receiverFile, SPS_RECEIVER_RECORD, context)) &&
                        loaded(LoadSpsPointFile(m_sourceFile, SPS_SOURCE_RECORD, context)) &&
                        loaded(LoadSpsRelationFile(m_relationFile, context));
    progress.finish();
    if (!rowsIn) return cancelled ? Outcome::Cancelled : Outcome::Failed;
    if (!UpdateStatistics(m_aprojectId, m_id)) return Outcome::Failed;
    // With a caller's unit, Loaded means only that the savepoint was merged into the caller's open
    // transaction; the rows become permanent when the caller commits. Without one, the commit here
    // stores both databases' changes.
    const platform::Status stored = item ? item->release() : own->commit();
    if (!stored) {
        m_message = stored.message();
        return Outcome::Failed;
    }
    return Outcome::Loaded;
}

} // namespace sps
