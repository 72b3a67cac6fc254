#pragma once

#include "app/zelmorDoc.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QToolBar;

namespace app {
class AppCommands;
class CommandTable;
class RibbonBar;
class View;
} // namespace app

// The main window: the ribbon, the map view in the middle and the status bar. It owns the command
// table the ribbon runs, binds the application's commands and its own (links, exit), and keeps the
// commands' enabled states in step with the application's rights.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    enum : int {
        ID_APP_EXIT = 57665,
        ID_LINK_SITE = 34343,
        ID_LINK_EMAIL = 34344,
        ID_STATUS_PANE1 = 120,
        ID_STATUS_PANE2 = 121,
        IDR_MAINFRAME = 128,
    };
    // The Office XP look, the only one the program uses.
    static constexpr int kApplicationLook = 206;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    app::RibbonBar& ribbon() const { return *m_ribbon; }
    app::CommandTable& commands() const { return *m_commands; }
    CzelmorDoc& document() { return m_document; }

    // Evaluates every command's enable rule with the application's rights as they are now.
    void UpdateCommandStates();
    // Sets the title from the main database and the application's state.
    void UpdateTitle();

    // Opens the target of the first ribbon element with this id when it is a link; "Link clicked."
    // when that fails.
    void OpenRibbonLink(int id);
    void OnLinkHomePage() { OpenRibbonLink(ID_LINK_SITE); }
    void OnLinkEmail() { OpenRibbonLink(ID_LINK_EMAIL); }

    int m_appLook = kApplicationLook;

    // The window's size, position and maximised state in "Workspace": kept when the window closes (the
    // program ends with it) and taken back when the next one is made.
    void SavePlacement() const;
    void RestorePlacement();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCreate();

    CzelmorDoc m_document;
    app::CommandTable* m_commands;
    app::RibbonBar* m_ribbon = nullptr;
    std::unique_ptr<app::AppCommands> m_appCommands;
    // The map view this window made (registered while the window lives), or nullptr when it shows a
    // view registered before it.
    app::View* m_ownView = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_pane1 = nullptr;
    QLabel* m_pane2 = nullptr;
    QLabel* m_pane3 = nullptr;
};
