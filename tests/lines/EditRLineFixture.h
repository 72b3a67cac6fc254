/*
 * Builds the database that the regional line tests share, on top of the rows the base fixture
 * stores. SetUp() adds the lines and their links and then loads the lookup caches; open() creates
 * an editor and fills it without running it modally; coordinates() stores CDP points for a line.
 * Points have to be stored before open() for the editor to take its figures from them.
 */
#pragma once

#include "EditLineFixture.h"
#include "lines/EditRLine.h"

#include <array>
#include <initializer_list>
#include <memory>

namespace linestest {

// A regional project Region (3, "2R") with the regional line R (10, type 5) made of L1 and L4; L5 of the
// project has no processing type, L6 is another regional line, L7 is a component of another regional line.
class EditRLineTest : public linestest::EditLineTest {
protected:
    void SetUp() override {
        linestest::EditLineTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO processingtypes (xid,processingtype) VALUES (3,'component'),(5,'regional line')"));
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber1,projecttype_id,country_id) VALUES "
            "(3,'Region','2R',1,1)"));
        exec(QStringLiteral("UPDATE lines SET project_id=3 WHERE rowid=1"));
        exec(QStringLiteral(
            "INSERT INTO lines (xid,line,project_id,processingtype_id,client_id,country_id,processor_id,year,"
            "cdpgap,firstcdp,lastcdp,comment,projection_id) VALUES "
            "(4,'L4',3,1,2,1,1,2015,NULL,NULL,NULL,'four',1),(5,'L5',3,NULL,1,1,1,2014,NULL,NULL,NULL,NULL,1)"
            ","
            "(6,'R2',3,5,1,1,1,2014,NULL,NULL,NULL,NULL,1),(7,'L7',3,2,1,1,1,2013,NULL,NULL,NULL,NULL,1),"
            "(10,'R',3,5,1,1,1,2020,9.5,1,9,'regional',4),(11,'R',NULL,5,1,1,1,2021,NULL,NULL,NULL,NULL,1)"));
        exec(QStringLiteral("INSERT INTO rlLink2D (rline_id,line_id) VALUES (10,1),(10,4),(6,7)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS dummy (x)"));
        // Loaded after the inserts, so that the caches can take in the rows added above.
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }
    // The members stand for what a calling window hands over, so they are set before
    // OnInitDialog() fills the controls. The length text is a marker: a test that still finds it
    // knows that no length was computed.
    std::unique_ptr<CEditRLine> open(const QString& rowid) {
        auto dlg = std::make_unique<CEditRLine>(app());
        dlg->m_rowid = rowid;
        dlg->m_country = QStringLiteral("Hungary");
        dlg->m_client = QStringLiteral("MOL");
        dlg->m_projection = QStringLiteral("EOV");
        dlg->m_projectionId = QStringLiteral("1");
        dlg->m_cdpLength = QStringLiteral("caller's");
        dlg->OnInitDialog();
        return dlg;
    }
    // Eastings and northings are whole hundredths: 2500 stored here is shown as 25.00.
    void coordinates(int line, std::initializer_list<std::array<long long, 3>> rows) {
        for (const auto& r : rows)
            support::insertRow(
                db(),
                QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)"),
                {std::int64_t(line), std::int64_t(r[0]), std::int64_t(r[1]), std::int64_t(r[2])});
    }
};

} // namespace linestest
