/*
 * Plants a fixed set of valid rows and broken references in a main database whose tables already
 * exist, by running literal INSERT statements from top to bottom. Most ids are written out, so
 * that tests can name a row, a missing parent or a count in their expected reports. Link rows
 * carry no id of their own and are known by their values or by the rowid they get on insertion.
 * Changing, adding or moving a row can therefore change what the tests expect.
 */
#pragma once

#include "support/DbFixture.h"

namespace maintenancetest {

// A main database with one planted fault or more in every checked table: references stored as 5, '5',
// 0, '', NULL, negative, missing, with an apostrophe or as "0 OR 1=1"; two rows of one missing value;
// link rows with both ends missing; a country used only by upholes and a processor nothing uses.
inline void seedFaults(CSqliteDB& db) {
    const char* statements[] = {
        "INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),(2,'Austria','AT'),"
        "(3,'Upholia','UP')",
        "INSERT INTO processors (xid,processor,initials) VALUES (1,'Geo','G'),(2,'Idle','I')",
        "INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) VALUES (1,'MOL','MOL',1,1)",
        "INSERT INTO contractors (xid,contractor) VALUES (1,'Acq')",
        "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')",
        "INSERT INTO processingtypes (xid,processingtype) VALUES (1,'stack')",
        "INSERT INTO projecttypes (xid,projecttype) VALUES (1,'2D')",
        "INSERT INTO projects (xid,project,client_id,processor_id,country_id,projection_id,projecttype_id) "
        "VALUES "
        "(1,'P1',1,1,1,1,1),(2,'P2',1,9,1,1,1),(3,'P3',1,'9',1,1,1),(4,'P4',1,0,1,1,1),(5,'P5',1,'',1,1,1),"
        "(6,'P6',1,NULL,1,1,1),(7,'P7',1,1,1,1,1)",
        "INSERT INTO alines (xid,line,country_id,contractor_id,projection_id) VALUES "
        "(1,'A1',1,1,1),(2,'A2',1,5,1)",
        "INSERT INTO lines (xid,line,project_id,country_id,processor_id,projection_id,aline_id,client_id,"
        "processingtype_id) VALUES "
        "(1,'L1',1,1,1,1,1,1,1),(2,'L2',5,1,9,1,NULL,1,1),(3,'L3','5',1,1,1,NULL,1,1),"
        "(4,'L4','',1,1,1,NULL,1,1),(5,'L5',1,77,1,1,NULL,0,1),(6,'L6',1,1,1,1,'O''Brien',1,1),"
        "(7,'L7',1,1,1,99,NULL,1,1)",
        "INSERT INTO aprojects3D (xid,project,country_id,contractor_id,projection_id) VALUES "
        "(1,'3D-1',1,1,1),"
        "(2,'3D-2',1,1,1)",
        "INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,1,'S1'),(2,8,'S2'),(3,8,'S3'),(4,'','S4'),"
        "(5,NULL,'S5')",
        "INSERT INTO wells (xid,well,country_id,projection_id) VALUES "
        "(1,'W1',1,1),(2,'W2',2,1),(3,'W3',-4,1)",
        "INSERT INTO avsp (xid,vsp_name,contractor_id,country_id,well_id) VALUES "
        "(1,'V1',1,1,1),(2,'V2',1,1,4)",
        "INSERT INTO grids3d (xid,project_id,projection_id) VALUES (1,1,1),(2,42,1)",
        "INSERT INTO poligons3d (xid,project_id,inline,xline) VALUES (1,1,10,20),(2,50,11,21),(3,50,12,22),"
        "(4,'0 OR 1=1',13,23)",
        "INSERT INTO contoures2D (project_id,easting,northing) VALUES (1,100,200),(1,101,201),(60,102,202)",
        "INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES "
        "(1,1,10,10),(70,1,10,10),(1,2,11,11),"
        "(70,2,11,11),(70,3,12,12),(1,3,12,12),(70,4,13,13)",
        "INSERT INTO ppLink (project_id,projectnumber,processor_id) VALUES (1,'x',1),(1,'x',NULL),(1,'x',''),"
        "(33,'x',1),(1,'x',12345678)",
        "INSERT INTO link3Dpps (project_id,swath_id) VALUES (1,1),(44,77)",
        "INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (1,1),(1,9)",
        "INSERT INTO rlLink2D (rline_id,line_id) VALUES (1,1),(88,89)",
        "INSERT INTO upholes (xid,uphole,country_id,projection_id) VALUES (1,'U1',3,1)",
    };
    // The order matters for ppLink: in an empty table its five rows get the rowids 1 to 5 as
    // written, and reports name them by these numbers.
    for (const char* sql : statements)
        support::execOrFail(db, QString::fromUtf8(sql));
}

} // namespace maintenancetest
