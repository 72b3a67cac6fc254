#pragma once

#include "app/View.h"

#include <QWidget>

namespace app {

// The map area before a map view is registered: it loads no object kind, so every reload reports
// that there is nothing to display.
class EmptyView : public QWidget, public View {
    Q_OBJECT
public:
    explicit EmptyView(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    DisplayRequests& requests() override { return m_requests; }
    bool ReloadDisplayedObjects() override;
    void ListLineCrossings(const QString& title) override;
    bool canListCrossings() const override { return false; }
    bool canLoad(ObjectKind kind) const override;

private:
    DisplayRequests m_requests;
};

} // namespace app
