// The map view in the main window: first update and reset on the ribbon, reload and its messages,
// clear screen, the Ctrl shortcuts, the annotation, zoom, point-size and colour commands.
#include "ViewTestSupport.h"
#include "controls/SelectOne.h"

#include "app/RibbonBar.h"
#include "app/RibbonColorButton.h"
#include "controls/GetString.h"
#include "mapview/MapColors.h"
#include "platform/Profile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

using namespace mapview;
using mapviewtest::ViewFixture;

namespace {

class View : public ViewFixture {
protected:
    template <typename T> T* element(int id) {
        for (QWidget* w : m_frame->ribbon().elements(id))
            if (auto* typed = qobject_cast<T*>(w)) return typed;
        return nullptr;
    }
    QLineEdit* edit(int id) {
        const QList<QWidget*> elements = m_frame->ribbon().elements(id);
        return elements.isEmpty() ? nullptr : elements.first()->findChild<QLineEdit*>();
    }
    QString buttonText(int id) {
        QToolButton* button = element<QToolButton>(id);
        return button ? button->text() : QStringLiteral("<none>");
    }
    bool checked(int id) { return m_frame->commands().action(id)->isChecked(); }

    // Sends a key press to the view; true when the view took it.
    bool press(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        event.ignore();
        QApplication::sendEvent(m_view, &event);
        return event.isAccepted();
    }

    const ViewState& state() { return m_view->state(); }
};

const int kFrequencyIds[] = {CzelmorView::ID_FRQ_2DCDP,  CzelmorView::ID_FRQ_3DCDP,
                             CzelmorView::ID_FRQ_2DSPSR, CzelmorView::ID_FRQ_2DSPSS,
                             CzelmorView::ID_FRQ_3DSPSR, CzelmorView::ID_FRQ_3DSPSS};

} // namespace

TEST_F(View, FirstUpdateResetsTheRibbonAndShowsNothing) {
    EXPECT_EQ(state().m_viewMode, VIEW_MODE_NONE);
    EXPECT_EQ(state().m_horizontalLabels, 1);
    EXPECT_EQ(state().m_pointPixels, 2);

    struct Size {
        int slider;
        int edit;
        int maximum;
        int value;
    };
    const Size sizes[] = {{33902, 34335, 100, 50}, {34255, 34336, 200, 100}, {34261, 34337, 50, 25}};
    for (const Size& s : sizes) {
        QSlider* slider = element<QSlider>(s.slider);
        ASSERT_NE(slider, nullptr) << s.slider;
        EXPECT_EQ(slider->minimum(), 0) << s.slider;
        EXPECT_EQ(slider->maximum(), s.maximum) << s.slider;
        EXPECT_EQ(slider->value(), s.value) << s.slider;
        EXPECT_EQ(slider->pageStep(), 10) << s.slider;
        EXPECT_EQ(edit(s.edit)->text(), QString::number(s.value)) << s.edit;
    }
    EXPECT_EQ(state().m_fontSize, 50);
    EXPECT_EQ(state().m_tickSize, 100);
    EXPECT_EQ(state().m_pointSize, 25);

    // The annotation defaults name their steps on the six frequency buttons.
    const char* const expected[] = {"ann. frequency: 50", "ann. frequency: 0", "ann. frequency: 50",
                                    "ann. frequency: 0",  "ann. frequency: 0", "ann. frequency: 0"};
    for (std::size_t i = 0; i < std::size(kFrequencyIds); ++i)
        EXPECT_EQ(buttonText(kFrequencyIds[i]), QString::fromLatin1(expected[i])) << kFrequencyIds[i];
    EXPECT_TRUE(checked(32958));  // line name
    EXPECT_TRUE(checked(34296));  // connect 3D receivers
    EXPECT_FALSE(checked(32980)); // well names
    EXPECT_FALSE(checked(33942)); // poligon corners

    EXPECT_EQ(buttonText(34284), QStringLiteral("all/receiver"));
    EXPECT_EQ(buttonText(34265), QStringLiteral("receiver/source"));
    EXPECT_TRUE(edit(34278)->text().isEmpty());
    EXPECT_TRUE(edit(34282)->text().isEmpty());

    QComboBox* frame = element<QComboBox>(33911);
    ASSERT_NE(frame, nullptr);
    QStringList items;
    for (int i = 0; i < frame->count(); ++i)
        items << frame->itemText(i);
    EXPECT_EQ(items, (QStringList{"Draw objects", "2D CDP lines", "3D poligons", "Wells", "VSP", "Upholes",
                                  "Permits"}));
    EXPECT_EQ(frame->currentIndex(), 0);

    // Colour buttons show the colours read; only Click and Frame can be picked with nothing shown.
    EXPECT_EQ(m_frame->ribbon().color(32898), 0x00FFFFu);
    EXPECT_EQ(m_frame->ribbon().color(32895), 0x000000u);
    EXPECT_TRUE(enabled(33551));
    EXPECT_TRUE(enabled(33929));
    EXPECT_FALSE(enabled(32895));
    EXPECT_FALSE(enabled(34129));
    EXPECT_FALSE(enabled(32930));
    for (int id : {32839, 32779, 32780, 32781, 32788, 32789, 32790})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(32955));
}

TEST_F(View, EmptyViewIsWhite) {
    const QImage image = m_view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
}

TEST_F(View, ReloadShowsTheRequestedLinesAndEnablesTheMapCommands) {
    ASSERT_TRUE(display({10, 12}));
    EXPECT_EQ(state().m_viewMode, VIEW_MODE_MAP);
    EXPECT_EQ(state().vL.size(), 2u);
    EXPECT_EQ(state().vC.size(), 5u);
    EXPECT_TRUE(state().m_lineIdsToDisplay.empty());
    for (int id : {32839, 32779, 32780, 32781, 32788, 32789, 32790, 32895, 34129, 32930, 32847})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_TRUE(m_ui.messages().empty());
    ASSERT_EQ(m_ui.progresses().size(), 1u);
    EXPECT_EQ(m_ui.progresses()[0]->titles(),
              QStringList{QStringLiteral("Reading CDP coordinates of 2 lines...")});
}

TEST_F(View, CancelledReloadKeepsTheLinesReadSoFar) {
    m_ui.cancelProgressAtStep(2);
    ASSERT_TRUE(display({10, 12, 20}));
    ASSERT_EQ(state().vL.size(), 1u);
    EXPECT_EQ(state().vL[0].line_id, 10);
    EXPECT_EQ(state().m_viewMode, VIEW_MODE_MAP);
    EXPECT_TRUE(state().m_lineIdsToDisplay.empty());
}

TEST_F(View, LineWithLargeRowidAndCdpNumberSurvivesExactly) {
    ASSERT_TRUE(display({70000}));
    ASSERT_EQ(state().vL.size(), 1u);
    EXPECT_EQ(state().vL[0].line_id, 70000);
    ASSERT_EQ(state().vC.size(), 1u);
    EXPECT_EQ(state().vC[0].cdpnumber, 40000);
    EXPECT_EQ(state().vC[0].easting, 65012345);
    EXPECT_EQ(state().vC[0].northing, 24567899);
}

TEST_F(View, FailedReloadShowsTheErrorKeepsTheMapAndLeavesNoRequests) {
    ASSERT_TRUE(display({10}));
    exec(QStringLiteral("DROP TABLE cdpcoords"));
    m_ui.expectMessage(QStringLiteral("no such table: cdpcoords"));
    m_view->requests().m_lineIdsToDisplay = {12, 20};
    m_view->requests().m_wellIdsToDisplay = {5};
    EXPECT_FALSE(m_view->ReloadDisplayedObjects());
    EXPECT_TRUE(m_ui.messageTexts().first().startsWith(
        QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords")));
    EXPECT_EQ(state().vL.size(), 1u);
    EXPECT_EQ(state().vC.size(), 3u);
    EXPECT_EQ(state().m_viewMode, VIEW_MODE_MAP);
    EXPECT_TRUE(state().m_lineIdsToDisplay.empty());
    EXPECT_TRUE(state().m_wellIdsToDisplay.empty());
}

TEST_F(View, NothingToDisplayForgetsTheProjection) {
    m_app->m_currentProjectionId = QStringLiteral("1");
    m_ui.expectMessage(QStringLiteral("No data to display!"));
    EXPECT_FALSE(display({11}));
    EXPECT_TRUE(m_app->m_currentProjectionId.isEmpty());
    EXPECT_EQ(state().m_viewMode, VIEW_MODE_NONE);
}

TEST_F(View, ClearScreenEmptiesEverythingAndTheKeyGoesOn) {
    ASSERT_TRUE(display({10, 12}));
    m_app->m_currentProjectionId = QStringLiteral("1");
    m_app->m_regionalProject = QStringLiteral("R-1");
    m_view->state().m_regionalProjectId = QStringLiteral("4");
    m_view->state().m_frame = {1, 2, 3, 4};
    m_view->requests().m_permitIdsToDisplay = {3};
    m_view->OnAnnotateClearAll();

    // Ctrl+C clears, and the key still reaches the window around the view.
    EXPECT_FALSE(press(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(state().m_viewMode, VIEW_MODE_NONE);
    EXPECT_TRUE(state().vL.empty());
    EXPECT_TRUE(state().vC.empty());
    EXPECT_TRUE(state().vP2D.empty());
    EXPECT_TRUE(state().m_permitIdsToDisplay.empty());
    EXPECT_TRUE(state().m_frame.isNull());
    EXPECT_TRUE(state().m_zoomWindow.isNull());
    EXPECT_TRUE(m_app->m_currentProjectionId.isEmpty());
    EXPECT_TRUE(m_app->m_regionalProject.isEmpty());
    EXPECT_TRUE(state().m_regionalProjectId.isEmpty());
    EXPECT_FALSE(m_frame->windowTitle().contains(QStringLiteral("regional project")));
    EXPECT_EQ(state().m_annCdpLineNames, 1); // the annotation defaults ran again
    EXPECT_EQ(buttonText(CzelmorView::ID_FRQ_2DCDP), QStringLiteral("ann. frequency: 50"));
    EXPECT_TRUE(m_frame->statusBar()->currentMessage().isEmpty());
    EXPECT_FALSE(enabled(32839));
    const QImage image = m_view->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));
}

TEST_F(View, ClearScreenCommandIsEnabledOnlyWhileSomethingIsShown) {
    EXPECT_FALSE(run(CzelmorView::ID_CLEAR_SCREEN));
    ASSERT_TRUE(display({10}));
    EXPECT_TRUE(run(CzelmorView::ID_CLEAR_SCREEN));
    EXPECT_TRUE(state().vC.empty());
    EXPECT_FALSE(enabled(CzelmorView::ID_CLEAR_SCREEN));
}

TEST_F(View, ShortcutsActOnTheRealCtrlAndSwallowTheirKeys) {
    // L opens the lines table only with Ctrl; the plain letter is swallowed.
    EXPECT_TRUE(press(Qt::Key_L, Qt::NoModifier));
    EXPECT_FALSE(app::Windows::created(app::GlobalTable::Lines));
    // A Ctrl held down before, but not with this key, does not count.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(m_view, &ctrlDown);
    EXPECT_TRUE(press(Qt::Key_D, Qt::NoModifier));
    EXPECT_EQ(state().m_showGrid, 0);

    EXPECT_TRUE(press(Qt::Key_D, Qt::ControlModifier));
    EXPECT_EQ(state().m_showGrid, 1);
    EXPECT_TRUE(press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(state().m_showGrid, 0);

    EXPECT_TRUE(press(Qt::Key_L, Qt::ControlModifier));
    EXPECT_TRUE(app::Windows::created(app::GlobalTable::Lines));
    ASSERT_NE(lines::GlobalTableLines::instance().window(), nullptr);
    EXPECT_TRUE(lines::GlobalTableLines::instance().window()->isVisible());

    // Keys whose windows are not there yet are swallowed and do nothing; C without Ctrl goes on.
    for (int key :
         {Qt::Key_2, Qt::Key_3, Qt::Key_G, Qt::Key_M, Qt::Key_P, Qt::Key_S, Qt::Key_U, Qt::Key_V, Qt::Key_W})
        EXPECT_TRUE(press(key, Qt::ControlModifier)) << key;
    // The border and the rivers of a map without a projection start with the country.
    for (int key : {Qt::Key_B, Qt::Key_R}) {
        m_ui.onModal<CSelectOne>([](CSelectOne& d) {
            EXPECT_EQ(d.m_caption, QStringLiteral("Select country!"));
            return int(platform::IDCANCEL);
        });
        EXPECT_TRUE(press(key, Qt::ControlModifier)) << key;
    }
    ASSERT_TRUE(display({10}));
    EXPECT_FALSE(press(Qt::Key_C, Qt::NoModifier));
    EXPECT_EQ(state().m_viewMode, VIEW_MODE_MAP);
    EXPECT_FALSE(press(Qt::Key_X, Qt::ControlModifier));
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(View, DefaultsSetAllAndClearAllNameTheSteps) {
    m_view->OnAnnotateSetAll();
    EXPECT_EQ(buttonText(CzelmorView::ID_FRQ_2DCDP), QStringLiteral("frequency: 50"));
    EXPECT_EQ(buttonText(CzelmorView::ID_FRQ_2DSPSS), QStringLiteral("frequency: 50"));
    EXPECT_EQ(buttonText(CzelmorView::ID_FRQ_3DSPSR), QStringLiteral("frequency: 0"));
    EXPECT_TRUE(checked(32980));
    EXPECT_TRUE(checked(33942));

    ASSERT_TRUE(display({10}));
    EXPECT_TRUE(enabled(CzelmorView::IDC_POINTSIZESMALLER));
    ASSERT_TRUE(run(CzelmorView::ID_ANNOTATE_CLEARALL));
    EXPECT_EQ(buttonText(CzelmorView::ID_FRQ_2DCDP), QStringLiteral("frequency: 0"));
    EXPECT_FALSE(checked(32958));
    EXPECT_FALSE(checked(34297));
    EXPECT_EQ(state().m_pointPixels, 0);
    EXPECT_FALSE(enabled(CzelmorView::IDC_POINTSIZESMALLER));

    ASSERT_TRUE(run(CzelmorView::ID_ANNOTATE_DEFAULTS));
    EXPECT_EQ(buttonText(CzelmorView::ID_FRQ_2DSPSR), QStringLiteral("ann. frequency: 50"));
    EXPECT_TRUE(checked(32958));
}

TEST_F(View, CheckCommandsFlipTheirSwitch) {
    struct Case {
        int id;
        int ViewState::*member;
    };
    const Case cases[] = {{32977, &ViewState::m_annCdpProjectNames}, {32959, &ViewState::m_annCdpLineEnds},
                          {34122, &ViewState::m_annUpholeNames},     {34124, &ViewState::m_annPermitNames},
                          {34297, &ViewState::m_connectSources3D},   {32975, &ViewState::m_annSources3DEnds}};
    for (const Case& c : cases) {
        const int before = state().*c.member;
        ASSERT_TRUE(run(c.id)) << c.id;
        EXPECT_EQ(state().*c.member, before == 0 ? 1 : 0) << c.id;
        EXPECT_EQ(checked(c.id), before == 0) << c.id;
        ASSERT_TRUE(run(c.id));
        EXPECT_EQ(state().*c.member, before) << c.id;
    }
}

TEST_F(View, FrequencyIsAskedAndTakenAsTyped) {
    m_ui.onModal<CGetString>([](CGetString& dialog) {
        EXPECT_EQ(dialog.m_caption, QStringLiteral("Specify receiver point frequency!"));
        EXPECT_EQ(dialog.m_text, QStringLiteral("50"));
        dialog.m_text = QStringLiteral(" 25abc");
        return int(platform::IDOK);
    });
    ASSERT_TRUE(run(CzelmorView::ID_FRQ_2DSPSR));
    EXPECT_EQ(state().m_annReceivers2DFrequency, 25);
    EXPECT_EQ(buttonText(CzelmorView::ID_FRQ_2DSPSR), QStringLiteral("frequency: 25"));

    m_ui.onModal<CGetString>([](CGetString& dialog) {
        EXPECT_EQ(dialog.m_caption, QStringLiteral("Specify IL-XL point frequency!"));
        dialog.m_text = QStringLiteral("x");
        return int(platform::IDOK);
    });
    m_view->state().m_annIlXlFrequency = 9;
    ASSERT_TRUE(run(CzelmorView::ID_FRQ_3DCDP));
    EXPECT_EQ(state().m_annIlXlFrequency, 0);

    m_ui.onModal<CGetString>([](CGetString& dialog) {
        dialog.m_text = QStringLiteral("7");
        return int(platform::IDCANCEL);
    });
    ASSERT_TRUE(run(CzelmorView::ID_FRQ_2DCDP));
    EXPECT_EQ(state().m_annCdpFrequency, 50);
    EXPECT_EQ(buttonText(CzelmorView::ID_FRQ_2DCDP), QStringLiteral("ann. frequency: 50"));
}

TEST_F(View, OrientationButtonNamesTheNextOrientation) {
    ASSERT_TRUE(run(CzelmorView::ID_ORIENTATION));
    EXPECT_EQ(state().m_horizontalLabels, 0);
    EXPECT_EQ(buttonText(CzelmorView::ID_ORIENTATION), QStringLiteral("horizontal"));
    ASSERT_TRUE(run(CzelmorView::ID_ORIENTATION));
    EXPECT_EQ(state().m_horizontalLabels, 1);
    EXPECT_EQ(buttonText(CzelmorView::ID_ORIENTATION), QStringLiteral("tilted"));
    // The defaults leave the button's text alone.
    ASSERT_TRUE(run(CzelmorView::ID_ANNOTATE_DEFAULTS));
    EXPECT_EQ(buttonText(CzelmorView::ID_ORIENTATION), QStringLiteral("tilted"));
}

TEST_F(View, SizesComeFromTheSlidersAndTheEdits) {
    QLineEdit* font = edit(CzelmorView::ID_EDIT_FONTSIZE);
    font->setText(QStringLiteral("500"));
    QTest::keyClick(font, Qt::Key_Return);
    EXPECT_EQ(state().m_fontSize, 500);
    EXPECT_EQ(element<QSlider>(CzelmorView::ID_SLIDER_FONTSIZE)->value(), 100);

    QLineEdit* tick = edit(CzelmorView::ID_EDIT_TICKSIZE);
    tick->setText(QStringLiteral("150"));
    QTest::keyClick(tick, Qt::Key_Return);
    EXPECT_EQ(state().m_tickSize, 150);
    EXPECT_EQ(element<QSlider>(CzelmorView::ID_SLIDER_TICKSIZE)->value(), 100);

    element<QSlider>(CzelmorView::ID_SLIDER_POINTSIZE)->setValue(30);
    EXPECT_EQ(state().m_pointSize, 30);
    EXPECT_EQ(edit(CzelmorView::ID_EDIT_POINTSIZE)->text(), QStringLiteral("30"));
}

TEST_F(View, ZoomButtonsStepTheWindowAndStopAtTwentyUnits) {
    ASSERT_TRUE(display({10, 12}));
    m_view->state().m_zoomWindow = {0, 2000, 1000, 0};
    ASSERT_TRUE(run(CzelmorView::ID_ZOOM));
    EXPECT_EQ(state().m_zoomWindow, (MapRect{100, 1800, 900, 200}));
    ASSERT_TRUE(run(CzelmorView::ID_UNZOOM));
    EXPECT_EQ(state().m_zoomWindow, (MapRect{20, 1960, 980, 40}));
    ASSERT_TRUE(run(CzelmorView::ID_ZOOM_RESET));
    EXPECT_TRUE(state().m_zoomWindow.isNull());

    m_view->state().m_zoomWindow = {0, 19, 1000, 0};
    m_ui.expectMessage(QStringLiteral("No more zoom!"));
    ASSERT_TRUE(run(CzelmorView::ID_ZOOM));
    EXPECT_EQ(state().m_zoomWindow, (MapRect{0, 19, 1000, 0}));
}

TEST_F(View, PointSizeButtonsLeaveTheSliderAlone) {
    ASSERT_TRUE(display({10}));
    m_view->state().m_pointSize = 5;
    m_view->state().m_pointPixels = 1;
    ASSERT_TRUE(run(CzelmorView::IDC_POINTSIZESMALLER));
    EXPECT_EQ(state().m_pointSize, 0);
    EXPECT_EQ(state().m_pointPixels, 0);
    EXPECT_FALSE(enabled(CzelmorView::IDC_POINTSIZESMALLER));
    ASSERT_TRUE(run(CzelmorView::IDC_POINTSIZELARGER));
    EXPECT_EQ(state().m_pointSize, 10);
    EXPECT_EQ(state().m_pointPixels, 1);
    ASSERT_TRUE(run(CzelmorView::IDC_POINTSIZERESET));
    EXPECT_EQ(state().m_pointSize, 0);
    EXPECT_EQ(element<QSlider>(CzelmorView::ID_SLIDER_POINTSIZE)->value(), 25);
    EXPECT_EQ(edit(CzelmorView::ID_EDIT_POINTSIZE)->text(), QStringLiteral("25"));
}

TEST_F(View, PickedColourIsDrawnAndKeptOnlyWhenSaved) {
    showFrame();
    ASSERT_TRUE(display({10}));
    auto* background = element<app::RibbonColorButton>(32895);
    ASSERT_NE(background, nullptr);
    m_ui.queueColor(platform::Rgb(10, 20, 30));
    background->otherColorsAction()->trigger();
    EXPECT_EQ(m_view->colors().color(MapColor::Background), platform::Rgb(10, 20, 30));
    // The upper-right corner of the map area lies beside the line.
    const QImage image = m_view->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 3, 3), QColor(10, 20, 30));

    // The click colour belongs to the application and repaints nothing.
    auto* click = element<app::RibbonColorButton>(33551);
    m_ui.queueColor(platform::Rgb(1, 2, 3));
    click->otherColorsAction()->trigger();
    EXPECT_EQ(m_app->m_colorclick, platform::Rgb(1, 2, 3));

    // Nothing is in Settings until "Save current colors".
    EXPECT_FALSE(platform::Profile::contains(QString::fromLatin1(platform::Profile::kSettings),
                                             QStringLiteral("colorbackground")));
    m_ui.expectMessage(QString::fromLatin1(MapColors::kSavedMessage));
    ASSERT_TRUE(run(MapColors::kSaveCurrentColorsCommand));
    EXPECT_EQ(m_ui.messages().back().flags, unsigned(platform::MB_OK | platform::MB_ICONINFORMATION));
    for (const MapColorSpec& spec : MapColors::Specs())
        EXPECT_TRUE(platform::Profile::contains(QString::fromLatin1(platform::Profile::kSettings),
                                                QString::fromLatin1(spec.key)))
            << spec.key;
    EXPECT_EQ(platform::Profile::settingInt(QStringLiteral("colorbackground"), -1),
              int(platform::Rgb(10, 20, 30)));
    EXPECT_EQ(platform::Profile::settingInt(QStringLiteral("colorclick"), -1), int(platform::Rgb(1, 2, 3)));

    // A new start reads them back, onto the buttons as well.
    m_app->m_pMainWnd = nullptr;
    m_frame.reset();
    m_app->m_colorclick = 0;
    m_frame = std::make_unique<CMainFrame>();
    m_app->m_pMainWnd = m_frame.get();
    auto* view = dynamic_cast<CzelmorView*>(app::Windows::view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->colors().color(MapColor::Background), platform::Rgb(10, 20, 30));
    EXPECT_EQ(m_frame->ribbon().color(32895), platform::Rgb(10, 20, 30));
    EXPECT_EQ(m_app->m_colorclick, platform::Rgb(1, 2, 3));
}

TEST_F(View, DefaultColorsComeBackWithoutBeingSaved) {
    ASSERT_TRUE(display({10}));
    m_view->colors().setColor(MapColor::Selected, 0x123456);
    m_view->colors().setColor(MapColor::SpsLineName, 0x123456);
    m_frame->ribbon().setColor(32898, 0x0000FF);
    ASSERT_TRUE(run(32898));
    EXPECT_EQ(m_view->colors().color(MapColor::CdpLines), 0x0000FFu);
    m_app->m_colorclick = 0x111111;

    ASSERT_TRUE(run(MapColors::kSetDefaultColorsCommand));
    EXPECT_EQ(m_view->colors().color(MapColor::Selected), 0xFFFFFFu);
    EXPECT_EQ(m_view->colors().color(MapColor::SpsLineName), 0xFF80FFu);
    EXPECT_EQ(m_view->colors().color(MapColor::CdpLines), 0x00FFFFu);
    EXPECT_EQ(m_frame->ribbon().color(32898), 0x00FFFFu);
    EXPECT_EQ(m_app->m_colorclick, 0xFF0000u);
    EXPECT_FALSE(platform::Profile::contains(QString::fromLatin1(platform::Profile::kSettings),
                                             QStringLiteral("colorcdplines")));
}

TEST_F(View, FailedColourSaveIsReported) {
    ASSERT_TRUE(display({10}));
    // A folder where the settings file belongs cannot be written, not even by root.
    const QString file = platform::Profile::fileName();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    m_ui.expectMessage(QStringLiteral("The current colors could not be saved!"));
    const bool ran = run(MapColors::kSaveCurrentColorsCommand);
    QDir(file).removeRecursively();
    ASSERT_TRUE(ran);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_FALSE(m_ui.messages()[0].text.contains(QStringLiteral("is saved")));
    EXPECT_EQ(m_ui.messages()[0].flags & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
}
