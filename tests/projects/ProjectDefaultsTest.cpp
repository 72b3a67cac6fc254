// The projection the 2D, 3D and other-type project editors show for a project stored without one (the
// country's first, EOV): a default, stored where the row still holds none, giving way unnamed to a
// projection another program stored meanwhile; the same projection chosen in the combo is the person's edit,
// stored, and named as a conflict over another program's value. A 3D project and its grid end with one
// projection. On both libraries.
#include "ProjectsFixture.h"

#include "projects/EditProject2D.h"
#include "projects/EditProject3D.h"
#include "projects/EditProjectOther.h"
#include "projects/Registration.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

using projectstest::ProjectsTest;

namespace {

class ProjectDefaultsTest : public ProjectsTest {
public:
    void SetUp() override {
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        projects::registerProjects();
        // Hungary's second projection, so that the person has a choice.
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (3,1,'HD72')"));
        ASSERT_EQ(app().LoadLookupCaches(), 1);
        m_other = std::make_unique<CSqliteDB>(QString::fromLatin1(GetParam()));
        ASSERT_EQ(m_other->Open(m_app->m_seismicDatabase, QString()), 0);
    }
    void TearDown() override {
        if (m_other) m_other->Close();
        projects::ProjectEditors::reset();
        ProjectsTest::TearDown();
    }

    QString q(const QString& sql) { return projectstest::dump(db(), sql); }
    void other(const QString& sql) { support::execOrFail(*m_other, sql); }

    // The projects window's Update on the project of rowid, with the editor run by edit.
    template <typename Editor> void update(const char* rowid, const std::function<void(Editor&)>& edit) {
        auto window = openWindow();
        window->list()->clearSelection();
        window->list()->SetItemSelected(displayRow(*window, QString::fromLatin1(rowid)), true);
        m_ui.onModal<Editor>([&](Editor& dlg) {
            edit(dlg);
            return dlg.result();
        });
        window->OnUpdate();
    }

    std::unique_ptr<CSqliteDB> m_other;
};

// What the person does in the editor before OK, with another program on the file.
enum class Act {
    Leave,              // nothing: OK with the default shown
    RenameOverTheirs,   // another program stores GK (2) meanwhile; the person renames the project
    PickAgain,          // HD72 chosen, then EOV again
    PickAgainOverTheirs // another program stores GK meanwhile; the person chooses EOV again
};

// An editor: the project it opens on, and how the person acts in it and presses OK (no combo: no choice).
struct Editor {
    const char* name;
    const char* rowid;
    bool picks;
    std::function<void(ProjectDefaultsTest&, const std::function<void(QWidget*, QComboBox*)>&)> run;
};

void choose(QComboBox& combo, const char* text) {
    const int index = combo.findText(QString::fromLatin1(text));
    ASSERT_GE(index, 0) << text;
    combo.setCurrentIndex(index);
    emit combo.activated(index);
}

} // namespace

TEST_P(ProjectDefaultsTest, EveryEditorStoresItsDefaultOnlyWhereEmptyAndAChoiceAlways) {
    const Editor editors[] = {
        {"2D", "1", true,
         [](ProjectDefaultsTest& t, const auto& act) {
             t.update<CEditProject2D>("1", [&](CEditProject2D& dlg) {
                 act(dlg.control(CEditProject2D::IDC_PROJECT), dlg.projectionCombo());
                 dlg.OnOkButton();
             });
         }},
        {"3D", "3", true,
         [](ProjectDefaultsTest& t, const auto& act) {
             t.update<CEditProject3D>("3", [&](CEditProject3D& dlg) {
                 act(dlg.control(CEditProject3D::IDC_PROJECT), dlg.projectionCombo());
                 dlg.OnOkButton();
             });
         }},
        {"other", "6", false,
         [](ProjectDefaultsTest& t, const auto& act) {
             t.update<CEditProjectOther>("6", [&](CEditProjectOther& dlg) {
                 act(dlg.control(CEditProjectOther::IDC_PROJECT), nullptr);
                 dlg.OnClickedOk();
             });
         }},
    };
    struct Case {
        Act act;
        const char* message; // part of the one message OK gives, or none
        const char* stored;  // the project's name and projection_id afterwards ('=' for its own name)
    };
    const Case cases[] = {
        {Act::Leave, nullptr, "=|1"},
        {Act::RenameOverTheirs, nullptr, "Renamed|2"},
        {Act::PickAgain, nullptr, "=|1"},
        {Act::PickAgainOverTheirs, "projection_id is now 2", "=|2"},
    };
    for (const Editor& editor : editors) {
        for (const Case& c : cases) {
            // An editor without a projection combo offers no choice.
            if (!editor.picks && (c.act == Act::PickAgain || c.act == Act::PickAgainOverTheirs)) continue;
            SCOPED_TRACE(std::string(editor.name) + " case " + std::to_string(int(c.act)));
            const QString rowid = QString::fromLatin1(editor.rowid);
            exec(QStringLiteral("UPDATE projects SET projection_id=NULL WHERE rowid=%1").arg(rowid));
            exec(QStringLiteral("UPDATE grids3d SET projection_id=NULL"));
            const QString name = q(QStringLiteral("SELECT project FROM projects WHERE rowid=%1").arg(rowid));
            const QString theirs =
                QStringLiteral("UPDATE projects SET projection_id=2 WHERE rowid=%1").arg(rowid);
            if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
            editor.run(*this, [&](QWidget* nameBox, QComboBox* combo) {
                if (combo) {
                    ASSERT_EQ(combo->currentText(), QStringLiteral("EOV"));
                }
                switch (c.act) {
                case Act::Leave:
                    break;
                case Act::RenameOverTheirs:
                    other(theirs);
                    qobject_cast<QLineEdit*>(nameBox)->setText(QStringLiteral("Renamed"));
                    break;
                case Act::PickAgainOverTheirs:
                case Act::PickAgain:
                    ASSERT_NE(combo, nullptr);
                    if (c.act == Act::PickAgainOverTheirs) other(theirs);
                    choose(*combo, "HD72");
                    choose(*combo, "EOV");
                    break;
                }
            });
            m_ui.verify();
            QString expected = QString::fromLatin1(c.stored);
            expected.replace(QStringLiteral("="), name);
            EXPECT_EQ(
                q(QStringLiteral("SELECT project, projection_id FROM projects WHERE rowid=%1").arg(rowid)),
                expected);
            exec(QStringLiteral("UPDATE projects SET project='%1' WHERE rowid=%2").arg(name, rowid));
        }
    }
}

TEST_P(ProjectDefaultsTest, AThreeDProjectAndItsGridEndWithOneProjection) {
    // Zala (3) stored without a projection; its grid with HD72 (3) or none; another program may store GK
    // (2) on the project while the editor is open. OK leaves project and grid with one projection: the
    // project's as another program stored it, else the grid's, else the country's first.
    struct Case {
        const char* grid;
        bool theirs;
        const char* shown;
        const char* stored; // project|grid
    };
    const Case cases[] = {
        {"NULL", false, "EOV", "1|1"},
        {"3", false, "HD72", "3|3"},
        {"NULL", true, "EOV", "2|2"},
        {"3", true, "HD72", "2|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grid) + (c.theirs ? " with another program's" : ""));
        exec(QStringLiteral("UPDATE projects SET projection_id=NULL WHERE rowid=3"));
        exec(QStringLiteral("UPDATE grids3d SET projection_id=%1 WHERE project_id=3")
                 .arg(QLatin1String(c.grid)));
        update<CEditProject3D>("3", [&](CEditProject3D& dlg) {
            EXPECT_EQ(dlg.projectionCombo()->currentText(), QString::fromLatin1(c.shown));
            if (c.theirs) other(QStringLiteral("UPDATE projects SET projection_id=2 WHERE rowid=3"));
            dlg.OnOkButton();
        });
        m_ui.verify();
        EXPECT_EQ(q(QStringLiteral("SELECT (SELECT projection_id FROM projects WHERE rowid=3) || '|' || "
                                   "(SELECT projection_id FROM grids3d WHERE project_id=3)")),
                  QString::fromLatin1(c.stored));
    }
}

INSTANTIATE_ON_BOTH_LIBRARIES(ProjectDefaultsTest);
