// The envelopes of 2D projects from the SPS receivers of their lines, in the projects window and the 2D
// editor, on real main and SPS databases.
#include "ProjectsFixture.h"

#include "projects/EditProject2D.h"
#include "projects/Envelopes.h"
#include "support/DbFixture.h"
#include "support/NetworkedFile.h"
#include "support/TempDir.h"

#include <QFile>

using projectstest::ProjectsTest;

namespace {

// Project 40 "Envelope" ('2') with lines on acquired lines 50 and 51 and a line without one; project 41
// "Sparse" ('2R') whose only acquired line has two receivers. Both have an old envelope.
class EnvelopesTest : public ProjectsTest {
protected:
    // A fatal assertion in the base SetUp only returns from that function, so the check afterwards
    // keeps the inserts from running on a fixture that was not set up.
    void SetUp() override {
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber1,country_id,projection_id) VALUES "
            "(40,'Envelope','2',1,1),(41,'Sparse','2R',1,1)"));
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (50,'A50'),(51,'A51'),(52,'A52')"));
        exec(QStringLiteral("INSERT INTO lines (xid,line,project_id,aline_id) VALUES (401,'E1',40,50),"
                            "(402,'E2',40,51),(403,'E3',40,NULL),(411,'S1',41,52)"));
        // These old points are markers: a test sees "1,1 2,2" when project 40 was left alone, and
        // an empty result when its envelope was removed without a new one.
        exec(QStringLiteral("INSERT INTO contoures2D (project_id,easting,northing) VALUES (40,1,1),(40,2,2),"
                            "(41,3,3)"));
    }

    // Call it before opening an editor or window, since it chooses the layout and fills in the
    // receivers. With separated set, no SPS file is opened here; receivers() switches to the file
    // for each acquired line.
    void useLayout(bool separated) {
        // The SPS block files beside the main database, in the test's folder.
        app().SetDatabasePaths();
        app().m_separated = separated ? 1 : 0;
        if (!separated) {
            ASSERT_EQ(app().OpenSps2DDatabase(m_dir.file(QStringLiteral("sps2D.db")), db::SpsOpening::Create),
                      1);
        }
        // The westernmost receiver is a "KL" one; (500,500) lies on an edge of the hull of the others.
        receivers(50, "(0,0,'KL'),(1000,0,'kl'),(1000,1000,'KLX'),(-500,500,'KL')");
        // Without the "KL" codes, (1000,0), (1000,1000), (0,1000) and (500,500) remain. The last
        // satisfies x+y=1000, as do (1000,0) and (0,1000), so it lies on the edge between them and
        // is no corner.
        receivers(51, "(0,1000,''),(500,500,NULL)");
        receivers(52, "(10,10,''),(20,20,'')");
    }

    void receivers(int alineId, const char* rows) {
        if (app().m_separated) {
            ASSERT_TRUE(app().TrySwitchSps2DDatabase(QString::number(alineId), db::SpsOpening::Create).ok());
        }
        QString values = QString::fromLatin1(rows);
        values.replace(QLatin1String("("), QStringLiteral("(0,%1,").arg(alineId));
        support::execOrFail(
            *app().m_sps2DDb,
            QStringLiteral("INSERT INTO receivers (aproject_id,id,easting,northing,point_code) VALUES ") +
                values);
    }

    // Lists the points in rowid order, so the text shows the order in which the ring was written,
    // including its closing point. A project without points compares equal to an empty QString.
    QString envelope(int projectId) {
        return projectstest::dump(
            db(),
            QStringLiteral("SELECT group_concat(easting||','||northing, ' ') FROM (SELECT easting, northing "
                           "FROM contoures2D WHERE project_id=%1 ORDER BY rowid)")
                .arg(projectId));
    }
};

TEST_P(EnvelopesTest, TheConvexRingLeavesOutOnlyKlInBothLayouts) {
    for (const bool separated : {true, false}) {
        // Without this, the second pass could succeed on the ring the first one stored, even if
        // the command wrote nothing in the single-file layout.
        exec(QStringLiteral("DELETE FROM contoures2D WHERE project_id=40"));
        useLayout(separated);
        auto dlg = openEditor2D(QStringLiteral("40"));
        EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CONVEX_ENVELOPE));
        const QString ring = envelope(40);
        // Three corners plus the repeated first point. Five would mean that (500,500) on the edge
        // had been taken as a corner.
        EXPECT_EQ(ring.split(QLatin1Char(' ')).size(), 4) << ring.toStdString();
        EXPECT_FALSE(ring.contains(QStringLiteral("-500,500"))) << ring.toStdString();
        // These two receivers have the codes "kl" and "KLX", so their presence shows that the
        // exclusion matches the exact code, case included, and not a prefix.
        EXPECT_TRUE(ring.contains(QStringLiteral("1000,0")) && ring.contains(QStringLiteral("1000,1000")))
            << ring.toStdString();
        EXPECT_EQ(ring.section(QLatin1Char(' '), 0, 0), ring.section(QLatin1Char(' '), -1))
            << ring.toStdString();
        QStringList titles;
        for (const auto& progress : m_ui.progresses())
            titles += progress->titles();
        EXPECT_TRUE(titles.contains(QStringLiteral("Creating contour of 2D SPS receivers...")));
    }
}

TEST_P(EnvelopesTest, TheConcaveRingHoldsEveryReceiverAroundTheWesternmost) {
    useLayout(true);
    auto dlg = openEditor2D(QStringLiteral("40"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject2D::ID_CONCAVE_ENVELOPE));
    const QStringList ring = envelope(40).split(QLatin1Char(' '));
    ASSERT_EQ(ring.size(), 7);
    EXPECT_EQ(ring.front(), QStringLiteral("-500,500"));
    EXPECT_EQ(ring.back(), ring.front());
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList({"Insertin contoure points into database..."}));
    // The progress range counts the points to be inserted, so the closing point is part of the 7.
    EXPECT_EQ(m_ui.progresses().back()->upper(), 7);
}

TEST_P(EnvelopesTest, TwoReceiversGiveNoConvexRingButAConcaveOneOfThree) {
    useLayout(true);
    auto window = openWindow();
    window->list()->clearSelection();
    window->list()->SetItemSelected(displayRow(*window, QStringLiteral("41")), true);
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_ENVELOP_SELECTED));
    // Two points enclose no area, so no ring is stored, yet the old point 3,3 is gone. This
    // differs from a project with no receivers at all, which keeps its envelope.
    EXPECT_EQ(envelope(41), QString());
    EXPECT_EQ(envelope(40), QStringLiteral("1,1 2,2"));

    // Puts an old point back, so that the next check shows a removal and not merely a table that
    // was already empty.
    exec(QStringLiteral("INSERT INTO contoures2D (project_id,easting,northing) VALUES (41,3,3)"));
    auto dlg = openEditor2D(QStringLiteral("41"));
    dlg->OnCreateConvexEnvelope();
    EXPECT_EQ(envelope(41), QString());
    dlg->OnCreateConcaveEnvelope();
    // The two receivers and the first one again: the concave ring is written even where the convex
    // one has nothing to store.
    EXPECT_EQ(envelope(41), QStringLiteral("10,10 20,20 10,10"));
}

TEST_P(EnvelopesTest, AllProjectsSkipsOtherTypesAndKeepsEveryRowSelected) {
    useLayout(true);
    // Projects 3 and 5 get marker points, because an envelope that was empty beforehand could not
    // show whether the command had touched it.
    exec(QStringLiteral("INSERT INTO contoures2D (project_id,easting,northing) VALUES (3,7,7),(5,8,8)"));
    auto window = openWindow();
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_ENVELOP_ALL));
    EXPECT_EQ(envelope(40).split(QLatin1Char(' ')).size(), 4);
    // "2R" is a 2D project too; the 3D and VSP projects keep what they had.
    EXPECT_EQ(envelope(41), QString());
    EXPECT_EQ(envelope(3), QStringLiteral("7,7"));
    EXPECT_EQ(envelope(5), QStringLiteral("8,8"));
    EXPECT_EQ(window->list()->GetSelectedCount(), window->list()->GetItemCount());
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList({"Creating SPS-contoures of 2D projects..."}));

    // With editing turned off, both the window's command and the editor's are refused and return
    // false.
    app().m_mayEdit = 0;
    EXPECT_FALSE(window->runCommand(CTableProjects::ID_ENVELOP_ALL));
    EXPECT_FALSE(openEditor2D(QStringLiteral("40"))->RunCommand(CEditProject2D::ID_CONVEX_ENVELOPE));
}

TEST_P(EnvelopesTest, ALineWhoseSpsFileIsMissingKeepsTheStoredEnvelopeAndNamesTheFile) {
    useLayout(true);
    // E4's acquired line, with 8 records counted from its SPS rows, lies in a block whose file is not there
    // (moved without it, a share not mounted).
    exec(QStringLiteral("INSERT INTO alines (xid,line,numberofrecords) VALUES (1500,'A1500',8)"));
    exec(QStringLiteral("INSERT INTO lines (xid,line,project_id,aline_id) VALUES (404,'E4',40,1500)"));
    const QString missingFile = m_dir.file(QStringLiteral("2DSPS_01001_02000.db"));
    ASSERT_FALSE(QFile::exists(missingFile));

    auto window = openWindow();
    // The window's message names the project before the line, whereas the editor, which has one
    // project open, gives the line alone.
    m_ui.expectMessage(QStringLiteral(
        "Not updated, left as they were:\nEnvelope, line E4: SPS file missing (2DSPS_01001_02000.db)"));
    EXPECT_TRUE(window->runCommand(CTableProjects::ID_ENVELOP_ALL));
    // E1 and E2 could still be read, but a ring from them alone would leave out E4's part of the
    // project, so the stored envelope stays whole.
    EXPECT_EQ(envelope(40), QStringLiteral("1,1 2,2"));
    // SQLite by default creates a missing database on opening. An empty file left here would turn
    // a missing file into a line without receivers on the next run.
    EXPECT_FALSE(QFile::exists(missingFile));

    auto dlg = openEditor2D(QStringLiteral("40"));
    m_ui.expectMessage(
        QStringLiteral("Not updated, left as they were:\nE4: SPS file missing (2DSPS_01001_02000.db)"));
    dlg->OnCreateConvexEnvelope();
    EXPECT_EQ(envelope(40), QStringLiteral("1,1 2,2"));
    EXPECT_FALSE(QFile::exists(missingFile));

    // Without that line the project gets its outline.
    exec(QStringLiteral("UPDATE lines SET aline_id=NULL WHERE xid=404"));
    // The dialog was opened before the link was cleared, so this also shows that the links are
    // read when the command runs.
    dlg->OnCreateConvexEnvelope();
    EXPECT_EQ(envelope(40).split(QLatin1Char(' ')).size(), 4);
}

TEST_P(EnvelopesTest, AFailingThirdInsertOrACancelKeepsTheOldEnvelope) {
    useLayout(true);
    exec(QStringLiteral("CREATE TABLE inserts (n INT)"));
    // The trigger counts inserts and refuses the third, which the convex ring of 4 points and the
    // concave one of 7 both reach. ABORT undoes only the failing statement and leaves the
    // transaction open, so the old points come back only if the command rolls back.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON contoures2D BEGIN INSERT INTO inserts VALUES (1); "
        "SELECT raise(ABORT,'refused') WHERE (SELECT count() FROM inserts) = 3; END"));
    auto dlg = openEditor2D(QStringLiteral("40"));
    auto window = openWindow();
    window->list()->clearSelection();
    window->list()->SetItemSelected(displayRow(*window, QStringLiteral("40")), true);
    const std::function<void()> variants[] = {[&] { dlg->OnCreateConvexEnvelope(); },
                                              [&] { dlg->OnCreateConcaveEnvelope(); },
                                              [&] { window->CreateSpsEnvelopes(); }};
    for (const auto& run : variants) {
        // Starts the count at zero, so that every variant fails at its own third insert.
        exec(QStringLiteral("DELETE FROM inserts"));
        m_ui.expectMessage(QStringLiteral("refused"));
        run();
        EXPECT_EQ(envelope(40), QStringLiteral("1,1 2,2"));
    }
    exec(QStringLiteral("DROP TRIGGER refuse"));

    // Cancel while reading, in the hull and while inserting.
    m_ui.cancelProgressAtStep(2);
    dlg->OnCreateConvexEnvelope();
    // The first entry is for the reading progress: 1000 lies far beyond the six receivers, so that
    // one runs through and the cancel at step 1 falls in the hull.
    m_ui.cancelProgressAtStep(1000).cancelProgressAtStep(1);
    dlg->OnCreateConvexEnvelope();
    // Here the second entry stops the inserting at step 3 of 7, when the old points must still be
    // recoverable.
    m_ui.cancelProgressAtStep(1000).cancelProgressAtStep(3);
    dlg->OnCreateConcaveEnvelope();
    EXPECT_EQ(envelope(40), QStringLiteral("1,1 2,2"));

    // The next BEGIN works.
    dlg->OnCreateConvexEnvelope();
    // SQLite refuses a BEGIN inside an open transaction, so a new ring here proves that the
    // cancelled runs ended theirs.
    EXPECT_EQ(envelope(40).split(QLatin1Char(' ')).size(), 4);
}

TEST_P(EnvelopesTest, AProjectWithoutReceiversSaysSoAndKeepsItsEnvelope) {
    useLayout(true);
    // The receivers stay in the SPS file; only the links to them are cut, so the project has lines
    // but nothing to read for them.
    exec(QStringLiteral("UPDATE lines SET aline_id=NULL WHERE project_id=40"));
    auto dlg = openEditor2D(QStringLiteral("40"));
    m_ui.expectMessage(QStringLiteral("No SPS coordinates of the selected project"));
    dlg->OnCreateConvexEnvelope();
    m_ui.expectMessage(QStringLiteral("No SPS coordinates of the selected project"));
    dlg->OnCreateConcaveEnvelope();
    // The message comes without any deletion: both commands leave the old points in place when
    // there is nothing to build from.
    EXPECT_EQ(envelope(40), QStringLiteral("1,1 2,2"));
}

INSTANTIATE_ON_BOTH_LIBRARIES(EnvelopesTest);

// The receivers an envelope is built from, read from an SPS file and through the server from the same file.
class EnvelopeReceiversNetwork : public ::testing::TestWithParam<const char*> {};

TEST_P(EnvelopeReceiversNetwork, TheServerGivesTheReceiversOfTheLocalFile) {
    const QString library = QString::fromLatin1(GetParam());
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("sps2D.db"));
    support::createSpsDatabase(path, library);
    // Filled by the sqlite3 tool: only the code "KL" itself is left out.
    ASSERT_EQ(support::sqlite3Tool(
                  path, QStringLiteral("INSERT INTO receivers (id,point_code,easting,northing) VALUES "
                                       "(50,'KL',0,0),(50,'',1,1),(50,'007',2,2),(50,'nan',3,3),"
                                       "(50,NULL,4,4),(50,'KL ',5,5),(50,'kl',6,6),(50,'KL',7,7),"
                                       "(50,12,8,8),(50,'KLX',9,9),(51,'',10,10)")),
              QString());
    const auto read = [](CSqliteDB& db, bool skipKl) {
        std::vector<geo::IntPoint> points;
        const platform::Status status = projects::AppendReceivers(db, 50, skipKl, points);
        EXPECT_TRUE(status) << status.message().toStdString();
        return points;
    };
    std::vector<geo::IntPoint> local, localAll;
    {
        CSqliteDB db(library);
        ASSERT_EQ(db.Open(path, QString()), 0) << db.m_errorText.toStdString();
        local = read(db, true);
        localAll = read(db, false);
    }
    ASSERT_EQ(local.size(), 8u);
    ASSERT_EQ(localAll.size(), 10u);
    // The local connection went out of scope above, so the file is no longer held by it when the
    // server side opens it.
    support::NetworkedFile remote(path, library);
    ASSERT_TRUE(remote.connected()) << remote.errorText();
    // Whole vectors are compared, so the server must return the points in the same order as well
    // as with the same values.
    EXPECT_EQ(read(remote.db(), true), local);
    EXPECT_EQ(read(remote.db(), false), localAll);
}
INSTANTIATE_ON_BOTH_LIBRARIES(EnvelopeReceiversNetwork);

} // namespace
