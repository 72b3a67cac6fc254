#pragma once

#include "db/SpsBlocks.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CzelmorApp;
class CSqliteDB;

namespace maintenance {

// One SPS file a data fix visits, with the rows it would change there.
struct FixFile {
    db::SpsKind kind = db::SpsKind::TwoD;
    QString name;
    QString path;
    long long rows = 0;
    // Left out: the fix was already applied to it.
    bool skipped = false;
    // The lines the fix leaves as they are - another main database's, or this one's whose two files hold
    // different marks - each named with what to do; their rows are not changed, nor counted in rows.
    QStringList leftLines;
    // The whole file was left out for those lines: the fix takes a file whole or not at all.
    bool leftWhole = false;
};

// The developer's bulk fixes of SPS values: zero values emptied, dofy_hhmmss split, scaled integers turned
// into real numbers, and a relations table filled for size tests. A fix first makes its set-based UPDATEs
// inside one open transaction per file, counting the rows they changed, so the window can ask with the
// counts before anything is kept: Commit keeps the files one by one (a Cancel keeps the files committed,
// whole), Discard or the destructor rolls every open file back, and a failure rolls its file and every
// uncommitted one back and stops with its box. They visit every block file in separated mode, and nothing
// in united mode. A line of a file that is not this main database's as it knows it is left as it is and
// listed, and the file's other lines are fixed (db::spsOwner::MarkFileLeaving).
class SpsFixes {
public:
    SpsFixes(CzelmorApp& app, CheckHost& host);
    ~SpsFixes();
    SpsFixes(const SpsFixes&) = delete;
    SpsFixes& operator=(const SpsFixes&) = delete;

    // The seven point columns whose zero becomes an empty text.
    static const QStringList& ZeroColumns();

    // Each Prepare lists the files with the rows changed in each; Cancelled and Failed leave nothing open.
    CheckEnd PrepareEmptyZeroValues(std::vector<FixFile>& files);
    CheckEnd PrepareSeparateDayOfYear(std::vector<FixFile>& files);
    // A converted file records its conversion in the same transaction (db::appliedFixes), since a value in
    // whole metres is an integer before and after; files with that record, or whose easting or
    // point_number already hold a decimal point (converted before records were kept), are listed as
    // skipped, unchanged.
    CheckEnd PrepareConvertToReal(std::vector<FixFile>& files);
    // Keeps the prepared changes, file by file. After a Cancel or a failure, committed() names the files
    // kept changed and left() those left as they were.
    CheckEnd Commit();
    const QStringList& committed() const { return m_committed; }
    const QStringList& left() const { return m_left; }
    // Rolls back the prepared changes not yet committed.
    void Discard();

    // The row the size test copies: the last relation of 3D acquisition project 99 as the copies take it.
    struct BigFilePlan {
        QString name;
        std::vector<db::SqlValue> row;
    };
    static constexpr long long kBigFileRows = 10'000'000;
    bool PlanBigFile(BigFilePlan& plan);
    // Inserts copies of the row in one transaction; Cancel commits the rows inserted so far, a failure
    // none. inserted is the number committed.
    CheckEnd BigFile(const BigFilePlan& plan, long long copies, long long& inserted);

    // The set-based statements of the fixes.
    static QString ZeroUpdate(const QString& table);
    static QString PointsToReal(const QString& table);
    static QString RelationsToReal();

    // The questions asked before the fixes.
    static QString FilesList(const std::vector<FixFile>& files, bool skipped);
    // The lines left as they are, file by file; empty where none was.
    static QString LeftList(const std::vector<FixFile>& files);
    static long long RowsOf(const std::vector<FixFile>& files);

private:
    // One file changed and not yet committed, on a connection of its own.
    struct Pending {
        QString name;
        std::unique_ptr<CSqliteDB> db;
        std::unique_ptr<Transaction> transaction;
    };

    std::vector<FixFile> files(bool twoD, bool threeD) const;
    std::unique_ptr<CSqliteDB> open(const FixFile& file);
    bool count(CSqliteDB& db, const QString& sql, long long& value);
    // Runs a statement and adds the rows it changed to rows.
    bool run(CSqliteDB& db, const QString& sql, long long& rows);
    // Runs change on each file inside its own open transaction under one progress window; change returns
    // false after a failure (its box shown) and may leave a file out by marking it skipped.
    CheckEnd prepare(std::vector<FixFile>& files, const QString& title,
                     const std::function<bool(CSqliteDB&, FixFile&)>& change);

    CzelmorApp& m_app;
    CheckHost& m_host;
    QString m_title;
    std::vector<Pending> m_pending;
    QStringList m_committed;
    QStringList m_left;
};

} // namespace maintenance
