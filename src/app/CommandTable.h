#pragma once

#include "app/EnableRules.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAction;

namespace app {

// The program's commands by id: one action each, the handler that runs it and the rule that enables it.
// Ribbon elements, menus and tests all reach a command through its action; a command without a handler
// (its window arrives with a later part of the program) stays disabled.
class CommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    // Whether the handler can run now (e.g. its window has been registered); empty means always.
    using Availability = std::function<bool()>;
    using RightsSource = std::function<Rights()>;

    explicit CommandTable(QObject* parent = nullptr);

    // The action of id, created on first use with text (later calls keep the first text).
    QAction* ensure(int id, const QString& text = QString());
    // The action of id, or nullptr when the id is not in the table.
    QAction* action(int id) const;
    bool contains(int id) const { return m_commands.count(id) != 0; }
    std::vector<int> ids() const;

    void setHandler(int id, Handler handler, Availability available = {});
    bool hasHandler(int id) const;
    void setRule(int id, EnableRule rule);
    EnableRule rule(int id) const;

    void setRightsSource(RightsSource source);
    Rights currentRights() const;

    // Whether the command would run now: it has a runnable handler and its rule holds.
    bool isEnabled(int id) const;
    // Re-evaluates every command and enables or disables its action.
    void updateEnabled();
    // Runs the command after asking its rule again; false when it did not run.
    bool execute(int id);

private:
    struct Command {
        QAction* action = nullptr;
        Handler handler;
        Availability available;
        EnableRule rule = EnableRule::None;
    };

    bool enabledFor(const Command& command, const Rights& rights) const;

    std::map<int, Command> m_commands;
    RightsSource m_rights;
};

} // namespace app
