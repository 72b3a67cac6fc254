#pragma once

#include "LinesTestSupport.h"
#include "app/zelmorApp.h"
#include "controls/Comment.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "controls/SelectProject.h"
#include "controls/SelectYear.h"
#include "support/AppFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

#include <gtest/gtest.h>

namespace linestest {

// What an edit, a label or a plain-text control of a dialog shows.
inline QString controlText(QWidget& dlg, int id) {
    QWidget* w = dlg.findChild<QWidget*>(QString::number(id));
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText();
    ADD_FAILURE() << "no text control " << id;
    return QString();
}

// The texts of one column of a list, top to bottom.
inline QStringList listColumn(CListCtrlEx& list, int c) {
    QStringList cells;
    for (int r = 0; r < list.GetItemCount(); ++r)
        cells.append(list.GetCellText(r, c));
    return cells;
}

// The texts of one row of a list, left to right.
inline QStringList listRow(CListCtrlEx& list, int r) {
    QStringList cells;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        cells.append(list.GetCellText(r, c));
    return cells;
}

// OK as the button gives it; the end code, or 0 while the editor stays open.
template <class Editor> int pressOk(Editor& dlg) {
    dlg.setResult(0);
    dlg.OnOK();
    return dlg.result();
}

// An application object with the edit right and a main database on the library of the test's parameter:
// Hungary (EOV 1, HD72 2), Austria (GK 3, and an EOV 4 of its own), Slovakia without projections and
// Croatia with one; processors, processing types, the 2D project Pannon, and three lines: L1 in Pannon with
// figures and three CDP points, L2 of Austria on its EOV, L3 of Hungary on Austria's GK.
class EditLineTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    void SetUp() override {
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::SetUp();
        m_app->m_mayEdit = 1;
        openMain(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(db().IsOpen());
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT'),(3,'Slovakia','SK'),(4,'Croatia','HR')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),"
                            "(2,1,'HD72'),(3,2,'GK'),(4,2,'EOV'),(5,4,'HTRS')"));
        exec(QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) VALUES "
                            "(1,'MOL','MOL',1,1),(2,'Other','OT',1,2)"));
        exec(QStringLiteral(
            "INSERT INTO processors (xid,processor,initials) VALUES (1,'Geo','G'),(2,'Seis','S')"));
        exec(QStringLiteral(
            "INSERT INTO processingtypes (xid,processingtype) VALUES (1,'stack'),(2,'migration')"));
        exec(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (1,'Crew')"));
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber1,projectnumber2,country_id) VALUES "
            "(1,'Pannon','2D',2019001,1),(2,'Alfold','2D',2020002,1)"));
        exec(QStringLiteral(
            "INSERT INTO lines (xid,line,year,project_id,processor_id,country_id,client_id,projection_id,"
            "numberofrecords,cdpgap,firstcdp,lastcdp,comment,processingtype_id,mingfp,maxgfp,gfpgap,"
            "stacked_segy,migrated_segy) VALUES "
            "(1,'L1',2019,1,1,1,1,1,120,12.5,101,1101,'first',1,100150,130000,25,'L1.segy',''),"
            "(2,'L2',2018,'',1,2,2,4,NULL,NULL,NULL,NULL,NULL,2,NULL,NULL,NULL,NULL,NULL),"
            "(3,'L3',2017,NULL,1,1,1,3,NULL,NULL,NULL,NULL,NULL,1,NULL,NULL,NULL,NULL,NULL)"));
        exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES "
                            "(1,101,123,456),(1,102,2623,456),(1,103,5123,456)"));
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    CSqliteDB& db() { return *m_app->m_mainDb; }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }
    QString query(const QString& sql) { return dump(db(), sql); }

    // The next one-value picker asks caption and is answered with a row.
    void answerPicker(const QString& caption, const QString& rowid, const QString& value) {
        m_ui.onModal<CSelectOne>([caption, rowid, value](CSelectOne& pick) {
            EXPECT_EQ(pick.m_caption, caption);
            pick.m_rowid = rowid;
            pick.m_value = value;
            return int(platform::IDOK);
        });
    }
    // The next year picker is answered with year.
    void answerYear(const QString& year) {
        m_ui.onModal<CSelectYear>([year](CSelectYear& pick) {
            EXPECT_EQ(pick.m_mode, int(CSelectYear::ModeAllYears));
            pick.m_year = year;
            return int(platform::IDOK);
        });
    }
    // The next comment editor has caption and is answered with comment.
    void answerComment(const QString& caption, const QString& comment) {
        m_ui.onModal<CComment>([caption, comment](CComment& c) {
            EXPECT_EQ(c.m_caption, caption);
            c.m_comment = comment;
            return int(platform::IDOK);
        });
    }
    // The next 2D project picker is answered with a project.
    void answerProject(const QString& rowid, const QString& project, const QString& number = QString()) {
        m_ui.onModal<CSelectProject>([rowid, project, number](CSelectProject& pick) {
            EXPECT_EQ(pick.m_mode, int(CSelectProject::Mode2D));
            pick.m_rowid = rowid;
            pick.m_project = project;
            pick.m_projectNumber = number;
            return int(platform::IDOK);
        });
    }

    // The whole database as the sqlite3 shell writes it out.
    QString cliDump() {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {m_app->m_seismicDatabase, QStringLiteral(".dump")});
        if (!p.waitForStarted(10000) || !p.waitForFinished(30000)) {
            ADD_FAILURE() << "sqlite3 did not run";
            return QString();
        }
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace linestest
