// The ids other tables keep of reference rows and lines: a new row's id above all of them.
#include "DbTestSupport.h"

#include "db/ReferenceIds.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "support/LockWait.h"

using namespace dbtest;

namespace {

class ReferenceIds : public OnBothLibraries {
protected:
    // Other programs' locks are held here on purpose: a write meets them at once, without the program's wait.
    const support::LockWait m_quick{0};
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

// Every column of the layout that holds ids of another table's rows is known to the id helper: a column
// named "..._id" is either among the references of the table it names, or one of the few that hold no row
// id at all. A new column of either kind fails here until it is placed.
TEST(ReferenceIdsLayout, EveryReferringColumnOfTheLayoutIsCovered) {
    // Columns that end in "_id" but hold no id of a stored row.
    const QStringList noRow = {
        QStringLiteral("clients.clienttype_id"),  // no table of client types exists
        QStringLiteral("avsp.type_id"),           // the index of the offset type in its fixed list
        QStringLiteral("avsp.source_id"),         // the index of the source in its fixed list
        QStringLiteral("borders.interval_id"),    // the number of a closed piece of the border
        QStringLiteral("rivers.interval_id"),     // the river's number in its file
        QStringLiteral("rivers.river_id")};       // the point's serial number in its river
    QStringList covered;
    for (const SchemaTable& table : schema::MainSchema())
        for (const db::IdReference& r : db::ReferencesTo(table.tableName())) {
            const QString name = r.table + QLatin1Char('.') + r.column;
            EXPECT_FALSE(covered.contains(name)) << name.toStdString() << " refers to two tables";
            covered << name;
            const SchemaTable* referring = schema::findMainTable(r.table);
            ASSERT_NE(referring, nullptr) << name.toStdString();
            bool found = false;
            for (int c = 0; c < referring->count; ++c)
                found = found || referring->columnName(c) == r.column;
            EXPECT_TRUE(found) << name.toStdString() << " is no column of the layout";
        }
    int referring = 0;
    for (const SchemaTable& table : schema::MainSchema())
        for (int c = 0; c < table.count; ++c) {
            const QString column = table.columnName(c);
            if (!column.endsWith(QStringLiteral("_id"))) continue;
            const QString name = table.tableName() + QLatin1Char('.') + column;
            if (noRow.contains(name)) {
                EXPECT_FALSE(covered.contains(name)) << name.toStdString();
                continue;
            }
            ++referring;
            EXPECT_TRUE(covered.contains(name)) << name.toStdString() << " is not among the references";
        }
    EXPECT_EQ(referring, int(covered.size()));
    // The ones a deleted uphole, VSP, well, permit, project or swath leaves behind.
    for (const char* name : {"uphole_layers.uphole_id", "vspcoords.vsp_id", "ppLinkVSP.avsp_id", "avsp.well_id",
                             "permits_coords.permit_id", "lines.project_id", "link3Dpps.swath_id"})
        EXPECT_TRUE(covered.contains(QString::fromLatin1(name))) << name;
}

TEST_P(ReferenceIds, EveryReferringColumnKeepsItsIdFromANewRow) {
    for (const SchemaTable& layout : schema::MainSchema()) {
        const QString table = layout.tableName();
        if (db::ReferencesTo(table).empty()) continue;
        SCOPED_TRACE(table.toStdString());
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
    EXPECT_EQ(refused.message(),
              QStringLiteral("BEGIN IMMEDIATE\nAnother program is holding %1.\ndatabase is locked").arg(m_db->m_fileName));
    exec(*other, QStringLiteral("ROLLBACK"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM clients")), QStringLiteral("0"));
}

} // namespace
