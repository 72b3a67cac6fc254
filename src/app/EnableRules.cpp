#include "app/EnableRules.h"

#include <utility>

namespace app {

namespace {

struct RuleEntry {
    int id;
    EnableRule rule;
};

// The application's enable rules by command id.
constexpr RuleEntry kRules[] = {
    // edit
    {32848, EnableRule::Edit}, // Countries
    {33129, EnableRule::Edit}, // Clients
    {33132, EnableRule::Edit}, // Contractors
    {33133, EnableRule::Edit}, // Processors
    {33329, EnableRule::Edit}, // Projection systems
    {33665, EnableRule::Edit}, // Processing types
    {33829, EnableRule::Edit}, // Check database references
    {33846, EnableRule::Edit}, // Check database content
    {34069, EnableRule::Edit}, // Instruments
    // root
    {32784, EnableRule::Root}, // Change db pass
    {33490, EnableRule::Root}, // Calculate alines.gfps from SPS
    {33491, EnableRule::Root}, // Calculate lines.cdps from cdpcoords
    {33704, EnableRule::Root}, // Groups
    {33706, EnableRule::Root}, // Users
    {33943, EnableRule::Root}, // Empty DB
    {34243, EnableRule::Root}, // Set linenumbers to 1
    {33952, EnableRule::Root}, // Set lines.gfps from alines
    // private
    {33650, EnableRule::Private},     // Reindexing
    {33651, EnableRule::Private},     // Drop indexes
    {33652, EnableRule::Private},     // SPS 2D files
    {33703, EnableRule::Private},     // SPS 3D files
    {33765, EnableRule::Private},     // French database
    {33820, EnableRule::Private},     // Hungarian database
    {33852, EnableRule::Private},     // SPS 2D file
    {33855, EnableRule::Private},     // SPS 3D file
    {33904, EnableRule::Private},     // Set year of lines from project
    {34056, EnableRule::Private},     // Check rivers
    {34169, EnableRule::Private},     // Check border
    {34209, EnableRule::PrivateUser}, // Out of memory
    // always
    {33334, EnableRule::Always}, // Master tables
    {33639, EnableRule::Always}, // Pragma
    {33644, EnableRule::Always}, // Info on database
    {33649, EnableRule::Always}, // Browse
};

QString& developerName() {
    static QString name = defaultDeveloperUserName();
    return name;
}

} // namespace

const QString& defaultDeveloperUserName() {
    static const QString name = QStringLiteral("g\u00f3lyaperton");
    return name;
}

const QString& developerUserName() {
    return developerName();
}

void setDeveloperUserName(const QString& name) {
    developerName() = name;
}

bool isDeveloper(const QString& userName, const QString& developerUserName) {
    return !userName.isEmpty() && userName == developerUserName;
}

bool ruleHolds(EnableRule rule, const Rights& rights) {
    switch (rule) {
    case EnableRule::None:
    case EnableRule::Always:
        return true;
    case EnableRule::Edit:
        return rights.mayEdit != 0;
    case EnableRule::Root:
        return rights.isRoot != 0;
    case EnableRule::Private:
        return isDeveloper(rights.userName, rights.developerUserName) && rights.networkMode == 0;
    case EnableRule::PrivateUser:
        return isDeveloper(rights.userName, rights.developerUserName);
    }
    return false;
}

EnableRule applicationRule(int id) {
    for (const RuleEntry& entry : kRules)
        if (entry.id == id) return entry.rule;
    return EnableRule::None;
}

std::vector<int> ruledCommandIds() {
    std::vector<int> ids;
    for (const RuleEntry& entry : kRules)
        ids.push_back(entry.id);
    return ids;
}

} // namespace app
