#pragma once

#include "MapviewTestSupport.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "lines/GlobalTableLines.h"
#include "lines/LinesListing.h"
#include "lines/TableLines.h"
#include "mapview/Registration.h"
#include "reference/Registration.h"
#include "mapview/zelmorView.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace mapviewtest {

// Registers the lines table and the map view, as the program does before its main window is built.
inline void registerViews() {
    lines::registerTableLines();
    mapview::registerMapView();
    reference::registerReferenceWindows();
}

// Closes the lines table when a test opened it.
inline void closeLinesTable() {
    if (lines::GlobalTableLines::instance().window()) lines::GlobalTableLines::instance().DestroyWindow();
}

// Selects the listed rows of these lines only in the lines table.
inline void selectLines(CTableLines& table, std::initializer_list<const char*> names) {
    CListCtrlEx& list = *table.list();
    list.clearSelection();
    for (const char* name : names) {
        bool found = false;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (list.GetCellText(r, lines::LC_LINE) != QLatin1String(name)) continue;
            list.SetItemSelected(r, true);
            found = true;
        }
        ASSERT_TRUE(found) << name;
    }
}

// The map view of the main window.
inline CzelmorView* mapView() {
    return dynamic_cast<CzelmorView*>(app::Windows::view());
}

// The program as it starts, on fresh settings and a scripted Ui: an application object on a main
// database of the whole layout, the lines table and the map view registered, and the main window with
// its view. The database holds two projections (1 EOV, 2 GK), a project, and lines:
//   10 "L-10" EOV with three CDPs, 12 "L-12" EOV with two, 11 "L-11" EOV without CDPs,
//   20 "N-20" GK with two CDPs, 21 "N-21" GK with one, and 70000 "L-70000" EOV with CDP 40000.
class ViewFixture : public support::AppFixture {
protected:
    ViewFixture() : support::AppFixture({.windows = true}) {}

    void SetUp() override {
        support::AppFixture::SetUp();
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
        openMain();
        ASSERT_TRUE(db().IsOpen());
        seed();
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        registerViews();
        makeFrame();
        m_view = mapView();
        ASSERT_NE(m_view, nullptr);
    }

    void TearDown() override {
        closeLinesTable();
        support::AppFixture::TearDown();
    }

    CSqliteDB& db() { return *m_app->m_mainDb; }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }

    void seed() {
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU')"));
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),(2,1,'GK')"));
        exec(QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) VALUES "
                            "(1,'MOL','MOL',1,1)"));
        exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2) VALUES "
                            "(3,'Pannon','2D',2019001)"));
        exec(QStringLiteral(
            "INSERT INTO lines (xid,line,project_id,country_id,client_id,projection_id,cdpcoords,"
            "processingtype_id) VALUES (10,'L-10',3,1,1,1,3,1),(11,'L-11',3,1,1,1,0,1),"
            "(12,'L-12',3,1,1,1,2,1),(20,'N-20',3,1,1,2,2,1),(21,'N-21',3,1,1,2,1,1),"
            "(70000,'L-70000',3,1,1,1,1,1)"));
        addCdps(10, {{101, 65000000, 24500000}, {102, 65010000, 24505000}, {103, 65020000, 24510000}});
        addCdps(12, {{1, 65005000, 24520000}, {2, 65015000, 24520000}});
        addCdps(20, {{1, 65030000, 24500000}, {2, 65030000, 24530000}});
        addCdps(21, {{7, 65025000, 24525000}});
        addCdps(70000, {{40000, 65012345, 24567899}});
    }

    void addCdps(mapview::RowId lineId, const std::vector<Cdp>& cdps) {
        for (const Cdp& c : cdps)
            support::insertRow(db(), QStringLiteral("INSERT INTO cdpcoords VALUES (?, ?, ?, ?)"),
                               {std::int64_t(lineId), std::int64_t(c.cdp), std::int64_t(c.easting),
                                std::int64_t(c.northing)});
    }

    // Shows the lines as a display command would; true when the map shows them.
    bool display(std::initializer_list<std::int64_t> lineIds) {
        for (std::int64_t id : lineIds)
            m_view->requests().m_lineIdsToDisplay.push_back(id);
        return m_view->ReloadDisplayedObjects();
    }

    // Runs a command as the ribbon would; false when it was disabled.
    bool run(int id) {
        QAction* action = m_frame->commands().action(id);
        if (!action) return false;
        m_frame->commands().updateEnabled();
        if (!action->isEnabled()) return false;
        action->trigger();
        return true;
    }

    bool enabled(int id) {
        m_frame->commands().updateEnabled();
        QAction* action = m_frame->commands().action(id);
        return action && action->isEnabled();
    }

    // Shows the main window and waits until the view has its size.
    void showFrame() {
        m_frame->resize(1000, 700);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        QApplication::processEvents();
    }

    CzelmorView* m_view = nullptr;
};

} // namespace mapviewtest
