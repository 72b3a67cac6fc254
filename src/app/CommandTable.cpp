/*
 * Keeps one QAction per command id together with its handler, availability test and enable rule.
 * Entries are made on first use by ensure, whichever of the setters or outside callers comes
 * first. A trigger of the action goes through execute, which works out the enabled state again
 * before it calls the handler. The action's own enabled flag is thus a display of the last check,
 * brought up to date by updateEnabled.
 */
#include "app/CommandTable.h"

#include <QAction>

namespace app {

CommandTable::CommandTable(QObject* parent) : QObject(parent) {}

// The text counts only when the action is created; a later call with another text returns the
// existing action unchanged. A new action starts disabled because it has no handler yet.
QAction* CommandTable::ensure(int id, const QString& text) {
    Command& command = m_commands[id];
    if (!command.action) {
        command.action = new QAction(text, this);
        command.action->setObjectName(QString::number(id));
        command.action->setData(id);
        command.action->setEnabled(false);
        command.rule = applicationRule(id);
        connect(command.action, &QAction::triggered, this, [this, id] { execute(id); });
    }
    return command.action;
}

QAction* CommandTable::action(int id) const {
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second.action;
}

std::vector<int> CommandTable::ids() const {
    std::vector<int> result;
    for (const auto& [id, command] : m_commands)
        result.push_back(id);
    return result;
}

void CommandTable::setHandler(int id, Handler handler, Availability available) {
    ensure(id);
    Command& command = m_commands[id];
    command.handler = std::move(handler);
    command.available = std::move(available);
    command.action->setEnabled(enabledFor(command, currentRights()));
}

bool CommandTable::hasHandler(int id) const {
    const auto it = m_commands.find(id);
    return it != m_commands.end() && static_cast<bool>(it->second.handler);
}

void CommandTable::setRule(int id, EnableRule rule) {
    ensure(id);
    Command& command = m_commands[id];
    command.rule = rule;
    command.action->setEnabled(enabledFor(command, currentRights()));
}

// An id not in the table answers with the rule that ensure would give it.
EnableRule CommandTable::rule(int id) const {
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? applicationRule(id) : it->second.rule;
}

void CommandTable::setRightsSource(RightsSource source) {
    m_rights = std::move(source);
    updateEnabled();
}

// Without a rights source the default Rights value applies.
Rights CommandTable::currentRights() const {
    return m_rights ? m_rights() : Rights{};
}

// The handler and the availability test come before the rights rule, so a command that cannot run
// stays disabled whatever the rights are.
bool CommandTable::enabledFor(const Command& command, const Rights& rights) const {
    if (!command.handler) return false;
    if (command.available && !command.available()) return false;
    return ruleHolds(command.rule, rights);
}

bool CommandTable::isEnabled(int id) const {
    const auto it = m_commands.find(id);
    return it != m_commands.end() && enabledFor(it->second, currentRights());
}

void CommandTable::updateEnabled() {
    // Read once, so that all actions are judged by the same rights and the source is not asked for
    // each command.
    const Rights rights = currentRights();
    for (auto& [id, command] : m_commands)
        command.action->setEnabled(enabledFor(command, rights));
}

bool CommandTable::execute(int id) {
    const auto it = m_commands.find(id);
    if (it == m_commands.end()) return false;
    // Rights may have changed since the action was last updated: a command whose rule no longer
    // holds does nothing.
    const bool enabled = enabledFor(it->second, currentRights());
    // The action is refreshed even when the command is refused, so a button that was out of date
    // shows its true state after the click.
    it->second.action->setEnabled(enabled);
    if (!enabled) return false;
    const Handler handler = it->second.handler; // the handler may replace table entries while it runs
    handler();
    return true;
}

} // namespace app

#include "moc_CommandTable.cpp"
