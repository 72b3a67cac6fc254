// Regional projects in the main database: numbers of a year, copies of processed lines with their CDPs,
// deletions with their links, regional lines and links, and the assigned lines of the map.
#include "mapview/RegionalProjects.h"

#include "MapviewTestSupport.h"
#include "platform/Progress.h"
#include "support/ScriptedUi.h"

#include <QProcess>

using namespace mapview;

namespace {

// The sqlite3 command-line tool's answer on the database file.
QString cli(const QString& path, const QString& sql) {
    QProcess p;
    // The path and the SQL go as separate arguments, without a shell between, so spaces and quotes
    // in them need no escaping.
    p.start(QStringLiteral("sqlite3"), {path, sql});
    if (!p.waitForFinished(30000)) return QStringLiteral("<sqlite3 did not finish>");
    // Trimming drops the newline after the last row, so a one-row answer can be compared with a
    // literal; the newlines between rows stay.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// GetParam() names the library the database runs on, so a test body must hold on each one; checks
// tied to a single library ask plain() first.
class Regional : public mapviewtest::MainDatabase {
protected:
    void exec(const QString& sql) { support::execOrFail(*m_db, sql); }
    QString path() const { return m_dir.file(QStringLiteral("main.db")); }
    bool plain() const { return QString::fromLatin1(GetParam()) == QLatin1String(mapviewtest::kPlain); }
};
INSTANTIATE_ON_BOTH_LIBRARIES(Regional);

// A year's numbers run from year * 1000 + 1 to year * 1000 + 999, so 2026 has 2026001 to 2026999.
// The next number is one above the largest stored in that range, or the first when none is stored
// there.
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
    // The order of the cases matters because no row is removed: after 2026099 the answer is
    // 2026100, and once 2026100 is stored too it is 2026101.
    for (const Case& c : cases) {
        support::insertRow(*m_db,
                           QStringLiteral("INSERT INTO projects (project, projectnumber2) VALUES ('x', ?)"),
                           {c.stored});
        EXPECT_EQ(regional.NextNumber(2026), c.next) << c.stored;
    }
    // With 2026999 taken, one more would be 2027000, which belongs to the next year; the call
    // answers 0 and leaves the reason in errorText().
    exec(QStringLiteral("INSERT INTO projects (project, projectnumber2) VALUES ('full', 2026999)"));
    EXPECT_EQ(regional.NextNumber(2026), 0);
    EXPECT_EQ(regional.errorText(), QStringLiteral("No more regional project numbers in 2026!"));
}

TEST_P(Regional, LineIsCopiedWithItsCdpsWhateverItsTexts) {
    exec(QStringLiteral("INSERT INTO projections (xid, country_id, projection) VALUES (1, 36, 'EOV')"));
    // The doubled apostrophes are SQL escapes: the stored texts are O'Brien and it's 'quoted'. The
    // rowid 70001 does not fit in 16 bits, so a narrowed id would miss the line.
    exec(QStringLiteral(
        "INSERT INTO lines (xid, line, aline_id, year, project_id, processor_id, country_id, client_id, "
        "projection_id, cdpcoords, numberofrecords, numberofgfps, cdpgap, numberofcdps, firstcdp, comment, "
        "processingtype_id, mingfp, maxgfp, lastcdp, gfpgap, stacked_segy, migrated_segy) VALUES (70001, "
        "'O''Brien', 4, 1999, 3, 5, 36, 7, 1, 3, 100, 200, 12.5, 3, 101, 'it''s ''quoted''', 1, 10, 20, 103, "
        "25, '/data/a b.sgy', '/data/m.sgy')"));
    addCdps(70001, {{101, 65000000, 24500000}, {102, 65001250, 24500000}, {103, 65002500, 24500000}});
    // A fourth CDP without an easting shows whether NULL is carried over as NULL instead of
    // turning into 0.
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

    // The columns that a copy must keep. Left out are project_id, processingtype_id and the two
    // SEGY names, which CopyLine sets itself and which are compared below.
    const QString columns = QStringLiteral(
        "line, aline_id, year, processor_id, country_id, client_id, projection_id, cdpcoords, "
        "numberofrecords, "
        "numberofgfps, cdpgap, numberofcdps, firstcdp, comment, mingfp, maxgfp, lastcdp, gfpgap");
    if (plain()) {
        EXPECT_EQ(cli(path(), QStringLiteral("SELECT %1 FROM lines WHERE rowid = %2").arg(columns).arg(copy)),
                  cli(path(), QStringLiteral("SELECT %1 FROM lines WHERE rowid = 70001").arg(columns)));
        // The source has processing type 1 and two SEGY files; its copy gets type 3 and empty
        // names. quote() prints '' for an empty text and NULL for a missing one, so the two cannot
        // be confused here.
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
    // The variable still held the id of the first copy, so the 0 must have been written by this
    // call, which counts as a success.
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(regional.HasLineNamed(project, QStringLiteral("O'Brien")), 1);
    // The whole name must match; a beginning such as O is not enough.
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

    // Another project's line is not deleted through the regional project.
    ASSERT_EQ(regional.DeleteLine(8, 9), 1);
    members.clear();
    ASSERT_TRUE(regional.Members(r, members));
    EXPECT_EQ(members, (std::unordered_set<RowId>{70010, 9}));
    std::unordered_set<RowId> projectLines;
    ASSERT_TRUE(regional.Lines(2, projectLines));
    EXPECT_EQ(projectLines, std::unordered_set<RowId>{9});
    // A deleted line takes its CDPs and its links; a deleted regional line its members' links.
    ASSERT_EQ(regional.DeleteLine(8, 70010), 1);
    // Counts cannot be negative, so a sum of 0 means that the line, its CDPs and its links are all
    // gone.
    Statement left(*m_db, QStringLiteral("SELECT (SELECT count(*) FROM lines WHERE rowid = 70010), (SELECT "
                                         "count(*) FROM cdpcoords WHERE line_id = 70010), (SELECT count(*) "
                                         "FROM rlLink2D WHERE line_id = 70010)"));
    ASSERT_EQ(left.step(), db::SQLITE_ROW);
    EXPECT_EQ(left.columnInt64(0) + left.columnInt64(1) + left.columnInt64(2), 0);
    // KeepLinked thins out the given set: 70010 was deleted, 70012 was never linked, and 9 is
    // still tied to the regional line.
    std::unordered_set<RowId> linked{70010, 70012, 9};
    ASSERT_TRUE(regional.KeepLinked(linked));
    EXPECT_EQ(linked, std::unordered_set<RowId>{9});
    ASSERT_EQ(regional.DeleteLine(8, r), 1);
    linked = {9};
    ASSERT_TRUE(regional.KeepLinked(linked));
    EXPECT_TRUE(linked.empty());
    members.clear();
    ASSERT_TRUE(regional.Members(r, members));
    EXPECT_TRUE(members.empty());
}

TEST_P(Regional, SecondConnectionBetweenTheStepsMovesNoReference) {
    addProject(3, QStringLiteral("Source"), 2019001);
    addLine(10, QStringLiteral("L-10"), 3);
    addCdps(10, {{1, 100, 200}, {2, 300, 400}});
    CSqliteDB other{QString::fromLatin1(GetParam())};
    ASSERT_EQ(other.Open(path(), QString()), 0) << other.m_errorText.toStdString();
    // Each step is followed by rows of the other connection, which take the next rowids.
    int intrusions = 0;
    // SQLite's last insert rowid belongs to a connection, while max(rowid) sees the rows of all.
    // After these inserts a step that looked up its new row by the largest id would pick up the
    // wrong one. The line gets type 5, the same as a regional line, so the type does not tell them
    // apart either.
    const auto intrude = [&] {
        ++intrusions;
        support::execOrFail(other, QStringLiteral("INSERT INTO projects (project) VALUES ('other')"));
        support::execOrFail(other, QStringLiteral("INSERT INTO lines (line, project_id, processingtype_id) "
                                                  "VALUES ('other', 1, 5)"));
    };
    const auto largest = [&](const char* table) {
        Statement st(*m_db, QStringLiteral("SELECT max(rowid) FROM %1").arg(QLatin1String(table)));
        return st.step() == db::SQLITE_ROW ? st.columnInt64(0) : -1;
    };

    RegionalProjects regional(*m_db);
    const std::int64_t number = regional.NextNumber(2026);
    intrude();
    const RowId project = regional.InsertProject(QStringLiteral("Mine"), QString(), number, 2026, QString());
    ASSERT_NE(project, 0);
    intrude();
    RowId copy = 0;
    ASSERT_EQ(regional.CopyLine(10, project, &copy), 1);
    intrude();
    const RowId line = regional.InsertRegionalLine(project, QStringLiteral("RL"));
    ASSERT_NE(line, 0);
    intrude();
    ASSERT_EQ(regional.Link(line, copy), 1);
    intrude();
    EXPECT_EQ(intrusions, 5);
    // Larger rowids exist in both tables, which proves that the foreign rows really came after
    // ours and the test had something to confuse.
    EXPECT_LT(project, largest("projects"));
    EXPECT_LT(line, largest("lines"));

    Statement check(*m_db,
                    QStringLiteral("SELECT p.project, c.line, c.project_id, r.line, r.project_id, "
                                   "r.processingtype_id, (SELECT count(*) FROM cdpcoords WHERE line_id = "
                                   "c.rowid) FROM projects p, lines c, lines r WHERE p.rowid = ? AND "
                                   "c.rowid = ? AND r.rowid = ?"));
    check.bindAll({std::int64_t(project), std::int64_t(copy), std::int64_t(line)});
    ASSERT_EQ(check.step(), db::SQLITE_ROW);
    EXPECT_EQ(check.columnText(0), QStringLiteral("Mine"));
    EXPECT_EQ(check.columnText(1), QStringLiteral("L-10"));
    EXPECT_EQ(check.columnInt64(2), project);
    EXPECT_EQ(check.columnText(3), QStringLiteral("RL"));
    EXPECT_EQ(check.columnInt64(4), project);
    EXPECT_EQ(check.columnInt64(5), 5);
    EXPECT_EQ(check.columnInt64(6), 2);
    Statement links(*m_db, QStringLiteral("SELECT rline_id, line_id FROM rlLink2D"));
    // Exactly one link may exist, joining the two returned ids; the second step() must find the
    // end.
    ASSERT_EQ(links.step(), db::SQLITE_ROW);
    EXPECT_EQ(links.columnInt64(0), line);
    EXPECT_EQ(links.columnInt64(1), copy);
    EXPECT_EQ(links.step(), db::SQLITE_DONE);
}

TEST_P(Regional, CreatedProjectIsOneUnitUntilACancel) {
    addProject(3, QStringLiteral("Source"), 2019001);
    ViewState state;
    for (RowId id : {10, 11, 12}) {
        addLine(id, QStringLiteral("L-%1").arg(id), 3);
        addCdps(id, {{1, int(id), 0}, {2, int(id), 1}});
        MapLine2D l;
        l.line_id = id;
        state.vL.push_back(l);
    }
    // The middle line is hidden, yet the title below counts 3 lines: with false as second
    // argument, hidden lines are copied too.
    state.vL[1].draw = 0;
    const auto count = [&](const QString& sql) {
        Statement st(*m_db, sql);
        return st.step() == db::SQLITE_ROW ? st.columnInt64(0) : -1;
    };
    RegionalProjects regional(*m_db);

    // Cancelled at the second line's step: the first copy stays.
    support::RecordingProgress cancelling(2);
    const RowId kept = regional.CreateProject(state, false, QStringLiteral("Kept"), QString(), 2026001, 2026,
                                              QString(), cancelling);
    ASSERT_NE(kept, 0);
    EXPECT_EQ(cancelling.titles(),
              QStringList{QStringLiteral("Inserting copy of the 3 lines into the new project")});
    EXPECT_TRUE(cancelling.finished());
    // A cancel is not a failure: the project is returned and keeps the one line copied before the
    // stop.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM lines WHERE project_id = %1").arg(kept)), 1);

    // A failure on the last line's CDPs leaves neither the project nor any copy.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cdpcoords WHEN NEW.easting = 12 BEGIN "
                        "SELECT RAISE(ABORT, 'refused'); END"));
    const std::int64_t projects = count(QStringLiteral("SELECT count(*) FROM projects"));
    const std::int64_t lines = count(QStringLiteral("SELECT count(*) FROM lines"));
    const std::int64_t cdps = count(QStringLiteral("SELECT count(*) FROM cdpcoords"));
    platform::NullProgress progress;
    EXPECT_EQ(regional.CreateProject(state, false, QStringLiteral("Lost"), QString(), 2026002, 2026,
                                     QString(), progress),
              0);
    EXPECT_TRUE(regional.errorText().contains(QStringLiteral("refused")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM projects")), projects);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM lines")), lines);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cdpcoords")), cdps);
    // A new transaction can only begin if the failed creation left none open on this connection.
    Transaction next(*m_db);
    EXPECT_TRUE(next.ok());
}

TEST_P(Regional, SegyFileIsTheStackedElseTheMigratedOne) {
    exec(QStringLiteral(
        "INSERT INTO lines (xid, line, stacked_segy, migrated_segy) VALUES (1, 'a', 's a.sgy', "
        "'m.sgy'), (2, 'b', '', 'm b.sgy'), (3, 'c', NULL, NULL), (4, 'd', '', '')"));
    RegionalProjects regional(*m_db);
    struct Case {
        RowId line;
        const char* file;
    };
    const Case cases[] = {{1, "s a.sgy"}, {2, "m b.sgy"}, {3, ""}, {4, ""}, {99, ""}};
    for (const Case& c : cases) {
        // The filler shows that the answer is overwritten even when there is no file to name.
        QString file = QStringLiteral("left over");
        ASSERT_TRUE(regional.SegyFile(c.line, file));
        EXPECT_EQ(file, QString::fromLatin1(c.file)) << c.line;
    }
}

TEST_P(Regional, FailureNamesTheStatementWithItsValues) {
    // Without the table every statement on the links fails, which makes the error text
    // predictable.
    exec(QStringLiteral("DROP TABLE rlLink2D"));
    RegionalProjects regional(*m_db);
    EXPECT_EQ(regional.Unlink(42), 0);
    // The text shows the bound value 42 in place of its parameter, then a line break and SQLite's
    // message.
    EXPECT_TRUE(regional.errorText().startsWith(
        QStringLiteral("DELETE FROM rlLink2D WHERE line_id = 42\nno such table: rlLink2D")))
        << regional.errorText().toStdString();
    // Even with no lines on the map the links are queried, so the missing table is reported.
    ViewState state;
    QString error;
    EXPECT_FALSE(MarkAssignedLines(state, *m_db, 8, error));
    EXPECT_TRUE(error.contains(QStringLiteral("rlLink2D")));
}

} // namespace
