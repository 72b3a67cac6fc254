// The "2D CDP" and "2D SPS" pages of the DXF export with their look-ups on both SQLite builds, the
// Global Mapper parameter dialog and its runner, and whole drawings of both kinds read by outside readers.
#include "DxfLinesTestSupport.h"
#include "ExportAppFixture.h"

#include "app/GlobalMapperFields.h"
#include "app/Windows.h"
#include "controls/ListCtrlEx.h"
#include "controls/ReportFile.h"
#include "export/DXF.h"
#include "export/DXF2DCDP.h"
#include "export/DXF2DSPS.h"
#include "export/DxfCommands.h"
#include "export/GetLayer.h"
#include "export/GetParametersForGlobalMapper.h"
#include "mapview/ViewMode.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

using namespace exporttest;
using mapexport::CDXF2DCDP;
using mapexport::CDXF2DSPS;
using mapexport::CGetLayer;
using mapexport::CGetParametersForGlobalMapper;

namespace {

// Reads the column from the top row down, so comparing the result with a list checks the number of
// rows and their order along with the texts.
QStringList column(const CListCtrlEx& list, int c) {
    QStringList out;
    for (int row = 0; row < list.GetItemCount(); ++row)
        out << list.GetItemText(row, c);
    return out;
}

// The parameter is the name of the SQLite library that the main database is opened with, so each
// test of this suite runs once per library.
class DxfLinePages : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    // The order matters: the base fixture first, then the database, then its rows, and only then
    // the caches, so that the rows added here exist when the caches are loaded.
    void SetUp() override {
        AppFixtureOn::SetUp();
        CSqliteDB& db = openMain(QString::fromLatin1(GetParam()));
        seedReferences(db);
        support::execOrFail(db, QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES "
                                               "(1,'Geofizika'),(70001,'Seismic Ltd')"));
        support::execOrFail(db, QStringLiteral("INSERT INTO lines (xid,line,project_id,country_id,client_id,"
                                               "projection_id,cdpcoords,processingtype_id) VALUES "
                                               "(10,'L-10',1,1,1,1,3,1),(70000,'L-70000',2,1,2,1,3,1),"
                                               "(11,'L-11',1,1,1,1,3,1)"));
        support::execOrFail(db,
                            QStringLiteral("INSERT INTO alines (xid,line,contractor_id) VALUES "
                                           "(1,'A-1',70001),(2,'A-2',1),(3,'A-3',70001),(4,'A-4',70001)"));
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        m_view = emptyView();
        m_view.m_viewMode = mapview::VIEW_MODE_MAP;
    }

    // Two drawn lines and one hidden line over a drawn and a hidden project. L-70000 is drawn
    // although its project Bassin is not, which shows that the page judges a line by its own flag
    // and not by that of its project.
    void seedCdp() {
        m_view.m_drawn2DLines = 1;
        for (auto [name, id, draw] : {std::tuple{"Pannon", 1, 1}, std::tuple{"Bassin", 2, 0}}) {
            mapview::MapProject2D p;
            p.project = QString::fromLatin1(name);
            p.project_id = id;
            p.draw = draw;
            p.layer = 2;
            m_view.vP2D.push_back(p);
        }
        for (auto [name, id, project, draw] :
             {std::tuple{"L-10", 10, 1, 1}, std::tuple{"L-70000", 70000, 2, 1},
              std::tuple{"L-11", 11, 1, 0}}) {
            mapview::MapLine2D l;
            l.linename = QString::fromLatin1(name);
            l.line_id = id;
            l.project_id = project;
            l.draw = std::uint8_t(draw);
            m_view.vL.push_back(l);
        }
    }

    // Sets up four lines of which A-2 is not drawn and A-4 belongs to project 2, which has no
    // entry in vP2DSPS. Each starts on layer 5, so that a reset to 0 by the page can be told from
    // a layer nobody touched.
    void seedSps() {
        m_view.m_drawnSps2D = 1;
        mapview::MapSpsProject2D p;
        p.project = QStringLiteral("Pannon");
        p.project_id = 1;
        m_view.vP2DSPS.push_back(p);
        for (int i = 1; i <= 4; ++i) {
            const int index = addSpsLine(m_view, QStringLiteral("A-%1").arg(i), i != 2);
            m_view.vAL[std::size_t(index)].project_id = i == 4 ? 2 : 1;
            m_view.vAL[std::size_t(index)].layer = 5;
        }
    }

    // The pages write layers straight into this object, and the tests read them back from here. It
    // outlives each page, since the pages are local to the test bodies.
    mapview::ViewState m_view;
};

INSTANTIATE_TEST_SUITE_P(Libraries, DxfLinePages, ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const auto& info) {
                             // The file names contain dots, which GoogleTest does not accept in a
                             // test name, so each is mapped to a plain word.
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });

// Bassin and L-11 are missing from the lists because their draw flags are 0. The client of each
// line is looked up in the database by the line's id, as the view's entries are seeded without
// one.
TEST_P(DxfLinePages, CdpPageListsDrawnEntriesAndTheirOwnClients) {
    seedCdp();
    mapexport::DxfCdp2DKind kind;
    CDXF2DCDP page(kind, m_view);
    page.OnInitDialog();
    EXPECT_EQ(column(*page.m_projectList, 1), QStringList{"Pannon"});
    EXPECT_EQ(column(*page.m_projectList, 3), QStringList{"2"});
    EXPECT_EQ(column(*page.m_projectList, 4), QStringList{"1"});
    // Lines in reverse order; the line of rowid 70000 has its own client.
    EXPECT_EQ(column(*page.m_lineList, CDXF2DCDP::LINE_NAME), (QStringList{"L-70000", "L-10"}));
    EXPECT_EQ(column(*page.m_lineList, CDXF2DCDP::LINE_CLIENT), (QStringList{"2", "1"}));
    // This column keeps each row's position in the view's vL: the top row L-70000 is vL[1] and the
    // row below it is vL[0]. Edits depend on it, because row numbers and vL positions differ from
    // the start.
    EXPECT_EQ(column(*page.m_lineList, CDXF2DCDP::LINE_VLINDEX), (QStringList{"1", "0"}));
    // Clients in the order of their first line in the view's list.
    EXPECT_EQ(column(*page.m_clientList, 1), (QStringList{"MOL", "Total"}));
    EXPECT_EQ(column(*page.m_clientList, 2), (QStringList{"0", "0"}));
    EXPECT_TRUE(page.m_lineList->GetColumnFlags(CDXF2DCDP::LINE_VLINDEX) & LCX_COL_HIDDEN);
    EXPECT_TRUE(page.m_lineList->GetColumnFlags(CDXF2DCDP::LINE_LAYER) & LCX_COL_COMBOBOX);
    ComboItemsRequest request;
    // The eight choices are the layer numbers that SelectCdpLineLayers takes; it refuses -1 and 8.
    page.getComboItems(*page.m_lineList, 2, request);
    EXPECT_EQ(request.items, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1451"))->text(), QStringLiteral("5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1452"))->text(), QStringLiteral("2.5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1454"))->text(), QStringLiteral("1.5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1455"))->text(), QStringLiteral("0.5"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1463"))->text(), QStringLiteral("10"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("1442"))->text(), QStringLiteral("100"));
    // The text reaches the kind as soon as the field changes, with no OK in between, so the kind
    // has to outlive the page.
    page.findChild<QLineEdit*>(QStringLiteral("1442"))->setText(QStringLiteral("50"));
    EXPECT_EQ(kind.m_annotationsBetween, QStringLiteral("50"));
}

TEST_P(DxfLinePages, CdpPageShowsNothingWithoutADrawnLine) {
    seedCdp();
    // The counter alone empties the page here: the project and line entries seeded above still
    // have their draw flags set.
    m_view.m_drawn2DLines = 0;
    mapexport::DxfCdp2DKind kind;
    CDXF2DCDP page(kind, m_view);
    page.OnInitDialog();
    EXPECT_EQ(page.m_projectList->GetItemCount() + page.m_lineList->GetItemCount(), 0);
}

TEST_P(DxfLinePages, LayerEditsReachTheLinesThroughTheirIndexAfterSorting) {
    seedCdp();
    mapexport::DxfCdp2DKind kind;
    CDXF2DCDP page(kind, m_view);
    page.OnInitDialog();
    // The sort column is given as LINE_NAME + 1, one above the index that column() reads with.
    // Sorting swaps the two rows, so row 1 is now L-70000 instead of L-10.
    page.m_lineList->SetSortColumns({CDXF2DCDP::LINE_NAME + 1});
    ASSERT_EQ(column(*page.m_lineList, CDXF2DCDP::LINE_NAME), (QStringList{"L-10", "L-70000"}));
    const QString four = QStringLiteral("4");
    // Row 1 carries the index 1 and so changes vL[1]. Had the page relied on the order in which it
    // filled the list, where row 1 was L-10, the layer would have landed in vL[0].
    page.m_lineList->EndLabelEdit(1, CDXF2DCDP::LINE_LAYER, &four);
    EXPECT_EQ(m_view.vL[1].layer, 4);
    EXPECT_EQ(m_view.vL[0].layer, 0);
    EXPECT_EQ(page.m_lineList->GetItemText(1, CDXF2DCDP::LINE_LAYER), four);
}

TEST_P(DxfLinePages, ProjectPickerCancelStillAppliesTheRowsLayer) {
    seedCdp();
    // The line starts on 6 and its project on 2, so the check after the cancel can tell an
    // overwritten layer from one left alone.
    m_view.vL[0].layer = 6;
    mapexport::DxfCdp2DKind kind;
    CDXF2DCDP page(kind, m_view);
    page.OnInitDialog();
    page.m_projectList->SetItemSelected(0, true);
    // The handler stands in for the user and has to be registered before the double click, which
    // opens the dialog and takes the returned value as its result.
    m_ui.onModal<CGetLayer>([](CGetLayer& d) {
        EXPECT_EQ(d.m_name, QStringLiteral("Pannon"));
        EXPECT_EQ(d.m_layer, QStringLiteral("2"));
        return int(platform::IDCANCEL);
    });
    page.OnProjectDoubleClick();
    // The project's row layer 2 goes to its line; the project list entry itself is untouched.
    EXPECT_EQ(m_view.vL[0].layer, 2);
    EXPECT_EQ(m_view.vL[1].layer, 0);
    EXPECT_EQ(m_view.vP2D[0].layer, 2);

    page.m_clientList->SetItemSelected(0, true);
    m_ui.onModal<CGetLayer>([](CGetLayer& d) {
        EXPECT_EQ(d.m_name, QStringLiteral("MOL"));
        // The combo box is set up by OnInitDialog, so this call has to come before an entry is
        // chosen. Index 7 is layer 7, since the layers count from 0.
        d.OnInitDialog();
        d.combo()->setCurrentIndex(7);
        d.OnOK();
        return d.result();
    });
    page.OnClientDoubleClick();
    EXPECT_EQ(m_view.vL[0].layer, 7);
    // L-70000 belongs to client 2, so the layer given to MOL passes it by.
    EXPECT_EQ(m_view.vL[1].layer, 0);
    EXPECT_EQ(page.m_clientList->GetItemText(0, 2), QStringLiteral("7"));
    // The project of client 1 shows the layer; its own entry in the view keeps 2.
    EXPECT_EQ(page.m_projectList->GetItemText(0, 3), QStringLiteral("7"));
    EXPECT_EQ(m_view.vP2D[0].layer, 2);
}

TEST_P(DxfLinePages, FailedLookupSaysSoAndLeavesWhatWasFilled) {
    seedCdp();
    // The table goes only after SetUp has loaded the caches, so the first query to fail is the one
    // the page makes for a line's client.
    support::execOrFail(*m_app->m_mainDb, QStringLiteral("DROP TABLE lines"));
    mapexport::DxfCdp2DKind kind;
    CDXF2DCDP page(kind, m_view);
    m_ui.expectMessage(QStringLiteral("SELECT client_id FROM lines WHERE rowid='10'\n"));
    page.OnInitDialog();
    ASSERT_FALSE(m_ui.messages().empty());
    EXPECT_TRUE(m_ui.messages().back().text.contains(QStringLiteral("lines")));
    // Filling stops at the first failed look-up. The view's first line, L-10, already has its row
    // by then, but its client is not yet known, so the counts are one project, one line and no
    // client.
    EXPECT_EQ(page.m_projectList->GetItemCount(), 1);
    EXPECT_EQ(page.m_lineList->GetItemCount(), 1);
    EXPECT_EQ(page.m_clientList->GetItemCount(), 0);
    const QString one = QStringLiteral("1");
    // The row left behind is still usable: its index into vL was stored before the look-up failed,
    // so the edit finds vL[0].
    page.m_lineList->EndLabelEdit(0, CDXF2DCDP::LINE_LAYER, &one);
    EXPECT_EQ(m_view.vL[0].layer, 1);
}

// Unlike the CDP page, this one also lists a line that is not drawn, A-2, and keeps the order of
// the view. Opening it overwrites the layers in the view itself, here from 5 to 0.
TEST_P(DxfLinePages, SpsPageListsEveryLineStartsThemOnLayerZeroAndNamesEachContractorOnce) {
    seedSps();
    mapexport::DxfSps2DKind kind;
    CDXF2DSPS page(kind, m_view);
    page.OnInitDialog();
    for (const mapview::MapSpsLine2D& l : m_view.vAL)
        EXPECT_EQ(l.layer, 0);
    EXPECT_EQ(column(*page.m_lineList, CDXF2DSPS::LINE_NAME), (QStringList{"A-1", "A-2", "A-3", "A-4"}));
    EXPECT_EQ(column(*page.m_lineList, CDXF2DSPS::LINE_CONTRACTOR),
              (QStringList{"70001", "1", "70001", "70001"}));
    // Contractors appear in the order of their first line: 70001 comes with A-1 and 1 with A-2,
    // while A-3 and A-4 add nothing new.
    EXPECT_EQ(column(*page.m_contractorList, 1), (QStringList{"Seismic Ltd", "Geofizika"}));
    // The radius belongs to source points, and the view counts none as drawn yet. The second page
    // below, opened with m_drawnSources2D at 1, has the field enabled.
    EXPECT_FALSE(page.m_radiusEdit->isEnabled());
    EXPECT_FALSE(page.m_radiusLabel->isEnabled());
    EXPECT_EQ(page.m_radiusEdit->text(), QStringLiteral("0.05"));
    EXPECT_EQ(page.m_radiusLabel->text(), QStringLiteral("radius of source points:"));

    page.m_contractorList->SetItemSelected(0, true);
    m_ui.onModal<CGetLayer>([](CGetLayer& d) {
        // The layer is put straight into the field that the page reads after IDOK, without going
        // through the combo box. A-1, A-3 and A-4 share contractor 70001 and move to 3, whereas
        // A-2 stays at 0.
        d.m_layer = QStringLiteral("3");
        return int(platform::IDOK);
    });
    page.OnContractorDoubleClick();
    EXPECT_EQ(m_view.vAL[0].layer, 3);
    EXPECT_EQ(m_view.vAL[1].layer, 0);
    EXPECT_EQ(m_view.vAL[3].layer, 3);

    page.m_projectList->SetItemSelected(0, true);
    m_ui.onModal<CGetLayer>([](CGetLayer&) { return int(platform::IDCANCEL); });
    page.OnProjectDoubleClick();
    // Cancel: the project row's old layer 0 goes to lines 1 to 3 of project 1.
    EXPECT_EQ(m_view.vAL[0].layer, 0);
    EXPECT_EQ(m_view.vAL[3].layer, 3);

    // A second opening starts over at 0.
    m_view.m_drawnSources2D = 1;
    CDXF2DSPS again(kind, m_view);
    again.OnInitDialog();
    EXPECT_EQ(m_view.vAL[3].layer, 0);
    EXPECT_TRUE(again.m_radiusEdit->isEnabled());
}

// ----- the Global Mapper parameters

class GlobalMapperDialog : public ExportAppFixture {
protected:
    // The registration of the runner outlives a single test. Without the reset, the check that no
    // runner is registered yet could fail, depending on which test ran before.
    void TearDown() override {
        app::Windows::reset();
        ExportAppFixture::TearDown();
    }
};

TEST_F(GlobalMapperDialog, ProposesTempfileAndRefusesAnEmptyName) {
    CGetParametersForGlobalMapper d({1, 1, 0, 1, 0});
    d.OnInitDialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Get parameters for Global Mapper!"));
    // Controls are found by object name, which is the control's number as text. A wrong number
    // gives a null pointer, and the next use of it would crash the test instead of failing a
    // check.
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("33303"));
    EXPECT_EQ(name->text(), QStringLiteral("tempfile"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("1133"))->currentText(), QStringLiteral("yellow"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("1248"))->currentText(), QStringLiteral("large"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("1134"))->currentText(), QStringLiteral("red"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("1249"))->currentText(), QStringLiteral("small"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("1283"))->currentText(), QStringLiteral("yellow"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("1286"))->currentText(), QStringLiteral("5"));
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("1133"))->count(), 6);
    EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("1246"))->isChecked());
    EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("1262"))->isChecked());
    name->clear();
    m_ui.expectMessage(QStringLiteral("Specify file name!"));
    // A refused OK shows the message and leaves the result at 0, so the same dialog can be
    // corrected and confirmed again, as the second OnOK does.
    d.OnOK();
    EXPECT_EQ(d.result(), 0);
    name->setText(QStringLiteral("out"));
    d.OnOK();
    EXPECT_EQ(d.result(), int(platform::IDOK));
    // The members are filled from the controls by an accepted OK, so they are read only after it.
    EXPECT_EQ(d.m_fileName, QStringLiteral("out"));
    EXPECT_EQ(d.m_receiverColor, QStringLiteral("yellow"));
    EXPECT_EQ(d.m_cdpLineWidth, QStringLiteral("5"));
    EXPECT_EQ(d.m_receiverAnnotation, 1);
}

TEST_F(GlobalMapperDialog, EveryNEnablesTheStepAndAStepOfZeroIsRefused) {
    CGetParametersForGlobalMapper d({1, 1, 0, 1, 0});
    d.OnInitDialog();
    auto* step = d.findChild<QLineEdit*>(QStringLiteral("1235"));
    EXPECT_FALSE(step->isEnabled());
    EXPECT_FALSE(d.findChild<QLineEdit*>(QStringLiteral("1265"))->isEnabled());
    // Of this group only button 1247 enables the step field; choosing 1242 or 1246 disables it
    // again. Both ways back are tried, each after enabling the field anew.
    d.findChild<QRadioButton*>(QStringLiteral("1247"))->click();
    EXPECT_TRUE(step->isEnabled());
    d.findChild<QRadioButton*>(QStringLiteral("1242"))->click();
    EXPECT_FALSE(step->isEnabled());
    d.findChild<QRadioButton*>(QStringLiteral("1247"))->click();
    d.findChild<QRadioButton*>(QStringLiteral("1246"))->click();
    EXPECT_FALSE(step->isEnabled());
    d.findChild<QRadioButton*>(QStringLiteral("1264"))->click();
    EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("1265"))->isEnabled());
    // The step counts because button 1264 is chosen. The same dialog is confirmed once the step is
    // 5, and the choice is then reported as 2.
    d.findChild<QLineEdit*>(QStringLiteral("1265"))->setText(QStringLiteral("0"));
    m_ui.expectMessage(QStringLiteral("Specify a step above 0!"));
    d.OnOK();
    EXPECT_EQ(d.result(), 0);
    d.findChild<QLineEdit*>(QStringLiteral("1265"))->setText(QStringLiteral("5"));
    d.OnOK();
    EXPECT_EQ(d.result(), int(platform::IDOK));
    EXPECT_EQ(d.m_sourceAnnotation, 2);
    EXPECT_EQ(d.m_sourceAnnotationStep, 5);
}

TEST_F(GlobalMapperDialog, NothingShownDisablesTheCdpGroupAndTheColours) {
    CGetParametersForGlobalMapper d({0, 0, 0, 0, 0});
    d.OnInitDialog();
    for (int id : {1288, 1285, 1283, 1287, 1286, 1301, 1289, 1290, 1291, 1292, 1296, 1133, 1250, 1134})
        EXPECT_FALSE(d.findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
    // Box 1248 stays enabled even with five zeros, unlike the colour boxes 1133 and 1134.
    EXPECT_TRUE(d.findChild<QWidget*>(QStringLiteral("1248"))->isEnabled());
    // The third and fifth values, 4 and 2, are enough to enable both colour boxes while the others
    // are 0; a count above 1 works like 1.
    CGetParametersForGlobalMapper three({0, 0, 4, 0, 2});
    three.OnInitDialog();
    EXPECT_TRUE(three.findChild<QWidget*>(QStringLiteral("1133"))->isEnabled());
    EXPECT_TRUE(three.findChild<QWidget*>(QStringLiteral("1134"))->isEnabled());
}

TEST_F(GlobalMapperDialog, TheRunnerHandsTheFiveValuesBack) {
    EXPECT_FALSE(app::Windows::has<app::GlobalMapperFields>());
    mapexport::DxfCommands::ProvideGlobalMapperParameters();
    ASSERT_TRUE(app::Windows::has<app::GlobalMapperFields>());
    app::GlobalMapperFields fields;
    fields.fileName = QStringLiteral("Pannon");
    fields.receiverAnnotationStep = 10;
    // The name from the fields is already in the dialog when the handler runs, so the handler does
    // not call OnInitDialog itself.
    m_ui.onModal<CGetParametersForGlobalMapper>([](CGetParametersForGlobalMapper& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("33303"))->text(), QStringLiteral("Pannon"));
        d.findChild<QRadioButton*>(QStringLiteral("1247"))->click();
        d.findChild<QLineEdit*>(QStringLiteral("1235"))->setText(QStringLiteral("20"));
        d.findChild<QRadioButton*>(QStringLiteral("1263"))->click();
        d.findChild<QLineEdit*>(QStringLiteral("33303"))->setText(QStringLiteral("gm"));
        d.OnOK();
        return d.result();
    });
    EXPECT_EQ(app::Windows::run(nullptr, fields), int(platform::IDOK));
    EXPECT_EQ(fields.fileName, QStringLiteral("gm"));
    EXPECT_EQ(fields.receiverAnnotation, 2);
    EXPECT_EQ(fields.receiverAnnotationStep, 20);
    EXPECT_EQ(fields.sourceAnnotation, 1);
    // The handler never touches the source step, so the value it had comes back unchanged beside
    // the edited ones.
    EXPECT_EQ(fields.sourceAnnotationStep, 10);

    m_ui.onModal<CGetParametersForGlobalMapper>([](CGetParametersForGlobalMapper& d) {
        d.findChild<QLineEdit*>(QStringLiteral("33303"))->setText(QStringLiteral("other"));
        return int(platform::IDCANCEL);
    });
    // On cancel nothing is copied back: the fields keep "gm" from the run before, although "other"
    // had been typed.
    EXPECT_EQ(app::Windows::run(nullptr, fields), int(platform::IDCANCEL));
    EXPECT_EQ(fields.fileName, QStringLiteral("gm"));
}

} // namespace
