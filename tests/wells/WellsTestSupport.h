#pragma once

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/TableWindow.h"
#include "db/SqliteDBRecordSet.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace wellstest {

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

// The rows of a query, one a line, cells joined by '|'.
inline QString dump(CSqliteDB& db, const QString& sql) {
    CSqliteDBRecordSet set;
    if (set.Query(sql, db) != CSqliteDBRecordSet::SRS_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << set.m_errorText.toStdString();
        return QString();
    }
    QStringList rows;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < set.columnCount(); ++c)
            cells.append(set.cell(r, c).toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char('\n'));
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The one file of the working directory whose name starts with prefix, or an empty path.
inline QString reportPath(const QString& dir, const QString& prefix) {
    const QStringList names = QDir(dir).entryList({prefix + QStringLiteral("*")}, QDir::Files);
    if (names.size() != 1) return QString();
    return QDir(dir).filePath(names.front());
}

// A report's text with its listing date and elapsed time masked.
inline QString masked(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    text.replace(QRegularExpression(QStringLiteral("Listing date: [^\\r\\n]*")),
                 QStringLiteral("Listing date: *"));
    text.replace(QRegularExpression(QStringLiteral("Elapsed time: [^\\r\\n]*")),
                 QStringLiteral("Elapsed time: *"));
    text.replace(QRegularExpression(QStringLiteral("zelmor v\\. [^\\r\\n]*")), QStringLiteral("zelmor v. *"));
    text.replace(QRegularExpression(QStringLiteral("[^\\r\\n]*main\\.db[^\\r\\n]*")),
                 QStringLiteral("<database>"));
    return text;
}

// A report's text after its header (title, listing date, version, database and the empty lines), with the
// elapsed time masked.
inline QString body(const QByteArray& bytes) {
    QString text = masked(bytes);
    const qsizetype at = text.indexOf(QStringLiteral("<database>"));
    if (at < 0) return text;
    text = text.mid(at + 10);
    while (text.startsWith(QStringLiteral("\r\n")))
        text = text.mid(2);
    return text;
}

// The golden file's text, or empty.
inline QString golden(const char* name) {
    return QString::fromUtf8(
        readAll(QDir(QStringLiteral(ZELMOR_WELLS_TEST_DATA)).filePath(QString::fromLatin1(name))));
}

// An application on a main database of the library of the test's parameter, with countries Hungary (1)
// and Austria (2) and projection systems EOV (1) and HD72 (2) of Hungary and GK (3) of Austria.
class WellsAppTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    WellsAppTest() : support::AppFixtureOn<::testing::TestWithParam<const char*>>({.windows = true}) {}

    void SetUp() override {
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::SetUp();
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
        openMain(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(db().IsOpen());
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),"
                            "(2,1,'HD72'),(3,2,'GK')"));
        seed();
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    virtual void seed() {}

    // The next country picker answers the country rowid/name; the count says how often a picker ran.
    std::shared_ptr<int> answerCountry(const char* rowid, const char* name) {
        auto runs = std::make_shared<int>(0);
        m_ui.onModal<CSelectOne>([=](CSelectOne& pick) {
            ++*runs;
            EXPECT_EQ(pick.m_table, QStringLiteral("countries"));
            pick.m_rowid = QString::fromLatin1(rowid);
            pick.m_value = QString::fromLatin1(name);
            return platform::IDOK;
        });
        return runs;
    }
    // Clicks the country label, or the country name, of a dialog's picker as the person does, and
    // checks that exactly one country picker ran.
    void clickCountry(CColorStatic* label, const char* rowid, const char* name) {
        ASSERT_NE(label, nullptr);
        const std::shared_ptr<int> runs = answerCountry(rowid, name);
        QTest::mouseClick(label, Qt::LeftButton);
        // A second picker would also find no answer and fail as an unexpected prompt.
        EXPECT_EQ(*runs, 1) << "picker runs after a click on " << label->objectName().toStdString();
    }

public:
    // Opens Window, selects the row of rowid 1 alone and runs command; the editor it opens is handled by
    // edit, which ends it with its OK. The window stays open for the checks after (the cases of a table
    // call it on their fixture).
    template <typename Window, typename Editor>
    std::unique_ptr<CTableWindow> update(int rowidColumn, void (Window::*command)(),
                                         const std::function<void(Editor&)>& edit) {
        auto window = std::make_unique<Window>(app());
        window->OnInitDialog();
        CListCtrlEx& list = *window->list();
        list.clearSelection();
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetCellText(r, rowidColumn) == QStringLiteral("1")) list.SetItemSelected(r, true);
        EXPECT_EQ(list.GetSelectedCount(), 1);
        m_ui.onModal<Editor>([&](Editor& dlg) {
            edit(dlg);
            return dlg.result();
        });
        ((*window).*command)();
        return window;
    }

protected:
    CSqliteDB& db() { return *m_app->m_mainDb; }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }
    QString query(const QString& sql) { return dump(db(), sql); }
};

#define INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(Suite)                                                           \
    INSTANTIATE_TEST_SUITE_P(Libraries, Suite, ::testing::Values(wellstest::kCipher, wellstest::kPlain),     \
                             [](const ::testing::TestParamInfo<const char*>& info) {                         \
                                 return std::string(info.param == wellstest::kCipher ? "sqlcipher"           \
                                                                                     : "sqlite3");           \
                             })

} // namespace wellstest
