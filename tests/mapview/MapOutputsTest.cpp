/*
 * Drives the map view through its commands and checks what comes out: the displayed-objects
 * dialog, text reports, bitmaps, Global Mapper text files and in-memory listings. A test first
 * loads objects, through the fixture's requests or display(), then runs a command by its number
 * and looks at the view state, the dialog rows or the files in the working directory. Message
 * boxes, save-file names and parameter dialogs are answered from queues or providers, so an answer
 * has to be set up before the command that asks for it. Long text output is compared with golden
 * files after the parts that change from run to run are masked. Most dialog checks rest on one
 * shared value, the draw flag of a loaded line, which the dialog, the ribbon combo and the painter
 * have to agree on.
 */
#include "EveryKindFixture.h"

#include "app/EnableRules.h"
#include "app/GlobalMapperFields.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListHeader.h"
#include "mapview/BitmapFile.h"
#include "mapview/DisplayedObjects.h"
#include "mapview/DisplayedObjectsLists.h"
#include "mapview/ObjectsInMemory.h"
#include "support/SettingGuard.h"
#include "support/SystemText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace mapview;

namespace {

#ifndef ZELMOR_MAPVIEW_TEST_DATA
#error "ZELMOR_MAPVIEW_TEST_DATA must name the golden files' folder"
#endif

// A file that cannot be opened and an empty file both give an empty array, so a comparison with
// expected text fails instead of crashing when an output was not written.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds to the fixture the ways of looking at results: dialog rows, painted pixels, files on disk
// and golden comparisons. The helpers fetch the dialog from the view at each call, so they follow
// it when it is destroyed and made again.
class MapOutputs : public mapviewtest::EveryKindFixture {
protected:
    // Null before the first ID_DISPLAYEDOBJECTS command and again after a clear screen. list()
    // passes that on as a null list.
    CDisplayedObjects* dialog() { return m_view->displayedObjects(); }
    CListCtrlEx* list(int id) { return dialog() ? dialog()->list(id) : nullptr; }

    // The rows of a dialog list as text and check state.
    std::vector<std::pair<QString, bool>> rows(int id) {
        // The object's name is in column 1, the same column whose heading carries the count. With
        // no dialog the result is empty, so a test that expects no rows should check dialog() as
        // well.
        std::vector<std::pair<QString, bool>> out;
        CListCtrlEx* l = list(id);
        for (int r = 0; l && r < l->GetItemCount(); ++r)
            out.emplace_back(l->GetCellText(r, 1), l->GetCheck(r));
        return out;
    }
    // Gives the first row whose name matches exactly, or -1 when there is no dialog or no such
    // row. Callers check the result before passing it to SetCheck.
    int rowOf(int id, const char* text) {
        CListCtrlEx* l = list(id);
        for (int r = 0; l && r < l->GetItemCount(); ++r)
            if (l->GetCellText(r, 1) == QLatin1String(text)) return r;
        return -1;
    }

    // The working directory's files whose names match the wildcard.
    QStringList files(const QString& pattern) { return QDir(m_dir.path()).entryList({pattern}, QDir::Files); }

    // Pixels of the colour in the view's back buffer after a repaint.
    int pixelsOf(platform::ColorRef color) {
        // repaint() paints at once, whereas update() would only queue a paint and leave the
        // previous picture in the back buffer. The colour is converted to Qt's channel order
        // before it is compared, and the match is exact, so blended edge pixels are not counted.
        m_view->repaint();
        const QImage& image = m_view->backBuffer();
        const QRgb wanted = platform::toQColor(color).rgb();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == wanted) ++n;
        return n;
    }

    // A listing without its run-dependent parts: the date, the version and database lines, the elapsed time
    // and the list capacities.
    QString masked(const QString& path) {
        // Splitting on CR LF checks the line ends too: text with bare LF would stay in one piece
        // and fail the length test or the golden comparison.
        QStringList lines = QString::fromUtf8(readFile(path)).split(QStringLiteral("\r\n"));
        // The first four lines become two, the trimmed title and a date placeholder, and copying
        // resumes at index 4. A shorter file gives a null string, which cannot match a golden file
        // that has text.
        if (lines.size() < 4) return QString();
        QStringList out{lines[0].trimmed(), QStringLiteral("<listing date>")};
        for (qsizetype i = 4; i < lines.size(); ++i) {
            QString line = lines[i];
            // The label and its tab are kept and the rest of the line is replaced, so "capacity:"
            // followed by a tab and 16 becomes the same label, a tab and "<masked>". The anchors
            // leave lines alone that merely contain the word further in.
            line.replace(QRegularExpression(QStringLiteral("^(capacity:|max_size:)\\t.*$")),
                         QStringLiteral("\\1\t<masked>"));
            line.replace(QRegularExpression(QStringLiteral("^Elapsed time: .*$")),
                         QStringLiteral("Elapsed time: <masked>"));
            out.append(line);
        }
        return out.join(QLatin1Char('\n'));
    }

    // Compares text with a stored file. The assertion inside ends this helper and not the calling
    // test.
    void expectGolden(const QString& actual, const char* name) {
        const QString path = QStringLiteral(ZELMOR_MAPVIEW_TEST_DATA "/") + QLatin1String(name);
        // With the variable set, the golden file is overwritten first and then read back, so the
        // comparison passes and the new text has to be judged from the changed file. The inner
        // block closes the file, which flushes it before it is read.
        if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(actual.toUtf8());
        }
        EXPECT_EQ(actual, QString::fromUtf8(readFile(path))) << name;
    }
};

// ----- displayed-objects dialog

TEST_F(MapOutputs, DialogShowsTheDrawFlagsAndCountsOfEveryKind) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // Switched off in the state before the dialog exists, so the unticked L-10 row below shows
    // that filling the dialog reads the draw flag and does not tick every row by default.
    m_view->state().vL[0].draw = 0;
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(m_view->state().m_displayedObjectsClosed, 0);

    using R = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(rows(CDisplayedObjects::IDC_2DLINES), (R{{"L-10", false}, {"L-12", true}}));
    EXPECT_EQ(list(CDisplayedObjects::IDC_2DLINES)->GetColumnHeading(1), QStringLiteral("2D CDP lines (2)"));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_2DPROJECTS), (R{{"Pannon - 2019001", true}}));
    EXPECT_EQ(list(CDisplayedObjects::IDC_2DPROJECTS)->GetCellText(0, 3), QStringLiteral("3"));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_2DSPSLINES), (R{{"A-1", true}}));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_3DPOLIGONS), (R{{"Cube", true}}));
    EXPECT_EQ(list(CDisplayedObjects::IDC_3DPOLIGONS)->GetColumnHeading(1),
              QStringLiteral("3D poligons (1)"));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_SWATHES), (R{{"A3D - S-21", true}}));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_3DENVELOPES), (R{{"E3D", true}}));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_WELLS), (R{{"W-1", true}}));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_UPHOLES), (R{{"U-1", true}}));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_PERMITS), (R{{"P-1", true}}));
    // No wells were added through the frame box here, and the list still carries a heading with a
    // count of zero.
    EXPECT_EQ(list(CDisplayedObjects::IDC_WELLSFRAME)->GetColumnHeading(1),
              QStringLiteral("wells frame (0)"));
    // The progress shown last belongs to the filling of the dialog, since that was the latest long
    // step.
    EXPECT_EQ(m_ui.progresses().back()->titles().value(0),
              QString::fromLatin1(CDisplayedObjects::kFillingTitle));

    // The buttons show the switches the loaders set; with 3D projects shown the inline buttons work.
    for (const int id : CDisplayedObjects::kButtonIds)
        EXPECT_TRUE(dialog()->button(id)->isChecked() || id == CDisplayedObjects::IDC_BORDER ||
                    id == CDisplayedObjects::IDC_RIVERS || id == CDisplayedObjects::IDC_WELLSINFRAME ||
                    id == CDisplayedObjects::IDC_INLINES || id == CDisplayedObjects::IDC_XLINES)
            << id;
    EXPECT_TRUE(dialog()->button(CDisplayedObjects::IDC_INLINES)->isEnabled());
    EXPECT_TRUE(dialog()->button(CDisplayedObjects::IDC_3DRECEIVERS)->isEnabled());
}

TEST_F(MapOutputs, ButtonFlipsItsSwitchAndShowsIt) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // The loaders turn the switch on, which fixes the start value: the first click has to give 0
    // and the second 1. State and button are both checked because either could change without the
    // other.
    ASSERT_EQ(m_view->state().m_show2DReceivers, 1);
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    QAbstractButton* receivers = dialog()->button(CDisplayedObjects::IDC_2DRECEIVERS);
    EXPECT_TRUE(receivers->isChecked());
    receivers->click();
    EXPECT_EQ(m_view->state().m_show2DReceivers, 0);
    EXPECT_FALSE(receivers->isChecked());
    receivers->click();
    EXPECT_EQ(m_view->state().m_show2DReceivers, 1);
    EXPECT_TRUE(receivers->isChecked());
}

TEST_F(MapOutputs, UncheckingALineHidesItAtTheNextPaint) {
    showFrame();
    ASSERT_TRUE(display({10}));
    const platform::ColorRef lineColor = m_view->colors().color(MapColor::CdpLines);
    // Proves the colour is on the screen to begin with. Without this the later count of zero would
    // also pass for a line that was never painted.
    ASSERT_GT(pixelsOf(lineColor), 0);
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    const int row = rowOf(CDisplayedObjects::IDC_2DLINES, "L-10");
    ASSERT_GE(row, 0);
    list(CDisplayedObjects::IDC_2DLINES)->SetCheck(row, false);
    EXPECT_EQ(m_view->state().vL[0].draw, 0);
    // pixelsOf() repaints by itself, so this shows that the cleared flag alone keeps the line off
    // the next paint, with no reload in between.
    EXPECT_EQ(pixelsOf(lineColor), 0);
    list(CDisplayedObjects::IDC_2DLINES)->SetCheck(row, true);
    EXPECT_EQ(m_view->state().vL[0].draw, 1);
    EXPECT_GT(pixelsOf(lineColor), 0);
}

TEST_F(MapOutputs, HeaderBoxTicksAndClearsAWholeList) {
    showFrame();
    ASSERT_TRUE(display({10, 12}));
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    CListCtrlEx* lines = list(CDisplayedObjects::IDC_2DLINES);
    auto* header = qobject_cast<controls::ListHeader*>(lines->horizontalHeader());
    ASSERT_NE(header, nullptr);
    // Lets the pending layout and paint events run, so that the header has a valid box rectangle
    // to click.
    QApplication::processEvents();
    // The assertion inside a lambda leaves just the lambda, so an invalid box shows up as a
    // failure here and then again in the flag checks that follow.
    const auto clickBox = [&] {
        const QRect box = header->checkBoxRect();
        ASSERT_TRUE(box.isValid());
        // The rectangle is used in the coordinates of the header's viewport, so the click goes to
        // the viewport and not to the header widget itself.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box.center());
        QApplication::processEvents();
    };
    // Both lines start drawn, so the first click clears the whole list and the second ticks it
    // again.
    clickBox();
    for (const MapLine2D& l : m_view->state().vL)
        EXPECT_EQ(l.draw, 0);
    clickBox();
    for (const MapLine2D& l : m_view->state().vL)
        EXPECT_EQ(l.draw, 1);
}

TEST_F(MapOutputs, UpholesListTheFirstHundredUnderTheWholeCount) {
    // The number is padded to three digits, so uphole 7 is "U-007" and the names sort in the same
    // order as their ids. Row 100 is then "U-100" whether the list goes by id or by name.
    for (int i = 1; i <= 150; ++i)
        support::insertRow(
            db(), QStringLiteral("INSERT INTO upholes (xid, uphole, easting, northing) VALUES (?, ?, ?, ?)"),
            {std::int64_t(i), QStringLiteral("U-%1").arg(i, 3, 10, QLatin1Char('0')),
             std::int64_t(65000000 + i * 100), std::int64_t(24500000 + i * 100)});
    for (int i = 1; i <= 150; ++i)
        m_view->requests().m_upholeIdsToDisplay.push_back(i);
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    // The list stops at 100 rows while its heading counts the 150 loaded upholes, so the row count
    // must not be taken for the number of objects.
    EXPECT_EQ(list(CDisplayedObjects::IDC_UPHOLES)->GetItemCount(), 100);
    EXPECT_EQ(list(CDisplayedObjects::IDC_UPHOLES)->GetColumnHeading(1), QStringLiteral("upholes (150)"));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_UPHOLES).back().first, QStringLiteral("U-100"));
}

TEST_F(MapOutputs, WithoutThreeDProjectsTheInlineButtonsAreDisabled) {
    ASSERT_TRUE(display({10}));
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    EXPECT_FALSE(dialog()->button(CDisplayedObjects::IDC_INLINES)->isEnabled());
    EXPECT_FALSE(dialog()->button(CDisplayedObjects::IDC_XLINES)->isEnabled());
    EXPECT_FALSE(dialog()->button(CDisplayedObjects::IDC_3DRECEIVERS)->isEnabled());
    // The 2D button stays usable, which shows that the disabling depends on the missing 3D
    // projects and does not cover the whole dialog.
    EXPECT_TRUE(dialog()->button(CDisplayedObjects::IDC_2DRECEIVERS)->isEnabled());
}

TEST_F(MapOutputs, ReloadRefillsTheOpenDialogAndClearScreenDestroysIt) {
    ASSERT_TRUE(display({10}));
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_2DLINES).size(), 1u);
    // display() adds to what is already shown, so asking for 12 after 10 gives two rows. The
    // dialog command is not run again: the reload itself refills the open window.
    ASSERT_TRUE(display({12}));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_2DLINES).size(), 2u);
    EXPECT_EQ(list(CDisplayedObjects::IDC_2DLINES)->GetColumnHeading(1), QStringLiteral("2D CDP lines (2)"));

    // Closing only hides it; the command shows the same window again.
    CDisplayedObjects* first = dialog();
    first->close();
    EXPECT_FALSE(first->isVisible());
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    EXPECT_EQ(dialog(), first);
    EXPECT_TRUE(first->isVisible());

    ASSERT_TRUE(run(CzelmorView::ID_CLEAR_SCREEN));
    // From here on the pointer kept in first is not used again, and the window is fetched anew
    // through dialog().
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(m_view->state().m_displayedObjectsClosed, 1);
    ASSERT_TRUE(display({10, 12}));
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(rows(CDisplayedObjects::IDC_2DLINES).size(), 2u);
}

TEST_F(MapOutputs, NotificationForARowThatNoLongerExistsChangesNothing) {
    ASSERT_TRUE(display({10, 12}));
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    // The lines were replaced behind the dialog's back.
    m_view->state().vL.resize(1);
    const int row = rowOf(CDisplayedObjects::IDC_2DLINES, "L-12");
    ASSERT_EQ(row, 1);
    list(CDisplayedObjects::IDC_2DLINES)->SetCheck(row, false);
    // The handler has to check the row against the size of the list. The remaining line keeps its
    // flag, so the change was not applied to a neighbouring line either.
    EXPECT_EQ(m_view->state().vL[0].draw, 1);
}

// The lines of a crossing report take the place of the shown ones, by either command; the dialog's rows and
// the ribbon's entries are filled again, so each names the line it switches.
TEST_F(MapOutputs, CrossingsReloadEveryListOverTheLines) {
    exec(
        QStringLiteral("INSERT INTO lines "
                       "(xid,line,project_id,country_id,client_id,projection_id,cdpcoords,processingtype_id) "
                       "VALUES (30,'L-30',3,1,1,1,2,1),(31,'L-31',3,1,1,1,2,1)"));
    // The two added lines run parallel to each other, 20000 units long at northings 24540000 and
    // 24550000. They give the report lines that stand behind L-12, whose removal moves them up a
    // place.
    addCdps(30, {{1, 65000000, 24540000}, {2, 65020000, 24540000}});
    addCdps(31, {{1, 65000000, 24550000}, {2, 65020000, 24550000}});
    const QString on = DrawnMark(true) + QLatin1Char(' ');
    const QString off = DrawnMark(false) + QLatin1Char(' ');
    // Names the switched-off lines from the state itself, independent of the dialog and the
    // ribbon, so that both can be checked against it.
    const auto hidden = [this] {
        QStringList names;
        for (const MapLine2D& l : m_view->state().vL)
            if (!l.draw) names << l.linename;
        return names;
    };
    const auto entries = [this] {
        QStringList texts;
        QComboBox* combo = m_view->DisplayedCombo(ID_COMBO_2DCDPLINES);
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // Setting the index just changes the combo. The command has to be run afterwards, as it is
    // what reads the chosen entry and switches the line.
    const auto choose = [this](int index) {
        m_view->DisplayedCombo(ID_COMBO_2DCDPLINES)->setCurrentIndex(index);
        return run(ID_COMBO_2DCDPLINES);
    };
    // The parameter named on is the wanted check state and hides the text mark of the same name
    // outside the lambda.
    const auto tick = [this](const char* line, bool on) {
        const int row = rowOf(CDisplayedObjects::IDC_2DLINES, line);
        ASSERT_GE(row, 0) << line;
        list(CDisplayedObjects::IDC_2DLINES)->SetCheck(row, on);
    };

    // The two ways to start a crossing report. The expectations after it are shared, since both
    // have to leave the same three lines on the map.
    struct Case {
        const char* command;
        std::function<void()> crossings;
    };
    const Case cases[] = {
        {"Crossings of displayed lines", [this] { ASSERT_TRUE(run(CzelmorView::ID_MAP_CROSSINGS)); }},
        {"Crossings of selected lines",
         [this] {
             ASSERT_TRUE(app::Windows::open(app::GlobalTable::Lines, m_frame.get()));
             CTableLines* table = lines::GlobalTableLines::instance().window();
             ASSERT_NE(table, nullptr);
             // L-12 is left out of the selection, so this way also ends with L-10, L-30 and L-31,
             // although here the selection decides and not the draw flags.
             mapviewtest::selectLines(*table, {"L-10", "L-30", "L-31"});
             ASSERT_TRUE(table->runCommand(CTableLines::ID_CROSSINGS_SELECTED));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Gives both cases the same start. It also destroys the dialog left by the previous case,
        // which is why the dialog command is run again below.
        m_view->OnClearScreen();
        ASSERT_TRUE(display({10, 12, 30, 31}));
        ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
        tick("L-12", false);
        // Makes sure the untick arrived before the report runs. Otherwise the first case would
        // hand over four lines and fail later with a less clear message.
        ASSERT_EQ(hidden(), QStringList{"L-12"});
        c.crossings();

        using R = std::vector<std::pair<QString, bool>>;
        // Nothing is hidden any more because L-12 has left the list, not because it was switched
        // on again; the rows below show its absence.
        EXPECT_EQ(hidden(), QStringList());
        EXPECT_EQ(rows(CDisplayedObjects::IDC_2DLINES), (R{{"L-10", true}, {"L-30", true}, {"L-31", true}}));
        EXPECT_EQ(list(CDisplayedObjects::IDC_2DLINES)->GetColumnHeading(1),
                  QStringLiteral("2D CDP lines (3)"));
        EXPECT_EQ(entries(),
                  (QStringList{"switch off all 3 CDP lines", on + "L-10", on + "L-30", on + "L-31"}));

        // Switches each line off and on, first from the dialog and then from the ribbon. Rows
        // still tied to the old order would hit a neighbour or nothing, which is why hidden() must
        // name exactly this line.
        for (const char* line : {"L-10", "L-30", "L-31"}) {
            SCOPED_TRACE(line);
            tick(line, false);
            EXPECT_EQ(hidden(), QStringList{line});
            EXPECT_TRUE(entries().contains(off + line));
            tick(line, true);
            EXPECT_EQ(hidden(), QStringList());

            const int entry = int(entries().indexOf(on + line));
            // Entry 0 is the one that switches off all lines, so a line's own entry has an index
            // above 0. A result of -1 would mean that the text was not found.
            ASSERT_GT(entry, 0);
            ASSERT_TRUE(choose(entry));
            EXPECT_EQ(hidden(), QStringList{line});
            EXPECT_FALSE(
                list(CDisplayedObjects::IDC_2DLINES)->GetCheck(rowOf(CDisplayedObjects::IDC_2DLINES, line)));
            // The same index is used again: a switch changes the mark in front of the name but
            // leaves the entry in its place.
            ASSERT_TRUE(choose(entry));
            EXPECT_EQ(hidden(), QStringList());
        }

        // The next report hands over what the dialog shows drawn.
        tick("L-30", false);
        ASSERT_TRUE(run(CzelmorView::ID_MAP_CROSSINGS));
        // The file holds the ids of the handed-over lines, one to a row. With L-30 unticked, 10
        // and 31 remain, and the map is reduced to those two as well.
        EXPECT_EQ(readFile(m_dir.file(QStringLiteral("coords2D.txt"))), QByteArray("10\r\n31\r\n"));
        EXPECT_EQ(rows(CDisplayedObjects::IDC_2DLINES), (R{{"L-10", true}, {"L-31", true}}));
        EXPECT_EQ(list(CDisplayedObjects::IDC_2DLINES)->GetColumnHeading(1),
                  QStringLiteral("2D CDP lines (2)"));
    }
}

// What the frame box adds shows in the open dialog and on the ribbon, headings and counts included.
TEST_F(MapOutputs, ObjectsAddedIntoTheFrameShowInTheDialog) {
    showFrame();
    ASSERT_TRUE(display({12}));
    // Forces a paint before the frame commands run, so they work on a view that has been drawn at
    // its current size.
    m_view->grab();
    // Matches the projection_id of 1 in the rows inserted below.
    m_app->m_currentProjectionId = QStringLiteral("1");
    exec(QStringLiteral("INSERT INTO wells (xid, well, projection_id, easting, northing) VALUES "
                        "(1, 'W-1', 1, 65010000, 24520000)"));
    exec(QStringLiteral("INSERT INTO upholes (xid, uphole, projection_id, easting, northing) VALUES "
                        "(1, 'U-1', 1, 65010000, 24520000), (2, 'U-2', 1, 65011000, 24520000)"));
    exec(QStringLiteral("INSERT INTO permits (xid, permit, projection_id) VALUES (1, 'P-1', 1)"));
    // Two opposite corners, 65008000 to 65012000 by 24519000 to 24521000, so the permit surrounds
    // the well and the upholes inserted above.
    exec(
        QStringLiteral("INSERT INTO permits_coords VALUES (1, 65008000, 24519000), (1, 65012000, 24521000)"));
    // Opened before anything is added, so the rows checked below can only come from an update of
    // the window that is already open.
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));

    const QString on = DrawnMark(true) + QLatin1Char(' ');
    // Ties an item of the frame box to the dialog list and the ribbon combo it should fill. A
    // combo of 0 means there is no ribbon check for that kind, as with permits.
    struct Case {
        int item;
        int list;
        QString heading;
        QStringList rows;
        int combo;
        QStringList entries;
    };
    const Case cases[] = {
        {CzelmorView::FRAME_ITEM_WELLS,
         CDisplayedObjects::IDC_WELLSFRAME,
         "wells frame (1)",
         {"W-1"},
         ID_COMBO_WELLSFRAME,
         {"switch off 1 wells", on + "W-1"}},
        {CzelmorView::FRAME_ITEM_UPHOLES,
         CDisplayedObjects::IDC_UPHOLES,
         "upholes (2)",
         {"U-1", "U-2"},
         ID_COMBO_UPHOLES,
         {"switch off 2 upholes", on + "U-1", on + "U-2"}},
        {CzelmorView::FRAME_ITEM_PERMITS, CDisplayedObjects::IDC_PERMITS, "permits (1)", {"P-1"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading.toStdString());
        // As with the other combos, the index is set first and the command is run afterwards to
        // act on it.
        m_view->frameCombo()->setCurrentIndex(c.item);
        ASSERT_TRUE(run(CzelmorView::ID_COMBO_FRAME));
        EXPECT_EQ(list(c.list)->GetColumnHeading(1), c.heading);
        QStringList names;
        for (const auto& row : rows(c.list))
            names << row.first;
        EXPECT_EQ(names, c.rows);
        if (c.combo == 0) continue;
        QStringList entries;
        for (int i = 0; i < m_view->DisplayedCombo(c.combo)->count(); ++i)
            entries << m_view->DisplayedCombo(c.combo)->itemText(i);
        EXPECT_EQ(entries, c.entries);
    }
}

// The commands that switch lines on and off by selection show the switches in the open dialog.
TEST_F(MapOutputs, LineSwitchCommandsShowInTheDialog) {
    ASSERT_TRUE(display({10, 12}));
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    // Switches one line off first. With both already on, the command that displays all lines could
    // do nothing and still pass.
    list(CDisplayedObjects::IDC_2DLINES)->SetCheck(rowOf(CDisplayedObjects::IDC_2DLINES, "L-10"), false);
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAY_ALL_LINES));
    using R = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(rows(CDisplayedObjects::IDC_2DLINES), (R{{"L-10", true}, {"L-12", true}}));
    // Index 0 is L-10. The command switches off the selected line's draw flag but keeps the line
    // loaded, so its row stays in the dialog, unticked.
    m_view->state().ToggleLine(0);
    ASSERT_TRUE(run(CzelmorView::ID_REMOVE_SELECTED_LINES));
    EXPECT_EQ(rows(CDisplayedObjects::IDC_2DLINES), (R{{"L-10", false}, {"L-12", true}}));
}

// ----- grid, report and crossings

TEST_F(MapOutputs, GridCommandFlipsTheGridWhileSomethingIsShown) {
    EXPECT_FALSE(enabled(CzelmorView::ID_DISPLAYGRID));
    ASSERT_TRUE(display({10}));
    // The start value is read and not assumed, so the test holds whichever way the grid is set at
    // first.
    const int before = m_view->state().m_showGrid;
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYGRID));
    EXPECT_NE(m_view->state().m_showGrid, before);
}

TEST_F(MapOutputs, ListDisplayedObjectsWritesTheReportAndShowsIt) {
    EXPECT_FALSE(enabled(CzelmorView::ID_LIST_DISPLAYEDOBJECTS));
    ASSERT_TRUE(display({10, 12}));
    // Puts one drawn and one undrawn line into the report.
    m_view->state().vL[1].draw = 0;
    ASSERT_TRUE(run(CzelmorView::ID_LIST_DISPLAYEDOBJECTS));
    const QStringList reports = files(QStringLiteral("Displayed objects_*.txt"));
    // The name has a part that changes from run to run, so the file is found by wildcard. Exactly
    // one match also shows that the command wrote a single report.
    ASSERT_EQ(reports.size(), 1);
    expectGolden(masked(QDir(m_dir.path()).filePath(reports[0])), "displayed_objects.txt");
    ASSERT_FALSE(m_ui.startedPrograms().empty());
    // The report's path is the first argument of the program that was started to show it.
    EXPECT_TRUE(m_ui.startedPrograms().back().second.value(0).endsWith(reports[0]));
}

TEST_F(MapOutputs, FailingReportQueryIsShownAndTheReportStillOpens) {
    ASSERT_TRUE(display({10}));
    // Dropped after loading, so the line is still in memory and the command is enabled, but the
    // query for its details fails inside the report.
    exec(QStringLiteral("DROP TABLE lines"));
    m_ui.expectMessage(QStringLiteral("SELECT rowid,* FROM lines WHERE rowid=10\nno such table: lines"));
    ASSERT_TRUE(run(CzelmorView::ID_LIST_DISPLAYEDOBJECTS));
    const QStringList reports = files(QStringLiteral("Displayed objects_*.txt"));
    ASSERT_EQ(reports.size(), 1);
    // The section heading is followed straight by the closing line: the failed query leaves its
    // section empty and does not end the report early.
    EXPECT_TRUE(
        readFile(QDir(m_dir.path()).filePath(reports[0])).contains("2D CDP lines\r\n\r\n\r\nElapsed time"));
    EXPECT_FALSE(m_ui.startedPrograms().empty());
}

TEST_F(MapOutputs, CrossingsHandOverTheDrawnLines) {
    EXPECT_FALSE(enabled(CzelmorView::ID_MAP_CROSSINGS));
    ASSERT_TRUE(display({10, 12, 70000}));
    // The third line is loaded but switched off, so 10 and 12 are handed over and the report
    // speaks of 2 displayed lines, not 3.
    m_view->state().vL[2].draw = 0;
    ASSERT_TRUE(run(CzelmorView::ID_MAP_CROSSINGS));
    EXPECT_EQ(readFile(m_dir.file(QStringLiteral("coords2D.txt"))), QByteArray("10\r\n12\r\n"));
    const QStringList reports = files(QStringLiteral("crossings_*.txt"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(QString::fromUtf8(readFile(QDir(m_dir.path()).filePath(reports[0])))
                    .contains(QStringLiteral("Crossings of 2 displayed lines")));
}

TEST_F(MapOutputs, CrossingsWithNoLineDrawnSayNoLinesDisplayed) {
    ASSERT_TRUE(display({10, 12}));
    // The lines stay loaded, so the command is still enabled and it is the command itself that has
    // to notice there is nothing to report.
    for (MapLine2D& l : m_view->state().vL)
        l.draw = 0;
    m_ui.expectMessage(QStringLiteral("No lines displayed"));
    ASSERT_TRUE(run(CzelmorView::ID_MAP_CROSSINGS));
    EXPECT_TRUE(files(QStringLiteral("crossings_*.txt")).isEmpty());
}

// ----- bitmap

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    // Waits up to 30 seconds. The call also returns false when the program cannot be started, so a
    // machine without the tool fails here and then in the checks on the output.
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The pixels of a binary PPM file.
QImage readPpm(const QString& path) {
    const QByteArray bytes = readFile(path);
    QImage image;
    // Bytes that cannot be decoded leave the image null, which the caller's size comparison then
    // catches.
    image.loadFromData(bytes, "PPM");
    return image;
}

TEST_F(MapOutputs, BitmapHoldsThePrintColourRenderAndOpens) {
    showFrame();
    ASSERT_TRUE(display({10, 12}));
    const platform::ColorRef background = m_view->colors().color(MapColor::Background);
    const platform::ColorRef lines = m_view->colors().color(MapColor::CdpLines);
    const QString path = m_dir.file(QStringLiteral("map.bmp"));
    // The name is given without an ending while the file is expected as map.bmp, so the command
    // has to add the ending itself.
    m_ui.queueSaveFileName(m_dir.file(QStringLiteral("map")));
    ASSERT_TRUE(run(CzelmorView::IDC_CREATEBITMAP));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(m_ui.openedDocuments(), QStringList{path});
    // The print render uses other colours than the screen. These two checks make sure the screen
    // colours are back in place once the export is done.
    EXPECT_EQ(m_view->colors().color(MapColor::Background), background);
    EXPECT_EQ(m_view->colors().color(MapColor::CdpLines), lines);

    // An outside program reads the file, so a mistake shared by the writer and the test's own
    // reading would not go unnoticed.
    const QString info = runTool(QStringLiteral("gdalinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("Driver: BMP/"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Size is %1, %2").arg(m_view->width()).arg(m_view->height())))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Band 3"))) << info.toStdString();
    // The file stores four bytes a pixel, but the fourth must not be declared as a channel, or
    // readers would take it for transparency.
    EXPECT_FALSE(info.contains(QStringLiteral("Band 4"))) << info.toStdString();

    const QString ppm = m_dir.file(QStringLiteral("map.ppm"));
    // Converted to a plain pixel format by the same outside tool, so the pixel comparison below
    // does not depend on Qt's own BMP reader.
    runTool(QStringLiteral("gdal_translate"),
            {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("PNM"), path, ppm});
    const QImage read = readPpm(ppm).convertToFormat(QImage::Format_RGB32);
    const QImage expected = m_view->RenderPrintImage();
    // Has to stop the test on a mismatch, since the loops below use the size of one image to index
    // both.
    ASSERT_EQ(read.size(), expected.size());
    int black = 0;
    int white = 0;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x) {
            // Ends the test at the first differing pixel and names it, where a plain expectation
            // could print one failure for every pixel of the picture.
            ASSERT_EQ(read.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            if (read.pixel(x, y) == qRgb(0, 0, 0)) ++black;
            if (read.pixel(x, y) == qRgb(255, 255, 255)) ++white;
        }
    // Background and axis bands are white, the lines black.
    EXPECT_GT(white, read.width() * read.height() * 9 / 10);
    EXPECT_GT(black, 0);
    const QColor screenLines = platform::toQColor(lines);
    int lineColoured = 0;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            if (read.pixel(x, y) == screenLines.rgb()) ++lineColoured;
    // No pixel has the screen's line colour, so the lines really were drawn with the print colour
    // and not merely beside some other black content.
    EXPECT_EQ(lineColoured, 0);
}

TEST_F(MapOutputs, EachBitmapTakesTheScreenColoursOfItsMoment) {
    showFrame();
    ASSERT_TRUE(display({10, 12}));
    const QImage first = m_view->RenderPrintImage();
    // Two renders in a row have to be equal. This makes the later comparisons meaningful and shows
    // that rendering leaves no changed colour behind.
    EXPECT_EQ(m_view->RenderPrintImage(), first);

    // A colour the print keeps from the screen shows in the next export; one it overrides does not.
    const platform::ColorRef names = m_view->colors().color(MapColor::CdpLineNames);
    m_view->colors().setColor(MapColor::CdpLineNames, 0x0000FF);
    const QImage renamed = m_view->RenderPrintImage();
    EXPECT_NE(renamed, first);
    // The name colour is put back before the line colour is changed, so the next comparison tests
    // one change alone.
    m_view->colors().setColor(MapColor::CdpLineNames, names);
    m_view->colors().setColor(MapColor::CdpLines, 0x00FF00);
    EXPECT_EQ(m_view->RenderPrintImage(), first);

    m_ui.queueSaveFileName(m_dir.file(QStringLiteral("after.bmp")));
    ASSERT_TRUE(run(CzelmorView::IDC_CREATEBITMAP));
    const QByteArray bytes = readFile(m_dir.file(QStringLiteral("after.bmp")));
    // At four bytes a pixel a row is already a multiple of four and needs no padding. An image of
    // 100 by 50 would take 20000 bytes after the header.
    ASSERT_EQ(bytes.size(), qsizetype(BitmapFile::kHeaderSize) + first.width() * 4 * first.height());
    // The file holds the image's rows bottom row first.
    const qsizetype row = first.width() * 4;
    // Image row y is found at file row height - 1 - y: with 50 rows, y = 0 is the last row in the
    // file and y = 49 comes straight after the header.
    for (int y = 0; y < first.height(); ++y)
        ASSERT_EQ(bytes.mid(BitmapFile::kHeaderSize + qsizetype(first.height() - 1 - y) * row, row),
                  QByteArray(reinterpret_cast<const char*>(first.constScanLine(y)), row))
            << y;
}

TEST_F(MapOutputs, BitmapCancelWritesNothingAndAnUnwritableFolderSaysSo) {
    showFrame();
    ASSERT_TRUE(display({10}));
    // An empty name stands for a cancelled save dialog. The command still counts as run, but
    // writes and opens nothing and shows no message.
    m_ui.queueSaveFileName(QString());
    ASSERT_TRUE(run(CzelmorView::IDC_CREATEBITMAP));
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());

    // The folder does not exist and the export does not create it, so opening the file fails. The
    // picture must not be opened after that either.
    const QString path = m_dir.file(QStringLiteral("missing/map.bmp"));
    m_ui.queueSaveFileName(path);
    m_ui.expectMessage(QStringLiteral("Bitmap File Opening Error"));
    ASSERT_TRUE(run(CzelmorView::IDC_CREATEBITMAP));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());
}

// The ".bmp" goes on before the question: a typed "mapshot" over an earlier mapshot.bmp is asked about,
// No keeps the earlier picture byte-identical, Yes replaces it; a name typed with ".BMP" gets no second.
TEST_F(MapOutputs, BitmapAsksBeforeReplacingTheFileReallyWritten) {
    showFrame();
    ASSERT_TRUE(display({10}));
    const QString path = m_dir.file(QStringLiteral("mapshot.bmp"));
    // Not a bitmap on purpose, so a kept file and a replaced one can be told apart by their first
    // bytes.
    const QByteArray earlier("an earlier picture");
    {
        // The block closes the file before the command runs, so its content is on disk and the
        // handle is released.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlier), earlier.size());
    }
    const QString question = QStringLiteral("%1 already exists.\nReplace it?").arg(path);
    m_ui.queueSaveFileName(m_dir.file(QStringLiteral("mapshot")));
    m_ui.expectMessage(question, platform::IDNO);
    // The command returns true although nothing is written, since answering No is a normal end and
    // not a failure.
    ASSERT_TRUE(run(CzelmorView::IDC_CREATEBITMAP));
    EXPECT_EQ(readFile(path), earlier);
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());

    m_ui.queueSaveFileName(m_dir.file(QStringLiteral("mapshot")));
    m_ui.expectMessage(question, platform::IDYES);
    ASSERT_TRUE(run(CzelmorView::IDC_CREATEBITMAP));
    // A bitmap file starts with the letters BM, so this shows that the earlier bytes are gone.
    EXPECT_TRUE(readFile(path).startsWith("BM"));
    EXPECT_EQ(m_ui.openedDocuments(), QStringList{path});

    // A base name of its own, so no earlier file is in the way and no question is expected for it.
    const QString upper = m_dir.file(QStringLiteral("upper.BMP"));
    m_ui.queueSaveFileName(upper);
    ASSERT_TRUE(run(CzelmorView::IDC_CREATEBITMAP));
    EXPECT_TRUE(readFile(upper).startsWith("BM"));
    // QDir matches name filters without regard to case unless told otherwise, so a second ending
    // such as upper.BMP.bmp would appear in this list and fail it.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.bmp"), QStringLiteral("*.BMP")}, QDir::Files),
              (QStringList{QStringLiteral("mapshot.bmp"), QStringLiteral("upper.BMP")}));
}

// ----- Global Mapper

TEST_F(MapOutputs, GlobalMapperWaitsForItsParameterDialog) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // Objects are loaded, yet the command stays disabled until a provider for its parameter dialog
    // is registered.
    EXPECT_FALSE(enabled(CzelmorView::IDC_CREATETXTFORKMZ));

    app::GlobalMapperFields seen;
    // Stands in for the dialog. The fields are copied before they are changed, so seen holds what
    // the command filled in beforehand, while the values set afterwards are what the export uses.
    app::Windows::provide<app::GlobalMapperFields>([&seen](QWidget*, app::GlobalMapperFields& f) {
        seen = f;
        f.fileName = QStringLiteral("out");
        f.receiverAnnotation = 2;
        f.receiverAnnotationStep = 2;
        return int(platform::IDOK);
    });
    ASSERT_TRUE(enabled(CzelmorView::IDC_CREATETXTFORKMZ));
    const QString receivers = m_dir.file(QStringLiteral("out_receivers.txt"));
    const QString sources = m_dir.file(QStringLiteral("out_sources.txt"));
    m_ui.expectMessage(receivers + QLatin1Char('\n') + sources + QStringLiteral("\nfiles are created."));
    ASSERT_TRUE(run(CzelmorView::IDC_CREATETXTFORKMZ));
    // The values offered in the dialog: the file name comes from the shown project and the
    // annotation step starts at 10. The step of 2 set above replaces it for this run.
    EXPECT_EQ(seen.fileName, QStringLiteral("Pannon"));
    EXPECT_EQ(seen.receiverAnnotationStep, 10);
    EXPECT_EQ(readFile(receivers),
              QByteArray("650000.00 245000.00 1.00 101\r\n650025.00 245000.00 1.00 102\r\n"
                         "650040.00 245040.00 1.00\r\n650060.00 245060.00 1.00 W-1\r\n"));
    EXPECT_EQ(readFile(sources), QByteArray("650012.50 245000.00 1.00 101\r\n650045.00 245045.00 1.00\r\n"));
    EXPECT_EQ(m_ui.messages().back().flags & platform::MB_ICONMASK, unsigned(platform::MB_ICONINFORMATION));

    // An output folder that cannot take the files.
    m_app->m_workingDirectory = m_dir.file(QStringLiteral("missing"));
    // One message is expected, for the receivers file. Its second line is the system's own text
    // for the error, taken from the same helper so that it fits the platform.
    m_ui.expectMessage(m_dir.file(QStringLiteral("missing/out_receivers.txt")) +
                       QStringLiteral(" file open error!\n") + support::systemText(ENOENT));
    ASSERT_TRUE(run(CzelmorView::IDC_CREATETXTFORKMZ));
}

TEST_F(MapOutputs, GlobalMapperAsksOnceBeforeReplacingItsFilesAndNoKeepsThem) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // Sets just the name, which makes the two output names match the files created below; the
    // other fields keep what the command offered.
    app::Windows::provide<app::GlobalMapperFields>([](QWidget*, app::GlobalMapperFields& f) {
        f.fileName = QStringLiteral("Pannon");
        return int(platform::IDOK);
    });
    const QString receivers = m_dir.file(QStringLiteral("Pannon_receivers.txt"));
    const QString sources = m_dir.file(QStringLiteral("Pannon_sources.txt"));
    // Begins like a real exported row but has text of its own, so a rewrite of the file would
    // show.
    const QByteArray handEdited("650000.00 245000.00 1.00 my own row\r\n");
    for (const QString& path : {receivers, sources}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(handEdited);
    }
    // One question for the pair; No keeps both as they were and says nothing more.
    m_ui.expectMessage(receivers + QLatin1Char('\n') + sources +
                           QStringLiteral("\nalready exist.\nReplace them?"),
                       platform::IDNO);
    ASSERT_TRUE(run(CzelmorView::IDC_CREATETXTFORKMZ));
    EXPECT_EQ(readFile(receivers), handEdited);
    EXPECT_EQ(readFile(sources), handEdited);

    // One of them there is asked as that one file; Yes writes both.
    QFile::remove(sources);
    m_ui.expectMessage(receivers + QStringLiteral(" already exists.\nReplace it?"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("files are created."));
    ASSERT_TRUE(run(CzelmorView::IDC_CREATETXTFORKMZ));
    EXPECT_NE(readFile(receivers), handEdited);
    EXPECT_TRUE(QFile::exists(sources));
}

// ----- objects in memory

TEST_F(MapOutputs, OnlyThePermitsListingIsOpenToOtherUsers) {
    // With nothing loaded, every listing is disabled, the permits listing included.
    for (const ObjectsInMemoryListing& l : ObjectsInMemory::Listings())
        EXPECT_FALSE(enabled(l.commandId)) << l.commandId;
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // The current user is not the developer here, so a filled list is not enough: 34378, the
    // permits listing, is the one that becomes available.
    for (const ObjectsInMemoryListing& l : ObjectsInMemory::Listings())
        EXPECT_EQ(enabled(l.commandId), l.commandId == 34378) << l.commandId;
    // Network mode closes the permits listing too. The mode is set back afterwards so that the
    // developer checks below do not run under it.
    m_app->m_networkMode = 1;
    EXPECT_FALSE(enabled(34378));
    m_app->m_networkMode = 0;
    // The panel's two buttons without a handler stay off.
    EXPECT_FALSE(enabled(33744));
    EXPECT_FALSE(enabled(34295));

    // The user name decides about the other listings, and the change takes effect at the next
    // enabled() call without a reload.
    m_app->m_userName = app::defaultDeveloperUserName();
    EXPECT_TRUE(enabled(33748));
    EXPECT_TRUE(enabled(33552));
    // Nothing in the list: no listing.
    EXPECT_FALSE(enabled(33671));
    EXPECT_FALSE(enabled(33332));
}

TEST_F(MapOutputs, ListingsOfTheListsInMemory) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    m_app->m_userName = app::defaultDeveloperUserName();
    ViewState& s = m_view->state();
    // Lists no loader of this fixture fills.
    s.vector_cloud.push_back(MapCloudPoint{0, 0, 1, 65001234, 24505678});
    s.m_borderPoints.push_back(MapOutlinePoint{1, 2, 65012345, 24512345});
    s.m_wells.push_back(MapWell{QStringLiteral("FW-2"), 65002000, 24502000, 0, 0, 2, 0, 1, 0, 1});
    // The names stand in the order of ObjectsInMemory::Listings(), since the loop pairs them by
    // position. A listing added or moved there needs the same change here.
    const char* goldens[] = {"vectors2D.txt",     "vectors2DSPS.txt", "CDP_cloud.txt",
                             "spsenvelop2D.txt",  "poligon3D.txt",    "sps3D.txt",
                             "SPSENVELOPE3D.txt", "wells.txt",        "wells_in_frame.txt",
                             "border.txt",        "permits.txt"};
    std::size_t k = 0;
    for (const ObjectsInMemoryListing& l : ObjectsInMemory::Listings()) {
        // The new file is found by comparing the folder before and after the command, as its full
        // name is not known in advance.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        ASSERT_TRUE(run(l.commandId)) << l.commandId;
        QStringList after = QDir(m_dir.path()).entryList(QDir::Files);
        for (const QString& name : before)
            after.removeAll(name);
        ASSERT_EQ(after.size(), 1) << l.commandId;
        // Just the first five characters are compared, because the rest of a name may differ
        // between this call and the run.
        EXPECT_EQ(ObjectsInMemory::FileName(l, 0).left(5), after[0].left(5));
        expectGolden(masked(QDir(m_dir.path()).filePath(after[0])), goldens[k++]);
    }
    // One program start for each of the eleven listings, so none of them wrote its file without
    // showing it.
    EXPECT_EQ(m_ui.startedPrograms().size(), 11u);

    // The 3D envelope listing keeps one file that each run writes anew.
    ASSERT_TRUE(run(33552));
    const QByteArray envelope = readFile(m_dir.file(QStringLiteral("SPSENVELOPE3D")));
    // A single run writes this heading twice. Had the second run been appended to the first, the
    // count would be 4.
    EXPECT_EQ(envelope.count("3D SPS ENVELOPES"), 2) << envelope.toStdString();
}

// The 3D SPS listing ends with the relation records held in memory, numbered from 1 in record order; the
// developer here is a user name set in the settings in place of the built-in one.
TEST_F(MapOutputs, The3DSpsListingEndsWithTheRelationsInMemory) {
    requestEveryKind();
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    m_app->m_userName = QStringLiteral("kov\u00e1cs");
    // Keeps the present developer name and puts it back when the test ends, even after a failed
    // assertion. It has to be created before the name is changed, or it would keep the wrong one.
    const support::SettingGuard developer(app::developerUserName(), app::setDeveloperUserName);
    app::setDeveloperUserName(QStringLiteral("kov\u00e1cs"));
    ViewState& s = m_view->state();
    // The two records differ in direction: the last pair of long numbers rises from 10100 to 10200
    // in the first and falls from 10200 to 10100 in the second.
    s.m_relations2D.push_back(MapRelation{2, 100, 10150, 1, 100, 10100, 10200, 1, 3});
    s.m_relations2D.push_back(MapRelation{2, 100, 10175, 2, 100, 10200, 10100, 1, 3});
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    ASSERT_TRUE(run(33750));
    QStringList after = QDir(m_dir.path()).entryList(QDir::Files);
    for (const QString& name : before)
        after.removeAll(name);
    ASSERT_EQ(after.size(), 1);
    expectGolden(masked(QDir(m_dir.path()).filePath(after[0])), "sps3D_relations.txt");
    // Another user name, or the same one in other letters, leaves it disabled.
    app::setDeveloperUserName(QStringLiteral("Kov\u00e1cs"));
    EXPECT_FALSE(enabled(33750));
}

} // namespace
