/*
 * Runs the naturalia listing of the projects window on chosen rows and compares the text it writes
 * with stored listings or expected lines. The window's row selection decides what is listed, so
 * each window test sets it first and then goes through runListing, which finds the new file,
 * checks that a program was started on it and masks what changes between runs. The last test
 * checks on its own how a type code is sorted into a kind.
 */
#include "ProjectsFixture.h"

#include "projects/ProjectsNaturalia.h"

#include <QDir>

using projectstest::ProjectsTest;

namespace {

class NaturaliaTest : public ProjectsTest {
protected:
    // Runs "Projects naturalia" and gives the listing it wrote, with the lines that change from run to run
    // (listing date, version, database path) masked.
    QString runListing(CTableProjects& window) {
        // The new listing is found as the difference between two directory readings, so the
        // changing part of its name need not be known.
        const QStringList before = QDir(m_dir.path()).entryList({QStringLiteral("projects_naturalia_*.txt")});
        window.ListNaturalia();
        const QStringList after = QDir(m_dir.path()).entryList({QStringLiteral("projects_naturalia_*.txt")});
        EXPECT_EQ(after.size(), before.size() + 1);
        QString name;
        for (const QString& file : after)
            if (!before.contains(file)) name = file;
        const QString path = QDir(m_dir.path()).filePath(name);
        EXPECT_FALSE(m_ui.startedPrograms().empty());
        if (!m_ui.startedPrograms().empty()) {
            // The last program started must get the listing's full path as its one argument.
            EXPECT_EQ(m_ui.startedPrograms().back().second, QStringList{path});
        }
        // Split and joined on the same CR LF, so a line that ended in a bare LF would still show
        // up as a difference.
        QStringList lines = QString::fromUtf8(projectstest::fileBytes(path)).split(QStringLiteral("\r\n"));
        for (QString& line : lines) {
            if (line.contains(QLatin1String("Listing date:")))
                line = QStringLiteral("<listing date>");
            else if (line.contains(QLatin1String("zelmor v.")))
                line = QStringLiteral("<version>");
            else if (line.contains(app().m_seismicDatabase))
                line = QStringLiteral("<database>");
        }
        return lines.join(QStringLiteral("\r\n"));
    }

    // The stored text is compared unmasked, so it has to hold the placeholders such as <version>
    // itself.
    static QString golden(const char* name) {
        return QString::fromUtf8(projectstest::fileBytes(
            QDir(QStringLiteral(ZELMOR_PROJECTS_TEST_DATA)).filePath(QString::fromLatin1(name))));
    }
};

TEST_P(NaturaliaTest, EveryListedProjectIsWrittenByKindWhenNothingIsSelected) {
    auto window = openWindow();
    window->list()->clearSelection();
    const QString listing = runListing(*window);
    EXPECT_EQ(listing, golden("naturalia_all.txt"));
    // Every row stays selected.
    EXPECT_EQ(window->list()->GetSelectedCount(), 11);
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_P(NaturaliaTest, WithoutA2DProjectThereAreNo2DHeadingsAndNoBlanksBeforeThe3DFigures) {
    auto window = openWindow();
    window->list()->clearSelection();
    // Rows are picked by rowid through displayRow, so the test does not depend on the list's
    // order.
    for (const char* rowid : {"3", "5", "6"})
        window->list()->SetItemSelected(displayRow(*window, QString::fromLatin1(rowid)), true);
    const QString listing = runListing(*window);
    EXPECT_EQ(listing, golden("naturalia_no2d.txt"));
    EXPECT_EQ(window->list()->GetSelectedCount(), 3);
}

TEST_P(NaturaliaTest, AFailingGridQueryEndsThe3DLinesWithoutFigures) {
    auto window = openWindow();
    window->list()->clearSelection();
    for (const char* rowid : {"3", "11", "5"})
        window->list()->SetItemSelected(displayRow(*window, QString::fromLatin1(rowid)), true);
    // Dropped after the window has opened, so that the failure falls on the listing's own query.
    // Two messages are expected, as many as there are 3D projects selected.
    exec(QStringLiteral("DROP TABLE grids3d"));
    m_ui.expectMessage(QStringLiteral("no such table: grids3d"));
    m_ui.expectMessage(QStringLiteral("no such table: grids3d"));
    const QStringList lines = runListing(*window).split(QStringLiteral("\r\n"));
    int heading = -1;
    for (int i = 0; i < lines.size() && heading < 0; ++i)
        if (lines[i].contains(QLatin1String("trcs/record"))) heading = i;
    EXPECT_FALSE(lines[heading].contains(QLatin1String("#oflines")));
    ASSERT_GE(heading, 0);
    // Numbering restarts at 1 for each kind, and the lines without figures keep their closing
    // blank.
    EXPECT_EQ(lines.mid(heading + 1, 7),
              QStringList({"", "  1. Zala       3  103 Hungary 2015.02.01 2015.09.30 ",
                           "  2. Somogy 3D  3  111 Hungary 2014.01.01 2015.12.31 ", "",
                           "  1. VSP-1      V  105 Austria 2016.01.10 2016.02.10 ", "", ""}));
}

// Only the first character counts: X3 is KindOther although it contains a 3, and so is an empty
// code.
TEST(NaturaliaFigures, KindsComeFromTheFirstCharacterOfTheTypeCode) {
    using projects::ProjectsNaturalia;
    EXPECT_EQ(ProjectsNaturalia::kindOf(QStringLiteral("2R")), ProjectsNaturalia::Kind2D);
    EXPECT_EQ(ProjectsNaturalia::kindOf(QStringLiteral("3")), ProjectsNaturalia::Kind3D);
    EXPECT_EQ(ProjectsNaturalia::kindOf(QStringLiteral("X3")), ProjectsNaturalia::KindOther);
    EXPECT_EQ(ProjectsNaturalia::kindOf(QStringLiteral("V")), ProjectsNaturalia::KindVSP);
    EXPECT_EQ(ProjectsNaturalia::kindOf(QString()), ProjectsNaturalia::KindOther);
}

INSTANTIATE_ON_BOTH_LIBRARIES(NaturaliaTest);

} // namespace
