// The projects window's Update when the editor wrote into the project row itself (the 2D editor's client
// and country pickers, the other-type editor's OK): that write is part of the person's edit, whatever the
// row held before ('' or NULL), so nothing is refused that no other program changed; a real change by
// another program is still refused, naming only its column; on both libraries.
#include "ProjectsFixture.h"

#include "controls/SelectOne.h"
#include "db/RowEdit.h"
#include "projects/EditProject2D.h"
#include "projects/EditProjectOther.h"
#include "projects/ProjectEditors.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <functional>

using projects::ProjectEditors;
using projectstest::ProjectsTest;

namespace {

class ProjectOwnWritesTest : public ProjectsTest {
protected:
    void SetUp() override {
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        ProjectEditors::provide(QLatin1Char('2'), projects::RunEditProject2D, true);
        ProjectEditors::provideOther(projects::RunEditProjectOther);
        m_other = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
        m_other->m_countsOwnCommits = false; // another copy of the program
        ASSERT_EQ(m_other->Open(m_app->m_seismicDatabase, QString()), 0);
        exec(QStringLiteral("CREATE TABLE writes (n INT)"));
        exec(QStringLiteral("CREATE TRIGGER count_writes AFTER UPDATE ON projects BEGIN INSERT INTO writes "
                            "VALUES (1); END"));
    }
    void TearDown() override {
        ProjectEditors::reset();
        if (m_other) m_other->Close();
        ProjectsTest::TearDown();
    }
    QString q(const QString& sql) { return projectstest::dump(db(), sql); }
    void other(const QString& sql) { support::execOrFail(*m_other, sql); }

    // Update on the project of rowid, with the editor run by edit.
    template <typename Editor> void update(const QString& rowid, std::function<void(Editor&)> edit) {
        auto window = openWindow();
        window->list()->clearSelection();
        window->list()->SetItemSelected(displayRow(*window, rowid), true);
        exec(QStringLiteral("DELETE FROM writes"));
        m_ui.onModal<Editor>([&](Editor& dlg) {
            edit(dlg);
            return dlg.result();
        });
        window->OnUpdate();
    }
    void pick(const char* caption, const char* name, const char* rowid) {
        m_ui.onModal<CSelectOne>([=](CSelectOne& picker) {
            EXPECT_EQ(picker.m_caption, QString::fromLatin1(caption));
            picker.m_value = QString::fromUtf8(name);
            picker.m_rowid = QString::fromLatin1(rowid);
            return int(platform::IDOK);
        });
    }
    static void rename(QWidget* box, const char* name) {
        qobject_cast<QLineEdit*>(box)->setText(QString::fromUtf8(name));
    }

    std::unique_ptr<CSqliteDB> m_other;
};

} // namespace

TEST_P(ProjectOwnWritesTest, APickedClientAndANewNameAreBothStoredWhateverTheRowHeldBefore) {
    // Project 1 is of the 2D kind, project 6 of another kind.
    for (const char* missing : {"''", "NULL"}) {
        for (const char* rowid : {"1", "6"}) {
            SCOPED_TRACE(std::string(rowid) + " without client: " + missing);
            exec(QStringLiteral("UPDATE projects SET client_id=%1 WHERE rowid=%2")
                     .arg(QLatin1String(missing), QLatin1String(rowid)));
            if (QLatin1String(rowid) == QLatin1String("1")) {
                update<CEditProject2D>(QString::fromLatin1(rowid), [&](CEditProject2D& dlg) {
                    pick("Select client!", "OMV", "2");
                    dlg.OnPickClient();
                    rename(dlg.control(CEditProject2D::IDC_PROJECT), "Tisza 2D reprocessing");
                    dlg.OnOkButton();
                });
            } else {
                update<CEditProjectOther>(QString::fromLatin1(rowid), [&](CEditProjectOther& dlg) {
                    pick("Select client!", "OMV", "2");
                    dlg.OnClient();
                    rename(dlg.control(CEditProjectOther::IDC_PROJECT), "Tisza 2D reprocessing");
                    dlg.OnClickedOk();
                });
            }
            // No message: nothing was refused.
            EXPECT_EQ(q(QStringLiteral("SELECT project, client_id, typeof(client_id) FROM projects WHERE "
                                       "rowid=%1")
                            .arg(QLatin1String(rowid))),
                      QStringLiteral("Tisza 2D reprocessing|2|integer"));
        }
    }
    // The other-type editor wrote its row once; the window wrote nothing more over it.
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM writes")), QStringLiteral("1"));
}

TEST_P(ProjectOwnWritesTest, TheCountryPickerOnAnEmptyCountryStoresTheCountryWithItsProjection) {
    exec(QStringLiteral("UPDATE projects SET country_id='' WHERE rowid=1"));
    update<CEditProject2D>(QStringLiteral("1"), [&](CEditProject2D& dlg) {
        pick("Select country!", "Austria", "2");
        dlg.OnPickCountry();
        // The row holds the country with its projection at once.
        EXPECT_EQ(q(QStringLiteral("SELECT country_id, projection_id FROM projects WHERE rowid=1")),
                  QStringLiteral("2|2"));
        rename(dlg.control(CEditProject2D::IDC_PROJECT), "Pannon AT");
        dlg.OnOkButton();
    });
    EXPECT_EQ(q(QStringLiteral("SELECT project, country_id, projection_id FROM projects WHERE rowid=1")),
              QStringLiteral("Pannon AT|2|2"));
}

TEST_P(ProjectOwnWritesTest, ANameAnotherProgramChangedIsRefusedNamingOnlyTheName) {
    exec(QStringLiteral("UPDATE projects SET client_id='', country_id='' WHERE rowid=1"));
    db::RowEditOutcome theirs;
    theirs.otherColumns << QStringLiteral("project");
    theirs.otherValues.push_back(QStringLiteral("Theirs"));
    const std::vector<db::ColumnEdit> own = {
        {QStringLiteral("client_id"), QString(), QStringLiteral("2")},
        {QStringLiteral("country_id"), QString(), QStringLiteral("2")},
        {QStringLiteral("projection_id"), std::int64_t(1), QStringLiteral("2")}};
    const QString message = db::ChangedByAnotherUserMessage(QStringLiteral("Project Pannon"), theirs, own) +
                            QStringLiteral("\nNot written: project 'Mine'");
    EXPECT_FALSE(message.contains(QLatin1String("Nothing was written")));
    update<CEditProject2D>(QStringLiteral("1"), [&](CEditProject2D& dlg) {
        pick("Select client!", "OMV", "2");
        dlg.OnPickClient();
        pick("Select country!", "Austria", "2");
        dlg.OnPickCountry();
        rename(dlg.control(CEditProject2D::IDC_PROJECT), "Mine");
        other(QStringLiteral("UPDATE projects SET project='Theirs' WHERE rowid=1"));
        m_ui.expectMessage(message);
        dlg.OnOkButton();
    });
    // The picks are stored, the country with its projection; the name is the other program's.
    EXPECT_EQ(q(QStringLiteral("SELECT project, client_id, country_id, projection_id FROM projects WHERE "
                               "rowid=1")),
              QStringLiteral("Theirs|2|2|2"));
}

INSTANTIATE_ON_BOTH_LIBRARIES(ProjectOwnWritesTest);

TEST_P(ProjectOwnWritesTest, ACommentWithInvisibleCharactersIsNoEditAndAnotherProgramsCommentStays) {
    // A text box gives back a no-break space as a blank and a line separator as a line feed: the person
    // changed nothing. Project 1 opens in the 2D editor, project 6 in the other-type editor.
    const QString comment = QStringLiteral("2\u00A0km long\u2028second line");
    for (const char* rowid : {"1", "6"}) {
        SCOPED_TRACE(rowid);
        const bool twoD = QLatin1String(rowid) == QLatin1String("1");
        support::insertRow(db(), QStringLiteral("UPDATE projects SET comment=? WHERE rowid=?"),
                           {comment, QString::fromLatin1(rowid)});
        const QString storedSql =
            QStringLiteral("SELECT hex(comment) FROM projects WHERE rowid=%1").arg(QLatin1String(rowid));
        const QString stored = q(storedSql);
        const auto pressOk = [twoD](QDialog& dlg, int times) {
            for (int i = 0; i < times; ++i) {
                if (twoD)
                    static_cast<CEditProject2D&>(dlg).OnOkButton();
                else
                    static_cast<CEditProjectOther&>(dlg).OnClickedOk();
            }
        };
        // OK without an edit writes nothing.
        const auto run = [&](const std::function<void(QDialog&)>& edit) {
            if (twoD)
                update<CEditProject2D>(QString::fromLatin1(rowid), [&](CEditProject2D& d) { edit(d); });
            else
                update<CEditProjectOther>(QString::fromLatin1(rowid), [&](CEditProjectOther& d) { edit(d); });
        };
        run([&](QDialog& dlg) { pressOk(dlg, 1); });
        EXPECT_EQ(q(QStringLiteral("SELECT count() FROM writes")), QStringLiteral("0"));
        EXPECT_EQ(q(storedSql), stored);
        // Another program's comment, written while the editor is open, survives two OKs: no field is
        // named as changed by both.
        run([&](QDialog& dlg) {
            other(QStringLiteral("UPDATE projects SET comment='theirs' WHERE rowid=%1")
                      .arg(QLatin1String(rowid)));
            exec(QStringLiteral("DELETE FROM writes"));
            pressOk(dlg, 2);
        });
        EXPECT_EQ(q(QStringLiteral("SELECT count() FROM writes")), QStringLiteral("0"));
        EXPECT_EQ(q(QStringLiteral("SELECT comment FROM projects WHERE rowid=%1").arg(QLatin1String(rowid))),
                  QStringLiteral("theirs"));
    }
}

TEST_P(ProjectOwnWritesTest, The2DEditorStoresTheProjectionItShowsForAProjectWithoutOne) {
    // Project 1 is of Hungary, whose only projection is EOV (1).
    exec(QStringLiteral("UPDATE projects SET projection_id=NULL WHERE rowid=1"));
    QString shown;
    update<CEditProject2D>(QStringLiteral("1"), [&](CEditProject2D& dlg) {
        shown = dlg.projectionCombo()->currentText() + QLatin1Char('=') +
                dlg.projectionCombo()->currentData().toString();
        dlg.OnOkButton();
    });
    EXPECT_EQ(shown, QStringLiteral("EOV=1"));
    EXPECT_EQ(q(QStringLiteral("SELECT projection_id FROM projects WHERE rowid=1")), QStringLiteral("1"));
}

TEST_P(ProjectOwnWritesTest, ADefaultProjectionIsNoEditAndGivesWayToAnotherProgramsProjection) {
    // A project of Hungary stored without a projection gets Hungary's first (EOV, 1) from its editor; another
    // program stores 2 meanwhile. Project 1 opens in the 2D editor, project 6 in the other-type editor.
    for (const char* rowid : {"1", "6"}) {
        SCOPED_TRACE(rowid);
        exec(QStringLiteral("UPDATE projects SET projection_id=NULL WHERE rowid=%1")
                 .arg(QLatin1String(rowid)));
        const QString theirs =
            QStringLiteral("UPDATE projects SET projection_id=2 WHERE rowid=%1").arg(QLatin1String(rowid));
        if (QLatin1String(rowid) == QLatin1String("1")) {
            update<CEditProject2D>(QStringLiteral("1"), [&](CEditProject2D& dlg) {
                EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
                other(theirs);
                rename(dlg.control(CEditProject2D::IDC_PROJECT), "Renamed");
                dlg.OnOkButton();
            });
        } else {
            update<CEditProjectOther>(QStringLiteral("6"), [&](CEditProjectOther& dlg) {
                other(theirs);
                rename(dlg.control(CEditProjectOther::IDC_PROJECT), "Renamed");
                dlg.OnClickedOk();
            });
        }
        // No message: nothing the person did not touch is named; the rename is stored, their projection kept.
        EXPECT_EQ(q(QStringLiteral("SELECT project, projection_id FROM projects WHERE rowid=%1")
                        .arg(QLatin1String(rowid))),
                  QStringLiteral("Renamed|2"));
    }
}

TEST_P(ProjectOwnWritesTest, AUserWithoutTheEditRightWritesNothingOnOk) {
    // The editors still show Hungary's first projection for a project stored without one.
    m_app->m_mayEdit = 0;
    for (const char* rowid : {"1", "6"}) {
        SCOPED_TRACE(rowid);
        exec(QStringLiteral("UPDATE projects SET projection_id=NULL WHERE rowid=%1")
                 .arg(QLatin1String(rowid)));
        if (QLatin1String(rowid) == QLatin1String("1")) {
            update<CEditProject2D>(QStringLiteral("1"), [&](CEditProject2D& dlg) {
                EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
                dlg.OnOkButton();
            });
        } else {
            update<CEditProjectOther>(QStringLiteral("6"),
                                      [&](CEditProjectOther& dlg) { dlg.OnClickedOk(); });
        }
        EXPECT_EQ(q(QStringLiteral("SELECT count() FROM writes")), QStringLiteral("0"));
        EXPECT_EQ(q(QStringLiteral("SELECT quote(projection_id) FROM projects WHERE rowid=%1")
                        .arg(QLatin1String(rowid))),
                  QStringLiteral("NULL"));
    }
}
