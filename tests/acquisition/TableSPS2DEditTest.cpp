// The acquired-lines table's changes: Update through the line editor, Delete with the SPS rows, the
// Lambert-zone conversion and the "Set selected" commands, with their transactions, on real files of both
// SQLite libraries in separated and united mode.
#include "AcquisitionTestSupport.h"

#include "acquisition/EditSPS2D.h"
#include "acquisition/Sps2DListing.h"
#include "controls/GetString.h"
#include "db/SqliteDB.h"
#include "reference/ConvertProjection.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <cstdlib>

using namespace acquisition;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;

namespace {

// An unreadable file gives the same empty array as an empty one, so two results are worth
// comparing only for a file known to exist.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TableSPS2DEditTest : public acqtest::AcqAppTest {
protected:
    // A trigger that refuses statements of kind ("UPDATE", "DELETE") on table of db.
    static void refuse(CSqliteDB& db, const char* kind, const char* table) {
        // SQLite fires the trigger for each row a statement touches, so a statement that matches
        // no row still passes. RAISE(ABORT) undoes the refused statement but leaves an open
        // transaction open, with the earlier statements in it; taking those back is the work of
        // the code under test. The trigger's name is made of kind and table, so the same pair can
        // be refused once per database.
        support::execOrFail(db, QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 BEGIN SELECT "
                                               "RAISE(ABORT,'refused'); END")
                                    .arg(QString::fromLatin1(kind), QString::fromLatin1(table)));
    }
    // Queues the answer to the zone dialog for line X-3 while it is listed in L2; tests on another
    // line or projection need a handler of their own. Zone numbers are not projection ids: zone 1
    // is L2 (id 3), 2 is L2E (id 4), 3 is L3 (id 6) and 4 is L4. The handler runs after this
    // method has returned, so target is captured by value.
    void zone(int target) {
        m_ui.onModal<CConvertProjection>([=](CConvertProjection& dlg) {
            EXPECT_EQ(dlg.m_lineName, QStringLiteral("X-3"));
            EXPECT_EQ(dlg.m_currentProjection, QStringLiteral("L2"));
            EXPECT_EQ(dlg.m_outputZone, 1);
            dlg.m_outputZone = target;
            return IDOK;
        });
    }
    QString points() {
        return spsQuery(QStringLiteral("3"),
                        QStringLiteral("SELECT easting,northing FROM receivers WHERE id=3 UNION ALL "
                                       "SELECT easting,northing FROM sources WHERE id=3"));
    }
    static constexpr const char* kConvertQuestion =
        "A French projection system will be converted to another one and replaced in SPS database.";
};

} // namespace

// Update -------------------------------------------------------------------------------------------

TEST_P(TableSPS2DEditTest, UpdateWithoutAChangeWritesNothing) {
    // With each UPDATE of alines refused, a needless write cannot pass unnoticed, as it would if
    // the same values were simply stored again.
    refuse(db(), "UPDATE", "alines");
    auto w = openWindow();
    selectOnly(*w, {"1"});
    m_ui.onModal<CEditSPS2D>([](CEditSPS2D& dlg) {
        EXPECT_EQ(dlg.m_line, QStringLiteral("PL-1"));
        EXPECT_EQ(dlg.m_countryId, QStringLiteral("1"));
        EXPECT_EQ(dlg.m_projectionName, QStringLiteral("EOV"));
        EXPECT_EQ(dlg.projectionCombo()->count(), 2);
        // OnOK runs the dialog's own handling, and result() hands back what it decided. A fixed
        // IDOK would bypass the step that finds out whether anything was changed.
        dlg.OnOK();
        return dlg.result();
    });
    w->OnUpdate();
}

// The line to edit was deleted since the listing, with another line: the message names another user only
// where another connection wrote the file, and the list is refreshed as it says (both lines leave it).
TEST_P(TableSPS2DEditTest, ALineDeletedSinceTheListingIsSaidByWhoDeletedItAndTheListIsRefreshed) {
    // Both passes make the same deletion through a second connection. Only the m_countsOwnCommits
    // flag differs, and with it the wording of the message.
    for (const bool anotherProgram : {true, false}) {
        SCOPED_TRACE(anotherProgram ? "another program" : "the program itself");
        exec(QStringLiteral("DELETE FROM alines WHERE rowid IN (1,2)"));
        exec(QStringLiteral("INSERT INTO alines (rowid,line,projection_id,country_id) VALUES (1,'PL-1',1,1),"
                            "(2,'PL-2',1,1)"));
        auto w = openWindow();
        const int listed = w->listedCount();
        selectOnly(*w, {"1"});
        // A connection of its own, opened with the same SQLite library as the program's, so that
        // the deletion does not pass through the window's connection.
        CSqliteDB elsewhere(QString::fromLatin1(std::get<0>(GetParam())));
        // When false, a commit on this connection is taken for another program's; when true, it
        // counts as one of this program's own.
        elsewhere.m_countsOwnCommits = !anotherProgram;
        ASSERT_EQ(elsewhere.Open(m_app->m_seismicDatabase, QString()), 0) << elsewhere.m_errorText.toStdString();
        support::execOrFail(elsewhere, QStringLiteral("DELETE FROM alines WHERE rowid IN (1,2)"));
        elsewhere.Close();
        m_ui.expectMessage(anotherProgram
                               ? QStringLiteral("Acquired line PL-1 was deleted by another user; the list is refreshed")
                               : QStringLiteral("Acquired line PL-1 was deleted since it was listed; the list is "
                                                "refreshed"));
        w->OnUpdate();
        EXPECT_EQ(w->listedCount(), listed - 2);
        EXPECT_EQ(w->list()->GetItemCount(), listed - 2);
    }
}

TEST_P(TableSPS2DEditTest, ACommentOnlyChangeWritesEveryFieldWithApostrophes) {
    auto w = openWindow();
    selectOnly(*w, {"1"});
    m_ui.onModal<CEditSPS2D>([](CEditSPS2D& dlg) {
        // An apostrophe ends a string literal in SQL, so both texts would break a statement that
        // was put together without quoting them. The fields not touched here must come back with
        // their old values, since the update writes them too.
        dlg.edit(CEditSPS2D::IDC_LINE)->setText(QStringLiteral("PL'1"));
        dlg.edit(CEditSPS2D::IDC_COMMENT)->setText(QStringLiteral("it's new"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnUpdate();
    EXPECT_EQ(
        query(QStringLiteral("SELECT line,comment,country_id,projection_id,contractor_id,instrument_id,year "
                             "FROM alines WHERE rowid=1")),
        QStringLiteral("PL'1|it's new|1|1|1|1|1998"));
    // The row is looked up again by its id after the update, because the list is ordered by line
    // name and a renamed line may move.
    const int r = rowOf(*w, QStringLiteral("1"));
    EXPECT_EQ(w->list()->GetCellText(r, AC_LINE), QStringLiteral("PL'1"));
    EXPECT_EQ(w->list()->GetCellText(r, AC_COMMENT), QStringLiteral("it's new"));
}

TEST_P(TableSPS2DEditTest, AnotherCountryTakesItsFirstProjectionAndTypedTextSurvives) {
    auto w = openWindow();
    selectOnly(*w, {"1"});
    // The year is typed before the country is changed, so a handler that refills the fields from
    // the stored row would lose it. The answer to the country list must be queued before OnCountry
    // asks for it.
    m_ui.onModal<CEditSPS2D>([this](CEditSPS2D& dlg) {
        dlg.edit(CEditSPS2D::IDC_YEAR)->setText(QStringLiteral("1999"));
        pick("countries", "2", "France");
        dlg.OnCountry();
        EXPECT_EQ(dlg.edit(CEditSPS2D::IDC_YEAR)->text(), QStringLiteral("1999"));
        // The line was in EOV, a projection of its former country. Changing to France replaces it
        // with L2, the first French one, so the row ends as country 2, projection 3.
        EXPECT_EQ(dlg.m_projectionName, QStringLiteral("L2"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnUpdate();
    EXPECT_EQ(query(QStringLiteral("SELECT country_id,projection_id,year FROM alines WHERE rowid=1")),
              QStringLiteral("2|3|1999"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), AC_PROJECTION), QStringLiteral("L2"));
}

TEST_P(TableSPS2DEditTest, AProjectionOutsideTheCountryIsKept) {
    auto w = openWindow();
    // O'Neil is in Austria, which has no projection system, but in EOV.
    selectOnly(*w, {"4"});
    // The warning does not stop the edit: the editor still opens, and its OK is still carried out.
    m_ui.expectMessage(
        QStringLiteral("Austria contry has no projection system!\nFirst set a projection system "
                       "for Austria"));
    m_ui.onModal<CEditSPS2D>([](CEditSPS2D& dlg) {
        // The combo has to offer the line's own projection although the country has none.
        // Otherwise saving a mere comment would also change projection_id, which must stay 1.
        EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
        dlg.edit(CEditSPS2D::IDC_COMMENT)->setText(QStringLiteral("c"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnUpdate();
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id,comment FROM alines WHERE rowid=4")),
              QStringLiteral("1|c"));
}

TEST_P(TableSPS2DEditTest, EnterOpensTheEditorWithoutTheEditRightButNotWithoutARow) {
    // The right is taken away before the window is opened, so the window finds it missing when it
    // sets up its menu.
    m_app->m_mayEdit = 0;
    auto w = openWindow();
    EXPECT_FALSE(w->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
    selectOnly(*w, {"2"});
    // One answer is queued for three attempts to open the editor. Only the first Enter may use it;
    // the double click and the second Enter must open nothing.
    m_ui.onModal<CEditSPS2D>([](CEditSPS2D&) { return IDCANCEL; });
    // sendEvent delivers at once and does not take ownership, so one event on the stack can be
    // sent twice.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->list(), &enter);
    // A double click needs the edit right; Enter without a row does nothing.
    w->OnDblClick();
    w->list()->clearSelection();
    QApplication::sendEvent(w->list(), &enter);
}

// Delete -------------------------------------------------------------------------------------------

TEST_P(TableSPS2DEditTest, DeleteWithoutRootIsRefused) {
    // Only the root flag is cleared. The refusal has to come in place of the questions, as none is
    // queued here.
    m_app->m_isRoot = 0;
    auto w = openWindow();
    m_ui.expectMessage(
        QStringLiteral("It is not adviced to delete SPS files. it can be deleted only by root.\nIf "
                       "it is wrong, you can replace it with the corrected SPS files."));
    w->OnDelete();
    EXPECT_EQ(w->listedCount(), 4);
}

TEST_P(TableSPS2DEditTest, DeleteAsksOnceWithoutReferringLinesAndSelectsTheNewLastRow) {
    auto w = openWindow();
    selectOnly(*w, {"3"});
    // The first question names the line with its id, the second the processed lines that would
    // lose their link. Both need a Yes before anything is deleted.
    m_ui.expectMessage(QStringLiteral("Really want to delete X-3 '3' SPS files?"), IDYES);
    m_ui.expectMessage(QStringLiteral("1 processed lines referring to it will loose its connection to SPS "
                                      "files!\n\nP-3\nDo you really want to delete it?"),
                       IDYES);
    w->OnDelete();
    EXPECT_EQ(column(*w, AC_LINE), QStringList({"O'Neil", "PL-1", "PL-2"}));
    // X-3 was the last of four rows, at index 3. After its deletion that index no longer exists,
    // so the selection moves to index 2, the new last row.
    ASSERT_EQ(w->list()->GetSelectedRows(), std::vector<int>({2}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Acquired lines  (3/3)"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM alines WHERE rowid=3")), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT aline_id FROM lines WHERE rowid=3")), QString());
    // Counts cannot be negative, so a sum of 0 proves that each of the four tables has lost the
    // line's rows.
    EXPECT_EQ(
        spsQuery(QStringLiteral("3"), QStringLiteral("SELECT (SELECT count() FROM receivers WHERE id=3)+"
                                                     "(SELECT count() FROM sources WHERE id=3)+"
                                                     "(SELECT count() FROM relations WHERE id=3)+"
                                                     "(SELECT count() FROM headers WHERE id=3)")),
        QStringLiteral("0"));
    // Line 1 keeps its SPS rows.
    EXPECT_EQ(spsQuery(QStringLiteral("1"), QStringLiteral("SELECT count() FROM receivers WHERE id=1")),
              QStringLiteral("1"));

    // Two referring lines are both named; No keeps everything.
    selectOnly(*w, {"1"});
    // By now three lines are left. The No comes at the second question, after a Yes to the first,
    // so the first Yes alone must not have deleted anything.
    m_ui.expectMessage(QStringLiteral("Really want to delete PL-1 '1' SPS files?"), IDYES);
    m_ui.expectMessage(QStringLiteral("2 processed lines referring to it will loose its connection to SPS "
                                      "files!\n\nP-1\nP-2\nDo you really want to delete it?"),
                       IDNO);
    w->OnDelete();
    EXPECT_EQ(w->listedCount(), 3);

    // A line nobody refers to asks once.
    selectOnly(*w, {"2"});
    // No second question is queued: with no processed line referring to PL-2, the first Yes is
    // enough.
    m_ui.expectMessage(QStringLiteral("Really want to delete PL-2 '2' SPS files?"), IDYES);
    w->OnDelete();
    EXPECT_EQ(column(*w, AC_LINE), QStringList({"O'Neil", "PL-1"}));
}

// While the question naming the processed lines is open, a processed line is linked to the line: the
// delete unlinks no line it did not name; it asks again naming both, and No keeps everything. Another copy
// of the program's link is named as another program's; one this program made from another window blames
// nobody.
TEST_P(TableSPS2DEditTest, DeleteAsksAgainAboutALineLinkedUnderTheQuestion) {
    const struct {
        bool byOther;
        const char* said;
    } linkers[] = {
        {true, "Another program linked processed lines to it since the question: nothing is deleted yet.\n"},
        {false, "Processed lines were linked to it since the question: nothing is deleted yet.\n"},
    };
    auto w = openWindow();
    // quote() gives the stored value as an SQL literal, so the loop can put the unlinked state
    // back exactly, NULL included, without knowing how it is stored.
    const QString unlinked = query(QStringLiteral("SELECT quote(aline_id) FROM lines WHERE rowid=4"));
    for (const auto& linker : linkers) {
        SCOPED_TRACE(linker.said);
        // Takes back the link made in the previous pass. Without it the first question would
        // already name P-4, and nothing would be new under it.
        exec(QStringLiteral("UPDATE lines SET aline_id=%1 WHERE rowid=4").arg(unlinked));
        // Another copy of the program, or another window of this one, on a connection of its own.
        CSqliteDB elsewhere(QString::fromLatin1(std::get<0>(GetParam())));
        // The connection is opened before the question, so that the callback has just the one
        // UPDATE to run while the question is open.
        elsewhere.m_countsOwnCommits = !linker.byOther;
        ASSERT_EQ(elsewhere.Open(m_app->m_seismicDatabase, QString()), 0)
            << elsewhere.m_errorText.toStdString();
        selectOnly(*w, {"3"});
        m_ui.expectMessage(QStringLiteral("Really want to delete X-3 '3' SPS files?"), IDYES);
        m_ui.expectMessage(
            QStringLiteral("1 processed lines referring to it will loose its connection to SPS "
                           "files!\n\nP-3\nDo you really want to delete it?"),
            IDYES, [&] {
                // Runs while the second question is still unanswered. SQLite lets another
                // connection commit only while no lock stands in its way, so the program must not
                // hold a transaction on the main database while it waits for a person.
                support::execOrFail(elsewhere, QStringLiteral("UPDATE lines SET aline_id=3 WHERE rowid=4"));
            });
        // The Yes given to the first list does not cover P-4. The new question says who made the
        // link and names both lines, and it must be answered afresh.
        m_ui.expectMessage(
            QString::fromLatin1(linker.said) +
                QStringLiteral("2 processed lines referring to it will loose its connection to "
                               "SPS files!\n\nP-3\nP-4\nDo you really want to delete it?"),
            IDNO);
        w->OnDelete();
        // Checking inside the loop ties an unanswered expectation to the linker named in the
        // trace, before the next pass queues its own.
        m_ui.verify();
        EXPECT_EQ(w->listedCount(), 4);
        // After the No both links stand, P-4's new one included: the program neither removes its
        // own line's links nor undoes what the other connection wrote.
        EXPECT_EQ(query(QStringLiteral("SELECT group_concat(aline_id) FROM lines WHERE rowid IN (3,4)")),
                  QStringLiteral("3,3"));
        EXPECT_EQ(spsQuery(QStringLiteral("3"), QStringLiteral("SELECT count() FROM receivers WHERE id=3")),
                  QStringLiteral("2"));
    }

    // Asked again and answered Yes: both named lines lose the link, with the line and its SPS rows.
    m_ui.expectMessage(QStringLiteral("Really want to delete X-3 '3' SPS files?"), IDYES);
    m_ui.expectMessage(QStringLiteral("2 processed lines referring to it"), IDYES);
    w->OnDelete();
    EXPECT_EQ(w->listedCount(), 3);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM lines WHERE aline_id=3")), QStringLiteral("0"));
    EXPECT_EQ(spsQuery(QStringLiteral("3"), QStringLiteral("SELECT count() FROM receivers WHERE id=3")),
              QStringLiteral("0"));
}

TEST_P(TableSPS2DEditTest, AFailingMainDeleteKeepsTheLineWithItsSpsRows) {
    // The trigger covers alines alone, so the unlinking of P-3 and the deletion of SPS rows can
    // succeed before the refusal. The SPS rows lie in another file than the main database in both
    // modes, so undoing has to reach both files.
    refuse(db(), "DELETE", "alines");
    auto w = openWindow();
    selectOnly(*w, {"3"});
    m_ui.expectMessage(QStringLiteral("Really want to delete"), IDYES);
    m_ui.expectMessage(QStringLiteral("processed lines referring"), IDYES);
    m_ui.expectMessage(QStringLiteral("Nothing is deleted."));
    w->OnDelete();
    EXPECT_EQ(w->listedCount(), 4);
    EXPECT_EQ(query(QStringLiteral("SELECT aline_id FROM lines WHERE rowid=3")), QStringLiteral("3"));
    // The SPS rows and the line go together or not at all.
    EXPECT_EQ(spsQuery(QStringLiteral("3"), QStringLiteral("SELECT count() FROM receivers WHERE id=3")),
              QStringLiteral("2"));
}

TEST_P(TableSPS2DEditTest, AFailingSpsDeleteChangesNothing) {
    refuse(sps(QStringLiteral("3")), "DELETE", "relations");
    auto w = openWindow();
    selectOnly(*w, {"3"});
    m_ui.expectMessage(QStringLiteral("Really want to delete"), IDYES);
    m_ui.expectMessage(QStringLiteral("processed lines referring"), IDYES);
    m_ui.expectMessage(QStringLiteral("Nothing is deleted."));
    w->OnDelete();
    EXPECT_EQ(w->listedCount(), 4);
    EXPECT_EQ(spsQuery(QStringLiteral("3"), QStringLiteral("SELECT count() FROM receivers WHERE id=3")),
              QStringLiteral("2"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM alines")), QStringLiteral("4"));
}

TEST_P(TableSPS2DEditTest, ACopyOfTheMainDatabaseBesideItDeletesNothingOfTheOriginalsSpsFile) {
    const QString spsFile =
        m_dir.file(separated() ? QStringLiteral("2DSPS_00001_01000.db") : QStringLiteral("sps2D.db"));
    // The file is closed before its bytes are read, so that they are those of a database at rest
    // and can be compared with the bytes at the end.
    m_app->m_sps2DDb->Close();
    const QByteArray before = readAll(spsFile);
    // A copy made beside the original by a file manager, then opened as the main database.
    const QString original = m_dir.file(QStringLiteral("main.db"));
    const QString copy = m_dir.file(QStringLiteral("seismic_copy.db"));
    // The main database is closed before it is copied, so that the copy is a complete database and
    // not one caught in use.
    m_app->m_mainDb->Close();
    ASSERT_TRUE(QFile::copy(original, copy));
    m_app->m_seismicDatabase = copy;
    // The paths follow from m_seismicDatabase, so they are set again after each change of it and
    // before the database is opened.
    m_app->SetDatabasePaths();
    // The application's open methods return 1 for success and 0 for refusal, unlike
    // CSqliteDB::Open, where 0 means success.
    ASSERT_EQ(m_app->OpenMainDatabase(copy, QString()), 1);
    // arg() with several values replaces all places in one pass, so %2 and %3 may occur twice and
    // a percent sign in a path does no harm. canonicalFilePath gives an empty string for a file
    // that does not exist, so this must come after the copy is made.
    const QString refusal =
        QStringLiteral("%1 belongs to the main database %2, which lies in its folder; %3 is a "
                       "copy of it or another main database beside it. Open %2, or move %3 "
                       "to a folder of its own.")
            .arg(spsFile, QFileInfo(original).canonicalFilePath(), QFileInfo(copy).canonicalFilePath());
    // United, the file is refused at the program's start; separated, when the line's block is opened.
    if (!separated()) {
        m_ui.expectMessage(refusal);
        EXPECT_EQ(m_app->OpenSps2DDatabase(spsFile), 0);
    }

    auto w = openWindow();
    selectOnly(*w, {"3"});
    m_ui.expectMessage(QStringLiteral("Really want to delete X-3 '3' SPS files?"), IDYES);
    m_ui.expectMessage(QStringLiteral("processed lines referring"), IDYES);
    // Both questions are answered Yes, so it is the ownership check that stops the deletion, not
    // the person.
    m_ui.expectMessage(QStringLiteral("X-3: %1\nNothing is deleted.").arg(refusal));
    w->OnDelete();
    EXPECT_EQ(w->listedCount(), 4);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM alines WHERE rowid=3")), QStringLiteral("1"));
    // Comparing bytes is stricter than counting rows: it also shows a write that left the rows as
    // they were.
    EXPECT_EQ(readAll(spsFile), before);

    // The original still reads its rows.
    m_app->m_mainDb->Close();
    m_app->m_seismicDatabase = original;
    m_app->SetDatabasePaths();
    ASSERT_EQ(m_app->OpenMainDatabase(original, QString()), 1);
    // In united mode the application opens the SPS file itself, so the test has to do it again
    // after the switch; in separated mode the block is opened when a line needs it.
    if (!separated()) {
        ASSERT_EQ(m_app->OpenSps2DDatabase(spsFile), 1);
    }
    EXPECT_EQ(spsQuery(QStringLiteral("3"), QStringLiteral("SELECT count() FROM receivers WHERE id=3")),
              QStringLiteral("2"));
}

// Conversion ---------------------------------------------------------------------------------------

TEST_P(TableSPS2DEditTest, L2ToL2EMovesEveryNorthingByTheFalseNorthing) {
    // Taken before the conversion, since the test checks the difference of each point and not
    // fixed coordinates.
    const QString before = points();
    auto w = openWindow();
    selectOnly(*w, {"3"});
    m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
    zone(2);
    w->OnConvertProjection();
    const QStringList was = before.split(QLatin1Char('\n'));
    const QStringList now = points().split(QLatin1Char('\n'));
    // Two receivers and one source. Old and new points are paired by their position in the text.
    ASSERT_EQ(now.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList a = was[i].split(QLatin1Char('|'));
        const QStringList b = now[i].split(QLatin1Char('|'));
        EXPECT_LE(std::abs(b[0].toLongLong() - a[0].toLongLong()), 1) << i;
        // 200000000 cm is 2000 km: a northing of 18000000 becomes 218000000, while the easting
        // stays. One centimetre either way is allowed for rounding.
        EXPECT_LE(std::abs(b[1].toLongLong() - a[1].toLongLong() - 200000000), 1) << i;
    }
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("3")), AC_PROJECTION), QStringLiteral("L2E"));
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM alines WHERE rowid=3")), QStringLiteral("4"));
    const auto& progresses = m_ui.progresses();
    ASSERT_FALSE(progresses.empty());
    // Both titles belong to one progress window, and their order shows that receivers are
    // converted before sources. The test of a failing conversion relies on that order.
    EXPECT_EQ(progresses.back()->titles(),
              QStringList({"Converting projection system of receiver coordinates...",
                           "Converting projection system of source coordinates..."}));
}

// Between the listing and the person's OK the line is deleted or given another projection, by another copy
// of the program or by this program from another window: nothing is converted, and only the other copy is
// named.
TEST_P(TableSPS2DEditTest, AConversionOfALineChangedSinceTheListingNamesAnotherProgramOnlyForItsWrite) {
    const struct {
        bool byOther;
        const char* write;
        const char* said;
    } cases[] = {
        {true, "DELETE FROM alines WHERE rowid=3",
         "Line X-3 was deleted by another program: nothing is converted."},
        {false, "DELETE FROM alines WHERE rowid=3",
         "Line X-3 was deleted since the list was read: nothing is "
         "converted."},
        {true, "UPDATE alines SET projection_id=4 WHERE rowid=3",
         "Line X-3 is in L2E projection system now, not in L2: another program changed it since the list was "
         "read. Its points are not converted."},
        {false, "UPDATE alines SET projection_id=4 WHERE rowid=3",
         "Line X-3 is in L2E projection system now, not in L2: it changed since the list was read. Its "
         "points "
         "are not converted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        exec(QStringLiteral(
            "INSERT OR REPLACE INTO alines "
            "(rowid,xid,line,country_id,instrument_id,contractor_id,projection_id,"
            "year,numberofrecords,tracesperrecord,gfpgap,numberofgfps,comment,mingfp,maxgfp,numberofsources,"
            "minsrp,maxsrp,gfplength,srplength) VALUES "
            "(3,3,'X-3',2,1,1,3,1998,10,20,25,30,'',100,200,5,100,200,"
            "100,100)"));
        const QString before = points();
        auto w = openWindow();
        selectOnly(*w, {"3"});
        m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
        // The write happens after the window has read its list and before the person's OK is acted
        // on. The program therefore has to read the line again after the dialog and not trust its
        // list.
        m_ui.onModal<CConvertProjection>([&](CConvertProjection& dlg) {
            // Another copy of the program, or another window of this one, on a connection of its own.
            CSqliteDB elsewhere(QString::fromLatin1(std::get<0>(GetParam())));
            elsewhere.m_countsOwnCommits = !c.byOther;
            EXPECT_EQ(elsewhere.Open(m_app->m_seismicDatabase, QString()), 0);
            support::execOrFail(elsewhere, QString::fromLatin1(c.write));
            // The target is L3, not the L2E that two of the cases store, so the refusal cannot be
            // mistaken for a conversion to the zone the line is already in.
            dlg.m_outputZone = 3;
            return IDOK;
        });
        m_ui.expectMessage(QString::fromLatin1(c.said));
        w->OnConvertProjection();
        m_ui.verify();
        EXPECT_EQ(points(), before);
    }
}

TEST_P(TableSPS2DEditTest, ALineAnotherCopyConvertedMeanwhileIsNotConvertedAgain) {
    const QString library = QString::fromLatin1(std::get<0>(GetParam()));
    // Taken from the open connection, so the other copy's connection finds the right file in both
    // separated and united mode.
    const QString spsFile = sps(QStringLiteral("3")).m_fileName;
    // The other copy's step between the listing and the person's OK: L2 to L2E (northings 2000 km up), or
    // only a comment.
    const struct {
        const char* name;
        bool converts;
        const char* projectionId; // stored afterwards
        std::int64_t northingShift;
        const char* shown;
    } cases[] = {
        {"the other copy converted the line", true, "4", 200000000, "L2E"},
        {"the other copy changed its comment", false, "6", 0, "L3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from L2 with all points at 780000 m and 180000 m, whatever the previous
        // pass left. The window is opened afterwards, so its list says L2.
        exec(QStringLiteral("UPDATE alines SET projection_id=3 WHERE rowid=3"));
        for (const char* table : {"receivers", "sources"})
            support::execOrFail(sps(QStringLiteral("3")),
                                QStringLiteral("UPDATE %1 SET easting=78000000, northing=18000000 WHERE id=3")
                                    .arg(QLatin1String(table)));
        auto w = openWindow();
        selectOnly(*w, {"3"});
        m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
        m_ui.onModal<CConvertProjection>([&](CConvertProjection& dlg) {
            CSqliteDB main(library);
            main.m_countsOwnCommits = false; // another copy of the program
            EXPECT_EQ(main.Open(m_app->m_seismicDatabase, QString()), 0);
            if (c.converts) {
                // Inside this block the name hides the fixture's points() method.
                CSqliteDB points(library);
                points.m_countsOwnCommits = false;
                EXPECT_EQ(points.Open(spsFile, QString()), 0);
                for (const char* table : {"receivers", "sources"})
                    support::execOrFail(points,
                                        QStringLiteral("UPDATE %1 SET northing=northing+200000000 WHERE id=3")
                                            .arg(QLatin1String(table)));
                support::execOrFail(main, QStringLiteral("UPDATE alines SET projection_id=4 WHERE rowid=3"));
                // Queued from within the handler, because only the converting case may show this
                // message; in the other case the conversion has to run without one.
                m_ui.expectMessage(
                    QStringLiteral("Line X-3 is in L2E projection system now, not in L2: another "
                                   "program changed it since the list was read. Its points are not "
                                   "converted."));
            } else {
                // This write also comes from another program, but it leaves the projection alone.
                // What decides is whether the line is still in L2, not whether the database was
                // changed.
                support::execOrFail(main, QStringLiteral("UPDATE alines SET comment='theirs' WHERE rowid=3"));
            }
            dlg.m_outputZone = 3;
            return IDOK;
        });
        w->OnConvertProjection();
        m_ui.verify();
        EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM alines WHERE rowid=3")),
                  QString::fromLatin1(c.projectionId));
        const QStringList now = points().split(QLatin1Char('\n'));
        ASSERT_EQ(now.size(), 3);
        for (const QString& p : now) {
            // Converted once (L2 to L3), or left as the other copy stored it.
            if (c.converts) {
                // The expected text is "78000000|218000000", the other copy's result. Converting
                // these points again as if they were still in L2 would give coordinates that
                // belong to no projection of the line.
                EXPECT_EQ(p, QStringLiteral("78000000|%1").arg(18000000 + c.northingShift));
            } else {
                EXPECT_NE(p, QStringLiteral("78000000|18000000"));
            }
        }
        // In the refused case the list must show L2E, the other copy's projection, although this
        // window converted nothing.
        EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("3")), AC_PROJECTION),
                  QString::fromLatin1(c.shown));
    }
}

TEST_P(TableSPS2DEditTest, AnL1ToL3PointAgreesWithProj) {
    // PROJ 9.1.1: echo "780000 180000" | cs2cs -f %.4f EPSG:27561 EPSG:27563 gives 780767.1739 780793.6407.
    exec(QStringLiteral("UPDATE alines SET projection_id=5 WHERE rowid=3"));
    for (const char* table : {"receivers", "sources"})
        support::execOrFail(sps(QStringLiteral("3")),
                            QStringLiteral("UPDATE %1 SET easting=78000000, northing=18000000 WHERE id=3")
                                .arg(QLatin1String(table)));
    auto w = openWindow();
    selectOnly(*w, {"3"});
    m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
    m_ui.onModal<CConvertProjection>([](CConvertProjection& dlg) {
        EXPECT_EQ(dlg.m_currentProjection, QStringLiteral("L1"));
        dlg.m_outputZone = 3;
        return IDOK;
    });
    w->OnConvertProjection();
    const QStringList now = points().split(QLatin1Char('\n'));
    ASSERT_EQ(now.size(), 3);
    for (const QString& p : now) {
        // The reference values in centimetres: 780767.1739 m is 78076717 and 780793.6407 m is
        // 78079364. All three points start from the same place, so each is held to the same
        // result, with one centimetre allowed for rounding.
        EXPECT_LE(std::llabs(p.section(QLatin1Char('|'), 0, 0).toLongLong() - 78076717), 1)
            << p.toStdString();
        EXPECT_LE(std::llabs(p.section(QLatin1Char('|'), 1, 1).toLongLong() - 78079364), 1)
            << p.toStdString();
    }
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM alines WHERE rowid=3")), QStringLiteral("6"));
}

TEST_P(TableSPS2DEditTest, CancelOrAFailureLeavesEveryPointAndTheProjection) {
    const QString before = points();
    auto w = openWindow();
    selectOnly(*w, {"3"});
    m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
    zone(2);
    // The cancel comes when the conversion is already under way, so whatever was converted by then
    // has to be taken back.
    m_ui.cancelProgressAtStep(3);
    w->OnConvertProjection();
    EXPECT_EQ(points(), before);
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM alines WHERE rowid=3")), QStringLiteral("3"));

    // Receivers are converted before sources, so their new coordinates are already written when
    // the first source is refused. They must be undone with the rest, or the line would hold
    // points of two projections.
    refuse(sps(QStringLiteral("3")), "UPDATE", "sources");
    m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
    // Also checks that the cancelled run left the list at L2, since zone() expects that as the
    // current projection.
    zone(3);
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnConvertProjection();
    EXPECT_EQ(points(), before);
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("3")), AC_PROJECTION), QStringLiteral("L2"));
}

TEST_P(TableSPS2DEditTest, TheSameZoneOrAnUnknownOneChangesNothing) {
    const QString before = points();
    auto w = openWindow();
    selectOnly(*w, {"3"});
    m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
    // Zone 1 is L2, where the line already is. No message is queued: choosing it ends the command
    // quietly.
    zone(1);
    w->OnConvertProjection();
    EXPECT_EQ(points(), before);

    selectOnly(*w, {"1"});
    m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
    // No zone dialog is queued for this line: EOV is refused after the question, before a target
    // could be chosen.
    m_ui.expectMessage(QStringLiteral("'EOV' projection system can not be converted"));
    w->OnConvertProjection();

    // L4 has no row in projections: refused before anything moves.
    selectOnly(*w, {"3"});
    m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
    zone(4);
    m_ui.expectMessage(QStringLiteral("'L4' projection system is not in the projections table!"));
    w->OnConvertProjection();
    EXPECT_EQ(points(), before);
}

TEST_P(TableSPS2DEditTest, ALineWithoutPointsOnlyChangesItsProjection) {
    exec(QStringLiteral("UPDATE alines SET projection_id=3 WHERE rowid=2"));
    auto w = openWindow();
    selectOnly(*w, {"2"});
    m_ui.expectMessage(QString::fromLatin1(kConvertQuestion), IDYES);
    m_ui.onModal<CConvertProjection>([](CConvertProjection& dlg) {
        dlg.m_outputZone = 3;
        return IDOK;
    });
    w->OnConvertProjection();
    // With no point to convert, the command must still go through to storing the new projection,
    // here id 6 for L3.
    EXPECT_EQ(query(QStringLiteral("SELECT projection_id FROM alines WHERE rowid=2")), QStringLiteral("6"));
}

// Set selected -------------------------------------------------------------------------------------

TEST_P(TableSPS2DEditTest, SetSelectedYearTakesOnlyAWholeNumber) {
    auto w = openWindow();
    selectOnly(*w, {"1", "2"});
    m_ui.onModal<CGetString>([](CGetString& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Give year to set selected lines!"));
        // The text begins with a valid year, so reading just the leading digits would accept it.
        // It has to be refused as a whole, and the four lines counted below show that its second
        // part was not run as SQL.
        dlg.m_text = QStringLiteral("1998; DELETE FROM alines");
        return IDOK;
    });
    m_ui.expectMessage(QStringLiteral("The year must be a whole number!"));
    w->OnSetYear();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM alines")), QStringLiteral("4"));

    // The next answer is queued after the first command has returned, so a wrong text ends the
    // command and does not bring the dialog back.
    m_ui.onModal<CGetString>([](CGetString& dlg) {
        dlg.m_text = QStringLiteral("2005");
        return IDOK;
    });
    w->OnSetYear();
    EXPECT_EQ(query(QStringLiteral("SELECT year FROM alines WHERE rowid IN (1,2) ORDER BY rowid")),
              QStringLiteral("2005\n2005"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("2")), AC_YEAR), QStringLiteral("2005"));

    w->list()->clearSelection();
    // The message replaces the dialog: no answer for CGetString is queued, so the selection has to
    // be checked before the year is asked for.
    m_ui.expectMessage(QStringLiteral("No lines are selected!"));
    w->OnSetYear();
    // Projection and contractor answer nothing without a selection.
    w->OnSetProjection();
    w->OnSetContractor();
}

TEST_P(TableSPS2DEditTest, AFailureInTheThirdOfFiveRowsChangesNoRow) {
    // No rowid is given, so SQLite takes the one after the highest, 5. Country and year are left
    // out, which gives the country command below an empty field to fill.
    exec(QStringLiteral("INSERT INTO alines (xid,line,contractor_id) VALUES (5,'Z-5',1)"));
    exec(QStringLiteral("CREATE TRIGGER refuse_third BEFORE UPDATE ON alines WHEN old.rowid=2 BEGIN SELECT "
                        "RAISE(ABORT,'refused'); END"));
    auto w = openWindow();
    selectOnly(*w, {"1", "2", "3", "4", "5"});
    pick("contractors", "2", "Geo");
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnSetContractor();
    EXPECT_EQ(query(QStringLiteral("SELECT contractor_id FROM alines ORDER BY rowid")),
              QStringLiteral("1\n2\n1\n2\n1"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("4")), AC_CONTRACTOR), QStringLiteral("Geo"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), AC_CONTRACTOR), QStringLiteral("CGG"));

    // The selection of five rows is kept, so the same rows that failed together now have to change
    // together.
    exec(QStringLiteral("DROP TRIGGER refuse_third"));
    pick("countries", "3", "Austria");
    w->OnSetCountry();
    EXPECT_EQ(query(QStringLiteral("SELECT DISTINCT country_id FROM alines")), QStringLiteral("3"));
    EXPECT_EQ(column(*w, AC_COUNTRY), QStringList({"Austria", "Austria", "Austria", "Austria", "Austria"}));
}

// Without an instantiation GoogleTest has no parameters for the TEST_P bodies above and runs none
// of them. The first element of each parameter is the name of the SQLite library, which the tests
// use to open their second connections.
INSTANTIATE_ACQ_ON_BOTH_LIBRARIES(TableSPS2DEditTest);
