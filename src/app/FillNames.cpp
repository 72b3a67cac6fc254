#include "app/FillNames.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"

namespace app {

QString FillNames::name(Getter getter, QStringView id) {
    // Only a plain integer stands for exactly one text; any other id is looked up as it is written.
    if (!IsPlainInteger(id)) return (m_app.*getter)(id.toString());
    Known* known = nullptr;
    for (Known& k : m_known)
        if (k.getter == getter) known = &k;
    if (!known) known = &m_known.emplace_back(Known{getter, {}});
    const qint64 key = id.toLongLong();
    const auto it = known->names.constFind(key);
    if (it != known->names.constEnd()) return *it;
    const QString found = (m_app.*getter)(id.toString());
    known->names.insert(key, found);
    return found;
}

} // namespace app
