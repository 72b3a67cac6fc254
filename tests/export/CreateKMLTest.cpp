// The "Google Earth" dialog end to end on a real main database: proposals, enabled parts, button
// handlers, the values its OK hands the writer, and the document it leaves in the working directory.
#include "ExportAppFixture.h"

#include "export/CreateKML.h"
#include "export/KmlCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace exporttest;
using mapexport::CCreateKML;

namespace {

// A test fills m_view first, queues the answers that m_ui will give, and then either runs the
// whole command or builds the dialog itself. The command route covers the projection check, the
// modal run and the written file; the direct route calls OnInitDialog by hand and looks only at
// the controls.
class CreateKMLTest : public ExportAppFixture {
protected:
    void SetUp() override {
        ExportAppFixture::SetUp();
        m_view = emptyView();
    }

    // Controls carry their numeric id as object name, so enumerators and bare numbers both work
    // here. A failed lookup is recorded but does not stop the test, and null is returned.
    template <typename T> static T* control(QWidget& dialog, int id) {
        T* widget = dialog.findChild<T*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    // A missing control counts as disabled, but the lookup has already recorded a failure, so a
    // check for "disabled" cannot pass by mistake.
    static bool enabled(QWidget& dialog, int id) {
        QWidget* widget = control<QWidget>(dialog, id);
        return widget && widget->isEnabled();
    }

    // Runs the command; handler works the dialog and returns its end code.
    void runCommand(std::function<int(CCreateKML&)> handler) {
        // The handler has to be in place before the command starts, because the command opens the
        // dialog itself and gives the test no other chance to work it.
        m_ui.onModal<CCreateKML>(std::move(handler));
        mapexport::KmlCommands::RunGoogleEarth(&m_view, nullptr);
    }

    // Presses OK and returns the end code (0 while the dialog stays open).
    static int pressOk(CCreateKML& dialog) {
        dialog.OnOK();
        // QDialog uses 0 for Rejected as well, so a 0 proves only that OK did not accept.
        return dialog.result();
    }

    // The two wells differ in their last argument; a document made from them carries both
    // wPointStyle and vPointStyle. The counter is kept equal to the number of wells added.
    void showWells() {
        addWell(m_view, QStringLiteral("W-1"), 0);
        addWell(m_view, QStringLiteral("W-2"), 3);
        m_view.m_wellCount = 2;
    }
    // Two 2D projects make the proposed name "Alpha-Beta", which later tests use to find the file.
    // The counters match the four receivers and two sources added on the one line.
    void showSps() {
        m_view.m_show2DReceivers = m_view.m_show2DSources = 1;
        m_view.m_drawnReceivers2D = m_view.m_drawnSources2D = 1;
        mapview::MapSpsProject2D project;
        project.project = QStringLiteral("Alpha");
        project.project_id = 1;
        m_view.vP2DSPS.push_back(project);
        // The same object is pushed again, so the second project keeps project_id 1 and differs
        // only in its name.
        project.project = QStringLiteral("Beta");
        m_view.vP2DSPS.push_back(project);
        const int line = addSpsLine(m_view, QStringLiteral("S1"));
        addSpsPoints(m_view.vR2D, line, 1, 1, 4);
        addSpsPoints(m_view.vS2D, line, 1, 1, 2);
        m_view.m_receiver2DCount = 4;
        m_view.m_source2DCount = 2;
    }

    mapview::ViewState m_view;
};

TEST_F(CreateKMLTest, WellsOnlyProposeWellsDisableTheOtherPartsAndWriteTheDocument) {
    showWells();
    runCommand([this](CCreateKML& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Specify parameters for kml file!"));
        EXPECT_EQ(control<QLineEdit>(d, CCreateKML::IDC_FILENAME)->text(), QStringLiteral("wells"));
        // The id goes into the failure message because the loop alone would not show which control
        // is wrong.
        for (int id :
             {1705, 1697, 1682, 1683, 1708, 1696, 1706, 1698, 1684, 1686, 1709, 1700, 1707, 1699, 1687, 1689,
              1710, 1701, 1286, 1702, 1704, 1716, 1711, 1693, 1691, 1695, 1692, 1690, 1694, 1678, 1679, 1680})
            EXPECT_FALSE(enabled(d, id)) << id;
        for (int id : {1714, 1712, 1715, 1713})
            EXPECT_TRUE(enabled(d, id)) << id;
        EXPECT_EQ(control<QComboBox>(d, CCreateKML::IDC_WELL_ICON)->currentText(), QStringLiteral("white"));
        EXPECT_EQ(control<QComboBox>(d, CCreateKML::IDC_VSP_ICON)->currentText(), QStringLiteral("red"));
        EXPECT_EQ(control<QComboBox>(d, CCreateKML::IDC_UPHOLE_ICON)->currentText(),
                  QStringLiteral("yellow"));
        EXPECT_EQ(control<QComboBox>(d, CCreateKML::IDC_RECEIVER_SCALE)->currentText(),
                  QStringLiteral("0.7"));
        EXPECT_TRUE(control<QCheckBox>(d, CCreateKML::IDC_PERMIT_NAME)->isChecked());
        // Green differs from the proposed red, so finding the green pushpin in the document proves
        // that the choice reached the writer. The well icon stays at its proposed white.
        control<QComboBox>(d, CCreateKML::IDC_VSP_ICON)->setCurrentIndex(mapexport::PUSHPIN_GREEN);
        return pressOk(d);
    });
    const QString path = m_dir.file(QStringLiteral("wells.kml"));
    // Comparing the whole list also catches an extra file, not just a missing one.
    EXPECT_EQ(kmlFiles(), QStringList{QStringLiteral("wells.kml")});
    EXPECT_EQ(m_ui.openedDocuments(), QStringList{path});
    EXPECT_TRUE(validKml(path));
    const QByteArray bytes = readFile(path);
    // The list is exact: a style written for a kind that is not loaded would fail here.
    EXPECT_EQ(styleIds(bytes), (QStringList{"wPointStyle", "vPointStyle"}));
    EXPECT_TRUE(bytes.contains("pushpin/wht-pushpin.png"));
    EXPECT_TRUE(bytes.contains("pushpin/grn-pushpin.png"));
    EXPECT_EQ(placemarkNames(bytes), (QStringList{"W-1", "W-2"}));
}

TEST_F(CreateKMLTest, ProposalsFollowWhatIsLoaded) {
    struct Case {
        const char* what;
        std::function<void(mapview::ViewState&)> seed;
        const char* proposal;
    };
    const Case cases[] = {
        {"cdpLinesOnly",
         [](mapview::ViewState& v) {
             addCdpLine(v, QStringLiteral("L"), 1, 3);
             v.m_cdpLineCount = 1;
         },
         "tempfile"},
        {"twoDSps",
         [](mapview::ViewState& v) {
             // Project B has draw set to 0 and is left out of the name, so A, B and C propose
             // "A-C".
             mapview::MapSpsProject2D a, b, c;
             a.project = QStringLiteral("A");
             b.project = QStringLiteral("B");
             b.draw = 0;
             c.project = QStringLiteral("C");
             v.vP2DSPS.push_back(a);
             v.vP2DSPS.push_back(b);
             v.vP2DSPS.push_back(c);
             addSpsPoints(v.vR2D, addSpsLine(v, QStringLiteral("r")), 1, 1, 2);
             v.m_receiver2DCount = 2;
         },
         "A-C"},
        {"threeDSps",
         [](mapview::ViewState& v) {
             // The element type is derived from the container, so the test need not name it.
             std::decay_t<decltype(v.m_spsProjects3D)>::value_type a;
             a.project = QStringLiteral("Swath project");
             v.m_spsProjects3D.push_back(a);
             addSpsPoints(v.m_sources3D, 0, 1, 1, 2);
             // A well is present too, yet the project name is what gets proposed.
             addWell(v, QStringLiteral("w"), 0);
             v.m_source3DCount = 2;
         },
         "Swath project"},
        {"upholesOnly", [](mapview::ViewState& v) { addUphole(v, QStringLiteral("u")); }, "tempfile"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new view; otherwise the seeds would add up and a later proposal
        // would depend on earlier cases.
        mapview::ViewState view = emptyView();
        c.seed(view);
        CCreateKML dialog(&view, app());
        // The dialog is never run modally here, so its initialisation is called directly. It must
        // succeed before the file name is worth reading.
        ASSERT_TRUE(dialog.OnInitDialog()) << c.what;
        EXPECT_EQ(control<QLineEdit>(dialog, CCreateKML::IDC_FILENAME)->text(), QString::fromUtf8(c.proposal))
            << c.what;
    }
}

TEST_F(CreateKMLTest, LineAndPointsEnablesTheAnnotationRadiosAndIntervalTogether) {
    showSps();
    CCreateKML d(&m_view, app());
    ASSERT_TRUE(d.OnInitDialog());
    for (int id : {1693, 1691, 1695})
        EXPECT_FALSE(enabled(d, id)) << id;
    control<QRadioButton>(d, CCreateKML::IDC_RECEIVER_LINE_AND_POINTS)->click();
    EXPECT_TRUE(control<QRadioButton>(d, CCreateKML::IDC_RECEIVER_NONE)->isChecked());
    // The interval box 1695 is enabled now although "none" is the checked radio. Only a click on
    // "none" itself, as in the next step, disables it.
    for (int id : {1693, 1691, 1695})
        EXPECT_TRUE(enabled(d, id)) << id;
    control<QRadioButton>(d, CCreateKML::IDC_RECEIVER_NONE)->click();
    EXPECT_FALSE(enabled(d, 1695));
    // The member follows the click at once, without OK: 0 for "none", 1 for "each".
    EXPECT_EQ(d.m_receiverAnnotation, 0);
    control<QRadioButton>(d, CCreateKML::IDC_RECEIVER_EACH)->click();
    EXPECT_TRUE(enabled(d, 1695));
    EXPECT_EQ(d.m_receiverAnnotation, 1);
    // Going back to the plain line disables the radios and the interval together, even though
    // "each" was chosen just before.
    control<QRadioButton>(d, CCreateKML::IDC_RECEIVER_LINE)->click();
    for (int id : {1693, 1691, 1695})
        EXPECT_FALSE(enabled(d, id)) << id;
    // The source and CDP groups have their own handlers.
    control<QRadioButton>(d, CCreateKML::IDC_SOURCE_LINE_AND_POINTS)->click();
    for (int id : {1692, 1690, 1694})
        EXPECT_TRUE(enabled(d, id)) << id;
    control<QRadioButton>(d, CCreateKML::IDC_SOURCE_NONE)->click();
    EXPECT_FALSE(enabled(d, 1694));
    control<QRadioButton>(d, CCreateKML::IDC_SOURCE_EACH)->click();
    EXPECT_TRUE(enabled(d, 1694));
    // The clicks in the source group must leave 1678 disabled.
    EXPECT_FALSE(enabled(d, 1678));
}

TEST_F(CreateKMLTest, IntervalReachesTheWriterOnlyWithAnnotationChosen) {
    addCdpLine(m_view, QStringLiteral("C"), 1, 20);
    m_view.m_cdpLineCount = 1;
    // The pass without annotation comes first, so the file exists only when the second pass begins
    // and the question is expected just there.
    for (bool each : {false, true}) {
        // The second document replaces the first, after the question.
        if (each)
            m_ui.expectMessage(m_dir.file(QStringLiteral("tempfile.kml")) +
                                   QStringLiteral(" already exists.\nReplace it?"),
                               platform::IDYES);
        runCommand([each](CCreateKML& d) {
            control<QRadioButton>(d, CCreateKML::IDC_CDP_LINE_AND_POINTS)->click();
            if (each) control<QRadioButton>(d, CCreateKML::IDC_CDP_EACH)->click();
            // The number is typed in both passes, so the 0 expected without annotation shows that
            // OK discards it rather than that the box was empty.
            control<QLineEdit>(d, CCreateKML::IDC_CDP_INTERVAL)->setText(QStringLiteral("10"));
            const int code = pressOk(d);
            EXPECT_EQ(d.m_cdpInterval, each ? 10 : 0);
            return code;
        });
        const QByteArray bytes = readFile(m_dir.file(QStringLiteral("tempfile.kml")));
        const QStringList names = placemarkNames(bytes);
        // With interval 10 on a line of 20 points, points 10 and 20 are named by their bare number
        // and "C-10" disappears. Without annotation, point 10 keeps the name "C-10".
        EXPECT_EQ(names.contains(QStringLiteral("10")), each);
        EXPECT_EQ(names.contains(QStringLiteral("20")), each);
        EXPECT_EQ(names.contains(QStringLiteral("C-10")), !each);
        // 11 is not a multiple of 10, so this point keeps its full name in both passes.
        EXPECT_TRUE(names.contains(QStringLiteral("C-11")));
    }
}

TEST_F(CreateKMLTest, EachKindKeepsItsOwnPointSize) {
    showSps();
    runCommand([](CCreateKML& d) {
        QComboBox* sources = control<QComboBox>(d, CCreateKML::IDC_SOURCE_SCALE);
        // findText gives -1 for a text that is not in the list, which would clear the selection;
        // the 1.5 expected in the document below guards against that.
        sources->setCurrentIndex(sources->findText(QStringLiteral("1.5")));
        return pressOk(d);
    });
    const QString path = m_dir.file(QStringLiteral("Alpha-Beta.kml"));
    ASSERT_TRUE(validKml(path));
    const QString text = QString::fromUtf8(readFile(path));
    // Matching from the style id down to the scale ties the size to one kind. It also fixes the
    // line endings and tabs, so a change of layout in the writer fails here too.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<Style id='hideS'>\r\n\t<IconStyle>\r\n\t\t<color>7F0000FF</color>"
                                     "\r\n\t\t<scale>1.5</scale>")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<Style id='sn_hide'>\r\n\t<IconStyle>\r\n\t\t<color>7FFFFF00</color>"
                                     "\r\n\t\t<scale>0.7</scale>")));
}

TEST_F(CreateKMLTest, ColourButtonsTakeAChosenColourAndKeepItOnCancel) {
    showSps();
    addPermit(m_view, QStringLiteral("P"), 5, {{650000, 200000}, {650100, 200000}});
    // The answers are used in order, so they must match the clicks below: green for receivers, a
    // cancel for sources, blue for permits.
    m_ui.queueColor(0x00FF00).queueColor(0, true).queueColor(0xFF0000);
    runCommand([](CCreateKML& d) {
        EXPECT_EQ(d.m_receiverColorText, QStringLiteral("7FFFFF00"));
        EXPECT_EQ(d.m_permitColorText, QStringLiteral("7F0080FF"));
        control<QPushButton>(d, CCreateKML::IDC_RECEIVER_COLOR)->click();
        EXPECT_EQ(d.m_receiverColor, 0x00FF00u);
        // The text is 7F followed by the colour's six hex digits, so 0x00FF00 gives 7F00FF00. KML
        // orders a colour as alpha, blue, green, red, which makes 7F the half-transparent alpha
        // and FF0000 blue.
        EXPECT_EQ(d.m_receiverColorText, QStringLiteral("7F00FF00"));
        control<QPushButton>(d, CCreateKML::IDC_SOURCE_COLOR)->click(); // cancelled
        EXPECT_EQ(d.m_sourceColor, 0x0000FFu);
        EXPECT_EQ(d.m_sourceColorText, QStringLiteral("7F0000FF"));
        control<QPushButton>(d, CCreateKML::IDC_PERMIT_COLOR)->click();
        EXPECT_EQ(d.m_permitColorText, QStringLiteral("7FFF0000"));
        return pressOk(d);
    });
    const QByteArray bytes = readFile(m_dir.file(QStringLiteral("Alpha-Beta.kml")));
    EXPECT_TRUE(bytes.contains("<Style id='rLineStyle4'>\r\n\t<LineStyle>\r\n\t\t<color>7F00FF00</color>"));
    // After the cancel, the source style still has the red it was proposed with.
    EXPECT_TRUE(bytes.contains("<Style id='sLineStyle4'>\r\n\t<LineStyle>\r\n\t\t<color>7F0000FF</color>"));
    EXPECT_TRUE(bytes.contains("<Style id='pLineStyle4'>\r\n\t<LineStyle>\r\n\t\t<color>7FFF0000</color>"));
}

TEST_F(CreateKMLTest, UnsupportedProjectionIsRefusedWithoutDialogOrFile) {
    // Wells are loaded so that the refusal can come only from the projection, not from an empty
    // view.
    showWells();
    // The message names the projection when the id has a name, as with "2". The empty id and "x"
    // have none, so nothing stands before the hyphen.
    const std::pair<const char*, const char*> cases[] = {
        {"2", "Sorry, HD72-WGS48 conversion is not solved yet"},
        {"", "Sorry, -WGS48 conversion is not solved yet"},
        {"x", "Sorry, -WGS48 conversion is not solved yet"},
    };
    for (const auto& [id, message] : cases) {
        app().m_currentProjectionId = QString::fromLatin1(id);
        m_ui.expectMessage(QString::fromLatin1(message));
        mapexport::KmlCommands::RunGoogleEarth(&m_view, nullptr); // no modal handler: running it would fail
    }
    // Checked after the loop, so one file left by any of the three cases is enough to fail.
    EXPECT_TRUE(kmlFiles().isEmpty());
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());
}

TEST_F(CreateKMLTest, EmptyFileNameKeepsTheDialogOpen) {
    showWells();
    // One message for each refused press: first the empty name, then "folder/", which has nothing
    // after its last separator. The third name is accepted in the same dialog.
    m_ui.expectMessage(QStringLiteral("Specify file name!"));
    m_ui.expectMessage(QStringLiteral("Specify file name!"));
    runCommand([](CCreateKML& d) {
        control<QLineEdit>(d, CCreateKML::IDC_FILENAME)->setText(QString());
        EXPECT_EQ(pressOk(d), 0);
        control<QLineEdit>(d, CCreateKML::IDC_FILENAME)->setText(QStringLiteral("folder/"));
        EXPECT_EQ(pressOk(d), 0);
        control<QLineEdit>(d, CCreateKML::IDC_FILENAME)->setText(QStringLiteral("named"));
        return pressOk(d);
    });
    EXPECT_EQ(kmlFiles(), QStringList{QStringLiteral("named.kml")});
}

TEST_F(CreateKMLTest, FoldersTypedIntoTheNameAreDropped) {
    showWells();
    runCommand([](CCreateKML& d) {
        // Both kinds of slash count as separators, so only the part after the last one,
        // "evil.kml", is kept.
        control<QLineEdit>(d, CCreateKML::IDC_FILENAME)
            ->setText(QStringLiteral("../elsewhere\\sub/evil.kml"));
        return pressOk(d);
    });
    // The name keeps its ".kml" and gets no second one.
    EXPECT_EQ(kmlFiles(), QStringList{QStringLiteral("evil.kml")});
    // QFile::exists is true for folders as well, so this also shows that no folder was created
    // beside the working directory.
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("../elsewhere"))));
}

TEST_F(CreateKMLTest, FileThatCannotBeOpenedIsReportedAndTheDialogCloses) {
    showWells();
    const QString missing = m_dir.file(QStringLiteral("missing"));
    // The folder is never created, so opening a file inside it fails. This has to be set before
    // the command runs.
    app().m_workingDirectory = missing;
    m_ui.expectMessage(QDir(missing).filePath(QStringLiteral("wells.kml")) +
                       QStringLiteral(" file open error!\n"));
    // runCommand returns nothing, so the handler passes the end code out through this variable. It
    // is IDOK even though no document was written.
    int code = 0;
    runCommand([&code](CCreateKML& d) {
        code = pressOk(d);
        return code;
    });
    EXPECT_EQ(code, platform::IDOK);
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());
}

TEST_F(CreateKMLTest, IntervalThatIsNotANumberIsReportedAndTheExportGoesOn) {
    addCdpLine(m_view, QStringLiteral("C"), 1, 4);
    m_view.m_cdpLineCount = 1;
    m_ui.expectMessage(QStringLiteral("Please enter an integer."));
    runCommand([](CCreateKML& d) {
        // No receivers are loaded, but the text in their interval box is still parsed and causes
        // the one expected message.
        control<QLineEdit>(d, CCreateKML::IDC_RECEIVER_INTERVAL)->setText(QStringLiteral("abc"));
        control<QLineEdit>(d, CCreateKML::IDC_CDP_INTERVAL)->setText(QStringLiteral("2"));
        const int code = pressOk(d);
        EXPECT_EQ(d.m_receiverInterval, 0); // "none": zeroed
        return code;
    });
    // The valid interval and the proposed name are still used, so the bad entry in another group
    // does not stop the file from being written.
    EXPECT_EQ(kmlFiles(), QStringList{QStringLiteral("tempfile.kml")});
}

TEST_F(CreateKMLTest, LambertAndBritishGridDocumentsValidate) {
    struct Case {
        const char* projection;
        // The point is in the projection's own metres, while the limits after it are degrees of
        // longitude and latitude. The limits do not overlap, so a document with the axes swapped
        // fails.
        GridPoint at;
        double minLon, maxLon, minLat, maxLat;
    };
    const Case cases[] = {
        {"13", {600000, 2200000}, 2.0, 3.0, 46.5, 47.0},
        {"21", {530000, 180000}, -0.5, 0.0, 51.0, 52.0},
    };
    for (const Case& c : cases) {
        app().m_currentProjectionId = QString::fromLatin1(c.projection);
        mapview::ViewState view = emptyView();
        addCdpLine(view, QStringLiteral("L"), 1, 5, true, c.at);
        view.m_cdpLineCount = 1;
        // The command always reads m_view, so the case's view has to be copied into it.
        m_view = view;
        // The second case finds the file left by the first, and only then is the question
        // expected.
        if (QFileInfo::exists(m_dir.file(QStringLiteral("grid.kml"))))
            m_ui.expectMessage(QStringLiteral("grid.kml already exists.\nReplace it?"), platform::IDYES);
        runCommand([](CCreateKML& d) {
            control<QLineEdit>(d, CCreateKML::IDC_FILENAME)->setText(QStringLiteral("grid"));
            return pressOk(d);
        });
        const QString path = m_dir.file(QStringLiteral("grid.kml"));
        EXPECT_TRUE(validKml(path)) << c.projection;
        const std::vector<QStringList> lines = lineStrings(readFile(path));
        // One seeded line must give one line string; the check stops the test because the next
        // step reads the first element.
        ASSERT_EQ(lines.size(), 1u);
        const auto [lon, lat] = lonLat(lines[0].front());
        EXPECT_GT(lon, c.minLon) << c.projection;
        EXPECT_LT(lon, c.maxLon) << c.projection;
        EXPECT_GT(lat, c.minLat) << c.projection;
        EXPECT_LT(lat, c.maxLat) << c.projection;
    }
}

TEST_F(CreateKMLTest, CancelWritesNothing) {
    // With wells loaded, OK would have had something to write, so the empty folder is due to the
    // cancel.
    showWells();
    runCommand([](CCreateKML& d) {
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(kmlFiles().isEmpty());
}

TEST_F(CreateKMLTest, AnExistingFileIsReplacedOnlyAfterYes) {
    showWells();
    const QString path = m_dir.file(QStringLiteral("wells.kml"));
    {
        // The inner block closes the file before the dialog runs, so its bytes are on disk. The
        // text is not KML, which lets the later checks tell the old content from a new document.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const QString question = path + QStringLiteral(" already exists.\nReplace it?");
    m_ui.expectMessage(question, platform::IDNO);
    runCommand([](CCreateKML& d) {
        // Answering no leaves the dialog open with its name unchanged, so the handler has to
        // reject it to end the run.
        EXPECT_EQ(pressOk(d), 0);
        EXPECT_EQ(control<QLineEdit>(d, CCreateKML::IDC_FILENAME)->text(), QStringLiteral("wells"));
        d.reject();
        return d.result();
    });
    EXPECT_EQ(readFile(path), QByteArray("earlier"));
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());
    // The first run's question is settled before the same one is expected again, so the two runs
    // are judged separately.
    m_ui.verify();
    m_ui.expectMessage(question, platform::IDYES);
    runCommand([](CCreateKML& d) { return pressOk(d); });
    EXPECT_TRUE(validKml(path));
    EXPECT_EQ(m_ui.openedDocuments(), QStringList{path});
}

} // namespace
