#pragma once

#include <QString>

#include <vector>

namespace app {

// The rights an enable rule looks at; the application object holds them.
struct Rights {
    int mayEdit = 0;
    int isRoot = 0;
    QString userName;
    int networkMode = 0;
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

// The user name the Private commands are reserved for (compared whole and case-sensitively).
inline const QString& developerUserName() {
    static const QString name = QStringLiteral("g\u00f3lyaperton");
    return name;
}

bool ruleHolds(EnableRule rule, const Rights& rights);

// The rule the application binds to a command id; None for ids without one.
EnableRule applicationRule(int id);

// Every command id that has an application rule other than None.
std::vector<int> ruledCommandIds();

} // namespace app
