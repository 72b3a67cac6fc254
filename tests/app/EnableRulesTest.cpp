// The enable rules of the application's commands under every combination of the rights.
#include "app/EnableRules.h"
#include "app/CommandTable.h"
#include "app/RibbonLayout.h"

#include <QAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using app::CommandTable;
using app::EnableRule;
using app::Rights;

namespace {

// The commands of each rule, as the application binds them.
const int kEdit[] = {32848, 33129, 33132, 33133, 33329, 33665, 33829, 33846, 34069};
const int kRoot[] = {32784, 33490, 33491, 33704, 33706, 33943, 34243, 33952};
// These need the developer's user name and network mode 0 together; the id in kPrivateUser needs
// the name alone, so it stays enabled in network mode 1.
const int kPrivate[] = {33650, 33651, 33652, 33703, 33765, 33820, 33852, 33855, 33904, 34056, 34169};
const int kPrivateUser[] = {34209};
const int kAlways[] = {33334, 33639, 33644, 33649};
// Private-tab commands without a rule, and a few ordinary ones.
const int kNone[] = {34241, 34242, 34352, 34353, 32774, 33663, 57664, 34108, 33939};

// Taking the array by reference lets N be deduced, so a list can grow without a size to keep in
// step.
template <std::size_t N> bool contains(const int (&ids)[N], int id) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// States the rules a second time, apart from the application's own, so that a changed rule shows
// up as a mismatch. No id is in two lists, so the order of the tests does not matter. Ids of
// kAlways and kNone fall through to true.
bool expectedEnabled(int id, const Rights& r) {
    // The comparison is exact: the upper-case spelling and the one without the accent are both
    // other users.
    const bool developer = r.userName == QStringLiteral("g\u00f3lyaperton");
    if (contains(kEdit, id)) return r.mayEdit != 0;
    if (contains(kRoot, id)) return r.isRoot != 0;
    if (contains(kPrivate, id)) return developer && r.networkMode == 0;
    if (contains(kPrivateUser, id)) return developer;
    return true;
}

std::vector<int> allIds() {
    std::vector<int> ids;
    ids.insert(ids.end(), std::begin(kEdit), std::end(kEdit));
    ids.insert(ids.end(), std::begin(kRoot), std::end(kRoot));
    ids.insert(ids.end(), std::begin(kPrivate), std::end(kPrivate));
    ids.insert(ids.end(), std::begin(kPrivateUser), std::end(kPrivateUser));
    ids.insert(ids.end(), std::begin(kAlways), std::end(kAlways));
    ids.insert(ids.end(), std::begin(kNone), std::end(kNone));
    return ids;
}

} // namespace

TEST(EnableRules, EveryRuleFollowsTheRightsItReads) {
    Rights rights;
    CommandTable commands;
    // The source captures rights by reference, so each later assignment to it is what the table
    // reads next.
    commands.setRightsSource([&rights] { return rights; });
    std::map<int, int> runs;
    for (int id : allIds())
        commands.setHandler(id, [&runs, id] { ++runs[id]; });

    // Only the second name passes for the developer; the others are empty, differ in case or lack
    // the accent.
    const QString names[] = {QString(), QStringLiteral("g\u00f3lyaperton"),
                             QStringLiteral("G\u00d3LYAPERTON"), QStringLiteral("golyaperton")};
    // 2 x 2 x 4 x 2 gives 32 combinations, each tried on all 42 ids.
    for (int mayEdit : {0, 1})
        for (int isRoot : {0, 1})
            for (const QString& name : names)
                for (int network : {0, 1}) {
                    // The built-in developer name, whatever another test left in force.
                    rights = Rights{mayEdit, isRoot, name, network, app::defaultDeveloperUserName()};
                    // Assigning rights tells the table nothing, so the actions keep their former
                    // state until this call.
                    commands.updateEnabled();
                    for (int id : allIds()) {
                        const bool expected = expectedEnabled(id, rights);
                        SCOPED_TRACE(::testing::Message()
                                     << "id " << id << " edit " << mayEdit << " root " << isRoot << " user '"
                                     << name.toStdString() << "' net " << network);
                        EXPECT_EQ(commands.action(id)->isEnabled(), expected);
                        // The count runs on across the combinations, so it is compared with its
                        // value just before the call: a refused command must leave it unchanged,
                        // not merely return false.
                        const int before = runs[id];
                        EXPECT_EQ(commands.execute(id), expected);
                        EXPECT_EQ(runs[id], before + (expected ? 1 : 0));
                    }
                }
}

TEST(EnableRules, RightsAsSetAtStartUpEnableEditAndRootButNotPrivate) {
    // The empty user name is what keeps the private commands off here, since network mode 0 would
    // allow them.
    const Rights startUp{1, 1, QString(), 0};
    for (int id : kEdit)
        EXPECT_TRUE(app::ruleHolds(app::applicationRule(id), startUp)) << id;
    for (int id : kRoot)
        EXPECT_TRUE(app::ruleHolds(app::applicationRule(id), startUp)) << id;
    for (int id : kPrivate)
        EXPECT_FALSE(app::ruleHolds(app::applicationRule(id), startUp)) << id;
    EXPECT_FALSE(app::ruleHolds(app::applicationRule(34209), startUp));
    // The rule itself is compared here, because a command without a rule and one whose rule holds
    // would both be enabled.
    for (int id : {34241, 34242, 34352, 34353})
        EXPECT_EQ(app::applicationRule(id), EnableRule::None) << id;
}

TEST(EnableRules, ACommandAsksItsRuleAgainBeforeItRuns) {
    Rights rights{1, 1, QString(), 0};
    CommandTable commands;
    commands.setRightsSource([&rights] { return rights; });
    int runs = 0;
    commands.setHandler(32848, [&runs] { ++runs; });
    ASSERT_TRUE(commands.action(32848)->isEnabled());
    // The right goes away between the last update and the click.
    rights.mayEdit = 0;
    // No updateEnabled() comes before this, so the action still looks enabled and the trigger gets
    // through to the table, which must ask the rule again.
    commands.action(32848)->trigger();
    EXPECT_EQ(runs, 0);
    // The refused run also brings the action's state up to date.
    EXPECT_FALSE(commands.action(32848)->isEnabled());
}

TEST(EnableRules, AHandlerThatCannotRunYetKeepsItsCommandDisabled) {
    CommandTable commands;
    commands.setRightsSource([] { return Rights{1, 1, QString(), 0}; });
    bool registered = false;
    int runs = 0;
    // The third argument is a condition asked in addition to the rights, which are all granted
    // here, so it alone decides.
    commands.setHandler(
        33399, [&runs] { ++runs; }, [&registered] { return registered; });
    EXPECT_FALSE(commands.action(33399)->isEnabled());
    EXPECT_FALSE(commands.execute(33399));
    registered = true;
    // The condition is read again only on request; without this call the action would still show
    // its old state.
    commands.updateEnabled();
    EXPECT_TRUE(commands.action(33399)->isEnabled());
    EXPECT_TRUE(commands.execute(33399));
    EXPECT_EQ(runs, 1);
}

// Checked in one direction only: the ribbon may hold commands that have no rule.
TEST(EnableRules, EveryRuledCommandIsOnTheRibbon) {
    const std::vector<int> ribbon = app::ribbonCommandIds();
    for (int id : app::ruledCommandIds())
        EXPECT_NE(std::find(ribbon.begin(), ribbon.end(), id), ribbon.end()) << id;
}
