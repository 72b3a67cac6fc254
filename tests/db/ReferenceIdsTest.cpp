// The ids other tables keep of reference rows and lines: a new row's id above all of them.
#include "DbTestSupport.h"

#include "db/ReferenceIds.h"
#include "db/Schema.h"
#include "db/Statement.h"

using namespace dbtest;

namespace {

class ReferenceIds : public OnBothLibraries {
protected:
    void SetUp() override { makeFile(QStringLiteral("ref.db")); }
    void makeFile(const QString& name) {
        m_db = open(name);
        QString message;
        ASSERT_EQ(schema::CheckSchema(*m_db, schema::MainSchema(), message), 1) << message.toStdString();
    }
    QString scalar(const QString& sql) {
        CSqliteDBRecordSet rs;
        EXPECT_EQ(rs.Query(sql, *m_db), 0) << rs.m_errorText.toStdString();
        return rs.GetItem(0);
    }
    std::unique_ptr<CSqliteDB> m_db;
};
INSTANTIATE_ON_BOTH_LIBRARIES(ReferenceIds);

TEST_P(ReferenceIds, EveryReferringColumnKeepsItsIdFromANewRow) {
    const char* const tables[] = {"countries",   "clients",     "processors",      "projections",
                                  "contractors", "instruments", "processingtypes", "lines"};
    for (const char* name : tables) {
        const QString table = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        makeFile(table + QStringLiteral(".db"));
        exec(*m_db, QStringLiteral("INSERT INTO %1 (rowid) VALUES (3)").arg(table));
        ASSERT_FALSE(db::ReferencesTo(table).empty());
        EXPECT_EQ(db::IdAboveReferences(*m_db, table).value(), 4) << "the table's own ids";
        std::int64_t referred = 10;
        for (const db::IdReference& r : db::ReferencesTo(table)) {
            SCOPED_TRACE((r.table + QLatin1Char('.') + r.column).toStdString());
            ++referred;
            exec(*m_db,
                 QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(r.table, r.column).arg(referred));
            const platform::Result<std::int64_t> above = db::IdAboveReferences(*m_db, table);
            ASSERT_TRUE(above) << above.message().toStdString();
            EXPECT_EQ(above.value(), referred + 1);
            EXPECT_EQ(db::CountReferences(*m_db, table, referred).value(), 1);
        }
        // A text in an id column refers to no row.
        exec(*m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES ('x99')")
                        .arg(db::ReferencesTo(table).front().table, db::ReferencesTo(table).front().column));
        const platform::Result<std::int64_t> inserted = db::InsertAboveReferences(*m_db, table, {}, {});
        ASSERT_TRUE(inserted) << inserted.message().toStdString();
        EXPECT_EQ(inserted.value(), referred + 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(table)),
                  QString::number(referred + 1));
    }
}

TEST_P(ReferenceIds, AnInsertRefusedByAnotherProgramStoresNothingAndShowsItsValues) {
    auto other = open(QStringLiteral("ref.db"));
    exec(*other, QStringLiteral("BEGIN IMMEDIATE"));
    const platform::Result<std::int64_t> refused = db::InsertAboveReferences(
        *m_db, QStringLiteral("clients"), {QStringLiteral("client")}, {QStringLiteral("Shell")});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), QStringLiteral("BEGIN IMMEDIATE\ndatabase is locked"));
    exec(*other, QStringLiteral("ROLLBACK"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM clients")), QStringLiteral("0"));
}

} // namespace
