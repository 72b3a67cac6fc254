/*
 * Drives the editor's poligon commands: reading from text and LIBRI GD files, building a rectangle
 * from ranges, deleting, and the listings that depend on the outline. A test queues dialog answers
 * and expected messages in m_ui, runs a command, then compares the stored vertices with what the
 * editor shows. The queueing comes first because the dialogs open inside RunCommand. Writers that
 * are refused or fail must leave the database and the editor as they were, so many checks compare
 * with the outline stored at the start. One test works on the range dialog alone, without an
 * editor.
 */
#include "Project3DToolsFixture.h"

#include "controls/SelectTxtFile.h"
#include "controls/inlineXline.h"
#include "projects/EditMinMaxIlXl.h"
#include "projects/Find3D.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

using projectstest::Project3DToolsTest;

namespace {

class EditProject3DPoligonTest : public Project3DToolsTest {
protected:
    // The next file chooser is answered with path after its caption and extension are checked.
    void chooseFile(const QString& caption, const char* extension, const QString& path) {
        // The arguments are captured by value because the handler runs later, inside RunCommand,
        // when this call has returned. Only the pointer of extension is copied, so it must point
        // to text that lives that long, such as a literal.
        m_ui.onModal<CSelectTxtFile>([caption, extension, path](CSelectTxtFile& d) {
            EXPECT_EQ(d.m_caption, caption);
            EXPECT_EQ(d.m_extension, QString::fromLatin1(extension));
            d.m_path = path;
            return int(platform::IDOK);
        });
    }
    // The texts are filled in even when answer is IDCANCEL, so a test can show that a cancelled
    // dialog's values are dropped. The handler keeps the bare pointers, so pass literals.
    void answerRanges(const char* minIl, const char* maxIl, const char* minXl, const char* maxXl,
                      int answer = platform::IDOK) {
        m_ui.onModal<CEditMinMaxIlXl>([=](CEditMinMaxIlXl& d) {
            d.m_minInline = QString::fromLatin1(minIl);
            d.m_maxInline = QString::fromLatin1(maxIl);
            d.m_minXline = QString::fromLatin1(minXl);
            d.m_maxXline = QString::fromLatin1(maxXl);
            return answer;
        });
    }
    // A grid field typed and taken into the editor's members.
    static void setGridText(CEditProject3D& dlg, int id, const char* text) {
        qobject_cast<QLineEdit*>(dlg.control(id))->setText(QString::fromLatin1(text));
        dlg.UpdateData(true);
    }
    // The popup is found by its position, index 5 in the menu bar, so adding or moving a menu
    // before it makes this look at another one.
    static bool spsPopupEnabled(const CEditProject3D& dlg) {
        return dlg.menuBar()->actions()[5]->isEnabled();
    }
    // Vertices are written as inline|xline and separated by blanks, in stored order. The outline
    // is a closed square: four corners and the first one again, which is why the list counts below
    // are 5.
    const QString kOld = QStringLiteral("0|0 0|100 100|100 100|0 0|0");
};

TEST_P(EditProject3DPoligonTest, ATextPoligonWithATabOrThreeColumnsIsRefusedAndTheOldOneStays) {
    auto dlg = openEditor();
    struct Case {
        const char* bytes;
        const char* message;
    };
    // Each first line is good and the second is bad, so a reader that stored vertices as it went
    // would leave 10|20 behind. A tab does not separate columns, so 10, tab, 20 counts as one. A
    // decimal comma makes the text no number, and the message names the file, the line and the
    // word.
    const Case cases[] = {{"10 20\r\n10\t20\r\n", "Number of columns is 1 instead of 2."},
                          {"10 20\n1 2 3\n", "Number of columns is 3 instead of 2."},
                          {"10 20\n1,5 2\n", "bad.txt\n2. line:\n1,5 2\n'1,5' is not a number"}};
    for (const Case& c : cases) {
        const QString path = writeFile(QStringLiteral("bad.txt"), c.bytes);
        chooseFile(QStringLiteral("Select poligon file for Zala 3D project!"), "txt", path);
        m_ui.expectMessage(QString::fromLatin1(c.message));
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_POLIGON_TEXT));
        m_ui.verify();
        // The message may begin with more text, such as the directory of the file, but nothing may
        // follow the expected part.
        EXPECT_TRUE(m_ui.messages().back().text.endsWith(QString::fromLatin1(c.message)));
        EXPECT_EQ(vertices(), kOld) << c.bytes;
        EXPECT_EQ(dlg->poligonList()->GetItemCount(), 5);
    }
    // A file of a header only gives no vertex: the old poligon stays.
    const QString header = writeFile(QStringLiteral("header.txt"), "Inline Xline\r\n");
    chooseFile(QStringLiteral("Select poligon file for Zala 3D project!"), "txt", header);
    // A first line that is not numeric is taken as a header and reported, not refused. The second
    // message then comes from the missing vertices, so the two are expected in this order.
    m_ui.expectMessage(header +
                       QStringLiteral(": its first line is a header, it was not read:\nInline Xline"));
    m_ui.expectMessage(QStringLiteral("No poligon points were read from %1.").arg(header));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_POLIGON_TEXT));
    EXPECT_EQ(vertices(), kOld);
}

TEST_P(EditProject3DPoligonTest, AGoodTextPoligonReplacesTheOldOneAndRefreshesTheEditor) {
    auto dlg = openEditor();
    // The empty line is skipped and extra blanks around and between the numbers are accepted, so
    // six lines give five vertices.
    const QString path =
        writeFile(QStringLiteral("good.txt"), "10 20\r\n\r\n  10   60 \r\n50 60\r\n50 20\r\n10 20\r\n");
    chooseFile(QStringLiteral("Select poligon file for Zala 3D project!"), "txt", path);
    m_ui.expectMessage(QStringLiteral("Poligon is read."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_POLIGON_TEXT));
    EXPECT_EQ(vertices(), QStringLiteral("10|20 10|60 50|60 50|20 10|20"));
    // Column 1 of the list holds the inlines; the xlines are in column 2.
    EXPECT_EQ(column(*dlg->poligonList(), 1), QStringList({"10", "10", "50", "50", "10"}));
    EXPECT_EQ(dlg->m_poligonCount, 5);
    EXPECT_EQ(ranges(*dlg), QStringList({"10", "50", "20", "60"}));
    // 40 x 40 bins of 25 m: 1 sqkm, 1600 bins, stored with the grid.
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_NKM), QStringLiteral("1"));
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_BINS), QStringLiteral("1600"));
    EXPECT_EQ(q(QStringLiteral("SELECT nkm, numberofbins FROM grids3d WHERE project_id=3")),
              QStringLiteral("1|1600"));

    // Cancel at the chooser changes nothing.
    m_ui.onModal<CSelectTxtFile>([](CSelectTxtFile&) { return int(platform::IDCANCEL); });
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_POLIGON_TEXT));
    EXPECT_EQ(vertices(), QStringLiteral("10|20 10|60 50|60 50|20 10|20"));
}

TEST_P(EditProject3DPoligonTest, AFailingInsertRollsTheWholeReadBack) {
    auto dlg = openEditor();
    // The trigger lets 10|20 in and stops at 50|60, so the failure comes after an insert has
    // succeeded and the rollback has something to undo.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON poligons3d WHEN new.inline = 50 BEGIN "
                        "SELECT raise(ABORT,'vertex refused'); END"));
    const QString path = writeFile(QStringLiteral("good.txt"), "10 20\n50 60\n");
    chooseFile(QStringLiteral("Select poligon file for Zala 3D project!"), "txt", path);
    m_ui.expectMessage(QStringLiteral("vertex refused"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_POLIGON_TEXT));
    EXPECT_EQ(vertices(), kOld);
    // No transaction is left open: a later statement is written at once.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    // The count has no project filter: 5 is the whole table, so a vertex left under another
    // project would show up too.
    EXPECT_EQ(projectstest::dump(db(), QStringLiteral("SELECT count() FROM poligons3d")),
              QStringLiteral("5"));
    const QString lgd = writeFile(QStringLiteral("p.lgd"), "* LIBRI GD\nX1,Y2\nX3,Y4\nX5,Y6\n");
    chooseFile(QStringLiteral("Select *.lgd text file containing poligon for project Zala"), "lgd", lgd);
    m_ui.expectMessage(QStringLiteral("3 points are inserted into poligon table"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GD));
    // A successful read after the failed one shows that the command can begin a new transaction.
    // The three points are stored as they stand in the card; no closing vertex is added.
    EXPECT_EQ(vertices(), QStringLiteral("1|2 3|4 5|6"));
}

TEST_P(EditProject3DPoligonTest, ALibriGdCardGivesItsPointsAndItsTextsStayData) {
    auto dlg = openEditor();
    // Five lines give three points: XAXIS4,YAXIS19 on the first line is not taken as a point, and
    // neither is X5, which has no Y. Leading tabs, trailing commas and both line end characters
    // are not part of the values.
    const QByteArray card = "* LIBRI GD  1\t\tXAXIS4,YAXIS19,\r\n\t\t\tX3042,Y1880,\r\n\t\t\tX5,\r\n"
                            "\t\t\tX2725,Y1215,\r\n\t\t\tX2595,Y1089,\r\n";
    chooseFile(QStringLiteral("Select *.lgd text file containing poligon for project Zala"), "lgd",
               writeFile(QStringLiteral("zala.lgd"), card));
    m_ui.expectMessage(QStringLiteral("3 points are inserted into poligon table"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GD));
    // The mask cuts the icon bits out of the message flags, so the buttons do not matter to the
    // comparison.
    EXPECT_EQ(m_ui.messages().back().flags & platform::MB_ICONMASK, unsigned(platform::MB_ICONINFORMATION));
    EXPECT_EQ(vertices(), QStringLiteral("3042|1880 2725|1215 2595|1089"));
    // SQLite's typeof gives the storage class of the value. Integers are needed here because a
    // number kept as text would compare and sort differently.
    EXPECT_EQ(q(QStringLiteral("SELECT typeof(inline), typeof(xline) FROM poligons3d WHERE project_id=3 "
                               "LIMIT 1")),
              QStringLiteral("integer|integer"));
    EXPECT_EQ(ranges(*dlg), QStringList({"2595", "3042", "1089", "1880"}));
    EXPECT_EQ(dlg->poligonList()->GetItemCount(), 3);

    // What stands between X and the comma becomes the inline, quote and statement included. It is
    // stored as text, while the 7 beside it becomes a number, and the unchanged count of projects
    // shows that the DELETE inside it was not run.
    const QByteArray hostile = "header\nX1'); DELETE FROM projects; --,Y7\n";
    chooseFile(QStringLiteral("Select *.lgd text file containing poligon for project Zala"), "lgd",
               writeFile(QStringLiteral("hostile.lgd"), hostile));
    // One vertex has no area.
    m_ui.expectMessage(QStringLiteral("A poligon hibás!"));
    // The complaint about the area comes first but does not undo the insert: the single vertex is
    // stored and reported.
    m_ui.expectMessage(QStringLiteral("1 points are inserted into poligon table"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GD));
    EXPECT_EQ(q(QStringLiteral("SELECT inline, typeof(inline), xline FROM poligons3d WHERE project_id=3")),
              QStringLiteral("1'); DELETE FROM projects; --|text|7"));
    EXPECT_EQ(q(QStringLiteral("SELECT count() FROM projects")), QStringLiteral("11"));
}

TEST_P(EditProject3DPoligonTest, ALibriGdCardWithoutAPointKeepsTheStoredPoligon) {
    auto dlg = openEditor();
    // Points separated by a blank, a header alone, nothing at all.
    const char* cards[] = {"* LIBRI GD  1\nX3042 Y1880\nX2725 Y1215\n", "* LIBRI GD  1\r\n", ""};
    for (const char* card : cards) {
        SCOPED_TRACE(card);
        const QString path = writeFile(QStringLiteral("empty.lgd"), card);
        chooseFile(QStringLiteral("Select *.lgd text file containing poligon for project Zala"), "lgd", path);
        m_ui.expectMessage(QStringLiteral("No poligon points were read from %1.").arg(path));
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GD));
        m_ui.verify();
        EXPECT_EQ(m_ui.messages().back().text,
                  QStringLiteral("No poligon points were read from %1.").arg(path));
        EXPECT_EQ(vertices(), kOld);
        EXPECT_EQ(dlg->poligonList()->GetItemCount(), 5);
    }
}

TEST_P(EditProject3DPoligonTest, TheRangesRectangleChecksItsTextsAndKeepsTheOldPoligonOnARefusal) {
    auto dlg = openEditor();
    // Cancel at the ranges: the old vertices stay.
    m_ui.expectMessage(QStringLiteral("Project already has poligon. Do you want it overwrite?"),
                       platform::IDYES);
    // The four numbers would make a valid rectangle, so only the cancel can keep them out of the
    // table.
    answerRanges("1", "2", "3", "4", platform::IDCANCEL);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
    EXPECT_EQ(vertices(), kOld);
    EXPECT_EQ(ranges(*dlg), QStringList({"0", "100", "0", "100"}));

    // No at the question: the dialog is not opened.
    m_ui.expectMessage(QStringLiteral("Do you want it overwrite?"), platform::IDNO);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));

    m_ui.expectMessage(QStringLiteral("Do you want it overwrite?"), platform::IDYES);
    // The inlines are in order and the xlines are equal: a range of a single line is refused just
    // like a reversed one.
    answerRanges("10", "20", "5", "5");
    m_ui.expectMessage(QStringLiteral("min value greater then or equel then max value!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
    EXPECT_EQ(vertices(), kOld);
    // The ranges shown stay those of the stored poligon.
    EXPECT_EQ(ranges(*dlg), QStringList({"0", "100", "0", "100"}));

    // A range that is not wholly a whole number is refused, named, and the old outline stays.
    const char* const refused[][5] = {
        {"10", "250.5", "1", "3", "inline range: '250.5' is not a whole number"},
        {"10", "250", "1", "3OO", "xline range: '3OO' is not a whole number"},
    };
    for (const auto& r : refused) {
        m_ui.expectMessage(QStringLiteral("Do you want it overwrite?"), platform::IDYES);
        answerRanges(r[0], r[1], r[2], r[3]);
        m_ui.expectMessage(QString::fromLatin1(r[4]));
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
        m_ui.verify();
        ASSERT_FALSE(m_ui.messages().empty());
        EXPECT_EQ(m_ui.messages().back().text, QString::fromLatin1(r[4]));
        EXPECT_EQ(vertices(), kOld);
    }

    m_ui.expectMessage(QStringLiteral("Do you want it overwrite?"), platform::IDYES);
    // An empty field has a message of its own and is not read as 0, which is a valid line number
    // in the stored outline.
    answerRanges("10", "20", "", "9");
    m_ui.expectMessage(QStringLiteral("Min-max values of inlines and xlines not defined!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
    EXPECT_EQ(vertices(), kOld);

    // The presets are the editor's ranges, those of the stored poligon.
    m_ui.expectMessage(QStringLiteral("Do you want it overwrite?"), platform::IDYES);
    m_ui.onModal<CEditMinMaxIlXl>([](CEditMinMaxIlXl& d) {
        EXPECT_EQ(QStringList({d.m_minInline, d.m_maxInline, d.m_minXline, d.m_maxXline}),
                  QStringList({"0", "100", "0", "100"}));
        d.m_minInline = QStringLiteral("10");
        // Blanks around the number are allowed: the value arrives as 20 in the vertices and in the
        // ranges below.
        d.m_maxInline = QStringLiteral(" 20 ");
        d.m_minXline = QStringLiteral("5");
        d.m_maxXline = QStringLiteral("9");
        return int(platform::IDOK);
    });
    m_ui.expectMessage(QStringLiteral("5 point are inserted into poligon table"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
    EXPECT_EQ(m_ui.messages().back().flags & platform::MB_ICONMASK, unsigned(platform::MB_ICONINFORMATION));
    // The rectangle starts at the two minimums, goes along the inlines first, then along the
    // xlines, and returns to its start: 10|5, 20|5, 20|9, 10|9, 10|5. Hence five points for four
    // corners.
    EXPECT_EQ(vertices(), QStringLiteral("10|5 20|5 20|9 10|9 10|5"));
    EXPECT_EQ(column(*dlg->poligonList(), 2), QStringList({"5", "5", "9", "9", "5"}));
    EXPECT_EQ(dlg->m_poligonCount, 5);
    EXPECT_EQ(ranges(*dlg), QStringList({"10", "20", "5", "9"}));

    // A project without vertices is not asked.
    auto empty = openEditor("11");
    // Only the dialog is answered; with no vertex to overwrite, the question is left out.
    answerRanges("1", "3", "1", "3");
    m_ui.expectMessage(QStringLiteral("5 point are inserted into poligon table"));
    EXPECT_TRUE(empty->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
    EXPECT_EQ(vertices("11"), QStringLiteral("1|1 3|1 3|3 1|3 1|1"));
}

// A range the command refuses leaves the editor on the stored poligon: every later answer is the one of
// before (the nearest inline and xline of a point, the points checked against the ranges, the bin grid
// listing, the ranges, the area and the bins).
TEST_P(EditProject3DPoligonTest, ARefusedRangeLeavesEveryLaterAnswerAsItWas) {
    auto dlg = openEditor();
    const QStringList patterns = {QStringLiteral("Zala ilxlnumberofapoint_*.txt"),
                                  QStringLiteral("Zala ilxl coordinates_*.txt"),
                                  QStringLiteral("Zala bin grid information_*.txt")};
    // Collects what the editor derives from the outline into one list, so two moments can be
    // compared with a single check. The listing files are deleted after they are read, because the
    // patterns would otherwise match those of earlier calls as well.
    const auto answers = [&] {
        // Inline 50 lies 1250 m north; 3000 m east is beyond xline 100, the last of the outline.
        m_ui.onModal<CFind3D>([](CFind3D& d) {
            d.m_easting = QStringLiteral("3000");
            d.m_northing = QStringLiteral("1250");
            return int(platform::IDOK);
        });
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_ILXL_OF_POINT));
        m_ui.onModal<CinlineXline>([](CinlineXline& d) {
            // Xline 80 lies inside the stored range 0 to 100 but outside the refused ranges used
            // below. If 40 to 60 stayed in the editor, this point would be reported as out of the
            // poligon instead of being listed.
            d.m_p1Inline = 50;
            d.m_p1Crossline = 80;
            return int(platform::IDOK);
        });
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_COORDINATES_OF_ILXL));
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_LIST_BIN_GRID));
        m_ui.verify();
        QStringList texts = ranges(*dlg);
        texts << dlg->controlText(CEditProject3D::IDC_NKM) << dlg->controlText(CEditProject3D::IDC_BINS)
              << QString::number(dlg->m_poligonCount);
        for (const QString& pattern : patterns) {
            texts << listingText(pattern);
            for (const QString& name : listings(pattern))
                QFile::remove(QDir(m_dir.path()).filePath(name));
        }
        return texts;
    };
    const QStringList before = answers();
    // The starting answer is pinned first, since two equal but wrong answers would pass the
    // comparisons below. With 25 m between xlines, 3000 m east would be xline 120; the search
    // stops at 100, which lies at 2500 m, and 500 m remain. Had the range 40 to 60 been kept, it
    // would stop at 60.
    ASSERT_TRUE(before.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("IL number   :   50 distance: 500.0 m\nXL number   :  100")))
        << before.join(QLatin1Char('\n')).toStdString();

    struct Case {
        const char* minIl;
        const char* maxIl;
        const char* minXl;
        const char* maxXl;
        const char* message;
    };
    // The first three are refused by the checks on the texts. The last one passes them and fails
    // in the database, which covers a refusal after the new ranges have been accepted.
    const Case cases[] = {{"0", "100", "50", "50", "min value greater then or equel then max value!"},
                          {"0", "100", "", "50", "Min-max values of inlines and xlines not defined!"},
                          {"0", "100", "0", "3OO", "xline range: '3OO' is not a whole number"},
                          {"0", "100", "40", "60", "vertex refused"}};
    // Only xline 60 is refused. The rectangle 0 to 100 by 40 to 60 begins with 0|40 and 100|40, so
    // two vertices go in before 100|60 fails and have to be rolled back.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON poligons3d WHEN new.xline = 60 BEGIN "
                        "SELECT raise(ABORT,'vertex refused'); END"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_ui.expectMessage(QStringLiteral("Do you want it overwrite?"), platform::IDYES);
        answerRanges(c.minIl, c.maxIl, c.minXl, c.maxXl);
        m_ui.expectMessage(QString::fromLatin1(c.message));
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
        m_ui.verify();
        EXPECT_EQ(vertices(), kOld);
        // Run in every pass, so a change left by one refusal is found at that case and cannot be
        // hidden by the next.
        EXPECT_EQ(answers(), before);
        // The next range dialog starts from the stored ranges.
        m_ui.expectMessage(QStringLiteral("Do you want it overwrite?"), platform::IDYES);
        // The presets are checked inside the handler, while the dialog is open; the cancel then
        // leaves the outline alone for the next case.
        m_ui.onModal<CEditMinMaxIlXl>([](CEditMinMaxIlXl& d) {
            EXPECT_EQ(QStringList({d.m_minInline, d.m_maxInline, d.m_minXline, d.m_maxXline}),
                      QStringList({"0", "100", "0", "100"}));
            return int(platform::IDCANCEL);
        });
        EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_POLIGON_FROM_RANGES));
        m_ui.verify();
    }

    // The other poligon tools refuse without a change as well: a file of three columns, a file whose
    // vertex the database refuses, a card without a point, and No at the delete.
    const QString text = QStringLiteral("Select poligon file for Zala 3D project!");
    chooseFile(text, "txt", writeFile(QStringLiteral("three.txt"), "10 20\n1 2 3\n"));
    m_ui.expectMessage(QStringLiteral("Number of columns is 3 instead of 2."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_POLIGON_TEXT));
    EXPECT_EQ(answers(), before);
    // The trigger above is still in place: 10|20 goes in and 10|60 is refused.
    chooseFile(text, "txt", writeFile(QStringLiteral("refused.txt"), "10 20\n10 60\n50 60\n10 20\n"));
    m_ui.expectMessage(QStringLiteral("vertex refused"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_POLIGON_TEXT));
    EXPECT_EQ(answers(), before);
    const QString card = writeFile(QStringLiteral("empty.lgd"), "* LIBRI GD  1\r\n");
    chooseFile(QStringLiteral("Select *.lgd text file containing poligon for project Zala"), "lgd", card);
    m_ui.expectMessage(QStringLiteral("No poligon points were read from %1.").arg(card));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_LIBRI_GD));
    EXPECT_EQ(answers(), before);
    m_ui.expectMessage(QStringLiteral("Do you reallay want to delete poligon?"), platform::IDNO);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_DELETE_POLIGON));
    EXPECT_EQ(answers(), before);
    EXPECT_EQ(vertices(), kOld);
}

TEST_P(EditProject3DPoligonTest, TheRangeDialogRefusesATypedRangeThatIsNoWholeNumber) {
    CEditMinMaxIlXl dlg;
    dlg.m_minInline = QStringLiteral("10");
    dlg.m_maxInline = QStringLiteral("20");
    dlg.m_minXline = QStringLiteral("1");
    dlg.m_maxXline = QStringLiteral("3");
    dlg.OnInitDialog();
    QLineEdit* max = dlg.edit(CEditMinMaxIlXl::IDC_MAX_XLINE);
    max->clear();
    // The text is typed as key presses, so whatever the field does with input has had its turn,
    // and the letters must still be caught by OnOK.
    QTest::keyClicks(max, QStringLiteral("3OO"));
    m_ui.expectMessage(QStringLiteral("xline range: '3OO' is not a whole number"));
    // The result is set to 0 so that a 0 after OnOK means the dialog did not accept; an accepted
    // one gives IDOK, as the second try on the same dialog shows.
    dlg.setResult(0);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);
    max->setText(QStringLiteral("300"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), int(platform::IDOK));
    EXPECT_EQ(dlg.m_maxXline, QStringLiteral("300"));
}

TEST_P(EditProject3DPoligonTest, DeletingEmptiesTheRangesAndTheListAndTheToolsThenRest) {
    auto dlg = openEditor();
    const QString nkm = dlg->controlText(CEditProject3D::IDC_NKM);
    // The whole grid row is kept for comparison, because deleting the vertices must not touch the
    // grid, nor the area shown with it.
    const QString grid = q(QStringLiteral("SELECT * FROM grids3d WHERE project_id=3"));
    m_ui.expectMessage(QStringLiteral("Do you reallay want to delete poligon?"), platform::IDNO);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_DELETE_POLIGON));
    EXPECT_EQ(vertices(), kOld);

    m_ui.expectMessage(QStringLiteral("Do you reallay want to delete poligon?"), platform::IDYES);
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_DELETE_POLIGON));
    EXPECT_EQ(vertices(), QString());
    // Without vertices the ranges are empty texts, not zeros, since 0 is a real inline and xline
    // number.
    EXPECT_EQ(ranges(*dlg), QStringList({"", "", "", ""}));
    EXPECT_EQ(dlg->poligonList()->GetItemCount(), 0);
    EXPECT_EQ(dlg->m_poligonCount, 0);
    EXPECT_EQ(dlg->controlText(CEditProject3D::IDC_NKM), nkm);
    EXPECT_EQ(q(QStringLiteral("SELECT * FROM grids3d WHERE project_id=3")), grid);
    EXPECT_EQ(dlg->m_gridDefined, 1);
    EXPECT_TRUE(spsPopupEnabled(*dlg));

    // The tools that need a vertex do nothing: no dialog, no listing.
    for (const int id : {CEditProject3D::ID_LIST_POLIGON, CEditProject3D::ID_COORDINATES_OF_ILXL,
                         CEditProject3D::ID_ILXL_OF_POINT, CEditProject3D::ID_LIST_BIN_GRID})
        dlg->RunCommand(id);
    // Not even a begun file may be there. That is stricter than a cancelled point search, which
    // leaves its unfinished listing on disk.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.txt")}).isEmpty());
    EXPECT_TRUE(m_ui.startedPrograms().empty());

    // Without the edit right the four writers do nothing.
    app().m_mayEdit = 0;
    for (const int id : {CEditProject3D::ID_READ_LIBRI_GD, CEditProject3D::ID_READ_POLIGON_TEXT,
                         CEditProject3D::ID_POLIGON_FROM_RANGES, CEditProject3D::ID_DELETE_POLIGON})
        dlg->RunCommand(id);
    // The two messages are the delete questions answered No and Yes above. The count has not
    // grown, so the four writers neither asked nor reported anything.
    EXPECT_EQ(m_ui.messages().size(), 2u);
}

TEST_P(EditProject3DPoligonTest, APoligonReadIntoAnEmptyProjectEnablesTheSpsPopupWithTheGrid) {
    auto dlg = openEditor("11");
    EXPECT_FALSE(spsPopupEnabled(*dlg));
    // The caption puts "3D project" after the project's name, and this name already ends in 3D,
    // hence the doubled word.
    chooseFile(QStringLiteral("Select poligon file for Somogy 3D 3D project!"), "txt",
               writeFile(QStringLiteral("p.txt"), "1 1\n1 5\n5 5\n1 1\n"));
    m_ui.expectMessage(QStringLiteral("Poligon is read."));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_READ_POLIGON_TEXT));
    EXPECT_TRUE(spsPopupEnabled(*dlg));
}

TEST_P(EditProject3DPoligonTest, ThePoligonListFollowsTheDisplayedOrder) {
    auto dlg = openEditor();
    // The number counts columns from 1 and the minus means descending, so -2 sorts by the inline,
    // which column() reads at index 1. Equal inlines keep their stored order: 100|100 stays before
    // 100|0, and 0|0, 0|100, 0|0 follow.
    dlg->poligonList()->SetSortColumns({-2});
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_LIST_POLIGON));
    EXPECT_EQ(listingText(QStringLiteral("Zala_poligon_*.txt")),
              header(QStringLiteral("poligon")) + QStringLiteral("100 100\n100 0\n0 0\n0 100\n0 0\n"));
    EXPECT_TRUE(shown(QStringLiteral("Zala_poligon_*.txt")));
}

TEST_P(EditProject3DPoligonTest, CoordinatesOfIlXlPointsCheckTheRangesAndListTheFullPoints) {
    auto dlg = openEditor();
    auto points = [](std::array<int, 8> v) {
        // The array is copied into the handler, which runs after this call has ended. Its values
        // are four pairs of inline and xline.
        return [v](CinlineXline& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Give the inline-xline number!"));
            d.m_p1Inline = v[0];
            d.m_p1Crossline = v[1];
            d.m_p2Inline = v[2];
            d.m_p2Crossline = v[3];
            d.m_p3Inline = v[4];
            d.m_p3Crossline = v[5];
            d.m_p4Inline = v[6];
            d.m_p4Crossline = v[7];
            return int(platform::IDOK);
        };
    };
    // An inline outside: the first failing point is named and nothing is written.
    exec(QStringLiteral("UPDATE poligons3d SET xline = xline + 10 WHERE project_id=3"));
    // The vertices were changed behind the editor, so it is opened again to work with the new
    // xline range.
    dlg = openEditor();
    // 0-500 is skipped for its inline 0, 20-30 lies inside, and 101 is beyond the last inline 100.
    // The last pair, 200-50, is outside too, but only the first failure is named.
    m_ui.onModal<CinlineXline>(points({0, 500, 20, 30, 101, 40, 200, 50}));
    m_ui.expectMessage(QStringLiteral("101-40 IL-XL out of poligon!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_COORDINATES_OF_ILXL));
    // An xline of 0 outside the xline range 10-110 is checked.
    m_ui.onModal<CinlineXline>(points({5, 0, 0, 0, 0, 0, 0, 0}));
    m_ui.expectMessage(QStringLiteral("5-0 IL-XL out of poligon!"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_COORDINATES_OF_ILXL));
    EXPECT_TRUE(listings(QStringLiteral("*ilxl coordinates_*")).isEmpty());

    // Inline 0 is neither checked nor listed; xline 0 inside the range is checked but not listed.
    exec(QStringLiteral("UPDATE poligons3d SET xline = xline - 10 WHERE project_id=3"));
    dlg = openEditor();
    m_ui.onModal<CinlineXline>(points({0, 500, 20, 30, 100, 0, 4, 100}));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_COORDINATES_OF_ILXL));
    // The easting is the xline times 25 m and the northing the inline times 25 m: 20-30 gives 750
    // and 500, 4-100 gives 2500 and 100. The pair 100-0 passes the check but has no line here.
    EXPECT_EQ(listingText(QStringLiteral("Zala ilxl coordinates_*.txt")),
              QStringLiteral("<database>\n\n\n"
                             "      20      30         750.0         500.0\n"
                             "       4     100        2500.0         100.0\n\n\n"));
    EXPECT_TRUE(shown(QStringLiteral("Zala ilxl coordinates_*.txt")));
}

TEST_P(EditProject3DPoligonTest, IlXlOfAPointWritesTheNearestInlineAndXline) {
    auto dlg = openEditor();
    auto point = [](const char* easting, const char* northing) {
        return [=](CFind3D& d) {
            d.m_easting = QString::fromLatin1(easting);
            d.m_northing = QString::fromLatin1(northing);
            return int(platform::IDOK);
        };
    };
    // Cancel: the listing is begun and not shown.
    m_ui.onModal<CFind3D>([](CFind3D&) { return int(platform::IDCANCEL); });
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_ILXL_OF_POINT));
    EXPECT_FALSE(shown(QStringLiteral("Zala ilxlnumberofapoint_*.txt")));
    for (const QString& name : listings(QStringLiteral("Zala ilxlnumberofapoint_*.txt")))
        QFile::remove(QDir(m_dir.path()).filePath(name));

    // A point that is not wholly a number is refused and named; the listing is not shown.
    m_ui.onModal<CFind3D>(point("1O12", "37.5"));
    m_ui.expectMessage(QStringLiteral("easting: '1O12' is not a number"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_ILXL_OF_POINT));
    EXPECT_FALSE(shown(QStringLiteral("Zala ilxlnumberofapoint_*.txt")));
    for (const QString& name : listings(QStringLiteral("Zala ilxlnumberofapoint_*.txt")))
        QFile::remove(QDir(m_dir.path()).filePath(name));
    // In the grid too: nothing is located from an origin with a letter.
    setGridText(*dlg, CEditProject3D::IDC_ORIGO_EASTING, "1OO");
    // The origin is checked before the dialog opens and before the listing is begun: no answer is
    // queued for the dialog, and no file may exist afterwards.
    m_ui.expectMessage(QStringLiteral("origo easting coordinates: '1OO' is not a number"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_ILXL_OF_POINT));
    EXPECT_TRUE(listings(QStringLiteral("Zala ilxlnumberofapoint_*.txt")).isEmpty());
    // The origin is put back, because the distances expected below are measured from 0.
    setGridText(*dlg, CEditProject3D::IDC_ORIGO_EASTING, "0.00");

    // Sorted descending: the same answer. 1012 m east is 40.48 xlines; 37.5 m north ties inlines 1 and 2.
    dlg->poligonList()->SetSortColumns({-2});
    m_ui.onModal<CFind3D>(point("1012", "37.5"));
    EXPECT_TRUE(dlg->RunCommand(CEditProject3D::ID_ILXL_OF_POINT));
    const QString heading = header(QStringLiteral("IL,XL number of a point"));
    // 1012 m / 25 m = 40.48, so xline 40 at 1000 m is nearest, 12.0 m away. 37.5 m / 25 m = 1.5
    // lies 12.5 m from inlines 1 and 2 alike, and the lower one is given even though the list now
    // starts with the highest inline.
    EXPECT_EQ(listingText(QStringLiteral("Zala ilxlnumberofapoint_*.txt")),
              heading + QStringLiteral("project   : Zala\neasting   : 1012.0\nnorthing  : 37.5\n\n"
                                       "IL number   :    1 distance: 12.5 m\n"
                                       "XL number   :   40 distance: 12.0 m\n"));
    EXPECT_TRUE(shown(QStringLiteral("Zala ilxlnumberofapoint_*.txt")));
}

// A TEST_P body is only a pattern and runs for the parameters instantiated here, so a new test in
// this class needs no line of its own.
INSTANTIATE_ON_BOTH_LIBRARIES(EditProject3DPoligonTest);

} // namespace
