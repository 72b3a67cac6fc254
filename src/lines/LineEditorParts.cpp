/*
 * Builds the controls the line editors have in common and runs the small pickers behind them. The
 * layout functions create each control under a parent, most with a numeric id, and hand back
 * pointers for the editor to keep. Menu commands travel by id: fillMenu ties each action to the
 * editor's run function, and runCommand looks the id up in the handler map. The pickers run a
 * modal dialog and change the caller's values only after OK. No state is held here between calls.
 */
#include "lines/LineEditorParts.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/SelectProject.h"
#include "controls/SelectYear.h"
#include "lines/LineRecord.h"
#include "platform/Ui.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

using controls::child;
using platform::ui;

namespace lines::editor {

QLabel* staticText(QWidget* parent, int id, int x, int y, int w) {
    auto* label = child(parent, id, new QLabel);
    // Without this a QLabel guesses the format, and a name that looks like markup would be shown
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, w, 20);
    return label;
}

QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, 20);
    return label;
}

QLineEdit* captionedEdit(QWidget* parent, const QString& text, int id, int x0, int x1, int y, int w) {
    caption(parent, text, x0, y);
    auto* edit = child(parent, id, new QLineEdit);
    edit->setGeometry(x1, y, w, 22);
    return edit;
}

// Rows stand 26 pixels apart, so three rows from y = 10 return 88, where the next control can go.
int layPickerRows(QWidget* parent, std::initializer_list<PickerRow> rows, int x0, int x1, int y) {
    for (const PickerRow& row : rows) {
        auto* label = child(parent, row.labelId, new CColorStatic(QString::fromLatin1(row.text)));
        label->setGeometry(x0, y, 95, 20);
        // Only label may be null; shown is written for each row and must point to a variable.
        if (row.label) *row.label = label;
        *row.shown = staticText(parent, row.staticId, x1, y, 240);
        y += 26;
    }
    return y;
}

QMenuBar* menuBar(QWidget* parent, int id, int width) {
    auto* menu = child(parent, id, new QMenuBar(parent));
    menu->setGeometry(0, 0, width, 24);
    // Keeps the bar inside the dialog on platforms that would move it to the system's own menu
    // bar, such as macOS.
    menu->setNativeMenuBar(false);
    return menu;
}

void fillMenu(QMenuBar* menu, std::initializer_list<MenuItem> items,
              const std::map<int, std::function<void()>>& handlers, const std::function<void(int)>& run) {
    QMenu* popup = nullptr;
    QString popupTitle;
    for (const MenuItem& item : items) {
        const QString title = QString::fromLatin1(item.popup);
        // Only the popup before is compared, so the items of one popup must stand next to each
        // other. A title that returns later in the list opens a second popup of the same name.
        if (!popup || title != popupTitle) {
            popup = menu->addMenu(title);
            popupTitle = title;
        }
        if (item.id == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(QString::fromLatin1(item.text));
        // The id as object name is what commandAction searches for.
        action->setObjectName(QString::number(item.id));
        // Decided once, while the menu is filled: a handler added to the map afterwards does not
        // enable its action.
        action->setEnabled(handlers.count(item.id) > 0);
        const int id = item.id;
        // The lambda holds copies of run and id because it is called long after this function has
        // returned. With the menu as context, the connection ends when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [run, id] { run(id); });
    }
}

// Also searches the popups below the bar; null when no action has this id, so callers must check.
QAction* commandAction(const QMenuBar* menu, int id) {
    return menu->findChild<QAction*>(QString::number(id));
}

void runCommand(bool allowed, const std::map<int, std::function<void()>>& handlers, int id) {
    if (!allowed) return;
    const auto it = handlers.find(id);
    if (it != handlers.end()) it->second();
}

// The list is placed relative to the group, 10 pixels from the sides and bottom and 22 from the
// top to clear the title. A group of 300 by 200 holds a list of 280 by 168.
QGroupBox* cdpGroup(QWidget* parent, int groupId, int listId, int x, int y, int w, int h,
                    CListCtrlEx*& list) {
    auto* group = child(parent, groupId, new QGroupBox(QStringLiteral("CDP coordinates")));
    group->setGeometry(x, y, w, h);
    list = child(group, listId, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    list->setGeometry(10, 22, w - 20, h - 32);
    return group;
}

void okCancel(QWidget* parent, int x, int y, QPushButton*& ok, QPushButton*& cancel) {
    ok = child(parent, platform::IDOK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(x, y, 90, 28);
    // Enter presses OK; Cancel gives up its auto-default below so that it does not take over the
    // Enter key when it has the focus.
    ok->setDefault(true);
    cancel = child(parent, platform::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(x + 100, y, 90, 28);
    cancel->setAutoDefault(false);
}

// Each label is dereferenced, so the span must hold no null pointers. The colour is read from the
// app at this moment; a later change needs another call.
void makeClickable(CzelmorApp& app, std::span<CColorStatic* const> labels) {
    for (CColorStatic* label : labels) {
        label->SetClickable(app.m_colorclick);
        label->update();
    }
}

void makeClickable(CzelmorApp& app, std::initializer_list<CColorStatic*> labels) {
    // The list's array lives until the caller's expression ends, long enough for the span over it.
    makeClickable(app, std::span<CColorStatic* const>(labels.begin(), labels.size()));
}

void addCdpColumns(CListCtrlEx* list) {
    list->m_sortable = 0;
    // Columns are added only to a list without any, so a repeated call does not double them. Their
    // order is that of the fields in a CdpListRow: the hidden column takes field 0, and cdp,
    // easting and northing take 1 to 3.
    if (list->GetColumnCount() == 0) {
        list->AddColumn(0, QString(), LVCFMT_RIGHT, 0, -1, LCX_COL_HIDDEN);
        list->AddColumn(1, QStringLiteral("cdp"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
        list->AddColumn(2, QStringLiteral("easting"), LVCFMT_RIGHT, 90, -1, LCX_COL_NUMERIC);
        list->AddColumn(3, QStringLiteral("northing"), LVCFMT_RIGHT, 90, -1, LCX_COL_NUMERIC);
    }
}

std::optional<int> fillCdpList(CzelmorApp& app, const QString& rowid, CListCtrlEx* list, QGroupBox* group) {
    const auto rows = loadCdpList(*app.m_mainDb, rowid, app.m_coordinateFactor);
    // Returning here leaves the old title and points standing; an empty result, by contrast, goes
    // on to clear the list and returns 0.
    if (!rows) {
        ui().messageBox(rows.message());
        return std::nullopt;
    }
    const int count = int(rows->size());
    group->setTitle(count > 0 ? QStringLiteral("Coordinates in  %1 CDP points:").arg(count)
                              : QStringLiteral("CDP coordinates:"));
    list->DeleteAllItems();
    for (int r = 0; r < count; ++r) {
        const CdpListRow& row = (*rows)[std::size_t(r)];
        const int item = list->InsertItem(r, row[0]);
        for (int c = 1; c < 4; ++c)
            list->SetItemText(item, c, row[std::size_t(c)]);
    }
    return count;
}

// A cancelled picker returns false with id, name and label unchanged, so the three keep describing
// one record.
bool pickReference(CzelmorApp& app, QWidget* parent, const Reference& what, QString& id, QString& name,
                   QLabel* shown) {
    CSelectOne dlg(app, parent);
    dlg.m_caption = QString::fromLatin1(what.caption);
    dlg.m_table = QString::fromLatin1(what.table);
    dlg.m_column = QString::fromLatin1(what.column);
    dlg.m_value = name;
    if (ui().runModal(dlg) != platform::IDOK) return false;
    id = dlg.m_rowid;
    name = dlg.m_value;
    shown->setText(name);
    return true;
}

std::optional<ProjectChoice> pickProject(CzelmorApp& app, QWidget* parent, const QString& current) {
    // With no project set there is nothing to replace, so the question is skipped. A refusal and a
    // cancelled picker both return nothing, and the caller cannot tell them apart.
    if (!current.isEmpty() && ui().messageBox(QStringLiteral("Do you really want to change the project?"),
                                              QString(), platform::MB_YESNO) != platform::IDYES)
        return std::nullopt;
    CSelectProject dlg(app, parent);
    dlg.m_mode = CSelectProject::Mode2D;
    dlg.m_project = current;
    if (ui().runModal(dlg) != platform::IDOK) return std::nullopt;
    // The choice is returned rather than stored, so the caller has to update its own fields and
    // labels.
    return ProjectChoice{dlg.m_rowid, dlg.m_project, dlg.m_projectNumber};
}

// The present year is not passed to the dialog; year is only written, and only after OK.
bool pickYear(CzelmorApp& app, QWidget* parent, QString& year, QLabel* shown) {
    CSelectYear dlg(app, parent);
    dlg.m_mode = CSelectYear::ModeAllYears;
    if (ui().runModal(dlg) != platform::IDOK) return false;
    year = dlg.m_year;
    shown->setText(year);
    return true;
}

bool editComment(QWidget* parent, const QString& lineName, QPlainTextEdit* edit, QString& comment) {
    CComment dlg(parent);
    dlg.m_caption = QStringLiteral("Comment on %1 line").arg(lineName);
    // Starts from the text in the edit box, not from comment, so that what was typed there but not
    // yet stored is carried into the dialog.
    dlg.m_comment = edit->toPlainText();
    if (ui().runModal(dlg) != platform::IDOK) return false;
    comment = dlg.m_comment;
    edit->setPlainText(comment);
    return true;
}

} // namespace lines::editor
