// The DXF export dialog, its map page and the layer picker, and the "Create DXF" command of the map.
#include "DxfTestSupport.h"
#include "ExportFrameFixture.h"

#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/Windows.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "export/DXF.h"
#include "export/DXF2DCDP.h"
#include "export/DXFMAP.h"
#include "export/DxfCommands.h"
#include "export/GetLayer.h"
#include "lines/GlobalTableLines.h"
#include "mapview/Registration.h"
#include "mapview/ViewMode.h"
#include "mapview/zelmorView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace exporttest;
using mapexport::CDXF;
using mapexport::CDXFMAP;

namespace {

// Opens the export dialog on a view that has a frame but nothing drawn. A test adds projects and
// sets the m_drawn counters before it calls dialog(), since the pages and the proposed names are
// checked right after initialisation.
class DxfDialogTest : public ExportAppFixture {
protected:
    void SetUp() override {
        ExportAppFixture::SetUp();
        // Registered kinds outlive a test, so they are cleared here and again in TearDown. A kind
        // left over from another test would add its page and its blocks to the dialogs made here.
        mapexport::DxfKinds::Reset();
        m_view = emptyView();
        m_view.m_viewMode = mapview::VIEW_MODE_MAP;
        // The frame is 10000 m wide and 6000 m high, which is 20 by 12 cm on paper at 1:50000.
        // stored() turns metres into the unit the view keeps.
        m_view.m_frame = {stored(650000), stored(200000), stored(660000), stored(206000)};
        m_view.m_frameSet = 1;
    }
    void TearDown() override { mapexport::DxfKinds::Reset(); }

    // Builds and initialises the dialog without showing it. The clock and the date are replaced so
    // that results can be compared exactly: kTime gives the suffix 1765650000 of the file names,
    // and the date is printed in the drawing.
    std::unique_ptr<CDXF> dialog() {
        auto d = std::make_unique<CDXF>(app(), m_view);
        d->m_unixTime = [] { return kTime; };
        d->m_today = [] { return QStringLiteral("13.12.2026"); };
        d->OnInitDialog();
        return d;
    }
    // Controls carry their numeric id as object name. The result is null when there is no such
    // control or it has another type.
    template <typename T> static T* child(QWidget& w, int id) { return w.findChild<T*>(QString::number(id)); }
    // Regular files sorted by name. The fixture's main.db is among them, so an export that wrote
    // nothing still leaves that one entry.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    // Each project gets id 1 and keeps the default draw flag. That default counts as drawn, as the
    // joined names expected from these projects show.
    void addProject2D(const QString& name) {
        mapview::MapProject2D p;
        p.project = name;
        p.project_id = 1;
        m_view.vP2D.push_back(p);
    }

    mapview::ViewState m_view;
};

TEST_F(DxfDialogTest, OnlyTheMapPageWhenNothingWasDrawn) {
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Set parameteres for DXF file"));
    EXPECT_EQ(d->tabTexts(), QStringList{"Map"});
    EXPECT_EQ(child<QPushButton>(*d, 2)->text(), QStringLiteral("Canel"));
    EXPECT_EQ(d->mapPage()->m_scaleText, QStringLiteral("50000"));
    EXPECT_EQ(d->mapPage()->m_annotationGapText, QStringLiteral("1"));
    EXPECT_EQ(d->mapPage()->m_axisTextSizeText, QStringLiteral("2"));
    EXPECT_EQ(d->mapPage()->m_cornerTextSizeText, QStringLiteral("2"));
    EXPECT_EQ(d->mapPage()->m_projection, QStringLiteral("EOV"));
    EXPECT_EQ(d->mapPage()->m_fileName, QString());
    // Block number absent from the settings: the page offers 1.
    EXPECT_EQ(child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_BLOCKNUMBER)->text(), QStringLiteral("1"));

    // Pages beyond "Map" come from registered kinds. Here the kind is registered and wells are
    // marked as drawn before a second dialog is built.
    registerTestKind();
    m_view.m_drawnWells = 1;
    EXPECT_EQ(dialog()->tabTexts(), (QStringList{"Map", "Wells"}));
}

TEST_F(DxfDialogTest, PaperSizeOfTheFrameAtTheScale) {
    auto d = dialog();
    CDXFMAP& page = *d->mapPage();
    QLabel* paper = child<QLabel>(page, CDXFMAP::IDC_PAPERSIZE);
    // The paper covers the side label and the margins too. The sheet runs from 640000 to 661000
    // and from 191500 to 207000, so 21000 m and 15500 m at 1:50000 give 42 by 31 cm.
    EXPECT_EQ(paper->text(), QStringLiteral("42.00x31.00 cm"));
    // Without the side label just the frame is left: 10000 m and 6000 m give 20 by 12 cm. The
    // titles belong to the label, so their fields are disabled with it.
    child<QCheckBox>(page, CDXFMAP::IDC_SIDELABEL)->click();
    EXPECT_EQ(page.m_drawSideLabel, 0);
    EXPECT_EQ(paper->text(), QStringLiteral("20.00x12.00 cm"));
    EXPECT_FALSE(child<QLineEdit>(page, CDXFMAP::IDC_TITLE1)->isEnabled());
    // The paper size follows each change of the text. A scale that is no number, or is zero, gives
    // a question mark, so nothing is divided by it.
    child<QLineEdit>(page, CDXFMAP::IDC_SCALE)->setText(QStringLiteral("abc"));
    EXPECT_EQ(paper->text(), QStringLiteral("?"));
    child<QLineEdit>(page, CDXFMAP::IDC_SCALE)->setText(QStringLiteral("0"));
    EXPECT_EQ(paper->text(), QStringLiteral("?"));
}

TEST_F(DxfDialogTest, ProposalsFromTheDrawnKindsLaterOnesWin) {
    addProject2D(QStringLiteral("A1"));
    addProject2D(QStringLiteral("B2"));
    // The counter marks the 2D lines as drawn, and with it the names in vP2D become the proposal
    // for the file name and the title.
    m_view.m_drawn2DLines = 1;
    {
        auto d = dialog();
        EXPECT_EQ(d->mapPage()->m_fileName, QStringLiteral("A1-B2"));
        EXPECT_EQ(d->mapPage()->m_title1, QStringLiteral("A1-B2"));
        EXPECT_EQ(d->mapPage()->m_subtitle, QStringLiteral("CDP map"));
        EXPECT_EQ(child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_FILENAME)->text(), QStringLiteral("A1-B2"));
    }
    // The joined name would be "A1-B2-A very long project name"; the proposal is cut to 20
    // characters, which ends it inside "project".
    addProject2D(QStringLiteral("A very long project name"));
    EXPECT_EQ(dialog()->mapPage()->m_fileName, QStringLiteral("A1-B2-A very long pr"));

    mapview::MapProject3D project;
    project.project = QStringLiteral("Bassin");
    project.project_id = 2;
    m_view.m_projects3D.push_back(project);
    // m_drawn2DLines is still 1, so both kinds make a proposal and the polygons, coming later,
    // replace the name, title and subtitle of the 2D lines. The client Total belongs to project id
    // 2.
    m_view.m_drawnPoligons3D = 1;
    auto d = dialog();
    EXPECT_EQ(d->mapPage()->m_fileName, QStringLiteral("Bassin"));
    EXPECT_EQ(d->mapPage()->m_title1, QStringLiteral("Bassin"));
    EXPECT_EQ(d->mapPage()->m_client, QStringLiteral("Total"));
    EXPECT_EQ(d->mapPage()->m_subtitle, QStringLiteral("3D poligons"));
}

// Name and subtitle are proposed, but the client stays empty. Looking up id 2 among the processing
// projects would have given Total, the client of an unrelated project that shares the number.
TEST_F(DxfDialogTest, ThreeDReceiverMapProposesNoClient) {
    mapview::MapSpsProject3D project;
    project.project = QStringLiteral("Acq3D");
    project.project_id = 2; // also the rowid of a processing project with a client
    m_view.m_spsProjects3D.push_back(project);
    m_view.m_drawnReceivers3D = 1;
    auto d = dialog();
    EXPECT_EQ(d->mapPage()->m_fileName, QStringLiteral("Acq3D"));
    EXPECT_EQ(d->mapPage()->m_subtitle, QStringLiteral("3D receivers map"));
    EXPECT_EQ(d->mapPage()->m_client, QString());
}

TEST_F(DxfDialogTest, AxisOffClearsTheCrossesWhichStayOff) {
    auto d = dialog();
    CDXFMAP& page = *d->mapPage();
    // click() toggles the box and runs the page's handler as a user's click would; setting the
    // member directly would skip the handler.
    child<QCheckBox>(page, CDXFMAP::IDC_CROSSES)->click();
    EXPECT_EQ(page.m_drawCrosses, 1);
    // Switching the axis off clears the crosses and disables both the crosses box and the gap
    // field.
    child<QCheckBox>(page, CDXFMAP::IDC_AXIS)->click();
    EXPECT_EQ(page.m_drawAxis, 0);
    EXPECT_EQ(page.m_drawCrosses, 0);
    EXPECT_FALSE(child<QCheckBox>(page, CDXFMAP::IDC_CROSSES)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(page, CDXFMAP::IDC_GAP)->isEnabled());
    // Switching the axis on again enables the crosses box but does not restore the tick it had
    // before.
    child<QCheckBox>(page, CDXFMAP::IDC_AXIS)->click();
    EXPECT_EQ(page.m_drawAxis, 1);
    EXPECT_EQ(page.m_drawCrosses, 0);
    EXPECT_TRUE(child<QCheckBox>(page, CDXFMAP::IDC_CROSSES)->isEnabled());
}

TEST_F(DxfDialogTest, ClientPickerCancelKeepsTheClientAndOkTakesTheChoice) {
    auto d = dialog();
    CDXFMAP& page = *d->mapPage();
    page.m_client = QStringLiteral("MOL");
    // The handler plays the picker when OnSelectClient opens it, so it must be registered
    // beforehand; its return value is the dialog's result. The picker receives the present client
    // as its starting value.
    m_ui.onModal<CSelectOne>([](CSelectOne& s) {
        EXPECT_EQ(s.m_caption, QStringLiteral("Select client!"));
        EXPECT_EQ(s.m_table, QStringLiteral("clients"));
        EXPECT_EQ(s.m_column, QStringLiteral("client"));
        EXPECT_EQ(s.m_value, QStringLiteral("MOL"));
        return int(platform::IDCANCEL);
    });
    page.OnSelectClient();
    EXPECT_EQ(page.m_client, QStringLiteral("MOL"));
    // A handler is registered anew before each opening. With IDOK the page takes over m_value, and
    // the label on the page is refreshed from it.
    m_ui.onModal<CSelectOne>([](CSelectOne& s) {
        s.m_value = QStringLiteral("Total");
        return int(platform::IDOK);
    });
    page.OnSelectClient();
    EXPECT_EQ(page.m_client, QStringLiteral("Total"));
    EXPECT_EQ(child<CColorStatic>(page, CDXFMAP::IDC_CLIENT)->text(), QStringLiteral("Total"));
    m_ui.onModal<CSelectOne>([](CSelectOne& s) {
        EXPECT_EQ(s.m_table, QStringLiteral("projections"));
        s.m_value = QStringLiteral("HD72");
        return int(platform::IDOK);
    });
    page.OnSelectProjection();
    EXPECT_EQ(page.m_projection, QStringLiteral("HD72"));
}

// The checks run in a fixed order: file name, scale, number fields, then the question. Each step
// repairs just the field refused before, so the next message shows that the next check was
// reached.
TEST_F(DxfDialogTest, MissingNameOrScaleAndNoWriteNothing) {
    auto d = dialog();
    m_ui.expectMessage(QStringLiteral("Output file name must be specified!"));
    d->OnOK();
    child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_FILENAME)->setText(QStringLiteral("x"));
    // Empty, zero, non-numeric and negative scales get the same refusal. The message is expected
    // afresh for each value, because every OnOK reports it again.
    for (const char* scale : {"", "0", "abc", "-5"}) {
        child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_SCALE)->setText(QString::fromLatin1(scale));
        m_ui.expectMessage(QStringLiteral("Map scale must be specified!"));
        d->OnOK();
    }
    child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_SCALE)->setText(QStringLiteral("25000"));
    // A size that is no number is refused by name before the question; a decimal comma is a point.
    child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_AXISSIZE)->setText(QStringLiteral("2;5"));
    m_ui.expectMessage(QStringLiteral("size of coordinates on axes in mm (Map): '2;5' is not a number"));
    d->OnOK();
    // With the comma accepted the question comes up. Answering No leaves the result at 0, so the
    // dialog stays open, and neither a report nor a drawing is written.
    child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_AXISSIZE)->setText(QStringLiteral("2,5"));
    m_ui.expectMessage(QStringLiteral("Have you finished setting the parameters?"), platform::IDNO);
    d->OnOK();
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(files(), QStringList{"main.db"});
}

TEST_F(DxfDialogTest, OkWritesTheDrawingAndTheReportAndSavesTheBlockNumber) {
    // The kind has to be registered and the wells marked before dialog() runs, or the drawing
    // would have no WELL_SHP layer and the block number would not advance.
    registerTestKind();
    m_view.m_drawnWells = 1;
    auto d = dialog();
    child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_FILENAME)->setText(QStringLiteral("my map"));
    child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_TITLE1)->setText(QStringLiteral("Győr"));
    // The blank in the typed name becomes an underscore in the drawing's name, while the report
    // keeps it: "my map_1765650000.txt" beside "my_map_1765650000.dxf".
    const QString drawing = m_dir.file(QStringLiteral("my_map_1765650000.dxf"));
    m_ui.expectMessage(QStringLiteral("Have you finished setting the parameters?"), platform::IDYES);
    // The number in brackets is the next free block number. The settings are empty, so counting
    // starts at 1; the test kind's blocks use 1 to 3, which leaves 4.
    m_ui.expectMessage(drawing + QStringLiteral("\nfile is created.(4)"));
    d->OnOK();
    EXPECT_EQ(d->result(), int(platform::IDOK));
    EXPECT_EQ(files(), (QStringList{"main.db", "my map_1765650000.txt", "my_map_1765650000.dxf"}));
    // The number is kept in the settings, so block names of a later export do not repeat those of
    // this one.
    EXPECT_EQ(QSettings(QStringLiteral("zelmor"), QStringLiteral("zelmor"))
                  .value("Settings/unique_block_number")
                  .toInt(),
              4);
    const QString report = QString::fromUtf8(readFile(m_dir.file(QStringLiteral("my map_1765650000.txt"))));
    EXPECT_TRUE(report.contains(QStringLiteral("Specified parameters")));
    // Labels are padded to 49 characters so that the values line up in one column, and lines end
    // in CR LF. The order is fixed: map page, pages of the drawn kinds, then the displayed
    // objects.
    const QString lines =
        QStringLiteral("General mapping parameters:\r\n\r\n"
                       "file name:                                       my map_1765650000\r\n"
                       "scale:                                           1:50000\r\n"
                       "projection:                                      EOV\r\n"
                       "draw coordinates on axis:                        yes\r\n"
                       "crosses at annotated coordinates inside the map: no\r\n"
                       "size of coordinates on axis in mm:               2\r\n"
                       "size of coordinates at corners in mm:            2\r\n"
                       "gap between coordinates on axis in ticks:        1\r\n"
                       "draw side label:                                 yes\r\n"
                       "title1:                                          Győr\r\n"
                       "title2:                                          \r\n"
                       "subtitle:                                        \r\n"
                       "client:                                          \r\n"
                       "\r\n\r\nWell parameters:\r\n\r\n"
                       "size of well names in mm:                        2\r\n"
                       "\r\n\r\nDisplayed objects:\r\n\r\n"
                       "FRAME is defined\r\n");
    EXPECT_TRUE(report.contains(lines)) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r\n\r\n\r\n")));
    // The report is UTF-8 but the drawing is in code page 1250, where the letter ő is the single
    // byte F5. The r after the escape is no hex digit, so the escape ends where it should.
    const QByteArray bytes = readFile(drawing);
    EXPECT_TRUE(bytes.contains("\r\n  1\r\nGy\xF5r\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n  1\r\nCreated by Halvendor - zelmor v. 6.6.0.29\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n  1\r\n13.12.2026\r\n"));

    // Outside readers take the drawing with its blocks, and the title as typed.
    const DxfScan scan = scanDrawing(bytes);
    EXPECT_TRUE(scan.allUsedDeclared());
    EXPECT_EQ(scan.nonFinite, 0);
    const EzdxfRead read = readWithEzdxf(drawing);
    EXPECT_EQ(read.auditErrors, 0) << read.output.toStdString();
    EXPECT_EQ(read.recoverErrors, 0) << read.output.toStdString();
    EXPECT_TRUE(read.texts.contains(QStringLiteral("Győr"))) << read.output.toStdString();
    // Takes the entity counts from our own scan as the expected value, so GDAL has to find the
    // same number on each layer; MAP_SCALE alone is corrected.
    QMap<QString, int> counts = scan.entitiesByLayer;
    counts[QStringLiteral("MAP_SCALE")] = 3; // the scale block's lines merged into one feature, and its texts
    EXPECT_EQ(counts.value(QStringLiteral("WELL_SHP")), 3);
    EXPECT_EQ(ogrLayerCounts(drawing), counts);
    EXPECT_TRUE(ogrTexts(drawing, QStringLiteral("MAP_TITLE")).contains(QStringLiteral("Győr")));

    // The next export starts from the saved number.
    auto next = dialog();
    EXPECT_EQ(next->mapPage()->m_blockNumberText, QStringLiteral("4"));
}

TEST_F(DxfDialogTest, ReportThatCannotBeOpenedKeepsTheDialogOpen) {
    auto d = dialog();
    child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_FILENAME)->setText(QStringLiteral("r"));
    // The folder's parent does not exist, so the report cannot be created there. The directory is
    // changed after the dialog is built and still counts at OK.
    app().m_workingDirectory = m_dir.file(QStringLiteral("missing/folder"));
    m_ui.expectMessage(QStringLiteral("Have you finished setting the parameters?"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("log file open error!"));
    m_ui.expectMessage(QStringLiteral("Open error"));
    d->OnOK();
    // The result stays 0 and the dialog is enabled, so the user can try again. The report is
    // opened before any drawing is written, hence no new file.
    EXPECT_EQ(d->result(), 0);
    EXPECT_TRUE(d->isEnabled());
    EXPECT_EQ(files(), QStringList{"main.db"});
}

TEST_F(DxfDialogTest, RefusedWindowEndsTheDialogWithoutADrawing) {
    // The frame is 25 times as high as wide, which the sheet refuses. The ratio alone decides, so
    // the values need no stored().
    m_view.m_frame = {0, 0, 10000, 250000};
    auto d = dialog();
    child<QLineEdit>(*d->mapPage(), CDXFMAP::IDC_FILENAME)->setText(QStringLiteral("w"));
    m_ui.expectMessage(QStringLiteral("Have you finished setting the parameters?"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("Wrong window limits"));
    d->OnOK();
    // Unlike a report that cannot be opened, a refused window does close the dialog with IDOK. The
    // report was written before the window was checked and stays; the block number is not saved.
    EXPECT_EQ(d->result(), int(platform::IDOK));
    EXPECT_EQ(files(), (QStringList{"main.db", "w_1765650000.txt"}));
    EXPECT_FALSE(QSettings(QStringLiteral("zelmor"), QStringLiteral("zelmor"))
                     .contains("Settings/unique_block_number"));
}

// ----- the layer picker

TEST(DxfGetLayer, PreselectsTheNumberAndOnlyASelectedItemCounts) {
    support::ScriptedUi ui;
    mapexport::CGetLayer d;
    d.m_name = QStringLiteral("Line 12");
    d.m_layer = QStringLiteral("5");
    d.OnInitDialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select layer!"));
    QComboBox* combo = d.combo();
    // The picker offers the layers 0 to 7, and an item's index equals its number. The preselection
    // checked below depends on that.
    ASSERT_EQ(combo->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(combo->itemText(i), QString::number(i));
    EXPECT_EQ(combo->currentIndex(), 5);
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("1465"))->text(), QStringLiteral("Line 12"));
    d.OnOK();
    EXPECT_EQ(d.m_layer, QStringLiteral("5"));
    EXPECT_EQ(d.result(), int(platform::IDOK));

    // The choice is copied into m_layer in OnOK alone, so a selection followed by reject() leaves
    // the old value.
    mapexport::CGetLayer cancelled;
    cancelled.m_layer = QStringLiteral("5");
    cancelled.OnInitDialog();
    cancelled.combo()->setCurrentIndex(2);
    cancelled.reject();
    EXPECT_EQ(cancelled.m_layer, QStringLiteral("5"));
    EXPECT_EQ(cancelled.result(), int(platform::IDCANCEL));

    // A layer that is no number preselects item 0. The caller's "x" is replaced only once OK takes
    // the chosen item.
    mapexport::CGetLayer typed;
    typed.m_layer = QStringLiteral("x");
    typed.OnInitDialog();
    EXPECT_EQ(typed.combo()->currentIndex(), 0);
    typed.combo()->setCurrentIndex(3);
    typed.OnOK();
    EXPECT_EQ(typed.m_layer, QStringLiteral("3"));
    // The same dialog is initialised again with 6 preselected. Typed text does not move the
    // current item, so OK returns 6 and the 9 is ignored.
    typed.m_layer = QStringLiteral("6");
    typed.OnInitDialog();
    typed.combo()->setEditText(QStringLiteral("9"));
    typed.OnOK();
    EXPECT_EQ(typed.m_layer, QStringLiteral("6"));
}

// ----- the command

class DxfCommandTest : public ExportFrameFixture {
protected:
    // Seeds the line after the base fixture is set up and before a test starts the frame, so the
    // line is there when the view loads its objects.
    void SetUp() override {
        ExportFrameFixture::SetUp();
        seedLine();
    }
    // Starts the frame with the DXF commands as the installed set. It is a step of its own, so a
    // test can prepare more before the window exists.
    void start() { startFrame(mapexport::DxfCommands::install); }
};

TEST_F(DxfCommandTest, DrawnLineEnablesCreateDxfWhichWritesTheDrawing) {
    start();
    // 34032 is the id of the "Create DXF" command. The assertion stops the test here, because the
    // next line uses the action.
    ASSERT_TRUE(m_frame->commands().hasHandler(34032));
    EXPECT_EQ(m_frame->commands().action(34032)->text(), QStringLiteral("Create DXF"));
    EXPECT_FALSE(enabled(34032));
    // Asks for the seeded line by its id. Reloading fetches it, but the command looks at what was
    // drawn, so a paint has to follow.
    m_view->requests().m_lineIdsToDisplay.push_back(10);
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    // grab() paints at once without showing the window, and painting sets m_drawn2DLines and
    // m_visibleRect. The size is given first so that the visible rectangle is not empty.
    m_view->resize(800, 600);
    m_view->grab();
    ASSERT_EQ(m_view->state().m_drawn2DLines, 1);
    EXPECT_FALSE(m_view->state().m_visibleRect.isEmpty());
    ASSERT_TRUE(enabled(34032));

    // The command builds the dialog itself, so the fixed clock can only be set from inside the
    // handler. It has to be in place before OnOK forms the file names.
    m_ui.onModal<CDXF>([](CDXF& d) {
        d.m_unixTime = [] { return kTime; };
        EXPECT_EQ(d.tabTexts(), (QStringList{"Map", "2D CDP"}));
        EXPECT_EQ(d.mapPage()->m_fileName, QStringLiteral("Pannon"));
        auto* page = d.tabs()->findChild<mapexport::CDXF2DCDP*>();
        // EXPECT and an if are used since an ASSERT would need a function returning void, while
        // this handler returns the dialog's result.
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_EQ(page->m_lineList->GetItemCount(), 1);
            const QString three = QStringLiteral("3");
            // Ends an edit of the first row's layer cell with the text "3", as if the user had
            // typed it into the list.
            page->m_lineList->EndLabelEdit(0, mapexport::CDXF2DCDP::LINE_LAYER, &three);
        }
        d.OnOK();
        return d.result();
    });
    const QString drawing = m_dir.file(QStringLiteral("Pannon_1765650000.dxf"));
    m_ui.expectMessage(QStringLiteral("Have you finished setting the parameters?"), platform::IDYES);
    // One line uses one block number, so the count goes from 1 to 2.
    m_ui.expectMessage(drawing + QStringLiteral("\nfile is created.(2)"));
    // The whole export runs inside trigger(), including the modal dialog and both messages, so
    // everything it meets must be scripted above.
    m_frame->commands().action(34032)->trigger();
    EXPECT_TRUE(QFileInfo::exists(drawing));
    // The layer edited in the dialog is written back to the line in the view's state.
    EXPECT_EQ(m_view->state().vL[0].layer, 3);
    const QByteArray bytes = readFile(drawing);
    const DxfScan scan = scanDrawing(bytes);
    // The line's layer number is the suffix of its four layers, so the change from 0 to 3 moves
    // them together and leaves no CDP_LINE_0 behind.
    for (const char* layer : {"CDP_LINE_3", "CDP_NAME_3", "CDP_SHP_3", "CDP_NUM_3"})
        EXPECT_TRUE(scan.used.contains(QString::fromLatin1(layer))) << layer;
    EXPECT_FALSE(scan.used.contains(QStringLiteral("CDP_LINE_0")));
    EXPECT_TRUE(bytes.contains("\r\n  2\r\nCDP_LINE_3\r\n 70\r\n 0\r\n 62\r\n1\r\n"));
    EXPECT_TRUE(QFileInfo::exists(m_dir.file(QStringLiteral("Pannon_1765650000.txt"))));
    const QString report = QString::fromUtf8(readFile(m_dir.file(QStringLiteral("Pannon_1765650000.txt"))));
    // This view has no frame, so the export took the rectangle of the last paint as its window.
    EXPECT_TRUE(report.contains(QStringLiteral("FRAME is not defined\r\n")));

    // Clearing the screen and painting again leaves nothing drawn, which disables the command.
    m_view->OnClearScreen();
    m_view->grab();
    EXPECT_FALSE(enabled(34032));
}

} // namespace
