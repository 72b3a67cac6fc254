/*
 * Fills the database in passes inside one transaction. Rows that others point to come first and
 * their rowids are kept in the member lists; then the reference columns of those rows are filled
 * from the lists, and last come the tables that only refer. Rowid gaps and references are drawn
 * from one generator, so the order of the calls is part of the result: adding, removing or moving
 * one changes everything drawn after it.
 */
#pragma once

#include "support/DbFixture.h"

#include <QStringList>

#include <random>

namespace maintenancetest {

// Fills a main database from a seed with reference rows at scattered rowids and referencing rows whose
// references are valid, missing, 0, negative, NULL, '', ' 5', '5.0', 'abc' or hold an apostrophe; the same
// seed always gives the same file.
class RandomFixture {
public:
    // The generator moves on with each draw, so a second fill() on the same object gives other
    // data; repeating a database needs a new object with the same seed.
    explicit RandomFixture(unsigned seed) : m_random(seed) {}

    // Expects the reference tables to be empty, because the rowids handed out start again between
    // 1 and 3 on each call.
    void fill(CSqliteDB& db) {
        Transaction transaction(db);
        // Each list must hold at least one rowid before reference() draws from it, so these calls
        // come before all fillColumns() and plainRows() calls.
        m_countries = referenceRows(db, "countries", "country", 5);
        m_processors = referenceRows(db, "processors", "processor", 4);
        m_clients = referenceRows(db, "clients", "client", 4);
        m_contractors = referenceRows(db, "contractors", "contractor", 3);
        m_projections = referenceRows(db, "projections", "projection", 4);
        m_processingTypes = referenceRows(db, "processingtypes", "processingtype", 3);
        m_projectTypes = referenceRows(db, "projecttypes", "projecttype", 2);
        m_projects = referenceRows(db, "projects", "project", 10);
        m_alines = referenceRows(db, "alines", "line", 6);
        m_aprojects = referenceRows(db, "aprojects3D", "project", 4);
        m_wells = referenceRows(db, "wells", "well", 5);
        m_lines = referenceRows(db, "lines", "line", 14);
        m_swathes = referenceRows(db, "swathes", "swath", 8);
        m_avsp = referenceRows(db, "avsp", "vsp_name", 5);
        // The returned rowids are dropped because no column filled below refers to this table.
        referenceRows(db, "grids3d", "teruletnev", 5);

        // The references of the rows made above.
        fillColumns(db, "projects",
                    {{"client_id", &m_clients},
                     {"processor_id", &m_processors},
                     {"country_id", &m_countries},
                     {"projection_id", &m_projections},
                     {"projecttype_id", &m_projectTypes}});
        // Each row gets its own draw for each column, here 14 rows times 7 columns, or 98 updates.
        fillColumns(db, "lines",
                    {{"project_id", &m_projects},
                     {"country_id", &m_countries},
                     {"processor_id", &m_processors},
                     {"projection_id", &m_projections},
                     {"aline_id", &m_alines},
                     {"client_id", &m_clients},
                     {"processingtype_id", &m_processingTypes}});
        fillColumns(db, "alines",
                    {{"country_id", &m_countries},
                     {"projection_id", &m_projections},
                     {"contractor_id", &m_contractors}});
        fillColumns(db, "aprojects3D",
                    {{"country_id", &m_countries},
                     {"contractor_id", &m_contractors},
                     {"projection_id", &m_projections}});
        fillColumns(db, "avsp",
                    {{"contractor_id", &m_contractors}, {"country_id", &m_countries}, {"well_id", &m_wells}});
        fillColumns(db, "wells", {{"projection_id", &m_projections}, {"country_id", &m_countries}});
        fillColumns(db, "grids3d", {{"project_id", &m_projects}, {"projection_id", &m_projections}});
        fillColumns(db, "swathes", {{"aproject_id", &m_aprojects}});
        // Clients and projections are referred to and refer themselves; filling references only
        // after all rows exist lets any table point to any other.
        fillColumns(db, "clients", {{"country_id", &m_countries}});
        fillColumns(db, "projections", {{"country_id", &m_countries}});

        // Tables of rows that only refer.
        plainRows(db, "poligons3d", {{"project_id", &m_projects}}, 10);
        plainRows(db, "contoures2D", {{"project_id", &m_projects}}, 10);
        plainRows(db, "cdpcoords", {{"line_id", &m_lines}}, 40);
        plainRows(db, "ppLink", {{"project_id", &m_projects}, {"processor_id", &m_processors}}, 10);
        plainRows(db, "link3Dpps", {{"project_id", &m_projects}, {"swath_id", &m_swathes}}, 10);
        plainRows(db, "ppLinkVSP", {{"project_id", &m_projects}, {"avsp_id", &m_avsp}}, 8);
        // Both columns draw from the same list independently, so a row can link a line to itself.
        plainRows(db, "rlLink2D", {{"rline_id", &m_lines}, {"line_id", &m_lines}}, 10);
        plainRows(db, "upholes", {{"country_id", &m_countries}, {"projection_id", &m_projections}}, 3);
        plainRows(db, "borders", {{"projection_id", &m_projections}}, 3);
        plainRows(db, "rivers", {{"projection_id", &m_projections}}, 2);
        if (transaction.commit() != 0) ADD_FAILURE() << "cannot fill the random database";
    }

private:
    using Ids = std::vector<std::int64_t>;
    // Holds only a pointer to one of the member lists, which outlive the call that uses it.
    struct Reference {
        const char* column;
        const Ids* ids;
    };

    // Gives 0 to n - 1. n must be at least 1, since the distribution needs an upper bound that is
    // not below its lower one.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // Rows at scattered rowids with a name; the rowids are returned.
    Ids referenceRows(CSqliteDB& db, const char* table, const char* nameColumn, int count) {
        Ids ids;
        std::int64_t id = 0;
        for (int k = 0; k < count; ++k) {
            // Steps of 1 to 3 leave holes but keep the rowids ascending: draws of 0, 2 and 1 give
            // 1, 4 and 6. reference() relies on the last one being the largest.
            id += 1 + pick(3);
            ids.push_back(id);
            support::insertRow(db,
                               QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (?, ?)")
                                   .arg(QString::fromLatin1(table), QString::fromLatin1(nameColumn)),
                               {id, QStringLiteral("%1 %2").arg(QString::fromLatin1(table)).arg(id)});
        }
        return ids;
    }

    // A reference as stored: mostly valid, otherwise one of the awkward forms.
    db::SqlValue reference(const Ids& ids) {
        // Four of the 14 outcomes give an existing rowid as a number and one gives it as text; the
        // other nine are awkward forms, each with the same chance. Some cases draw again, so the
        // number of draws per reference varies.
        switch (pick(14)) {
        case 0:
            return nullptr;
        case 1:
            return QString();
        case 2:
            return QStringLiteral(" 5");
        case 3:
            return QStringLiteral("5.0");
        case 4:
            return QStringLiteral("abc");
        case 5:
            return std::int64_t(0);
        case 6:
            return std::int64_t(-1 - pick(3));
        case 7:
            // Beyond the largest rowid, so surely missing: with a last rowid of 12 this gives 13
            // to 15.
            return std::int64_t(ids.back() + 1 + pick(3));
        case 8:
            // The apostrophe would end a quoted SQL literal early if the value were pasted into a
            // statement unescaped.
            return QStringLiteral("O'x");
        case 9:
            // Points to an existing row, but is handed over as text; SQLite's column affinity
            // decides whether it is stored as a number.
            return QString::number(ids[size_t(pick(int(ids.size())))]);
        default:
            return ids[size_t(pick(int(ids.size())))];
        }
    }

    // Overwrites the named columns in all rows of the table. insertRow() serves here to run an
    // UPDATE with bound values.
    void fillColumns(CSqliteDB& db, const char* table, std::initializer_list<Reference> references) {
        Statement rowids(db, QStringLiteral("SELECT rowid FROM %1").arg(QString::fromLatin1(table)));
        // The rowids are read to the end before the first UPDATE, so the query does not run over
        // rows that are being changed.
        Ids all;
        while (rowids.step() == db::SQLITE_ROW)
            all.push_back(rowids.columnInt64(0));
        for (std::int64_t rowid : all)
            for (const Reference& r : references)
                support::insertRow(db,
                                   QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                       .arg(QString::fromLatin1(table), QString::fromLatin1(r.column)),
                                   {reference(*r.ids), rowid});
    }

    // Inserts count rows that hold nothing but references and leaves the rowids to SQLite.
    void plainRows(CSqliteDB& db, const char* table, std::initializer_list<Reference> references, int count) {
        QStringList columns, marks;
        for (const Reference& r : references) {
            columns.append(QString::fromLatin1(r.column));
            marks.append(QStringLiteral("?"));
        }
        // One mark per column, in the same order as the values bound below; ppLink gives "INSERT
        // INTO ppLink (project_id,processor_id) VALUES (?,?)".
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(QString::fromLatin1(table), columns.join(QLatin1Char(',')),
                                     marks.join(QLatin1Char(',')));
        for (int k = 0; k < count; ++k) {
            std::vector<db::SqlValue> values;
            for (const Reference& r : references)
                values.push_back(reference(*r.ids));
            Statement statement(db, sql);
            statement.bindAll(values);
            // A refused row is reported with its SQL and the loop goes on, so one run shows all
            // failing rows.
            if (statement.exec() != 0)
                ADD_FAILURE() << sql.toStdString() << ": " << statement.errorText().toStdString();
        }
    }

    std::mt19937 m_random;
    Ids m_countries, m_processors, m_clients, m_contractors, m_projections, m_processingTypes, m_projectTypes,
        m_projects, m_alines, m_aprojects, m_wells, m_lines, m_swathes, m_avsp;
};

} // namespace maintenancetest
