#pragma once

#include "ExportAppFixture.h"

#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/Windows.h"
#include "export/DxfKind.h"
#include "lines/GlobalTableLines.h"
#include "mapview/Registration.h"
#include "mapview/zelmorView.h"

#include <QAction>

#include <functional>

namespace exporttest {

// The program as it starts, over the export tests' main database with both rights on: startFrame()
// registers the lines table, the map view and what the test adds, then builds the main window with its
// map view.
class ExportFrameFixture : public ExportAppFixture {
protected:
    void SetUp() override {
        ExportAppFixture::SetUp();
        app::Windows::reset();
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
    }
    void TearDown() override {
        if (lines::GlobalTableLines::instance().window()) lines::GlobalTableLines::instance().DestroyWindow();
        m_frame.reset();
        app::Windows::reset();
        mapexport::DxfKinds::Reset();
    }

    void startFrame(const std::function<void()>& registerMore = {}) {
        lines::registerTableLines();
        mapview::registerMapView();
        if (registerMore) registerMore();
        makeFrame();
        m_view = dynamic_cast<CzelmorView*>(app::Windows::view());
        ASSERT_NE(m_view, nullptr);
    }

    app::CommandTable& commands() { return m_frame->commands(); }
    // Whether the command is enabled after the frame's enable rules ran.
    bool enabled(int id) {
        commands().updateEnabled();
        return commands().action(id)->isEnabled();
    }

    // A processed line of three CDPs in EOV.
    void seedLine() {
        CSqliteDB& db = *m_app->m_mainDb;
        support::execOrFail(db, QStringLiteral("INSERT INTO lines (xid,line,project_id,country_id,client_id,"
                                               "projection_id,cdpcoords,processingtype_id) VALUES "
                                               "(10,'L-10',1,1,1,1,3,1)"));
        support::execOrFail(db, QStringLiteral("INSERT INTO cdpcoords VALUES (10,101,65000000,24500000),"
                                               "(10,102,65010000,24505000),(10,103,65020000,24510000)"));
    }

    CzelmorView* m_view = nullptr;
};

} // namespace exporttest
