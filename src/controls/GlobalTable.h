#pragma once

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"

#include <QPointer>
#include <QStringList>

namespace controls {

// The program's one instance of a global table window T (a CTableWindow made from the application and a
// parent): its modeless window is made on first use and lives until the program ends. Other windows reach
// it through app::Windows.
template <class T> class GlobalTable : public app::GlobalTableWindow {
public:
    static GlobalTable& instance() {
        static GlobalTable global;
        return global;
    }

    void Create(QWidget* parent) override {
        if (m_window) return;
        m_window = new T(theApp(), parent);
        m_window->OnInitDialog();
        // A window whose opening failed (its message said why) would list nothing for the whole run.
        if (m_window && m_window->openingFailed()) delete m_window.data();
    }
    bool IsCreated() const override { return m_window != nullptr; }
    void ShowRestored() override {
        if (!m_window) return;
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    }
    void RefreshTable() override {
        if (m_window) m_window->RefreshTable();
    }
    void DestroyWindow() override { delete m_window.data(); }
    // Rewrites the cells of the listed rows among rowids.
    void UpdateRows(const QStringList& rowids) {
        if (m_window) m_window->UpdateRows(rowids);
    }

    // The window, while it exists.
    T* window() const { return m_window.data(); }

    // Registers the instance as the global window of table.
    static void registerAs(app::GlobalTable table) { app::Windows::setTable(table, &instance()); }
    // Also registers a command that runs a fresh instance modally (the lines table when modeless lines
    // are off).
    static void registerAs(app::GlobalTable table, app::ModalWindow modal) {
        registerAs(table);
        app::Windows::setModal(modal, [](QWidget* parent) {
            T dialog(theApp(), parent);
            dialog.OnInitDialog();
            // Its opening said why it failed; an empty window would add nothing.
            if (dialog.openingFailed()) return int(platform::IDCANCEL);
            return platform::ui().runModal(dialog);
        });
    }

private:
    QPointer<T> m_window;
};

} // namespace controls
