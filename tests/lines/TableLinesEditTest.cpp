// The processed-lines table's Edit and Set selected commands on real database files, through the
// scripted Ui.
#include "TableLinesFixture.h"
#include "app/Windows.h"
#include "controls/GetString.h"
#include "controls/SelectOne.h"
#include "controls/SelectTxtFile.h"
#include "db/RowEdit.h"
#include "lines/EditLine.h"
#include "lines/EditRLine.h"
#include "lines/LineRecord.h"
#include "lines/LinesBulkUpdate.h"
#include "support/RealModalLoop.h"
#include "support/RecordingView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using lines::LC_ALINE;
using lines::LC_ALINE_ID;
using lines::LC_CLIENT;
using lines::LC_COUNTRY;
using lines::LC_LINE;
using lines::LC_PROJECTION;
using lines::LC_ROWID;
using lines::LC_TYPE;
using lines::LC_YEAR;

// Tests that look at what the map is told call recordingView(); the others run without a view of
// their own. Dialogs and messages are scripted in m_ui before the command that brings them up,
// because that command returns only after they have been answered.
class TableLinesEdit : public linestest::TableLinesTest {
protected:
    // The program holds a bare pointer to the view, so it is taken back while m_view still exists.
    // The base class is torn down after that.
    void TearDown() override {
        if (m_view) app::Windows::setView(nullptr);
        linestest::TableLinesTest::TearDown();
    }

    // A map view that keeps what the table tells it, from here to the end of the test.
    support::RecordingView& recordingView() {
        // Call this once per test: a second call would destroy the view to which the first call
        // returned a reference.
        m_view = std::make_unique<support::RecordingView>(m_dir.path());
        app::Windows::setView(m_view.get());
        return *m_view;
    }

    // Selects exactly the listed rows of these lines.
    static void select(CTableLines& window, std::initializer_list<const char*> rowids) {
        CListCtrlEx& list = *window.list();
        // SetItemSelected adds to the selection, so the old selection has to go first for the
        // listed rows to be the only ones.
        list.clearSelection();
        for (const char* rowid : rowids)
            list.SetItemSelected(displayRow(window, QString::fromLatin1(rowid)), true);
    }
    QString cell(CTableLines& window, const char* rowid, int column) {
        // value() gives an empty text when the row or the column is not there, so a line that has
        // left the table fails a comparison instead of stopping the test program.
        return rowOf(window, QString::fromLatin1(rowid)).value(column);
    }
    // The result is one text, with '|' between columns and a line feed between rows, so a single
    // comparison checks a whole query.
    QString q(const QString& sql) { return linestest::dump(db(), sql); }
    // Exactly one report with the prefix may lie in the test's directory. A test that runs a
    // reporting command more than once removes the earlier reports first, or the text could come
    // from the wrong run.
    QString reportText(const QString& prefix) {
        const QStringList files = QDir(m_dir.path()).entryList({prefix + QStringLiteral("*.txt")});
        if (files.size() != 1) {
            // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot
            // stand in a function that returns a QString. The test goes on with an empty text.
            ADD_FAILURE() << "reports: " << files.join(QLatin1Char(',')).toStdString();
            return QString();
        }
        QFile f(m_dir.file(files.front()));
        // Reports end their rows with CR LF.
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                   : QString();
    }

    std::unique_ptr<support::RecordingView> m_view;
};

// Update ------------------------------------------------------------------------------------------------

TEST(YearFile, AQuotedLineNameIsItsText) {
    const lines::YearFile file =
        lines::parseYearFile("\"HU-87 12\" 1987\r\n\"L-1\" \"1990\"\r\nL-2 1991\r\n");
    EXPECT_EQ(file.rowCount, 3);
    ASSERT_EQ(file.entries.size(), 3u);
    // The quotes are dropped and the blank inside them stays in the name, so HU-87 12 is one word
    // and the row still counts as name and year. The second row shows that the year may be quoted
    // too.
    EXPECT_EQ(file.entries[0], std::make_pair(QStringLiteral("HU-87 12"), QStringLiteral("1987")));
    EXPECT_EQ(file.entries[1], std::make_pair(QStringLiteral("L-1"), QStringLiteral("1990")));
    EXPECT_EQ(file.entries[2], std::make_pair(QStringLiteral("L-2"), QStringLiteral("1991")));
}

// Type 5 is named exactly 'regional line' and opens CEditRLine. Type 6 differs in one capital and
// type 7 in a final s, and both open the ordinary CEditLine.
TEST_P(TableLinesEdit, UpdateOpensTheEditorByTheExactTypeName) {
    exec(QStringLiteral("INSERT INTO processingtypes (xid,processingtype) VALUES (5,'regional line'),"
                        "(6,'Regional line'),(7,'regional lines')"));
    // The caches are loaded after the inserts so that they hold the three new type names when the
    // window picks an editor.
    ASSERT_EQ(app().LoadLookupCaches(), 1);
    const std::pair<int, bool> cases[] = {{5, true}, {6, false}, {7, false}};
    for (const auto& [type, regional] : cases) {
        SCOPED_TRACE(type);
        exec(QStringLiteral("UPDATE lines SET processingtype_id=%1 WHERE rowid=3").arg(type));
        auto window = openWindow();
        select(*window, {"3"});
        if (regional)
            m_ui.onModal<CEditRLine>([](CEditRLine& e) {
                EXPECT_EQ(e.m_rowid, QStringLiteral("3"));
                return int(platform::IDCANCEL);
            });
        else
            m_ui.onModal<CEditLine>([](CEditLine& e) {
                EXPECT_EQ(e.windowTitle(), QStringLiteral("Edit processed line"));
                return int(platform::IDCANCEL);
            });
        const QStringList before = rowOf(*window, QStringLiteral("3"));
        EXPECT_TRUE(window->runCommand(CTableLines::ID_EDIT_UPDATE));
        // Cancel must leave the shown row as it was, whichever editor was opened.
        EXPECT_EQ(rowOf(*window, QStringLiteral("3")), before);
        // Checked inside the loop, so a dialog that did not open is reported under the type that
        // SCOPED_TRACE names.
        m_ui.verify();
    }
}

TEST_P(TableLinesEdit, AfterTheLineEditorTheRowEqualsARefill) {
    auto window = openWindow();
    select(*window, {"1"});
    // The place of the line before the edit is kept to show further down that the new name really
    // moved it; otherwise the checks on selection and current row would prove little.
    const int displayed = displayRow(*window, QStringLiteral("1"));
    // The handler plays the person: it finds the fields by control number, which is their object
    // name, and presses OK. It returns the editor's own result, so a refused OK is not passed on
    // as an accepted one.
    m_ui.onModal<CEditLine>([](CEditLine& e) {
        e.findChild<QLineEdit*>(QString::number(CEditLine::IDC_LINE))->setText(QStringLiteral("Z-01"));
        e.findChild<QLineEdit*>(QString::number(CEditLine::IDC_MINGFP))->setText(QStringLiteral("12345.5"));
        e.OnOK();
        return e.result();
    });
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_UPDATE));
    // The value is stored times 100, so the typed 12345.5 becomes 1234550; the table shows it as
    // 12345, without the decimals.
    EXPECT_EQ(q(QStringLiteral("SELECT line,mingfp FROM lines WHERE rowid=1")),
              QStringLiteral("Z-01|1234550"));
    // A second window reads the line from the database, so comparing the two rows checks that the
    // rewritten row holds what a full refill would show, in every column.
    auto fresh = openWindow();
    EXPECT_EQ(rowOf(*window, QStringLiteral("1")), rowOf(*fresh, QStringLiteral("1")));
    EXPECT_EQ(cell(*window, "1", lines::LC_MINGFP), QStringLiteral("12345"));
    // Sorted again on the marked column; the edited line moved and is still the one selected.
    const int last = window->list()->GetItemCount() - 1;
    EXPECT_EQ(window->list()->GetCellText(last, LC_LINE), QStringLiteral("Z-01"));
    EXPECT_NE(displayed, last);
    EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{last});
    EXPECT_EQ(window->list()->currentIndex().row(), last);

    // An untouched OK rewrites the row the same way.
    select(*window, {"5"});
    m_ui.onModal<CEditLine>([](CEditLine& e) {
        e.OnOK();
        return e.result();
    });
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_UPDATE));
    // The fresh window was filled before this second edit, so equality also means that an OK with
    // nothing typed changed nothing that the table shows.
    EXPECT_EQ(rowOf(*window, QStringLiteral("5")), rowOf(*fresh, QStringLiteral("5")));
}

TEST_P(TableLinesEdit, AnotherProgramsCommentStaysAndAfterARefusedOkTheRowShowsTheFile) {
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another program, in a process of its own
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    auto window = openWindow();
    // The other program comments while the editor is open; the person changes only the records.
    select(*window, {"1"});
    m_ui.onModal<CEditLine>([&other](CEditLine& e) {
        // The update falls between the editor's reading of the line and its OK. Only the field the
        // person changed may be written: records becomes 99, and the comment stays 'B second'
        // instead of going back to the text the editor had loaded.
        support::execOrFail(other, QStringLiteral("UPDATE lines SET comment='B second' WHERE rowid=1"));
        e.findChild<QLineEdit*>(QString::number(CEditLine::IDC_RECORDS))->setText(QStringLiteral("99"));
        e.OnOK();
        return e.result();
    });
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_UPDATE));
    EXPECT_EQ(q(QStringLiteral("SELECT numberofrecords,comment FROM lines WHERE rowid=1")),
              QStringLiteral("99|B second"));
    EXPECT_EQ(cell(*window, "1", lines::LC_COMMENT), QStringLiteral("B second"));

    // Both change the comment: the field is named, nothing is written, and after Cancel the row shows the
    // other program's comment.
    select(*window, {"1"});
    m_ui.onModal<CEditLine>([this, &other](CEditLine& e) {
        support::execOrFail(other, QStringLiteral("UPDATE lines SET comment='B third' WHERE rowid=1"));
        e.findChild<QPlainTextEdit*>(QString::number(CEditLine::IDC_COMMENT))
            ->setPlainText(QStringLiteral("A"));
        // The message is expected from inside the handler, just before the OK that brings it up.
        // It names the field and the value now stored, so the person can see what was in the way.
        m_ui.expectMessage(QStringLiteral("comment is now 'B third'"));
        e.OnOK();
        // A result of 0 means that the refused OK left the editor open. It has to be closed with
        // reject() before the handler can return a result.
        EXPECT_EQ(e.result(), 0);
        e.reject();
        return e.result();
    });
    window->runCommand(CTableLines::ID_EDIT_UPDATE);
    // The records stay at 99 from the first edit and the comment is the other program's, so the
    // refused OK wrote none of its fields.
    EXPECT_EQ(q(QStringLiteral("SELECT numberofrecords,comment FROM lines WHERE rowid=1")),
              QStringLiteral("99|B third"));
    EXPECT_EQ(cell(*window, "1", lines::LC_COMMENT), QStringLiteral("B third"));

    // A line deleted by another program leaves the table once the editor finds it gone.
    select(*window, {"1"});
    // The line goes before the command runs, while the table still lists it. No editor handler is
    // set up here: the message alone answers the command, and the row is dropped afterwards.
    support::execOrFail(other, QStringLiteral("DELETE FROM lines WHERE rowid=1"));
    m_ui.expectMessage(db::DeletedByAnotherUserMessage(QStringLiteral("Line L-01")));
    window->runCommand(CTableLines::ID_EDIT_UPDATE);
    EXPECT_EQ(displayRow(*window, QStringLiteral("1")), -1);
    other.Close();
}

TEST_P(TableLinesEdit, AfterTheRegionalEditorTheRowIsTheStoredLineAndProjectNumberIsLookedUp) {
    exec(QStringLiteral("INSERT INTO processingtypes (xid,processingtype) VALUES (5,'regional line')"));
    exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (3,2,'EOV')"));
    exec(QStringLiteral(
        "UPDATE lines SET processingtype_id=5, projection_id=3, project_id=NULL WHERE rowid=1"));
    // The new type and projection must be in the caches before the window is filled, as the
    // regional editor is chosen by the type's name.
    ASSERT_EQ(app().LoadLookupCaches(), 1);
    auto window = openWindow();
    select(*window, {"1"});
    const QStringList before = rowOf(*window, QStringLiteral("1"));
    m_ui.onModal<CEditRLine>([](CEditRLine& e) {
        // The line's own projection, not the first of its name.
        EXPECT_EQ(e.m_projectionId, QStringLiteral("3"));
        EXPECT_EQ(e.m_projection, QStringLiteral("EOV"));
        // The handler sets the project's id and its label directly, which stands for picking a
        // project. The line had no project before, so the project number 2020002 checked below can
        // only have been looked up from id 2.
        e.m_projectId = QStringLiteral("2");
        e.findChild<QLabel*>(QString::number(CEditRLine::IDC_PROJECT))->setText(QStringLiteral("Alföld"));
        e.OnOK();
        return e.result();
    });
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_UPDATE));
    EXPECT_EQ(q(QStringLiteral("SELECT projection_id,project_id FROM lines WHERE rowid=1")),
              QStringLiteral("3|2"));
    const QStringList after = rowOf(*window, QStringLiteral("1"));
    // The row is the stored line as a refill shows it.
    EXPECT_EQ(after, rowOf(*openWindow(), QStringLiteral("1")));
    // These columns are not touched by the edit, so they must come through the rewriting of the
    // row with the values they had before.
    for (int c : {int(lines::LC_CDPXY), int(LC_ALINE_ID), int(LC_ALINE)})
        EXPECT_EQ(after[c], before[c]) << c;
    EXPECT_EQ(after[lines::LC_PROJECT], QStringLiteral("Alföld"));
    EXPECT_EQ(after[lines::LC_PROJECT_NUMBER], QStringLiteral("2020002"));
}

TEST_P(TableLinesEdit, AfterTheRegionalEditorsOkTheRowShowsTheFile) {
    exec(QStringLiteral("INSERT INTO processingtypes (xid,processingtype) VALUES (5,'regional line')"));
    exec(QStringLiteral("UPDATE lines SET processingtype_id=5 WHERE rowid=1"));
    // In spite of its name, insertRow runs an UPDATE here, with the comment bound as a value. The
    // text holds a no-break space and a line separator, which Qt's text edits give back as a plain
    // space and a line feed. An untouched comment can thus read differently from the stored one,
    // and that difference must not be taken for a change made by the person.
    support::insertRow(db(), QStringLiteral("UPDATE lines SET comment=?, year=2019 WHERE rowid=1"),
                       {QStringLiteral("2\u00A0km\u2028next")});
    ASSERT_EQ(app().LoadLookupCaches(), 1);
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another program, in a process of its own
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    auto window = openWindow();
    select(*window, {"1"});
    // Another program changes the year and the comment while the editor is open; the person renames the
    // line and leaves the rest as shown.
    m_ui.onModal<CEditRLine>([&other](CEditRLine& e) {
        // Both fields change after the editor has loaded them, the year from 2019 to 2024. The
        // person's OK may write the new name only; writing the loaded values back would undo the
        // other program's work.
        support::execOrFail(other,
                            QStringLiteral("UPDATE lines SET comment='theirs', year=2024 WHERE rowid=1"));
        e.findChild<QLineEdit*>(QString::number(CEditRLine::IDC_LINE))->setText(QStringLiteral("L-01r"));
        e.OnOK();
        return e.result();
    });
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_UPDATE));
    EXPECT_EQ(q(QStringLiteral("SELECT line,year,comment FROM lines WHERE rowid=1")),
              QStringLiteral("L-01r|2024|theirs"));
    // The row must show the name typed here together with the year and comment from the other
    // program, so it has to be filled from the database and not from the editor's fields.
    EXPECT_EQ(cell(*window, "1", LC_LINE), QStringLiteral("L-01r"));
    EXPECT_EQ(cell(*window, "1", LC_YEAR), QStringLiteral("2024"));
    EXPECT_EQ(cell(*window, "1", lines::LC_COMMENT), QStringLiteral("theirs"));
    other.Close();
}

TEST_P(TableLinesEdit, AnEditorThatEndsTheChainClosesTheTable) {
    auto window = openWindow();
    window->show();
    select(*window, {"2"});
    m_ui.onModal<CEditLine>([this](CEditLine& e) {
        // With m_reshowParent at 0 the table must not come back after the editor. It closes
        // instead and takes over the editor's IDOK as its own result.
        app().m_reshowParent = 0;
        e.done(platform::IDOK);
        return int(platform::IDOK);
    });
    window->runCommand(CTableLines::ID_EDIT_UPDATE);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), platform::IDOK);

    // The counterpart: the table is hidden while the editor is open and shown again after Cancel.
    // Nothing in the test sets m_reshowParent back after the first half, so this part also fails
    // if the 0 is still in force when the second editor opens.
    auto shown = openWindow();
    shown->show();
    select(*shown, {"2"});
    // The handler gets a plain pointer, as the unique_ptr cannot be copied into it. The window
    // outlives the command, so the pointer holds for as long as the handler can run.
    m_ui.onModal<CEditLine>([shown = shown.get()](CEditLine&) {
        EXPECT_FALSE(shown->isVisible());
        return int(platform::IDCANCEL);
    });
    shown->runCommand(CTableLines::ID_EDIT_UPDATE);
    EXPECT_TRUE(shown->isVisible());
}

// Runs the windows through a real modal loop instead of scripted answers, to see that the table
// stays in its own loop after an editor has closed above it. Each step names the window that must
// be active when its action runs, so the table has to come back after the OK and again after the
// Cancel.
TEST_P(TableLinesEdit, UnderTheRealLoopTheModalTableRunsOnAfterItsLineEditor) {
    auto window = openWindow();
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    const auto editLine = [&](QWidget*) {
        // The line is selected anew each time, by its rowid. After the rename to Z-01 it no longer
        // stands in its old row, so a remembered row number would open another line.
        select(*window, {"1"});
        QTest::keyClick(window->list(), Qt::Key_Return);
    };
    // Opened, OK, opened again, Cancel, then the table closed.
    loop.step(QStringLiteral("open the line"), Loop::is(window.get()), editLine)
        .step(QStringLiteral("rename it and OK"), Loop::ofClass<CEditLine>(),
              [](QWidget* active) {
                  auto* editor = dynamic_cast<CEditLine*>(active);
                  editor->findChild<QLineEdit*>(QString::number(CEditLine::IDC_LINE))->setText(QStringLiteral("Z-01"));
                  editor->OnOK();
              })
        .step(QStringLiteral("open it again"), Loop::is(window.get()), [&](QWidget* active) {
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(cell(*window, "1", LC_LINE), QStringLiteral("Z-01"));
            editLine(active);
        })
        .step(QStringLiteral("Cancel in the editor"), Loop::ofClass<CEditLine>(),
              [](QWidget* active) { dynamic_cast<CEditLine*>(active)->reject(); })
        .step(QStringLiteral("close the table"), Loop::is(window.get()), [&](QWidget*) { window->reject(); });
    // The result comes from the table's own reject(), not from the editor's earlier OK. The name
    // stays Z-01 because the second editor was cancelled.
    EXPECT_EQ(loop.run(*window), int(platform::IDCANCEL));
    EXPECT_EQ(q(QStringLiteral("SELECT line FROM lines WHERE rowid=1")), QStringLiteral("Z-01"));
}

// With the edit right, Enter and a double click each open the editor once.
TEST_P(TableLinesEdit, EnterAndDoubleClickEditOnlyWithTheEditRight) {
    auto window = openWindow();
    select(*window, {"4"});
    m_ui.onModal<CEditLine>([](CEditLine&) { return int(platform::IDCANCEL); });
    QTest::keyClick(window->list(), Qt::Key_Return);
    m_ui.onModal<CEditLine>([](CEditLine&) { return int(platform::IDCANCEL); });
    window->OnDblClick();
    // Settles both expected editors before the right is taken away, so a dialog missing above
    // cannot be made up for by one that opens below.
    m_ui.verify();
    // The right is withdrawn while the window is open, so it has to be read at each command and
    // not only when the window is made. No handler is set up from here on, as none of the three
    // ways may open an editor.
    app().m_mayEdit = 0;
    QTest::keyClick(window->list(), Qt::Key_Return);
    window->OnDblClick();
    window->OnUpdateLine();
}

// Delete ------------------------------------------------------------------------------------------------

TEST_P(TableLinesEdit, DeleteRemovesTheLineAndItsCoordinates) {
    exec(QStringLiteral(
        "INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (3,1,1,1),(3,2,2,2),"
        "(4,1,1,1)"));
    const support::RecordingView& view = recordingView();
    auto window = openWindow();
    select(*window, {"3"});
    // The whole question is checked once, and answered with No: the ten lines stay and the map is
    // told nothing. Later expectations give only a part such as "delete L-03", which is enough to
    // match.
    m_ui.expectMessage(
        QStringLiteral("Do you really want to delete L-03 (3) line from the 'lines'\nand possible "
                       "'cdpcoords' table as well?"),
        platform::IDNO);
    window->runCommand(CTableLines::ID_EDIT_DELETE);
    EXPECT_EQ(lineCount(), 10);
    EXPECT_TRUE(view.deletedLines.empty());
    m_ui.expectMessage(QStringLiteral("delete L-03"), platform::IDYES);
    window->runCommand(CTableLines::ID_EDIT_DELETE);
    // The map hears of the line once it is gone.
    EXPECT_EQ(view.deletedLines, (std::vector<std::vector<std::int64_t>>{{3}}));
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM lines WHERE rowid=3")), QStringLiteral("0"));
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(line_id) FROM cdpcoords")), QStringLiteral("4"));
    EXPECT_EQ(window->list()->GetItemCount(), 9);
    EXPECT_EQ(displayRow(*window, QStringLiteral("3")), -1);
    // Both numbers of the title fall to 9, the rows listed and the lines there are in all, because
    // no filter is set.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (9/9)"));
    // The row that took its place is selected.
    EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{2});
}

TEST_P(TableLinesEdit, DeleteRemovesTheRegionalLinksAndANewLineTakesAnIdNoStoredRowRefersTo) {
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (8,10),(8,4),(9,10)"));
    exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (10,1,1,1)"));
    auto window = openWindow();
    select(*window, {"10"});
    m_ui.expectMessage(QStringLiteral("delete L-10"), platform::IDYES);
    window->runCommand(CTableLines::ID_EDIT_DELETE);
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(rline_id||':'||line_id) FROM rlLink2D")),
              QStringLiteral("8:4"));

    // A new line inherits nothing of the deleted one, nor of rows another program left behind.
    const auto insertNew = [&](const QString& name) {
        // Only the name is filled in. The rowid handed back is checked against the database,
        // because the checks below depend on it.
        lines::LineWrite values;
        values.line = name;
        std::int64_t rowid = 0;
        const platform::Status written = lines::insertLine(db(), values, &rowid);
        EXPECT_TRUE(written) << written.message().toStdString();
        EXPECT_EQ(q(QStringLiteral("SELECT rowid FROM lines WHERE line='%1'").arg(name)),
                  QString::number(rowid));
        return rowid;
    };
    const std::int64_t first = insertNew(QStringLiteral("NEW-1"));
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM rlLink2D WHERE line_id=%1").arg(first)),
              QStringLiteral("0"));
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM cdpcoords WHERE line_id=%1").arg(first)),
              QStringLiteral("0"));
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (9,20)"));
    exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (25,1,1,1)"));
    EXPECT_EQ(insertNew(QStringLiteral("NEW-2")), 26);
}

TEST_P(TableLinesEdit, ARegionalLineDeletedTakesItsMemberLinks) {
    exec(QStringLiteral("INSERT INTO processingtypes (xid,processingtype) VALUES (5,'regional line')"));
    exec(QStringLiteral("UPDATE lines SET processingtype_id=5 WHERE rowid=9"));
    exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (9,1),(9,3),(8,4),(2,9)"));
    ASSERT_EQ(app().LoadLookupCaches(), 1);
    auto window = openWindow();
    select(*window, {"9"});
    m_ui.expectMessage(QStringLiteral("delete L-09"), platform::IDYES);
    window->runCommand(CTableLines::ID_EDIT_DELETE);
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM lines WHERE rowid=9")), QStringLiteral("0"));
    // Neither as the regional line of its members nor as a member is it named any more.
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(rline_id||':'||line_id) FROM rlLink2D")),
              QStringLiteral("8:4"));
    EXPECT_EQ(displayRow(*window, QStringLiteral("9")), -1);
}

// The rename is made by this program, so unlike another program's change it must not stop the
// delete. The window only has to learn the new name before it asks.
TEST_P(TableLinesEdit, ALineRenamedInAnotherWindowIsListedAndDeletedUnderItsStoredName) {
    // On the screen the window lists the stored name at once; hidden, when the next command runs.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        exec(QStringLiteral("DELETE FROM lines WHERE rowid=1"));
        exec(QStringLiteral("INSERT INTO lines (xid,line,year,country_id,processingtype_id) VALUES "
                            "(1,'L-01',2019,1,1)"));
        auto window = openWindow();
        if (shown) window->show();
        select(*window, {"1"});
        // The line editor another window opens (the 2D project editor's) renames the line.
        {
            // The editor is driven by hand, without a modal loop: its public fields are set,
            // OnInitDialog loads the line and OnOK stores it. It is closed and destroyed at the
            // end of the block, before the table gets its next command.
            CEditLine editor(app());
            editor.m_caption = QStringLiteral("Edit processed line");
            editor.m_rowid = QStringLiteral("1");
            editor.OnInitDialog();
            editor.findChild<QLineEdit*>(QString::number(CEditLine::IDC_LINE))
                ->setText(QStringLiteral("L-01 reproc"));
            editor.OnOK();
            ASSERT_EQ(editor.result(), platform::IDOK);
        }
        ASSERT_EQ(q(QStringLiteral("SELECT line FROM lines WHERE rowid=1")), QStringLiteral("L-01 reproc"));
        // Lets a visible window take up the change. A hidden one still lists L-01 after this and
        // catches up only when the delete command runs, which is why the question below has the
        // new name in both passes.
        QCoreApplication::processEvents();
        EXPECT_EQ(cell(*window, "1", LC_LINE), shown ? QStringLiteral("L-01 reproc") : QStringLiteral("L-01"));
        // The person is asked under the stored name, and the line goes; nobody is blamed.
        m_ui.expectMessage(QStringLiteral("Do you really want to delete L-01 reproc (1) line"), platform::IDYES);
        ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_DELETE));
        m_ui.verify();
        EXPECT_EQ(q(QStringLiteral("SELECT count() FROM lines WHERE rowid=1")), QStringLiteral("0"));
        EXPECT_EQ(displayRow(*window, QStringLiteral("1")), -1);
        window.reset();
    }
}

TEST_P(TableLinesEdit, ALineTheProgramRenamedWhileTheWindowsEditorRanIsDeletedAsChosen) {
    auto window = openWindow();
    window->show();
    select(*window, {"2"});
    // While the editor the window opened runs, the program renames another listed line (as the regional
    // line's editor renames a component).
    m_ui.onModal<CEditLine>([this](CEditLine&) {
        exec(QStringLiteral("UPDATE lines SET line='L-03 reproc' WHERE rowid=3"));
        return int(platform::IDCANCEL);
    });
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_UPDATE));
    select(*window, {"3"});
    // The name is read from the table instead of being fixed: the test does not settle whether the
    // new name is listed by now, only that the question uses the name the person sees and that the
    // line is then deleted.
    const QString listed = cell(*window, "3", LC_LINE);
    m_ui.expectMessage(QStringLiteral("Do you really want to delete %1 (3) line").arg(listed), platform::IDYES);
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_DELETE));
    m_ui.verify();
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM lines WHERE rowid=3")), QStringLiteral("0"));
    EXPECT_EQ(displayRow(*window, QStringLiteral("3")), -1);
}

TEST_P(TableLinesEdit, ALineAnotherProgramRenamedSinceTheListingIsLeftAndNamedAsItsChange) {
    auto window = openWindow();
    window->show();
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another program, in a process of its own
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    // The rename comes from a connection that does not count as this program's. Even with the
    // window visible and the events processed, the table still lists L-04, and the question asks
    // about that name.
    support::execOrFail(other, QStringLiteral("UPDATE lines SET line='L-04x' WHERE rowid=4"));
    QCoreApplication::processEvents();
    select(*window, {"4"});
    m_ui.expectMessage(QStringLiteral("Do you really want to delete L-04 (4) line"), platform::IDYES);
    // After the Yes the stored name is compared with the listed one. They differ, so nothing is
    // deleted: the person agreed to remove L-04, not L-04x. The message gives both names.
    m_ui.expectMessage(QStringLiteral("Nothing is deleted:\nLine L-04 (4): changed by another program since it "
                                      "was listed (now line 'L-04x')."));
    ASSERT_TRUE(window->runCommand(CTableLines::ID_EDIT_DELETE));
    m_ui.verify();
    EXPECT_EQ(q(QStringLiteral("SELECT line FROM lines WHERE rowid=4")), QStringLiteral("L-04x"));
    // The refused delete still brings the row up to date, so the person can decide again with the
    // present name in view.
    EXPECT_EQ(cell(*window, "4", LC_LINE), QStringLiteral("L-04x"));
    other.Close();
}

TEST_P(TableLinesEdit, AFailedCoordinateDeleteKeepsTheLine) {
    exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (3,1,1,1)"));
    // The trigger makes the delete of the coordinates fail. The line and its coordinates have to
    // go together or not at all, so the failure must also keep the line.
    exec(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON cdpcoords BEGIN SELECT RAISE(ABORT,'kept'); END"));
    const support::RecordingView& view = recordingView();
    auto window = openWindow();
    select(*window, {"3"});
    m_ui.expectMessage(QStringLiteral("delete L-03"), platform::IDYES);
    // The database's own reason is shown after the Yes.
    m_ui.expectMessage(QStringLiteral("kept"));
    window->runCommand(CTableLines::ID_EDIT_DELETE);
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM lines WHERE rowid=3")), QStringLiteral("1"));
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM cdpcoords")), QStringLiteral("1"));
    EXPECT_EQ(window->list()->GetItemCount(), 10);
    // The table must not run ahead of the database: row count and title stay at ten because
    // nothing was committed.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Processed lines  (10/10)"));
    // The map keeps the line the rollback kept.
    EXPECT_TRUE(view.deletedLines.empty());
}

TEST_P(TableLinesEdit, DeletingTheLastRowSelectsTheOneBefore) {
    auto window = openWindow();
    CListCtrlEx& list = *window->list();
    list.clearSelection();
    // Ten rows are listed, so row 9 is the last. No row moves up into its place when it goes, and
    // the selection falls back to row 8.
    list.SetItemSelected(9, true);
    m_ui.expectMessage(QString(), platform::IDYES);
    window->runCommand(CTableLines::ID_EDIT_DELETE);
    EXPECT_EQ(list.GetItemCount(), 9);
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{8});

    // With the filter only L-05 is listed. Deleting it leaves no row to select, and the title ends
    // in (0/8): no line listed, and eight left of the ten after two deletes.
    window->ApplyFixedFilter(lines::LinesFilter::inLineName(QStringLiteral("L-05")));
    ASSERT_EQ(list.GetItemCount(), 1);
    list.SetItemSelected(0, true);
    m_ui.expectMessage(QString(), platform::IDYES);
    window->runCommand(CTableLines::ID_EDIT_DELETE);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("(0/8)")))
        << window->windowTitle().toStdString();
}

TEST_P(TableLinesEdit, ContextMenuNeedsTheEditRightAndASelection) {
    auto window = openWindow();
    window->list()->clearSelection();
    // The caller owns the menu it gets, so the test deletes each one. Without a selection the menu
    // still appears, with both entries disabled.
    QMenu* menu = window->CreateContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Update"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    delete menu;
    select(*window, {"2"});
    menu = window->CreateContextMenu();
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    delete menu;
    app().m_mayEdit = 0;
    // Without the edit right there is no menu at all, so a caller has to be ready for a null
    // pointer.
    EXPECT_EQ(window->CreateContextMenu(), nullptr);
}

// Set selected --------------------------------------------------------------------------------------------

TEST_P(TableLinesEdit, EachSetSelectedCommandUpdatesTheSelectedLines) {
    // One run of a command: the caption its picker must show, the row id and name the picker hands
    // back, and the places where they must turn up, the id in dbColumn and the name in the table's
    // column.
    struct Case {
        int command;
        const char* caption;
        const char* rowid;
        const char* name;
        int column;
        const char* dbColumn;
    };
    // The last case picks nothing, with an empty id and name, to show that a value can also be
    // taken away from the selected lines. It needs a client set by the earlier case, so the order
    // matters.
    const Case cases[] = {
        {CTableLines::ID_SET_PROJECTION, "Select projection system to set selected lines!", "2", "GK",
         LC_PROJECTION, "projection_id"},
        {CTableLines::ID_SET_PROCESSINGTYPE, "Select processing type to set selected lines!", "2",
         "migration", LC_TYPE, "processingtype_id"},
        {CTableLines::ID_SET_CLIENT, "Select client to set selected lines!", "2", "Other", LC_CLIENT,
         "client_id"},
        {CTableLines::ID_SET_COUNTRY, "Select country to set selected lines!", "2", "Austria", LC_COUNTRY,
         "country_id"},
        {CTableLines::ID_SET_CLIENT, "Select client to set selected lines!", "", "", LC_CLIENT, "client_id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto window = openWindow();
        // The last row may lie below the visible rows.
        select(*window, {"1", "5", "7"});
        // Scrolls to the top so that the command is tried with a selected row that may be out of
        // view; it has to work from the selection and not from what is visible.
        window->list()->EnsureVisible(0);
        const QString caption = QString::fromLatin1(c.caption);
        const QString rowid = QString::fromLatin1(c.rowid);
        const QString name = QString::fromLatin1(c.name);
        m_ui.onModal<CSelectOne>([caption, rowid, name](CSelectOne& pick) {
            EXPECT_EQ(pick.m_caption, caption);
            // An empty condition means that the picker offers its list without a restriction.
            EXPECT_TRUE(pick.m_condition.isEmpty());
            pick.m_rowid = rowid;
            pick.m_value = name;
            return int(platform::IDOK);
        });
        // Columns are numbered from 1 in the sort list, so that the first one can carry a sign as
        // well. The setting is made before the command, and the checks below look at the order the
        // command leaves behind.
        window->list()->SetSortColumns({-(LC_LINE + 1)});
        ASSERT_TRUE(window->runCommand(c.command));
        // quote() shows the stored kind of value: a bare 2 is a number, and '' is an empty text,
        // which differs from NULL. Clearing a field is expected to store the empty text.
        EXPECT_EQ(q(QStringLiteral("SELECT group_concat(quote(%1)) FROM lines WHERE rowid IN (1,5,7)")
                        .arg(QLatin1String(c.dbColumn))),
                  rowid.isEmpty() ? QStringLiteral("'','',''") : QStringLiteral("2,2,2"));
        for (const char* id : {"1", "5", "7"})
            EXPECT_EQ(cell(*window, id, c.column), name);
        // Not selected: unchanged.
        EXPECT_NE(
            q(QStringLiteral("SELECT quote(%1) FROM lines WHERE rowid=3").arg(QLatin1String(c.dbColumn))),
            QStringLiteral("2"));
        // Sorted ascending on the marked column, the same lines still selected.
        EXPECT_EQ(window->list()->GetCellText(0, LC_LINE), QStringLiteral("L-01"));
        QStringList selected;
        for (const int row : window->list()->GetSelectedRows())
            selected.append(window->list()->GetCellText(row, LC_ROWID));
        // Rowids are compared as a sorted set, since the question is which lines are selected and
        // not where they stand.
        selected.sort();
        EXPECT_EQ(selected, (QStringList{"1", "5", "7"}));
        m_ui.verify();
    }
}

TEST_P(TableLinesEdit, SetSelectedYearTakesOnlyAWholeNumber) {
    auto window = openWindow();
    const QString before = q(QStringLiteral("SELECT group_concat(quote(year)) FROM lines"));
    // Each text must be refused whole. "2020 --" and "0, line='x'" begin with a good number, so a
    // reading that stops at the first strange character would wrongly take 2020 or 0.
    for (const char* typed : {"2020 --", "", "abc", "0, line='x'"}) {
        select(*window, {"1", "2"});
        const QString text = QString::fromLatin1(typed);
        m_ui.onModal<CGetString>([text](CGetString& dlg) {
            EXPECT_EQ(dlg.m_caption, QStringLiteral("Give year to set selected lines!"));
            dlg.m_text = text;
            return int(platform::IDOK);
        });
        m_ui.expectMessage(QStringLiteral("Wrong year: ") + text);
        window->runCommand(CTableLines::ID_SET_YEAR);
        // The years of all lines are compared, not only of the two selected, so a change that
        // reached further would show as well.
        EXPECT_EQ(q(QStringLiteral("SELECT group_concat(quote(year)) FROM lines")), before);
    }
    select(*window, {"1", "2"});
    m_ui.onModal<CGetString>([](CGetString& dlg) {
        // Blanks around the number are allowed. The check below joins typeof and value, so
        // "integer2020" proves that the year went in as a number and not as the typed text.
        dlg.m_text = QStringLiteral(" 2020 ");
        return int(platform::IDOK);
    });
    window->runCommand(CTableLines::ID_SET_YEAR);
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(typeof(year)||year) FROM lines WHERE rowid IN (1,2)")),
              QStringLiteral("integer2020,integer2020"));
    EXPECT_EQ(cell(*window, "2", LC_YEAR), QStringLiteral("2020"));
}

TEST_P(TableLinesEdit, SetSelectedRollsBackWhenARowFails) {
    exec(QStringLiteral("CREATE TRIGGER second BEFORE UPDATE OF client_id ON lines WHEN old.rowid=5 BEGIN "
                        "SELECT RAISE(ABORT,'second refused'); END"));
    auto window = openWindow();
    select(*window, {"1", "5", "7"});
    const QStringList before = rowOf(*window, QStringLiteral("1"));
    m_ui.onModal<CSelectOne>([](CSelectOne& pick) {
        pick.m_rowid = QStringLiteral("2");
        pick.m_value = QStringLiteral("Other");
        return int(platform::IDOK);
    });
    m_ui.expectMessage(QStringLiteral("second refused"));
    window->runCommand(CTableLines::ID_SET_CLIENT);
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(client_id) FROM lines WHERE rowid IN (1,5,7)")),
              QStringLiteral("1,2,1"));
    EXPECT_EQ(rowOf(*window, QStringLiteral("1")), before);
    // SQLite does not start a transaction inside another one, so this succeeds only if the failed
    // command has ended its own.
    Transaction next(db());
    EXPECT_TRUE(next.ok());
}

TEST_P(TableLinesEdit, SetSelectedWithoutSelectionSaysSo) {
    auto window = openWindow();
    window->list()->clearSelection();
    // No picker is set up: the message has to come before a country is asked for.
    m_ui.expectMessage(QStringLiteral("No lines are selected!"));
    window->runCommand(CTableLines::ID_SET_COUNTRY);
}

// The bulk commands --------------------------------------------------------------------------------------

TEST_P(TableLinesEdit, YearFileUpdatesTheFirstHungarianLineOfEachName) {
    exec(QStringLiteral("INSERT INTO lines (xid,line,country_id,year) VALUES (20,'L-03',1,1999)"));
    const QString path = m_dir.file(QStringLiteral("years.txt"));
    // Seven rows, of which two lead to an update. The empty row, the one with a tab and the one
    // with a third word are not entries, though they count among the seven. L-02 and L-99 are
    // entries for which no Hungarian line is found, which leaves L-03 and L-10.
    linestest::writeAll(path, "L-03  2001\nL-02 2002\n\nL-04\t2003\nL-05 2004 x\nL-99 2005\nL-10 2010\n");
    auto window = openWindow();
    // The filter hides L-10, yet its year is set to 2010 below: the command goes by the names in
    // the file and not by the rows listed.
    window->ApplyFixedFilter(lines::LinesFilter::inLineName(QStringLiteral("L-0")));
    m_ui.onModal<CSelectTxtFile>([path](CSelectTxtFile& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing 'linename years' rows"));
        EXPECT_EQ(dlg.m_extension, QStringLiteral("txt"));
        dlg.m_path = path;
        return int(platform::IDOK);
    });
    window->runCommand(CTableLines::ID_EDIT_UPDATEYEARFROMTEXTFILE);
    EXPECT_EQ(
        q(QStringLiteral("SELECT rowid||':'||year FROM lines WHERE rowid IN (2,3,4,5,10,20) ORDER BY rowid")),
        QStringLiteral("2:2018\n3:2001\n4:2017\n5:2020\n10:2010\n20:1999"));
    EXPECT_EQ(cell(*window, "3", LC_YEAR), QStringLiteral("2001"));
    const QString report = reportText(QStringLiteral("insert year_"));
    EXPECT_TRUE(
        report.contains(QStringLiteral("The following lines are not found between processed lines in "
                                       "Hungary:\n   1. L-02\n   2. L-99\n\n2 lines from 7 are updated")))
        << report.toStdString();
    // One program is started, to show the finished report to the person.
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
    ASSERT_FALSE(m_ui.progresses().empty());
    EXPECT_TRUE(
        m_ui.progresses().back()->titles().contains(QStringLiteral("Updateing year of processing...")));
}

TEST_P(TableLinesEdit, YearFileCountsALineNamedTwiceOnce) {
    const QString path = m_dir.file(QStringLiteral("years.txt"));
    // L-01 is named twice, so three rows update two lines. The report must say 2 lines from 3,
    // counting lines on one side and rows of the file on the other.
    linestest::writeAll(path, "L-01 2001\nL-03 2003\nL-01 2011\n");
    auto window = openWindow();
    m_ui.onModal<CSelectTxtFile>([path](CSelectTxtFile& dlg) {
        dlg.m_path = path;
        return int(platform::IDOK);
    });
    window->runCommand(CTableLines::ID_EDIT_UPDATEYEARFROMTEXTFILE);
    // The later row of the name holds.
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(year) FROM lines WHERE rowid IN (1,3)")),
              QStringLiteral("2011,2003"));
    EXPECT_EQ(cell(*window, "1", LC_YEAR), QStringLiteral("2011"));
    const QString report = reportText(QStringLiteral("insert year_"));
    EXPECT_TRUE(report.endsWith(QStringLiteral("2 lines from 3 are updated"))) << report.toStdString();
}

TEST_P(TableLinesEdit, YearFileCancelKeepsTheRowsBefore) {
    const QString path = m_dir.file(QStringLiteral("years.txt"));
    linestest::writeAll(path, "L-01 2001\nL-03 2003\nL-04 2004\nL-05 2005\n");
    auto window = openWindow();
    m_ui.onModal<CSelectTxtFile>([path](CSelectTxtFile& dlg) {
        dlg.m_path = path;
        return int(platform::IDOK);
    });
    m_ui.cancelProgressAtStep(3);
    window->runCommand(CTableLines::ID_EDIT_UPDATEYEARFROMTEXTFILE);
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(year) FROM lines WHERE rowid IN (1,3,4,5)")),
              QStringLiteral("2001,2003,2017,2020"));
    // The report names the Cancel and the rows it left unread.
    const QString report = reportText(QStringLiteral("insert year_"));
    // The report accounts for each row of the file: 2 read and 2 not reached make the 4.
    EXPECT_TRUE(
        report.endsWith(QStringLiteral("\nCancelled!\n\n2 of 4 rows read before the Cancel.\n"
                                       "Not reached (not read): 2 rows.\n\n2 lines from 4 are updated")))
        << report.toStdString();
}

TEST_P(TableLinesEdit, LinkTakesOnlyTheOneAcquiredLineOfTheName) {
    // The names cover the cases: L-02 has one acquired line and is linked, L-03 has two and stays
    // without a link because the choice would be a guess, and O'Brien-7 has an apostrophe that
    // must not upset the lookup.
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (2,'L-02'),(3,'L-03'),(4,'L-03'),(5,'L-01'),"
                        "(6,'O''Brien-7')"));
    auto window = openWindow();
    window->runCommand(CTableLines::ID_EDIT_LINKACQUIREDLINES);
    EXPECT_EQ(
        q(QStringLiteral("SELECT rowid||':'||quote(aline_id) FROM lines WHERE rowid IN (1,2,3,7,8) ORDER BY "
                         "rowid")),
        QStringLiteral("1:1\n2:2\n3:NULL\n7:6\n8:2"));
    EXPECT_EQ(cell(*window, "2", LC_ALINE_ID), QStringLiteral("2"));
    EXPECT_EQ(cell(*window, "2", LC_ALINE), QStringLiteral("L-02"));
    EXPECT_EQ(cell(*window, "7", LC_ALINE), QStringLiteral("O'Brien-7"));
    const QString report = reportText(QStringLiteral("paplink_"));
    EXPECT_TRUE(report.contains(QStringLiteral("L-02 linked to L-02\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("O'Brien-7 linked to O'Brien-7\nNumber of linked lines: 2\n")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("L-03 linked")));
}

TEST_P(TableLinesEdit, ALinkRunCancelledAfterTheFirstLineSaysHowFarItGot) {
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (2,'L-02'),(3,'L-03'),(6,'O''Brien-7')"));
    auto window = openWindow();
    const int listed = window->list()->GetItemCount();
    // With more than two rows the Cancel at step 2 really falls inside the run, and some lines are
    // left over to be reported.
    ASSERT_GT(listed, 2);
    m_ui.cancelProgressAtStep(2);
    window->runCommand(CTableLines::ID_EDIT_LINKACQUIREDLINES);
    const QString report = reportText(QStringLiteral("paplink_"));
    // Ten listed lines, for example, would give 1 looked up and 9 not reached. The total is taken
    // from the window, so the test does not depend on the number of lines in the fixture.
    EXPECT_TRUE(report.contains(QStringLiteral("Cancelled!\n\n1 of %1 lines looked up before the Cancel.\n"
                                               "Not reached (not looked up): %2 lines.\n\n")
                                    .arg(listed)
                                    .arg(listed - 1)))
        << report.toStdString();
}

TEST_P(TableLinesEdit, AfterLinkingTheSameLinesStaySelectedAndSetSelectedChangesOnlyThem) {
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (2,'L-02'),(3,'L-03'),(5,'L-05'),(9,'L-09')"));
    auto window = openWindow();
    // The test clicks with the mouse, so the window has to be visible for the headings and rows to
    // have real positions.
    window->show();
    CListCtrlEx& list = *window->list();
    // Sorted by the "aline" heading.
    const QRect heading(list.horizontalHeader()->sectionViewportPosition(LC_ALINE), 0,
                        list.columnWidth(LC_ALINE), list.horizontalHeader()->height());
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, heading.center());
    ASSERT_EQ(list.GetSortColumns(), std::vector<int>{LC_ALINE + 1});
    // L-10, L-01 and L-08 picked with the mouse, the first by a plain click.
    const std::pair<const char*, Qt::KeyboardModifiers> picks[] = {
        {"10", Qt::NoModifier}, {"1", Qt::ControlModifier}, {"8", Qt::ControlModifier}};
    for (const auto& [rowid, modifiers] : picks) {
        const QModelIndex index =
            list.model()->index(displayRow(*window, QString::fromLatin1(rowid)), LC_LINE);
        // A row outside the viewport has no place that can be clicked, so it is scrolled into view
        // before its rectangle is asked for.
        list.scrollTo(index);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualRect(index).center());
    }
    // Gives the selection as line names, because row numbers change with each new sort and could
    // match by chance.
    const auto selectedLines = [&list] {
        QStringList names;
        for (const int row : list.GetSelectedRows())
            names.append(list.GetCellText(row, LC_LINE));
        names.sort();
        return names;
    };
    ASSERT_EQ(selectedLines(), (QStringList{"L-01", "L-08", "L-10"}));

    // Four lines take an acquired line and move in the sort.
    window->runCommand(CTableLines::ID_EDIT_LINKACQUIREDLINES);
    ASSERT_EQ(q(QStringLiteral("SELECT group_concat(rowid) FROM lines WHERE aline_id IN (2,3,5,9)")),
              QStringLiteral("2,3,5,8,9"));
    // The list is in the new order, with the largest acquired name at the bottom. Rows have moved,
    // so a selection kept by row number would now mark other lines.
    EXPECT_EQ(list.GetCellText(list.GetItemCount() - 1, LC_ALINE), QStringLiteral("L-09"));
    EXPECT_EQ(selectedLines(), (QStringList{"L-01", "L-08", "L-10"}));
    EXPECT_EQ(list.GetCellText(list.currentIndex().row(), LC_LINE), QStringLiteral("L-08"));

    m_ui.onModal<CSelectOne>([](CSelectOne& pick) {
        // An empty pick clears the client. No other line has an empty client here, so the query
        // below lists exactly the lines the command touched: the three that were picked with the
        // mouse.
        pick.m_rowid.clear();
        pick.m_value.clear();
        return int(platform::IDOK);
    });
    ASSERT_TRUE(window->runCommand(CTableLines::ID_SET_CLIENT));
    EXPECT_EQ(q(QStringLiteral("SELECT group_concat(rowid) FROM lines WHERE client_id=''")),
              QStringLiteral("1,8,10"));
    EXPECT_EQ(selectedLines(), (QStringList{"L-01", "L-08", "L-10"}));
}

TEST_P(TableLinesEdit, LinkOverAnEmptyListReportsZeroAndAFailureRollsBack) {
    exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (2,'L-02'),(3,'L-03')"));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF aline_id ON lines WHEN old.rowid=3 BEGIN "
                        "SELECT RAISE(ABORT,'link refused'); END"));
    auto window = openWindow();
    m_ui.expectMessage(QStringLiteral("link refused"));
    window->runCommand(CTableLines::ID_EDIT_LINKACQUIREDLINES);
    EXPECT_EQ(q(QStringLiteral("SELECT quote(aline_id) FROM lines WHERE rowid=2")), QStringLiteral("NULL"));
    EXPECT_TRUE(cell(*window, "2", LC_ALINE_ID).isEmpty());
    // After a failure no report is opened, as it would speak of links that were rolled back.
    EXPECT_TRUE(m_ui.startedPrograms().empty());

    window->ApplyFixedFilter(lines::LinesFilter::inLineName(QStringLiteral("nothing")));
    // reportText accepts only one file with the prefix, so anything the failed run may have left
    // is removed before the next report is made.
    for (const QString& stale : QDir(m_dir.path()).entryList({QStringLiteral("paplink_*")}))
        QFile::remove(m_dir.file(stale));
    window->runCommand(CTableLines::ID_EDIT_LINKACQUIREDLINES);
    const QString report = reportText(QStringLiteral("paplink_"));
    // With no line listed the command still writes its report and gives the number as 0.
    EXPECT_TRUE(report.endsWith(QStringLiteral("Number of linked lines: 0\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("linked to")));
}

TEST_P(TableLinesEdit, LinkLooksAtEachLineAgainAndLeavesWhatAnotherCopyChanged) {
    CSqliteDB other(QString::fromLatin1(GetParam()));
    other.m_countsOwnCommits = false; // another program, in a process of its own
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    // This connection keeps m_countsOwnCommits at its default, so its changes count as the
    // program's own. That is the only difference between the two connections, and the two results
    // expected for each case rest on it.
    CSqliteDB own(QString::fromLatin1(GetParam())); // another window of this program
    ASSERT_EQ(own.Open(m_app->m_seismicDatabase, QString()), 0);
    const struct {
        const char* name;
        const char* other; // the other copy's step between the listing and the command
        const char* stored;
        const char* reported; // besides O'Brien-7's link
        const char* shown;    // line 2's acquired line cell afterwards
        // The same step made by another window of the program: the window has taken it up before the
        // command, so nothing is left, and nobody blamed.
        const char* ownReported;
    } cases[] = {
        {"a link the other copy made is not overwritten", "UPDATE lines SET aline_id=6 WHERE rowid=2", "2:6",
         "L-02 not linked: another program linked it to O'Brien-7 (6)\n", "6", ""},
        {"a line the other copy deleted is not counted", "DELETE FROM lines WHERE rowid=2", "",
         "L-02 not linked: deleted by another program\n", "", ""},
        {"a line the other copy renamed is not linked", "UPDATE lines SET line='L-02b' WHERE rowid=2",
         "2:NULL", "L-02 not linked: renamed to L-02b by another program\n", "", ""},
        {"an acquired line the other copy deleted is not linked to", "DELETE FROM alines WHERE rowid=2",
         "2:NULL", "", "", ""},
    };
    for (const auto& c : cases)
        for (const bool byOwn : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byOwn ? ", by another window" : ", by another copy"));
            exec(QStringLiteral(
                "INSERT OR REPLACE INTO alines (xid,line) VALUES (2,'L-02'),(6,'O''Brien-7')"));
            exec(QStringLiteral(
                "INSERT OR REPLACE INTO lines (xid,line,year,project_id) VALUES (2,'L-02',2018,'')"));
            exec(QStringLiteral("UPDATE lines SET aline_id=NULL WHERE rowid=7"));
            for (const QString& stale : QDir(m_dir.path()).entryList({QStringLiteral("paplink_*")}))
                QFile::remove(m_dir.file(stale));
            auto window = openWindow();
            support::execOrFail(byOwn ? own : other, QString::fromLatin1(c.other));
            window->runCommand(CTableLines::ID_EDIT_LINKACQUIREDLINES);
            EXPECT_EQ(q(QStringLiteral("SELECT rowid||':'||quote(aline_id) FROM lines WHERE rowid=2")),
                      QString::fromLatin1(c.stored));
            EXPECT_EQ(q(QStringLiteral("SELECT aline_id FROM lines WHERE rowid=7")), QStringLiteral("6"));
            const QString report = reportText(QStringLiteral("paplink_"));
            // The expected note stands between the link of O'Brien-7 and the count. Where it is
            // empty the two must follow each other directly, which proves that nothing was
            // reported about L-02. The count stays 1, for O'Brien-7 only.
            EXPECT_TRUE(
                report.contains(QStringLiteral("O'Brien-7 linked to O'Brien-7\n%1Number of linked lines: 1\n")
                                    .arg(QString::fromLatin1(byOwn ? c.ownReported : c.reported))))
                << report.toStdString();
            if (*c.stored) {
                EXPECT_EQ(cell(*window, "2", LC_ALINE_ID), QString::fromLatin1(c.shown));
            }
        }
    other.Close();
    own.Close();
}

TEST_P(TableLinesEdit, CountryAndClientFollowTheProject) {
    exec(QStringLiteral("UPDATE projects SET country_id=2, client_id=2 WHERE rowid=1"));
    exec(QStringLiteral("UPDATE projects SET country_id='', client_id=1 WHERE rowid=2"));
    auto window = openWindow();
    const QStringList before = rowOf(*window, QStringLiteral("1"));
    m_ui.expectMessage(
        QStringLiteral("country and client of lines are set\nto the contry and client of their project"));
    window->runCommand(CTableLines::ID_EDIT_SETCOUNTRYCLIENT);
    EXPECT_EQ(
        q(QStringLiteral("SELECT rowid||':'||quote(country_id)||','||client_id FROM lines WHERE rowid IN "
                         "(1,5,9) ORDER BY rowid")),
        QStringLiteral("1:2,2\n5:'',1\n9:'',1"));
    // The database has changed, but the row in the open window is expected to be as it was before
    // the command.
    EXPECT_EQ(rowOf(*window, QStringLiteral("1")), before);
}

INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesEdit);

// Only blanks part the words here: the row of B has a tab and the row of C has a third word, so
// neither is an entry. Both count as rows, as does the empty one, which makes 5. The last row
// counts without a line end.
TEST(YearFileRows, TwoBlankSeparatedWordsOnly) {
    const lines::YearFile file = lines::parseYearFile("A  2001\r\nB\t2002\r\n\r\nC 2003 x\r\nD 2004");
    ASSERT_EQ(file.entries.size(), 2u);
    EXPECT_EQ(file.entries[0], (std::pair<QString, QString>{"A", "2001"}));
    EXPECT_EQ(file.entries[1], (std::pair<QString, QString>{"D", "2004"}));
    EXPECT_EQ(file.rowCount, 5);
    // The year may have blanks around it and a minus sign, but nothing may follow the digits, and
    // a text without digits gives no year. No range is applied, as -12 is taken.
    EXPECT_EQ(lines::parseYear(QStringLiteral(" -12 ")), -12);
    EXPECT_FALSE(lines::parseYear(QStringLiteral("12a")));
    EXPECT_FALSE(lines::parseYear(QString()));
}
