// Two copies of the program on one main database: the wells, upholes and permits imports compare the file
// with what is stored and write at the person's OK; each row is looked at again inside the write, so a row
// the other copy stored, moved or deleted meanwhile is never doubled, overwritten or orphaned, and what the
// window says counts only what was done.
#include "wells/CountryProjection.h"
#include "wells/PermitWrite.h"
#include "wells/ReadPermit.h"
#include "wells/WellsImport.h"

#include "WellsTestSupport.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "platform/TextCodec.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace wellstest;

namespace {

// Each helper plays one import in the same three stages: compare or read the file, let a step
// change the database, then write what was found earlier. The text for the window is handed back
// so that the test can check it next to what is stored.
class TwoCopiesImport : public WellsAppTest {
protected:
    // The test calls this again after each case, so it has to work on emptied tables. The cases
    // name the ids directly: xid 9 is the well that gets moved or deleted, and permit 1 is the one
    // deleted under a pending replacement.
    void seed() override {
        exec(QStringLiteral("INSERT INTO wells (xid,well,country_id,projection_id,easting,northing) VALUES "
                            "(9,'W-9',1,1,100,100)"));
        exec(QStringLiteral(
            "INSERT INTO permits (xid,permit,country_id,projection_id) VALUES (1,'Closed',1,1)"));
        // The outline repeats its first point at the end, so an untouched Closed permit counts
        // four coordinate rows, as in the expected "Closed|1|4".
        exec(QStringLiteral("INSERT INTO permits_coords (permit_id,easting,northing) VALUES "
                            "(1,100,100),(1,200,100),(1,200,200),(1,100,100)"));
    }

    // The other copy: its own connection on the same file, whose commits are not this program's.
    std::unique_ptr<CSqliteDB> otherCopy() {
        // Each call opens a new connection that the caller owns. It must not be swapped for db():
        // the expected texts say "by another program" only for changes made through this
        // connection.
        return support::openAsAnotherProgram(app().m_seismicDatabase, QString(),
                                             QString::fromLatin1(GetParam()));
    }
    // A three-column file compared with what a copy's connection stores, under Hungary and EOV.
    static std::vector<wells::ComparedRow> compare(CSqliteDB& db, wells::ImportMode mode,
                                                   const QByteArray& bytes) {
        // Stored coordinates are a hundred times those in the file: the line "W-1 1 2" ends up as
        // easting 100 and northing 200.
        const wells::ThreeColumnRead read = wells::ReadThreeColumns(platform::decodeText(bytes), 100);
        std::vector<wells::ComparedRow> rows(read.rows.size());
        QString error;
        // A failed comparison is recorded and the loop goes on, leaving that row without a full
        // result. ASSERT_TRUE can't be used here because the function returns a value.
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(wells::CompareRow(db, mode, QStringLiteral("1"), read.rows[i], 100, rows[i], error))
                << error.toStdString();
        return rows;
    }
    static wells::ImportWrite write(CSqliteDB& db, wells::ImportMode mode,
                                    const std::vector<wells::ComparedRow>& rows) {
        // Only the earlier comparison is passed on, not the file, so a change made since then has
        // to be noticed by WriteComparedRows itself.
        return wells::WriteComparedRows(db, mode, QStringLiteral("1"), QStringLiteral("1"), rows);
    }
    // The three-column import of both copies; between this copy's comparison and its OK the other copy
    // does otherStep. Gives the text the window shows.
    QString threeColumns(wells::ImportMode mode, const QByteArray& bytes,
                         const std::function<void(CSqliteDB&)>& otherStep) {
        // This has to come before otherStep. Compared afterwards, the rows would already take the
        // other change into account and nothing stale would be left to refuse.
        const std::vector<wells::ComparedRow> mine = compare(db(), mode, bytes);
        // The temporary connection lives until the end of this statement, so it is gone before
        // this copy writes. It is opened even for the steps that ignore it and change the data
        // through this program.
        otherStep(*otherCopy());
        const wells::ImportWrite written = write(db(), mode, mine);
        // A refused row is not a failed write: ok is expected to be true even when no row is
        // written, and the refusals appear only in the summary.
        EXPECT_TRUE(written.ok) << written.error.toStdString();
        return wells::ImportSummary(written);
    }
    // The permit reader of this copy with Hungary and EOV, the file read, the other copy's step, Insert.
    QString permits(const QByteArray& bytes, const std::function<void(CSqliteDB&)>& otherStep) {
        CReadPermit dlg(app());
        dlg.OnInitDialog();
        // The answer to the country choice is set up before the click, because the click is what
        // brings up the modal window.
        m_ui.onModal<CSelectOne>([](CSelectOne& pick) {
            pick.m_rowid = QStringLiteral("1");
            pick.m_value = QStringLiteral("Hungary");
            return platform::IDOK;
        });
        QTest::mouseClick(dlg.countryProjection().countryLabel(), Qt::LeftButton);
        const QString path = m_dir.file(QStringLiteral("permits.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // QFile buffers its writes, so the file is closed before the reader opens it by path;
        // otherwise it could find missing bytes.
        file.close();
        dlg.ReadFiles({path});
        // The step falls between reading and inserting, so the dialog still holds what it learned
        // from the database before the change.
        otherStep(*otherCopy());
        // The message has to be announced before OnInsert, which shows it. Its wording is checked
        // by the case, from the text returned below.
        m_ui.expectMessage(QString());
        dlg.OnInsert();
        // A row not written is left unticked, with nothing to do.
        for (int r = 0; r < dlg.list()->GetItemCount(); ++r) {
            if (dlg.list()->GetCellText(r, CReadPermit::RC_STATUS) == QLatin1String("not written")) {
                EXPECT_FALSE(dlg.list()->GetCheck(r));
            }
        }
        // With no message an empty text is returned, which fails against the case's expected
        // wording instead of calling back() on an empty list.
        return m_ui.messages().empty() ? QString() : m_ui.messages().back().text;
    }
};

TEST_P(TwoCopiesImport, ARowTheOtherCopyChangedBetweenTheComparisonAndTheOkIsNeverDoubledOrOrphaned) {
    using wells::ImportMode;
    const QByteArray file = "W-1 1 2\nW-2 3 4\n";
    // The other copy imports the same file first.
    const auto sameFile = [&](ImportMode mode) {
        // The inner lambda copies mode because it runs after the outer call has returned, when the
        // parameter no longer exists. The other copy makes its own comparison, finds both wells
        // new and stores them first.
        return [=](CSqliteDB& other) { EXPECT_TRUE(write(other, mode, compare(other, mode, file)).ok); };
    };
    // run is kept as a function so that nothing is imported until the loop reaches the case.
    // stored lists the rows of storedSql one per line, with columns parted by "|".
    struct Case {
        const char* path;
        std::function<QString()> run;
        QString shown;
        const char* storedSql;
        QString stored;
    };
    // Several cases come in pairs with the same change, made once by the other copy and once by
    // this program. The data must end the same, while the text drops "by another program". The
    // counts in the queries expose doubling: a second W-1 would give "W-1|2".
    const Case cases[] = {
        {"wells import of the same delivery",
         [&] { return threeColumns(ImportMode::Wells, file, sameFile(ImportMode::Wells)); },
         QStringLiteral("No well are inserted or updated\n\n2 rows are not written:\n"
                        "W-1: stored by another program since the comparison, not inserted again\n"
                        "W-2: stored by another program since the comparison, not inserted again"),
         "SELECT well,count(),min(easting),min(northing) FROM wells GROUP BY well ORDER BY well",
         QStringLiteral("W-1|1|100|200\nW-2|1|300|400\nW-9|1|100|100")},
        {"uphole import of the same delivery",
         [&] { return threeColumns(ImportMode::Upholes, file, sameFile(ImportMode::Upholes)); },
         QStringLiteral("No well are inserted or updated\n\n2 rows are not written:\n"
                        "W-1: stored by another program since the comparison, not inserted again\n"
                        "W-2: stored by another program since the comparison, not inserted again"),
         "SELECT uphole,count() FROM upholes GROUP BY uphole ORDER BY uphole",
         QStringLiteral("W-1|1\nW-2|1")},
        {"wells import moving a well the other copy moved",
         [&] {
             // W-9 was compared at 100,100 and should go to 500,500, but it is found at easting
             // 700 and stays at 700,100. W-3 is untouched by the other copy and is still inserted
             // at 600,600, so one refused row doesn't hold back the rest.
             return threeColumns(ImportMode::Wells, "W-9 5 5\nW-3 6 6\n", [](CSqliteDB& other) {
                 support::execOrFail(other, QStringLiteral("UPDATE wells SET easting=700 WHERE xid=9"));
             });
         },
         QStringLiteral("1 wells are inserted\n\n1 rows are not written:\n"
                        "W-9: moved by another program since the comparison, not moved"),
         "SELECT well,easting,northing FROM wells ORDER BY well", QStringLiteral("W-3|600|600\nW-9|700|100")},
        {"wells import moving a well the program itself moved from another window",
         [&] {
             // The handed connection is ignored and the same UPDATE goes through the fixture,
             // which is why the expected text names no other program.
             return threeColumns(ImportMode::Wells, "W-9 5 5\nW-3 6 6\n", [this](CSqliteDB&) {
                 exec(QStringLiteral("UPDATE wells SET easting=700 WHERE xid=9"));
             });
         },
         QStringLiteral("1 wells are inserted\n\n1 rows are not written:\n"
                        "W-9: moved since the comparison, not moved"),
         "SELECT well,easting,northing FROM wells ORDER BY well", QStringLiteral("W-3|600|600\nW-9|700|100")},
        {"wells import of a delivery the program itself imported from another window",
         [&] {
             // A whole second import runs here on db() while the outer comparison is still
             // waiting, so its two rows are out of date when they are written.
             return threeColumns(ImportMode::Wells, file, [&](CSqliteDB&) {
                 EXPECT_TRUE(write(db(), ImportMode::Wells, compare(db(), ImportMode::Wells, file)).ok);
             });
         },
         QStringLiteral("No well are inserted or updated\n\n2 rows are not written:\n"
                        "W-1: stored since the comparison, not inserted again\n"
                        "W-2: stored since the comparison, not inserted again"),
         "SELECT well,count(),min(easting),min(northing) FROM wells GROUP BY well ORDER BY well",
         QStringLiteral("W-1|1|100|200\nW-2|1|300|400\nW-9|1|100|100")},
        {"wells import moving a well the other copy deleted",
         [&] {
             // The row to be moved no longer exists. The expected count of 0 shows that the well
             // is not brought back as a new one either.
             return threeColumns(ImportMode::Wells, "W-9 5 5\n", [](CSqliteDB& other) {
                 support::execOrFail(other, QStringLiteral("DELETE FROM wells WHERE xid=9"));
             });
         },
         QStringLiteral("No well are inserted or updated\n\n1 rows are not written:\n"
                        "W-9: deleted or renamed by another program since the comparison, not written"),
         "SELECT count() FROM wells", QStringLiteral("0")},
        {"permit import of the same delivery",
         [&] {
             // Lines without a name carry on the outline of P-1. The query counts distinct xids
             // because the join repeats a permit for each coordinate row; the three points given
             // to WritePermit are stored as four rows, hence "P-1|1|4".
             return permits("P-1 1 1\n2 2\n3 1\n", [](CSqliteDB& other) {
                 EXPECT_TRUE(wells::WritePermit(other, QString(), QStringLiteral("P-1"), QStringLiteral("1"),
                                                QStringLiteral("1"), {{100, 100}, {200, 200}, {300, 100}})
                                 .ok);
             });
         },
         QStringLiteral(
             "1 permits are not written:\nPermit P-1 was stored by another program since the files "
             "were read: it is not inserted again."),
         "SELECT permit,count(DISTINCT p.xid),count(c.rowid) FROM permits p LEFT JOIN permits_coords c ON "
         "c.permit_id=p.xid GROUP BY permit ORDER BY permit",
         QStringLiteral("Closed|1|4\nP-1|1|4")},
        {"permit import of a permit the program itself stored from another window",
         [&] {
             return permits("P-1 1 1\n2 2\n3 1\n", [this](CSqliteDB&) {
                 EXPECT_TRUE(wells::WritePermit(db(), QString(), QStringLiteral("P-1"), QStringLiteral("1"),
                                                QStringLiteral("1"), {{100, 100}, {200, 200}, {300, 100}})
                                 .ok);
             });
         },
         QStringLiteral("1 permits are not written:\nPermit P-1 was stored since the files were read: it is "
                        "not inserted again."),
         "SELECT permit,count(DISTINCT p.xid),count(c.rowid) FROM permits p LEFT JOIN permits_coords c ON "
         "c.permit_id=p.xid GROUP BY permit ORDER BY permit",
         QStringLiteral("Closed|1|4\nP-1|1|4")},
        {"permit import replacing a permit the other copy deleted",
         [&] {
             // Closed would replace the outline of stored permit 1, which is deleted meanwhile,
             // while New is a plain insert. The message must report both results, and only New may
             // remain, with its four rows.
             return permits("Closed 5 5\n6 5\n6 6\nNew 1 1\n2 2\n3 1\n", [](CSqliteDB& other) {
                 EXPECT_TRUE(wells::DeletePermits(other, {{1, {}, QStringLiteral("Permit 1"), db::ListingMark()}}).ok());
             });
         },
         QStringLiteral(
             "1 permits are inserted (Hungary, EOV)\n\n1 permits are not written:\nPermit Closed (1) "
             "was deleted or changed by another program since the files were read: its coordinates "
             "are not written."),
         "SELECT permit,count(DISTINCT p.xid),count(c.rowid) FROM permits p LEFT JOIN permits_coords c ON "
         "c.permit_id=p.xid GROUP BY permit ORDER BY permit",
         QStringLiteral("New|1|4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // run has to come first, since it does the import that the queries below look at. EXPECT
        // rather than ASSERT lets a failing case still reach the reset, so the next one starts
        // from known data.
        EXPECT_EQ(c.run(), c.shown);
        EXPECT_EQ(query(QString::fromLatin1(c.storedSql)), c.stored);
        // No outline is left under a permit that is gone.
        EXPECT_EQ(
            query(QStringLiteral("SELECT count() FROM permits_coords WHERE permit_id NOT IN (SELECT xid "
                                 "FROM permits)")),
            QStringLiteral("0"));
        // The stored results are compared as whole tables, so any row left behind would show up in
        // the next case.
        for (const char* table : {"wells", "upholes", "permits", "permits_coords"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        seed();
    }
}

// The body of a TEST_P runs only when it is instantiated; the values supplied here are what
// GetParam() hands to otherCopy().
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(TwoCopiesImport);

} // namespace
