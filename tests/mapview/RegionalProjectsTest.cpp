// Regional projects in the main database: numbers of a year, copies of processed lines with their CDPs,
// deletions with their links, regional lines and links, and the assigned lines of the map.
#include "mapview/RegionalProjects.h"

#include "MapviewTestSupport.h"

#include <QProcess>

using namespace mapview;

namespace {

// The sqlite3 command-line tool's answer on the database file.
QString cli(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    if (!p.waitForFinished(30000)) return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class Regional : public mapviewtest::MainDatabase {
protected:
    void exec(const QString& sql) { support::execOrFail(*m_db, sql); }
    QString path() const { return m_dir.file(QStringLiteral("main.db")); }
    bool plain() const { return QString::fromLatin1(GetParam()) == QLatin1String(mapviewtest::kPlain); }
};
INSTANTIATE_ON_BOTH_LIBRARIES(Regional);

TEST_P(Regional, NumbersRunWithinTheYear) {
    RegionalProjects regional(*m_db);
    EXPECT_EQ(regional.NextNumber(2026), 2026001);
    struct Case {
        std::int64_t stored;
        std::int64_t next;
    };
    // Each stored number is added to those before it.
    const Case cases[] = {
        {2027005, 2026001}, // next year's range does not count
        {2025999, 2026001}, // nor last year's
        {2026099, 2026100},
        {2026100, 2026101},
    };
    for (const Case& c : cases) {
        support::insertRow(*m_db,
                           QStringLiteral("INSERT INTO projects (project, projectnumber2) VALUES ('x', ?)"),
                           {c.stored});
        EXPECT_EQ(regional.NextNumber(2026), c.next) << c.stored;
    }
    exec(QStringLiteral("INSERT INTO projects (project, projectnumber2) VALUES ('full', 2026999)"));
    EXPECT_EQ(regional.NextNumber(2026), 0);
    EXPECT_EQ(regional.errorText(), QStringLiteral("No more regional project numbers in 2026!"));
}

TEST_P(Regional, LineIsCopiedWithItsCdpsWhateverItsTexts) {
    exec(QStringLiteral("INSERT INTO projections (xid, country_id, projection) VALUES (1, 36, 'EOV')"));
    exec(QStringLiteral(
        "INSERT INTO lines (xid, line, aline_id, year, project_id, processor_id, country_id, client_id, "
        "projection_id, cdpcoords, numberofrecords, numberofgfps, cdpgap, numberofcdps, firstcdp, comment, "
        "processingtype_id, mingfp, maxgfp, lastcdp, gfpgap, stacked_segy, migrated_segy) VALUES (70001, "
        "'O''Brien', 4, 1999, 3, 5, 36, 7, 1, 3, 100, 200, 12.5, 3, 101, 'it''s ''quoted''', 1, 10, 20, 103, "
        "25, '/data/a b.sgy', '/data/m.sgy')"));
    addCdps(70001, {{101, 65000000, 24500000}, {102, 65001250, 24500000}, {103, 65002500, 24500000}});
    exec(QStringLiteral(
        "INSERT INTO cdpcoords (line_id, cdpnumber, easting, northing) VALUES (70001, 104, NULL, 5)"));

    RegionalProjects regional(*m_db);
    QString country;
    ASSERT_EQ(regional.CountryOfProjection(QStringLiteral("1"), country), 1);
    EXPECT_EQ(country, QStringLiteral("36"));
    const RowId project =
        regional.InsertProject(QStringLiteral("Reg'ional"), country, 2026001, 2026, QStringLiteral("1"));
    ASSERT_NE(project, 0) << regional.errorText().toStdString();
    RowId copy = 0;
    ASSERT_EQ(regional.CopyLine(70001, project, &copy), 1) << regional.errorText().toStdString();
    ASSERT_NE(copy, 0);
    ASSERT_NE(copy, 70001);

    const QString columns = QStringLiteral(
        "line, aline_id, year, processor_id, country_id, client_id, projection_id, cdpcoords, "
        "numberofrecords, "
        "numberofgfps, cdpgap, numberofcdps, firstcdp, comment, mingfp, maxgfp, lastcdp, gfpgap");
    if (plain()) {
        EXPECT_EQ(cli(path(), QStringLiteral("SELECT %1 FROM lines WHERE rowid = %2").arg(columns).arg(copy)),
                  cli(path(), QStringLiteral("SELECT %1 FROM lines WHERE rowid = 70001").arg(columns)));
        EXPECT_EQ(cli(path(), QStringLiteral("SELECT project_id, processingtype_id, quote(stacked_segy), "
                                             "quote(migrated_segy) FROM lines WHERE rowid = %1")
                                  .arg(copy)),
                  QStringLiteral("%1|3|''|''").arg(project));
        EXPECT_EQ(
            cli(path(), QStringLiteral("SELECT cdpnumber, quote(easting), northing FROM cdpcoords WHERE "
                                       "line_id = %1 ORDER BY rowid")
                            .arg(copy)),
            cli(path(), QStringLiteral("SELECT cdpnumber, quote(easting), northing FROM cdpcoords WHERE "
                                       "line_id = 70001 ORDER BY rowid")));
        EXPECT_EQ(
            cli(path(), QStringLiteral("SELECT project, country_id, projecttype_id, projectnumber1, "
                                       "projectnumber2, year, projection_id FROM projects WHERE rowid = %1")
                            .arg(project)),
            QStringLiteral("Reg'ional|36|1|2R|2026001|2026|1"));
    }
    Statement count(*m_db, QStringLiteral("SELECT count(*) FROM cdpcoords WHERE line_id = ?"));
    count.bind(1, std::int64_t(copy));
    ASSERT_EQ(count.step(), db::SQLITE_ROW);
    EXPECT_EQ(count.columnInt64(0), 4);

    // A line deleted meanwhile copies nothing.
    ASSERT_EQ(regional.CopyLine(99, project, &copy), 1);
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(regional.HasLineNamed(project, QStringLiteral("O'Brien")), 1);
    EXPECT_EQ(regional.HasLineNamed(project, QStringLiteral("O")), 0);
}

TEST_P(Regional, LinksAreKeptOnceAndGoWithTheirLines) {
    exec(QStringLiteral("INSERT INTO lines (xid, line, project_id, processingtype_id) VALUES "
                        "(70010, 'A', 8, 3), (70011, 'B', 8, 3), (70012, 'C', 8, 3), (9, 'other', 2, 3)"));
    addCdps(70010, {{1, 1, 1}});
    RegionalProjects regional(*m_db);
    std::vector<RowId> lines;
    ASSERT_TRUE(regional.RegionalLines(8, lines));
    EXPECT_TRUE(lines.empty());
    const RowId r = regional.InsertRegionalLine(8, QStringLiteral("R'1"));
    ASSERT_NE(r, 0);
    ASSERT_TRUE(regional.RegionalLines(8, lines));
    EXPECT_EQ(lines, std::vector<RowId>{r});

    ASSERT_EQ(regional.Link(r, 70010), 1);
    ASSERT_EQ(regional.Link(r, 70010), 1); // linked once only
    ASSERT_EQ(regional.Link(r, 70011), 1);
    ASSERT_EQ(regional.Link(r, 9), 1);
    std::unordered_set<RowId> members;
    ASSERT_TRUE(regional.Members(r, members));
    EXPECT_EQ(members, (std::unordered_set<RowId>{70010, 70011, 9}));
    std::unordered_set<RowId> assigned;
    ASSERT_TRUE(regional.AssignedLines(8, assigned));
    EXPECT_EQ(assigned, (std::unordered_set<RowId>{70010, 70011}));

    // The map marks the shown lines of the project that are linked, above 65,535 as well.
    ViewState state;
    for (RowId id : {70010, 70011, 70012, 9}) {
        MapLine2D l;
        l.line_id = id;
        state.vL.push_back(l);
    }
    QString error;
    ASSERT_TRUE(MarkAssignedLines(state, *m_db, 8, error));
    EXPECT_EQ(state.vL[0].assigned, 1);
    EXPECT_EQ(state.vL[1].assigned, 1);
    EXPECT_EQ(state.vL[2].assigned, 0);
    EXPECT_EQ(state.vL[3].assigned, 0); // another project's member

    ASSERT_EQ(regional.Unlink(70011), 1);
    members.clear();
    ASSERT_TRUE(regional.Members(r, members));
    EXPECT_EQ(members, (std::unordered_set<RowId>{70010, 9}));

    // A deleted line takes its CDPs and its links; a deleted regional line its members' links.
    ASSERT_EQ(regional.DeleteLine(70010), 1);
    Statement left(*m_db, QStringLiteral("SELECT (SELECT count(*) FROM lines WHERE rowid = 70010), (SELECT "
                                         "count(*) FROM cdpcoords WHERE line_id = 70010), (SELECT count(*) "
                                         "FROM rlLink2D WHERE line_id = 70010)"));
    ASSERT_EQ(left.step(), db::SQLITE_ROW);
    EXPECT_EQ(left.columnInt64(0) + left.columnInt64(1) + left.columnInt64(2), 0);
    ASSERT_EQ(regional.DeleteLine(r), 1);
    members.clear();
    ASSERT_TRUE(regional.Members(r, members));
    EXPECT_TRUE(members.empty());
}

TEST_P(Regional, FailureNamesTheStatementWithItsValues) {
    exec(QStringLiteral("DROP TABLE rlLink2D"));
    RegionalProjects regional(*m_db);
    EXPECT_EQ(regional.Unlink(42), 0);
    EXPECT_TRUE(regional.errorText().startsWith(
        QStringLiteral("DELETE FROM rlLink2D WHERE line_id = 42\nno such table: rlLink2D")))
        << regional.errorText().toStdString();
    ViewState state;
    QString error;
    EXPECT_FALSE(MarkAssignedLines(state, *m_db, 8, error));
    EXPECT_TRUE(error.contains(QStringLiteral("rlLink2D")));
}

} // namespace
