// Edits of acquired 2D lines and 3D acquisition projects while another program changes, holds or deletes
// the row: only the fields the person changed are written, a refusal keeps the editor open with the typed
// values, a row deleted elsewhere leaves the grid, and the grid shows what the file holds; on real files of
// both SQLite libraries in separated and united mode.
#include "AcquisitionTestSupport.h"

#include "acquisition/EditSPS2D.h"
#include "acquisition/EditSPS3D.h"
#include "acquisition/Sps2DListing.h"
#include "acquisition/Sps3DListing.h"
#include "acquisition/TableSPS3D.h"
#include "db/RowEdit.h"
#include "sps/EditSwath.h"
#include "support/LockWait.h"
#include "support/RealModalLoop.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

using namespace acquisition;
using platform::IDCANCEL;
using platform::IDOK;

namespace {

// Which window and editor a case runs through.
enum class Kind { Aline, Project3D };

// Each test works through the program's own windows on m_app while m_other, a second connection to
// the same main file, plays the other program. update() does the common part: it opens the table
// window, selects row 1, starts Update and hands the editor to the test. The tests differ in when
// the other program acts: before the editor opens, while it is open, or holding a write
// transaction as OK is pressed.
class AcquiredEditsTest : public acqtest::AcqAppTest {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
    void SetUp() override {
        acqtest::AcqAppTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure()) return;
        if (!separated()) {
            ASSERT_EQ(
                m_app->OpenSps3DDatabase(m_dir.file(QStringLiteral("sps3D.db")), db::SpsOpening::Create), 1);
        }
        // The rows are found later by rowid, for which the xid given here serves. Alpha's comment
        // 'a', year 2001 and country 1 are the starting values the tests compare with.
        exec(
            QStringLiteral("INSERT INTO aprojects3D (xid,project,country_id,contractor_id,projection_id,year,"
                           "comment) VALUES (1,'Alpha',1,1,1,2001,'a'),(2,'Beta',2,2,3,2002,'')"));
        // The second connection uses the same SQLite library as the test parameter names. It is
        // opened last because it needs the path of the main file from m_app.
        m_other = std::make_unique<CSqliteDB>(QString::fromLatin1(std::get<0>(GetParam())));
        m_other->m_countsOwnCommits = false; // another copy of the program
        ASSERT_EQ(m_other->Open(m_app->m_seismicDatabase, QString()), 0);
    }
    void TearDown() override {
        // m_other is null when SetUp stopped early. It is closed before the base teardown, so that
        // the second connection no longer has the file open by then.
        if (m_other) m_other->Close();
        acqtest::AcqAppTest::TearDown();
    }
    // Another program's statement on the main file.
    void other(const QString& sql) { support::execOrFail(*m_other, sql); }

    static QString table(Kind kind) {
        return kind == Kind::Aline ? QStringLiteral("alines") : QStringLiteral("aprojects3D");
    }
    static QString nameColumn(Kind kind) {
        return kind == Kind::Aline ? QStringLiteral("line") : QStringLiteral("project");
    }
    // The comment row 1 has at first.
    static QString comment0(Kind kind) {
        // The values row 1 starts with: 'a' is inserted by SetUp, and "first" is what the alines
        // row already holds. Change them together with the data.
        return kind == Kind::Aline ? QStringLiteral("first") : QStringLiteral("a");
    }
    // The subject as the program's messages name it, with the starting name of row 1. An expected
    // message built from it fits while the row still has that name, so a test that renames the row
    // first cannot use it.
    static QString what(Kind kind) {
        return kind == Kind::Aline ? QStringLiteral("Acquired line PL-1")
                                   : QStringLiteral("3D acquisition project Alpha");
    }

    // Opens the window of kind on its row 1 and runs Update; inEditor gets the open editor's name and
    // comment boxes and its OK, and gives the editor's end code. Afterwards the grid's name and comment
    // of row 1 (empty list when the row is not listed).
    QStringList update(Kind kind,
                       const std::function<int(QLineEdit& name, const std::function<void(QString)>& comment,
                                               const std::function<void()>& ok,
                                               const std::function<QStringList()>& grid)>& inEditor,
                       const std::function<void()>& afterFill = {}) {
        if (kind == Kind::Aline) {
            auto w = openWindow();
            // This runs after the window has filled its grid and before Update, so a change made
            // here is one the grid does not know about yet.
            if (afterFill) afterFill();
            selectOnly(*w, {"1"});
            // Looks the row up by its rowid at each call rather than keeping an index, because a
            // refresh after a refusal or a deletion can move the row or drop it.
            auto grid = [&w] {
                const int r = rowOf(*w, QStringLiteral("1"));
                return r < 0 ? QStringList()
                             : QStringList{w->list()->GetCellText(r, AC_LINE),
                                           w->list()->GetCellText(r, AC_COMMENT)};
            };
            // The handler has to be set before OnUpdate, which opens the editor and does not
            // return until it ends. Inside the handler ok() may be called more than once, as an
            // editor whose write was refused stays open; the value returned is the editor's end
            // code.
            m_ui.onModal<CEditSPS2D>([&](CEditSPS2D& dlg) {
                auto comment = [&dlg](const QString& text) {
                    dlg.edit(CEditSPS2D::IDC_COMMENT)->setText(text);
                };
                return inEditor(
                    *dlg.edit(CEditSPS2D::IDC_LINE), comment, [&dlg] { dlg.OnOK(); }, grid);
            });
            w->OnUpdate();
            // Read after the editor has ended, so the result is what the grid shows once Update
            // has finished, not what it showed while the editor was open.
            return grid();
        }
        auto w = std::make_unique<CTableSPS3D>(app());
        w->OnInitDialog();
        if (afterFill) afterFill();
        // Column 0 holds the rowid as text, so the row is found again even after its name has
        // changed.
        auto rowOf3 = [&w] {
            for (int r = 0; r < w->list()->GetItemCount(); ++r)
                if (w->list()->GetCellText(r, 0) == QStringLiteral("1")) return r;
            return -1;
        };
        w->list()->clearSelection();
        w->list()->SetItemSelected(rowOf3(), true);
        auto grid = [&] {
            const int r = rowOf3();
            return r < 0 ? QStringList()
                         : QStringList{w->list()->GetCellText(r, PC_PROJECT),
                                       w->list()->GetCellText(r, PC_COMMENT)};
        };
        // The same contract as for lines, except that the comment box here is a multi-line text
        // box and is filled with setPlainText.
        m_ui.onModal<CEditSPS3D>([&](CEditSPS3D& dlg) {
            auto comment = [&dlg](const QString& text) { dlg.commentEdit()->setPlainText(text); };
            return inEditor(
                *dlg.edit(CEditSPS3D::IDC_PROJECT), comment, [&dlg] { dlg.OnOK(); }, grid);
        });
        w->OnUpdate();
        return grid();
    }

    // The other program's connection, null until SetUp has got as far as opening it.
    std::unique_ptr<CSqliteDB> m_other;
};

} // namespace

// The other program changes name, comment and year between the filling of the grid and the opening
// of the editor. The person then changes the name alone, so "theirs" and 2005 must survive the OK.
// A write of the values the grid was filled with would bring back the old comment and year.
TEST_P(AcquiredEditsTest, AnEditWritesOnlyTheFieldThePersonChangedOverAnotherUsersChanges) {
    for (const Kind kind : {Kind::Aline, Kind::Project3D}) {
        SCOPED_TRACE(table(kind).toStdString());
        const QStringList grid = update(
            kind,
            [](QLineEdit& name, const auto&, const auto& ok, const auto&) {
                // The editor shows what the other program stored after the grid was filled.
                EXPECT_EQ(name.text(), QStringLiteral("N"));
                name.setText(QStringLiteral("Renamed"));
                ok();
                return int(IDOK);
            },
            [&] {
                // Name, comment and year are changed at once, so the checks cover the field the
                // person edits, one shown in the grid and one that the grid values returned here
                // do not include.
                other(QStringLiteral("UPDATE %1 SET %2='N', comment='theirs', year=2005 WHERE rowid=1")
                          .arg(table(kind), nameColumn(kind)));
            });
        // "Renamed" is the person's, "theirs" and 2005 are the other program's, and country 1 was
        // touched by neither.
        EXPECT_EQ(query(QStringLiteral("SELECT %1,comment,year,country_id FROM %2 WHERE rowid=1")
                            .arg(nameColumn(kind), table(kind))),
                  QStringLiteral("Renamed|theirs|2005|1"));
        EXPECT_EQ(grid, QStringList({QStringLiteral("Renamed"), QStringLiteral("theirs")}));
    }
}

// Here the change comes while the editor is open, and in the very field the person typed in. The
// first OK writes nothing and says what the field holds now; the second OK, given after that
// message, stores the person's value.
TEST_P(AcquiredEditsTest, AnotherUsersChangeOfTheSameFieldIsSaidAndASecondOkWritesOverIt) {
    for (const Kind kind : {Kind::Aline, Kind::Project3D}) {
        SCOPED_TRACE(table(kind).toStdString());
        const QStringList grid =
            update(kind, [&](QLineEdit&, const auto& comment, const auto& ok, const auto& shown) {
                // It must run inside the handler: made before the editor opened, the change would
                // be read as the starting value and there would be no conflict to report.
                other(QStringLiteral("UPDATE %1 SET comment='theirs' WHERE rowid=1").arg(table(kind)));
                comment(QStringLiteral("mine"));
                // The expected text comes from the program's own message function, fed with the
                // one column changed and its new value, so a change of wording does not break the
                // test.
                db::RowEditOutcome changed;
                changed.otherColumns << QStringLiteral("comment");
                changed.otherValues.push_back(QStringLiteral("theirs"));
                m_ui.expectMessage(db::ChangedByAnotherUserMessage(what(kind), changed));
                ok();
                // After the first OK both the file and the grid behind the still open editor hold
                // "theirs": the refusal also brought the grid up to date.
                EXPECT_EQ(query(QStringLiteral("SELECT comment FROM %1 WHERE rowid=1").arg(table(kind))),
                          QStringLiteral("theirs"));
                EXPECT_EQ(shown().value(1), QStringLiteral("theirs"));
                // The same typed "mine" goes in now, without the comment being set again, which
                // shows that the editor kept it.
                ok();
                return int(IDOK);
            });
        EXPECT_EQ(query(QStringLiteral("SELECT comment FROM %1 WHERE rowid=1").arg(table(kind))),
                  QStringLiteral("mine"));
        EXPECT_EQ(grid.value(1), QStringLiteral("mine"));
        exec(QStringLiteral("UPDATE %1 SET comment='%2' WHERE rowid=1").arg(table(kind), comment0(kind)));
    }
}

// Two ways for an OK to fail. With the file held, the edit is refused and can be repeated in the
// same editor; with the row deleted, there is nothing left to write and the row goes from the
// grid.
TEST_P(AcquiredEditsTest, ARefusedEditKeepsTheTypedValuesAndARowDeletedElsewhereLeavesTheGrid) {
    struct Case {
        Kind kind;
        bool deleted;
    };
    // The held cases come first because a deleted case removes row 1 of its table, and a later
    // case on the same table would have no row to edit.
    const Case cases[] = {
        {Kind::Aline, false}, {Kind::Project3D, false}, {Kind::Aline, true}, {Kind::Project3D, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(table(c.kind).toStdString() + (c.deleted ? " deleted" : " held"));
        const QStringList grid =
            update(c.kind, [&](QLineEdit& name, const auto& comment, const auto& ok, const auto& shown) {
                comment(QStringLiteral("mine"));
                if (c.deleted) {
                    // The deletion happens with the editor open and a comment typed, so it is the
                    // write at OK that finds the row gone.
                    other(QStringLiteral("DELETE FROM %1 WHERE rowid=1").arg(table(c.kind)));
                    m_ui.expectMessage(db::DeletedByAnotherUserMessage(what(c.kind)));
                    ok();
                    return int(IDOK);
                }
                // Another program holds a write transaction: refused, the editor stays open with the
                // typed comment, the grid shows the file; once it lets go, OK writes.
                other(QStringLiteral("BEGIN IMMEDIATE"));
                // This change stays uncommitted and is rolled back below. The grid must not show
                // it, and the year read at the end must not be 1990.
                other(QStringLiteral("UPDATE %1 SET year=1990 WHERE rowid=1").arg(table(c.kind)));
                // The refusal names the file another program holds (here another connection of this process).
                m_ui.expectMessage(QStringLiteral("BEGIN IMMEDIATE\nAnother program is holding %1.\ndatabase is "
                                                  "locked\nNot written: comment 'mine'")
                                       .arg(m_other->m_fileName));
                ok();
                // The name box was not touched, so name.text() is the stored name. Beside it the
                // grid must show the comment from the file, not the typed "mine".
                EXPECT_EQ(shown(), QStringList({name.text(), comment0(c.kind)}));
                // Ends the other transaction and with it the lock. The next OK then succeeds with
                // the comment typed before, and no further message is expected.
                other(QStringLiteral("ROLLBACK"));
                ok();
                return int(IDOK);
            });
        if (c.deleted) {
            // An empty list is what update() returns when row 1 is no longer listed.
            EXPECT_TRUE(grid.isEmpty());
        } else {
            EXPECT_EQ(grid.value(1), QStringLiteral("mine"));
            // Each year is the one the row started with, 1998 for the line and 2001 for the
            // project, since the 1990 was rolled back.
            EXPECT_EQ(query(QStringLiteral("SELECT comment,year FROM %1 WHERE rowid=1").arg(table(c.kind))),
                      c.kind == Kind::Aline ? QStringLiteral("mine|1998") : QStringLiteral("mine|2001"));
            exec(QStringLiteral("UPDATE %1 SET comment='%2' WHERE rowid=1")
                     .arg(table(c.kind), comment0(c.kind)));
        }
    }
}

// Goes through one swath three times in the project editor: changed elsewhere before its editor
// opens, held by another program at the write, and deleted elsewhere. The parts build on each
// other, as the later ones expect the name S1b and the comment "theirs" left by the first.
TEST_P(AcquiredEditsTest, ASwathEditWritesOnlyItsChangedFieldAndARefusalShowsTheFile) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath,comment) VALUES (11,1,'S1','a')"));
    CEditSPS3D dlg(app());
    // The project editor is used here without its table window, so the row and name that Update
    // would have handed over are set by hand, before OnInitDialog fills the swath list.
    dlg.m_rowid = QStringLiteral("1");
    dlg.m_project = QStringLiteral("Alpha");
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.list()->GetItemCount(), 1);
    dlg.list()->SetItemSelected(0, true);
    // The list was filled with comment 'a' before this. That the swath editor below opens with
    // "theirs" shows that the row is read again from the file.
    other(QStringLiteral("UPDATE swathes SET comment='theirs' WHERE rowid=11"));
    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        EXPECT_EQ(d.m_comment, QStringLiteral("theirs"));
        // The handler sets the member directly and returns IDOK, as if the name had been typed;
        // the comment is left as it was read, so it does not count as a change.
        d.m_swathName = QStringLiteral("S1b");
        return int(IDOK);
    });
    dlg.OnEditSwath();
    EXPECT_EQ(query(QStringLiteral("SELECT swath,comment FROM swathes WHERE rowid=11")),
              QStringLiteral("S1b|theirs"));
    // The list gets the row as the file has it after the write, including the comment the person
    // did not touch.
    EXPECT_EQ(dlg.list()->GetCellText(0, CEditSPS3D::SW_COMMENT), QStringLiteral("theirs"));

    // From here until ROLLBACK the other connection holds the write lock. Reading still works, so
    // the swath editor opens, and it is the write after its OK that is refused.
    other(QStringLiteral("BEGIN IMMEDIATE"));
    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        d.m_comment = QStringLiteral("mine");
        return int(IDOK);
    });
    m_ui.expectMessage(
        QStringLiteral("BEGIN IMMEDIATE\nAnother program is holding %1.\ndatabase is locked\nNot written: comment 'mine'")
            .arg(m_other->m_fileName));
    dlg.OnEditSwath();
    // The transaction has to end before the deletion below; otherwise that DELETE would be part of
    // it and stay uncommitted.
    other(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(dlg.list()->GetCellText(0, CEditSPS3D::SW_COMMENT), QStringLiteral("theirs"));

    // Deleted by another program: said when the editor would open, and the list shows what is left.
    other(QStringLiteral("DELETE FROM swathes WHERE rowid=11"));
    // No editor handler is set this time: the message is expected in place of the editor. It names
    // S1b, the name stored by the first part.
    m_ui.expectMessage(db::DeletedByAnotherUserMessage(QStringLiteral("Swath S1b")));
    dlg.OnEditSwath();
    EXPECT_EQ(dlg.list()->GetItemCount(), 0);
}

TEST_P(AcquiredEditsTest, TheProjectionShownForARowStoredWithoutOneIsADefaultAndAChoiceIsAnEdit) {
    // Row 1 of Hungary stored without a projection shows EOV (1), Hungary's first. Left so, it is stored
    // only where the row still holds none, another program's HD72 (2) stored meanwhile staying unnamed;
    // chosen in the combo (HD72, then EOV again) it is the person's edit, stored, or named over theirs.
    enum class Act { Leave, RenameOverTheirs, PickAgain, PickAgainOverTheirs };
    struct Case {
        Act act;
        // True where OK must be answered by the message that projection_id is now 2, with nothing
        // written.
        bool named;
        const char* stored; // projection_id afterwards
    };
    // Leave stores the default 1 over NULL. RenameOverTheirs keeps their 2, as the person made no
    // choice there. PickAgain stores 1 as an edit. PickAgainOverTheirs sets the chosen 1 against
    // their 2, so it is named and 2 stays.
    const Case cases[] = {{Act::Leave, false, "1"},
                          {Act::RenameOverTheirs, false, "2"},
                          {Act::PickAgain, false, "1"},
                          {Act::PickAgainOverTheirs, true, "2"}};
    for (const Kind kind : {Kind::Aline, Kind::Project3D}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(table(kind).toStdString() + " case " + std::to_string(int(c.act)));
            // Each case needs a row without a projection, and the case before has left 1 or 2 in
            // it.
            exec(QStringLiteral("UPDATE %1 SET projection_id=NULL WHERE rowid=1").arg(table(kind)));
            const QString name0 =
                query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=1").arg(nameColumn(kind), table(kind)));
            const bool theirs = c.act == Act::RenameOverTheirs || c.act == Act::PickAgainOverTheirs;
            update(kind, [&](QLineEdit& name, const auto&, const auto& ok, const auto&) {
                // The combo is found by its control number as object name, starting from the
                // window of the name box. One number serves for both kinds of editor.
                auto* combo =
                    name.window()->findChild<QComboBox*>(QString::number(CEditSPS2D::IDC_PROJECTION));
                EXPECT_NE(combo, nullptr);
                // ASSERT cannot be used in a lambda that returns a value, so a missing combo is
                // reported by EXPECT and the editor is cancelled.
                if (!combo) return int(IDCANCEL);
                // The row holds NULL here, so the EOV shown is the editor's default and not a
                // stored value.
                EXPECT_EQ(combo->currentText(), QStringLiteral("EOV"));
                if (theirs)
                    other(QStringLiteral("UPDATE %1 SET projection_id=2 WHERE rowid=1").arg(table(kind)));
                if (c.act == Act::RenameOverTheirs) name.setText(QStringLiteral("Renamed"));
                if (c.act == Act::PickAgain || c.act == Act::PickAgainOverTheirs)
                    for (const char* entry : {"HD72", "EOV"}) {
                        const int index = combo->findText(QString::fromLatin1(entry));
                        combo->setCurrentIndex(index);
                        // Qt sends activated for a choice by the user, not for setCurrentIndex, so
                        // it is emitted by hand. The combo ends on EOV, where it began; comparing
                        // the text before and after could not tell this choice from none.
                        emit combo->activated(index);
                    }
                if (c.named) m_ui.expectMessage(QStringLiteral("projection_id is now 2"));
                ok();
                m_ui.verify();
                // In the named case the OK was refused and the editor is still open, so it ends
                // with Cancel and their 2 remains.
                return int(c.named ? IDCANCEL : IDOK);
            });
            EXPECT_EQ(query(QStringLiteral("SELECT %1, projection_id FROM %2 WHERE rowid=1")
                                .arg(nameColumn(kind), table(kind))),
                      (c.act == Act::RenameOverTheirs ? QStringLiteral("Renamed") : name0) +
                          QLatin1Char('|') + QString::fromLatin1(c.stored));
            // Puts the name back after the rename case, so that the next case starts from the same
            // row.
            exec(QStringLiteral("UPDATE %1 SET %2='%3' WHERE rowid=1")
                     .arg(table(kind), nameColumn(kind), name0));
        }
    }
}

// The other tests call the editor's handler directly; here the windows run one inside the other in
// a real modal loop. The aim is that ending the editor, by OK or by Cancel, does not end the
// table's own loop as well.
TEST_P(AcquiredEditsTest, UnderTheRealLoopThe3DProjectsTableRunsOnAfterItsEditor) {
    auto w = std::make_unique<CTableSPS3D>(app());
    w->OnInitDialog();
    // Selects by the rowid in column 0, because by the second use the project is called "Alpha 2".
    const auto selectAlpha = [&w] {
        w->list()->clearSelection();
        for (int r = 0; r < w->list()->GetItemCount(); ++r)
            if (w->list()->GetCellText(r, 0) == QStringLiteral("1")) w->list()->SetItemSelected(r, true);
    };
    // Each step names the window it waits for, so the order of the steps is itself a check: a
    // table that closed along with its editor would leave the next step without its window.
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    // Opened, OK, opened again, Cancel, then the table closed.
    loop.step(QStringLiteral("edit Alpha"), Loop::is(w.get()),
              [&](QWidget*) {
                  selectAlpha();
                  // OnUpdate stays in the editor's own loop, so the next step runs while this call
                  // has not yet returned.
                  w->OnUpdate();
              })
        .step(QStringLiteral("rename it and OK"), Loop::ofClass<CEditSPS3D>(),
              [](QWidget* active) {
                  auto* editor = dynamic_cast<CEditSPS3D*>(active);
                  editor->edit(CEditSPS3D::IDC_PROJECT)->setText(QStringLiteral("Alpha 2"));
                  editor->OnOK();
              })
        .step(QStringLiteral("edit it again"), Loop::is(w.get()),
              [&](QWidget*) {
                  // The first editor has ended by now, and the table must still be on screen and
                  // able to open another.
                  EXPECT_TRUE(w->isVisible());
                  selectAlpha();
                  w->OnUpdate();
              })
        .step(QStringLiteral("Cancel in the editor"), Loop::ofClass<CEditSPS3D>(),
              [](QWidget* active) { qobject_cast<QDialog*>(active)->reject(); })
        .step(QStringLiteral("close the table"), Loop::is(w.get()), [&](QWidget*) { w->reject(); });
    // IDCANCEL comes from the reject() of the last step, so the table ended there and not earlier
    // with the editor's OK.
    EXPECT_EQ(loop.run(*w), IDCANCEL);
    // The rename came from the first editor's OK; the Cancel in the second one has not undone it.
    EXPECT_EQ(query(QStringLiteral("SELECT project FROM aprojects3D WHERE rowid=1")),
              QStringLiteral("Alpha 2"));
}

INSTANTIATE_ACQ_ON_BOTH_LIBRARIES(AcquiredEditsTest);
