#pragma once

#include "db/SpsBlocks.h"
#include "db/Statement.h"
#include "maintenance/CheckHost.h"

#include <QString>
#include <QStringList>

#include <functional>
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
};

// The developer's bulk fixes of SPS values: zero values emptied, dofy_hhmmss split, scaled integers turned
// into real numbers, and a relations table filled for size tests. Each fix first counts what it would
// change (the window asks before it changes anything), then runs set-based UPDATEs, one transaction per
// file: a Cancel keeps the files finished, a failure rolls its file back and stops with its box. They visit
// every block file in separated mode, and nothing in united mode.
class SpsFixes {
public:
    SpsFixes(CzelmorApp& app, CheckHost& host);

    // The seven point columns whose zero becomes an empty text.
    static const QStringList& ZeroColumns();

    bool PlanEmptyZeroValues(std::vector<FixFile>& files);
    CheckEnd EmptyZeroValues(const std::vector<FixFile>& files);

    bool PlanSeparateDayOfYear(std::vector<FixFile>& files);
    CheckEnd SeparateDayOfYear(const std::vector<FixFile>& files);

    // Files whose easting or point_number already hold a decimal point are planned as skipped.
    bool PlanConvertToReal(std::vector<FixFile>& files);
    CheckEnd ConvertToReal(const std::vector<FixFile>& files);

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
    static long long RowsOf(const std::vector<FixFile>& files);

private:
    std::vector<FixFile> files(bool twoD, bool threeD) const;
    CSqliteDB* open(const FixFile& file);
    bool count(CSqliteDB& db, const QString& sql, long long& value);
    bool run(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values = {});
    // Runs statements on each file in one transaction per file under one progress window.
    CheckEnd perFile(const std::vector<FixFile>& files, const QString& title,
                     const std::function<bool(CSqliteDB&, const FixFile&)>& change);

    CzelmorApp& m_app;
    CheckHost& m_host;
};

} // namespace maintenance
