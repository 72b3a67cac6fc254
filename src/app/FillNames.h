#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

class CzelmorApp;

namespace app {

// The names a fill of many rows shows for their ids: each id is looked up in the application's caches
// once, and later rows take the name found then. Made for one fill; the caches do not change during it.
class FillNames {
public:
    using Getter = QString (CzelmorApp::*)(QString);
    explicit FillNames(CzelmorApp& app) : m_app(app) {}
    QString name(Getter getter, QStringView id);

private:
    struct Known {
        Getter getter;
        QHash<qint64, QString> names;
    };
    CzelmorApp& m_app;
    std::vector<Known> m_known;
};

} // namespace app
