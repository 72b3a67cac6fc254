/*
 * Exercises small modal dialogs: filter joining, text and comment entry, date picking, inline and
 * crossline numbers, a text file viewer and the summary of a search. Some tests call OnInitDialog
 * and OnOK directly, which needs no event loop; others go through runReally, which shows the
 * dialog by platform::QtUi and clicks or types from a timer, so that default buttons, Escape and
 * end codes are covered. Fields set on a dialog before OnInitDialog are its input, and results are
 * read back after it ends.
 */
#include "controls/Comment.h"
#include "controls/Datum.h"
#include "controls/DisplayTextFile.h"
#include "controls/Filter.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/SearchByList.h"
#include "controls/SelectedFromTextfile.h"
#include "controls/inlineXline.h"

#include "ReportTestSupport.h"
#include "platform/QtUi.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace controls;
using namespace controlstest;
using platform::IDCANCEL;
using platform::IDOK;

// Buttons carry their control id, written in decimal, as object name. An id with no button gives
// null, and the callers use the result unchecked.
QPushButton* button(QDialog& dlg, int id) {
    return dlg.findChild<QPushButton*>(QString::number(id));
}

// Runs the dialog through the program's own Ui and acts on it once it is up.
int runReally(QDialog& dlg, std::function<void(QDialog&)> action) {
    platform::QtUi real;
    // setUi hands back the Ui that was active, which has to be restored before real goes out of
    // scope, or the global would point at a dead object.
    platform::Ui* scripted = platform::setUi(&real);
    // The timer is set before runModal because that call blocks until the dialog ends; it fires
    // once the modal event loop runs. The action has to close the dialog, otherwise runModal does
    // not return.
    QTimer::singleShot(0, &dlg, [&dlg, action] { action(dlg); });
    const int code = platform::ui().runModal(dlg);
    platform::setUi(scripted);
    return code;
}

// One way of ending the filter dialog and the code it should give. The name becomes part of the
// test's name, so it has to be unique and made of letters and digits.
struct FilterCase {
    const char* name;
    std::function<void(CFilter&)> act;
    int expected;
};

class FilterAnswers : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterAnswers, EndCodeIsTheAnswer) {
    CFilter dlg;
    dlg.m_condition = QStringLiteral("year = 2001");
    dlg.m_newCondition = QStringLiteral("client = MOL");
    const FilterCase& c = GetParam();
    // runReally deals in QDialog, so the action casts back; that holds because dlg is a CFilter.
    // Capturing c by reference works as the parameter outlives the call.
    const int code = runReally(dlg, [&c](QDialog& d) { c.act(static_cast<CFilter&>(d)); });
    EXPECT_EQ(code, c.expected);
}

// Enter has to act as OK, while Escape and the close box have to give the same IDCANCEL as the
// cancel button, so a caller needs just one test for a dismissed dialog.
INSTANTIATE_TEST_SUITE_P(
    Dialog, FilterAnswers,
    ::testing::Values(
        FilterCase{"OkUntouchedIsAnd", [](CFilter& d) { button(d, IDOK)->click(); }, FILTER_AND},
        FilterCase{"EnterIsAnd", [](CFilter& d) { QTest::keyClick(&d, Qt::Key_Return); }, FILTER_AND},
        FilterCase{"OkWithOrIsOr",
                   [](CFilter& d) {
                       d.operatorBox()->setCurrentIndex(1);
                       button(d, IDOK)->click();
                   },
                   FILTER_OR},
        FilterCase{"OnlyNew", [](CFilter& d) { button(d, CFilter::IDC_ONLYNEW)->click(); }, FILTER_ONLY_NEW},
        FilterCase{"CancelButton", [](CFilter& d) { button(d, CFilter::IDC_CANCEL)->click(); }, IDCANCEL},
        FilterCase{"Escape", [](CFilter& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        FilterCase{"CloseBox", [](CFilter& d) { d.close(); }, IDCANCEL}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FilterDialog, ShowsBothTextsCentredAndOffersAndOr) {
    CFilter dlg;
    dlg.m_condition = QStringLiteral("A");
    dlg.m_newCondition = QStringLiteral("B");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.conditionLabel()->text(), QStringLiteral("A"));
    EXPECT_EQ(dlg.newConditionLabel()->text(), QStringLiteral("B"));
    EXPECT_EQ(dlg.conditionLabel()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dlg.operatorBox()->count(), 2);
    EXPECT_EQ(dlg.operatorBox()->itemText(0), QStringLiteral("AND"));
    EXPECT_EQ(dlg.operatorBox()->itemText(1), QStringLiteral("OR"));
    EXPECT_EQ(dlg.operatorBox()->currentIndex(), 0);
    EXPECT_EQ(button(dlg, CFilter::IDC_ONLYNEW)->text(),
              QStringLiteral("Filtering only by the second condition"));
    // Takes a picture just when the variable is set, into the directory it names; processEvents
    // lets the dialog be laid out and painted before the grab. No check depends on it.
    if (qEnvironmentVariableIsSet("ZELMOR_SCREENSHOTS")) {
        dlg.show();
        QApplication::processEvents();
        dlg.grab().save(
            QDir(qEnvironmentVariable("ZELMOR_SCREENSHOTS")).filePath(QStringLiteral("filter.png")));
    }
}

TEST(FilterDialog, AnswerJoinsTheFilters) {
    support::ScriptedUi ui;
    ui.onModal<CFilter>([](CFilter& d) {
        d.OnInitDialog();
        d.operatorBox()->setCurrentIndex(1);
        d.OnOK();
        return d.result();
    });
    CFilter dlg;
    dlg.m_condition = QStringLiteral("A");
    dlg.m_newCondition = QStringLiteral("B");
    // The dialog's end code goes straight into CombineFilter, which picks the operator from it.
    // FILTER_OR puts each condition in brackets, so that an AND or OR inside one keeps its
    // meaning, while the display text is joined without them.
    const CombinedFilter f = CombineFilter(QStringLiteral("x=1"), QStringLiteral("A"), QStringLiteral("y=2"),
                                           QStringLiteral("B"), ui.runModal(dlg));
    EXPECT_EQ(f.condition, QStringLiteral("(x=1) OR (y=2)"));
    EXPECT_EQ(f.text, QStringLiteral("A OR B"));
}

TEST(GetStringDialog, OkReadsTheEditEvenWhenEmpty) {
    CGetString dlg;
    dlg.m_caption = QStringLiteral("Give the name!");
    dlg.m_text = QStringLiteral("old");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Give the name!"));
    EXPECT_EQ(dlg.edit()->text(), QStringLiteral("old"));
    // An empty edit is a valid answer: OK has to store it over the old text instead of refusing it
    // or keeping "old".
    dlg.edit()->clear();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_TRUE(dlg.m_text.isEmpty());

    CGetString cancelled;
    cancelled.m_text = QStringLiteral("kept");
    cancelled.OnInitDialog();
    cancelled.edit()->setText(QStringLiteral("typed"));
    EXPECT_EQ(runReally(cancelled, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }), IDCANCEL);
    EXPECT_EQ(cancelled.m_text, QStringLiteral("kept"));
}

TEST(CommentDialog, TextGrowsWithTheWindowAndButtonsStayBottomLeft) {
    CComment dlg;
    dlg.m_caption = QStringLiteral("Comment");
    dlg.m_comment = QStringLiteral("first line\nsecond line");
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.edit()->toPlainText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(dlg.edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Taken after the first show as the baseline: growing the window by 100 x 50 should stretch
    // the edit by that much with its top-left corner fixed, and move the buttons down 50 without a
    // sideways shift.
    const QRect edit = dlg.edit()->geometry();
    const QRect ok = button(dlg, IDOK)->geometry();
    dlg.resize(dlg.width() + 100, dlg.height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(dlg.edit()->geometry(), edit.adjusted(0, 0, 100, 50));
    EXPECT_EQ(button(dlg, IDOK)->geometry(), ok.translated(0, 50));
    EXPECT_EQ(button(dlg, IDCANCEL)->geometry().left(), 110);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);

    // Enter breaks the line instead of closing the dialog.
    dlg.edit()->setFocus();
    dlg.edit()->moveCursor(QTextCursor::End);
    QTest::keyClick(dlg.edit(), Qt::Key_Return);
    QTest::keyClicks(dlg.edit(), QStringLiteral("third"));
    EXPECT_TRUE(dlg.isVisible());
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_comment, QStringLiteral("first line\nsecond line\nthird"));
}

TEST(DatumDialog, ZeroShowsTodayAndOkReturnsIt) {
    CDatum dlg;
    dlg.m_caption = QStringLiteral("Start date");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Start date"));
    // An m_time of 0 means no date yet, so the picker starts at today, and OK turns that into a
    // real time.
    EXPECT_EQ(dlg.picker()->date(), QDate::currentDate());
    dlg.OnOK();
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(dlg.m_time).date(), QDate::currentDate());
}

TEST(DatumDialog, OkKeepsAGivenTimeAndTakesAPickedDay) {
    const long long given = QDateTime(QDate(2015, 3, 14), QTime(9, 26, 53)).toSecsSinceEpoch();
    CDatum dlg;
    dlg.m_time = given;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.picker()->date(), QDate(2015, 3, 14));
    dlg.OnOK();
    // With the picker untouched the time comes back to the second, 09:26:53 included, and is not
    // cut to midnight.
    EXPECT_EQ(dlg.m_time, given);

    CDatum picked;
    picked.m_time = given;
    picked.OnInitDialog();
    picked.picker()->setDate(QDate(2016, 1, 2));
    picked.OnOK();
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(picked.m_time).date(), QDate(2016, 1, 2));
}

TEST(DatumDialog, ClearThenOkIsZeroAndClearThenCancelKeepsTheCallersValue) {
    const long long old = QDateTime(QDate(2020, 6, 1), QTime(12, 0)).toSecsSinceEpoch();
    CDatum dlg;
    dlg.m_time = old;
    dlg.OnInitDialog();
    button(dlg, CDatum::IDC_CLEAR)->click();
    // Clear acts at once, before OK, and moves the picker to the epoch. OK then has to give 0,
    // although a dialog that merely started at 0 gives today.
    EXPECT_EQ(dlg.m_time, 0);
    EXPECT_EQ(dlg.picker()->dateTime().toSecsSinceEpoch(), 0);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_time, 0);

    // A day picked after Clear counts again.
    CDatum again;
    again.OnInitDialog();
    again.OnClear();
    again.picker()->setDate(QDate(2019, 5, 5));
    again.OnOK();
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(again.m_time).date(), QDate(2019, 5, 5));

    // The caller stores m_time only on IDOK, so its value stays.
    long long callers = old;
    CDatum cancelled;
    cancelled.m_time = callers;
    // Clear changes m_time before the dialog is cancelled, so the end code, not m_time, tells a
    // caller whether to take the value.
    const int code = runReally(cancelled, [](QDialog& d) {
        button(d, CDatum::IDC_CLEAR)->click();
        button(d, IDCANCEL)->click();
    });
    EXPECT_EQ(code, IDCANCEL);
    if (code == IDOK) callers = cancelled.m_time;
    EXPECT_EQ(callers, old);
}

TEST(InlineXlineDialog, ReadsEightIntegersAndRefusesOtherText) {
    support::ScriptedUi ui;
    CinlineXline dlg;
    dlg.m_p1Inline = 10;
    dlg.m_p4Crossline = -7;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Give the inline-xline number!"));
    EXPECT_EQ(dlg.field(CinlineXline::IDC_P1INLINE)->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg.field(CinlineXline::IDC_P4CROSSLINE)->text(), QStringLiteral("-7"));
    // Ordered p1 to p4, inline before crossline, matching the vector compared at the end; 1076 is
    // not among them. The loop writes 100 to 107, so field 1077, the p3 crossline, first holds
    // 105.
    const int ids[] = {1071, 1072, 1073, 1074, 1075, 1077, 1078, 1079};
    for (int i = 0; i < 8; ++i)
        dlg.field(ids[i])->setText(QString::number(100 + i));
    dlg.field(CinlineXline::IDC_P3CROSSLINE)->setText(QStringLiteral("12a"));
    ui.expectMessage(QStringLiteral("Please enter an integer."));
    dlg.OnOK();
    EXPECT_NE(dlg.result(), IDOK);
    // One bad field refuses the whole set: the valid 100 in the first field is not stored either,
    // and the focus goes to the field to correct.
    EXPECT_EQ(dlg.m_p1Inline, 10);
    EXPECT_EQ(dlg.focusWidget(), dlg.field(CinlineXline::IDC_P3CROSSLINE));

    dlg.field(CinlineXline::IDC_P3CROSSLINE)->setText(QStringLiteral("105"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ((std::vector<int>{dlg.m_p1Inline, dlg.m_p1Crossline, dlg.m_p2Inline, dlg.m_p2Crossline,
                                dlg.m_p3Inline, dlg.m_p3Crossline, dlg.m_p4Inline, dlg.m_p4Crossline}),
              (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107}));
}

TEST(DisplayTextFileDialog, ShowsTheLinesInFileOrder) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("r.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("zeta  1\r\nalpha 22\r\n\xef\xbf\xbd mid 3\r\n");
    file.close();
    CDisplayTextFile dlg;
    dlg.m_path = path;
    dlg.m_caption = QStringLiteral("Report");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Report"));
    // The CR LF pairs are stripped and the one at the end adds no empty fourth row. zeta staying
    // ahead of alpha shows that the list is not sorted.
    ASSERT_EQ(dlg.lines()->count(), 3);
    EXPECT_EQ(dlg.lines()->item(0)->text(), QStringLiteral("zeta  1"));
    EXPECT_EQ(dlg.lines()->item(1)->text(), QStringLiteral("alpha 22"));
    // The columns line up: a fixed-pitch font is asked for, and the font the desktop gives for it draws
    // narrow and wide letters equally wide (whatever flags that font carries).
    const QFont font = dlg.lines()->font();
    EXPECT_TRUE(font.fixedPitch());
    const QFontMetrics metrics(font);
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
              metrics.horizontalAdvance(QStringLiteral("MMMM")))
        << QFontInfo(font).family().toStdString();
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("....")),
              metrics.horizontalAdvance(QStringLiteral("WWWW")))
        << QFontInfo(font).family().toStdString();
    // The button labelled OK has the id IDCANCEL, so closing the viewer gives IDCANCEL and a
    // caller cannot read it as an accepted answer.
    EXPECT_EQ(button(dlg, IDCANCEL)->text(), QStringLiteral("OK"));
    EXPECT_EQ(runReally(dlg, [](QDialog& d) { button(d, IDCANCEL)->click(); }), IDCANCEL);
}

TEST(DisplayTextFileDialog, UnreadableFileIsReported) {
    support::ScriptedUi ui;
    CDisplayTextFile dlg;
    dlg.m_path = QStringLiteral("/nonexistent/r.txt");
    ui.expectMessage(QStringLiteral("/nonexistent/r.txt file open error!\n"));
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.lines()->count(), 0);
}

class SelectedFromTextfile : public ReportFixture {};

TEST_F(SelectedFromTextfile, ShowsCountsAndExportsTheNamesNotFound) {
    QDialog window;
    CListCtrlEx list(&window, CListCtrlEx::Mode::OwnItems);
    // The summary belongs to the list control: filling it through this reference is how the
    // dialog, given &list, learns the requested count and the names not found. The selected count
    // comes from the caller.
    SearchSummary& summary = SearchSummaryOf(list);
    summary.requestedCount = 5;
    summary.notFound = {QStringLiteral("L9"), QStringLiteral("Győr 2")};

    CSelectedFromTextfile dlg(app(), &list);
    dlg.m_selectedCount = 3;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Requested and selected itemes"));
    EXPECT_EQ(dlg.m_requestedCount, 5);
    EXPECT_EQ(dlg.requestedLabel()->text(), QStringLiteral("Requested: 5"));
    EXPECT_EQ(dlg.selectedLabel()->text(), QStringLiteral("Selected: 3"));
    ASSERT_EQ(dlg.list()->GetItemCount(), 2);
    EXPECT_EQ(dlg.list()->GetCellText(1, 0), QStringLiteral("2"));
    EXPECT_EQ(dlg.list()->GetCellText(1, 1), QStringLiteral("Győr 2"));
    EXPECT_EQ(dlg.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("items"));
    EXPECT_TRUE(dlg.notFoundAction()->isEnabled());

    // The list grows with the window; OK keeps to the bottom-left corner.
    const QRect list0 = dlg.list()->geometry();
    const QRect ok0 = button(dlg, IDOK)->geometry();
    dlg.resize(dlg.width() + 40, dlg.height() + 60);
    QApplication::processEvents();
    EXPECT_EQ(dlg.list()->geometry(), list0.adjusted(0, 0, 40, 60));
    EXPECT_EQ(button(dlg, IDOK)->geometry(), ok0.translated(0, 60));

    // Sorted by the text column, the report follows the list's order.
    dlg.list()->SetSortColumns({2});
    // Sort columns count from 1, so the 2 above is the column that GetCellText calls 1.
    dlg.notFoundAction()->trigger();
    const QStringList shown = shownFiles();
    ASSERT_EQ(shown.size(), 1);
    static const QRegularExpression name(QStringLiteral("/Lines not found_\\d+\\.txt$"));
    EXPECT_TRUE(name.match(shown[0]).hasMatch()) << shown[0].toStdString();
    const QString text = maskedReport(readBytes(shown[0]));
    EXPECT_TRUE(text.startsWith(QString(32, QLatin1Char(' ')) + QStringLiteral("Lines not found\n")));
    // The report numbers its lines afresh: Győr 2, second in the list as filled, becomes 1 after
    // sorting, and L9 becomes 2.
    EXPECT_TRUE(text.endsWith(QStringLiteral("07:08:09\n\n\n   1. Győr 2\n   2. L9\n")))
        << text.toStdString();
}

TEST_F(SelectedFromTextfile, NothingNotFoundDisablesTheExport) {
    QDialog window;
    CListCtrlEx list(&window, CListCtrlEx::Mode::OwnItems);
    SearchSummaryOf(list).requestedCount = 4;
    CSelectedFromTextfile dlg(app(), &list);
    dlg.m_selectedCount = 4;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.list()->GetItemCount(), 0);
    EXPECT_FALSE(dlg.notFoundAction()->isEnabled());

    // A null list is allowed and means there is no search to report: the requested count is 0 and
    // the export is disabled.
    CSelectedFromTextfile unsearched(app(), nullptr);
    unsearched.OnInitDialog();
    EXPECT_EQ(unsearched.m_requestedCount, 0);
    EXPECT_FALSE(unsearched.notFoundAction()->isEnabled());
}

} // namespace
