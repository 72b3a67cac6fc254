/*
 * Checks a dialog that fills a one-column list with years and hands the chosen one back in m_year.
 * By mode the years come from Unix timestamps, from the distinct values of a column, or from an
 * unbroken run starting in 1970. Rows, table, column and mode have to be set before OnInitDialog
 * or show, since that is when the list is filled. Messages go to the scripted m_ui, so an expected
 * text is registered ahead of the call that raises it.
 */
#include "controls/SelectYear.h"

#include "AppTestFixture.h"
#include "controls/ListCtrlEx.h"
#include "support/ScopedEnv.h"

#include <QDate>

namespace {

using namespace controlstest;
using platform::IDCANCEL;
using platform::IDOK;

// Reads the rows from top to bottom, so comparing the result checks the order as well as the
// content.
QStringList entries(const CSelectYear& dlg) {
    QStringList texts;
    for (int r = 0; r < dlg.list()->GetItemCount(); ++r)
        texts.append(dlg.list()->GetCellText(r, 0));
    return texts;
}

// The zone is a member so that it is set before SetUp opens the database. In POSIX TZ notation the
// sign counts west of Greenwich, so CET-1 is one hour ahead of UTC, with no daylight saving.
class SelectYear : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        openMain();
    }
    void addProject(long long startDate) {
        support::insertRow(*app().m_mainDb,
                           QStringLiteral("INSERT INTO projects (project, startDate) VALUES (?,?)"),
                           {QStringLiteral("p"), std::int64_t(startDate)});
    }
    void addAline(int year) {
        support::insertRow(*app().m_mainDb, QStringLiteral("INSERT INTO alines (line, year) VALUES (?,?)"),
                           {QStringLiteral("a"), std::int64_t(year)});
    }
    // CET, where Unix time 0 is 1970-01-01 01:00.
    support::ScopedEnv m_zone{"TZ", "CET-1"};
};

TEST_F(SelectYear, UnixTimeZerosOfferNineteenSeventy) {
    addProject(0);
    addProject(0);
    CSelectYear dlg(app());
    dlg.m_mode = CSelectYear::ModeUnixTime;
    dlg.m_table = QStringLiteral("projects");
    dlg.m_column = QStringLiteral("startDate");
    dlg.OnInitDialog();
    EXPECT_EQ(entries(dlg), QStringList{QStringLiteral("1970")});
    // The first row is selected as soon as the list is filled, so tests that need another row, or
    // none, clear the selection first.
    EXPECT_EQ(dlg.list()->GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(dlg.list()->currentIndex().row(), 0);
}

TEST_F(SelectYear, UnixTimesGiveTheirLocalYearsOnceInResultOrder) {
    addProject(1704063600); // 2023-12-31 23:00 UTC, already 2024 here
    addProject(0);
    addProject(1704063600);
    addProject(1000000000);
    // m_mode stays at its default here, which has to work as ModeUnixTime.
    CSelectYear dlg(app());
    dlg.m_table = QStringLiteral("projects");
    dlg.m_column = QStringLiteral("startDate");
    dlg.OnInitDialog();
    // The years are neither ascending nor descending: they keep the order in which each first
    // turned up. 1000000000 falls in September 2001.
    EXPECT_EQ(entries(dlg),
              QStringList({QStringLiteral("2024"), QStringLiteral("1970"), QStringLiteral("2001")}));
}

TEST_F(SelectYear, DistinctValuesOfAColumn) {
    addAline(2005);
    addAline(2003);
    addAline(2005);
    CSelectYear dlg(app());
    dlg.m_mode = CSelectYear::ModeDistinct;
    dlg.m_table = QStringLiteral("alines");
    dlg.m_column = QStringLiteral("year");
    dlg.OnInitDialog();
    EXPECT_EQ(entries(dlg), QStringList({QStringLiteral("2005"), QStringLiteral("2003")}));
    EXPECT_EQ(dlg.BuildQuery(), QStringLiteral("SELECT DISTINCT year FROM alines"));
}

TEST_F(SelectYear, AllYearsFromNineteenSeventyToThisYear) {
    CSelectYear dlg(app());
    dlg.m_mode = CSelectYear::ModeAllYears;
    dlg.OnInitDialog();
    const QStringList years = entries(dlg);
    const int thisYear = QDate::currentDate().year();
    // Both ends count: in 2024 this would be 2024 - 1970 + 1 = 55 rows. ASSERT stops the test
    // here, as front() and years[1] need a filled list.
    ASSERT_EQ(years.size(), thisYear - 1970 + 1);
    EXPECT_EQ(years.front(), QStringLiteral("1970"));
    EXPECT_EQ(years.back(), QString::number(thisYear));
    EXPECT_EQ(years[1], QStringLiteral("1971"));
}

TEST_F(SelectYear, AnyOtherModeLeavesTheListEmpty) {
    CSelectYear dlg(app());
    dlg.m_mode = 3;
    dlg.OnInitDialog();
    EXPECT_TRUE(entries(dlg).isEmpty());
    // A mode without a handler is silent, unlike a failing query, which shows a message.
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(SelectYear, AFailingQueryIsShownAndLeavesTheListEmpty) {
    addProject(0);
    CSelectYear dlg(app());
    dlg.m_table = QStringLiteral("projects");
    dlg.m_column = QStringLiteral("nosuch");
    // The message is the whole query, a line break and the database's own error text.
    m_ui.expectMessage(QStringLiteral("SELECT DISTINCT strftime('%Y',nosuch,'unixepoch','localtime') FROM "
                                      "projects\nno such column: nosuch"));
    dlg.OnInitDialog();
    EXPECT_TRUE(entries(dlg).isEmpty());

    // OK on the empty list says so and stays open.
    m_ui.expectMessage(QStringLiteral("No selection"));
    dlg.OnOK();
    EXPECT_NE(dlg.result(), IDOK);
    EXPECT_TRUE(dlg.m_year.isEmpty());
    EXPECT_EQ(m_ui.messageTexts().back(), QStringLiteral("No selection"));
}

TEST_F(SelectYear, NamesThatAreNotPlainAreRefused) {
    CSelectYear dlg(app());
    dlg.m_mode = CSelectYear::ModeDistinct;
    dlg.m_table = QStringLiteral("alines; DROP TABLE alines");
    dlg.m_column = QStringLiteral("year");
    // Nothing follows the line break, where a query the database rejected has its error text.
    m_ui.expectMessage(QStringLiteral("SELECT DISTINCT year FROM alines; DROP TABLE alines\n"));
    dlg.OnInitDialog();
    EXPECT_TRUE(entries(dlg).isEmpty());
    EXPECT_TRUE(schema::hasTable(*app().m_mainDb, QStringLiteral("alines")));
}

TEST_F(SelectYear, OkTakesTheSelectedYear) {
    addAline(2005);
    addAline(2003);
    // The handler stands in for the modal loop: runModal below calls it, so it has to fill the
    // list itself and return the end code.
    m_ui.onModal<CSelectYear>([](CSelectYear& dlg) {
        dlg.OnInitDialog();
        // Row 0 is preselected, and without this it could still count as the choice, giving 2005
        // instead of 2003.
        dlg.list()->selectionModel()->clearSelection();
        dlg.list()->SetItemSelected(1, true);
        dlg.OnOK();
        return dlg.result();
    });
    CSelectYear dlg(app());
    dlg.m_mode = CSelectYear::ModeDistinct;
    dlg.m_table = QStringLiteral("alines");
    dlg.m_column = QStringLiteral("year");
    EXPECT_EQ(platform::ui().runModal(dlg), IDOK);
    EXPECT_EQ(dlg.m_year, QStringLiteral("2003"));
}

TEST_F(SelectYear, DoubleClickWithoutASelectionSaysSo) {
    CSelectYear dlg(app());
    dlg.m_mode = CSelectYear::ModeAllYears;
    dlg.OnInitDialog();
    dlg.list()->selectionModel()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selection!"));
    dlg.OnDoubleClick();
    EXPECT_NE(dlg.result(), IDOK);
    EXPECT_EQ(m_ui.messageTexts(), QStringList{QStringLiteral("No selection!")});

    dlg.list()->SetItemSelected(0, true);
    dlg.OnDoubleClick();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_year, QStringLiteral("1970"));
}

TEST_F(SelectYear, CancelEndsWithIdCancel) {
    CSelectYear dlg(app());
    dlg.m_mode = CSelectYear::ModeAllYears;
    dlg.OnInitDialog();
    dlg.reject();
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_TRUE(dlg.m_year.isEmpty());
}

TEST_F(SelectYear, ShowingTheDialogFillsTheList) {
    addAline(1999);
    CSelectYear dlg(app());
    dlg.m_mode = CSelectYear::ModeDistinct;
    dlg.m_table = QStringLiteral("alines");
    dlg.m_column = QStringLiteral("year");
    // show() alone has to trigger the filling, with no call to OnInitDialog.
    dlg.show();
    EXPECT_EQ(entries(dlg), QStringList{QStringLiteral("1999")});
    EXPECT_EQ(dlg.list()->objectName(), QStringLiteral("1027"));
    EXPECT_EQ(dlg.list()->GetColumnCount(), 1);
}

} // namespace
