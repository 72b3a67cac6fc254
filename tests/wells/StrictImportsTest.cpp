// Every text import of coordinates reads its numbers strictly: one table over the readers of the wells,
// upholes, permits, VSP offset points, rivers and borders, each case read back with the sqlite3 tool.
#include "wells/PermitWrite.h"
#include "wells/VspCoords.h"
#include "wells/WellsImport.h"

#include "WellsTestSupport.h"
#include "platform/Progress.h"
#include "platform/TextCodec.h"
#include "reference/GeoFiles.h"
#include "support/SqliteTool.h"

#include <functional>

using namespace wellstest;

namespace {

class StrictImports : public WellsAppTest {
protected:
    void seed() override {
        exec(QStringLiteral("INSERT INTO avsp (xid,vsp_name,country_id,well_id) VALUES (1,'V-1',1,'')"));
        // Two offset points are stored beforehand so that a refused VSP file has something to
        // leave alone and an accepted one has something to replace; they belong to the avsp row
        // with xid 1.
        exec(QStringLiteral("INSERT INTO vspcoords (vsp_id,easting,northing) VALUES "
                            "(1,65000100,24000100),(1,65000200,24000200)"));
    }

    // The file is written although the imports below get its bytes directly; the path they are
    // given is the one their refusals begin with.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The sqlite3 tool opens the database file on its own, so it shows what has been committed,
    // not what the program's connection still holds open.
    QString tool(const char* sql) {
        return support::sqlite3Tool(app().m_seismicDatabase, QString::fromLatin1(sql));
    }

    // A three-column import of wells or upholes as the dialog runs it: read, compare, write the rows.
    QString threeColumns(wells::ImportMode mode, const QString& path, const QByteArray& bytes,
                         QString& header) {
        // 100 is the factor from the file's units to the stored whole numbers: 650123.46 becomes
        // 65012346.
        const wells::ThreeColumnRead read = wells::ReadThreeColumns(platform::decodeText(bytes), 100, path);
        // The header is handed out before the refusal is looked at, so the caller has it on both
        // ways out.
        header = read.header;
        if (!read.refusal.isEmpty()) return read.refusal;
        std::vector<wells::ComparedRow> rows(read.rows.size());
        QString error;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(
                wells::CompareRow(db(), mode, QStringLiteral("1"), read.rows[i], 100, rows[i], error));
        const wells::ImportWrite written =
            wells::WriteComparedRows(db(), mode, QStringLiteral("1"), QStringLiteral("1"), rows);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // returns a QString.
        EXPECT_TRUE(written.ok) << written.error.toStdString();
        return QString();
    }
};

// One import under test, reduced to what differs between the six: file layout, line numbers, call
// and queries.
struct Reader {
    const char* name;
    // The file of one point at easting e and northing n, and the header line of its layout.
    std::function<QByteArray(const QByteArray& e, const QByteArray& n)> file;
    QByteArray header;
    // The line numbers of the easting and northing of that point in the file.
    int eastingLine;
    // The same as eastingLine where the point stands on one line; a border file gives each value
    // its own line after a code line, which makes them 2 and 4.
    int northingLine;
    // Runs the import: the refusal, or empty once stored; header gets the line passed over as a header.
    std::function<QString(const QString& path, const QByteArray& bytes, QString& header)> run;
    // The stored point, and the whole table that a refused file leaves as it was.
    const char* stored;
    // Read before and after a refused file; whole rows are compared, so a changed column or an
    // added row shows as well as a lost one.
    const char* table;
    // A header line refuses the file instead of being passed over.
    bool headerRefused = false;
};

TEST_P(StrictImports, EveryReaderStoresTheFileExactlyOrRefusesIt) {
    platform::NullProgress progress;
    const Reader readers[] = {
        {"wells", [](const QByteArray& e, const QByteArray& n) { return "W-1;" + e + ";" + n + "\r\n"; },
         "Well;Easting;Northing\r\n", 1, 1,
         [this](const QString& path, const QByteArray& bytes, QString& header) {
             return threeColumns(wells::ImportMode::Wells, path, bytes, header);
         },
         "SELECT easting, northing FROM wells", "SELECT * FROM wells"},
        {"upholes", [](const QByteArray& e, const QByteArray& n) { return "U-1 " + e + "\t" + n + "\n"; },
         "Uphole Easting Northing\n", 1, 1,
         [this](const QString& path, const QByteArray& bytes, QString& header) {
             return threeColumns(wells::ImportMode::Upholes, path, bytes, header);
         },
         "SELECT easting, northing FROM upholes", "SELECT * FROM upholes"},
        {"permits", [](const QByteArray& e, const QByteArray& n) { return "P-1 " + e + " " + n + "\n"; },
         "Permit Easting Northing\n", 1, 1,
         [this](const QString& path, const QByteArray& bytes, QString& header) {
             // One entry with one point comes out of this file. The stored point is read back with
             // LIMIT 1, so the case does not depend on how many points WritePermit stores for the
             // outline.
             std::vector<wells::PermitEntry> entries;
             QString message;
             if (!wells::ReadPermitText(platform::decodeText(bytes), 100, path, entries, message, header))
                 return message;
             for (const wells::PermitEntry& entry : entries)
                 EXPECT_TRUE(wells::WritePermit(db(), QString(), entry.name, QStringLiteral("1"),
                                                QStringLiteral("1"), entry.points)
                                 .ok);
             return QString();
         },
         "SELECT easting, northing FROM permits_coords LIMIT 1", "SELECT * FROM permits_coords"},
        {"VSP points", [](const QByteArray& e, const QByteArray& n) { return "1 " + e + " " + n + "\n"; },
         "SP Easting Northing\n", 1, 1,
         [this](const QString& path, const QByteArray& bytes, QString& header) {
             const wells::VspCoordinatesRead read =
                 wells::ReadVspCoordinates(platform::decodeText(bytes), 100, path);
             header = read.header;
             if (!read.refusal.isEmpty()) return read.refusal;
             // The seeded points must be gone afterwards: the query below has no LIMIT and is
             // compared with one point.
             EXPECT_TRUE(wells::ReplaceOffsetPoints(db(), QStringLiteral("1"), read.points).ok);
             return QString();
         },
         "SELECT easting, northing FROM vspcoords", "SELECT * FROM vspcoords"},
        {"rivers", [](const QByteArray& e, const QByteArray& n) { return "1 1 " + e + " " + n + "\r\n"; },
         "River Point Easting Northing\r\n", 1, 1,
         [this, &progress](const QString& path, const QByteArray& bytes, QString& header) {
             const reference::ImportResult result =
                 reference::ImportRivers(db(), bytes, 1, 100, progress, path);
             header = result.header;
             return result.status == reference::ImportResult::Imported ? QString() : result.message;
         },
         "SELECT easting, northing FROM rivers", "SELECT * FROM rivers"},
        {"borders",
         [](const QByteArray& e, const QByteArray& n) { return "10\n" + e + "\n20\n" + n + "\n0\nSEQEND\n"; },
         "Easting Northing\n", 2, 4,
         [this, &progress](const QString& path, const QByteArray& bytes, QString&) {
             // The header argument stays unnamed and untouched: a border file with a header line
             // is refused, so there is none to hand out.
             const reference::ImportResult result = reference::ImportBorder(
                 db(), platform::splitLines(platform::decodeText(bytes)), 1, 100, progress, path);
             return result.status == reference::ImportResult::Imported ? QString() : result.message;
         },
         "SELECT easting, northing FROM borders LIMIT 1", "SELECT * FROM borders", true},
    };
    // Worked values: 6.5012375E+05 is 650123.75 and is stored as 65012375; 650123.465 gives
    // 65012346.5 and is rounded to 65012347; -0.01 is stored as -1, so a negative value is kept.
    // 650123,46 must not be read as 650123 with the rest dropped.
    const struct {
        const char* name;
        QByteArray easting;
        QByteArray northing;
        bool header;
        // The stored point, or the field the refusal names (on the easting's or the northing's line).
        const char* stored;
        // Null exactly where stored is set, which is how the loop tells an expected refusal from
        // an expected import.
        const char* refused;
        bool northingRefused;
    } cases[] = {
        {"a decimal comma", "650123,46", "250456.78", false, nullptr, "'650123,46' is not a number", false},
        {"a word", "650123.46", "north", false, nullptr, "'north' is not a number", true},
        {"an exponent", "6.5012375E+05", "2.5045678e5", false, "65012375|25045678", nullptr, false},
        {"a header row", "650123.46", "250456.78", true, "65012346|25045678", nullptr, false},
        {"the centimetre", "650123.465", "-0.01", false, "65012347|-1", nullptr, false},
    };
    for (const Reader& reader : readers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + ", " + c.name);
            const QString before = tool(reader.table);
            QByteArray bytes = reader.file(c.easting, c.northing);
            if (c.header) bytes.prepend(reader.header);
            const QString path = writeFile(
                QStringLiteral("%1 %2.txt").arg(QLatin1String(reader.name), QLatin1String(c.name)), bytes);
            QString header;
            const QString refusal = reader.run(path, bytes, header);
            // Tested first: the header case has a stored point and no refused field, so borders
            // would otherwise fall into the branch that expects an import.
            if (c.header && reader.headerRefused) {
                EXPECT_TRUE(refusal.startsWith(path + QStringLiteral("\n1. line:\n")))
                    << refusal.toStdString();
                EXPECT_EQ(tool(reader.table), before);
            } else if (c.refused) {
                const int line = c.northingRefused ? reader.northingLine : reader.eastingLine;
                EXPECT_TRUE(refusal.startsWith(path + QStringLiteral("\n%1. line:\n").arg(line)))
                    << refusal.toStdString();
                EXPECT_TRUE(refusal.endsWith(QLatin1String(c.refused))) << refusal.toStdString();
                EXPECT_EQ(tool(reader.table), before);
            } else {
                EXPECT_EQ(refusal, QString());
                EXPECT_EQ(tool(reader.stored), QString::fromLatin1(c.stored));
                // Passing over a header must be reported with the line itself, without its line
                // end; a file with none must report nothing.
                EXPECT_EQ(header, c.header ? QString::fromLatin1(reader.header).trimmed() : QString());
            }
            // The stored queries expect a single row, so what an accepted file left must go before
            // the next case. avsp is not cleared, as the offset points refer to its row.
            for (const char* table : {"wells", "upholes", "permits", "permits_coords", "rivers", "borders"})
                exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            exec(QStringLiteral(
                "DELETE FROM vspcoords; INSERT INTO vspcoords (vsp_id,easting,northing) VALUES "
                "(1,65000100,24000100),(1,65000200,24000200)"));
        }
    }
}

} // namespace

INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(StrictImports);
