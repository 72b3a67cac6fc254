// "Update year from text file" finds the same lines by name on the loopback server as on a local file.
#include "LinesTestSupport.h"

#include "lines/LinesBulkUpdate.h"
#include "support/NetworkedFile.h"
#include "support/ScriptedUi.h"

// Named, not anonymous: the test files are compiled in batches.
namespace linesnetwork {

// The parameter is the file name of the SQLite library, used for the local connection and for the
// networked one alike.
class LinesNetwork : public ::testing::TestWithParam<const char*> {
protected:
    QString library() const { return QString::fromLatin1(GetParam()); }
    // A main database whose lines the sqlite3 tool wrote: names that look like numbers or like nothing.
    QString mainFile(const char* name) {
        // The result of createMainDatabase is not kept, as the rows are then written by the
        // separate sqlite3 tool, not through a connection of this test.
        const QString path = m_dir.file(QString::fromLatin1(name));
        support::createMainDatabase(path, QString(), library());
        EXPECT_EQ(
            support::sqlite3Tool(path, QStringLiteral("INSERT INTO lines (xid,line,country_id,year) VALUES "
                                                      "(1,'A',1,1990),(2,'007',1,1991),(3,'',1,NULL),"
                                                      "(4,'nan',1,1993),(5,'7',1,1994),(6,'007',1,1995),"
                                                      "(7,'A',2,1996)")),
            QString());
        return path;
    }
    support::TempDir m_dir;
};

// Flattens a result into one text, so that the local and the remote run can be compared in a
// single step, including the order of the changes and any failure message.
QString outcome(const platform::Result<lines::YearUpdate>& r) {
    if (!r) return QStringLiteral("failed: ") + r.message();
    QStringList changed;
    for (const auto& [rowid, year] : r->changed)
        changed.append(rowid + QLatin1Char('=') + year);
    return QStringLiteral("%1 updated; not found: %2; %3")
        .arg(r->updated)
        .arg(r->notFound.join(QLatin1Char(',')), changed.join(QLatin1Char(' ')));
}

TEST_P(LinesNetwork, YearsGoToTheSameLines) {
    // '007' and 'A' are each stored twice, and the first row takes the year: 2, not 6, and 1, not
    // 7. Names compare as text, so "7.0" is not found although '7' exists, which leaves 4 updates
    // out of 5 entries.
    lines::YearFile file;
    file.entries = {{QStringLiteral("007"), QStringLiteral("2001")},
                    {QStringLiteral("nan"), QStringLiteral("2002")},
                    {QStringLiteral("A"), QStringLiteral("2003")},
                    {QStringLiteral("7.0"), QStringLiteral("2004")},
                    {QStringLiteral("7"), QStringLiteral("2005")}};
    const QString contents = QStringLiteral("SELECT xid,line,year FROM lines ORDER BY xid");
    const QString localPath = mainFile("local.db");
    const QString remotePath = mainFile("remote.db");
    support::RecordingProgress progress;
    QString local;
    {
        // The inner block closes this connection before the sqlite3 tool reads the file at the
        // end.
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(localPath, QString()), 0) << db.m_errorText.toStdString();
        local = outcome(lines::updateYears(db, file, progress));
    }
    EXPECT_EQ(local, QStringLiteral("4 updated; not found: 7.0; 2=2001 4=2002 1=2003 5=2005"));
    support::RecordingProgress remoteProgress;
    {
        support::NetworkedFile remote(remotePath, library());
        ASSERT_TRUE(remote.connected()) << remote.errorText();
        EXPECT_EQ(outcome(lines::updateYears(remote.db(), file, remoteProgress)), local);
    }
    // Comparing the whole tables also shows that the rows not named in the result, such as the
    // second '007', stayed the same on both sides.
    EXPECT_EQ(support::sqlite3Tool(remotePath, contents), support::sqlite3Tool(localPath, contents));
}
INSTANTIATE_ON_BOTH_LIBRARIES(LinesNetwork);

} // namespace linesnetwork
