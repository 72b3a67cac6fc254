// The tabbed "Google" dialog end to end: pages, tabs, the question, the file name rules, and the style
// document made from the pages' choices.
#include "ExportAppFixture.h"

#include "export/KML.h"
#include "export/KML3D.h"
#include "export/KMLCDP.h"
#include "export/KMLFILE.h"
#include "export/KMLPERMITS.h"
#include "export/KMLSPS.h"
#include "export/KMLWELLS.h"
#include "export/KmlCommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace exporttest;
using mapexport::CKML;

namespace {

// Fixture for the dialog tests: it holds the view the dialog exports from, and each test scripts
// its answers before the dialog opens. A message, colour or handler must be queued before the step
// that asks for it.
class KMLTest : public ExportAppFixture {
protected:
    // The base runs first because it makes the application object and sets projection 1. The
    // single well, with VSP id 0, gives the style head something to write in tests that add
    // nothing else.
    void SetUp() override {
        ExportAppFixture::SetUp();
        m_view = emptyView();
        addWell(m_view, QStringLiteral("W"), 0);
        // addWell() appends to m_wells and leaves this count alone, so it is set by hand to match
        // the list.
        m_view.m_wellCount = 1;
    }

    // Queues the handler as the answer to the next CKML dialog, then starts the command that opens
    // it. The order matters: with the handler queued late, the dialog would come up with nothing
    // to drive it.
    void runCommand(std::function<int(CKML&)> handler) {
        m_ui.onModal<CKML>(std::move(handler));
        mapexport::KmlCommands::RunGoogle(&m_view, nullptr);
    }
    // Calls the OK handler directly and returns the dialog's result. The tests read 0 as "OK was
    // refused and the dialog is still open", and their handlers then call reject() to end it.
    static int pressOk(CKML& dialog) {
        dialog.OnClickedOk();
        return dialog.result();
    }
    // Queues the two messages that follow OK: the question, answered with Yes, and a message with
    // the file's name. The name comes before the replace question and before an open error, so it
    // does not prove that a file was written; tests check the folder or the opened documents for
    // that.
    void expectWrite(const QString& name) {
        m_ui.expectMessage(QString::fromLatin1(CKML::kFinished), platform::IDYES);
        m_ui.expectMessage(name);
    }
    // Picks a tab by its text through the tab bar, so the page switch runs as it would for a user.
    // A text that matches no tab changes nothing and raises no failure.
    static void selectTab(CKML& d, const QString& text) {
        for (int i = 0; i < d.tabs()->count(); ++i)
            if (d.tabs()->tabText(i) == text) d.tabs()->setCurrentIndex(i);
    }

    mapview::ViewState m_view;
};

TEST_F(KMLTest, UntouchedFilePageWritesTmpfileWithTheHeadOnly) {
    expectWrite(QStringLiteral("tmpfile.kml"));
    runCommand([](CKML& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set parameters to display data on Google Earth"));
        // With no 3D project in the view no name is proposed, so the edit is empty while
        // m_fileName already holds the fallback name.
        EXPECT_TRUE(d.filePage()->edit()->text().isEmpty());
        EXPECT_EQ(d.filePage()->m_fileName, QStringLiteral("tmpfile"));
        return pressOk(d);
    });
    const QString path = m_dir.file(QStringLiteral("tmpfile.kml"));
    EXPECT_EQ(m_ui.openedDocuments(), QStringList{path});
    ASSERT_TRUE(validKml(path));
    const QByteArray bytes = readFile(path);
    // One well is enough for both the well and the VSP style, even though its VSP id is 0.
    EXPECT_EQ(styleIds(bytes), (QStringList{"wPointStyle", "vPointStyle"}));
    // The document closes straight after the last style, with nothing but empty lines between, so
    // no folder or placemark follows the head.
    EXPECT_TRUE(bytes.endsWith("</Style>\r\n\r\n\r\n\r\n</Document>\r\n</kml>"));
    EXPECT_TRUE(placemarkNames(bytes).isEmpty());
}

TEST_F(KMLTest, ThreeDimensionalOutlineProposesTheFirstProjectInTheEdit) {
    // The empty number lists leave each project with just its four outline corners.
    add3DProject(m_view, QStringLiteral("Tisza 3D"), 0, 0, 0, {}, {});
    add3DProject(m_view, QStringLiteral("Second"), 0, 0, 0, {}, {});
    expectWrite(QStringLiteral("Tisza 3D.kml"));
    runCommand([](CKML& d) {
        EXPECT_EQ(d.filePage()->edit()->text(), QStringLiteral("Tisza 3D"));
        return pressOk(d);
    });
    EXPECT_EQ(kmlFiles(), QStringList{QStringLiteral("Tisza 3D.kml")});
}

TEST_F(KMLTest, NoToTheQuestionLeavesTheDialogOpenAndUnchanged) {
    // No name message is queued, since answering No ends the attempt before it.
    m_ui.expectMessage(QString::fromLatin1(CKML::kFinished), platform::IDNO);
    runCommand([](CKML& d) {
        d.filePage()->edit()->setText(QStringLiteral("kept"));
        EXPECT_EQ(pressOk(d), 0);
        // The typed name has already reached the page's field although nothing was written.
        EXPECT_EQ(d.filePage()->m_fileName, QStringLiteral("kept"));
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(kmlFiles().isEmpty());
    EXPECT_EQ(m_ui.messages().front().flags, unsigned(platform::MB_YESNO | platform::MB_ICONQUESTION));
}

// Covers an ending that is present, missing or in capitals, and a typed path: sub/dir/leaf loses
// its folders and becomes leaf.kml in the working directory.
TEST_F(KMLTest, KmlEndingIsAddedOnlyWhenMissingInEitherCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"single.kml", "single.kml"},
        {"plain", "plain.kml"},
        {"upper.KML", "upper.KML"},
        {"sub/dir/leaf", "leaf.kml"},
    };
    for (const auto& [typed, written] : cases) {
        expectWrite(QString::fromLatin1(written));
        // The init capture copies the structured binding into a plain variable, because before
        // C++20 a lambda cannot capture a binding by name.
        runCommand([typed = typed](CKML& d) {
            d.filePage()->edit()->setText(QString::fromLatin1(typed));
            return pressOk(d);
        });
        EXPECT_TRUE(QFile::exists(m_dir.file(QString::fromLatin1(written)))) << typed;
    }
    // The name filter of QDir ignores case by default, so upper.KML is counted with the other
    // three.
    EXPECT_EQ(kmlFiles().size(), 4);
}

TEST_F(KMLTest, EmptyNameIsRefusedAndTheDialogStaysOpen) {
    m_ui.expectMessage(QString::fromLatin1(CKML::kFinished), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("Output file name must be specified!"));
    runCommand([](CKML& d) {
        // An untouched empty edit would give tmpfile, as the first test shows. Typing x and
        // clearing it makes a real change, which leaves the name empty.
        d.filePage()->edit()->setText(QStringLiteral("x"));
        d.filePage()->edit()->clear();
        EXPECT_EQ(pressOk(d), 0);
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(kmlFiles().isEmpty());
}

TEST_F(KMLTest, TabsShowOnePageEach) {
    // The dialog is built without running it modally, so OnInitDialog() has to be called here
    // before the tabs and pages are used.
    CKML d(&m_view, app());
    ASSERT_TRUE(d.OnInitDialog());
    QStringList tabs;
    for (int i = 0; i < d.tabs()->count(); ++i)
        tabs.append(d.tabs()->tabText(i));
    EXPECT_EQ(tabs, (QStringList{"FILE", "2D CDP", "SPS", "WELLS", "PERMITS", "IL-XL"}));
    EXPECT_EQ(d.tabs()->objectName(), QStringLiteral("1439"));
    d.filePage()->edit()->setText(QStringLiteral("typed"));
    // Uses isHidden() because the test does not show the dialog: isVisible() would be false for a
    // page whose parent is not on screen, whatever tab is chosen.
    const auto visiblePages = [&d] {
        QStringList shown;
        for (const char* tab : {"FILE", "2D CDP", "SPS", "WELLS", "PERMITS", "IL-XL"})
            if (!d.page(QString::fromLatin1(tab))->isHidden()) shown.append(QString::fromLatin1(tab));
        return shown;
    };
    EXPECT_EQ(visiblePages(), QStringList{QStringLiteral("FILE")});
    selectTab(d, QStringLiteral("PERMITS"));
    EXPECT_EQ(visiblePages(), QStringList{QStringLiteral("PERMITS")});
    EXPECT_EQ(d.page(QStringLiteral("PERMITS")), d.permitsPage());
    selectTab(d, QStringLiteral("IL-XL"));
    EXPECT_EQ(visiblePages(), QStringList{QStringLiteral("IL-XL")});
    selectTab(d, QStringLiteral("FILE"));
    EXPECT_EQ(visiblePages(), QStringList{QStringLiteral("FILE")});
    // The typed text survives the switches, so changing tabs hides and shows pages without
    // resetting them.
    EXPECT_EQ(d.filePage()->edit()->text(), QStringLiteral("typed"));
}

TEST_F(KMLTest, StylesCarryThePagesColoursAndPushpins) {
    // Every style group the head can write: receivers, sources, CDPs, wells, upholes and permit lines.
    m_view.m_show2DReceivers = m_view.m_show2DSources = 1;
    // Receivers and sources share this one line; its index links the points of both lists to it.
    const int line = addSpsLine(m_view, QStringLiteral("S"));
    addSpsPoints(m_view.vR2D, line, 1, 1, 2);
    addSpsPoints(m_view.vS2D, line, 1, 1, 2);
    addCdpLine(m_view, QStringLiteral("C"), 1, 2);
    addUphole(m_view, QStringLiteral("U"));
    addPermit(m_view, QStringLiteral("P"), 1, {{650000, 200000}});
    // Answers the colour picker that the click below opens. The text is 7F followed by the
    // colour's six hex digits, so 0x00FFFF becomes 7F00FFFF; KML reads it as alpha, blue, green,
    // red, which is a half transparent yellow.
    m_ui.queueColor(0x00FFFF);
    expectWrite(QStringLiteral("styles.kml"));
    runCommand([](CKML& d) {
        d.filePage()->edit()->setText(QStringLiteral("styles"));
        d.spsPage()->findChild<QPushButton*>(QStringLiteral("1723"))->click();
        EXPECT_EQ(d.spsPage()->m_receiverColorText, QStringLiteral("7F00FFFF"));
        d.wellsPage()
            ->findChild<QComboBox*>(QStringLiteral("1726"))
            ->setCurrentIndex(mapexport::PUSHPIN_BLUE);
        // This box sets the uphole icon: the VSP icon stays red below, and pink turns up in
        // uPointStyle.
        d.wellsPage()
            ->findChild<QComboBox*>(QStringLiteral("1714"))
            ->setCurrentIndex(mapexport::PUSHPIN_PINK);
        EXPECT_EQ(d.wellsPage()->m_wellIcon, mapexport::PUSHPIN_BLUE);
        EXPECT_EQ(d.wellsPage()->m_vspIcon, mapexport::PUSHPIN_RED);
        // The permit text stays empty until a colour is picked, yet the head still gets 7F0080FF,
        // the default colour 0x0080FF with the 7F in front.
        EXPECT_TRUE(d.permitsPage()->m_permitColorText.isEmpty());
        return pressOk(d);
    });
    const QString path = m_dir.file(QStringLiteral("styles.kml"));
    ASSERT_TRUE(validKml(path));
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.contains("<Style id='sn_hide'>\r\n\t<IconStyle>\r\n\t\t<color>7F00FFFF</color>\r\n"
                               "\t\t<scale>0.7</scale>"));
    // Only the receiver colour was picked, so sources and CDPs keep their default 7F0000FF.
    EXPECT_TRUE(bytes.contains("<Style id='hideS'>\r\n\t<IconStyle>\r\n\t\t<color>7F0000FF</color>\r\n"
                               "\t\t<scale>0.7</scale>"));
    EXPECT_TRUE(bytes.contains("<Style id='hideC'>\r\n\t<IconStyle>\r\n\t\t<color>7F0000FF</color>\r\n"
                               "\t\t<scale>0.7</scale>"));
    EXPECT_TRUE(bytes.contains("<Style id='pLineStyle4'>\r\n\t<LineStyle>\r\n\t\t<color>7F0080FF</color>"));
    EXPECT_TRUE(bytes.contains("<Style id='wPointStyle'>\r\n\t<IconStyle>\r\n\t\t<Icon>\r\n\t\t\t<href>"
                               "https://maps.google.com/mapfiles/kml/pushpin/blue-pushpin.png"));
    EXPECT_TRUE(bytes.contains("<Style id='vPointStyle'>\r\n\t<IconStyle>\r\n\t\t<Icon>\r\n\t\t\t<href>"
                               "https://maps.google.com/mapfiles/kml/pushpin/red-pushpin.png"));
    EXPECT_TRUE(bytes.contains("<Style id='uPointStyle'>\r\n\t<IconStyle>\r\n\t\t<Icon>\r\n\t\t\t<href>"
                               "https://maps.google.com/mapfiles/kml/pushpin/pink-pushpin.png"));
}

TEST_F(KMLTest, PagesStartFromTheirDefaultsAndColourPickersCanBeCancelled) {
    CKML d(&m_view, app());
    ASSERT_TRUE(d.OnInitDialog());
    EXPECT_EQ(d.cdpPage()->m_cdpColor, 0x0000FFu);
    EXPECT_EQ(d.cdpPage()->m_cdpColorText, QStringLiteral("7F0000FF"));
    EXPECT_EQ(d.spsPage()->m_receiverColorText, QStringLiteral("7FFFFF00"));
    EXPECT_EQ(d.spsPage()->m_sourceColorText, QStringLiteral("7F0000FF"));
    EXPECT_EQ(d.ilxlPage()->m_poligonColorText, QStringLiteral("7F0000FF"));
    EXPECT_EQ(d.ilxlPage()->m_inlineColorText, QStringLiteral("7F00FF00"));
    EXPECT_EQ(d.ilxlPage()->m_xlineColorText, QStringLiteral("7FFF0000"));
    EXPECT_EQ(d.wellsPage()->m_wellIcon, mapexport::PUSHPIN_WHITE);
    EXPECT_EQ(d.wellsPage()->m_upholeIcon, mapexport::PUSHPIN_YELLOW);
    EXPECT_EQ(d.permitsPage()->m_permitColor, 0x0080FFu);

    // The answers are used up in click order: a cancel and then 0x00AA00 for the CDP button,
    // 0x0000AA for permits and 0xAA0000 for xlines. Reordering the clicks below would hand the
    // colours to the wrong pages.
    m_ui.queueColor(0, true).queueColor(0x00AA00).queueColor(0x0000AA).queueColor(0xAA0000);
    d.cdpPage()->findChild<QPushButton*>(QStringLiteral("1727"))->click(); // cancelled
    EXPECT_EQ(d.cdpPage()->m_cdpColorText, QStringLiteral("7F0000FF"));
    d.cdpPage()->findChild<QPushButton*>(QStringLiteral("1727"))->click();
    EXPECT_EQ(d.cdpPage()->m_cdpColorText, QStringLiteral("7F00AA00"));
    d.permitsPage()->findChild<QPushButton*>(QStringLiteral("1725"))->click();
    EXPECT_EQ(d.permitsPage()->m_permitColorText, QStringLiteral("7F0000AA"));
    d.ilxlPage()->findChild<QPushButton*>(QStringLiteral("1724"))->click();
    EXPECT_EQ(d.ilxlPage()->m_xlineColorText, QStringLiteral("7FAA0000"));

    // parameters() gathers the choices of the separate pages into the one structure the writer
    // takes; picked values and untouched defaults must both arrive.
    const mapexport::KmlParameters p = d.parameters();
    EXPECT_EQ(p.m_styles.m_cdpColorText, QStringLiteral("7F00AA00"));
    EXPECT_EQ(p.m_styles.m_permitColorText, QStringLiteral("7F0000AA"));
    EXPECT_EQ(p.m_styles.m_receiverScale, QStringLiteral("0.7"));
    EXPECT_EQ(p.m_styles.m_wellIcon, mapexport::PUSHPIN_WHITE);
    EXPECT_EQ(p.m_styles.m_vspIcon, mapexport::PUSHPIN_RED);
    EXPECT_EQ(p.m_styles.m_upholeIcon, mapexport::PUSHPIN_YELLOW);
}

TEST_F(KMLTest, FileThatCannotBeOpenedKeepsTheDialogOpen) {
    // The folder is never created, so opening a file in it fails.
    const QString missing = m_dir.file(QStringLiteral("missing"));
    app().m_workingDirectory = missing;
    expectWrite(QStringLiteral("tmpfile.kml"));
    m_ui.expectMessage(QDir(missing).filePath(QStringLiteral("tmpfile.kml")) +
                       QStringLiteral(" file open error!\n"));
    runCommand([](CKML& d) {
        EXPECT_EQ(pressOk(d), 0);
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());
}

TEST_F(KMLTest, AnExistingFileIsReplacedOnlyAfterYes) {
    const QString path = m_dir.file(QStringLiteral("tmpfile.kml"));
    {
        // The inner block closes the file, which flushes its bytes to disk before the dialog looks
        // at the path.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const QString question = path + QStringLiteral(" already exists.\nReplace it?");
    // No: nothing is written and the dialog stays open on the name.
    expectWrite(QStringLiteral("tmpfile.kml"));
    m_ui.expectMessage(question, platform::IDNO);
    runCommand([](CKML& d) {
        EXPECT_EQ(pressOk(d), 0);
        EXPECT_EQ(d.filePage()->m_fileName, QStringLiteral("tmpfile"));
        d.reject();
        return d.result();
    });
    EXPECT_EQ(readFile(path), QByteArray("earlier"));
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());
    // Checks the script of the first run by itself, before the second run queues its own messages.
    m_ui.verify();
    // Yes: the document replaces it and opens.
    expectWrite(QStringLiteral("tmpfile.kml"));
    m_ui.expectMessage(question, platform::IDYES);
    runCommand([](CKML& d) { return pressOk(d); });
    EXPECT_TRUE(validKml(path));
    // The list holds one path because the run answered with No opened nothing.
    EXPECT_EQ(m_ui.openedDocuments(), QStringList{path});
}

TEST_F(KMLTest, UnsupportedProjectionIsRefusedWithoutDialog) {
    // Projection 2 is the HD72 row of the reference data, the one without a conversion. No dialog
    // handler is queued, as the command must stop at the message.
    app().m_currentProjectionId = QStringLiteral("2");
    m_ui.expectMessage(QStringLiteral("Sorry, HD72-WGS48 conversion is not solved yet"));
    mapexport::KmlCommands::RunGoogle(&m_view, nullptr);
    EXPECT_TRUE(kmlFiles().isEmpty());
}

TEST_F(KMLTest, EveryProjectionOfTheTestsWritesAValidDocument) {
    // The ids are EOV, L2E and the British National Grid in the reference rows. Each run writes a
    // file name of its own, so the replace question does not come up.
    for (const char* id : {"1", "13", "21"}) {
        app().m_currentProjectionId = QString::fromLatin1(id);
        expectWrite(QStringLiteral("p%1.kml").arg(QLatin1String(id)));
        runCommand([id = id](CKML& d) {
            d.filePage()->edit()->setText(QStringLiteral("p%1").arg(QLatin1String(id)));
            return pressOk(d);
        });
        EXPECT_TRUE(validKml(m_dir.file(QStringLiteral("p%1.kml").arg(QLatin1String(id))))) << id;
    }
}

} // namespace
