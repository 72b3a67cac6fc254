#pragma once

#include <QString>

#include <vector>

namespace app {

// The built-in default of Settings/developerUserName, the user name the Private commands are reserved for.
const QString& defaultDeveloperUserName();
// Settings/developerUserName as start-up read it; the built-in default while no application object has
// read the settings (each new application object starts from the default).
const QString& developerUserName();
void setDeveloperUserName(const QString& name);

// The rights an enable rule looks at; the application object holds them.
struct Rights {
    int mayEdit = 0;
    int isRoot = 0;
    QString userName;
    int networkMode = 0;
    // The developer user name in force when the rights were taken.
    QString developerUserName = app::developerUserName();
};

// How a command decides whether it may run.
enum class EnableRule {
    None,        // no rule: always enabled
    Always,      // an update handler that leaves the command enabled
    Edit,        // the edit ("administrator") right
    Root,        // the root right
    Private,     // the developer user name, and not in network mode
    PrivateUser, // the developer user name alone
};

// Whether the user is the developer: the two names compared whole and case-sensitively; an empty user
// name never is, whatever the developer name is set to.
bool isDeveloper(const QString& userName, const QString& developerUserName);

bool ruleHolds(EnableRule rule, const Rights& rights);

// The rule the application binds to a command id; None for ids without one.
EnableRule applicationRule(int id);

// Every command id that has an application rule other than None.
std::vector<int> ruledCommandIds();

} // namespace app
