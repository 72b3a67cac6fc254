#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The controls and pickers the line editor and the regional line editor share.
namespace lines::editor {

// A read-only text control.
QLabel* staticText(QWidget* parent, int id, int x, int y, int w);
// A caption without an id.
QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w = 95);

// A captioned line edit at x1, the caption at x0.
QLineEdit* captionedEdit(QWidget* parent, const QString& text, int id, int x0, int x1, int y, int w);

// One row of a clickable label and the text it picks; label may be null when the editor keeps none.
struct PickerRow {
    int labelId;
    const char* text;
    int staticId;
    CColorStatic** label;
    QLabel** shown;
};
// Lays the rows out one under another from y; returns the y below them.
int layPickerRows(QWidget* parent, std::initializer_list<PickerRow> rows, int x0, int x1, int y);

// The menu bar along the top of an editor.
QMenuBar* menuBar(QWidget* parent, int id, int width);
// One menu command under its popup; id 0 stands for a separator.
struct MenuItem {
    const char* popup;
    int id;
    const char* text;
};
// Fills the menu in item order; a command without a handler is shown but cannot be chosen. Choosing a
// command calls run with its id.
void fillMenu(QMenuBar* menu, std::initializer_list<MenuItem> items,
              const std::map<int, std::function<void()>>& handlers, const std::function<void(int)>& run);
QAction* commandAction(const QMenuBar* menu, int id);
// Runs a command's handler when its gate is open and it has one.
void runCommand(bool allowed, const std::map<int, std::function<void()>>& handlers, int id);

// The "CDP coordinates" group at x, y with its list filling it.
QGroupBox* cdpGroup(QWidget* parent, int groupId, int listId, int x, int y, int w, int h, CListCtrlEx*& list);
// The OK and Cancel buttons side by side from x.
void okCancel(QWidget* parent, int x, int y, QPushButton*& ok, QPushButton*& cancel);
// Gives the labels the click colour.
void makeClickable(CzelmorApp& app, std::span<CColorStatic* const> labels);
void makeClickable(CzelmorApp& app, std::initializer_list<CColorStatic*> labels);

// The unsorted columns of the CDP list, unless it has them.
void addCdpColumns(CListCtrlEx* list);
// Fills the CDP list with the line's CDP points and titles the group after them;
// the number of points, or nothing after a failure the person was told.
std::optional<int> fillCdpList(CzelmorApp& app, const QString& rowid, CListCtrlEx* list, QGroupBox* group);

// What the one-value picker asks for.
struct Reference {
    const char* caption;
    const char* table;
    const char* column;
};
inline constexpr Reference kProcessor{"Select processor!", "processors", "processor"};
inline constexpr Reference kProcessingType{"Select line type!", "processingtypes", "processingtype"};
inline constexpr Reference kCountry{"Select country!", "countries", "country"};
inline constexpr Reference kClient{"Select client!", "clients", "client"};
inline constexpr Reference kProjection{"Select projection system!", "projections", "projection"};

// The one-value picker on a reference table, starting at name; on OK id and name take the choice and
// shown shows it.
bool pickReference(CzelmorApp& app, QWidget* parent, const Reference& what, QString& id, QString& name,
                   QLabel* shown);

struct ProjectChoice {
    QString rowid;
    QString project;
    QString projectNumber;
};
// The 2D project picker; a chosen project is only replaced after the person agrees.
std::optional<ProjectChoice> pickProject(CzelmorApp& app, QWidget* parent, const QString& current);
// The year picker; on OK year takes the choice and shown shows it.
bool pickYear(CzelmorApp& app, QWidget* parent, QString& year, QLabel* shown);
// The comment editor on what edit holds; on OK comment takes the text and edit shows it.
bool editComment(QWidget* parent, const QString& lineName, QPlainTextEdit* edit, QString& comment);

} // namespace lines::editor
