/*
 * Runs the editor's two report commands, project information and bin grid, and compares the
 * written text files with golden texts or with their endings. Answers to the modal dialogs are
 * queued before RunCommand, because the command opens those dialogs while it runs. The project
 * information asks for columns twice, first for the swathes and then for the poligon, so the order
 * of the queued choices decides which table is cancelled. A listing can exist on disk without
 * having been shown, so the two are checked separately.
 */
#include "Project3DToolsFixture.h"

#include "controls/ColumnsList.h"
#include "projects/EditMinMaxIlXl.h"

using projectstest::Project3DToolsTest;

namespace {

class EditProject3DListingsTest : public Project3DToolsTest {
protected:
    // The next column choice takes every column, or is cancelled.
    void chooseColumns(bool cancel = false) {
        m_ui.onModal<CColumnsList>([cancel](CColumnsList& d) {
            d.OnInitDialog();
            if (cancel) return int(platform::IDCANCEL);
            d.OnOK();
            return d.result();
        });
    }
};

TEST_P(EditProject3DListingsTest, ProjectInformationListsTheFieldsTheSwathesAndThePoligon) {
    // A client without a country: an empty pair of parentheses.
    exec(QStringLiteral("UPDATE clients SET country_id=NULL WHERE xid=2"));
    // The country is cleared straight in the database, so the caches are loaded again before the
    // editor opens; otherwise the listing could still use the old one.
    ASSERT_EQ(app().LoadLookupCaches(), 1);
    auto dlg = openEditor();
    dlg->m_comment = QStringLiteral("grid from the field crew");
    chooseColumns();
    chooseColumns();
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_LIST_PROJECT_INFO));
    EXPECT_EQ(listingText(QStringLiteral("Zala_*.txt")), golden("project3d_information.txt"));
    EXPECT_TRUE(shown(QStringLiteral("Zala_*.txt")));
    // Every row of both lists stays selected.
    EXPECT_EQ(dlg->swathList()->GetSelectedCount(), 3);
    EXPECT_EQ(dlg->poligonList()->GetSelectedCount(), 5);
}

TEST_P(EditProject3DListingsTest, ACancelledColumnChoiceClosesTheListingUnshown) {
    auto dlg = openEditor();
    chooseColumns(true);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_LIST_PROJECT_INFO));
    const QString text = listingText(QStringLiteral("Zala_*.txt"));
    // The heading is written before the choice is asked, so a cancel leaves it as the last text,
    // and the poligon part is not begun.
    EXPECT_TRUE(text.endsWith(QStringLiteral("swathes:\n\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("poligon:")));
    EXPECT_FALSE(shown(QStringLiteral("Zala_*.txt")));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    // The first file is removed so that the same pattern can match only the file of the second
    // run.
    for (const QString& name : listings(QStringLiteral("Zala_*.txt")))
        QFile::remove(QDir(m_dir.path()).filePath(name));

    // At the poligon's choice: the swathes are written, the listing is not shown.
    chooseColumns();
    chooseColumns(true);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_LIST_PROJECT_INFO));
    const QString second = listingText(QStringLiteral("Zala_*.txt"));
    EXPECT_TRUE(second.endsWith(QStringLiteral("poligon:\n\n"))) << second.toStdString();
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

TEST_P(EditProject3DListingsTest, AProjectWithoutSwathesOrPoligonIsListedWithoutTables) {
    // No column choice is queued: an empty list gets its heading and no question.
    auto dlg = openEditor("11");
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_LIST_PROJECT_INFO));
    const QString text = listingText(QStringLiteral("Somogy 3D_*.txt"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("swathes:\n\npoligon:\n\n"))) << text.toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Somogy 3D_*.txt")));
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_P(EditProject3DListingsTest, TheProcessingReportListsTheRectangleInBothDirections) {
    auto dlg = openEditor();
    m_ui.expectMessage(QStringLiteral("Do you want it overwrite?"), platform::IDYES);
    m_ui.onModal<CEditMinMaxIlXl>([](CEditMinMaxIlXl& d) {
        d.m_minInline = QStringLiteral("100");
        d.m_maxInline = QStringLiteral("200");
        d.m_minXline = QStringLiteral("10");
        d.m_maxXline = QStringLiteral("50");
        return int(platform::IDOK);
    });
    m_ui.expectMessage(QStringLiteral("5 point are inserted into poligon table"));
    // An assertion, since the report below would otherwise describe the old outline.
    ASSERT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
    // A turned grid away from the origin.
    dlg->m_origoEasting = QStringLiteral("650000.00");
    dlg->m_origoNorthing = QStringLiteral("120000.00");
    // The axes are a quarter turn apart: 2.094395 - 0.523599 = 1.570796, which is pi/2.
    dlg->m_ilAngle = QStringLiteral("0.523599");
    dlg->m_xlAngle = QStringLiteral("2.094395");
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_LIST_BIN_GRID));
    EXPECT_EQ(listingText(QStringLiteral("Zala bin grid information_*.txt")),
              golden("project3d_bin_grid.txt"));
    EXPECT_TRUE(shown(QStringLiteral("Zala bin grid information_*.txt")));
}

INSTANTIATE_ON_BOTH_LIBRARIES(EditProject3DListingsTest);

} // namespace
