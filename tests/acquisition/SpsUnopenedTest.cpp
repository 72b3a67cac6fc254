// An SPS file of another text encoding than the main database's that cannot be opened or converted (cut
// short, or held under an exclusive lock by another program): the 2D import ends as a failure that names
// the file and the line, never "Completed!"; the 3D import stops with the opener's message, naming the
// swath; the receivers window does not open. The file is left as it was. On real files of both SQLite
// libraries, made and held by the sqlite3 tool and Python as other programs make and hold them.
#include "AcquisitionTestSupport.h"

#include "app/EditorRequests.h"
#include "app/zelmorApp.h"
#include "db/TextEncoding.h"
#include "sps/ReadSPS2D.h"
#include "sps/ReadSPS3D.h"
#include "sps/Registration.h"
#include "sps/SpsImporter.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/HeldDatabase.h"
#include "support/LockWait.h"
#include "support/ScriptedUi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <memory>

using namespace acqtest;

// Named, not anonymous: the test files are compiled in batches.
namespace spsunopened {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Another program holding a database file under an exclusive lock until it is let go.
enum class Harm { CutShort, Locked };

struct UnopenedCase {
    const char* library;
    Harm harm;
};

std::string caseName(const ::testing::TestParamInfo<UnopenedCase>& info) {
    return std::string(std::string(info.param.library).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                           : "sqlite3") +
           (info.param.harm == Harm::CutShort ? "_cutShort" : "_locked");
}

// A main database in UTF-16le, as this program makes it, with line 5 and 3D project 7; the SPS block files
// of both in UTF-8 with rows, as another tool makes them, then cut short or locked.
class SpsUnopened : public support::AppFixtureOn<::testing::TestWithParam<UnopenedCase>> {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
    SpsUnopened() : AppFixtureOn({.appAtSetUp = false, .windows = true}) {}

    QString library() const { return QString::fromLatin1(GetParam().library); }
    QString block2D() const { return m_dir.file(s("2DSPS_00001_01000.db")); }
    QString block3D() const { return m_dir.file(s("3DSPS_00001_00010.db")); }

    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString mainPath = m_dir.file(s("main.db"));
        ASSERT_EQ(
            sqliteTool(mainPath, s("PRAGMA encoding='UTF-16le'; CREATE TABLE made_(a); DROP TABLE made_;")),
            QString());
        {
            auto main = support::createMainDatabase(mainPath, QString(), library());
            for (const char* sql :
                 {"INSERT INTO countries (xid,country) VALUES (1,'Hungary')",
                  "INSERT INTO clients (xid,client,country_id) VALUES (1,'MOL',1)",
                  "INSERT INTO contractors (xid,contractor) VALUES (1,'CGG')",
                  "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')",
                  "INSERT INTO alines (xid,line,country_id,projection_id,numberofrecords) VALUES "
                  "(5,'KEEP',1,1,3)",
                  "INSERT INTO aprojects3D (xid,project) VALUES (7,'P7')"})
                support::execOrFail(*main, s(sql));
        }
        for (const QString& path : {block2D(), block3D()}) {
            ASSERT_EQ(
                sqliteTool(path, s("PRAGMA encoding='UTF-8'; CREATE TABLE made_(a); DROP TABLE made_;")),
                QString());
            support::createSpsDatabase(path, library());
            ASSERT_EQ(
                sqliteTool(path, s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE "
                                   "i<3000) INSERT INTO receivers (aproject_id,id,point_number,easting) "
                                   "SELECT %1,5,i,i*100 FROM n")
                                     .arg(path == block2D() ? s("0") : s("7"))),
                QString());
            ASSERT_EQ(db::FileTextEncoding(path), s("UTF-8"));
        }
        if (GetParam().harm == Harm::CutShort) {
            const int pageSize = sqliteTool(block2D(), s("PRAGMA page_size")).toInt();
            ASSERT_GT(pageSize, 0);
            for (const QString& path : {block2D(), block3D()}) {
                QFile file(path);
                ASSERT_GT(file.size(), 4 * pageSize);
                ASSERT_TRUE(file.resize(2 * pageSize));
            }
        } else {
            for (const QString& path : {block2D(), block3D()}) {
                m_holders.push_back(std::make_unique<support::HeldDatabase>(path, s("EXCLUSIVE")));
                ASSERT_TRUE(m_holders.back()->held()) << path.toStdString();
            }
        }
        m_before2D = digest(block2D());
        m_before3D = digest(block3D());
        for (const char* name : {"N1", "SW"})
            ASSERT_TRUE(copyDemoLine(m_dir.file(s(name))));

        makeApp(library());
        ASSERT_EQ(openSeparated(*m_app, mainPath), 1);
    }

    void TearDown() override {
        m_holders.clear();
        // Whatever was tried, the files are as the other programs left them.
        EXPECT_EQ(digest(block2D()), m_before2D);
        EXPECT_EQ(digest(block3D()), m_before3D);
        m_app.reset();
        AppFixtureOn::TearDown();
    }

    QString main(const QString& sql) { return dump(*m_app->m_mainDb, sql); }

    std::vector<std::unique_ptr<support::HeldDatabase>> m_holders;
    QByteArray m_before2D;
    QByteArray m_before3D;
};

TEST_P(SpsUnopened, TheTwoDImportEndsAsAFailureNamingTheFileAndTheLineNeverCompleted) {
    CReadSPS2D dlg(*m_app);
    dlg.m_spsOnly = 1;
    dlg.m_countryId = s("1");
    dlg.m_countryName = s("Hungary");
    dlg.m_projectionId = s("1");
    dlg.m_projectionName = s("EOV");
    dlg.m_contractorId = s("1");
    dlg.m_contractorName = s("CGG");
    dlg.OnInitDialog();
    m_ui.queueOpenFileNames({m_dir.file(s("N1.R"))});
    dlg.OnSelectFiles();
    ASSERT_TRUE(dlg.processButton()->isEnabled()) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();

    m_ui.expectMessage(s("2DSPS_00001_01000.db"));
    dlg.processButton()->click();
    m_ui.verify();
    ASSERT_EQ(m_ui.messages().size(), 1u) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    const QString told = m_ui.messages().back().text;
    EXPECT_FALSE(told.contains(s("Completed!"))) << told.toStdString();
    EXPECT_TRUE(told.contains(s("N1"))) << told.toStdString();
    EXPECT_NE(dlg.list()->GetCellText(0, sps::SpsImport2D::COL_STATUS), s("OK"));
    EXPECT_EQ(main(s("SELECT count(*) FROM alines WHERE line='N1'")), s("0"));
}

TEST_P(SpsUnopened, TheThreeDImportIsToldWhichFileCouldNotBeOpenedAndShowsNothingItself) {
    QString message;
    EXPECT_EQ(importSwath(*m_app, m_dir.file(s("SW")), s("7"), message),
              sps::CSpsImporter::Outcome::NotOpened);
    EXPECT_TRUE(message.contains(s("3DSPS_00001_00010.db"))) << message.toStdString();
    m_ui.verify();
    EXPECT_TRUE(m_ui.messages().empty()) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(main(s("SELECT count(*) FROM swathes")), s("0"));
}

TEST_P(SpsUnopened, TheThreeDImportWindowStopsWithTheOpenersMessage) {
    ASSERT_TRUE(QDir().mkpath(m_dir.file(s("3d"))));
    ASSERT_TRUE(copyDemoLine(m_dir.file(s("3d/SW")), s("1")));
    CReadSPS3D dlg(*m_app);
    dlg.m_projectName = s("P7");
    dlg.m_aprojectId = s("7");
    dlg.OnInitDialog();
    m_ui.queueOpenFileNames({m_dir.file(s("3d/SW.R1"))});
    dlg.OnSelectFiles();
    QStringList cells;
    for (int c = 0; c < CReadSPS3D::COL_COUNT; ++c)
        cells << dlg.list()->GetCellText(0, c);
    ASSERT_TRUE(dlg.button(CReadSPS3D::IDC_PROCESS)->isEnabled())
        << cells.join(QLatin1Char('|')).toStdString()
        << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();

    m_ui.expectMessage(s("3DSPS_00001_00010.db"));
    dlg.button(CReadSPS3D::IDC_PROCESS)->click();
    m_ui.verify();
    ASSERT_EQ(m_ui.messages().size(), 1u) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_ui.messages().back().text.contains(s("swath 1")))
        << m_ui.messages().back().text.toStdString();
    EXPECT_EQ(dlg.list()->GetCellText(0, CReadSPS3D::COL_STATUS), s("failed"));
    EXPECT_EQ(main(s("SELECT count(*) FROM swathes")), s("0"));
}

TEST_P(SpsUnopened, TheReceiversWindowOfALineWhoseFileCouldNotBeOpenedDoesNotOpen) {
    app::SpsRecordTableFields fields;
    fields.kind = app::SpsRecordTableFields::Kind::PointRecords;
    fields.dimension = s("2D");
    fields.table = s("receivers");
    fields.id = 5;
    fields.lineName = s("KEEP");
    // The opening's own message, naming the file; no modal window is run (the scripted Ui would fail).
    m_ui.expectMessage(s("2DSPS_00001_01000.db"));
    EXPECT_EQ(sps::RunSpsRecordTable(nullptr, fields), platform::IDCANCEL);
    m_ui.verify();
    EXPECT_EQ(m_ui.messages().size(), 1u) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    for (const QString& text : m_ui.messageTexts())
        EXPECT_FALSE(text.contains(s("SELECT count()"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Harms, SpsUnopened,
                         ::testing::Values(UnopenedCase{kCipher, Harm::CutShort},
                                           UnopenedCase{kPlain, Harm::CutShort},
                                           UnopenedCase{kCipher, Harm::Locked},
                                           UnopenedCase{kPlain, Harm::Locked}),
                         caseName);

} // namespace spsunopened
