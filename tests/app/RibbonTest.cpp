// The ribbon built from its layout: one action per command id, elements bound to their actions,
// shared ids, colour buttons and the application button.
#include "app/CommandTable.h"
#include "app/RibbonBar.h"
#include "app/RibbonColorButton.h"
#include "app/RibbonLayout.h"
#include "support/ScriptedUi.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

using app::CommandTable;
using app::RibbonBar;
using app::RibbonKind;

namespace {

// Operates an element the way a person would, so that it sends its command.
void operate(QWidget* element) {
    switch (RibbonBar::kindOf(element)) {
    case RibbonKind::Button:
    case RibbonKind::ColorButton:
        qobject_cast<QToolButton*>(element)->click();
        break;
    case RibbonKind::CheckBox:
        qobject_cast<QCheckBox*>(element)->click();
        break;
    case RibbonKind::Combo: {
        // Qt emits activated only for a choice made by the user, not for a change made in code, so
        // the signal is sent by hand. The added item makes sure that index 0 exists even in a
        // combo laid out empty.
        auto* combo = qobject_cast<QComboBox*>(element);
        combo->addItem(QStringLiteral("x"));
        emit combo->activated(0);
        break;
    }
    case RibbonKind::Slider: {
        auto* slider = qobject_cast<QSlider*>(element);
        // A slider reports only a real change of value, so it jumps to the end where it is not
        // already. One at 500 of 1000 goes to 1000; one already at 1000 goes back to its minimum.
        slider->setValue(slider->value() == slider->maximum() ? slider->minimum() : slider->maximum());
        break;
    }
    case RibbonKind::Edit:
        // An edit element is a container around the real line edit, which is found by its object
        // name "edit". The return key is what sends the command.
        emit element->findChild<QLineEdit*>(QStringLiteral("edit"))->returnPressed();
        break;
    case RibbonKind::Link:
        emit qobject_cast<QLabel*>(element)->linkActivated(QStringLiteral("#"));
        break;
    // These kinds send no command, so there is nothing to operate.
    case RibbonKind::ProgressBar:
    case RibbonKind::Label:
    case RibbonKind::Separator:
        break;
    }
}

struct RibbonFixture : ::testing::Test {
    CommandTable commands;
    // Must stay below commands: the ribbon is built from the table, and members are destroyed in
    // reverse order, so the ribbon goes before the table it was given.
    RibbonBar ribbon{commands, app::ribbonLayout()};
    // Runs per command id. Reading an id that never ran through operator[] gives 0, which the
    // tests rely on when they expect no run.
    std::map<int, int> runs;

    // Gives every command of the layout a handler that counts its runs.
    void handleAll() {
        // The developer by name: the rights take no developer name left in force by another test.
        commands.setRightsSource([] {
            const QString developer = app::defaultDeveloperUserName();
            return app::Rights{1, 1, developer, 0, developer};
        });
        // The id is captured by value, since the loop variable is gone by the time a handler runs.
        for (int id : app::ribbonCommandIds())
            commands.setHandler(id, [this, id] { ++runs[id]; });
    }
};

} // namespace

TEST_F(RibbonFixture, EveryElementRunsTheOneActionOfItsId) {
    handleAll();
    // A set, so two ids sharing one action would leave it smaller than the list of ids, and the
    // size check after the loop would fail.
    std::set<QAction*> actions;
    int operated = 0;
    for (int id : app::ribbonCommandIds()) {
        QAction* action = commands.action(id);
        ASSERT_NE(action, nullptr) << id;
        actions.insert(action);
        const QList<QWidget*> elements = ribbon.elements(id);
        ASSERT_FALSE(elements.isEmpty()) << id;
        int expected = 0;
        for (QWidget* element : elements) {
            EXPECT_EQ(element->objectName(), QString::number(id));
            // A progress bar only displays, so it adds to neither counter, although its object
            // name is still checked.
            if (RibbonBar::kindOf(element) == RibbonKind::ProgressBar) continue;
            operate(element);
            ++expected;
            ++operated;
        }
        // Every operated element must run the command exactly once. An id with three buttons must
        // stand at 3: fewer means an element is not connected, more means that one click ran the
        // command twice.
        EXPECT_EQ(runs[id], expected) << "command " << id;
    }
    EXPECT_EQ(actions.size(), app::ribbonCommandIds().size());
    EXPECT_EQ(commands.ids().size(), app::ribbonCommandIds().size());
    // Every element of the layout that sends a command was reached, plus the About button.
    int commandElements = 1;
    // Counts from the layout data what the loop above counted from the widgets, by the same rule:
    // id 0 carries no command and progress bars are left out. An element that was laid out but
    // never built makes the two totals differ.
    for (const app::RibbonCategory& category : app::ribbonLayout())
        for (const app::RibbonPanel& panel : category.panels)
            for (const app::RibbonElement& element : panel.elements)
                if (element.id != 0 && element.kind != RibbonKind::ProgressBar) ++commandElements;
    EXPECT_EQ(operated, commandElements);
}

TEST_F(RibbonFixture, SharedIdsShareOneEnabledState) {
    // Each id with the number of elements that carry it. Placing such a command once more in the
    // layout, or removing one, means changing the number here.
    const struct {
        int id;
        int places;
    } shared[] = {{32807, 2}, {32866, 2}, {34295, 6}, {34344, 3}};
    // Captured by reference in the handlers' second function, so changing it affects them all, but
    // the widgets follow only after updateEnabled() has asked again.
    bool available = false;
    for (const auto& s : shared)
        commands.setHandler(
            s.id, [] {}, [&available] { return available; });
    // The sequence covers both changes, off to on and on to off, so an element that can be enabled
    // but not disabled again is caught.
    for (bool state : {false, true, false}) {
        available = state;
        commands.updateEnabled();
        for (const auto& s : shared) {
            const QList<QWidget*> elements = ribbon.elements(s.id);
            ASSERT_EQ(elements.size(), s.places) << s.id;
            for (QWidget* element : elements)
                EXPECT_EQ(element->isEnabled(), state) << s.id;
            EXPECT_EQ(commands.action(s.id)->isEnabled(), state);
        }
    }
}

TEST_F(RibbonFixture, CommandsWithoutHandlerAreDisabledEverywhere) {
    // handleAll() is deliberately not called here: no command has a handler, so each one must be
    // disabled in its action and in its elements, and execute() must return false.
    commands.updateEnabled();
    for (int id : app::ribbonCommandIds()) {
        EXPECT_FALSE(commands.action(id)->isEnabled()) << id;
        for (QWidget* element : ribbon.elements(id))
            EXPECT_FALSE(element->isEnabled()) << id;
        EXPECT_FALSE(commands.execute(id));
    }
}

TEST_F(RibbonFixture, ApplicationButtonOnlyOpensItsMenu) {
    handleAll();
    ribbon.show();
    ribbon.applicationButton()->click();
    EXPECT_TRUE(ribbon.applicationMenu()->isVisible());
    // The button shares its id with a colour button in the layout, so a click wrongly bound to the
    // shared action would show up as a run here.
    EXPECT_EQ(runs[app::kApplicationButtonId], 0);
    // The menu holds the recent documents and nothing that runs a command.
    const QList<QAction*> items = ribbon.applicationMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->text(), QStringLiteral("Recent Documents"));
    EXPECT_NE(items.first(), commands.action(app::kApplicationButtonId));
    EXPECT_GE(ribbon.applicationMenu()->minimumWidth(), 300);
    // The popup is closed before the colour button is clicked. That click must take the count from
    // 0 to 1, which proves that the handler was in place all along and the earlier zero means
    // something.
    ribbon.applicationMenu()->close();
    // The "Frame" colour button with the same id still runs the colour command.
    qobject_cast<QToolButton*>(ribbon.elements(app::kApplicationButtonId).first())->click();
    EXPECT_EQ(runs[app::kApplicationButtonId], 1);
}

TEST_F(RibbonFixture, AboutButtonStandsBesideTheTabs) {
    handleAll();
    const QList<QWidget*> about = ribbon.elements(app::kAboutCommandId);
    ASSERT_EQ(about.size(), 1);
    EXPECT_EQ(about.first(), ribbon.aboutButton());
    ribbon.aboutButton()->click();
    EXPECT_EQ(runs[app::kAboutCommandId], 1);
}

TEST_F(RibbonFixture, TabsShowOneCategoryAtATimeWithCaptionedPanels) {
    ASSERT_EQ(ribbon.categoryCount(), 12);
    QAction* zoom = commands.action(32779);
    ASSERT_NE(zoom, nullptr);
    QWidget* zoomButton = ribbon.elements(32779).first();
    ribbon.resize(1200, ribbon.sizeHint().height());
    // isVisible() is true only when all ancestors are shown as well, so without this call the
    // check for category 1 could not succeed.
    ribbon.show();
    ribbon.setCurrentCategory(0);
    EXPECT_FALSE(zoomButton->isVisible());
    ribbon.setCurrentCategory(1);
    EXPECT_TRUE(zoomButton->isVisible());
    for (int i = 0; i < ribbon.categoryCount(); ++i)
        for (const QString& caption : ribbon.panelCaptions(i))
            EXPECT_FALSE(caption.isEmpty()) << ribbon.categoryName(i).toStdString();
}

// Colour buttons: the automatic choice, the picker, and the picker cancelled.
TEST_F(RibbonFixture, ColourButtonsSetTheirColourAndRunTheirCommand) {
    support::ScriptedUi ui;
    handleAll();
    auto* background = qobject_cast<app::RibbonColorButton*>(ribbon.elements(32895).first());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(ribbon.color(32895), platform::Rgb(0, 0, 0));
    EXPECT_EQ(background->automaticAction()->text(), QStringLiteral("Default color"));

    // The answer is queued before the trigger because the picker is opened, and answered, inside
    // it.
    ui.queueColor(platform::Rgb(10, 20, 30));
    ASSERT_NE(background->otherColorsAction(), nullptr);
    background->otherColorsAction()->trigger();
    EXPECT_EQ(ribbon.color(32895), platform::Rgb(10, 20, 30));
    EXPECT_EQ(runs[32895], 1);

    // The second argument makes the picker report a cancel. The colour passed with it must not be
    // taken over, and the command count stays at 1.
    ui.queueColor(0, true);
    background->otherColorsAction()->trigger();
    EXPECT_EQ(ribbon.color(32895), platform::Rgb(10, 20, 30));
    EXPECT_EQ(runs[32895], 1);

    // The automatic choice needs no queued answer, yet it still counts as a choice: the colour
    // returns to black and the command runs a second time.
    background->automaticAction()->trigger();
    EXPECT_EQ(ribbon.color(32895), platform::Rgb(0, 0, 0));
    EXPECT_EQ(runs[32895], 2);

    // "CDP lines in frame" has no picker; "Click" names it in the singular.
    auto* inFrame = qobject_cast<app::RibbonColorButton*>(ribbon.elements(32900).first());
    EXPECT_EQ(inFrame->otherColorsAction(), nullptr);
    auto* click = qobject_cast<app::RibbonColorButton*>(ribbon.elements(33551).first());
    EXPECT_EQ(click->otherColorsAction()->text(), QStringLiteral("More color"));
    EXPECT_EQ(click->color(), platform::ColorRef(0xFF8000)); // RGB 0,128,255 kept as 0x00BBGGRR
}

TEST_F(RibbonFixture, CheckBoxesFollowTheirCheckableAction) {
    handleAll();
    auto* receivers = qobject_cast<QCheckBox*>(ribbon.elements(33121).first());
    ASSERT_NE(receivers, nullptr);
    EXPECT_FALSE(receivers->isChecked());
    // Setting the state in code must move the box without running the command, while the click
    // below travels the other way, clears the action and runs it. The final count of 1 is that
    // click alone.
    commands.action(33121)->setChecked(true);
    EXPECT_TRUE(receivers->isChecked());
    receivers->click();
    EXPECT_FALSE(commands.action(33121)->isChecked());
    EXPECT_EQ(runs[33121], 1);
}

TEST_F(RibbonFixture, SlidersEditsAndCombosStartAsLaidOut) {
    const auto* font = qobject_cast<QSlider*>(ribbon.elements(33902).first());
    const auto* tick = qobject_cast<QSlider*>(ribbon.elements(34255).first());
    ASSERT_TRUE(font && tick);
    EXPECT_EQ(font->value(), 50);
    EXPECT_EQ(tick->maximum(), 1000);
    EXPECT_EQ(tick->value(), 500);
    const auto* frame = qobject_cast<QComboBox*>(ribbon.elements(33911).first());
    const auto* wells = qobject_cast<QComboBox*>(ribbon.elements(32995).first());
    ASSERT_TRUE(frame && wells);
    EXPECT_TRUE(frame->isEditable());
    EXPECT_FALSE(wells->isEditable());
    EXPECT_EQ(frame->width(), 100);
    EXPECT_EQ(wells->width(), 135);
    // This is the inner name that operate() searches for, so renaming it breaks the other test as
    // well.
    EXPECT_NE(ribbon.elements(34282).first()->findChild<QLineEdit*>(QStringLiteral("edit")), nullptr);
    EXPECT_NE(qobject_cast<QProgressBar*>(ribbon.elements(34312).first()), nullptr);
}
