#pragma once

#include "app/RibbonLayout.h"
#include "platform/Color.h"

#include <QList>
#include <QWidget>

#include <vector>

class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace app {

class CommandTable;

// The main window's ribbon: the application button and the category tabs with the About button
// beside them, and below the tabs the panels of the current category with their captions. Built from
// the ribbon layout; every element runs its command through the command table's action of its id,
// and follows that action's enabled state.
class RibbonBar : public QWidget {
    Q_OBJECT
public:
    // Element widgets carry these properties: the element kind, its exact label and a link's target.
    static constexpr const char* kKindProperty = "ribbonKind";
    static constexpr const char* kLabelProperty = "ribbonLabel";
    static constexpr const char* kTargetProperty = "linkTarget";

    RibbonBar(CommandTable& commands, const std::vector<RibbonCategory>& layout, QWidget* parent = nullptr);

    int categoryCount() const;
    QString categoryName(int index) const;
    int currentCategory() const;
    void setCurrentCategory(int index);
    // The panel captions of a category, in order.
    QStringList panelCaptions(int category) const;

    // Every element with this command id, in layout order (the About button last).
    QList<QWidget*> elements(int id) const;
    static RibbonKind kindOf(const QWidget* element);

    // The colour a colour button holds now; its start colour until changed.
    platform::ColorRef color(int id) const;
    void setColor(int id, platform::ColorRef color);

    QToolButton* applicationButton() const { return m_applicationButton; }
    QMenu* applicationMenu() const { return m_applicationMenu; }
    QToolButton* aboutButton() const { return m_aboutButton; }

signals:
    void currentCategoryChanged(int index);

private:
    QWidget* buildPanel(const RibbonPanel& panel);
    QWidget* buildElement(const RibbonElement& element, bool large);
    void registerElement(int id, QWidget* widget, RibbonKind kind, const QString& label);

    CommandTable& m_commands;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QToolButton* m_applicationButton;
    QMenu* m_applicationMenu;
    QToolButton* m_aboutButton;
    std::vector<QStringList> m_panelCaptions;
    std::vector<std::pair<int, QWidget*>> m_elementOrder;
};

} // namespace app
