#pragma once

#include "db/EditedRow.h"

#include <QObject>
#include <QString>

class QComboBox;

namespace controls {

// What a picker (a combo, or a picking dialog) shows for a field read empty (a country's first projection
// system): the editor's default, no edit of the person's until they choose in the picker, even the entry
// shown again. While it holds, OK hands it to the row edit as a fill, which the file takes only where it
// still holds nothing there; once touched, the value shown is the person's edit and is written as such. Every
// editor with such a picker keeps one, so that all of them tell a shown default from a choice the same way.
class ShownDefault : public QObject {
public:
    // column is the field's column; the object lives as long as parent.
    ShownDefault(QString column, QObject* parent);
    // A choice in combo (activated, also of the entry already shown) touches.
    void watch(QComboBox& combo);

    // The picker now shows value as the default of the field, read empty; the person has not chosen yet.
    void show(const QString& value);
    // The field holds a value (read, or written since): nothing is the editor's to fill in.
    void clear();
    // The person chose in the picker: what it shows is their edit from now on.
    void touch();

    const QString& column() const { return m_column; }
    const QString& value() const { return m_value; }
    bool touched() const { return m_touched; }
    // current, the value the picker gives, is still the default shown, untouched.
    bool holds(const QString& current) const;
    // What OK hands to the row edit as the person's value for the field: stored (what the row was read with)
    // while the picker holds the default, current otherwise.
    QString typed(const QString& current, const QString& stored) const;
    // The fill OK hands to the row edit: the default while the picker holds it, for a user who may edit;
    // none otherwise.
    db::EditedRow::TypedValues fills(const QString& current, bool mayEdit) const;

private:
    QString m_column;
    QString m_value;
    bool m_touched = false;
};

} // namespace controls
