// Statement's cells on a networked connection read as on a local one: the reply keeps each value as the
// engine's text, NULL apart, and no type is guessed from a text alone.
#include "DbTestSupport.h"

#include "db/Statement.h"
#include "support/DbFixture.h"
#include "support/NetworkedFile.h"

using namespace dbtest;

namespace statementnetwork {

class StatementNetwork : public OnBothLibraries {
protected:
    // Every cell of every row of sql: type, the three readings and whether its text is null.
    static QStringList cells(CSqliteDB& db, const QString& sql, bool withType = true) {
        Statement st(db, sql);
        EXPECT_TRUE(st.ok()) << st.errorText().toStdString();
        QStringList out;
        int rc;
        while ((rc = st.step()) == db::SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c) {
                const int type = st.columnType(c);
                row.append(QStringLiteral("%1:%2/%3/%4/'%5'%6")
                               .arg(withType                  ? type
                                    : type == db::SQLITE_NULL ? 5
                                                              : 0)
                               .arg(st.columnInt64(c))
                               .arg(st.columnInt(c))
                               .arg(st.columnDouble(c), 0, 'g', 17)
                               .arg(st.columnText(c),
                                    st.columnTextView(c).isNull() ? QStringLiteral(" null") : QString()));
            }
            out.append(row.join(QLatin1String(" | ")));
        }
        EXPECT_EQ(rc, db::SQLITE_DONE) << st.errorText().toStdString();
        return out;
    }
};
INSTANTIATE_ON_BOTH_LIBRARIES(StatementNetwork);

TEST_P(StatementNetwork, CellsReadAsOnALocalFile) {
    const QString path = m_dir.file(QStringLiteral("cells.db"));
    // Filled by the sqlite3 tool: an INT, a TEXT, a REAL and an untyped column.
    ASSERT_EQ(support::sqlite3Tool(
                  path, QStringLiteral("CREATE TABLE cells (n INT, t TEXT, r REAL, u);"
                                       "INSERT INTO cells VALUES (7, 'KL', 1.5, 7);"
                                       "INSERT INTO cells VALUES ('007', '007', '007', '007');"
                                       "INSERT INTO cells VALUES ('nan', 'nan', 'nan', 'nan');"
                                       "INSERT INTO cells VALUES ('', '', '', '');"
                                       "INSERT INTO cells VALUES (NULL, NULL, NULL, NULL);"
                                       "INSERT INTO cells VALUES (12.5, 12.5, -3e2, 12.5);"
                                       "INSERT INTO cells VALUES (-9223372036854775808, ' 12', 0.1, '12abc');"
                                       "INSERT INTO cells VALUES (1e300, '1e3', 1e-300, '-0.5x');"
                                       "INSERT INTO cells VALUES (9223372036854775807, 'Inf', 2, 'KL ');")),
              QString());
    const QString inOrder = QStringLiteral("SELECT n, t, r, u, n+0, t||'' FROM cells ORDER BY rowid");
    // A first row of NULLs tells no column's type.
    const QString nullsFirst = QStringLiteral("SELECT n, t, r, u FROM cells ORDER BY n IS NOT NULL, rowid");
    QStringList local, localNullsFirst;
    {
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(path, QString()), 0) << db.m_errorText.toStdString();
        local = cells(db, inOrder);
        localNullsFirst = cells(db, nullsFirst, false);
    }
    ASSERT_EQ(local.size(), 9);
    // The texts stay texts and the empty one is no NULL.
    EXPECT_EQ(local[1].section(QLatin1String(" | "), 1, 1), QStringLiteral("3:7/7/7/'007'"));
    EXPECT_EQ(local[2].section(QLatin1String(" | "), 1, 1), QStringLiteral("3:0/0/0/'nan'"));
    EXPECT_EQ(local[3].section(QLatin1String(" | "), 1, 1), QStringLiteral("3:0/0/0/''"));
    EXPECT_EQ(local[4].section(QLatin1String(" | "), 1, 1), QStringLiteral("5:0/0/0/'' null"));

    support::NetworkedFile remote(path, library());
    ASSERT_TRUE(remote.connected()) << remote.errorText();
    EXPECT_EQ(cells(remote.db(), inOrder), local);
    EXPECT_EQ(cells(remote.db(), nullsFirst, false), localNullsFirst);
    EXPECT_EQ(remote.queries(), 2);

    // Without a first row to go by, a number comes as the text it travelled as.
    Statement st(remote.db(), nullsFirst);
    ASSERT_EQ(st.step(), db::SQLITE_ROW);
    EXPECT_EQ(st.columnType(0), db::SQLITE_NULL);
    ASSERT_EQ(st.step(), db::SQLITE_ROW);
    EXPECT_EQ(st.columnType(0), db::SQLITE_TEXT);
    EXPECT_EQ(st.columnInt64(0), 7);
    EXPECT_EQ(st.columnTextView(0), u"7");
}

} // namespace statementnetwork
