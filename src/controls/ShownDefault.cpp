/*
 * Tracks a default value shown in a combo box until the person activates an entry. While holds()
 * is true, typed() reports the stored value instead of the default, and fills() offers the default
 * as a column value if editing is allowed.
 */
#include "controls/ShownDefault.h"

#include <QComboBox>

#include <utility>

namespace controls {

ShownDefault::ShownDefault(QString column, QObject* parent) : QObject(parent), m_column(std::move(column)) {}

void ShownDefault::watch(QComboBox& combo) {
    // Only the person activates an entry; the editor's own filling and selecting never does.
    connect(&combo, &QComboBox::activated, this, [this](int) { touch(); });
}

void ShownDefault::show(const QString& value) {
    m_value = value;
    // A newly shown default counts as untouched again.
    m_touched = false;
}

void ShownDefault::clear() {
    m_value.clear();
}

void ShownDefault::touch() {
    m_touched = true;
}

bool ShownDefault::holds(const QString& current) const {
    return !m_value.isEmpty() && !m_touched && current == m_value;
}

// With default "A" shown over a stored "B", this returns "B" until the person activates an entry,
// then the current text.
QString ShownDefault::typed(const QString& current, const QString& stored) const {
    return holds(current) ? stored : current;
}

db::EditedRow::TypedValues ShownDefault::fills(const QString& current, bool mayEdit) const {
    if (!mayEdit || !holds(current)) return {};
    return {{m_column, m_value}};
}

} // namespace controls
