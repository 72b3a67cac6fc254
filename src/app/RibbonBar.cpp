/*
 * Builds a ribbon from a layout table: one tab and one scrolling page for each category, panels
 * side by side on the page, and elements in a three-row grid within a panel. Widgets that run a
 * command do so through the QAction that the command table holds for their id, and they take their
 * enabled state from it. Each element built is tagged with its kind and label, and those with an
 * id are listed in building order; the look-ups by id, including the colour accessors, work from
 * that list.
 */
#include "app/RibbonBar.h"

#include "app/CommandTable.h"
#include "app/RibbonColorButton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Small elements stand three to a column, as on every ribbon.
constexpr int kRowsPerColumn = 3;
constexpr int kRowHeight = 24;
constexpr int kLargeWidth = 58;

const char* kStyleSheet = R"(
app--RibbonBar { background: #dfe9f5; }
QWidget#ribbonPage { background: #f5f8fc; }
QWidget#ribbonPanel { background: transparent; }
QLabel#panelCaption { color: #4a5a70; }
QFrame#panelSeparator { color: #b9c9dd; }
QToolButton { padding: 1px 4px; }
QToolButton#applicationButton { background: #2b579a; color: white; font-weight: bold; border: none;
                                 padding: 3px 14px; }
QToolButton#applicationButton:hover { background: #3c6ab0; }
QTabBar::tab { padding: 4px 12px; border: 1px solid transparent; border-bottom: none; margin-right: 1px; }
QTabBar::tab:selected { background: #f5f8fc; border-color: #b9c9dd; }
QTabBar::tab:hover:!selected { background: #eaf1fa; }
)";

// Makes the widget follow the enabled state of the command's action.
void followEnabled(QWidget* widget, QAction* action) {
    // The present state is copied first because the signal reports later changes only. The widget
    // is the connection's context, so the connection ends when the widget is destroyed.
    widget->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::changed, widget,
                     [widget, action] { widget->setEnabled(action->isEnabled()); });
}

// A large button's label on two lines, broken at the blank nearest its middle.
QString twoLines(const QString& label) {
    // "Show all lines" has 14 characters and its middle is 7. The blank at 8 is nearer than the
    // one at 4, which gives "Show all" above "lines". On a tie the earlier blank stays. Labels of
    // up to 10 characters, or without a blank, keep one line.
    if (label.size() <= 10) return label;
    int best = -1;
    for (int i = 0; i < label.size(); ++i)
        if (label.at(i) == QLatin1Char(' ') &&
            (best < 0 || qAbs(i - label.size() / 2) < qAbs(best - label.size() / 2)))
            best = i;
    if (best < 0) return label;
    QString text = label;
    text[best] = QLatin1Char('\n');
    return text;
}

// Panels of one or two plain buttons show them large; everything else stacks small.
bool largePanel(const RibbonPanel& panel) {
    // A button without a label makes the whole panel small, since large buttons are sized for
    // text. The label pointer is read directly, so a layout must give an empty string and not
    // null.
    if (panel.elements.empty() || panel.elements.size() > 2) return false;
    for (const RibbonElement& element : panel.elements)
        if (element.kind != RibbonKind::Button || *element.label == '\0') return false;
    return true;
}

} // namespace

RibbonBar::RibbonBar(CommandTable& commands, const std::vector<RibbonCategory>& layout, QWidget* parent)
    : QWidget(parent), m_commands(commands), m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this)),
      m_applicationButton(new QToolButton(this)), m_applicationMenu(new QMenu(this)),
      m_aboutButton(new QToolButton(this)) {
    setObjectName(QStringLiteral("ribbonBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(kStyleSheet));

    // The application button opens its menu and nothing else: its id also names the "Frame" colour.
    m_applicationButton->setObjectName(QStringLiteral("applicationButton"));
    m_applicationButton->setText(QStringLiteral("zelmor"));
    m_applicationMenu->setObjectName(QStringLiteral("Category1"));
    m_applicationMenu->setMinimumWidth(kApplicationMenuWidth);
    // The disabled entry serves as a heading in the menu and cannot be chosen.
    QAction* recent = m_applicationMenu->addAction(QString::fromLatin1(kRecentDocumentsLabel));
    recent->setEnabled(false);
    connect(m_applicationButton, &QToolButton::clicked, this, [this] {
        m_applicationMenu->popup(m_applicationButton->mapToGlobal(QPoint(0, m_applicationButton->height())));
    });

    // This button is not part of the layout and is never registered as an element, so elements()
    // adds it by hand for its id.
    QAction* about = m_commands.ensure(kAboutCommandId, QStringLiteral("About"));
    m_aboutButton->setObjectName(QString::number(kAboutCommandId));
    m_aboutButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    m_aboutButton->setToolTip(QStringLiteral("About"));
    m_aboutButton->setAutoRaise(true);
    m_aboutButton->setShortcut(QKeySequence(QStringLiteral("Alt+%1").arg(QLatin1String(kAboutKeyTip))));
    followEnabled(m_aboutButton, about);
    connect(m_aboutButton, &QToolButton::clicked, about, &QAction::trigger);

    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));

    for (const RibbonCategory& category : layout) {
        m_tabs->addTab(QString::fromUtf8(category.name));
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("ribbonPage"));
        page->setAttribute(Qt::WA_StyledBackground, true);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(4, 3, 4, 2);
        row->setSpacing(4);
        QStringList captions;
        for (const RibbonPanel& panel : category.panels) {
            // The list is empty only before the first panel, so lines stand between panels and
            // none stands at the left edge.
            if (!captions.isEmpty()) {
                auto* line = new QFrame(page);
                line->setObjectName(QStringLiteral("panelSeparator"));
                line->setFrameShape(QFrame::VLine);
                line->setFrameShadow(QFrame::Plain);
                row->addWidget(line);
            }
            row->addWidget(buildPanel(panel));
            captions.append(QString::fromUtf8(panel.caption));
        }
        row->addStretch(1);
        // Tab, page and caption list are added in the same turn of the loop, so one index serves
        // all three. Skipping one of them for a category would shift the others.
        m_panelCaptions.push_back(captions);

        auto* scroller = new QScrollArea;
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroller->setWidget(page);
        m_pages->addWidget(scroller);
    }
    // Connected after the tabs are filled, because adding the first tab already changes the
    // current index. The page is switched before the signal goes out, so listeners find the new
    // category in place.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        emit currentCategoryChanged(index);
    });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 4, 0);
    top->setSpacing(6);
    top->addWidget(m_applicationButton);
    top->addWidget(m_tabs);
    top->addStretch(1);
    top->addWidget(m_aboutButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addWidget(m_pages);

    // The tallest page sets the height for all of them, so the ribbon does not change height when
    // the category changes. The cast holds because the loop above adds nothing but scroll areas.
    int pageHeight = 0;
    for (int i = 0; i < m_pages->count(); ++i) {
        auto* scroller = static_cast<QScrollArea*>(m_pages->widget(i));
        pageHeight = std::max(pageHeight, scroller->widget()->sizeHint().height());
    }
    // Room for a horizontal scroll bar when a category is wider than the window.
    m_pages->setFixedHeight(pageHeight + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Returns a widget without a parent; the page's layout gives it one when the constructor adds it.
// Elements fill the grid downwards and then to the right, and the caption stands below.
QWidget* RibbonBar::buildPanel(const RibbonPanel& panel) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("ribbonPanel"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(1);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    const bool large = largePanel(panel);
    int gridColumn = 0;
    int gridRow = 0;
    for (const RibbonElement& element : panel.elements) {
        if (element.kind == RibbonKind::Separator) {
            // A started column is left before the line is drawn. With two elements in column 0 the
            // line goes to column 1 and the next element to column 2, row 0. When the row is
            // already 0, the column is still free.
            if (gridRow != 0) {
                ++gridColumn;
                gridRow = 0;
            }
            auto* line = new QFrame;
            line->setObjectName(QStringLiteral("panelSeparator"));
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Plain);
            grid->addWidget(line, 0, gridColumn, kRowsPerColumn, 1);
            ++gridColumn;
            continue;
        }
        QWidget* widget = buildElement(element, large);
        if (large) {
            // A large button takes a column of its own and spans all rows, so gridRow stays 0 in
            // such a panel.
            grid->addWidget(widget, 0, gridColumn++, kRowsPerColumn, 1);
            continue;
        }
        grid->addWidget(widget, gridRow, gridColumn, Qt::AlignLeft | Qt::AlignVCenter);
        // Four small elements take rows 0 to 2 of one column and row 0 of the next.
        if (++gridRow == kRowsPerColumn) {
            gridRow = 0;
            ++gridColumn;
        }
    }
    // Rows without an element get the same minimum height, so a panel with a single element is as
    // tall as a full one and the captions line up.
    for (int r = 0; r < kRowsPerColumn; ++r)
        grid->setRowMinimumHeight(r, kRowHeight);
    column->addLayout(grid);
    column->addStretch(1);

    auto* caption = new QLabel(QString::fromUtf8(panel.caption));
    caption->setObjectName(QStringLiteral("panelCaption"));
    caption->setAlignment(Qt::AlignHCenter);
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    caption->setFont(small);
    column->addWidget(caption);
    // A panel keeps its natural width; a category wider than the window scrolls instead.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return box;
}

// Makes the widget for one element, ties it to the action of its id and registers it. An id of 0
// gives no action, which suits labels and progress bars; kinds that run a command need a nonzero
// id, because their cases use the action.
QWidget* RibbonBar::buildElement(const RibbonElement& element, bool large) {
    const QString label = QString::fromUtf8(element.label);
    // An element without a label shows its symbol as the tip, and no tip is set when both are
    // empty.
    const QString tip = label.isEmpty() ? QString::fromUtf8(element.symbol) : label;
    QAction* action = element.id != 0 ? m_commands.ensure(element.id, label) : nullptr;
    QWidget* widget = nullptr;

    switch (element.kind) {
    case RibbonKind::Button: {
        auto* button = new QToolButton;
        button->setText(large ? twoLines(label) : label);
        button->setAutoRaise(true);
        if (large) {
            // Three rows of 24 and the two 1-pixel gaps between them make 74, so a large button is
            // as tall as a full column of small ones.
            button->setFixedHeight(kRowsPerColumn * kRowHeight + 2);
            // The text is already set here, so the size hint counts the two-line label. A wider
            // label widens the button beyond the 58-pixel minimum.
            button->setMinimumWidth(std::max(kLargeWidth, button->sizeHint().width()));
        } else {
            button->setFixedHeight(kRowHeight - 2);
        }
        if (label.isEmpty()) button->setFixedWidth(kRowHeight);
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        widget = button;
        break;
    }
    case RibbonKind::CheckBox: {
        auto* box = new QCheckBox(label);
        // The action must be checkable before its state is read, and before a trigger can toggle
        // it.
        action->setCheckable(true);
        box->setChecked(action->isChecked());
        // The two connections do not run in a circle: clicked comes from the user's click and not
        // from setChecked, so a toggle from elsewhere updates the box without triggering the
        // command again.
        connect(box, &QCheckBox::clicked, action, &QAction::trigger);
        connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
        widget = box;
        break;
    }
    case RibbonKind::Combo: {
        auto* combo = new QComboBox;
        combo->setEditable(element.editable);
        combo->setFixedWidth(element.width);
        // activated is sent for a choice by the user, even of the same entry, so code may fill the
        // list or set its index without running the command.
        connect(combo, &QComboBox::activated, action, [action] { action->trigger(); });
        widget = combo;
        break;
    }
    case RibbonKind::ColorButton: {
        auto* button = new RibbonColorButton(label, element.color, QString::fromUtf8(element.automaticLabel),
                                             QString::fromUtf8(element.otherColorsLabel), action);
        button->setFixedHeight(kRowHeight - 2);
        widget = button;
        break;
    }
    case RibbonKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(element.minimum, element.maximum);
        slider->setValue(element.position);
        slider->setFixedWidth(100);
        // Connected after the range and position are set, so building the slider does not run the
        // command. Later any change of value does, including one made by code.
        connect(slider, &QSlider::valueChanged, action, [action] { action->trigger(); });
        widget = slider;
        break;
    }
    case RibbonKind::Edit: {
        // The holder is what gets registered, so elements() returns it and not the line edit. The
        // field itself is its child named "edit". The command runs on Return, not while typing.
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        if (!label.isEmpty()) row->addWidget(new QLabel(label));
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("edit"));
        edit->setFixedWidth(60);
        row->addWidget(edit);
        connect(edit, &QLineEdit::returnPressed, action, &QAction::trigger);
        widget = holder;
        break;
    }
    case RibbonKind::Link: {
        // The label is escaped because it stands inside rich text. The "#" only makes it
        // clickable; the real target is kept in a property, which CMainFrame::OpenRibbonLink reads
        // back.
        auto* link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(label.toHtmlEscaped()));
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setProperty(kTargetProperty, QString::fromUtf8(element.target));
        connect(link, &QLabel::linkActivated, action, [action] { action->trigger(); });
        widget = link;
        break;
    }
    case RibbonKind::ProgressBar: {
        auto* bar = new QProgressBar;
        bar->setRange(element.minimum, element.maximum);
        bar->setValue(element.minimum);
        bar->setFixedWidth(100);
        bar->setTextVisible(false);
        widget = bar;
        break;
    }
    case RibbonKind::Label:
    case RibbonKind::Separator:
        // buildPanel draws separators itself before it gets here. The shared case still gives that
        // kind a widget, which the lines after the switch need.
        widget = new QLabel(label);
        break;
    }

    if (!tip.isEmpty()) widget->setToolTip(tip);
    if (action) followEnabled(widget, action);
    registerElement(element.id, widget, element.kind, label);
    return widget;
}

// The object name becomes the id, so widgets of one id share a name. An element with id 0 gets its
// name and properties too but is not listed, and elements() does not find it.
void RibbonBar::registerElement(int id, QWidget* widget, RibbonKind kind, const QString& label) {
    widget->setObjectName(QString::number(id));
    widget->setProperty(kKindProperty, static_cast<int>(kind));
    widget->setProperty(kLabelProperty, label);
    if (id != 0) {
        m_elementOrder.emplace_back(id, widget);
    }
}

int RibbonBar::categoryCount() const {
    return m_tabs->count();
}

QString RibbonBar::categoryName(int index) const {
    return m_tabs->tabText(index);
}

int RibbonBar::currentCategory() const {
    return m_tabs->currentIndex();
}

void RibbonBar::setCurrentCategory(int index) {
    m_tabs->setCurrentIndex(index);
}

QStringList RibbonBar::panelCaptions(int category) const {
    // An index outside the categories gives an empty list.
    if (category < 0 || category >= static_cast<int>(m_panelCaptions.size())) return {};
    return m_panelCaptions[static_cast<std::size_t>(category)];
}

QList<QWidget*> RibbonBar::elements(int id) const {
    QList<QWidget*> result;
    // One id may stand in several panels. The result follows the order of the layout, so its first
    // entry is the leftmost one in the earliest category.
    for (const auto& [elementId, widget] : m_elementOrder)
        if (elementId == id) result.append(widget);
    if (id == kAboutCommandId) result.append(m_aboutButton);
    return result;
}

RibbonKind RibbonBar::kindOf(const QWidget* element) {
    const QVariant kind = element->property(kKindProperty);
    // A widget that was never registered, such as the About button, has no kind property and
    // counts as a button.
    return kind.isValid() ? static_cast<RibbonKind>(kind.toInt()) : RibbonKind::Button;
}

platform::ColorRef RibbonBar::color(int id) const {
    // The first colour button with the id answers; other kinds sharing the id are passed over, and
    // 0 is returned when there is none.
    for (QWidget* widget : elements(id))
        if (auto* button = qobject_cast<RibbonColorButton*>(widget)) return button->color();
    return 0;
}

void RibbonBar::setColor(int id, platform::ColorRef color) {
    // Every colour button with the id is set, so copies in several panels keep showing the same
    // colour that color() reads from the first.
    for (QWidget* widget : elements(id))
        if (auto* button = qobject_cast<RibbonColorButton*>(widget)) button->setColor(color);
}

} // namespace app

#include "moc_RibbonBar.cpp"
