#pragma once

#include "ProjectsFixture.h"

#include "app/Windows.h"
#include "projects/EditProject3D.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace projectstest {

// The 3D editor on Zala (3): a grid at the origin with inlines running north and xlines east, 25 m
// apart, and the closed outline (0,0),(0,100),(100,100),(100,0),(0,0); Somogy 3D (11) has neither.
class Project3DToolsTest : public ProjectsTest {
protected:
    void SetUp() override {
        ProjectsTest::SetUp();
        if (HasFatalFailure()) return;
        exec(QStringLiteral("UPDATE grids3d SET origoeast=0, origonorth=0, il_easting=0, xl_easting=1570796, "
                            "il_binsize=2500, xl_binsize=2500, projection_id=1 WHERE project_id=3"));
        exec(QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) VALUES (3,0,0),(3,0,100),"
                            "(3,100,100),(3,100,0),(3,0,0)"));
    }
    void TearDown() override {
        projects::ProjectEditors::reset();
        app::Windows::reset();
        ProjectsTest::TearDown();
    }

    QString q(const QString& sql) { return dump(db(), sql); }
    QString vertices(const char* project = "3") {
        return q(QStringLiteral("SELECT inline, xline FROM poligons3d WHERE project_id=%1 ORDER BY rowid")
                     .arg(QLatin1String(project)))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    projects::ProjectFields fieldsOf(const char* rowid) {
        auto window = openWindow();
        projects::ProjectFields f;
        for (int r = 0; r < window->list()->GetItemCount(); ++r)
            if (window->list()->GetCellText(r, projects::PC_ROWID) == QLatin1String(rowid))
                f = window->LoadRowFields(r);
        return f;
    }
    std::unique_ptr<CEditProject3D> openEditor(const char* rowid = "3") {
        auto dlg = std::make_unique<CEditProject3D>(app());
        dlg->setFields(fieldsOf(rowid));
        dlg->OnInitDialog();
        return dlg;
    }
    static QStringList column(const CListCtrlEx& list, int c) {
        QStringList cells;
        for (int r = 0; r < list.GetItemCount(); ++r)
            cells.append(list.GetCellText(r, c));
        return cells;
    }
    static QStringList ranges(const CEditProject3D& dlg) {
        return {
            dlg.controlText(CEditProject3D::IDC_MIN_INLINE), dlg.controlText(CEditProject3D::IDC_MAX_INLINE),
            dlg.controlText(CEditProject3D::IDC_MIN_XLINE), dlg.controlText(CEditProject3D::IDC_MAX_XLINE)};
    }

    // A file of the temporary folder with the given bytes.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The files of the working directory matching pattern.
    QStringList listings(const QString& pattern) const {
        return QDir(m_dir.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    // The one listing matching pattern, CR LF made "\n", with the listing date, the version and the
    // database line masked.
    QString listingText(const QString& pattern) {
        const QStringList names = listings(pattern);
        EXPECT_EQ(names.size(), 1) << pattern.toStdString();
        if (names.size() != 1) return QString();
        QStringList lines =
            QString::fromUtf8(fileBytes(QDir(m_dir.path()).filePath(names[0]))).split(QStringLiteral("\r\n"));
        for (QString& line : lines) {
            if (line.contains(QLatin1String("Listing date:")))
                line = QStringLiteral("<listing date>");
            else if (line.contains(QLatin1String("zelmor v.")))
                line = QStringLiteral("<version>");
            else if (line.contains(app().m_seismicDatabase))
                line = QStringLiteral("<database>");
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Whether the text editor was started on the listing matching pattern.
    bool shown(const QString& pattern) {
        const QStringList names = listings(pattern);
        if (names.size() != 1) return false;
        const QString path = QDir(m_dir.path()).filePath(names[0]);
        for (const auto& [program, arguments] : m_ui.startedPrograms())
            if (arguments == QStringList{path}) return true;
        return false;
    }

    // The masked header of a listing with a title.
    static QString header(const QString& title) {
        // Right-aligned in 40 + half its length characters.
        return QString(40 + title.size() / 2 - title.size(), QLatin1Char(' ')) + title +
               QStringLiteral("\n<listing date>\n<version>\n<database>\n\n\n");
    }

    static QString golden(const char* name) {
        return QString::fromUtf8(
            fileBytes(QDir(QStringLiteral(ZELMOR_PROJECTS_TEST_DATA)).filePath(QString::fromLatin1(name))));
    }
};

} // namespace projectstest
