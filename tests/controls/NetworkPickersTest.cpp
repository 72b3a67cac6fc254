// The pickers on a networked main database show the rows of the server's file.
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/SelectYear.h"

#include "AppTestFixture.h"
#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "support/LoopbackPeer.h"

namespace {

using namespace controlstest;

QStringList column(const CListCtrlEx& list, int c) {
    QStringList texts;
    for (int r = 0; r < list.GetItemCount(); ++r)
        texts.append(list.GetCellText(r, c));
    return texts;
}

// Runs the pickers against a database served by a loopback peer. m_peer belongs to the fixture
// object, so the peer outlives TearDown and goes when the fixture itself is destroyed.
class NetworkPickers : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        CSqliteDB& local = openMain();
        // The year 2005 goes in twice, so the distinct mode has a duplicate to fold: three rows
        // must become two list entries.
        for (int year : {2005, 2003, 2005})
            support::insertRow(local, QStringLiteral("INSERT INTO alines (line, year) VALUES (?,?)"),
                               {QStringLiteral("a"), std::int64_t(year)});
        for (const char* name : {"Hungary", "Austria"})
            support::insertRow(local, QStringLiteral("INSERT INTO countries (country) VALUES (?)"),
                               {QString::fromLatin1(name)});
        local.Close();
        m_peer =
            std::make_unique<support::LoopbackPeer>(support::LoopbackPeer::Options{m_dir.path(), {}, {}, 0});
        auto remote = std::make_unique<CSqliteDBEx>();
        // A failed ASSERT leaves SetUp here, so the remote database is not installed and
        // GoogleTest skips the test body; TearDown still runs.
        ASSERT_EQ(remote->Connect(QStringLiteral("127.0.0.1"), m_peer->port(), {}, {},
                                  QStringLiteral("main.db"), {}),
                  0)
            << remote->m_errorText.toStdString();
        // From here whatever reads app().m_mainDb talks to the peer and no longer to the local
        // file.
        app().m_mainDb = std::move(remote);
        app().m_networkMode = 1;
        db::setNetworkMode(true);
    }
    void TearDown() override {
        // The mode is set through a free function and not held by the fixture, so it must be
        // switched off or it would carry over into later tests.
        db::setNetworkMode(false);
        AppFixture::TearDown();
    }
    std::unique_ptr<support::LoopbackPeer> m_peer;
};

TEST_F(NetworkPickers, SelectYearAndSelectOneShowThePeersRows) {
    CSelectYear years(app());
    years.m_mode = CSelectYear::ModeDistinct;
    years.m_table = QStringLiteral("alines");
    years.m_column = QStringLiteral("year");
    years.OnInitDialog();
    EXPECT_EQ(column(*years.list(), 0), (QStringList{QStringLiteral("2005"), QStringLiteral("2003")}));

    CSelectOne one(app());
    one.m_caption = QStringLiteral("Select country!");
    one.m_table = QStringLiteral("countries");
    one.m_column = QStringLiteral("country");
    one.show();
    EXPECT_EQ(column(*one.list(), 0), (QStringList{QStringLiteral("Austria"), QStringLiteral("Hungary")}));
    // Correct rows alone would not show where they came from. At least one query command in the
    // peer's log proves that the pickers asked the server.
    bool queried = false;
    for (const auto& r : m_peer->requests())
        queried |= r.command == CSqliteDBEx::SDX_CMD_QUERY;
    EXPECT_TRUE(queried);
}

} // namespace
